/*
 * Builds a CFF2 table from the document's glyph outlines, alignment zones and stems, and writes it
 * to a stream. With more than one master, SaveToStream first makes the glyph charstrings and
 * collects their variation regions, then prepares the Private DICT blends, and only then adds the
 * vsindex prefixes, because these depend on the index the Private DICT ends up with. With a single
 * master the same path yields plain values and no variation store. The table's parts are built in
 * memory before their offsets are computed, and the stream receives them in one write at the end.
 * The regions in the store and the deltas in the blends must keep the same order throughout.
 */
#include "tables/cff2exporter.h"

#include <cmath>
#include <exception>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontglobalmetrics.h"
#include "geometry/outlinecontours.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.core.h"
#include "metrics/stems.font.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "tables/cff.charstrings.h"
#include "tables/cff.fontset.h"
#include "tables/cff.primitives.h"
#include "tables/cff2.subroutines.h"
#include "tables/tablecff2.h"
#include "variations/variations.axes.h"
#include "variations/variations.interpolators.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.layerinterpolators.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t Round(double aValue) { return int32_t(std::nearbyint(aValue)); }

// The first value stays and the others become steps: -10, 0, 500, 510 turns into -10, 10, 500, 10.
template <class T>
QVector<T> DeltaEncode(const QVector<T>& aValues) {
  QVector<T> result;
  for (int i = 0; i < aValues.size(); ++i) result << (i == 0 ? aValues[i] : aValues[i] - aValues[i - 1]);
  return result;
}

// Operands with their deltas as DICT numbers, blended in chunks that keep
// the argument stack within its limit; then the operator.
void WriteDictBlend(QByteArray& aOut, const QVector<double>& aDefaults, const std::vector<std::vector<double>>& aDeltas,
                    bool aBlend, std::initializer_list<int> aOperator) {
  const int n = int(aDefaults.size());
  // A region count of 0 stands for no blend, so the operands are then written plain even if deltas
  // were passed.
  const int k = aBlend && !aDeltas.empty() ? int(aDeltas[0].size()) : 0;
  if (k == 0) {
    for (double v : aDefaults) CFF2WriteDictNumber(aOut, v);
  } else {
    for (int start = 0; start < n;) {
      // The operands finished so far stay on the stack, so the room shrinks with start; one place
      // is kept for the count pushed before the blend operator.
      const int room = (kCFF2MaxStack - 1 - start) / (k + 1);
      if (room < 1)
        throw ECFF2Exception(QStringLiteral("CFF2: a Private DICT blend of %1 regions does not fit the argument stack").arg(k));
      const int end = std::min(n, start + room);
      for (int i = start; i < end; ++i) CFF2WriteDictNumber(aOut, aDefaults[i]);
      for (int i = start; i < end; ++i)
        for (double d : aDeltas[size_t(i)]) CFF2WriteDictNumber(aOut, d);
      CFF2WriteDictInteger(aOut, end - start);
      aOut.append(char(23));
      start = end;
    }
  }
  // The operator may be two bytes, such as 12 12, and comes once after the last chunk because it
  // takes the whole list.
  for (int b : aOperator) aOut.append(char(b));
}

template <class T>
QVector<double> AsDoubles(const QVector<T>& aValues) {
  QVector<double> result;
  for (T v : aValues) result << double(v);
  return result;
}

template <class T>
std::vector<std::vector<double>> AsDoubles(const std::vector<std::vector<T>>& aValues) {
  std::vector<std::vector<double>> result;
  for (const auto& row : aValues) result.emplace_back(row.begin(), row.end());
  return result;
}

// One outline point with its number in the outline and rounded coordinates.
struct TBlendPoint {
  // Given before the contour is rotated; it indexes the deltas of the variation headers, so it
  // must not be renumbered.
  int32_t Number;
  int32_t X, Y;
  bool OnCurve;
};

}  // namespace

