#include "layout/otlf.tableoptimizer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <typeinfo>

#include "fontdata/fontdata.streams.h"
#include "foundation/applicationsettings.h"
#include "layout/otlf.common.classdef.h"
#include "layout/otlf.common.coverage.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gsub.simple.h"
#include "outline/glyphcore.h"
#include "variations/variations.itemstore.h"

namespace qm {

uint16_t CheckedWordCount(size_t aCount, const char* aWhat) {
  if (aCount > 65535)
    throw EOTLFTableWriterException(
        QStringLiteral("%1 holds %2 entries; a 16-bit count allows 65,535").arg(QLatin1String(aWhat)).arg(aCount));
  return uint16_t(aCount);
}

namespace {

QString OverflowMessage(const QString& aContext, int64_t aValue, TOffsetFormat aFormat, bool aCompress) {
  const QString limit =
      aFormat == TOffsetFormat::ofuint16 ? QStringLiteral("65,535-byte (16-bit)") : QStringLiteral("32-bit");
  QString message =
      aContext.isEmpty()
          ? SafeFormat(QStringLiteral("The OpenType layout data does not fit: an internal offset of %d bytes exceeds "
                                      "the %s limit of the OpenType format."),
                       {qlonglong(aValue), limit})
          : SafeFormat(QStringLiteral("The OpenType layout data of %s does not fit: an internal offset of %d bytes "
                                      "exceeds the %s limit of the OpenType format."),
                       {aContext, qlonglong(aValue), limit});
  message += QLatin1Char(' ');
  if (aCompress)
    message += QStringLiteral(
        "The storage is already optimized, so split this lookup into more subtables, or move part of its data to a "
        "separate lookup.");
  else
    message += QStringLiteral(
        "Enabling \"Optimize storage of OpenType layout features\" in the Options dialog (Font tab) stores identical "
        "anchors, coverage tables and rules only once, which is very likely to make it fit. Otherwise, split this "
        "lookup into more subtables, or move part of its data to a separate lookup.");
  return message;
}

// Where a dry run of the packer writes: only the size is kept, as nothing
// written there is read back.
class TSizeStream final : public TStream {
 public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t aCount) override {
    if (aCount <= 0) return 0;
    fPosition += aCount;
    fSize = std::max(fSize, fPosition);
    return aCount;
  }
  int64_t Seek(int64_t aOffset, TSeekOrigin aOrigin) override {
    const int64_t base = aOrigin == TSeekOrigin::soCurrent ? fPosition : aOrigin == TSeekOrigin::soEnd ? fSize : 0;
    if (base + aOffset < 0) throw EStreamError(QStringLiteral("Stream seek before start (%1)").arg(base + aOffset));
    fPosition = base + aOffset;
    return fPosition;
  }
  int64_t Size() override { return fSize; }
  void SetSize(int64_t aSize) override {
    fSize = std::max<int64_t>(aSize, 0);
    fPosition = std::min(fPosition, fSize);
  }

 private:
  int64_t fPosition = 0;
  int64_t fSize = 0;
};

}  // namespace

const QString& TTableOptimizerContext::Text() const {
  if (fMake) {
    // Cleared first: a maker that raises is not asked again.
    std::function<QString()> make = std::move(fMake);
    fMake = nullptr;
    fText = make();
  }
  return fText;
}

namespace {

const QString& ContextText(const TTableOptimizerContext* aContext) {
  static const QString kNone;
  return aContext ? aContext->Text() : kNone;
}

}  // namespace

const QString& TTableOptimizerBase::Context() const { return ContextText(fContext); }

void TTableOptimizerBase::SetUse(TTableOptimizerBase* aEntry) {
  fUse = aEntry;
  fRegularCandidate = false;
}

int64_t TTableOptimizerBase::Target() const {
  const TTableOptimizerBase* entry = this;
  while (entry->fUse != nullptr) entry = entry->fUse;
  return entry->fOffset;
}

void TTableOptimizerBase::SetBytes(const QByteArray& aBytes) {
  if (aBytes.size() <= kInline) {
    SetBytes(aBytes.constData(), aBytes.size());
    return;
  }
  fStoredBytes = aBytes;
  fInlineSize = 0;
}

