/*
 * Keeps the list of layers of one glyph: it finds, adds, deletes and interpolates them, and
 * answers questions that concern all of them. The list owns its layers, while master layers are
 * matched to font masters by address or by design position. Compatibility results are cached
 * behind flags that Changed sets, and the interpolators are built on demand and dropped by the
 * Invalidate methods, so code that alters layers has to call the one that fits. Separately, it
 * updates metrics linked between glyphs, with a work stack in place of unbounded recursion.
 */
#include "outline/glyphlayers.h"

#include <algorithm>
#include <typeinfo>
#include <utility>
#include <vector>

#include "outline/fontcore.h"
#include "outline/glyphcore.h"
#include "outline/glyphedits.h"
#include "outline/outlineelements.glyphs.h"
#include "variations/variations.layerinterpolators.h"
#include "variations/variations.layers.h"
#include "variations/variations.masterrefs.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// The layer as a master layer, or null. The lookups ask this of every layer
// of a glyph, many times per glyph on open and export: the exact class
// answers for the master layers themselves at a small part of a dynamic
// cast's cost, and a layer of another kind cannot be one.
TGlyphLayerMaster* AsMasterLayer(TGlyphLayerNew* aLayer) {
  if (!aLayer) return nullptr;
  if (typeid(*aLayer) == typeid(TGlyphLayerMaster)) return static_cast<TGlyphLayerMaster*>(aLayer);
  // Reached by classes derived from the master layer and by the other kinds; the kind sorts out
  // the latter before the cast is paid for.
  if (aLayer->LayerKind() != TGlyphLayerKind::glkMaster) return nullptr;
  return dynamic_cast<TGlyphLayerMaster*>(aLayer);
}

// The same for a layer that may be a font master: shaping asks it for every
// glyph it takes.
const TFontMaster* AsFontMaster(const TBaseLayer* aLayer) {
  // The layer must not be null, since typeid needs an object to look at; FindByLayer checks before
  // it asks.
  if (typeid(*aLayer) == typeid(TFontMaster)) return static_cast<const TFontMaster*>(aLayer);
  return dynamic_cast<const TFontMaster*>(aLayer);
}

}  // namespace

namespace {

// A glyph's linked metrics read the glyphs they name, each settled first, so
// a chain of links nests one update in another. Past this depth the chain is
// settled from its far end instead: what the attempt settled is undone, the
// glyph reached is settled on its own, and the first is tried again. A chain
// of any length then takes a bounded stack.
constexpr size_t kLinkedMetricsDepth = 48;

// The state of one try at settling a chain, shared by the nested calls, which reach it through the
// metrics code and so cannot be handed it as an argument.
struct TLinkedMetricsAttempt {
  size_t Depth = 0;
  // True while the outermost update is inside a try. A call that finds it set is a nested one and
  // must not start a loop of its own.
  bool Open = false;
  // Each glyph the attempt settled, with whether it was changing before.
  std::vector<std::pair<TGlyphCore*, bool>> Settled;
  // The glyph the chain reached at the depth; the attempt is then undone.
  TGlyphCore* Reached = nullptr;
};
// One per thread, so updates on different threads do not take each other's calls for nested ones.
thread_local TLinkedMetricsAttempt tAttempt;

void SettleLinkedMetrics(TGlyphCore& aGlyph, bool aInvalidateBoundingBoxes) {
  TLinkedMetricsAttempt& attempt = tAttempt;
  // Once the depth was reached the whole try is discarded, so the calls still unwinding do no
  // further work.
  if (attempt.Reached) return;  // undone anyway
  if (attempt.Depth >= kLinkedMetricsDepth) {
    attempt.Reached = &aGlyph;
    return;
  }
  // Recorded before the states change, since undoing needs to know whether the glyph was changing
  // beforehand.
  attempt.Settled.push_back({&aGlyph, aGlyph.HasState(TGlyphContainerState::gsChanging)});
  // Marked as processed before its links are read, so a link that leads back to this glyph within
  // the same try returns at once instead of recursing.
  aGlyph.ChangeStates({TGlyphContainerState::gsProcessedLinkedMetrics}, {TGlyphContainerState::gsChanging});
  ++attempt.Depth;
  TGlyphLayers& layers = aGlyph.Layers();
  if (aInvalidateBoundingBoxes)
    for (const auto& layer : layers) layer->Outline().Changed();
  // Each update may come back through UpdateGlyphLinkedMetrics for the glyphs it names, one level
  // deeper. The loop ends early when one of them hit the depth.
  for (int i = 0; i < layers.Count() && !attempt.Reached; ++i) layers[i]->Metrics().UpdateLinkedMetrics();
  --attempt.Depth;
}

}  // namespace

