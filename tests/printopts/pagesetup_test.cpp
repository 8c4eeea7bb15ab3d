// The codes the job makes of the paper and orientation texts, typed text included.
#include "printopts/pagesetup.h"

#include <gtest/gtest.h>

namespace edorix::printopts {
namespace {

TEST(PaperCode, ByExactText) {
  const std::pair<const char*, int> cases[] = {
      {"A0", 270}, {"A1", 271}, {"A2", 272}, {"A3", 8}, {"A4", 9},     {"A4Small", 10},
      {"A5", 11},  {"a4", 0},   {" A4", 0},  {"A6", 0}, {"Letter", 0}, {"", 0},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(paperCode(text), code) << text;
  // Every text of the list has a code.
  for (const char* text : kPaperTexts) EXPECT_NE(paperCode(text), 0) << text;
}

TEST(OrientationCode, LaterMarksWin) {
  const std::pair<const char*, int> cases[] = {
      {"Excel默认", 0}, {"横向", 2},     {"纵向", 1},      {"横", 2}, {"横纵", 1},
      {"横向默认", 0},  {"纵向默认", 0}, {"landscape", 0}, {"", 0},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(orientationCode(text), code) << text;
}

}  // namespace
}  // namespace edorix::printopts
