/*
 * Reads, stores, edits, splits, writes and applies the GPOS subtables that attach marks to bases,
 * ligatures or other marks. A subtable holds base classes, mark classes and a list of pairs that
 * ties a mark class to an anchor class; the coordinates themselves live in the feature set's
 * TGlyphAnchors, keyed by glyph, anchor class and side. Reading a font fills the lists and the
 * anchors together. Writing first runs PrepareForSave, which splits a subtable that is too large,
 * and then SaveToFontStream, which numbers the mark classes by the order of the pairs. At layout
 * time ApplyAt finds the pair of the current glyph, walks back to a base and stores the attachment
 * in the segment.
 */
#include "layout/otlf.gpos.marktobase.h"

#include "layout/otlf.gpos.cursive.h"
#include "layout/otlf.gpos.marktoligature.h"

#include <algorithm>
#include <cstddef>
#include <map>

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.format.h"
#include "layout/featureset.editserial.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/otlf.autosplit.h"
#include "layout/otlf.common.coverage.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.explorer.h"
#include "layout/otlf.gsub.readhelpers.h"
#include "layout/otlf.lookuptypes.h"
#include "layout/otlf.readbudget.h"
#include "layout/otlf.tableoptimizer.h"
#include "outline/anchorclasses.h"
#include "outline/fontcore.h"
#include "outline/glyphanchors.h"
#include "outline/glyphcore.h"
#include "outline/otlf.common.anchors.h"
#include "shaping/shaping.glyphrun.h"
#include "shaping/shaping.shaper.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"
#include "variations/variations.tuples.h"

namespace qm {

namespace {

// aOffset counts from aStart, the start of the subtable, and not from the stream's current
// position.
void ReadCoverage(TStream& aStream, int64_t aStart, uint16_t aOffset, TOpenTypeCoverageTable& aCoverage) {
  gsubread::CoverageAt(aStream, aStart, aOffset, aCoverage);
}

// The glyphs of the classes, each once, sorted by glyph index. Each index
// is read once, so comparing reads no glyph; a class read from a font is
// mostly in order already.
std::vector<TGlyphCore*> SortedGlyphs(const TGlyphClassReferenceList& aClasses) {
  // The total counts a glyph once per class that holds it, so it is an upper limit for the result
  // and the reserve below is enough.
  size_t count = 0;
  for (const TGlyphClass* c : aClasses) count += size_t(c->GlyphCount());
  std::vector<std::pair<int32_t, TGlyphCore*>> keyed;
  keyed.reserve(count);
  for (const TGlyphClass* c : aClasses)
    for (TGlyphCore* glyph : c->Glyphs()) keyed.emplace_back(glyph->GlyphIndex(), glyph);
  const auto byIndex = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(keyed.begin(), keyed.end(), byIndex)) std::sort(keyed.begin(), keyed.end(), byIndex);
  std::vector<TGlyphCore*> glyphs;
  glyphs.reserve(keyed.size());
  // Comparing with the last glyph kept is enough to drop repeats, because sorting by index has
  // brought the entries of one glyph together. Two classes {5, 9} and {7, 9} give 5, 7, 9.
  for (const auto& [index, glyph] : keyed)
    if (glyphs.empty() || glyphs.back() != glyph) glyphs.push_back(glyph);
  return glyphs;
}

// Stores the coverage through the optimizer and writes the 16-bit offset word it answers. The
// position passed is that of the word itself, so nothing may be written between taking the
// position and writing the word. aGlyphs has to come in ascending glyph order, as SortedGlyphs
// delivers it.
void WriteCoverage(TStream& aStream, TTableOptimizer* aOptimizer, const std::vector<TGlyphCore*>& aGlyphs) {
  TOpenTypeCoverageTable coverage;
  for (const TGlyphCore* g : aGlyphs) coverage.Add(uint16_t(g->GlyphIndex()));
  WriteUInt16BE(aStream,
                uint16_t(aOptimizer->OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16, coverage)));
}

}  // namespace

// Fills two registries: one by the internal lookup type, used for lookups of the feature set, and
// one by the type number of a font's GPOS table. A new attachment lookup needs an entry in both to
// be created from either side.
void RegisterGPOSAttachmentLookups(TOpenTypeFeatureSet& aSet) {
  aSet.RegisterLookupClass(lookuptype::MarkToBase,
                           [](TOpenTypeFeatureSet* aFs) { return new TGPOSMarkToXXXLookup(aFs); });
  aSet.RegisterLookupClass(lookuptype::MarkToMark,
                           [](TOpenTypeFeatureSet* aFs) { return new TGPOSMarkToMarkLookup(aFs); });
  aSet.RegisterLookupClass(lookuptype::MarkToLigature,
                           [](TOpenTypeFeatureSet* aFs) { return new TGPOSMarkToLigatureLookup(aFs); });
  aSet.RegisterLookupClass(lookuptype::CursiveAttachment,
                           [](TOpenTypeFeatureSet* aFs) { return new TGPOSCursiveLookup(aFs); });
  // The lookups of a font's GPOS table, by their OpenType type.
  aSet.RegisterFontLookupClass(true, 3, [](TOpenTypeFeatureSet* aFs) { return new TGPOSCursiveLookup(aFs); });
  aSet.RegisterFontLookupClass(true, 4, [](TOpenTypeFeatureSet* aFs) { return new TGPOSMarkToXXXLookup(aFs); });
  aSet.RegisterFontLookupClass(true, 5, [](TOpenTypeFeatureSet* aFs) { return new TGPOSMarkToLigatureLookup(aFs); });
  aSet.RegisterFontLookupClass(true, 6, [](TOpenTypeFeatureSet* aFs) { return new TGPOSMarkToMarkLookup(aFs); });
}

// ---------------------------------------------------------------------------
// TGPOSXXXLookupSub

TGPOSXXXLookupSub::TGPOSXXXLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent)
    : TAbstractGPOSLookupSub(aFeatureSet, aParent),
      fBases(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)),
      fMarks(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)) {}

TGPOSXXXLookupSub::~TGPOSXXXLookupSub() = default;

// The order base class part, bases, marks is the stream layout and has to match
// SaveToProjectStreamQM14. Derived classes append their own data after it.
void TGPOSXXXLookupSub::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
  TAbstractGPOSLookupSub::LoadFromProjectStreamQM13(aStream, aVersion);
  fBases->LoadFromProjectStream(aStream, aVersion);
  fMarks->LoadFromProjectStream(aStream, aVersion);
}

void TGPOSXXXLookupSub::SaveToProjectStreamQM14(TStream& aStream) {
  TAbstractGPOSLookupSub::SaveToProjectStreamQM14(aStream);
  fBases->SaveToProjectStream(aStream);
  fMarks->SaveToProjectStream(aStream);
}

void TGPOSXXXLookupSub::Clear() {
  fBases->Clear();
  fMarks->Clear();
}

void TGPOSXXXLookupSub::AssignQM14(const TAbstractFeatureSetObject* aSource) {
  TAbstractGPOSLookupSub::AssignQM14(aSource);
  const auto* source = dynamic_cast<const TGPOSXXXLookupSub*>(aSource);
  if (!source) throw EFeatureSetException(QStringLiteral("Invalid class typecast"));
  fBases->AssignQM14(*source->fBases);
  fMarks->AssignQM14(*source->fMarks);
}

// The input of a mark attachment is the mark, so the marks are collected and the bases are not.
// The position argument is ignored, and the result is true even when there are no marks.
bool TGPOSXXXLookupSub::GetInputClass(int32_t, TGlyphClass* aClass) {
  for (const TGlyphClass* mark : *fMarks)
    if (mark) aClass->AddUniqueByClass(mark);
  return true;
}

void TGPOSXXXLookupSub::ReferenceClasses(bool aIncludeSingle) {
  fBases->ReferenceClasses(aIncludeSingle);
  fMarks->ReferenceClasses(aIncludeSingle);
}

void TGPOSXXXLookupSub::RemoveClass(TGlyphClass* aClass) {
  fBases->RemoveAll(aClass);
  fMarks->RemoveAll(aClass);
}

// Bases come before marks here and in LoadFromUndoStream. The streams carry no tag to tell the two
// lists apart, so both methods have to change together.
void TGPOSXXXLookupSub::SaveToUndoStream(TStream& aStream) {
  fBases->SaveToUndoStream(aStream);
  fMarks->SaveToUndoStream(aStream);
}

void TGPOSXXXLookupSub::LoadFromUndoStream(TStream& aStream) {
  fBases->LoadFromUndoStream(aStream);
  fMarks->LoadFromUndoStream(aStream);
}