void TTableOptimizerBase::SetBytes(const char* aData, int64_t aSize) {
  if (aSize > 0 && aSize <= kInline) {
    for (int64_t i = 0; i < aSize; ++i) fInline[i] = aData[i];
    fInlineSize = uint8_t(aSize);
    if (!fStoredBytes.isNull()) fStoredBytes = QByteArray();
    return;
  }
  fStoredBytes = QByteArray(aData, qsizetype(std::max<int64_t>(aSize, 0)));
  fInlineSize = 0;
}

bool TTableOptimizerBase::Matches(const TTableOptimizerBase& aEntry) const { return Bytes() == aEntry.Bytes(); }

void TTableOptimizerRecursive::SaveToStream(TStream& aStream) {
  fOffset = aStream.Position();
  WriteContent(aStream);
  fRegularCandidate = false;
  fPlaced = true;
}

const std::vector<TTableOptimizerBase*>& TTableOptimizerRecursive::Children() const {
  static const std::vector<TTableOptimizerBase*> kNone;
  return kNone;
}

void TTableOptimizerRecursive::WriteChildOffset(TStream& aStream, TTableOptimizerBase* aChild, int64_t aBase) {
  if (aChild == nullptr) {
    WriteUInt16BE(aStream, 0);
    return;
  }
  aChild->fPosition = aStream.Position();
  aChild->fSubOffset = aBase;
  aChild->fHasBase = true;
  if (aChild->fOffsetFormat == TOffsetFormat::ofuint16)
    WriteUInt16BE(aStream, tableoptimizer::kPlaceholder16);
  else
    WriteUInt32BE(aStream, tableoptimizer::kPlaceholder32);
}

void TTableOptimizerRefs::WriteContent(TStream& aStream) {
  WriteUInt16BE(aStream, CheckedWordCount(fBaseRefs.size(), "An offset list"));
  for (TTableOptimizerBase* child : fBaseRefs) WriteChildOffset(aStream, child, fOffset);
}

bool TTableOptimizerRefs::SameEx(const TTableOptimizerRecursive& aEntry) const {
  if (typeid(aEntry) != typeid(*this)) return false;
  const auto& other = static_cast<const TTableOptimizerRefs&>(aEntry);
  if (other.fBaseRefs.size() != fBaseRefs.size()) return false;
  for (size_t i = 0; i < fBaseRefs.size(); ++i) {
    const TTableOptimizerBase* a = fBaseRefs[i];
    const TTableOptimizerBase* b = other.fBaseRefs[i];
    if ((a == nullptr) != (b == nullptr)) return false;
    if (a != nullptr && (a->OffsetFormat() != b->OffsetFormat() || !a->Matches(*b))) return false;
  }
  return true;
}

TTableOptimizerStore::~TTableOptimizerStore() {
  // Plain entries hold only their own bytes: the order does not matter.
  for (size_t b = 0; b < fBlocks.size(); ++b) {
    auto* entries = reinterpret_cast<TTableOptimizerBase*>(fBlocks[b]->Bytes);
    const size_t used = b + 1 == fBlocks.size() ? fUsed : kBlock;
    for (size_t i = 0; i < used; ++i) entries[i].~TTableOptimizerBase();
  }
}

TTableOptimizerBase* TTableOptimizerStore::NewPlain(TOffsetFormat aOffsetFormat) {
  if (fUsed == kBlock) {
    fBlocks.push_back(std::make_unique<TBlock>());
    fUsed = 0;
  }
  auto* entry = new (fBlocks.back()->Bytes + fUsed * sizeof(TTableOptimizerBase)) TTableOptimizerBase(aOffsetFormat);
  ++fUsed;
  return entry;
}

TTableOptimizerBase* TTableOptimizerStore::Keep(std::unique_ptr<TTableOptimizerBase> aEntry) {
  fOthers.push_back(std::move(aEntry));
  return fOthers.back().get();
}

TTableOptimizer::TTableOptimizer(TStream* aStream, int64_t aOffset) : fStreamDest(aStream), fOffset(aOffset) {}

TTableOptimizer::~TTableOptimizer() = default;

const QString& TTableOptimizer::Context() const { return ContextText(fContext); }

void TTableOptimizer::SetContext(const QString& aContext) {
  fContexts.push_back(std::make_unique<TTableOptimizerContext>(aContext));
  fContext = fContexts.back().get();
}

