/*
 * Holds the lookup and subtable an editor shows and records in a set of flags what the window has
 * to rebuild. Every switch of lookup or subtable ends in the virtual Init, which is where a
 * derived editor drops its pointers into the old subtable. The flags add up until ClearChanges
 * empties them. The node context helpers walk parent links from a node up to the root and collect
 * the feature set objects they meet.
 */
#include "designer/activedata.h"

#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookupsub.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.explorer.h"
#include "shaping/shaping.debug.h"
#include "variations/variations.layers.h"

namespace qm {

TActiveData::TActiveData(TBaseLayer* aLayer) : fBaseLayerInstance(std::make_unique<TBaseLayerInstance>()) {
  fBaseLayerInstance->SetLayer(aLayer);
}

TActiveData::~TActiveData() = default;

uint16_t TActiveData::Flags() const { return fLookup->Flags(); }

TGlyphClass* TActiveData::FilterClass() const { return fLookup->FilterClass(); }

void TActiveData::SetFlags(uint16_t aFlags) {
  if (aFlags == fLookup->Flags()) return;
  Require(TCommonDataChange::cdcRepaintEditArea);
  Require(TCommonDataChange::cdcFlags);
  fLookup->SetFlags(aFlags);
}

void TActiveData::SetFilterClass(TGlyphClass* aClass) {
  if (aClass == fLookup->FilterClass()) return;
  Require(TCommonDataChange::cdcFilterClass);
  fLookup->SetFilterClass(aClass);
}

void TActiveData::SetLookup(TAbstractFeatureSetLookup* aLookup) {
  fLookup = aLookup;
  Invalidate();
}

void TActiveData::Invalidate() {
  Require(TCommonDataChange::cdcRebuildSubTableList);
  // A null lookup and a lookup without subtables both leave no subtable shown, so a subtable of
  // the previous lookup cannot stay behind.
  fLookupSub = fLookup && fLookup->SubTables().Count() > 0 ? fLookup->SubTables().Items(0) : nullptr;
  Init();
}

void TActiveData::SetLookupSub(TAbstractFeatureSetLookupSub* aLookupSub) {
  fLookupSub = aLookupSub;
  Init();
}

void TActiveData::SetSubTable(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub* aLookupSub) {
  fLookup = aLookup;
  // Both pointers are set before Init runs, so an override sees a matching lookup and subtable and
  // resets just once.
  fLookupSub = aLookupSub;
  Init();
}

void TActiveData::ClearLookupSub() {
  if (fLookupSub) fLookupSub->Clear();
  // Clearing may free items that a derived editor still points to, so Init must follow to make it
  // let go of them.
  Init();
}

void TActiveData::ClearChanges() { fRequiredUpdatesUI = {}; }

void TActiveData::Init() {
  // What an editor showed belongs to the subtable it showed.
  fSelection.clear();
  Require(TCommonDataChange::cdcRepaintEditArea);
  Require(TCommonDataChange::cdcInvalidateTree);
  Require(TCommonDataChange::cdcFlags);
  Require(TCommonDataChange::cdcRebuildFilterClass);
}

void TActiveData::UpdateTuple(TBaseLayer* aLayer) { fBaseLayerInstance->SetLayer(aLayer); }

TGlyphContainer* ClassPrimaryGlyph(const TGlyphClass* aClass) {
  TGlyphCore* glyph = nullptr;
  return aClass && aClass->TryGetPrimaryGlyph(glyph) ? AsGlyphContainer(glyph) : nullptr;
}

// ---- node context

namespace {

template <class T>
T* Object(const TOTLFDebugRef& aRef) {
  // The cast checks the real type, so a reference to another kind of object gives null. Constness
  // is dropped because the designer edits what the trace only reads.
  return const_cast<T*>(dynamic_cast<const T*>(aRef.Object));
}

}  // namespace

void TDesignerNodeContext::FromTraceNode(const TOTLFDebugBase* aNode) {
  Clear();
  for (const TOTLFDebugBase* node = aNode; node; node = node->Parent()) {
    if (const auto* variation = dynamic_cast<const TOTLFDebugVariation*>(node)) {
      Variation = Object<TOpenTypeFeatureVariation>(variation->Variation());
    } else if (const auto* data = dynamic_cast<const TOTLFDebugData*>(node)) {
      Script = Object<TOpenTypeFeatureScript>(data->Script());
      Language = Object<TOpenTypeFeatureLanguage>(data->Language());
    } else if (const auto* feature = dynamic_cast<const TOTLFDebugFeature*>(node)) {
      Feature = Object<TOpenTypeFeature>(feature->TargetFeature().Object ? feature->TargetFeature()
                                                                          : feature->SourceFeature());
    } else if (const auto* lookup = dynamic_cast<const TOTLFDebugLookup*>(node)) {
      // The guards keep the first hit on the way up. For the chain subtable S1, lookup L1,
      // subtable S2, lookup L2, the result is S1 and L1: once L1 is set, S2 and L2 are passed
      // over.
      if (!Lookup) Lookup = Object<TAbstractFeatureSetLookup>(lookup->Lookup());
    } else if (const auto* sub = dynamic_cast<const TOTLFDebugLookupSub*>(node)) {
      if (!Lookup && !LookupSub) LookupSub = Object<TAbstractFeatureSetLookupSub>(sub->LookupSub());
    }
  }
}

void TDesignerNodeContext::FromExplorerNode(const TOTLFExplorerBase* aNode) {
  Clear();
  for (const TOTLFExplorerBase* node = aNode; node; node = node->Parent()) {
    if (const auto* lookup = dynamic_cast<const TOTLFExplorerLookup*>(node))
      Lookup = lookup->Lookup();
    else if (const auto* sub = dynamic_cast<const TOTLFExplorerLookupSub*>(node))
      LookupSub = sub->LookupSub();
  }
}

}  // namespace qm
