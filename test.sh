#!/usr/bin/env bash
# Sets up, builds and runs every test of Zentu. Each window test starts a virtual X display of its
# own (scripts/with-display, registered by the build), so the tests run side by side.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup"
"$here/scripts/build"
# The benchmarks are not tests, but they call the same code: building them here keeps a change
# that breaks one from landing unseen.
"$here/scripts/build" benches
build=${ZENTU_BUILD_DIR:-$here/build}
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
