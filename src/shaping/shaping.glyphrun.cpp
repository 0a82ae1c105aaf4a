#include "shaping/shaping.glyphrun.h"

#include <algorithm>
#include <vector>
#include <atomic>
#include <chrono>
#include <cmath>

#include "fontdata/characterunit.h"
#include "fontdata/fontdata.charactermapedits.h"
#include "fontdata/fontdata.constants.h"
#include "fontdata/fontdata.gposvalue.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/unicodeunit4ic.h"
#include "fontdata/utils.codepointanswers.h"
#include "fontdata/utils.unicode.names.h"
#include "foundation/utils.format.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.direction.h"
#include "geometry/outlinecontours.hittest.h"
#include "outline/glyphedits.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "shaping/shaping.glyphrun.facts.h"
#include "shaping/shaping.indic.h"
#include "shaping/shaping.joiningscripts.h"
#include "shaping/shaping.smartchar.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

bool ArabicDataLoaded() { return ArabicShapingEntries && ArabicShapingEntries->Count() > 0; }

// The glyph's own layer shown at aLayer: at an enabled master (the font's
// default master without a layer) it is shown as it is; nil where only an
// instance of its own can show it.
TGlyphLayerNew* OwnShownLayer(TGlyphCore& aGlyph, const TBaseLayer* aLayer) {
  const TBaseLayer* at = aLayer;
  if (!at && aGlyph.FontContainer()) at = aGlyph.FontContainer()->FontMasters().DefaultMaster();
  return at && at->Enabled() ? aGlyph.Layers().FindByLayer(at) : nullptr;
}

// The metrics follow the glyph shown.
void ShownMetrics(const TGlyphLayerNew* aShown, int32_t& aXPlacementVal, int32_t& aLeftSideBearing,
                  int32_t& aAdvanceWidth) {
  if (!aShown) return;
  const TOutlineMetrics& m = aShown->Metrics();
  aXPlacementVal = -int32_t(std::nearbyint(m.HorizontalOffset()));
  aLeftSideBearing = m.IntValueLSB();
  aAdvanceWidth = m.IntValueAW();
}

}  // namespace

namespace {

inline uint32_t NumberOfGlyph(const TGlyphCore* aGlyph) {
  if (!aGlyph) return 0;
  const int64_t id = aGlyph->StableId();
  // Sets of numbers hold a bit for each number below theirs: past a bound
  // that no document reaches, glyphs share one number, and a set that holds
  // one of them holds them all.
  constexpr int64_t kLargest = int64_t(1) << 24;
  return id > 0 && id < kLargest ? uint32_t(id) : TGlyphNumberSet::kUnnumbered;
}

// One glyph's facts as a pass kept them.
struct TKeptFacts {
  uint64_t Stamp = 0;  // the pass's (TScriptSegment::fFactsStamp), 0 for none
  const TGlyphCore* Glyph = nullptr;
  TGlyphRecordFacts Facts;
};

// Numbers the thread keeps facts for, at most: only documents of very many
// glyphs, or of very many made and removed, number past it, and their
// glyphs beyond it are worked out each time.
constexpr uint32_t kKeptFactsNumbers = uint32_t(1) << 17;

thread_local std::vector<TKeptFacts> tKeptFacts;
thread_local TGlyphRecordFacts tUnkeptFacts;
// Where tKeptFacts holds its entries: plain data a kept entry is read
// through without the first-use check of the vector's thread object.
struct TKeptFactsTable {
  TKeptFacts* Entries = nullptr;
  uint32_t Count = 0;
};
constinit thread_local TKeptFactsTable tKeptFactsTable;

// The facts of aGlyph in aSegment for the pass of aStamp, where no entry
// of the thread holds them yet (or the glyph's number is past the bound).
[[gnu::noinline]] const TGlyphRecordFacts& KeepGlyphFacts(TScriptSegment* aSegment, TGlyphCore* aGlyph,
                                                         uint64_t aStamp) {
  const uint32_t number = NumberOfGlyph(aGlyph);
  if (number >= kKeptFactsNumbers) {
    tUnkeptFacts = TGlyphPositioning::FactsOf(aSegment, aGlyph);
    return tUnkeptFacts;
  }
  std::vector<TKeptFacts>& kept = tKeptFacts;
  if (number >= kept.size()) {
    kept.resize(std::min<size_t>(kKeptFactsNumbers, std::max<size_t>(1024, number + 1 + kept.size() / 2)));
    tKeptFactsTable = TKeptFactsTable{kept.data(), uint32_t(kept.size())};
  }
  TKeptFacts& entry = kept[number];
  entry.Facts = TGlyphPositioning::FactsOf(aSegment, aGlyph);
  entry.Stamp = aStamp;
  entry.Glyph = aGlyph;
  return entry.Facts;
}

// Every pass on every thread takes a stamp of its own, so an entry some
// other pass made never passes for this one's, on whatever thread it runs.
uint64_t NewFactsStamp() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// A pass's stamp: the thread's last one while what the facts are drawn from
// stands, so they last from line to line: the same layer (a master, or none:
// any other may be a run's own) and the same shaping inputs. Else a new one.
uint64_t FactsStampAt(const TBaseLayer* aLayer) {
  struct TKey {
    const TBaseLayer* Layer = nullptr;
    TShapingInputsKey Inputs;
    bool operator==(const TKey&) const = default;
  };
  thread_local TKey tKey;
  thread_local uint64_t tStamp = 0;
  if (aLayer && !aLayer->IsMaster()) return NewFactsStamp();
  const TKey key{aLayer, TShapingInputsKey::Now()};
  if (tStamp == 0 || !(key == tKey)) {
    tKey = key;
    tStamp = NewFactsStamp();
  }
  return tStamp;
}

}  // namespace

uint32_t TScriptSegment::GlyphNumber(const TGlyphCore* aGlyph) { return NumberOfGlyph(aGlyph); }

// The walks' array of a segment's glyphs follows an entry's insertion or
// removal where it is current: moving the entries after it costs less than
// reading their records again.
void TScriptSegment::InsertIntoGlyphs(int32_t aIndex, TGlyphCore* aGlyph) {
  if (aIndex > fGlyphsCurrent) return;
  const uint32_t number = GlyphNumber(aGlyph);
  fGlyphs.insert(fGlyphs.begin() + aIndex, aGlyph);
  fGlyphNumbers.insert(fGlyphNumbers.begin() + aIndex, number);
  ++fGlyphsCurrent;
  fGlyphNumbersHeld.Add(number);
}

void TScriptSegment::DeleteFromGlyphs(int32_t aIndex) {
  if (aIndex >= fGlyphsCurrent) return;
  fGlyphs.erase(fGlyphs.begin() + aIndex);
  fGlyphNumbers.erase(fGlyphNumbers.begin() + aIndex);
  --fGlyphsCurrent;
}

void TScriptSegment::GlyphSetAt(int32_t aIndex, TGlyphCore* aGlyph) {
  if (aIndex >= fGlyphsCurrent) return;
  // The record given the glyph has its number: kept facts made it without
  // a look at the glyph, which need not be in the cache.
  const TGlyphPositioning* record = fItems[size_t(aIndex)].get();
  const uint32_t number = record->fGlyph == aGlyph ? record->fGlyphNumber : GlyphNumber(aGlyph);
  fGlyphs[size_t(aIndex)] = aGlyph;
  fGlyphNumbers[size_t(aIndex)] = number;
  fGlyphNumbersHeld.Add(number);
}

// ---- glyph record

TGlyphPositioning::TGlyphPositioning(TScriptSegment* aScriptSegment, TGlyphCore* aGlyph, TSmartChar* aSmartChar,
                                     int32_t aOriginalCodepoint)
    : TGlyphPositioning(aScriptSegment, aGlyph, aSmartChar, aOriginalCodepoint, UnicodeInfoOf(aOriginalCodepoint)) {}

TGlyphPositioning::TGlyphPositioning(TScriptSegment* aScriptSegment, TGlyphCore* aGlyph,
                                     TSmartChar* aSmartChar, int32_t aOriginalCodepoint,
                                     const TUnicodeMapping* aMapping)
    : TGlyphPositioning(aScriptSegment, aGlyph, aSmartChar, aOriginalCodepoint, aMapping,
                        JoiningTypeOf(aOriginalCodepoint, aMapping)) {}

TGlyphPositioning::TGlyphPositioning(TScriptSegment* aScriptSegment, TGlyphCore* aGlyph,
                                     TSmartChar* aSmartChar, int32_t aOriginalCodepoint,
                                     const TUnicodeMapping* aMapping, TOpenTypeJoiningTypes aJoiningType)
    : fScriptSegment(aScriptSegment),
      fGlyph(aGlyph),
      fSmartChar(aSmartChar),
      fOriginalCodepoint(aOriginalCodepoint),
      fGlyphNumber(NumberOfGlyph(aGlyph)) {
  if (fSmartChar) fSmartChar->SetDestination(this);
  fShaperState = TShaperGlyphState::ForCodePoint(aOriginalCodepoint);
  fUnicodeMapping = aMapping;
  if (fUnicodeMapping) {
    fBidiClass = fUnicodeMapping->BidiClass;
    fOriginalGeneralCategory = fUnicodeMapping->GeneralCategory;
  }
  SetGlyph(fGlyph);
  fOrgOTTypeUsed = fGlyphClass;
  fJoiningType = aJoiningType;
}

