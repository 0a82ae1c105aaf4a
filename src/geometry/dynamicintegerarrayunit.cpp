/*
 * Keeps a raster row after row in one flat vector. Reads and writes ask Virtual first, which lets
 * permitted outside cells bypass the storage; the rest go through CellIndex, which raises or
 * answers the offset.
 */
#include "geometry/dynamicintegerarrayunit.h"

#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"

namespace qm {

TDynamicIntegerArray::TDynamicIntegerArray(int32_t Rows, int32_t Columns, int32_t InitialValue) {
  // Has to precede the casts to size_t, where -1 would become a huge size.
  if (Rows < 0 || Columns < 0)
    throw EArgumentException(Format("Invalid raster size %d x %d", {Rows, Columns}));
  fRows = Rows;
  fColumns = Columns;
  fMatrix.assign(static_cast<size_t>(Rows) * static_cast<size_t>(Columns), 0);
  for (int32_t r = 0; r < Rows; ++r)
    for (int32_t c = 0; c < Columns; ++c) SetValue(r, c, InitialValue);
}

bool TDynamicIntegerArray::Virtual(int32_t Row, int32_t Column) const {
  if (fAllowOneBorderAroundActualArray && (Row == -1 || Row == fRows || Column == -1 || Column == fColumns))
    return true;
  return fAllowOutOfBoundingBox && (Row < 0 || Row >= fRows || Column < 0 || Column >= fColumns);
}

size_t TDynamicIntegerArray::CellIndex(int32_t Row, int32_t Column) const {
  if (Row < 0 || Row >= fRows || Column < 0 || Column >= fColumns)
    throw EListError(Format("Raster cell (%d, %d) outside %d x %d", {Row, Column, fRows, fColumns}));
  // Row-major: in a 3 x 4 raster cell (2, 1) is element 2 * 4 + 1 = 9. Widening before the
  // multiplication keeps large rasters from overflowing 32 bits.
  return static_cast<size_t>(Row) * static_cast<size_t>(fColumns) + static_cast<size_t>(Column);
}

int32_t TDynamicIntegerArray::GetValue(int32_t Row, int32_t Column) const {
  if (Virtual(Row, Column)) return fOutOfBoundingValue;
  return fMatrix[CellIndex(Row, Column)];
}

void TDynamicIntegerArray::SetValue(int32_t Row, int32_t Column, int32_t Value) {
  if (Virtual(Row, Column)) return;
  fMatrix[CellIndex(Row, Column)] = Value;
}

}  // namespace qm
