#include "foundation/applicationsettings.h"

#include <QByteArray>

#include "foundation/ravl.system.h"

namespace qm {

namespace {

constexpr int kBase64LineLength = 76;

QString ToBase64Lines(const QByteArray& aData) {
  const QByteArray base64 = aData.toBase64();
  QByteArray text;
  text.reserve(base64.size() + base64.size() / kBase64LineLength * 2);
  for (qsizetype i = 0; i < base64.size(); i += kBase64LineLength) {
    if (i > 0) text += "\r\n";
    text += base64.mid(i, kBase64LineLength);
  }
  return QString::fromLatin1(text);
}

}  // namespace

TAppSettings::TAppSettings() : fRecents(std::make_unique<TRecentFiles>()) {}

TAppSettings::~TAppSettings() = default;

void TAppSettings::WriteMembers(QJsonObject& aObject) const {
  TBaseAppSettings::WriteMembers(aObject);
#define QM_WRITE_SETTING(Type, Name, Default) WriteMember(aObject, #Name, Name);
  QM_APP_SETTINGS_MEMBERS(QM_WRITE_SETTING)
#undef QM_WRITE_SETTING
}

void TAppSettings::ReadMembers(const QJsonObject& aObject) {
  TBaseAppSettings::ReadMembers(aObject);
#define QM_READ_SETTING(Type, Name, Default) ReadMember(aObject, #Name, Name);
  QM_APP_SETTINGS_MEMBERS(QM_READ_SETTING)
#undef QM_READ_SETTING
}

QStringList TAppSettings::MemberNames() {
  QStringList names{QStringLiteral("UpdateCheckInterval"), QStringLiteral("LastUpdateCheck"),
                    QStringLiteral("FactoryDefaults")};
#define QM_NAME_SETTING(Type, Name, Default) names.append(QStringLiteral(#Name));
  QM_APP_SETTINGS_MEMBERS(QM_NAME_SETTING)
#undef QM_NAME_SETTING
  return names;
}

void TAppSettings::AfterLoad() {
  const QString fontsFolder = TSystemUtils::PersonalFontsFolder();
  DefaultFolder(SaveDialogInitialDirNew, fontsFolder);
  DefaultFolder(OpenDialogInitialDir, fontsFolder);
  DefaultFolder(OpenDialogInitialDirTransform, TSystemUtils::AppPath() + QStringLiteral("Transform"));
  DefaultFolder(OpenDialogInitialDirUVS, fontsFolder);
  ++SessionCount;
  DecodeRecents();
}

void TAppSettings::BeforeSave() { EncodeRecents(); }

void TAppSettings::DecodeRecents() {
  fRecents->Clear();
  if (Recents64B.isEmpty()) return;
  QByteArray text = Recents64B.toLatin1();
  text.replace("\r", "").replace("\n", "");
  const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return;
  try {
    TBytesViewStream stream(decoded.decoded.constData(), decoded.decoded.size());
    fRecents->LoadFromStream(stream);
  } catch (const std::exception&) {
    fRecents->Clear();
  }
}

void TAppSettings::EncodeRecents() {
  TMemoryStream stream;
  fRecents->SaveToStream(stream);
  Recents64B = ToBase64Lines(stream.Bytes());
}

bool TAppSettings::NeedsUpdateCheck() {
  if (UpdateCheckInterval <= 0) return false;
  const TDateTime now = NowDateTime();
  if (LastUpdateCheck < 0) {
    LastUpdateCheck = now;
    SaveToFile();
    return false;
  }
  if (now - LastUpdateCheck >= UpdateCheckInterval) {
    LastUpdateCheck = now;
    SaveToFile();
    return true;
  }
  return false;
}

TAppSettings& AppSettings() {
  static TAppSettings settings;
  return settings;
}

}  // namespace qm
