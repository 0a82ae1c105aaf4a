// The private copy of one output: the content of the source at one master,
// instance or location (or the variable design), only the glyphs of this
// export, composites without missing bases; outlines without decorations,
// strokes, open contours, masks or overlaps as the options ask; names and
// automatic values brought up to date.
#include "export/opentypeexporter.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/fontcontainer.glyphoperations.h"
#include "document/fontcontainer.h"
#include "document/fontcontainer.parallelcopy.h"
#include "document/fontcontainer.properties.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/sourcefontfacts.h"
#include "document/tableunknown.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/applicationsettings.h"
#include "foundation/threading.parallel.h"
#include "foundation/utils.format.h"
#include "foundation/utils.garbagecollector.h"
#include "geometry/geometry.composites.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.gpos.unknown.h"
#include "layout/otlf.gsub.simplebase.h"
#include "outline/glyphedits.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/pathdecorations.h"
#include "overlap/pathdecorationdecomposerv2.h"
#include "variations/variations.instances.h"
#include "variations/variations.masterrefs.h"
#include "variations/variations.masters.h"
#include "variations/variations.vfdefinitions.h"

namespace qm {

namespace {

// The masters of the glyphs that a glyph's components place, through every
// level of nesting.
void CollectMemberMasters(const TGlyphContainer& aGlyph, TFontMasterReferenceList& aMasters,
                          std::unordered_set<const TGlyphContainer*>& aSeen) {
  for (const auto& layer : aGlyph.Layers()) {
    // Read from the elements: asking the member view would make the views
    // of every layer, which the copy may read from the document.
    const TOutlineElements& elements = layer->Outline().ElementsToRead();
    if (!elements.HasComponents()) continue;
    for (const TOutlineElement* element : elements) {
      const TOutlineComponent* component = element->AsComponent();
      const auto* member = component ? dynamic_cast<const TGlyphContainer*>(component->Component().Glyph()) : nullptr;
      if (!member || !aSeen.insert(member).second) continue;
      CollectGlyphMasters(*member, aMasters);
      CollectMemberMasters(*member, aMasters, aSeen);
    }
  }
}

// CFF2 charstrings hold no components: the cubic pass decomposes every
// layer, each with its members at its own location. A composite that has
// no layer of its own at a master its members vary at (its members' places
// need none in a TrueType font) gets one, interpolated, so its decomposed
// outline varies with its members.
void GiveCompositesTheMastersOfTheirMembers(TFontContainer& aCopy) {
  for (int32_t i = 0; i < aCopy.Count(); ++i) {
    TGlyphContainer& glyph = *aCopy.Items(i);
    if (glyph.HasState(TGlyphContainerState::gsDeletePending)) continue;
    TFontMasterReferenceList masters;
    std::unordered_set<const TGlyphContainer*> seen{&glyph};
    CollectMemberMasters(glyph, masters, seen);
    for (TFontMaster* master : masters)
      if (!glyph.Layers().FindByMaster(master)) glyph.Layers().ForceMaster(master, true);
  }
}


// A copy is a whole document, and freeing it took about a fifth of an
// export: it goes to the deferred-freeing thread. Nothing outside the copy
// refers to it, and it shares with its source only implicitly shared data
// and the master outlines' elements it reads, which its destructors never
// touch.
void FreeLater(std::unique_ptr<TFontContainer> aCopy) noexcept {
  if (!aCopy) return;
  try {
    TGarbageCollectorInstance& collector = TGarbageCollector::Instance();
    collector.Collect(TGarbageItem::Of(aCopy.get()));
    aCopy.release();
  } catch (...) {
    // Without a collector (shut-down) the copy is freed here.
  }
}

// What a glyph's outlines hold, as far as the preparation's steps ask: a
// clear bit says a step has nothing to do on the glyph, so it passes over it
// without reaching the glyph's layers. A bit set says only "maybe".
enum TOutlineTrait : uint8_t {
  otComponents = 1 << 0,  // in a layer or a layer's background
  otDecorations = 1 << 1,
  otStrokes = 1 << 2,
  otOpenOrFlagged = 1 << 3,  // an open path, or an element with flags set
  otCubic = 1 << 4,          // open corner loops are looked for on cubic paths only
  otMasks = 1 << 5,
  // Only while the census is taken: a layer's member that forcing supported
  // components decomposes (a scale that 2.14 cannot hold, or a reversed
  // direction), as TOutlineElements::ForceSupportedComponents asks. A
  // member of an empty glyph stays: the record places it as the font did.
  otUnsupportedComponents = 1 << 6,
  otAll = 0xFF,
};

uint8_t TraitsOf(const TOutlineElements& aElements) {
  uint8_t traits = 0;
  for (const TOutlineElement* e : aElements) {
    if (!e->Flags.IsEmpty()) traits |= otOpenOrFlagged;
    if (e->Mask()) traits |= otMasks;
    if (const TOutlinePath* path = e->AsPath()) {
      if (path->IsStroked()) traits |= otStrokes;
      const TContour& contour = path->Contour();
      if (!contour.Closed()) traits |= otOpenOrFlagged;
      if (contour.BezierCurve() == TBezierCurve::bcCubicCFF) traits |= otCubic;
    } else {
      traits |= otComponents;
      const TOutlineComponent* component = e->AsComponent();
      if (component && (component->Component().ScaleOutOfBounds() || component->Component().OppositeDirection))
        traits |= otUnsupportedComponents;
    }
  }
  return traits;
}

// Reads the glyph's own layers only; writes nothing.
uint8_t TraitsOf(const TGlyphContainer& aGlyph) {
  uint8_t traits = 0;
  for (const auto& layer : aGlyph.Layers()) {
    traits |= TraitsOf(layer->Outline().ElementsToRead());
    if (const TPathDecorations* decorations = layer->GetPathDecorations(); decorations && !decorations->IsEmpty())
      traits |= otDecorations;
    if (const TBackgroundLayer* background = layer->BackgroundIfExists())
      if (TraitsOf(background->Outline().ElementsToRead()) & otComponents) traits |= otComponents;
  }
  return traits;
}

}  // namespace

// The traits of the copy's glyphs in glyph order, each with its glyph: after
// glyphs left, the entries of those that stayed are found again by address
// (their order is kept); a glyph without an entry counts as holding anything.
// A step that changes a glyph sets all its bits.
class TExportGlyphTraits {
 public:
  void Clear() {
    fGlyphs.clear();
    fTraits.clear();
  }
  // The census of the whole copy, in glyph order; with aForceComponents
  // (TrueType) every glyph's layers hold only members the format can
  // place afterwards.
  void Take(TFontContainer& aFont, bool aForceComponents);
  uint8_t Of(const TGlyphContainer& aGlyph) const {
    const size_t i = static_cast<size_t>(aGlyph.GlyphIndex());
    return i < fGlyphs.size() && fGlyphs[i] == &aGlyph ? fTraits[i] : static_cast<uint8_t>(otAll);
  }
  bool MayHave(const TGlyphContainer& aGlyph, uint8_t aTraits) const { return (Of(aGlyph) & aTraits) != 0; }
  void Changed(const TGlyphContainer& aGlyph) {
    const size_t i = static_cast<size_t>(aGlyph.GlyphIndex());
    if (i < fGlyphs.size() && fGlyphs[i] == &aGlyph) fTraits[i] = otAll;
  }
  // Once the font's glyph list changed: the entries follow their glyphs.
  void Follow(const TFontContainer& aFont) {
    size_t from = 0;
    size_t to = 0;
    for (const TGlyphContainer* glyph : aFont) {
      size_t at = from;
      while (at < fGlyphs.size() && fGlyphs[at] != glyph) ++at;
      if (at == fGlyphs.size()) {
        // Not met in order: the rest is unknown.
        fGlyphs.resize(to);
        fTraits.resize(to);
        return;
      }
      fGlyphs[to] = glyph;
      fTraits[to] = fTraits[at];
      ++to;
      from = at + 1;
    }
    fGlyphs.resize(to);
    fTraits.resize(to);
  }

