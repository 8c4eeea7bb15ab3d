#!/usr/bin/env bash
# Fills seed folders for the fuzz targets from the real-document corpus:
#   <out>/unzip     packages up to 64 KB (small ones keep the runs fast), and
#                   hostile ones: names leaving the destination, members at the
#                   planted links, a deflate bomb, a flood of empty members
#   <out>/metadata  every distinct docProps/app.xml
#   <out>/members   a few member lists for fuzz_unzip_members
#   <out>/sheets    compound files with a BIFF workbook stream: small (mini stream),
#                   a long sector chain, a directory whose siblings loop, a directory
#                   chain that loops
#   <out>/pdf       PDFs for fuzz_twp_pages: flat and nested page trees, one where the
#                   catalog's /Pages names a page, a shared node, a loop, a tree just
#                   deeper than twp's bound (without a cross-reference table)
#   and, in <out>/metadata, app.xml files with white space written as character
#   references and entities declared in a DOCTYPE
# Usage: fuzz/make_seeds.sh [corpus folder] [out folder]. Seeds are not committed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
corpus="${1:-$here/../../shared/corpus}"
out="${2:-$here/seeds}"
mkdir -p "$out/unzip" "$out/metadata" "$out/members" "$out/sheets" "$out/pdf"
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
python3 - "$out/metadata" <<'PY'
import sys
out = sys.argv[1]
seeds = {
    "ws-references": "<Properties><Application>&#xD;Microsoft Excel&#x9;</Application>"
                     "<AppVersion>&#32;16.0300&#10;</AppVersion>&#xD;&#xA;&#x20;</Properties>",
    "ws-only": "<P>&#xD;</P>",
    "ws-inner": "<P><A>a&#xD;b&#9;c</A><B>&#13;&#x20;</B></P>",
    "doctype-entity": "<?xml version=\"1.0\"?><!DOCTYPE Properties [<!ENTITY app 'WPS Office'>"
                      "<!ENTITY ws '&#38;#xD; '>]><Properties><Application>&ws;&app;&ws;"
                      "</Application><AppVersion>&ws;10.1&ws;</AppVersion></Properties>",
}
for name, text in seeds.items():
    with open(f"{out}/{name}", "w") as f:
        f.write(text)
PY
python3 - "$out/sheets" <<'PY'
import struct, sys
out = sys.argv[1]
END, FREE, FATSECT, NOSTREAM = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF

def record(kind, body):
    return struct.pack("<HH", kind, len(body)) + body

def bof(dt):
    return record(0x0809, struct.pack("<HH", 0x0600, dt) + bytes(12))

