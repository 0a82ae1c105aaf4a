/*
 * Reads, scans, writes, splits and applies GPOS cursive attachment subtables. Throughout, Mark()
 * stands for the entry side and Base() for the exit side, and the anchors themselves live in the
 * feature set's shared anchors and not in the subtable. Loading fills the two lists with
 * single-glyph classes, and saving merges them into one Coverage with an entry and exit offset per
 * glyph. PrepareForSave splits a subtable that would be too large. While shaping, ApplyAt links a
 * glyph's entry to the exit of an earlier glyph by one of two paths.
 */
#include "layout/otlf.gpos.cursive.h"

#include <algorithm>
#include <iterator>

#include "fontdata/fontdata.streams.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.h"
#include "layout/otlf.autosplit.h"
#include "layout/otlf.common.coverage.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gsub.readhelpers.h"
#include "layout/otlf.lookuptypes.h"
#include "layout/otlf.readbudget.h"
#include "layout/otlf.tableoptimizer.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphcore.h"
#include "outline/otlf.common.anchors.h"
#include "shaping/shaping.glyphrun.h"
#include "shaping/shaping.shaper.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

// The glyphs of the list's classes once each, by glyph index.
std::vector<TGlyphCore*> SortedCursiveGlyphs(const TGlyphClassReferenceList& aList) {
  std::vector<TGlyphCore*> glyphs;
  for (const TGlyphClass* c : aList) glyphs.insert(glyphs.end(), c->Glyphs().begin(), c->Glyphs().end());
  // Sorting brings repeats of a glyph side by side, which std::unique needs. The set_union and
  // binary_search calls in SaveToFontStream rely on this same order.
  std::sort(glyphs.begin(), glyphs.end(),
            [](const TGlyphCore* a, const TGlyphCore* b) { return a->GlyphIndex() < b->GlyphIndex(); });
  glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
  return glyphs;
}

// The end of the Device or VariationIndex table at the position, from the
// anchor's start.
int64_t DeviceEnd(TStream& aStream, int64_t aAt) {
  aStream.SetPosition(aAt);
  const uint16_t startSize = ReadUInt16BE(aStream);
  const uint16_t endSize = ReadUInt16BE(aStream);
  const uint16_t format = ReadUInt16BE(aStream);
  int64_t size = 6;
  // Only formats 1 to 3 carry packed sizes after the 6-byte header. Sizes 12 to 16 in format 2 are
  // 5 values of 4 bits, 20 bits, which round up to 2 words, so the table takes 6 + 4 = 10 bytes. A
  // VariationIndex table stays at 6.
  if (format >= 1 && format <= 3 && endSize >= startSize) {
    const int64_t bits = int64_t(endSize - startSize + 1) << format;  // 2, 4 or 8 bits a size
    size += 2 * ((bits + 15) / 16);
  }
  aStream.RequireRemaining(size - 6, "device deltas");
  return aAt + size;
}

}  // namespace

