/*
 * Works out which anchors a glyph layer effectively has, and supplies the Unicode lookups used to
 * judge marks: side, decomposition and the code point a glyph stands for. The TEffectiveAnchors
 * constructor picks the source of each anchor set from the kind of layer and passes it to
 * AddSlots, which turns valid anchors into flat entries that Items and Find read. The code point
 * routines go through UnicodeInfo, so without the UnicodeNames table they degrade to empty or zero
 * answers. TMarkArbitration then compares side codes of the kind SideOf returns.
 */
#include "outline/effectiveanchors.h"

#include "fontdata/fontdata.text.h"
#include "fontdata/utils.unicode.names.h"
#include "outline/fontcore.h"
#include "outline/glyphcore.h"
#include "outline/glyphlayer.h"
#include "outline/glyphnaming.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

const TUnicodeMapping* UnicodeInfo(int32_t aCodePoint) {
  return aCodePoint > 0 && UnicodeNames ? UnicodeNames->GetUnicodeCodePointInfo(aCodePoint) : nullptr;
}

int32_t PreferredOrFirst(TGlyphCore* aGlyph) {
  int32_t cp = aGlyph->PreferredCodePoint();
  if (cp <= 0) cp = aGlyph->FirstCodePoint();
  return cp;
}

// Returns 0 for unknown, 1 for classes such as 230 (above), 2 for those such as 220 (below) and 3
// for any other non-zero class. A class 0 character is followed through its mapping: U+1FFD leads
// to U+00B4, that to space plus U+0301, whose class 230 gives 1. The depth limit ends a chain
// after four lookups.
int32_t SideOf(int32_t aCodePoint, int aDepth) {
  if (aCodePoint <= 0 || aDepth > 3) return 0;
  const TUnicodeMapping* info = UnicodeInfo(aCodePoint);
  if (!info) return 0;
  switch (info->CanonicalCombiningClass) {
    case 0:
      if (info->DecompositionMapping1 == 0x20 && info->DecompositionMapping2 > 0)
        return SideOf(info->DecompositionMapping2, aDepth + 1);
      if (info->DecompositionMapping1 > 0 && info->DecompositionMapping2 == 0)
        return SideOf(info->DecompositionMapping1, aDepth + 1);
      return 0;
    case 214:
    case 216:
    case 230:
    case 232:
      return 1;
    case 200:
    case 202:
    case 212:
    case 218:
    case 220:
    case 222:
    case 228:
    case 233:
      return 2;
    default:
      return 3;
  }
}

bool IsCombining(int32_t aCodePoint) {
  const TUnicodeMapping* info = UnicodeInfo(aCodePoint);
  // The category test is needed as well because some nonspacing marks, such as U+0941, have
  // combining class 0.
  return info && (info->CanonicalCombiningClass > 0 || info->GeneralCategory == TGeneralCategory::gcNonspacingMark);
}

// Recursing into the first mapping before adding marks makes the innermost letter the base and
// lists marks from the inside out. U+1EA4 is U+00C2 plus U+0301, and U+00C2 is A plus U+0302, so
// the result is base A with marks U+0302, U+0301.
void Decompose(int32_t aCodePoint, int aDepth, TCodePointDecomposition& aResult) {
  if (aCodePoint <= 0 || aDepth > 4) return;
  const TUnicodeMapping* info = UnicodeInfo(aCodePoint);
  if (!info) return;
  switch (info->DecompositionType) {
    // Positional presentation forms stand for letters in a certain shape, not for a base with
    // marks, so they leave the result empty.
    case TDecompositionType::dtNone:
    case TDecompositionType::dtInitial:
    case TDecompositionType::dtMedial:
    case TDecompositionType::dtFinal:
    case TDecompositionType::dtIsolated:
      return;
    default:
      break;
  }
  if (info->DecompositionMapping1 <= 0 || info->DecompositionMapping2 <= 0) return;
  Decompose(info->DecompositionMapping1, aDepth + 1, aResult);
  // Still 0 means the first mapping did not split further and is itself the base. It must be set
  // before the loop, since AdjustMarkForBase depends on it.
  if (aResult.Base == 0) aResult.Base = info->DecompositionMapping1;
  const int32_t marks[] = {info->DecompositionMapping2, info->DecompositionMapping3, info->DecompositionMapping4};
  for (const int32_t m : marks) {
    if (m <= 0) continue;
    const int32_t adjusted = AdjustMarkForBase(aResult.Base, m);
    // Parts that are not marks are kept too, with a false flag: U+00BD gives base 1, then U+2044
    // and the digit 2.
    aResult.Marks.push_back({adjusted, IsCombining(adjusted)});
  }
}

