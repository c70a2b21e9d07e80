#!/usr/bin/env bash
# Sets up, builds and starts Zentu. Extra arguments are passed on (files to open).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup"
"$here/scripts/build"
build=${ZENTU_BUILD_DIR:-$here/build}
exec "$build/app/zentu" "$@"
