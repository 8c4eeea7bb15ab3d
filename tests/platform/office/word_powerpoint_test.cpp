// Word and PowerPoint on the real office: PDFs of real documents and clean failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "office_fixture.h"
#include "support/pdf_fixture.h"

namespace edorix::platform::office {
namespace {

using edorix::test::TempDir;

class WordPowerPointTest : public OfficeFixture {};

TEST_F(WordPowerPointTest, WordSavesRealDocumentsAsPdf) {
  auto word = factory().createWord("WORD.APPLICATION");
  ASSERT_TRUE(word.ok()) << word.call.message;
  EXPECT_TRUE(word.value->setVisible(false).ok());
  for (const char* name : {"docling/unit_test_headers.docx", "docling/legacy_sample.doc"}) {
    auto document = word.value->documents().open(fixture(name));
    ASSERT_TRUE(document.ok()) << name << ": " << document.call.message;
    const std::string pdf = m_out / "word.pdf";
    EXPECT_EQ(document.value->saveAs(pdf, 16).status, CallStatus::InvalidArgument);
    const CallResult saved = document.value->saveAs(pdf, 17);
    ASSERT_TRUE(saved.ok()) << saved.message;
    EXPECT_FALSE(edorix::test::readPdfPages(pdf).empty()) << name;
    // No outline, though the documents have headings: its entry counts would pass for the
    // page count of the PDF.
    EXPECT_FALSE(edorix::test::pdfHasOutline(pdf)) << name;
    EXPECT_EQ(document.value->close(true).status, CallStatus::InvalidArgument);
    EXPECT_TRUE(document.value->close(false).ok());
  }
  EXPECT_TRUE(word.value->quit().ok());
  EXPECT_TRUE(edorix::test::processesMentioning(profiles()).empty());
}

TEST_F(WordPowerPointTest, PowerPointSavesTheVisibleSlidesAsPdf) {
  struct Case {
    const char* name;
    std::size_t pages;
  };
  // The second presentation has ten slides, one of them hidden.
  for (const Case& c :
       {Case{"docling/powerpoint_sample.pptx", 3}, Case{"tika/testPPT_various2.pptx", 9}}) {
    auto powerpoint = factory().createPowerPoint("powerpoint.application");
    ASSERT_TRUE(powerpoint.ok()) << powerpoint.call.message;
    PresentationOpenArgs args;
    args.withWindow = false;
    auto presentation = powerpoint.value->presentations().open(fixture(c.name), args);
    ASSERT_TRUE(presentation.ok()) << presentation.call.message;
    const std::string pdf = m_out / "slides.pdf";
    const CallResult saved = presentation.value->saveAs(pdf, 32);
    ASSERT_TRUE(saved.ok()) << saved.message;
    EXPECT_EQ(edorix::test::readPdfPages(pdf).size(), c.pages) << c.name;
  }
  // PowerPoint is never told to quit: its office ends with the object.
  EXPECT_TRUE(edorix::test::processesMentioning(profiles()).empty());
}

// As the conversion job uses them: one Excel and one Word object for the whole job and a
// PowerPoint object for every presentation, all served by one office process, which
// lives as long as any of them holds it.
TEST_F(WordPowerPointTest, OneOfficeServesWordExcelAndEveryPresentation) {
  auto excel = factory().createExcel().value;
  auto word = factory().createWord().value;
  auto document = word->documents().open(fixture("docling/unit_test_headers.docx"));
  ASSERT_TRUE(document.ok()) << document.call.message;
  const auto offices = edorix::test::processesMentioning(profiles());
  ASSERT_EQ(offices.size(), 1u);
  auto book = excel->workbooks().open(fixture("poi/56278.xlsx"));
  ASSERT_TRUE(book.ok()) << book.call.message;
  std::vector<std::unique_ptr<PowerPointApplication>> powerpoints;
  std::vector<std::unique_ptr<PowerPointPresentation>> presentations;
  for (const char* name : {"docling/powerpoint_sample.pptx", "tika/testPPT_various2.pptx",
                           "docling/powerpoint_sample.pptx"}) {
    powerpoints.push_back(factory().createPowerPoint().value);
    auto presentation = powerpoints.back()->presentations().open(fixture(name));
    ASSERT_TRUE(presentation.ok()) << presentation.call.message;
    presentations.push_back(std::move(presentation.value));
  }
  EXPECT_EQ(edorix::test::processesMentioning(profiles()), offices);
  EXPECT_TRUE(document.value->saveAs(m_out / "document.pdf", 17).ok());
  ExportAsFixedFormatArgs args;
  args.fileName = m_out / "book.pdf";
  EXPECT_TRUE(book.value->exportAsFixedFormat(args).ok());
  for (std::size_t i = 0; i < presentations.size(); ++i) {
    EXPECT_TRUE(presentations[i]->saveAs(m_out / ("slides" + std::to_string(i) + ".pdf"), 32).ok());
  }
  // Quitting Excel and Word leaves the office to the presentations still open.
  EXPECT_TRUE(excel->quit().ok());
  EXPECT_TRUE(word->quit().ok());
  EXPECT_EQ(edorix::test::processesMentioning(profiles()), offices);
  EXPECT_TRUE(presentations[1]->saveAs(m_out / "again.pdf", 32).ok());
  EXPECT_EQ(edorix::test::readPdfPages(m_out / "again.pdf").size(), 9u);
  presentations.clear();
  powerpoints.clear();
  EXPECT_TRUE(edorix::test::processesMentioning(profiles()).empty());
}

TEST_F(WordPowerPointTest, DocumentsThatCannotOpenFailCleanly) {
  TempDir docs;
  edorix::test::writeFile(docs / "garbage.docx", std::string(3000, '\x01'));
  edorix::test::writeFile(docs / "empty.docx", "");
  edorix::test::writeFile(docs / "empty.pptx", "");
  std::filesystem::copy_file(fixture("poi/56278.xlsx"), docs / "book.docx");
  auto word = factory().createWord("Word.Application");
  ASSERT_TRUE(word.ok());
  for (const std::string& path :
       {docs / "missing.docx", docs / "garbage.docx", docs / "book.docx", docs / "empty.docx",
        fixture("aspose-words-python/Encrypted.docx")}) {
    EXPECT_EQ(word.value->documents().open(path).call.status, CallStatus::OpenFailed) << path;
  }
  auto powerpoint = factory().createPowerPoint("PowerPoint.Application");
  ASSERT_TRUE(powerpoint.ok());
  for (const std::string& path :
       {docs / "missing.pptx", docs / "empty.pptx", fixture("Open-XML-SDK/encrypted_pptx.pptx"),
        fixture("docling/unit_test_headers.docx")}) {
    EXPECT_EQ(powerpoint.value->presentations().open(path).call.status, CallStatus::OpenFailed)
        << path;
  }
}

TEST_F(WordPowerPointTest, UnknownIdentifiersCreateNothing) {
  EXPECT_EQ(factory().createExcel("Word.Application").call.status, CallStatus::Unavailable);
  EXPECT_EQ(factory().createWord("excel.application").call.status, CallStatus::Unavailable);
  EXPECT_EQ(factory().createPowerPoint("PowerPoint").call.status, CallStatus::Unavailable);
  EXPECT_EQ(automationKind("EXCEL.application"), AutomationKind::Excel);
  EXPECT_EQ(automationKind("word.application "), std::nullopt);
  OfficeSettings missing;
  missing.programFolder = m_out / "no office here";
  EXPECT_EQ(createLibreOfficeAutomation(missing, std::make_shared<CupsPrinters>())
                ->createExcel()
                .call.status,
            CallStatus::Unavailable);
}

}  // namespace
}  // namespace edorix::platform::office
