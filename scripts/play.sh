#!/usr/bin/env bash
# Installs, builds and starts the game in a window. Extra arguments go to
# `bankshot play`.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh
exec "${BUILD_DIR:-build}/bankshot" play "$@"