void TTableOptimizer::SetContext(std::function<QString()> aMake) {
  fContexts.push_back(std::make_unique<TTableOptimizerContext>(std::move(aMake)));
  fContext = fContexts.back().get();
}

TTableOptimizerBase* TTableOptimizer::Entry(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fEntries[size_t(aIndex)];
}

uint32_t TTableOptimizer::Placeholder(TOffsetFormat aOffsetFormat) {
  return aOffsetFormat == TOffsetFormat::ofuint16 ? tableoptimizer::kPlaceholder16 : tableoptimizer::kPlaceholder32;
}

void TTableOptimizer::CheckStream(TStream& aStream) const {
  if (fStreamDest != nullptr && fStreamDest != &aStream)
    throw Exception(QStringLiteral("TTableOptimizer.CheckStream Mismatch!"));
}

void TTableOptimizer::Adopt(TTableOptimizerBase* aEntry, int64_t aPosition) {
  aEntry->fPosition = aPosition;
  aEntry->fSubOffset = fSubOffset;
  aEntry->fContext = fContext;
  if (aEntry->IsRecursive()) fRecursiveRefs.push_back(static_cast<TTableOptimizerRecursive*>(aEntry));
  fEntries.push_back(aEntry);
}

TTableOptimizerBase* TTableOptimizer::AddChild(TTableOptimizerRefs* aParent, TOffsetFormat aOffsetFormat,
                                               const QByteArray& aBytes) {
  TTableOptimizerBase* child = AddChild(aOffsetFormat, aBytes);
  aParent->BaseRefs().push_back(child);
  return child;
}

TTableOptimizerBase* TTableOptimizer::NewChild(TOffsetFormat aOffsetFormat) {
  TTableOptimizerBase* child = fStore->NewPlain(aOffsetFormat);
  child->fContext = fContext;
  child->fChild = true;
  fEntries.push_back(child);
  return child;
}

TTableOptimizerBase* TTableOptimizer::AddChild(TOffsetFormat aOffsetFormat, const QByteArray& aBytes) {
  TTableOptimizerBase* child = NewChild(aOffsetFormat);
  child->SetBytes(aBytes);
  return child;
}

TTableOptimizerBase* TTableOptimizer::AddChild(TOffsetFormat aOffsetFormat, const char* aData, int64_t aSize) {
  TTableOptimizerBase* child = NewChild(aOffsetFormat);
  child->SetBytes(aData, aSize);
  return child;
}

void TTableOptimizer::RemoveEntry(TTableOptimizerBase* aEntry) {
  for (size_t i = fEntries.size(); i-- > 0;) {
    if (fEntries[i] != aEntry) continue;
    fEntries.erase(fEntries.begin() + ptrdiff_t(i));
    return;
  }
}

int64_t TTableOptimizer::BaseOf(const TTableOptimizerBase& aEntry) const {
  if (aEntry.fHasBase) return aEntry.fSubOffset;
  return aEntry.fSubOffset != 0 ? aEntry.fSubOffset : fOffset;
}

bool TTableOptimizer::ShareRecursive(TTableOptimizerRecursive* aEntry) {
  const int64_t base = BaseOf(*aEntry);
  for (TTableOptimizerRecursive* candidate : fRecursiveRefs) {
    // A shared table has lost its children (an offset list is left empty,
    // an anchor's devices are freed): it is no candidate. The first table
    // it shares stands before it and is found first anyway.
    if (candidate == aEntry || candidate->fUse != nullptr) continue;
    if (!aEntry->SameEx(*candidate)) continue;
    // An entry placed by an earlier ProcessAll may stand before this one's
    // base; a copy is stored then instead.
    const TTableOptimizerBase* root = candidate;
    while (root->fUse != nullptr) root = root->fUse;
    if (root->fPlaced && (root->fOffset < base || aEntry->fChild)) continue;
    aEntry->SetUse(candidate);
    for (TTableOptimizerBase* child : aEntry->Children())
      if (child != nullptr) RemoveEntry(child);
    aEntry->ForgetChildren();
    return true;
  }
  return false;
}

uint32_t TTableOptimizer::OptStoreTable(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                        const QByteArray& aBytes) {
  TTableOptimizerBase* entry = AddEntry<TTableOptimizerBase>(aStream, aPosition, aOffsetFormat);
  entry->SetBytes(aBytes);
  return Placeholder(aOffsetFormat);
}

