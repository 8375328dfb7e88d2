#!/usr/bin/env bash
# Browser build: the game linked with em++ into a web site in build-web/site/ (index.html,
# game.js, game.wasm, game.data, a web manifest, icons and a service worker).
# Box2D has no em++ package, so it is compiled from Debian's source package,
# fetched once into build-web/src/ (WEB_BUILD_DIR overrides build-web).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
# em++'s optimiser needs acorn, which Debian keeps in its own node folder.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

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
cmake --build "$WEB_BUILD_DIR" -j"$(nproc)" --target bankshot_web

# The page around the game, and a service worker that caches this build's files.
SITE=$WEB_BUILD_DIR/site
PAGE=$ROOT/src/platform/host/web/page
cp "$PAGE/index.html" "$PAGE/manifest.webmanifest" "$SITE/"
files=(index.html manifest.webmanifest game.js game.wasm game.data atlas.z icon-192.png icon-512.png)
version=$(cd "$SITE" && cat "${files[@]}" | sha256sum | cut -c1-16)
list=$(printf "'./%s', " "${files[@]}")
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|'./', ${list%, }|" "$PAGE/sw.js" >"$SITE/sw.js"

# A broken script fails here, not on a phone.
node --check "$SITE/game.js"
node --check "$SITE/sw.js"
sizes=$(cd "$SITE" && for f in "${files[@]}" sw.js; do
  printf '%s %d %d\n' "$f" "$(stat -c %s "$f")" "$(gzip -9c "$f" | wc -c)"
done)
total=$(awk '{ t += $3 } END { print t }' <<<"$sizes")
awk '{ printf "web-build.sh:   %-22s %9d bytes, %8d gzip\n", $1, $2, $3 }' <<<"$sizes"
echo "web-build.sh: site in $SITE, $total bytes gzip in all"
