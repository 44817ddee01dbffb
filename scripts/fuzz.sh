#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (tree build-fuzz/) and runs each for a set time.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS is the time per target (default 300); the targets default to all of them. Each run
# starts from the seed corpus in tests/fuzz/corpus/TARGET (read only) and keeps what it finds
# in build-fuzz/corpus/TARGET; a failing input is written to build-fuzz/artifacts/ and ends
# the script with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(param_file_fuzz rules_fuzz)
fi

cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build-fuzz/artifacts build-fuzz/logs
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  mkdir -p "build-fuzz/corpus/$name"
  dict=()
  [ -f "tests/fuzz/$name.dict" ] && dict=(-dict="tests/fuzz/$name.dict")
  log=build-fuzz/logs/$target.log
  echo "fuzzing $target for $seconds s"
  if ! build-fuzz/"$target" "build-fuzz/corpus/$name" "tests/fuzz/corpus/$name" "${dict[@]}" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix=build-fuzz/artifacts/"$target"- >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "fuzzing $target failed; the input is in build-fuzz/artifacts/, the whole log in $log" >&2
    exit 1
  fi
  grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' "$log" | tr '\n' ' '
  echo
done