TOpenTypeJoiningTypes TGlyphPositioning::JoiningTypeOf(int32_t aCodePoint, const TUnicodeMapping* aMapping) {
  if (!ArabicDataLoaded()) return TOpenTypeJoiningTypes::OTJTUndefined;
  const TOpenTypeJoiningTypes type = aCodePoint >= 0
                                         ? ArabicShapingEntries->GetArabicShapingEntry(uint32_t(aCodePoint))
                                         : TOpenTypeJoiningTypes::OTJTUndefined;
  if (type != TOpenTypeJoiningTypes::OTJTUndefined) return type;
  const TGeneralCategory gc = aMapping ? aMapping->GeneralCategory : TGeneralCategory::gcUnassigned;
  return gc == TGeneralCategory::gcNonspacingMark || gc == TGeneralCategory::gcEnclosingMark ||
                 gc == TGeneralCategory::gcFormat
             ? TOpenTypeJoiningTypes::OTJTTransparent
             : TOpenTypeJoiningTypes::OTJTNonJoining;
}

TGlyphPositioning::TGlyphPositioning(TScriptSegment* aScriptSegment, TGlyphCore* aGlyph,
                                     const TGlyphPositioning* aOrg)
    : fScriptSegment(aScriptSegment),
      fGlyph(aGlyph),
      fSmartChar(aOrg ? aOrg->fSmartChar : nullptr),
      fOriginalCodepoint(aGlyph ? aGlyph->PreferredCodePoint() : -1),
      fGlyphNumber(NumberOfGlyph(aGlyph)) {
  // What the code point would give and aOrg overrides is not worked out.
  fUnicodeMapping = UnicodeInfoOf(fOriginalCodepoint);
  if (aOrg) {
    fShaperState = aOrg->fShaperState;
    fBidiClass = aOrg->fBidiClass;
    fOriginalGeneralCategory = aOrg->fOriginalGeneralCategory;
    fJoiningType = aOrg->fJoiningType;
  } else {
    fShaperState = TShaperGlyphState::ForCodePoint(fOriginalCodepoint);
    if (fUnicodeMapping) {
      fBidiClass = fUnicodeMapping->BidiClass;
      fOriginalGeneralCategory = fUnicodeMapping->GeneralCategory;
    }
    fJoiningType = JoiningTypeOf(fOriginalCodepoint, fUnicodeMapping);
  }
  if (fSmartChar) fSmartChar->SetDestination(this);
  SetGlyph(fGlyph);
  fOrgOTTypeUsed = fGlyphClass;
}

TGlyphPositioning::TGlyphPositioning(TScriptSegment* aScriptSegment, TGlyphCore* aGlyph,
                                     const TGlyphPositioning* aOrg, const TGlyphRecordFacts& aFacts)
    : TGlyphPositioning(aScriptSegment, aGlyph, TakenOverFrom(*aOrg), aFacts) {}

TGlyphPositioning::TGlyphPositioning(TScriptSegment* aScriptSegment, TGlyphCore* aGlyph, const TTakenOver& aOrg,
                                     const TGlyphRecordFacts& aFacts)
    : fScriptSegment(aScriptSegment),
      fGlyph(aGlyph),
      fSmartChar(aOrg.SmartChar),
      fOriginalCodepoint(aFacts.CodePoint),
      fGlyphNumber(aFacts.Number),
      fGlyphClass(aGlyph ? aFacts.OTType : TGlyphOpenTypeType::gotUnassigned),
      fUnicodeMapping(aFacts.Mapping),
      fBidiClass(aOrg.BidiClass),
      fJoiningType(aOrg.JoiningType),
      fOrgOTTypeUsed(aFacts.OTType),
      fOriginalGeneralCategory(aOrg.Category),
      fShaperState(aOrg.ShaperState) {
  if (fSmartChar) fSmartChar->SetDestination(this);
  if (aFacts.NeedsInstance) {
    SetGlyph(fGlyph);
    return;
  }
  fShownLayer = aFacts.ShownLayer;
  fXPlacementVal = aFacts.XPlacementVal;
  fLeftSideBearing = aFacts.LeftSideBearing;
  fAdvanceWidth = aFacts.AdvanceWidth;
}

TGlyphRecordFacts LayerFactsOf(TScriptSegment* aScriptSegment, TGlyphCore* aGlyph) {
  TGlyphRecordFacts facts;
  if (!aGlyph) return facts;
  facts.Number = NumberOfGlyph(aGlyph);
  facts.OTType = aGlyph->OTTypeUsed();
  if (aGlyph->Layers().Count() == 0) return facts;
  facts.ShownLayer = OwnShownLayer(*aGlyph, aScriptSegment ? aScriptSegment->LayerInstance().Layer() : nullptr);
  facts.NeedsInstance = !facts.ShownLayer;
  ShownMetrics(facts.ShownLayer, facts.XPlacementVal, facts.LeftSideBearing, facts.AdvanceWidth);
  return facts;
}

void TakeGlyph(TGlyphPositioning& aRecord, TGlyphCore* aGlyph, const TGlyphRecordFacts& aFacts) {
  aRecord.fGlyph = aGlyph;
  aRecord.fGlyphNumber = aFacts.Number;
  aRecord.fGlyphClass = aGlyph ? aFacts.OTType : TGlyphOpenTypeType::gotUnassigned;
  if (aGlyph) aRecord.fOrgOTTypeUsed = aFacts.OTType;
  if (aFacts.NeedsInstance) {
    aRecord.SetGlyph(aGlyph);
    return;
  }
  aRecord.fShownLayer = aFacts.ShownLayer;
  aRecord.fXPlacementVal = aFacts.XPlacementVal;
  aRecord.fLeftSideBearing = aFacts.LeftSideBearing;
  aRecord.fAdvanceWidth = aFacts.AdvanceWidth;
}

TGlyphRecordFacts TGlyphPositioning::FactsOf(TScriptSegment* aScriptSegment, TGlyphCore* aGlyph) {
  TGlyphRecordFacts facts = LayerFactsOf(aScriptSegment, aGlyph);
  if (!aGlyph) return facts;
  facts.CodePoint = aGlyph->PreferredCodePoint();
  facts.Mapping = UnicodeInfoOf(facts.CodePoint);
  return facts;
}

TGlyphPositioning::TGlyphPositioning() = default;
TGlyphPositioning::~TGlyphPositioning() = default;

void TGlyphPositioning::HoldGlyph(TGlyphCore* aGlyph) {
  fGlyph = aGlyph;
  fGlyphNumber = NumberOfGlyph(aGlyph);
  fGlyphClass = aGlyph ? aGlyph->OTTypeUsed() : TGlyphOpenTypeType::gotUnassigned;
}

void TGlyphPositioning::SetGlyph(TGlyphCore* aGlyph) {
  // Another glyph may join otherwise (the constructors pass the one they hold).
  if (aGlyph != fGlyph && fScriptSegment) fScriptSegment->JoiningChanged();
  fInstanceObject.reset();
  fShownLayer = nullptr;
  HoldGlyph(aGlyph);
  fXPlacementVal = fLeftSideBearing = fAdvanceWidth = 0;
  if (!fGlyph) return;
  TGlyphLayers& layers = fGlyph->Layers();
  if (layers.Count() == 0) return;
  TScriptSegment* segment = fScriptSegment;
  const TBaseLayer* layer = segment ? segment->LayerInstance().Layer() : nullptr;
  fShownLayer = OwnShownLayer(*fGlyph, layer);
  if (!fShownLayer) {
    fInstanceObject = layers.InstanceNeededEx(layer);
    if (fInstanceObject) fShownLayer = &fInstanceObject->Layer();
  }
  ShownMetrics(fShownLayer, fXPlacementVal, fLeftSideBearing, fAdvanceWidth);
}



bool TGlyphPositioning::HasOutlines() const {
  TGlyphLayerNew* layer = Layer();
  return layer && layer->Outline().HasOutlines();
}

const TDoubleRect& TGlyphPositioning::RetrieveBoundingBox() {
  if (fBoundingBoxRetrieved) return fOutlineBoundingBox;
  TDoubleRect bb;
  if (TGlyphLayerNew* layer = Layer()) bb = layer->BoundingBoxByMode(fGlyphDrawMode);
  fOutlineBoundingBox.Left = fLeft + bb.Left * fScale;
  fOutlineBoundingBox.Right = fLeft + bb.Right * fScale;
  fOutlineBoundingBox.Top = fBase - bb.Top * fScale;
  fOutlineBoundingBox.Bottom = fBase - bb.Bottom * fScale;
  fBoundingBoxRetrieved = true;
  return fOutlineBoundingBox;
}

