#pragma once
// The settings file "settings.json": one JSON object with one member per
// public field, loaded once at start-up and saved at exit.
//
// Loading never raises. A file that cannot be read or understood is moved
// aside (never overwritten by the next save) and the problem is given out
// once through TakeLoadProblem. Saving writes a temporary file and renames
// it over the old one; a failed save answers false and keeps its reason.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <type_traits>

#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"

namespace qm {

QM_DECLARE_EXCEPTION(EAppSettingsException, Exception)

// An enumeration of the font model stored by its ordinal: the settings do not
// depend on the font model, but its enumerations convert to and from this.
template <uint8_t Count>
struct TSettingsOrdinal {
  static constexpr uint8_t kCount = Count;
  uint8_t fValue = 0;

  constexpr TSettingsOrdinal() = default;
  constexpr TSettingsOrdinal(int aOrdinal) : fValue(static_cast<uint8_t>(aOrdinal)) {}
  template <class E>
    requires std::is_enum_v<E>
  constexpr TSettingsOrdinal(E aValue) : fValue(static_cast<uint8_t>(aValue)) {}
  template <class E>
    requires std::is_enum_v<E>
  constexpr operator E() const {
    return static_cast<E>(fValue);
  }
  constexpr uint8_t Ordinal() const { return fValue; }
  template <class E>
    requires std::is_enum_v<E>
  friend constexpr bool operator==(TSettingsOrdinal aLeft, E aRight) {
    return aLeft.fValue == static_cast<uint8_t>(aRight);
  }
};

class TBaseAppSettings : public TObjectEx {
  QM_OBJECTEX(TBaseAppSettings, EAppSettingsException)

 public:
  // Days between update checks; 0 or less: never.
  int32_t UpdateCheckInterval = 7;
  // Date-time of the last check; 0 = never.
  TDateTime LastUpdateCheck = 0;
  // Always written false.
  bool FactoryDefaults = false;

  TBaseAppSettings();
  ~TBaseAppSettings() override;

  static QString FileNameOnly() { return QStringLiteral("settings.json"); }
  // The per-user settings folder joined with "settings.json".
  static QString DefaultFileName();
  // Where this object loads and saves (the default file unless changed).
  const QString& FileName() const { return fFileName; }
  void SetFileName(const QString& aFileName) { fFileName = aFileName; }

  // Never raises; see the top of this file.
  void LoadFromFile();
  // Never raises; false when the file was not written (SaveError says why).
  bool SaveToFile();
  const QString& SaveError() const { return fSaveError; }

  // What happened to a file that could not be loaded, once; empty afterwards.
  QString TakeLoadProblem();
  bool HasLoadProblem() const { return !fLoadProblem.isEmpty(); }
  // Where a damaged file was moved to (empty when none was).
  const QString& DamagedFileName() const { return fDamagedFileName; }

  // Every member as JSON, and assignment from JSON: members that are present
  // are assigned, missing ones keep their value, unknown ones are ignored; a
  // member of the wrong kind raises EAppSettingsException.
  QJsonObject ToJson() const;
  void AssignJson(const QJsonObject& aObject);

  // Sets an empty folder setting to aDefaultPath and creates that folder;
  // when creating fails, the setting becomes empty again.
  static void DefaultFolder(QString& aSetting, const QString& aDefaultPath);

 protected:
  virtual void AfterLoad() {}
  virtual void BeforeSave() {}
  virtual void WriteMembers(QJsonObject& aObject) const;
  virtual void ReadMembers(const QJsonObject& aObject);

  void LoadFromFileInternal();
  void SaveToFileInternal();

  // Member mapping shared with the descendants.
  static void WriteMember(QJsonObject& aObject, const char* aName, bool aValue);
  static void WriteMember(QJsonObject& aObject, const char* aName, int32_t aValue);
  static void WriteMember(QJsonObject& aObject, const char* aName, double aValue);
  static void WriteMember(QJsonObject& aObject, const char* aName, const QString& aValue);
  static void WriteMember(QJsonObject& aObject, const char* aName, QChar aValue);
  // Colours (alpha, red, green, blue) are written as signed 32-bit numbers.
  static void WriteMember(QJsonObject& aObject, const char* aName, uint32_t aValue);
  template <uint8_t Count>
  static void WriteMember(QJsonObject& aObject, const char* aName, TSettingsOrdinal<Count> aValue) {
    WriteMember(aObject, aName, static_cast<int32_t>(aValue.fValue));
  }

  static void ReadMember(const QJsonObject& aObject, const char* aName, bool& aValue);
  static void ReadMember(const QJsonObject& aObject, const char* aName, int32_t& aValue);
  static void ReadMember(const QJsonObject& aObject, const char* aName, double& aValue);
  static void ReadMember(const QJsonObject& aObject, const char* aName, QString& aValue);
  static void ReadMember(const QJsonObject& aObject, const char* aName, QChar& aValue);
  static void ReadMember(const QJsonObject& aObject, const char* aName, uint32_t& aValue);
  template <uint8_t Count>
  static void ReadMember(const QJsonObject& aObject, const char* aName, TSettingsOrdinal<Count>& aValue) {
    int32_t ordinal = aValue.fValue;
    ReadMember(aObject, aName, ordinal);
    if (ordinal < 0 || ordinal >= Count) WrongMember(aName, QStringLiteral("an ordinal below %1").arg(Count));
    aValue.fValue = static_cast<uint8_t>(ordinal);
  }
  [[noreturn]] static void WrongMember(const char* aName, const QString& aExpected);

 private:
  void KeepDamagedFile(const QString& aReason);

  QString fFileName;
  QString fSaveError;
  QString fLoadProblem;
  QString fDamagedFileName;
  // Set when a file could be neither read nor moved aside: saving must not replace it.
  bool fProtectExistingFile = false;
};

}  // namespace qm
