// Completing composites by anchors: each selected glyph becomes components
// of the glyphs its composer chose, attached by anchors of the classes
// "top", "bottom" and the like, which the bases and marks get here.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/utils.unicode.names.h"
#include "glyphtools/composites/compositedefinitions.h"
#include "glyphtools/composites/glyphcomposer.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/otlf.common.anchors.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Depths 0 to 19 are processed. The visited list already ends cycles; this bounds the recursion on
// long chains.
constexpr int32_t kMaxDepth = 20;

// Other kinds of layer are left out. The pointers stay owned by the glyph and hold only as long as
// its layers are not changed.
std::vector<TGlyphLayerMaster*> MasterLayers(TGlyphContainer* aGlyph) {
  std::vector<TGlyphLayerMaster*> result;
  for (const auto& item : aGlyph->Layers())
    if (auto* master = dynamic_cast<TGlyphLayerMaster*>(item.get())) result.push_back(master);
  return result;
}

struct TBox {
  double x0, x1, yMin, yMax;
  double CX() const { return (x0 + x1) / 2; }
  double CY() const { return (yMin + yMax) / 2; }
  double W() const { return x1 - x0; }
};
// The y axis points up and the rectangle's Top holds the smaller y, so Top becomes yMin and Bottom
// becomes yMax.
TBox BoxOf(const TDoubleRect& r) { return {r.Left, r.Right, r.Top, r.Bottom}; }

// This helper and the three after it leave the output as it was when the outline has no such
// point, so callers can set a default first and let a measurement replace it.
bool MostLeft(TOutlineBase& aOutline, double aY, double& aX) {
  TCoordinatePoint p;
  if (!aOutline.HasPointOnOutlineMostLeft(aY, p)) return false;
  aX = p.X;
  return true;
}
bool MostRight(TOutlineBase& aOutline, double aY, double& aX) {
  TCoordinatePoint p;
  if (!aOutline.HasPointOnOutlineMostRight(aY, p)) return false;
  aX = p.X;
  return true;
}
bool StemCentre(TOutlineBase& aOutline, double aY, double& aX) {
  TCoordinatePoint p;
  if (!aOutline.HasPointOnCenterLeftStem(aY, p)) return false;
  aX = p.X;
  return true;
}
bool VertTopBot(TOutlineBase& aOutline, double aX, double& aY) {
  TCoordinatePoint p;
  if (!aOutline.HasPointOnOutlineVertTopBot(aX, p)) return false;
  aY = p.Y;
  return true;
}

// Anchor coordinates are 16 bits wide. Clamping makes 40000 end at 32767 instead of wrapping round
// to a negative value.
int16_t Coordinate(double aValue) { return int16_t(std::clamp(RoundToInt(aValue), -32768, 32767)); }

}  // namespace

TGlyphComposerManager::TGlyphComposerManager(TFontContainer* aFontContainer)
    : fFontContainer(aFontContainer), fFeatureSet(&aFontContainer->FeatureSet()), fBound(*aFontContainer) {
  // The three distances are given for 2048 units per em and scaled to the font: with 1000 units
  // they become 8, 49 and 68.
  const double scale = aFontContainer->GlobalMetrics().fUnitsPerEm / 2048.0;
  fSize16 = RoundToInt(scale * 16);
  fSize100 = RoundToInt(scale * 100);
  fSize140 = RoundToInt(scale * 140);
}

TAnchorClass* TGlyphComposerManager::AnchorClass(TAnchorClass*& aField, const char* aName) {
  // Resolved on first use and then kept in the field, so a class that no glyph asks for is not
  // requested from the feature set.
  if (!aField) aField = fFeatureSet->AnchorClasses().ForceClass(QLatin1String(aName));
  return aField;
}

void TGlyphComposerManager::ProcessGlyphs(const TSelectedGlyphList& aGlyphList, bool aOverrideAnchors) {
  fOverrideAnchors = aOverrideAnchors;
  fSelectedGlyphs = &aGlyphList;
  // Must come before the first ProcessGlyph, which hands the width to each composer.
  ComputeNarrowWidth();
  // One visit per glyph and run: cyclic mappings end at once.
  std::vector<bool> visited(size_t(fFontContainer->Count()), false);
  for (int32_t i = 0; i < aGlyphList.Count(); ++i) ProcessGlyph(aGlyphList.GetItems(i), 0, visited);
  fSelectedGlyphs = nullptr;
}

