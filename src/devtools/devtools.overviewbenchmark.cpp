/*
 * Renders the same glyph cells with three supersampling methods, V0 to V2, and writes how far the
 * pixels differ and how long each method takes. Execute drives the run: cells are sampled first,
 * then the environment, quality, timing and scroll parts append to shared summary and verdict
 * lists. All pictures come from RenderCellAs, which changes the supersample method and factor that
 * the live overview also uses, so Execute saves the state and puts it back on success, abort and
 * failure alike. The free functions hold the arithmetic for histograms, percentiles, sampling and
 * pixel comparison.
 */
#include "devtools/devtools.overviewbenchmark.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/applicationsettings.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "outline/drawitdirect.h"
#include "overview/categories/categories.resultset.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "overview/glyphlistview/glyphlistview.painter.h"
#include "variations/variations.layers.h"

namespace qm::devtools {

namespace {

QString Ms(double aValue) { return FormatInvariant("%.3f", {aValue}); }
QString Mean4(double aValue) { return FormatInvariant("%.4f", {aValue}); }
// A zero or negative divisor gives 0.00, so a method without samples cannot cause a division by
// zero in the summary.
QString Ratio(double a, double b) { return FormatInvariant("%.2f", {b > 0 ? a / b : 0.0}); }
QString TrueFalse(bool aValue) { return aValue ? QStringLiteral("True") : QStringLiteral("False"); }

// Parallel to kStyles: one index picks both the name used in reports and file names and the style
// to draw. Index 0 must stay the normal style, because the code tests aStyle == 0 to choose the
// larger sample, the noise check and the reference.
const char* const kStyleNames[] = {"normal", "selected", "hideselected"};
constexpr TThemeItemStyle kStyles[] = {TThemeItemStyle::lviNormal, TThemeItemStyle::lviSelected,
                                       TThemeItemStyle::lviHideSelected};

const char* GlyphDrawModeText(TGlyphDrawMode aMode) {
  switch (aMode) {
    case TGlyphDrawMode::gdmMonochrome: return "gdmMonochrome";
    case TGlyphDrawMode::gdmColorCOLR: return "gdmColorCOLR";
    case TGlyphDrawMode::gdmColorIfAvailable: return "gdmColorIfAvailable";
    case TGlyphDrawMode::gdmColorDev: return "gdmColorDev";
    case TGlyphDrawMode::gdmColorSVG: return "gdmColorSVG";
    case TGlyphDrawMode::gdmColorSBIX: return "gdmColorSBIX";
  }
  return "";
}

}  // namespace

QString SupersampleMethodName(int aMethod) { return QStringLiteral("V%1").arg(aMethod); }

QString SupersampleMethodCaption(int aMethod) {
  switch (aMethod) {
    case 0: return QStringLiteral("Supersample: Off (V0)");
    case 1: return QStringLiteral("Supersample: GR32 (V1)");
    default: return QStringLiteral("Supersample: Box (V2, default)");
  }
}

// Mean of the bucket numbers weighted by their counts. Three samples of 0 and one of 4 give 4 / 4
// = 1. An empty histogram gives 0.
double HistogramMean(const THistogram& aHistogram) {
  double sum = 0, count = 0;
  for (size_t i = 0; i < aHistogram.size(); ++i) {
    sum += double(i) * double(aHistogram[i]);
    count += double(aHistogram[i]);
  }
  return count > 0 ? sum / count : 0;
}

// Returns the first bucket at which the running count reaches ceil(p * total). With 10 samples and
// p = 0.5 the goal is 5, so the bucket holding the fifth smallest sample is returned. An empty
// histogram falls through to 255, while HistogramMean gives 0 for it.
int HistogramPercentile(const THistogram& aHistogram, double aP) {
  int64_t total = 0;
  for (int64_t c : aHistogram) total += c;
  const int64_t goal = int64_t(std::ceil(aP * double(total)));
  int64_t running = 0;
  for (size_t i = 0; i < aHistogram.size(); ++i) {
    running += aHistogram[i];
    // The test for running > 0 matters when the goal is 0: without it bucket 0 would be returned
    // even if it were empty.
    if (running >= goal && running > 0) return int(i);
  }
  return 255;
}

// Takes the list by value because it sorts it; the caller's order stays as it was. Five samples at
// p = 0.5 give ceil(2.5) - 1 = 2, the middle one. With an even count the lower of the two middle
// values is returned, not their average.
double ListPercentile(std::vector<double> aValues, double aP) {
  if (aValues.empty()) return 0;
  std::sort(aValues.begin(), aValues.end());
  const long at = std::clamp(long(std::ceil(aP * double(aValues.size()))) - 1, 0L, long(aValues.size()) - 1);
  return aValues[size_t(at)];
}

// Resets every field of aDiff except Index, but adds to aHistogram without clearing it, so one
// histogram can collect a whole style. The loops run over the size of aA, so the caller has to
// make sure that both sizes match.
void CompareBitmaps(const QImage& aA, const QImage& aB, bool aWithAlpha, THistogram& aHistogram, TCellDiff& aDiff) {
  aDiff.MaxDiff = aDiff.PixelsOver1 = aDiff.PixelsOver8 = aDiff.AlphaDiffs = 0;
  aDiff.Sum = aDiff.Samples = 0;
  const int channels = aWithAlpha ? 4 : 3;
  for (int y = 0; y < aA.height(); ++y) {
    const uchar* a = aA.constScanLine(y);
    const uchar* b = aB.constScanLine(y);
    for (int x = 0; x < aA.width(); ++x) {
      int largest = 0;
      for (int c = 0; c < channels; ++c) {
        const int d = std::abs(int(a[4 * x + c]) - int(b[4 * x + c]));
        ++aHistogram[size_t(d)];
        aDiff.Sum += d;
        largest = std::max(largest, d);
      }
      aDiff.Samples += channels;
      if (aWithAlpha && a[4 * x + 3] != b[4 * x + 3]) ++aDiff.AlphaDiffs;
      aDiff.MaxDiff = std::max(aDiff.MaxDiff, largest);
      // The pixel counters look at the worst channel of a pixel, so a pixel counts once however
      // many of its channels differ. Samples and the histogram count each channel instead.
      if (largest > 1) ++aDiff.PixelsOver1;
      if (largest > 8) ++aDiff.PixelsOver8;
    }
  }
}

// Shows the colour differences magnified 16 times: a difference of 3 becomes 48, and 16 or more
// saturates at 255. Alpha is set to opaque, so a difference in alpha alone stays black here.
QImage DiffImage(const QImage& aA, const QImage& aB) {
  QImage diff(aA.size(), QImage::Format_ARGB32);
  for (int y = 0; y < aA.height(); ++y) {
    const uchar* a = aA.constScanLine(y);
    const uchar* b = aB.constScanLine(y);
    uchar* d = diff.scanLine(y);
    for (int x = 0; x < aA.width(); ++x) {
      for (int c = 0; c < 3; ++c) d[4 * x + c] = uchar(std::min(255, std::abs(int(a[4 * x + c]) - int(b[4 * x + c])) * 16));
      d[4 * x + 3] = 255;
    }
  }
  return diff;
}

// Picks index i * size / count. For 300 out of 1000 the indexes begin 0, 3, 6, 10 and end at 996,
// so the first element is taken but the last need not be. The product is formed in 64 bits so that
// it cannot overflow an int.
std::vector<int> SampleEvenly(const std::vector<int>& aSource, int aCount) {
  if (aCount >= int(aSource.size())) return aSource;
  std::vector<int> result;
  for (int i = 0; i < aCount; ++i) result.push_back(aSource[size_t(int64_t(i) * int64_t(aSource.size()) / aCount)]);
  return result;
}

// The factor is limited to 8 and to what keeps the enlarged side within 4096. A side of 100 gives
// 8, a side of 1000 gives 4. If the factor under test is already as large, the reference would be
// no finer than the picture it judges, so 0 turns it off.
int ReferenceFactorFor(int aLargerIconSide, int aFactor) {
  const int c = std::min(4096 / std::max(aLargerIconSide, 1), 8);
  return aFactor >= c ? 0 : c;
}

// The factor is read once here. Later calls change the live value, so fFactor is both the factor
// to measure with and the one to restore.
TOverviewBenchmark::TOverviewBenchmark(TGlyphListView& aListView, const QString& aFolder,
                                       TOverviewEnvironment aEnvironment)
    : fListView(aListView), fFolder(aFolder), fEnvironment(std::move(aEnvironment)), fFactor(SuperSampleFactor()) {}

// Leaves the method and the factor set after the call. Code that depends on either must set it
// again, and Execute restores both at the end.
QImage TOverviewBenchmark::RenderCellAs(int aItem, TThemeItemStyle aStyle, int aMethod, int aFactor) {
  SetSuperSampleMethod(aMethod);
  SetSuperSampleFactor(aFactor);
  const QImage& image = fListView.Painter().RenderCell(fListView.Item(aItem), aStyle,
                                                       QSize(fListView.CellWidth(), fListView.CellHeight()));
  // CompareBitmaps and DiffImage read four bytes per pixel, so the picture has to be in a 32-bit
  // format whatever the painter returned.
  return image.convertToFormat(QImage::Format_ARGB32);
}

// Yields two CSV fields at once, glyph index and glyph name, which is why the row formats have one
// placeholder fewer than their headers have columns. A cell without a row or glyph gives -1 and an
// empty name.
QString TOverviewBenchmark::CellId(int aItem) const {
  const TRow* row = fListView.Item(aItem);
  const TGlyphContainer* glyph = row && row->RowData() ? row->RowData()->GlyphContainer() : nullptr;
  return FormatInvariant("%d,%s", {glyph ? glyph->GlyphIndex() : -1, glyph ? glyph->GlyphName() : QString()});
}

void TOverviewBenchmark::CollectItems() {
  fItems.clear();
  for (int i = 0; i < fListView.ItemCount(); ++i) fItems.push_back(i);
  // The samples for the selected styles are drawn from the quality sample, so each of those cells
  // has also been chosen for the normal style.
  fQualityItems = SampleEvenly(fItems, 300);
  fStyleItems = SampleEvenly(fQualityItems, 100);
  fTimingItems = SampleEvenly(fItems, 200);
  if (fItems.empty()) {
    fReferenceFactor = 0;
    return;
  }
  // The reference factor rests on the first cell's picture alone, and the rendering has to come
  // before anything that reads fReferenceFactor. With no cells there is nothing to measure, hence
  // the early return above with factor 0.
  const QImage first = RenderCellAs(fItems.front(), TThemeItemStyle::lviNormal, SuperSampleMethod(), fFactor);
  fReferenceFactor = ReferenceFactorFor(std::max(first.width(), first.height()), fFactor);
}

// Must follow CollectItems, since it reports the sample sizes and the reference factor. The same
// lines go to env.txt and to the head of the summary.
void TOverviewBenchmark::WriteEnvironment() {
  QStringList env;
  TFontContainer* font = fListView.FontContainer();
  const int ppi = fListView.CurrentPPI();
  env << QStringLiteral("Quillmark ") + fEnvironment.ProgramFileVersion + QStringLiteral(" Release")
      << QStringLiteral("Windows: ") + QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() +
             QLatin1Char(' ') + QSysInfo::kernelVersion() + QLatin1Char(')')
      << FormatInvariant("CPU: %s (%d logical processors)", {fEnvironment.ProcessorName, QThread::idealThreadCount()});
  // The ppi is the logical density times the device pixel ratio, for example 96 * 1.5 = 144.
  // Without a screen the line is left out.
  if (const QScreen* screen = fListView.screen())
    env << FormatInvariant("Monitor: %d x %d, %d ppi", {screen->size().width(), screen->size().height(),
                                            int(std::nearbyint(screen->logicalDotsPerInch() * screen->devicePixelRatio()))});
  env << FormatInvariant("Overview PPI: %d (supersample gate %s)",
             {ppi, ppi >= 144 ? QStringLiteral("inactive: V0 = V1 = V2") : QStringLiteral("active")})
      << FormatInvariant("Overview client: %d x %d", {fListView.viewport()->width(), fListView.viewport()->height()});
  if (!fItems.empty()) {
    const QImage first = RenderCellAs(fItems.front(), TThemeItemStyle::lviNormal, SuperSampleMethod(), fFactor);
    env << FormatInvariant("Cell icon rect: %d x %d", {first.width(), first.height()});
  }
  env << QStringLiteral("Grid zoom: ") + FormatFloatPattern(fListView.GridZoomFactor(), QStringLiteral("0.###"), InvariantFormatSettings()) +
             QStringLiteral(", font zoom: ") + QString::number(fListView.FontZoomFactor())
      << QStringLiteral("Theme: ") + QApplication::style()->name()
      << QStringLiteral("Glyph draw mode: ") + QString::fromLatin1(GlyphDrawModeText(fListView.GlyphDrawMode()))
      << QStringLiteral("Filled outlines: ") + TrueFalse(fListView.FilledOutlines()) +
             QStringLiteral(", GlyphFillApplyAll: ") + TrueFalse(AppSettings().GlyphFillApplyAll) +
             QStringLiteral(", ForceLightGlyphBackground: ") + TrueFalse(AppSettings().ForceLightGlyphBackground)
      << FormatInvariant("Font: %s, %d glyphs, %d cells in the overview",
             {font ? font->GetDisplayName() : QString(), font ? font->Count() : 0, int(fItems.size())});
  if (TBaseLayer* layer = fListView.LayerInstance().Layer(); layer && !layer->GetName().isEmpty())
    env << QStringLiteral("Layer: ") + layer->GetName();
  env << FormatInvariant("Cells measured (sampled evenly): quality %d normal + %d per selected style, timing %d, scroll positions %d",
             {int(fQualityItems.size()), int(fStyleItems.size()), int(fTimingItems.size()), 20})
      << FormatInvariant("Supersample factor: %d, reference factor: %d (0 = no reference)", {fFactor, fReferenceFactor})
      << QStringLiteral("Live method at start: ") + SupersampleMethodName(SuperSampleMethod());
  SaveAnsi(QDir(fFolder).filePath(QStringLiteral("env.txt")), env);
  fSummary << env << QString();
}

// Compares V1 with V2 for all sampled cells of one style, appends a CSV row per compared cell and
// returns how many there were. The reference is used for the normal style only; other styles leave
// the three mean columns empty.
int TOverviewBenchmark::RunQualityStyle(int aStyle, QStringList& aCsv, bool& aIdentical) {
  const std::vector<int>& cells = aStyle == 0 ? fQualityItems : fStyleItems;
  const bool reference = aStyle == 0 && fReferenceFactor >= 1;
  const TThemeItemStyle style = kStyles[aStyle];
  const QString name = QString::fromLatin1(kStyleNames[aStyle]);
  THistogram v12{}, refs[3]{};
  int compared = 0, identical = 0, over2 = 0, alphaDiffs = 0, largest = 0, noise = 0;
  int64_t pixels = 0, over1 = 0;
  std::vector<TCellDiff> records;
  for (size_t k = 0; k < cells.size(); ++k) {
    Check();
    const int cell = cells[k];
    QImage images[3];
    for (int m = 0; m < 3; ++m) images[m] = RenderCellAs(cell, style, m, fFactor);
    // Pictures of different sizes cannot be compared pixel by pixel. Such a cell is left out of
    // the counts, the CSV file and the montage.
    if (images[1].size() != images[2].size()) continue;
    TCellDiff diff;
    CompareBitmaps(images[1], images[2], true, v12, diff);
    // Stores the position in the sampled list, not the item number. WriteMontage looks it up in
    // the same list, so both must choose that list by the same rule.
    diff.Index = int(k);
    records.push_back(diff);
    ++compared;
    pixels += int64_t(images[2].width()) * images[2].height();
    over1 += diff.PixelsOver1;
    alphaDiffs += diff.AlphaDiffs;
    largest = std::max(largest, diff.MaxDiff);
    if (diff.MaxDiff == 0) ++identical;
    if (diff.MaxDiff > 2) ++over2;
    if (aStyle == 0) {
      // Draws V1 a second time under the same settings. A difference here would mean that
      // rendering itself varies, and the V1-V2 figures could not be put down to the method alone.
      const QImage again = RenderCellAs(cell, style, 1, fFactor);
      if (again.size() == images[1].size()) {
        // A histogram of its own keeps the repeat out of v12, which must hold V1-V2 differences
        // only.
        THistogram scratch{};
        TCellDiff twice;
        CompareBitmaps(images[1], again, true, scratch, twice);
        if (twice.MaxDiff > 0) ++noise;
      }
    }
    QString means[3];
    if (reference) {
      // The reference is the box method at the higher factor. It is compared without alpha, so the
      // means cover three channels per pixel.
      const QImage ref = RenderCellAs(cell, style, 2, fReferenceFactor);
      for (int m = 0; m < 3; ++m) {
        if (images[m].size() != ref.size()) continue;
        TCellDiff d;
        CompareBitmaps(images[m], ref, false, refs[m], d);
        means[m] = Mean4(d.Samples > 0 ? double(d.Sum) / double(d.Samples) : 0.0);
      }
    }
    aCsv << FormatInvariant("%s,%s,%d,%d,%d,%d,%d,%d,%s,%s,%s",
                {name, CellId(cell), images[2].width(), images[2].height(), diff.MaxDiff, diff.PixelsOver1,
                 diff.PixelsOver8, diff.AlphaDiffs, means[0], means[1], means[2]});
  }
  const double fraction = pixels > 0 ? double(over1) / double(pixels) : 0.0;
  fSummary << FormatInvariant("[%s] cells %d, identical %d, max |V1-V2| %d, pixels with |d| > 1: %s%%, cells with max > 2: %d, "
                  "alpha differences: %d",
                  {name, compared, identical, largest, Mean4(fraction * 100), over2, alphaDiffs})
           << FormatInvariant("[%s] channel difference V1-V2: mean %s, p99 %d, p99.9 %d",
                  {name, Mean4(HistogramMean(v12)), HistogramPercentile(v12, 0.99), HistogramPercentile(v12, 0.999)});
  // The flag is only ever cleared, so one style that misses the limits decides for all three. A
  // fraction of 0.001 means that 50 of 50000 pixels may differ by more than 1, but 51 may not.
  if (over2 > 0 || fraction > 0.001 || alphaDiffs > 0) aIdentical = false;
  if (aStyle == 0) fSummary << FormatInvariant("[%s] noise floor: V1 rendered twice differs in %d cells (must be 0)", {name, noise});
  if (reference && compared > 0) {
    QString line = FormatInvariant("[%s] error vs reference (%dx box), mean / p99:", {name, fReferenceFactor});
    for (int m = 0; m < 3; ++m)
      line += FormatInvariant(" %s %s / %d", {SupersampleMethodName(m), Mean4(HistogramMean(refs[m])), HistogramPercentile(refs[m], 0.99)});
    fSummary << line;
    // Both the mean and the 99th percentile must be no worse; V2 being better in one of them is
    // not enough. Equal values count in favour of V2.
    const bool closer = HistogramMean(refs[2]) <= HistogramMean(refs[1]) &&
                        HistogramPercentile(refs[2], 0.99) <= HistogramPercentile(refs[1], 0.99);
    fVerdict << (closer ? QStringLiteral("Quality: V2 at least as close to the reference as V1.")
                        : QStringLiteral("Quality: V2 further from the reference than V1."));
  }
  // Puts the worst cells first, by largest difference and then by the number of differing pixels.
  // WriteMontage relies on this order.
  std::stable_sort(records.begin(), records.end(), [](const TCellDiff& a, const TCellDiff& b) {
    return a.MaxDiff != b.MaxDiff ? a.MaxDiff > b.MaxDiff : a.PixelsOver1 > b.PixelsOver1;
  });
  WriteMontage(aStyle, records);
  return compared;
}

void TOverviewBenchmark::RunQuality() {
  fSummary << QStringLiteral("== Quality: V1 (GR32) vs V2 (box), all channels incl. alpha ==");
  bool identical = true;
  QStringList csv{QStringLiteral("style,glyph_index,glyph_name,width,height,max_v1_v2,pixels_over1,pixels_over8,"
                                 "alpha_diffs,mean_v0_ref,mean_v1_ref,mean_v2_ref")};
  int compared = 0;
  for (int style = 0; style < 3; ++style) compared += RunQualityStyle(style, csv, identical);
  SaveAnsi(QDir(fFolder).filePath(QStringLiteral("quality_cells.csv")), csv);
  // Has to be tested first: identical starts as true and stays so when nothing was compared, which
  // would otherwise read as a success.
  if (compared == 0)
    fVerdict << QStringLiteral("Quality: no cells compared.");
  else if (identical)
    fVerdict << QStringLiteral("Quality: V2 identical to V1 (every cell max <= 2, >= 99.9% of pixels within 1, alpha equal).");
  else
    fVerdict << QStringLiteral("Quality: V2 NOT identical to V1 - see summary.txt and the montages.");
  fSummary << QString();
}

// Expects the records sorted worst first. The pictures are rendered again here rather than kept
// from the comparison, so only the rows shown are held in memory together.
void TOverviewBenchmark::WriteMontage(int aStyle, std::vector<TCellDiff>& aRecords) {
  const std::vector<int>& cells = aStyle == 0 ? fQualityItems : fStyleItems;
  std::vector<TCellDiff> rows;
  for (const TCellDiff& r : aRecords) {
    // In the sorted list the first record without a difference means that the rest have none
    // either, so the loop can stop. If no cell differs, no montage file is written.
    if (r.MaxDiff <= 0 || rows.size() >= 24) break;
    rows.push_back(r);
  }
  if (rows.empty()) return;
  const bool reference = aStyle == 0 && fReferenceFactor >= 1;
  QStringList columns{QStringLiteral("V0 off"), QStringLiteral("V1 GR32"), QStringLiteral("V2 box"),
                      FormatInvariant("|V1-V2| x%d", {16})};
  if (reference) columns << FormatInvariant("reference %dx", {fReferenceFactor});
  std::vector<std::vector<QImage>> pictures;
  int w = 0, h = 0;
  for (const TCellDiff& r : rows) {
    const int cell = cells[size_t(r.Index)];
    std::vector<QImage> row;
    for (int m = 0; m < 3; ++m) row.push_back(RenderCellAs(cell, kStyles[aStyle], m, fFactor));
    row.push_back(DiffImage(row[1], row[2]));
    if (reference) row.push_back(RenderCellAs(cell, kStyles[aStyle], 2, fReferenceFactor));
    w = std::max(w, row[1].width());
    h = std::max(h, row[1].height());
    pictures.push_back(std::move(row));
  }
  // Height of a row: the picture enlarged 4 times plus a gap of 4. A cell height of 200 gives 804,
  // and 15978 / 804 leaves room for 19 rows. At least one row is kept even if it is taller than
  // the limit.
  const int c = h * 4 + 4;
  const size_t rowCount = std::min(pictures.size(), size_t(std::max(1, 15978 / c)));
  const int f = w * 4 + 4;
  QImage montage(int(columns.size()) * f + 244, int(rowCount) * c + 26, QImage::Format_RGB888);
  montage.fill(QColor(128, 128, 128));
  QPainter painter(&montage);
  painter.setPen(Qt::white);
  for (int j = 0; j < columns.size(); ++j) painter.drawText(244 + j * f, 4 + painter.fontMetrics().ascent(), columns[j]);
  for (size_t r = 0; r < rowCount; ++r) {
    const int top = int(r) * c;
    painter.drawText(4, top + 22 + painter.fontMetrics().ascent(), CellId(cells[size_t(rows[r].Index)]));
    painter.drawText(4, top + 38 + painter.fontMetrics().ascent(),
                     FormatInvariant("max %d, %d px > 1", {rows[r].MaxDiff, rows[r].PixelsOver1}));
    for (size_t j = 0; j < pictures[r].size(); ++j) {
      const QImage& image = pictures[r][j];
      // The fast transformation repeats pixels instead of blending them, so the enlarged picture
      // shows the exact values being compared.
      painter.drawImage(QRect(244 + int(j) * f, top + 22, image.width() * 4, image.height() * 4),
                        image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
  }
  // Painting has to end before the image is saved.
  painter.end();
  montage.save(QDir(fFolder).filePath(FormatInvariant("montage_%s.png", {QString::fromLatin1(kStyleNames[aStyle])})), "PNG");
}

// Measures single cells in the normal style. The time includes setting the method and converting
// the picture, since all of RenderCellAs is inside the timer; that share is common to the three
// methods.
void TOverviewBenchmark::RunTiming() {
  fSummary << FormatInvariant("== Render time per cell (ms; median of %d renders per cell, after one warm-up) ==", {5});
  SetSuperSampleFactor(fFactor);
  QStringList csv{QStringLiteral("method,glyph_index,glyph_name,median_ms")};
  std::vector<double> medians[3];
  for (int cell : fTimingItems) {
    Check();
    std::vector<double> samples[3];
    // One untimed drawing per method, so that work done only on a first drawing does not fall into
    // the samples.
    for (int m = 0; m < 3; ++m) RenderCellAs(cell, TThemeItemStyle::lviNormal, m, fFactor);
    // The methods take turns within each round instead of running five times in a row, so a slow
    // spell of the machine is spread over all three.
    for (int round = 0; round < 5; ++round)
      for (int m = 0; m < 3; ++m) {
        QElapsedTimer timer;
        timer.start();
        RenderCellAs(cell, TThemeItemStyle::lviNormal, m, fFactor);
        samples[m].push_back(double(timer.nsecsElapsed()) / 1e6);
      }
    for (int m = 0; m < 3; ++m) {
      const double median = ListPercentile(samples[m], 0.5);
      medians[m].push_back(median);
      csv << FormatInvariant("%s,%s,%s", {SupersampleMethodName(m), CellId(cell), Ms(median)});
    }
  }
  SaveAnsi(QDir(fFolder).filePath(QStringLiteral("percell_timing.csv")), csv);
  double median[3];
  for (int m = 0; m < 3; ++m) {
    double total = 0;
    for (double v : medians[m]) total += v;
    // This is the median of the per-cell medians, so a few very slow cells do not move it; they
    // show in p95 and in the total.
    median[m] = ListPercentile(medians[m], 0.5);
    fSummary << FormatInvariant("%s: median %s, p95 %s, total %s",
                    {SupersampleMethodName(m), Ms(median[m]), Ms(ListPercentile(medians[m], 0.95)), Ms(total)});
  }
  fSummary << FormatInvariant("V1 / V2: %s x, V2 / V0: %s x", {Ratio(median[1], median[2]), Ratio(median[2], median[0])})
           << QString();
}

void TOverviewBenchmark::RunScroll() {
  fSummary << FormatInvariant("== Scroll: one mouse-wheel step + synchronous repaint of the overview (ms), %d positions ==", {20});
  if (fItems.empty()) {
    fVerdict << QStringLiteral("Scroll: no visible cells; no scroll result.");
    return;
  }
  std::vector<int> positions;
  const int64_t count = int64_t(fItems.size());
  // Item indexes run from 0 to 19 * 9 / 200 of the list, that is 85.5 %. With 1000 cells the last
  // is 855, which leaves cells below it for the wheel step to scroll to.
  for (int j = 0; j < 20; ++j) positions.push_back(fListView.ItemRect(fItems[size_t(j * count * 9 / 200)]).top());
  SetSuperSampleFactor(fFactor);
  // repaint() draws before it returns, whereas update() of a Qt widget would only queue the
  // drawing and the timer would miss it.
  auto update = [this] { fListView.viewport()->repaint(); };
  // An untimed pass for each method: a full paint and one wheel step.
  for (int m = 0; m < 3; ++m) {
    SetSuperSampleMethod(m);
    fListView.SetScrollOffset(positions[0]);
    update();
    fListView.SimulateMouseWheel(-120);
    update();
  }
  QStringList csv{QStringLiteral("method,position,frame_ms,cells_painted,offset_y")};
  std::vector<double> samples[3];
  for (int k = 0; k < 20; ++k)
    for (int l = 0; l < 3; ++l) {
      Check();
      // Rotates which method goes first: position 0 runs 0, 1, 2, position 1 runs 1, 2, 0 and
      // position 2 runs 2, 0, 1. No method always gains or loses by its place.
      const int m = (k % 3 + l) % 3;
      SetSuperSampleMethod(m);
      fListView.SetScrollOffset(positions[size_t(k)]);
      fListView.InvalidateCells();
      // Brings the view up to date at the start position before the timer starts, so that only the
      // wheel step and its repaint are measured.
      update();
      const int before = fListView.ScrollOffset();
      fListView.Painter().ResetCellsPainted();
      QElapsedTimer timer;
      timer.start();
      fListView.SimulateMouseWheel(-120);
      update();
      const double ms = double(timer.nsecsElapsed()) / 1e6;
      // At the end of the scroll range the step moves nothing. Such a sample would be misleadingly
      // short, so it is dropped, and the number of steps may stay below 20.
      if (fListView.ScrollOffset() == before) continue;
      samples[m].push_back(ms);
      csv << FormatInvariant("%s,%d,%s,%d,%d",
                 {SupersampleMethodName(m), k, Ms(ms), fListView.Painter().CellsPainted(), fListView.ScrollOffset()});
    }
  double median[3];
  bool moved = false;
  for (int m = 0; m < 3; ++m) {
    double total = 0;
    for (double v : samples[m]) total += v;
    median[m] = ListPercentile(samples[m], 0.5);
    moved = moved || !samples[m].empty();
    fSummary << FormatInvariant("%s: steps %d, median %s, p95 %s, total %s",
                    {SupersampleMethodName(m), int(samples[m].size()), Ms(median[m]), Ms(ListPercentile(samples[m], 0.95)),
                     Ms(total)});
  }
  SaveAnsi(QDir(fFolder).filePath(QStringLiteral("scroll_timing.csv")), csv);
  fSummary << FormatInvariant("V1 / V2: %s x, V2 / V0: %s x", {Ratio(median[1], median[2]), Ratio(median[2], median[0])})
           << QString();
  // Must come before the pass test: with no samples all medians are 0, and 0 <= 0 together with 0
  // >= 0 would report a pass.
  if (!moved) {
    fVerdict << QStringLiteral("Scroll: the overview did not scroll (everything fits in the window); no scroll result.");
    return;
  }
  fVerdict << FormatInvariant("Scroll: median frame V0 %s ms, V1 %s ms, V2 %s ms.", {Ms(median[0]), Ms(median[1]), Ms(median[2])});
  // With V0 at 4 ms, V2 at 5 ms and V1 at 16 ms both conditions hold, as 5 <= 6 and 16 >= 15. With
  // V1 at 14 ms the second one fails.
  if (median[2] <= 1.5 * median[0] && median[1] >= 3 * median[2])
    fVerdict << QStringLiteral("Scroll: PASS (V2 <= 1.5 x V0 and V1 >= 3 x V2).");
  else
    fVerdict << QStringLiteral("Scroll: FAIL against plan 5.4 (V2 <= 1.5 x V0 and V1 >= 3 x V2).");
}

// Saves the method and the scroll position before anything is drawn, as even CollectItems renders
// a cell. CheckAbort can end the run by throwing EDevToolAbort; the caller receives it after the
// clean-up.
void TOverviewBenchmark::Execute() {
  const int method = SuperSampleMethod();
  const int scroll = fListView.ScrollOffset();
  // Restores the view before saving, so a file that cannot be written does not leave the overview
  // in a test state. The verdict is added last because all parts contribute to it.
  auto finish = [&] {
    SetSuperSampleMethod(method);
    SetSuperSampleFactor(fFactor);
    fListView.SetScrollOffset(scroll);
    fListView.InvalidateCells();
    fSummary << QStringLiteral("== Verdict ==") << fVerdict;
    SaveAnsi(QDir(fFolder).filePath(QStringLiteral("summary.txt")), fSummary);
  };
  try {
    CollectItems();
    WriteEnvironment();
    if (fListView.CurrentPPI() >= 144)
      fVerdict << FormatInvariant("Overview PPI %d: supersample is not active, so V0, V1 and V2 are the same path (gate check).",
                      {fListView.CurrentPPI()});
    RunQuality();
    RunTiming();
    RunScroll();
  } catch (const EDevToolAbort&) {
    fSummary << QStringLiteral("ABORTED (Esc)");
    finish();
    throw;
  } catch (...) {
    // Any other failure also puts the overview back and keeps what was
    // measured; a second failure while saving must not hide the first.
    try {
      finish();
    } catch (...) {
    }
    throw;
  }
  // Stands outside the try block, so that a failure while saving does not run the clean-up twice.
  finish();
}

}  // namespace qm::devtools
