// The packer's stores of anchors and carets and of the tables made of them:
// MarkArray, BaseArray, LigatureAttach and the GDEF LigGlyph. In a variable
// font an anchor or caret that varies becomes format 3 with its deltas in
// the feature set's item variation store.
#include <algorithm>
#include <array>
#include <memory>
#include <typeinfo>

#include "fontdata/fontdata.streams.h"
#include "layout/featureset.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.tableoptimizer.h"
#include "outline/glyphanchors.h"
#include "outline/glyphcore.h"
#include "outline/otlf.common.anchors.h"
#include "outline/otlf.gpos.anchors.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.layoutinterpolators.h"

namespace qm {

namespace {

// The anchor at the component of the set's default master, when valid.
const TOTGPOSAnchor* DefaultAnchor(const TVarAnchorSet* aSet, int32_t aComponentIndex) {
  if (!aSet) return nullptr;
  const TVarAnchorLayerPrimary* layer = aSet->AnchorsLayers().DefaultMaster();
  if (!layer || !layer->Anchors().ValidIndex(aComponentIndex)) return nullptr;
  const TOTGPOSAnchor* anchor = layer->Anchors().Item(aComponentIndex);
  return TOTGPOSAnchor::IsValid(anchor) ? anchor : nullptr;
}

// The store and a prepared anchor interpolator of the set, when the font is
// variable and the set has layers to interpolate.
struct TAnchorVariation {
  // Store and Interpolator are set together or both stay empty, which lets Deltas test the
  // interpolator alone before it uses the store.
  TItemVariationStore* Store = nullptr;
  std::unique_ptr<TAnchorLayerInterpolator> Interpolator;

