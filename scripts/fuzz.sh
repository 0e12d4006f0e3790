#!/usr/bin/env bash
# Builds the libFuzzer programs (clang, build-fuzz) and runs each for SECONDS
# seconds (default 60), one after the other on one core. Fails on the first
# crash, leak, undefined behaviour or failed check; the input that caused it
# is left in build-fuzz/findings/<target>/.
#
#   scripts/fuzz.sh                   # every target, 60 s each
#   scripts/fuzz.sh 600 ini           # one target, 10 minutes
#   SECONDS_EACH=3600 scripts/fuzz.sh # a long local run
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
SECS=${1:-${SECONDS_EACH:-60}}
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(datapacket ini courttables xmltext)
BUILD=${FUZZ_BUILD:-build-fuzz}

bash scripts/install-deps.sh
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$BUILD" -DSAGRES_FUZZ=ON \
    -DSAGRES_BUILD_GUI=OFF -DSAGRES_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD" -j "$(nproc)" $(printf -- '--target fuzz_%s ' "${TARGETS[@]}")

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
status=0
for t in "${TARGETS[@]}"; do
  # The working corpus grows in the build folder; the seeds in git stay as they are.
  work="$BUILD/corpus/$t"
  findings="$BUILD/findings/$t"
  mkdir -p "$work" "$findings"
  echo "== fuzz_$t for ${SECS}s" >&2
  start=$(date +%s)
  # A program with no stored finding has no regressions folder (git keeps no empty folder).
  corpora=("$work" "fuzz/corpus/$t")
  [ -d "fuzz/regressions/$t" ] && corpora+=("fuzz/regressions/$t")
  if ! "$BUILD/fuzz/fuzz_$t" -max_total_time="$SECS" -timeout=20 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" \
      "${corpora[@]}" 2>"$BUILD/fuzz_$t.log"; then
    tail -n 60 "$BUILD/fuzz_$t.log" >&2
    echo "fuzz_$t FAILED; input kept in $findings/" >&2
    status=1
    break
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD/fuzz_$t.log" | grep -o '[0-9]*$' || true)
  echo "fuzz_$t: $(( $(date +%s) - start ))s, ${runs:-?} inputs, no finding" >&2
done
exit $status
