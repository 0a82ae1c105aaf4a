/*
 * Looks a page's address up in a JSON file, checks that it is a web address and, when asked,
 * appends a query with platform, program and version. The parsed file stays in static state that
 * all threads share under one lock. Opening a page goes through the same lookup, so it obeys the
 * same check.
 */
#include "foundation/utils.makerpages.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

#include <mutex>

#include "foundation/ravl.system.h"

namespace qm {

QString MakerWebPageAddress(TMakerWebPage aPage, bool aWithQuery) {
  // Only web addresses are taken from the file.
  const char* key = aPage == TMakerWebPage::wpHome           ? "home"
                    : aPage == TMakerWebPage::wpSupportForum ? "support"
                                                             : "lettercase";
  QString path;
  if (!TSystemUtils::GetBestDataPath(QStringLiteral("Help"), QStringLiteral("links.json"), path)) return QString();
  // The menus ask at every refresh and the export threads now and then: the
  // file is read again only when it changed.
  static std::mutex sLock;
  // Path, time and size together tell whether the parsed links are current; all four are touched
  // only with sLock held.
  static QString sPath;
  static QDateTime sModified;
  static qint64 sSize = -1;
  static QJsonObject sLinks;
  QString address;
  {
    const std::lock_guard<std::mutex> lock(sLock);
    const QFileInfo info(path);
    if (path != sPath || info.lastModified() != sModified || info.size() != sSize) {
      QFile file(path);
      // Leaving here keeps the old path, time and size, so the next call tries the file again.
      if (!file.open(QIODevice::ReadOnly)) return QString();
      sLinks = QJsonDocument::fromJson(file.readAll()).object();
      sPath = path;
      sModified = info.lastModified();
      sSize = info.size();
    }
    // Copied out under the lock, since another thread may replace sLinks; a missing key or a value
    // that is no string gives an empty text.
    address = sLinks.value(QLatin1String(key)).toString().trimmed();
  }
  const QUrl url(address, QUrl::StrictMode);
  // An empty text has no host and ends here too; a scheme such as ftp is refused even with a host.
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

}  // namespace qm