// The width is that of the widest ink among the marks that have a ".narrow" partner. With such
// marks 300 and 420 wide it is 420, so a base with an advance of 400 gets narrow marks. It stays
// -1 when the font has no such pair.
void TGlyphComposerManager::ComputeNarrowWidth() {
  fNarrowWidth = -1;
  for (int32_t i = 0; i < fFontContainer->Count(); ++i) {
    TGlyphContainer* glyph = fFontContainer->Items(i);
    if (!glyph->IsMark()) continue;
    TGlyphContainer* narrow = nullptr;
    if (!fFontContainer->GlyphByName(glyph->Name() + QStringLiteral(".narrow"), narrow) || !narrow) continue;
    TOutlineBase* outline = glyph->MainOutline();
    if (!outline) continue;
    const TDoubleRect ink = outline->BoundingBoxInk();
    const int32_t width = RoundToInt(ink.Right - ink.Left);
    if (width > 0 && width > fNarrowWidth) fNarrowWidth = width;
  }
}

// Goes depth first: the members are completed before the glyph that uses them, so a member that is
// itself a composite already has its components and anchors.
void TGlyphComposerManager::ProcessGlyph(int32_t aIndex, int32_t aDepth, std::vector<bool>& aVisited) {
  if (!fFontContainer->ValidGlyphId(aIndex) || aDepth + 1 > kMaxDepth) return;
  if (aVisited[size_t(aIndex)]) return;
  // Set before going down to the members, so a glyph reached again through its own members returns
  // at once.
  aVisited[size_t(aIndex)] = true;
  TGlyphContainer* glyph = fFontContainer->Items(aIndex);
  if (glyph->HasState(TGlyphContainerState::gsProcessedAnchors)) return;
  TGlyphComposer composer(fFontContainer, fNarrowWidth);
  composer.ComposeByGlyph(aIndex);
  if (composer.CommonComposite()) composer.ComposeByComposite();
  else composer.ComposeByLigatureName(aIndex);
  if (composer.IsValid()) {
    const TComposition& composition = composer.Composition();
    for (int32_t i = 0; i < composition.Count(); ++i) {
      TGlyphContainer* member = composition.Items(i).Glyph;
      if (member && member->GlyphIndex() != aIndex) ProcessGlyph(member->GlyphIndex(), aDepth + 1, aVisited);
    }
    bool buildable = composition.Count() > 0;
    for (int32_t i = 0; i < composition.Count() && buildable; ++i) {
      TGlyphContainer* member = composition.Items(i).Glyph;
      // All members must have something drawn, and none may already use this glyph, since adding
      // it would make the glyph a component of itself.
      buildable = member && member->MainOutline() && member->MainOutline()->HasOutlines() && !member->UsesGlyph(aIndex);
      if (buildable && !fBound.Fits(*glyph, *member)) {
        buildable = false;
        // Glyphs reached only as members are held to the bound too, but only selected ones are
        // reported.
        if (fSelectedGlyphs && const_cast<TSelectedGlyphList*>(fSelectedGlyphs)->GetSelected(aIndex))
          fPastBound.emplace_back(glyph->Name(), fBound.LastRefusal());
      }
    }
    if (buildable) BuildComposite(aIndex, composer);
  }
  // Runs whether or not a composite was built, because a simple mark has no composition and still
  // needs its anchors. It does nothing for a glyph that is not a nonspacing mark.
  SetGlyphMarkAnchors(glyph, composer.MasterCodepoint());
}

