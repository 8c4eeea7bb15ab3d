#!/usr/bin/env bash
# Checks that the committed state stands alone: clones this repository's HEAD into a new,
# empty temporary folder (so no ../shared lies beside it) and runs scripts/test.sh there.
# Uncommitted changes are not part of the check. The folder goes afterwards; KEEP=1 keeps
# it. CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL cap the build and test jobs.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$repo" rev-parse HEAD)
if [ -n "$(git -C "$repo" status --porcelain)" ]; then
  echo "Note: uncommitted changes in $repo are not part of this check."
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/edorix-fresh-clone-XXXXXX")
if [ -n "${KEEP:-}" ]; then
  echo "Keeping $work"
else
  trap 'rm -rf "$work"' EXIT
fi
git clone --quiet --no-checkout "$repo" "$work/edorix"
git -C "$work/edorix" checkout --quiet --detach "$commit"
echo "Fresh clone of $commit in $work/edorix"
start=$(date +%s)
status=0
(cd "$work/edorix" && scripts/test.sh) || status=$?
echo "Fresh-clone check: $([ "$status" -eq 0 ] && echo passed || echo "FAILED ($status)") in $(($(date +%s) - start)) s"
exit "$status"
