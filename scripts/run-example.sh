#!/usr/bin/env bash
# Command one: installs what is missing, builds the library and runs the example program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target ovk_example
./build/examples/ovk_example
