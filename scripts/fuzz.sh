#!/usr/bin/env bash
# Runs every libFuzzer harness of fuzz/ (clang, ASan+UBSan) for a bounded time, seeded from
# content/ and fuzz/seeds/. docs/fuzz.md has the longer runs by hand.
#
#   bash scripts/fuzz.sh                 every harness, FUZZ_SECONDS (10) each
#   FUZZ_SECONDS=600 bash scripts/fuzz.sh fuzz_scene fuzz_prefs
#
# ASAN_BUILD_DIR (build-asan) is the sanitized build it shares with scripts/asan-tests.sh.
# The corpus each run grows is kept in $ASAN_BUILD_DIR/fuzz-corpus/, crashes in
# $ASAN_BUILD_DIR/fuzz-crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."

ASAN_BUILD_DIR=${ASAN_BUILD_DIR:-build-asan}
FUZZ_SECONDS=${FUZZ_SECONDS:-10}
# Large enough for a value nested past every reader's depth limit.
FUZZ_MAX_LEN=${FUZZ_MAX_LEN:-262144}
JOBS=$(nproc)

HARNESSES=(fuzz_scene fuzz_template fuzz_input_script fuzz_animator fuzz_prefs fuzz_consent fuzz_settings
  fuzz_link)
(($#)) && HARNESSES=("$@")

if [[ -z ${FUZZ_NO_BUILD:-} ]]; then
  CC=clang CXX=clang++ cmake -S . -B "$ASAN_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
    -DBANKSHOT_WINDOW=OFF -DBANKSHOT_BENCH=OFF -DBANKSHOT_FUZZ=ON >/dev/null
  cmake --build "$ASAN_BUILD_DIR" -j"$JOBS" --target "${HARNESSES[@]}"
fi

# Which files seed which harness.
seeds_of() {
  case $1 in
    fuzz_scene) echo content/levels content/scenes content/demo content/frames ;;
    fuzz_template) echo content/templates ;;
    fuzz_input_script) echo content/solutions fuzz/seeds/input_script ;;
    fuzz_animator) echo content/animations ;;
    fuzz_prefs) echo fuzz/seeds/prefs ;;
    fuzz_consent) echo fuzz/seeds/consent ;;
    fuzz_settings) echo content/settings.json ;;
    fuzz_link) echo fuzz/seeds/link ;;
  esac
}

out=$ASAN_BUILD_DIR/fuzz-logs
mkdir -p "$out" "$ASAN_BUILD_DIR/fuzz-crashes"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

fuzz_one() {
  local h=$1 corpus=$ASAN_BUILD_DIR/fuzz-corpus/$1 seeds=$ASAN_BUILD_DIR/fuzz-seeds/$1 s
  mkdir -p "$corpus"
  rm -rf "$seeds" && mkdir -p "$seeds"
  for s in $(seeds_of "$h"); do
    if [[ -d $s ]]; then cp "$s"/*.json "$s"/*.txt "$seeds"/ 2>/dev/null || true; else cp "$s" "$seeds"/; fi
  done
  # A value nested 15,000 deep under the keys the readers look at: past every depth limit.
  python3 -c 'n = "[" * 15000 + "]" * 15000
print("{" + ", ".join(f"\"{k}\": {n}" for k in
      ("events", "templates", "objects", "states", "ints", "decision", "network")) + "}")' \
    >"$seeds/deep.json"
  if "$ASAN_BUILD_DIR/fuzz/$h" -max_total_time="$FUZZ_SECONDS" -max_len="$FUZZ_MAX_LEN" \
    -timeout=25 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$ASAN_BUILD_DIR/fuzz-crashes/$h-" "$corpus" "$seeds" >"$out/$h.log" 2>&1; then
    echo "fuzz.sh: $h ok: $(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$out/$h.log" |
      grep -Eo '[0-9]+$') inputs in ${FUZZ_SECONDS} s"
  else
    echo "fuzz.sh: $h FAILED (log $out/$h.log):"
    grep -E -A30 '^==[0-9]+==ERROR|runtime error|SUMMARY|Test unit written' "$out/$h.log" | head -60
    return 1
  fi
}
export -f fuzz_one seeds_of
export ASAN_BUILD_DIR FUZZ_SECONDS FUZZ_MAX_LEN out

# One harness per core at a time.
failed=0
printf '%s\n' "${HARNESSES[@]}" | xargs -P "$JOBS" -I{} bash -c 'fuzz_one {}' || failed=1
((failed == 0)) || { echo "fuzz.sh: a harness found a fault"; exit 1; }
echo "fuzz.sh: ${#HARNESSES[@]} harnesses ran clean"