void UpdateGlyphLinkedMetrics(TGlyphCore& aGlyph, bool aInvalidateBoundingBoxes) {
  // A processed glyph is left alone, even when the caller asks for its bounding boxes to be
  // invalidated.
  if (aGlyph.HasState(TGlyphContainerState::gsProcessedLinkedMetrics)) return;
  TLinkedMetricsAttempt& attempt = tAttempt;
  if (attempt.Open) {
    SettleLinkedMetrics(aGlyph, aInvalidateBoundingBoxes);
    return;
  }
  // The outermost update: glyphs a too deep chain reached wait here, the
  // farthest on top, and each is settled before the one that reached it.
  struct TClose {
    TLinkedMetricsAttempt& Attempt;
    // Also runs when an update throws; otherwise Open would stay set and the thread's next update
    // would be taken for a nested one.
    ~TClose() {
      Attempt = TLinkedMetricsAttempt();
    }
  } close{attempt};
  std::vector<std::pair<TGlyphCore*, bool>> waiting{{&aGlyph, aInvalidateBoundingBoxes}};
  while (!waiting.empty()) {
    // A copy, as the stack changes below while the values are in use.
    const auto [glyph, invalidate] = waiting.back();
    // A glyph waiting here may have been settled on the way by a try for another one.
    if (glyph->HasState(TGlyphContainerState::gsProcessedLinkedMetrics)) {
      waiting.pop_back();
      continue;
    }
    attempt.Open = true;
    SettleLinkedMetrics(*glyph, invalidate);
    attempt.Open = false;
    // The whole chain below this glyph fitted into the depth, so its glyphs stay processed and
    // nothing is undone.
    if (!attempt.Reached) {
      attempt.Settled.clear();
      waiting.pop_back();
      continue;
    }
    // Undone in reverse, so each glyph gets back the state it had; what the
    // undone updates wrote is written again when they are tried again.
    for (auto it = attempt.Settled.rbegin(); it != attempt.Settled.rend(); ++it)
      it->first->ChangeStates(it->second ? TGlyphContainerStates{TGlyphContainerState::gsChanging}
                                         : TGlyphContainerStates{},
                              {TGlyphContainerState::gsProcessedLinkedMetrics});
    attempt.Settled.clear();
    // For a chain of glyphs 0 to 99, the try from 0 settles 0 to 47 and reaches 48; the try from
    // 48 reaches 96; the one from 96 runs to the end. Then 48 is tried again and stops at 96,
    // which is processed by now, and last comes 0, which stops at 48.
    waiting.push_back({attempt.Reached, false});
    attempt.Reached = nullptr;
  }
}

// Adds to what the list already holds, without duplicates, so several glyphs can be collected into
// one list. Layers set to be ignored count as well.
void CollectGlyphMasters(const TGlyphCore& aGlyph, TFontMasterReferenceList& aList) {
  for (const auto& layer : aGlyph.Layers())
    if (auto* master = AsMasterLayer(layer.get()))
      if (master->Master()) aList.AddUnique(master->Master());
}

// Follows a horizontal shift of a glyph in the glyphs that use it as a component. It goes through
// every layer of the whole font, so it is costly to call in a loop over glyphs.
void MoveCompositeMembers(TFontCore& aFont, TGlyphCore* aGlyph, double aDelta) {
  for (int g = 0; g < aFont.Count(); ++g) {
    TGlyphCore* glyph = aFont.Items(g);
    if (glyph == aGlyph) continue;
    for (const auto& layer : glyph->Layers()) layer->Outline().MoveGlyph(aGlyph, aDelta, 0);
  }
}

TGlyphLayers::TGlyphLayers(TGlyphCore* aGlyph) : fGlyph(aGlyph) {}

IVariationGlyph* TGlyphLayers::VarGlyph() const { return fGlyph; }

TGlyphLayers::~TGlyphLayers() {
  // The handlers hold a pointer to this list, so they are taken off before the layers go; a
  // selection change during the teardown would otherwise call into a half-destroyed object.
  if (fAnchorSelection) fAnchorSelection->SetOnNotify(nullptr);
  if (fColorGlyphSelection) fColorGlyphSelection->SetOnNotify(nullptr);
  // The interpolators were made from this list and its layers, so they go first.
  fInterpolator.reset();
  fSmartInterpolators.reset();
  Clear();
}

