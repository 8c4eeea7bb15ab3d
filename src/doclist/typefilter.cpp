/*
 * Decides which document-list entries survive the Excel/Word type filter by case-sensitive
 * substring tests, and builds the selection-count message.
 */
#include "doclist/typefilter.h"

#include <initializer_list>
#include <unordered_set>

namespace edorix::doclist {
namespace {

bool containsAny(const std::string& text, std::initializer_list<const char*> needles) {
  for (const char* needle : needles)
    if (text.find(needle) != std::string::npos) return true;
  return false;
}

}  // namespace

bool keepsEntry(const std::string& entry, TypeFilter filter) {
  // With both ticked the needles carry no full stop, so "/home/docs/a.txt" is kept; with one
  // ticked, ".xls" also matches ".xlsx", but ".Xls" matches nothing.
  if (filter.excel == 1 && filter.word == 1)
    return containsAny(entry, {"XLS", "xls", "DOC", "doc"});
  if (filter.excel == 1 && filter.word == 0) return containsAny(entry, {".xls", ".XLS"});
  if (filter.excel == 0 && filter.word == 1) return containsAny(entry, {".DOC", ".doc"});
  return true;
}

std::string selectionCountMessage(int count) {
  return "共选择了" + std::to_string(count) + "个文件";
}

}  // namespace edorix::doclist