bool InRange(int32_t aCodePoint, int32_t aFirst, int32_t aLast) { return aCodePoint >= aFirst && aCodePoint <= aLast; }

}  // namespace

// ---- free routines ------------------------------------------------------------------

bool IsPrivateUseCodePoint(int32_t aCodePoint) {
  return InRange(aCodePoint, 0xE000, 0xF8FF) || InRange(aCodePoint, 0xF0000, 0xFFFFD) ||
         InRange(aCodePoint, 0x100000, 0x10FFFD);
}

// Swaps the mark for the one these letters are usually drawn with: L with caron (U+013D) takes
// U+0315, and g with cedilla (U+0123) takes U+0312. Case matters, so D keeps U+030C while d does
// not.
int32_t AdjustMarkForBase(int32_t aBase, int32_t aMark) {
  if (aMark == 0x030C && (aBase == 'L' || aBase == 'd' || aBase == 'l' || aBase == 't')) return 0x0315;
  if (aMark == 0x0327) {
    switch (aBase) {
      case 'G':
      case 'K':
      case 'L':
      case 'N':
      case 'R':
      case 'k':
      case 'l':
      case 'n':
      case 'r':
        return 0x0326;
      case 'g':
        return 0x0312;
      default:
        break;
    }
  }
  return aMark;
}

int32_t MarkSideOfCodePoint(int32_t aCodePoint) { return SideOf(aCodePoint, 0); }

// Gives both spellings of the anchor name, so U+05BC yields "center" and "center-hebr". A code
// point outside the table yields an empty list.
QStringList HebrewMarkAnchorNames(int32_t cp) {
  const char* name = nullptr;
  if (cp == 0x0591 || cp == 0x0596 || cp == 0x059A || cp == 0x059B || InRange(cp, 0x05A2, 0x05A7) || cp == 0x05AA ||
      cp == 0x05AD || cp == 0x05BD)
    name = "bottomleft";
  else if (cp == 0x0592 || cp == 0x0597 || cp == 0x0599 || cp == 0x059C || cp == 0x05A8 || cp == 0x05A9 ||
           cp == 0x05B9 || cp == 0x05BA || cp == 0x05C2)
    name = "topleft";
  else if (InRange(cp, 0x0593, 0x0595) || cp == 0x0598 || InRange(cp, 0x059D, 0x05A1) || cp == 0x05AB || cp == 0x05AC ||
           cp == 0x05AE || cp == 0x05AF || cp == 0x05BF || cp == 0x05C4)
    name = "top";
  else if (InRange(cp, 0x05B0, 0x05B8) || cp == 0x05BB || cp == 0x05C5 || cp == 0x05C7)
    name = "bottom";
  else if (cp == 0x05BC)
    name = "center";
  else if (cp == 0x05C1)
    name = "topright";
  if (!name) return {};
  const QString n = QString::fromLatin1(name);
  return {n, n + QStringLiteral("-hebr")};
}

TCodePointDecomposition DecomposeCompositeCodePoint(int32_t aCodePoint) {
  TCodePointDecomposition result;
  Decompose(aCodePoint, 0, result);
  return result;
}

