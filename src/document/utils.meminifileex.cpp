/*
 * Holds INI data in memory as sections of text lines and converts typed values to and from that
 * text. The typed readers start from ReadString and the typed writers end in WriteString, so the
 * lines are the only storage. Sections and keys are matched without regard to case, and the first
 * match counts. TMemIniFileEx adds a change callback, which is held back while its update count is
 * above zero.
 */
#include "document/utils.meminifileex.h"

#include <QDateTime>

namespace qm {

namespace {

bool SameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool ParseInt64(const QString& aText, int64_t& aValue) {
  // The sign is taken off before the prefix is looked for, so "-$10" gives -16.
  QString text = aText.trimmed();
  bool negative = false;
  if (text.startsWith(u'-') || text.startsWith(u'+')) {
    negative = text.startsWith(u'-');
    text = text.mid(1);
  }
  int base = 10;
  if (text.startsWith(u'$')) {
    base = 16;
    text = text.mid(1);
  } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    base = 16;
    text = text.mid(2);
  }
  // toLongLong accepts a sign itself, so without this test "--5" would pass as a number.
  if (text.isEmpty() || text.startsWith(u'-') || text.startsWith(u'+')) return false;
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok, base);
  if (!ok) return false;
  aValue = negative ? -value : value;
  return true;
}

}  // namespace

const TMemIniFile::TSection* TMemIniFile::FindSection(const QString& aSection) const {
  for (const TSection& section : fSections)
    if (SameText(section.Name, aSection)) return &section;
  return nullptr;
}

TMemIniFile::TSection* TMemIniFile::FindSection(const QString& aSection) {
  for (TSection& section : fSections)
    if (SameText(section.Name, aSection)) return &section;
  return nullptr;
}

int TMemIniFile::KeyIndex(const TSection& aSection, const QString& aIdent) {
  for (int i = 0; i < aSection.Lines.size(); ++i) {
    const QString& line = aSection.Lines[i];
    const int equals = int(line.indexOf(u'='));
    // Lines without "=" can never match a key. The key is compared untrimmed, which works for
    // loaded text because SetStrings trims it.
    if (equals >= 0 && SameText(line.left(equals), aIdent)) return i;
  }
  return -1;
}

QString TMemIniFile::ReadString(const QString& aSection, const QString& aIdent, const QString& aDefault) const {
  const TSection* section = FindSection(aSection);
  if (!section) return aDefault;
  const int index = KeyIndex(*section, aIdent);
  if (index < 0) return aDefault;
  const QString& line = section->Lines[index];
  // Splits at the first "=" only, so the line "a=b=c" gives the value "b=c".
  return line.mid(line.indexOf(u'=') + 1);
}

void TMemIniFile::WriteString(const QString& aSection, const QString& aIdent, const QString& aValue) {
  TSection* section = FindSection(aSection);
  if (!section) {
    fSections.push_back({aSection, {}});
    section = &fSections.back();
  }
  const QString line = aIdent + u'=' + aValue;
  const int index = KeyIndex(*section, aIdent);
  // An existing key is replaced where it stands, which keeps the order of the lines; a new one
  // goes to the end of its section.
  if (index >= 0)
    section->Lines[index] = line;
  else
    section->Lines.append(line);
}

int32_t TMemIniFile::ReadInteger(const QString& aSection, const QString& aIdent, int32_t aDefault) const {
  int64_t value = 0;
  // An empty string does not parse, so a missing key, an empty value and malformed text all give
  // the default. So does a number beyond 32 bits, rather than being cut down.
  if (!ParseInt64(ReadString(aSection, aIdent, QString()), value) || value < INT32_MIN || value > INT32_MAX)
    return aDefault;
  return int32_t(value);
}

void TMemIniFile::WriteInteger(const QString& aSection, const QString& aIdent, int32_t aValue) {
  WriteString(aSection, aIdent, QString::number(aValue));
}

int64_t TMemIniFile::ReadInt64(const QString& aSection, const QString& aIdent, int64_t aDefault) const {
  int64_t value = 0;
  return ParseInt64(ReadString(aSection, aIdent, QString()), value) ? value : aDefault;
}

void TMemIniFile::WriteInt64(const QString& aSection, const QString& aIdent, int64_t aValue) {
  WriteString(aSection, aIdent, QString::number(aValue));
}

bool TMemIniFile::ReadBool(const QString& aSection, const QString& aIdent, bool aDefault) const {
  // Any nonzero integer is true. A word such as "true" does not parse and gives the default.
  return ReadInteger(aSection, aIdent, aDefault ? 1 : 0) != 0;
}

void TMemIniFile::WriteBool(const QString& aSection, const QString& aIdent, bool aValue) {
  WriteString(aSection, aIdent, aValue ? QStringLiteral("1") : QStringLiteral("0"));
}