namespace {

// Whether the point lies in the filled area: the closed contours of the
// decomposed outline that contain it, counted by their direction, do not
// cancel out. A counter runs against the contour around it, so a point in
// the hole of an "o" misses.
bool InkAtPos(TBaseGlyphLayer& aLayer, const TCoordinatePoint& aPos) {
  TOutlineContours contours;
  aLayer.Outline().ConvertToSimple(contours);
  int winding = 0;
  for (int i = 0; i < contours.Count(); ++i) {
    const TContour& contour = contours[i];
    if (!contour.Closed() || !PointInContourInternally(contour, aPos, 0)) continue;
    // A contour of no clear direction (a figure eight) counts as ink.
    winding += ContourDirection(contour) == TContourDirection::cdCounterClockwise ? -1 : 1;
  }
  return winding != 0;
}

// The layer as drawn: decorations placed, strokes expanded, masks cut.
bool DrawnInkAtPos(TGlyphLayerNew& aLayer, const TCoordinatePoint& aPos) {
  if (std::unique_ptr<TGlyphLayerTemp> flat = aLayer.BuildFlattenedTemp()) return InkAtPos(*flat, aPos);
  return InkAtPos(aLayer, aPos);
}

// The colour layers, topmost first, each at the layer's location.
bool ColorInkAtPos(TBaseGlyphLayer& aLayer, const TCoordinatePoint& aPos) {
  TGlyphCore* glyph = aLayer.Glyph();
  if (!glyph) return false;
  for (int i = glyph->ColorLayerCount() - 1; i >= 0; --i) {
    TGlyphCore* member = glyph->ColorLayerGlyph(i);
    if (!member) continue;
    std::unique_ptr<TLayerInstance> instance = member->Layers().InstanceNeededEx(aLayer.BaseLayer());
    if (DrawnInkAtPos(instance->Layer(), aPos)) return true;
  }
  return false;
}

}  // namespace

bool TGlyphPositioning::GlyphAtPos(const TPointF& aPos, bool aPrecise) {
  RetrieveBoundingBox();
  if (!InBoundingBox(aPos)) return false;
  if (!aPrecise) return true;
  TGlyphLayerNew* layer = Layer();
  if (!layer || fScale == 0) return false;
  // Into font units relative to the glyph's origin.
  TCoordinatePoint p;
  p.X = aPos.X - fLeft / fScale;
  p.Y = fBase / fScale - aPos.Y;
  const TGlyphDrawMode mode = fGlyph ? fGlyph->ModeNormalized(fGlyphDrawMode) : fGlyphDrawMode;
  switch (mode) {
    case TGlyphDrawMode::gdmColorCOLR:
    case TGlyphDrawMode::gdmColorDev:
      return ColorInkAtPos(*layer, p);
    case TGlyphDrawMode::gdmColorSVG:
    case TGlyphDrawMode::gdmColorSBIX:
      // The picture fills its box.
      return true;
    default:
      return DrawnInkAtPos(*layer, p);
  }
}

namespace {

// The class of the record's glyph, kept with it; asked for every record the
// joining forms and the matcher look at, so the members below ask it here
// and not through one another.
inline TGlyphOpenTypeType CurrentClass(const TGlyphPositioning& aRecord) { return aRecord.fGlyphClass; }

}  // namespace

TGlyphOpenTypeType TGlyphPositioning::OrgOTTypeUsed() const { return CurrentClass(*this); }

QString TGlyphPositioning::GlyphName() const {
  if (IsNewLine()) return QStringLiteral("newline");
  return fGlyph ? fGlyph->Name() : QString();
}

bool TGlyphPositioning::IsSelected() const { return fSmartChar && fSmartChar->InSelection(); }

bool TGlyphPositioning::IsPlaceholder() const {
  return fSmartChar && fSmartChar->CharType() == TCharType::ctPlaceholder;
}

int32_t TGlyphPositioning::LeftSideBearing() const { return ActsAsMark() ? 0 : fLeftSideBearing; }

int32_t TGlyphPositioning::AdvanceWidth() const {
  if (IsNewLine() || fOrgOTTypeUsed == TGlyphOpenTypeType::gotMark) return 0;
  return fAdvanceWidth;
}

bool TGlyphPositioning::ActsAsMark() const { return CurrentClass(*this) == TGlyphOpenTypeType::gotMark; }

bool TGlyphPositioning::ActsAsMark2() const {
  if (!fGlyph) return ActsAsMark();
  const TUnicodeMapping* m = UnicodeInfoOf(fGlyph->PreferredCodePoint());
  if (!m || m->GeneralCategory == TGeneralCategory::gcUnassigned) return ActsAsMark();
  return m->GeneralCategory == TGeneralCategory::gcNonspacingMark ||
         m->GeneralCategory == TGeneralCategory::gcEnclosingMark || m->GeneralCategory == TGeneralCategory::gcFormat;
}

QString TGlyphPositioning::GlyphType() const {
  return QString::fromLatin1(GlyphOpenTypeTypeNames.at(size_t(OrgOTTypeUsed())));
}

namespace {

// The record's class as the matcher sees it: asked of every glyph a match
// looks at, so the matcher's view has it here, where a call of the member
// could not be inlined.
inline TShaperGlyphClass ShaperClassOf(const TGlyphPositioning& aRecord) {
  if (aRecord.fShaperState.NoGlyphClass) return TShaperGlyphClass::sgcUnclassified;
  switch (CurrentClass(aRecord)) {
    case TGlyphOpenTypeType::gotBase: return TShaperGlyphClass::sgcBase;
    case TGlyphOpenTypeType::gotLigature: return TShaperGlyphClass::sgcLigature;
    case TGlyphOpenTypeType::gotMark: return TShaperGlyphClass::sgcMark;
    default: break;
  }
  return TShaperGlyphClass::sgcUnclassified;
}

}  // namespace

TShaperGlyphClass TGlyphPositioning::ShaperGlyphClass() const { return ShaperClassOf(*this); }

void TGlyphPositioning::SetSmartCharDestination(TGlyphPositioning* aGlyphPositioning) {
  if (fSmartChar) fSmartChar->SetDestination(aGlyphPositioning);
}

void TGlyphPositioning::SetLayoutPosValue(const TOTGPOSValue& aValue) {
  // The sums are 32-bit: two large adjustments must not wrap.
  fXAdvance += aValue.XAdvance;
  fYAdvance += aValue.YAdvance;
  fXPlacementVal += aValue.XPlacement;
  fYPlacement += aValue.YPlacement;
}

namespace {

// A chain never loops back on itself; the bound keeps a damaged one finite.
constexpr int kChainGuard = 1 << 20;

// The glyphs of the cursive chain through aGlyph, from its first to its last.
std::vector<TGlyphPositioning*> CursiveChainOf(TGlyphPositioning* aGlyph) {
  TGlyphPositioning* first = aGlyph;
  for (int guard = 0; first->fConnectGlyphCursPrev && guard < kChainGuard; ++guard) first = first->fConnectGlyphCursPrev;
  std::vector<TGlyphPositioning*> chain;
  for (TGlyphPositioning* g = first; g && int(chain.size()) < kChainGuard; g = g->fConnectGlyphCursNext) {
    chain.push_back(g);
    if (g->fConnectGlyphCursNext == first) break;
  }
  return chain;
}

// The glyph a chain hangs from: its last glyph marked as such, else its first.
TGlyphPositioning* CursiveRootOf(const std::vector<TGlyphPositioning*>& aChain) {
  for (auto it = aChain.rbegin(); it != aChain.rend(); ++it)
    if ((*it)->fCursiveAdjust) return *it;
  return aChain.front();
}

size_t PlaceIn(const std::vector<TGlyphPositioning*>& aChain, const TGlyphPositioning* aGlyph) {
  return size_t(std::find(aChain.begin(), aChain.end(), aGlyph) - aChain.begin());
}

}  // namespace

void TGlyphPositioning::AttachCursive(TGlyphPositioning* aBase, bool aRightToLeft) {
  // The later glyph hangs from the earlier one, or with the right-to-left
  // flag the earlier from the later: a chain hangs from one glyph, its
  // root. A glyph attached anew takes its part of the chain along, which
  // then hangs from the new parent's root. A pair attached again the other
  // way round hangs from its new parent's side: the root stays where it
  // was when it lies there, else the parent becomes the root, on the
  // baseline.
  const auto join = [](TGlyphPositioning* aGlyph) {
    if (!aGlyph->fConnectGlyphCursPrev && !aGlyph->fConnectGlyphCursNext) aGlyph->fCursiveOwnY = aGlyph->fYPlacement;
  };
  TGlyphPositioning* root = nullptr;
  if (fConnectGlyphCursPrev == aBase && aBase->fConnectGlyphCursNext == this) {
    const std::vector<TGlyphPositioning*> chain = CursiveChainOf(this);
    TGlyphPositioning* old = CursiveRootOf(chain);
    const size_t at = PlaceIn(chain, old);
    const bool parentSide = aRightToLeft ? at >= PlaceIn(chain, this) : at <= PlaceIn(chain, aBase);
    if (parentSide) {
      root = old;
    } else {
      root = aRightToLeft ? this : aBase;
      root->fCursiveOwnY = 0;
    }
  } else {
    // Whatever either glyph was linked to on this side lets go.
    if (fConnectGlyphCursPrev) fConnectGlyphCursPrev->fConnectGlyphCursNext = nullptr;
    if (aBase->fConnectGlyphCursNext) aBase->fConnectGlyphCursNext->fConnectGlyphCursPrev = nullptr;
    fConnectGlyphCursPrev = nullptr;
    aBase->fConnectGlyphCursNext = nullptr;
    join(aBase);
    join(this);
    root = CursiveRootOf(CursiveChainOf(aRightToLeft ? this : aBase));
  }
  fConnectGlyphCursPrev = aBase;
  aBase->fConnectGlyphCursNext = this;
  const std::vector<TGlyphPositioning*> chain = CursiveChainOf(this);
  TGlyphPositioning* first = chain.front();
  for (TGlyphPositioning* g : chain) g->fCursiveAdjust = g == root && g != first;
  // A chain hanging from its first glyph has it where its own placement
  // puts it; any other is aligned once the lookup is done.
  if (root == first) first->fYPlacement = first->fCursiveOwnY;
  first->NeedsCursAlignment = true;
}

