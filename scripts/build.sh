#!/usr/bin/env bash
# Configures and builds one tree: build/ by default, build-asan/ with --sanitize. Further
# arguments name the targets to build (default: everything).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
flags=(-DZQ_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  flags+=(-DZQ_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  shift
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
if (($#)); then
  cmake --build "$dir" --target "$@"
else
  cmake --build "$dir"
fi
