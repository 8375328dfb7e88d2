#!/usr/bin/env bash
# Serves the browser build (build-web/site, from scripts/web-build.sh) on 127.0.0.1.
# PORT picks the port (default 8080). Browsers count 127.0.0.1 as secure, so the service
# worker and the offline copy work here as on an HTTPS host.
set -euo pipefail
cd "$(dirname "$0")/.."
SITE=${WEB_BUILD_DIR:-build-web}/site
if [[ ! -f $SITE/index.html ]]; then
  echo "web-serve.sh: no site in $SITE; run scripts/web-build.sh first" >&2
  exit 1
fi
exec node scripts/web-server.mjs "$SITE" "${PORT:-8080}"