TDateTime TMemIniFile::ReadDateTime(const QString& aSection, const QString& aIdent, TDateTime aDefault) const {
  const QDateTime value =
      QDateTime::fromString(ReadString(aSection, aIdent, QString()).trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  if (!value.isValid()) return aDefault;
  const QDate d = value.date();
  const QTime t = value.time();
  return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

void TMemIniFile::WriteDateTime(const QString& aSection, const QString& aIdent, TDateTime aValue) {
  // The quoted separators are taken literally and the settings do not follow the user's locale, so
  // the text has the fixed form that ReadDateTime expects.
  WriteString(aSection, aIdent, FormatDateTime(QStringLiteral("yyyy\"-\"mm\"-\"dd hh\":\"nn\":\"ss.zzz"), aValue,
                                               InvariantFormatSettings()));
}

bool TMemIniFile::SectionExists(const QString& aSection) const { return FindSection(aSection) != nullptr; }

bool TMemIniFile::ValueExists(const QString& aSection, const QString& aIdent) const {
  const TSection* section = FindSection(aSection);
  return section && KeyIndex(*section, aIdent) >= 0;
}

QStringList TMemIniFile::ReadSection(const QString& aSection) const {
  QStringList keys;
  if (const TSection* section = FindSection(aSection))
    for (const QString& line : section->Lines) {
      // Lines without "=" have no key and are left out here; ReadSectionValues returns them.
      const auto equals = line.indexOf(u'=');
      if (equals >= 0) keys.append(line.left(equals));
    }
  return keys;
}

QStringList TMemIniFile::ReadSections() const {
  QStringList names;
  for (const TSection& section : fSections) names.append(section.Name);
  return names;
}

QStringList TMemIniFile::ReadSectionValues(const QString& aSection) const {
  const TSection* section = FindSection(aSection);
  return section ? section->Lines : QStringList();
}

void TMemIniFile::EraseSection(const QString& aSection) {
  for (auto it = fSections.begin(); it != fSections.end(); ++it)
    if (SameText(it->Name, aSection)) {
      fSections.erase(it);
      // Must leave at once, as the erase invalidates the iterator.
      return;
    }
}

void TMemIniFile::DeleteKey(const QString& aSection, const QString& aIdent) {
  if (TSection* section = FindSection(aSection)) {
    const int index = KeyIndex(*section, aIdent);
    if (index >= 0) section->Lines.removeAt(index);
  }
}

void TMemIniFile::Clear() { fSections.clear(); }

QStringList TMemIniFile::GetStrings() const {
  QStringList lines;
  for (const TSection& section : fSections) {
    lines.append(u'[' + section.Name + u']');
    lines.append(section.Lines);
    // The blank line only parts the sections; SetStrings skips it on the way back.
    lines.append(QString());
  }
  return lines;
}

void TMemIniFile::SetStrings(const QStringList& aLines) {
  Clear();
  TSection* current = nullptr;
  for (const QString& raw : aLines) {
    const QString line = raw.trimmed();
    // Blank lines and comments are not stored, so GetStrings does not give them back.
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      const QString name = line.mid(1, line.size() - 2).trimmed();
      // A section named a second time continues the first, so its lines are added there.
      current = FindSection(name);
      if (!current) {
        fSections.push_back({name, {}});
        current = &fSections.back();
      }
      continue;
    }
    // Lines ahead of the first section header belong nowhere and are dropped.
    if (!current) continue;
    const auto equals = line.indexOf(u'=');
    // " Size = 12 " is stored as "Size=12". Repeated keys are all kept, though ReadString finds
    // the first.
    current->Lines.append(equals >= 0 ? line.left(equals).trimmed() + u'=' + line.mid(equals + 1).trimmed() : line);
  }
}

void TMemIniFileEx::DoChange() {
  if (OnChange) OnChange(this);
}

// With nested updates only the call that brings the count to zero notifies, and it does so whether
// or not anything was written.
void TMemIniFileEx::EndUpdate() {
  if (fUpdateCount > 0) --fUpdateCount;
  Changed();
}

// Lets a caller end an update silently; changes made meanwhile are not reported later.
void TMemIniFileEx::EndUpdateNoNotify() {
  if (fUpdateCount > 0) --fUpdateCount;
}

void TMemIniFileEx::Changed() {
  if (fUpdateCount == 0) DoChange();
}

void TMemIniFileEx::WriteString(const QString& aSection, const QString& aIdent, const QString& aValue) {
  // The value is stored before the callback runs, so a handler reads the new one. Writes to the
  // section "temp" are stored without a notification.
  TMemIniFile::WriteString(aSection, aIdent, aValue);
  if (aSection != QLatin1String("temp")) Changed();
}

}  // namespace qm