uint32_t TTableOptimizer::OptStoreCoverage(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                           const TOpenTypeCoverageTable& aCoverage) {
  TMemoryStream bytes;
  aCoverage.SaveToStream(bytes);
  return OptStoreTable(aStream, aPosition, aOffsetFormat, bytes.Bytes());
}

uint32_t TTableOptimizer::OptStoreClassDefinition(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                                  TOTClassDef& aClassDef) {
  TMemoryStream bytes;
  aClassDef.SaveToStream(bytes);
  return OptStoreTable(aStream, aPosition, aOffsetFormat, bytes.Bytes());
}

QByteArray tableoptimizer::VariationIndexBytes(const TDeltaSetIndex& aIndex) {
  QByteArray bytes;
  PutBigEndianWord(bytes, aIndex.Outer);
  PutBigEndianWord(bytes, aIndex.Inner);
  PutBigEndianWord(bytes, 0x8000);
  return bytes;
}

uint32_t TTableOptimizer::OptStoreVariationIndex(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                                 const TDeltaSetIndex& aIndex) {
  return OptStoreTable(aStream, aPosition, aOffsetFormat, tableoptimizer::VariationIndexBytes(aIndex));
}

uint32_t TTableOptimizer::OptStoreGlyphArray(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                             const std::vector<uint16_t>& aGlyphs) {
  QByteArray bytes;
  bytes.reserve(int(2 + 2 * aGlyphs.size()));
  PutBigEndianWord(bytes, CheckedWordCount(aGlyphs.size(), "A glyph array"));
  for (uint16_t glyph : aGlyphs) PutBigEndianWord(bytes, glyph);
  return OptStoreTable(aStream, aPosition, aOffsetFormat, bytes);
}

uint32_t TTableOptimizer::OptStoreLigatureSetGlyphs(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                                    const std::vector<TLigatureGlyphs>& aLigatures) {
  CheckedWordCount(aLigatures.size(), "A LigatureSet");
  auto* set = AddEntry<TTableOptimizerLigatureSet>(aStream, aPosition, aOffsetFormat);
  // A Ligature table mostly fits an entry itself: its bytes are made in one
  // buffer kept across the set, no block of their own.
  std::vector<char> bytes;
  for (const TLigatureGlyphs& ligature : aLigatures) {
    const uint16_t count = CheckedWordCount(ligature.Components.size(), "A Ligature table");
    bytes.resize(4 + 2 * size_t(count > 0 ? count - 1 : 0));
    auto* at = reinterpret_cast<uint8_t*>(bytes.data());
    const auto put = [&at](uint16_t aWord) {
      *at++ = uint8_t(aWord >> 8);
      *at++ = uint8_t(aWord & 0xFF);
    };
    put(ligature.LigatureGlyph);
    put(count);
    for (size_t i = 1; i < ligature.Components.size(); ++i) put(ligature.Components[i]);
    set->BaseRefs().push_back(AddChild(aOffsetFormat, bytes.data(), int64_t(bytes.size())));
  }
  ShareRecursive(set);
  return Placeholder(aOffsetFormat);
}

namespace {

uint16_t PrimaryGlyph(const TGlyphClass* aClass) {
  const int32_t index = aClass ? aClass->PrimaryGlyphIndex() : -1;
  return index < 0 ? 0 : uint16_t(index);
}

}  // namespace

uint32_t TTableOptimizer::OptStoreSequence(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                           const TGSUBSimpleItem& aItem) {
  std::vector<uint16_t> glyphs;
  for (const TGlyphClass* c : aItem.Output()) glyphs.push_back(PrimaryGlyph(c));
  return OptStoreGlyphArray(aStream, aPosition, aOffsetFormat, glyphs);
}

uint32_t TTableOptimizer::OptStoreAlternateSet(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                               const TGSUBSimpleItem& aItem) {
  std::vector<uint16_t> glyphs;
  for (const TGlyphClass* c : aItem.Output()) {
    if (!c) continue;
    for (const TGlyphCore* glyph : c->Glyphs()) glyphs.push_back(uint16_t(glyph->GlyphIndex()));
  }
  return OptStoreGlyphArray(aStream, aPosition, aOffsetFormat, glyphs);
}

