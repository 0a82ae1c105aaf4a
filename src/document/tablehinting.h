#pragma once
// The TrueType instruction tables ("cvt ", "fpgm", "prep") of an imported
// font, kept as bytes for the next export.
#include "document/tablestream.h"

namespace qm {

class TTableHinting : public TTableStream {
 public:
  using TTableStream::TTableStream;
};

class THintingTables : public TTableStreamList<TTableHinting> {};

}  // namespace qm
