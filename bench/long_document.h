/*
 * Builds a minimal .docx package in memory and writes it with minizip. The body text comes from a
 * fixed word list picked by a seeded generator, so every call with the same `pages` gives the same
 * bytes. Each page holds a "Chapter N" heading and four paragraphs of 70 words, and all three
 * members are then deflated into the zip.
 */
#pragma once

// A long Word document made for the benchmarks: `pages` pages of plain paragraphs, each
// page begun by a paragraph that breaks the page, as a report of that length would be.
#include <minizip/zip.h>

#include <string>
#include <utility>
#include <vector>

namespace edorix::bench {

// Writes the document to `path` (a .docx package); false when it cannot.
inline bool writeLongDocument(const std::string& path, int pages) {
  static const char* const kWords[] = {"the",  "office", "writes", "every", "page",    "of",
                                       "this", "report", "as",     "it",    "was",     "laid",
                                       "out",  "before", "export", "began", "nothing", "left"};
  std::string body;
  // The generator seed; starting from 1 every call makes the text repeat exactly.
  unsigned next = 1;
  for (int page = 1; page <= pages; ++page) {
    body += "<w:p><w:pPr><w:pageBreakBefore/></w:pPr><w:r><w:t>Chapter " + std::to_string(page) +
            "</w:t></w:r></w:p>";
    for (int paragraph = 0; paragraph < 4; ++paragraph) {
      body += "<w:p><w:r><w:t>";
      for (int word = 0; word < 70; ++word) {
        // Unsigned overflow wraps modulo 2^32. The first step gives 1103527590, whose top bits (>>
        // 16) are 16838, and 16838 % 18 = 8 picks "page".
        next = next * 1103515245u + 12345u;  // the same text on every run
        // Only the first word of a paragraph goes without a leading space.
        body += std::string(word ? " " : "") + kWords[(next >> 16) % std::size(kWords)];
      }
      body += "</w:t></w:r></w:p>";
    }
  }
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
  // The three parts a Word package needs at least: content types, the root relationship to
  // word/document.xml, and the document itself.
  const std::vector<std::pair<std::string, std::string>> members = {
      {"[Content_Types].xml",
       head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" "
              "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
              "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
      {"_rels/.rels",
       head +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
           "2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
      {"word/document.xml",
       head +
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
           "<w:body>" +
           body +
           "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" "
           "w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" "
           "w:footer=\"708\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>"}};
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool ok = true;
  for (const auto& [name, data] : members) {
    zip_fileinfo info{};
    // Once `ok` is false the `&&` chain skips the later members, so no more entries are opened
    // after a failure.
    ok = ok &&
         zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                               Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1) == ZIP_OK &&
         zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK &&
         zipCloseFileInZip(zip) == ZIP_OK;
  }
  // zipClose runs before `ok` is tested, so the file is always closed, even after a failed member.
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace edorix::bench
