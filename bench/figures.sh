#!/usr/bin/env bash
# Every speed figure of a phone's budget in one run, each beside its anchor: the sim's step
# against raw Box2D on four levels, a level's frame against one full-screen quad on one core
# of llvmpipe, exec to first frame and a level's peak memory against a bare GLFW window, and,
# when the site is built, the browser's first frame against an empty WebGL page and a phone
# level's frame gaps and memory on two cores and on four.
#
#   bash bench/figures.sh            CORE=N picks the core (default 2), CORES=A-B the four
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
CORE=${CORE:-2}
CORES=${CORES:-2-5}
FIRST=${CORES%-*}

echo "== the step against raw Box2D (core $CORE)"
taskset -c "$CORE" "$BUILD_DIR/bench_level_vs_box2d" --benchmark_filter=BM_LevelVsBox2D \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

echo "== the window against its anchors (core $CORE, llvmpipe on one thread)"
run_window() {
  LP_NUM_THREADS=1 taskset -c "$CORE" "$BUILD_DIR/bench_render_frame" \
    --benchmark_filter='Calibration|Filled|Bare|Process|Memory'
}
if [[ -n ${DISPLAY:-} ]]; then
  run_window
else
  DISPLAY_FILE=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 3>"$DISPLAY_FILE" >/dev/null 2>&1 &
  XVFB_PID=$!
  trap 'kill "$XVFB_PID" 2>/dev/null; rm -f "$DISPLAY_FILE"' EXIT
  for _ in $(seq 50); do [[ -s $DISPLAY_FILE ]] && break; sleep 0.1; done
  DISPLAY=:$(cat "$DISPLAY_FILE") run_window
fi

SITE=$(realpath -m "${WEB_BUILD_DIR:-build-web}/site")
if [[ -f $SITE/index.html ]]; then
  for cores in "$FIRST-$((FIRST + 1))" "$CORES"; do
    echo "== the page against an empty WebGL page (cores $cores)"
    (cd tests/web && BANKSHOT_SITE=$SITE taskset -c "$cores" \
      node --test phone_speed.test.mjs | grep '^# phone')
  done
fi
