// twp: writes one PDF holding the pages of the input PDFs in the order given.
//
//   twp IN1.pdf IN2.pdf ... cat output OUT.pdf
//
// The output is written to a temporary file beside OUT.pdf and renamed at the end, so
// a failed merge (missing or damaged input, no input, unwritable target) leaves no
// partial file; the message goes to standard error and the exit status is not 0.
// Arguments are taken literally: every argument before the final "cat output OUT"
// is an input file.
#include <unistd.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kUsageError = 2;
constexpr int kInputError = 3;
constexpr int kOutputError = 4;

int fail(int status, const std::string& message) {
  std::fprintf(stderr, "twp: %s\n", message.c_str());
  return status;
}

// Removes the temporary output unless the merge got through to the rename.
class PartialFile {
 public:
  explicit PartialFile(std::string path) : m_path(std::move(path)) {}
  ~PartialFile() {
    if (!m_path.empty()) std::remove(m_path.c_str());
  }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  const std::string& path() const { return m_path; }
  void keep() { m_path.clear(); }

 private:
  std::string m_path;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 3 || args[args.size() - 3] != "cat" || args[args.size() - 2] != "output") {
    return fail(kUsageError, "usage: twp IN1.pdf IN2.pdf ... cat output OUT.pdf");
  }
  const std::vector<std::string> inputs(args.begin(), args.end() - 3);
  const std::string target = args.back();
  if (inputs.empty()) return fail(kUsageError, "no input PDF given");

  std::vector<std::unique_ptr<QPDF>> sources;  // must live until the output is written
  QPDF merged;
  merged.emptyPDF();
  QPDFPageDocumentHelper pages(merged);
  for (const auto& input : inputs) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(input, ec)) {
      return fail(kInputError, "cannot read " + input + ": no such file");
    }
    try {
      auto source = std::make_unique<QPDF>();
      source->setSuppressWarnings(true);
      source->processFile(input.c_str());
      const auto sourcePages = QPDFPageDocumentHelper(*source).getAllPages();
      if (sourcePages.empty()) return fail(kInputError, input + " has no pages");
      for (const auto& page : sourcePages) pages.addPage(page, false);
      sources.push_back(std::move(source));
    } catch (const std::exception& e) {
      return fail(kInputError, "cannot read " + input + ": " + e.what());
    }
  }

  const std::filesystem::path targetPath(target);
  const std::filesystem::path folder =
      targetPath.has_parent_path() ? targetPath.parent_path() : std::filesystem::path(".");
  PartialFile partial((folder / ("." + targetPath.filename().string() + ".twp-" +
                                 std::to_string(getpid()) + ".partial"))
                          .string());
  try {
    QPDFWriter writer(merged, partial.path().c_str());
    writer.write();
  } catch (const std::exception& e) {
    return fail(kOutputError, "cannot write " + target + ": " + e.what());
  }
  std::error_code ec;
  std::filesystem::rename(partial.path(), targetPath, ec);
  if (ec) return fail(kOutputError, "cannot write " + target + ": " + ec.message());
  partial.keep();
  return 0;
}
