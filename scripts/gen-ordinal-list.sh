#!/bin/sh
# Writes the table's ordinals as a C array initialiser (one "N," a line).
set -eu
sed 's/#.*//' "$1" | awk 'NF { print $1 "," }' > "$2.tmp"
mv "$2.tmp" "$2"