def workbook(filler):
    """A BIFF8 workbook: a worksheet, a chart sheet and a dialog sheet, `filler` bytes of
    records in the globals."""
    sheets = [(0, b"Sheet1", None), (2, b"Chart1", None), (0, b"Dialog1", 0x10)]
    pad = b"".join(record(0x003C, bytes(8000)) for _ in range(filler // 8004))
    head = bof(0x0005) + pad
    bounds_size = sum(len(record(0x85, bytes(8) + n)) for _, n, _ in sheets)
    at = len(head) + bounds_size + 4
    bounds, subs = b"", b""
    for kind, name, wsbool in sheets:
        bounds += record(0x85, struct.pack("<IBBBB", at + len(subs), 0, kind, len(name), 0) + name)
        sub = bof(0x0010 if kind == 0 else 0x0020)
        if wsbool is not None:
            sub += record(0x0081, bytes([wsbool, 0]))
        subs += sub + record(0x000A, b"")
    return head + bounds + record(0x000A, b"") + subs

def entry(name, kind, left=NOSTREAM, right=NOSTREAM, child=NOSTREAM, start=END, size=0):
    raw = name.encode("utf-16-le")
    return (raw + bytes(64 - len(raw)) + struct.pack("<HBB", len(raw) + 2, kind, 1) +
            struct.pack("<III", left, right, child) + bytes(36) + struct.pack("<IQ", start, size))

def compound(stream, loop_siblings=False, loop_directory=False):
    """A compound file (512-byte sectors) whose root holds the stream "Workbook"."""
    big = len(stream) >= 4096
    data = stream if big else stream + bytes(-len(stream) % 64)
    data += bytes(-len(data) % 512)
    n_data = len(data) // 512
    n_minifat = 0 if big else 1
    n_fat = 1
    while n_fat * 128 < n_fat + 1 + n_minifat + n_data:
        n_fat += 1
    fat = [FATSECT] * n_fat
    directory = len(fat)
    fat.append(directory if loop_directory else END)
    minifat = len(fat)
    if not big:
        fat.append(END)
    first = len(fat)
    fat += [first + i + 1 for i in range(n_data - 1)] + [END]
    fat += [FREE] * (-len(fat) % 128)
    mini_count = len(stream) // 64 + (len(stream) % 64 > 0)
    if big:
        root = entry("Root Entry", 5, child=1)
        book = entry("Workbook", 2, start=first, size=len(stream))
    else:
        root = entry("Root Entry", 5, child=1, start=first, size=mini_count * 64)
        book = entry("Workbook", 2, start=0, size=len(stream))
    if loop_siblings:  # the root's child points back at itself through its siblings
        book = entry("Other", 2, left=2, right=NOSTREAM)
        other = entry("More", 2, left=NOSTREAM, right=1)
    else:
        other = entry("", 0)
    dirsector = root + book + other + entry("", 0)
    difat = list(range(n_fat)) + [FREE] * (109 - n_fat)
    header = (bytes.fromhex("D0CF11E0A1B11AE1") + bytes(16) +
              struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + bytes(6) +
              struct.pack("<IIIIIIIII", 0, n_fat, directory, 0, 4096,
                          minifat if not big else END, n_minifat, END, 0) +
              struct.pack("<109I", *difat))
    body = b"".join(struct.pack("<128I", *fat[i * 128:(i + 1) * 128]) for i in range(n_fat))
    body += dirsector
    if not big:
        chain = [i + 1 for i in range(mini_count - 1)] + [END]
        body += struct.pack(f"<{len(chain)}I", *chain) + bytes(512 - 4 * len(chain))
    return header + body + data

seeds = {
    "small": compound(workbook(0)),
    "long-chain": compound(workbook(160000)),
    "sibling-loop": compound(workbook(5000), loop_siblings=True),
    "directory-loop": compound(workbook(5000), loop_directory=True),
}
for name, data in seeds.items():
    with open(f"{out}/{name}.xls", "wb") as f:
        f.write(data)
PY
python3 - "$out/pdf" <<'PY'
import sys
out = sys.argv[1]
PAGE = "<< /Type /Page /Parent {parent} 0 R /MediaBox [0 0 612 792] >>"

def pdf(objects, xref=True):
    """A PDF of `objects` (numbered from 1, the catalog first)."""
    text, offsets = "%PDF-1.4\n", []
    for number, body in enumerate(objects, 1):
        offsets.append(len(text))
        text += f"{number} 0 obj\n{body}\nendobj\n"
    at = len(text)
    if xref:
        text += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n"
        text += "".join(f"{offset:010d} 00000 n \n" for offset in offsets)
    text += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{at}\n%%EOF\n"
    return text.encode()

def chain(levels, pages_at=2, short=False):
    """A page below `levels` nodes, each the only kid of the one above; `short` leaves
    out all but /Kids, which is what makes a node."""
    objects = [f"<< /Type /Catalog /Pages {pages_at} 0 R >>"]
    for node in range(2, levels + 2):
        parent = f" /Parent {node - 1} 0 R" if node > 2 else ""
        objects.append(f"<</Kids[{node + 1} 0 R]>>" if short else
                       f"<< /Type /Pages /Kids [{node + 1} 0 R] /Count 1{parent} >>")
    return objects + [PAGE.format(parent=levels + 1)]

seeds = {
    "flat": pdf(["<< /Type /Catalog /Pages 2 0 R >>",
                 "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                 PAGE.format(parent=2), PAGE.format(parent=2)]),
    "nested": pdf(chain(4)),
    "from-the-page": pdf(chain(4, pages_at=6)),
    "shared": pdf(["<< /Type /Catalog /Pages 2 0 R >>",
                   "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>",
                   "<< /Type /Pages /Kids [4 0 R] /Count 1 /Parent 2 0 R >>",
                   PAGE.format(parent=3)]),
    "loop": pdf(["<< /Type /Catalog /Pages 2 0 R >>",
                 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                 "<< /Type /Pages /Kids [4 0 R 2 0 R] /Count 1 /Parent 2 0 R >>",
                 PAGE.format(parent=3)]),
    "too-deep": pdf(chain(1001, short=True), xref=False),
}
for name, data in seeds.items():
    with open(f"{out}/{name}.pdf", "wb") as f:
        f.write(data)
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
echo "$n corpus files: $(ls "$out/unzip" | wc -l) package seeds, $(ls "$out/metadata" | wc -l) app.xml seeds, $(ls "$out/members" | wc -l) member lists, $(ls "$out/sheets" | wc -l) compound files, $(ls "$out/pdf" | wc -l) PDFs"