uint32_t TTableOptimizer::OptStoreLigatureSet(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                              const TGSUBSimpleReferenceList& aItems) {
  std::vector<TLigatureGlyphs> ligatures;
  ligatures.reserve(size_t(aItems.Count()));
  for (const TGSUBSimpleItem* item : aItems) {
    TLigatureGlyphs ligature;
    ligature.LigatureGlyph = PrimaryGlyph(item->Output().Items(0));
    for (const TGlyphClass* c : item->Input()) ligature.Components.push_back(PrimaryGlyph(c));
    ligatures.push_back(std::move(ligature));
  }
  return OptStoreLigatureSetGlyphs(aStream, aPosition, aOffsetFormat, ligatures);
}

void TTableOptimizer::OptStoreInstantCoverage(TStream& aStream, const TOpenTypeCoverageTable& aCoverage) {
  WriteUInt16BE(aStream, uint16_t(OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16, aCoverage)));
}

void TTableOptimizer::OptStoreInstantClassDefinition(TStream& aStream, TOTClassDef& aClassDef) {
  WriteUInt16BE(aStream,
                uint16_t(OptStoreClassDefinition(aStream, aStream.Position(), TOffsetFormat::ofuint16, aClassDef)));
}

namespace {

// The candidates of a compressed placement sorted by their bytes (a shorter
// one before those it begins, equal ones in list order), so the candidates
// that begin with given bytes stand in one range. A tree over that order
// answers the largest candidate of a range not yet placed (of equal sizes
// the first in list order), and a chain skips the placed ones.
class TPlacementIndex {
 public:
  explicit TPlacementIndex(const std::vector<TTableOptimizerBase*>& aCandidates) {
    fItems.reserve(aCandidates.size());
    for (size_t i = 0; i < aCandidates.size(); ++i) {
      const QByteArrayView bytes = aCandidates[i]->Bytes();
      fItems.push_back({reinterpret_cast<const uint8_t*>(bytes.constData()), int64_t(bytes.size()), int32_t(i),
                        aCandidates[i]});
    }
    std::sort(fItems.begin(), fItems.end(), [](const TItem& a, const TItem& b) {
      const int c = std::memcmp(a.Data, b.Data, size_t(std::min(a.Size, b.Size)));
      if (c != 0) return c < 0;
      if (a.Size != b.Size) return a.Size < b.Size;
      return a.Order < b.Order;
    });
    const int32_t count = Count();
    // Where the candidates of each first byte begin, the empty ones first.
    int32_t pos = 0;
    for (int b = 0; b <= 256; ++b) {
      while (pos < count && (fItems[size_t(pos)].Size == 0 || fItems[size_t(pos)].Data[0] < b)) ++pos;
      fFirst[size_t(b)] = pos;
    }
    fNext.resize(size_t(count) + 1);
    for (int32_t k = 0; k <= count; ++k) fNext[size_t(k)] = k;
    fLeaves = 1;
    while (fLeaves < count) fLeaves *= 2;
    fTree.assign(2 * size_t(fLeaves), -1);
    for (int32_t k = 0; k < count; ++k) fTree[size_t(fLeaves + k)] = k;
    for (int32_t n = fLeaves - 1; n >= 1; --n) fTree[size_t(n)] = Better(fTree[size_t(2 * n)], fTree[size_t(2 * n + 1)]);
  }

  int32_t Count() const { return int32_t(fItems.size()); }
  TTableOptimizerBase* Entry(int32_t aPos) const { return fItems[size_t(aPos)].Entry; }
  int64_t Size(int32_t aPos) const { return fItems[size_t(aPos)].Size; }

  // The first candidate not yet placed at aPos or after it (Count when none).
  int32_t NextLive(int32_t aPos) {
    int32_t root = aPos;
    while (fNext[size_t(root)] != root) root = fNext[size_t(root)];
    while (fNext[size_t(aPos)] != root) {
      const int32_t next = fNext[size_t(aPos)];
      fNext[size_t(aPos)] = root;
      aPos = next;
    }
    return root;
  }

  void Remove(int32_t aPos) {
    fNext[size_t(aPos)] = aPos + 1;
    size_t n = size_t(fLeaves + aPos);
    fTree[n] = -1;
    for (n /= 2; n >= 1; n /= 2) fTree[n] = Better(fTree[2 * n], fTree[2 * n + 1]);
  }

