// The glyph anchors that composites need: anchors at any location, the
// anchors a member carries into its composite, and the class a mark member
// attaches by.
#include "outline/glyphanchors.h"

#include <cmath>
#include <limits>

#include "fontdata/fontdata.text.h"
#include "fontdata/utils.unicode.names.h"
#include "outline/effectiveanchors.h"
#include "outline/fontcore.h"
#include "outline/glyphcore.h"
#include "outline/glyphlayers.h"
#include "outline/glyphnaming.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Rounds before clamping, so 32767.4 becomes 32767 and 40000 is held at 32767 where a bare cast
// would not be defined. The NaN test has to come first: a NaN fails both range comparisons and
// would reach the cast. Halves go to the even neighbour in the default rounding mode, so 2.5 gives
// 2.
int16_t SaturatedInt16(double aValue) {
  const double r = std::nearbyint(aValue);
  if (std::isnan(r)) return 0;
  if (r > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (r < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return int16_t(r);
}

// The two-by-two part of a member's placement. Scale10 feeds y into the new x and Scale01 feeds x
// into the new y, so 1, 1, 0, 0 leaves a point alone and a ScaleX of -1 takes (100, 700) to (-100,
// 700). The offset is kept out of it because it is added after rounding.
struct TMemberTransform {
  double ScaleX, ScaleY, Scale01, Scale10;
  // Rounded after the transform, then the offset.
  void Apply(int32_t x, int32_t y, int32_t& aX, int32_t& aY) const {
    aX = int32_t(std::nearbyint(ScaleX * x + Scale10 * y));
    aY = int32_t(std::nearbyint(Scale01 * x + ScaleY * y));
  }
};

// The composite's anchor takes the member's, transformed and moved, and is
// marked as taken over.
void PlaceInherited(TOTGPOSAnchor& aTarget, const TOTGPOSAnchor& aSource, const TMemberTransform& aTransform,
                    int32_t aOffsetX, int32_t aOffsetY) {
  aTarget.Lock(false);
  // Assign brings over the whole record, so the coordinates and the taken-over mark must be
  // written after it or the source's values would replace them. With a scale of 0.5 and an offset
  // of (300, 20), a member anchor at (120, 500) becomes (60, 250) and lands at (360, 270).
  aTarget.Assign(aSource);
  int32_t x = 0;
  int32_t y = 0;
  aTransform.Apply(aSource.XCoord, aSource.YCoord, x, y);
  aTarget.XCoord = SaturatedInt16(double(x) + aOffsetX);
  aTarget.YCoord = SaturatedInt16(double(y) + aOffsetY);
  aTarget.AutoAttached();
}

}  // namespace

// ---- anchors at a location ---------------------------------------------------------

TOTGPOSAnchor* TVarAnchorLayerInstance::ValidAnchor(int32_t aIndex) const {
  TOTGPOSAnchor* anchor = nullptr;
  // An index without a slot and a slot whose anchor is not set both give null, so callers need one
  // test. The anchor is looked at only after the look-up has succeeded.
  return fLayer->Anchors().ValidAnchor(aIndex, anchor) && anchor->IsValid() ? anchor : nullptr;
}

std::unique_ptr<TVarAnchorLayerInstance> TGlyphAnchors::InstanceNeededEx(TVarAnchorSet& aSet,
                                                                         const TBaseLayer* aLayer) const {
  return aSet.AnchorsLayers().InstanceNeededEx(aLayer ? aLayer : DefaultMaster());
}

// Gives an instance even when the glyph has no such set: an interpolated layer newly made at the
// wanted location, or at an empty tuple when there is no master either. Callers therefore go
// straight to ValidAnchor and test the anchor, not the instance.
std::unique_ptr<TVarAnchorLayerInstance> TGlyphAnchors::InstanceNeededEx(const TGlyphCore* aGlyph,
                                                                         const TAnchorClass* aAnchorClass, bool aMark,
                                                                         const TBaseLayer* aLayer) const {
  if (TVarAnchorSet* set = FindAnchorSet(aGlyph, aAnchorClass, aMark)) return InstanceNeededEx(*set, aLayer);
  const TBaseLayer* layer = aLayer ? aLayer : DefaultMaster();
  return std::make_unique<TVarAnchorLayerInstance>(
      std::make_unique<TVarAnchorLayerInterpolated>(layer ? layer->GetTuple() : TVarTuple()));
}

// Entry is the mark side of the one entry/exit class and exit is its base side. This must agree
// with TVarAnchorSet::AnchorType, which reads the side back the same way.
std::unique_ptr<TVarAnchorLayerInstance> TGlyphAnchors::InstanceNeededEntry(const TGlyphCore* aGlyph,
                                                                            const TBaseLayer* aLayer) const {
  return InstanceNeededEx(aGlyph, &fClasses->EntryExitClass(), true, aLayer);
}

std::unique_ptr<TVarAnchorLayerInstance> TGlyphAnchors::InstanceNeededExit(const TGlyphCore* aGlyph,
                                                                           const TBaseLayer* aLayer) const {
  return InstanceNeededEx(aGlyph, &fClasses->EntryExitClass(), false, aLayer);
}

void TGlyphAnchors::MarksOfClass(const TAnchorClass* aAnchorClass, std::vector<TGlyphCore*>& aList,
                                 TGlyphCore* aForBase) const {
  if (!aForBase) {
    // An empty function stands for no filter; the overload that does the search tests it before
    // each call.
    MarksOfClass(aAnchorClass, aList, std::function<bool(const TGlyphCore*)>());
    return;
  }
  // The filter gets const glyphs while UsedWithScriptOf is not const, hence the cast.
  MarksOfClass(aAnchorClass, aList, [aForBase](const TGlyphCore* aMark) {
    return const_cast<TGlyphCore*>(aMark)->UsedWithScriptOf(*aForBase);
  });
}

// ---- members into composites -------------------------------------------------------

void TGlyphAnchors::AssignKnown(TGlyphCore* aGlyphFrom, TGlyphCore* aGlyphTo, TAnchorType aType,
                                int32_t aComponentIndex, int32_t aOffsetX, int32_t aOffsetY, TFontMaster* aMaster,
                                double aScaleX, double aScaleY, double aScale01, double aScale10) {
  TVarAnchorSetList* list = nullptr;
  if (!aGlyphFrom || !aGlyphTo || !FindByGlyph(aGlyphFrom, list)) return;
  // The sets are gathered before anything is written. If both glyphs are the same, the Force calls
  // below can add sets to the very list being walked, which would break its iterators; the sets
  // themselves are held by unique_ptr and stay where they are.
  std::vector<TVarAnchorSet*> sets;
  for (const auto& set : *list)
    if (set->AnchorType() == aType) sets.push_back(set.get());
  const TMemberTransform transform{aScaleX, aScaleY, aScale01, aScale10};
  for (TVarAnchorSet* set : sets) {
    const std::unique_ptr<TVarAnchorLayerInstance> instance = InstanceNeededEx(*set, aMaster);
    // Base sets have one slot per ligature component; marks, entries and exits use slot 0. A
    // member with two components placed at aComponentIndex 1 fills slots 1 and 2 of the composite,
    // and a slot without a valid anchor is passed over without shifting the later ones.
    const int32_t count = aType == TAnchorType::atBase ? instance->Anchors().Count() : 1;
    for (int32_t i = 0; i < count; ++i) {
      TOTGPOSAnchor* anchor = instance->ValidAnchor(i);
      if (!anchor) continue;
      // An interpolated anchor is a temporary copy: the flag would not last.
      if (!instance->OwnsLayer()) anchor->UsedByOther();
      TOTGPOSAnchor* target = nullptr;
      switch (aType) {
        case TAnchorType::atEntry:
          // The cursive targets ignore aComponentIndex, since ForceEntry and ForceExit work on
          // slot 0 of the entry/exit class.
          target = ForceEntry(aGlyphTo, aMaster);
          break;
        case TAnchorType::atExit:
          target = ForceExit(aGlyphTo, aMaster);
          break;
        default:
          target = ForceAnchor(aGlyphTo, set->AnchorClass, set->Mark, aComponentIndex + i, aMaster);
          break;
      }
      PlaceInherited(*target, *anchor, transform, aOffsetX, aOffsetY);
    }
  }
}

// Carries the member's base side into the composite, so marks can attach to the composite where
// they attached to the member. aComponentIndex is the composite's slot for the member's first
// component.
void TGlyphAnchors::AssignKnownBaseMarks(TGlyphCore* aGlyphFrom, TGlyphCore* aGlyphTo,
                                         int32_t aComponentIndex, int32_t aOffsetX, int32_t aOffsetY,
                                         TFontMaster* aMaster, double aScaleX, double aScaleY, double aScale01,
                                         double aScale10) {
  AssignKnown(aGlyphFrom, aGlyphTo, TAnchorType::atBase, aComponentIndex, aOffsetX, aOffsetY, aMaster, aScaleX, aScaleY,
              aScale01, aScale10);
}

void TGlyphAnchors::AssignKnownCursiveEntry(TGlyphCore* aGlyphFrom, TGlyphCore* aGlyphTo, int32_t aOffsetX,
                                            int32_t aOffsetY, TFontMaster* aLayer, double aScaleX, double aScaleY,
                                            double aScale01, double aScale10) {
  AssignKnown(aGlyphFrom, aGlyphTo, TAnchorType::atEntry, 0, aOffsetX, aOffsetY, aLayer, aScaleX, aScaleY, aScale01,
              aScale10);
}

void TGlyphAnchors::AssignKnownCursiveExit(TGlyphCore* aGlyphFrom, TGlyphCore* aGlyphTo, int32_t aOffsetX,
                                           int32_t aOffsetY, TFontMaster* aLayer, double aScaleX, double aScaleY,
                                           double aScale01, double aScale10) {
  AssignKnown(aGlyphFrom, aGlyphTo, TAnchorType::atExit, 0, aOffsetX, aOffsetY, aLayer, aScaleX, aScaleY, aScale01,
              aScale10);
}

void TGlyphAnchors::AssignKnownMarkMarksCool(TGlyphCore* aGlyphFrom, TGlyphCore* aGlyphTo,
                                             TAnchorClass* aAnchorClass, int32_t aComponentIndex) {
  // One class serves both sides here, and the member is placed unscaled: 1, 1, 0, 0 is the
  // identity of TMemberTransform.
  AssignKnownMarkMarksCool(aGlyphFrom, aGlyphTo, aAnchorClass, aAnchorClass, aComponentIndex, 1, 1, 0, 0);
}

// Lets a mark already attached to the composite pass on its own base anchors, so that the next
// mark stacks on it. No offset is given: it is worked out for each master from the anchor pair the
// member attaches by. The mark side and the base side may have different classes, as
// GetMarkAttachPair can return them.
void TGlyphAnchors::AssignKnownMarkMarksCool(TGlyphCore* aGlyphFrom, TGlyphCore* aGlyphTo,
                                             TAnchorClass* aAnchorClassMark, TAnchorClass* aAnchorClassBase,
                                             int32_t aComponentIndex, double aScaleX, double aScaleY, double aScale01,
                                             double aScale10) {
  TVarAnchorSetList* list = nullptr;
  if (!aGlyphFrom || !aGlyphTo || !FindByGlyph(aGlyphFrom, list)) return;
  const TMemberTransform transform{aScaleX, aScaleY, aScale01, aScale10};
  std::vector<TVarAnchorSet*> baseSets;
  for (const auto& set : *list)
    if (set->AnchorType() == TAnchorType::atBase) baseSets.push_back(set.get());
  for (const auto& layer : aGlyphTo->Layers()) {
    auto* masterLayer = dynamic_cast<TGlyphLayerMaster*>(layer.get());
    TFontMaster* master = masterLayer ? masterLayer->Master() : nullptr;
    // Layers that are not bound to a master have no place of their own in the glyph's anchor sets
    // and are passed over.
    if (!master) continue;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    {
      // The offset is fixed before the loop below writes. When the member has a base anchor of
      // aAnchorClassBase, that loop replaces the very composite anchor the offset is measured
      // from.
      const auto member = InstanceNeededEx(aGlyphFrom, aAnchorClassMark, true, master);
      const auto composite = InstanceNeededEx(aGlyphTo, aAnchorClassBase, false, master);
      const TOTGPOSAnchor* memberAnchor = member->ValidAnchor(0);
      const TOTGPOSAnchor* compositeAnchor = composite->ValidAnchor(aComponentIndex);
      // A missing anchor on either side skips this master alone; the other masters are still
      // placed.
      if (!memberAnchor || !compositeAnchor) continue;
      int32_t x = 0;
      int32_t y = 0;
      transform.Apply(memberAnchor->XCoord, memberAnchor->YCoord, x, y);
      // The offset moves the member's transformed mark anchor onto the composite's anchor. With
      // the mark anchor at (100, 500) and the composite's at (300, 700) it is (200, 200), so a
      // member base anchor at (100, 680) ends at (300, 880), ready for the next mark.
      offsetX = compositeAnchor->XCoord - x;
      offsetY = compositeAnchor->YCoord - y;
    }
    for (TVarAnchorSet* set : baseSets) {
      const std::unique_ptr<TVarAnchorLayerInstance> instance = InstanceNeededEx(*set, master);
      // A mark is read at slot 0 whatever component it sits on; aComponentIndex only chooses the
      // slot written in the composite.
      TOTGPOSAnchor* anchor = instance->ValidAnchor(0);
      if (!anchor) continue;
      if (!instance->OwnsLayer()) anchor->UsedByOther();
      TOTGPOSAnchor* target = ForceAnchor(aGlyphTo, set->AnchorClass, false, aComponentIndex, master);
      PlaceInherited(*target, *anchor, transform, offsetX, offsetY);
    }
  }
}

// ---- marks of composites -----------------------------------------------------------

bool TGlyphAnchors::IsAttachableMarkMember(TGlyphCore* aGlyph) const {
  if (!aGlyph) return false;
  // A glyph typed as a mark is accepted at once and any type other than unassigned or base is
  // refused. Those two are undecided, and the code point, the mark anchors and the Unicode
  // category settle them in that order.
  const TGlyphOpenTypeType type = aGlyph->OTTypeUsed();
  if (type == TGlyphOpenTypeType::gotMark) return true;
  if (type != TGlyphOpenTypeType::gotUnassigned && type != TGlyphOpenTypeType::gotBase) return false;
  // Each source is asked only while the ones before gave nothing positive. The name comes last and
  // without its suffix, so a variant is judged by the name of the glyph it varies.
  int32_t cp = aGlyph->PreferredCodePoint();
  if (cp <= 0) cp = aGlyph->FirstCodePoint();
  if (cp <= 0)
    cp = CodepointFromGlyphNameText(GlyphNaming().WithoutSuffix(aGlyph->Name()));
  if (GlyphNaming().SpacingAccentOTType(cp) == TGlyphOpenTypeType::gotMark) return true;
  if (!GlyphHasMarkAnchors(aGlyph)) return false;
  // A letter may have mark anchors and still be no mark member, so its category overrules them.
  // Without a code point or without the Unicode data this check cannot run, and the mark anchors
  // are enough.
  if (cp > 0 && UnicodeNames)
    if (const TUnicodeMapping* info = UnicodeNames->GetUnicodeCodePointInfo(cp);
        info && IsLetterCategory(info->GeneralCategory))
      return false;
  return true;
}

bool TGlyphAnchors::ArbitrateCompositeMarks(TGlyphCore* aComposite,
                                            const std::vector<TGlyphCore*>& aMarkMembers,
                                            std::vector<TMarkArbitration>& aResult) const {
  aResult.clear();
  if (!aComposite) return false;
  // The resolved code point and the preferred one can differ, so both go along: the second is
  // tried when the first does not decompose into the right number of marks.
  return ArbitrateCompositeMarks(aMarkMembers, ResolveGlyphCodePoint(aComposite), aComposite->PreferredCodePoint(),
                                 aResult);
}

// Succeeds only when the decomposition names exactly as many marks as there are members; otherwise
// the result is empty. On success aResult runs parallel to aMarkMembers, and a null member keeps a
// default entry so the indexes still match.
bool TGlyphAnchors::ArbitrateCompositeMarks(const std::vector<TGlyphCore*>& aMarkMembers, int32_t aCompositeCp,
                                            int32_t aCompositeRawCp, std::vector<TMarkArbitration>& aResult) const {
  aResult.clear();
  const size_t m = aMarkMembers.size();
  if (m == 0 || aCompositeCp <= 0) return false;
  TCodePointDecomposition decomposition = DecomposeCompositeCodePoint(aCompositeCp);
  if (decomposition.Marks.size() != m && aCompositeRawCp > 0 && aCompositeRawCp != aCompositeCp)
    decomposition = DecomposeCompositeCodePoint(aCompositeRawCp);
  if (decomposition.Marks.size() != m) return false;
  const auto& decomposed = decomposition.Marks;

  aResult.assign(m, TMarkArbitration());
  std::vector<int> assigned(m, -1);
  std::vector<bool> taken(m, false);
  for (size_t i = 0; i < m; ++i) {
    TGlyphCore* member = aMarkMembers[i];
    if (!member) continue;
    TMarkArbitration& r = aResult[i];
    r.OwnCp = ResolveGlyphCodePoint(member);
    r.MemberSide = MarkSideOfCodePoint(r.OwnCp);
    // The name is a fallback for a code point whose side is unknown. A name with both words counts
    // as below, because that test comes first.
    if (r.MemberSide == 0) {
      const QString name = member->Name().toLower();
      r.MemberSide = name.contains(QLatin1String("below")) ? 2 : name.contains(QLatin1String("above")) ? 1 : 0;
    }
    if (r.OwnCp > 0 && UnicodeNames)
      if (const TUnicodeMapping* info = UnicodeNames->GetUnicodeCodePointInfo(r.OwnCp))
        r.OwnCcc = info->CanonicalCombiningClass;
  }
  // Gives a member the first free slot that fits, in the order of the decomposition, and takes
  // that slot from all later members. If none fits, the member stays at -1 for the next pass.
  auto take = [&](size_t aMember, const std::function<bool(size_t)>& aFits) {
    for (size_t s = 0; s < m; ++s)
      if (!taken[s] && aFits(s)) {
        taken[s] = true;
        assigned[aMember] = int(s);
        return;
      }
  };
  // Three passes go from the strongest evidence to the weakest: same code point, same side, any
  // slot left. Each finishes for all members before the next begins. With slots dot below and
  // circumflex and members unknown and dot below, the second member takes the first slot here and
  // the unknown one gets the circumflex; a single pass would have handed it the dot below.
  for (size_t i = 0; i < m; ++i)
    if (aMarkMembers[i] && aResult[i].OwnCp > 0)
      take(i, [&](size_t s) { return decomposed[s].CodePoint == aResult[i].OwnCp; });
  for (size_t i = 0; i < m; ++i)
    if (aMarkMembers[i] && assigned[i] < 0 && (aResult[i].MemberSide == 1 || aResult[i].MemberSide == 2))
      take(i, [&](size_t s) { return MarkSideOfCodePoint(decomposed[s].CodePoint) == aResult[i].MemberSide; });
  // There are as many slots as entries, so after this pass only null members are without one.
  for (size_t i = 0; i < m; ++i)
    if (aMarkMembers[i] && assigned[i] < 0) take(i, [](size_t) { return true; });
  for (size_t i = 0; i < m; ++i) {
    if (!aMarkMembers[i] || assigned[i] < 0) continue;
    TMarkArbitration& r = aResult[i];
    const auto& slot = decomposed[size_t(assigned[i])];
    r.SlotCp = slot.CodePoint;
    r.Combining = slot.Combining;
    // A slot that is not a combining mark is reported, but names no side and no effective mark.
    if (!r.Combining) continue;
    r.DecompSide = MarkSideOfCodePoint(r.SlotCp);
    // The member already is the mark the slot names, so EffCp stays 0, which GetMarkAttachPair
    // reads as nothing to override.
    if (r.OwnCp == r.SlotCp) continue;
    // With several marks, a member drawn above does not take over a mark from below or the other
    // way round: that pairing may be just the leftover slot. A single mark has no such doubt, so
    // its slot counts even against the member's side.
    const bool known = (r.MemberSide == 1 || r.MemberSide == 2) && (r.DecompSide == 1 || r.DecompSide == 2);
    if (m == 1 || !known || r.MemberSide == r.DecompSide) r.EffCp = r.SlotCp;
  }
  return true;
}

// Asks three sources in turn: the Hebrew class names, the class list's own mapping, then the mark
// anchors of the font's glyph for the code point. The last one depends on what has been placed in
// this font, so the answer can change as anchors are edited.
TAnchorClass* TGlyphAnchors::AnchorClassForCodePoint(int32_t aCodePoint) const {
  if (aCodePoint <= 0) return nullptr;
  for (const QString& name : HebrewMarkAnchorNames(aCodePoint))
    if (TAnchorClass* c = fClasses->FindClass(name)) return c;
  if (TAnchorClass* c = fClasses->GetMarkAnchorClasses(aCodePoint).AnchorClassMark) return c;
  TFontCore* font = FontContainer();
  TGlyphCore* glyph = nullptr;
  if (!font || !font->GlyphByCodepoint(aCodePoint, glyph) || !glyph) return nullptr;
  TVarAnchorSetList* list = nullptr;
  if (!IsAttachableMarkMember(glyph) || !FindByGlyph(glyph, list)) return nullptr;
  // Emptied sets go first, so that a class without anchors left cannot be chosen. This changes the
  // glyph's list although the method is const.
  list->Compact();
  TAnchorClassRefs classes;
  for (const auto& set : *list)
    if (set->AnchorType() == TAnchorType::atMark) classes.push_back(set->AnchorClass);
  classes.SortByImportance();
  return classes.empty() ? nullptr : classes.front();
}

TAnchorClass* TGlyphAnchors::GetBestMarkAnchorClass(int32_t /*aMasterCodePoint*/, const TGlyphCore* aGlyphBase,
                                                    const TGlyphCore* aGlyphMark) const {
  TVarAnchorSetList* baseList = nullptr;
  TVarAnchorSetList* markList = nullptr;
  if (!aGlyphBase || !aGlyphMark || !FindByGlyph(aGlyphBase, baseList) || !FindByGlyph(aGlyphMark, markList))
    return nullptr;
  baseList->Compact();
  markList->Compact();
  TAnchorClassRefs classes;
  // Collects the classes the mark has on its mark side and the base on its base side, compared by
  // address. Going by AnchorType keeps the entry/exit class out, though its sets use the same two
  // sides.
  for (const auto& mark : *markList) {
    if (mark->AnchorType() != TAnchorType::atMark) continue;
    for (const auto& base : *baseList)
      if (base->AnchorType() == TAnchorType::atBase && base->AnchorClass == mark->AnchorClass)
        classes.push_back(mark->AnchorClass);
  }
  classes.SortByImportance();
  return classes.empty() ? nullptr : classes.front();
}

// Returns the class for the base and puts the mark's class into aAnchorClassMark; the two can
// differ. If the shared class is A and the effective code point asks for B, a base that has B gets
// B, and the mark gets B if it has that anchor and keeps A if not. Without a shared class both are
// null, whatever the code point.
TAnchorClass* TGlyphAnchors::GetMarkAttachPair(const TGlyphCore* aGlyphBase, const TGlyphCore* aGlyphMark,
                                               int32_t aEffCodePoint, TAnchorClass*& aAnchorClassMark) const {
  TAnchorClass* best = GetBestMarkAnchorClass(0, aGlyphBase, aGlyphMark);
  aAnchorClassMark = best;
  if (aEffCodePoint <= 0 || !best) return best;
  TAnchorClass* c = AnchorClassForCodePoint(aEffCodePoint);
  if (!c || c == best || !FindAnchorSetBase(aGlyphBase, c)) return best;
  if (FindAnchorSetMark(aGlyphMark, c)) aAnchorClassMark = c;
  return c;
}

TMarkAnchorClasses TGlyphAnchors::GetMarkAnchorClassesFallback(const TGlyphCore* aGlyph) const {
  TMarkAnchorClasses result;
  TVarAnchorSetList* list = nullptr;
  if (!FindByGlyph(aGlyph, list)) return result;
  for (const auto& set : *list) {
    if (set->AnchorType() != TAnchorType::atBase) continue;
    // The first class present on both sides ends the search. If there is none, the last base class
    // seen remains in AnchorClassBase and AnchorClassMark is left as it was made.
    result.AnchorClassBase = set->AnchorClass;
    if (list->FindAnchorSet(set->AnchorClass, true)) {
      result.AnchorClassMark = set->AnchorClass;
      break;
    }
  }
  return result;
}

}  // namespace qm