// Adds a leaf for each base or mark class that holds aGlyph or is aGlyphClass. The bases fill the
// First fields and the marks the Second fields. The two tests are independent, so a class that
// meets both gets two leaves. A group of another type is left untouched.
void TGPOSXXXLookupSub::BuildExplorer(TObjectEx* aGroup, TGlyphCore* aGlyph, TGlyphClass* aGlyphClass) {
  auto* group = dynamic_cast<TOTLFExplorerGroup*>(aGroup);
  if (!group) return;
  const auto add = [&](TGlyphClass* aClass, bool aMarkSide) {
    auto leaf = std::make_unique<TOTLFExplorerGPOSXXX>(group);
    (aMarkSide ? leaf->GlyphClassSecond : leaf->GlyphClassFirst) = aClass;
    (aMarkSide ? leaf->GlyphSecond : leaf->GlyphFirst) = aGlyph;
    group->Items().Add(std::move(leaf));
  };
  for (const bool markSide : {false, true})
    for (TGlyphClass* c : markSide ? *fMarks : *fBases) {
      if (aGlyph && c->HoldsGlyph(aGlyph)) add(c, markSide);
      if (aGlyphClass && c == aGlyphClass) add(c, markSide);
    }
}

// Turns a glyph id from a coverage into a glyph of the font. An id the font does not have ends the
// reading of the subtable with an exception, because skipping it would shift the coverage against
// the records that run parallel to it.
TGlyphCore* TGPOSXXXLookupSub::CoveredGlyph(uint16_t aGlyphId) const {
  TFontCore* font = fFeatureSet->FontContainer();
  if (!font || !font->ValidGlyphId(aGlyphId))
    throw EOTLFTableReaderException(QStringLiteral("Invalid glyph id %1 in an attachment subtable").arg(aGlyphId));
  return font->Items(aGlyphId);
}

void TGPOSXXXLookupSub::ReadAnchor(TStream& aStream, TGlyphCore* aGlyph, TAnchorClass* aAnchorClass, bool aMark) {
  DoReadAnchor(aStream, aGlyph, aAnchorClass, aMark, 0);
}

void TGPOSXXXLookupSub::ReadLigatureAnchor(TStream& aStream, TGlyphCore* aGlyph, TAnchorClass* aAnchorClass,
                                           int32_t aComponentIndex) {
  DoReadAnchor(aStream, aGlyph, aAnchorClass, false, aComponentIndex);
}

// Reads one anchor table at the stream's position and stores it for the glyph, class, side and
// component. The plain coordinates go to the anchor without a master; in a variable font, format 3
// adds one anchor per master that the variation data names. The stream is left wherever the last
// read ended, so callers set the position before each call.
void TGPOSXXXLookupSub::DoReadAnchor(TStream& aStream, TGlyphCore* aGlyph, TAnchorClass* aAnchorClass,
                                     bool aMark, int32_t aComponentIndex) {
  const int64_t start = aStream.Position();
  // Format and coordinates in one read; a short table takes the field reads,
  // which name the field that is cut off.
  uint16_t format;
  int16_t x, y;
  // On a short read the position goes back to the start, so that the field reads fail at the field
  // that is missing instead of after it.
  if (uint8_t head[6]; aStream.Read(head, 6) == 6) {
    format = uint16_t(head[0] << 8 | head[1]);
    x = int16_t(uint16_t(head[2] << 8 | head[3]));
    y = int16_t(uint16_t(head[4] << 8 | head[5]));
  } else {
    aStream.SetPosition(start);
    format = ReadUInt16BE(aStream);
    x = ReadInt16BE(aStream);
    y = ReadInt16BE(aStream);
  }
  // Charged as the cursive reads charge theirs: many records may name one anchor.
  TLayoutReadBudget::Charge(format == 2 ? 8 : format == 3 ? 10 : 6, "Anchor table", start);
  TGlyphAnchors& anchors = fFeatureSet->Anchors();
  TOTGPOSAnchor* anchor = anchors.ForceAnchor(aGlyph, aAnchorClass, aMark, aComponentIndex, nullptr);
  anchor->XCoord = x;
  anchor->YCoord = y;
  // -1 stands for no contour point. It is set for each format first, and format 2 alone replaces
  // it.
  anchor->AnchorPoint = -1;
  switch (format) {
    case 1: return;
    case 2: anchor->AnchorPoint = ReadUInt16BE(aStream); return;
    case 3: break;
    // The coordinates stay as read, since they were stored before the format was looked at. An
    // unknown format costs a warning and not the whole subtable.
    default: LogWarning(QStringLiteral("Unknown anchor table (Format %d) found!"), {int32_t(format)}); return;
  }
  TItemVariationStore* store = fFeatureSet->ItemVariationStore();
  TFontMasters* masters = fFeatureSet->FontMasters();
  // Without variation data the default coordinates above are the complete result, and the two
  // device offsets are not even read.
  if (!fFeatureSet->IsVariable() || !store || !masters) return;
  const uint16_t xDevice = ReadUInt16BE(aStream);
  const uint16_t yDevice = ReadUInt16BE(aStream);
  struct TDevice {
    bool Variation = false;
    uint16_t Outer = 0, Inner = 0;
  };
  // Device offsets count from the start of the anchor table, and 0 means the coordinate has no
  // device. The third word is the format: 0x8000 marks a VariationIndex table, whose first two
  // words are the outer and inner index into the item variation store. Any other format leaves
  // Variation false, so the coordinate keeps its default value.
  auto readDevice = [&](uint16_t aOffset) {
    TDevice device;
    if (aOffset == 0) return device;
    TLayoutReadBudget::Charge(6, "Device table", start + aOffset);
    aStream.SetPosition(start + aOffset);
    device.Outer = ReadUInt16BE(aStream);
    device.Inner = ReadUInt16BE(aStream);
    device.Variation = ReadUInt16BE(aStream) == 0x8000;  // hinting deltas are not applied
    return device;
  };
  // Both offsets were read before this line because readDevice moves the stream.
  const TDevice dx = readDevice(xDevice), dy = readDevice(yDevice);
  std::vector<TVarTuple> tuples;
  // Collects the locations at which x or y varies. When both use the same outer index, a tuple
  // enters twice, and the loop below then computes the same coordinates a second time.
  for (const TDevice* device : {&dx, &dy}) {
    if (!device->Variation) continue;
    TVarTupleRefs refs;
    store->ApplicableTuples(device->Outer, refs);
    for (int32_t t = 0; t < refs.Count(); ++t) {
      TVarTuple tuple;
      tuple.Assign(refs[t]);
      tuples.push_back(tuple);
    }
  }
  // Makes an anchor for the master at each tuple. A coordinate without variation keeps its
  // default: with x 250, y 600, an x delta of -20 and no device for y, the master's anchor is at
  // 230, 600.
  for (TVarTuple& tuple : tuples) {
    const int32_t deltaX = dx.Variation ? store->GetDelta(tuple, dx.Outer, dx.Inner) : 0;
    const int32_t deltaY = dy.Variation ? store->GetDelta(tuple, dy.Outer, dy.Inner) : 0;
    TVarTuple location;
    location.Assign(tuple);
    TFontMaster* master = masters->ForceMaster(location, true);
    TOTGPOSAnchor* varAnchor = anchors.ForceAnchor(aGlyph, aAnchorClass, aMark, aComponentIndex, master);
    varAnchor->XCoord = int16_t(x + deltaX);
    varAnchor->YCoord = int16_t(y + deltaY);
  }
}

// ---------------------------------------------------------------------------
// Pairs

// Every change of a pair's mark class, or of the pairs of a list, moves the
// layout edit serial: the start glyphs a walk keeps for a mark subtable are
// its pairs' mark classes.
void TMarkBaseSetAnchorPair::SetMarkClass(TGlyphClass* aClass) {
  fMarkClass = aClass;
  LayoutEdited(fFeatureSet);
}

// The layout depends on the version: version 2 has an extra Int32 in front, which is skipped. Up
// to version 10 the anchor index is stored one higher, so a stored 0 becomes -1, the entry and
// exit class, and a stored 3 becomes index 2. Later versions store -1 and 2 directly.
void TMarkBaseSetAnchorPair::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
  if (aVersion == 2) ReadInt32(aStream);
  SetMarkClass(fFeatureSet->GlyphClasses().GetItem(ReadInt32(aStream)));
  int32_t anchorIndex = ReadInt32(aStream);
  if (aVersion <= 10) --anchorIndex;
  TAnchorClassList& classes = fFeatureSet->AnchorClasses();
  fAnchorClass = anchorIndex == -1 ? &classes.EntryExitClass() : classes.FindClassByIndex(anchorIndex);
  // An index outside the anchor class list is refused here, so the anchor classes have to be
  // loaded before the pairs.
  if (!fAnchorClass)
    throw EFeatureSetException(QStringLiteral("Anchor class index out of bounds (%1)").arg(anchorIndex));
}

// Writes two Int32 values, 8 bytes, in the layout of versions after 10. LoadFromProjectStream and
// LoadFromUndoStream rely on that size when they check a count against the bytes that remain.
void TMarkBaseSetAnchorPair::SaveToProjectStreamQM14(TStream& aStream) {
  WriteInt32(aStream, fMarkClass ? fMarkClass->Id234() : -1);
  const TAnchorClassList& classes = fFeatureSet->AnchorClasses();
  WriteInt32(aStream, !fAnchorClass || fAnchorClass->IsCursive() ? -1 : classes.IndexOf(fAnchorClass));
}

TMarkBaseSetAnchorPair* TMarkBaseSetAnchorPairList::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)].get();
}

