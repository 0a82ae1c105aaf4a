/*
 * Computes side bearings for a fixed set of characters and for the font's own Latin letters by
 * running the optical engine through a chain of passes over one shared list. Each average that a
 * call returns goes into the pass right after it, so the calls cannot be reordered freely. Both
 * entry points lead to the same computation, which ends by replacing extreme bearings, evening out
 * symmetric glyphs and, for one figure setting, equalising the figures again.
 */
#include "metrics/autometrics.thread.h"

#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/utils.unicode.names.h"
#include "metrics/charmetrics.h"
#include "shaping/shaping.unicodescripts.h"

namespace qm {

TOpticalMetricsThread::TOpticalMetricsThread() : TProgressThreadEx(QStringLiteral("TOpticalMetricsThread")) {}

void TOpticalMetricsThread::ExecuteWork() { Compute(); }

void TOpticalMetricsThread::ExecuteByPenscribe() { Compute(); }

void TOpticalMetricsThread::ReportProgress(const QString& aTitle, int32_t aPercentage) {
  UpdateProgress(aTitle, aPercentage, false);
}

bool TOpticalMetricsThread::StopRequested() { return Terminated(); }

void TOpticalMetricsThread::CorrectBearings(TOpticalMetrics& aEngine, TCharMetricsObjectList& aList) {
  for (int i = 0; i < aList.Count(); ++i) {
    TCharMetrics* entry = aList.Items(i);
    const TCharacterRaster* raster =
        aEngine.FindCharacterRaster(aEngine.FontContainer().GlyphIndexByCodepoint(entry->CodePoint));
    if (!raster) continue;
    const double w = 0.75 * raster->OutlineWidth();
    // Converting to double first keeps the negation and the sum from overflowing. With an ink
    // width of 400 the limit is 300: bearings of -200 and -150 add up to 350, so both become 50.
    if (-double(entry->lsb) - entry->rsb > w) {
      entry->lsb = 50;
      entry->rsb = 50;
    } else {
      // One side can pass the limit while the opposite bearing hides it in the sum: at a limit of
      // 300, -320 and 100 give only 220 above, yet the left bearing becomes 50 here.
      if (entry->lsb < 0 && -double(entry->lsb) > w) entry->lsb = 50;
      if (entry->rsb < 0 && -double(entry->rsb) > w) entry->rsb = 50;
    }
    // Runs after the replacements, so a side just set to 50 enters the mean. Integer division
    // drops the half: 31 and 40 give 35 on both sides.
    if (raster->Symmetric() > 0.9) entry->lsb = entry->rsb = (entry->lsb + entry->rsb) / 2;
  }
}

void TOpticalMetricsThread::Compute() {
  if (!OpticalMetrics || !vCharMetricsList) return;
  TOpticalMetrics& engine = *OpticalMetrics;
  TCharMetricsObjectList& list = *vCharMetricsList;
  // Declared before the handlers, whose callback holds a reference to it, so that it outlives
  // them.
  QString lastTitle;
  const TOpticalMetricsHandlers handlers(
      engine,
      [this, &lastTitle](void*, const QString& aAction, double aProgress) {
        lastTitle = aAction;
        // Ties go to the even number in the default rounding mode, so 67.5 is reported as 68.
        ReportProgress(aAction, int32_t(std::nearbyint(aProgress)));
      },
      [this] { return StopRequested(); });
  engine.Clear();

  // The font's letters by their first code point, in glyph order.
  TFontContainer& doc = engine.FontContainer();
  TCharList fontLetters, fontCapitals, fontLower, otherCapitals, otherLower;
  for (int32_t i = 0; i < doc.Count(); ++i) {
    const int32_t cp = doc.Items(i)->FirstCodePoint();
    if (cp <= 0) continue;
    if (cp >= 65 && cp <= 90) {
      fontLetters << cp, fontCapitals << cp;
    } else if (cp >= 97 && cp <= 122) {
      fontLetters << cp, fontLower << cp;
    } else if (UnicodeScripts && UnicodeNames && UnicodeScripts->GetScript(cp) == ScriptTag("latn")) {
      // A Latin code point in neither of these two categories, or without name data, is left out
      // of all passes.
      const TUnicodeMapping* info = UnicodeNames->GetUnicodeCodePointInfo(cp);
      if (info && info->GeneralCategory == TGeneralCategory::gcUppercaseLetter) otherCapitals << cp;
      if (info && info->GeneralCategory == TGeneralCategory::gcLowercaseLetter) otherLower << cp;
    }
  }
  TCharList punctuation;
  punctuation.AddRange(33, 47);
  punctuation.AddRange(58, 64);
  punctuation << 169 << 8364;
  TCharList lower, upper, digits, letters, upperThenLower;
  lower.NewRange(97, 122);
  upper.NewRange(65, 90);
  digits.NewRange(48, 57);
  letters = lower;
  letters.AddRange(65, 90);
  upperThenLower = upper;
  upperThenLower.AddRange(97, 122);

  int32_t avg = engine.CalcAvgRSBByKernMetrics(list, lower, lower, 0, 15);
  engine.CalcFreqLSB(list, lower, lower, avg, 15, 20);
  avg = engine.CalcAvgLSB(list, lower);
  engine.CalcFreqRSB(list, lower, lower, avg, 20, 30);
  const int32_t capitals = engine.CalcAvgRSBByKernMetrics(list, upper, upper, 30, 35);
  engine.CalcRSB(list, upper, upperThenLower, capitals, 35, 45);
  avg = engine.CalcAvgRSB(list, upper);
  engine.CalcLSB(list, upper, upper, avg, 45, 50);
  // A value of 2 skips the figure passes, and the progress goes straight from 50 to 65.
  if (engine.Figures != 2) {
    avg = engine.CalcAvgRSBByKernMetrics(list, digits, digits, 50, 55);
    engine.CalcLSB(list, digits, digits, avg, 55, 60);
    avg = engine.CalcAvgLSB(list, digits);
    engine.CalcRSB(list, digits, digits, avg, 60, 65);
    if (engine.Figures == 0) engine.CalculateTabularFigures(list);
  }
  // The two passes share 65 to 70 in halves, so the progress never goes back.
  avg = engine.CalcAvgRSBByKernMetrics(list, letters, punctuation, 65, 67.5);
  engine.CalcLSB(list, letters, punctuation, avg, 67.5, 70);
  avg = engine.CalcAvgLSB(list, letters);
  engine.CalcRSB(list, punctuation, letters, avg, 70, 75);
  // The passes from here on pair the font's basic letters with its other Latin letters, and take
  // each average from the basic ones, which the passes above have already dealt with.
  avg = engine.CalcAvgRSB(list, fontCapitals);
  engine.CalcLSB(list, fontCapitals, otherCapitals, avg, 75, 80);
  avg = engine.CalcAvgLSB(list, fontLetters);
  engine.CalcRSB(list, otherCapitals, fontLetters, avg, 80, 85);
  avg = engine.CalcAvgRSB(list, fontLetters);
  engine.CalcLSB(list, fontLetters, otherLower, avg, 85, 90);
  avg = engine.CalcAvgLSB(list, fontLower);
  engine.CalcRSB(list, otherLower, fontLower, avg, 90, 100);

  // After a stop the list keeps whatever the passes have stored, without the corrections below,
  // and 100 percent is not reported.
  if (StopRequested()) return;
  CorrectBearings(engine, list);
  // Centring a symmetric figure truncates an odd sum by one unit: equalise
  // the figures again, so they keep one advance.
  if (engine.Figures == 0) engine.CalculateTabularFigures(list);
  ReportProgress(lastTitle, 100);
}

}  // namespace qm
