#pragma once
// The common base of every sfnt table object. Code that loads or writes a
// font handles tables only through this contract: create from a tag, read the
// table's bytes from a stream, write them back, ask whether it holds anything.
//
// Contract for descendants:
// - the constructor takes the tag and refuses any tag but the class's own
//   (CheckTableTag) before it creates what the table owns;
// - LoadFromStream reads from the stream's current position, the table's first
//   byte (offsets inside the table are relative to it), discards earlier
//   content, and reports damage it can live with to the warning collector;
// - SaveToStream writes the big-endian sfnt form at the current position and
//   leaves the position after the table's last byte.
#include <functional>
#include <memory>

#include "fontdata/fontdata.geometry.h"
#include "foundation/classes.streams.h"

namespace qm {

class TFontTable {
 public:
  // At most the first four characters of the tag are kept.
  explicit TFontTable(const TTag& aTableTag);
  virtual ~TFontTable();
  TFontTable(const TFontTable&) = delete;
  TFontTable& operator=(const TFontTable&) = delete;

  const TTag& TableTag() const { return fTableTag; }

  virtual void LoadFromStream(TStream& aStream) = 0;
  virtual void SaveToStream(TStream& aStream) const = 0;
  virtual bool IsEmpty() const { return false; }

  // Copies through the source's stream form, so the copy is exactly what the
  // source would write. Whatever the stream operations raise passes on.
  void Assign(const TFontTable& aSource);
  // Two tables are equal when they write the same bytes, whatever their classes.
  bool Equals(const TFontTable& aOther) const;

 protected:
  // Raises FontException "Creating Fonttable %s with tag %s" unless the given
  // tag is exactly the class's own (length included).
  static void CheckTableTag(const char* aClassName, const TTag& aGiven, const TTag& aOwn);

 private:
  TTag fTableTag;
};

// A table created through a class reference and a tag.
using TFontTableClass = std::function<std::unique_ptr<TFontTable>(const TTag&)>;
template <class T>
TFontTableClass FontTableClassOf() {
  return [](const TTag& aTag) -> std::unique_ptr<TFontTable> { return std::make_unique<T>(aTag); };
}

// A table held as raw bytes and never interpreted.
class TStreamTable : public TFontTable {
 public:
  explicit TStreamTable(const TTag& aTableTag);
  ~TStreamTable() override;

  // The whole content of the stream, from position 0 to its end (the caller
  // hands over a stream that holds this one table).
  void LoadFromStream(TStream& aStream) override;
  void SaveToStream(TStream& aStream) const override;

  void Clear() { fStream.Clear(); }
  // aCount bytes from the stream's current position; 0 copies all of it from its start.
  void CopyFrom(TStream& aStream, int64_t aCount);

  TMemoryStream& Stream() { return fStream; }
  const TMemoryStream& Stream() const { return fStream; }

 private:
  TMemoryStream fStream;
};

}  // namespace qm
