#!/usr/bin/env bash
# Installs every Debian package Bankshot needs to build, test and play.
# Safe to run again: when everything is already there it only checks and returns.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git python3
  # engine libraries
  libbox2d-dev libglfw3-dev libgles-dev libegl-dev libopenal-dev libx11-dev
  nlohmann-json3-dev libstb-dev fonts-dejavu-core
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # browser build: em++, and dpkg-source for fetching Box2D's source
  emscripten dpkg-dev
  # a second compiler for the same-dumps check, sanitizers, libFuzzer, and node for the
  # em++-built sim (llvm brings the symbolizer for sanitizer reports)
  clang libclang-rt-14-dev llvm nodejs
  # window tests on a machine without a display (llvmpipe renders GL ES)
  xvfb xauth mesa-utils libgl1-mesa-dri imagemagick sox
  # the first-minute test in the window: real X pointer events
  xdotool
  # browser tests: Debian's chromium driven by npm's playwright-core (tests/web)
  chromium nodejs
)
# Debian's nodejs comes without npm; a nodejs from elsewhere may bring its own.
command -v npm >/dev/null || PACKAGES+=(npm)

# Root is only needed when something has to change.
as_root() {
  if [[ $(id -u) -eq 0 ]]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    echo "setup.sh: needs root or sudo to run: $*" >&2
    exit 1
  fi
}

missing=()
installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
for p in "${PACKAGES[@]}"; do
  grep -qx "$p installed" <<<"$installed" || missing+=("$p")
done

# The browser build compiles Box2D from Debian's source package, so apt needs
# deb-src entries. Ours go in files of their own, mirroring the Debian archive
# entries already configured; other repositories are left alone.
SRC_FILE=/etc/apt/sources.list.d/bankshot-deb-src
has_debian_src() {
  grep -Eqs '^[[:space:]]*deb-src[[:space:]].*debian' /etc/apt/sources.list /etc/apt/sources.list.d/*.list ||
    awk -v RS='' '/Types:[^\n]*deb-src/ && /URIs:[^\n]*debian/ && !/Enabled:[[:space:]]*no/ { f = 1 }
      END { exit !f }' /etc/apt/sources.list.d/*.sources 2>/dev/null
}
write_root_file() {
  echo "setup.sh: adding Debian source entries in $1"
  printf '%s\n' "$2" | as_root tee "$1" >/dev/null
}
need_update=0
if ! has_debian_src; then
  stanzas=$(awk -v RS='' -v ORS='\n\n' '
    /URIs:[^\n]*debian/ && /Types:[^\n]*deb/ && !/Enabled:[[:space:]]*no/ {
      sub(/Types:[^\n]*/, "Types: deb-src"); print
    }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  lines=$(sed -nE 's/^[[:space:]]*deb[[:space:]]+(.*debian.*)$/deb-src \1/p' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | sort -u || true)
  if [[ -z $stanzas && -z $lines ]]; then
    # shellcheck disable=SC1091
    . /etc/os-release
    stanzas="Types: deb-src
URIs: http://deb.debian.org/debian
Suites: ${VERSION_CODENAME:-bookworm}
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
  fi
  [[ -z $stanzas ]] || write_root_file "$SRC_FILE.sources" "$stanzas"
  [[ -z $lines ]] || write_root_file "$SRC_FILE.list" "$lines"
  need_update=1
fi
# Entries present but never fetched (or fetched before they were added).
if ((need_update == 0)) && [[ -z $(apt-cache showsrc box2d 2>/dev/null) ]]; then
  need_update=1
fi
((${#missing[@]} == 0)) || need_update=1

if ((need_update)); then
  as_root apt-get update
fi
if ((${#missing[@]})); then
  echo "setup.sh: installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
echo "setup.sh: all ${#PACKAGES[@]} packages present"

# The browser tests' npm packages, exactly as the lockfile pins them; no browser download.
WEB_TESTS=$(cd "$(dirname "$0")/../tests/web" && pwd)
STAMP=$WEB_TESTS/node_modules/.installed-from-lock
if ! cmp -s "$WEB_TESTS/package-lock.json" "$STAMP" 2>/dev/null; then
  echo "setup.sh: installing the browser tests' npm packages"
  (cd "$WEB_TESTS" && npm ci --no-audit --no-fund --ignore-scripts)
  cp "$WEB_TESTS/package-lock.json" "$STAMP"
fi