// The list owns the pair. The returned pointer stays good while other pairs are added, because the
// vector moves the unique_ptr and not the pair, and ends when this pair is removed.
TMarkBaseSetAnchorPair* TMarkBaseSetAnchorPairList::Add(TGlyphClass* aMarkClass, TAnchorClass* aAnchorClass) {
  fItems.push_back(std::make_unique<TMarkBaseSetAnchorPair>(fFeatureSet, aMarkClass, aAnchorClass));
  LayoutEdited(fFeatureSet);
  return fItems.back().get();
}

void TMarkBaseSetAnchorPairList::Insert(int32_t aIndex, TGlyphClass* aMarkClass, TAnchorClass* aAnchorClass) {
  // An index equal to Count() is allowed here and appends, while Items and Delete need an existing
  // entry.
  if (aIndex < 0 || aIndex > Count()) RaiseListIndexError(aIndex);
  fItems.insert(fItems.begin() + aIndex, std::make_unique<TMarkBaseSetAnchorPair>(fFeatureSet, aMarkClass, aAnchorClass));
  LayoutEdited(fFeatureSet);
}

void TMarkBaseSetAnchorPairList::Delete(int32_t aIndex) {
  CheckListIndex(aIndex, Count());
  fItems.erase(fItems.begin() + aIndex);
  LayoutEdited(fFeatureSet);
}

void TMarkBaseSetAnchorPairList::Clear() {
  fItems.clear();
  LayoutEdited(fFeatureSet);
}

// Pairs cannot be taken over by pointer, since the source may belong to another feature set. The
// mark class is looked up through this set's glyph classes and the anchor class by its name; the
// cursive class is mapped directly to this set's entry and exit class.
void TMarkBaseSetAnchorPairList::AssignQM14(const TMarkBaseSetAnchorPairList& aSource) {
  Clear();
  TAnchorClassList& classes = fFeatureSet->AnchorClasses();
  for (const auto& pair : aSource.fItems) {
    TGlyphClass* mark = pair->MarkClass() ? fFeatureSet->GlyphClasses().GetClass(pair->MarkClass()) : nullptr;
    TAnchorClass* anchor = nullptr;
    if (pair->AnchorClass())
      anchor = pair->AnchorClass()->IsCursive() ? &classes.EntryExitClass() : classes.FindClass(pair->AnchorClass()->Name());
    Add(mark, anchor);
  }
}

// The first pair whose mark class holds the glyph decides, so a glyph in two mark classes takes
// the anchor class of the earlier pair. Null means that no pair holds the glyph or that the pair
// found has no anchor class.
TAnchorClass* TMarkBaseSetAnchorPairList::AnchorClassByGlyph(const TGlyphCore* aGlyph) const {
  for (const auto& pair : fItems)
    if (pair->MarkClass() && pair->MarkClass()->HoldsGlyph(aGlyph)) return pair->AnchorClass();
  return nullptr;
}

int32_t TMarkBaseSetAnchorPairList::IndexOfMark(const TGlyphClass* aClass) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (fItems[size_t(i)]->MarkClass() == aClass) return i;
  return -1;
}

// Deletes the first pair of the mark class and hands back its anchor class, so that BreakClass and
// AutoClass can give it to the classes that replace the old one. Null comes back when there is no
// such pair and also when the deleted pair had no anchor class.
TAnchorClass* TMarkBaseSetAnchorPairList::RemoveByMark(const TGlyphClass* aClass) {
  const int32_t index = IndexOfMark(aClass);
  if (index < 0) return nullptr;
  TAnchorClass* anchor = fItems[size_t(index)]->AnchorClass();
  Delete(index);
  return anchor;
}

// Takes out each pair of the class at once and moves the edit serial a single time, or not at all
// when nothing matched.
void TMarkBaseSetAnchorPairList::RemoveClass(const TGlyphClass* aClass) {
  if (std::erase_if(fItems, [&](const auto& p) { return p->MarkClass() == aClass; }) > 0) LayoutEdited(fFeatureSet);
}

void TMarkBaseSetAnchorPairList::RemoveAnchorClass(const TAnchorClass* aClass) {
  if (std::erase_if(fItems, [&](const auto& p) { return p->AnchorClass() == aClass; }) > 0) LayoutEdited(fFeatureSet);
}

// Swaps the anchor class in place and keeps the order of the pairs. No LayoutEdited is called
// here: the mark classes, from which the start glyphs come, stay the same.
void TMarkBaseSetAnchorPairList::ReplaceAnchorClass(const TAnchorClass* aOld, TAnchorClass* aNew) {
  for (auto& pair : fItems)
    if (pair->AnchorClass() == aOld) pair->SetAnchorClass(aNew);
}

// Compares position by position, so the same pairs in another order do not match. The order
// matters because it numbers the mark classes of the written subtable.
bool TMarkBaseSetAnchorPairList::Matches(const TMarkBaseSetAnchorPairList& aOther) const {
  if (Count() != aOther.Count()) return false;
  for (int32_t i = 0; i < Count(); ++i)
    if (!fItems[size_t(i)]->Matches(*aOther.fItems[size_t(i)])) return false;
  return true;
}

void TMarkBaseSetAnchorPairList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
  Clear();
  const int32_t count = ReadInt32(aStream);
  if (count < 0) throw EReadError(QStringLiteral("Invalid anchor pair count %1 at %2").arg(count).arg(aStream.Position()));
  // A pair takes at least two Int32 values, so a count of 3 needs 24 bytes. The check comes before
  // the loop, so a damaged count fails before any pair is made.
  aStream.RequireRemaining(int64_t(count) * 8, "anchor pairs");
  for (int32_t i = 0; i < count; ++i) {
    TMarkBaseSetAnchorPair* pair = Add(nullptr, nullptr);
    pair->LoadFromProjectStreamQM13(aStream, aVersion);
  }
}

void TMarkBaseSetAnchorPairList::SaveToProjectStream(TStream& aStream) {
  WriteInt32(aStream, Count());
  for (auto& pair : fItems) pair->SaveToProjectStreamQM14(aStream);
}

// Records the pairs whose mark class is marked for deletion, each with its index in the full list.
// It has to run while those pairs are still in the list. The count is not known beforehand, so a
// zero is written first and overwritten at the end.
void TMarkBaseSetAnchorPairList::SaveToUndoStream(TStream& aStream) {
  const int64_t countAt = aStream.Position();
  WriteInt32(aStream, 0);
  int32_t count = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    TMarkBaseSetAnchorPair* pair = fItems[size_t(i)].get();
    if (!pair->MarkClass() || !pair->MarkClass()->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion)) continue;
    WriteInt32(aStream, i);
    pair->SaveToProjectStreamQM14(aStream);
    ++count;
  }
  const int64_t end = aStream.Position();
  aStream.SetPosition(countAt);
  WriteInt32(aStream, count);
  // Moves back to the end, so that whatever is saved next does not overwrite the records.
  aStream.SetPosition(end);
}

void TMarkBaseSetAnchorPairList::LoadFromUndoStream(TStream& aStream) {
  // The smallest record is 12 bytes: the Int32 position and the 8 bytes of a pair.
  const int32_t count = ReadCheckedCount(aStream, 12, "anchor pair undo record");
  // The records come in ascending position, and each insert restores the place for the next. If
  // pairs 1 and 3 of five were deleted, 0, 2, 4 remain; inserting at 1 gives 0, 1, 2, 4, and
  // inserting at 3 then completes the list. In another order the positions would be wrong.
  for (int32_t i = 0; i < count; ++i) {
    const int32_t position = ReadInt32(aStream);
    if (position < 0 || position > Count())
      throw EFeatureSetException(
          Format(QStringLiteral("Undo/Redo stream error: Anchor Pair index out of bounds (%d)"), {position}));
    auto pair = std::make_unique<TMarkBaseSetAnchorPair>(fFeatureSet, nullptr, nullptr);
    // The pairs of an undo stream have the current two-value layout. Version 12 selects it: no
    // extra leading value and no shifted anchor index.
    pair->LoadFromProjectStreamQM13(aStream, 12);
    fItems.insert(fItems.begin() + position, std::move(pair));
    LayoutEdited(fFeatureSet);
  }
}

// ---------------------------------------------------------------------------
// TGPOSMarkToXXXLookupSub

TGPOSMarkToXXXLookupSub::TGPOSMarkToXXXLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent)
    : TGPOSXXXLookupSub(aFeatureSet, aParent), fPairs(std::make_unique<TMarkBaseSetAnchorPairList>(aFeatureSet)) {}

TGPOSMarkToXXXLookupSub::~TGPOSMarkToXXXLookupSub() = default;

// One subtable class serves three lookup types, so the type comes from the parent lookup. Without
// a parent it counts as mark to base.
uint8_t TGPOSMarkToXXXLookupSub::LookupType() const {
  return Parent() ? Parent()->GetInternalLookupType() : lookuptype::MarkToBase;
}

