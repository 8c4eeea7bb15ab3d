// "Word.Application" on LibreOffice Writer and "PowerPoint.Application" on Impress.
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/drawing/FillStyle.hpp>
#include <com/sun/star/drawing/LineStyle.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/util/XChangesBatch.hpp>

#include <functional>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "platform/office/libreoffice/uno_backends.h"
#include "platform/office/libreoffice/uno_session.h"

namespace edorix::platform::office {
namespace {

using css::uno::Any;
using css::uno::UNO_QUERY_THROW;
using SessionPtr = std::shared_ptr<OfficeSession>;
using DocumentPtr = std::shared_ptr<LoadedDocument>;

constexpr int kWordPdfFormat = 17;
constexpr int kPowerPointPdfFormat = 32;

CallResult refuseFormat(int format) {
  return CallResult::failure(CallStatus::InvalidArgument,
                             "SaveAs: format " + std::to_string(format) + " is not taken");
}

class UnoWordDocument : public WordDocument {
 public:
  UnoWordDocument(SessionPtr session, DocumentPtr document)
      : m_session(std::move(session)), m_document(std::move(document)) {}

  CallResult saveAs(const std::string& path, int format) override {
    if (format != kWordPdfFormat) return refuseFormat(format);
    return m_session->exportPdf(*m_document, path, "SaveAs");
  }

  CallResult printOut() override { return m_session->print(*m_document, {}, "PrintOut"); }

  CallResult close(bool saveChanges) override {
    if (saveChanges) {
      return CallResult::failure(CallStatus::InvalidArgument, "Close: documents are never saved");
    }
    return m_session->close(*m_document, "Close");
  }

 private:
  SessionPtr m_session;
  DocumentPtr m_document;
};

class UnoWordDocuments : public WordDocuments {
 public:
  explicit UnoWordDocuments(SessionPtr session) : m_session(std::move(session)) {}

  Result<std::unique_ptr<WordDocument>> open(const std::string& path) override {
    return openDocument<WordDocument, UnoWordDocument>(m_session, path,
                                                       "com.sun.star.text.TextDocument");
  }

 private:
  SessionPtr m_session;
};

class UnoWordApplication : public WordApplication {
 public:
  explicit UnoWordApplication(SessionPtr session)
      : m_session(std::move(session)), m_documents(m_session) {}

  CallResult setVisible(bool visible) override {
    if (visible) {
      return CallResult::failure(CallStatus::InvalidArgument, "Visible: Word stays hidden");
    }
    return CallResult::success();
  }
  WordDocuments& documents() override { return m_documents; }
  CallResult quit() override { return m_session->quit(); }

 private:
  SessionPtr m_session;
  UnoWordDocuments m_documents;
};

// The options are kept here and applied when the presentation is printed: copies and
// collation go with the print job, hidden slides and fitting into the office's print
// configuration for the time of the print, and frames onto the slides for that time.
class UnoPrintOptions : public PowerPointPrintOptions {
 public:
  CallResult setNumberOfCopies(int copies) override {
    if (copies < 1 || copies > 999) {
      return CallResult::failure(CallStatus::InvalidArgument,
                                 "NumberOfCopies: " + std::to_string(copies) + " is not taken");
    }
    m_copies = copies;
    return CallResult::success();
  }
  CallResult setCollate(bool collate) override { return keep(m_collate, collate); }
  CallResult setPrintHiddenSlides(bool print) override { return keep(m_printHidden, print); }
  CallResult setFitToPage(bool fit) override { return keep(m_fitToPage, fit); }
  CallResult setFrameSlides(bool frame) override { return keep(m_frameSlides, frame); }

  int copies() const { return m_copies; }
  bool collate() const { return m_collate; }
  bool printHidden() const { return m_printHidden; }
  bool fitToPage() const { return m_fitToPage; }
  bool frameSlides() const { return m_frameSlides; }

 private:
  static CallResult keep(bool& field, bool value) {
    field = value;
    return CallResult::success();
  }

