/*
 * Maps settings fields to members of one JSON object and moves that object between memory and a
 * file. WriteMembers and ReadMembers hold the mapping; ToJson and AssignJson go through them, so
 * an override in a descendant takes part in saving, loading and rollback alike. LoadFromFile takes
 * a snapshot, runs LoadFromFileInternal and, when that raises, assigns the snapshot back and
 * passes the file to KeepDamagedFile. That step either renames the file or may set
 * fProtectExistingFile, which SaveToFileInternal obeys later. The internal methods report failure
 * by raising; LoadFromFile and SaveToFile turn that into stored messages.
 */
#include "foundation/baseapplicationsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

#include "foundation/classes.streams.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.exceptionhandler.h"

namespace qm {

namespace {

// Cut off before parsing when a loaded file starts with it, and put in front of each saved file.
const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
// A settings file is a few kilobytes; anything this large is not one.
constexpr qint64 kMaxSettingsFileSize = 64 * 1024 * 1024;

QString MemberName(const char* aName) { return QString::fromLatin1(aName); }

// A present, non-null member, or null when it is to be left alone.
QJsonValue Member(const QJsonObject& aObject, const char* aName) {
  // A member holding JSON null answers like a missing one: {"UpdateCheckInterval": null} leaves
  // the field as it is instead of raising.
  const auto it = aObject.constFind(QLatin1StringView(aName));
  if (it == aObject.constEnd()) return QJsonValue(QJsonValue::Null);
  return it.value();
}

// The range test has to come before the callers' casts, because converting an out-of-range double
// to an integer is undefined in C++. 7 and 7.0 pass, 7.5 fails on trunc, and 3000000000 fails the
// int32_t range but passes the colour range. aNumber is meaningful only when the answer is true.
bool IntegralNumber(const QJsonValue& aValue, double aMin, double aMax, double& aNumber) {
  if (!aValue.isDouble()) return false;
  aNumber = aValue.toDouble();
  return std::isfinite(aNumber) && std::trunc(aNumber) == aNumber && aNumber >= aMin && aNumber <= aMax;
}

}  // namespace

// Sets the path only; the fields keep their declared defaults until LoadFromFile is called.
TBaseAppSettings::TBaseAppSettings() : fFileName(DefaultFileName()) {}

// Does not save: SaveToFile has to be called before the object goes away.
TBaseAppSettings::~TBaseAppSettings() = default;

QString TBaseAppSettings::DefaultFileName() { return TSystemUtils::GetSettingsFolder() + QLatin1Char('/') + FileNameOnly(); }

// ---- Member mapping ---------------------------------------------------------

void TBaseAppSettings::WriteMember(QJsonObject& aObject, const char* aName, bool aValue) {
  aObject.insert(MemberName(aName), aValue);
}

void TBaseAppSettings::WriteMember(QJsonObject& aObject, const char* aName, int32_t aValue) {
  aObject.insert(MemberName(aName), static_cast<qint64>(aValue));
}

void TBaseAppSettings::WriteMember(QJsonObject& aObject, const char* aName, double aValue) {
  aObject.insert(MemberName(aName), aValue);
}

void TBaseAppSettings::WriteMember(QJsonObject& aObject, const char* aName, const QString& aValue) {
  aObject.insert(MemberName(aName), aValue);
}

void TBaseAppSettings::WriteMember(QJsonObject& aObject, const char* aName, QChar aValue) {
  aObject.insert(MemberName(aName), QString(aValue));
}

void TBaseAppSettings::WriteMember(QJsonObject& aObject, const char* aName, uint32_t aValue) {
  // The same 32 bits read as signed: 0xFF000000 is stored as -16777216, and ReadMember turns it
  // back.
  aObject.insert(MemberName(aName), static_cast<qint64>(static_cast<int32_t>(aValue)));
}

// Raising here stops ReadMembers part-way, with the earlier members already assigned. A caller of
// AssignJson that needs all or nothing has to restore the old values, as LoadFromFile does.
void TBaseAppSettings::WrongMember(const char* aName, const QString& aExpected) {
  RaiseError(QStringLiteral("The member \"%1\" is not %2").arg(MemberName(aName), aExpected));
}

void TBaseAppSettings::ReadMember(const QJsonObject& aObject, const char* aName, bool& aValue) {
  const QJsonValue value = Member(aObject, aName);
  if (value.isNull()) return;
  if (!value.isBool()) WrongMember(aName, QStringLiteral("true or false"));
  aValue = value.toBool();
}

void TBaseAppSettings::ReadMember(const QJsonObject& aObject, const char* aName, int32_t& aValue) {
  const QJsonValue value = Member(aObject, aName);
  if (value.isNull()) return;
  double number = 0;
  if (!IntegralNumber(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), number))
    WrongMember(aName, QStringLiteral("a 32-bit integer"));
  aValue = static_cast<int32_t>(number);
}