// Keeps the furthest byte reached in end while it follows the offsets, since Coverage, anchors and
// device tables may lie in any order and may be shared. Adding up their sizes would count shared
// tables twice.
TCursiveSubTableScan ScanCursiveSubTable(TStream& aStream, int32_t aGlyphCount, bool aVariable) {
  TCursiveSubTableScan scan;
  const int64_t start = aStream.Position();
  if (ReadUInt16BE(aStream) != 1) return scan;
  const uint16_t coverageOffset = ReadUInt16BE(aStream);
  const uint16_t count = ReadUInt16BE(aStream);
  // Checked before the vector is sized, so a count that the stream cannot hold does not first
  // allocate room for its records.
  TLayoutReadBudget::RequireRecords(aStream, count, 4, "EntryExitRecords");
  std::vector<std::pair<uint16_t, uint16_t>> records(count);
  for (auto& record : records) {
    record.first = ReadUInt16BE(aStream);
    record.second = ReadUInt16BE(aStream);
  }
  int64_t end = aStream.Position();
  aStream.SetPosition(start + coverageOffset);
  // The Coverage header is read here only to learn its length; CoverageAt then reads the same
  // table again for the glyphs. Both formats have their item count in the second word, with 2
  // bytes per glyph in format 1 and 6 per range in format 2.
  const uint16_t coverageFormat = ReadUInt16BE(aStream);
  const uint16_t items = ReadUInt16BE(aStream);
  if (coverageFormat != 1 && coverageFormat != 2)
    throw EOTLFTableReaderException(QStringLiteral("Unknown Coverage format"), coverageFormat, start + coverageOffset);
  const int64_t itemSize = coverageFormat == 1 ? 2 : 6;
  aStream.RequireRemaining(itemSize * items, "Coverage");
  end = std::max(end, aStream.Position() + itemSize * items);
  TOpenTypeCoverageTable coverage;
  gsubread::CoverageAt(aStream, start, coverageOffset, coverage);
  if (coverage.Count() != count)
    throw EOTLFTableReaderException(
        QStringLiteral("Expecting coverage table to be the same size as number of EntryExit records"), 1, start);
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t glyph = coverage[i];
    if (glyph >= aGlyphCount)
      throw EOTLFTableReaderException(QStringLiteral("Invalid glyph id %1 in an attachment subtable").arg(glyph));
    // Entry comes before exit, as in the record. A zero offset means that the glyph lacks that
    // anchor and adds no key.
    for (const bool entry : {true, false}) {
      const uint16_t offset = entry ? records[size_t(i)].first : records[size_t(i)].second;
      if (offset == 0) continue;
      const int64_t at = start + offset;
      aStream.SetPosition(at);
      const uint16_t format = ReadUInt16BE(aStream);
      // The records may all name one anchor: each read of it is charged.
      TLayoutReadBudget::Charge(format == 2 ? 8 : format == 3 ? 10 : 6, "Anchor table", at);
      const uint16_t x = ReadUInt16BE(aStream), y = ReadUInt16BE(aStream);
      TCursiveSubTableScan::TAnchorKey key{glyph, entry, {}};
      // The key's length tells the cases apart: 4 bytes for coordinates alone, 6 with a contour
      // point, 10 or 16 with one or two variation indexes. A format 3 anchor whose devices are not
      // kept therefore gets the same key as a format 1 anchor at that place.
      TMemoryStream keyBytes;
      WriteUInt16BE(keyBytes, x);
      WriteUInt16BE(keyBytes, y);
      end = std::max(end, aStream.Position());
      if (format == 2) {
        WriteUInt16BE(keyBytes, ReadUInt16BE(aStream));
        end = std::max(end, aStream.Position());
      } else if (format == 3) {
        // Braces make the two reads happen from left to right, so index 0 is the x device and
        // index 1 the y device.
        const uint16_t devices[2] = {ReadUInt16BE(aStream), ReadUInt16BE(aStream)};
        end = std::max(end, aStream.Position());
        for (int side = 0; side < 2; ++side) {
          const uint16_t device = devices[side];
          if (device == 0) continue;
          TLayoutReadBudget::Charge(6, "Device table", at + device);
          end = std::max(end, DeviceEnd(aStream, at + device));
          // DeviceEnd has moved the stream, so the position is set again before the words are read
          // for the key.
          aStream.SetPosition(at + device);
          const uint16_t outer = ReadUInt16BE(aStream), inner = ReadUInt16BE(aStream);
          if (ReadUInt16BE(aStream) != 0x8000 || !aVariable) continue;  // hinting deltas: not kept
          scan.VariationIndexes = true;
          // Without the side, a variation on x alone and the same one on y alone would give equal
          // keys.
          WriteUInt16BE(keyBytes, uint16_t(side));
          WriteUInt16BE(keyBytes, outer);
          WriteUInt16BE(keyBytes, inner);
        }
      }
      key.Key = keyBytes.Bytes();
      scan.Anchors.push_back(std::move(key));
    }
  }
  scan.Size = end - start;
  return scan;
}

uint8_t TGPOSCursiveLookup::GetInternalLookupType() const { return lookuptype::CursiveAttachment; }

