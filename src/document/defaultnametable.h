#pragma once
// The table behind the question which code point a default glyph name
// stands for: every character the naming rules (DefaultGlyphNameOfMapping)
// give a name, by a hash of that name. It holds hashes, not names, so an
// answer is a few code points whose names the caller works out and
// compares; it is as large as it must be for a start to map it and ask a
// few hundred names.
//
// The table is also the content of the file it is kept in between runs
// (the per-user cache folder's "defaultnames.cache"), read back into memory
// (8 bytes a name), so that a start need not work out tens of thousands of
// names again. Only a regular file is read, and the answers come from the
// copy that was checked, whatever happens to the file afterwards. A file
// counts only when it is whole and undamaged (its size, order and a
// checksum over every byte) and was made for the same key: the caller's
// digest of the program's build and of the reference data the rules read.
// Anything else is no table, and the caller makes one.
//
// The bytes, in the machine's byte order: "QMDNAMES", the format, the
// count, the key, then per character (hash << 32 | code point) as eight
// bytes in ascending order, and the checksum of all before it.
//
// Once made or read a table is only read, by any thread.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>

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
  // Writes the table to the file through SaveFileSafely (its folder made
  // first, the temporaries of saves that were killed removed); raises
  // EFileStreamError.
  void Save(const QString& aFileName) const;

  bool IsTable() const { return fData != nullptr; }
  int Count() const { return int(fCount); }
  // The whole table, as a file holds it.
  QByteArrayView Bytes() const { return {reinterpret_cast<const char*>(fData), qsizetype(fSize)}; }

  // Calls aVisit with every code point whose name has aName's hash, lowest
  // first, until it answers true: the code points named aName among them.
  template <class TVisit>
  void ForEachCodepointOfHash(QStringView aName, TVisit aVisit) const {
    const uint32_t hash = NameHash(aName);
    for (uint32_t at = FirstOfHash(hash); at < fCount && uint32_t(PairAt(at) >> 32) == hash; ++at)
      if (aVisit(int32_t(uint32_t(PairAt(at))))) return;
  }

  // The hash the table is ordered by: of the name's UTF-16 units.
  static uint32_t NameHash(QStringView aName);

 private:
  bool Check(uint64_t aKey);
  uint64_t PairAt(uint32_t aAt) const;
  uint32_t FirstOfHash(uint32_t aHash) const;

  // The table's bytes, read or made: never the file itself.
  QByteArray fOwned;
  const unsigned char* fData = nullptr;
  size_t fSize = 0;
  uint32_t fCount = 0;
};

}  // namespace qm