TCFF2Exporter::TCFF2Exporter(TFontContainer& aFontContainer, TFontMaster& aDefaultMaster)
    : fFontContainer(aFontContainer), fDefaultMaster(aDefaultMaster) {
  TFontMasters& masters = fFontContainer.FontMasters();
  for (int i = 0; i < masters.Count(); ++i)
    if (masters[i] != &fDefaultMaster) fNonDefaultMasters.push_back(masters[i]);
  // The default master alone makes a static font: there is nothing to vary against.
  fIsVariable = !fNonDefaultMasters.empty();
}

TCFF2Exporter::~TCFF2Exporter() = default;

// Answers the vsindex for a list of regions, reusing the subtable of an equal list so that glyphs
// with the same regions share one. The order of the list is the order in which the blends must
// give their deltas.
int32_t TCFF2Exporter::ForceRegionList(const std::vector<int32_t>& aRegions) {
  TIntegerList list;
  for (int32_t r : aRegions) list.Add(r);
  TItemVariationDataSubtables& subtables = fItemVariationStore->ItemVariationDataSubtables();
  const int32_t found = subtables.FindEqualRegion(list);
  if (found >= 0) return found;
  subtables.Add().RegionIndexes = list;
  return subtables.Count() - 1;
}

// Only warns. The glyph's vsindex stays -1, which sends it to StaticCharString.
void TCFF2Exporter::NotCompatible(const TGlyphContainer& aGlyph) {
  fWarnings << QStringLiteral("CFF2: the masters of glyph \"%1\" are not compatible; it is written without "
                              "variations.")
                   .arg(aGlyph.Name());
}

void TCFF2Exporter::PrepareVariations(std::vector<TGlyphCharString>& aGlyphs) {
  const int32_t glyphs = fFontContainer.Count();
  // -1 marks a glyph without variations, and PrepareGlyphVariations replaces it only when its
  // checks pass.
  fPerGlyphVsIndex.assign(size_t(glyphs), -1);
  aGlyphs.assign(size_t(glyphs), TGlyphCharString());
  for (int32_t g = 0; g < glyphs; ++g) {
    TGlyphContainer& glyph = *fFontContainer.Items(g);
    TGlyphLayers& layers = glyph.Layers();
    PrepareGlyphVariations(glyph, g);
    // The charstring is made while the glyph's headers are at hand, and the
    // headers, dozens of bytes a point, are let go at once: held for every
    // glyph until the last one's charstring, they were much of the export's
    // memory. A glyph that fails raises at its turn, after every glyph's
    // regions, as when the charstrings came after them all.
    const int32_t vs = fPerGlyphVsIndex[size_t(g)];
    try {
      if (vs >= 0)
        aGlyphs[size_t(g)].Body = BlendedCharString(glyph, aGlyphs[size_t(g)].Blended);
      else
        aGlyphs[size_t(g)].Body = StaticCharString(glyph);
    } catch (...) {
      // The exception is kept with the glyph, and SaveToStream throws it again when it reaches
      // that glyph.
      aGlyphs[size_t(g)].Failure = std::current_exception();
    }
    // Runs for failed glyphs too, since the catch above lets the loop go on.
    layers.InvalidateInstance();
  }
  // Comes after the glyph loop, so regions that only the Private DICT needs are added behind those
  // of the glyphs.
  PreparePrivateBlends();
  // A DICT without a vsindex means subtable 0, so the store gets an empty one when neither glyphs
  // nor Private DICT added any.
  if (fItemVariationStore->ItemVariationDataSubtables().Count() == 0) fItemVariationStore->ItemVariationDataSubtables().Add();
}

void TCFF2Exporter::PrepareGlyphVariations(TGlyphContainer& aGlyph, int32_t aIndex) {
  TGlyphLayers& layers = aGlyph.Layers();
  int masterLayers = 0;
  for (TFontMaster* master : fNonDefaultMasters)
    if (layers.FindByMaster(master)) ++masterLayers;
  // A glyph drawn in the default master alone is static by design and gets no warning.
  if (masterLayers == 0) return;
  if (!layers.HasCompatibleOutlines()) return NotCompatible(aGlyph);
  TGlyphLayerInterpolator* interpolator = LayerInterpolatorOf(layers);
  if (!interpolator || interpolator->Headers().Count() == 0) return;
  const TTupleVariationHeaders& headers = interpolator->Headers();
  bool usable = true;
  // One incompatible header rules out the whole glyph; it is not blended over the remaining
  // regions.
  for (int32_t h = 0; h < headers.Count(); ++h) usable = usable && !headers[h].Incompatible();
  if (!usable) return NotCompatible(aGlyph);
  std::vector<int32_t> regions;
  // Taken in header order, the order in which BlendedCharString reads the deltas. Another order
  // here would apply deltas to the wrong regions.
  for (int32_t h = 0; h < headers.Count(); ++h) regions.push_back(fItemVariationStore->ForceRegion(headers[h]));
  fPerGlyphVsIndex[size_t(aIndex)] = ForceRegionList(regions);
}

