#!/usr/bin/env bash
# Fills seed folders for the fuzz targets from the real-document corpus:
#   <out>/unzip     packages up to 64 KB (small ones keep the runs fast)
#   <out>/metadata  every distinct docProps/app.xml
#   <out>/members   a few member lists for fuzz_unzip_members
# Usage: fuzz/make_seeds.sh [corpus folder] [out folder]. Seeds are not committed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
corpus="${1:-$here/../../shared/corpus}"
out="${2:-$here/seeds}"
mkdir -p "$out/unzip" "$out/metadata" "$out/members"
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
# [flags][name length][name][size / 64, little-endian][fill byte] per member.
member() { printf "\\x$(printf %02x "$1")\\x$(printf %02x "${#2}")%s\\x$(printf %02x "$3")\\x00%s" "$2" "$4"; }
{ member 0 '[Content_Types].xml' 1 '<'; member 1 'docProps/' 0 ' '; member 0 'docProps/app.xml' 2 'x'; } > "$out/members/office"
{ member 0 '../up.xml' 1 a; member 0 'word/media/image1.png' 40 b; member 0 '/abs' 1 c; } > "$out/members/unsafe"
{ member 0 'a/b/c/d/e/f.xml' 255 z; member 0 'a/b/c/d/e/g.xml' 255 z; member 0 'dup' 1 q; member 0 'dup' 2 r; } > "$out/members/nested"
echo "$n corpus files: $(ls "$out/unzip" | wc -l) package seeds, $(ls "$out/metadata" | wc -l) app.xml seeds, $(ls "$out/members" | wc -l) member lists"