  TAnchorVariation(const TOpenTypeFeatureSet& aFeatureSet, const TVarAnchorSet* aSet) {
    // The set's layer count first: it is at hand, where whether the font
    // varies asks its axes.
    if (!aSet || aSet->AnchorsLayers().Count() < 2 || !aFeatureSet.ItemVariationStore() || !aFeatureSet.IsVariable())
      return;
    Store = aFeatureSet.ItemVariationStore();
    Interpolator = std::make_unique<TAnchorLayerInterpolator>(aFeatureSet.VariationAxes(), aSet->AnchorsLayers());
    // Prepared once here, since NewAnchorTable asks the same object for x and then for y.
    Interpolator->Prepare();
  }
  // An empty index means that the coordinate does not vary. The callers test it with IsNone to
  // choose between a plain table and one with a VariationIndex child. StoreAnchorVar puts the
  // deltas into the feature set's store, so a call may change that store although this method is
  // const.
  TDeltaSetIndex Deltas(int32_t aComponentIndex, bool aX) const {
    if (!Interpolator) return {};
    return Store->StoreAnchorVar(*Interpolator, aComponentIndex, aX);
  }
};

}  // namespace

namespace {

// The bytes of an Anchor table without variations, at most 8.
int AnchorBytesInto(const TOTGPOSAnchor& aAnchor, char (&aOut)[8]) {
  // A point index outside 0 to 65,535 counts as no contour point and gives format 1. For x 300, y
  // -20 and no point the bytes are 00 01 01 2C FF EC, six in all; with point 5 they are 00 02 01
  // 2C FF EC 00 05. The fourth word is computed in both cases but left out by the count in format
  // 1.
  const bool point = aAnchor.AnchorPoint >= 0 && aAnchor.AnchorPoint <= 0xFFFF;
  const uint16_t words[4] = {uint16_t(point ? 2 : 1), uint16_t(aAnchor.XCoord), uint16_t(aAnchor.YCoord),
                             uint16_t(aAnchor.AnchorPoint)};
  const int count = point ? 4 : 3;
  for (int i = 0; i < count; ++i) {
    aOut[2 * i] = char(words[i] >> 8);
    aOut[2 * i + 1] = char(words[i] & 0xFF);
  }
  return 2 * count;
}

}  // namespace

// ---------------------------------------------------------------------------
// Entries

void TTableOptimizerAnchorFmt3::SetVariations(TTableOptimizerBase* aX, TTableOptimizerBase* aY) {
  // The two axes are held by name as well as in fDevices, because the list skips a missing device:
  // with one entry in it, nothing would tell whether that entry belongs to x or to y.
  fVariationX = aX;
  fVariationY = aY;
  fDevices.clear();
  for (TTableOptimizerBase* device : {aX, aY})
    if (device) fDevices.push_back(device);
  // Byte copies are kept for SameEx, so that comparing does not depend on the child pointers,
  // which ForgetChildren clears. An absent device is nullopt and so differs from a device that is
  // present, whatever its bytes.
  fBytesX = aX ? std::optional<QByteArray>(aX->Bytes().toByteArray()) : std::nullopt;
  fBytesY = aY ? std::optional<QByteArray>(aY->Bytes().toByteArray()) : std::nullopt;
}

// Drops the pointers to the devices but leaves fBytesX and fBytesY, so this anchor can still be
// compared with later ones.
void TTableOptimizerAnchorFmt3::ForgetChildren() {
  fVariationX = nullptr;
  fVariationY = nullptr;
  fDevices.clear();
}

// AnchorFormat3 has its x device offset before its y device offset. Both are measured from this
// table's own start, fOffset, and both fields are written even if one axis does not vary.
void TTableOptimizerAnchorFmt3::WriteContent(TStream& aStream) {
  WriteUInt16BE(aStream, 3);
  WriteInt16BE(aStream, fXCoord);
  WriteInt16BE(aStream, fYCoord);
  WriteChildOffset(aStream, fVariationX, fOffset);
  WriteChildOffset(aStream, fVariationY, fOffset);
}

// The exact dynamic type is compared first, which makes the static_cast below valid. Devices are
// compared by content, because two equal anchors may each have been given device children of their
// own.
bool TTableOptimizerAnchorFmt3::SameEx(const TTableOptimizerRecursive& aEntry) const {
  if (typeid(aEntry) != typeid(*this)) return false;
  const auto& other = static_cast<const TTableOptimizerAnchorFmt3&>(aEntry);
  return fXCoord == other.fXCoord && fYCoord == other.fYCoord && fBytesX == other.fBytesX &&
         fBytesY == other.fBytesY;
}

void TTableOptimizerCaretFmt3::WriteContent(TStream& aStream) {
  WriteUInt16BE(aStream, 3);
  WriteInt16BE(aStream, fCoord);
  // A caret has one coordinate and so at most one device; an empty list is passed on as a null
  // child.
  WriteChildOffset(aStream, fDevices.empty() ? nullptr : fDevices.front(), fOffset);
}

bool TTableOptimizerCaretFmt3::SameEx(const TTableOptimizerRecursive& aEntry) const {
  if (typeid(aEntry) != typeid(*this)) return false;
  const auto& other = static_cast<const TTableOptimizerCaretFmt3&>(aEntry);
  return fCoord == other.fCoord && fBytes == other.fBytes;
}

// One offset per reference, in the order in which the OptStore methods pushed them. Null
// references take their turn too, since a reader finds an anchor by its place in the grid: with 3
// anchor classes, glyph 1 and class 2 stand at index 1 * 3 + 2 = 5.
void TTableOptimizerAnchorTable::WriteRefs(TStream& aStream) {
  for (TTableOptimizerBase* child : fBaseRefs) WriteChildOffset(aStream, child, fOffset);
}

void TTableOptimizerMarkArrayTable::WriteContent(TStream& aStream) {
  WriteUInt16BE(aStream, CheckedWordCount(fRecords.size(), "A MarkArray"));
  // fRecords and fBaseRefs run in parallel: OptStoreMarkArray pushes one anchor per record in the
  // same order, and a missing one would make the index below overrun. The class id fits the
  // unsigned word because a negative id has raised there before the table was made.
  for (size_t i = 0; i < fRecords.size(); ++i) {
    WriteUInt16BE(aStream, uint16_t(fRecords[i].AnchorClassId));
    WriteChildOffset(aStream, fBaseRefs[i], fOffset);
  }
}

bool TMarkRecord::operator==(const TMarkRecord& aOther) const {
  if (Glyph != aOther.Glyph || AnchorClassId != aOther.AnchorClassId) return false;
  // The glyphs are equal by now, and the anchor set was looked up by glyph and class, so the same
  // class means the same set and the layers need no comparing.
  if (AnchorClass == aOther.AnchorClass) return true;
  // Different classes with the same id can still give equal bytes, as when two subtables use
  // classes of their own with the same anchors. Two records without a set are equal; one with and
  // one without are not.
  if (!Anchors || !aOther.Anchors) return Anchors == aOther.Anchors;
  return Anchors->AnchorsLayers().SameEx(aOther.Anchors->AnchorsLayers());
}

bool TTableOptimizerMarkArrayTable::SameEx(const TTableOptimizerRecursive& aEntry) const {
  if (typeid(aEntry) != typeid(*this)) return false;
  // Records are compared in order, and their anchors through the layers of all masters rather than
  // through the child tables, which do not exist yet when sharing is tried.
  return fRecords == static_cast<const TTableOptimizerMarkArrayTable&>(aEntry).fRecords;
}

void TTableOptimizerBaseArrayTable::WriteContent(TStream& aStream) {
  WriteUInt16BE(aStream, CheckedWordCount(fGlyphs.size(), "A BaseArray"));
  WriteRefs(aStream);
}

bool TTableOptimizerBaseArrayTable::SameEx(const TTableOptimizerRecursive& aEntry) const {
  if (typeid(aEntry) != typeid(*this)) return false;
  const auto& other = static_cast<const TTableOptimizerBaseArrayTable&>(aEntry);
  // Glyphs and classes are compared by identity and order. Together they determine the whole grid
  // of anchors, so the references, still empty when ShareRecursive runs, are not needed.
  return fGlyphs == other.fGlyphs && fRefAnchors == other.fRefAnchors;
}

void TTableOptimizerLigatureAttach::WriteContent(TStream& aStream) {
  // The cast loses nothing, as OptStoreLigatureAttach has refused counts outside 0 to 65,535.
  WriteUInt16BE(aStream, uint16_t(fComponentCount));
  WriteRefs(aStream);
}

bool TTableOptimizerLigatureAttach::SameEx(const TTableOptimizerRecursive& aEntry) const {
  if (typeid(aEntry) != typeid(*this)) return false;
  const auto& other = static_cast<const TTableOptimizerLigatureAttach&>(aEntry);
  // fInternalList has one place per anchor class, null where the glyph has no anchor of that
  // class. Both lists must match place by place, because the place is the class number in the
  // subtable.
  if (fComponentCount != other.fComponentCount || fInternalList.size() != other.fInternalList.size()) return false;
  for (size_t i = 0; i < fInternalList.size(); ++i) {
    const TVarAnchorSet* a = fInternalList[i];
    const TVarAnchorSet* b = other.fInternalList[i];
    if (!a || !b) {
      // At least one of the two is null here, so unequal pointers mean that one table has anchors
      // for this class and the other has none.
      if (a != b) return false;
    } else if (!a->AnchorsLayers().SameEx(b->AnchorsLayers())) {
      return false;
    }
  }
  return true;
}

void TTableOptimizerLigatureGlyph::WriteContent(TStream& aStream) {
  WriteUInt16BE(aStream, CheckedWordCount(fBaseRefs.size(), "A LigGlyph"));
  WriteRefs(aStream);
}

// Returns indices into the list rather than anchors, because the caller needs the original index
// to find the caret's deltas. Invalid anchors are left out: with x 400, an invalid anchor and x
// 200, the result is 2, 0.
std::vector<int32_t> TTableOptimizerLigatureGlyph::CaretOrder(const TOTGPOSAnchorList& aAnchors) {
  std::vector<int32_t> order;
  bool points = false;
  for (int32_t i = 0; i < aAnchors.Count(); ++i) {
    const TOTGPOSAnchor* anchor = aAnchors.Item(i);
    if (!TOTGPOSAnchor::IsValid(anchor)) continue;
    order.push_back(i);
    // A single caret at a contour point turns sorting off for the whole list, which then stays in
    // its stored order.
    points = points || anchor->AnchorPoint >= 0;
  }
  // A caret at a contour point has no coordinate to sort by.
  if (!points)
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return aAnchors.Item(a)->XCoord < aAnchors.Item(b)->XCoord; });
  // Carets with equal x keep their stored order, since the sort is stable, so the same input gives
  // the same table.
  return order;
}

