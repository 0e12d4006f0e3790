#!/bin/sh
# Benchmark of "LancamentosContabeis.xml": the floor, the set plan and the
# per-entry plan, embedded and through the Firebird server on loopback behind
# bench/delay_proxy (1 ms each way, a 2 ms round trip), and the peak memory
# of the export at two scales.
#
#   bench/entries-bench.sh BUILD SMALL_DEMO LARGE_DEMO MONTH [--quick]
#
# The demos come from build/src/demo/sagres-demo --out DIR --scale N (the
# README names the scales). The machine is shared, so each timing of the
# floor and of the set plan is the median of three runs, and each per-entry
# timing is shown for two runs. --quick leaves out the per-entry plan on the
# large demo, which takes many minutes. Needs the server of
# scripts/firebird-server.sh running; it is never stopped here.
set -eu

BUILD=$1
SMALL=$2
LARGE=$3
MONTH=$4
QUICK=${5:-}
BENCH="$BUILD/bench/bench_entries"
PORT=${PROXY_PORT:-3051}

# The server runs as its own user: it must reach the demo files.
chmod -R a+rwX "$SMALL" "$LARGE"

run() {
    "$BENCH" "$@" 2>/dev/null
}

# The median of three runs of a measurement, by seconds.
median3() {
    for _ in 1 2 3; do run "$@"; done | awk '{for (i = 1; i <= NF; i++) if ($i ~ /^seconds=/) {split($i, s, "="); print s[2], $0}}' \
        | sort -n | sed -n 2p | cut -d' ' -f2-
}

field() {
    echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"
}

ratio() {
    echo "$(field "$1" seconds) $(field "$2" seconds)" | awk '{printf "%.2f", $1 / $2}'
}

"$BUILD/bench/delay_proxy" "$PORT" 127.0.0.1 3050 1 2>/dev/null &
PROXY=$!
trap 'kill $PROXY 2>/dev/null' EXIT INT TERM
sleep 1

for demo in "$SMALL" "$LARGE"; do
    echo "== $demo, month $MONTH"
    run lines "$demo" "$MONTH"
    SET=$(median3 set "$demo" "$MONTH")
    BYTES=$(field "$SET" bytes)
    FLOOR=$(median3 floor "$demo" "$MONTH" "$BYTES")
    echo "embedded  $FLOOR"
    echo "embedded  $SET"
    echo "ratio set/floor embedded: $(ratio "$SET" "$FLOOR")"
    if [ "$demo" = "$SMALL" ] || [ "$QUICK" != "--quick" ]; then
        echo "embedded  $(run per-entry "$demo" "$MONTH")"
    fi
    echo "server    $(export SERVER=localhost; median3 set "$demo" "$MONTH")"
    echo "rtt       direct $(SERVER=localhost run rtt "$demo" "$MONTH"), proxy $(SERVER=localhost/$PORT run rtt "$demo" "$MONTH")"
    PSET=$(export SERVER=localhost/$PORT; median3 set "$demo" "$MONTH")
    echo "2ms rtt   $PSET"
    if [ "$demo" = "$SMALL" ] || [ "$QUICK" != "--quick" ]; then
        for _ in 1 2; do
            PPER=$(SERVER=localhost/$PORT run per-entry "$demo" "$MONTH")
            echo "2ms rtt   $PPER"
            echo "ratio per-entry/set at 2 ms: $(ratio "$PPER" "$PSET")"
        done
    fi
done
