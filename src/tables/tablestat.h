#pragma once
// The 'STAT' table: the design axes and axis values, read into the
// document's axes and style attributes and written from the export copy's.
#include <cstdint>

#include "fontdata/tablebase.h"
#include "foundation/classes.streams.h"

namespace qm {

class TFontContainer;

class TTableSTAT : public TStreamTable {
 public:
  explicit TTableSTAT(const TTag& aTableTag = "STAT");

  // Another major version is ignored; a design axis fvar does not list is
  // added unused.
  static void Read(TStream& aStream, TFontContainer& aFont);
  // Every axis, used or not, and every axis value.
  static void Write(TFontContainer& aFont, TStream& aStream);
};

}  // namespace qm
