#!/usr/bin/env bash
# Installs what is missing, builds the default and the sanitizer trees, and runs every test
# under private Xvfb servers, which the end-to-end tests start themselves; then runs each fuzz
# target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh
scripts/build.sh --sanitize

# g2 and Xlib keep their allocations until exit; leak reports there are not ours.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
ctest --test-dir build --output-on-failure --no-tests=error -j2 || status=1
ctest --test-dir build-asan --output-on-failure --no-tests=error -j2 || status=1
# A short run of each fuzz target; scripts/fuzz.sh with a longer time runs them in earnest.
scripts/fuzz.sh 25 || status=1
exit $status
