// The automatic layout of composites: bases side by side, marks on the
// anchors of their base, and the composite's own anchors and advance width,
// on every master layer; with the smart-component interpolators the layout
// and the smart instances share.
#include "outline/glyphlayers.composites.h"

#include <cmath>
#include <unordered_map>

#include "fontdata/fontdata.text.h"
#include "fontdata/utils.unicode.names.h"
#include "outline/effectiveanchors.h"
#include "outline/fontcore.h"
#include "outline/glyphanchors.h"
#include "outline/glyphcore.h"
#include "outline/glyphlayers.h"
#include "outline/glyphnaming.h"
#include "variations/variations.masterrefs.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// The slot is built on the first call, so a registration that runs during the static
// initialization of another unit finds it ready, whatever order the units start in.
TSmartInterpolatorFactory& FactorySlot() {
  static TSmartInterpolatorFactory slot;
  return slot;
}

// Set before main by the shaping engine's registration, only read afterwards.
constinit TMemberPairKerningProc gMemberPairKerning = nullptr;

// The layer list's interpolators by master identity; nil stands for the
// default master.
class TSmartInterpolatorCache : public TObjectEx {
 public:
  // The keys are compared by address and not owned. A stored null is an answer too: the maker was
  // asked for this master and could not make an interpolator, and it is not asked again until the
  // cache is dropped.
  std::unordered_map<const TFontMaster*, std::unique_ptr<ISmartComponentInterpolator>> Items;
};

TGlyphCore* MemberGlyphOrNull(const TCompositeMember& aMember) {
  return GlyphCoreOf(aMember.Glyph());
}

// Null for an index outside the layer's elements and for an element that is no component. The
// layout takes its indexes from the main outline, so it asks here for the same member in each
// master layer and skips the layer on null.
TCompositeMember* MemberAt(const TGlyphLayerNew& aLayer, int aIndex) {
  const TOutlineElements& elements = aLayer.Outline().Elements();
  if (aIndex < 0 || aIndex >= elements.Count()) return nullptr;
  TOutlineComponent* c = elements.Items(aIndex)->AsComponent();
  return c ? &c->Component() : nullptr;
}

// The member's matrix in the form the anchor calls take it. A missing member gives the identity,
// so those calls need no case of their own.
struct TScales {
  double X = 1, Y = 1, S01 = 0, S10 = 0;
  static TScales Of(const TCompositeMember* aMember) {
    if (!aMember) return {};
    return {aMember->xScale, aMember->yScale, aMember->scale01, aMember->scale10};
  }
};

// The running layout of one master layer.
class TPositionItem : public TObjectEx {
 public:
  explicit TPositionItem(TGlyphLayerMaster* aLayer) : OutlineLayer(aLayer) {}
  TGlyphLayerMaster* OutlineLayer;
  // The position of the latest base, before the closing shift. Right to left it runs into the
  // negative: bases of 500 and 300 units without kerning stand at -500 and -800.
  int32_t BaseOffsetX = 0;
  int32_t BaseOffsetY = 0;
  // The advance collected so far; it becomes the advance width of the composite.
  int32_t BaseWidth = 0;
  // How far the outline must move right at the end to bring a right-to-left run back to zero. It
  // stays 0 left to right. After bases of 500 and 300 it is 800, which puts the first base at 300
  // and the second at 0.
  int32_t RTLCorrection = 0;
};

// With the default rounding mode 2.5 gives 2 and 3.5 gives 4, so halves do not drift upwards over
// many members.
int32_t RoundInt(double aValue) { return int32_t(std::nearbyint(aValue)); }

// The layer of a smart instance's own set that holds its anchors: the
// instance's master, else the default master's, else the first.
const TVarAnchorLayerPrimary* OwnAnchorLayer(const TVarAnchorSet& aSet, const TGlyphLayerSmart& aLayer) {
  const TVarAnchorLayers& layers = aSet.AnchorsLayers();
  if (aLayer.MasterRef())
    if (const TVarAnchorLayerPrimary* own = layers.FindByLayer(aLayer.MasterRef())) return own;
  if (const TVarAnchorLayerPrimary* def = layers.DefaultMaster()) return def;
  return layers.Count() > 0 ? layers.Items(0) : nullptr;
}

