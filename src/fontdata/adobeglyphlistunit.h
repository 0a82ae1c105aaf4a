#pragma once
// Glyph-name reference lists: code point to glyph name and back, named
// code-point sequences (a ligature name standing for several characters), and
// the map from names of older program versions to the current ones.
//
// The lists are filled once at start-up on the main thread, or (SetFiller)
// when first read, on whichever thread reads first while the others wait;
// afterwards they are only read, also by worker threads. The lazily built
// name index is built at the end of every load and otherwise under a lock, so
// a reader on any thread never races another reader. A list keeps its names as UTF-8, one
// after the other in blocks of 64 KB, and hands out strings made from them.
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class TStream;
class TIntegerList;

struct TGlyphName {
  int32_t Codepoint = 0;
  QString GlyphName;
};

class TGlyphNames {
 public:
  TGlyphNames();
  ~TGlyphNames();
  TGlyphNames(const TGlyphNames&) = delete;
  TGlyphNames& operator=(const TGlyphNames&) = delete;

  // Empties the list and drops a filler not yet run.
  void Clear();
  // Empties the list; its entries come from aFill, run once when the list is
  // first read or changed, so a list nobody asks for costs nothing. aFill
  // fills it through the calls below and must not raise.
  void SetFiller(std::function<void(TGlyphNames&)> aFill);
  // What the filled list would answer, worked out without filling it. None
  // may raise; an empty one (or CodepointOf's nullopt) leaves the question
  // to the filled list.
  struct TAnswersBeforeFill {
    // A code point's name; empty for none.
    std::function<QString(int32_t)> NameOf;
    // The code point GetUnicodeValueBasic gives for a name.
    std::function<std::optional<int32_t>(const QString&)> CodepointOf;
    // As GetSequenceCodepoints.
    std::function<bool(const QString&, TIntegerList&)> SequenceOf;
  };
  // As SetFiller, and until the list is filled GetGlyphName, GetGlyphNameEx,
  // GetUnicodeValueBasic and GetSequenceCodepoints answer from aAnswers:
  // opening a font asks the names of its own characters, a few thousand of
  // the list's tens of thousands, and the code points of its own glyphs'
  // names, and fills nothing.
  void SetFiller(std::function<void(TGlyphNames&)> aFill, TAnswersBeforeFill aAnswers);
  // Only names by code point answered before the fill.
  void SetFiller(std::function<void(TGlyphNames&)> aFill, std::function<QString(int32_t)> aNameOf) {
    SetFiller(std::move(aFill), TAnswersBeforeFill{std::move(aNameOf), {}, {}});
  }
  // Whether the filler ran (or there is none).
  bool IsFilled() const { return fFilled.load(std::memory_order_acquire); }
  // With aOverride the entry of the code point (if any) is renamed; otherwise
  // a new entry is appended.
  void AddName(int32_t aCodepoint, const QString& aName, bool aOverride);

  // New entries made apart from the list (below).
  class TPart;
  // aPart's entries after the list's own, in its order; aPart is left empty.
  void AppendPart(TPart&& aPart);

  int Count() const {
    EnsureFilled();
    return static_cast<int>(fGlyphNames.size());
  }
  // Room for aCount entries without growing.
  void Reserve(int aCount);
  // Gives back what the list holds beyond its entries and names.
  void ShrinkToFit();
  // Raises EListError for an index outside the list.
  TGlyphName GetItem(int aIndex) const;
  // Bisection once sorted by code point, a linear scan otherwise; none when none.
  std::optional<TGlyphName> GetItemByCodepoint(int32_t aCodepoint) const;

  // Empty when the code point is not listed.
  QString GetGlyphName(int32_t aCodepoint) const;
  // The listed name, else "u" + at least four upper-case hex digits for a
  // Unicode scalar value, else empty.
  QString GetGlyphNameEx(int32_t aCodepoint) const;
  // Exact, case-sensitive name lookup; -1 when none. The first entry of a name wins.
  int32_t GetUnicodeValueBasic(const QString& aName) const;
  // GetUnicodeValueBasic, then the number forms of ParseCodepointText.
  int32_t GetUnicodeValue(const QString& aName) const;
  // Appends the sequence's code points (the list is not cleared); false when none.
  bool GetSequenceCodepoints(const QString& aName, TIntegerList& aList) const;

