#!/bin/sh
# Checks a built DLL's export table against exports/ordinals.txt: exactly the
# listed ordinals, and no exported names. Usage: check-exports.sh DLL [OBJDUMP]
set -eu
dll=$1
objdump=${2:-i686-w64-mingw32-objdump}
table=$(dirname "$0")/../exports/ordinals.txt
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

sed 's/#.*//' "$table" | awk 'NF { print $1 }' | sort -n > "$tmp/want"
"$objdump" -p "$dll" > "$tmp/dump"
# Address table rows: [   i] +base[ ORD] RVA Export RVA
sed -n '/Export Address Table --/,/Ordinal\/Name Pointer/p' "$tmp/dump" \
  | sed -n 's/.*+base\[ *\([0-9]*\)\] *\([0-9a-f]*\) Export RVA.*/\1 \2/p' \
  | awk '$2 != "0" { print $1 }' | sort -n > "$tmp/have"
# Named exports would be listed after the Ordinal/Name Pointer heading.
names=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' "$tmp/dump" | grep -c '\[' || true)
names=$((names - 1))

status=0
if ! diff -q "$tmp/want" "$tmp/have" >/dev/null; then
  echo "export check: ordinals differ from the table (< table, > DLL):"
  diff "$tmp/want" "$tmp/have" | grep '^[<>]' | head -20
  status=1
fi
if [ "$names" -gt 0 ]; then
  echo "export check: $names exported names (expected none)"
  status=1
fi
count=$(wc -l < "$tmp/have")
if [ $status -eq 0 ]; then
  echo "export check: $(basename "$dll") exports exactly the $count listed ordinals, no names"
fi
exit $status
