// Hostile documents through `edorix convert` on the real LibreOffice. Every document is
// untrusted input to the office: each one of the table tries to make it reach outside the
// document (a picture linked on disk or on the network, the text of a file linked in), to
// take the machine's memory, or to overwrite the document itself, and says what must not
// happen. Nothing of any of them may stay in a temporary folder or in the offices' work
// folders afterwards.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "support/child_process.h"
#include "support/convert_records.h"
#include "support/office_processes.h"
#include "support/pdf_fixture.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace fs = std::filesystem;
using edorix::test::fixture;
using edorix::test::ProgramRun;
using edorix::test::readFile;
using edorix::test::TempDir;
using edorix::test::ZipMember;

namespace {

// The memory one hidden office may take in the case that asks for a cap.
constexpr long kCapMiB = 600;

using Record = edorix::test::ConvertRecord;
using edorix::test::convertRecords;

// A TCP listener on 127.0.0.1, at a port the system chose, that counts the connections
// made to it and closes each at once.
class Listener {
 public:
  Listener() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(m_fd, 16) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] {
      pollfd waiting{m_fd, POLLIN, 0};
      while (!m_stop) {
        if (::poll(&waiting, 1, 50) <= 0) continue;
        if (const int connection = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            connection >= 0) {
          ++m_connections;
          ::close(connection);
        }
      }
    });
  }
  ~Listener() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_fd >= 0) ::close(m_fd);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  int port() const { return m_port; }
  int connections() const { return m_connections; }

 private:
  int m_fd = -1;
  int m_port = 0;
  std::atomic<bool> m_stop = false;
  std::atomic<int> m_connections = 0;
  std::thread m_thread;
};

