#pragma once
// The 'avar' table: the axes' value maps, read into the document's axes and
// written from the export copy's used axes.
#include <cstdint>

#include "fontdata/tablebase.h"
#include "foundation/classes.streams.h"

namespace qm {

class TFontContainer;

class TTableAvar : public TStreamTable {
 public:
  explicit TTableAvar(const TTag& aTableTag = "avar");

  // Another major version is ignored.
  static void Read(TStream& aStream, TFontContainer& aFont);
  static void Write(TFontContainer& aFont, TStream& aStream);
};

}  // namespace qm
