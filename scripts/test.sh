#!/usr/bin/env bash
# Sets everything up, checks the layering, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. Any sanitizer report fails
# the run. Prints how long each stage took.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
# Sanitizer builds at -O1 with line tables: about a third less compile time
# than -O2 -g, and every report still names file and line.
san_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")

stages=()
stage_start=0
begin() { stage_name=$1; stage_start=$(date +%s); echo "== $stage_name"; }
end() { stages+=("$(printf '%-28s %5ss' "$stage_name" "$(( $(date +%s) - stage_start ))")"); }
report() {
  local rc=$?
  echo "== stage times"
  for s in "${stages[@]}"; do echo "   $s"; done
  [ "$rc" -eq 0 ] || echo "   (stopped in: $stage_name)"
}
trap report EXIT

begin "set-up"
bash "$root/scripts/setup.sh"
end

begin "tier check"
python3 "$root/scripts/check_tiers.py" "$root"
end

export QT_QPA_PLATFORM=offscreen
# Leak checking stays on; the suppressions cover only what Qt's and
# fontconfig's own start-up keep for the life of the process.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# The units that share state between threads also run under ThreadSanitizer:
# only the test program that holds them is built. A test may start a child
# process there: the test entry starts it as a plain fork, which the tool
# follows (tests/support/testmain.cpp). tests_document and tests_geometry run
# clean whole, but take minutes, so the filters keep the tests with threads;
# Qt's own painting threads are not instrumented, so painting tests stay out.
begin "build (TSan, threaded units)"
tsan="$root/build/tsan"
cmake -S "$root" -B "$tsan" -G Ninja "${san_flags[@]}" -DQM_TSAN=ON -DQM_BUILD_BENCH=OFF >/dev/null
cmake --build "$tsan" --parallel "$jobs" --target tests_foundation tests_geometry tests_document tests_shaping tests_outline tests_export \
  tests_featurecode tests_metrics tests_formats_glyphs tests_formats_ufo tests_glyphedit
end

begin "tests (TSan)"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp"
"$tsan/tests/foundation/tests_foundation" \
  --gtest_filter='ThreadEx*:ThreadList*:ThreadEvent*:ProgressThread*:ApplicationProgress*:GarbageCollector*:PerformanceManager*:LogClient*:LogCollector*:Singleton*:ParallelFor.*:Alongside.*:SlotStore.*'
"$tsan/tests/geometry/tests_geometry" --gtest_filter='PointSlots.*:NodeId.*'
"$tsan/tests/document/tests_document" \
  --gtest_filter='Document.DeletedGlyphsAreFreed*:ExportClone.CopiesAreFreed*:ExportClone.Parallel*:ExportClone.LayoutCopiedAlongside*:Dependencies.TheScriptCache*:MemberFlagsOfRealFonts.*:OTClassesOfRealFonts.*:DataModuleTest.ListsAreReadSafely*:ProjectFile.PromptRuns*'
"$tsan/tests/shaping/tests_shaping" --gtest_filter='Shaping.ClearedTraceIsFreed*:ConcurrentShaping.*:ConcurrentClasses.*'
"$tsan/tests/outline/tests_outline" \
  --gtest_filter='DrawItDirect.TwoThreads*:BitmapPool.Threads*:LayerStrokes.Threads*:GlyphEdits.*'
"$tsan/tests/export/tests_export" --gtest_filter='ParallelExport.*:LayoutEncoding.*'
"$tsan/tests/featurecode/tests_featurecode" --gtest_filter='CompilerThread.*'
"$tsan/tests/metrics/tests_metrics" --gtest_filter='OpticalEngine.PairsSolvedAhead*:OpticalThread.*'
"$tsan/tests/formats/glyphs/tests_formats_glyphs" --gtest_filter='GlyphsCompiler.*'
"$tsan/tests/formats/ufo/tests_formats_ufo" \
  --gtest_filter='UfoImport.TheThread*:UfoExport.TheThread*:DesignspaceExport.TheThread*'
"$tsan/tests/glyphedit/tests_glyphedit" --gtest_filter='PainterTest.PaintDuringAWorkersChangeReadsNoLayer'
end

# A CI machine's disk holds one sanitizer tree at a time: each test program
# links the whole model statically, so the ASan tree alone is tens of GB.
if [ "${QM_PRUNE_BUILDS:-0}" = 1 ]; then rm -rf "$tsan"; fi

begin "build (ASan+UBSan)"
build="$root/build/test"
bash "$root/scripts/build.sh" "$build" "${san_flags[@]}" -DQM_SANITIZE=ON -DQM_BUILD_BENCH=ON
end

begin "tests (ASan+UBSan)"
(cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 600 -LE fontsweep)
end

if [ "${QM_PRUNE_BUILDS:-0}" = 1 ]; then rm -rf "$build"; fi
# The libFuzzer targets, as the README builds them (clang): compiled only,
# so the fuzz preset keeps building; the replay programs of the ASan build
# already ran their corpora above.
begin "build (fuzz preset)"
(cd "$root" && cmake --preset fuzz >/dev/null && cmake --build --preset fuzz --parallel "$jobs")
end