TAnchorSelection& TGlyphLayers::AnchorSelection() {
  if (!fAnchorSelection) {
    fAnchorSelection = std::make_unique<TAnchorSelection>();
    // The handler uses the glyph without a check, so it is installed only when there is one.
    if (fGlyph)
      fAnchorSelection->SetOnNotify(
          [this](const TAnchorSelectionItem&, TListNotification) { fGlyph->AnchorSelectionChanged(); });
  }
  return *fAnchorSelection;
}

TElementSelection& TGlyphLayers::ColorGlyphSelection() {
  if (!fColorGlyphSelection) {
    fColorGlyphSelection = std::make_unique<TElementSelection>();
    fColorGlyphSelection->SetOnNotify([this](const TElementSelectionItem&, TListNotification) { ColorSelectionChanged(); });
  }
  return *fColorGlyphSelection;
}

TGlyphLayerNew* TGlyphLayers::Items(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[static_cast<size_t>(aIndex)].get();
}

int TGlyphLayers::IndexOf(const TGlyphLayerNew* aLayer) const {
  for (int i = 0; i < Count(); ++i)
    if (fItems[static_cast<size_t>(i)].get() == aLayer) return i;
  return -1;
}

// Pointers to the layer are dead afterwards. The cached interpolators are not touched here;
// DeleteMaster, for one, drops them itself after its deletions.
void TGlyphLayers::Delete(int aIndex) {
  CheckListIndex(aIndex, Count());
  NoteGlyphEdit();
  // Out of the list first: a layer's handlers may ask the list while it dies.
  std::unique_ptr<TGlyphLayerNew> layer = std::move(fItems[static_cast<size_t>(aIndex)]);
  fItems.erase(fItems.begin() + aIndex);
  layer.reset();
}

// Goes through Delete, so each layer has left the list before it dies, and starts from the end,
// where nothing has to move up.
void TGlyphLayers::Clear() {
  while (!fItems.empty()) Delete(Count() - 1);
}

// Takes ownership, and the pointer returned stays valid when the list grows. Changed is left to
// the caller: the master layers call it, the design helpers do not.
TGlyphLayerNew* TGlyphLayers::Add(std::unique_ptr<TGlyphLayerNew> aLayer) {
  NoteGlyphEdit();
  fItems.push_back(std::move(aLayer));
  return fItems.back().get();
}

TFontMaster* TGlyphLayers::FontDefaultMaster() const {
  TFontCore* font = fGlyph ? fGlyph->FontContainer() : nullptr;
  return font ? font->FontMasters().DefaultMaster() : nullptr;
}

// ---------------------------------------------------------------------------
// Lookup

TGlyphLayerMaster* TGlyphLayers::DefaultMaster() const {
  // The first usable master layer stands in when none belongs to the font's default master, as in
  // a glyph without a design space. Ignored layers are passed over, which Reinterpolate depends
  // on.
  TGlyphLayerMaster* first = nullptr;
  for (const auto& item : fItems) {
    auto* layer = AsMasterLayer(item.get());
    if (!layer || layer->Ignore()) continue;
    if (layer->Master() && layer->Master()->IsDefault()) return layer;
    if (!first) first = layer;
  }
  return first;
}

TOutlineBase* TGlyphLayers::MainOutline() const {
  TGlyphLayerMaster* layer = DefaultMaster();
  return layer ? &layer->Outline() : nullptr;
}

// For use as a source of data: an ignored layer is not returned and null finds nothing.
// FindByMaster differs in both points.
TGlyphLayerMaster* TGlyphLayers::MasterLayerOf(const TFontMaster* aMaster) const {
  if (!aMaster) return nullptr;
  for (const auto& item : fItems) {
    auto* layer = AsMasterLayer(item.get());
    if (layer && !layer->Ignore() && layer->Master() == aMaster) return layer;
  }
  return nullptr;
}

// Returns ignored layers too, so Reinterpolate and ForceMaster do not create a second layer for
// the master. Null finds a master layer that has no master.
TGlyphLayerMaster* TGlyphLayers::FindByMaster(const TFontMaster* aMaster) const {
  for (const auto& item : fItems) {
    auto* layer = AsMasterLayer(item.get());
    if (layer && layer->Master() == aMaster) return layer;
  }
  return nullptr;
}

