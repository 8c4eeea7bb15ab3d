// The conversion of `edorix convert` on the recording office: which documents it takes from
// a folder and which output each gets by the letter case of its name (the command line has
// no type filter, so a mixed-case name converts like any other, and a folder's name adds no
// kind), and the record of a document whose office ended just before an interruption.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "cli/convert_plan.h"
#include "cli/convert_run.h"
#include "cli/document_source.h"
#include "support/fake_office.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using edorix::cli::ConversionRun;
using edorix::cli::DocumentRecord;
using edorix::test::FakeOffice;
using edorix::test::TempDir;
using edorix::test::writeFile;

namespace {

namespace office = edorix::platform::office;

enum class Kind { None, Word, Excel, PowerPoint };

struct NameCase {
  std::string name;    // below the documents' folder
  Kind kind;           // what the office is asked to open it as
  bool listed;         // a search of the folder finds it
  std::string output;  // the PDF in the output folder; "" when the document fails
};

const std::vector<NameCase>& nameCases() {
  static const std::vector<NameCase> cases = {
      {"plain.docx", Kind::Word, true, "plain.pdf"},
      {"Report.Docx", Kind::Word, true, "Report.pdf"},
      {"LETTER.DOCX", Kind::Word, true, "LETTER.pdf"},
      {"memo.dOc", Kind::Word, true, "memo.pdf"},
      {"BOOK.Xlsx", Kind::Excel, true, "BOOK.pdf"},
      {"Legacy.Xls", Kind::Excel, true, "Legacy.pdf"},
      {"deck.PpTx", Kind::PowerPoint, true, "deck.pdf"},
      {"talk.Ppt", Kind::PowerPoint, true, "talk.pdf"},
      // A folder named like a document makes no Word output of a workbook inside it.
      {"x.Docs/table.xlsx", Kind::Excel, true, "table.pdf"},
      // A later document whose PDF would have the name of an earlier one gets a number.
      {"sub/plain.XLSX", Kind::Excel, true, "plain (2).pdf"},
      {"notes.txt", Kind::None, false, ""},
      {"Notes.Docx.txt", Kind::None, false, ""},
  };
  return cases;
}

// The kind of each Open call the office was asked for, by the document's path.
std::map<std::string, std::vector<Kind>> openedAs(const FakeOffice& fake) {
  const std::map<std::string, Kind> prefixes = {{"Documents.Open ", Kind::Word},
                                                {"Workbooks.Open ", Kind::Excel},
                                                {"Presentations.Open ", Kind::PowerPoint}};
  std::map<std::string, std::vector<Kind>> opened;
  for (const std::string& call : fake.calls()) {
    for (const auto& [prefix, kind] : prefixes) {
      if (!call.starts_with(prefix)) continue;
      const std::string rest = call.substr(prefix.size());
      opened[rest.substr(0, rest.find(' '))].push_back(kind);
    }
  }
  return opened;
}

// A run into the output folder `out`, one office, on the recording office `fake`.
class RecordedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(out);
    run.job.mode = edorix::printopts::OutputMode::ChosenFolder;
    run.job.pdfFolder = out;
    run.paginorFolder = dir / "paginor";
    run.interrupted = &interrupted;
    run.automation = [this] { return fake.handle(); };
    run.report = [this](const DocumentRecord& record) { records.push_back(record); };
    run.retrying = [this](const std::string& document) { retried.push_back(document); };
  }

  // A document file at `name` below the documents' folder; its path.
  std::string addFile(const std::string& name) {
    const std::string path = docs + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    writeFile(path, "a document");
    return path;
  }

  void convert(const std::vector<std::string>& documents) {
    run.documents = documents;
    run.outputs = edorix::cli::planOutputs(run.job, documents, run.paginorFolder + "/autosave/");
    edorix::cli::runConversion(run);
  }

  const TempDir dir;
  const std::string docs = dir / "docs";
  const std::string out = dir / "out";
  FakeOffice fake;
  std::atomic<bool> interrupted = false;
  ConversionRun run;
  std::vector<DocumentRecord> records;
  std::vector<std::string> retried;
};

