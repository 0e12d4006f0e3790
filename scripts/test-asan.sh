#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build folder of its own (default build-asan). Any error of either ends
# the test that meets it. Leaks are reported for our code; the suppressions of
# scripts/sanitizer/lsan.supp cover only third-party libraries.
set -euo pipefail
BUILD=${1:-build-asan}
JOBS=${JOBS:-$(nproc)}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"

bash scripts/install-deps.sh
# gcc leaves float-cast-overflow out of "undefined": a host amount too large
# for the whole number it is converted to must fail the test too.
SAN="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer"
# Configured every time, so that a build folder of older flags is rebuilt.
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$SAN" -DCMAKE_C_FLAGS="$SAN" \
  -DCMAKE_EXE_LINKER_FLAGS="$SAN" -DCMAKE_SHARED_LINKER_FLAGS="$SAN"
cmake --build "$BUILD" -j "$JOBS"

# intercept_tls_get_addr=0: the runtime guesses glibc's layout of a dynamic TLS
# block from its address alone (tls_beg % 4096 == 16 is taken for a glibc 2.19
# header), so now and then, depending on where the block lands, it records a
# bogus range ("DTLS 10 at 0xb7e-0x2800001c80") and the leak check's tracer
# dies scanning it ("Tracer caught signal 11") after a test that passed.
# Without the interception those blocks are not scanned as roots; no leak
# report came of that over the whole suite.
export ASAN_OPTIONS="intercept_tls_get_addr=0:detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/sanitizer/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# The package check is left out: a sanitized build carries the sanitizer
# runtime and source paths, which a release package must not, and is never packaged.
SAGRES_CTEST_ARGS="-E ^package_install\$" bash scripts/run-tests.sh "$BUILD"
