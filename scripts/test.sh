#!/usr/bin/env bash
# Installs, builds and runs every test: the native suite under ctest, then the
# browser compile. Either failing fails the run.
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

# Window tests need a display; give them a virtual one when there is none.
XVFB=()
[[ -n ${DISPLAY:-} ]] || XVFB=(xvfb-run -a -s "-screen 0 1280x720x24")
ctest_ok=1
"${XVFB[@]}" ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error \
  -j"$JOBS" --timeout 300 2>&1 | tee "$BUILD_DIR/ctest.log" || ctest_ok=0
stamp ctest

web_ok=1
bash scripts/web-build.sh || web_ok=0
stamp "browser compile"

# ctest's own tally, plus the browser compile counted as one more check.
passed=0 failed=0
if tally=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$BUILD_DIR/ctest.log" | tail -1); then
  read -r failed _ _ _ _ total <<<"$tally"
  passed=$((total - failed))
fi
((ctest_ok)) || ((failed > 0)) || failed=1
if ((web_ok)); then passed=$((passed + 1)); else failed=$((failed + 1)); fi

((ctest_ok)) && echo "test.sh: native tests ok" || echo "test.sh: native tests FAILED"
((web_ok)) && echo "test.sh: browser compile ok" || echo "test.sh: browser compile FAILED"
echo "test.sh: $passed passed, $failed failed"
((ctest_ok && web_ok))
