/*
 * Carries GPOS subtables that have no class of their own through load, copy, comparison and save
 * as one block of bytes. Only cursive attachment is interpreted: ApplyAt reads the coverage table
 * and the anchors from the kept bytes on each call, through CursiveAnchor, CoverageIndex and the
 * bounds-checked TKeptBytes. The lookup type sits on the parent lookup, so each subtable with
 * bytes writes it in front of them and hands it back on load. A read past the end of the bytes
 * means no attachment, not an error.
 */
#include "layout/otlf.gpos.unknown.h"

#include <optional>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.lookuptypes.h"
#include "layout/otlf.readbudget.h"
#include "outline/glyphcore.h"
#include "shaping/shaping.glyphrun.h"

namespace qm {

namespace {

constexpr uint16_t kCursivePos = 3;

// Big-endian reads of kept bytes, each checked against their end.
class TKeptBytes {
 public:
  // Keeps a bare pointer into the array, so the array must outlive the reader and stay unchanged
  // meanwhile.
  explicit TKeptBytes(const QByteArray& aBytes)
      : fData(reinterpret_cast<const uint8_t*>(aBytes.constData())), fSize(aBytes.size()) {}
  std::optional<uint16_t> U16(int64_t aAt) const {
    // With 10 bytes, position 8 is the last one that can be read; 9 would need an eleventh byte
    // and gives none.
    if (aAt < 0 || aAt + 2 > fSize) return std::nullopt;
    return uint16_t((fData[aAt] << 8) | fData[aAt + 1]);
  }
  std::optional<int16_t> S16(int64_t aAt) const {
    const std::optional<uint16_t> v = U16(aAt);
    return v ? std::optional<int16_t>(int16_t(*v)) : std::nullopt;
  }

 private:
  const uint8_t* fData;
  int64_t fSize;
};

// The coverage index of a glyph in the coverage table at aAt; none when
// the table does not cover it or is damaged.
std::optional<int32_t> CoverageIndex(const TKeptBytes& aBytes, int64_t aAt, uint16_t aGlyph) {
  const std::optional<uint16_t> format = aBytes.U16(aAt), count = aBytes.U16(aAt + 2);
  if (!format || !count) return std::nullopt;
  // Both formats are searched by halving, which relies on the entries being in ascending glyph
  // order; in an unsorted table a covered glyph may be missed.
  int32_t low = 0, high = int32_t(*count) - 1;
  if (*format == 1) {
    while (low <= high) {
      const int32_t mid = (low + high) / 2;
      const std::optional<uint16_t> glyph = aBytes.U16(aAt + 4 + 2 * int64_t(mid));
      if (!glyph) return std::nullopt;
      if (*glyph == aGlyph) return mid;
      if (*glyph < aGlyph)
        low = mid + 1;
      else
        high = mid - 1;
    }
  } else if (*format == 2) {
    while (low <= high) {
      const int32_t mid = (low + high) / 2;
      const int64_t record = aAt + 4 + 6 * int64_t(mid);
      const std::optional<uint16_t> first = aBytes.U16(record), last = aBytes.U16(record + 2),
                                    start = aBytes.U16(record + 4);
      if (!first || !last || !start) return std::nullopt;
      if (aGlyph < *first)
        high = mid - 1;
      else if (aGlyph > *last)
        low = mid + 1;
      else
        return int32_t(*start) + (aGlyph - *first);
    }
  }
  return std::nullopt;
}

// A glyph's entry (aEntry) or exit anchor in a cursive subtable of format 1:
// the anchor's x and y, whatever its format adds to them.
std::optional<TPoint> CursiveAnchor(const QByteArray& aSubTable, uint16_t aGlyph, bool aEntry) {
  const TKeptBytes bytes(aSubTable);
  // An array too short for the format field yields none, which also differs from 1, so empty data
  // leaves here.
  if (bytes.U16(0) != uint16_t(1)) return std::nullopt;
  const std::optional<uint16_t> coverage = bytes.U16(2), count = bytes.U16(4);
  if (!coverage || !count) return std::nullopt;
  const std::optional<int32_t> index = CoverageIndex(bytes, *coverage, aGlyph);
  // The coverage table may name more glyphs than the subtable has records; such an index must not
  // be used to reach a record.
  if (!index || *index >= *count) return std::nullopt;
  // Records start at byte 6 and take four bytes, the entry offset before the exit offset: for
  // index 2 the entry offset is at 14 and the exit offset at 16.
  const std::optional<uint16_t> offset = bytes.U16(6 + 4 * int64_t(*index) + (aEntry ? 0 : 2));
  // A zero offset is how the table says that the glyph has no anchor on this side.
  if (!offset || *offset == 0) return std::nullopt;
  const std::optional<uint16_t> format = bytes.U16(*offset);
  const std::optional<int16_t> x = bytes.S16(*offset + 2), y = bytes.S16(*offset + 4);
  if (!format || *format < 1 || *format > 3 || !x || !y) return std::nullopt;
  return TPoint{*x, *y};
}

}  // namespace

void TGPOSUnknownLookupSub::LoadFromFontStream(TStream& aStream) {
  // Its extent is unknown: the subtable keeps the rest of the table.
  const int64_t size = aStream.Remaining();
  // Charged before the buffer is allocated. Subtables of one table overlap in what they keep: in a
  // table of 1000 bytes, those at 100 and 200 keep 900 and 800 bytes.
  TLayoutReadBudget::Charge(size, "subtable of an unknown lookup type", aStream.Position());
  fRawData = QByteArray(int(size), Qt::Uninitialized);
  if (size > 0) aStream.ReadBuffer(fRawData.data(), size);
}

void TGPOSUnknownLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer*) {
  if (!fRawData.isEmpty()) aStream.WriteBuffer(fRawData.constData(), fRawData.size());
}