// Adds to the lists and does not clear them. The Coverage index of a glyph is also the index of
// its EntryExitRecord, hence the check that the counts agree.
void TGPOSCursiveLookupSub::LoadFromFontStream(TStream& aStream) {
  const int64_t start = aStream.Position();
  if (ReadUInt16BE(aStream) != 1) return;
  const uint16_t coverageOffset = ReadUInt16BE(aStream);
  const uint16_t count = ReadUInt16BE(aStream);
  TOpenTypeCoverageTable coverage;
  gsubread::CoverageAt(aStream, start, coverageOffset, coverage);
  if (coverage.Count() != count)
    throw EOTLFTableReaderException(
        QStringLiteral("Expecting coverage table to be the same size as number of EntryExit records"), 1, start);
  TLayoutReadBudget::RequireRecords(aStream, count, 4, "EntryExitRecords");
  std::vector<std::pair<uint16_t, uint16_t>> records(count);
  for (auto& record : records) {
    record.first = ReadUInt16BE(aStream);
    record.second = ReadUInt16BE(aStream);
  }
  TAnchorClass* cursive = &fFeatureSet->AnchorClasses().EntryExitClass();
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  for (int32_t i = 0; i < count; ++i) {
    TGlyphCore* glyph = CoveredGlyph(coverage[i]);
    const auto [entry, exit] = records[size_t(i)];
    // The two sides are independent: a glyph with one anchor joins one list, a glyph with both
    // joins both.
    if (entry != 0) {
      aStream.SetPosition(start + entry);
      ReadAnchor(aStream, glyph, cursive, true);
      Mark().Add(classes.ForceByGlyph(glyph));
    }
    if (exit != 0) {
      aStream.SetPosition(start + exit);
      ReadAnchor(aStream, glyph, cursive, false);
      Base().Add(classes.ForceByGlyph(glyph));
    }
  }
}

// Each record holds the entry offset and then the exit offset, in the order of the Coverage
// glyphs.
void TGPOSCursiveLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
  TAbstractGPOSLookupSub::SaveToFontStream(aStream);
  const int64_t start = aStream.Position();
  const std::vector<TGlyphCore*> exits = SortedCursiveGlyphs(Base()), entries = SortedCursiveGlyphs(Mark());
  auto byIndex = [](const TGlyphCore* a, const TGlyphCore* b) { return a->GlyphIndex() < b->GlyphIndex(); };
  std::vector<TGlyphCore*> glyphs;
  // A glyph found on both sides comes out once. With exits 5 and 9 and entries 5 and 7 the glyphs
  // are 5, 7 and 9, and only 5 gets two offsets.
  std::set_union(exits.begin(), exits.end(), entries.begin(), entries.end(), std::back_inserter(glyphs), byIndex);
  if (glyphs.size() > 0xFFFF)
    throw EOTLFTableWriterException(QStringLiteral("Too many glyphs in a cursive attachment subtable"));
  TOpenTypeCoverageTable coverage;
  for (const TGlyphCore* g : glyphs) coverage.Add(uint16_t(g->GlyphIndex()));
  WriteUInt16BE(aStream, 1);
  WriteUInt16BE(aStream,
                uint16_t(aOptimizer->OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16, coverage)));
  WriteUInt16BE(aStream, uint16_t(glyphs.size()));
  TAnchorClass* cursive = &fFeatureSet->AnchorClasses().EntryExitClass();
  // Anchor offsets count from the start of this subtable. The optimizer belongs to the caller, so
  // its earlier base is put back after the loop.
  const int64_t previousBase = aOptimizer->SubOffset();
  aOptimizer->SetSubOffset(start);
  for (TGlyphCore* g : glyphs) {
    // Index 0 is the entry and index 1 the exit, matching the record and the side == 0 argument
    // below. Membership comes from the lists, so an anchor that the glyph has but this subtable
    // does not list is not written.
    const bool listed[2] = {std::binary_search(entries.begin(), entries.end(), g, byIndex),
                            std::binary_search(exits.begin(), exits.end(), g, byIndex)};
    for (int side = 0; side < 2; ++side)
      WriteUInt16BE(aStream, listed[side] ? uint16_t(aOptimizer->OptStoreAnchorEx(
                                                aStream, aStream.Position(), TOffsetFormat::ofuint16, *fFeatureSet, g,
                                                cursive, side == 0, 0, true))
                                          : uint16_t(0));
  }
  aOptimizer->SetSubOffset(previousBase);
}

// Measures again after each split, because this subtable keeps only the first part. The loop ends
// when that part fits or when AutoSplit raises an exception because neither side has two glyphs
// left.
void TGPOSCursiveLookupSub::PrepareForSave() {
  while (!GetEmpty() && WrittenSubTableSize(*this) > kMaxSubTableSize) AutoSplit();
}

