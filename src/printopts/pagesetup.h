#pragma once

#include <array>
#include <string>

// The page settings offered to the conversion job: the texts of the paper and
// orientation lists, and the codes the job makes of whatever text those boxes hold
// (a text typed by the user included).
namespace edorix::printopts {

// The entries of `papersize`, in list order.
inline constexpr std::array<const char*, 6> kPaperTexts = {"A0", "A1", "A2", "A3", "A4", "A5"};
// The text `papersize` shows at start.
inline constexpr const char* kStartPaperText = "A4";
// The entries of `fangxiang`, in list order; the first is its text at start.
inline constexpr std::array<const char*, 3> kOrientationTexts = {"Excel默认", "横向", "纵向"};

// The paper code of a paper text, by exact text: "A0" 270, "A1" 271, "A2" 272,
// "A3" 8, "A4" 9, "A4Small" 10, "A5" 11; 0 (no paper size is set) for any other.
int paperCode(const std::string& text);

// The orientation code of an orientation text: 2 when it holds "横", else 0; then 1
// when it holds "纵"; then 0 when it holds "默认". 0 leaves the orientation as it is.
int orientationCode(const std::string& text);

// The exported area of a workbook, one option of `Frame13`.
enum class ExcelArea {
  Auto,       // `Option1`: print areas respected
  All,        // `Option2`: the whole sheet, print areas ignored
  PrintArea,  // `Option3`: the print areas
};

}  // namespace edorix::printopts
