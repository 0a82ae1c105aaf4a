#!/usr/bin/env bash
# Copies the Unicode Character Database files the program reads from Debian's
# unicode-data package into data/Unicode, unchanged. Files already there and
# equal are left alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
src=${UNICODE_DATA_DIR:-/usr/share/unicode}
dst="$root/data/Unicode"
mkdir -p "$dst"
for f in UnicodeData.txt Blocks.txt Scripts.txt ArabicShaping.txt BidiMirroring.txt; do
  if [ ! -f "$src/$f" ]; then
    echo "copy_unicode_data: $src/$f is missing (install the unicode-data package)" >&2
    exit 1
  fi
  if ! cmp -s "$src/$f" "$dst/$f"; then
    cp "$src/$f" "$dst/$f"
  fi
done