TTableOptimizerLigatureGlyph::TTableOptimizerLigatureGlyph(TOffsetFormat aOffsetFormat,
                                                           const TVarAnchorSet* aVarAnchorSet)
    : TTableOptimizerAnchorTable(aOffsetFormat) {
  // The key takes in the carets of all layers, not just the default master: two glyphs may agree
  // there and still need different deltas because of another master. The set must not be null. The
  // values are copied into the key, which therefore does not refer to the set later.
  const TVarAnchorLayers& layers = aVarAnchorSet->AnchorsLayers();
  for (int32_t l = 0; l < layers.Count(); ++l) {
    const TVarAnchorLayerPrimary* layer = layers.Items(l);
    TCaretKey key{layer->Master, {}};
    for (int32_t i : CaretOrder(layer->Anchors())) {
      const TOTGPOSAnchor* anchor = layer->Anchors().Item(i);
      // The y coordinate is left out because a caret table has no field for it; sets that differ
      // in y alone can share one table.
      key.Carets.emplace_back(anchor->XCoord, anchor->AnchorPoint);
    }
    fKey.push_back(std::move(key));
  }
}

bool TTableOptimizerLigatureGlyph::SameEx(const TTableOptimizerRecursive& aEntry) const {
  if (typeid(aEntry) != typeid(*this)) return false;
  return fKey == static_cast<const TTableOptimizerLigatureGlyph&>(aEntry).fKey;
}