void TGPOSCursiveLookupSub::AutoSplit() {
  // Both sides are copied before anything is refilled, since the first part goes into this
  // subtable and clears the very lists they came from.
  const std::vector<TGlyphCore*> entries = SortedCursiveGlyphs(Mark());
  const std::vector<TGlyphCore*> exits = SortedCursiveGlyphs(Base());
  if (entries.size() < 2 && exits.size() < 2)
    throw EOTLFTableWriterException(
        QStringLiteral("Lookup %1: a cursive attachment subtable is too large and cannot be split further")
            .arg(Parent()->GetDisplayName()));
  using TGlyphs = std::vector<TGlyphCore*>;
  // A side with fewer than two glyphs stays whole, even when empty, so the other side can still be
  // split. Five entries and four exits become 2 + 3 and 2 + 2, which gives four subtables.
  auto halves = [](const TGlyphs& aGlyphs) {
    const auto half = aGlyphs.begin() + std::ptrdiff_t(aGlyphs.size() / 2);
    if (aGlyphs.size() < 2) return std::vector<TGlyphs>{aGlyphs};
    return std::vector<TGlyphs>{{aGlyphs.begin(), half}, {half, aGlyphs.end()}};
  };
  // The glyphs stay in single-glyph classes, as the font's subtables read.
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  auto fill = [&](TGlyphClassReferenceList& aList, const TGlyphs& aGlyphs) {
    aList.Clear();
    for (TGlyphCore* g : aGlyphs) aList.Add(classes.ForceByGlyph(g));
  };
  TFeatureSetLookupSubList& subs = Parent()->SubTables();
  // New parts go directly behind this subtable and in order, so they stay ahead of the subtables
  // that followed it.
  int32_t at = subs.IndexOf(this) + 1;
  bool first = true;
  for (const TGlyphs& entryPart : halves(entries))
    for (const TGlyphs& exitPart : halves(exits)) {
      TGPOSCursiveLookupSub* sub = this;
      if (!first) {
        sub = static_cast<TGPOSCursiveLookupSub*>(Parent()->NewSubTable());
        sub->SetName(NextAutoSplitName());
        subs.Insert(at++, sub);
      }
      first = false;
      fill(sub->Mark(), entryPart);
      fill(sub->Base(), exitPart);
    }
}

// Replaces each use of the class by single-glyph classes at the same place. Going from the back
// keeps the smaller indexes valid and does not visit what was just inserted: A, B, A with A
// holding x and y becomes x, y, B, x, y.
void TGPOSCursiveLookupSub::BreakClass(TGlyphClass* aClass) {
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  for (TGlyphClassReferenceList* list : {&Base(), &Mark()})
    for (int32_t i = list->Count() - 1; i >= 0; --i) {
      if ((*list)[i] != aClass) continue;
      list->Delete(i);
      for (int32_t g = 0; g < aClass->GlyphCount(); ++g) list->Insert(i + g, classes.ForceByGlyph(aClass->Glyph(g)));
    }
}

// A subtable does not match itself. Lookup types are compared only when both subtables have a
// parent.
bool TGPOSCursiveLookupSub::Matches(const TAbstractFeatureSetLookupSub* aSubTable) const {
  const auto* other = dynamic_cast<const TGPOSCursiveLookupSub*>(aSubTable);
  if (!other || other == this) return false;
  if (Parent() && other->Parent() && Parent()->GetInternalLookupType() != other->Parent()->GetInternalLookupType())
    return false;
  return Base().List() == other->Base().List() && Mark().List() == other->Mark().List();
}

void TGPOSCursiveLookupSub::DeleteMarkedGlyphs() {
  Base().DeleteMarkedGlyphs();
  Mark().DeleteMarkedGlyphs();
}

// The flag has to agree with the one given to ReadAnchor on loading: false for the exits in
// Base(), true for the entries in Mark().
void TGPOSCursiveLookupSub::ReferenceAnchors() {
  TGlyphAnchors& anchors = fFeatureSet->Anchors();
  TAnchorClass* cursive = &fFeatureSet->AnchorClasses().EntryExitClass();
  for (const TGlyphClass* c : Base())
    for (const TGlyphCore* g : c->Glyphs()) anchors.ReferenceAnchor(g, cursive, false, 0);
  for (const TGlyphClass* c : Mark())
    for (const TGlyphCore* g : c->Glyphs()) anchors.ReferenceAnchor(g, cursive, true, 0);
}

// Appends to what the caller already collected, and a glyph in several entry classes is added more
// than once.
bool TGPOSCursiveLookupSub::StartGlyphs(std::vector<const TGlyphCore*>& aGlyphs) {
  for (const TGlyphClass* entries : Mark())
    if (entries) aGlyphs.insert(aGlyphs.end(), entries->Glyphs().begin(), entries->Glyphs().end());
  return true;
}