// Fills the default zones and stems and, when masters differ from them, one delta per varying
// master for each value. It also runs for a static font, where no store is needed: without other
// masters it returns before the store is touched.
void TCFF2Exporter::PreparePrivateBlends() {
  fBluesVsIndex = -1;
  // The two indexes differ when nothing blends: fBluesVsIndex is then -1, so no vsindex is
  // written, while charstrings compare with 0, the index that holds by default.
  fPrivateVsIndex = 0;
  fBluesDeltas.clear();
  fOtherDeltas.clear();
  fStdHWDeltas.clear();
  fStdVWDeltas.clear();
  fSnapHDeltas.clear();
  fSnapVDeltas.clear();
  fStemsVary = false;
  TAlignmentMetricsFont& zones = fFontContainer.AlignmentMetrics();
  const TAlignmentBlueResult defaults = zones.ExportBlueValues(&fDefaultMaster);
  fBluesDefault = DeltaEncode(defaults.BlueValues);
  fOtherDefault = DeltaEncode(defaults.OtherBlues);
  TStemsFont& stems = fFontContainer.Stems();
  const bool hasStems = stems.Defs().Count() > 0;
  const int32_t upm = fFontContainer.GlobalMetrics().fUnitsPerEm;
  // The static stems, kept unless the stems vary.
  fStdHWDefault = fStdVWDefault = 0;
  fSnapHDefault.clear();
  fSnapVDefault.clear();
  TStemValues defaultValues;
  if (hasStems) {
    stems.StandardValue(&fDefaultMaster, TStemOrientation::soHorizontal, fStdHWDefault);
    stems.StandardValue(&fDefaultMaster, TStemOrientation::soVertical, fStdVWDefault);
    stems.Materialize(&fDefaultMaster, defaultValues);
    int dropped = 0;
    fSnapHDefault = DeltaEncode(TStemsCore::ToStaticStemSnap(stems.Defs(), defaultValues, TStemOrientation::soHorizontal, upm, dropped));
    fSnapVDefault = DeltaEncode(TStemsCore::ToStaticStemSnap(stems.Defs(), defaultValues, TStemOrientation::soVertical, upm, dropped));
  }
  fVaryingMasters.clear();
  TFontMetricsInterpolator* interpolator = MetricsInterpolatorOf(fFontContainer.FontMasters());
  std::vector<std::unique_ptr<TVariationRegion>> masterRegions;
  for (TFontMaster* master : fNonDefaultMasters)
    if (interpolator)
      if (std::unique_ptr<TVariationRegion> region = interpolator->MasterRegion(master)) {
        fVaryingMasters.push_back(master);
        masterRegions.push_back(std::move(region));
      }
  if (fVaryingMasters.empty() || (fBluesDefault.isEmpty() && fOtherDefault.isEmpty() && !hasStems)) return;

  bool anyDelta = false;
  // Compares the step-encoded lists, since the blend works on the numbers as they stand in the
  // DICT. Default zones -10, 0, 500, 510 are encoded as -10, 10, 500, 10 and a master's -12, 0,
  // 520, 532 as -12, 12, 520, 12, which gives the deltas -2, 2, 20, 2. Each call adds one column,
  // and a value the master lacks gets 0.
  auto deltasOf = [&](const QVector<int32_t>& aDefault, const QVector<int32_t>& aMaster,
                      std::vector<std::vector<int32_t>>& aDeltas) {
    const QVector<int32_t> encoded = DeltaEncode(aMaster);
    aDeltas.resize(size_t(aDefault.size()));
    for (int i = 0; i < aDefault.size(); ++i) {
      const int32_t d = i < encoded.size() ? encoded[i] - aDefault[i] : 0;
      aDeltas[size_t(i)].push_back(d);
      anyDelta = anyDelta || d != 0;
    }
  };
  // Sized once, because pointers to its elements are handed to the stem snap builder below.
  std::vector<TStemValues> masterValues(fVaryingMasters.size());
  for (size_t m = 0; m < fVaryingMasters.size(); ++m) {
    QVector<int32_t> blues, others;
    zones.BlueValuesAt(fVaryingMasters[m], defaults.BlueDefIDs, defaults.OtherDefIDs, defaults, blues, others);
    deltasOf(fBluesDefault, blues, fBluesDeltas);
    deltasOf(fOtherDefault, others, fOtherDeltas);
    if (hasStems) stems.Materialize(fVaryingMasters[m], masterValues[m]);
  }
  if (hasStems) {
    for (TFontMaster* master : fVaryingMasters) {
      // Starting from the default means that a master for which the call leaves w alone gets a
      // delta of 0.
      double w = fStdHWDefault;
      stems.StandardValue(master, TStemOrientation::soHorizontal, w);
      fStdHWDeltas.push_back(w - fStdHWDefault);
      w = fStdVWDefault;
      stems.StandardValue(master, TStemOrientation::soVertical, w);
      fStdVWDeltas.push_back(w - fStdVWDefault);
    }
    std::vector<const TStemValues*> pointers;
    for (const TStemValues& v : masterValues) pointers.push_back(&v);
    auto snap = [&](TStemOrientation aOrientation, QVector<double>& aDefault, std::vector<std::vector<double>>& aDeltas) {
      const TVariableStemSnap variable =
          TStemsCore::BuildVariableStemSnap(stems.Defs(), defaultValues, pointers, aOrientation, upm);
      // The default list is replaced together with its deltas, so there is one row of deltas for
      // each value that PrivateDict writes.
      aDefault = DeltaEncode(variable.Default);
      aDeltas.assign(size_t(aDefault.size()), {});
      for (const QVector<double>& values : variable.Masters) {
        const QVector<double> encoded = DeltaEncode(values);
        for (int i = 0; i < aDefault.size(); ++i) aDeltas[size_t(i)].push_back(i < encoded.size() ? encoded[i] - aDefault[i] : 0);
      }
    };
    snap(TStemOrientation::soHorizontal, fSnapHDefault, fSnapHDeltas);
    snap(TStemOrientation::soVertical, fSnapVDefault, fSnapVDeltas);
    for (double d : fStdHWDeltas) fStemsVary = fStemsVary || d != 0;
    for (double d : fStdVWDeltas) fStemsVary = fStemsVary || d != 0;
    for (const auto* list : {&fSnapHDeltas, &fSnapVDeltas})
      for (const auto& row : *list)
        for (double d : row) fStemsVary = fStemsVary || d != 0;
  }
  if (anyDelta || fStemsVary) {
    // The store gets the masters' regions only when the Private DICT blends.
    std::vector<int32_t> regions;
    // These follow fVaryingMasters, the order in which the delta columns were filled above.
    for (const auto& region : masterRegions) regions.push_back(fItemVariationStore->ForceRegion(*region));
    fBluesVsIndex = ForceRegionList(regions);
    fPrivateVsIndex = fBluesVsIndex;
  } else {
    // Cleared so that no row of zero deltas remains for the zones; the stem deltas are held back
    // by fStemsVary.
    fBluesDeltas.clear();
    fOtherDeltas.clear();
  }
}

