#pragma once
// The overview rendering benchmark: the three ways the overview can
// supersample a cell (none, an enlarged picture resampled down, a box
// filter) compared cell by cell and against a high-factor box reference,
// timed per cell and per mouse-wheel scroll step of the active overview;
// CSV tables, montages of the worst cells, the environment and a verdict.
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

#include "devtools/devtools.common.h"

namespace qm {

class TGlyphListView;
enum class TThemeItemStyle : uint8_t;

namespace devtools {

struct TCellDiff {
  int Index = 0;
  int MaxDiff = 0, PixelsOver1 = 0, PixelsOver8 = 0, AlphaDiffs = 0;
  int64_t Sum = 0, Samples = 0;
};

using THistogram = std::array<int64_t, 256>;
double HistogramMean(const THistogram& aHistogram);
int HistogramPercentile(const THistogram& aHistogram, double aP);
// The element at ceil(p count) - 1 of the sorted list; 0 for an empty one.
double ListPercentile(std::vector<double> aValues, double aP);
// Both images ARGB32 of one size; channels blue, green, red (and alpha).
void CompareBitmaps(const QImage& aA, const QImage& aB, bool aWithAlpha, THistogram& aHistogram, TCellDiff& aDiff);
QImage DiffImage(const QImage& aA, const QImage& aB);
// aCount elements taken evenly; all of them when there are no more.
std::vector<int> SampleEvenly(const std::vector<int>& aSource, int aCount);
// The box reference's factor for a first icon of that size; 0 for none.
int ReferenceFactorFor(int aLargerIconSide, int aFactor);

// Names and captions of the supersample methods 0, 1, 2.
QString SupersampleMethodName(int aMethod);
QString SupersampleMethodCaption(int aMethod);

struct TOverviewEnvironment {
  QString ProgramFileVersion;
  QString ProcessorName;
};

class TOverviewBenchmark {
 public:
  TOverviewBenchmark(TGlyphListView& aListView, const QString& aFolder, TOverviewEnvironment aEnvironment);

  void Execute();
  const QStringList& Summary() const { return fSummary; }
  const QStringList& Verdict() const { return fVerdict; }
  int ReferenceFactor() const { return fReferenceFactor; }
  int QualityCellCount() const { return int(fQualityItems.size()); }
  int StyleCellCount() const { return int(fStyleItems.size()); }

  TCheckAbort CheckAbort;

  // The cell's picture as the overview draws it with that method and factor.
  QImage RenderCellAs(int aItem, TThemeItemStyle aStyle, int aMethod, int aFactor);

 private:
  void CollectItems();
  void WriteEnvironment();
  void RunQuality();
  int RunQualityStyle(int aStyle, QStringList& aCsv, bool& aIdentical);
  void WriteMontage(int aStyle, std::vector<TCellDiff>& aRecords);
  void RunTiming();
  void RunScroll();
  QString CellId(int aItem) const;
  void Check() {
    if (CheckAbort) CheckAbort();
  }

  TGlyphListView& fListView;
  QString fFolder;
  TOverviewEnvironment fEnvironment;
  int fFactor;
  int fReferenceFactor = 0;
  std::vector<int> fItems, fQualityItems, fStyleItems, fTimingItems;
  QStringList fSummary;
  QStringList fVerdict;
};

}  // namespace devtools
}  // namespace qm