void TGPOSMarkToXXXLookupSub::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
  TGPOSXXXLookupSub::LoadFromProjectStreamQM13(aStream, aVersion);
  // Streams before version 6 have a counted block of 4-byte entries between the class lists and
  // the pairs. It has to be stepped over for the pairs to be read from the right place. A negative
  // count is refused first, since it would move the stream backwards.
  if (aVersion < 6) {
    const int32_t retired = ReadInt32(aStream);
    if (retired < 0) throw EReadError(QStringLiteral("Invalid count %1 at %2").arg(retired).arg(aStream.Position()));
    aStream.RequireRemaining(int64_t(retired) * 4, "retired block");
    aStream.Seek(int64_t(retired) * 4, TSeekOrigin::soCurrent);
  }
  fPairs->LoadFromProjectStream(aStream, aVersion);
}

void TGPOSMarkToXXXLookupSub::SaveToProjectStreamQM14(TStream& aStream) {
  TGPOSXXXLookupSub::SaveToProjectStreamQM14(aStream);
  fPairs->SaveToProjectStream(aStream);
}

void TGPOSMarkToXXXLookupSub::SaveToUndoStream(TStream& aStream) {
  TGPOSXXXLookupSub::SaveToUndoStream(aStream);
  fPairs->SaveToUndoStream(aStream);
}

void TGPOSMarkToXXXLookupSub::LoadFromUndoStream(TStream& aStream) {
  TGPOSXXXLookupSub::LoadFromUndoStream(aStream);
  fPairs->LoadFromUndoStream(aStream);
}

void TGPOSMarkToXXXLookupSub::Clear() {
  TGPOSXXXLookupSub::Clear();
  fPairs->Clear();
}

void TGPOSMarkToXXXLookupSub::AssignQM14(const TAbstractFeatureSetObject* aSource) {
  TGPOSXXXLookupSub::AssignQM14(aSource);
  // A source that is a TGPOSXXXLookupSub but not a mark subtable passes the base call and leaves
  // fPairs unchanged.
  if (const auto* source = dynamic_cast<const TGPOSMarkToXXXLookupSub*>(aSource)) fPairs->AssignQM14(*source->fPairs);
}

bool TGPOSMarkToXXXLookupSub::Matches(const TAbstractFeatureSetLookupSub* aSubTable) const {
  const auto* other = dynamic_cast<const TGPOSMarkToXXXLookupSub*>(aSubTable);
  return other && Base().Matches(other->Base()) && Mark().Matches(other->Mark()) && fPairs->Matches(*other->fPairs);
}

void TGPOSMarkToXXXLookupSub::RemoveClass(TGlyphClass* aClass) {
  TGPOSXXXLookupSub::RemoveClass(aClass);
  fPairs->RemoveClass(aClass);
}

// Replaces a class by one single-glyph class per member, on the base side and on the mark side. On
// the mark side the pair has to be split as well, since each new mark class needs a pair with the
// old anchor class to attach at all.
void TGPOSMarkToXXXLookupSub::BreakClass(TGlyphClass* aClass) {
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  TGlyphClassReferenceList& bases = Base();
  // Going backwards keeps the indexes still to be visited valid while entries are put in. With X
  // holding p and q, the list A, X, B becomes A, p, q, B.
  for (int32_t i = bases.Count() - 1; i >= 0; --i) {
    if (bases[i] != aClass) continue;
    bases.Delete(i);
    for (int32_t g = 0; g < aClass->GlyphCount(); ++g) bases.Insert(i + g, classes.ForceByGlyph(aClass->Glyph(g)));
  }
  TGlyphClassReferenceList& marks = Mark();
  for (int32_t i = marks.Count() - 1; i >= 0; --i) {
    if (marks[i] != aClass) continue;
    TAnchorClass* anchor = fPairs->RemoveByMark(aClass);
    if (!anchor) return;
    marks.Delete(i);
    std::vector<TGlyphClass*> singles;
    for (int32_t g = 0; g < aClass->GlyphCount(); ++g) {
      singles.push_back(classes.ForceByGlyph(aClass->Glyph(g)));
      marks.Insert(i + g, singles.back());
    }
    // The pairs are appended in reverse member order, so for glyphs p, q, r the mark list reads p,
    // q, r while the pairs end with r, q, p.
    for (auto it = singles.rbegin(); it != singles.rend(); ++it) fPairs->Add(*it, anchor);
  }
}

// Gathers single-glyph classes into larger ones. Classes with more glyphs are left as they are and
// stay in front of the new ones.
void TGPOSMarkToXXXLookupSub::AutoClass() {
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  const bool m2b = LookupType() == lookuptype::MarkToBase;
  // Single-glyph bases become one class, in list order.
  TGlyphClassReferenceList& bases = Base();
  std::vector<TGlyphCore*> collected;
  // Walking from the end makes the deletions harmless but collects the glyphs in reverse, which
  // the rbegin loop below turns round again. The bases a, K, b, c, with K a larger class, become K
  // followed by one class of a, b, c.
  for (int32_t i = bases.Count() - 1; i >= 0; --i)
    if (bases[i]->IsSingleClass()) {
      collected.push_back(bases[i]->Glyph(0));
      bases.Delete(i);
    }
  if (!collected.empty()) {
    auto* c = new TGlyphClass(fFeatureSet, TGlyphClassSource::gcsAuto);
    for (auto it = collected.rbegin(); it != collected.rend(); ++it) c->AddGlyph(*it);
    // A name is made just when ForceByClass answers true; the same pattern is used for the classes
    // read from a font and for the marks below.
    if (classes.ForceByClass(c)) classes.CreateUniqueM2XClassName(c, m2b, true);
    bases.Add(c);
  }
  // Single-glyph marks become one class per anchor class, in the order of
  // the font's anchor class list so the result does not vary.
  TGlyphClassReferenceList& marks = Mark();
  std::map<int32_t, std::pair<TAnchorClass*, std::vector<TGlyphCore*>>> byAnchor;
  for (int32_t i = marks.Count() - 1; i >= 0; --i) {
    TGlyphClass* mark = marks[i];
    if (!mark->IsSingleClass()) continue;
    TAnchorClass* anchor = fPairs->RemoveByMark(mark);
    marks.Delete(i);
    // A single mark without an anchor class has left the list by now and enters no new class.
    if (!anchor) continue;
    auto& entry = byAnchor[anchor->IsCursive() ? -1 : fFeatureSet->AnchorClasses().IndexOf(anchor)];
    entry.first = anchor;
    entry.second.push_back(mark->Glyph(0));
  }
  // The position stays fixed while the map is walked from its last entry to its first, so each new
  // class pushes the earlier ones back and the mark list ends in ascending anchor order. The pairs
  // are appended and so end in descending order: for anchor indexes 0 and 2 the marks get c0, c2
  // and the pairs c2, c0.
  const int32_t position = marks.Count();
  for (auto it = byAnchor.rbegin(); it != byAnchor.rend(); ++it) {
    auto* c = new TGlyphClass(fFeatureSet, TGlyphClassSource::gcsAuto);
    const auto& glyphs = it->second.second;
    for (auto g = glyphs.rbegin(); g != glyphs.rend(); ++g) c->AddGlyph(*g);
    if (classes.ForceByClass(c)) classes.CreateUniqueM2XClassName(c, m2b, false);
    fPairs->Add(c, it->second.first);
    marks.Insert(position, c);
  }
}

// Reads a whole subtable of format 1. The header's offsets count from its start, so all of them
// are read before the stream is moved to the coverages and arrays. The marks are read before the
// bases, and both use the same vector of anchor classes, in which the position is the mark class
// number.
void TGPOSMarkToXXXLookupSub::LoadFromFontStream(TStream& aStream) {
  const int64_t start = aStream.Position();
  const uint16_t format = ReadUInt16BE(aStream);
  if (format != 1)
    throw EOTLFTableReaderException(QStringLiteral("Unsupported Mark To Base format %1").arg(format), format, start);
  const uint16_t markCoverageOffset = ReadUInt16BE(aStream);
  const uint16_t baseCoverageOffset = ReadUInt16BE(aStream);
  const uint16_t markClassCount = ReadUInt16BE(aStream);
  const uint16_t markArrayOffset = ReadUInt16BE(aStream);
  const uint16_t baseArrayOffset = ReadUInt16BE(aStream);
  TOpenTypeCoverageTable markCoverage, baseCoverage;
  ReadCoverage(aStream, start, markCoverageOffset, markCoverage);
  ReadCoverage(aStream, start, baseCoverageOffset, baseCoverage);
  std::vector<TAnchorClass*> anchorClasses;
  // Each mark class of the subtable gets a fresh anchor class, so equal class numbers in two
  // subtables do not end up sharing anchors.
  for (uint16_t k = 0; k < markClassCount; ++k) anchorClasses.push_back(fFeatureSet->AnchorClasses().CreateUniqueClass());
  aStream.SetPosition(start + markArrayOffset);
  ReadMarkArray(aStream, markCoverage, anchorClasses);
  aStream.SetPosition(start + baseArrayOffset);
  ReadBaseArray(aStream, baseCoverage, anchorClasses);
}

