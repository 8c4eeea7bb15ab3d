#!/usr/bin/env bash
# Sets up and builds Edorix (see setup.sh), then runs every test. The tests labelled
# "corpus" need the document corpus (../shared/corpus by default); without it they show
# as skipped, and a note at the end says so. CTEST_PARALLEL_LEVEL, when set, caps how
# many tests run at once (default: one per processor).
#   scripts/test.sh --sanitize   the same with AddressSanitizer and UndefinedBehaviorSanitizer,
#                                built into build-san/ (-DEDORIX_SANITIZE=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
options=()
case "${1:-}" in
  "") ;;
  --sanitize) build=build-san options=(-DEDORIX_SANITIZE=ON -DEDORIX_BENCH=OFF) ;;
  *) echo "usage: scripts/test.sh [--sanitize]" >&2; exit 2 ;;
esac
scripts/setup.sh "$build" "${options[@]}"
# Qt wants a private runtime folder; a fresh one keeps its warning out of the log.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
status=0
ctest --test-dir "$build" --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" || status=$?
corpus=$(sed -n 's/^EDORIX_CORPUS:PATH=//p' "$build/CMakeCache.txt")
if [ ! -d "$corpus" ]; then
  echo "Note: no document corpus at $corpus: the tests labelled \"corpus\" were skipped."
fi
exit "$status"