// First the glyph's layer at aLayer, then the smart instance built from it. The layer instance has
// to live until the second call returns, since that call reads its layer. The caller owns the
// result, and anchors found in it are valid only while it lives.
std::unique_ptr<TGlyphLayerSmart> SmartInstanceOf(const TCompositeMember& aMember, TGlyphCore& aGlyph,
                                                  const TBaseLayer* aLayer) {
  const std::unique_ptr<TLayerInstance> instance = aGlyph.Layers().InstanceNeededEx(aLayer);
  return aGlyph.Layers().SmartInstanceFromBase(instance->Layer(), aMember.SmartCoordinates());
}

}  // namespace

// Interpolators already cached by a layer list are kept; a new maker serves only those made
// afterwards.
void SetSmartInterpolatorFactory(TSmartInterpolatorFactory aFactory) { FactorySlot() = std::move(aFactory); }
void SetMemberPairKerning(TMemberPairKerningProc aProc) { gMemberPairKerning = aProc; }
const TSmartInterpolatorFactory& SmartInterpolatorFactory() { return FactorySlot(); }

// ---- member transforms and smart anchors --------------------------------------------

void TransformAnchorByMember(const TCompositeMember* aMember, int32_t& x, int32_t& y) {
  // An unscaled member leaves the values as they are.
  if (!aMember || !aMember->IsScaled()) return;
  // Both results need the original pair. With xScale 0.5, scale10 0.2, scale01 0.1, yScale 1 and
  // the point (100, 50), x becomes 60 and y becomes 10 + 50 = 60; computed from the new x, y would
  // be 56.
  const double ox = x;
  const double oy = y;
  x = RoundInt(aMember->xScale * ox + aMember->scale10 * oy);
  y = RoundInt(aMember->scale01 * ox + aMember->yScale * oy);
}

// The same matrix as for anchors but without rounding, for coordinates that stay fractional.
void TransformPointByMember(const TCompositeMember* aMember, double& x, double& y) {
  if (!aMember || !aMember->IsScaled()) return;
  const double ox = x;
  const double oy = y;
  x = aMember->xScale * ox + aMember->scale10 * oy;
  y = aMember->scale01 * ox + aMember->yScale * oy;
}

bool SmartMemberAnchor(const TCompositeMember* aMember, TGlyphCore* aGlyph, const TAnchorClass* aAnchorClass,
                       bool aMark, const TBaseLayer* aLayer, int32_t& x, int32_t& y) {
  if (!aMember || !aMember->HasSmartCoordinates() || !aAnchorClass || !aGlyph || !aGlyph->IsSmartComponent())
    return false;
  // A new instance is built on each call and freed on return, which is why the coordinates are
  // copied out and no pointer to the anchor is handed back.
  const std::unique_ptr<TGlyphLayerSmart> smart = SmartInstanceOf(*aMember, *aGlyph, aLayer);
  const TVarAnchorSet* set = smart->GetAnchors() ? smart->GetAnchors()->FindAnchorSet(aAnchorClass, aMark) : nullptr;
  const TVarAnchorLayerPrimary* layer = set ? OwnAnchorLayer(*set, *smart) : nullptr;
  TOTGPOSAnchor* anchor = nullptr;
  // x and y are written only after this last check. The layout relies on it: it loads the plain
  // glyph's anchor into them first, ignores the result, and so keeps the plain anchor when the
  // instance has none.
  if (!layer || !layer->Anchors().ValidAnchor(0, anchor) || !anchor->IsValid()) return false;
  x = anchor->XCoord;
  y = anchor->YCoord;
  return true;
}

