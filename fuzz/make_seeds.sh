#!/usr/bin/env bash
# Fills seed folders for the fuzz targets from the real-document corpus:
#   <out>/unzip     packages up to 64 KB (small ones keep the runs fast), and
#                   hostile ones: names leaving the destination, members at the
#                   planted links, a deflate bomb, a flood of empty members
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
python3 - "$out/unzip" <<'PY'
import sys, zipfile
out = sys.argv[1]
def package(name, members):
    with zipfile.ZipFile(f"{out}/{name}", "w", zipfile.ZIP_DEFLATED) as z:
        for member, data in members:
            z.writestr(zipfile.ZipInfo(member), data, zipfile.ZIP_DEFLATED)
package("hostile-names", [(n, b"x") for n in (
    "[Content_Types].xml", "../up.xml", "..\\up.xml", "a/../../up.xml", "/abs.xml",
    "\\abs.xml", "C:drive.xml", "C:/drive.xml", "c:\\drive.xml", "./here.xml", "a//b.xml")])
package("through-links", [(n, b"<x/>") for n in (
    "[Content_Types].xml", "docProps/app.xml", "customXml/item1.xml", "docProps/")])
package("bomb", [("[Content_Types].xml", b"<x/>"), ("word/document.xml", bytes(4 << 20))])
package("flood", [(f"f{i}/", b"") for i in range(40)] + [(f"e{i}", b"") for i in range(40)])
PY
# [flags][name length][name][size / 16, little-endian][fill byte] per member.
member() {
  printf "\\x$(printf %02x "$1")\\x$(printf %02x "${#2}")%s" "$2"
  printf "\\x$(printf %02x $(($3 & 255)))\\x$(printf %02x $(($3 >> 8)))%s" "$4"
}
{ member 0 '[Content_Types].xml' 1 '<'; member 1 'docProps/' 0 ' '; member 0 'docProps/app.xml' 2 'x'; } > "$out/members/office"
{ member 0 '../up.xml' 1 a; member 0 'word/media/image1.png' 40 b; member 0 '/abs' 1 c; } > "$out/members/unsafe"
{ member 0 '..\up.xml' 1 a; member 0 'C:drive.xml' 1 b; member 0 'c:\drive.xml' 1 c; member 0 'a/../../up' 1 d; } > "$out/members/drive"
{ member 0 'a/b/c/d/e/f.xml' 255 z; member 0 'a/b/c/d/e/g.xml' 255 z; member 0 'dup' 1 q; member 0 'dup' 2 r; } > "$out/members/nested"
{ member 0 'xl/workbook.xml' 1 a; member 0 'word/document.xml' 1 b; member 0 'customXml/item1.xml' 1 c; member 0 '[Content_Types].xml' 1 d; } > "$out/members/links"
{ member 0 'word' 1 a; member 0 'word/document.xml' 1 b; } > "$out/members/replace-link"
{ member 0 'big.bin' 65535 0; } > "$out/members/bomb"
{ for i in $(seq 10 79); do member 1 "f$i/" 0 ' '; done; } > "$out/members/flood"
echo "$n corpus files: $(ls "$out/unzip" | wc -l) package seeds, $(ls "$out/metadata" | wc -l) app.xml seeds, $(ls "$out/members" | wc -l) member lists"
