#pragma once
// Building blocks shared by the CFF reader and writer: the operand stack, the
// number encodings of DICT data and charstrings, offsets of one to four
// bytes, the INDEX structure with its byte, string and subroutine items, the
// standard strings with their SIDs and the subroutine bias. All CFF data is
// big-endian and is read through the checked font-field routines.
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <string>
#include <vector>

#include "fontdata/fontdata.streams.h"
#include "foundation/lists.probetable.h"
#include "foundation/classes.streams.h"

namespace qm {

constexpr int kCFFStackCapacity = 48;
constexpr int kCFFStandardStringCount = 391;

struct TCFFOperandStack {
  double Values[kCFFStackCapacity] = {};
  int32_t Top = 0;
  int32_t StemCount = 0;
  int32_t MaskBytes = 0;
  int32_t SubrDepth = 0;

  void Push(double aValue);
  double Pop();
  // Removes and answers the bottom item.
  double Shift();
  void ClearStack() { Top = 0; }
  void ResetStack() { Top = 0; StemCount = 0; MaskBytes = 0; SubrDepth = 0; }
  // Leftover items raise only when aRaise is set.
  void CheckEmpty(bool aRaise) const;
};

// An integer operand whose first byte b0 was already read.
int32_t CFFReadDictInteger(TStream& aStream, uint8_t b0);
// The text of a real operand after its byte 30 ("-1.5E-3"): nibbles high
// first, up to the first nibble f, in either half of its byte; the stream
// stands after that byte. At most 64 nibbles; a real that is not closed
// within them, or that runs past the data, is an error.
std::string CFFReadDictRealText(TStream& aStream);
// The value of that text; text that does not convert gives 0.
double CFFReadDictReal(TStream& aStream);
// The 16.16 charstring operand after byte 255.
double CFFReadFixed(TStream& aStream);
void CFFWriteDictInteger(TStream& aStream, int32_t aValue);
// Raises Exception "Can't store this value %d" outside -32768..32767.
void CFFWriteCharStringInteger(TStream& aStream, int32_t aValue);
// The shortest text that reads back to the same double, never cut.
void CFFWriteDictReal(TStream& aStream, double aValue);
uint32_t CFFReadOffset(TStream& aStream, int aOffSize);
void CFFWriteOffset(TStream& aStream, uint32_t aValue, int aOffSize);

// The offSize an INDEX writer chooses for items of aSum bytes in all.
int CFFIndexOffSize(int64_t aSum, int64_t aCount);

// An INDEX, its items' bytes one after another in one array. Items read
// from a stream over bytes in memory (a TMemoryStream, or a TSubStream
// window on one) stay in those bytes, shared with the stream: an open keeps
// the whole file in memory anyway, and a CFF font's charstrings are most of
// it. The sharing is Qt's, so a later change to the stream's bytes gives the
// stream a copy of its own and leaves the items as they were read.
class TCFFIndex {
 public:
  virtual ~TCFFIndex() = default;
  virtual void Clear();
  // Reads an INDEX at the stream's position and leaves the stream after its
  // last data byte. Offsets must start at 1, never decrease and end within
  // the stream; otherwise FontException names the INDEX and the place.
  void LoadFromStream(TStream& aStream);
  void SaveToStream(TStream& aStream) const;
  int Count() const { return int(fStarts.size()) - (fStarts.empty() ? 0 : 1); }
  // Raises EListError for an index outside the items.
  QByteArray Item(int aIndex) const { return ItemView(aIndex).toByteArray(); }
  // The item's bytes, good while the index is not changed; raises EListError
  // for an index outside the items.
  QByteArrayView ItemView(int aIndex) const;
  void Add(const QByteArray& aItem);
  // Where a loaded item began in the stream it was read from.
  int64_t ItemPosition(int aIndex) const;
  // True when the items lie in bytes shared with the stream they were read from.
  bool SharesStreamBytes() const { return fShared; }
  void SetName(const char* aName) { fName = aName; }

 protected:
  const char* fName = "INDEX";

 private:
  // The bytes the items lie in; item i is [fStarts[i], fStarts[i + 1]).
  QByteArray fData;
  std::vector<uint32_t> fStarts;
  bool fShared = false;
  int fLoaded = 0;              // the first items, read from a stream
  int64_t fStreamOrigin = 0;    // where fData's first byte stood in that stream
};

// Strings: one item per string, 8-bit text. Strings are written in the order
// they were first added; AddUnique answers a string's insertion number.
class TCFFStringIndex {
 public:
  void Clear();
  // Room for aCount strings in all, so that adding them grows nothing.
  void Reserve(int aCount);
  int AddUnique(const QString& aText);
  // Keeps the order and duplicates of the file.
  void LoadFromStream(TStream& aStream);
  void SaveToStream(TStream& aStream) const;
  int Count() const { return int(fStrings.size()); }
  QString GetString(int aIndex) const;

 private:
  // A string's number plus one, 0 for a free slot, and its hash: 8 bytes a
  // string where a hash node held a copy of the key (a font's 65,535 glyph
  // names are nearly all the strings).
  struct TSlot {
    uint32_t Number = 0;
    uint32_t HashValue = 0;
    bool Filled() const { return Number != 0; }
    size_t Hash() const { return HashValue; }
  };
  QStringList fStrings;
  TProbeTable<TSlot> fLookup;
};

class TCFFSubroutines : public TCFFIndex {
 public:
  int32_t Bias = 0;
  void CalculateBias(int32_t aCharStringType);
};

const char* CFFStandardString(int aSID);
// The SID of a standard string, -1 when it is none.
int CFFStandardStringSID(const QString& aText);

}  // namespace qm
