#!/usr/bin/env bash
# Installs, builds and runs every test: the native suite under ctest, then the
# browser build and its tests in chromium. Any failing fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build}
JOBS=$(nproc)
start=$SECONDS
stamp() { echo "test.sh: $1 done after $((SECONDS - start)) s"; }

bash scripts/setup.sh || { echo "test.sh: set-up FAILED"; exit 1; }
stamp setup
bash scripts/build.sh || { echo "test.sh: native build FAILED"; exit 1; }
stamp build

# Window tests need a display; give them a virtual one when there is none. Xvfb picks
# a free display itself (-displayfd), so runs side by side never land on one server.
if [[ -z ${DISPLAY:-} ]]; then
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$fdfile" 2>"$BUILD_DIR/xvfb.log" &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do [[ -s $fdfile ]] && break; sleep 0.1; done
  display=$(head -1 "$fdfile")
  rm -f "$fdfile"
  [[ -n $display ]] || { echo "test.sh: Xvfb did not start (see $BUILD_DIR/xvfb.log)"; exit 1; }
  export DISPLAY=:$display
fi
ctest_ok=1
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error \
  -j"$JOBS" --timeout 300 2>&1 | tee "$BUILD_DIR/ctest.log" || ctest_ok=0
stamp ctest

web_ok=1
bash scripts/web-build.sh || web_ok=0
# The node build of the sim, for the links test's replay beside the page's (and same-dumps).
NODE_PATH=/usr/share/nodejs cmake --build "${WEB_BUILD_DIR:-build-web}" -j"$JOBS" \
  --target bankshot_node_sim >/dev/null || web_ok=0
stamp "browser build"

# The page in Debian's chromium (tests/web): node --test prints its own tally.
browser_ok=0 browser_pass=0 browser_fail=1
WEB_LOG=$BUILD_DIR/browser-tests.log
if ((web_ok)); then
  browser_ok=1
  site=$(cd "${WEB_BUILD_DIR:-build-web}/site" && pwd)
  # The links test makes its links with the native binary.
  bin=$(cd "$BUILD_DIR" && pwd)/bankshot
  nodesim=$(cd "${WEB_BUILD_DIR:-build-web}" && pwd)/bankshot_node_sim.js
  (cd tests/web && BANKSHOT_SITE=$site BANKSHOT_BINARY=$bin BANKSHOT_NODE_SIM=$nodesim node --test 2>&1) |
    tee "$WEB_LOG" || browser_ok=0
  browser_pass=$(sed -nE 's/^# pass ([0-9]+)$/\1/p' "$WEB_LOG" | tail -1)
  browser_fail=$(sed -nE 's/^# fail ([0-9]+)$/\1/p' "$WEB_LOG" | tail -1)
  browser_pass=${browser_pass:-0} browser_fail=${browser_fail:-1}
  ((browser_ok)) || ((browser_fail > 0)) || browser_fail=1
fi
stamp "browser tests"

# Cross-compiler check (scripts/same-dumps.sh), counted as one check; it shares the
# browser build's folder.
same_ok=1
bash scripts/same-dumps.sh || same_ok=0
stamp "same dumps on g++, clang and node"

# Sanitizers (docs/fuzz.md): the headless suite under ASan+UBSan, then every fuzz harness
# for a bounded time; each counted as one check.
asan_ok=1
bash scripts/asan-tests.sh >"$BUILD_DIR/asan-tests.log" 2>&1 || asan_ok=0
grep -E 'tests passed|tests failed|\(Failed\)|Timeout' "$BUILD_DIR/asan-tests.log" || tail -n 30 "$BUILD_DIR/asan-tests.log"
stamp "suite under ASan+UBSan"
fuzz_ok=1
FUZZ_NO_BUILD=1 bash scripts/fuzz.sh || fuzz_ok=0
stamp "fuzz harnesses"

# ctest's own tally, the browser build counted as one more check, and the browser tests.
passed=0 failed=0
if tally=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$BUILD_DIR/ctest.log" | tail -1); then
  read -r failed _ _ _ _ total <<<"$tally"
  passed=$((total - failed))
fi
((ctest_ok)) || ((failed > 0)) || failed=1
if ((web_ok)); then passed=$((passed + 1)); else failed=$((failed + 1)); fi
passed=$((passed + browser_pass)) failed=$((failed + browser_fail))
if ((same_ok)); then passed=$((passed + 1)); else failed=$((failed + 1)); fi
if ((asan_ok)); then passed=$((passed + 1)); else failed=$((failed + 1)); fi
if ((fuzz_ok)); then passed=$((passed + 1)); else failed=$((failed + 1)); fi

((ctest_ok)) && echo "test.sh: native tests ok" || echo "test.sh: native tests FAILED"
((web_ok)) && echo "test.sh: browser build ok" || echo "test.sh: browser build FAILED"
((browser_ok)) && echo "test.sh: browser tests ok" || echo "test.sh: browser tests FAILED (screenshots in tests/web/failures/)"
((same_ok)) && echo "test.sh: same dumps ok" || echo "test.sh: same dumps FAILED"
((asan_ok)) && echo "test.sh: ASan+UBSan suite ok" || echo "test.sh: ASan+UBSan suite FAILED"
((fuzz_ok)) && echo "test.sh: fuzz harnesses ok" || echo "test.sh: fuzz harnesses FAILED"
echo "test.sh: $passed passed, $failed failed"
((ctest_ok && web_ok && browser_ok && same_ok && asan_ok && fuzz_ok))