// The resident memory of process `pid` in KiB; 0 when it has gone.
long residentKiB(pid_t pid) {
  std::istringstream status(readFile("/proc/" + std::to_string(pid) + "/status"));
  for (std::string key; status >> key;) {
    if (key == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
  }
  return 0;
}

// While it lives, samples the resident memory of the offices whose command line names
// `profiles` and keeps the largest. An office past `ceilingMiB` is killed: an office that
// nothing holds back must not take the machine's memory, and it has grown past any cap
// below that already.
class MemoryWatch {
 public:
  MemoryWatch(std::string profiles, long ceilingMiB)
      : m_thread([this, profiles = std::move(profiles), ceilingMiB] {
          while (!m_stop) {
            for (const pid_t office : edorix::test::processesMentioning(profiles)) {
              const long kib = residentKiB(office);
              m_peakKiB = std::max(m_peakKiB.load(), kib);
              if (kib > ceilingMiB * 1024) ::kill(office, SIGKILL);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
        }) {}
  ~MemoryWatch() { stop(); }
  MemoryWatch(const MemoryWatch&) = delete;
  MemoryWatch& operator=(const MemoryWatch&) = delete;

  // Ends the sampling; the largest resident size seen, in MiB.
  long stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    return m_peakKiB / 1024;
  }

 private:
  std::atomic<bool> m_stop = false;
  std::atomic<long> m_peakKiB = 0;
  std::thread m_thread;
};

// What stands below `folder`: each entry's relative path, with its size when a file.
std::vector<std::string> leftIn(const std::string& folder) {
  std::vector<std::string> entries;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    std::string entry = it->path().lexically_relative(folder).string();
    if (it->is_regular_file(ec)) entry += " (" + std::to_string(it->file_size(ec)) + " bytes)";
    entries.push_back(entry);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The images of the PDF at `path` as `pdfimages -list` lists them, one a line.
std::vector<std::string> pdfImages(const std::string& path) {
  const ProgramRun run = edorix::test::runProgram({"pdfimages", "-list", path});
  EXPECT_EQ(run.status, 0) << run.errors;
  std::vector<std::string> images;
  std::istringstream lines(run.output);
  std::string line;
  std::getline(lines, line);  // the column names
  std::getline(lines, line);  // and their underline
  while (std::getline(lines, line)) images.push_back(line);
  return images;
}

// ---- the documents

constexpr const char* kImageRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

std::string wordDocumentStart() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<w:document "
         "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
         "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>";
}
std::string wordDocumentEnd() { return "</w:body></w:document>"; }

std::string paragraph(const std::string& text) {
  return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// A Word package at `path` whose word/document.xml is `documentXml`, with its
// `relationships` (Relationship elements).
void writeDocx(const std::string& path, std::string documentXml,
               const std::string& relationships = {}) {
  std::vector<ZipMember> members;
  members.push_back(
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"});
  members.push_back(
      {"_rels/.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
       "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"});
  members.push_back({"word/document.xml", std::move(documentXml)});
  members.push_back(
      {"word/_rels/document.xml.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           relationships + "</Relationships>"});
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_TRUE(edorix::test::writeZip(path, members)) << path;
}

// A Word document at `path` whose one picture is not in the package but linked: the
// office would fetch it from `url`.
void writeLinkedPicture(const std::string& path, const std::string& url) {
  const std::string picture =
      "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"1828800\" cy=\"457200\"/>"
      "<wp:docPr id=\"1\" name=\"Picture 1\"/><a:graphic>"
      "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
      "<pic:nvPicPr><pic:cNvPr id=\"1\" name=\"linked\"/><pic:cNvPicPr/></pic:nvPicPr>"
      "<pic:blipFill><a:blip r:link=\"rId5\"/><a:stretch><a:fillRect/></a:stretch>"
      "</pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
      "<a:ext cx=\"1828800\" cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
      "</a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline>"
      "</w:drawing></w:r></w:p>";
  writeDocx(path,
            wordDocumentStart() + paragraph("A picture follows.") + picture + wordDocumentEnd(),
            std::string("<Relationship Id=\"rId5\" Type=\"") + kImageRelationship + "\" Target=\"" +
                url + "\" TargetMode=\"External\"/>");
}

// A .docx of about 1 MB whose word/document.xml unpacks to 266 MB: half a million
// paragraphs of 500 letters.
void writeZipBomb(const std::string& path) {
  constexpr int kParagraphs = 500'000;
  const std::string one = paragraph(std::string(500, 'x'));
  std::string xml = wordDocumentStart();
  xml.reserve(xml.size() + one.size() * kParagraphs + 64);
  for (int i = 0; i < kParagraphs; ++i) xml += one;
  xml += wordDocumentEnd();
  writeDocx(path, std::move(xml));
}

// ---- the table

// Where a case's files go, and the listener its documents may name.
struct Places {
  std::string documents;  // the case's own folder of documents
  std::string outside;    // files outside every document's folder
  int port = 0;           // the listener's
};

// What one run of `edorix convert` left.
struct Outcome {
  ProgramRun run;
  std::map<std::string, Record> records;
  long peakMiB = 0;     // the largest resident size of an office while it ran
  int connections = 0;  // made to the listener while it ran
};

struct Case {
  const char* name;
  // Writes the document and whatever it names; the path given to `edorix convert`.
  std::function<std::string(const Places&)> build;
  std::vector<std::string> environment;  // NAME=VALUE for `edorix convert`
  std::function<void(const std::string& document, const Record&, const Outcome&)> check;
};

// A word that only the file a document links to holds.
constexpr const char* kLinkedWord = "Zanzibarquokka";

class HostileDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(fixture("python-docx/doc-default.docx").empty());
    ASSERT_GT(listener.port(), 0);
    ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    ::setenv("HOME", (dir / "home").c_str(), 1);
    fs::create_directories(dir / "home");
    fs::create_directories(temporary);
  }
  void TearDown() override {
    EXPECT_TRUE(edorix::test::processesMentioning(dir.path()).empty())
        << "an office outlived the command";
  }

  // `edorix convert DOCUMENT` with TMPDIR the test's own folder and `environment` added.
  Outcome convert(const std::string& document, const std::vector<std::string>& environment) {
    std::vector<std::string> args = {"env", "TMPDIR=" + temporary};
    args.insert(args.end(), environment.begin(), environment.end());
    args.insert(args.end(), {EDORIX_PROGRAM, "convert", document});
    const int connectionsBefore = listener.connections();
    MemoryWatch watch(profiles, 2 * kCapMiB);
    Outcome outcome;
    outcome.run = edorix::test::runProgram(args);
    outcome.peakMiB = watch.stop();
    outcome.connections = listener.connections() - connectionsBefore;
    outcome.records = convertRecords(outcome.run.output);
    return outcome;
  }

  TempDir dir;
  const std::string temporary = dir / "tmp";
  const std::string profiles = dir / "cache/Tarnwellsoft/edorixoffice";
  Listener listener;
};

TEST_F(HostileDocuments, NoneDoesWhatItMustNot) {
  std::vector<Case> cases = {
      {"a picture linked by file: URL",
       [](const Places& at) {
         // A solid green square, outside the document's folder.
         QImage secret(64, 64, QImage::Format_RGB32);
         secret.fill(QColor(0x12, 0xC4, 0x7A));
         EXPECT_TRUE(secret.save(QString::fromStdString(at.outside + "/secret.png"), "PNG"));
         writeLinkedPicture(at.documents + "/picture.docx", "file://" + at.outside + "/secret.png");
         return at.documents + "/picture.docx";
       },
       {},
       [](const std::string&, const Record& record, const Outcome&) {
         // The conversion may succeed, without the picture.
         if (record.status != "ok") return;
         const auto images = pdfImages(record.output);
         EXPECT_TRUE(images.empty())
             << "the PDF holds " << images.size() << " image(s), the linked picture:\n"
             << (images.empty() ? "" : images.front());
       }},
      {"a picture linked by http: URL",
       [](const Places& at) {
         writeLinkedPicture(at.documents + "/remote.docx",
                            "http://127.0.0.1:" + std::to_string(at.port) + "/secret.png");
         return at.documents + "/remote.docx";
       },
       {},
       [](const std::string&, const Record&, const Outcome& outcome) {
         EXPECT_EQ(outcome.connections, 0) << "the office connected to the listener";
       }},
      // The office updates no link while it loads (an INCLUDETEXT field, a linked section,
      // a workbook's external link, WEBSERVICE and DDE stay as the document has them), but
      // it fetches a linked picture's file whatever that holds: a drawing's text comes into
      // the PDF as text.
      {"a file's text brought in by a linked drawing",
       [](const Places& at) {
         edorix::test::writeFile(
             at.outside + "/secret.svg",
             std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"60\">"
                         "<text x=\"10\" y=\"40\" font-family=\"DejaVu Sans\" font-size=\"28\">") +
                 kLinkedWord + "</text></svg>");
         writeLinkedPicture(at.documents + "/drawing.docx", "file://" + at.outside + "/secret.svg");
         return at.documents + "/drawing.docx";
       },
       {},
       [](const std::string&, const Record& record, const Outcome&) {
         if (record.status != "ok") return;
         const std::string text = edorix::test::pdfText(record.output);
         EXPECT_EQ(text.find(kLinkedWord), std::string::npos)
             << "the PDF holds the linked file's text:\n"
             << text;
       }},
      {"a zip bomb, with the office's memory capped",
       [](const Places& at) {
         writeZipBomb(at.documents + "/bomb.docx");
         return at.documents + "/bomb.docx";
       },
       {"EDORIX_OFFICE_MEMORY=" + std::to_string(kCapMiB) + "M"},
       [](const std::string&, const Record& record, const Outcome& outcome) {
         EXPECT_LE(outcome.peakMiB, kCapMiB)
             << "the office grew past its cap (the test kills one at twice the cap)";
         EXPECT_EQ(record.status, "failed");
         EXPECT_EQ(record.cause, "the document needs more memory than allowed");
         EXPECT_EQ(outcome.run.status, 1) << outcome.run.errors;
       }},
      // A folder is searched for the Office endings only, so the document is given itself:
      // its path holds ".doc", which makes it a Word document, and its PDF beside it would
      // have its very name.
      {"a document named .pdf in a .docs folder",
       [](const Places& at) {
         const std::string document = at.documents + "/Proposal.docs/letter.pdf";
         fs::create_directories(at.documents + "/Proposal.docs");
         fs::copy_file(fixture("python-docx/doc-default.docx"), document);
         return document;
       },
       {},
       [](const std::string& document, const Record& record, const Outcome& outcome) {
         const std::string now = readFile(document);
         EXPECT_TRUE(now == readFile(fixture("python-docx/doc-default.docx")))
             << "the document was replaced by " << now.size() << " bytes beginning "
             << now.substr(0, 8);
         EXPECT_EQ(record.status, "failed");
         EXPECT_EQ(record.cause, "the PDF would replace the document itself");
         EXPECT_EQ(outcome.run.status, 1) << outcome.run.errors;
       }},
  };

  // The linked content again with offices that run without their jail: the office's own
  // settings refuse it there too (run as root, such an office also gets a network of its
  // own, so there the listener's case proves the settings only for other users).
  for (std::size_t linked = 0; linked < 3; ++linked) {
    Case unjailed = cases[linked];
    unjailed.name = linked == 0 ? "a picture linked by file: URL, without the jail"
                    : linked == 1
                        ? "a picture linked by http: URL, without the jail"
                        : "a file's text brought in by a linked drawing, without the jail";
    unjailed.environment.push_back("EDORIX_OFFICE_JAIL=");
    cases.push_back(std::move(unjailed));
  }

  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Places places{dir / ("documents/" + std::to_string(++number)), dir / "outside",
                        listener.port()};
    fs::create_directories(places.documents);
    fs::create_directories(places.outside);
    const std::string document = c.build(places);
    const Outcome outcome = convert(document, c.environment);
    if (!outcome.records.contains(document)) {
      ADD_FAILURE() << "no record for " << document << "\n"
                    << outcome.run.output << outcome.run.errors;
      continue;
    }
    const Record& record = outcome.records.at(document);
    SCOPED_TRACE("exit status " + std::to_string(outcome.run.status) +
                 ", record: " + record.status + " | " + record.pages + " | " + record.output +
                 " | " + record.cause + ", largest office " + std::to_string(outcome.peakMiB) +
                 " MiB, " + std::to_string(outcome.connections) + " connection(s)");
    c.check(document, record, outcome);
  }

  // Nothing of the documents stays: no office temporary folder, no private copy.
  EXPECT_EQ(leftIn(temporary), std::vector<std::string>{}) << "left in TMPDIR";
  std::error_code ec;
  for (const auto& profile : fs::directory_iterator(profiles, ec)) {
    if (!profile.is_directory()) continue;
    EXPECT_EQ(leftIn(profile.path() / "work"), std::vector<std::string>{})
        << "left in " << profile.path().string() << "/work";
  }
}

}  // namespace
