#include "document/quillmarkprojectmeta.h"

#include <QDateTime>
#include <QLocale>

#include "document/helpers.inifiles.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.localzone.h"

namespace qm {

TQuillmarkProjectMeta::TQuillmarkProjectMeta() { WriteStamp(QStringLiteral("initial")); }

QString TQuillmarkProjectMeta::GetAppVersion() { return TSystemUtils::AppVersion(); }

void TQuillmarkProjectMeta::WriteStamp(const QString& aSection) {
  const QDateTime now = LocalNow();
  const QLocale locale = QLocale::system();
  fData.WriteString(aSection, QStringLiteral("metaversion"), QStringLiteral("1"));
  fData.WriteString(aSection, QStringLiteral("qmversion"), GetAppVersion());
  fData.WriteString(aSection, QStringLiteral("saved"),
                    locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
                        locale.toString(now, locale.timeFormat(QLocale::LongFormat)));
}

void TQuillmarkProjectMeta::LoadFromStream(TStream& aStream) { IniLoadFromStream(fData, aStream); }

void TQuillmarkProjectMeta::SaveToStream(TStream& aStream) {
  WriteStamp(QStringLiteral("current"));
  IniSaveToStream(fData, aStream);
}

}  // namespace qm
