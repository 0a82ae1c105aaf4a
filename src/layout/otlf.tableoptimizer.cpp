#include "layout/otlf.tableoptimizer.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "fontdata/fontdata.streams.h"
#include "foundation/applicationsettings.h"
#include "layout/otlf.common.classdef.h"
#include "layout/otlf.common.coverage.h"
#include "document/glyphcontainer.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gsub.simple.h"
#include "variations/variations.itemstore.h"

namespace qm {

namespace {

void PutWord(QByteArray& aBlock, uint16_t aValue) {
  aBlock.append(char(aValue >> 8));
  aBlock.append(char(aValue & 0xFF));
}

uint16_t CheckedCount(size_t aCount, const char* aWhat) {
  if (aCount > 65535)
    throw EOTLFTableWriterException(
        QStringLiteral("%1 holds %2 entries; a 16-bit count allows 65,535").arg(QLatin1String(aWhat)).arg(aCount));
  return uint16_t(aCount);
}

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

}  // namespace

void TTableOptimizerBase::SetUse(TTableOptimizerBase* aEntry) {
  fUse = aEntry;
  fRegularCandidate = false;
}

int64_t TTableOptimizerBase::Target() const {
  const TTableOptimizerBase* entry = this;
  while (entry->fUse != nullptr) entry = entry->fUse;
  return entry->fOffset;
}

bool TTableOptimizerBase::Matches(const TTableOptimizerBase& aEntry) const {
  return fStream.Bytes() == aEntry.fStream.Bytes();
}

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
  WriteUInt16BE(aStream, CheckedCount(fBaseRefs.size(), "An offset list"));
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

TTableOptimizer::TTableOptimizer(TStream* aStream, int64_t aOffset) : fStreamDest(aStream), fOffset(aOffset) {}

TTableOptimizer::~TTableOptimizer() = default;

TTableOptimizerBase* TTableOptimizer::Entry(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fEntries[size_t(aIndex)].get();
}

uint32_t TTableOptimizer::Placeholder(TOffsetFormat aOffsetFormat) {
  return aOffsetFormat == TOffsetFormat::ofuint16 ? tableoptimizer::kPlaceholder16 : tableoptimizer::kPlaceholder32;
}

void TTableOptimizer::CheckStream(TStream& aStream) const {
  if (fStreamDest != nullptr && fStreamDest != &aStream)
    throw Exception(QStringLiteral("TTableOptimizer.CheckStream Mismatch!"));
}

void TTableOptimizer::Adopt(std::unique_ptr<TTableOptimizerBase> aEntry, int64_t aPosition) {
  aEntry->fPosition = aPosition;
  aEntry->fSubOffset = fSubOffset;
  aEntry->fContext = fContext;
  if (aEntry->IsRecursive()) fRecursiveRefs.push_back(static_cast<TTableOptimizerRecursive*>(aEntry.get()));
  fEntries.push_back(std::move(aEntry));
}

TTableOptimizerBase* TTableOptimizer::AddChild(TTableOptimizerRefs* aParent, TOffsetFormat aOffsetFormat,
                                               const QByteArray& aBytes) {
  TTableOptimizerBase* child = AddChild(aOffsetFormat, aBytes);
  aParent->BaseRefs().push_back(child);
  return child;
}

TTableOptimizerBase* TTableOptimizer::AddChild(TOffsetFormat aOffsetFormat, const QByteArray& aBytes) {
  auto entry = std::make_unique<TTableOptimizerBase>(aOffsetFormat);
  entry->fStream.SetBytes(aBytes);
  entry->fContext = fContext;
  entry->fChild = true;
  TTableOptimizerBase* child = entry.get();
  fEntries.push_back(std::move(entry));
  return child;
}

void TTableOptimizer::RemoveEntry(TTableOptimizerBase* aEntry) {
  for (size_t i = fEntries.size(); i-- > 0;) {
    if (fEntries[i].get() != aEntry) continue;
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
    if (candidate == aEntry) continue;
    if (!aEntry->SameEx(*candidate)) continue;
    // An entry placed by an earlier ProcessAll may stand before this one's
    // base; a copy is stored then instead.
    const TTableOptimizerBase* root = candidate;
    while (root->fUse != nullptr) root = root->fUse;
    if (root->fPlaced && (root->fOffset < base || aEntry->fChild)) continue;
    aEntry->SetUse(candidate);
    for (TTableOptimizerBase* child : aEntry->Children())
      if (child != nullptr) RemoveEntry(child);
    if (auto* refs = dynamic_cast<TTableOptimizerRefs*>(aEntry)) refs->BaseRefs().clear();
    return true;
  }
  return false;
}

uint32_t TTableOptimizer::OptStoreTable(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                        const QByteArray& aBytes) {
  TTableOptimizerBase* entry = AddEntry<TTableOptimizerBase>(aStream, aPosition, aOffsetFormat);
  entry->fStream.SetBytes(aBytes);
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
  PutWord(bytes, aIndex.Outer);
  PutWord(bytes, aIndex.Inner);
  PutWord(bytes, 0x8000);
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
  PutWord(bytes, CheckedCount(aGlyphs.size(), "A glyph array"));
  for (uint16_t glyph : aGlyphs) PutWord(bytes, glyph);
  return OptStoreTable(aStream, aPosition, aOffsetFormat, bytes);
}

uint32_t TTableOptimizer::OptStoreLigatureSetGlyphs(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                                    const std::vector<TLigatureGlyphs>& aLigatures) {
  CheckedCount(aLigatures.size(), "A LigatureSet");
  auto* set = AddEntry<TTableOptimizerLigatureSet>(aStream, aPosition, aOffsetFormat);
  for (const TLigatureGlyphs& ligature : aLigatures) {
    QByteArray bytes;
    PutWord(bytes, ligature.LigatureGlyph);
    PutWord(bytes, CheckedCount(ligature.Components.size(), "A Ligature table"));
    for (size_t i = 1; i < ligature.Components.size(); ++i) PutWord(bytes, ligature.Components[i]);
    AddChild(set, aOffsetFormat, bytes);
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
    for (const TGlyphContainer* glyph : c->Glyphs()) glyphs.push_back(uint16_t(glyph->GlyphIndex()));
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

void TTableOptimizer::PlacePlain(TStream& aDest, bool aCompress) {
  std::vector<TTableOptimizerBase*> candidates;
  for (const auto& entry : fEntries)
    if (!entry->IsRecursive() && entry->fRegularCandidate) candidates.push_back(entry.get());
  int64_t end = aDest.Size();
  auto place = [&](TTableOptimizerBase* aEntry, int64_t aAt) {
    const QByteArray& bytes = aEntry->fStream.Bytes();
    aDest.SetPosition(aAt);
    aDest.WriteBuffer(bytes.constData(), bytes.size());
    aEntry->fOffset = aAt;
    aEntry->fRegularCandidate = false;
    aEntry->fPlaced = true;
    end = std::max<int64_t>(end, aAt + bytes.size());
  };
  if (!aCompress) {
    for (TTableOptimizerBase* entry : candidates) place(entry, end);
    return;
  }
  // Greedy overlap: the last W bytes of the destination are always the table
  // placed last, so the tail is compared with that table's bytes.
  QByteArray tail;
  for (;;) {
    TTableOptimizerBase* best = nullptr;
    int64_t bestOverlap = 0;
    const int64_t w = tail.size();
    for (TTableOptimizerBase* entry : candidates) {
      if (!entry->fRegularCandidate) continue;
      const QByteArray& bytes = entry->fStream.Bytes();
      const int64_t size = bytes.size();
      int64_t overlap = 0;
      bool inside = false;
      for (int64_t i = w; i >= 1; --i) {
        const int64_t n = std::min(i, size);
        if (std::memcmp(bytes.constData(), tail.constData() + (w - i), size_t(n)) != 0) continue;
        if (i < size)
          overlap = i;
        else
          inside = true;
        if (inside) {
          entry->fOffset = end - i;
          entry->fRegularCandidate = false;
          entry->fPlaced = true;
        }
        break;
      }
      if (inside) continue;
      if (best == nullptr || overlap > bestOverlap ||
          (overlap == bestOverlap && size > best->fStream.Bytes().size())) {
        best = entry;
        bestOverlap = overlap;
      }
    }
    if (best == nullptr) break;
    place(best, end - bestOverlap);
    tail = best->fStream.Bytes();
  }
}

void TTableOptimizer::StoreOffset(TStream& aDest, TTableOptimizerBase& aEntry, bool aCompress) {
  const int64_t value = aEntry.Target() - BaseOf(aEntry);
  aEntry.fResolved = true;
  if (fDummyMode) return;
  aDest.SetPosition(aEntry.fPosition);
  if (aEntry.fOffsetFormat == TOffsetFormat::ofuint16) {
    if (value < 0 || value > 65535)
      throw TableOptimizerOffsetException(OverflowMessage(aEntry.fContext, value, aEntry.fOffsetFormat, aCompress));
    WriteUInt16BE(aDest, uint16_t(value));
  } else {
    if (value < 0 || value > int64_t(UINT32_MAX))
      throw TableOptimizerOffsetException(OverflowMessage(aEntry.fContext, value, aEntry.fOffsetFormat, aCompress));
    WriteUInt32BE(aDest, uint32_t(value));
  }
}

void TTableOptimizer::ProcessAll(TStream& aStreamDest, int64_t) {
  if (fEntries.empty()) return;
  fStreamDest = &aStreamDest;
  const bool compress = AppSettings().FontExportCompressOTLF;
  aStreamDest.Seek(0, TSeekOrigin::soEnd);
  for (TTableOptimizerRecursive* entry : fRecursiveRefs)
    if (entry->fRegularCandidate && entry->Complex()) entry->SaveToStream(aStreamDest);
  for (TTableOptimizerRecursive* entry : fRecursiveRefs)
    if (entry->fRegularCandidate) entry->SaveToStream(aStreamDest);
  PlacePlain(aStreamDest, compress);
  for (const auto& entry : fEntries)
    if (!entry->fResolved) StoreOffset(aStreamDest, *entry, compress);
  aStreamDest.Seek(0, TSeekOrigin::soEnd);
}

void TTableOptimizer::ClearFull() {
  fRecursiveRefs.clear();
  fEntries.clear();
}

int64_t TTableOptimizer::StreamSize() {
  TMemoryStream scratch;
  TStream* dest = fStreamDest;
  const bool dummy = fDummyMode;
  fDummyMode = true;
  try {
    ProcessAll(scratch, 0);
  } catch (...) {
    fDummyMode = dummy;
    fStreamDest = dest;
    throw;
  }
  fDummyMode = dummy;
  fStreamDest = dest;
  return scratch.Size();
}

}  // namespace qm
