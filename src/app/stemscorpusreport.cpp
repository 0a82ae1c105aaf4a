/*
 * Measures the stems of each font named in a list file and writes a text report comparing them
 * with the stems the fonts already define. WriteStemsCorpusReport reads the list and calls
 * ReportStemsOfFont per font, which loads it, detects stems on its primary masters and appends to
 * two shared collections: the detailed lines and the summary rows. The summary table is added
 * after the last font, and the whole text is then saved beside the list. Detection results go into
 * a separate stem set, so the authored values stay available for comparison.
 */
#include "app/stemscorpusreport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "document/fontcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"
#include "foundation/utils.safefile.h"
#include "metrics/stems.detect.h"
#include "metrics/stems.font.h"
#include "metrics/stems.snippets.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

QM_DECLARE_EXCEPTION(EStemsCorpusReport, Exception)

QString Line(const QString& aFormat, std::initializer_list<TFormatArg> aArgs) {
  // Invariant settings keep the number format the same whatever the user's locale, so reports from
  // different machines can be compared.
  return Format(aFormat, aArgs, InvariantFormatSettings());
}

QString Number(double aValue) { return StemWidthText(aValue, InvariantFormatSettings()); }

const char* RoleWord(TStemPeakRole aRole) {
  switch (aRole) {
    case TStemPeakRole::sprStandard: return "standard";
    case TStemPeakRole::sprSecondary: return "secondary";
    case TStemPeakRole::sprHairline: return "hairline";
  }
  return "";
}

// Brings its own leading space, so a definition without a scope prints with no stray blank or
// empty brackets.
QString ScopeSuffix(const TGlyphScope& aScope) {
  return aScope.IsEmpty() ? QString() : QStringLiteral(" [") + aScope.Summary() + QLatin1Char(']');
}

// The share of one peak in the total weight of its list: weights 30 and 10 give 75 and 25. The
// tiny lower bound avoids a division by zero when the weights add up to nothing.
double Percent(const TStemPeak& aPeak, const TStemPeaks& aPeaks) {
  double sum = 0;
  for (const TStemPeak& p : aPeaks) sum += p.Weight;
  return aPeak.Weight * 100 / std::max(sum, 1e-9);
}

// Unlike AuthoredStandardStem this has no fallback: without a standard definition, or without a
// value for this master, the detected column stays blank.
bool DetectedStandard(TStemsFont& aStems, const TFontMaster* aMaster, TStemOrientation aOrientation,
                      double& aWidth) {
  const TStemDef* def = aStems.StandardDef(aOrientation);
  return def && aStems.TryGetValue(def, aMaster, aWidth);
}

constexpr std::array<TStemOrientation, 2> kOrientations{TStemOrientation::soVertical, TStemOrientation::soHorizontal};

}  // namespace

// Prefers the definition marked as standard. If there is none, or it has no value for this master,
// the first definition of the same orientation that does have one is used, so the width may come
// from a stem that isn't the standard one.
bool AuthoredStandardStem(const TStemsFont& aStems, const TFontMaster* aMaster, TStemOrientation aOrientation,
                          double& aWidth) {
  if (const TStemDef* def = aStems.StandardDef(aOrientation))
    if (aStems.TryGetValue(def, aMaster, aWidth)) return true;
  for (const TStemDef* def : aStems.Defs().ByOrientation(aOrientation))
    if (aStems.TryGetValue(def, aMaster, aWidth)) return true;
  return false;
}

// On a tie the earlier peak wins, because only a strictly smaller distance replaces it: for width
// 80 and peaks 70 and 90, in that order, the answer is 70. An empty list gives false and leaves
// aPeak untouched.
bool NearestStemPeak(const TStemPeaks& aPeaks, double aWidth, TStemPeak& aPeak) {
  if (aPeaks.isEmpty()) return false;
  aPeak = aPeaks.first();
  for (const TStemPeak& peak : aPeaks)
    if (std::abs(peak.Width - aWidth) < std::abs(aPeak.Width - aWidth)) aPeak = peak;
  return true;
}