QByteArray TCFF2Exporter::StaticCharString(TGlyphContainer& aGlyph) {
  // An empty charstring still takes its place in the INDEX, so the glyphs after it keep their
  // numbers.
  if (!aGlyph.Layers().FindByMaster(&fDefaultMaster)) return {};
  const TCFFLayerOutline outline = CFFLayerOutline(aGlyph, &fDefaultMaster, false);
  if (outline.HasQuadraticCurves)
    RaiseError(QStringLiteral("CFF2: glyph \"%1\" has quadratic curves").arg(aGlyph.Name()));
  if (outline.Contours.isEmpty()) return {};
  TCFFCharStringEncoder encoder;
  encoder.IsCFF2 = true;
  return encoder.Encode(outline.Contours, 0);
}

// Draws the default master's outline with relative operators whose operands carry one delta per
// header. A glyph without usable headers, or with an element that is not a path, falls back to
// StaticCharString; aBlended is then false, so the caller adds no vsindex.
QByteArray TCFF2Exporter::BlendedCharString(TGlyphContainer& aGlyph, bool& aBlended) {
  aBlended = false;
  TGlyphLayerMaster* layer = aGlyph.Layers().FindByMaster(&fDefaultMaster);
  if (!layer) return {};
  TGlyphLayerInterpolator* interpolator = LayerInterpolatorOf(aGlyph.Layers());
  if (!interpolator || interpolator->Headers().Count() == 0) return StaticCharString(aGlyph);
  const TTupleVariationHeaders& headers = interpolator->Headers();
  const int32_t k = headers.Count();

  // The contours with their point numbers in the outline, each rotated to
  // start on-curve; the numbers travel with the points.
  std::vector<std::vector<TBlendPoint>> contours;
  // Runs on across contours, as the deltas are indexed over the whole outline.
  int32_t number = 0;
  // Components have no place in a charstring. The export decomposes them
  // first; a layer that still holds one is drawn decomposed, without variations.
  for (const TOutlineElement* element : layer->Outline().ElementsToRead())
    if (!element->AsPath()) return StaticCharString(aGlyph);
  for (const TOutlineElement* element : layer->Outline().ElementsToRead()) {
    const TOutlinePath* path = element->AsPath();
    const TContour& contour = path->Contour();
    std::vector<TBlendPoint> points;
    for (const TTrueTypePoint* p : contour)
      points.push_back({number++, Round(p->Coordinate.X), Round(p->Coordinate.Y), p->OnCurve});
    if (points.empty()) continue;
    // A contour must open with a moveto to an on-curve point. With points 0 and 1 off the curve
    // and 2 and 3 on it, start is 2 and the order becomes 2, 3, 0, 1.
    size_t start = 0;
    while (start < points.size() && !points[start].OnCurve) ++start;
    if (start == points.size())
      RaiseError(QStringLiteral("CFF2: a contour of glyph \"%1\" has no on-curve point").arg(aGlyph.Name()));
    std::rotate(points.begin(), points.begin() + long(start), points.end());
    contours.push_back(std::move(points));
  }
  if (contours.empty()) return {};

  // Deltas are rounded per point, before differences are taken, so the differences add up to each
  // point's own rounded delta and errors do not build up along the path. For deltas of 1.4 and
  // then 2.6 the operands get 1 and 2, which sum to 3. A number beyond the list counts as unmoved.
  auto delta = [&](int32_t aRegion, int32_t aNumber, bool aY) {
    const TDeltaList& deltas = headers[aRegion].Deltas();
    if (aNumber < 0 || aNumber >= deltas.Count()) return 0;
    return Round(aY ? deltas[aNumber].delta.Y : deltas[aNumber].delta.X);
  };
  QByteArray out;
  aBlended = true;
  // One operand: a coordinate difference with its per-region deltas.
  struct TOperand {
    int32_t Value;
    std::vector<int32_t> Deltas;
    // The deltas must be zero as well: a value of 0 with a delta of 5 in one region moves there,
    // and dropping it for a shorter operator would lose that movement.
    bool Zero() const {
      if (Value != 0) return false;
      for (int32_t d : Deltas)
        if (d != 0) return false;
      return true;
    }
  };
  // aFromNumber is -1 only for the first point of the glyph, which is measured from the origin,
  // where no delta applies.
  auto difference = [&](const TBlendPoint& aTo, int32_t aFromX, int32_t aFromY, int32_t aFromNumber, bool aY) {
    TOperand operand{aY ? aTo.Y - aFromY : aTo.X - aFromX, {}};
    for (int32_t r = 0; r < k; ++r)
      operand.Deltas.push_back(delta(r, aTo.Number, aY) - (aFromNumber >= 0 ? delta(r, aFromNumber, aY) : 0));
    return operand;
  };
  // Each operator gets a batch of its own, because it consumes the operands and the next one
  // starts on an empty stack.
  auto putOperator = [&](std::initializer_list<const TOperand*> aOperands, int aOperator) {
    TCFF2OperandBatch batch;
    for (const TOperand* o : aOperands) batch.Add(o->Value, o->Deltas);
    batch.Flush(out);
    out.append(char(aOperator));
  };
  // Not reset between contours: a moveto is relative to where the previous contour's drawing
  // ended, and its deltas to that same point.
  int32_t cx = 0, cy = 0, previous = -1;
  for (const std::vector<TBlendPoint>& points : contours) {
    const size_t n = points.size();
    for (size_t j = 0; j < n;) {
      const TBlendPoint& a = points[j];
      if (a.OnCurve) {
        const TOperand dx = difference(a, cx, cy, previous, false), dy = difference(a, cx, cy, previous, true);
        // The shorter forms 4 (vertical), 22 (horizontal) and then 21 serve the move. A move by
        // nothing still writes operator 4 with a 0, as a contour cannot open without a moveto.
        if (j == 0) {
          if (dx.Zero())
            putOperator({&dy}, 4);
          else if (dy.Zero())
            putOperator({&dx}, 22);
          else
            putOperator({&dx, &dy}, 21);
        } else {
          // Operators 6 and 7 draw horizontal and vertical lines with one operand, 5 the general
          // line with two. The line back to the contour's start is not written, since the path
          // closes by itself.
          if (dy.Zero())
            putOperator({&dx}, 6);
          else if (dx.Zero())
            putOperator({&dy}, 7);
          else
            putOperator({&dx, &dy}, 5);
        }
        cx = a.X;
        cy = a.Y;
        previous = a.Number;
        ++j;
        continue;
      }
      // An off-curve point makes one cubic with the next two: a and b are the controls and c is
      // the end. The modulo lets the last curve end on the start: with 6 points and j = 4, b is
      // point 5 and c is point 0.
      const TBlendPoint& b = points[(j + 1) % n];
      const TBlendPoint& c = points[(j + 2) % n];
      const TOperand dx1 = difference(a, cx, cy, previous, false), dy1 = difference(a, cx, cy, previous, true);
      const TOperand dx2 = difference(b, a.X, a.Y, a.Number, false), dy2 = difference(b, a.X, a.Y, a.Number, true);
      const TOperand dx3 = difference(c, b.X, b.Y, b.Number, false), dy3 = difference(c, b.X, b.Y, b.Number, true);
      // A curve whose ends run horizontally or vertically needs four operands instead of six: 27
      // is horizontal at both ends, 26 vertical at both, 31 starts horizontal and ends vertical,
      // and 30 the reverse.
      if (dy1.Zero() && dy3.Zero())
        putOperator({&dx1, &dx2, &dy2, &dx3}, 27);
      else if (dx1.Zero() && dx3.Zero())
        putOperator({&dy1, &dx2, &dy2, &dy3}, 26);
      else if (dy1.Zero() && dx3.Zero())
        putOperator({&dx1, &dx2, &dy2, &dy3}, 31);
      else if (dx1.Zero() && dy3.Zero())
        putOperator({&dy1, &dx2, &dy2, &dx3}, 30);
      else
        putOperator({&dx1, &dy1, &dx2, &dy2, &dx3, &dy3}, 8);
      cx = c.X;
      cy = c.Y;
      // When the curve wrapped round, this is the contour's first point, and the next moveto is
      // measured from there.
      previous = c.Number;
      j += 3;
    }
  }
  return out;
}

