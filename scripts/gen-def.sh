#!/bin/sh
# Generates the module-definition file of one architecture from the ordinal
# table: every export by ordinal only (NONAME), data marked DATA.
# Table lines: ORDINAL SYMBOL [DATA] [x64=SYMBOL]   (# starts a comment)
set -eu
arch=$1 table=$2 out=$3
awk -v arch="$arch" '
  { sub(/#.*/, "") }
  NF == 0 { next }
  {
    ord = $1; sym = $2; data = ""
    for (i = 3; i <= NF; i++) {
      if ($i == "DATA") data = " DATA"
      else if ($i ~ /^x64=/ && arch == "x86_64") sym = substr($i, 5)
    }
    if (ord !~ /^[0-9]+$/) { print "bad ordinal: " $0 > "/dev/stderr"; exit 1 }
    if (seen[ord]++) { print "duplicate ordinal " ord > "/dev/stderr"; exit 1 }
    lines[++n] = "    " sym " @" ord " NONAME" data
  }
  END {
    print "LIBRARY quarls.dll"
    print "EXPORTS"
    for (i = 1; i <= n; i++) print lines[i]
  }
' "$table" > "$out.tmp"
mv "$out.tmp" "$out"