void TGlyphPositioning::SetLayoutPosMark(TGlyphPositioning* aBase, const TAttachAnchors& aAnchors, bool aIsCursive,
                                         bool aVerticalAdjustFirst) {
  fPlacementGlyphAdjkPos = nullptr;
  const TPoint diff = aAnchors.Diff();
  if (aIsCursive) {
    if (aBase) {
      AttachCursive(aBase, aVerticalAdjustFirst);
      JoinCursiveCells(aBase, aAnchors);
    } else {
      if (fConnectGlyphCursPrev) fConnectGlyphCursPrev->fConnectGlyphCursNext = nullptr;
      fConnectGlyphCursPrev = nullptr;
    }
    fPlacementGlyphMarkPos = nullptr;
    // The pen places a cursive glyph across; the chain only lifts it.
    fXPlacementMrk = 0;
  } else {
    if (fConnectGlyphCursPrev) {
      fConnectGlyphCursPrev->fConnectGlyphCursNext = nullptr;
      fConnectGlyphCursPrev = nullptr;
    }
    fPlacementGlyphMarkPos = aBase;
    fXPlacementMrk = diff.X;
    fXPlacementVal = 0;
  }
  fYPlacement = diff.Y;
}

void TGlyphPositioning::JoinCursiveCells(TGlyphPositioning* aBase, const TAttachAnchors& aAnchors) {
  // The earlier glyph's cell ends at its exit and this one's begins at its
  // entry (in a right-to-left segment: this one's ends at its entry, the
  // earlier one's begins at its exit), each placement kept in the sum, so
  // that advances and offsets are the ones other shaping engines give.
  const bool ltr = !fScriptSegment || fScriptSegment->LTR();
  if (ltr) {
    aBase->fXAdvance = aAnchors.Base.X + aBase->fXPlacementVal - aBase->AdvanceWidth();
    const int32_t d = aAnchors.Attaching.X + fXPlacementVal;
    fXAdvance -= d;
    fXPlacementVal -= d;
  } else {
    const int32_t d = aAnchors.Base.X + aBase->fXPlacementVal;
    aBase->fXAdvance -= d;
    aBase->fXPlacementVal -= d;
    fXAdvance = aAnchors.Attaching.X + fXPlacementVal - AdvanceWidth();
  }
}

void TGlyphPositioning::SequenceNeedsCursAlignment() {
  TGlyphPositioning* first = this;
  // A chain is acyclic by construction; the bound guards a damaged one.
  for (int guard = 0; first->fConnectGlyphCursPrev && guard < 1 << 20; ++guard) first = first->fConnectGlyphCursPrev;
  first->NeedsCursAlignment = true;
}

void TGlyphPositioning::ResetPosition() {
  fLeft = fBase = 0;
  fXAdvance = fYAdvance = 0;
  fXPlacementVal = fXPlacementMrk = fYPlacement = 0;
  fCursiveOwnY = 0;
  fBoundingBoxRetrieved = false;
}

void TGlyphPositioning::Scroll(double aX, double aY) {
  fLeft += aX;
  fRight += aX;
  fBase += aY;
  fTop += aY;
  fBottom += aY;
}

int32_t TGlyphPositioning::TotalBaseWidth() const { return ActsAsMark() ? 0 : AdvanceWidth() + fXAdvance; }

TRect TGlyphPositioning::SelectedRect() const {
  return TRect{RoundToInt(fLeft), RoundToInt(fTop), RoundToInt(fRight), RoundToInt(fBottom)};
}

bool TGlyphPositioning::InBoundingBox(const TPointF& aPos) const {
  const double x = aPos.X * fScale, y = aPos.Y * fScale;
  const TDoubleRect& box = fOutlineBoundingBox;
  // The box's top is the larger pixel y: the font's y axis points up.
  return box.Left <= x && x <= box.Right && box.Bottom <= y && y <= box.Top;
}

bool TGlyphPositioning::InCell(const TPointF& aPos) const {
  const double x = aPos.X * fScale, y = aPos.Y * fScale;
  return fLeft <= x && x <= fRight && fTop <= y && y <= fBottom;
}

bool TGlyphPositioning::GlyphInRect(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) const {
  // The drawn box keeps the font's y order (its top is the larger pixel y),
  // so its vertical extent is normalised before the strict overlap test.
  const TDoubleRect& box = fOutlineBoundingBox;
  const double left = std::nearbyint(box.Left), right = std::nearbyint(box.Right);
  const double top = std::nearbyint(std::min(box.Top, box.Bottom));
  const double bottom = std::nearbyint(std::max(box.Top, box.Bottom));
  return aLeft < right && aRight > left && aTop < bottom && aBottom > top;
}

QString TGlyphPositioning::ToText() const {
  if (fOriginalCodepoint == '/') return QStringLiteral("//");
  if (fOriginalCodepoint > 0) return CodepointToDisplayText(fOriginalCodepoint, false);
  return QStringLiteral("/") + GlyphName();
}

QString TGlyphPositioning::PositioningToText() const {
  return Format(QStringLiteral("%s (%s) :xy (%d, %d) wh (%d, %d)"),
                {GlyphName(), GlyphType(), fXPlacementVal, fYPlacement, fXAdvance, fYAdvance});
}

QString TGlyphPositioning::ExtendedGlyphInfo() const {
  QString info = Format(QStringLiteral("%s glyphtype: %s pos(%.2f, %.2f) lsb: %d aw: %d xy(%d, %d) wh(%d, %d)"),
                        {GlyphName(), GlyphType(), fLeft, fBase, LeftSideBearing(), AdvanceWidth(), fXPlacementVal,
                         fYPlacement, fXAdvance, fYAdvance});
  // Glyphs the Indic steps cut into syllables show what they found.
  const uint8_t syllable = Syllable();
  if (syllable != 0)
    info += Format(QStringLiteral(" category: %s position: %s syllable: %d %s"),
                   {IndicCategoryName(IndicCategory()), IndicPositionName(IndicPosition()), int(syllable >> 4),
                    SyllableTypeName(uint8_t(syllable & 0x0F))});
  return info;
}

// ---- lists and the matcher's view

int32_t TGlyphPositioningList::IndexOf(const TGlyphPositioning* aItem) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i] == aItem) return int32_t(i);
  return -1;
}

void TGlyphPositioningList::Merge(const TGlyphPositioningList& aOther) {
  for (TGlyphPositioning* item : aOther.fItems) {
    const int32_t i = IndexOf(item);
    if (i >= 0)
      fItems.erase(fItems.begin() + i);
    else
      fItems.push_back(item);
  }
}

int32_t TScriptSegmentShaperGlyphs::GlyphCount() { return fSegment->Count(); }

void TScriptSegmentShaperGlyphs::GetGlyph(int32_t aIndex, const IShaperMarkFilter* aMarkFilter,
                                          TShaperMatchGlyph& aGlyph) {
  const TGlyphPositioning* p = fSegment->Items(aIndex);
  aGlyph.State = p->fShaperState;
  aGlyph.GlyphClass = ShaperClassOf(*p);
  aGlyph.InMarkFilter =
      aMarkFilter && aGlyph.GlyphClass == TShaperGlyphClass::sgcMark && aMarkFilter->HoldsGlyph(p->fGlyph);
}

// ---- segment

TScriptSegment::TScriptSegment() : TScriptSegment(nullptr, ScriptNone, TBidiClass::bcUnknown) {}

TScriptSegment::TScriptSegment(TOpenTypeScriptTag aScript)
    : TScriptSegment(nullptr, aScript, TBidiClass::bcUnknown) {}

TScriptSegment::TScriptSegment(TGlyphRun* aRoot, TOpenTypeScriptTag aScript, TBidiClass aBidiClass,
                               TBaseLayer* aLayer)
    : fRoot(aRoot),
      fScript(aScript),
      fShaperGlyphs(std::make_unique<TScriptSegmentShaperGlyphs>(this)),
      fLayerInstance(std::make_unique<TBaseLayerInstance>()) {
  SetBidiClass(aBidiClass);
  fLayerInstance->SetLayer(aLayer);
  if (aLayer && Font()) fMetricsInstance = Font()->ShapingDocument()->FontMasters().MetricsNeeded(*aLayer);
}

TScriptSegment::~TScriptSegment() = default;

