#!/usr/bin/env bash
# Sets up and builds Edorix (see setup.sh), then starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/src/app/edorix "$@"
