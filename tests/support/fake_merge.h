#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/merge.h"

namespace edorix::test {

// Records every merge and answers with the result set by the test (a success unless
// told otherwise); `onRun`, when set, runs first, e.g. to write the target file.
class FakeMerge : public platform::MergeRunner {
 public:
  struct Call {
    std::vector<std::string> inputs;
    std::string target;
  };

  platform::MergeResult run(const std::vector<std::string>& inputs,
                            const std::string& target) override {
    calls.push_back({inputs, target});
    if (onRun) onRun(inputs, target);
    return result;
  }

  std::vector<Call> calls;
  platform::MergeResult result;
  std::function<void(const std::vector<std::string>&, const std::string&)> onRun;
};

}  // namespace edorix::test