// Tries sources from the most to the least direct: the glyph's own code points, its name's
// ligature parts, the name without suffix, that name's first part, and the base name. The result
// is 0 if nothing fits, or the first private-use value remembered on the way.
int32_t ResolveGlyphCodePoint(TGlyphCore* aGlyph) {
  if (!aGlyph) return 0;
  int32_t remembered = 0;
  // Steps 1, 3 and 5 keep the first private-use answer as a last resort.
  auto accept = [&remembered](int32_t aCp) {
    if (aCp <= 0) return false;
    if (IsPrivateUseCodePoint(aCp)) {
      if (remembered == 0) remembered = aCp;
      return false;
    }
    return true;
  };
  int32_t cp = PreferredOrFirst(aGlyph);
  if (accept(cp)) {
    if (InRange(cp, 0xFB1D, 0xFDFF) || InRange(cp, 0xFE70, 0xFEFF)) {
      if (const TUnicodeMapping* info = UnicodeInfo(cp); info && info->DecompositionMapping1 > 0) {
        // A space in front only carries the mark, so the mark is the answer: U+FE70 gives U+064B.
        // Otherwise the first letter stands for the whole form, as U+FEFB gives U+0644.
        if (info->DecompositionMapping1 == 0x20 && info->DecompositionMapping2 > 0) return info->DecompositionMapping2;
        return info->DecompositionMapping1;
      }
    }
    return cp;
  }
  TFontCore* font = aGlyph->FontContainer();
  auto byDefinition = [font](const QString& aText) -> TGlyphCore* {
    TGlyphCore* g = nullptr;
    return font && font->GlyphFromDefinition(aText, g) ? g : nullptr;
  };
  // Unlike accept, this has no side effect: a private-use value from a ligature part is not
  // remembered.
  auto plain = [](int32_t aCp) { return aCp > 0 && !IsPrivateUseCodePoint(aCp); };

  // Stacked marks: every ligature part names a mark of the font.
  IGlyphNaming& naming = GlyphNaming();
  const QStringList parts = naming.LigatureParts(aGlyph->Name());
  if (parts.size() >= 2 && font) {
    bool allMarks = true;
    TGlyphCore* first = nullptr;
    for (int i = 0; i < parts.size() && allMarks; ++i) {
      TGlyphCore* g = byDefinition(parts.at(i));
      allMarks = g && g->IsMarkEx();
      if (i == 0) first = g;
    }
    if (allMarks && first && plain(first->PreferredCodePoint())) return first->PreferredCodePoint();
  }
  const QString withoutSuffix = naming.WithoutSuffix(aGlyph->Name());
  // An unchanged name would only find the same glyph again, whose code points were already refused
  // above.
  if (font && withoutSuffix.compare(aGlyph->Name(), Qt::CaseInsensitive) != 0) {
    TGlyphCore* g = nullptr;
    if (font->GlyphByName(withoutSuffix, g) && g && accept(PreferredOrFirst(g))) return PreferredOrFirst(g);
  }
  if (const QStringList bare = naming.LigatureParts(withoutSuffix); bare.size() >= 2) {
    const QString part = bare.first();
    TGlyphCore* g = byDefinition(part);
    if (g && plain(PreferredOrFirst(g))) return PreferredOrFirst(g);
    if (const int32_t text = CodepointFromGlyphNameText(part); text > 0) return text;
  }
  const QString base = naming.Base(aGlyph->Name());
  if (accept(CodepointFromGlyphNameText(base))) return CodepointFromGlyphNameText(base);
  return remembered;
}

// ---- effective anchors ---------------------------------------------------------------

TEffectiveAnchors::TEffectiveAnchors(const TGlyphAnchors& aAnchors, const TGlyphCore* aGlyph,
                                     TBaseGlyphLayer* aLayer, const TBaseLayer* aBaseLayer) {
  auto authored = [](int32_t) { return TAnchorOrigin::aoAuthoredHere; };
  // A design helper layer shows just the anchors stored for its master, with no interpolation and
  // no merging with the glyph's list.
  if (auto* helper = dynamic_cast<TGlyphLayerDesignHelper*>(aLayer)) {
    for (const auto& set : *helper->GetAnchors())
      if (const TVarAnchorLayerPrimary* layer = set->AnchorsLayers().FindByLayer(helper->MasterRef()))
        AddSlots(*set, layer->Anchors(), nullptr, authored);
    return;
  }
  const TBaseLayer* baseLayer = aBaseLayer ? aBaseLayer : (aLayer ? aLayer->BaseLayer() : nullptr);
  if (!baseLayer || !aGlyph) return;
  auto* smart = dynamic_cast<TGlyphLayerSmart*>(aLayer);
  const TVarAnchorSetList* smartList = smart ? smart->GetAnchors() : nullptr;
  TVarAnchorSetList* glyphList = nullptr;
  aAnchors.FindByGlyph(aGlyph, glyphList);
  if (!smartList && !glyphList) return;
  auto* master = dynamic_cast<const TFontMaster*>(baseLayer);
  if (glyphList) {
    for (const auto& set : *glyphList) {
      const TVarAnchorLayerPrimary* refLayer = set->AnchorsLayers().DefaultMaster();
      const TOTGPOSAnchorList* refs = refLayer ? &refLayer->Anchors() : nullptr;
      if (smartList) {
        const TVarAnchorSet* own = smartList->FindAnchorSet(set->AnchorClass, set->Mark);
        const TVarAnchorLayerPrimary* ownLayer = own ? own->AnchorsLayers().DefaultMaster() : nullptr;
        // Replacement is by whole set: once the smart layer's list has any slot, the glyph's slots
        // are not consulted, even for components the smart layer leaves invalid.
        if (ownLayer && ownLayer->Anchors().Count() > 0) {
          AddSlots(*set, ownLayer->Anchors(), refs, authored);
          continue;
        }
      }
      // The instance lives for one pass of the loop, which suffices because AddSlots copies the
      // coordinates into its entries.
      const std::unique_ptr<TVarAnchorLayerInstance> instance = aAnchors.InstanceNeededEx(*set, baseLayer);
      if (smartList) {
        AddSlots(*set, instance->Anchors(), refs, [](int32_t) { return TAnchorOrigin::aoInheritedMaster; });
      } else if (master) {
        const TVarAnchorLayerPrimary* own = set->AnchorsLayers().FindByLayer(master);
        // Decided slot by slot: if this master has a valid anchor 0 but none at 1, slot 0 is
        // marked authored and slot 1 interpolated.
        AddSlots(*set, instance->Anchors(), refs, [own](int32_t i) {
          return own && own->Anchors().ValidAnchor(i) ? TAnchorOrigin::aoAuthoredHere : TAnchorOrigin::aoInterpolated;
        });
      } else {
        AddSlots(*set, instance->Anchors(), refs, [](int32_t) { return TAnchorOrigin::aoInterpolated; });
      }
    }
  }
  if (smartList) {
    for (const auto& set : *smartList) {
      // Sets matched by class and mark were handled in the first loop; adding them again would
      // duplicate their entries.
      if (glyphList && glyphList->FindAnchorSet(set->AnchorClass, set->Mark)) continue;
      if (const TVarAnchorLayerPrimary* layer = set->AnchorsLayers().DefaultMaster())
        AddSlots(*set, layer->Anchors(), nullptr, authored);
    }
  }
}

