#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/merge.h"

namespace edorix::test {

// Records every merge and answers with the result set by the test (a success unless
// told otherwise); `onRun`, when set, runs first, e.g. to write the target file. It is
// given the paths as the real tool reaches them: a path in a held folder through the
// folder's descriptor.
class FakeMerge : public platform::MergeRunner {
 public:
  struct Call {
    std::vector<std::string> inputs;
    std::string target;
  };

  platform::MergeResult run(const std::vector<std::string>& inputs, const std::string& target,
                            const std::vector<platform::HeldFolder>& held) override {
    calls.push_back({inputs, target});
    std::vector<std::string> reached;
    for (const std::string& input : inputs)
      reached.push_back(platform::reachedThrough(input, held));
    if (onRun) onRun(reached, platform::reachedThrough(target, held));
    return result;
  }

  std::vector<Call> calls;
  platform::MergeResult result;
  std::function<void(const std::vector<std::string>&, const std::string&)> onRun;
};

}  // namespace edorix::test
