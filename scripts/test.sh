#!/usr/bin/env bash
# Command two: builds and runs every test, in an optimised build and in a second build under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DOVK_BUILD_BENCHMARKS=ON
cmake --build build
ctest --test-dir build --output-on-failure -j "$jobs"

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# Without optimisation and with line tables only: the instrumented build compiles in half the
# time, and the tests still run in seconds.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOVK_BUILD_EXAMPLES=OFF -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
      -DCMAKE_CXX_FLAGS="-O0 $sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS="$sanitize"
cmake --build build-sanitize
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -E install_consumer
