#!/bin/bash
# One digest line per installed font (and fetched web font, and test fixture)
# exported with the default options, a second for a variable font's static
# instance, sorted by path, on standard output. Run it before and after
# a change to the writers and diff the two: every line must stay.
#   bash scripts/export_digests.sh [build tree, default build/dev] > before.txt
set -euo pipefail
tree="${1:-build/dev}"
program="$tree/tests/export/tests_export"
[ -x "$program" ] || { echo "no $program: build tests_export first" >&2; exit 1; }
shards="${QM_DIGEST_SHARDS:-4}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for ((k = 0; k < shards; k++)); do
  QM_FONT_SWEEP=1 QM_SWEEP_SHARD="$k/$shards" QM_DIGEST_OUT="$work/$k.txt" QT_QPA_PLATFORM=offscreen \
    "$program" --gtest_filter=ExportDigestSweep.EveryInstalledFont > "$work/$k.log" 2>&1 &
done
failed=0
wait || failed=1
for ((k = 0; k < shards; k++)); do
  [ -s "$work/$k.txt" ] || { echo "shard $k wrote nothing:" >&2; tail -20 "$work/$k.log" >&2; failed=1; }
done
[ "$failed" = 0 ] || exit 1
cat "$work"/*.txt | LC_ALL=C sort
