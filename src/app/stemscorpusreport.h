#pragma once
// The developer's stems corpus report: over a list of fonts, the stem widths
// each font stores beside those the stem detector measures. Runs on the
// calling thread, one font after another, each in a font manager of its own.
#include <QString>
#include <QStringList>
#include <QVector>

#include "metrics/stems.core.h"
#include "metrics/stems.measure.h"

namespace qm {

class TFontMaster;
class TStemsFont;

// The list file: one font path per line, trimmed; blank lines and lines
// starting with "#" skipped; relative paths taken from the list's folder.
// Writes "stems-corpus-report-<time>.txt" beside the list and answers its
// path. A list that cannot be read or a report that cannot be written
// raises; a font that fails is recorded and the run goes on.
QString WriteStemsCorpusReport(const QString& aListFileName);

struct TStemsSummaryLine {
  QString FontFile, Master;
  QString AuthoredV = QStringLiteral("-"), AuthoredH = QStringLiteral("-");
  QString DetectedV = QStringLiteral("-"), DetectedH = QStringLiteral("-");
  QString DeltaV, DeltaH;
};

void ReportStemsOfFont(const QString& aFontFileName, QStringList& aLines, QVector<TStemsSummaryLine>& aSummary);
// The standard stem's width at the master, else that of the first definition
// of the orientation with one there.
bool AuthoredStandardStem(const TStemsFont& aStems, const TFontMaster* aMaster, TStemOrientation aOrientation,
                          double& aWidth);
// The peak nearest the width (the first on ties); false for no peaks.
bool NearestStemPeak(const TStemPeaks& aPeaks, double aWidth, TStemPeak& aPeak);

}  // namespace qm
