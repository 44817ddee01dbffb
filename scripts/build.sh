#!/usr/bin/env bash
# Configures and builds one tree: build/ by default, build-asan/ with --sanitize.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
flags=(-DZQ_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  flags+=(-DZQ_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir"