TGlyphLayerMaster* TGlyphLayers::FindByLayer(const TBaseLayer* aLayer) const {
  if (!aLayer) return nullptr;
  if (aLayer->IsMaster()) {
    // A font master is answered by identity alone, even when the answer is null; it does not go on
    // to the comparison by position.
    if (const TFontMaster* master = AsFontMaster(aLayer)) return FindByMaster(master);
  }
  if (const auto* interpolated = dynamic_cast<const TLayerInterpolated*>(aLayer))
    if (interpolated->MasterHint())
      if (TGlyphLayerMaster* layer = FindByMaster(interpolated->MasterHint())) return layer;
  // Last resort: a master layer at the same position of the design space, for instances that sit
  // on a master without naming it.
  for (const auto& item : fItems) {
    auto* layer = AsMasterLayer(item.get());
    if (layer && layer->Master() && layer->Master()->GetTuple().Equals(aLayer->GetTuple())) return layer;
  }
  return nullptr;
}

// Compares addresses over all kinds of layers; null finds the first layer without a base layer.
int TGlyphLayers::IndexByLayer(const TBaseLayer* aLayer) const {
  for (int i = 0; i < Count(); ++i)
    if (fItems[static_cast<size_t>(i)]->BaseLayer() == aLayer) return i;
  return -1;
}

int TGlyphLayers::MasterCount() const {
  return static_cast<int>(std::count_if(fItems.begin(), fItems.end(), [](const auto& layer) {
    return layer->LayerKind() == TGlyphLayerKind::glkMaster;
  }));
}

TGlyphLayerDesignHelper* TGlyphLayers::FindBackground(const TFontMaster* aMaster) const {
  for (const auto& item : fItems) {
    auto* helper = dynamic_cast<TGlyphLayerDesignHelper*>(item.get());
    // A background is an ordinary helper known by this name only, so renaming one makes
    // AddBackground create another.
    if (helper && helper->MasterRef() == aMaster && helper->Name() == QLatin1String("Background")) return helper;
  }
  return nullptr;
}

std::vector<TGlyphLayerDesignHelper*> TGlyphLayers::FindHelpers(const TFontMaster* aMaster) const {
  std::vector<TGlyphLayerDesignHelper*> result;
  for (const auto& item : fItems) {
    auto* helper = dynamic_cast<TGlyphLayerDesignHelper*>(item.get());
    if (helper && helper->MasterRef() == aMaster) result.push_back(helper);
  }
  return result;
}

// ---------------------------------------------------------------------------
// Adding and removing

TGlyphLayerMaster* TGlyphLayers::AddMaster(TFontMaster* aFontMaster) {
  // Does not look for an existing layer of the master; ForceMaster does.
  auto* layer = static_cast<TGlyphLayerMaster*>(Add(std::make_unique<TGlyphLayerMaster>(this, aFontMaster)));
  Changed();
  return layer;
}

TGlyphLayerMaster* TGlyphLayers::ForceMaster(TFontMaster* aMaster, bool aInterpolate) {
  if (TGlyphLayerMaster* found = FindByMaster(aMaster)) return found;
  auto layer = std::make_unique<TGlyphLayerMaster>(this, aMaster);
  // Interpolated while it is still outside the list, so the empty layer cannot become one of its
  // own sources. In an empty list there is nothing to interpolate from.
  if (aInterpolate && !IsEmpty()) InterpolateLayer(*layer);
  auto* result = static_cast<TGlyphLayerMaster*>(Add(std::move(layer)));
  Changed();
  return result;
}

void TGlyphLayers::ForceIntersections() {
  TFontCore* font = fGlyph ? fGlyph->FontContainer() : nullptr;
  if (font) {
    TFontMasters& masters = font->FontMasters();
    for (int i = 0; i < masters.Count(); ++i) {
      TFontMaster* master = masters.Items(i);
      if (FindByMaster(master)) continue;
      auto layer = std::make_unique<TGlyphLayerMaster>(this, master);
      if (!IsEmpty()) InterpolateLayer(*layer);
      Add(std::move(layer));
    }
  }
  // Once for the whole round, even when no layer was missing.
  Changed();
}