  // The best candidate not yet placed in [aFrom, aTo), -1 when none.
  int32_t Best(int32_t aFrom, int32_t aTo) const {
    int32_t best = -1;
    for (size_t l = size_t(fLeaves + aFrom), r = size_t(fLeaves + aTo); l < r; l /= 2, r /= 2) {
      if (l & 1) best = Better(best, fTree[l++]);
      if (r & 1) best = Better(best, fTree[--r]);
    }
    return best;
  }

  // Within [aFrom, aTo), whose candidates share their first aDepth bytes:
  // the end of those that are exactly these bytes. At depth 0 the range is
  // the whole list.
  int32_t EndOfLength(int32_t aFrom, int32_t aTo, int64_t aDepth) const {
    if (aDepth == 0) return fFirst[0];
    const auto it = std::partition_point(fItems.begin() + aFrom, fItems.begin() + aTo,
                                         [aDepth](const TItem& aItem) { return aItem.Size == aDepth; });
    return int32_t(it - fItems.begin());
  }

  // Narrows [aFrom, aTo), whose candidates are all longer than aDepth, to
  // those whose byte at aDepth is aByte (at depth 0 the non-empty ones).
  void Narrow(int32_t& aFrom, int32_t& aTo, int64_t aDepth, uint8_t aByte) const {
    if (aDepth == 0) {
      aFrom = fFirst[aByte];
      aTo = fFirst[size_t(aByte) + 1];
      return;
    }
    const auto first = fItems.begin() + aFrom, last = fItems.begin() + aTo;
    const auto lo = std::partition_point(first, last, [&](const TItem& aItem) { return aItem.Data[aDepth] < aByte; });
    const auto hi = std::partition_point(lo, last, [&](const TItem& aItem) { return aItem.Data[aDepth] == aByte; });
    aFrom = int32_t(lo - fItems.begin());
    aTo = int32_t(hi - fItems.begin());
  }

 private:
  struct TItem {
    const uint8_t* Data;
    int64_t Size;
    int32_t Order;
    TTableOptimizerBase* Entry;
  };

  int32_t Better(int32_t a, int32_t b) const {
    if (a < 0) return b;
    if (b < 0) return a;
    const TItem& x = fItems[size_t(a)];
    const TItem& y = fItems[size_t(b)];
    if (x.Size != y.Size) return x.Size > y.Size ? a : b;
    return x.Order < y.Order ? a : b;
  }

  std::vector<TItem> fItems;
  std::array<int32_t, 257> fFirst{};
  std::vector<int32_t> fNext;
  std::vector<int32_t> fTree;
  int32_t fLeaves = 1;
};

}  // namespace