// Gives the bases their anchors, then does one of two things: a stack of marks that is already
// drawn keeps its outline and only has its anchors set, while any other selected glyph is rebuilt
// from components.
void TGlyphComposerManager::BuildComposite(int32_t aIndex, const TGlyphComposer& aComposer) {
  SetBaseAnchorsForComposition(aComposer);
  TGlyphContainer* glyph = fFontContainer->Items(aIndex);
  TGlyphLayerMaster* main = glyph->Layers().ForceMaster(fFontContainer->FontMasters().DefaultMaster(), false);
  const TComposition& composition = aComposer.Composition();
  if (main->Outline().HasOutlines() && aComposer.IsMark() && composition.Count() > 0) {
    // A drawn stack of marks keeps its outline and gets the anchors of its first mark.
    const int32_t cp = composition.Items(0).MasterCodePoint;
    const TUnicodeMapping* data = UnicodeInfoOf(cp);
    if (!data) return;
    for (TGlyphLayerMaster* layer : MasterLayers(glyph)) {
      PrepareItalic(*layer);
      TOutlineBase& outline = layer->Outline();
      TDoubleRect box = outline.VisualBoundingBoxSkewed(fItalicAngle);
      // In a stack drawn as contours, the first mark is taken to be the leading contours, as many
      // as its own glyph has. For a dieresis under an acute that is 2 of 3. The limit to the
      // outline's own count keeps the range valid when the stack was drawn with fewer. Without a
      // glyph for the first mark, the box of the whole stack is used.
      if (outline.NumberOfComponentsElements() == 0) {
        TGlyphContainer* first = nullptr;
        if (fFontContainer->GlyphByCodepoint(cp, first) && first && first->MainOutline()) {
          int n = first->MainOutline()->NumberOfCompositeContours();
          if (n == 0) n = first->MainOutline()->NumberOfContours();
          n = std::min(n, outline.NumberOfContours());
          outline.VisualBoundingBoxRangeSkewed(box, 0, n, fItalicAngle);
        }
      } else {
        // With components the first one is the first mark, so its box can be taken directly.
        box = outline.VisualBoundingBoxSkewedMember(0, fItalicAngle);
      }
      // The override is forced here, so existing anchors on the stack move even when the run was
      // told to keep them.
      SetMarkAnchors(*layer, cp, *data, box, true);
    }
    return;
  }
  // An unselected glyph reached as a member stops here. Its bases have their anchors by now, but
  // its own outline is not replaced.
  if (!fSelectedGlyphs || !const_cast<TSelectedGlyphList*>(fSelectedGlyphs)->GetSelected(aIndex)) return;
  glyph->SetOTType(TGlyphOpenTypeType::gotBase);
  // Old expressions go first; those for the bearings and the advance are set again once the layers
  // are rebuilt.
  glyph->ClearExpressions();
  // These are d and l with caron (U+010F and U+013E), where the caron customarily stands to the
  // right of the stem like an apostrophe. The right bearing must then come from the mark, not from
  // the base. It needs a second component, whose name goes into the expression.
  const bool caronAsRight = composition.Count() > 1 && !aComposer.BaseAsSmallCap() &&
                            (aComposer.MasterCodepoint() == 271 || aComposer.MasterCodepoint() == 318);
  // Every master layer gets the same components, so the masters stay compatible.
  for (TGlyphLayerMaster* layer : MasterLayers(glyph)) {
    layer->Outline().Clear();
    for (int32_t i = 0; i < composition.Count(); ++i)
      layer->Outline().Elements().AddComponent()->Component().SetGlyphAndIndex(composition.Items(i).Glyph);
    TOutlineMetrics& metrics = layer->Metrics();
    metrics.SetTarget(TExpressionDestination::edLSB, TExpressionTarget::etGlyph);
    metrics.SetTarget(TExpressionDestination::edAW, TExpressionTarget::etGlyph);
    if (caronAsRight) metrics.SetTarget(TExpressionDestination::edRSB, TExpressionTarget::etGlyph);
    layer->Outline().Changed();
    layer->ClearOwnSelection();
  }
  glyph->SetExpressionLSB(QStringLiteral("base()"));
  glyph->SetExpressionAW(QStringLiteral("base()"));
  if (caronAsRight) glyph->SetExpressionRSB(QStringLiteral("rsb(%1)").arg(composition.Items(1).Glyph->Name()));
  // The components were added without offsets; their places come from the anchors.
  glyph->SetAutoAttach(true);
  glyph->MarkAnchors();
  fProcessedGlyphs.SetSelected(aIndex, true);
}

