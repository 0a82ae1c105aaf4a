#!/usr/bin/env bash
# Runs the libFuzzer targets of the fuzz preset in parallel, each on a copy of
# its committed corpus, with the limits a finding is measured against:
#   fuzz/run_campaign.sh SECONDS [TARGET...]
# At most QM_FUZZ_JOBS (8) targets run at once; crashes, leaks, timeouts over
# 10 s and RSS over 2 GiB land in <work>/<target>/, and each target's final
# statistics in <work>/<target>.log (<work>: QM_FUZZ_WORK, by default
# build/fuzz/findings).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
bin="$root/build/fuzz/fuzz"
work=${QM_FUZZ_WORK:-$root/build/fuzz/findings}
jobs=${QM_FUZZ_JOBS:-8}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp | sed 's/^fuzz_//')"); done
fi
mkdir -p "$work"
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen QUILLMARK_DATA_DIR="$root/data"
running=0
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus"
  cp -n "$root/fuzz/corpus/$t/"* "$work/$t/corpus/" 2>/dev/null || true
  (cd "$work/$t" && "$bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=1 -artifact_prefix="$work/$t/" corpus > "$work/$t.log" 2>&1; echo "exit $?" >> "$work/$t.log") &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait
for t in "${targets[@]}"; do
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t.log" | grep -o '[0-9]*$' || true)
  rss=$(grep -o 'stat::peak_rss_mb: *[0-9]*' "$work/$t.log" | grep -o '[0-9]*$' || true)
  found=$(find "$work/$t" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  echo "$t: ${execs:-?} runs, peak RSS ${rss:-?} MB, $found findings"
done