// ---------------------------------------------------------------------------
// Store operations

TTableOptimizerBase* TTableOptimizer::AdoptChild(std::unique_ptr<TTableOptimizerBase> aEntry) {
  // Context and child flag are set while the entry is still owned here; Keep then takes ownership,
  // and the raw pointer it returns is what the lists and callers use. Recursive entries go into
  // fRecursiveRefs as well as fEntries, since they have children of their own.
  aEntry->fContext = fContext;
  aEntry->fChild = true;
  TTableOptimizerBase* child = fStore->Keep(std::move(aEntry));
  if (child->IsRecursive()) fRecursiveRefs.push_back(static_cast<TTableOptimizerRecursive*>(child));
  fEntries.push_back(child);
  return child;
}

// Turns an entry made as a child into one referred to from the stream at aPosition. NewAnchor
// makes its entries as children for the array tables, and OptStoreAnchorSet uses this to place the
// same kind of entry directly in a subtable.
void TTableOptimizer::PlaceAt(TTableOptimizerBase* aEntry, int64_t aPosition, TOffsetFormat aOffsetFormat) {
  aEntry->fChild = false;
  aEntry->fPosition = aPosition;
  aEntry->fOffsetFormat = aOffsetFormat;
  aEntry->fSubOffset = fSubOffset;
}

TTableOptimizerBase* TTableOptimizer::NewAnchorTable(const TOpenTypeFeatureSet& aFeatureSet,
                                                     const TVarAnchorSet* aSet, const TOTGPOSAnchor& aAnchor,
                                                     int32_t aComponentIndex) {
  const TAnchorVariation variation(aFeatureSet, aSet);
  const TDeltaSetIndex x = variation.Deltas(aComponentIndex, true);
  const TDeltaSetIndex y = variation.Deltas(aComponentIndex, false);
  // Without deltas on either axis the anchor has no children and is stored as plain bytes. One
  // varying axis is enough for format 3, which has no field for a contour point, so such an anchor
  // is written by its coordinates.
  if (x.IsNone() && y.IsNone()) {
    char bytes[8];
    return AddChild(TOffsetFormat::ofuint16, bytes, AnchorBytesInto(aAnchor, bytes));
  }
  auto* anchor = static_cast<TTableOptimizerAnchorFmt3*>(AdoptChild(
      std::make_unique<TTableOptimizerAnchorFmt3>(TOffsetFormat::ofuint16, aAnchor.XCoord, aAnchor.YCoord)));
  TTableOptimizerBase* deviceX =
      x.IsNone() ? nullptr : AddChild(TOffsetFormat::ofuint16, tableoptimizer::VariationIndexBytes(x));
  TTableOptimizerBase* deviceY =
      y.IsNone() ? nullptr : AddChild(TOffsetFormat::ofuint16, tableoptimizer::VariationIndexBytes(y));
  anchor->SetVariations(deviceX, deviceY);
  // Sharing must wait until SetVariations has run, because SameEx compares the device bytes taken
  // there. Before that, two anchors with equal coordinates but different deltas would look the
  // same.
  ShareRecursive(anchor);
  return anchor;
}