void CopySmartBaseAnchors(const TCompositeMember* aMember, TGlyphCore* aComponentGlyph,
                          TGlyphCore* aCompositeGlyph, int32_t aComponentIndex, int32_t aDiffX, int32_t aDiffY,
                          TFontMaster* aLayer) {
  if (!aMember || !aMember->HasSmartCoordinates() || !aComponentGlyph || !aCompositeGlyph ||
      !aComponentGlyph->IsSmartComponent() || !aComponentGlyph->FontContainer())
    return;
  TGlyphAnchors& anchors = aComponentGlyph->FontContainer()->GlyphAnchors();
  TVarAnchorSetList* list = nullptr;
  if (!anchors.FindByGlyph(aComponentGlyph, list)) return;
  const std::unique_ptr<TGlyphLayerSmart> smart = SmartInstanceOf(*aMember, *aComponentGlyph, aLayer);
  if (!smart->GetAnchors()) return;
  // The sets are gathered before the copying starts, because the copying adds anchors to the same
  // font-wide store the list came from, and that should not happen inside a walk over the list.
  std::vector<TVarAnchorSet*> sets;
  for (const auto& set : *list)
    if (set->AnchorType() == TAnchorType::atBase) sets.push_back(set.get());
  for (TVarAnchorSet* set : sets) {
    const TVarAnchorSet* own = smart->GetAnchors()->FindAnchorSet(set->AnchorClass, set->Mark);
    const TVarAnchorLayerPrimary* layer = own ? OwnAnchorLayer(*own, *smart) : nullptr;
    TOTGPOSAnchor* a = nullptr;
    // A set without a valid anchor in the instance is passed over, and the composite keeps what it
    // has for that class.
    if (!layer || !layer->Anchors().ValidAnchor(0, a) || !a->IsValid()) continue;
    TOTGPOSAnchor* target = anchors.ForceAnchor(aCompositeGlyph, set->AnchorClass, set->Mark, aComponentIndex, aLayer);
    target->Lock(false);
    // Assign brings over the whole anchor; only then are the coordinates replaced. The matrix
    // comes before the move, since the offset is in the composite's units and must not be scaled.
    // An anchor at (250, 700) in a member scaled by 0.5 and placed at (300, 0) goes to (125, 350)
    // and then to (425, 350).
    target->Assign(*a);
    int32_t x = a->XCoord;
    int32_t y = a->YCoord;
    TransformAnchorByMember(aMember, x, y);
    target->XCoord = int16_t(x);
    target->YCoord = int16_t(y);
    target->Move(aDiffX, aDiffY);
    target->AutoAttached();
  }
}

// Null when there is no glyph, the Unicode table is not loaded, or no positive code point is
// found, so a caller has to check the result.
const TUnicodeMapping* UnicodeInfoOfMember(TGlyphCore* aGlyph) {
  if (!aGlyph || !UnicodeNames) return nullptr;
  int32_t cp = aGlyph->PreferredCodePoint();
  if (cp <= 0) {
    // Only the first part of the name counts. The glyph of that name in the font is asked before
    // the name itself is read, so a code point the font assigns wins over the one the text
    // suggests.
    if (const QStringList parts = GlyphNaming().LigatureParts(aGlyph->Name()); !parts.isEmpty()) {
      const QString n = parts.first();
      TGlyphCore* other = nullptr;
      if (aGlyph->FontContainer() && aGlyph->FontContainer()->GlyphByName(n, other) && other)
        cp = other->PreferredCodePoint();
      if (cp <= 0) cp = CodepointFromGlyphNameText(n);
    }
  }
  return cp > 0 ? UnicodeNames->GetUnicodeCodePointInfo(cp) : nullptr;
}

// ---- the smart-interpolator cache -----------------------------------------------------

bool TGlyphLayers::HasSmartLayerFor(const TFontMaster* aMaster) const {
  // Null is the key for the default master in the cache, not a master to search for, so it is
  // answered with false.
  if (!aMaster) return false;
  for (const auto& layer : fItems)
    if (layer->LayerKind() == TGlyphLayerKind::glkSmart && layer->MasterRef() == aMaster) return true;
  return false;
}

