#pragma once
// An ini file kept in memory (sections of key=value lines in insertion order,
// sections and keys found without regard to case), and its variant with
// update brackets and a change event that holds a project's export settings.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/utils.format.h"

namespace qm {

class TMemIniFile {
 public:
  TMemIniFile() = default;
  virtual ~TMemIniFile() = default;
  TMemIniFile(const TMemIniFile&) = delete;
  TMemIniFile& operator=(const TMemIniFile&) = delete;

  QString ReadString(const QString& aSection, const QString& aIdent, const QString& aDefault) const;
  // Replaces the value where the key is, or appends the key (and the section).
  virtual void WriteString(const QString& aSection, const QString& aIdent, const QString& aValue);
  // Decimal, "$" or "0x" hexadecimal; the default for anything else.
  int32_t ReadInteger(const QString& aSection, const QString& aIdent, int32_t aDefault) const;
  void WriteInteger(const QString& aSection, const QString& aIdent, int32_t aValue);
  int64_t ReadInt64(const QString& aSection, const QString& aIdent, int64_t aDefault) const;
  void WriteInt64(const QString& aSection, const QString& aIdent, int64_t aValue);
  // Any integer but 0 is true; written as 1 or 0.
  bool ReadBool(const QString& aSection, const QString& aIdent, bool aDefault) const;
  void WriteBool(const QString& aSection, const QString& aIdent, bool aValue);
  // Invariant "yyyy-mm-dd hh:nn:ss.zzz" text.
  TDateTime ReadDateTime(const QString& aSection, const QString& aIdent, TDateTime aDefault) const;
  void WriteDateTime(const QString& aSection, const QString& aIdent, TDateTime aValue);

  bool SectionExists(const QString& aSection) const;
  bool ValueExists(const QString& aSection, const QString& aIdent) const;
  QStringList ReadSection(const QString& aSection) const;  // the keys
  QStringList ReadSections() const;
  QStringList ReadSectionValues(const QString& aSection) const;  // the lines
  void EraseSection(const QString& aSection);
  void DeleteKey(const QString& aSection, const QString& aIdent);
  void Clear();

  // "[section]", its lines, an empty line, per section.
  QStringList GetStrings() const;
  // Parses ini text: blank lines and ";" comments are dropped, names and
  // values trimmed, lines before the first section ignored.
  void SetStrings(const QStringList& aLines);

 private:
  struct TSection {
    QString Name;
    QStringList Lines;
  };
  const TSection* FindSection(const QString& aSection) const;
  TSection* FindSection(const QString& aSection);
  static int KeyIndex(const TSection& aSection, const QString& aIdent);
  std::vector<TSection> fSections;
};

class TMemIniFileEx : public TMemIniFile {
 public:
  virtual void DoChange();
  virtual void BeginUpdate() { ++fUpdateCount; }
  // Always ends with Changed: the handler runs once the count is back at 0.
  virtual void EndUpdate();
  virtual void EndUpdateNoNotify();
  void Changed();
  // Tells of the write unless the section is "temp".
  void WriteString(const QString& aSection, const QString& aIdent, const QString& aValue) override;

  std::function<void(TMemIniFileEx*)> OnChange;

 private:
  int32_t fUpdateCount = 0;
};

}  // namespace qm
