/*
 * Spacing is derived from optical distances between pairs of glyph rasters. Code points are
 * resolved to glyphs, each glyph is rendered once, and the solved pairs are cached by glyph index
 * until a parameter that affects them changes. The averaging passes work row by row: SolveAhead
 * computes a row's distances in parallel into fSolved, then a plain loop fetches them through
 * KernValueOfChars, reports progress and can stop. Side bearings come from the trimmed mean of a
 * character's pair values less the average bearing of the opposite side. Similarity tests and
 * class matching use the same cached pairs, and tabular figures are evened out from bearings that
 * are already in the list.
 */
#include "metrics/autometrics.engine.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/utils.unicode.names.h"
#include "foundation/threading.parallel.h"
#include "foundation/utils.format.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "metrics/charmetrics.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "platform/localization.h"
#include "variations/variations.accessors.h"

namespace qm {

namespace {

TTextTable& AutoMetricsTextTable() {
  static TTextTable table({{"Metrics.AnalyzingProgress", "Analyzing character: %s"}}, {});
  return table;
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t Round(double aValue) { return int32_t(std::nearbyint(aValue)); }

}  // namespace

// Both ends are included, and a start above the end adds nothing. Code points already in the list
// are added again.
void TCharList::AddRange(int32_t aStart, int32_t aEnd) {
  for (int32_t c = aStart; c <= aEnd; ++c) append(c);
}

void TCharList::NewRange(int32_t aStart, int32_t aEnd) {
  clear();
  AddRange(aStart, aEnd);
}

TOpticalMetrics::TOpticalMetrics(TFontContainer& aFontContainer, const TBaseLayer* aLayer)
    : fFontContainer(aFontContainer), fLayer(aLayer) {
  // Sets the scale factor from the font's units per em before a raster can be built with it.
  SetRasterHeight(400);
}

TOpticalMetrics::~TOpticalMetrics() = default;

// Connects the two callbacks for the lifetime of this object. The engine is held by reference and
// must outlive it, and aStopRequested must hold a callable, because it is called without a check.
TOpticalMetricsHandlers::TOpticalMetricsHandlers(TOpticalMetrics& aEngine, TOpticalProgressEvent aProgress,
                                                 std::function<bool()> aStopRequested)
    : fEngine(aEngine) {
  fEngine.ProgressEvent = std::move(aProgress);
  fEngine.CheckTerminatedEvent = [stop = std::move(aStopRequested)](void*, bool& aDoTerminate) {
    aDoTerminate = stop();
  };
}

// The callbacks are set to null, not to what was there before, so two of these objects should not
// overlap on one engine.
TOpticalMetricsHandlers::~TOpticalMetricsHandlers() {
  fEngine.ProgressEvent = nullptr;
  fEngine.CheckTerminatedEvent = nullptr;
}

int32_t TOpticalMetrics::UnitsPerEm() const { return fFontContainer.GlobalMetrics().fUnitsPerEm; }

// Both lookup tables hold plain pointers into the owning vectors, so table and vector are emptied
// together. Raster and pair pointers handed out earlier are dangling after this.
void TOpticalMetrics::Clear() {
  fRasterIndex.clear();
  fRasters.clear();
  ClearPairs();
}

// Drops the results but keeps the rasters, which do not depend on the distance parameters; the
// setters below rely on this to avoid rendering again.
void TOpticalMetrics::ClearPairs() {
  fPairIndex.clear();
  fKerningPairs.clear();
}

namespace {

// The left index fills the high 32 bits and the right one the low, so (3, 5) and (5, 3) differ.
// The cast to uint32_t keeps a negative right index from spreading its sign into the left half.
quint64 PairKey(int32_t aLeft, int32_t aRight) { return (quint64(uint32_t(aLeft)) << 32) | uint32_t(aRight); }

}  // namespace

namespace {

// A NaN counts as a change.
bool Changes(double aStored, double aValue) { return !(aStored == aValue); }

}  // namespace

void TOpticalMetrics::SetUpemPerc(double aValue) {
  // Limits come before the comparison, so asking for 0.7 when 0.5 is already set counts as no
  // change and keeps the cached pairs.
  const double value = aValue < 0.05 ? 0.05 : (aValue > 0.5 ? 0.5 : aValue);
  if (Changes(fUpemPerc, value)) ClearPairs();
  fUpemPerc = value;
}

void TOpticalMetrics::SetMarginPerc(double aValue) {
  // Only the lower end is limited here.
  const double value = aValue < 0.03 ? 0.03 : aValue;
  if (Changes(fMarginPerc, value)) ClearPairs();
  fMarginPerc = value;
}

void TOpticalMetrics::SetFaultFactor1(double aValue) {
  if (Changes(fFaultFactor1, aValue)) ClearPairs();
  fFaultFactor1 = aValue;
}

void TOpticalMetrics::SetFaultFactor2(double aValue) {
  if (Changes(fFaultFactor2, aValue)) ClearPairs();
  fFaultFactor2 = aValue;
}

// The height is 400 whatever is passed. The scale maps one em to half of it: 1000 units per em
// give 0.2, 2048 give about 0.098. Without a usable em size the value for 1000 is taken.
void TOpticalMetrics::SetRasterHeight(int32_t) {
  fBitmapHeight = 400;
  const int32_t upm = UnitsPerEm();
  fScaleFactor = upm > 0 ? 400 * 0.5 / upm : 0.2;
}

void TOpticalMetrics::BuildChar(int32_t aGlyphIndex) {
  // An index outside the font has no raster, like -1.
  if (aGlyphIndex < 0 || aGlyphIndex >= fFontContainer.Count() || FindCharacterRaster(aGlyphIndex)) return;
  // Rasters are held by pointer, so the addresses in fRasterIndex and in SolveAhead's work list
  // stay valid when the vector grows.
  fRasters.push_back(std::make_unique<TCharacterRaster>(aGlyphIndex, UnitsPerEm()));
  fRasterIndex.insert(aGlyphIndex, fRasters.back().get());
  // Draws into the bitmap shared by all glyphs, so this must not run on several threads at once.
  fRasters.back()->PrepareOutline(fFontContainer, fLayer, fBitmap, fBitmapHeight, fScaleFactor);
}

TCharacterRaster* TOpticalMetrics::FindCharacterRaster(int32_t aGlyphIndex) const {
  return fRasterIndex.value(aGlyphIndex, nullptr);
}

TKernPair* TOpticalMetrics::FindKernPair(int32_t aGlyphIndexLeft, int32_t aGlyphIndexRight) const {
  return fPairIndex.value(PairKey(aGlyphIndexLeft, aGlyphIndexRight), nullptr);
}

TKernPair* TOpticalMetrics::NewPair(int32_t aGlyph1, int32_t aGlyph2, int32_t aCode1, int32_t aCode2) {
  auto pair = std::make_unique<TKernPair>();
  pair->CodePointLeft = aCode1;
  pair->CodePointRight = aCode2;
  pair->GlyphIndexLeft = aGlyph1;
  pair->GlyphIndexRight = aGlyph2;
  fKerningPairs.push_back(std::move(pair));
  TKernPair* result = fKerningPairs.back().get();
  const quint64 key = PairKey(aGlyph1, aGlyph2);
  // The first pair of a key stays the one that is found; a later pair with the same glyphs is
  // stored without replacing it.
  if (!fPairIndex.contains(key)) fPairIndex.insert(key, result);
  return result;
}

TKernPair* TOpticalMetrics::KernValueOfGlyphIndexes(int32_t aGlyphIndex1, int32_t aGlyphIndex2,
                                                    int32_t aUnicodeValue1, int32_t aUnicodeValue2) {
  BuildChar(aGlyphIndex1);
  BuildChar(aGlyphIndex2);
  TCharacterRaster* a = FindCharacterRaster(aGlyphIndex1);
  TCharacterRaster* b = FindCharacterRaster(aGlyphIndex2);
  // Without both rasters there is nothing to measure, so Found and Value keep their defaults. The
  // pair is indexed all the same, and KernValueOfChars finds it on the next request.
  if (!a || !b) return NewPair(aGlyphIndex1, aGlyphIndex2, aUnicodeValue1, aUnicodeValue2);
  // The cache goes by glyph, not by character: the pair returned carries the code points of
  // whichever request created it.
  if (TKernPair* cached = FindKernPair(aGlyphIndex1, aGlyphIndex2)) return cached;
  const int32_t upm = UnitsPerEm();
  // A result computed by SolveAhead is taken over if there is one. Otherwise the same calculation
  // runs here with the same arguments, so the value does not depend on the path.
  const auto solved = fSolved.constFind(PairKey(aGlyphIndex1, aGlyphIndex2));
  const TPairMetrics metrics = solved != fSolved.constEnd()
                                   ? *solved
                                   : a->CalculateOpticalDistance(*b, fScaleFactor, fUpemPerc * upm, fMarginPerc * upm,
                                                                 fFaultFactor1, fFaultFactor2);
  TKernPair* pair = NewPair(aGlyphIndex1, aGlyphIndex2, aUnicodeValue1, aUnicodeValue2);
  pair->Found = metrics.Found;
  pair->Value = metrics.KernValue;
  return pair;
}

// Maps two code points to the glyphs whose facing sides are measured. The outputs are written only
// on success.
bool TOpticalMetrics::PairGlyphs(int32_t aUnicodeValue1, int32_t aUnicodeValue2, int32_t& aGlyph1,
                                 int32_t& aGlyph2) {
  TGlyphContainer* first = nullptr;
  TGlyphContainer* second = nullptr;
  if (!fFontContainer.GlyphByCodepoint(aUnicodeValue1, first) || !first) return false;
  if (!fFontContainer.GlyphByCodepoint(aUnicodeValue2, second) || !second) return false;
  if (UseBaseGlyphMetrics) {
    TGlyphLayerMaster* layer1 = first->Layers().FindByLayer(fLayer);
    TGlyphLayerMaster* layer2 = second->Layers().FindByLayer(fLayer);
    if (!layer1 || !layer2) return false;
    TOutlineComponent* component = nullptr;
    // Only the facing sides matter: the right side of the first glyph and the left side of the
    // second. If Á takes its right side from its base and its first component is A, the pair Á V
    // is measured as A V. Without a base glyph the glyph itself stays.
    if (layer1->Metrics().UseBaseRight() && layer1->Outline().Elements().FindFirstComponent(component))
      if (TGlyphContainer* base = AsGlyphContainer(GlyphOfMember(component->Component()))) first = base;
    if (layer2->Metrics().UseBaseLeft() && layer2->Outline().Elements().FindFirstComponent(component))
      if (TGlyphContainer* base = AsGlyphContainer(GlyphOfMember(component->Component()))) second = base;
  }
  aGlyph1 = first->GlyphIndex();
  aGlyph2 = second->GlyphIndex();
  return true;
}

// Null means that a character could not be resolved to a glyph. A pair may also come back without
// a distance, so callers check the pointer and then Found.
TKernPair* TOpticalMetrics::KernValueOfChars(int32_t aUnicodeValue1, int32_t aUnicodeValue2) {
  int32_t g1 = -1, g2 = -1;
  if (!PairGlyphs(aUnicodeValue1, aUnicodeValue2, g1, g2)) return nullptr;
  if (TKernPair* cached = FindKernPair(g1, g2)) return cached;
  return KernValueOfGlyphIndexes(g1, g2, aUnicodeValue1, aUnicodeValue2);
}

// Computes the distances of many pairs in advance, in three steps: rasters one after another,
// distances in parallel, results into fSolved on the calling thread. KernValueOfGlyphIndexes later
// turns them into cached pairs.
void TOpticalMetrics::SolveAhead(const std::vector<std::pair<int32_t, int32_t>>& aCodePairs) {
  fSolved.clear();
  std::vector<std::pair<const TCharacterRaster*, const TCharacterRaster*>> work;
  std::vector<quint64> keys;
  QSet<quint64> seen;
  for (const auto& [u1, u2] : aCodePairs) {
    int32_t g1 = -1, g2 = -1;
    // Pairs that already have a cached result need no work.
    if (!PairGlyphs(u1, u2, g1, g2) || FindKernPair(g1, g2)) continue;
    // Rendering shares one bitmap: the rasters are made here, in turn.
    BuildChar(g1);
    BuildChar(g2);
    const TCharacterRaster* a = FindCharacterRaster(g1);
    const TCharacterRaster* b = FindCharacterRaster(g2);
    const quint64 key = PairKey(g1, g2);
    // Two characters may lead to the same glyph, so a key is taken into the work only once. Pairs
    // lacking a raster are left to the serial path.
    if (!a || !b || seen.contains(key)) continue;
    seen.insert(key);
    work.emplace_back(a, b);
    keys.push_back(key);
  }
  // Sized before the parallel part, so that each index writes only its own element and no lock is
  // needed.
  std::vector<TPairMetrics> results(work.size());
  const int32_t upm = UnitsPerEm();
  ParallelFor(int64_t(work.size()), 4, [&](int64_t aBegin, int64_t aEnd) {
    for (int64_t i = aBegin; i < aEnd; ++i)
      results[size_t(i)] = work[size_t(i)].first->CalculateOpticalDistance(
          *work[size_t(i)].second, fScaleFactor, fUpemPerc * upm, fMarginPerc * upm, fFaultFactor1, fFaultFactor2);
  });
  // The hash is filled only after all workers are done, since inserting into it from several
  // threads would be a data race.
  for (size_t i = 0; i < keys.size(); ++i) fSolved.insert(keys[i], results[i]);
}

bool TOpticalMetrics::SameGeneralCategory(TGlyphContainer& aGlyph1, TGlyphContainer& aGlyph2) const {
  // Without the Unicode names no two glyphs count as the same category, and so none as similar.
  if (!UnicodeNames) return false;
  const TUnicodeMapping* info1 = UnicodeNames->GetUnicodeCodePointInfo(aGlyph1.FirstCodePoint());
  const TUnicodeMapping* info2 = UnicodeNames->GetUnicodeCodePointInfo(aGlyph2.FirstCodePoint());
  return info1 && info2 && info1->GeneralCategory == info2->GeneralCategory;
}

// Compares how two glyphs kern against the same characters. With aLeft both stand on the left of
// the pairs, so it is their right sides and right bearings that count. The cheap checks on layer,
// bearing and category come before the pairs are measured.
bool TOpticalMetrics::IsSimilarGlyph(TGlyphContainer& aGlyph1, TGlyphContainer& aGlyph2, const TCharList& aChars,
                                     bool aRequireSameBearings, bool aLeft) {
  TGlyphLayerMaster* layer1 = aGlyph1.Layers().FindByLayer(fLayer);
  TGlyphLayerMaster* layer2 = aGlyph2.Layers().FindByLayer(fLayer);
  if (!layer1 || !layer2) return false;
  if (aRequireSameBearings) {
    const bool same = aLeft ? layer1->Metrics().IntValueRSB() == layer2->Metrics().IntValueRSB()
                            : layer1->Metrics().IntValueLSB() == layer2->Metrics().IntValueLSB();
    if (!same) return false;
  }
  if (!SameGeneralCategory(aGlyph1, aGlyph2)) return false;
  const int32_t upm = UnitsPerEm();
  const int32_t code1 = aGlyph1.FirstCodePoint();
  const int32_t code2 = aGlyph2.FirstCodePoint();
  std::vector<int64_t> diffs;
  int64_t sum = 0;
  for (int32_t c : aChars) {
    TKernPair* p = aLeft ? KernValueOfChars(code1, c) : KernValueOfChars(c, code1);
    TKernPair* q = aLeft ? KernValueOfChars(code2, c) : KernValueOfChars(c, code2);
    // Characters without a distance for either glyph are left out rather than counted as a
    // difference.
    if (!p || !q || !p->Found || !q->Found) continue;
    const int64_t diff = int64_t(p->Value) - q->Value;
    // One difference above 2.5 percent of the em, 25 units at 1000, is enough to refuse.
    if (std::abs(double(diff)) > 0.025 * upm) return false;
    diffs.push_back(diff);
    sum += diff;
  }
  // With no comparable pair there is no evidence of similarity, and the mean below would divide by
  // zero.
  if (diffs.empty()) return false;
  const int64_t mean = sum / int64_t(diffs.size());
  int64_t squares = 0;
  for (int64_t d : diffs) squares += (d - mean) * (d - mean);
  // The spread around the mean must stay below 1 percent of the em, so a steady offset passes and
  // a changing one does not. At 1000 units the differences 18, 20 and 22 have a deviation of about
  // 1.6 and pass; 25 and -25 have 25 and fail.
  return std::sqrt(double(squares) / double(diffs.size())) < 0.01 * upm;
}

bool TOpticalMetrics::IsSimilarGlyphLeft(TGlyphContainer& aGlyph1, TGlyphContainer& aGlyph2, const TCharList& aChars,
                                         bool aRequireSameBearings) {
  return IsSimilarGlyph(aGlyph1, aGlyph2, aChars, aRequireSameBearings, true);
}

bool TOpticalMetrics::IsSimilarGlyphRight(TGlyphContainer& aGlyph1, TGlyphContainer& aGlyph2,
                                          const TCharList& aChars, bool aRequireSameBearings) {
  return IsSimilarGlyph(aGlyph1, aGlyph2, aChars, aRequireSameBearings, false);
}

// The first class in list order whose primary glyph matches wins, even if a later one would be
// closer. Classes without a primary glyph are passed over.
TGlyphClass* TOpticalMetrics::FindMatchingGlyphClassLeft(const TGlyphClassList& aGlyphClasses,
                                                         TGlyphContainer& aGlyph, const TCharList& aChars,
                                                         bool aRequireSameBearings) {
  for (int32_t i = 0; i < aGlyphClasses.Count(); ++i) {
    TGlyphCore* primary = nullptr;
    if (aGlyphClasses.Items(i)->TryGetPrimaryGlyph(primary) && primary &&
        IsSimilarGlyphLeft(AsGlyphContainer(*primary), aGlyph, aChars, aRequireSameBearings))
      return aGlyphClasses.Items(i);
  }
  return nullptr;
}

TGlyphClass* TOpticalMetrics::FindMatchingGlyphClassRight(const TGlyphClassList& aGlyphClasses,
                                                          TGlyphContainer& aGlyph, const TCharList& aChars,
                                                          bool aRequireSameBearings) {
  for (int32_t i = 0; i < aGlyphClasses.Count(); ++i) {
    TGlyphCore* primary = nullptr;
    if (aGlyphClasses.Items(i)->TryGetPrimaryGlyph(primary) && primary &&
        IsSimilarGlyphRight(AsGlyphContainer(*primary), aGlyph, aChars, aRequireSameBearings))
      return aGlyphClasses.Items(i);
  }
  return nullptr;
}

// Characters missing from the list do not count, and with none found the average is 0. Integer
// division cuts toward zero: a sum of -7 over 2 gives -3.
int32_t TOpticalMetrics::CalcAvgLSB(const TCharMetricsObjectList& aCharMetricsList,
                                    const TCharList& aCharsRight) const {
  int64_t sum = 0, count = 0;
  for (int32_t c : aCharsRight)
    if (const TCharMetrics* m = aCharMetricsList.CharMetricsByCodePoint(c)) sum += m->lsb, ++count;
  return count > 0 ? int32_t(sum / count) : 0;
}

int32_t TOpticalMetrics::CalcAvgRSB(const TCharMetricsObjectList& aCharMetricsList,
                                    const TCharList& aCharsLeft) const {
  int64_t sum = 0, count = 0;
  for (int32_t c : aCharsLeft)
    if (const TCharMetrics* m = aCharMetricsList.CharMetricsByCodePoint(c)) sum += m->rsb, ++count;
  return count > 0 ? int32_t(sum / count) : 0;
}

// Takes advance widths from the glyphs' layer, not from a metrics list; characters without a glyph
// or a layer do not count.
int32_t TOpticalMetrics::CalcAvgWidth(const TCharList& aChars) {
  int64_t sum = 0, count = 0;
  for (int32_t c : aChars) {
    const int32_t index = fFontContainer.GlyphIndexByCodepoint(c);
    if (index < 0 || index >= fFontContainer.Count()) continue;
    if (TGlyphLayerMaster* layer = fFontContainer.Items(index)->Layers().FindByLayer(fLayer))
      sum += layer->Metrics().IntValueAW(), ++count;
  }
  return count > 0 ? int32_t(sum / count) : 0;
}

void TOpticalMetrics::DoProgress(const QString& aText, double aPercent) {
  if (ProgressEvent) ProgressEvent(this, aText, aPercent);
}

bool TOpticalMetrics::DoCheckTerminated() {
  // Without a handler the answer stays false and the work runs to its end.
  bool terminate = false;
  if (CheckTerminatedEvent) CheckTerminatedEvent(this, terminate);
  return terminate;
}

void TOpticalMetrics::ProgressFor(int32_t aCodePoint, double aStart, double aEnd, int64_t aDone, int64_t aTotal) {
  const QString text = SafeFormat(AutoMetricsTextTable().Text(QStringLiteral("Metrics.AnalyzingProgress")),
                                  {QChar(char16_t(aCodePoint & 0xFFFF))});
  // Places the step linearly between the two ends: 5 of 20 steps between 20 and 60 gives 30. The
  // lower limit of 1 avoids a division by zero when there are no pairs.
  DoProgress(text, aStart + (aEnd - aStart) * double(aDone) / double(std::max<int64_t>(aTotal, 1)));
}

// Averages the kern values of all left and right combinations and halves the result, giving each
// of the two facing sides an equal share. The result is 0 when stopped or when no pair has a
// distance, so a caller cannot tell these apart by the value.
int32_t TOpticalMetrics::CalcAvgRSBByKernMetrics(TCharMetricsObjectList&, const TCharList& aCharsLeft,
                                                 const TCharList& aCharsRight, double aProgressStart,
                                                 double aProgressEnd) {
  // Widened before the multiplication, so long character lists do not overflow 32 bits.
  const int64_t total = int64_t(aCharsLeft.size()) * aCharsRight.size();
  int64_t sum = 0, count = 0;
  std::vector<std::pair<int32_t, int32_t>> row;
  for (int i = 0; i < aCharsLeft.size(); ++i) {
    if (DoCheckTerminated()) {
      // The row's first pair reports and stops, as the plain loop does.
      ProgressFor(aCharsLeft[i], aProgressStart, aProgressEnd, int64_t(i) * aCharsRight.size(), total);
      fSolved.clear();
      return 0;
    }
    row.clear();
    for (int32_t right : aCharsRight) row.emplace_back(aCharsLeft[i], right);
    // One row at a time keeps the wait short between two checks for a stop request.
    SolveAhead(row);
    for (int j = 0; j < aCharsRight.size(); ++j) {
      ProgressFor(aCharsLeft[i], aProgressStart, aProgressEnd, int64_t(i) * aCharsRight.size() + j, total);
      if (DoCheckTerminated()) {
        fSolved.clear();
        return 0;
      }
      // Moves the value solved ahead into the pair cache, where it outlives the clearing of
      // fSolved.
      const TKernPair* pair = KernValueOfChars(aCharsLeft[i], aCharsRight[j]);
      if (pair && pair->Found) sum += pair->Value, ++count;
    }
  }
  fSolved.clear();
  // Pair values of 40 and 60 sum to 100 over two pairs, and 100 / 4 gives 25 per side.
  return count > 0 ? int32_t(sum / (2 * count)) : 0;
}

// Averages the values again without those two or more standard deviations away. Nine values of 10
// and one of 110 have mean 20 and deviation 30; 110 lies 90 away, beyond 60, and drops out,
// leaving 10. The list must not be empty because the count is a divisor; CalcSide passes on only
// filled lists.
int32_t TOpticalMetrics::TrimmedMeanInt(const std::vector<int32_t>& aValues) {
  const int64_t count = int64_t(aValues.size());
  int64_t sum = 0;
  for (int32_t v : aValues) sum += v;
  int64_t mean = sum / count;
  if (count > 1) {
    // 64 bits: a hundred deviations of 5000 already pass 2^31.
    int64_t squares = 0;
    for (int32_t v : aValues) squares += (v - mean) * (v - mean);
    const double sd = std::sqrt(double(squares) / double(count));
    int64_t kept = 0, keptSum = 0;
    for (int32_t v : aValues)
      if (std::abs(double(mean - v)) < 2 * sd) keptSum += v, ++kept;
    // With equal values the deviation is 0 and the strict comparison keeps none, so the plain mean
    // stands.
    if (kept > 0) mean = keptSum / kept;
  }
  return int32_t(mean);
}

// Same trimming as TrimmedMeanInt, but the mean keeps its fraction and the caller rounds. For 1
// and 2 this gives 1.5, which rounds to 2, where the integer version cuts to 1. An empty list
// would give NaN.
double TOpticalMetrics::TrimmedMeanDouble(const std::vector<int32_t>& aValues) {
  const double count = double(aValues.size());
  double sum = 0;
  for (int32_t v : aValues) sum += v;
  double mean = sum / count;
  if (aValues.size() > 1) {
    double squares = 0;
    for (int32_t v : aValues) squares += (v - mean) * (v - mean);
    const double sd = std::sqrt(squares / count);
    // Every pair weighs 1.
    double weights = 0, weighted = 0;
    for (int32_t v : aValues)
      if (std::abs(mean - v) < 2 * sd) weighted += v, weights += 1;
    if (weights > 0) mean = weighted / weights;
  }
  return mean;
}

// Shared loop of the four bearing passes. For each outer character it collects the values against
// all inner ones and hands them to aStore in one call; aLeftIsOuter says on which side of the pair
// the outer one stands. After a stop, characters already stored keep their new values and the
// current one is not stored.
void TOpticalMetrics::CalcSide(
    const TCharList& aOuter, const TCharList& aInner, bool aLeftIsOuter, double aStart, double aEnd,
    const std::function<void(int32_t aCodePoint, const std::vector<int32_t>& aValues)>& aStore) {
  const int64_t total = int64_t(aOuter.size()) * aInner.size();
  std::vector<int32_t> values;
  std::vector<std::pair<int32_t, int32_t>> row;
  for (int i = 0; i < aOuter.size(); ++i) {
    values.clear();
    // Asked before SolveAhead, so a stop request does not wait for another whole row to be
    // computed.
    if (DoCheckTerminated()) {
      ProgressFor(aOuter[i], aStart, aEnd, int64_t(i) * aInner.size(), total);
      fSolved.clear();
      return;
    }
    row.clear();
    for (int32_t inner : aInner) row.push_back(aLeftIsOuter ? std::make_pair(aOuter[i], inner) : std::make_pair(inner, aOuter[i]));
    SolveAhead(row);
    for (int j = 0; j < aInner.size(); ++j) {
      ProgressFor(aOuter[i], aStart, aEnd, int64_t(i) * aInner.size() + j, total);
      if (DoCheckTerminated()) {
        fSolved.clear();
        return;
      }
      const TKernPair* pair = aLeftIsOuter ? KernValueOfChars(aOuter[i], aInner[j])
                                           : KernValueOfChars(aInner[j], aOuter[i]);
      if (pair && pair->Found) values.push_back(pair->Value);
    }
    // A character without any measured pair is not stored, so its bearing is not overwritten. This
    // check also gives the trimmed means their non-empty list.
    if (!values.empty()) aStore(aOuter[i], values);
  }
  // The solved row is needed only during the pass; the results live on as cached pairs.
  fSolved.clear();
}

void TOpticalMetrics::CalcLSB(TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsLeft,
                              const TCharList& aCharsRight, int32_t aAvgRSB, double aProgressStart,
                              double aProgressEnd) {
  // The right-hand characters are outer because the left bearing belongs to the right glyph of a
  // pair.
  CalcSide(aCharsRight, aCharsLeft, false, aProgressStart, aProgressEnd,
           [&](int32_t aCode, const std::vector<int32_t>& aValues) {
             // The mean covers both facing sides, so the left neighbours' average share is taken
             // off: a mean of 70 with aAvgRSB 30 leaves 40.
             aCharMetricsList.SetLSB(aCode, TrimmedMeanInt(aValues) - aAvgRSB);
           });
}

void TOpticalMetrics::CalcRSB(TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsLeft,
                              const TCharList& aCharsRight, int32_t aAvgLSB, double aProgressStart,
                              double aProgressEnd) {
  // Mirror of CalcLSB: the left-hand characters are outer and receive their right bearing.
  CalcSide(aCharsLeft, aCharsRight, true, aProgressStart, aProgressEnd,
           [&](int32_t aCode, const std::vector<int32_t>& aValues) {
             aCharMetricsList.SetRSB(aCode, TrimmedMeanInt(aValues) - aAvgLSB);
           });
}

void TOpticalMetrics::CalcFreqLSB(TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsLeft,
                                  const TCharList& aCharsRight, int32_t aAvgRSB, double aProgressStart,
                                  double aProgressEnd) {
  CalcSide(aCharsRight, aCharsLeft, false, aProgressStart, aProgressEnd,
           [&](int32_t aCode, const std::vector<int32_t>& aValues) {
             // Rounded once, after the trimming, while CalcLSB works with whole-number means
             // throughout.
             aCharMetricsList.SetLSB(aCode, Round(TrimmedMeanDouble(aValues)) - aAvgRSB);
           });
}

void TOpticalMetrics::CalcFreqRSB(TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsLeft,
                                  const TCharList& aCharsRight, int32_t aAvgLSB, double aProgressStart,
                                  double aProgressEnd) {
  CalcSide(aCharsLeft, aCharsRight, true, aProgressStart, aProgressEnd,
           [&](int32_t aCode, const std::vector<int32_t>& aValues) {
             aCharMetricsList.SetRSB(aCode, Round(TrimmedMeanDouble(aValues)) - aAvgLSB);
           });
}

// Gives the digits 0 to 9 one common advance width by changing only their bearings. It reads the
// lsb and rsb already in the list, so those must be set beforehand.
void TOpticalMetrics::CalculateTabularFigures(TCharMetricsObjectList& aCharMetricsList) {
  struct TDigit {
    TCharMetrics* Entry;
    int32_t Ink;
  };
  std::vector<TDigit> digits;
  for (int i = 0; i < aCharMetricsList.Count(); ++i) {
    TCharMetrics* entry = aCharMetricsList.Items(i);
    if (entry->CodePoint < 48 || entry->CodePoint > 57) continue;
    const int32_t index = fFontContainer.GlyphIndexByCodepoint(entry->CodePoint);
    if (index < 0 || index >= fFontContainer.Count()) continue;
    TGlyphLayerMaster* layer = fFontContainer.Items(index)->Layers().FindByLayer(fLayer);
    if (!layer) continue;
    const TDoubleRect box = layer->Outline().BoundingBoxInk();
    // Ink is rounded here once and reused, so the sums below stay whole numbers and add up
    // exactly.
    digits.push_back({entry, Round(box.Right - box.Left)});
  }
  // No digit with a glyph and a layer means nothing to even out, and the average below needs a
  // divisor.
  if (digits.empty()) return;
  int64_t sum = 0;
  int32_t widest = INT32_MIN;
  for (const TDigit& d : digits) {
    const int32_t e = d.Ink + d.Entry->lsb + d.Entry->rsb;
    sum += e;
    widest = std::max(widest, e);
  }
  int32_t advance = int32_t(sum / int64_t(digits.size()));
  // The average width is used unless it is at or below 90 percent of the widest digit. Widths 500
  // and 600 give 550, above 540; widths 300, 300 and 600 average 400 and are raised to 540.
  if (!(advance > 0.9 * widest)) advance = Round(0.9 * widest);
  for (const TDigit& d : digits) {
    const int32_t extra = advance - d.Ink - d.Entry->lsb - d.Entry->rsb;
    // Half of the difference goes to the left; a negative difference narrows both sides.
    d.Entry->lsb += extra / 2;
    // The right side takes what remains after the new left bearing, so an odd difference loses no
    // unit. With advance 551, ink 400 and bearings of 50, the difference is 51: the left becomes
    // 75, the right 76.
    d.Entry->rsb = advance - d.Ink - d.Entry->lsb;
  }
}

}  // namespace qm
