#!/usr/bin/env bash
# Builds the demo municipality in demo/ (once; `make demo FORCE=1` rebuilds it)
# and opens it exactly as the program does.
set -euo pipefail
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DEMO="$ROOT/demo"

if [ ! -f "$DEMO/ARQ2014/ZELT2014.FDB" ] || [ -n "${FORCE:-}" ]; then
  "$ROOT/$BUILD/src/demo/sagres-demo" --out "$DEMO" --scale "${SCALE:-1}" --force
fi
"$ROOT/$BUILD/src/cli/sagres-export" --ini-dir "$DEMO" --summary