// ---- anchors

void TGlyphComposerManager::PrepareItalic(TGlyphLayerMaster& aLayer) {
  // Cleared first, so each early return leaves the layer treated as upright instead of keeping the
  // slant of the layer before.
  fItalicAngle = 0;
  fItalicVector = 0;
  const TBaseLayer* base = aLayer.BaseLayer();
  if (!base) return;
  std::unique_ptr<TMetricsInstance> metrics = fFontContainer->FontMasters().MetricsNeeded(*base);
  if (!metrics) return;
  const double angle = metrics->MetricsEx().ItalicAngle;
  // Angles too small to matter and those beyond 80 degrees count as upright; the tangent grows
  // without limit towards 90.
  if (std::abs(angle) > 0.001 && std::abs(angle) <= 80) {
    fItalicAngle = angle * M_PI / 180;
    fItalicVector = std::tan(fItalicAngle);
  }
}

// Moves x along the slant from one height to another. At -12 degrees the tangent is about -0.2126,
// so x = 300 at y = 0 becomes 513 at y = 1000. In an upright layer x does not change.
double TGlyphComposerManager::SkewX(double aX, double aYFrom, double aYTo) const {
  return aX - RoundToInt(fItalicVector * (aYTo - aYFrom));
}

// An anchor already there is moved only with aOverride; otherwise the method returns before
// anything is marked as changed. A missing one is created in either case. aMark chooses between
// the anchor by which a mark attaches and the one that receives a mark.
void TGlyphComposerManager::ApplyAnchor(TGlyphLayerMaster& aLayer, TAnchorClass* aClass, bool aMark, bool aOverride,
                                        double aX, double aY) {
  TGlyphContainer* glyph = AsGlyphContainer(aLayer.Glyph());
  TGlyphAnchors& anchors = fFeatureSet->Anchors();
  TOTGPOSAnchor* anchor = anchors.FindAnchor(glyph, aClass, aMark, 0, aLayer.BaseLayer());
  if (TOTGPOSAnchor::IsValid(anchor)) {
    if (!aOverride) return;
  } else {
    anchor = anchors.ForceAnchor(glyph, aClass, aMark, 0, aLayer.Master());
  }
  anchor->XCoord = Coordinate(aX);
  anchor->YCoord = Coordinate(aY);
  glyph->AnchorsChanged();
  fFontContainer->AnchorsChanged();
}

void TGlyphComposerManager::SetGlyphMarkAnchors(TGlyphContainer* aGlyph, int32_t aCp) {
  if (aGlyph->HasState(TGlyphContainerState::gsProcessedAnchors)) return;
  const TUnicodeMapping* data = UnicodeInfoOf(aCp);
  if (!data || data->GeneralCategory != TGeneralCategory::gcNonspacingMark) return;
  aGlyph->SetOTType(TGlyphOpenTypeType::gotMark);
  aGlyph->MarkAnchors();
  for (TGlyphLayerMaster* layer : MasterLayers(aGlyph)) {
    // Measured along the layer's own slant, so the anchors do not depend on
    // the order of the masters.
    PrepareItalic(*layer);
    // A single mark is measured as a whole. Passing false below leaves it to the run's own setting
    // whether existing anchors move.
    const TDoubleRect box = layer->Outline().VisualBoundingBoxSkewed(fItalicAngle);
    SetMarkAnchors(*layer, aCp, *data, box, false);
  }
}