TGlyphPositioning* TScriptSegment::Add(std::unique_ptr<TGlyphPositioning> aPositioning) {
  aPositioning->fScriptSegment = this;
  Adopt(aPositioning.get());
  fItems.push_back(std::move(aPositioning));
  return fItems.back().get();
}

TGlyphPositioning* TScriptSegment::Insert(int aIndex, std::unique_ptr<TGlyphPositioning> aPositioning) {
  if (aIndex < 0 || aIndex > Count()) RaiseListIndexError(aIndex);
  aPositioning->fScriptSegment = this;
  Adopt(aPositioning.get());
  InsertIntoGlyphs(aIndex, aPositioning->fGlyph);
  return fItems.insert(fItems.begin() + aIndex, std::move(aPositioning))->get();
}

TGlyphPositioning* TScriptSegment::Add(TGlyphCore* aGlyph, TSmartChar* aSmartChar) {
  auto positioning = std::make_unique<TGlyphPositioning>();
  positioning->HoldGlyph(aGlyph);
  positioning->fSmartChar = aSmartChar;
  return Add(std::move(positioning));
}

TGlyphPositioning* TScriptSegment::AddGlyph(TGlyphCore* aGlyph, int32_t aOriginalCodepoint,
                                            TSmartChar* aSmartChar) {
  return Add(std::make_unique<TGlyphPositioning>(this, aGlyph, aSmartChar, aOriginalCodepoint));
}

TGlyphPositioning* TScriptSegment::AddGlyph(TGlyphCore* aGlyph, int32_t aOriginalCodepoint,
                                            TSmartChar* aSmartChar, const TUnicodeMapping* aMapping) {
  return Add(std::make_unique<TGlyphPositioning>(this, aGlyph, aSmartChar, aOriginalCodepoint, aMapping));
}

void TScriptSegment::Delete(int aIndex) {
  if (aIndex < 0 || aIndex >= Count()) RaiseListIndexError(aIndex);
  DeleteFromGlyphs(aIndex);
  fItems.erase(fItems.begin() + aIndex);
  JoiningChanged();
}

std::unique_ptr<TGlyphPositioning> TScriptSegment::Extract(int aIndex) {
  if (aIndex < 0 || aIndex >= Count()) RaiseListIndexError(aIndex);
  std::unique_ptr<TGlyphPositioning> item = std::move(fItems[size_t(aIndex)]);
  DeleteFromGlyphs(aIndex);
  fItems.erase(fItems.begin() + aIndex);
  JoiningChanged();
  // Outside a segment the flag stands alone.
  item->InSequence = item->InSequence && item->fSequenceStamp == fSequenceGeneration;
  item->fSequenceStamp = 0;
  return item;
}

int TScriptSegment::IndexOf(const TGlyphPositioning* aItem) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i].get() == aItem) return int(i);
  return -1;
}

TFontCore* TScriptSegment::FontContainer() const { return fRoot ? fRoot->FontContainer() : nullptr; }

IShapingFont* TScriptSegment::Font() const { return fRoot ? fRoot->Font() : nullptr; }

void TScriptSegment::SetBidiClass(TBidiClass aClass) {
  fBidiClass = aClass == TBidiClass::bcLeftToRight || aClass == TBidiClass::bcRightToLeft ||
                       aClass == TBidiClass::bcArabicLetter
                   ? aClass
                   : TBidiClass::bcUnknown;
}

void TScriptSegment::UpdateScriptAndDirection(TOpenTypeScriptTag aScript, TBidiClass aClass) {
  fScript = aScript;
  SetBidiClass(aClass);
}

void TScriptSegment::FixBidi() {
  if (fScript == ScriptTag("arab") && fBidiClass == TBidiClass::bcUnknown) fBidiClass = TBidiClass::bcArabicLetter;
}

bool TScriptSegment::EndsWithNewLine() const { return !fItems.empty() && fItems.back()->IsNewLine(); }

void TScriptSegment::Start() {
  fFactsStamp = FactsStampAt(fLayerInstance ? fLayerInstance->Layer() : nullptr);
  // A pass starts from the records as they are, whoever changed them since.
  GlyphsChangedFrom(0);
  // Glyph classes and layers may have changed since the last pass.
  ReadGlyphClasses();
  JoiningChanged();
  if (fDebugData) fDebugData->Start();
}

void TScriptSegment::ReadGlyphClasses() {
  if (fItems.empty()) return;
  for (const auto& p : fItems)
    p->fGlyphClass = p->fGlyph ? p->fGlyph->OTTypeUsed() : TGlyphOpenTypeType::gotUnassigned;
}

void TScriptSegment::RefreshGlyphs() {
  const int32_t count = Count();
  if (fGlyphsCurrent > count) fGlyphsCurrent = count;
  if (fGlyphsCurrent == 0) fGlyphNumbersHeld.Clear();
  fGlyphs.resize(size_t(count));
  fGlyphNumbers.resize(size_t(count));
  // Through locals: a store through the arrays could be a member's, which
  // would then be read again for every record.
  const std::unique_ptr<TGlyphPositioning>* items = fItems.data();
  TGlyphCore** glyphs = fGlyphs.data();
  uint32_t* numbers = fGlyphNumbers.data();
  for (int32_t i = fGlyphsCurrent; i < count; ++i) {
    const TGlyphPositioning* record = items[i].get();
    glyphs[i] = record->fGlyph;
    numbers[i] = record->fGlyphNumber;
  }
  if (fGlyphsCurrent < count) {
    // A glyph next to its like adds nothing.
    uint32_t last = numbers[fGlyphsCurrent];
    fGlyphNumbersHeld.Add(last);
    for (int32_t i = fGlyphsCurrent + 1; i < count; ++i)
      if (numbers[i] != last) fGlyphNumbersHeld.Add(last = numbers[i]);
  }
  fGlyphsCurrent = count;
}

bool TScriptSegment::GlyphsMatchRecords() const {
  if (fGlyphsCurrent > Count() || size_t(fGlyphsCurrent) > fGlyphs.size() ||
      size_t(fGlyphsCurrent) > fGlyphNumbers.size())
    return false;
  for (int32_t i = 0; i < fGlyphsCurrent; ++i) {
    const TGlyphCore* glyph = fItems[size_t(i)]->fGlyph;
    const uint32_t number = GlyphNumber(glyph);
    if (fGlyphs[size_t(i)] != glyph || fGlyphNumbers[size_t(i)] != number || fItems[size_t(i)]->fGlyphNumber != number ||
        !fGlyphNumbersHeld.Contains(number))
      return false;
  }
  return true;
}

// Asked for every substitution: a kept entry is read in place, without a
// frame.
inline const TGlyphRecordFacts& TScriptSegment::KeptGlyphFacts(TGlyphCore* aGlyph) {
  const uint32_t number = NumberOfGlyph(aGlyph);
  const TKeptFactsTable& table = tKeptFactsTable;
  if (number < table.Count) {
    const TKeptFacts& entry = table.Entries[number];
    if (entry.Stamp == fFactsStamp && entry.Glyph == aGlyph) return entry.Facts;
  }
  return KeepGlyphFacts(this, aGlyph, fFactsStamp);
}

std::unique_ptr<TGlyphPositioning> TScriptSegment::MakeCopy(TGlyphCore* aGlyph, const TGlyphPositioning* aOrg) {
  if (fFactsStamp == 0) return std::make_unique<TGlyphPositioning>(this, aGlyph, aOrg);
  return std::make_unique<TGlyphPositioning>(this, aGlyph, aOrg, KeptGlyphFacts(aGlyph));
}

// Here, beside the record's constructors and destructor, which a
// substitution in place then makes and ends without a call: it runs for
// every single substitution of a pass.
void TScriptSegment::StoreSubstitutionSingle(int32_t aIndex, const TTraceObject* aItem,
                                             TGlyphCore* aGlyphInput, TGlyphCore* aGlyphOutput) {
  TGlyphPositioning* old = Items(aIndex);
  const TGlyphRecordFacts* facts = fFactsStamp != 0 && aGlyphOutput ? &KeptGlyphFacts(aGlyphOutput) : nullptr;
  if (facts && !facts->NeedsInstance) {
    // The old record ends and the copy MakeCopy would give is made in its
    // room by the same constructor: the substitution neither makes one
    // record nor frees another. Nothing there can throw.
    const TGlyphPositioning::TTakenOver org = TGlyphPositioning::TakenOverFrom(*old);
    TOTLFDebugActionList actions = std::move(old->fActions);
    const int32_t ligatureIndex = old->fLigatureIndex, componentIndex = old->fComponentIndex;
    const bool wasMark = CurrentClass(*old) == TGlyphOpenTypeType::gotMark;
    const int8_t joiningForm = old->fJoiningForm;
    const uint32_t joiningStamp = old->fJoiningStamp;
    std::destroy_at(old);
    TGlyphPositioning* made = ::new (static_cast<void*>(old)) TGlyphPositioning(this, aGlyphOutput, org, *facts);
    // What AdoptInPlaceOf gives a copy that joins as the old record did
    // (the kept class is the glyph's: nothing changes it during a pass).
    made->fSequenceStamp = fSequenceGeneration;
    if ((facts->OTType == TGlyphOpenTypeType::gotMark) != wasMark) {
      Adopt(made);
    } else {
      made->fJoiningForm = joiningForm;
      made->fJoiningStamp = joiningStamp;
    }
    made->fShaperState.Substitute();
    made->fActions = std::move(actions);
    made->fLigatureIndex = ligatureIndex;
    made->fComponentIndex = componentIndex;
  } else {
    std::unique_ptr<TGlyphPositioning> record =
        facts ? std::make_unique<TGlyphPositioning>(this, aGlyphOutput, old, *facts) : MakeCopy(aGlyphOutput, old);
    TGlyphPositioning* made = AdoptInPlaceOf(record.get(), old);
    made->fShaperState.Substitute();
    // The old record goes in a moment: its actions move, where a copy cost
    // an allocation for every substitution of a traced pass.
    made->fActions = std::move(old->fActions);
    old->SetSmartCharDestination(made);
    made->fLigatureIndex = old->fLigatureIndex;
    made->fComponentIndex = old->fComponentIndex;
    // The copy takes the old record's place, which frees it; no entry moves.
    fItems[size_t(aIndex)] = std::move(record);
  }
  // The walks' array stays current: only this entry changes.
  GlyphSetAt(aIndex, aGlyphOutput);
  // Without texts the line names the glyphs when it is read.
  if (fDebugData) RecordSubstitution(aIndex, aItem, aGlyphInput, aGlyphOutput, QString(), QString());
  ContinueAt(aIndex + 1);
}