void TTableOptimizer::PlacePlain(TStream& aDest, bool aCompress) {
  std::vector<TTableOptimizerBase*> candidates;
  for (const auto& entry : fEntries)
    if (!entry->IsRecursive() && entry->fRegularCandidate) candidates.push_back(entry);
  const int64_t start = aDest.Size();
  int64_t end = start;
  // The places are found first and the bytes written after: placing reads
  // only the entries' own bytes.
  std::vector<const TTableOptimizerBase*> written;
  auto place = [&](TTableOptimizerBase* aEntry, int64_t aAt) {
    aEntry->fOffset = aAt;
    aEntry->fRegularCandidate = false;
    aEntry->fPlaced = true;
    end = std::max<int64_t>(end, aAt + aEntry->Bytes().size());
    written.push_back(aEntry);
  };
  if (!aCompress) {
    // One behind the other.
    for (TTableOptimizerBase* entry : candidates) place(entry, end);
  } else {
    // Greedy overlap: the last W bytes of the destination are always the table
    // placed last (the tail). Each round, every candidate that occurs in the
    // tail takes its first occurrence; of the others, the one whose beginning
    // matches the longest end of the tail is placed over it (the larger table,
    // then the earlier one, on a tie). Walking the sorted candidates from each
    // position of the tail finds both without comparing every candidate.
    TPlacementIndex index(candidates);
    QByteArrayView tail;
    for (;;) {
      const int64_t w = tail.size();
      const auto* t = reinterpret_cast<const uint8_t*>(tail.constData());
      int32_t best = -1;
      int64_t bestOverlap = 0;
      for (int64_t s = 0; s < w; ++s) {
        int32_t lo = 0, hi = index.Count();
        for (int64_t d = 0;; ++d) {
          const int32_t longer = index.EndOfLength(lo, hi, d);
          for (int32_t k = index.NextLive(lo); k < longer; k = index.NextLive(k)) {
            TTableOptimizerBase* entry = index.Entry(k);
            entry->fOffset = end - (w - s);
            entry->fRegularCandidate = false;
            entry->fPlaced = true;
            index.Remove(k);
          }
          if (d == w - s) {
            if (best < 0) {
              best = index.Best(longer, hi);
              if (best >= 0) bestOverlap = d;
            }
            break;
          }
          lo = longer;
          index.Narrow(lo, hi, d, t[s + d]);
          if (lo == hi) break;
        }
      }
      if (best < 0) best = index.Best(0, index.Count());
      if (best < 0) break;
      TTableOptimizerBase* entry = index.Entry(best);
      index.Remove(best);
      place(entry, end - bestOverlap);
      tail = entry->Bytes();
    }
  }
  if (written.empty()) return;
  // The room is made once; a stream in memory takes the bytes straight in.
  if (end > start) aDest.SetSize(end);
  // A dry run keeps only the size.
  if (dynamic_cast<TSizeStream*>(&aDest)) return;
  auto* memory = dynamic_cast<TMemoryStream*>(&aDest);
  if (memory && memory->Size() == end) {
    char* data = memory->MutableBytes().data();
    for (const TTableOptimizerBase* entry : written) {
      const QByteArrayView bytes = entry->Bytes();
      char* to = data + entry->fOffset;
      // Most are anchors of 6 or 8 bytes.
      if (bytes.size() <= 8)
        for (qsizetype i = 0; i < bytes.size(); ++i) to[i] = bytes[i];
      else
        std::memcpy(to, bytes.data(), size_t(bytes.size()));
    }
    return;
  }
  for (const TTableOptimizerBase* entry : written) {
    const QByteArrayView bytes = entry->Bytes();
    aDest.SetPosition(entry->fOffset);
    aDest.WriteBuffer(bytes.data(), bytes.size());
  }
}

void TTableOptimizer::StoreOffset(TStream& aDest, TTableOptimizerBase& aEntry, bool aCompress, uint8_t*& aData,
                                  int64_t aSize) {
  const int64_t value = aEntry.Target() - BaseOf(aEntry);
  aEntry.fResolved = true;
  if (fDummyMode) return;
  const bool wide = aEntry.fOffsetFormat != TOffsetFormat::ofuint16;
  if (value < 0 || value > (wide ? int64_t(UINT32_MAX) : 65535))
    throw TableOptimizerOffsetException(OverflowMessage(aEntry.Context(), value, aEntry.fOffsetFormat, aCompress));
  const int64_t at = aEntry.fPosition;
  const int width = wide ? 4 : 2;
  if (aData && at >= 0 && at + width <= aSize) {
    for (int i = 0; i < width; ++i) aData[at + i] = uint8_t(uint64_t(value) >> (8 * (width - 1 - i)));
    return;
  }
  // A field beyond the end grows the stream, which may move its bytes.
  aData = nullptr;
  aDest.SetPosition(at);
  if (wide)
    WriteUInt32BE(aDest, uint32_t(value));
  else
    WriteUInt16BE(aDest, uint16_t(value));
}

void TTableOptimizer::CheckWhole() const {
  if (fGaveEntries)
    throw Exception(QStringLiteral("TTableOptimizer: a packer whose entries were taken cannot be processed"));
}

void TTableOptimizer::ProcessAll(TStream& aStreamDest, int64_t) {
  if (fEntries.empty()) return;
  CheckWhole();
  fStreamDest = &aStreamDest;
  const bool compress = AppSettings().FontExportCompressOTLF;
  aStreamDest.Seek(0, TSeekOrigin::soEnd);
  for (TTableOptimizerRecursive* entry : fRecursiveRefs)
    if (entry->fRegularCandidate && entry->Complex()) entry->SaveToStream(aStreamDest);
  for (TTableOptimizerRecursive* entry : fRecursiveRefs)
    if (entry->fRegularCandidate) entry->SaveToStream(aStreamDest);
  PlacePlain(aStreamDest, compress);
  // The offsets go straight into the bytes of a stream in memory.
  auto* memory = fDummyMode ? nullptr : dynamic_cast<TMemoryStream*>(&aStreamDest);
  uint8_t* data = memory ? reinterpret_cast<uint8_t*>(memory->MutableBytes().data()) : nullptr;
  const int64_t size = memory ? memory->Size() : 0;
  for (const auto& entry : fEntries)
    if (!entry->fResolved) StoreOffset(aStreamDest, *entry, compress, data, size);
  aStreamDest.Seek(0, TSeekOrigin::soEnd);
}