// Sets up to two main anchors on a mark: its attaching anchor (cm at xm, ym) and one that receives
// the next mark (cb at xb, yb). aB is the box of the part that attaches, which in a drawn stack is
// the first mark only, while L covers the whole ink. That lets the stack hang by its first mark
// and still carry another mark beyond its last.
void TGlyphComposerManager::SetMarkAnchors(TGlyphLayerMaster& aLayer, int32_t aCp, const TUnicodeMapping& aData,
                                           const TDoubleRect& aB, bool aOverride) {
  // A nonspacing mark must not move the pen, so its advance becomes zero.
  if (aData.GeneralCategory == TGeneralCategory::gcNonspacingMark) aLayer.Metrics().InitAW(0);
  PrepareItalic(aLayer);
  const TGlyphMetrics m = fFontContainer->GetMetricsByGlyphNameEx(&aLayer);
  TOutlineBase& outline = aLayer.Outline();
  const TBox L = BoxOf(outline.VisualBoundingBoxSkewed(fItalicAngle));
  const TBox B = BoxOf(aB);
  const double s16 = fSize16, s100 = fSize100;
  double xm = 0, ym = 0, xb = 0, yb = 0;
  TAnchorClass* cm = nullptr;
  TAnchorClass* cb = nullptr;
  switch (aData.CanonicalCombiningClass) {
    case 1:
      cm = AnchorClass(fAnchorClassOverlay, "center");
      xm = B.CX();
      ym = B.CY();
      break;
    case 230: {
      cm = cb = AnchorClass(fAnchorClassTop, "top");
      // A mark drawn wholly above the cap height is taken as made for capitals. With an x-height
      // of 1000 and a cap height of 1400, ink starting at 1450 gives 1400 and ink starting at 1100
      // gives 1000.
      ym = L.yMin > m.CapHeight() ? m.CapHeight() : m.xHeight();
      double xa = B.CX();
      // Grave strokes come down to the right and acute strokes to the left, so the anchor moves
      // towards the lower end: in a box from 0 to 300 it is at 200 for a grave and at 100 for an
      // acute.
      if (aCp == 0x300 || aCp == 0x30F) xa = B.x0 + B.W() * 2 / 3;
      else if (aCp == 0x301 || aCp == 0x30B) xa = B.x0 + B.W() / 3;
      // The receiving anchor lies just inside the top of the ink and has the same class, so a
      // second mark stacks on the first.
      yb = L.yMax - s16;
      xm = SkewX(xa, B.CY(), ym);
      xb = SkewX(xa, B.CY(), yb);
      break;
    }
    case 232:
      cm = AnchorClass(fAnchorClassTopRight, "topright");
      if (aCp == 0x315) {
        xm = B.x0;
        ym = B.yMax;
      } else {
        xm = SkewX(B.x0 + s16, B.CY(), m.xHeight());
        ym = m.xHeight();
      }
      break;
    case 216:
      cm = AnchorClass(fAnchorClassHorn, "horn");
      if (aCp == 0x31B) {
        xm = SkewX(B.x0 + s16, B.CY(), m.xHeight());
        ym = m.xHeight();
        double y;
        // The x-height is only the default; where the outline can be measured at this x, its own y
        // is used.
        if (VertTopBot(outline, xm, y)) ym = y;
      } else {
        xm = B.x0 + s16;
        ym = m.xHeight();
      }
      break;
    case 220:
      cm = cb = AnchorClass(fAnchorClassBottom, "bottom");
      xm = SkewX(B.CX(), B.CY(), 0);
      ym = 0;
      // Mirrors the case of the marks above: the next mark below attaches just inside the lowest
      // ink, while this mark itself attaches at the baseline.
      yb = L.yMin + s16;
      xb = SkewX(L.CX(), L.CY(), yb);
      break;
    case 202:
      cm = AnchorClass(fAnchorClassBottom, "bottom");
      xm = SkewX(B.CX(), B.CY(), 0);
      ym = 0;
      if (aCp == 0x327) {
        cm = cb = AnchorClass(fAnchorClassCedilla, "cedilla");
        // Only for a mark processed on its own: it also gets anchors that receive marks below and
        // an ogonek. These follow the run's setting, and a drawn stack skips them.
        if (!aOverride) {
          const double y = B.yMin - s100;
          ApplyAnchor(aLayer, AnchorClass(fAnchorClassBottom, "bottom"), false, fOverrideAnchors,
                      RoundToInt(SkewX(B.CX(), B.CY(), y)), RoundToInt(y));
          ApplyAnchor(aLayer, AnchorClass(fAnchorClassOgonek, "ogonek"), false, fOverrideAnchors,
                      RoundToInt(SkewX(B.x0 + B.W() * 0.4, B.CY(), B.yMin)), RoundToInt(B.yMin));
        }
        yb = L.yMin + s16;
        // Taken from the middle of the box, so it must come before xm is replaced by the centre of
        // the stem at the baseline.
        xb = SkewX(xm, 0, yb);
        double x;
        if (StemCentre(outline, 0, x)) xm = x;
      } else if (aCp == 0x328) {
        cm = AnchorClass(fAnchorClassOgonek, "ogonek");
        if (!aOverride) {
          cb = cm;
          yb = L.yMin - s16;
          xb = L.x0 + B.W() * 0.8;
          double x;
          if (MostRight(outline, B.yMin - s16, x)) xb = RoundToInt(x);
        }
        xm = B.x0 + B.W() * 0.2;
        double x;
        if (MostRight(outline, B.yMax - s16, x)) xm = RoundToInt(x);
      }
      break;
    // Other combining classes set neither class pointer, and the mark gets no anchors here.
    default: break;
  }
  const bool override = fOverrideAnchors || aOverride;
  if (cb) ApplyAnchor(aLayer, cb, false, override, RoundToInt(xb), RoundToInt(yb));
  if (cm) ApplyAnchor(aLayer, cm, true, override, RoundToInt(xm), RoundToInt(ym));
}

