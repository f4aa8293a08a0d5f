// Large arrays at the COM boundary: a compact result written straight into the caller's
// variable, and the caller's array read cell by cell, neither through a whole-array Value.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <memory>

#include "core/array_access.h"

namespace tav::com {

// Writes the array into the caller's variable: a variant gets an array of variants; a typed
// array (VT_BYREF | VT_ARRAY | type) gets elements of its type, each converted or a type
// mismatch. The variable keeps its old value when anything fails.
void write_compact_array(const CompactArray& a, VARIANT* slot);

// The array a variant holds (by reference or not), read in place; null when it holds none.
std::shared_ptr<const ArrayCells> array_cells(const VARIANT& v);

}  // namespace tav::com
