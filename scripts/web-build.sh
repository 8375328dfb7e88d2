#!/usr/bin/env bash
# Browser compile: the engine, the game and the art built with em++.
# Box2D has no em++ package, so it is compiled from Debian's source package,
# fetched once into build-web/src/ (WEB_BUILD_DIR overrides build-web).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

WEB_BUILD_DIR=${WEB_BUILD_DIR:-build-web}
SRC_DIR=$WEB_BUILD_DIR/src

box2d_root() {
  local d
  for d in "$SRC_DIR"/box2d-2.4*/; do
    [[ -f $d/include/box2d/b2_world.h ]] && { echo "${d%/}"; return; }
  done
  return 1
}

if ! BOX2D_ROOT=$(box2d_root); then
  mkdir -p "$SRC_DIR"
  echo "web-build.sh: fetching Box2D source (apt-get source box2d)"
  if ! (cd "$SRC_DIR" && apt-get source -q box2d); then
    echo "web-build.sh: apt-get source box2d failed; run scripts/setup.sh first (it adds deb-src entries)" >&2
    exit 1
  fi
  BOX2D_ROOT=$(box2d_root) || {
    echo "web-build.sh: no Box2D 2.4 source tree in $SRC_DIR after apt-get source" >&2
    exit 1
  }
fi
BOX2D_ROOT=$(cd "$BOX2D_ROOT" && pwd)

# Debian's emscripten ships a frozen, prebuilt cache of its libc and libc++
# headers; it must stay the cache in use, so EM_CACHE is left alone.
emcmake cmake -S . -B "$WEB_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBOX2D_ROOT="$BOX2D_ROOT" -DBANKSHOT_TESTS=OFF -DBANKSHOT_BENCH=OFF
cmake --build "$WEB_BUILD_DIR" -j"$(nproc)" \
  --target bankshot_platform bankshot_game bankshot_art bankshot_game_art
echo "web-build.sh: browser compile ok"
