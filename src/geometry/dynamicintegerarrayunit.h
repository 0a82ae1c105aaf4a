#pragma once
// A two-dimensional integer raster, indexed [Row][Column], with an optional
// one-cell virtual frame and a value for reads outside the raster; the
// bitmap tracer keeps its working image in it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

class TDynamicIntegerArray {
 public:
  // Raises EArgumentException for a negative size.
  TDynamicIntegerArray(int32_t Rows, int32_t Columns, int32_t InitialValue);

  int32_t Rows() const { return fRows; }
  int32_t Columns() const { return fColumns; }

  // A cell the frame and out-of-box permissions do not cover must lie inside
  // the raster; anything else raises EListError.
  int32_t GetValue(int32_t Row, int32_t Column) const;
  void SetValue(int32_t Row, int32_t Column, int32_t Value);

  bool AllowOneBorderAroundActualArray() const { return fAllowOneBorderAroundActualArray; }
  void SetAllowOneBorderAroundActualArray(bool aValue) { fAllowOneBorderAroundActualArray = aValue; }
  bool AllowOutOfBoundingBox() const { return fAllowOutOfBoundingBox; }
  void SetAllowOutOfBoundingBox(bool aValue) { fAllowOutOfBoundingBox = aValue; }
  int32_t OutOfBoundingValue() const { return fOutOfBoundingValue; }
  void SetOutOfBoundingValue(int32_t aValue) { fOutOfBoundingValue = aValue; }

 private:
  // True when the cell reads as OutOfBoundingValue and ignores writes.
  bool Virtual(int32_t Row, int32_t Column) const;
  size_t CellIndex(int32_t Row, int32_t Column) const;

  std::vector<int32_t> fMatrix;
  int32_t fRows = 0;
  int32_t fColumns = 0;
  bool fAllowOneBorderAroundActualArray = false;
  bool fAllowOutOfBoundingBox = false;
  int32_t fOutOfBoundingValue = 0;
};

}  // namespace qm
