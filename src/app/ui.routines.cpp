#include "app/ui.routines.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QScrollBar>
#include <QUrlQuery>
#include <QWidget>

#include <algorithm>

#include "foundation/ravl.system.h"

namespace qm {

QString MakerWebPageAddress(TMakerWebPage aPage, bool aWithQuery) {
  // No address is built in: "Help/links.json" in the settings folder or the
  // reference data names them, and only web addresses are taken from it.
  const char* key = aPage == TMakerWebPage::wpHome           ? "home"
                    : aPage == TMakerWebPage::wpSupportForum ? "support"
                                                             : "lettercase";
  QString path;
  if (!TSystemUtils::GetBestDataPath(QStringLiteral("Help"), QStringLiteral("links.json"), path)) return QString();
  // The menus ask at every refresh (main thread only): the file is read
  // again only when it changed.
  static QString sPath;
  static QDateTime sModified;
  static qint64 sSize = -1;
  static QJsonObject sLinks;
  const QFileInfo info(path);
  if (path != sPath || info.lastModified() != sModified || info.size() != sSize) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    sLinks = QJsonDocument::fromJson(file.readAll()).object();
    sPath = path;
    sModified = info.lastModified();
    sSize = info.size();
  }
  const QString address = sLinks.value(QLatin1String(key)).toString().trimmed();
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() ||
      (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
    return QString();
  if (!aWithQuery) return address;
  const QString platform = TSystemUtils::GetOSPlatform() == QLatin1String("windows") ? QStringLiteral("win")
                           : TSystemUtils::GetOSPlatform() == QLatin1String("macos") ? QStringLiteral("mac")
                                                                                     : QStringLiteral("other");
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("plt"), platform);
  query.addQueryItem(QStringLiteral("prod"), QStringLiteral("qm"));
  query.addQueryItem(QStringLiteral("ver"), TSystemUtils::AppVersion());
  return address + QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
}

bool OpenMakerWebPage(TMakerWebPage aPage, bool aWithQuery) {
  const QString address = MakerWebPageAddress(aPage, aWithQuery);
  return !address.isEmpty() && TSystemUtils::LaunchFile(address);
}

void SetScrollBarParams(QScrollBar* aBar, int aMin, int aMax, int aPageSize, int aSmallStep, int aLargeStep) {
  if (aMax < aMin) aMax = aMin;
  if (aPageSize > aMax) aPageSize = aMax;
  aBar->setSingleStep(aSmallStep);
  aBar->setProperty("qmLargeStep", std::max(aLargeStep, aSmallStep));
  if (aMin == 0 && aMax == 1) {
    // A range of nothing: the bar stays in place, disabled, at 0.
    aBar->setRange(0, 0);
    aBar->setPageStep(0);
    aBar->setValue(0);
    aBar->setEnabled(false);
    aBar->update();
    return;
  }
  aBar->setEnabled(true);
  // The bar's range is what the position may take: up to max - page + 1.
  const int position = ClampScrollPosition(aMin, aMax, aPageSize, aBar->value());
  aBar->setPageStep(std::max(aPageSize, 0));
  aBar->setRange(aMin, std::max(aMin, aMax - aPageSize + 1));
  aBar->setProperty("qmMax", aMax);
  if (aBar->value() != position) aBar->setValue(position);
  aBar->update();
}

int ClampScrollPosition(int aMin, int aMax, int aPageSize, int aPosition) {
  if (aPosition < aMin) return aMin;
  return std::min(aPosition, aMax - aPageSize + 1);
}

int ClampScrollPosition(const QScrollBar* aBar, int aPosition) {
  const QVariant max = aBar->property("qmMax");
  const int maximum = max.isValid() ? max.toInt() : aBar->maximum() + aBar->pageStep() - 1;
  return ClampScrollPosition(aBar->minimum(), maximum, aBar->pageStep(), aPosition);
}

bool ControlContainsScreenPoint(const QWidget* aControl, const QPoint& aScreenPoint) {
  if (!aControl) return false;
  return aControl->rect().contains(aControl->mapFromGlobal(aScreenPoint));
}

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