  // Clear, then the lines of the file (byte-order mark, else the system code page).
  void LoadFromFile(const QString& aFileName);
  // Clear, then the lines of the stream as UTF-8.
  void LoadFromStream(TStream& aStream);
  // No Clear: each UTF-8 line renames the entry of its code point or adds one.
  void OverrideFromFile(const QString& aFileName);
  void LoadFromStrings(const QStringList& aLines, bool aOverride);

  void SortByCodepoint();
  void SortByGlyphName();
  bool SortedByCodepoint() const {
    EnsureFilled();
    return fSortedByCodepoint;
  }

  // Write errors are swallowed.
  void SaveToFile(const QString& aFileName);
  void SaveDupesToFile(const QString& aFileName);

  // The code point of the next (or previous) entry whose name matches, in the
  // list's current order; -1 when none.
  int32_t SearchPartOfName(const QString& aSearchString, int32_t aPreviousUnicodeValue, bool aMatchCase,
                           bool aFindWholeWordsOnly, bool aSearchBackward) const;

 private:
  // An entry's name lies in block NameAt >> 16, from its offset NameAt &
  // 0xFFFF on: its size in one byte (0xFF: in the four bytes after it), then
  // its bytes.
  struct TEntry {
    int32_t Codepoint = 0;
    uint32_t NameAt = 0;
  };
  static constexpr int cNameAtBlockShift = 16;

 public:
  // Entries made apart from the list (on a thread of their own, say) and
  // appended whole by AppendPart: their names' blocks move into the list,
  // so nothing is copied and nothing is held twice.
  class TPart {
   public:
    // An empty name adds nothing.
    void Add(int32_t aCodepoint, QByteArrayView aUtf8);

   private:
    friend class TGlyphNames;
    std::vector<TEntry> fEntries;
    std::vector<std::string> fBlocks;
  };

 private:
  static constexpr uint32_t cNameAtOffsetMask = 0xFFFF;
  static constexpr size_t cNameBlockSize = size_t(1) << cNameAtBlockShift;
  int FindCodepoint(int32_t aCodepoint) const;
  int IndexOfCodepoint(int32_t aCodepoint) const;
  // The bytes appended to the names and where they start (an entry's NameAt).
  uint32_t AppendName(QByteArrayView aUtf8) { return AppendNameTo(fNameBlocks, aUtf8); }
  static uint32_t AppendNameTo(std::vector<std::string>& aBlocks, QByteArrayView aUtf8);
  QByteArrayView NameBytes(const TEntry& aEntry) const;
  QString NameOf(const TEntry& aEntry) const { return QString::fromUtf8(NameBytes(aEntry)); }
  void ParseLine(const QString& aLine, bool aOverride);
  void EnsureNameIndex() const;
  // Runs the filler, once; a call from within it returns at once.
  void EnsureFilled() const {
    if (!fFilled.load(std::memory_order_acquire)) Fill();
  }
  void Fill() const;
  // The name aNameOf gives while the list is not filled; none once it is.
  std::optional<QString> NameBeforeFill(int32_t aCodepoint) const;
  std::optional<int32_t> CodepointBeforeFill(const QString& aName) const;
  std::optional<bool> SequenceBeforeFill(const QString& aName, TIntegerList& aList) const;
  template <class TLess>
  void Reorder(TLess aLess);

  std::vector<TEntry> fGlyphNames;
  std::vector<std::string> fNameBlocks;
  QHash<QString, QVector<int32_t>> fSequences;
  bool fSortedByCodepoint = false;