TTableOptimizerBase* TTableOptimizer::NewAnchor(const TOpenTypeFeatureSet& aFeatureSet, const TVarAnchorSet* aSet,
                                                int32_t aComponentIndex, bool aAllowNull) {
  const TOTGPOSAnchor* anchor = DefaultAnchor(aSet, aComponentIndex);
  // Base and ligature grids may have a null offset where a glyph lacks an anchor, but a mark
  // record needs an anchor table, so OptStoreMarkArray passes false and gets a default-constructed
  // anchor instead.
  if (!anchor) {
    if (aAllowNull) return nullptr;
    char bytes[8];
    return AddChild(TOffsetFormat::ofuint16, bytes, AnchorBytesInto(TOTGPOSAnchor(), bytes));
  }
  return NewAnchorTable(aFeatureSet, aSet, *anchor, aComponentIndex);
}

int64_t TTableOptimizer::AnchorSize(const TOpenTypeFeatureSet& aFeatureSet, const TGlyphCore* aGlyph,
                                    const TAnchorClass* aAnchorClass, bool aMark, int32_t aComponentIndex,
                                    bool aAllowNull) {
  return AnchorSetSize(aFeatureSet, aFeatureSet.Anchors().FindAnchorSet(aGlyph, aAnchorClass, aMark), aComponentIndex,
                       aAllowNull);
}

int64_t TTableOptimizer::AnchorSetSize(const TOpenTypeFeatureSet& aFeatureSet, const TVarAnchorSet* aSet,
                                       int32_t aComponentIndex, bool aAllowNull) {
  const TOTGPOSAnchor* anchor = DefaultAnchor(aSet, aComponentIndex);
  if (!anchor) return aAllowNull ? 0 : 6;
  // The condition under which TAnchorVariation interpolates.
  if (aSet->AnchorsLayers().Count() >= 2 && aFeatureSet.ItemVariationStore() && aFeatureSet.IsVariable()) return -1;
  return anchor->AnchorPoint >= 0 && anchor->AnchorPoint <= 0xFFFF ? 8 : 6;
}

uint32_t TTableOptimizer::OptStoreAnchorEx(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                           const TOpenTypeFeatureSet& aFeatureSet, const TGlyphCore* aGlyph,
                                           const TAnchorClass* aAnchorClass, bool aMark, int32_t aComponentIndex,
                                           bool aAllowNull) {
  return OptStoreAnchorSet(aStream, aPosition, aOffsetFormat, aFeatureSet,
                           aFeatureSet.Anchors().FindAnchorSet(aGlyph, aAnchorClass, aMark), aComponentIndex,
                           aAllowNull);
}

uint32_t TTableOptimizer::OptStoreAnchorSet(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                            const TOpenTypeFeatureSet& aFeatureSet, const TVarAnchorSet* aSet,
                                            int32_t aComponentIndex, bool aAllowNull) {
  CheckStream(aStream);
  TTableOptimizerBase* entry = NewAnchor(aFeatureSet, aSet, aComponentIndex, aAllowNull);
  // A missing anchor stores no entry, and the returned 0 is the null offset for the caller to
  // write. In the other case the caller gets the placeholder for an offset still to be resolved.
  if (!entry) return 0;
  PlaceAt(entry, aPosition, aOffsetFormat);
  return Placeholder(aOffsetFormat);
}