 private:
  std::vector<const TGlyphContainer*> fGlyphs;
  std::vector<uint8_t> fTraits;
};

void TExportGlyphTraits::Take(TFontContainer& aFont, bool aForceComponents) {
  // The looks run on the worker threads: each reads its own glyph's
  // layers, and writes only its own slot, while no glyph changes. Then, in
  // glyph order on this thread, the glyphs with a member to decompose are
  // forced and looked at again. Whether a member must be decomposed is its
  // own matter, not its glyph's, so forcing one glyph never makes another
  // need it; most glyphs are never reached on this thread.
  const auto count = static_cast<size_t>(aFont.Count());
  fGlyphs.assign(count, nullptr);
  fTraits.assign(count, 0);
  // Pinned with the grain of the copy's passes: a glyph is looked at on the
  // thread that copied it.
  ParallelForPinned(aFont.Count(), kGlyphPassGrain, [this, &aFont](int64_t aBegin, int64_t aEnd) {
    for (int64_t i = aBegin; i < aEnd; ++i) {
      const TGlyphContainer* glyph = aFont.Items(int32_t(i));
      fGlyphs[static_cast<size_t>(i)] = glyph;
      fTraits[static_cast<size_t>(i)] = TraitsOf(*glyph);
    }
  });
  for (size_t i = 0; i < count; ++i) {
    uint8_t& traits = fTraits[i];
    if (aForceComponents && (traits & otUnsupportedComponents)) {
      TGlyphContainer* glyph = aFont.Items(int32_t(i));
      glyph->Layers().ForceSupportedComponents(/*aKeepEmptyMembers=*/true);
      traits = TraitsOf(*glyph);
    }
    traits &= static_cast<uint8_t>(~otUnsupportedComponents);
  }
}

namespace {

bool HasMemberAmong(const TOutlineElements& aElements, const std::unordered_set<const IMemberGlyph*>& aGlyphs) {
  for (const TOutlineElement* element : aElements)
    if (const TOutlineComponent* component = element->AsComponent())
      if (aGlyphs.count(component->Component().Glyph())) return true;
  return false;
}

// Whether a layer of the glyph, or a layer's background, holds a member of
// one of the glyphs.
bool HasMemberAmong(const TGlyphContainer& aGlyph, const std::unordered_set<const IMemberGlyph*>& aGlyphs) {
  for (const auto& layer : aGlyph.Layers()) {
    if (HasMemberAmong(layer->Outline().ElementsToRead(), aGlyphs)) return true;
    if (const TBackgroundLayer* background = layer->BackgroundIfExists())
      if (HasMemberAmong(background->Outline().ElementsToRead(), aGlyphs)) return true;
  }
  return false;
}

// Calls aVisit with each glyph aGlyph names: the members in every layer
// and background, and the colour layers, once per mention.
template <typename TVisit>
void ForEachNamedGlyph(const TGlyphContainer& aGlyph, bool aMayHaveMembers, TVisit&& aVisit) {
  const auto elements = [&aVisit](const TOutlineElements& aElements) {
    for (const TOutlineElement* element : aElements)
      if (const TOutlineComponent* component = element->AsComponent())
        if (const IMemberGlyph* member = component->Component().Glyph()) aVisit(member);
  };
  if (aMayHaveMembers)
    for (const auto& layer : aGlyph.Layers()) {
      elements(layer->Outline().ElementsToRead());
      if (const TBackgroundLayer* background = layer->BackgroundIfExists())
        elements(background->Outline().ElementsToRead());
    }
  for (const TColorGlyph& layer : aGlyph.ColorGlyphs())
    if (layer.fGlyph) aVisit(layer.fGlyph);
}

// Whether the glyph's main outline has a member: only those make glyphs members.
bool HasMembers(TGlyphContainer& aGlyph) {
  const TOutlineBase* main = aGlyph.MainOutline();
  if (!main) return false;
  for (const TOutlineElement* element : main->ElementsToRead())
    if (element->AsComponent()) return true;
  return false;
}

// A lookup the import kept as the bytes it read (a type the model has no
// class for, or a cursive lookup whose anchors clash with an earlier one):
// its glyph ids mean the same glyphs only while they stay where they were.
bool IsKeptAsRead(const TAbstractFeatureSetLookup& aLookup) {
  for (const TAbstractFeatureSetLookupSub* sub : aLookup.SubTables().List()) {
    if (const auto* gpos = dynamic_cast<const TGPOSUnknownLookupSub*>(sub); gpos && !gpos->RawData().isEmpty())
      return true;
    if (const auto* gsub = dynamic_cast<const TGSUBUnknownLookupSub*>(sub); gsub && !gsub->RawData().isEmpty())
      return true;
  }
  return false;
}

TAbstractFeatureSetLookup* FirstLookupKeptAsRead(const TOpenTypeFeatureSet& aFeatures) {
  for (TAbstractFeatureSetLookup* lookup : aFeatures.Lookups().List())
    if (IsKeptAsRead(*lookup)) return lookup;
  return nullptr;
}

}  // namespace

void TOpenTypeExporter::ReleaseFontCopy() noexcept { FreeLater(std::move(fFontContainer)); }

void TOpenTypeExporter::ReleaseSource() noexcept { FreeLater(std::move(fOwnedSource)); }

std::unique_ptr<TFontContainer> TOpenTypeExporter::Snapshot(TFontContainer& aDocument) {
  auto snapshot = std::make_unique<TFontContainer>();
  // The caller waits for the snapshot, and the export thread reads it from
  // another core in any case: its glyphs are copied on several threads.
  const TGlyphsCopiedInParallel inParallel;
  // The master outlines are shared with the document: whichever side
  // changes one first takes a copy, so the document may be edited or
  // closed while the snapshot exports.
  snapshot->CloneFrom(aDocument, TCloneOutlines::coShare);
  return snapshot;
}

bool TOpenTypeExporter::IsGlyphExported(const TGlyphContainer& aGlyph) const {
  const TGlyphExportOptions flags = aGlyph.ExportOptions();
  if (flags.Contains(TGlyphExportOption::eoAll)) return true;
  return Ord(fOptions.ExportOption) <= 15 && flags.Contains(fOptions.ExportOption);
}

void TOpenTypeExporter::PrepareFontCopy(bool aSoleOutput) {
  CheckAbort();
  DoProgress(QStringLiteral("Preparing font for export..."), 1);
  fMasterDst = nullptr;
  ReleaseFontCopy();
  if (aSoleOutput && fOwnedSource) {
    // The snapshot is the exporter's own, and the only output reads nothing
    // of the source once its copy is made: the snapshot is that copy, where
    // copying it again cost a copy on the export thread. Its master outlines
    // stay shared with the document's until either side changes one.
    fFontContainer = std::move(fOwnedSource);
    fSourceTaken = true;
  } else {
    fFontContainer = std::make_unique<TFontContainer>();
    // The glyphs are copied on several threads, pinned: the per-glyph passes
    // after the copy (the outline looks, the records written ahead) run
    // pinned at the copy's grain and find each glyph on the thread that
    // copied it. What the steps on this thread then wait for in other cores'
    // caches costs less than the copy gains.
    //
    // The copy shares the source's master outlines until either changes
    // one: the source is a snapshot the exporter owns, or the caller's
    // document.
    const TGlyphsCopiedPinned pinned;
    fFontContainer->CloneFrom(fFontContainerOrg, TCloneOutlines::coShare);
  }
  if (fFontContainer->Count() == 0) throw FontException(QStringLiteral("Can't save font files with zero glyphs."));
  fKeptGlyphOrder.clear();
  fKeptGlyphOrder.reserve(size_t(fFontContainer->Count()));
  for (const TGlyphContainer* glyph : *fFontContainer) fKeptGlyphOrder.push_back(glyph->StableId());
  // A kept COLR names its colour glyphs by these ids: the names say what a
  // COLR left out loses.
  fKeptColourGlyphNames.clear();
  if (fFontContainer->UnknownTables().TableByTag(TTag("COLR")))
    for (const TGlyphContainer* glyph : *fFontContainer) fKeptColourGlyphNames.push_back(glyph->Name());
  if (AppSettings().FontExportForceNotdef) ForceNotdef();
}

void TOpenTypeExporter::ForceNotdef() {
  TFontContainer& copy = *fFontContainer;
  copy.BeginUpdate();
  TGlyphContainer* notdef = nullptr;
  TGlyphContainer* first = copy.Items(0);
  const int32_t named = copy.GlyphIndexByName(QStringLiteral(".notdef"));
  if (named >= 0 && IsGlyphExported(*copy.Items(named))) {
    notdef = copy.Items(named);
    if (named != 0) copy.MoveGlyph(named, 0);
  } else if (!copy.SourceFacts().FromSource && !first->IsMapped() && IsGlyphExported(*first)) {
    // A font's glyph 0 is its missing glyph, whatever its name: it stays
    // where it is, drawn as it is, and no glyph index moves.
    notdef = first;
    // Its kept side bearing, found by name, goes with it.
    QHash<QString, TKeptSideBearing>& kept = copy.SourceFacts().SideBearings;
    if (kept.contains(first->Name())) {
      const TKeptSideBearing sideBearing = kept.take(first->Name());
      kept.insert(QStringLiteral(".notdef"), sideBearing);
    }
  } else {
    // A source's first glyph is one like any other: it keeps its name and
    // outline behind a new .notdef, as ufo2ft builds it.
    notdef = copy.InsertGlyph(0);
    // The new one is drawn as the missing glyph. A font's own .notdef is
    // written as it is, an empty one too, as the font reads back.
    copy.ForceNotdefOutline(notdef);
  }
  notdef->SetName(QStringLiteral(".notdef"));
  copy.UpdateIndexes();
  copy.EndUpdate(false);
}

void TOpenTypeExporter::PrepareVariableFont(int32_t aIndex, bool aSoleOutput) {
  // The definition is kept aside first: the subset is made after the copy,
  // and the only output takes an owned source as its copy.
  TVFVariableFont definition;
  if (aIndex >= 0) definition.Assign(*fVariableFonts.Items(aIndex));
  PrepareFontCopy(aSoleOutput);
  TFontContainer& copy = *fFontContainer;
  if (aIndex < 0)
    copy.TruncateVariableFont();
  else
    copy.SubSet(definition);
  fMasterDst = copy.FontMasters().DefaultMaster();
  copy.FontMasters().SortByTags();
  copy.VarInstances().SortByTags();
  PrepareFont();
}

void TOpenTypeExporter::PrepareStaticSingle() {
  fNumberOfExports = 1;
  PrepareFontCopy(true);
  TFontContainer& copy = *fFontContainer;
  // The location the font window showed, a master of its own in the copy
  // when no master stands there.
  if (fSingleTupleKnown) {
    TVarTuple tuple;
    tuple.Assign(fSingleTuple);
    fMasterDst = copy.FontMasters().ForceMaster(tuple, false);
  }
  if (!fMasterDst) fMasterDst = copy.FontMasters().DefaultMaster();
  if (!fMasterDst) throw FontException(QStringLiteral("The font has no master to export."));
  if (Trim(fMasterDst->Name()).isEmpty()) fMasterDst->SetNameFromCoordinates();
  PrepareFont();
}

void TOpenTypeExporter::PrepareMaster(TFontMaster& aMaster) {
  PrepareFontCopy();
  // The copy's master at the source master's place: master names need not
  // be unique, and by name two masters of one name were both the first.
  TFontMasters& sources = fFontContainerOrg.FontMasters();
  TFontMasters& copies = fFontContainer->FontMasters();
  TFontMaster* master = nullptr;
  for (int32_t i = 0; i < sources.Count() && !master; ++i)
    if (sources.Items(i) == &aMaster && i < copies.Count()) master = copies.Items(i);
  if (!master && (!copies.FindByName(aMaster.Name(), master) || !master))
    throw FontException(QStringLiteral("The master \"%1\" is not in the export copy.").arg(aMaster.Name()));
  fMasterDst = master;
  PrepareFont();
}

void TOpenTypeExporter::PrepareInstance(TVarInstance& aInstance) {
  PrepareFontCopy();
  TFontContainer& copy = *fFontContainer;
  TFontMaster* master = nullptr;
  if (!copy.FontMasters().FindByCoordinates(aInstance.Coordinates, master) || !master) {
    TVarTuple tuple;
    copy.VariationAxes().SetTuple(tuple, aInstance.Coordinates);
    master = copy.FontMasters().ForceMaster(tuple, false);
  }
  if (!master) throw FontException(QStringLiteral("No master at the instance's location."));
  fMasterDst = master;
  if (copy.VarInstances().FindByCoordinates(aInstance.Coordinates) < 0) {
    TVarInstance* added = copy.AddVarInstance();
    added->Assign(aInstance);
  }
  PrepareFont();
}

bool TOpenTypeExporter::KeepsGlyphOrder() const {
  const TFontContainer& copy = *fFontContainer;
  if (copy.Count() != int32_t(fKeptGlyphOrder.size())) return false;
  for (int32_t i = 0; i < copy.Count(); ++i)
    if (copy.Items(i)->StableId() != fKeptGlyphOrder[size_t(i)]) return false;
  return true;
}

bool TOpenTypeExporter::RemoveExcludedGlyphs(bool aMemberFlagsKnown, TExportGlyphTraits& aTraits,
                                             int32_t& aUnusedKept) {
  TFontContainer& copy = *fFontContainer;
  const bool unused = AppSettings().FontExportExcludeUnusedGlyphs;
  // A kept table naming glyph ids (MATH variants, bitmap strikes) is copied
  // as it is, which holds only while every glyph stays where it was: glyphs
  // only it uses are then not unused. Once the order changed, or a glyph
  // leaves this export, the table is left out and unused glyphs go.
  bool keepUnused = unused && (copy.UnknownTables().FirstNamingGlyphs() || FirstLookupKeptAsRead(copy.FeatureSet())) &&
                    KeepsGlyphOrder();
  for (const TGlyphContainer* glyph : copy)
    if (keepUnused && !IsGlyphExported(*glyph)) keepUnused = false;
  aUnusedKept = 0;
  copy.BeginUpdate();
  if (unused) {
    // Whether a glyph is used follows from the composites, colour layers,
    // variation sequences and substitutions as they stand now.
    if (!aMemberFlagsKnown)
      UpdateGlyphMemberFlags(copy, [&aTraits](const TGlyphContainer& aGlyph) {
        return aTraits.MayHave(aGlyph, otComponents | otDecorations);
      });
    copy.FeatureSet().MarkGlyphFlags(false);
  }
  bool any = false;
  // The member flags stay right when no glyph that leaves makes another a
  // member: its composites and colour layers name no glyph that stays.
  bool memberFlagsKept = true;
  const auto leave = [&](TGlyphContainer& aGlyph) {
    aGlyph.MarkForDeletion();
    any = true;
    if (memberFlagsKept &&
        ((aTraits.MayHave(aGlyph, otComponents) && HasMembers(aGlyph)) || !aGlyph.ColorGlyphs().IsEmpty()))
      memberFlagsKept = false;
  };
  std::vector<TGlyphContainer*> unusedLeaving;
  for (TGlyphContainer* glyph : copy) {
    if (IsGlyphExported(*glyph)) {
      if (!unused || glyph->IsUsed()) continue;
      if (keepUnused) {
        ++aUnusedKept;
        continue;
      }
      unusedLeaving.push_back(glyph);
    }
    leave(*glyph);
  }
  if (!memberFlagsKept && !unusedLeaving.empty()) LeaveWithTheUnused(unusedLeaving, aTraits, leave);
  if (any) {
    // A composite keeps its outline when its base leaves the font. Only a
    // glyph with a member among the leaving ones has anything to decompose:
    // the others are not asked, as asking each of them cost more than the
    // removal itself.
    std::unordered_set<const IMemberGlyph*> leaving;
    for (TGlyphContainer* glyph : copy)
      if (glyph->HasState(TGlyphContainerState::gsDeletePending)) leaving.insert(glyph);
    for (TGlyphContainer* glyph : copy)
      if (!glyph->HasState(TGlyphContainerState::gsDeletePending) && aTraits.MayHave(*glyph, otComponents) &&
          HasMemberAmong(*glyph, leaving)) {
        glyph->Layers().DecomposedComponentsMarkedForDeletion();
        aTraits.Changed(*glyph);
      }
    copy.RemoveDeletedGlyphsFromColor();
    copy.PrepareForGlyphDeletion();
    copy.DeleteMarkedGlyphs();
  }
  copy.EndUpdate(false);
  if (any) aTraits.Follow(copy);
  return unused && memberFlagsKept;
}

void TOpenTypeExporter::LeaveWithTheUnused(std::vector<TGlyphContainer*> aLeaving, const TExportGlyphTraits& aTraits,
                                           const std::function<void(TGlyphContainer&)>& aLeave) {
  // A glyph named only by unused glyphs leaves with them in this round: a
  // chain of components otherwise took a round a link. Every mention in
  // every layer, background and colour stack counts, so no glyph that stays
  // names one of these and nothing is decomposed for them; a glyph left
  // out for its export flag passes nothing on (who names it decomposes it).
  TFontContainer& copy = *fFontContainer;
  struct TNamed {
    TGlyphContainer* Glyph = nullptr;
    int32_t Mentions = 0;
  };
  std::unordered_map<const IMemberGlyph*, TNamed> named;
  named.reserve(size_t(copy.Count()));
  for (TGlyphContainer* glyph : copy) named[glyph].Glyph = glyph;
  for (TGlyphContainer* glyph : copy)
    ForEachNamedGlyph(*glyph, aTraits.MayHave(*glyph, otComponents), [&named](const IMemberGlyph* aMember) {
      if (auto it = named.find(aMember); it != named.end()) ++it->second.Mentions;
    });
  while (!aLeaving.empty()) {
    TGlyphContainer* glyph = aLeaving.back();
    aLeaving.pop_back();
    ForEachNamedGlyph(*glyph, aTraits.MayHave(*glyph, otComponents), [&](const IMemberGlyph* aMember) {
      auto it = named.find(aMember);
      if (it == named.end() || --it->second.Mentions > 0) return;
      TGlyphContainer& member = *it->second.Glyph;
      if (member.HasState(TGlyphContainerState::gsDeletePending) || !IsGlyphExported(member) ||
          member.IsUsedOnItsOwn())
        return;
      aLeave(member);
      aLeaving.push_back(&member);
    });
  }
}

void TOpenTypeExporter::RemoveOverlaps() {
  TFontContainer& copy = *fFontContainer;
  for (TGlyphContainer* glyph : copy) {
    CheckAbort();
    DoProgress(QStringLiteral("Removing overlap glyph %1 (%2)").arg(glyph->GlyphIndex()).arg(glyph->Name()), 8, false);
    for (const auto& layer : glyph->Layers()) layer->RemoveOverlap();
    glyph->Layers().InvalidateInstance();
  }
}

void TOpenTypeExporter::PrepareFont() {
  CheckAbort();
  DoProgress(QStringLiteral("Preparing font for export..."), 3);
  TFontContainer& copy = *fFontContainer;
  copy.VariationAxes().FixOrder();
  const bool isStatic = fOptions.ExportVar != TExportVar::evVariable;
  copy.BeginUpdate();
  copy.ForceDefault(fMasterDst);
  if (isStatic) {
    copy.ApplyVariations(fMasterDst);
    TOpenTypeFeatureSet& features = copy.FeatureSet();
    while (features.Variations().Count() > 0)
      features.DeleteVariation(features.Variations().Items(features.Variations().Count() - 1));
    for (int32_t i = features.Features().Count() - 1; i >= 0; --i)
      if (features.Features().Items(i)->Tag() == FeatureTag("rvrn"))
        features.DeleteFeature(features.Features().Items(i));
    copy.ForceSingleInstance();
  }
  copy.EndUpdate(false);

  copy.BeginUpdate();
  if (AppSettings().FontExportFlattenComponents) {
    DoProgress(QStringLiteral("Flatten components..."), 4);
    copy.FlattenComponents();
  }
  // What each glyph holds, learnt once: the steps after it pass over the
  // glyphs without.
  TExportGlyphTraits traits;
  traits.Take(copy, IsTrueType());
  // Colour glyphs as the colour format asks.
  const TColorFormat color = fOptions.ColorFormat;
  if (color == TColorFormat::cfBoth || color == TColorFormat::cfSVGCPAL || color == TColorFormat::cfSVG) {
    copy.ConvertCOLRtoSVG(color == TColorFormat::cfSVGCPAL, fOptions.OpenContours == TOpenContours::ocSingleStroke ||
                                                                fOptions.OpenContours == TOpenContours::ocDoubleStroke);
    traits.Clear();
  }
  if (color != TColorFormat::cfBoth && color != TColorFormat::cfCOLR) copy.ClearColorGlyphs();
  copy.FeatureSet().CheckRanges();
  // Decorations become outline points before anything measures the outlines.
  for (TGlyphContainer* glyph : copy) {
    if (glyph->HasState(TGlyphContainerState::gsDeletePending) || !traits.MayHave(*glyph, otDecorations)) continue;
    bool decorated = false;
    for (const auto& layer : glyph->Layers()) {
      TPathDecorations* decorations = layer->GetPathDecorations();
      if (!decorations || decorations->IsEmpty()) continue;
      TPathDecorationDecomposerV2::DecomposeLayer(*layer);
      decorated = true;
    }
    if (decorated) {
      glyph->Layers().InvalidateInstance();
      traits.Changed(*glyph);
    }
  }
  const int32_t counted = copy.Count();
  copy.EndUpdate(false);
  if (copy.Count() != counted) traits.Follow(copy);

  // Decomposing can make more glyphs unused or leave bases behind: until
  // stable. A later round computes the member flags again only when a glyph
  // that left had members.
  int32_t before = -1;
  bool memberFlagsKnown = false;
  int32_t unusedKept = 0;
  while (before != copy.Count()) {
    before = copy.Count();
    memberFlagsKnown = RemoveExcludedGlyphs(memberFlagsKnown, traits, unusedKept);
  }
  if (unusedKept > 0) {
    if (const TTableUnknown* table = copy.UnknownTables().FirstNamingGlyphs())
      fWarnings << QStringLiteral("%1 unused glyphs were kept: the kept table \"%2\" names glyphs by their index.")
                       .arg(unusedKept)
                       .arg(TagToString(table->TableTag()));
    else
      fWarnings << QStringLiteral(
                       "%1 unused glyphs were kept: the lookup \"%2\", kept as it was read, names glyphs "
                       "by their index.")
                       .arg(unusedKept)
                       .arg(FirstLookupKeptAsRead(copy.FeatureSet())->Name());
  }
  // Glyphs moved all the same (export flags, a .notdef put first): a lookup
  // kept as read would name other glyphs, so it is left out.
  if (!KeepsGlyphOrder()) {
    TOpenTypeFeatureSet& features = copy.FeatureSet();
    while (TAbstractFeatureSetLookup* kept = FirstLookupKeptAsRead(features)) {
      fWarnings << QStringLiteral(
                       "The lookup \"%1\" was left out: it is kept as it was read and names glyphs by "
                       "their index, which moved.")
                       .arg(kept->Name());
      features.DeleteLookup(kept);
    }
  }
  if (copy.Count() == 0)
    throw FontException(
        QStringLiteral("There are no glyphs included for this export. Can't save font files without glyphs."));
  if (copy.Count() > 65535) throw FontException(QStringLiteral("Can't save font files with more than 65535 glyphs."));
  // Readers refuse a CFF table of one glyph (ots-sanitize: "Failed to parse
  // Top DICT Data"): no such file is written.
  if (copy.Count() == 1 && !IsTrueType() && fOptions.ExportVar != TExportVar::evVariable)
    throw FontException(QStringLiteral("Only .notdef is included for this export: a font of PostScript outlines needs "
                                       "another glyph, as readers refuse a CFF table of one glyph. Include a glyph "
                                       "(unused glyphs are left out) or export TrueType outlines."));

  CheckAbort();
  copy.BeginUpdate();
  try {
    // The glyphs that left take their rules along and can empty subtables,
    // and lookups with them: no table form holds a subtable without rules,
    // and a lookup without subtables does nothing.
    copy.FeatureSet().RemoveEmptyLookups();
    DoProgress(QStringLiteral("Processing components..."), 6);
    if (fOptions.ComponentAction != TComponentAction::comNoChange) {
      copy.ProcessComponentAction(fOptions.ComponentAction);
      traits.Clear();
    }
    // Each step below changes only the glyph it is on, and one that found
    // something to do leaves the glyph to every later step.
    DoProgress(QStringLiteral("Expanding stroked contours..."), 8);
    TGlyphLayerList masters;
    for (TGlyphContainer* glyph : copy)
      if (traits.MayHave(*glyph, otStrokes)) {
        ExpandStrokesOf(*glyph, masters);
        traits.Changed(*glyph);
      }
    switch (fOptions.OpenContours) {
      case TOpenContours::ocExclude:
        for (TGlyphContainer* glyph : copy)
          if (traits.MayHave(*glyph, otOpenOrFlagged)) {
            glyph->DeleteOpenContours();
            traits.Changed(*glyph);
          }
        break;
      case TOpenContours::ocSingleStroke:
        copy.PerformSingleStroke();
        traits.Clear();
        break;
      case TOpenContours::ocDoubleStroke:
        copy.PerformDoubleStroke();
        traits.Clear();
        break;
      default:
        break;
    }
    if (isStatic) {
      // Each glyph's loops are its own: on the worker threads, each writing
      // only its glyph and its own traits slot.
      const double maxLeg = copy.OpenCornerMaxLeg();
      ParallelForPinned(copy.Count(), kGlyphPassGrain, [&](int64_t aBegin, int64_t aEnd) {
        const TGlyphEditsHeld held;
        for (int64_t i = aBegin; i < aEnd; ++i) {
          TGlyphContainer* glyph = copy.Items(int32_t(i));
          if (traits.MayHave(*glyph, otCubic) && RemoveOpenCornerLoopsOf(*glyph, maxLeg)) traits.Changed(*glyph);
        }
      });
    }
    DoProgress(QStringLiteral("Flattening mask contours..."), 8);
    for (TGlyphContainer* glyph : copy)
      if (traits.MayHave(*glyph, otMasks))
        FlattenMasksOf(*glyph);
      else
        glyph->Layers().InvalidateInstance();
    if (fOptions.ContourAction == TContourAction::conRemoveOverlap) RemoveOverlaps();
    if (fOptions.AutoCalcs.Contains(TExportAutoCalc::eacCharRanges)) AutoCalcCharRanges(copy);
    if (fOptions.AutoCalcs.Contains(TExportAutoCalc::eacMetrics))
      copy.AutoCalcAdditionalMetrics(fOptions.KeptAdditionalMetrics);
    if (fOptions.AutoCalcs.Contains(TExportAutoCalc::eacModified))
      copy.GlobalMetrics().fModified = DateTimeToLongDateTime(LocalToUTCDateTime(NowDateTime()));
    if (!fOptions.FontFamily.isEmpty()) copy.SetFontTestName(fOptions.FontFamily);
    copy.ReplaceNameVariables();
    copy.AutoCalcNaming(!isStatic, fOptions.AutoCalcs.Contains(TExportAutoCalc::eacFamilyNames),
                        fOptions.AutoCalcs.Contains(TExportAutoCalc::eacExtendedNames));
  } catch (...) {
    copy.EndUpdate(false);
    throw;
  }
  copy.EndUpdate(false);
  DoProgressStep(9);
}

uint8_t TOpenTypeExporter::OutlineStepsOf(TGlyphContainer& aGlyph) {
  TGlyphLayers& layers = aGlyph.Layers();
  uint8_t steps = 0;
  for (int i = 0; i < layers.Count(); ++i) {
    TGlyphLayerNew* layer = layers.Items(i);
    const bool master = layer->LayerKind() == TGlyphLayerKind::glkMaster;
    // The out-of-bounds step clears the element selection a layer has, or
    // else its default master's: that master is one of the layers, so a
    // selection on any layer counts.
    if (layer->OwnSelectionIfExists()) steps |= osOutOfBounds;
    const TOutlineElements& elements = layer->Outline().ElementsToRead();
    bool paths = false;
    bool components = false;
    for (const TOutlineElement* e : elements) {
      if (!e->Flags.IsEmpty() || e->OutOfBounds()) steps |= osOutOfBounds;
      if (const TOutlinePath* path = e->AsPath()) {
        paths = true;
        if (master && path->Contour().BezierCurve() != TBezierCurve::bcQuadraticTTF) steps |= osCurves;
      } else {
        components = true;
        // Read from the element itself: asking the list's member view would
        // make the contour and member views of every layer of the copy.
        if (master && e->AsComponent()->Component().HasSmartCoordinates()) steps |= osSmart;
      }
    }
    if (paths && components) steps |= osHybrids;
  }
  // What the out-of-bounds step does to every glyph: its interpolations are
  // made again when asked. Nothing before that step changes a glyph with
  // nothing to do, so an instance made meanwhile is the one made after it.
  if (!(steps & osOutOfBounds)) layers.InvalidateInstance();
  return steps;
}

void TOpenTypeExporter::PrepareOutlines() {
  TFontContainer& copy = *fFontContainer;
  const bool isStatic = fOptions.ExportVar != TExportVar::evVariable;
  // A CFF table always names its glyphs: an opened font that kept its names
  // (and a CID-keyed one, whose CIDs follow the names) writes them as they
  // are, made valid, unless release names are asked for.
  const TSourceFontFacts& facts = copy.SourceFacts();
  if (fOptions.IncludeGlyphNames == TGlyphNameStyle::gnsRelease)
    copy.ForceValidPostScriptNames(!IsTrueType());
  else if (!IsTrueType())
    copy.ForceValidPostScriptNames(true, !(facts.KeepGlyphNames || facts.CIDKeyed));
  // One look at each glyph says which of the steps below have anything to
  // do on it; each step changes only its own glyph, and a glyph a step
  // changed goes through every later one. Most glyphs need none, and the
  // steps used to walk every glyph's layers and elements each. The looks run
  // on the worker threads: a look reads its own glyph alone and writes only
  // its own element views and instance caches.
  std::vector<uint8_t> steps(static_cast<size_t>(copy.Count()));
  ParallelForPinned(copy.Count(), kGlyphPassGrain, [&copy, &steps](int64_t aBegin, int64_t aEnd) {
    for (int64_t i = aBegin; i < aEnd; ++i) steps[static_cast<size_t>(i)] = OutlineStepsOf(*copy.Items(int32_t(i)));
  });
  auto step = [&](uint8_t aStep, const std::function<void(TGlyphContainer&)>& aRun) {
    for (int32_t i = 0; i < copy.Count(); ++i)
      if (steps[static_cast<size_t>(i)] & aStep) {
        aRun(*copy.Items(i));
        steps[static_cast<size_t>(i)] = osAll;
      }
  };
  step(osHybrids, [](TGlyphContainer& aGlyph) { aGlyph.DecomposeHybrids(); });
  if (IsTrueType()) {
    DoProgress(QStringLiteral("Force quadratic bezier curves"), 15);
    step(osCurves, [](TGlyphContainer& aGlyph) { aGlyph.ForceQuadraticBezierCurves(); });
  } else {
    DoProgress(QStringLiteral("Force cubic bezier curves"), 15);
    if (!isStatic) GiveCompositesTheMastersOfTheirMembers(copy);
    copy.ForceCubicBezierCurves();
    std::fill(steps.begin(), steps.end(), static_cast<uint8_t>(osAll));
  }
  step(osOutOfBounds, [](TGlyphContainer& aGlyph) { aGlyph.ProcessElementsOutOfBounds(); });
  if (!isStatic) {
    copy.ConvertVariableComposites();
    std::fill(steps.begin(), steps.end(), static_cast<uint8_t>(osAll));
  }
  step(osSmart, [](TGlyphContainer& aGlyph) {
    if (!aGlyph.HasState(TGlyphContainerState::gsDeletePending)) aGlyph.Layers().DecomposeSmartComponents();
  });
  // Which member gives a written composite its metrics is marked in the
  // pass that writes the records (BuildGlyphData).
}

}  // namespace qm