TEST_F(RecordedRun, EveryLetterCaseOfTheSixExtensionsIsListedAndConvertedByItsKind) {
  std::vector<std::string> documents;
  for (const NameCase& c : nameCases()) {
    const std::string path = addFile(c.name);
    documents.push_back(path);
    if (c.kind == Kind::Excel) fake.addWorkbook(path, {{"Sheet1"}});
    if (c.kind == Kind::Word || c.kind == Kind::PowerPoint) fake.addDocument(path);
  }
  std::set<std::string> listed;
  edorix::cli::listOfficeDocuments({docs}, {[&](const std::string& document) {
                                              listed.insert(document);
                                              return true;
                                            },
                                            {},
                                            {}});
  convert(documents);

  std::map<std::string, DocumentRecord> byPath;
  for (const DocumentRecord& record : records) byPath[record.path] = record;
  EXPECT_EQ(byPath.size(), records.size()) << "a document got two records";
  EXPECT_TRUE(retried.empty());
  const auto opened = openedAs(fake);
  for (const NameCase& c : nameCases()) {
    const std::string path = docs + "/" + c.name;
    EXPECT_EQ(listed.contains(path), c.listed) << c.name;
    const std::vector<Kind> expected =
        c.kind == Kind::None ? std::vector<Kind>{} : std::vector<Kind>{c.kind};
    EXPECT_EQ(opened.contains(path) ? opened.at(path) : std::vector<Kind>{}, expected) << c.name;
    ASSERT_TRUE(byPath.contains(path)) << c.name;
    const DocumentRecord& record = byPath.at(path);
    EXPECT_EQ(record.ok, !c.output.empty()) << c.name << ": " << record.cause;
    if (c.output.empty()) {
      EXPECT_EQ(record.output, "") << c.name;
      EXPECT_EQ(record.cause,
                "not a Word, Excel or PowerPoint name: it ends in none of .doc, .docx, .xls, "
                ".xlsx, .ppt, .pptx and holds none of .doc, .DOC, .xls, .XLS, .ppt, .PPT")
          << c.name;
    } else {
      EXPECT_EQ(record.output, out + "/" + c.output) << c.name;
      EXPECT_EQ(record.pages, 1) << c.name;
      EXPECT_TRUE(fs::exists(record.output)) << c.name;
    }
  }
}

struct ReplaceCase {
  const char* what;
  bool intoOwnFolder;              // --out the folder of the first document, else --beside
  std::vector<std::string> names;  // below the documents' folder
  std::vector<bool> replaces;      // for each: its PDF would take a document's place
};

// Each document of a run is a job of its own, but no PDF may take the place of any document
// of the run: such a document fails with its cause and stays as it was, unopened.
TEST_F(RecordedRun, NoPdfTakesThePlaceOfADocumentOfTheRun) {
  const ReplaceCase cases[] = {
      {"beside the documents",
       false,
       // x.docs/a.pdf gets "a (2).pdf": a.docx came first to the name a.pdf.
       {"Proposal.docs/letter.pdf", "x.docs/a.docx", "x.docs/a.pdf", "b.docx"},
       {true, true, false, false}},
      {"into the folder of a document",
       true,
       {"Proposal.docs/letter.pdf", "b.docx"},
       {true, false}},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    records.clear();
    run.job.mode = c.intoOwnFolder ? edorix::printopts::OutputMode::ChosenFolder
                                   : edorix::printopts::OutputMode::BesideSource;
    run.job.pdfFolder = docs + "/Proposal.docs";
    std::vector<std::string> documents;
    for (const std::string& name : c.names) {
      documents.push_back(addFile(name));
      fake.addDocument(documents.back());
    }
    convert(documents);

    std::map<std::string, DocumentRecord> byPath;
    for (const DocumentRecord& record : records) byPath[record.path] = record;
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      SCOPED_TRACE(c.names[i]);
      ASSERT_TRUE(byPath.contains(documents[i]));
      const DocumentRecord& record = byPath.at(documents[i]);
      EXPECT_EQ(record.ok, !c.replaces[i]);
      if (!c.replaces[i]) continue;
      EXPECT_EQ(record.cause, "the PDF would replace the document itself");
      EXPECT_EQ(record.output, "");
      EXPECT_EQ(edorix::test::readFile(documents[i]), "a document");
      EXPECT_TRUE(fake.callsStartingWith("Documents.Open " + documents[i]).empty());
    }
  }
}

// A merged file that would take the place of a document: nothing is converted, and the
// merged file's record says why.
TEST_F(RecordedRun, AMergedFileNamedLikeADocumentFailsBeforeAnythingIsConverted) {
  const std::string first = addFile("a.docx");
  const std::string second = addFile("b.docx");
  fake.addDocument(first);
  fake.addDocument(second);
  run.job.mode = edorix::printopts::OutputMode::Merge;
  run.job.mergedFile = second;
  convert({first, second});

  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0].path, second);
  EXPECT_FALSE(records[0].ok);
  EXPECT_EQ(records[0].output, "");
  EXPECT_EQ(records[0].cause, "the PDF would replace the document itself");
  EXPECT_TRUE(fake.calls().empty());
  EXPECT_EQ(edorix::test::readFile(second), "a document");
}

TEST_F(RecordedRun, DocumentWhoseOfficeEndedKeepsItsRecordWhenTheRunIsInterruptedBeforeItsRetry) {
  const std::string first = addFile("first.docx");
  const std::string second = addFile("second.docx");
  fake.addDocument(first);
  fake.addDocument(second);
  // The office ends under the first document, and the run is interrupted (SIGINT) meanwhile.
  fake.failOn("Documents.Open " + first, office::CallStatus::OfficeGone);
  fake.whenCalled([&](const std::string& call) {
    if (call.starts_with("Documents.Open ")) interrupted = true;
  });
  convert({first, second});

  EXPECT_EQ(retried, std::vector<std::string>{first});
  ASSERT_EQ(records.size(), 1U) << "the document not started gets no record";
  EXPECT_EQ(records[0].path, first);
  EXPECT_FALSE(records[0].ok);
  EXPECT_EQ(records[0].output, "");
  EXPECT_EQ(records[0].cause, "the office ended or stopped answering");
  EXPECT_EQ(fake.callsStartingWith("Documents.Open ").size(), 1U);
}

}  // namespace
