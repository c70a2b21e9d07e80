#!/usr/bin/env bash
# Sets up, builds the program (not its tests) and starts Zentu. Extra arguments are passed on (files to open).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup"
"$here/scripts/build" zentu
build=${ZENTU_BUILD_DIR:-$here/build}
exec "$build/app/zentu" "$@"