void TScriptSegment::UpdateRunIndex(int32_t aIndex) {
  if (fRunIndex > aIndex) {
    if (fDebugData) fDebugData->StoreWarning(QStringLiteral("Illegal run index update!"));
  } else {
    fRunIndex = aIndex;
  }
}

namespace {

// The joining form a feature applies to (2 isolated, 3 initial, 4 medial,
// 5 final), 0 for any other feature.
inline int32_t FormOfFeature(TOpenTypeFeatureTagRec aFeatureTag) {
  if (aFeatureTag == FeatureTag("isol")) return 2;
  if (aFeatureTag == FeatureTag("init")) return 3;
  if (aFeatureTag == FeatureTag("medi")) return 4;
  if (aFeatureTag == FeatureTag("fina")) return 5;
  return 0;
}

// Latin letters take the forms by their place in the word.
[[gnu::noinline]] bool LatinFormApplies(const TScriptSegment& aSegment, int32_t aForm, int32_t aIndex) {
  if (!IsLetterCategory(aSegment.Items(aIndex)->fOriginalGeneralCategory)) return false;
  const TGlyphPositioning* prev = aSegment.GetNonMarkGlyphPrev(aIndex);
  const TGlyphPositioning* next = aSegment.GetNonMarkGlyphNext(aIndex);
  const bool start = !prev || prev->IsSpaceChar();
  const bool end = !next || next->IsSpaceChar();
  switch (aForm) {
    case 2: return start && end;
    case 3: return start && !end;
    case 4: return !start && !end;
    default: return end && !start;
  }
}

}  // namespace

// Asked for every glyph a walk of a joining feature's lookup passes: a
// form kept for the record answers without a frame.
bool TScriptSegment::DoProcessForm(TOpenTypeFeatureTagRec aFeatureTag, int32_t aIndex) const {
  const int32_t form = FormOfFeature(aFeatureTag);
  if (form == 0) return true;
  if (fScript == ScriptTag("latn")) return LatinFormApplies(*this, form, aIndex);
  if (fBidiClass != TBidiClass::bcRightToLeft && fBidiClass != TBidiClass::bcArabicLetter &&
      !TakesJoiningForms(fScript))
    return true;
  const TGlyphPositioning* p = Items(aIndex);
  if (p->fJoiningStamp == fJoiningGeneration) return p->fJoiningForm == form;
  return KeptArabicJoiningForm(aIndex) == form;
}

namespace {

using J = TOpenTypeJoiningTypes;

// What ArabicJoiningForm asks of a record: whether the forms look past it
// (a transparent character or a mark), and whether it joins either way.
bool SkippedByForms(const TGlyphPositioning* aRecord) {
  return aRecord->fJoiningType == J::OTJTTransparent || CurrentClass(*aRecord) == TGlyphOpenTypeType::gotMark;
}
// The joining types as bits, so a question is one shift and no branch on a
// type that differs from glyph to glyph.
constexpr uint32_t TypeBit(J aType) { return uint32_t(1) << uint32_t(aType); }
constexpr uint32_t kJoinsForward = TypeBit(J::OTJTLeftJoining) | TypeBit(J::OTJTDualJoining) | TypeBit(J::OTJTJoinCausing);
constexpr uint32_t kJoinsBackward =
    TypeBit(J::OTJTRightJoining) | TypeBit(J::OTJTDualJoining) | TypeBit(J::OTJTJoinCausing);
bool JoinsForward(const TGlyphPositioning* aRecord) {
  return aRecord && ((kJoinsForward >> uint32_t(aRecord->fJoiningType)) & 1);
}
bool JoinsBackward(const TGlyphPositioning* aRecord) {
  return aRecord && ((kJoinsBackward >> uint32_t(aRecord->fJoiningType)) & 1);
}
// By type, then whether the glyph before and the glyph after join it: 0 no
// form (undefined, transparent), 1 non-joining, 2 isolated, 3 initial, 4
// medial, 5 final.
constexpr int8_t kJoiningForms[][2][2] = {
    {{0, 0}, {0, 0}},  // undefined
    {{2, 2}, {5, 5}},  // right joining
    {{2, 3}, {2, 3}},  // left joining
    {{2, 3}, {5, 4}},  // dual joining
    {{2, 3}, {5, 4}},  // join causing
    {{1, 1}, {1, 1}},  // non-joining
    {{0, 0}, {0, 0}},  // transparent
};
static_assert(std::size(kJoiningForms) == size_t(EnumCount<J>), "a row for every joining type");
int32_t JoiningFormOf(J aType, bool aPrevJoins, bool aNextJoins) {
  return uint32_t(aType) < std::size(kJoiningForms) ? kJoiningForms[uint32_t(aType)][aPrevJoins][aNextJoins] : 0;
}

// The records a form worked out anew takes along: each record's neighbours
// are found once for all of them, where each form alone searched both ways.
constexpr int32_t kJoiningFormsAtOnce = 32;

}  // namespace

int32_t TScriptSegment::KeptArabicJoiningForm(int32_t aIndex) const {
  TGlyphPositioning* p = Items(aIndex);
  if (p->fJoiningStamp == fJoiningGeneration) return p->fJoiningForm;
  // The stretch ahead of the walk, which asks its glyphs in turn.
  const int32_t count = Count();
  const int32_t from = fRunModeIsReverse ? std::max(0, aIndex - kJoiningFormsAtOnce + 1) : aIndex;
  const int32_t to = fRunModeIsReverse ? aIndex + 1 : std::min(count, aIndex + kJoiningFormsAtOnce);
  std::array<bool, kJoiningFormsAtOnce> prevJoins;
  std::array<bool, kJoiningFormsAtOnce> skipped;
  const TGlyphPositioning* prev = GetNonMarkGlyphPrev(from);
  for (int32_t i = from; i < to; ++i) {
    prevJoins[size_t(i - from)] = JoinsForward(prev);
    const TGlyphPositioning* r = fItems[size_t(i)].get();
    skipped[size_t(i - from)] = SkippedByForms(r);
    if (!skipped[size_t(i - from)]) prev = r;
  }
  const TGlyphPositioning* next = GetNonMarkGlyphNext(to - 1);
  for (int32_t i = to - 1; i >= from; --i) {
    TGlyphPositioning* r = fItems[size_t(i)].get();
    r->fJoiningForm = int8_t(JoiningFormOf(r->fJoiningType, prevJoins[size_t(i - from)], JoinsBackward(next)));
    r->fJoiningStamp = fJoiningGeneration;
    if (!skipped[size_t(i - from)]) next = r;
  }
  return p->fJoiningForm;
}

void TScriptSegment::OverrideFeatureSettings(TOpenTypeFeatureTagRecList& aFeatureTags) const {
  if (fClearCurrentFeatureTags) aFeatureTags.Clear();
  aFeatureTags.DoInclude(fFeatureTagsInclude);
  aFeatureTags.DoExclude(fFeatureTagsExclude);
}

int32_t TScriptSegment::ArabicJoiningForm(int32_t aIndex) const {
  const TGlyphPositioning* p = Items(aIndex);
  return JoiningFormOf(p->fJoiningType, JoinsForward(GetNonMarkGlyphPrev(aIndex)),
                       JoinsBackward(GetNonMarkGlyphNext(aIndex)));
}

// ---- navigation

namespace {

// Whether the lookup flags skip a glyph of that class.
bool IsGlyphIgnoredByFlags(const TGlyphPositioning* aGlyph, TGlyphOpenTypeType aType, uint16_t aFlags,
                           const IShaperMarkFilter* aFilterClass) {
  switch (aType) {
    case TGlyphOpenTypeType::gotBase: return (aFlags & 0x0002) != 0;
    case TGlyphOpenTypeType::gotLigature: return (aFlags & 0x0004) != 0;
    case TGlyphOpenTypeType::gotMark:
      if (aFlags & 0x0008) return true;
      return aFilterClass && !aFilterClass->HoldsGlyph(aGlyph->fGlyph);
    default: break;
  }
  return false;
}

}  // namespace