QByteArray TCFF2Exporter::PrivateDict(int32_t aSubrsSize) const {
  QByteArray out;
  const bool blended = fIsVariable && fBluesVsIndex >= 0;
  if (blended) {
    // The vsindex must stand before the first blend, as it picks the regions that the blends use.
    CFF2WriteDictInteger(out, fBluesVsIndex);
    out.append(char(22));
  }
  auto blues = [&](const QVector<int32_t>& aDefault, const std::vector<std::vector<int32_t>>& aDeltas, int aOperator) {
    if (aDefault.isEmpty()) return;
    if (blended && !aDeltas.empty()) {
      // Blue values are integers: the integer form throughout.
      WriteDictBlend(out, AsDoubles(aDefault), AsDoubles(aDeltas), true, {aOperator});
    } else {
      for (int32_t v : aDefault) CFF2WriteDictInteger(out, v);
      out.append(char(aOperator));
    }
  };
  blues(fBluesDefault, fBluesDeltas, 6);
  blues(fOtherDefault, fOtherDeltas, 7);
  // Stems may stay plain while the zones blend. The reverse does not hold: when only stems vary,
  // the zones are blended with zero deltas.
  const bool stemBlends = blended && fStemsVary;
  // A width of 0 means that there is none, and the operator is left out.
  if (fStdHWDefault != 0)
    WriteDictBlend(out, {fStdHWDefault}, {fStdHWDeltas}, stemBlends && !fStdHWDeltas.empty(), {10});
  if (fStdVWDefault != 0)
    WriteDictBlend(out, {fStdVWDefault}, {fStdVWDeltas}, stemBlends && !fStdVWDeltas.empty(), {11});
  if (!fSnapHDefault.isEmpty()) WriteDictBlend(out, fSnapHDefault, fSnapHDeltas, stemBlends, {12, 12});
  if (!fSnapVDefault.isEmpty()) WriteDictBlend(out, fSnapVDefault, fSnapVDeltas, stemBlends, {12, 13});
  if (aSubrsSize > 0) {
    // The Subrs INDEX follows this DICT directly: its offset is the DICT's own size.
    CFF2WriteDictInteger(out, int32_t(out.size()) + 6);
    out.append(char(19));
  }
  return out;
}

