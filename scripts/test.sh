#!/usr/bin/env bash
# Sets everything up, checks the layering, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. Any sanitizer report fails
# the run. Prints how long each stage took, in wall time and in the CPU time
# of its processes (what a machine with fewer cores would need: about CPU/N
# on N cores). QM_JOBS sets the parallel jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${QM_JOBS:-$(nproc)}
export QM_JOBS=$jobs
# Sanitizer builds at -O1 with line tables: about a third less compile time
# than -O2 -g, and every report still names file and line.
san_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
# The sanitizer trees compile each library and each test program in batches
# of its sources (a clean build parses the headers once per batch); the fuzz
# preset below keeps one compile per source, so every source still builds
# alone.
unity=(-DQM_UNITY=ON)

stages=()
stage_start=0
stage_cpu=0
# User and system time of every finished child of this shell, in seconds
# (times goes to a file: in a pipe or $(...) it would run in a fresh child;
# one file per process, as the TSan tests' shell reads its own beside ours).
cpu_file=$(mktemp)
children_cpu() {
  local file="$cpu_file.$BASHPID"
  times >"$file"
  cpu=$(awk 'NR == 2 { n = 0; for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); n += t[1] * 60 + t[2] } printf "%d", n }' "$file")
  rm -f "$file"
}
begin() { stage_name=$1; stage_start=$(date +%s); children_cpu; stage_cpu=$cpu; echo "== $stage_name"; }
end() {
  children_cpu
  stages+=("$(printf '%-30s %5ss wall %6ss CPU' "$stage_name" "$(( $(date +%s) - stage_start ))" "$(( cpu - stage_cpu ))")")
}
tsan_pid=
report() {
  local rc=$?
  # A run stopped while the TSan tests go on in the background waits for them.
  if [ -n "$tsan_pid" ]; then wait "$tsan_pid" 2>/dev/null || true; fi
  # A group's build that runs on when a test stopped the run is ended.
  if [ -n "${group_pid:-}" ]; then kill "$group_pid" 2>/dev/null || true; wait "$group_pid" 2>/dev/null || true; fi
  echo "== stage times"
  for s in "${stages[@]}"; do echo "   $s"; done
  rm -f "$cpu_file"
  [ "$rc" -eq 0 ] || echo "   (stopped in: $stage_name)"
}
trap report EXIT

begin "set-up"
bash "$root/scripts/setup.sh"
end

begin "tier check"
python3 "$root/scripts/check_tiers_test.py"
python3 "$root/scripts/check_tiers.py" "$root"
end

export QT_QPA_PLATFORM=offscreen
# Leak checking stays on; the suppressions cover only what Qt's and
# fontconfig's own start-up keep for the life of the process.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# The units that share state between threads also run under ThreadSanitizer
# (scripts/tsan_units.txt: a test folder and a filter of its tests): each
# program compiles only the test sources its filter can run. A test may start
# a child process there: the test entry starts it as a plain fork, which the
# tool follows (tests/support/testmain.cpp).
tsan_units=()
while read -r folder filter; do
  case $folder in ''|'#'*) continue ;; esac
  tsan_units+=("$folder $filter")
done <"$root/scripts/tsan_units.txt"

begin "build (TSan, threaded units)"
tsan="$root/build/tsan"
cmake -S "$root" -B "$tsan" -G Ninja "${san_flags[@]}" "${unity[@]}" -DQM_TSAN=ON -DQM_TSAN_UNITS_ONLY=ON -DQM_BUILD_BENCH=OFF >/dev/null
tsan_targets=()
for unit in "${tsan_units[@]}"; do folder=${unit%% *}; tsan_targets+=("tests_${folder//\//_}"); done
cmake --build "$tsan" --parallel "$jobs" --target "${tsan_targets[@]}"
end