bool TScriptSegment::IgnoreGlyph(int32_t aIndex, uint16_t aFlags, const IShaperMarkFilter* aFilterClass) const {
  const TGlyphPositioning* p = Items(aIndex);
  // Without skip flags or a mark filter no class is skipped.
  if ((aFlags & 0x000E) == 0 && !aFilterClass) return false;
  return IsGlyphIgnoredByFlags(p, CurrentClass(*p), aFlags, aFilterClass);
}

int32_t TScriptSegment::GetNextCompGlyph(int32_t aIndex, uint16_t aFlags, const IShaperMarkFilter* aFilterClass) const {
  if (!ValidIndex(aIndex)) return -1;
  for (int32_t i = aIndex + 1; i < Count(); ++i)
    if (!IgnoreGlyph(i, aFlags, aFilterClass)) return i;
  return -1;
}

int32_t TScriptSegment::GetPrevCompGlyph(int32_t aIndex, uint16_t aFlags, const IShaperMarkFilter* aFilterClass) const {
  if (!ValidIndex(aIndex)) return -1;
  for (int32_t i = aIndex - 1; i >= 0; --i)
    if (!IgnoreGlyph(i, aFlags, aFilterClass)) return i;
  return -1;
}

int32_t TScriptSegment::GetPrecedingBaseGlyph(int32_t aIndex, uint16_t aFlags, const IShaperMarkFilter* aFilterClass,
                                              int32_t aLookupType) const {
  using T = TGlyphOpenTypeType;
  if (!ValidIndex(aIndex - 1)) return -1;
  for (int32_t i = aIndex - 1; i >= 0; --i) {
    if (IgnoreGlyph(i, aFlags, aFilterClass)) continue;
    const T type = CurrentClass(*Items(i));
    const bool baseLike = type == T::gotUnassigned || type == T::gotBase || type == T::gotLigature ||
                          type == T::gotComponent;
    switch (aLookupType) {
      case 3:  // mark to base
        if (baseLike) return i;
        if (type == T::gotMark) continue;
        return -1;
      case 4:  // mark to mark
        return type == T::gotUnassigned || type == T::gotMark ? i : -1;
      case 6:  // mark to ligature
        if (type == T::gotUnassigned || type == T::gotLigature) return i;
        if (type == T::gotMark) continue;
        return -1;
      case 7:  // cursive
        if (baseLike) return i;
        continue;
      default: return i;
    }
  }
  return -1;
}

int32_t TScriptSegment::GetBaseGlyph(int32_t aIndex, uint16_t, const IShaperMarkFilter*) const {
  using T = TGlyphOpenTypeType;
  for (int32_t i = std::min(aIndex, Count() - 1); i >= 0; --i) {
    const T type = CurrentClass(*Items(i));
    if (type == T::gotBase || type == T::gotLigature || type == T::gotComponent) return i;
  }
  return -1;
}

int32_t TScriptSegment::GetLigatureGlyph(int32_t aIndex, uint16_t, const IShaperMarkFilter*) const {
  using T = TGlyphOpenTypeType;
  for (int32_t i = std::min(aIndex, Count() - 1); i >= 0; --i) {
    const T type = CurrentClass(*Items(i));
    if (type == T::gotLigature) return i;
    if (type == T::gotBase || type == T::gotComponent) return -1;
  }
  return -1;
}

int32_t TScriptSegment::GetMarkGlyph(int32_t aIndex, uint16_t aFlags, const IShaperMarkFilter* aFilterClass) const {
  for (int32_t i = std::min(aIndex, Count() - 1); i >= 0; --i) {
    const TGlyphPositioning* p = Items(i);
    const TGlyphOpenTypeType set =
        p->fGlyph ? p->fGlyph->OTType() : TGlyphOpenTypeType::gotUnassigned;
    if (!IsGlyphIgnoredByFlags(p, set, aFlags, aFilterClass)) return i;
  }
  return -1;
}

TGlyphPositioning* TScriptSegment::GetNonMarkGlyphPrev(int32_t aIndex) const {
  for (int32_t i = aIndex - 1; i >= 0; --i) {
    TGlyphPositioning* p = Items(i);
    if (!SkippedByForms(p)) return p;
  }
  return nullptr;
}

TGlyphPositioning* TScriptSegment::GetNonMarkGlyphNext(int32_t aIndex) const {
  for (int32_t i = aIndex + 1; i < Count(); ++i) {
    TGlyphPositioning* p = Items(i);
    if (!SkippedByForms(p)) return p;
  }
  return nullptr;
}

bool TScriptSegment::ValidInputCount(int32_t aCount) const {
  return aCount > 0 && (!OperateRangeActive() || aCount <= fOperateRangeLength);
}

bool TScriptSegment::ValidInputCountExact(int32_t aCount) const {
  return aCount > 0 && (!OperateRangeActive() || aCount == fOperateRangeLength);
}

void TScriptSegment::ResetSequence() {
  if (++fSequenceGeneration != 0) return;
  // Wrapped around: no stamp may be taken for the new generation.
  fSequenceGeneration = 1;
  for (auto& p : fItems) {
    p->InSequence = false;
    p->fSequenceStamp = fSequenceGeneration;
  }
}

void TScriptSegment::RestartJoiningGenerations() {
  // Wrapped around: no record may keep a stamp that comes round again.
  fJoiningGeneration = 1;
  for (auto& p : fItems) p->fJoiningStamp = 0;
}

void TScriptSegment::InSequence(int32_t aIndex) {
  TGlyphPositioning* p = Items(aIndex);
  p->InSequence = true;
  p->fSequenceStamp = fSequenceGeneration;
}

int32_t TScriptSegment::SequenceIndex(int32_t aSequence) const {
  int32_t seen = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TGlyphPositioning* p = fItems[size_t(i)].get();
    if (p->InSequence && p->fSequenceStamp == fSequenceGeneration && seen++ == aSequence) return i;
  }
  return -1;
}

// ---- changing glyphs

TGlyphPositioning* TScriptSegment::InsertSubGlyph(int32_t aIndex, TGlyphCore* aGlyph,
                                                  const TGlyphPositioning* aOrg) {
  if (aIndex < 0 || aIndex > Count()) RaiseListIndexError(aIndex);
  std::unique_ptr<TGlyphPositioning> record =
      aOrg ? MakeCopy(aGlyph, aOrg) : std::make_unique<TGlyphPositioning>(this, aGlyph, nullptr, -1);
  TGlyphPositioning* result = Adopt(record.get());
  InsertIntoGlyphs(aIndex, result->fGlyph);
  fItems.insert(fItems.begin() + aIndex, std::move(record));
  return result;
}

TGlyphPositioning* TScriptSegment::InsertDottedCircle(int32_t aIndex) {
  IShapingFont* font = Font();
  if (!font) return nullptr;
  TGlyphCore* glyph = nullptr;
  if (!font->ShapingDocument()->GlyphByCodepoint(0x25CC, glyph) || !glyph) glyph = font->FirstGlyph();
  if (!glyph) return nullptr;
  if (aIndex < 0 || aIndex > Count()) RaiseListIndexError(aIndex);
  // Made as a copy of nothing: it stands for its own character.
  auto record = std::make_unique<TGlyphPositioning>(this, glyph, static_cast<const TGlyphPositioning*>(nullptr));
  TGlyphPositioning* result = Adopt(record.get());
  InsertIntoGlyphs(aIndex, result->fGlyph);
  fItems.insert(fItems.begin() + aIndex, std::move(record));
  return result;
}

void TScriptSegment::SetLigatureIndex(int32_t aIndex) { Items(aIndex)->fLigatureIndex = fLigatureIndex; }

void TScriptSegment::SetMarkComponentIndexAfter(const TGlyphPositioning* aGlyphPositioning,
                                                int32_t aComponentIndex) {
  const int start = IndexOf(aGlyphPositioning);
  if (start < 0) return;
  for (int i = start + 1; i < Count(); ++i) {
    TGlyphPositioning* p = fItems[size_t(i)].get();
    if (p->fOrgOTTypeUsed != TGlyphOpenTypeType::gotMark) break;
    if (p->fLigatureIndex == fLigatureIndex) {
      p->fComponentIndex = aComponentIndex;
    } else {
      p->fLigatureIndex = fLigatureIndex;
      p->fComponentIndex += aComponentIndex;
    }
  }
}