// The cache owns the result. It is valid until InvalidateInstance or InvalidateSmartInterpolator
// drops the cache, so callers should ask again after an edit rather than keep the pointer.
ISmartComponentInterpolator* TGlyphLayers::SmartInterpolatorFor(TFontMaster* aMaster) {
  TFontMaster* key = aMaster;
  if (key) {
    const TGlyphLayerMaster* def = DefaultMaster();
    // The default master and the masters without smart layers of their own share the null entry.
    // Otherwise the same default data would be prepared once more for each such master.
    if ((def && def->Master() == key) || !HasSmartLayerFor(key)) key = nullptr;
  }
  if (!fSmartInterpolators) fSmartInterpolators = std::make_unique<TSmartInterpolatorCache>();
  // The member is declared with the base type, so the cast holds only as long as nothing but a
  // TSmartInterpolatorCache is put into it.
  auto& cache = static_cast<TSmartInterpolatorCache&>(*fSmartInterpolators);
  if (auto it = cache.Items.find(key); it != cache.Items.end()) return it->second.get();
  const TSmartInterpolatorFactory& factory = SmartInterpolatorFactory();
  // A missing maker is not recorded in the cache, so one installed later is still used for this
  // glyph.
  if (!factory) return nullptr;
  // The maker works on this list while a reference to the cache is held, so it must not drop the
  // smart interpolators meanwhile.
  std::unique_ptr<ISmartComponentInterpolator> made = factory(*this, key);
  ISmartComponentInterpolator* result = made.get();
  cache.Items.emplace(key, std::move(made));
  return result;
}

void TGlyphLayers::FillSmartInstanceAnchors(TGlyphLayerSmart& aSmartLayer, TBaseGlyphLayer& aBaseLayer,
                                            TGlyphLayerNew& aSourceLayer) {
  TVarAnchorSetList* target = aSmartLayer.GetAnchors();
  if (!target) return;
  // Cleared before anything is looked up, so each early return below leaves the instance with an
  // empty list rather than anchors of earlier coordinates.
  target->Clear();
  // The anchors are stored under one master: that of the instance, else that of the smart layer it
  // is made from, else the default. OwnAnchorLayer looks first under the instance's master.
  TFontMaster* master = aSmartLayer.MasterRef();
  auto* sourceSmart = dynamic_cast<TGlyphLayerSmart*>(&aSourceLayer);
  if (!master && sourceSmart) master = sourceSmart->MasterRef();
  if (!master && DefaultMaster()) master = DefaultMaster()->Master();
  if (!master) return;
  auto store = [&](TVarAnchorSet& aSet, const TOTGPOSAnchor* aAnchor) {
    // The set is created even when its anchor is not valid, so the instance still shows which
    // classes the glyph has; a lookup then finds the set but no anchor in it.
    TVarAnchorSet* forced = target->ForceAnchorSet(aSet.AnchorClass, aSet.Mark);
    if (TOTGPOSAnchor::IsValid(aAnchor))
      forced->AnchorsLayers().ForceMaster(master)->Anchors().ForceAnchor(0)->Assign(*aAnchor);
  };
  // Anchors drawn on the smart layer itself win over the glyph's. The glyph's anchors at the base
  // layer are used only when the smart layer has none at all.
  if (sourceSmart && sourceSmart->GetAnchors() && !sourceSmart->GetAnchors()->IsEmpty()) {
    for (const auto& set : *sourceSmart->GetAnchors()) {
      const TVarAnchorLayerPrimary* layer = OwnAnchorLayer(*set, *sourceSmart);
      TOTGPOSAnchor* a = nullptr;
      store(*set, layer && layer->Anchors().ValidAnchor(0, a) ? a : nullptr);
    }
    return;
  }
  TFontCore* font = FontObject();
  TVarAnchorSetList* glyphList = nullptr;
  if (!aBaseLayer.BaseLayer() || !font || !font->GlyphAnchors().FindByGlyph(fGlyph, glyphList)) return;
  for (const auto& set : *glyphList) {
    // The anchor belongs to this instance, so it must be copied by store before the loop turns and
    // frees the instance.
    const auto instance = font->GlyphAnchors().InstanceNeededEx(*set, aBaseLayer.BaseLayer());
    store(*set, instance->ValidAnchor(0));
  }
}

// ---- preparing and laying out ------------------------------------------------------------