TGlyphLayerMaster* TGlyphLayers::Reinterpolate(TFontMaster* aMaster) {
  if (TGlyphLayerMaster* layer = FindByMaster(aMaster)) {
    // Takes the layer out of the lookups for the default and for source layers, so its old outline
    // does not feed into its new one.
    layer->SetIgnore(true);
    struct TRestore {
      TGlyphLayerMaster* fLayer;
      // In a destructor, so the layer comes back into use even when the interpolation throws.
      ~TRestore() { fLayer->SetIgnore(false); }
    } restore{layer};
    // An interpolator cached earlier may have been prepared with this layer as a source, so a new
    // one must be made now that it is ignored.
    InvalidateInstance();
    InvalidateCompatibility();
    InterpolateLayer(*layer);
    // Dropped a second time because the interpolator made just now does not know this layer, and
    // later instances have to take it into account.
    InvalidateInstance();
    return layer;
  }
  auto layer = std::make_unique<TGlyphLayerMaster>(this, aMaster);
  InterpolateLayer(*layer);
  auto* result = static_cast<TGlyphLayerMaster*>(Add(std::move(layer)));
  Changed();
  return result;
}

TGlyphLayerDesignHelper* TGlyphLayers::AddBackground(TFontMaster* aMaster) {
  if (TGlyphLayerDesignHelper* found = FindBackground(aMaster)) return found;
  auto helper = std::make_unique<TGlyphLayerDesignHelper>(this, aMaster);
  helper->SetName(QStringLiteral("Background"));
  // Starts hidden; a background that exists already is returned above with its visibility as it
  // is.
  helper->SetLayerVisible(false);
  return static_cast<TGlyphLayerDesignHelper*>(Add(std::move(helper)));
}

TGlyphLayerDesignHelper* TGlyphLayers::AddHelper(TFontMaster* aMaster, const QString& aName) {
  auto helper = std::make_unique<TGlyphLayerDesignHelper>(this, aMaster);
  helper->SetName(aName);
  return static_cast<TGlyphLayerDesignHelper*>(Add(std::move(helper)));
}

void TGlyphLayers::DeleteMaster(const TFontMaster* aFontMaster) {
  // Backwards because of the deletions, and to the end, so that duplicate layers of the master go
  // as well.
  for (int i = Count() - 1; i >= 0; --i) {
    auto* layer = AsMasterLayer(Items(i));
    if (layer && layer->Master() == aFontMaster) Delete(i);
  }
  InvalidateInstance();
}

// Leaves the layers of the default master and everything that is not a master layer. A master
// layer without a master is deleted too.
void TGlyphLayers::DeleteVarLayers() {
  for (int i = Count() - 1; i >= 0; --i) {
    auto* layer = AsMasterLayer(Items(i));
    if (layer && !(layer->Master() && layer->Master()->IsDefault())) Delete(i);
  }
}

// ---------------------------------------------------------------------------
// Instances and interpolation

std::unique_ptr<TLayerInstance> TGlyphLayers::InstanceNeededEx(const TBaseLayer* aLayer) {
  // Null asks for the default instance. Callers use the result without a null check, so each path
  // below has to return an object.
  if (!aLayer) aLayer = FontDefaultMaster();
  if (aLayer) return std::make_unique<TLayerInstance>(*this, aLayer);
  // Without a design space the glyph's main layer stands for it.
  if (TGlyphLayerMaster* main = DefaultMaster()) return TLayerInstance::CreateReference(*main);
  return TLayerInstance::CreateOwned(std::make_unique<TGlyphLayerInterpolated>(this, TVarTuple(), nullptr));
}

void TGlyphLayers::InterpolateLayer(TGlyphLayerNew& aLayer) { LayerInterpolatorOf(*this)->Generate(aLayer); }

void TGlyphLayers::ForceInterpolator() {
  if (fInterpolator) return;
  // Called for its effect: the compatibility issues are brought up to date before the interpolator
  // is prepared on the layers.
  InterpolationIssues();
  TFontCore* font = fGlyph ? fGlyph->FontContainer() : nullptr;
  auto interpolator = std::make_unique<TGlyphLayerInterpolator>(font ? &font->VariationAxes() : nullptr, this);
  interpolator->Prepare();
  // Stored only once it is prepared, so a failure in Prepare leaves no half-ready interpolator
  // behind, and the next call starts afresh.
  fInterpolator = std::move(interpolator);
}

// ---------------------------------------------------------------------------
// Caches and states

