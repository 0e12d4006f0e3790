#!/usr/bin/env bash
# Starts or stops a Firebird 3 server on loopback for the server-mode tests,
# and makes sure the program's database user exists on it.
# Usage: firebird-server.sh start|stop|status
set -euo pipefail

ACTION=${1:-start}
FB_USER=${SAGRES_DB_USER:-ZELTUSER}
FB_PASSWORD=${SAGRES_DB_PASSWORD:-zelt}
SECURITY_DB=/var/lib/firebird/3.0/system/security3.fdb
RUNDIR=/run/firebird3.0
ISQL=$(command -v isql-fb || command -v isql)

listening() {
  # The server answers on TCP 3050 once ready.
  (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null
}

as_firebird() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u firebird -- "$@"
  else
    "$@"
  fi
}

ensure_user() {
  # The security database is opened directly (embedded), so no server and no
  # SYSDBA password are needed; the password goes through stdin, never argv.
  printf "CREATE OR ALTER USER %s PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" \
    "$FB_USER" "${FB_PASSWORD//\'/\'\'}" |
    as_firebird env ISC_USER=SYSDBA "$ISQL" -q -b "$SECURITY_DB" >/dev/null
}

case "$ACTION" in
  start)
    if listening; then
      ensure_user || true
      echo "Firebird server already running"
      exit 0
    fi
    ensure_user
    mkdir -p "$RUNDIR"
    chown firebird:firebird "$RUNDIR" 2>/dev/null || true
    as_firebird /usr/sbin/fbguard -daemon -forever -pidfile "$RUNDIR/sagres-fbguard.pid"
    for _ in $(seq 1 100); do
      if listening; then echo "Firebird server started"; exit 0; fi
      sleep 0.1
    done
    echo "Firebird server did not start" >&2
    exit 1
    ;;
  stop)
    # fbguard writes the server's pid, not its own, and starts a server that
    # dies again: the guardian is told first (SIGTERM makes it stop the server
    # and exit), then the server itself if it outlives the guardian.
    PIDFILE="$RUNDIR/sagres-fbguard.pid"
    if [ ! -f "$PIDFILE" ]; then
      if listening; then
        echo "Firebird server running, but not started by this script (no $PIDFILE)" >&2
        exit 1
      fi
      echo "Firebird server not running"
      exit 0
    fi
    server=$(cat "$PIDFILE")
    guardian=""
    # A stale file may name a pid that another program has now.
    if [ -z "$server" ] || [ "$(ps -o comm= -p "$server" 2>/dev/null)" != firebird ]; then
      server=""
    else
      parent=$(ps -o ppid= -p "$server" | tr -d ' ')
      if [ -n "$parent" ] && [ "$(ps -o comm= -p "$parent")" = fbguard ]; then
        guardian=$parent
      fi
    fi
    alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }
    [ -n "$guardian" ] && kill -TERM "$guardian" 2>/dev/null || true
    for _ in $(seq 1 100); do
      alive "$guardian" || alive "$server" || break
      sleep 0.1
    done
    for pid in $guardian $server; do
      if alive "$pid"; then kill -TERM "$pid" 2>/dev/null || true; fi
    done
    for _ in $(seq 1 50); do
      alive "$guardian" || alive "$server" || break
      sleep 0.1
    done
    for pid in $guardian $server; do
      if alive "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
    done
    rm -f "$PIDFILE"
    for _ in $(seq 1 50); do
      if ! listening; then echo "Firebird server stopped"; exit 0; fi
      sleep 0.1
    done
    echo "Firebird server still answers on port 3050" >&2
    exit 1
    ;;
  status)
    if listening; then echo running; else echo stopped; exit 1; fi
    ;;
  *)
    echo "usage: $0 start|stop|status" >&2
    exit 2
    ;;
esac
