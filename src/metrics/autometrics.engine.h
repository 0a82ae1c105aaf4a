#pragma once
// Optical spacing and kerning for one layer of the document: glyphs rendered
// once each into rasters, ordered pairs solved once each for the gap at
// which their facing profiles look as far apart as the target, and from the
// pair values left and right side bearings per character, tabular figures
// and whether two glyphs have similar sides. The engine only reads the
// document; one thread at a time uses it.
#include <QHash>
#include <QImage>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "metrics/autometrics.raster.h"

namespace qm {

class TBaseLayer;
class TCharMetricsObjectList;
class TFontContainer;
class TGlyphClass;
class TGlyphClassList;
class TGlyphContainer;

class TKernPair {
 public:
  bool Found = false;
  int32_t CodePointLeft = 0;  // as asked; no part of the look-ups
  int32_t CodePointRight = 0;
  int32_t GlyphIndexLeft = -1;  // the cache key
  int32_t GlyphIndexRight = -1;
  int32_t Value = 0;  // font units; 0 when not found
};

// Code points; duplicates allowed, order kept.
class TCharList : public QVector<int32_t> {
 public:
  void AddRange(int32_t aStart, int32_t aEnd);
  void NewRange(int32_t aStart, int32_t aEnd);
};

using TOpticalProgressEvent = std::function<void(void* aSender, const QString& aAction, double aProgress)>;
using TOpticalCheckTerminatedEvent = std::function<void(void* aSender, bool& aDoTerminate)>;

class TOpticalMetrics {
 public:
  // aLayer: the master or location whose outlines and metrics are used; the
  // document and the layer must outlive the engine.
  TOpticalMetrics(TFontContainer& aFontContainer, const TBaseLayer* aLayer);
  ~TOpticalMetrics();
  TOpticalMetrics(const TOpticalMetrics&) = delete;
  TOpticalMetrics& operator=(const TOpticalMetrics&) = delete;

  TFontContainer& FontContainer() const { return fFontContainer; }
  const TBaseLayer* Layer() const { return fLayer; }

  // ---- settings. The four below empty the pair cache when they change.
  double UpemPerc() const { return fUpemPerc; }
  void SetUpemPerc(double aValue);  // kept within 0.05 .. 0.5
  double MarginPerc() const { return fMarginPerc; }
  void SetMarginPerc(double aValue);  // at least 0.03
  double FaultFactor1() const { return fFaultFactor1; }
  void SetFaultFactor1(double aValue);  // the target distance in raster pixels
  double FaultFactor2() const { return fFaultFactor2; }
  void SetFaultFactor2(double aValue);
  int32_t RasterHeight() const { return fBitmapHeight; }
  // Always 400 pixels, the em 200 of them; empties nothing.
  void SetRasterHeight(int32_t aValue);
  double ScaleFactor() const { return fScaleFactor; }
  // 0 spaced and made tabular, 1 spaced, 2 left alone.
  int32_t Figures = 0;
  bool UseBaseGlyphMetrics = false;
  bool ExcludeLowerUpper = false;
  int32_t TrimValue = 0;
  bool ExcludeLowerLower = false;
  TOpticalProgressEvent ProgressEvent;
  TOpticalCheckTerminatedEvent CheckTerminatedEvent;

  void Clear();
  void BuildChar(int32_t aGlyphIndex);
  TCharacterRaster* FindCharacterRaster(int32_t aGlyphIndex) const;
  TKernPair* FindKernPair(int32_t aGlyphIndexLeft, int32_t aGlyphIndexRight) const;
  int KernPairCount() const { return int(fKerningPairs.size()); }
  int RasterCount() const { return int(fRasters.size()); }

  // Never null; the pair lives until the pair cache is emptied.
  TKernPair* KernValueOfGlyphIndexes(int32_t aGlyphIndex1, int32_t aGlyphIndex2, int32_t aUnicodeValue1,
                                     int32_t aUnicodeValue2);
  // Null when either code point has no glyph.
  TKernPair* KernValueOfChars(int32_t aUnicodeValue1, int32_t aUnicodeValue2);

  bool IsSimilarGlyphLeft(TGlyphContainer& aGlyph1, TGlyphContainer& aGlyph2, const TCharList& aChars,
                          bool aRequireSameBearings);
  bool IsSimilarGlyphRight(TGlyphContainer& aGlyph1, TGlyphContainer& aGlyph2, const TCharList& aChars,
                           bool aRequireSameBearings);
  TGlyphClass* FindMatchingGlyphClassLeft(const TGlyphClassList& aGlyphClasses, TGlyphContainer& aGlyph,
                                          const TCharList& aChars, bool aRequireSameBearings);
  TGlyphClass* FindMatchingGlyphClassRight(const TGlyphClassList& aGlyphClasses, TGlyphContainer& aGlyph,
                                           const TCharList& aChars, bool aRequireSameBearings);

