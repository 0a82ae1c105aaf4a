// Font-wide metrics derived from the glyph boxes: line metrics, cap height
// and x-height, sub- and superscript, strikeout and underline values, caret
// offsets, slant, safe line sizes and reference heights of suffixed names.
#include "document/fontcontainer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "document/glyphcontainer.dependencies.h"
#include "document/glyphnameanalysis.h"
#include "document/zonesandstems.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.records.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "variations/fontvariationmetrics.h"

namespace qm {

namespace {

// The ink box of the glyph at the location; false when it has no outlines there.
bool InkAt(const TGlyphContainer& aGlyph, const TBaseLayer* aLayer, TDoubleRect& aBox) {
  // aBox is written only on success. Callers that ignore the result therefore pass a zeroed box
  // and read zeros when there is no ink.
  std::unique_ptr<TLayerInstance> instance = aGlyph.Layers().InstanceNeededEx(aLayer);
  if (!instance) return false;
  TOutlineBase& outline = instance->Layer().Outline();
  if (!outline.HasOutlines()) return false;
  aBox = outline.BoundingBoxInk();
  return true;
}

// aFirst starts true and makes the first box replace the union. Without it the zeroed starting box
// would count as ink at the origin and pull every union towards it.
void Unite(TDoubleRect& aUnion, bool& aFirst, const TDoubleRect& aBox) {
  if (aFirst) {
    aUnion = aBox;
    aFirst = false;
    return;
  }
  aUnion.Left = std::min(aUnion.Left, aBox.Left);
  aUnion.Top = std::min(aUnion.Top, aBox.Top);
  aUnion.Right = std::max(aUnion.Right, aBox.Right);
  aUnion.Bottom = std::max(aUnion.Bottom, aBox.Bottom);
}

// The y axis points up here: Bottom is the upper edge of the ink and Top the lower one. Ascenders
// and letter heights are therefore read from Bottom throughout.
double Height(const TDoubleRect& aBox) { return aBox.Bottom - aBox.Top; }
double Width(const TDoubleRect& aBox) { return aBox.Right - aBox.Left; }

int32_t Clamp32(int64_t aValue) { return int32_t(std::clamp<int64_t>(aValue, INT32_MIN, INT32_MAX)); }

}  // namespace

// Skips .notdef, whose box would otherwise stretch the metrics without belonging to any text. The
// result stays all zero when no other glyph has ink at the location.
TDoubleRect TFontContainer::CalculateMetricsBoundingBoxAll(const TBaseLayer* aLayer) {
  TDoubleRect result{};
  bool first = true;
  for (TGlyphContainer* glyph : fItems) {
    if (glyph->Name() == QLatin1String(".notdef")) continue;
    TDoubleRect box;
    if (InkAt(*glyph, aLayer, box)) Unite(result, first, box);
  }
  return result;
}

// A symbol font is measured over all its glyphs, since its characters need not lie in the Latin
// ranges. Other fonts count only characters at 0x14 to 0x7F and 0xA0 to 0xFF, so a tall glyph
// elsewhere does not raise the typographic lines.
TDoubleRect TFontContainer::CalculateMetricsBoundingBox(const TBaseLayer* aLayer) {
  if (fIsSymbol) return CalculateMetricsBoundingBoxAll(aLayer);
  TDoubleRect result{};
  bool first = true;
  for (int32_t i = 0; i < fCharacters->Count(); ++i) {
    TCharacterContainer* character = fCharacters->GetItem(i);
    const int64_t cp = character->Codepoint();
    if (!((cp >= 0x14 && cp <= 0x7F) || (cp >= 0xA0 && cp <= 0xFF)) || !character->Glyph()) continue;
    TDoubleRect box;
    if (InkAt(*character->Glyph(), aLayer, box)) Unite(result, first, box);
  }
  return result;
}

// Measures every master first and writes afterwards, so that all primary masters get the same line
// metrics, wide enough for the ink of each master. Two boxes are kept: the one of all glyphs gives
// the Win and extended values, the one of the basic characters gives the Typo values.
void TFontContainer::PerformMetricsHorizontal() {
  const int32_t upm = fGlobalMetrics->fUnitsPerEm;
  TDoubleRect allBox{}, charBox{};
  bool firstAll = true, firstChar = true;
  for (int m = 0; m < fFontMasters->Count(); ++m) {
    const TFontMaster* master = fFontMasters->Items(m);
    Unite(allBox, firstAll, CalculateMetricsBoundingBoxAll(master));
    Unite(charBox, firstChar, CalculateMetricsBoundingBox(master));
  }
  const int64_t a = int64_t(std::ceil(allBox.Bottom));
  const int64_t b = int64_t(std::floor(allBox.Top));
  int64_t f, e;
  // A character box lower than a tenth of the em, as when none of those characters has ink, is no
  // usable measure, so the box of all glyphs stands in for it.
  if (upm * 0.1 > Height(charBox)) {
    f = a;
    e = b;
  } else {
    f = int64_t(std::ceil(charBox.Bottom));
    e = int64_t(std::floor(charBox.Top));
  }
  // Nothing measured at all: the stretch below would be undefined, and
  // metrics of an empty font are better left as they are.
  if (f - e <= 0) return;
  // The Typo span is stretched to at least one em, keeping the share above the baseline. With 1000
  // units, f = 700 and e = -200, g is 1000 / 900, f becomes 778 and e = 778 - 1000 = -222. Taking
  // e from f keeps the span exactly one em despite the rounding.
  const double g = double(upm) / double(f - e);
  if (g > 1) {
    f = int64_t(std::ceil(double(f) * g));
    e = f - upm;
  }
  // The gap is what the full ink height has beyond the Typo span, held between 0 and a fifth of
  // the em. With a = 900, b = -250 and a span of 1000 it is 1150 - 1000 = 150; a difference of 300
  // would be cut to 200.
  int64_t gap = (a - b) - (f - e);
  if (gap < 0) gap = 0;
  gap = std::min<int64_t>(gap, upm / 5);
  for (int m = 0; m < fFontMasters->Count(); ++m) {
    TFontMaster* master = fFontMasters->Items(m);
    if (!master->IsPrimary()) continue;
    TVariationMetrics& metrics = master->Metrics();
    metrics.TypoAscender = Clamp32(f);
    metrics.TypoDescender = Clamp32(e);
    metrics.TypoLineGap = Clamp32(gap);
    metrics.WinAscent = Clamp32(a);
    // The descent is stored signed, negative below the baseline. GetSafeLineHeight relies on that
    // when it subtracts it from the ascent.
    metrics.WinDescent = Clamp32(b);
    TMetricsExtended& extended = master->MetricsEx();
    extended.Ascender = Clamp32(a);
    extended.Descender = Clamp32(b);
    extended.LineGap = 0;
  }
}

// Takes the upper ink edge of H (0x48). A missing glyph, a glyph without ink and a height that
// rounds to 0 all end in the fallback, 700 for an em of 1000.
int32_t TFontContainer::SuggestedAdditionalMetricsCapHeight(const TBaseLayer* aLayer) {
  const int32_t fallback = RoundToInt(fGlobalMetrics->fUnitsPerEm * 0.7);
  if (GlyphIndexByCodepoint(0x48) < 0) return fallback;
  TGlyphContainer* glyph = nullptr;
  GlyphByCodepoint(0x48, glyph);
  TDoubleRect box{};
  if (glyph) InkAt(*glyph, aLayer, box);
  const int32_t v = RoundToInt(box.Bottom);
  return v == 0 ? fallback : v;
}

// The same measure on the letter x (0x78), with half the em as the fallback.
int32_t TFontContainer::SuggestedAdditionalMetricsxHeight(const TBaseLayer* aLayer) {
  const int32_t fallback = RoundToInt(fGlobalMetrics->fUnitsPerEm * 0.5);
  if (GlyphIndexByCodepoint(0x78) < 0) return fallback;
  TGlyphContainer* glyph = nullptr;
  GlyphByCodepoint(0x78, glyph);
  TDoubleRect box{};
  if (glyph) InkAt(*glyph, aLayer, box);
  const int32_t v = RoundToInt(box.Bottom);
  return v == 0 ? fallback : v;
}

// Run this before AutoCalcAdditionalMetrics when both are wanted, because the default strikeout
// position there is half of the xHeight stored here.
void TFontContainer::PerformMetricsCapx() {
  for (int m = 0; m < fFontMasters->Count(); ++m) {
    TFontMaster* master = fFontMasters->Items(m);
    if (!master->IsPrimary()) continue;
    master->Metrics().CapHeight = SuggestedAdditionalMetricsCapHeight(master);
    master->Metrics().xHeight = SuggestedAdditionalMetricsxHeight(master);
  }
}

namespace {

// Letters that are missing or have no ink are left out of the count instead of lowering the
// average. Each height is rounded before it is summed: 700, 710 and 712 give 2122 / 3, so 707. The
// letters must be plain ASCII, as each char is used directly as a code point.
int32_t HeightAverage(TFontContainer& aFont, const TBaseLayer* aLayer, const char* aLetters, double aDefault) {
  double sum = 0;
  int count = 0;
  for (const char* c = aLetters; *c; ++c) {
    TGlyphContainer* glyph = nullptr;
    TDoubleRect box;
    if (aFont.GlyphByCodepoint(*c, glyph) && glyph && InkAt(*glyph, aLayer, box)) {
      sum += RoundToInt(box.Bottom);
      ++count;
    }
  }
  return count == 0 ? RoundToInt(aFont.GlobalMetrics().fUnitsPerEm * aDefault) : RoundToInt(sum / count);
}

}  // namespace

int32_t TFontContainer::CalcCapHeightAverage(const TBaseLayer* aLayer) {
  return HeightAverage(*this, aLayer, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0.7);
}

// The list leaves out letters with ascenders or dots, such as b, i and t. Letters with descenders
// can stay, because only the upper edge is measured.
int32_t TFontContainer::CalcxHeightAverage(const TBaseLayer* aLayer) {
  return HeightAverage(*this, aLayer, "acegmnopqrsuvwxyz", 0.5);
}

void TFontContainer::AutoCalcAdditionalMetrics(TAdditionalMetrics aKeep) {
  const int32_t upm = fGlobalMetrics->fUnitsPerEm;
  for (int m = 0; m < fFontMasters->Count(); ++m) {
    TFontMaster* master = fFontMasters->Items(m);
    if (!master->IsPrimary()) break;
    int32_t kept[EnumCount<TAdditionalMetric>] = {};
    // The values to keep are saved before anything is computed and written back at the end of the
    // pass, so the code between can set every field without asking about aKeep.
    for (const TAdditionalMetric a : aKeep) kept[Ord(a)] = AdditionalMetricField(master->Metrics(), a);
    const double theta = master->MetricsEx().ItalicAngle * M_PI / 180.0;
    int32_t subOffset, supOffset;
    double xScale, yScale;
    if (fIsSymbol) {
      subOffset = supOffset = RoundToInt(upm * 0.3857);
      xScale = yScale = 0.6006;
    } else {
      subOffset = RoundToInt(upm * 0.15);
      supOffset = RoundToInt(upm * 0.45);
      xScale = 0.7;
      yScale = 0.65;
      // Each row holds a digit with its superscript and subscript form, for 0, 1 and 2.
      static constexpr int32_t cTriples[3][3] = {{0x30, 0x2070, 0x2080}, {0x31, 0xB9, 0x2081}, {0x32, 0xB2, 0x2082}};
      // A glyph index below 1 counts as missing: glyph 0 is no digit.
      auto present = [this](int32_t aCodepoint) { return GlyphIndexByCodepoint(aCodepoint) >= 1; };
      const int32_t* triple = nullptr;
      for (const auto& t : cTriples) {
        triple = t;
        if (present(t[0]) && present(t[1]) && present(t[2])) break;
      }
      // The loop leaves triple on the last row even when no row was complete, so presence has to
      // be tested again. If it fails, the proportional defaults above stand.
      if (present(triple[0]) && present(triple[1]) && present(triple[2])) {
        TDoubleRect d{}, p{}, b{};
        InkAt(*Items(GlyphIndexByCodepoint(triple[0])), master, d);
        InkAt(*Items(GlyphIndexByCodepoint(triple[1])), master, p);
        InkAt(*Items(GlyphIndexByCodepoint(triple[2])), master, b);
        // Stored as the OS/2 field wants it: positive below the baseline.
        if (b.Top - d.Top < -0.05 * upm) subOffset = RoundToInt(d.Top - b.Top);
        // Only a clear shift replaces the default. With 1000 units, a superscript whose lower edge
        // is 350 above the digit's passes the limit of 150 and gives 350; one raised by 100 keeps
        // 450.
        if (p.Top - d.Top > 0.15 * upm) supOffset = RoundToInt(p.Top - d.Top);
        // Both widths must exceed a tenth of the em, which also rules out a division by zero when
        // a digit has no ink. Widths of 330 and 550 give a scale of 0.6; the heights follow the
        // same rule.
        xScale = Width(d) > 0.1 * upm && Width(p) > 0.1 * upm ? Width(p) / Width(d) : 0.7;
        yScale = Height(d) > 0.1 * upm && Height(p) > 0.1 * upm ? Height(p) / Height(d) : 0.65;
      }
    }
    TVariationMetrics& v = master->Metrics();
    v.SubscriptXSize = RoundToInt(upm * xScale);
    v.SubscriptYSize = RoundToInt(upm * yScale);
    v.SubscriptXOffset = -RoundToInt(subOffset * theta * xScale);
    v.SubscriptYOffset = subOffset;
    v.SuperscriptXSize = RoundToInt(upm * xScale);
    v.SuperscriptYSize = RoundToInt(upm * yScale);
    // The angle in radians stands in for its tangent, which is close at small slants. For -10
    // degrees, an offset of 450 and a scale of 0.7 the product is about -55, so the stored shift
    // is 55 to the right.
    v.SuperscriptXOffset = -RoundToInt(supOffset * theta * xScale);
    v.SuperscriptYOffset = supOffset;
    v.StrikeoutSize = RoundToInt(upm * 0.05);
    v.StrikeoutPosition = RoundToInt(v.xHeight / 2.0);
    v.UnderlineThickness = RoundToInt(upm * 0.025);
    v.UnderlinePosition = -RoundToInt(upm * 0.05);
    TGlyphContainer* glyph = nullptr;
    TDoubleRect box{};
    // The underscore overrides the default underline only when its upper edge lies below the
    // baseline. That edge becomes the position and the ink height the thickness.
    if (GlyphByCodepoint(0x5F, glyph) && glyph && InkAt(*glyph, master, box) && box.Bottom < 0) {
      v.UnderlineThickness = RoundToInt(Height(box));
      v.UnderlinePosition = RoundToInt(box.Bottom);
    }
    glyph = nullptr;
    if (GlyphByCodepoint(0x2014, glyph) && glyph) {
      // The box may still hold the underscore's ink, and InkAt leaves it alone on failure. Without
      // the reset an em dash with no ink would take over the underline's numbers.
      box = TDoubleRect{};
      InkAt(*glyph, master, box);
      v.StrikeoutSize = RoundToInt(Height(box));
      v.StrikeoutPosition = RoundToInt(box.Bottom);
    }
    for (const TAdditionalMetric a : aKeep) AdditionalMetricField(v, a) = kept[Ord(a)];
  }
}

// Does nothing for an upright master, where the angle is within 1e-4 of zero. Otherwise the offset
// is half the difference of the slanted side bearings: 90 on the left and 30 on the right give 30.
void TFontContainer::CalcCaretOffset(TFontMaster* aMaster, TGlyphContainer* aGlyph) {
  if (!aMaster || !aGlyph || !aMaster->IsPrimary() || std::abs(aMaster->MetricsEx().ItalicAngle) <= 1e-4) return;
  TGlyphLayerMaster* layer = aGlyph->Layers().FindByMaster(aMaster);
  if (!layer || !layer->Outline().HasOutlines()) return;
  aMaster->Metrics().CaretOffset =
      RoundToInt((layer->Metrics().ValueLSBSlanted() - layer->Metrics().ValueRSBSlanted()) / 2);
}

void TFontContainer::CalcCaretOffsets() {
  TGlyphContainer* glyph = nullptr;
  if (!GlyphByCodepoint(0x49, glyph) || !glyph) return;
  TFontMaster* main = fFontMasters->DefaultMaster();
  // A nonzero offset in the default master counts as already set, and then no master is touched.
  if (!main || main->Metrics().CaretOffset != 0) return;
  for (int m = 0; m < fFontMasters->Count(); ++m) CalcCaretOffset(fFontMasters->Items(m), glyph);
}

// The angle has two sources, and the later one wins: first the metrics at the layer's location,
// then the slnt axis if the font uses one. Without a layer the default result is returned.
TSlantData TFontContainer::SlantData(const TBaseLayer* aLayer) {
  TSlantData result;
  if (!aLayer) return result;
  double angle = 0;
  if (fFontMasters->Count() > 0) {
    std::unique_ptr<TMetricsInstance> metrics = fFontMasters->MetricsNeeded(*aLayer);
    result.SlantOffset = metrics->Metrics().CaretOffset;
    angle = metrics->MetricsEx().ItalicAngle;
  }
  TVariationAxis* slant = nullptr;
  if (fVariationAxes->FindUsedByTag(TTag("slnt"), slant) && slant) {
    const TVarTuple& tuple = aLayer->GetTuple();
    const int index = slant->LocationIndex();
    // Tuple coordinates are normalized, so the axis has to convert them back to its user scale, in
    // degrees. The range check keeps the metrics' angle when the tuple has no entry for this axis.
    if (index >= 0 && index < tuple.Count()) angle = slant->NormalizedToUser(tuple[index]);
  }
  // A damaged value must not tilt the drawing past what can be shown.
  if (!std::isfinite(angle)) angle = 0;
  // Clamping alone would let NaN through, since it compares false with both limits, so the finite
  // test has to come first. An angle of 75 becomes 60.
  result.SlantAngle = std::clamp(angle, -60.0, 60.0);
  return result;
}

double TFontContainer::ItalicAngle(const TBaseLayer* aLayer) { return SlantData(aLayer).SlantAngle; }

void TFontContainer::ItalicAngleChanged() {
  for (TGlyphContainer* glyph : fItems)
    for (const auto& layer : glyph->Layers()) layer->Outline().Changed();
}

int32_t TFontContainer::GetSafeLineHeight(const TVariationMetrics& aActiveMetrics) const {
  const int32_t upm = fGlobalMetrics->fUnitsPerEm;
  // 64 bits: a damaged descent must not wrap the difference.
  const int64_t d = int64_t(aActiveMetrics.WinAscent) - int64_t(aActiveMetrics.WinDescent);
  // A height below a tenth of the em, including zero or a negative one, is replaced by the em.
  // With 1000 units, 900 and -250 give 1150, while a difference of 50 gives 1000.
  if (upm * 0.1 > double(d)) return upm;
  return int32_t(std::min<int64_t>(d, INT32_MAX));
}

int32_t TFontContainer::GetSafeLineWidth(const TVariationMetrics& aActiveMetrics) const {
  const int32_t upm = fGlobalMetrics->fUnitsPerEm;
  const int64_t d = int64_t(aActiveMetrics.VertTypoAscender) - int64_t(aActiveMetrics.VertTypoDescender);
  // The vertical metrics get the same check against a tenth of the em, and the result is widened
  // by a fifth: 880 and -120 give 1000, so 1200. Clamp32 is needed because that factor can push a
  // large span past 32 bits.
  const double base = upm * 0.1 > double(d) ? double(upm) : double(d);
  return Clamp32(RoundToInt64(1.2 * base));
}

// Measures a suffixed glyph against reference letters that carry the same suffixes, at the layer's
// own location. A null layer, a glyph without an owner or a name without suffixes gives the
// initial metrics.
TGlyphMetrics TFontContainer::GetMetricsByGlyphName(const TBaseGlyphLayer* aLayer) {
  TGlyphMetrics result;
  result.Init();
  TGlyphContainer* owner = aLayer ? AsGlyphContainer(aLayer->Glyph()) : nullptr;
  if (!owner) return result;
  const TComplexGlyphName name(owner->Name());
  if (name.SuffixList().isEmpty()) return result;
  const QString suffixes = name.GetSuffixes();
  result.Suffix = suffixes;
  const TBaseLayer* base = aLayer->BaseLayer();
  TGlyphContainer* reference = nullptr;
  // The capital H is asked first. The small h is tried only for a cap suffix, where the lowercase
  // letter may be the one that has the capital form.
  if (!GlyphByName(TComplexGlyphName::ToGlyphName(QStringLiteral("H"), QString(), suffixes), reference) &&
      name.HasCapSuffix())
    GlyphByName(TComplexGlyphName::ToGlyphName(QStringLiteral("h"), QString(), suffixes), reference);
  TDoubleRect box{};
  if (reference) {
    InkAt(*reference, base, box);
    result.SetCap(RoundToInt(box.Bottom));
    result.SetBase(RoundToInt(box.Top));
  }
  // With a cap suffix the x form is not consulted, so no x-height is set from it.
  if (name.HasCapSuffix()) return result;
  reference = nullptr;
  if (GlyphByName(TComplexGlyphName::ToGlyphName(QStringLiteral("x"), QString(), suffixes), reference) && reference) {
    box = TDoubleRect{};
    InkAt(*reference, base, box);
    result.SetX(RoundToInt(box.Bottom));
    result.SetBase(RoundToInt(box.Top));
  }
  return result;
}

// Values measured from suffixed letters take precedence. Only when neither a cap nor an x measure
// came from them are the font's own heights at this location filled in as defaults.
TGlyphMetrics TFontContainer::GetMetricsByGlyphNameEx(const TBaseGlyphLayer* aLayer) {
  TGlyphMetrics result = GetMetricsByGlyphName(aLayer);
  if (result.fMetricsOrigin.Contains(TMetricsOrigin::moSuffixCap) ||
      result.fMetricsOrigin.Contains(TMetricsOrigin::moSuffixX) || !aLayer || !aLayer->BaseLayer() ||
      fFontMasters->Count() == 0)
    return result;
  std::unique_ptr<TMetricsInstance> metrics = fFontMasters->MetricsNeeded(*aLayer->BaseLayer());
  result.SetDefaultX(metrics->Metrics().xHeight);
  result.SetDefaultCap(metrics->Metrics().CapHeight);
  return result;
}

void TFontContainer::ResolveAlignmentMetrics(const TBaseGlyphLayer* aLayer, TResolvedMetrics& aResult) {
  RequiredZonesAndStems().Resolve(aLayer, aResult);
}

}  // namespace qm
