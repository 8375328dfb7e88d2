#!/usr/bin/env bash
# The headless test suite built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, into build-asan/ (ASAN_BUILD_DIR). The window tests are left
# out: LeakSanitizer counts the GL driver's allocations after it unloads.
set -euo pipefail
cd "$(dirname "$0")/.."

ASAN_BUILD_DIR=${ASAN_BUILD_DIR:-build-asan}
CC=clang CXX=clang++ cmake -S . -B "$ASAN_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
  -DBANKSHOT_WINDOW=OFF -DBANKSHOT_BENCH=OFF -DBANKSHOT_FUZZ=ON >/dev/null
cmake --build "$ASAN_BUILD_DIR" -j"$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The solver's searches and the replay of every stored solution are the same code as the
# level tests run many thousand times over; under the sanitizers they alone would take
# most of a 2-core machine's budget, so they run natively (and on clang and node in
# scripts/same-dumps.sh) only.
ctest --test-dir "$ASAN_BUILD_DIR" --output-on-failure --no-tests=error -j"$(nproc)" \
  --timeout 900 -E '^(LevelSolve\.(FindsAWinAtLeastAsGoodAsTheKnownOneOnEveryTestLevel|CarriesAPadPressThatKillsNothing)|LevelCheck\.StoredSolutions)$' \
  2>&1 | tee "$ASAN_BUILD_DIR/ctest.log"