void TGPOSMarkToXXXLookupSub::ReadMarkArray(TStream& aStream, const TOpenTypeCoverageTable& aCoverage,
                                            const std::vector<TAnchorClass*>& aAnchorClasses) {
  const int64_t start = aStream.Position();
  const uint16_t markCount = ReadUInt16BE(aStream);
  // Record i belongs to coverage entry i. With unequal counts there would be no telling which
  // glyph a record is for.
  if (markCount != aCoverage.Count())
    throw EOTLFTableReaderException(QStringLiteral("Invalid GPOS table: MarkCount does not match CoverageCount"), -1,
                                    start);
  TLayoutReadBudget::RequireRecords(aStream, markCount, 4, "MarkRecords");
  std::vector<std::pair<uint16_t, uint16_t>> records(markCount);
  // The records are read as a block first, because ReadAnchor below moves the stream away from
  // them.
  for (auto& record : records) {
    record.first = ReadUInt16BE(aStream);
    record.second = ReadUInt16BE(aStream);
  }
  std::vector<std::vector<TGlyphCore*>> members(aAnchorClasses.size());
  // Sorts the glyphs by mark class and reads their anchors. For mark classes 0, 1, 0, the first
  // and third glyph go to members[0] and the second to members[1]. A glyph with a NULL anchor
  // offset still joins its class but gets no anchor here.
  for (int32_t i = 0; i < markCount; ++i) {
    TGlyphCore* glyph = CoveredGlyph(aCoverage[i]);
    const auto [markClass, anchorOffset] = records[size_t(i)];
    if (markClass >= aAnchorClasses.size())
      throw EOTLFTableReaderException(
          QStringLiteral("MarkToBase/MarkToMark Mark class index out of bounds \"%1\"").arg(markClass), -1, start);
    members[markClass].push_back(glyph);
    if (anchorOffset != 0) {
      aStream.SetPosition(start + anchorOffset);
      ReadAnchor(aStream, glyph, aAnchorClasses[markClass], true);
    }
  }
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  const bool m2b = LookupType() == lookuptype::MarkToBase;
  for (size_t k = 0; k < members.size(); ++k) {
    // A class number that no record uses produces neither a mark class nor a pair, though its
    // anchor class has been created.
    if (members[k].empty()) continue;
    TGlyphClass* c;
    // A lone glyph takes its single-glyph class and not a new named one, as the bases do in
    // ReadBaseArray.
    if (members[k].size() == 1) {
      c = classes.ForceByGlyph(members[k][0]);
    } else {
      c = new TGlyphClass(fFeatureSet, TGlyphClassSource::gcsFont);
      for (TGlyphCore* g : members[k]) c->AddGlyph(g);
      if (classes.ForceByClass(c)) classes.CreateUniqueM2XClassName(c, m2b, false);
    }
    Mark().Add(c);
    fPairs->Add(c, aAnchorClasses[k]);
  }
}

void TGPOSMarkToXXXLookupSub::ReadBaseArray(TStream& aStream, const TOpenTypeCoverageTable& aCoverage,
                                            const std::vector<TAnchorClass*>& aAnchorClasses) {
  const int64_t start = aStream.Position();
  const uint16_t baseCount = ReadUInt16BE(aStream);
  if (baseCount != aCoverage.Count())
    throw EOTLFTableReaderException(QStringLiteral("Invalid GPOS table: BaseCount does not match CoverageCount"), -1,
                                    start);
  // The records form a grid with a row per base and a column per mark class. The grid is read row
  // by row, so with 3 classes the offset of base 2 and class 1 is entry 2 * 3 + 1 = 7.
  const size_t classCount = aAnchorClasses.size();
  // The product is taken in 64 bits, and the check comes before the buffers are made, so the size
  // of the allocation is limited by the bytes the stream really has.
  TLayoutReadBudget::RequireRecords(aStream, int64_t(baseCount) * int64_t(classCount), 2, "BaseRecords");
  // The records are there (checked above): one read for all of them.
  std::vector<uint8_t> bytes(size_t(baseCount) * classCount * 2);
  aStream.ReadBuffer(bytes.data(), int64_t(bytes.size()));
  std::vector<uint16_t> offsets(size_t(baseCount) * classCount);
  for (size_t i = 0; i < offsets.size(); ++i) offsets[i] = uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  std::vector<TGlyphCore*> glyphs;
  for (int32_t i = 0; i < baseCount; ++i) glyphs.push_back(CoveredGlyph(aCoverage[i]));
  // The bases of a subtable become one class together, unlike the marks, because each base can
  // have an anchor for each mark class and needs no grouping.
  if (glyphs.size() == 1) {
    Base().Add(classes.ForceByGlyph(glyphs[0]));
  } else if (!glyphs.empty()) {
    auto* c = new TGlyphClass(fFeatureSet, TGlyphClassSource::gcsFont);
    for (TGlyphCore* g : glyphs) c->AddGlyph(g);
    if (classes.ForceByClass(c)) classes.CreateUniqueM2XClassName(c, LookupType() == lookuptype::MarkToBase, true);
    Base().Add(c);
  }
  for (size_t i = 0; i < glyphs.size(); ++i)
    for (size_t j = 0; j < classCount; ++j) {
      const uint16_t offset = offsets[i * classCount + j];
      if (offset == 0) continue;  // a NULL anchor: the base has none
      aStream.SetPosition(start + offset);
      ReadAnchor(aStream, glyphs[i], aAnchorClasses[j], false);
    }
}

// Writes format 1. The pairs decide the mark class numbers: the MarkArray and the columns of the
// BaseArray both go by the anchorClasses vector built here, so the two have to be given the same
// vector in the same order. The coverages, the MarkArray and the anchors go through the optimizer,
// while the BaseArray is written in place.
void TGPOSMarkToXXXLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
  TAbstractGPOSLookupSub::SaveToFontStream(aStream);
  const int64_t start = aStream.Position();
  // The coverages and the arrays are built from the same sorted vectors, which is what keeps
  // record i in step with coverage entry i.
  const std::vector<TGlyphCore*> marks = SortedGlyphs(Mark());
  const std::vector<TGlyphCore*> bases = SortedGlyphs(Base());
  if (marks.size() > 0xFFFF || bases.size() > 0xFFFF)
    throw EOTLFTableWriterException(QStringLiteral("Too many glyphs in a mark attachment subtable"));
  WriteUInt16BE(aStream, 1);
  WriteCoverage(aStream, aOptimizer, marks);
  WriteCoverage(aStream, aOptimizer, bases);
  // The subtable's mark classes: the pairs' anchor classes in order of first use.
  std::vector<TAnchorClass*> anchorClasses;
  for (const auto& pair : *fPairs)
    if (pair->AnchorClass() &&
        std::find(anchorClasses.begin(), anchorClasses.end(), pair->AnchorClass()) == anchorClasses.end())
      anchorClasses.push_back(pair->AnchorClass());
  if (anchorClasses.size() > 0xFFFF)
    throw EOTLFTableWriterException(QStringLiteral("Too many mark classes in a mark attachment subtable"));
  WriteUInt16BE(aStream, uint16_t(anchorClasses.size()));

  WriteUInt16BE(aStream, uint16_t(aOptimizer->OptStoreMarkArray(aStream, aStream.Position(), TOffsetFormat::ofuint16,
                                                                *fFeatureSet, *fPairs, marks, anchorClasses)));
  // The BaseArray follows the header directly.
  WriteUInt16BE(aStream, uint16_t(aStream.Position() - start + 2));
  // The header is six 16-bit words, so the BaseArray starts 12 bytes after start, which is the
  // offset just written.
  WriteBaseArray(aStream, bases, anchorClasses, aOptimizer);
}

namespace {

// No anchor of the set varies, so each is written in format 1 or 2: the
// condition under which TTableOptimizer::AnchorSetSize answers -1, turned
// round.
bool AnchorsFixed(const TOpenTypeFeatureSet& aFeatureSet) {
  return !aFeatureSet.ItemVariationStore() || !aFeatureSet.IsVariable();
}

}  // namespace

// Makes this subtable small enough before it is written. AutoSplit moves a part of the contents to
// a new subtable behind this one, and the loop measures this one again until it fits. The new part
// is not measured here. When nothing is left to split, AutoSplit throws and the loop ends that
// way.
void TGPOSMarkToXXXLookupSub::PrepareForSave() {
  // The bound spares the full write of every subtable well within the limit.
  while (!GetEmpty() && WrittenSizeBound() > kMaxSubTableSize && WrittenSubTableSize(*this) > kMaxSubTableSize)
    AutoSplit();
}