// Appends to both collections and never clears them, so results build up over the fonts. A font
// that is missing or fails to load leaves its lines in the report but adds no summary row.
void ReportStemsOfFont(const QString& aFontFileName, QStringList& aLines, QVector<TStemsSummaryLine>& aSummary) {
  aLines << QString() << QStringLiteral("==== ") + aFontFileName;
  if (!QFileInfo::exists(aFontFileName)) {
    aLines << QStringLiteral("  not found");
    return;
  }
  // Owns the document that the references and master pointers below point into. Being declared
  // first it is destroyed last, after the detector and the detected stem set.
  auto manager = std::make_unique<TTrueTypeFontManager>();
  QElapsedTimer timer;
  timer.start();
  const TActionStatus status = manager->LoadFontFromFileEx(aFontFileName);
  if (!status.IsSuccess()) {
    aLines << QStringLiteral("  load failed: ") + status.fInfo;
    return;
  }
  TFontContainer& doc = manager->FontContainer();
  const int32_t upm = doc.GlobalMetrics().fUnitsPerEm;
  aLines << Line(QStringLiteral("  load %d ms, %d units per em, %d glyphs"),
                 {int64_t(timer.elapsed()), upm, doc.Count()});

  // Only primary masters are collected; the authored listing and the detection both work from this
  // list.
  std::vector<TFontMaster*> primaries;
  for (int i = 0; i < doc.FontMasters().Count(); ++i)
    if (doc.FontMasters().Items(i)->IsPrimary()) primaries.push_back(doc.FontMasters().Items(i));
  aLines << Line(QStringLiteral("  %d primary master(s)"), {int(primaries.size())});

  TStemsFont& authored = doc.Stems();
  if (authored.Defs().Count() > 0) {
    aLines << Line(QStringLiteral("  authored stems: %d definition(s)"), {authored.Defs().Count()});
    for (int i = 0; i < authored.Defs().Count(); ++i) {
      const TStemDef* def = authored.Defs().Item(i);
      aLines << Line(QStringLiteral("    %s %s%s%s"),
                     {TStemsCore::OrientationName(def->Orientation), def->Name, ScopeSuffix(def->Scope),
                      authored.IsStandard(def) ? QStringLiteral(" (standard)") : QString()});
      for (const TFontMaster* master : primaries) {
        double width = 0;
        if (authored.TryGetValue(def, master, width))
          aLines << Line(QStringLiteral("      %-24s %s"), {master->Name(), Number(width)});
        else
          aLines << Line(QStringLiteral("      %-24s (no value)"), {master->Name()});
      }
    }
  } else {
    aLines << QStringLiteral("  authored stems: none");
  }

  // Restarted so that the detection time leaves out loading and the listing above.
  timer.restart();
  QStringList log;
  TStemDetector detector(doc, &log);
  TStemMasterMeasurements measurements;
  detector.MeasureAllMasters(primaries, measurements);
  // A separate stem set over the same masters receives the detected values. Applying them to the
  // document's own set would mix them with the authored stems they are compared with below.
  TStemsFont detected(&doc.FontMasters());
  const int written = detector.Apply(detected, measurements, false);
  aLines << Line(QStringLiteral("  detect %d ms, %d value(s) would be written"), {int64_t(timer.elapsed()), written});

  const TFontMaster* defaultMaster = doc.FontMasters().DefaultMaster();
  const QString fontFile = QFileInfo(aFontFileName).fileName();
  for (const auto& m : measurements) {
    const TFontMaster* master = m->Master;
    aLines << Line(QStringLiteral("  -- master %s%s, frame %s deg%s"),
                   {master->Name(), master == defaultMaster ? QStringLiteral(" (default)") : QString(),
                    Number(m->SlantDegrees), m->SlantEstimated ? QStringLiteral(" (estimated)") : QString()});
    // Font-wide peaks are printed first and also serve as the fallback for authored stems further
    // down.
    const TStemGroupMeasurement& all = m->FontWide();
    for (TStemAxis axis : {TStemAxis::saVertical, TStemAxis::saHorizontal}) {
      const TStemPeaks& peaks = all.Peaks[size_t(axis)];
      const QString letter = axis == TStemAxis::saVertical ? QStringLiteral("V") : QStringLiteral("H");
      aLines << Line(QStringLiteral("     %s font-wide: %d glyphs, %d pairs, %d peak(s)"),
                     {letter, all.GlyphCount, all.PairCount[size_t(axis)], int(peaks.size())});
      // Prints at most the first six peaks, while the percentages still refer to the weight of the
      // whole list, so they may add up to less than 100.
      for (int i = 0; i < std::min<int>(6, peaks.size()); ++i)
        aLines << Line(QStringLiteral("        %8s  %5.1f%%  %s"),
                       {Number(peaks[i].Width), Percent(peaks[i], peaks), RoleWord(peaks[i].Role)});
    }
    for (const auto& group : m->Groups()) {
      // Groups without evidence are left out to keep the report short.
      if (!group->HasEvidence()) continue;
      aLines << Line(QStringLiteral("     group [%s]: %d glyphs, V %d pairs, H %d pairs"),
                     {group->Scope.Summary(), group->GlyphCount, group->PairCount[0], group->PairCount[1]});
      for (TStemAxis axis : {TStemAxis::saVertical, TStemAxis::saHorizontal}) {
        const TStemPeaks& peaks = group->Peaks[size_t(axis)];
        const QString letter = axis == TStemAxis::saVertical ? QStringLiteral("V") : QStringLiteral("H");
        // Three peaks per axis are enough here, as a font may have many groups.
        for (int i = 0; i < std::min<int>(3, peaks.size()); ++i)
          aLines << Line(QStringLiteral("        %s %8s  %5.1f%%  %s"),
                         {letter, Number(peaks[i].Width), Percent(peaks[i], peaks), RoleWord(peaks[i].Role)});
      }
    }
    for (int i = 0; i < detected.Defs().Count(); ++i) {
      const TStemDef* def = detected.Defs().Item(i);
      double width = 0;
      // A definition may have no value for this particular master; it is then skipped, not shown
      // as zero.
      if (!detected.TryGetValue(def, master, width)) continue;
      aLines << Line(QStringLiteral("     detected %s %s%s = %s%s"),
                     {TStemsCore::OrientationName(def->Orientation), def->Name, ScopeSuffix(def->Scope),
                      Number(width), detected.IsStandard(def) ? QStringLiteral(" (standard)") : QString()});
    }
    for (int i = 0; i < authored.Defs().Count(); ++i) {
      const TStemDef* def = authored.Defs().Item(i);
      double width = 0;
      if (!authored.TryGetValue(def, master, width)) continue;
      // Starts from the font-wide peaks and switches to those of the stem's own scope group when
      // that group was measured and has peaks on this axis. The orientation is used as the axis
      // index, so both enums must number vertical and horizontal alike.
      const TStemPeaks* peaks = &all.Peaks[size_t(def->Orientation)];
      if (!def->Scope.IsEmpty())
        if (const TStemGroupMeasurement* group = m->FindGroup(def->Scope))
          if (!group->Peaks[size_t(def->Orientation)].isEmpty()) peaks = &group->Peaks[size_t(def->Orientation)];
      TStemPeak peak;
      const QString orientation = TStemsCore::OrientationName(def->Orientation);
      if (NearestStemPeak(*peaks, width, peak)) {
        // Positive when the measured peak is wider than the authored stem. Authored 80 against a
        // peak at 84 gives 4 units, which is 4 per mille at 1000 units per em and 2 per mille at
        // 2000.
        const double delta = peak.Width - width;
        aLines << Line(QStringLiteral("     authored %s %s = %s  nearest peak %s (%s)  delta %s u = %s per mille"),
                       {orientation, def->Name, Number(width), Number(peak.Width), RoleWord(peak.Role), Number(delta),
                        Number(upm > 0 ? delta * 1000 / upm : 0)});
      } else {
        aLines << Line(QStringLiteral("     authored %s %s = %s  no peak on that axis"),
                       {orientation, def->Name, Number(width)});
      }
    }
    // One row per measured master, so a font with several primary masters takes several rows.
    TStemsSummaryLine summary;
    summary.FontFile = fontFile;
    summary.Master = master->Name();
    std::array<double, 2> auth{}, det{};
    std::array<bool, 2> hasAuth{}, hasDet{};
    for (TStemOrientation o : kOrientations) {
      // The orientation value is the array index: slot 0 feeds the V columns and slot 1 the H
      // columns below, which ties this code to the order of the enum.
      const size_t k = size_t(o);
      hasAuth[k] = AuthoredStandardStem(authored, master, o, auth[k]);
      hasDet[k] = DetectedStandard(detected, master, o, det[k]);
    }
    // Missing values leave their text empty, so the table shows a blank and not a misleading 0.
    if (hasAuth[0]) summary.AuthoredV = Number(auth[0]);
    if (hasAuth[1]) summary.AuthoredH = Number(auth[1]);
    if (hasDet[0]) summary.DetectedV = Number(det[0]);
    if (hasDet[1]) summary.DetectedH = Number(det[1]);
    // Needs both widths and a positive em size, which also guards the division. Authored 90 and
    // detected 86 at 2000 units per em give -2.
    if (hasAuth[0] && hasDet[0] && upm > 0) summary.DeltaV = Number((det[0] - auth[0]) * 1000 / upm);
    if (hasAuth[1] && hasDet[1] && upm > 0) summary.DeltaH = Number((det[1] - auth[1]) * 1000 / upm);
    aSummary << summary;
  }
  // Printed once after the masters, since one detector with one log served them all.
  if (!log.isEmpty()) {
    aLines << QStringLiteral("  detector log:");
    for (const QString& line : log) aLines << QStringLiteral("     ") + line;
  }
}