uint32_t TTableOptimizer::OptStoreMarkArray(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                            const TOpenTypeFeatureSet& aFeatureSet,
                                            const TMarkBaseSetAnchorPairList& aPairs,
                                            const std::vector<TGlyphCore*>& aGlyphs,
                                            const std::vector<TAnchorClass*>& aRefAnchors) {
  CheckedWordCount(aGlyphs.size(), "A MarkArray");
  std::vector<TMarkRecord> records;
  records.reserve(aGlyphs.size());
  for (const TGlyphCore* glyph : aGlyphs) {
    TMarkRecord record;
    record.Glyph = glyph;
    record.AnchorClass = aPairs.AnchorClassByGlyph(glyph);
    const auto at = std::find(aRefAnchors.begin(), aRefAnchors.end(), record.AnchorClass);
    // The class id is the class's position in aRefAnchors: with the classes A and B in that order,
    // a mark of class B gets 1. A glyph without a class, or with one outside the list, gets -1 and
    // raises below, as a mark record cannot do without a class.
    record.AnchorClassId = record.AnchorClass && at != aRefAnchors.end() ? int32_t(at - aRefAnchors.begin()) : -1;
    if (record.AnchorClass) record.Anchors = aFeatureSet.Anchors().FindAnchorSet(glyph, record.AnchorClass, true);
    if (record.AnchorClassId < 0)
      throw EOTLFTableWriterException(
          QStringLiteral("The mark glyph %1 has no anchor class in a mark attachment subtable").arg(glyph->GlyphIndex()));
    records.push_back(record);
  }
  auto* table =
      AddEntry<TTableOptimizerMarkArrayTable>(aStream, aPosition, aOffsetFormat, std::vector<TMarkRecord>(records));
  // Sharing is tried before any anchor is made. The records alone identify the table, so when an
  // equal one exists the method ends here and adds no child entries that nothing would use.
  if (ShareRecursive(table)) return Placeholder(aOffsetFormat);
  for (const TMarkRecord& record : records)
    table->BaseRefs().push_back(NewAnchor(aFeatureSet, record.Anchors, 0, false));
  return Placeholder(aOffsetFormat);
}

uint32_t TTableOptimizer::OptStoreBaseArray(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                            const TOpenTypeFeatureSet& aFeatureSet,
                                            const std::vector<TGlyphCore*>& aGlyphs,
                                            const std::vector<TAnchorClass*>& aRefAnchors) {
  CheckedWordCount(aGlyphs.size(), "A BaseArray");
  auto* table = AddEntry<TTableOptimizerBaseArrayTable>(
      aStream, aPosition, aOffsetFormat, std::vector<const TGlyphCore*>(aGlyphs.begin(), aGlyphs.end()),
      std::vector<const TAnchorClass*>(aRefAnchors.begin(), aRefAnchors.end()));
  if (ShareRecursive(table)) return Placeholder(aOffsetFormat);
  for (const TGlyphCore* glyph : aGlyphs) {
    // Stays null for a glyph without anchors, which still gets a null reference per class below,
    // so that the glyphs after it keep their rows.
    TVarAnchorSetList* sets = nullptr;
    aFeatureSet.Anchors().FindByGlyph(glyph, sets);
    for (const TAnchorClass* anchorClass : aRefAnchors)
      table->BaseRefs().push_back(
          NewAnchor(aFeatureSet, sets ? sets->FindAnchorSet(anchorClass, false) : nullptr, 0, true));
  }
  return Placeholder(aOffsetFormat);
}