// An upper estimate of the written size without writing anything. INT64_MAX means that no estimate
// can be given, and PrepareForSave then goes on to the full measurement, so a doubtful case has to
// answer INT64_MAX and not a low number.
int64_t TGPOSMarkToXXXLookupSub::WrittenSizeBound() const {
  const std::vector<TGlyphCore*> marks = SortedGlyphs(Mark());
  const std::vector<TGlyphCore*> bases = SortedGlyphs(Base());
  if (marks.size() > 0xFFFF || bases.size() > 0xFFFF) return INT64_MAX;
  // A coverage takes its glyph ids strictly ascending.
  for (const auto* glyphs : {&marks, &bases})
    for (size_t i = 1; i < glyphs->size(); ++i)
      if ((*glyphs)[i]->GlyphIndex() <= (*glyphs)[i - 1]->GlyphIndex()) return INT64_MAX;
  std::vector<TAnchorClass*> anchorClasses;
  for (const auto& pair : *fPairs)
    if (pair->AnchorClass() &&
        std::find(anchorClasses.begin(), anchorClasses.end(), pair->AnchorClass()) == anchorClasses.end())
      anchorClasses.push_back(pair->AnchorClass());
  if (anchorClasses.size() > 0xFFFF) return INT64_MAX;
  // The header and the two coverages.
  int64_t size = 12 + 4 + 2 * int64_t(marks.size()) + 4 + 2 * int64_t(bases.size());
  // The MarkArray: a record and an anchor per mark. Without an item
  // variation store no anchor varies and none takes more than 8 bytes:
  // where that measure fits, no anchor is looked up.
  size += 2 + 4 * int64_t(marks.size());
  // 8 bytes is the size of a format 2 anchor, the larger of the two fixed formats. With 10 marks
  // and 100 bases, size is 12 + 24 + 204 + 42 = 282 here, and the mark anchors add at most 80.
  const bool coarse = AnchorsFixed(*fFeatureSet) && size + 8 * int64_t(marks.size()) <= kMaxSubTableSize;
  for (const TGlyphCore* mark : marks) {
    const TAnchorClass* anchorClass = fPairs->AnchorClassByGlyph(mark);
    // A mark that no pair gives an anchor class to cannot be measured, so the full write has to
    // decide.
    if (!anchorClass) return INT64_MAX;
    const int64_t anchor = coarse ? 8 : TTableOptimizer::AnchorSize(*fFeatureSet, mark, anchorClass, true, 0, false);
    if (anchor < 0) return INT64_MAX;
    size += anchor;
  }
  const int64_t baseArray = BaseArraySizeBound(bases, anchorClasses);
  // Adding to INT64_MAX would overflow, so that answer is passed on unchanged.
  return baseArray == INT64_MAX ? INT64_MAX : size + baseArray;
}

// The size of the BaseArray with its anchors: 2 bytes for the count, 2 per base and class for the
// offset, and the anchors themselves. It tries the cheap estimate first, then counts the anchors
// that exist, and measures each base and class one by one when anchors may vary or there are more
// than 64 classes.
int64_t TGPOSMarkToXXXLookupSub::BaseArraySizeBound(const std::vector<TGlyphCore*>& aBases,
                                                    const std::vector<TAnchorClass*>& aAnchorClasses) const {
  const int64_t cells = int64_t(aBases.size()) * int64_t(aAnchorClasses.size());
  const int64_t size = 2 + 2 * cells;
  // The limit of 64 comes from counted below, which keeps one bit per class in a 64-bit word.
  if (AnchorsFixed(*fFeatureSet) && aAnchorClasses.size() <= 64) {
    // No anchor varies, so none takes more than 8 bytes. What fits beside
    // the most the rest of the subtable takes in WrittenSizeBound (header,
    // coverages, mark records and their anchors) needs no anchor looked up.
    int64_t markGlyphs = 0;
    for (const TGlyphClass* c : Mark())
      if (c) markGlyphs += c->GlyphCount();
    // 22 is the header, the two coverage heads and the mark count (12 + 4 + 4 + 2), and 14 per
    // mark is its coverage entry, record and anchor (2 + 4 + 8). For 10 marks, 100 bases and 2
    // classes this takes 362 bytes away; the BaseArray needs at most 402 + 1600 = 2002, so 2364 in
    // total is compared with the limit.
    const int64_t room = kMaxSubTableSize - (22 + 14 * markGlyphs + 2 * int64_t(aBases.size()));
    if (size + 8 * cells <= room) return size + 8 * cells;
    // Else each base's sets walked once, where a look-up per class would
    // walk them for every class: the first base set of a class is the one
    // written, a class without one a NULL offset (the classes are
    // distinct).
    int64_t total = size;
    for (const TGlyphCore* base : aBases) {
      TVarAnchorSetList* sets = nullptr;
      // A base without anchor sets adds nothing, since its NULL offsets are already part of size.
      if (!fFeatureSet->Anchors().FindByGlyph(base, sets) || !sets) continue;
      uint64_t counted = 0;
      for (const auto& set : *sets) {
        if (set->Mark) continue;
        const auto at = std::find(aAnchorClasses.begin(), aAnchorClasses.end(), set->AnchorClass);
        if (at == aAnchorClasses.end()) continue;
        // The bit stands for the class's column: the class at index 5 uses bit 5. A second set of
        // the same class finds its bit set and is not counted again.
        const uint64_t bit = uint64_t(1) << (at - aAnchorClasses.begin());
        if (counted & bit) continue;
        counted |= bit;
        total += TTableOptimizer::AnchorSetSize(*fFeatureSet, set.get(), 0, true);
      }
    }
    return total;
  }
  int64_t exact = size;
  for (const TGlyphCore* base : aBases) {
    // The base's sets looked up once for all classes.
    TVarAnchorSetList* sets = nullptr;
    // The result is not needed, because sets stays null for a base without anchors and the loop
    // below handles that.
    fFeatureSet->Anchors().FindByGlyph(base, sets);
    for (const TAnchorClass* anchorClass : aAnchorClasses) {
      const int64_t anchor = TTableOptimizer::AnchorSetSize(
          *fFeatureSet, sets ? sets->FindAnchorSet(anchorClass, false) : nullptr, 0, true);
      if (anchor < 0) return INT64_MAX;
      exact += anchor;
    }
  }
  return exact;
}

// Halves the subtable: this one keeps the lower half and a new subtable directly behind it takes
// the upper. The side that is not split is repeated in both, so each base still meets each mark in
// one of the two. A parent lookup is required, as the new subtable is made and placed through it.
void TGPOSMarkToXXXLookupSub::AutoSplit() {
  const std::vector<TGlyphCore*> bases = SortedGlyphs(Base());
  std::vector<TGlyphCore*> marks;
  std::vector<TAnchorClass*> markAnchors;  // each mark's class, as it is written
  // A mark that no pair gives an anchor class to is left out of the lists used for splitting by
  // marks.
  for (TGlyphCore* mark : SortedGlyphs(Mark()))
    if (TAnchorClass* anchorClass = fPairs->AnchorClassByGlyph(mark)) {
      marks.push_back(mark);
      markAnchors.push_back(anchorClass);
    }
  std::vector<TAnchorClass*> anchorClasses;
  for (const auto& pair : *fPairs)
    if (pair->AnchorClass() &&
        std::find(anchorClasses.begin(), anchorClasses.end(), pair->AnchorClass()) == anchorClasses.end())
      anchorClasses.push_back(pair->AnchorClass());
  // A base takes an offset and an anchor per class, a mark a record and an
  // anchor: split the side that takes more room.
  const int64_t baseBytes = int64_t(bases.size()) * int64_t(anchorClasses.size()) * 8;
  // The 8 and 10 count a 6-byte anchor with its offset or record. With 400 bases, 3 classes and
  // 500 marks the bases take 9600 bytes and the marks 5000, so the bases are split.
  const int64_t markBytes = int64_t(marks.size()) * 10;
  // Splitting the bases needs at least two of them. With fewer than two marks it is chosen
  // whatever the sizes, since the mark side has nothing to divide.
  const bool byBase = bases.size() > 1 && (baseBytes >= markBytes || marks.size() < 2);
  // The exception comes before the new subtable is made, so a failed split leaves the lookup as it
  // was.
  if (!byBase && marks.size() < 2)
    throw EOTLFTableWriterException(
        QStringLiteral("Lookup %1: a mark attachment subtable is too large and cannot be split further")
            .arg(Parent()->GetDisplayName()));
  const bool m2b = LookupType() == lookuptype::MarkToBase;
  auto* part = static_cast<TGPOSMarkToXXXLookupSub*>(Parent()->NewSubTable());
  part->SetName(NextAutoSplitName());
  TFeatureSetLookupSubList& subs = Parent()->SubTables();
  subs.Insert(subs.IndexOf(this) + 1, part);
  if (byBase) {
    // The bases vector is a copy taken at the start, so clearing the list does not lose the
    // glyphs. Of 5 bases, 2 stay and 3 move.
    const auto half = bases.begin() + std::ptrdiff_t(bases.size() / 2);
    Base().Clear();
    Base().Add(SplitSideClass(*fFeatureSet, {bases.begin(), half}, m2b, true));
    part->Base().Add(SplitSideClass(*fFeatureSet, {half, bases.end()}, m2b, true));
    // The marks and pairs go over in full and in the same order, so the two parts number their
    // mark classes alike.
    for (TGlyphClass* c : Mark()) part->Mark().Add(c);
    for (const auto& pair : *fPairs) part->Pairs().Add(pair->MarkClass(), pair->AnchorClass());
    return;
  }
  // By mark classes while there are two, else by the marks of the one class;
  // each side keeps one mark class per anchor class, in the order of use.
  const bool byClass = anchorClasses.size() > 1;
  // Rounds down, so the new part gets the larger share of an odd number: with 5 anchor classes,
  // the first 2 stay and 3 move.
  const size_t classHalf = anchorClasses.size() / 2, markHalf = marks.size() / 2;
  // Tells whether a mark belongs to the new part. By class, marks that share an anchor class stay
  // together; with a single class the position in glyph order decides.
  auto upper = [&](size_t aMark) {
    if (!byClass) return aMark >= markHalf;
    return size_t(std::find(anchorClasses.begin(), anchorClasses.end(), markAnchors[aMark]) - anchorClasses.begin()) >=
           classHalf;
  };
  // Clearing is possible now because marks, markAnchors and anchorClasses hold what the loop below
  // needs to fill both sides anew.
  Mark().Clear();
  fPairs->Clear();
  for (TGPOSMarkToXXXLookupSub* side : {this, part}) {
    const bool high = side == part;
    for (TAnchorClass* anchorClass : anchorClasses) {
      std::vector<TGlyphCore*> members;
      for (size_t i = 0; i < marks.size(); ++i)
        if (markAnchors[i] == anchorClass && upper(i) == high) members.push_back(marks[i]);
      // A class whose marks lie on the other side gets no empty mark class and no pair here.
      if (members.empty()) continue;
      TGlyphClass* c = SplitSideClass(*fFeatureSet, members, m2b, false);
      side->Mark().Add(c);
      side->Pairs().Add(c, anchorClass);
    }
  }
  for (TGlyphClass* c : Base()) part->Base().Add(c);
}

