#!/usr/bin/env bash
# Sets everything up, builds the program and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build="$root/build/release"
bash "$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF
app="$build/src/app/quillmark"
if [ -x "$app" ]; then
  exec "$app" "$@"
else
  echo "Built every library in $build; the program's main window is not part of this build yet."
fi
