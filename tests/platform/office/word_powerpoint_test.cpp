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

TEST_F(WordPowerPointTest, DocumentsThatCannotOpenFailCleanly) {
  TempDir docs;
  edorix::test::writeFile(docs / "garbage.docx", std::string(3000, '\x01'));
  std::filesystem::copy_file(fixture("poi/56278.xlsx"), docs / "book.docx");
  auto word = factory().createWord("Word.Application");
  ASSERT_TRUE(word.ok());
  for (const std::string& path : {docs / "missing.docx", docs / "garbage.docx", docs / "book.docx",
                                  fixture("aspose-words-python/Encrypted.docx")}) {
    EXPECT_EQ(word.value->documents().open(path).call.status, CallStatus::OpenFailed) << path;
  }
  auto powerpoint = factory().createPowerPoint("PowerPoint.Application");
  ASSERT_TRUE(powerpoint.ok());
  for (const std::string& path :
       {docs / "missing.pptx", fixture("Open-XML-SDK/encrypted_pptx.pptx"),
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
  EXPECT_EQ(createLibreOfficeAutomation(missing)->createExcel().call.status,
            CallStatus::Unavailable);
}

}  // namespace
}  // namespace edorix::platform::office