void TEffectiveAnchors::AddSlots(const TVarAnchorSet& aSet, const TOTGPOSAnchorList& aList,
                                 const TOTGPOSAnchorList* aRefs, const std::function<TAnchorOrigin(int32_t)>& aOrigin) {
  if (!aSet.AnchorClass) return;
  for (int32_t i = 0; i < aList.Count(); ++i) {
    const TOTGPOSAnchor* anchor = aList.Item(i);
    if (!TOTGPOSAnchor::IsValid(anchor)) continue;
    auto entry = std::make_unique<TEffectiveAnchor>();
    entry->AnchorClass = aSet.AnchorClass;
    entry->ClassId = aSet.AnchorClass->Id;
    entry->Mark = aSet.Mark;
    // Invalid slots are skipped but numbering is kept: with slots 0 and 2 valid, the entries have
    // component indexes 0 and 2 while their positions in fItems are consecutive.
    entry->ComponentIndex = i;
    entry->X = anchor->XCoord;
    entry->Y = anchor->YCoord;
    entry->AutoAttach = anchor->AutoAttach();
    // The count comes from the reference list when it has this index, since the anchor at hand may
    // come from an instance or a smart layer.
    entry->RefCount = aRefs && aRefs->ValidIndex(i) ? aRefs->Item(i)->RefCount() : anchor->RefCount();
    entry->AnchorType = aSet.AnchorType();
    entry->TypeName = aSet.AnchorClassTypeName();
    entry->Origin = aOrigin(i);
    fItems.push_back(std::move(entry));
  }
}

// The index is a position in the list, not a component index. The entry stays owned by this
// object.
TEffectiveAnchor* TEffectiveAnchors::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)].get();
}

TEffectiveAnchor* TEffectiveAnchors::Find(int32_t aClassId, bool aMark, int32_t aComponentIndex) const {
  for (const auto& e : fItems)
    if (e->ClassId == aClassId && e->Mark == aMark && e->ComponentIndex == aComponentIndex) return e.get();
  return nullptr;
}

// ---- arbitration -----------------------------------------------------------------

bool TMarkArbitration::IsClassChange() const {
  // Unknown sides (0) never count as a change. Sides 1 and 2 do, 1 and 1 do not, but 3 and 3 do,
  // because 3 lumps together different positions and equality proves nothing.
  return EffCp > 0 && MemberSide != 0 && DecompSide != 0 && (MemberSide != DecompSide || MemberSide == 3);
}

// Narrows a class change: member side 1 against decomposition side 2 qualifies with OwnCcc 0 but
// not with 230, whereas member side 3 qualifies with either.
bool TMarkArbitration::IsAttachOverride() const { return IsClassChange() && (MemberSide == 3 || OwnCcc == 0); }

}  // namespace qm
