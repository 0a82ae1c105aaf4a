#!/bin/sh
# Redraws the icon contact sheets of tests/fixtures/icons from the icons as
# they draw now, for a change meant to alter them. Takes the build tree
# (default build/dev) that holds tests_foundation.
set -e
tree=${1:-build/dev}
ninja -C "$tree" tests_foundation
QT_QPA_PLATFORM=offscreen QM_WRITE_ICON_FIXTURES=1 "$tree/tests/foundation/tests_foundation" \
  --gtest_filter=IconPixels.EveryIconAsCommitted