void TGlyphLayers::PrepareAutoAttach() {
  TGlyphLayerMaster* mainLayer = DefaultMaster();
  TOutlineBase* main = MainOutline();
  if (!main || !mainLayer) return;
  main->Elements().ResetCompositePlacements();
  // A master matters when a component or an anchor of the glyph varies there. At the other masters
  // the layout has nothing of its own to say, and their layers are removed below.
  TFontMasterReferenceList masters;
  main->CollectMasters(masters);
  if (TFontCore* font = FontObject()) font->GlyphAnchors().CollectMasters(fGlyph, masters);
  // Backwards, since deleting a layer moves the later ones down by one index. The main layer is
  // kept even when its master was not collected, and so are layers without a base layer.
  for (int i = Count() - 1; i >= 0; --i) {
    TGlyphLayerNew* layer = Items(i);
    if (&layer->Outline() == main) continue;
    const TBaseLayer* base = layer->BaseLayer();
    if (!base) continue;
    const auto* master = dynamic_cast<const TFontMaster*>(base);
    if (!master) ClassRaiseError(QStringLiteral("Error TBaseLayer.GetAsMaster but no master!"));
    if (!masters.Contains(master)) Delete(i);
  }
  for (TFontMaster* m : masters) {
    if (m == mainLayer->Master()) continue;
    // No interpolation: the members are copied from the main outline and placed by the layout, so
    // interpolated positions would be overwritten. Adding a layer does not disturb main or
    // mainLayer, as the list holds its layers by pointer.
    TGlyphLayerMaster* layer = ForceMaster(m, false);
    // After this, a member has the same index in each master layer as in the main outline, which
    // the layout needs to find it there.
    layer->Outline().Elements().SyncComponentsFrom(main->Elements());
    layer->Outline().Elements().ResetCompositePlacements();
  }
}