// Each mark is paired with the nearest base before it, and marks ahead of the first base are
// passed over. A base with two marks is visited twice, once for the anchor of each mark.
void TGlyphComposerManager::SetBaseAnchorsForComposition(const TGlyphComposer& aComposer) {
  const TComposition& composition = aComposer.Composition();
  TGlyphContainer* base = nullptr;
  int32_t baseCp = -1;
  for (int32_t i = 0; i < composition.Count(); ++i) {
    const TGlyphComponent& c = composition.Items(i);
    if (!c.IsMark) {
      base = c.Glyph;
      baseCp = c.MasterCodePoint;
    } else if (base) {
      SetBaseAnchorsFor(base, aComposer, baseCp, c.MasterCodePoint);
    }
  }
}

void TGlyphComposerManager::SetBaseAnchorsFor(TGlyphContainer* aBase, const TGlyphComposer& aComposer,
                                              int32_t aBaseCp, int32_t aMarkCp) {
  if (!aBase || aBase->HasState(TGlyphContainerState::gsProcessedAnchors)) return;
  // Dotless i and j (U+0131 and U+0237) are handled as i and j, so the letter lists in
  // SetBaseAnchors cover them as well.
  if (aBaseCp == 305) aBaseCp = 105;
  else if (aBaseCp == 567) aBaseCp = 106;
  const TUnicodeMapping* data = UnicodeInfoOf(aBaseCp);
  if (!data || (data->GeneralCategory != TGeneralCategory::gcUppercaseLetter &&
                data->GeneralCategory != TGeneralCategory::gcLowercaseLetter))
    return;
  for (TGlyphLayerMaster* layer : MasterLayers(aBase)) SetBaseAnchors(*layer, aComposer, aBaseCp, *data, aMarkCp);
}

