#pragma once

#include <string>
#include <vector>

// The rules that end every addition to the document list: the type filter and the
// selection-count message.
namespace edorix::doclist {

// Values of a type-filter check box: 0 unticked, 1 ticked, anything else the grey state.
struct TypeFilter {
  int excel = 1;  // efile
  int word = 1;   // wfile
};

// True when `entry` stays under the filter: exact-case substring tests over the
// whole path text; a pair with a grey value, or neither ticked, keeps every entry.
bool keepsEntry(const std::string& entry, TypeFilter filter);

// "共选择了<count>个文件", the count as a plain decimal.
std::string selectionCountMessage(int count);

}  // namespace edorix::doclist