# The TSan tests keep only a few cores busy for minutes: they run beside the
# ASan build, their output kept until it is done (disk: the TSan tree is
# removed as soon as they end).
tsan_log="$root/build/tsan-tests.log"
tsan_times="$root/build/tsan-tests.times"
(
  begin "tests (TSan, beside the build)" >/dev/null
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp"
  for unit in "${tsan_units[@]}"; do
    folder=${unit%% *}; filter=${unit#* }
    program="$tsan/tests/$folder/tests_${folder//\//_}"
    # A pattern that runs nothing (a renamed suite, a source left out) would
    # pass unnoticed: each one must name at least one test.
    "$program" --gtest_list_tests | python3 "$root/scripts/check_filter.py" "$filter" "tests_${folder//\//_}"
    "$program" --gtest_filter="$filter"
  done
  end
  printf '%s\n' "${stages[-1]}" >"$tsan_times"
  # A CI machine's disk holds one sanitizer tree at a time: each test program
  # links the whole model statically, so the ASan tree alone is tens of GB.
  if [ "${QM_PRUNE_BUILDS:-0}" = 1 ]; then rm -rf "$tsan"; fi
) >"$tsan_log" 2>&1 &
tsan_pid=$!

# The ASan tree is built and tested a few test folders at a time. Each test
# program links the whole model statically (some 300 MB with both
# sanitizers), so on CI, where QM_PRUNE_BUILDS=1, a group's programs are
# removed once its tests have run: the disk then holds the libraries and two
# groups' programs (the next one builds while one runs its tests), not the
# whole tree's tens of GB. Every top-level folder
# of tests/ is in exactly one group (their tests carry its label "folder:<name>").
build="$root/build/test"
begin "build (ASan+UBSan, libraries)"
cmake -S "$root" -B "$build" -G Ninja "${san_flags[@]}" "${unity[@]}" -DQM_SANITIZE=ON -DQM_BUILD_BENCH=OFF \
  -DQM_WERROR=ON >/dev/null
cmake --build "$build" --parallel "$jobs" --target src/all tests/libqm_testsupport.a
end

echo "== tests (TSan)"
tsan_rc=0
wait "$tsan_pid" || tsan_rc=$?
tsan_pid=
cat "$tsan_log"
if [ "$tsan_rc" -ne 0 ]; then stage_name="tests (TSan)"; exit "$tsan_rc"; fi
stages+=("$(cat "$tsan_times")")
rm -f "$tsan_log" "$tsan_times"

# Removes the programs a group built, once its tests have run (CI only).
prune_programs() {
  if [ "${QM_PRUNE_BUILDS:-0}" = 1 ]; then
    for dir in "$@"; do find "$dir" -type f -perm -u+x -delete; done
  fi
}
# The ninja targets that build every program under <tree>/<prefix>/<folder>.
folder_targets() {
  local tree=$1 prefix=$2 folder=$3
  grep -oE "^build $prefix/$folder(/[^/: ]+)*/all:" "$tree/build.ninja" | sed -E 's/^build //; s/:$//'
}
mapfile -t test_folders < <(cd "$root/tests" && ls -d */ | tr -d / | while read -r f; do
  [ -n "$(find "$f" -name CMakeLists.txt -print -quit)" ] && echo "$f"; done)
group_size=${QM_TEST_GROUP_SIZE:-6}
groups=()
for ((i = 0; i < ${#test_folders[@]}; i += group_size)); do groups+=("${test_folders[*]:i:group_size}"); done
# The programs of a group (its folders, space-separated), one target a line.
group_targets() {
  local folder found
  for folder in $1; do
    found=$(folder_targets "$build" tests "$folder")
    if [ -z "$found" ]; then echo "tests/$folder has a CMakeLists.txt but builds nothing" >&2; return 1; fi
    echo "$found"
  done
}
# Builds a group's programs while the group before it runs its tests: a
# group's last large unit and its slowest tests each keep only a few cores
# busy, and the other fills them. The build yields to the tests (nice), and
# its output is kept until the group's turn.
group_log="$root/build/group-build.log"
group_pid=
start_group_build() {
  local list targets
  list=$(group_targets "$1") || exit 1
  mapfile -t targets <<<"$list"
  nice -n 10 cmake --build "$build" --parallel "$jobs" --target "${targets[@]}" >"$group_log" 2>&1 &
  group_pid=$!
}
finish_group_build() {
  local rc=0
  wait "$group_pid" || rc=$?
  group_pid=
  cat "$group_log"
  return "$rc"
}
start_group_build "${groups[0]}"
for ((g = 0; g < ${#groups[@]}; g++)); do
  read -r -a group <<<"${groups[g]}"
  begin "ASan+UBSan: ${group[*]}"
  finish_group_build
  if ((g + 1 < ${#groups[@]})); then start_group_build "${groups[g + 1]}"; fi
  labels=$(IFS='|'; echo "${group[*]}")
  (cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 600 -L "^folder:($labels)\$" -LE fontsweep)
  end
  dirs=()
  for folder in "${group[@]}"; do dirs+=("$build/tests/$folder"); done
  prune_programs "${dirs[@]}"
done
rm -f "$group_log"

begin "ASan+UBSan: fuzz corpora"
cmake --build "$build" --parallel "$jobs" --target fuzz/all
(cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 600 -L '^fuzzreplay$')
end
prune_programs "$build/fuzz"

if [ "${QM_PRUNE_BUILDS:-0}" = 1 ]; then rm -rf "$build"; fi
# The libFuzzer targets, as the README builds them (clang), and the
# benchmarks: compiled and linked only, so both keep building (the replay
# programs of the ASan build already ran their corpora above). Nothing of
# this tree runs, so it builds at -O0 without debug information, in a tree
# of its own; the preset itself stays at -O1 for fuzzing. Every source here
# compiles alone, with no unity batch to lend it includes, the test sources
# too (checked without making objects), and a warning is an error, as in the
# ASan tree: clang and GCC warn about different things.
begin "build (fuzz preset, every source alone, benchmarks)"
fuzz="$root/build/fuzz-check"
(cd "$root" && cmake --preset fuzz -B "$fuzz" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O0 -g0 -DNDEBUG" -DQM_BUILD_BENCH=ON \
   -DQM_BUILD_TESTS=ON -DQM_TEST_SYNTAX_ONLY=ON -DQM_WERROR=ON >/dev/null)
cmake --build "$fuzz" --parallel "$jobs" --target src/all fuzz/all
prune_programs "$fuzz/fuzz" "$fuzz/src"
mapfile -t test_sources < <(ninja -C "$fuzz" -t targets all | grep -oE '^tests/[^:]+\.cpp\.o' | sort -u)
cmake --build "$fuzz" --parallel "$jobs" --target "${test_sources[@]}"
# Each benchmark links the model with the fuzz preset's sanitizers: a chunk
# at a time, removed once linked on CI.
mapfile -t benches < <(grep -oE '^build bench/bench_[A-Za-z0-9_]+:' "$fuzz/build.ninja" | sed -E 's/^build //; s/:$//')
for ((i = 0; i < ${#benches[@]}; i += 12)); do
  cmake --build "$fuzz" --parallel "$jobs" --target "${benches[@]:i:12}"
  prune_programs "$fuzz/bench"
done
end
if [ "${QM_PRUNE_BUILDS:-0}" = 1 ]; then rm -rf "$fuzz"; fi
