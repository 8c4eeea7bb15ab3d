#!/usr/bin/env bash
# Fills seed folders for the fuzz targets from the real-document corpus:
#   <out>/unzip     packages up to 64 KB (small ones keep the runs fast)
#   <out>/metadata  every distinct docProps/app.xml
# Usage: fuzz/make_seeds.sh [corpus folder] [out folder]. Seeds are not committed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
corpus="${1:-$here/../../shared/corpus}"
out="${2:-$here/seeds}"
mkdir -p "$out/unzip" "$out/metadata"
n=0
while IFS= read -r -d '' file; do
  n=$((n + 1))
  sum=$(sha1sum "$file" | cut -c1-16)
  [ "$(stat -c %s "$file")" -le 65536 ] && cp "$file" "$out/unzip/$sum"
  if unzip -p "$file" docProps/app.xml > "$out/metadata/tmp" 2>/dev/null && [ -s "$out/metadata/tmp" ]; then
    mv "$out/metadata/tmp" "$out/metadata/$(sha1sum "$out/metadata/tmp" | cut -c1-16)"
  fi
done < <(find "$corpus" -type f -print0)
rm -f "$out/metadata/tmp"
echo "$n corpus files: $(ls "$out/unzip" | wc -l) package seeds, $(ls "$out/metadata" | wc -l) app.xml seeds"