// The entry class and entry anchor are tested before the search backwards, so a glyph that cannot
// attach costs no walk over the run. Any missing piece returns false with nothing stored.
bool TGPOSCursiveLookupSub::ApplyAtShaper(TScriptSegment* aScriptSegment, int32_t aIndex) {
  TAbstractFeatureSetLookup* lookup = Parent();
  const uint16_t flags = lookup ? lookup->Flags() : 0;
  const IShaperMarkFilter* filter = lookup ? lookup->MarkFilter() : nullptr;
  TGlyphCore* entryGlyph = aScriptSegment->Items(aIndex)->Glyph();
  const TGlyphClass* entryClass = Mark().FindClassByGlyph(entryGlyph);
  if (!entryClass) return false;
  const TBaseLayer* layer = aScriptSegment->LayerInstance().Layer();
  const TGlyphAnchors& anchors = fFeatureSet->Anchors();
  const auto entries = anchors.InstanceNeededEntry(entryGlyph, layer);
  const TOTGPOSAnchor* entry = entries->ValidAnchor(0);
  if (!entry) return false;
  const int32_t previous = SkipPrevGlyph(aScriptSegment->ShaperGlyphs(), aScriptSegment->ShaperLookup(),
                                         TScriptSegment::ShaperProps(flags, filter), aIndex);
  if (previous < 0) return false;
  TGlyphCore* exitGlyph = aScriptSegment->Items(previous)->Glyph();
  const TGlyphClass* exitClass = Base().FindClassByGlyph(exitGlyph);
  if (!exitClass) return false;
  const auto exits = anchors.InstanceNeededExit(exitGlyph, layer);
  const TOTGPOSAnchor* exit = exits->ValidAnchor(0);
  if (!exit) return false;
  // The earlier glyph with the exit takes the base place and the current glyph the mark place. The
  // last argument passes on whether the lookup has its RightToLeft flag set.
  aScriptSegment->StoreMark(previous, aIndex, exitClass, entryClass, exitGlyph, entryGlyph, 0, exit, entry, true,
                            (flags & lookupflag::RightToLeft) != 0);
  return true;
}

// The break point and index tests cover both paths. The shaper path then takes over completely
// when its lookup is active, so a false from it does not fall back to the search below.
bool TGPOSCursiveLookupSub::ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t) {
  if (aScriptSegment->AtBreakPoint() || !aScriptSegment->ValidIndex(aIndex)) return false;
  if (aScriptSegment->ShaperLookup().Active) return ApplyAtShaper(aScriptSegment, aIndex);
  // The first glyph has nothing before it to attach to.
  if (aIndex == 0) return false;
  TAbstractFeatureSetLookup* lookup = Parent();
  const uint16_t flags = lookup ? lookup->Flags() : 0;
  const IShaperMarkFilter* filter = lookup ? lookup->MarkFilter() : nullptr;
  const int32_t previous =
      aScriptSegment->GetPrecedingBaseGlyph(aIndex, flags, filter, lookuptype::CursiveAttachment);
  if (previous < 0) return false;
  TGlyphCore* exitGlyph = aScriptSegment->Items(previous)->Glyph();
  TGlyphCore* entryGlyph = aScriptSegment->Items(aIndex)->Glyph();
  const TGlyphClass* exitClass = Base().FindClassByGlyph(exitGlyph);
  const TGlyphClass* entryClass = Mark().FindClassByGlyph(entryGlyph);
  if (!exitClass || !entryClass) return false;
  // The anchors at the segment's location: a master's own, or interpolated
  // between the masters.
  const TBaseLayer* layer = aScriptSegment->LayerInstance().Layer();
  const TGlyphAnchors& anchors = fFeatureSet->Anchors();
  const auto exits = anchors.InstanceNeededExit(exitGlyph, layer);
  const auto entries = anchors.InstanceNeededEntry(entryGlyph, layer);
  // Either ValidAnchor may give null here and is passed on as it is, where ApplyAtShaper would
  // have returned false.
  aScriptSegment->StoreMark(previous, aIndex, exitClass, entryClass, exitGlyph, entryGlyph, 0, exits->ValidAnchor(0),
                            entries->ValidAnchor(0), true, (flags & lookupflag::RightToLeft) != 0);
  return true;
}

}  // namespace qm
