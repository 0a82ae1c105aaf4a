/*
 * Shortens a path by replacing its leading folders with an ellipsis, one per pass, measuring the
 * whole text again after each. The loop ends when the text fits or no folder is left, so the
 * result can still be wider than asked.
 */
#include "app/ui.routines.h"

#include <QFontMetrics>

#include <algorithm>


namespace qm {

namespace {

const QString cEllipsis = QStringLiteral("...");

// "/a/b/" -> "/.../b/"; "/.../b/" -> "/.../"; ".../" -> "".
QString CutFirstFolder(QString aFolder) {
  if (aFolder == QLatin1String("/")) return QString();
  QString leading;
  if (aFolder.startsWith(QLatin1Char('/'))) {
    leading = QStringLiteral("/");
    aFolder.remove(0, 1);
  }
  // An ellipsis from an earlier pass is removed first, so that this pass cuts a real folder
  // instead of swapping the ellipsis for itself.
  if (aFolder.startsWith(QLatin1Char('.')) && aFolder.startsWith(cEllipsis + QLatin1Char('/'))) aFolder.remove(0, 4);
  const qsizetype next = aFolder.indexOf(QLatin1Char('/'));
  if (next < 0)
    aFolder.clear();
  else
    aFolder = cEllipsis + QLatin1Char('/') + aFolder.mid(next + 1);
  return leading + aFolder;
}

}  // namespace

QString ShortenPathToWidth(const QString& aPath, const std::function<int(const QString&)>& aWidthOf, int aWidth) {
  const qsizetype slash = aPath.lastIndexOf(QLatin1Char('/'));
  QString folder = slash >= 0 ? aPath.left(slash + 1) : QString();
  const QString fileName = aPath.mid(slash + 1);
  QString text = aPath;
  while (!folder.isEmpty() && aWidthOf(text) > aWidth) {
    // CutFirstFolder would turn this into "/", which reads like a file in the root. So
    // "/a/b/c.ttf" goes through "/.../b/c.ttf", "/.../c.ttf" and ".../c.ttf" to "c.ttf".
    if (folder == QLatin1String("/.../"))
      folder = cEllipsis + QLatin1Char('/');
    else
      folder = CutFirstFolder(folder);
    text = folder + fileName;
  }
  return text;
}

QString ShortenPathToWidth(const QString& aPath, const QFontMetrics& aMetrics, int aWidth) {
  return ShortenPathToWidth(aPath, [&aMetrics](const QString& aText) { return aMetrics.horizontalAdvance(aText); },
                            aWidth);
}

}  // namespace qm
