// Items and control identifiers of the dialogs, shared by the commands and the Win32 dialogs.
#pragma once

#include <string>
#include <vector>

namespace cadsim {

// Object types of the quick-select and filter dialogs; item 0 means any type.
inline const std::vector<std::string> kDialogObjectTypes = {"複数", "線分", "円", "文字", "ポリライン"};
inline const std::vector<std::string> kQselectProperties = {"色", "画層", "線種", "線の太さ", "文字列"};
inline const std::vector<std::string> kQselectOperators = {"= 等しい", "<> 等しくない", "> より大きい", "< より小さい",
                                                           "* ワイルドカード一致", "すべて選択"};
inline const std::vector<std::string> kFilterOperators = {"=", "!=", "<", "<=", ">", ">=", "*"};

// Quick select: the value control that belongs to each property (index in kQselectProperties).
inline const int kQselectValueControl[] = {1019, 1020, 1021, 1022, 1024};

// Selection filter identifiers: 2000 class, then the 2004 and 2007 classes.
struct FilterIds {
  int list, type, xop, x, yop, y, zop, z, add, clear, apply;
};
inline const FilterIds kFilterIds2000{101, 104, 108, 110, 113, 115, 118, 120, 121, 126, 134};
inline const FilterIds kFilterIds2004{1017, 1003, 1026, 1005, 1009, 1006, 1010, 1007, 1012, 1014, 1022};

}  // namespace cadsim
