#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer + UndefinedBehaviorSanitizer and runs every test,
# builds the release build (the benchmarks too) and runs the tests again there (some paths and figures
# differ from the sanitized build's), then runs each fuzz target for a few seconds (FUZZ_SECONDS, default
# 10) so that a new crash fails here.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/check-format.sh
cmake --preset asan
cmake --build --preset asan -j "$(nproc)"
ctest --preset asan -j "$(nproc)" --timeout 600
cmake --preset release
cmake --build --preset release -j "$(nproc)"
ctest --preset release -j "$(nproc)" --timeout 600
FUZZ_SECONDS="${FUZZ_SECONDS:-10}" FUZZ_BUILD_JOBS="$(nproc)" ./scripts/fuzz.sh
