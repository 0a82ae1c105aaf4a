#!/usr/bin/env bash
# Sets everything up, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test. Any sanitizer report fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build="$root/build/test"
bash "$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_SANITIZE=ON -DQM_BUILD_BENCH=ON

export QT_QPA_PLATFORM=offscreen
# Leak checking stays on; the suppressions cover only what Qt's and
# fontconfig's own start-up keep for the life of the process.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# The units that share state between threads also run under ThreadSanitizer.
tsan="$root/build/tsan"
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_TSAN=ON -DQM_BUILD_BENCH=OFF >/dev/null
cmake --build "$tsan" --parallel "$(nproc)" --target tests_foundation
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp"
"$tsan/tests/foundation/tests_foundation" \
  --gtest_filter='ThreadEx*:ThreadList*:ThreadEvent*:ProgressThread*:ApplicationProgress*:GarbageCollector*:PerformanceManager*:LogClient*:LogCollector*:Singleton*'

# Last, so the run closes with CTest's summary.
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)