  // Open addressing over entry numbers, probed one after the other. A slot
  // takes two bytes while the entry numbers fit them (every list the
  // program holds), four beyond.
  class TNameIndex {
   public:
    static constexpr uint32_t cFree = UINT32_MAX;
    // aRoom free slots for numbers below aEntries.
    void Assign(size_t aRoom, size_t aEntries);
    size_t Room() const { return fRoom; }
    uint32_t At(size_t aSlot) const {
      if (!fWide.empty()) return fWide[aSlot];
      return fNarrow[aSlot] == cNarrowFree ? cFree : fNarrow[aSlot];
    }
    void Set(size_t aSlot, uint32_t aEntry) {
      if (!fWide.empty())
        fWide[aSlot] = aEntry;
      else
        fNarrow[aSlot] = uint16_t(aEntry);
    }

   private:
    static constexpr uint16_t cNarrowFree = UINT16_MAX;
    std::vector<uint16_t> fNarrow;
    std::vector<uint32_t> fWide;
    size_t fRoom = 0;
  };

  // The filler still to run, and whether it ran (or there is none): read
  // without the lock once true.
  mutable std::recursive_mutex fFillLock;
  mutable std::function<void(TGlyphNames&)> fFill;
  mutable bool fFilling = false;
  mutable std::atomic<bool> fFilled{true};
  // The answers until the list is filled.
  mutable std::mutex fNameOfLock;
  mutable TAnswersBeforeFill fAnswers;

  mutable std::mutex fIndexLock;
  mutable TNameIndex fNameIndex;
  mutable std::atomic<bool> fNameIndexDirty{true};
};

struct TLegacyGlyphName {
  QString GlyphNameNew;
  QString GlyphNameOld;
};

class TLegacyGlyphNameList {
 public:
  void LoadFromFile(const QString& aFileName);
  void LoadFromStream(TStream& aStream);
  void LoadFromStrings(const QStringList& aLines);
  // The new name of the first entry with exactly this old name; empty when none.
  QString GetNewGlyphName(const QString& aOldName) const;
  int Count() const { return static_cast<int>(fItems.size()); }
  const TLegacyGlyphName& GetItem(int aIndex) const;

 private:
  std::vector<TLegacyGlyphName> fItems;
};

// The search behind both SearchPartOfName: the code point of the first entry,
// in aItems' order (from the back when aSearchBackward), whose name matches
// and whose code point lies beyond aPreviousUnicodeValue in that direction;
// -1 when none. aName and aCodepoint read an entry's name and code point.
template <class TItems, class TNameOf, class TCodepointOf>
int32_t SearchNameParts(const TItems& aItems, TNameOf aName, TCodepointOf aCodepoint, const QString& aSearchString,
                        int32_t aPreviousUnicodeValue, bool aMatchCase, bool aFindWholeWordsOnly,
                        bool aSearchBackward) {
  const QString needle = aMatchCase ? aSearchString : aSearchString.toUpper();
  auto matches = [&](const auto& aItem) {
    const QString name = aMatchCase ? aName(aItem) : aName(aItem).toUpper();
    return aFindWholeWordsOnly ? name == needle : name.contains(needle);
  };
  if (aSearchBackward) {
    for (auto it = aItems.rbegin(); it != aItems.rend(); ++it)
      if (aCodepoint(*it) < aPreviousUnicodeValue && matches(*it)) return aCodepoint(*it);
  } else {
    for (const auto& item : aItems)
      if (aCodepoint(item) > aPreviousUnicodeValue && matches(item)) return aCodepoint(item);
  }
  return -1;
}

// The application-wide lists. The reference data module creates, fills and
// frees them at start-up and shut-down; until then they are null and the
// glyph-name routines answer as for an unlisted name.
extern TGlyphNames* AGLFNGlyphNames;     // the published list for new fonts
extern TGlyphNames* DefaultGlyphNames;   // the program's default production names
extern TLegacyGlyphNameList* LegacyGlyphNames;

// Lines of a text file: byte-order mark (UTF-8, UTF-16), else the system code
// page; an unreadable file gives no lines.
QStringList ReadTextLinesDetect(const QString& aFileName);
QStringList ReadTextLinesDetect(const QByteArray& aBytes);
QStringList ReadTextLinesUtf8(const QByteArray& aBytes);

}  // namespace qm
