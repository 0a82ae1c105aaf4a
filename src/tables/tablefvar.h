#pragma once
// The 'fvar' table: the axes and named instances, read into the document's
// axes and instances and written from those of the export copy. The table
// object keeps the bytes an import reads them from.
#include <cstdint>

#include "fontdata/tablebase.h"
#include "foundation/classes.streams.h"

namespace qm {

class TFontContainer;

class TTableFvar : public TStreamTable {
 public:
  explicit TTableFvar(const TTag& aTableTag = "fvar");

  // Raises FontException "Unknown fvar table version (%d.%d)"; axis and
  // instance records must fit the table.
  static void Read(TStream& aStream, TFontContainer& aFont);
  // The used axes and the included instances, each at its user coordinates;
  // PostScript name ids only when an instance has one of its own.
  static void Write(TFontContainer& aFont, TStream& aStream);
};

}  // namespace qm