void TGPOSUnknownLookupSub::AssignQM14(const TAbstractFeatureSetObject* aSource) {
  TAbstractGPOSLookupSub::AssignQM14(aSource);
  // A source of another class leaves the present bytes as they are.
  if (const auto* source = dynamic_cast<const TGPOSUnknownLookupSub*>(aSource)) fRawData = source->fRawData;
}

void TGPOSUnknownLookupSub::Clear() {
  TAbstractGPOSLookupSub::Clear();
  fRawData.clear();
}

bool TGPOSUnknownLookupSub::Matches(const TAbstractFeatureSetLookupSub* aSubTable) const {
  // A subtable is no match for itself, so a search for duplicates does not report the one it
  // started from.
  if (aSubTable == this) return false;
  const auto* other = dynamic_cast<const TGPOSUnknownLookupSub*>(aSubTable);
  return other && other->fRawData == fRawData;
}

void TGPOSUnknownLookupSub::SaveInternalData(TStream& aStream) {
  TAbstractGPOSLookupSub::SaveInternalData(aStream);
  // Without bytes the type is not written either, so such a subtable cannot restore it.
  if (fRawData.isEmpty()) return;
  const auto* lookup = dynamic_cast<const TGPOSUnknownLookup*>(Parent());
  WriteUInt16(aStream, lookup ? lookup->LookupType() : 0);
  aStream.WriteBuffer(fRawData.constData(), fRawData.size());
}

void TGPOSUnknownLookupSub::LoadInternalData(TStream& aStream, int32_t aSize) {
  fRawData.clear();
  // Too short to hold a type: the block is skipped, so the stream still ends up behind it.
  if (aSize < 2) {
    aStream.Seek(aSize, TSeekOrigin::soCurrent);
    return;
  }
  const uint16_t type = ReadUInt16(aStream);
  // The type belongs to the whole lookup; when several subtables carry one, the last loaded
  // decides.
  if (auto* lookup = dynamic_cast<TGPOSUnknownLookup*>(Parent())) lookup->SetLookupType(type);
  fRawData = QByteArray(aSize - 2, Qt::Uninitialized);
  if (aSize > 2) aStream.ReadBuffer(fRawData.data(), aSize - 2);
}

bool TGPOSUnknownLookupSub::ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t) {
  TAbstractFeatureSetLookup* lookup = Parent();
  if (!lookup || !lookup->AttachesCursively() || fRawData.isEmpty()) return false;
  // The first glyph has nothing before it to attach to.
  if (aScriptSegment->AtBreakPoint() || !aScriptSegment->ValidIndex(aIndex) || aIndex == 0) return false;
  TGlyphCore* entryGlyph = aScriptSegment->Items(aIndex)->Glyph();
  if (!entryGlyph || entryGlyph->GlyphIndex() < 0 || entryGlyph->GlyphIndex() > 0xFFFF) return false;
  const std::optional<TPoint> entry = CursiveAnchor(fRawData, uint16_t(entryGlyph->GlyphIndex()), true);
  if (!entry) return false;
  // The flags and mark filter of the lookup take part in finding the partner, so it need not be
  // the direct neighbour aIndex - 1.
  const int32_t previous = aScriptSegment->GetPrecedingBaseGlyph(aIndex, lookup->Flags(), lookup->MarkFilter(),
                                                                 lookuptype::CursiveAttachment);
  if (previous < 0) return false;
  TGlyphCore* exitGlyph = aScriptSegment->Items(previous)->Glyph();
  if (!exitGlyph || exitGlyph->GlyphIndex() < 0 || exitGlyph->GlyphIndex() > 0xFFFF) return false;
  const std::optional<TPoint> exit = CursiveAnchor(fRawData, uint16_t(exitGlyph->GlyphIndex()), false);
  if (!exit) return false;
  // The earlier glyph gives its exit anchor and the glyph at aIndex its entry anchor; the anchor
  // pair must keep that same order.
  aScriptSegment->StoreMarkBy(previous, aIndex, nullptr, nullptr, exitGlyph, entryGlyph, 0,
                              TAttachAnchors{*exit, *entry}, true,
                              (lookup->Flags() & lookupflag::RightToLeft) != 0, nullptr);
  return true;
}

bool TGPOSUnknownLookup::AttachesCursively() const { return fLookupType == kCursivePos; }

void TGPOSUnknownLookup::AssignContent(const TAbstractFeatureSetObject* aSource) {
  TAbstractGPOSLookup::AssignContent(aSource);
  // The type must be copied here, since GetInternalLookupType answers 0 whatever type was read.
  if (const auto* source = dynamic_cast<const TGPOSUnknownLookup*>(aSource)) fLookupType = source->fLookupType;
}

}  // namespace qm
