#!/usr/bin/env bash
# Sets up and builds Edorix (see setup.sh), then runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Qt wants a private runtime folder; a fresh one keeps its warning out of the log.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
ctest --test-dir build --output-on-failure -j "$(nproc)"
