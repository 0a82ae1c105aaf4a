#include "fontdata/utils.unicode.codednames.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "foundation/lists.probetable.h"
#include "foundation/utils.exceptions.h"

namespace qm {

namespace {

// A coded name is a run of tokens ended by cEnd. Between two words stands a
// blank, or a hyphen where cHyphen comes first. A word's number n takes one
// byte below c2First, two bytes from it on, and four bytes (cWide and three
// bytes of n) beyond that.
constexpr uint8_t cEnd = 0x00;
constexpr uint8_t cHyphen = 0x01;
constexpr uint8_t c1First = 0x02;
constexpr uint8_t c2First = 0xC0;
constexpr uint8_t cWide = 0xFF;
constexpr uint32_t cOneByteWords = c2First - c1First;
constexpr uint32_t cTwoByteWords = uint32_t(cWide - c2First) << 8;
constexpr uint32_t cMaxWords = cOneByteWords + cTwoByteWords + (uint32_t(1) << 24);

constexpr size_t cHeaderSize = sizeof(void*);
constexpr size_t cPage = TCodedNames::cPageSize;
static_assert((cPage & (cPage - 1)) == 0 && cPage > cHeaderSize + 4);

// Pages are taken a group at a time, each group below the size the heap
// would map on its own: making and freeing a block moves none of the heap's
// thresholds.
constexpr size_t cGroupSize = 32 * 1024;

constexpr uint32_t cFree = UINT32_MAX;

bool IsSeparator(char aChar) { return aChar == ' ' || aChar == '-'; }

uint32_t HashOf(std::string_view aWord) {
  uint32_t hash = 2166136261u;
  for (const char c : aWord) hash = (hash ^ uint8_t(c)) * 16777619u;
  return hash ^ (hash >> 16);
}

std::string_view ViewOf(QByteArrayView aName) { return std::string_view(aName.data(), size_t(aName.size())); }

// Each word of a name and whether a hyphen stands before it. An empty name
// has no words; otherwise a name of k separators has k + 1, some perhaps empty.
template <class TVisit>
void ForEachWord(std::string_view aName, TVisit aVisit) {
  if (aName.empty()) return;
  bool hyphen = false;
  size_t start = 0;
  for (size_t i = 0; i <= aName.size(); ++i) {
    if (i < aName.size() && !IsSeparator(aName[i])) continue;
    aVisit(aName.substr(start, i - start), hyphen);
    if (i < aName.size()) hyphen = aName[i] == '-';
    start = i + 1;
  }
}

size_t RoundUpToPage(size_t aAt) { return (aAt + cPage - 1) & ~(cPage - 1); }

void AppendNumber(uint32_t aNumber, std::string& aOut) {
  uint32_t n = aNumber;
  if (n < cOneByteWords) {
    aOut.push_back(char(c1First + n));
    return;
  }
  n -= cOneByteWords;
  if (n < cTwoByteWords) {
    aOut.push_back(char(c2First + (n >> 8)));
    aOut.push_back(char(n & 0xFF));
    return;
  }
  n -= cTwoByteWords;
  aOut.push_back(char(cWide));
  aOut.push_back(char(n >> 16));
  aOut.push_back(char((n >> 8) & 0xFF));
  aOut.push_back(char(n & 0xFF));
}

}  // namespace

// The distinct words of the names, filed by their indexes in the order
// first seen: counted in the first round, numbered by falling count before
// the second.
struct TCodedNames::TCounts {
  struct TWordSlot {
    uint32_t Index = cFree;
    uint32_t WordHash = 0;
    bool Filled() const { return Index != cFree; }
    size_t Hash() const { return WordHash; }
  };

  std::string Words;
  std::vector<uint32_t> Starts = {0};
  std::vector<uint32_t> Values;  // each word's count, then its number
  TProbeTable<TWordSlot> Table;
  bool Numbered = false;
  std::string Coded;  // the name being added

  std::string_view Word(uint32_t aIndex) const {
    return std::string_view(Words).substr(Starts[aIndex], Starts[aIndex + 1] - Starts[aIndex]);
  }

