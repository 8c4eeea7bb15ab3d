#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs.h"
#include "platform/outcome.h"
#include "platform/paths.h"

// Running the merge tool `twp` for the conversion job. The tool is started directly
// with an argument vector: no batch file is written and no shell is involved, so no
// file name (blanks, ';', '&', '$()', quotes) can change what runs, and a program
// folder with a blank works.
namespace edorix::platform {

enum class MergeStatus {
  Merged,       // the tool ran and ended with status 0
  ToolMissing,  // no `twp` in the program folder or on the PATH
  StartFailed,  // the tool could not be started
  ToolFailed,   // the tool ended with another status or by a signal
};

// Outcome of a merge: Merged, or the failure with what went wrong (the tool's own error
// text when it failed).
struct [[nodiscard]] MergeResult : Outcome<MergeStatus> {
  int exitCode = 0;  // the tool's exit status when it ended normally
};

struct MergeOptions {
  // Where `twp` is looked for first: the folder of the running program.
  std::string programFolder = ::edorix::platform::programFolder();
  // The pause before the tool starts.
  std::chrono::milliseconds delay{1000};
  // Lets pending window events run once, after the tool has started; may be empty.
  std::function<void()> processEvents;
};

// The argument vector of a merge: `tool IN1 IN2 ... cat output TARGET`, every path
// as it is (no quoting: no shell ever sees it).
std::vector<std::string> mergeArguments(const std::string& tool,
                                        const std::vector<std::string>& inputs,
                                        const std::string& target);

// The merge tool: <programFolder>/twp when it is an executable file, else the first
// executable `twp` in a PATH folder (empty and relative PATH entries are skipped, so
// the current folder is never searched); empty when there is none.
std::string findMergeTool(const std::string& programFolder);

// Waits options.delay, starts `twp IN... cat output TARGET` without a window (standard
// input and output on /dev/null), lets window events run once, and waits for the tool
// to end, with no time limit. The inputs and the target are passed as they are, except
// that a path in one of the `held` folders reaches the tool through that open folder: the
// tool inherits the folder's descriptor and is given its path in it (reachedThrough), and
// its message names the folder's path again.
MergeResult runMerge(const std::vector<std::string>& inputs, const std::string& target,
                     const MergeOptions& options, const std::vector<HeldFolder>& held = {});

// Merges PDFs for the conversion job; the seam that tests replace with a recording fake.
class MergeRunner {
 public:
  virtual ~MergeRunner() = default;
  // Merges `inputs` in order into one PDF at `target`, waiting for the tool to end;
  // the outcome says whether the tool was found, started and ended well. A path in one of
  // the `held` folders is read or written in that open folder, whatever stands at the
  // folder's path by then.
  virtual MergeResult run(const std::vector<std::string>& inputs, const std::string& target,
                          const std::vector<HeldFolder>& held) = 0;
};

// The MergeRunner on `twp`: runMerge with the options given here.
class TwpMergeRunner final : public MergeRunner {
 public:
  explicit TwpMergeRunner(MergeOptions options = {}) : m_options(std::move(options)) {}
  MergeResult run(const std::vector<std::string>& inputs, const std::string& target,
                  const std::vector<HeldFolder>& held) override;

 private:
  MergeOptions m_options;
};

}  // namespace edorix::platform
