#include "fontdata/adobeglyphlistunit.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

#include "fontdata/fontdata.text.h"
#include "foundation/classes.streams.h"
#include "foundation/lists.integerlist.h"
#include "foundation/utils.ansi.h"
#include "foundation/utils.safefile.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"

namespace qm {

TGlyphNames* AGLFNGlyphNames = nullptr;
TGlyphNames* DefaultGlyphNames = nullptr;
TLegacyGlyphNameList* LegacyGlyphNames = nullptr;

namespace {

QStringList SplitLines(const QString& aText) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = aText.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = aText[i];
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
      lines.append(aText.mid(start, i - start));
      if (c == QLatin1Char('\r') && i + 1 < n && aText[i + 1] == QLatin1Char('\n')) ++i;
      start = i + 1;
    }
  }
  if (start < n) lines.append(aText.mid(start));
  return lines;
}

QString DecodeUtf(const QByteArray& aBytes, QStringConverter::Encoding aEncoding, int aSkip) {
  QStringDecoder decoder(aEncoding);
  return decoder.decode(QByteArrayView(aBytes).sliced(aSkip));
}

QString FirstField(const QString& aLine, qsizetype& aRest) {
  const qsizetype semi = aLine.indexOf(QLatin1Char(';'));
  if (semi < 0) {
    aRest = aLine.size();
    return aLine;
  }
  aRest = semi + 1;
  return aLine.left(semi);
}

QString NextField(const QString& aLine, qsizetype& aRest) {
  if (aRest >= aLine.size()) {
    aRest = aLine.size();
    return QString();
  }
  const qsizetype semi = aLine.indexOf(QLatin1Char(';'), aRest);
  QString field = semi < 0 ? aLine.mid(aRest) : aLine.mid(aRest, semi - aRest);
  aRest = semi < 0 ? aLine.size() : semi + 1;
  return field;
}

}  // namespace

QStringList ReadTextLinesDetect(const QByteArray& aBytes) {
  if (aBytes.startsWith("\xEF\xBB\xBF")) return SplitLines(DecodeUtf(aBytes, QStringConverter::Utf8, 3));
  if (aBytes.startsWith("\xFF\xFE")) return SplitLines(DecodeUtf(aBytes, QStringConverter::Utf16LE, 2));
  if (aBytes.startsWith("\xFE\xFF")) return SplitLines(DecodeUtf(aBytes, QStringConverter::Utf16BE, 2));
  return SplitLines(AnsiToString(aBytes));
}

QStringList ReadTextLinesDetect(const QString& aFileName) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return ReadTextLinesDetect(file.readAll());
}

QStringList ReadTextLinesUtf8(const QByteArray& aBytes) {
  const int skip = aBytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  return SplitLines(DecodeUtf(aBytes, QStringConverter::Utf8, skip));
}

// ---------------------------------------------------------------------------
// TGlyphNames

TGlyphNames::TGlyphNames() = default;
TGlyphNames::~TGlyphNames() = default;

void TGlyphNames::Clear() {
  fGlyphNames.clear();
  fSequences.clear();
  // Entries added from here on come in any order: bisecting them would miss.
  fSortedByCodepoint = false;
  fNameIndexDirty.store(true);
}

void TGlyphNames::AddName(int32_t aCodepoint, const QString& aName, bool aOverride) {
  fNameIndexDirty.store(true);
  if (aOverride) {
    if (auto* item = const_cast<TGlyphName*>(GetItemByCodepoint(aCodepoint))) {
      item->GlyphName = aName;
      return;
    }
  }
  fGlyphNames.push_back({aCodepoint, aName});
}

const TGlyphName& TGlyphNames::GetItem(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count())
    RaiseListIndexError(aIndex);
  return fGlyphNames[static_cast<size_t>(aIndex)];
}

const TGlyphName* TGlyphNames::GetItemByCodepoint(int32_t aCodepoint) const {
  if (fSortedByCodepoint) {
    const int index = FindCodepoint(aCodepoint);
    return index >= 0 ? &fGlyphNames[static_cast<size_t>(index)] : nullptr;
  }
  for (const TGlyphName& item : fGlyphNames)
    if (item.Codepoint == aCodepoint) return &item;
  return nullptr;
}

