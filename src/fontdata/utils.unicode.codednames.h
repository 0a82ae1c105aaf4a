#pragma once
// The character names of a Unicode character database, coded by word. Each
// distinct word (the names split at blanks and hyphens) is kept once, and a
// name is a run of word numbers, the most frequent words in one byte: the
// shipped file's 0.94 MB of names take about 0.37 MB, held by every session.
//
// A mapping keeps only a pointer to its coded name, so the coded bytes lead
// to their words by themselves: they lie in pages of cPageSize bytes, aligned
// to it, each page starting with a pointer to the block's words, and every
// name starts inside a page that has one.
//
// A block is made in two rounds over the same names, so that no copy of
// them is ever held whole: CountWords for each, then Add for each.
#include <QByteArray>
#include <QByteArrayView>
#include <QVarLengthArray>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TCodedNames {
 public:
  static constexpr size_t cPageSize = 4096;

  TCodedNames();
  ~TCodedNames();
  TCodedNames(TCodedNames&& aOther) noexcept;
  TCodedNames& operator=(TCodedNames&& aOther) noexcept;
  TCodedNames(const TCodedNames&) = delete;
  TCodedNames& operator=(const TCodedNames&) = delete;

  // The first round: the words of a name counted.
  void CountWords(QByteArrayView aName);
  // The second round: the name coded into the block, and where its coded
  // form starts (for TUnicodeMapping::SetCodedUnicodeName). The first Add
  // numbers the words. Raises EListError for a word the first round did not
  // count (the names changed between the rounds); the block is left as it was.
  const char* Add(QByteArrayView aName);
  // Drops what the rounds needed; Add may no longer be called.
  void Finish();

  // The name's UTF-8 bytes, spelled out from its coded form (a pointer that
  // Add gave, into a block that is still alive).
  static void Spell(const char* aCoded, QVarLengthArray<char, 128>& aUtf8);
  static QByteArray Spell(const char* aCoded);

 private:
  struct TWords {
    std::string Bytes;             // every word, one after the other, in number order
    std::vector<uint32_t> Starts;  // where word n starts; one more, the end
  };
  struct TCounts;
  struct TGroup {
    char* Pages = nullptr;
    size_t Size = 0;
  };
  void Number();
  char* Room(size_t aLength);
  void Free();

  std::unique_ptr<TCounts> fCounts;  // while the block is made
  std::unique_ptr<TWords> fWords;    // its place is written in the pages, so it never moves
  std::vector<TGroup> fGroups;       // pages, several to a group
  size_t fCursor = 0;                // the next free byte of the last group
};

}  // namespace qm