  int32_t CalcAvgLSB(const TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsRight) const;
  int32_t CalcAvgRSB(const TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsLeft) const;
  int32_t CalcAvgWidth(const TCharList& aChars);
  // Half the mean gap of the pairs found; 0 when none or cancelled.
  int32_t CalcAvgRSBByKernMetrics(TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsLeft,
                                  const TCharList& aCharsRight, double aProgressStart, double aProgressEnd);
  void CalcLSB(TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsLeft, const TCharList& aCharsRight,
               int32_t aAvgRSB, double aProgressStart, double aProgressEnd);
  void CalcRSB(TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsLeft, const TCharList& aCharsRight,
               int32_t aAvgLSB, double aProgressStart, double aProgressEnd);
  void CalcFreqLSB(TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsLeft,
                   const TCharList& aCharsRight, int32_t aAvgRSB, double aProgressStart, double aProgressEnd);
  void CalcFreqRSB(TCharMetricsObjectList& aCharMetricsList, const TCharList& aCharsLeft,
                   const TCharList& aCharsRight, int32_t aAvgLSB, double aProgressStart, double aProgressEnd);
  void CalculateTabularFigures(TCharMetricsObjectList& aCharMetricsList);

  // Solves, on several threads, the pairs of one row of a loop that are not
  // cached yet; KernValueOfGlyphIndexes takes them from there in the
  // loop's own order, so the caches end as the plain loop leaves them.
  void SolveAhead(const std::vector<std::pair<int32_t, int32_t>>& aCodePairs);

  void DoProgress(const QString& aText, double aPercent);
  bool DoCheckTerminated();

  // The trimmed mean of the pair values: mean, then the values within two
  // standard deviations (squares summed in 64 bits); integer means truncate.
  static int32_t TrimmedMeanInt(const std::vector<int32_t>& aValues);
  static double TrimmedMeanDouble(const std::vector<int32_t>& aValues);

 private:
  int32_t UnitsPerEm() const;
  TKernPair* NewPair(int32_t aGlyph1, int32_t aGlyph2, int32_t aCode1, int32_t aCode2);
  void ClearPairs();
  // The glyphs KernValueOfChars measures for two code points; false when
  // it answers null.
  bool PairGlyphs(int32_t aUnicodeValue1, int32_t aUnicodeValue2, int32_t& aGlyph1, int32_t& aGlyph2);
  void ProgressFor(int32_t aCodePoint, double aStart, double aEnd, int64_t aDone, int64_t aTotal);
  // Outer over aOuter, inner over aInner; aLeftIsOuter: the outer character
  // is the pair's left one. aStore writes one bearing.
  void CalcSide(const TCharList& aOuter, const TCharList& aInner, bool aLeftIsOuter, double aStart, double aEnd,
                const std::function<void(int32_t aCodePoint, const std::vector<int32_t>& aValues)>& aStore);
  bool SameGeneralCategory(TGlyphContainer& aGlyph1, TGlyphContainer& aGlyph2) const;
  bool IsSimilarGlyph(TGlyphContainer& aGlyph1, TGlyphContainer& aGlyph2, const TCharList& aChars,
                      bool aRequireSameBearings, bool aLeft);

  TFontContainer& fFontContainer;
  const TBaseLayer* fLayer;
  // In the order made; the indexes answer the first of each key.
  std::vector<std::unique_ptr<TKernPair>> fKerningPairs;
  std::vector<std::unique_ptr<TCharacterRaster>> fRasters;
  QHash<quint64, TKernPair*> fPairIndex;
  QHash<int32_t, TCharacterRaster*> fRasterIndex;
  QHash<quint64, TPairMetrics> fSolved;
  int32_t fBitmapHeight = 400;
  double fScaleFactor = 0.2;
  double fUpemPerc = 0.27;
  double fMarginPerc = 0.08;
  double fFaultFactor1 = 0;
  double fFaultFactor2 = 0.3;
  QImage fBitmap;
};

// A run's progress and stop handlers on the engine, cleared when the run
// ends however it ends: they point at the thread that runs it, and the
// engine outlives that thread.
class TOpticalMetricsHandlers {
 public:
  TOpticalMetricsHandlers(TOpticalMetrics& aEngine, TOpticalProgressEvent aProgress,
                          std::function<bool()> aStopRequested);
  ~TOpticalMetricsHandlers();
  TOpticalMetricsHandlers(const TOpticalMetricsHandlers&) = delete;
  TOpticalMetricsHandlers& operator=(const TOpticalMetricsHandlers&) = delete;

 private:
  TOpticalMetrics& fEngine;
};

}  // namespace qm