  int m_copies = 1;
  bool m_collate = true;
  bool m_printHidden = true;
  bool m_fitToPage = false;
  bool m_frameSlides = false;
};

// Sets the configuration values `items` and commits them; the values they replace are
// added to *previous when given.
void setConfiguration(const Reference<css::uno::XComponentContext>& context,
                      const std::vector<ConfigurationItem>& items,
                      std::vector<ConfigurationItem>* previous) {
  const auto provider = css::configuration::theDefaultProvider::get(context);
  for (const auto& item : items) {
    css::beans::NamedValue path("nodepath", Any(fromUtf8(item.node)));
    const css::uno::Sequence<Any> arguments(&static_cast<const Any&>(Any(path)), 1);
    const auto access = provider->createInstanceWithArguments(
        "com.sun.star.configuration.ConfigurationUpdateAccess", arguments);
    const Reference<css::beans::XPropertySet> values(access, UNO_QUERY_THROW);
    const rtl::OUString name = fromUtf8(item.property);
    if (previous) {
      bool before = false;
      values->getPropertyValue(name) >>= before;
      previous->push_back({item.node, item.property, before});
    }
    values->setPropertyValue(name, Any(item.value));
    Reference<css::util::XChangesBatch>(access, UNO_QUERY_THROW)->commitChanges();
  }
}

// Thin black frames along the edges of a presentation's slides, put on for one print
// and taken off after it: the office's presentation printing draws no frames itself, and
// a PDF saved after the print shows the slides as they are.
class SlideFrames {
 public:
  // Adds a frame on top of every slide, hidden ones too (they may be printed); throws
  // what the office throws, and remove() then takes off the frames added before.
  void draw(const Reference<css::lang::XComponent>& presentation) {
    const Reference<css::lang::XMultiServiceFactory> factory(presentation, UNO_QUERY_THROW);
    const auto slides =
        Reference<css::drawing::XDrawPagesSupplier>(presentation, UNO_QUERY_THROW)->getDrawPages();
    for (sal_Int32 index = 0; index < slides->getCount(); ++index) {
      const Reference<css::drawing::XDrawPage> slide(slides->getByIndex(index), UNO_QUERY_THROW);
      const Reference<css::beans::XPropertySet> page(slide, UNO_QUERY_THROW);
      sal_Int32 width = 0;
      sal_Int32 height = 0;
      page->getPropertyValue("Width") >>= width;
      page->getPropertyValue("Height") >>= height;
      const Reference<css::drawing::XShape> frame(
          factory->createInstance("com.sun.star.drawing.RectangleShape"), UNO_QUERY_THROW);
      slide->add(frame);
      m_frames.emplace_back(slide, frame);
      // The line runs half its width in from the edge, so that all of it is on the slide.
      frame->setPosition(css::awt::Point(kLineWidth / 2, kLineWidth / 2));
      frame->setSize(css::awt::Size(width - kLineWidth, height - kLineWidth));
      const Reference<css::beans::XPropertySet> line(frame, UNO_QUERY_THROW);
      line->setPropertyValue("FillStyle", Any(css::drawing::FillStyle_NONE));
      line->setPropertyValue("LineStyle", Any(css::drawing::LineStyle_SOLID));
      line->setPropertyValue("LineColor", Any(sal_Int32(0)));
      line->setPropertyValue("LineWidth", Any(kLineWidth));
    }
  }
  bool empty() const { return m_frames.empty(); }
  // Takes the frames off again; throws what the office throws.
  void remove() {
    for (const auto& [slide, frame] : m_frames) slide->remove(frame);
    m_frames.clear();
  }

 private:
  static constexpr sal_Int32 kLineWidth = 26;  // 1/100 mm: about 0.75 pt

  std::vector<std::pair<Reference<css::drawing::XDrawPage>, Reference<css::drawing::XShape>>>
      m_frames;
};

class UnoPresentation : public PowerPointPresentation {
 public:
  UnoPresentation(SessionPtr session, DocumentPtr document)
      : m_session(std::move(session)), m_document(std::move(document)) {}

  CallResult saveAs(const std::string& path, int format) override {
    if (format != kPowerPointPdfFormat) return refuseFormat(format);
    return m_session->exportPdf(*m_document, path, "SaveAs");
  }

  PowerPointPrintOptions& printOptions() override { return m_options; }

  CallResult printOut() override {
    // The office's presentation printing reads hidden slides and fitting only from its
    // configuration: they are set for this print and put back right after it, so that
    // they are not kept in the profile for later prints or later offices. Frames are on
    // the slides just as long.
    std::vector<ConfigurationItem> previous;
    SlideFrames frames;
    CallResult result =
        m_session->run(*m_document, "PrintOut", CallKind::Small, CallStatus::Failed, [&] {
          setConfiguration(
              m_document->office->context(),
              presentationPrintConfiguration(m_options.printHidden(), m_options.fitToPage()),
              &previous);
          if (m_options.frameSlides()) frames.draw(m_document->component);
          return CallResult::success();
        });
    if (result.ok()) {
      result = m_session->print(*m_document, PrintJob{m_options.copies(), m_options.collate()},
                                "PrintOut");
    }
    // Each of the two is undone in a call of its own: one failing does not keep the other.
    const auto undo = [&](const std::function<void()>& step) {
      skipFailure(LogCategory::Office, "undoing a print setting",
                  m_session->run(*m_document, "PrintOut", CallKind::Small, CallStatus::Failed, [&] {
                    step();
                    return CallResult::success();
                  }));
    };
    if (!frames.empty()) undo([&] { frames.remove(); });
    if (!previous.empty()) {
      undo([&] { setConfiguration(m_document->office->context(), previous, nullptr); });
    }
    return result;
  }

 private:
  SessionPtr m_session;
  DocumentPtr m_document;
  UnoPrintOptions m_options;
};

class UnoPresentations : public PowerPointPresentations {
 public:
  explicit UnoPresentations(SessionPtr session) : m_session(std::move(session)) {}

  // The office of a presentation never shows a window, whatever withWindow says.
  Result<std::unique_ptr<PowerPointPresentation>> open(const std::string& path,
                                                       const PresentationOpenArgs&) override {
    return openDocument<PowerPointPresentation, UnoPresentation>(
        m_session, path, "com.sun.star.presentation.PresentationDocument");
  }

 private:
  SessionPtr m_session;
};

class UnoPowerPointApplication : public PowerPointApplication {
 public:
  explicit UnoPowerPointApplication(SessionPtr session)
      : m_session(std::move(session)), m_presentations(m_session) {}

  PowerPointPresentations& presentations() override { return m_presentations; }

 private:
  SessionPtr m_session;
  UnoPresentations m_presentations;
};

}  // namespace

std::unique_ptr<WordApplication> makeUnoWord(std::shared_ptr<OfficeSession> session) {
  return std::make_unique<UnoWordApplication>(std::move(session));
}

std::unique_ptr<PowerPointApplication> makeUnoPowerPoint(std::shared_ptr<OfficeSession> session) {
  return std::make_unique<UnoPowerPointApplication>(std::move(session));
}

}  // namespace edorix::platform::office