void TScriptSegment::MergeLigatureIds(const TGlyphPositioningList& aComponents) {
  if (aComponents.Count() == 0) return;
  const int first = IndexOf(aComponents.Items(0));
  if (first < 0) return;
  // The thread's lists, emptied and kept: nothing between filling and
  // reading them shapes, and a ligature of a long line grew them anew.
  thread_local std::vector<TShaperGlyphState*> tStates;
  thread_local std::vector<int32_t> tPositions;
  thread_local std::vector<TShaperGlyphClass> tClasses;
  tStates.clear();
  tPositions.clear();
  tClasses.clear();
  int from = first;  // components mostly follow each other: looked for from the last one on
  for (int32_t k = 0; k < aComponents.Count(); ++k) {
    const TGlyphPositioning* component = aComponents.Items(k);
    int index = from;
    while (index < Count() && fItems[size_t(index)].get() != component) ++index;
    if (index == Count()) index = IndexOf(component);
    if (index < first) return;  // not in order in this segment: leave the states
    from = index;
    tPositions.push_back(index - first);
    tClasses.push_back(ShaperClassOf(*component));
  }
  // The states LigateInput reads: to the last component, then the marks
  // after it that sit on the last component's ligature (it moves them to
  // the new one and stops at the first that does not), where the states of
  // the whole rest of the segment were listed for each ligature.
  const int32_t top = first + *std::max_element(tPositions.begin(), tPositions.end());
  for (int32_t i = first; i <= top; ++i) tStates.push_back(&fItems[size_t(i)]->fShaperState);
  const int32_t last = first + tPositions.back();
  if (const uint8_t ligId = fItems[size_t(last)]->fShaperState.LigId(); ligId != 0) {
    const auto sits = [&](int32_t aIndex) {
      const TShaperGlyphState& state = fItems[size_t(aIndex)]->fShaperState;
      return state.LigId() == ligId && state.LigComp() != 0;
    };
    int32_t i = last + 1;
    while (i <= top && sits(i)) ++i;  // listed already
    if (i > top)
      for (; i < Count() && sits(i); ++i) tStates.push_back(&fItems[size_t(i)]->fShaperState);
  }
  LigateInput(tStates, tPositions, tClasses, fShaperLigIds);
}

void TScriptSegment::SetLayoutPosMark(int32_t aBaseIndex, int32_t aIndex, const TAttachAnchors& aAnchors,
                                      bool aIsCursive, bool aVerticalAdjustFirst) {
  Items(aIndex)->SetLayoutPosMark(Items(aBaseIndex), aAnchors, aIsCursive, aVerticalAdjustFirst);
}

void TScriptSegment::SetLayoutPosValue(int32_t aIndex, const TOTGPOSValue& aValue) {
  Items(aIndex)->SetLayoutPosValue(aValue);
}

// ---- trace lines and queries

namespace {

// "<title>: /name/name...": the glyphs are taken when the line is stored,
// their names when it is read.
class TGlyphNamesLine : public TOTLFDebugInfo {
 public:
  struct TEntry {
    const TGlyphCore* Glyph;
    int32_t Codepoint;
    enum TKind : uint8_t { Name, NewLine, Original } Kind;
  };
  TGlyphNamesLine(TGlyphRun* aRoot, TOTLFDebugBase* aParent, const QString& aTitle, std::vector<TEntry> aEntries)
      : TOTLFDebugInfo(aRoot, aParent, TOTLFDebugMessageType::dmtPlain), fTitle(aTitle), fEntries(std::move(aEntries)) {}

 protected:
  QString MakeInfo() const override {
    QString text = fTitle + QStringLiteral(": ");
    for (const TEntry& e : fEntries) {
      text += QLatin1Char('/');
      switch (e.Kind) {
        case TEntry::NewLine: text += QLatin1String("newline"); break;
        case TEntry::Original: text += DefaultGlyphNameOfCodepoint(e.Codepoint); break;
        case TEntry::Name:
          if (e.Glyph) text += e.Glyph->Name();
          break;
      }
    }
    return text;
  }

 private:
  QString fTitle;
  std::vector<TEntry> fEntries;
};

}  // namespace

void TScriptSegment::StoreGlyphNames(const QString& aTitle, bool aShowOriginal) {
  if (!fDebugData) return;
  std::vector<TGlyphNamesLine::TEntry> entries;
  entries.reserve(fItems.size());
  for (const auto& p : fItems) {
    auto kind = TGlyphNamesLine::TEntry::Name;
    if (p->IsNewLine())
      kind = TGlyphNamesLine::TEntry::NewLine;
    else if (aShowOriginal && p->fGlyph && p->fGlyph->GlyphIndex() == 0)
      kind = TGlyphNamesLine::TEntry::Original;
    entries.push_back({p->fGlyph, p->fOriginalCodepoint, kind});
  }
  fDebugData->MakeInformation<TGlyphNamesLine>(aTitle, std::move(entries));
}

void TScriptSegment::StoreInstance() {
  if (!fDebugData) return;
  const TBaseLayer* layer = fLayerInstance->Layer();
  // An interpolated location has no name of its own: the font names it.
  IShapingFont* font = Font();
  const QString name = font && layer ? font->ShapingLayerName(layer) : layer ? layer->GetName() : QString();
  fDebugData->StoreRootPlain(QStringLiteral("Instance: ") + name);
}

void TScriptSegment::StoreExtendedGlyphInfo() {
  if (!fDebugData) return;
  for (int i = 0; i < Count(); ++i) {
    const TGlyphPositioning* p = fItems[size_t(i)].get();
    const QString info = p->ExtendedGlyphInfo();
    fDebugData->StoreRootPlain(Format(QStringLiteral("%d %s"), {i, info}));
    fDebugData->StoreRootPlain(Format(QStringLiteral("LigatureIndex: %d ComponentIndex: %d"),
                                      {p->fLigatureIndex, p->fComponentIndex}));
  }
}


TGlyphPositioning* TScriptSegment::GlyphAtPos(const TPointF& aPos, bool aPrecise) {
  for (auto& p : fItems)
    if (p->HasOutlines() && p->ActsAsMark() && p->GlyphAtPos(aPos, aPrecise)) return p.get();
  for (auto& p : fItems)
    if (p->HasOutlines() && !p->ActsAsMark() && p->GlyphAtPos(aPos, aPrecise)) return p.get();
  for (auto& p : fItems)
    if (!p->HasOutlines() && p->InCell(aPos)) return p.get();
  return nullptr;
}

void TScriptSegment::AddGlyphsInRect(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom,
                                     TGlyphPositioningList& aList) {
  for (auto& p : fItems) {
    p->RetrieveBoundingBox();
    if (p->GlyphInRect(aLeft, aTop, aRight, aBottom)) aList.Add(p.get());
  }
}

TGlyphPositioning* TScriptSegment::GetCurrent() const {
  for (const auto& p : fItems)
    if (p->fIsCurrent) return p.get();
  return nullptr;
}

// ---- run

TGlyphRun::TGlyphRun(IShapingFont* aFont)
    : fFont(aFont),
      fDebugRoot(std::make_unique<TOTLFDebugRoot>(this)) {
  fClock = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  Init();
}

TGlyphRun::~TGlyphRun() {
  // The segments point into the trace: they go first.
  fSegments.clear();
  fDebugRoot.reset();
}

void TGlyphRun::Init() {
  // The run's own generator: nothing process-wide is seeded.
  fSeed = 123;
  fRandom.reset();
  fDefaultScript = ScriptTag("latn");
  fLastInternalIndex = 0;
  fLineCount = 0;
}

void TGlyphRun::ClearAndInit(bool aEnableBreakPoint) {
  fEnableBreakPoint = aEnableBreakPoint;
  fMissingChars.clear();
  fSegments.clear();
  fDebugRoot->Clear();
  Init();
}

TScriptSegment* TGlyphRun::AddScriptSegment(TOpenTypeScriptTag aScript, TBidiClass aBidiClass, TBaseLayer* aLayer) {
  if (!aLayer && fFont) aLayer = fFont->ShapingDocument()->LayerInstance().Layer();
  auto segment = std::make_unique<TScriptSegment>(this, aScript, aBidiClass, aLayer);
  segment->fDebugData = fDebugRoot->AddSegment();
  fSegments.push_back(std::move(segment));
  return fSegments.back().get();
}

void TGlyphRun::StoreExtendedGlyphInfo() {
  for (auto& segment : fSegments) segment->StoreExtendedGlyphInfo();
}

TGlyphPositioning* TGlyphRun::GetCurrent() const {
  for (const auto& segment : fSegments)
    if (TGlyphPositioning* p = segment->GetCurrent()) return p;
  return nullptr;
}


TBreakPointState TGlyphRun::BreakPointState(int32_t aIndex) const {
  if (fBreakPointIndex < 0) return TBreakPointState::bpsNone;
  if (aIndex < fBreakPointIndex) return TBreakPointState::bpsProcessed;
  if (aIndex == fBreakPointIndex) return TBreakPointState::bpsAtBreakPoint;
  return TBreakPointState::bpsIgnored;
}

void TGlyphRun::StartTimer(int32_t aTimeout) {
  fTimeout = aTimeout;
  fStartTime = fClock();
}

int32_t TGlyphRun::RandomBelow(int32_t aCount) {
  if (aCount < 1) return 0;
  if (!fRandom) fRandom.emplace(fSeed);
  return std::uniform_int_distribution<int32_t>(0, aCount - 1)(*fRandom);
}

int32_t TScriptSegment::RandomBelow(int32_t aCount) {
  if (fRoot) return fRoot->RandomBelow(aCount);
  // A segment outside a run draws from a generator of its thread.
  if (aCount < 1) return 0;
  thread_local std::mt19937 random{std::random_device{}()};
  return std::uniform_int_distribution<int32_t>(0, aCount - 1)(random);
}

}  // namespace qm