// Prepares the layers, lays out nested composites, finds the direction and settles which code
// points the marks count as. Then it walks the members once in order: a base extends the run and
// gives its anchors to the composite, and a following mark attaches to those anchors. The order of
// the members therefore decides the result. Each member is placed on all master layers before the
// next one is looked at.
void TGlyphLayers::DoPositionGlyphMembers() {
  TOutlineBase* main = MainOutline();
  TFontCore* font = FontObject();
  if (!main || !font || !fGlyph || main->GlyphType() != TGlyphType::gtComposite) return;
  TGlyphAnchors& anchors = font->GlyphAnchors();
  TAnchorClass* entryExit = &font->AnchorClasses().EntryExitClass();

  PrepareAutoAttach();
  // Asked again, because the preparation may have added the layer of the default master, which is
  // then preferred to the layer that stood in for it.
  main = MainOutline();
  const int count = main->Elements().Count();

  // Members that lay themselves out come first.
  for (int p = 0; p < count; ++p)
    if (const TOutlineComponent* c = main->Elements().Items(p)->AsComponent())
      if (TGlyphCore* g = MemberGlyphOrNull(c->Component()); g && g != fGlyph && g->AutoAttach())
        g->PositionGlyphMembers();
  // Nested composites may just have been laid out anew, so what this outline worked out from its
  // members no longer holds.
  main->Changed();

  TBidiClass direction = TBidiClass::bcUnknown;
  auto strong = [](TBidiClass c) {
    return c == TBidiClass::bcLeftToRight || c == TBidiClass::bcRightToLeft || c == TBidiClass::bcArabicLetter;
  };
  // The first member with a strong direction decides for the whole composite. Digits followed by a
  // Hebrew letter give right to left; without a strong member the layout runs left to right.
  for (int p = 0; p < count && !strong(direction); ++p)
    if (const TOutlineComponent* c = main->Elements().Items(p)->AsComponent())
      if (const TUnicodeMapping* info = UnicodeInfoOfMember(MemberGlyphOrNull(c->Component())))
        direction = info->BidiClass;
  const bool rtl = direction == TBidiClass::bcRightToLeft || direction == TBidiClass::bcArabicLetter;

  // Indexed by member; 0 means that no code point is put in place of the mark's own.
  std::vector<int32_t> effective(size_t(count), 0);
  {
    std::vector<TGlyphCore*> marks;
    std::vector<int> indexes;
    // The first member is left out since it is laid out as a base even if it is a mark.
    for (int p = 1; p < count; ++p)
      if (const TOutlineComponent* c = main->Elements().Items(p)->AsComponent())
        if (TGlyphCore* g = MemberGlyphOrNull(c->Component()); g && anchors.IsAttachableMarkMember(g)) {
          marks.push_back(g);
          // Leads from the position among the marks back to the member. With marks at members 1
          // and 3, the second arbitration result belongs to member 3.
          indexes.push_back(p);
        }
    std::vector<TMarkArbitration> arbitration;
    if (!marks.empty() && anchors.ArbitrateCompositeMarks(fGlyph, marks, arbitration))
      for (size_t i = 0; i < arbitration.size(); ++i)
        if (arbitration[i].IsAttachOverride()) effective[size_t(indexes[i])] = arbitration[i].EffCp;
  }

  // Built after the preparation, as the items hold plain pointers to layers that it could have
  // deleted.
  std::vector<std::unique_ptr<TPositionItem>> items;
  for (const auto& layer : fItems)
    if (auto* m = dynamic_cast<TGlyphLayerMaster*>(layer.get())) items.push_back(std::make_unique<TPositionItem>(m));

  TGlyphCore* base = nullptr;
  int baseIndex = -1;
  TGlyphCore* previous = nullptr;
  int previousIndex = -1;
  // Counts the ligature components of the bases so far, and is also the component index under
  // which the next base's anchors are stored.
  int32_t ligature = 0;
  int32_t markComponent = -1;
  bool entryAssigned = false;

  for (int p = 0; p < count; ++p) {
    const TOutlineComponent* mainComponent = main->Elements().Items(p)->AsComponent();
    if (!mainComponent) continue;
    TGlyphCore* g = MemberGlyphOrNull(mainComponent->Component());
    if (!g) continue;
    const bool isMark = g->OTTypeUsed() == TGlyphOpenTypeType::gotMark || anchors.IsAttachableMarkMember(g);
    if (isMark && p >= 1) {
      // Possible when the elements before the mark are contours or members without a glyph; the
      // mark then stays where it is.
      if (!base) continue;
      // Successive marks go to successive components and stop at the last one. After a first base
      // with three components the marks go to 0, 1, 2 and then 2 again. After a simple base every
      // mark goes to the same component.
      if (markComponent < ligature - 1) ++markComponent;
      if (markComponent < 0) markComponent = 0;
      TAnchorClass* markClass = nullptr;
      TAnchorClass* baseClass = anchors.GetMarkAttachPair(base, g, effective[size_t(p)], markClass);
      if (!baseClass) {
        for (const auto& item : items)
          if (TCompositeMember* m = MemberAt(*item->OutlineLayer, p)) m->ResetPlacement();
        continue;
      }
      // The question is put to the composite, not to the base glyph: the bases have already copied
      // their anchors into it at their final offsets, with the component index added.
      auto compositeHas = [&](TAnchorClass* aClass) {
        return anchors.InstanceNeededEx(fGlyph, aClass, false, nullptr)->ValidAnchor(0) != nullptr;
      };
      bool hasAnchor = compositeHas(baseClass);
      // The pair may name two classes; when the composite lacks the base's class, the mark's class
      // gets a try.
      if (!hasAnchor && markClass != baseClass) {
        baseClass = markClass;
        hasAnchor = baseClass && compositeHas(baseClass);
      }
      if (!baseClass) continue;
      bool becomesBase = false;
      for (const auto& item : items) {
        TCompositeMember* m = MemberAt(*item->OutlineLayer, p);
        TFontMaster* master = item->OutlineLayer->Master();
        if (!m) continue;
        // A fallback for a master where one of the two anchors is missing: the mark stands at the
        // end of the run. After one base of 500 units that is 500 left to right, and 500 - 500 = 0
        // right to left, where the base spans -500 to 0.
        if (m->EngineOwnsX()) m->offsetX = item->BaseWidth - item->RTLCorrection;
        const auto markInstance = anchors.InstanceNeededEx(g, markClass, true, master);
        const TOTGPOSAnchor* markAnchor = markInstance->ValidAnchor(0);
        if (hasAnchor) {
          const TOTGPOSAnchor* baseAnchor = anchors.FindAnchor(fGlyph, baseClass, false, markComponent, master);
          if (TOTGPOSAnchor::IsValid(baseAnchor) && markAnchor) {
            int32_t x = markAnchor->XCoord;
            int32_t y = markAnchor->YCoord;
            SmartMemberAnchor(m, g, markClass, true, master, x, y);
            TransformAnchorByMember(m, x, y);
            // Brings the mark's anchor onto the base's. With the base anchor at (250, 700) and the
            // transformed mark anchor at (100, 650) the offset is (150, 50).
            if (m->EngineOwnsX()) m->offsetX = baseAnchor->XCoord - x;
            if (m->EngineOwnsY()) m->offsetY = baseAnchor->YCoord - y;
          }
          continue;
        }
        // The composite has no anchor for the mark: it carries the mark's
        // anchors and the mark becomes the base of what follows.
        if (markAnchor) {
          TOTGPOSAnchor* target = anchors.ForceAnchor(fGlyph, baseClass, true, 0, master);
          target->Assign(*markAnchor);
          int32_t x = markAnchor->XCoord;
          int32_t y = markAnchor->YCoord;
          SmartMemberAnchor(m, g, markClass, true, master, x, y);
          TransformAnchorByMember(m, x, y);
          target->XCoord = int16_t(x);
          target->YCoord = int16_t(y);
          becomesBase = true;
        }
        const auto baseInstance = anchors.InstanceNeededEx(g, baseClass, false, nullptr);
        if (const TOTGPOSAnchor* own = baseInstance->ValidAnchor(0)) {
          TOTGPOSAnchor* target = anchors.ForceAnchor(fGlyph, baseClass, false, 0, master);
          target->Assign(*own);
          int32_t x = own->XCoord;
          int32_t y = own->YCoord;
          SmartMemberAnchor(m, g, baseClass, false, anchors.DefaultMaster(), x, y);
          TransformAnchorByMember(m, x, y);
          target->XCoord = int16_t(x);
          target->YCoord = int16_t(y);
        }
      }
      // One master with a valid mark anchor is enough. The index moves along with the glyph,
      // because the cursive exit at the end takes its matrix from that member.
      if (becomesBase) {
        base = g;
        baseIndex = p;
      }
      if (hasAnchor) {
        // Done once for all masters with the matrix of the main layer, unlike the calls for bases,
        // which run per master.
        const TScales s = TScales::Of(&mainComponent->Component());
        anchors.AssignKnownMarkMarksCool(g, fGlyph, markClass, baseClass, markComponent, s.X, s.Y, s.S01, s.S10);
      }
      continue;
    }

    // A base (or whatever stands first).
    previous = base;
    previousIndex = baseIndex;
    base = g;
    baseIndex = p;
    markComponent = ligature - 1;
    for (const auto& item : items) {
      TCompositeMember* m = MemberAt(*item->OutlineLayer, p);
      TFontMaster* master = item->OutlineLayer->Master();
      if (!m) continue;
      TCompositeMember* previousMember = previousIndex >= 0 ? MemberAt(*item->OutlineLayer, previousIndex) : nullptr;
      bool cursive = false;
      int32_t aw = 0;
      if (previous) {
        // Both instances stay in locals because the anchors point into them.
        const auto exitInstance = anchors.InstanceNeededExit(previous, master);
        const auto entryInstance = anchors.InstanceNeededEntry(g, master);
        const TOTGPOSAnchor* exitAnchor = exitInstance->ValidAnchor(0);
        const TOTGPOSAnchor* entryAnchor = entryInstance->ValidAnchor(0);
        if (exitAnchor && entryAnchor) {
          cursive = true;
          int32_t ex = exitAnchor->XCoord;
          int32_t ey = exitAnchor->YCoord;
          SmartMemberAnchor(previousMember, previous, entryExit, false, master, ex, ey);
          TransformAnchorByMember(previousMember, ex, ey);
          int32_t nx = entryAnchor->XCoord;
          int32_t ny = entryAnchor->YCoord;
          SmartMemberAnchor(m, g, entryExit, true, master, nx, ny);
          TransformAnchorByMember(m, nx, ny);
          // The shift that lands the entry on the previous exit, counted from the previous base.
          // An exit at (480, 0) and an entry at (20, 30) give (460, -30).
          const int32_t dx = ex - nx;
          const int32_t dy = ey - ny;
          item->BaseOffsetX += dx;
          item->BaseOffsetY += dy;
          if (rtl) {
            // Right to left the step is negative, so subtracting it widens the run. With a first
            // base of 500, an exit at 0 and an entry at 400, dx is -400: the offset goes from -500
            // to -900, and width and correction both become 900.
            item->BaseWidth -= dx;
            item->RTLCorrection -= dx;
          }
        }
      }
      // A right-to-left join takes its width from the anchors alone, so the instance is not built
      // for it.
      if (!cursive || !rtl) {
        const std::unique_ptr<TLayerInstance> instance = g->Layers().InstanceNeededEx(master);
        aw = instance->Layer().Metrics().IntValueAW();
        // The advance of a smart member varies with its coordinates, so that of the plain layer is
        // replaced.
        if (m->HasSmartCoordinates() && g->IsSmartComponent()) {
          const std::unique_ptr<TGlyphLayerSmart> smart =
              g->Layers().SmartInstanceFromBase(instance->Layer(), m->SmartCoordinates());
          aw = smart->Metrics().IntValueAW();
        }
        if (m->IsScaled()) aw = RoundInt(m->xScale * aw);
      }
      if (cursive && !rtl) {
        // Left to right the joined base's advance ends the run.
        item->BaseWidth = item->BaseOffsetX + aw;
      } else if (!cursive) {
        int32_t kx = 0;
        int32_t kp = 0;
        if (previous) {
          try {
            const TMemberKerning kerning =
                gMemberPairKerning ? gMemberPairKerning(*font, previous, g, master) : TMemberKerning{};
            kx = kerning.XAdvance;
            kp = kerning.XPlacement;
          } catch (...) {
            kx = kp = 0;  // kerning refines the layout; without it the members abut
          }
        }
        if (rtl) {
          // With an offset of -500, a width of 500, kx and kp of -40 and an advance of 300, the
          // offset becomes -760, the correction 760 and the width 760. After the closing shift the
          // new base starts at 0 and overlaps the previous one by 40.
          item->BaseOffsetX = item->BaseOffsetX - kp - aw;
          item->RTLCorrection += aw + kp;
        } else {
          // With a width of 500, kx of -30 and an advance of 400, the base stands at 470 and the
          // run ends at 870.
          item->BaseOffsetX = item->BaseWidth + kx;
        }
        item->BaseWidth += kx + aw;
      }
      if (m->EngineOwnsX()) {
        m->offsetX = item->BaseOffsetX;
      } else {
        // An offset the engine does not own is kept, and the run follows it: if the layout wanted
        // 470 and the member is fixed at 500, the width grows by 30 and later members start from
        // there.
        item->BaseWidth += RoundInt(m->offsetX) - item->BaseOffsetX;
        item->BaseOffsetX = RoundInt(m->offsetX);
      }
      if (m->EngineOwnsY())
        m->offsetY = item->BaseOffsetY;
      else
        item->BaseOffsetY = RoundInt(m->offsetY);
      const TScales s = TScales::Of(m);
      anchors.AssignKnownBaseMarks(g, fGlyph, ligature, item->BaseOffsetX, item->BaseOffsetY, master, s.X, s.Y, s.S01,
                                   s.S10);
      // After the plain anchors, so that the coordinates of the smart instance are the last ones
      // written.
      CopySmartBaseAnchors(m, g, fGlyph, ligature, item->BaseOffsetX, item->BaseOffsetY, master);
      // Every master takes the entry of the first base.
      if (!entryAssigned)
        anchors.AssignKnownCursiveEntry(g, fGlyph, item->BaseOffsetX, item->BaseOffsetY, master, s.X, s.Y, s.S01,
                                        s.S10);
    }
    // Set after the loop over the layers; set inside it, only the first master would get an entry.
    entryAssigned = true;
    // A ligature of three components followed by a simple base gives 3 and then 4, so each base
    // has component indexes of its own.
    ligature += g->OTTypeUsed() == TGlyphOpenTypeType::gotLigature ? g->LigaCompCountUsed() : 1;
  }

  if (base)
    for (const auto& item : items) {
      const TScales s = TScales::Of(MemberAt(*item->OutlineLayer, baseIndex));
      anchors.AssignKnownCursiveExit(base, fGlyph, item->BaseOffsetX, item->BaseOffsetY, item->OutlineLayer->Master(),
                                     s.X, s.Y, s.S01, s.S10);
    }
  for (const auto& item : items) {
    // The shift is the same for all members, so marks keep their place on their bases.
    item->OutlineLayer->Outline().MoveOutline(item->RTLCorrection, 0);
    item->OutlineLayer->Metrics().InitAW(item->BaseWidth);
  }
}

}  // namespace qm
