#pragma once
// Tables of tags the program does not model, kept as bytes for the next export.
#include "document/tablestream.h"

namespace qm {

class TTableUnknown : public TTableStream {
 public:
  using TTableStream::TTableStream;
};

class TUnknownTables : public TTableStreamList<TTableUnknown> {
 public:
  // The first table with exactly this tag (length included), or nullptr.
  TTableUnknown* TableByTag(const TTag& aTag) const;
  // Removes every table with the tag.
  void RemoveTable(const TTag& aTag);
};

}  // namespace qm