void TGlyphLayers::Changed() {
  // Records an edit and makes the compatibility results stale. The cached interpolators stay;
  // InvalidateInstance is the call that drops them.
  NoteGlyphEdit();
  fStates.Include(TLayerState::lsOutlineChanged);
  InvalidateCompatibility();
}

// Only marks the three results as stale; each is worked out again when it is next asked for, so
// many edits in a row cost one calculation.
void TGlyphLayers::InvalidateCompatibility() {
  fCalcCompatibleLayers = true;
  fCalcInterpolationIssues = true;
  fCalcInterpolationIssuesExtended = true;
}

void TGlyphLayers::InvalidateInstance() {
  // Moved out before they are destroyed, so code that runs during the destruction finds empty
  // members and not a dying interpolator.
  std::unique_ptr<TObjectEx> interpolator = std::move(fInterpolator);
  std::unique_ptr<TObjectEx> smart = std::move(fSmartInterpolators);
}

void TGlyphLayers::InvalidateSmartInterpolator() {
  std::unique_ptr<TObjectEx> smart = std::move(fSmartInterpolators);
}

void TGlyphLayers::InvalidateSelectionBoundingBoxes() {
  for (const auto& layer : fItems) layer->InvalidateOwnSelectionBoundingBoxes();
}

void TGlyphLayers::InvalidateValidationIssues() {
  for (const auto& layer : fItems) layer->InvalidateIssues();
}

void TGlyphLayers::RecalcCompatibilityIssues() {
  if (!fCalcInterpolationIssues) return;
  // Cleared before the work, so a layer that asks for the issues during its own check gets the
  // partial result instead of an endless recursion.
  fCalcInterpolationIssues = false;
  fInterpolationIssues.Clear();
  TGlyphLayerMaster* main = DefaultMaster();
  for (const auto& layer : fItems)
    if (layer->LayerKind() == TGlyphLayerKind::glkMaster)
      fInterpolationIssues += layer->CalcCompatibilityIssues(main);
}

void TGlyphLayers::RecalcCompatibilityIssuesExtended() {
  if (!fCalcInterpolationIssuesExtended) return;
  // The plain issues come first, so both sets describe the same state of the layers.
  RecalcCompatibilityIssues();
  fCalcInterpolationIssuesExtended = false;
  fInterpolationIssuesExtended.Clear();
  TGlyphLayerMaster* main = DefaultMaster();
  for (const auto& layer : fItems)
    if (layer->LayerKind() == TGlyphLayerKind::glkMaster)
      fInterpolationIssuesExtended += layer->CalcCompatibilityIssuesExtended(main);
}

bool TGlyphLayers::CompatibleLayers() {
  if (fCalcCompatibleLayers) {
    fCalcCompatibleLayers = false;
    // A glyph without master layers counts as compatible; one layer that does not fit settles the
    // answer and ends the search.
    fCompatibleLayers = true;
    for (const auto& layer : fItems) {
      if (layer->LayerKind() != TGlyphLayerKind::glkMaster) continue;
      if (!layer->CompatibleOutlines()) {
        fCompatibleLayers = false;
        break;
      }
    }
  }
  return fCompatibleLayers;
}

TInterpolationIssues TGlyphLayers::InterpolationIssues() {
  RecalcCompatibilityIssues();
  return fInterpolationIssues;
}

TInterpolationIssuesExtended TGlyphLayers::InterpolationIssuesExtended() {
  RecalcCompatibilityIssuesExtended();
  return fInterpolationIssuesExtended;
}

bool TGlyphLayers::AllowMakeCompatible() {
  // Counts layers of all kinds, so the issues, which come from master layers only, are what really
  // decides.
  return Count() >= 2 && DefaultMaster() &&
         (!InterpolationIssues().IsEmpty() || !InterpolationIssuesExtended().IsEmpty());
}

bool TGlyphLayers::HasCompatibleOutlines() {
  // Asks the layers directly and only about the outlines, so other kinds of issues do not make it
  // false.
  for (const auto& layer : fItems)
    if (layer->LayerKind() == TGlyphLayerKind::glkMaster &&
        layer->CompatibilityIssues().Contains(TLayerCompatibilityIssue::lciOutlines))
      return false;
  return true;
}

TLayerStates TGlyphLayers::CalcCombinedStates() {
  TLayerStates states = fStates;
  for (const auto& layer : fItems) states += layer->States();
  // A side effect of the query: a change recorded by a layer alone does not pass through Changed,
  // so the cached compatibility is made stale here.
  if (states.Contains(TLayerState::lsOutlineChanged)) InvalidateCompatibility();
  return states;
}