void TGPOSMarkToXXXLookupSub::WriteBaseArray(TStream& aStream, const std::vector<TGlyphCore*>& aBases,
                                             const std::vector<TAnchorClass*>& aAnchorClasses,
                                             TTableOptimizer* aOptimizer) {
  // Anchor offsets count from the start of the BaseArray and not from the subtable. The
  // optimizer's base is moved there for this method and put back at the end, so that offsets
  // stored afterwards use the caller's base again.
  const int64_t previousBase = aOptimizer->SubOffset();
  aOptimizer->SetSubOffset(aStream.Position());
  WriteUInt16BE(aStream, uint16_t(aBases.size()));
  // The anchor offsets in one buffer: storing an anchor writes nothing.
  QByteArray offsets(qsizetype(2 * aBases.size() * aAnchorClasses.size()), Qt::Uninitialized);
  auto* out = reinterpret_cast<uint8_t*>(offsets.data());
  // The stream position each offset word will have once the buffer is written. The stream itself
  // does not move in the loop, so field is advanced by hand. For a BaseArray at 100 with 3
  // classes, the first word is at 102 and the first word of the second base at 108.
  int64_t field = aStream.Position();
  for (TGlyphCore* base : aBases) {
    // The base's sets looked up once for all classes.
    TVarAnchorSetList* sets = nullptr;
    fFeatureSet->Anchors().FindByGlyph(base, sets);
    for (TAnchorClass* anchorClass : aAnchorClasses) {
      const auto word = uint16_t(aOptimizer->OptStoreAnchorSet(aStream, field, TOffsetFormat::ofuint16, *fFeatureSet,
                                                               sets ? sets->FindAnchorSet(anchorClass, false) : nullptr,
                                                               0, true));
      *out++ = uint8_t(word >> 8);
      *out++ = uint8_t(word & 0xFF);
      field += 2;
    }
  }
  // The buffer has to land exactly where field began, which holds because nothing else is written
  // to the stream since the count.
  aStream.WriteBuffer(offsets.constData(), offsets.size());
  aOptimizer->SetSubOffset(previousBase);
}

namespace {

// Whether a glyph of the segment is in one of the subtable's base classes.
class TMarkBaseCoverageTest : public IShaperMatchTest {
 public:
  // Keeps a reference to the base list, so the test may not outlive the subtable. ApplyAtShaper
  // uses it as a local variable for one search.
  TMarkBaseCoverageTest(TScriptSegment* aScriptSegment, const TGlyphClassReferenceList& aBases)
      : fScriptSegment(aScriptSegment), fBases(aBases) {}
  bool Matches(int32_t aIndex, int32_t) override {
    return fScriptSegment->ValidIndex(aIndex) && fBases.ContainsGlyph(fScriptSegment->Items(aIndex)->Glyph());
  }

 private:
  TScriptSegment* fScriptSegment;
  const TGlyphClassReferenceList& fBases;
};

}  // namespace

// The attachment when the segment runs in shaper mode: the base is searched with the shaper's own
// skipping rules. The steps are the pair of the mark, the glyph to attach to, its class, the
// component and the two anchors. Each missing piece returns false before anything is stored in the
// segment.
bool TGPOSMarkToXXXLookupSub::ApplyAtShaper(TScriptSegment* aScriptSegment, int32_t aIndex) {
  TAbstractFeatureSetLookup* lookup = Parent();
  const uint16_t flags = lookup ? lookup->Flags() : 0;
  const IShaperMarkFilter* filter = lookup ? lookup->MarkFilter() : nullptr;
  const uint8_t type = LookupType();
  TGlyphCore* mark = aScriptSegment->Items(aIndex)->Glyph();
  const TMarkBaseSetAnchorPair* pair = nullptr;
  for (const auto& p : *fPairs)
    if (p->MarkClass() && p->MarkClass()->HoldsGlyph(mark)) {
      pair = p.get();
      break;
    }
  if (!pair) return false;
  IShaperGlyphs& glyphs = aScriptSegment->ShaperGlyphs();
  const TShaperLookupContext& context = aScriptSegment->ShaperLookup();
  int32_t baseIndex = -1;
  if (type == lookuptype::MarkToMark) {
    // The ignore flags are taken off for this search, so that a preceding mark is not passed over
    // because of them.
    const TShaperLookupProps props = TScriptSegment::ShaperProps(flags, filter).WithoutIgnoreFlags();
    baseIndex = SkipPrevGlyph(glyphs, context, props, aIndex);
    if (baseIndex < 0) return false;
    TShaperMatchGlyph previous, current;
    glyphs.GetGlyph(baseIndex, nullptr, previous);
    glyphs.GetGlyph(aIndex, nullptr, current);
    // Mark to mark takes the one glyph found and does not search further back: if that glyph is no
    // mark, or sits on another ligature part, nothing attaches.
    if (previous.GlyphClass != TShaperGlyphClass::sgcMark || !MarksAttachable(current.State, previous.State))
      return false;
  } else {
    TMarkBaseCoverageTest test(aScriptSegment, Base());
    baseIndex = FindPrevBaseGlyph(glyphs, context, aIndex, &test);
    if (baseIndex < 0) return false;
  }
  TGlyphCore* base = aScriptSegment->Items(baseIndex)->Glyph();
  // The mark to mark branch has not looked at the base classes yet, so this is where a preceding
  // mark outside them is turned down.
  TGlyphClass* baseClass = Base().FindClassByGlyph(base);
  if (!baseClass) return false;
  int32_t component = 0;
  if (type == lookuptype::MarkToLigature) {
    TShaperMatchGlyph ligature, current;
    glyphs.GetGlyph(baseIndex, nullptr, ligature);
    glyphs.GetGlyph(aIndex, nullptr, current);
    // The two other lookup types keep component 0, the one their base anchors are read with.
    component = LigatureComponentForMark(ligature.State, current.State, base->LigaCompCountUsed());
  }
  const TBaseLayer* layer = aScriptSegment->LayerInstance().Layer();
  const TGlyphAnchors& anchors = fFeatureSet->Anchors();
  const auto baseAnchors = anchors.InstanceNeededEx(base, pair->AnchorClass(), false, layer);
  const TOTGPOSAnchor* first = baseAnchors->ValidAnchor(component);
  // ValidAnchor answers null when the base has no anchor of this class for the component.
  if (!first) return false;
  const auto markAnchors = anchors.InstanceNeededEx(mark, pair->AnchorClass(), true, layer);
  aScriptSegment->StoreMark(baseIndex, aIndex, baseClass, pair->MarkClass(), base, mark, component, first,
                            markAnchors->ValidAnchor(0), false, false);
  return true;
}

// Lists the glyphs at which this subtable can start, which are the marks and not the bases, since
// ApplyAt is called at the mark. A glyph in several mark classes is listed more than once.
bool TGPOSMarkToXXXLookupSub::StartGlyphs(std::vector<const TGlyphCore*>& aGlyphs) {
  for (const auto& pair : *fPairs)
    if (const TGlyphClass* marks = pair->MarkClass()) aGlyphs.insert(aGlyphs.end(), marks->Glyphs().begin(), marks->Glyphs().end());
  return true;
}