uint32_t TTableOptimizer::OptStoreLigatureAttach(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                                 const TOpenTypeFeatureSet& aFeatureSet,
                                                 const TGlyphCore* aGlyph,
                                                 const std::vector<TAnchorClass*>& aAnchorClasses) {
  const TGlyphAnchors& anchors = aFeatureSet.Anchors();
  // Never fewer components than the glyph has anchors for: a glyph not (yet)
  // typed as a ligature would lose them.
  int32_t components = aGlyph->LigaCompCountUsed();
  std::vector<const TVarAnchorSet*> sets;
  for (const TAnchorClass* anchorClass : aAnchorClasses) {
    const TVarAnchorSet* set = anchors.FindAnchorSetBase(aGlyph, anchorClass);
    if (set) components = std::max(components, set->AnchorsLayers().MaxComponents());
    // A null set is pushed too, since the position in this list is the class's column in the
    // table.
    sets.push_back(set);
  }
  if (components < 0 || components > 0xFFFF)
    throw EOTLFTableWriterException(QStringLiteral("Invalid ligature component count %1").arg(components));
  // The product is checked as well as the component count: 300 components with 300 classes pass
  // the check above but would need 90,000 offsets, more than a 16-bit count can express.
  CheckedWordCount(size_t(components) * aAnchorClasses.size(), "A LigatureAttach");
  auto* table = AddEntry<TTableOptimizerLigatureAttach>(aStream, aPosition, aOffsetFormat, components, sets);
  if (ShareRecursive(table)) return Placeholder(aOffsetFormat);
  // Components form the outer loop and classes the inner one, the order a LigatureAttach table is
  // read in. A component beyond those of a set gives a null reference.
  for (int32_t c = 0; c < components; ++c)
    for (const TVarAnchorSet* set : sets) table->BaseRefs().push_back(NewAnchor(aFeatureSet, set, c, true));
  return Placeholder(aOffsetFormat);
}

TTableOptimizerBase* TTableOptimizer::NewCaret(const TOpenTypeFeatureSet& aFeatureSet, const TVarAnchorSet& aSet,
                                               const TOTGPOSAnchor& aAnchor, int32_t aComponentIndex) {
  QByteArray bytes;
  // A contour point goes before variations: the caret becomes format 2, which holds the point
  // index alone, and no deltas are computed for it.
  if (aAnchor.AnchorPoint >= 0 && aAnchor.AnchorPoint <= 0xFFFF) {
    PutBigEndianWord(bytes, 2);
    PutBigEndianWord(bytes, uint16_t(aAnchor.AnchorPoint));
    return AddChild(TOffsetFormat::ofuint16, bytes);
  }
  const TAnchorVariation variation(aFeatureSet, &aSet);
  const TDeltaSetIndex x = variation.Deltas(aComponentIndex, true);
  // Only x is asked for, the one coordinate a caret has. Without deltas the caret is format 1; x
  // 250 gives the bytes 00 01 00 FA.
  if (x.IsNone()) {
    PutBigEndianWord(bytes, 1);
    PutBigEndianWord(bytes, uint16_t(aAnchor.XCoord));
    return AddChild(TOffsetFormat::ofuint16, bytes);
  }
  // The device is made before the caret, whose constructor takes it, so the caret is complete when
  // ShareRecursive compares it.
  TTableOptimizerBase* device = AddChild(TOffsetFormat::ofuint16, tableoptimizer::VariationIndexBytes(x));
  auto* caret = static_cast<TTableOptimizerCaretFmt3*>(
      AdoptChild(std::make_unique<TTableOptimizerCaretFmt3>(TOffsetFormat::ofuint16, aAnchor.XCoord, device)));
  ShareRecursive(caret);
  return caret;
}

uint32_t TTableOptimizer::OptStoreLigatureGlyph(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                                const TOpenTypeFeatureSet& aFeatureSet,
                                                const TVarAnchorSet& aVarAnchorSet) {
  auto* table = AddEntry<TTableOptimizerLigatureGlyph>(aStream, aPosition, aOffsetFormat, &aVarAnchorSet);
  if (ShareRecursive(table)) return Placeholder(aOffsetFormat);
  std::vector<int32_t> carets;
  const TVarAnchorLayerPrimary* layer = aVarAnchorSet.AnchorsLayers().DefaultMaster();
  // Without a default master the list stays empty, which also keeps the loop below from using the
  // null layer; the table is then written with a count of 0.
  if (layer) carets = TTableOptimizerLigatureGlyph::CaretOrder(layer->Anchors());
  CheckedWordCount(carets.size(), "A LigGlyph");
  // The index serves twice, to fetch the anchor and to name the component whose deltas are wanted,
  // so it must be the stored index and not the position after sorting.
  for (int32_t index : carets)
    table->BaseRefs().push_back(NewCaret(aFeatureSet, aVarAnchorSet, *layer->Anchors().Item(index), index));
  return Placeholder(aOffsetFormat);
}

}  // namespace qm
