#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan into fuzz/out/ (or $1).
# Kept apart from the project's g++ build and from ctest. Debian's shared
# libraries are not instrumented, so the detection sources and twp's page tree check are
# compiled in here; minizip, zlib, expat and QPDF are linked from the system.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$here/../src"
out="${1:-$here/out}"
mkdir -p "$out"
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined -I"$src")
common=("$src/detect/unzip.cpp" "$src/detect/unpack.cpp" "$src/platform/fs.cpp" "$src/platform/paths.cpp")
xml=("$src/detect/xml_document.cpp" "$src/detect/xml_encoding.cpp" "$src/detect/metadata.cpp" "$src/detect/classify.cpp")
for target in fuzz_unzip fuzz_unzip_members; do
  clang++ "${flags[@]}" "$here/$target.cpp" "${common[@]}" -o "$out/$target" -lminizip -lz
done
clang++ "${flags[@]}" "$here/fuzz_metadata.cpp" "${xml[@]}" -o "$out/fuzz_metadata" \
  -lexpat
office=("$src/platform/office/libreoffice/sheet_kinds.cpp"
        "$src/platform/office/libreoffice/compound_file.cpp")
clang++ "${flags[@]}" "$here/fuzz_sheet_kinds.cpp" "${office[@]}" -o "$out/fuzz_sheet_kinds" \
  -I/usr/include/minizip -lminizip -lz -lexpat
# As C++17: clang 14 with libstdc++ 12 cannot compile QPDF's JSON.hh as C++20 (a class
# holding a vector of itself).
tools="$here/../tools"
clang++ "${flags[@]}" -std=c++17 -I"$tools" -DPOINTERHOLDER_TRANSITION=4 "$here/fuzz_twp_pages.cpp" \
  "$tools/twp/page_tree.cpp" -o "$out/fuzz_twp_pages" -lqpdf
echo "built fuzz_unzip, fuzz_unzip_members, fuzz_metadata, fuzz_sheet_kinds and fuzz_twp_pages in $out"