// Tries to attach the glyph at aIndex to an earlier one and answers whether it did. The cheap
// refusals come first: the position, the lookup flags and the mark classes are tested before the
// walk back through the segment.
bool TGPOSMarkToXXXLookupSub::ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t) {
  if (aScriptSegment->AtBreakPoint() || !aScriptSegment->ValidIndex(aIndex)) return false;
  if (aScriptSegment->ShaperLookup().Active) return ApplyAtShaper(aScriptSegment, aIndex);
  TAbstractFeatureSetLookup* lookup = Parent();
  const uint16_t flags = lookup ? lookup->Flags() : 0;
  const IShaperMarkFilter* filter = lookup ? lookup->MarkFilter() : nullptr;
  const uint8_t type = LookupType();
  // The first glyph has nothing before it to attach to.
  if (aIndex == 0 || aScriptSegment->IgnoreGlyph(aIndex, flags, filter)) return false;
  // Only a glyph of a mark class attaches: most glyphs are not, and the walk
  // back to their base is not needed for them.
  TGlyphCore* const current = aScriptSegment->Items(aIndex)->Glyph();
  if (std::none_of(fPairs->begin(), fPairs->end(),
                   [current](const auto& aPair) { return aPair->MarkClass() && aPair->MarkClass()->HoldsGlyph(current); }))
    return false;
  const int32_t baseIndex = aScriptSegment->GetPrecedingBaseGlyph(aIndex, flags, filter, type);
  if (baseIndex < 0) return false;
  const TGlyphPositioning* p = aScriptSegment->Items(baseIndex);
  const TGlyphPositioning* q = aScriptSegment->Items(aIndex);
  // A mark attaches to a mark of the same ligature component only.
  if (type == lookuptype::MarkToMark &&
      !(p->fComponentIndex == q->fComponentIndex &&
        (p->fLigatureIndex == q->fLigatureIndex || (p->fLigatureIndex > 0 && q->fComponentIndex == 0) ||
         (q->fLigatureIndex > 0 && q->fComponentIndex == 0))))
    return false;
  TGlyphCore* base = p->Glyph();
  int32_t component = 0;
  if (type == lookuptype::MarkToLigature) {
    // A mark of the ligature a substitution made goes on its component; any
    // other mark (after a ligature glyph of the text itself) on the last.
    const int32_t count = base->LigaCompCountUsed();
    // For a ligature of 3 components, a mark with the same ligature index and component 1 stays on
    // 1, and a mark with no link to the ligature goes on 2.
    component = p->fLigatureIndex > 0 && q->fLigatureIndex == p->fLigatureIndex ? q->fComponentIndex : count - 1;
    // The two limits keep the index within the components the glyph really has. With a count of 3
    // a component of 5 becomes 2, and with a count of 0 the -1 from above becomes 0.
    if (count > 0) component = std::min(component, count - 1);
    component = std::max(component, 0);
  }
  TGlyphCore* mark = q->Glyph();
  const TBaseLayer* layer = aScriptSegment->LayerInstance().Layer();
  const TGlyphAnchors& anchors = fFeatureSet->Anchors();
  // The first base class and the first pair that hold the two glyphs decide, and the loops end
  // there even if the base has no anchor for that pair.
  for (TGlyphClass* baseClass : Base()) {
    if (!baseClass->HoldsGlyph(base)) continue;
    for (const auto& pair : *fPairs) {
      if (!pair->MarkClass() || !pair->MarkClass()->HoldsGlyph(mark)) continue;
      // The anchors at the segment's location: a master's own, or
      // interpolated between the masters.
      const auto baseAnchors = anchors.InstanceNeededEx(base, pair->AnchorClass(), false, layer);
      const auto markAnchors = anchors.InstanceNeededEx(mark, pair->AnchorClass(), true, layer);
      const TOTGPOSAnchor* first = baseAnchors->ValidAnchor(component);
      aScriptSegment->StoreMark(baseIndex, aIndex, baseClass, pair->MarkClass(), base, mark, component, first,
                                markAnchors->ValidAnchor(0), false, false);
      // A base without the class's anchor attaches nothing.
      return first != nullptr;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Lookups

uint8_t TGPOSMarkToXXXLookup::GetInternalLookupType() const {
  // This choice reaches the subtables through LookupType, where it selects the search for the base
  // and the use of ligature components.
  switch (fMarkType) {
    case TMarkType::mtMarkToBase: return lookuptype::MarkToBase;
    case TMarkType::mtMarkToMark: return lookuptype::MarkToMark;
    case TMarkType::mtMarkToLigature: return lookuptype::MarkToLigature;
  }
  // Reached when fMarkType holds a value that is none of the three cases.
  RaiseError(QStringLiteral("Unknown lookup type"));
}

}  // namespace qm

namespace qm {

// Orders the anchor classes of the pairs by their first use on the bases, taken in glyph order
// and, for ligatures, component by component. If the pairs name top and then bottom, and the first
// base has an anchor for bottom alone, the result starts with bottom. The pairs' order breaks ties
// within one component.
std::vector<TAnchorClass*> TGPOSMarkToXXXLookupSub::AnchorClassesByBases() const {
  std::vector<TAnchorClass*> paired;
  for (const auto& pair : *fPairs)
    if (pair->AnchorClass() && std::find(paired.begin(), paired.end(), pair->AnchorClass()) == paired.end())
      paired.push_back(pair->AnchorClass());
  std::vector<TAnchorClass*> named;
  named.reserve(paired.size());
  const auto use = [&](TAnchorClass* aClass) {
    if (std::find(named.begin(), named.end(), aClass) == named.end()) named.push_back(aClass);
  };
  const TGlyphAnchors& anchors = fFeatureSet->Anchors();
  const bool ligature = LookupType() == lookuptype::MarkToLigature;
  for (const TGlyphCore* base : SortedGlyphs(Base())) {
    // Once each class has its place, the remaining bases cannot change the order.
    if (named.size() == paired.size()) break;
    // Outside mark to ligature lookups just component 0 is looked at. For a ligature the largest
    // count among its anchor sets is used, so that a class with few components does not hide
    // anchors of another.
    int32_t components = 1;
    if (ligature)
      for (const TAnchorClass* anchorClass : paired)
        if (const TVarAnchorSet* set = anchors.FindAnchorSetBase(base, anchorClass))
          components = std::max(components, set->AnchorsLayers().MaxComponents());
    for (int32_t c = 0; c < components; ++c)
      for (TAnchorClass* anchorClass : paired)
        if (const TVarAnchorSet* set = anchors.FindAnchorSetBase(base, anchorClass))
          if (set->AnchorsLayers().ContainsAnchor(c)) use(anchorClass);
  }
  // Classes that no base has an anchor for go to the end, so the result holds each paired class
  // exactly once.
  for (TAnchorClass* anchorClass : paired) use(anchorClass);
  return named;
}

// Brings the pairs, and with them the mark class numbers SaveToFontStream will write, into the
// order found by AnchorClassesByBases.
void TGPOSMarkToXXXLookupSub::OrderPairsByBases() {
  const std::vector<TAnchorClass*> order = AnchorClassesByBases();
  std::vector<std::pair<TGlyphClass*, TAnchorClass*>> pairs;
  for (const auto& pair : *fPairs) pairs.emplace_back(pair->MarkClass(), pair->AnchorClass());
  // Pairs without an anchor class get a rank behind the last class and so sort to the end.
  const auto rank = [&](const TAnchorClass* aClass) {
    return aClass ? std::find(order.begin(), order.end(), aClass) - order.begin() : std::ptrdiff_t(order.size());
  };
  // The stable sort keeps pairs that share an anchor class in their present order.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [&](const auto& a, const auto& b) { return rank(a.second) < rank(b.second); });
  bool same = true;
  for (int32_t i = 0; i < fPairs->Count() && same; ++i)
    same = fPairs->Items(i)->MarkClass() == pairs[size_t(i)].first &&
           fPairs->Items(i)->AnchorClass() == pairs[size_t(i)].second;
  // Leaving here when the order is already right avoids rebuilding the list, which would move the
  // layout edit serial for no change.
  if (same) return;
  // The classes were copied to pairs above, because clearing destroys the pair objects.
  fPairs->Clear();
  for (const auto& [markClass, anchorClass] : pairs) fPairs->Add(markClass, anchorClass);
  // The mark list follows: its classes of pairs in the pairs' order, any
  // other after them as they were.
  const auto place = [&](const TGlyphClass* aClass) {
    const int32_t index = fPairs->IndexOfMark(aClass);
    return index < 0 ? INT32_MAX : index;
  };
  Mark().Sort([&](const TGlyphClass* a, const TGlyphClass* b) { return place(a) < place(b); });
}

// Reports the anchors this subtable uses to the anchor store: for each pair, that of each base
// glyph on the base side and that of each glyph of the pair's mark class on the mark side. It
// names component 0 in both cases. Pairs without an anchor class have nothing to report.
void TGPOSMarkToXXXLookupSub::ReferenceAnchors() {
  TGlyphAnchors& anchors = fFeatureSet->Anchors();
  for (const auto& pair : Pairs()) {
    if (!pair->AnchorClass()) continue;
    for (const TGlyphClass* c : Base())
      for (const TGlyphCore* g : c->Glyphs()) anchors.ReferenceAnchor(g, pair->AnchorClass(), false, 0);
    if (pair->MarkClass())
      for (const TGlyphCore* g : pair->MarkClass()->Glyphs()) anchors.ReferenceAnchor(g, pair->AnchorClass(), true, 0);
  }
}

}  // namespace qm
