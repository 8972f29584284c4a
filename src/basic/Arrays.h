#pragma once
// Arrays and records at run time: creation with default elements, index arithmetic, the
// copies that assignment makes, and the cap on the memory that arrays may take.

#include "basic/Program.h"
#include "basic/Value.h"

#include <vector>

namespace basic {

// All arrays of the process together hold at most this many elements (error 7 beyond).
constexpr int64_t maxArrayElements = int64_t(1) << 26;
constexpr int maxDimensions = 60;
// Strings longer than this raise error 14.
constexpr size_t maxStringLength = size_t(1) << 28;

Value defaultOf(VType type, int record, const Program& program);
Value newRecord(int record, const Program& program);
// A new array with the given bounds filled with the element type's default.
Value newArray(const std::vector<Bound>& bounds, VType elemType, int record, bool fixedSize,
               const Program& program);
// The ReDim result: a new array, keeping the elements of `old` when `preserve` is set.
Value redimArray(const Value& old, const std::vector<Bound>& bounds, VType elemType, int record,
                 bool preserve, const Program& program);
// The Erase result: a fixed array with default elements, or an unallocated dynamic array.
Value eraseArray(const Value& v, const Program& program);
// A copy of an array or record, deep in its arrays and records.
Value deepCopy(const Value& v, int depth = 0);

// Position of an element in `data`; raises Subscript out of range.
size_t flatIndex(const ArrayObj& a, const Value* indexes, int count);

ArrayObj& asArray(const Value& v); // raises Type mismatch when `v` is not an array

// Reserves room for `count` more elements in the process-wide budget (error 7 when full).
void accountElements(int64_t count);
void releaseElements(int64_t count);

} // namespace basic