// Each base gets a "top" and a "bottom" anchor, and a third one when the combining class of
// aMarkCp asks for it. A place starts from the middle of the slanted box and is then refined by
// measuring the outline for letters whose shape is not symmetric.
void TGlyphComposerManager::SetBaseAnchors(TGlyphLayerMaster& aLayer, const TGlyphComposer& aComposer, int32_t aCp,
                                           const TUnicodeMapping& aData, int32_t aMarkCp) {
  const bool smallCap = aComposer.BaseAsSmallCap();
  char32_t letter = char32_t(aCp);
  // A small capital has the shape of a capital, so a to z are looked up as A to Z in the letter
  // lists below.
  if (smallCap && letter >= U'a' && letter <= U'z') letter = letter - U'a' + U'A';
  auto is = [letter](const char32_t* aLetters) { return std::u32string_view(aLetters).find(letter) != std::u32string_view::npos; };
  PrepareItalic(aLayer);
  const TGlyphMetrics m = fFontContainer->GetMetricsByGlyphNameEx(&aLayer);
  TOutlineBase& outline = aLayer.Outline();
  const TBox L = BoxOf(outline.VisualBoundingBoxSkewed(fItalicAngle));
  const double s16 = fSize16, s100 = fSize100, s140 = fSize140;
  const double xh = m.xHeight(), cap = m.CapHeight();
  double left = 0, right = 0;
  // Use left and right only when this returns true: a failed measurement leaves the values of an
  // earlier call in place.
  auto both = [&](double aY) { return MostLeft(outline, aY, left) && MostRight(outline, aY, right); };

  // Top.
  double yt = 0;
  if (smallCap) yt = cap;
  else if (aData.GeneralCategory == TGeneralCategory::gcUppercaseLetter) yt = cap;
  else if (aData.GeneralCategory == TGeneralCategory::gcLowercaseLetter) yt = xh;
  // The glyph's own top when it is far from the nominal line.
  if (std::abs(yt - L.yMax) > s100) yt = L.yMax;
  double xt = SkewX(L.CX(), L.CY(), yt);
  // The top of these letters is not over the middle of the box, so the ink just below the top is
  // measured and its middle is carried along the slant to the anchor's height.
  if (is(U"ACJLOQacefhijklt")) {
    const double y = L.yMax - s16;
    if (both(y)) xt = SkewX(RoundToInt((left + right) / 2), y, yt);
  } else if (letter == U'b') {
    // The accent belongs over the bowl, not on the ascender. Halfway between x-height and cap
    // height only the stem is met, so the middle between its right edge and the right edge of the
    // box lies over the bowl. The branch for d does the same from the left.
    yt = xh;
    const double y = std::trunc((xh + cap) / 2);
    if (MostRight(outline, y, right)) xt = SkewX(RoundToInt((right + L.x1) / 2), y, yt);
  } else if (letter == U'd') {
    yt = xh;
    const double y = std::trunc((xh + cap) / 2);
    if (MostLeft(outline, y, left)) xt = SkewX(RoundToInt((left + L.x0) / 2), y, yt);
  } else if (is(U"BDR")) {
    // Round sides make the top edge end early, so three heights are measured and the rightmost
    // middle wins: 500, 530 and 540 give 540. The flag lets the first measurement replace the
    // middle of the box even when it lies further left.
    bool first = true;
    for (double y : {L.yMax - s16, L.yMax - s100, L.yMax - 3 * s100})
      if (both(y)) {
        const double x = SkewX(RoundToInt((left + right) / 2), y, yt);
        if (first || x > xt) xt = x;
        first = false;
      }
  } else if (letter == 0xC6) {
    const double y = L.yMax - s16;
    // For U+00C6 the anchor is at 30 percent of the top stroke: ink from 600 to 1600 gives 900.
    if (both(y)) xt = SkewX(RoundToInt(left + (right - left) * 0.3), y, yt);
  }
  ApplyAnchor(aLayer, AnchorClass(fAnchorClassTop, "top"), false, fOverrideAnchors, xt, yt);

  // Bottom.
  double yb = std::abs(L.yMin) > s100 ? L.yMin : 0;
  double xb = SkewX(L.CX(), L.CY(), yb);
  if (is(U"fgjlrt")) {
    const double y = L.yMin + s16;
    if (both(y)) xb = RoundToInt((left + right) / 2);
    xb = SkewX(xb, y, yb);
  } else if (is(U"BD")) {
    bool first = true;
    for (double y : {L.yMin + s16, L.yMin + s100, L.yMin + 3 * s100})
      if (both(y)) {
        const double x = SkewX(RoundToInt((left + right) / 2), y, yb);
        if (first || x > xb) xb = x;
        first = false;
      }
  } else if (letter == U'y') {
    // The anchor of y stays on the baseline, not under the tail. A right edge of 500 at the
    // baseline and a box ending at 900 put it at 700.
    yb = 0;
    if (MostRight(outline, 0, right)) xb = RoundToInt((right + L.x1) / 2);
  }
  ApplyAnchor(aLayer, AnchorClass(fAnchorClassBottom, "bottom"), false, fOverrideAnchors, xb, yb);

  // The anchor the mark's class asks for.
  const TUnicodeMapping* mark = UnicodeInfoOf(aMarkCp);
  // An unknown mark leaves the base with only the top and bottom anchors.
  if (!mark) return;
  TAnchorClass* cls = nullptr;
  double x = 0, y = 0;
  switch (mark->CanonicalCombiningClass) {
    case 1:
      cls = AnchorClass(fAnchorClassOverlay, "center");
      x = L.CX();
      y = L.CY();
      // The short stroke overlay crosses one stem, not the middle of the letter. The anchor is
      // therefore set a fixed distance inside the measured edge of that stem, at a height where
      // the stem can be met alone, such as the ascender of b, d and h.
      if (aMarkCp == 0x335) {
        double v;
        if (is(U"BDR")) {
          if (MostLeft(outline, L.CY(), v)) x = v + s140;
        } else if (letter == U'G') {
          y = std::trunc(cap / 4);
          if (MostRight(outline, y, v)) x = v - s140;
        } else if (is(U"HY")) {
          // A quarter of the way from the x-height to the cap height: 1000 and 1400 give 1100.
          y = xh + (cap - xh) * 0.25;
          x = SkewX(L.CX(), L.CY(), y);
        } else if (letter == U'd') {
          y = std::trunc((xh + cap) / 2);
          if (MostRight(outline, y, v)) x = v - s140;
        } else if (is(U"bh")) {
          y = std::trunc((xh + cap) / 2);
          if (MostLeft(outline, y, v)) x = v + s140;
        } else if (is(U"Jjr")) {
          if (StemCentre(outline, y, v)) x = v;
        } else if (is(U"gy")) {
          y = -4 * s16;
          x = SkewX(x, L.CY(), y);
        }
      }
      break;
    case 232: {
      cls = AnchorClass(fAnchorClassTopRight, "topright");
      x = L.x1 - s16;
      y = letter == U't' ? L.yMax + 2 * s100 : L.yMax;
      double v;
      if (MostRight(outline, y, v)) x = RoundToInt(v);
      // The comma above right must clear the letter. With a right edge of 600 measured just below
      // the top, a box ending at 700 and a unit of 100, x is 600 + 30 + 120 = 750 before the slant
      // is applied.
      if (aMarkCp == 0x315) {
        const double y2 = L.yMax - s100;
        if (MostRight(outline, y2, v)) x = SkewX(RoundToInt(v + (L.x1 - v) * 0.3 + s100 * 1.2), y2, y);
      }
      break;
    }
    case 216: {
      cls = AnchorClass(fAnchorClassHorn, "horn");
      y = L.yMax - s100;
      // Serves as the default; the right edge measured at this height replaces it when there is
      // one.
      x = SkewX(L.x1 - s16, L.CY(), y);
      double v;
      if (MostRight(outline, y, v)) x = RoundToInt(v);
      break;
    }
    case 202:
      if (aMarkCp == 0x327) {
        cls = AnchorClass(fAnchorClassCedilla, "cedilla");
        y = std::abs(L.yMin) > s100 ? L.yMin : 0;
        x = SkewX(xb, L.CY(), y);
        const double y2 = y + s16;
        if (both(y2)) x = SkewX(RoundToInt((left + right) / 2), y2, y);
        double v;
        // H and h stand on two stems, so the middle of their foot would fall into the gap; the
        // cedilla goes under the left stem instead.
        if (is(U"Hh") && StemCentre(outline, y2, v)) x = SkewX(v, y2, y);
      } else if (aMarkCp == 0x328) {
        cls = AnchorClass(fAnchorClassOgonek, "ogonek");
        y = std::abs(L.yMin) > s100 ? L.yMin : 0;
        x = SkewX(L.x1 - s16, L.CY(), y);
        const double y2 = y + s16;
        // An ogonek hangs from the right end of the foot, measured slightly above the anchor's
        // height and then carried down the slant.
        if (MostRight(outline, y2, right)) x = SkewX(RoundToInt(right), y2, y);
      }
      break;
    // Marks of the other classes, among them the common ones above (230) and below (220), use the
    // top and bottom anchors already set.
    default: break;
  }
  if (cls) ApplyAnchor(aLayer, cls, false, fOverrideAnchors, x, y);
}

}  // namespace qm
