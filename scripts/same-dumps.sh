#!/usr/bin/env bash
# Same seed, same dump, on every compiler: runs test levels with shots fired through the
# g++ build, a clang build and the em++ build under node, and fails unless each scenario's
# three dumps are byte-identical. Stored level solutions are replayed on all of them.
#
#   bash scripts/same-dumps.sh            builds what is missing, then compares
#   SAME_DUMPS_NO_BUILD=1 ...             compares the binaries already built
#   SAME_DUMPS_KEEP=1 ...                 keeps the dumps and says where
#
# BUILD_DIR (g++, default build), CLANG_BUILD_DIR (build-clang) and WEB_BUILD_DIR
# (build-web) choose the folders.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

BUILD_DIR=${BUILD_DIR:-build}
CLANG_BUILD_DIR=${CLANG_BUILD_DIR:-build-clang}
WEB_BUILD_DIR=${WEB_BUILD_DIR:-build-web}
# em++'s optimiser runs under node and needs Debian's node modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

if [[ -z ${SAME_DUMPS_NO_BUILD:-} ]]; then
  # The clang build needs only the sim: no window, tests or benchmarks.
  CC=clang CXX=clang++ cmake -S . -B "$CLANG_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBANKSHOT_WINDOW=OFF -DBANKSHOT_TESTS=OFF -DBANKSHOT_BENCH=OFF >/dev/null
  cmake --build "$CLANG_BUILD_DIR" -j"$(nproc)" --target bankshot
  # The browser build's folder is configured by scripts/web-build.sh; the node sim is one
  # more target there, sharing its libraries.
  [[ -f $WEB_BUILD_DIR/build.ninja ]] || bash scripts/web-build.sh
  cmake --build "$WEB_BUILD_DIR" -j"$(nproc)" --target bankshot_node_sim
fi

GCC_SIM=("$BUILD_DIR/bankshot" sim)
CLANG_SIM=("$CLANG_BUILD_DIR/bankshot" sim)
# Node 20's fetch needs a network stack the sim never uses; it is kept off.
NODE_SIM=(node --no-experimental-fetch "$WEB_BUILD_DIR/bankshot_node_sim.js" sim)
for f in "${GCC_SIM[0]}" "${CLANG_SIM[0]}" "$WEB_BUILD_DIR/bankshot_node_sim.js"; do
  [[ -f $f ]] || { echo "same-dumps.sh: $f is not built" >&2; exit 1; }
done

WORK=$(mktemp -d)
if [[ -n ${SAME_DUMPS_KEEP:-} ]]; then
  echo "same-dumps.sh: dumps kept in $WORK"
else
  trap 'rm -rf "$WORK"' EXIT
fi

# Shots at points off any grid, so that angles, sines and square roots all carry bits to
# lose; a drag while aiming; a shot after the bullets run out.
cat >"$WORK/shots.json" <<'JSON'
{"events": [
  {"t": 0.3, "type": "down", "world": [3.1, 2.7]}, {"t": 0.62, "type": "up"},
  {"t": 1.5, "type": "down", "world": [-2.3, 4.1]},
  {"t": 1.8, "type": "move", "world": [5.7, 3.3]}, {"t": 2.05, "type": "up"},
  {"t": 3.1, "type": "down", "world": [7.9, -1.3]}, {"t": 3.4, "type": "up"},
  {"t": 4.3, "type": "down", "world": [0.77, -4.9]}, {"t": 4.41, "type": "up"},
  {"t": 5.2, "type": "down", "world": [-6.1, 1.9]}, {"t": 5.5, "type": "up"},
  {"t": 6.4, "type": "down", "world": [8.3, 4.4]}, {"t": 6.7, "type": "up"},
  {"t": 7.6, "type": "down", "world": [2.2, -0.3]}, {"t": 7.9, "type": "up"}
]}
JSON

# name | scene | extra options
SCENARIOS=(
  "bank|TestBank|"
  "multi|TestMulti|"
  "ammo|TestAmmo|"
  "patrol|TestPatrol|"
  "walk|TestWalk|"
  "rotor|TestRotor|"
  "rotor-60hz|TestRotor|--frame-dt 0.0166667"
)

# Runs a command quietly; on failure shows the end of what it said (node prints its whole
# script when the program aborts).
run() {
  local what=$1
  shift
  if ! "$@" >"$WORK/out.txt" 2>&1; then
    echo "same-dumps.sh: $what failed: $*" >&2
    tail -c 1500 "$WORK/out.txt" >&2
    return 1
  fi
}

fail=0
for s in "${SCENARIOS[@]}"; do
  IFS='|' read -r name scene extra <<<"$s"
  # shellcheck disable=SC2206
  opts=("$scene" --seed 7 --seconds 10 --input "$WORK/shots.json" --content "$ROOT/content" $extra)
  run "$name gcc" "${GCC_SIM[@]}" "${opts[@]}" --dump "$WORK/$name.gcc.json" || { fail=1; continue; }
  run "$name clang" "${CLANG_SIM[@]}" "${opts[@]}" --dump "$WORK/$name.clang.json" || { fail=1; continue; }
  run "$name node" "${NODE_SIM[@]}" "${opts[@]}" --dump "$WORK/$name.node.json" || { fail=1; continue; }
  # A scenario whose shots never left the gun would prove nothing.
  fired=$(python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
print(max([c["fields"].get("disparos", 0) for o in d["objects"] for c in o["components"]
           if c["type"] == "GameControl"] or [0]))' "$WORK/$name.gcc.json")
  if ((fired == 0)); then
    echo "same-dumps.sh: $name: no shot was fired; the scenario proves nothing" >&2
    fail=1
    continue
  fi
  same=1
  for other in clang node; do
    if ! cmp -s "$WORK/$name.gcc.json" "$WORK/$name.$other.json"; then
      echo "same-dumps.sh: $name: the $other dump differs from the g++ one:" >&2
      diff "$WORK/$name.gcc.json" "$WORK/$name.$other.json" | head -20 >&2 || true
      same=0 fail=1
    fi
  done
  ((same == 0)) || echo "same-dumps.sh: $name: $fired shots, g++ = clang = node ($(wc -c <"$WORK/$name.gcc.json") bytes)"
done
# The stored level solutions (bankshot check) must hold on the other two builds as well, but
# for what the levels are known to owe; claims and the players' curve are the g++ test's.
for b in clang node; do
  if [[ $b == clang ]]; then sim=("${CLANG_SIM[@]}"); else sim=("${NODE_SIM[@]}"); fi
  run "check on $b" "${sim[@]:0:${#sim[@]}-1}" check --owed "$ROOT/tools/levels/owed.json" || fail=1
  grep -h '^check:' "$WORK/out.txt" | sed "s/^/same-dumps.sh: $b: /"
done

((fail == 0)) || { echo "same-dumps.sh: the builds disagree" >&2; exit 1; }
echo "same-dumps.sh: ${#SCENARIOS[@]} scenarios identical on g++, clang and node; stored solutions hold on all"