void TCFF2Exporter::SaveToStream(TStream& aStream) {
  fCharStrings.clear();
  fSubroutines.clear();
  std::vector<TGlyphCharString> prepared;
  if (fIsVariable) {
    if (!fItemVariationStore) fItemVariationStore = std::make_unique<TItemVariationStore>();
    // Emptied on each save, so that regions from an earlier save do not shift the indexes.
    fItemVariationStore->Clear();
    PrepareVariations(prepared);
  } else {
    fPerGlyphVsIndex.assign(size_t(fFontContainer.Count()), -1);
    fBluesVsIndex = -1;
    fPrivateVsIndex = 0;
    PreparePrivateBlends();
  }
  fCharStrings.reserve(size_t(fFontContainer.Count()));
  for (int32_t g = 0; g < fFontContainer.Count(); ++g) {
    TGlyphContainer& glyph = *fFontContainer.Items(g);
    try {
      if (!fIsVariable) {
        fCharStrings.push_back(StaticCharString(glyph));
        continue;
      }
      TGlyphCharString& charString = prepared[size_t(g)];
      // Thrown inside the try, so a kept ECFF2Exception also gets the glyph's name added below.
      if (charString.Failure) std::rethrow_exception(charString.Failure);
      // The variation store's index only where it is not the Private DICT's,
      // which holds it only once every glyph's regions are known.
      const int32_t vs = fPerGlyphVsIndex[size_t(g)];
      QByteArray out;
      // With the Private DICT at index 0, a glyph at 0 gets no prefix and one at 2 opens with the
      // bytes 141, 15. An unblended charstring needs no index.
      if (charString.Blended && vs != fPrivateVsIndex) {
        CFF2WriteCharStringInteger(out, vs);
        out.append(char(15));
      }
      out.append(charString.Body);
      // Frees the body as soon as it is copied, so the two sets of charstrings are not held in
      // full together.
      charString = TGlyphCharString();
      fCharStrings.push_back(std::move(out));
    } catch (const ECFF2Exception& e) {
      RaiseError(QStringLiteral("%1 (glyph \"%2\")").arg(e.Message(), glyph.Name()));
    }
  }
  // The extraction rewrites its argument, so it works on a copy and fCharStrings keeps the
  // charstrings without calls.
  std::vector<QByteArray> charStrings = fCharStrings;
  if (fIsVariable && UseSubroutines) fSubroutines = CFF2ExtractSubroutines(charStrings);

  QByteArray charStringsIndex, subrsIndex, store;
  CFF2WriteIndex(charStringsIndex, charStrings);
  if (!fSubroutines.empty()) CFF2WriteIndex(subrsIndex, fSubroutines);
  // Needs the subroutine INDEX built first, as the Subrs entry is written only if that has a size.
  const QByteArray privateDict = PrivateDict(int32_t(subrsIndex.size()));
  if (fIsVariable) {
    TMemoryStream stream;
    fItemVariationStore->SaveToStream(stream, fFontContainer.VariationAxes().Used());
    // The store is preceded by a 16-bit length, which cannot express more.
    if (stream.Size() > 0xFFFF) RaiseError(QStringLiteral("CFF2: the variation store passes 64 KB"));
    store = stream.Bytes();
  }
  // A font matrix only for another em than 1000, so readers scale right.
  QByteArray matrix;
  const int32_t upm = fFontContainer.GlobalMetrics().fUnitsPerEm;
  if (upm > 0 && upm != 1000) {
    TMemoryStream stream;
    // An em of 2048 gives a scale of 1 / 2048 = 0.00048828125, so 2048 units come out as 1.
    const double scale = 1.0 / upm;
    for (double v : {scale, 0.0, 0.0, scale, 0.0, 0.0}) {
      if (v == 0)
        CFFWriteDictInteger(stream, 0);
      else
        CFFWriteDictReal(stream, v);
    }
    matrix = stream.Bytes();
    matrix.append(char(12));
    matrix.append(char(7));
  }
  // Size of the Top DICT: 5 + 1 bytes for the CharStrings offset and 5 + 2 for the FDArray's make
  // 13, and the variation store's offset adds 5 + 1. A new entry must be counted here, or the
  // offsets below go wrong.
  const int32_t T = (fIsVariable ? 19 : 13) + int32_t(matrix.size());
  const int32_t C = int32_t(charStringsIndex.size());
  const int32_t P = int32_t(privateDict.size());
  const int32_t R = int32_t(subrsIndex.size());
  QByteArray out;
  // The header: version 2.0, its own size of 5 bytes, and the Top DICT's length in 16 bits.
  out.append(char(2));
  out.append(char(0));
  out.append(char(5));
  out.append(char((T >> 8) & 0xFF));
  out.append(char(T & 0xFF));
  out.append(matrix);
  // The CharStrings follow the header (5 bytes), the Top DICT (T) and the empty global subroutine
  // INDEX (4 bytes). With T = 13 and C = 100 they start at 22, the FDArray at 122 and the Private
  // DICT at 140.
  CFF2WriteDictInteger(out, T + 9);
  out.append(char(17));
  CFF2WriteDictInteger(out, T + 9 + C);
  out.append(char(12));
  out.append(char(36));
  if (fIsVariable) {
    CFF2WriteDictInteger(out, T + 27 + C + P + R);
    out.append(char(24));
  }
  // The global subroutine INDEX must be present even when empty; its four count bytes are part of
  // the 9 in the offsets.
  CFF2WriteIndex(out, {});
  out.append(charStringsIndex);
  // FDArray: one Font DICT pointing at the Private DICT.
  QByteArray fontDict;
  CFF2WriteDictInteger(fontDict, P);
  // The FDArray takes 18 bytes: a count of 4, an offset size of 1, two one-byte offsets and the 11
  // bytes of this DICT. That is the step from T + 9 + C to T + 27 + C, so a longer Font DICT would
  // change the sums.
  CFF2WriteDictInteger(fontDict, T + 27 + C);
  fontDict.append(char(18));
  CFF2WriteIndex(out, {fontDict});
  // The Subrs INDEX must come right behind the Private DICT, whose entry for it is relative to the
  // DICT's start.
  out.append(privateDict);
  out.append(subrsIndex);
  if (fIsVariable) {
    out.append(char((store.size() >> 8) & 0xFF));
    out.append(char(store.size() & 0xFF));
    out.append(store);
  }
  // The stream is first touched here, so an error raised earlier leaves it as it was.
  aStream.WriteBuffer(out.constData(), out.size());
}

}  // namespace qm
