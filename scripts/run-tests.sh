#!/usr/bin/env bash
# Runs every test. Starts a Firebird server on loopback for the server-mode
# tests and stops it again, whatever the outcome, unless one was already
# running (another checkout's tests may be using it).
set -uo pipefail
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"

if bash scripts/firebird-server.sh status >/dev/null 2>&1; then
  bash scripts/firebird-server.sh start >/dev/null 2>&1 || true # makes sure the user exists
else
  bash scripts/firebird-server.sh start || echo "warning: Firebird server not started; server-mode tests will fail" >&2
  trap 'bash scripts/firebird-server.sh stop >/dev/null 2>&1 || true' EXIT
fi

export SAGRES_FB_SERVER=${SAGRES_FB_SERVER:-localhost}
# SAGRES_CTEST_ARGS: further ctest arguments (make test-asan leaves out the package check).
# shellcheck disable=SC2086
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" --timeout 600 ${SAGRES_CTEST_ARGS:-}
