#!/bin/sh
# Checks that each of the library's plug-ins (image and sound) in a folder
# exports exactly the plug-in contract's entry points, by name, and nothing
# else.
# Usage: check-plugin-exports.sh PLUGIN_DIR [OBJDUMP]
set -eu
dir=$1
objdump=${2:-i686-w64-mingw32-objdump}
want="CanReadFile CreateFilter GetFilterExts GetFilterExtsW GetFilterID GetFilterName GetFilterNameW GetPriority"
status=0 count=0
for module in bmp.ift png.ift jpeg.ift wav.sft ogg.sft; do
  dll="$dir/$module"
  if [ ! -f "$dll" ]; then
    echo "plug-in exports: $dll is missing"; status=1; continue
  fi
  dump=$("$objdump" -p "$dll")
  # Name table rows: "[   i] Name"; address table rows count every export.
  have=$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' \
         | sed -n 's/^[[:space:]]*\[ *[0-9]*\] \([A-Za-z_][A-Za-z0-9_@]*\)$/\1/p' | sort | tr '\n' ' ')
  exports=$(printf '%s\n' "$dump" | sed -n '/Export Address Table --/,/Ordinal\/Name Pointer/p' \
            | grep -c 'Export RVA' || true)
  if [ "$have" != "$want " ] || [ "$exports" -ne 8 ]; then
    echo "plug-in exports: $module exports [$have] ($exports in all), expected [$want]"
    status=1
  fi
  count=$((count + 1))
done
[ $status -eq 0 ] && echo "plug-in exports: the $count plug-ins export exactly the contract's 8 names"
exit $status