int TGlyphNames::FindCodepoint(int32_t aCodepoint) const {
  // Only reached once sorted, so no sorting happens on a reader's thread.
  int lo = 0;
  int hi = Count() - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) >> 1;
    const int32_t value = fGlyphNames[static_cast<size_t>(mid)].Codepoint;
    if (value < aCodepoint) {
      lo = mid + 1;
    } else {
      if (value == aCodepoint) return mid;
      hi = mid - 1;
    }
  }
  return -1;
}

QString TGlyphNames::GetGlyphName(int32_t aCodepoint) const {
  const TGlyphName* item = GetItemByCodepoint(aCodepoint);
  return item ? item->GlyphName : QString();
}

QString TGlyphNames::GetGlyphNameEx(int32_t aCodepoint) const {
  QString name = GetGlyphName(aCodepoint);
  if (name.isEmpty() && IsUnicodeScalarValue(aCodepoint))
    name = QStringLiteral("u") + Format(QStringLiteral("%.4x"), {aCodepoint});
  return name;
}

void TGlyphNames::EnsureNameIndex() const {
  if (!fNameIndexDirty.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(fIndexLock);
  if (!fNameIndexDirty.load(std::memory_order_relaxed)) return;
  fNameIndex.clear();
  fNameIndex.reserve(static_cast<qsizetype>(fGlyphNames.size()));
  for (const TGlyphName& item : fGlyphNames)
    if (!fNameIndex.contains(item.GlyphName)) fNameIndex.insert(item.GlyphName, item.Codepoint);
  fNameIndexDirty.store(false, std::memory_order_release);
}

int32_t TGlyphNames::GetUnicodeValueBasic(const QString& aName) const {
  EnsureNameIndex();
  const auto it = fNameIndex.constFind(aName);
  return it == fNameIndex.constEnd() ? -1 : it.value();
}

int32_t TGlyphNames::GetUnicodeValue(const QString& aName) const {
  const int32_t value = GetUnicodeValueBasic(aName);
  return value != -1 ? value : ParseCodepointText(aName);
}

bool TGlyphNames::GetSequenceCodepoints(const QString& aName, TIntegerList& aList) const {
  const auto it = fSequences.constFind(aName);
  if (it == fSequences.constEnd()) return false;
  for (int32_t cp : it.value()) aList.Add(cp);
  return true;
}

void TGlyphNames::ParseLine(const QString& aLine, bool aOverride) {
  qsizetype rest = 0;
  const QString first = FirstField(aLine, rest);
  if (first.isEmpty() || first.startsWith(QLatin1Char('#'))) return;
  const QString name = NextField(aLine, rest);
  if (!first.contains(QLatin1Char(' '))) {
    const int32_t cp = ReadHexNumber(first);
    if (cp < 0) return;
    AddName(cp, name, aOverride);
    return;
  }
  QVector<int32_t> sequence;
  for (const QString& part : first.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const int32_t cp = ReadHexNumber(part);
    if (cp < 0) return;
    sequence.append(cp);
  }
  if (sequence.size() >= 2 && !name.isEmpty()) fSequences.insert(name, sequence);
}

void TGlyphNames::LoadFromStrings(const QStringList& aLines, bool aOverride) {
  for (const QString& line : aLines) ParseLine(line, aOverride);
  fSortedByCodepoint = false;
  // Built now so that readers on other threads never build it.
  EnsureNameIndex();
}

void TGlyphNames::LoadFromFile(const QString& aFileName) {
  Clear();
  LoadFromStrings(ReadTextLinesDetect(aFileName), false);
}

void TGlyphNames::LoadFromStream(TStream& aStream) {
  Clear();
  QStringList lines;
  try {
    lines = ReadTextLinesUtf8(aStream.ReadAll());
  } catch (const Exception&) {
    lines.clear();
  }
  LoadFromStrings(lines, false);
}

void TGlyphNames::OverrideFromFile(const QString& aFileName) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) return;
  LoadFromStrings(ReadTextLinesUtf8(file.readAll()), true);
}

void TGlyphNames::SortByCodepoint() {
  if (fSortedByCodepoint) return;
  std::sort(fGlyphNames.begin(), fGlyphNames.end(),
            [](const TGlyphName& a, const TGlyphName& b) { return a.Codepoint < b.Codepoint; });
  fSortedByCodepoint = true;
}