void TBaseAppSettings::ReadMember(const QJsonObject& aObject, const char* aName, double& aValue) {
  const QJsonValue value = Member(aObject, aName);
  if (value.isNull()) return;
  if (!value.isDouble()) WrongMember(aName, QStringLiteral("a number"));
  aValue = value.toDouble();
}

void TBaseAppSettings::ReadMember(const QJsonObject& aObject, const char* aName, QString& aValue) {
  const QJsonValue value = Member(aObject, aName);
  if (value.isNull()) return;
  if (!value.isString()) WrongMember(aName, QStringLiteral("a string"));
  aValue = value.toString();
}

void TBaseAppSettings::ReadMember(const QJsonObject& aObject, const char* aName, QChar& aValue) {
  const QJsonValue value = Member(aObject, aName);
  if (value.isNull()) return;
  const QString text = value.toString();
  // A QChar is one UTF-16 unit, so the empty string and a character that needs a surrogate pair
  // are both refused. toString gives an empty string for other kinds, which makes the line before
  // harmless for them.
  if (!value.isString() || text.size() != 1) WrongMember(aName, QStringLiteral("a one-character string"));
  aValue = text.at(0);
}

void TBaseAppSettings::ReadMember(const QJsonObject& aObject, const char* aName, uint32_t& aValue) {
  const QJsonValue value = Member(aObject, aName);
  if (value.isNull()) return;
  // Written signed; an unsigned spelling of the same 32 bits is accepted too.
  double number = 0;
  if (!IntegralNumber(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<uint32_t>::max(), number))
    WrongMember(aName, QStringLiteral("a 32-bit colour"));
  // A negative number goes through int32_t first, since casting a negative double straight to
  // unsigned is undefined. -16777216 and 4278190080 both give 0xFF000000.
  aValue = number < 0 ? static_cast<uint32_t>(static_cast<int32_t>(number)) : static_cast<uint32_t>(number);
}

// LoadFromFile's rollback rests on this: a field that is read but not written here is missing from
// the snapshot and keeps its half-loaded value. An override has to call this one too, or these
// three members drop out of the file.
void TBaseAppSettings::WriteMembers(QJsonObject& aObject) const {
  WriteMember(aObject, "UpdateCheckInterval", UpdateCheckInterval);
  WriteMember(aObject, "LastUpdateCheck", LastUpdateCheck);
  WriteMember(aObject, "FactoryDefaults", FactoryDefaults);
}

// The names must match those in WriteMembers exactly. A mismatch raises nothing, because a missing
// member just keeps the field's value.
void TBaseAppSettings::ReadMembers(const QJsonObject& aObject) {
  ReadMember(aObject, "UpdateCheckInterval", UpdateCheckInterval);
  ReadMember(aObject, "LastUpdateCheck", LastUpdateCheck);
  ReadMember(aObject, "FactoryDefaults", FactoryDefaults);
}

QJsonObject TBaseAppSettings::ToJson() const {
  QJsonObject object;
  WriteMembers(object);
  return object;
}

void TBaseAppSettings::AssignJson(const QJsonObject& aObject) { ReadMembers(aObject); }

// ---- Loading ----------------------------------------------------------------

void TBaseAppSettings::LoadFromFileInternal() {
  // A missing file is no failure: the fields stay as they are and AfterLoad still runs. On a raise
  // the destructor closes the file during unwinding, before KeepDamagedFile tries to rename it.
  QFile file(fFileName);
  if (file.exists()) {
    if (!file.open(QIODevice::ReadOnly)) RaiseError(QStringLiteral("it cannot be opened: %1").arg(file.errorString()));
    // Tested before readAll, so that an oversized file is never pulled into memory.
    if (file.size() > kMaxSettingsFileSize) RaiseError(QStringLiteral("it is %1 bytes long").arg(file.size()));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
      RaiseError(QStringLiteral("it cannot be read: %1").arg(file.errorString()));
    file.close();
    // Parse offsets count from after the mark: "at byte 10" is byte 13 of a file that starts with
    // it.
    if (data.startsWith(kUtf8Bom)) data.remove(0, kUtf8Bom.size());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
      RaiseError(QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset));
    if (!document.isObject()) RaiseError(QStringLiteral("it does not hold a JSON object"));
    AssignJson(document.object());
  }
  // Runs inside the caller's try block, so an override that raises counts as a failed load and
  // rolls the values back.
  AfterLoad();
}

