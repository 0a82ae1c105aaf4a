#pragma once
// The default glyph names the naming rules give (DefaultGlyphNameOfMapping),
// every character's, in one block of bytes: found by code point, and by a
// hash of the name for the question which code point a name stands for.
// The block is also the content of the file it is kept in between runs
// (the per-user cache folder's "defaultnames.cache"), read back mapped, so
// that a start need not work out tens of thousands of names again. A file
// counts only when it is whole and undamaged (sizes, order and a checksum
// over every byte) and was made for the same key: the caller's digest of
// the program's build and of the reference data the rules read. Anything
// else is no table, and the caller makes one.
//
// The block holds, in the machine's byte order: a header ("QMDNAMES", the
// format, the entry count, the key, the names' size), the code points
// ascending, where each name starts (one more: the end), (hash, entry)
// pairs in ascending order, the names in UTF-8, padding to eight bytes and
// the checksum of all before it.
//
// Once made or read a table is only read, by any thread.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qm {

class TUnicodeNames;

class TDefaultNameTable {
 public:
  // No table.
  TDefaultNameTable();
  ~TDefaultNameTable();
  TDefaultNameTable(TDefaultNameTable&&) noexcept;
  TDefaultNameTable& operator=(TDefaultNameTable&&) noexcept;
  TDefaultNameTable(const TDefaultNameTable&) = delete;
  TDefaultNameTable& operator=(const TDefaultNameTable&) = delete;

  // Every character's name worked out by the rules, side by side, for the
  // code point's entry of aNames (GetUnicodeCodePointInfo); a character the
  // rules give no name is left out. Raises what the rules or the heap raise.
  static TDefaultNameTable Make(const TUnicodeNames& aNames, uint64_t aKey);
  // The file's table when it holds one made for aKey; no table when it is
  // missing, unreadable, of another format or key, or damaged.
  static TDefaultNameTable Read(const QString& aFileName, uint64_t aKey);
  // The table checked as Read checks a file; no table when it fails.
  static TDefaultNameTable FromBytes(QByteArray aBytes, uint64_t aKey);
  // Writes the block to the file through SaveFileSafely (its folder made
  // first, the temporaries of saves that were killed removed); raises
  // EFileStreamError.
  void Save(const QString& aFileName) const;

  bool IsTable() const { return fData != nullptr; }
  int Count() const { return int(fCount); }
  // The whole block, as a file holds it.
  QByteArrayView Bytes() const { return {reinterpret_cast<const char*>(fData), qsizetype(fSize)}; }

  // The code point's name in UTF-8; empty when the table has none.
  QByteArrayView NameOf(int32_t aCodepoint) const;
  // Calls aVisit with every code point whose name is aName, lowest first,
  // until it answers true.
  template <class TVisit>
  void ForEachCodepointNamed(QStringView aName, TVisit aVisit) const {
    const uint32_t hash = NameHash(aName);
    for (uint32_t at = FirstOfHash(hash); at < fCount && HashAt(at) == hash; ++at) {
      const uint32_t entry = EntryAt(at);
      if (NameIs(entry, aName) && aVisit(CodepointAt(entry))) return;
    }
  }

  // The hash the pairs are ordered by: of the name's UTF-16 units.
  static uint32_t NameHash(QStringView aName);

 private:
  struct TMapping;
  bool Check(uint64_t aKey);
  uint32_t Word(size_t aAt) const;
  int32_t CodepointAt(uint32_t aEntry) const { return int32_t(Word(fCodepoints + 4 * size_t(aEntry))); }
  uint32_t StartAt(uint32_t aEntry) const { return Word(fStarts + 4 * size_t(aEntry)); }
  uint32_t HashAt(uint32_t aPair) const { return Word(fPairs + 8 * size_t(aPair)); }
  uint32_t EntryAt(uint32_t aPair) const { return Word(fPairs + 8 * size_t(aPair) + 4); }
  QByteArrayView NameAt(uint32_t aEntry) const;
  bool NameIs(uint32_t aEntry, QStringView aName) const;
  uint32_t FirstOfHash(uint32_t aHash) const;

  // What holds the bytes: the file's mapping or a block of our own.
  std::unique_ptr<TMapping> fMapping;
  QByteArray fOwned;
  const unsigned char* fData = nullptr;
  size_t fSize = 0;
  uint32_t fCount = 0;
  // Where each part starts in the block.
  size_t fCodepoints = 0, fStarts = 0, fPairs = 0, fNames = 0;
};

}  // namespace qm