void TGlyphNames::SortByGlyphName() {
  std::sort(fGlyphNames.begin(), fGlyphNames.end(), [](const TGlyphName& a, const TGlyphName& b) {
    return QString::compare(a.GlyphName, b.GlyphName, Qt::CaseSensitive) < 0;
  });
  fSortedByCodepoint = false;
}

namespace {

// Lines ended by CR LF; a file that cannot be written is left as it was.
void SaveLines(const QString& aFileName, const QStringList& aLines) {
  const QByteArray bytes = aLines.join(QLatin1String("\r\n")).toUtf8() + "\r\n";
  try {
    SaveFileSafely(aFileName, [&](TStream& aStream) { aStream.WriteBuffer(bytes.constData(), bytes.size()); });
  } catch (const Exception&) {
  }
}

}  // namespace

void TGlyphNames::SaveToFile(const QString& aFileName) {
  SortByCodepoint();
  QStringList lines = {QStringLiteral("# Unicode - Postscript Name mapping"),
                       QStringLiteral("# Based on Adobe Glyph List For New Fonts v1.1 located at"),
                       QStringLiteral("# https://github.com/adobe-type-tools/agl-aglfn")};
  for (const TGlyphName& item : fGlyphNames)
    lines.append(Format(QStringLiteral("%.4x;%s"), {item.Codepoint, item.GlyphName}));
  SaveLines(aFileName, lines);
}

void TGlyphNames::SaveDupesToFile(const QString& aFileName) {
  if (Count() < 2) return;
  SortByGlyphName();
  QStringList lines;
  for (size_t i = 1; i < fGlyphNames.size(); ++i) {
    const TGlyphName& a = fGlyphNames[i - 1];
    const TGlyphName& b = fGlyphNames[i];
    if (a.GlyphName == b.GlyphName) {
      lines.append(Format(QStringLiteral("%.4x;%s"), {a.Codepoint, a.GlyphName}));
      lines.append(Format(QStringLiteral("%.4x;%s"), {b.Codepoint, b.GlyphName}));
    }
  }
  if (lines.isEmpty()) lines.append(QStringLiteral("No dupes!"));
  SaveLines(aFileName, lines);
}

int32_t TGlyphNames::SearchPartOfName(const QString& aSearchString, int32_t aPreviousUnicodeValue, bool aMatchCase,
                                      bool aFindWholeWordsOnly, bool aSearchBackward) const {
  return SearchNameParts(
      fGlyphNames, [](const TGlyphName& aItem) -> const QString& { return aItem.GlyphName; },
      [](const TGlyphName& aItem) { return aItem.Codepoint; }, aSearchString, aPreviousUnicodeValue, aMatchCase,
      aFindWholeWordsOnly, aSearchBackward);
}

// ---------------------------------------------------------------------------
// TLegacyGlyphNameList

void TLegacyGlyphNameList::LoadFromStrings(const QStringList& aLines) {
  fItems.clear();
  for (const QString& line : aLines) {
    qsizetype rest = 0;
    const QString first = FirstField(line, rest);
    if (first.isEmpty() || first.startsWith(QLatin1Char('#'))) continue;
    const QString oldName = NextField(line, rest);
    if (oldName.isEmpty()) continue;
    fItems.push_back({first, oldName});
  }
}

void TLegacyGlyphNameList::LoadFromFile(const QString& aFileName) { LoadFromStrings(ReadTextLinesDetect(aFileName)); }

void TLegacyGlyphNameList::LoadFromStream(TStream& aStream) {
  QStringList lines;
  try {
    lines = ReadTextLinesDetect(aStream.ReadAll());
  } catch (const Exception&) {
    lines.clear();
  }
  LoadFromStrings(lines);
}

QString TLegacyGlyphNameList::GetNewGlyphName(const QString& aOldName) const {
  for (const TLegacyGlyphName& item : fItems)
    if (item.GlyphNameOld == aOldName) return item.GlyphNameNew;
  return QString();
}

const TLegacyGlyphName& TLegacyGlyphNameList::GetItem(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[static_cast<size_t>(aIndex)];
}

}  // namespace qm
