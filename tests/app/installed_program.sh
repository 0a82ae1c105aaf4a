#!/usr/bin/env bash
# Installs the program into a temporary prefix and starts it offscreen from
# there: it must read the reference data installed beside it, open a font and
# end on SIGTERM. Usage: installed_program.sh <build tree> <font>
set -euo pipefail
build=$1
font=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/quillmark"
test -f "$prefix/share/applications/quillmark.desktop"
test -f "$prefix/share/quillmark/data/glyphlist.dat"
home="$prefix/home"
mkdir -p "$home"
log="$prefix/log.txt"
env -u QUILLMARK_DATA_DIR HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  XDG_STATE_HOME="$home/state" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/quillmark" "$font" >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 600); do
  grep -q "^Opened " "$log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$pid" 2>/dev/null || true
status=0
wait "$pid" || status=$?
if ! grep -qx "Quillmark: data $prefix/share/quillmark/data" "$log" || ! grep -q "^Opened $font" "$log" ||
   ! grep -qx "Quillmark: Stopped" "$log" || [ "$status" -ne 0 ]; then
  echo "the installed program did not run as expected (exit $status):"
  cat "$log"
  exit 1
fi
echo "installed program: data from $prefix/share/quillmark/data, font opened, ended on SIGTERM"