void TTableOptimizer::ClearFull() {
  fRecursiveRefs.clear();
  fEntries.clear();
  // Entries another packer took stay with it.
  fStore = std::make_shared<TTableOptimizerStore>();
  fTakenStores.clear();
  fGaveEntries = false;
}

int64_t TTableOptimizer::StreamSize() {
  CheckWhole();
  // What placing changes in an entry, put back afterwards.
  struct TPlacement {
    int64_t Position, SubOffset, Offset;
    bool HasBase, RegularCandidate, Placed, Resolved;
  };
  std::vector<TPlacement> kept;
  kept.reserve(fEntries.size());
  for (const auto& entry : fEntries)
    kept.push_back({entry->fPosition, entry->fSubOffset, entry->fOffset, entry->fHasBase, entry->fRegularCandidate,
                    entry->fPlaced, entry->fResolved});
  auto restore = [&] {
    for (size_t i = 0; i < fEntries.size(); ++i) {
      TTableOptimizerBase& entry = *fEntries[i];
      const TPlacement& p = kept[i];
      entry.fPosition = p.Position;
      entry.fSubOffset = p.SubOffset;
      entry.fOffset = p.Offset;
      entry.fHasBase = p.HasBase;
      entry.fRegularCandidate = p.RegularCandidate;
      entry.fPlaced = p.Placed;
      entry.fResolved = p.Resolved;
    }
  };
  TSizeStream scratch;
  TStream* dest = fStreamDest;
  const bool dummy = fDummyMode;
  fDummyMode = true;
  try {
    ProcessAll(scratch, 0);
  } catch (...) {
    fDummyMode = dummy;
    fStreamDest = dest;
    restore();
    throw;
  }
  fDummyMode = dummy;
  fStreamDest = dest;
  restore();
  return scratch.Size();
}

bool TTableOptimizer::TakeEntries(TTableOptimizer& aFrom, int32_t aFirst, int32_t aLast, int64_t aShift) {
  if (aFirst < 0 || aLast > aFrom.Count() || aFirst > aLast) RaiseListIndexError(aLast);
  // A table aFrom kept on its own asked to be shared there and found no
  // equal; here it would have taken the first equal one stored before. A
  // table aFrom shared found its equal among these, or else that one would
  // have found the same here.
  for (int32_t i = aFirst; i < aLast; ++i) {
    TTableOptimizerBase* entry = aFrom.fEntries[size_t(i)];
    if (entry == nullptr)
      throw Exception(QStringLiteral("TTableOptimizer.TakeEntries: entry %1 was taken before").arg(i));
    if (!entry->IsRecursive() || entry->fUse != nullptr) continue;
    // (Whether an equal one placed before would be passed over is not
    // worked out: such a table is not taken either.)
    const auto* table = static_cast<const TTableOptimizerRecursive*>(entry);
    for (const TTableOptimizerRecursive* candidate : fRecursiveRefs)
      if (candidate->fUse == nullptr && table->SameEx(*candidate)) return false;
  }
  // The entries stay in aFrom's store, which lives on with this packer.
  if (aFirst < aLast && (fTakenStores.empty() || fTakenStores.back() != aFrom.fStore))
    fTakenStores.push_back(aFrom.fStore);
  if (aFirst < aLast) aFrom.fGaveEntries = true;
  for (int32_t i = aFirst; i < aLast; ++i) {
    TTableOptimizerBase*& slot = aFrom.fEntries[size_t(i)];
    TTableOptimizerBase* entry = slot;
    slot = nullptr;
    entry->fContext = fContext;
    // Fields and bases move with the bytes (a base of 0 there stood for
    // the subtable's start); children get theirs when their parent is
    // written.
    if (!entry->fChild) {
      entry->fPosition += aShift;
      entry->fSubOffset += aShift;
    }
    if (entry->IsRecursive()) fRecursiveRefs.push_back(static_cast<TTableOptimizerRecursive*>(entry));
    fEntries.push_back(entry);
  }
  return true;
}

}  // namespace qm