// Answers the path of the report it wrote. A list that can't be opened ends the run with an
// exception before anything is written.
QString WriteStemsCorpusReport(const QString& aListFileName) {
  QFile list(aListFileName);
  if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
    throw EStemsCorpusReport(QStringLiteral("Cannot read the list %1: %2").arg(aListFileName, list.errorString()));
  const QStringList entries = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'));
  // Relative font paths are resolved against the folder of the list, not the working directory, so
  // a list can be moved together with its fonts. The report goes to the same folder.
  const QDir folder = QFileInfo(aListFileName).absoluteDir();
  // Taken once, so the time in the heading and the one in the file name agree even when the run
  // takes long.
  const QDateTime now = QDateTime::currentDateTime();

  QStringList lines;
  lines << QStringLiteral("Stems corpus report - ") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        << QStringLiteral("list: ") + aListFileName;
  QElapsedTimer timer;
  timer.start();
  QVector<TStemsSummaryLine> summary;
  for (const QString& entry : entries) {
    const QString path = Trim(entry);
    // Skips blank lines, including the empty entry after a final line break, and lines starting
    // with # as comments.
    if (path.isEmpty() || path.startsWith(QLatin1Char('#'))) continue;
    const QString font = QDir::isRelativePath(path) ? folder.filePath(path) : path;
    try {
      // Exceptions are caught per font, so one bad font doesn't stop the rest. Lines and summary
      // rows it added before failing stay in the report.
      ReportStemsOfFont(font, lines, summary);
    } catch (const Exception& e) {
      lines << QStringLiteral("  EXCEPTION ") + QLatin1String(e.ClassName()) + QStringLiteral(": ") + e.Message();
    } catch (const std::exception& e) {
      lines << QStringLiteral("  EXCEPTION std::exception: ") + QString::fromUtf8(e.what());
    }
  }
  // Shared by the heading and the rows so that the columns line up; a change here must keep eight
  // fields, in the order of both argument lists.
  const QString columns = QStringLiteral("%-40s %-24s %8s %8s %8s %8s %8s %8s");
  lines << QString()
        << Line(QStringLiteral("==== summary (%d ms) - standard stems, authored vs detected; deltas in per mille of "
                               "the em"),
                {int64_t(timer.elapsed())})
        << Line(columns, {"font", "master", "auth V", "det V", "dV", "auth H", "det H", "dH"});
  for (const TStemsSummaryLine& s : summary)
    lines << Line(columns, {s.FontFile, s.Master, s.AuthoredV, s.DetectedV, s.DeltaV, s.AuthoredH, s.DetectedH,
                            s.DeltaH});

  const QString path = folder.filePath(QStringLiteral("stems-corpus-report-") +
                                       now.toString(QStringLiteral("yyyy-MM-dd-HH_mm_ss")) + QStringLiteral(".txt"));
  // The text is assembled completely before saving, as UTF-8 with a line feed after each line.
  QByteArray bytes;
  for (const QString& line : lines) bytes += line.toUtf8() + '\n';
  SaveFileSafely(path, [&bytes](TStream& aStream) { aStream.WriteBuffer(bytes.constData(), bytes.size()); });
  return path;
}

}  // namespace qm
