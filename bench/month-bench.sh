#!/bin/sh
# Benchmark of a whole month (the checks and the three files) of the demo
# town hall at two scales: embedded, and through the Firebird server behind
# bench/delay_proxy at a 2 ms and a 20 ms round trip; each with the host
# schema's indexes and on a copy with only its primary keys. Every run starts
# from a fresh copy of the demo, as a month's first export does.
#
#   bench/month-bench.sh BUILD SMALL_DEMO LARGE_DEMO MONTH [OUT]
#
# The demos come from build/src/demo/sagres-demo --out DIR --scale N. Each
# run's steps (checks, elements: seconds, statements, round trips) go to
# OUT/<demo>-<indexes>-<link>.txt; the summary table goes to standard output.
# Needs the server of scripts/firebird-server.sh running; it is never stopped
# here.
set -eu

BUILD=$1
SMALL=$2
LARGE=$3
MONTH=$4
OUT=${5:-/tmp/month-bench}
BENCH="$BUILD/bench/bench_month"
WORK="$OUT/work"
mkdir -p "$OUT"

COUNTER="$OUT/trips"
"$BUILD/bench/delay_proxy" 3071 127.0.0.1 3050 1 "$COUNTER.2ms" 2>/dev/null &
P2=$!
"$BUILD/bench/delay_proxy" 3072 127.0.0.1 3050 10 "$COUNTER.20ms" 2>/dev/null &
P20=$!
trap 'kill $P2 $P20 2>/dev/null; rm -rf "$WORK"' EXIT INT TERM
sleep 1

# A copy of a demo with its secondary indexes dropped, made once.
plain() {
    if [ ! -d "$1-pk" ]; then
        cp -a "$1" "$1-pk"
        rm -rf "$1-pk/via-server" "$1-pk/bench-ini" "$1-pk/bench-month"
        "$BENCH" --drop-indexes "$1-pk" >/dev/null 2>&1
    fi
    echo "$1-pk"
}

field() {
    echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"
}

printf '%-8s %-8s %-9s %8s %8s %10s %8s %8s %9s\n' demo indexes link lines seconds statements trips peak_mib bytes
for demo in "$SMALL" "$LARGE"; do
    lines=$("$BUILD/bench/bench_entries" lines "$demo" "$MONTH" 2>/dev/null | sed -n 's/.* lines=\([0-9]*\).*/\1/p')
    for indexes in all pk; do
        source=$demo
        [ "$indexes" = pk ] && source=$(plain "$demo")
        for link in embedded 2ms 20ms; do
            rm -rf "$WORK"
            cp -a "$source" "$WORK"
            rm -rf "$WORK/via-server" "$WORK/bench-ini" "$WORK/bench-month"
            chmod -R a+rwX "$WORK"
            log="$OUT/$(basename "$demo")-$indexes-$link.txt"
            case $link in
            embedded) "$BENCH" "$WORK" "$MONTH" >"$log" 2>/dev/null ;;
            2ms) SERVER=localhost/3071 TRIPS="$COUNTER.2ms" "$BENCH" "$WORK" "$MONTH" >"$log" 2>/dev/null ;;
            20ms) SERVER=localhost/3072 TRIPS="$COUNTER.20ms" "$BENCH" "$WORK" "$MONTH" >"$log" 2>/dev/null ;;
            esac
            total=$(grep '^total' "$log")
            printf '%-8s %-8s %-9s %8s %8s %10s %8s %8s %9s\n' "$(basename "$demo")" "$indexes" "$link" "$lines" \
                "$(field "$total" seconds)" "$(field "$total" statements)" "$(field "$total" trips)" \
                "$(field "$total" peak_mib)" "$(field "$total" bytes)"
        done
    done
done