// The results of an earlier load are dropped first, so the problem, the damaged file's name and
// the protection describe the latest load only.
void TBaseAppSettings::LoadFromFile() {
  fLoadProblem.clear();
  fDamagedFileName.clear();
  fProtectExistingFile = false;
  // A file that fails half-way must not leave half its values behind: the
  // settings go back to what they were and continue as if there were no file.
  const QJsonObject before = ToJson();
  QString problem;
  try {
    LoadFromFileInternal();
    return;
  } catch (const Exception& e) {
    problem = e.Message();
  } catch (const std::exception& e) {
    problem = QString::fromUtf8(e.what());
  } catch (...) {
    problem = QStringLiteral("unknown error");
  }
  try {
    // AfterLoad runs again because whatever it derives from the fields may stem from the rejected
    // values, or it may not have run at all. A second failure is swallowed to keep the promise not
    // to raise.
    AssignJson(before);
    AfterLoad();
  } catch (...) {
  }
  KeepDamagedFile(problem);
}

// The file stays as the user's data: it goes aside under a new name, so that
// saving at exit does not replace it with defaults.
void TBaseAppSettings::KeepDamagedFile(const QString& aReason) {
  // Only the last suffix is split off: "settings.json" goes to "settings.damaged.json", and if
  // that is taken, to "settings.damaged(1).json", then "(2)". Earlier damaged files are therefore
  // kept.
  const QFileInfo info(fFileName);
  const QString folder = info.absolutePath() + QLatin1Char('/');
  const QString stem = info.completeBaseName() + QStringLiteral(".damaged");
  const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  QString target = folder + stem + suffix;
  for (int i = 1; QFileInfo::exists(target); ++i)
    target = folder + stem + QStringLiteral("(%1)").arg(i) + suffix;

  if (info.exists() && QFile::rename(fFileName, target)) {
    fDamagedFileName = target;
    fLoadProblem = QStringLiteral("The settings file \"%1\" could not be loaded (%2). It was kept as \"%3\"; "
                                  "default settings are used.")
                       .arg(fFileName, aReason, target);
  } else {
    // With no file on disk, as when AfterLoad raised without one, there is nothing to protect and
    // saving stays allowed.
    fProtectExistingFile = info.exists();
    fLoadProblem = QStringLiteral("The settings file \"%1\" could not be loaded (%2). It is left untouched "
                                  "and settings will not be saved over it; default settings are used.")
                       .arg(fFileName, aReason);
  }
  LogWarning(fLoadProblem);
  try {
    TExceptionHandler::StoreTrail(QStringLiteral("Settings"), QStringLiteral("Load failed"), fLoadProblem);
  } catch (...) {
  }
}

QString TBaseAppSettings::TakeLoadProblem() {
  QString problem;
  problem.swap(fLoadProblem);
  return problem;
}

// ---- Saving -----------------------------------------------------------------

void TBaseAppSettings::SaveToFileInternal() {
  // Cleared in the object as well as in the file, before ToJson reads it.
  FactoryDefaults = false;
  const QFileInfo info(fFileName);
  if (!info.exists() && !QDir().mkpath(info.absolutePath()))
    RaiseError(QStringLiteral("The settings folder \"%1\" cannot be created").arg(info.absolutePath()));
  // Comes before ToJson, so that changes an override makes to the fields reach the file.
  BeforeSave();
  // The file's presence is tested as well as the flag: once the unreadable file has been removed,
  // saving works again without a new load.
  if (fProtectExistingFile && info.exists())
    RaiseError(QStringLiteral("The settings file \"%1\" could not be loaded and is not replaced").arg(fFileName));

  // Written beside the old file and renamed over it: a failure leaves the old one.
  try {
    SaveBytesToFile(fFileName, kUtf8Bom + QJsonDocument(ToJson()).toJson(QJsonDocument::Indented));
  } catch (const EFileStreamError& e) {
    // Stream errors are raised again as this class's own exception with a readable prefix; other
    // exceptions pass through to SaveToFile unchanged.
    RaiseError(QStringLiteral("The settings could not be saved. %1").arg(e.Message()));
  }
}

// fSaveError belongs to the latest call: it is emptied first and filled only on failure.
// Exceptions from BeforeSave end up here too.
bool TBaseAppSettings::SaveToFile() {
  fSaveError.clear();
  try {
    SaveToFileInternal();
    return true;
  } catch (const Exception& e) {
    fSaveError = e.Message();
  } catch (const std::exception& e) {
    fSaveError = QString::fromUtf8(e.what());
  } catch (...) {
    fSaveError = QStringLiteral("The settings file \"%1\" cannot be written").arg(fFileName);
  }
  LogError(fSaveError);
  try {
    TExceptionHandler::StoreTrail(QStringLiteral("Settings"), QStringLiteral("Save failed"), fSaveError);
  } catch (...) {
  }
  return false;
}

void TBaseAppSettings::DefaultFolder(QString& aSetting, const QString& aDefaultPath) {
  // A setting that already has a value is kept without checking that its folder exists.
  if (!aSetting.isEmpty()) return;
  aSetting = aDefaultPath;
  if (aSetting.isEmpty() || !QDir().mkpath(aSetting)) aSetting.clear();
}

}  // namespace qm