void TGlyphLayers::ResetStates() {
  // Clears the list's states and those of its layers; the flags for the cached compatibility
  // results are left as they are.
  fStates.Clear();
  for (const auto& layer : fItems) layer->SetStates({});
}

void TGlyphLayers::ColorSelectionChanged() {
  for (const auto& layer : fItems) layer->SelectionChanged(this);
}

// ---------------------------------------------------------------------------
// Queries over all layers

bool TGlyphLayers::ContainsOverlappingComponents() {
  // Members that cross each other as well as members that cross a contour:
  // a composite of components alone has only the first kind.
  for (const auto& layer : fItems) {
    // Checked first, since the issues of a layer may have to be calculated, and without components
    // they cannot matter here.
    if (!layer->Outline().HasComposites()) continue;
    TOutlineIssues& issues = layer->Issues().Whole();
    if (issues.IntersectingElements().Count() > 0 || issues.IntersectingComponents().Count() > 0) return true;
  }
  return false;
}

bool TGlyphLayers::ContainsScaledComponent() {
  for (const auto& layer : fItems)
    if (layer->Outline().ContainsScaledComponent()) return true;
  return false;
}

bool TGlyphLayers::HasOpenContours() const {
  for (const auto& layer : fItems) {
    if (layer->Outline().ElementsToRead().HasOpenContours()) return true;
    if (const TBackgroundLayer* background = layer->BackgroundIfExists())
      if (background->Outline().ElementsToRead().HasOpenContours()) return true;
  }
  return false;
}

bool TGlyphLayers::HasChangedDependancy() const {
  for (const auto& layer : fItems)
    if (layer->Outline().HasChangedDependancy()) return true;
  return false;
}

TGlyphContainerStates TGlyphLayers::HasChangingDependancy() const {
  // All layers are handed over together, so the dependencies are followed in one search. The
  // pointers are good only for the length of the call.
  std::vector<const TOutlineElements*> lists;
  for (const auto& layer : fItems) lists.push_back(&layer->Outline().ElementsToRead());
  return outlineglyphs::ChangingDependencyStates(std::move(lists));
}

bool TGlyphLayers::HasComponentsMarkedForDeletion() {
  // Asks, never creates: a layer without a background keeps none.
  bool result = false;
  for (const auto& layer : fItems) {
    // No early return: each outline and background is asked even after the answer is known to be
    // true.
    if (layer->Outline().HasComponentsMarkedForDeletion()) result = true;
    if (TBackgroundLayer* background = layer->BackgroundIfExists())
      if (background->Outline().HasComponentsMarkedForDeletion()) result = true;
  }
  return result;
}

bool TGlyphLayers::HasMemberChanges() {
  for (const auto& layer : fItems)
    if (layer->States().Contains(TLayerState::lsOutlineChanged) || layer->Outline().HasMemberChanges()) return true;
  return false;
}

bool TGlyphLayers::HasTags() const {
  for (const auto& layer : fItems)
    if (layer->TagObject().TagType() != TTagType::ttNone) return true;
  return false;
}

bool TGlyphLayers::SameTagColor(TAlphaColor& aColor) const {
  if (fItems.empty()) return false;
  // Written before the comparison, so aColor is changed even when the answer is false; only an
  // empty list leaves it alone. A single layer without a tag makes the answer false.
  aColor = fItems.front()->TagObject().TagColor();
  for (const auto& layer : fItems) {
    const TTagObject& tag = layer->TagObject();
    if (tag.TagType() == TTagType::ttNone || tag.TagColor() != aColor) return false;
  }
  return true;
}

bool TGlyphLayers::NeedsSimplification(TFontMasterReferenceList& aMasters, bool aAllMembers) {
  // The list is emptied and then filled by the outlines as they are asked. The search ends at the
  // first layer that says yes, so after true it holds nothing from the layers behind that one.
  aMasters.Clear();
  for (const auto& layer : fItems)
    if (layer->Outline().NeedsSimplification(aMasters, aAllMembers)) return true;
  return false;
}

bool TGlyphLayers::UsesGlyph(int aGlyphIndex) const {
  for (const auto& layer : fItems)
    if (layer->Outline().UsesGlyph(aGlyphIndex)) return true;
  return false;
}

}  // namespace qm