  // The word's index; cFree when it is new and aAdd is false.
  uint32_t Find(std::string_view aWord, bool aAdd) {
    const uint32_t hash = HashOf(aWord);
    const auto same = [&](const TWordSlot& aSlot) { return Word(aSlot.Index) == aWord; };
    const TWordSlot* known = Table.Find(hash, same);
    if (known) return known->Index;
    if (!aAdd) return cFree;
    if (Values.size() >= cMaxWords || Words.size() + aWord.size() > UINT32_MAX)
      throw EListError(QStringLiteral("Too many distinct words in the character names"));
    bool added = false;
    TWordSlot& slot = Table.FindOrAdd(hash, same, added);
    slot.Index = uint32_t(Values.size());
    slot.WordHash = hash;
    Words.append(aWord);
    Starts.push_back(uint32_t(Words.size()));
    Values.push_back(0);
    return slot.Index;
  }
};

TCodedNames::TCodedNames() : fCounts(std::make_unique<TCounts>()) {}

TCodedNames::~TCodedNames() { Free(); }

TCodedNames::TCodedNames(TCodedNames&& aOther) noexcept
    : fCounts(std::move(aOther.fCounts)),
      fWords(std::move(aOther.fWords)),
      fGroups(std::move(aOther.fGroups)),
      fCursor(aOther.fCursor) {
  aOther.fGroups.clear();
  aOther.fCursor = 0;
}

TCodedNames& TCodedNames::operator=(TCodedNames&& aOther) noexcept {
  if (this != &aOther) {
    Free();
    fCounts = std::move(aOther.fCounts);
    fWords = std::move(aOther.fWords);
    fGroups = std::move(aOther.fGroups);
    fCursor = aOther.fCursor;
    aOther.fGroups.clear();
    aOther.fCursor = 0;
  }
  return *this;
}

void TCodedNames::Free() {
  for (const TGroup& group : fGroups) ::operator delete(group.Pages, std::align_val_t(cPage));
  fGroups.clear();
  fCursor = 0;
  fWords.reset();
  fCounts.reset();
}

void TCodedNames::CountWords(QByteArrayView aName) {
  if (!fCounts || fCounts->Numbered) throw EListError(QStringLiteral("The character names are numbered already"));
  ForEachWord(ViewOf(aName), [&](std::string_view aWord, bool) { ++fCounts->Values[fCounts->Find(aWord, true)]; });
}

void TCodedNames::Number() {
  TCounts& counts = *fCounts;
  // By falling count, ties by the words' bytes: a file always gives the
  // same numbers.
  std::vector<uint32_t> order(counts.Values.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    if (counts.Values[a] != counts.Values[b]) return counts.Values[a] > counts.Values[b];
    return counts.Word(a) < counts.Word(b);
  });
  auto words = std::make_unique<TWords>();
  words->Bytes.reserve(counts.Words.size());
  words->Starts.reserve(order.size() + 1);
  for (size_t n = 0; n < order.size(); ++n) {
    words->Starts.push_back(uint32_t(words->Bytes.size()));
    words->Bytes.append(counts.Word(order[n]));
    counts.Values[order[n]] = uint32_t(n);
  }
  words->Starts.push_back(uint32_t(words->Bytes.size()));
  fWords = std::move(words);
  counts.Numbered = true;
}

char* TCodedNames::Room(size_t aLength) {
  const size_t inPage = fCursor % cPage;
  if (fGroups.empty() || inPage == 0 || inPage + aLength > cPage) {
    // A fresh page, with its header: the next one of the group, else the
    // first of a new group (of its own for a name longer than a group).
    size_t at = RoundUpToPage(fCursor);
    const size_t need = cHeaderSize + aLength;
    if (fGroups.empty() || at + need > fGroups.back().Size) {
      const size_t size = std::max(cGroupSize, RoundUpToPage(need));
      fGroups.reserve(fGroups.size() + 1);
      fGroups.push_back({static_cast<char*>(::operator new(size, std::align_val_t(cPage))), size});
      at = 0;
    }
    const TWords* words = fWords.get();
    std::memcpy(fGroups.back().Pages + at, &words, cHeaderSize);
    fCursor = at + cHeaderSize;
  }
  const size_t at = fCursor;
  fCursor += aLength;
  // A name that ran on into the next pages shares none of them.
  if ((fCursor - 1) / cPage != at / cPage) fCursor = RoundUpToPage(fCursor);
  return fGroups.back().Pages + at;
}

const char* TCodedNames::Add(QByteArrayView aName) {
  if (!fCounts) throw EListError(QStringLiteral("The character names are finished"));
  if (!fCounts->Numbered) Number();
  TCounts& counts = *fCounts;
  std::string& coded = counts.Coded;
  coded.clear();
  ForEachWord(ViewOf(aName), [&](std::string_view aWord, bool aHyphen) {
    const uint32_t index = counts.Find(aWord, false);
    if (index == cFree) throw EListError(QStringLiteral("A character name changed while it was read"));
    if (aHyphen) coded.push_back(char(cHyphen));
    AppendNumber(counts.Values[index], coded);
  });
  coded.push_back(char(cEnd));
  char* at = Room(coded.size());
  std::memcpy(at, coded.data(), coded.size());
  return at;
}

void TCodedNames::Finish() { fCounts.reset(); }

void TCodedNames::Spell(const char* aCoded, QVarLengthArray<char, 128>& aUtf8) {
  aUtf8.clear();
  const char* page = reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(aCoded) & ~uintptr_t(cPage - 1));
  const TWords* words;
  std::memcpy(&words, page, cHeaderSize);
  const auto* at = reinterpret_cast<const uint8_t*>(aCoded);
  bool first = true, hyphen = false;
  for (uint8_t b; (b = *at++) != cEnd;) {
    if (b == cHyphen) {
      hyphen = true;
      continue;
    }
    uint32_t n;
    if (b < c2First) {
      n = uint32_t(b - c1First);
    } else if (b < cWide) {
      n = cOneByteWords + ((uint32_t(b - c2First) << 8) | *at++);
    } else {
      n = cOneByteWords + cTwoByteWords + ((uint32_t(at[0]) << 16) | (uint32_t(at[1]) << 8) | at[2]);
      at += 3;
    }
    if (!first) aUtf8.append(hyphen ? '-' : ' ');
    first = false;
    hyphen = false;
    const uint32_t from = words->Starts[n], to = words->Starts[n + 1];
    aUtf8.append(words->Bytes.data() + from, qsizetype(to - from));
  }
}

QByteArray TCodedNames::Spell(const char* aCoded) {
  QVarLengthArray<char, 128> utf8;
  Spell(aCoded, utf8);
  return QByteArray(utf8.data(), utf8.size());
}

}  // namespace qm
