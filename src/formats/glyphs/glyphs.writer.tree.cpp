/*
 * Holds the tree behind a .glyphs file and turns it into text. A dictionary owns keyed entries,
 * and an entry is a plain value, a list of values, the nodes of a contour, a nested dictionary or
 * a list of dictionaries. Callers fill the tree in whatever order suits them, and ExportGlyphsText
 * then walks it from the root: each dictionary sorts its entries by key and has them write key and
 * value, and nested dictionaries come back to the same Export. Strings are kept raw and quoted
 * only while writing. Line breaks get their final form in one last pass over the whole text.
 */
#include "formats/glyphs/glyphs.writer.tree.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fontdata/fontdata.languages.h"
#include "fontdata/namedatatypes.h"
#include "fontdata/tagsettings.h"
#include "foundation/utils.format.h"
#include "geometry/outlinecontours.conversion.h"
#include "geometry/outlinecontours.h"
#include "variations/variations.axes.h"

namespace qm {

namespace {

const QString kTreeBreak = QStringLiteral("\r\n");

// Only these ASCII characters may stand without quotes. A minus, a space or an accented letter
// forces them, so "a-b" is written quoted.
bool IsBareChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '_' ||
         u == '/' || u == '$';
}

// Catches text that a reader could take for a number though it has only bare characters, such as
// ".5". The words for infinity and not-a-number count in any case, so a glyph named "infinity" is
// written in quotes.
bool ReadsAsNumber(const QString& aText) {
  bool ok = false;
  aText.toDouble(&ok);
  if (ok) return true;
  const QString lower = aText.toLower();
  return lower == QLatin1String("nan") || lower == QLatin1String("inf") || lower == QLatin1String("infinity");
}

QString Escaped(const QString& aText) {
  QString result;
  result.reserve(aText.size() + 2);
  result += QLatin1Char('"');
  for (QChar c : aText) {
    // Only the backslash and the quote are escaped. Line breaks go through as they are and are
    // made uniform by ExportGlyphsText.
    if (c == QLatin1Char('\\') || c == QLatin1Char('"')) result += QLatin1Char('\\');
    result += c;
  }
  result += QLatin1Char('"');
  return result;
}

// "(" line break, the elements separated by "," and a line break, a line
// break after the last, ")"; an empty column is "(" and ")" on two lines.
void WriteColumn(QString& aOut, const QStringList& aElements) {
  aOut += QLatin1Char('(');
  aOut += kTreeBreak;
  for (int i = 0; i < aElements.size(); ++i) {
    if (i > 0) aOut += QLatin1Char(',') + kTreeBreak;
    aOut += aElements[i];
  }
  if (!aElements.isEmpty()) aOut += kTreeBreak;
  aOut += QLatin1Char(')');
}

// The one-line form, as in (10,20), without a space after the comma. Elements have to come in
// already quoted or formatted.
void WriteTuple(QString& aOut, const QStringList& aElements) {
  aOut += QLatin1Char('(') + aElements.join(QLatin1Char(',')) + QLatin1Char(')');
}

}  // namespace

QString QuoteGlyphsString(const QString& aText) {
  // Empty text has to be quoted or nothing would stand for it. A leading digit is enough for
  // quotes even where the whole is no number, as in "1.sc".
  bool bare = !aText.isEmpty() && !aText.at(0).isDigit() && !ReadsAsNumber(aText);
  for (int i = 0; bare && i < aText.size(); ++i) bare = IsBareChar(aText.at(i));
  return bare ? aText : Escaped(aText);
}

// Quotes even text that could stand bare, unlike QuoteGlyphsString.
QString QuoteGlyphsText(const QString& aText) { return Escaped(aText); }

QString FormatGlyphsNumber(double aValue) {
  // Infinity and not-a-number have no spelling here and become 0.
  if (!std::isfinite(aValue)) return QStringLiteral("0");
  QString text = FormatFixed(aValue, 3, false, InvariantFormatSettings());
  // Zeros are cut only behind a decimal point, so "12.500" becomes "12.5" and "100.000" becomes
  // "100", while a text "100" without a point keeps its zeros.
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  // A small negative such as -0.0004 rounds to zero but keeps its sign, which is dropped here.
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  return text;
}

QString GlyphsMasterId(int32_t aIndex) {
  // Pads to three digits: 7 gives "m007" and 1000 stays "m1000". A negative index gets one place
  // more for its sign, so -1 gives "m00-1".
  return QStringLiteral("m") + QString::number(aIndex).rightJustified(aIndex < 0 ? 4 : 3, QLatin1Char('0'));
}

QString GlyphsLanguageCode(int32_t aLcid) {
  // The default language is tested before the table is asked. An empty result makes AddDictValues
  // leave the name out.
  if (aLcid == DefaultNameLanguage) return QStringLiteral("dflt");
  return GlyphsLanguageFromLcid(aLcid);
}

// ---- entries

void TGlyphsStorageBase::ExportKeyValue(QString& aOut) const {
  // Keys follow the same quoting as values, which matters where they are data: an axis name with a
  // space, or a mapping key such as 400, is quoted.
  aOut += QuoteGlyphsString(fKey);
  aOut += QStringLiteral(" = ");
  ExportValue(aOut);
  aOut += QLatin1Char(';');
  aOut += kTreeBreak;
}

void TGlyphsStorageString::ExportValue(QString& aOut) const { aOut += QuoteGlyphsString(Value); }

void TGlyphsStorageStringBackslash::ExportValue(QString& aOut) const { aOut += QuoteGlyphsText(Value); }

void TGlyphsStorageInteger::ExportValue(QString& aOut) const { aOut += QString::number(int32_t(Value)); }

void TGlyphsStorageDouble::ExportValue(QString& aOut) const { aOut += FormatGlyphsNumber(Value); }

void TGlyphsStorageDoubles::ExportValue(QString& aOut) const {
  QStringList elements;
  // Rounding to three decimals also hides the noise of widening a float, so 0.1 stays 0.1.
  for (float value : Values) elements << FormatGlyphsNumber(double(value));
  if (AsTuple)
    WriteTuple(aOut, elements);
  else
    WriteColumn(aOut, elements);
}

void TGlyphsStorageIntegers::ExportValue(QString& aOut) const {
  QStringList elements;
  for (int32_t value : Values) elements << QString::number(value);
  if (AsTuple)
    WriteTuple(aOut, elements);
  else
    WriteColumn(aOut, elements);
}

void TGlyphsStorageStrings::ExportValue(QString& aOut) const {
  QStringList elements;
  for (const QString& value : Values) elements << QuoteGlyphsString(value);
  WriteColumn(aOut, elements);
}

void TGlyphsStorageNodes::ExportValue(QString& aOut) const {
  aOut += QLatin1Char('(') + kTreeBreak;
  // The break after the last element is written in any case, so a contour without points leaves a
  // blank line between the parentheses, unlike WriteColumn.
  for (int i = 0; i < Nodes.size(); ++i) {
    if (i > 0) aOut += QLatin1Char(',') + kTreeBreak;
    aOut += Nodes[i];
  }
  aOut += kTreeBreak + QLatin1Char(')');
}

// Formats the nodes at once, so the contour is not needed any more when the tree is written.
void TGlyphsStorageNodes::Assign(const TContour& aContour) {
  Nodes.clear();
  const int n = aContour.Count();
  const QString curve = aContour.BezierCurve() == TBezierCurve::bcCubicCFF ? QStringLiteral("c") : QStringLiteral("q");
  for (int k = 0; k < n; ++k) {
    // A closed contour starts with its second point and ends with its first: 4 points are written
    // as 1, 2, 3, 0. NodeIndex in the glyph writer relies on this order for the origin and target
    // of hints.
    const int index = aContour.Closed() ? (k + 1) % n : k;
    const TTrueTypePoint* point = aContour.Items(index);
    QString kind;
    // The kind tells how the node is reached. Off-curve points are "o", an on-curve point after
    // another is the end of a line, "l", and one after an off-curve point ends a curve, "c" or
    // "q", with an "s" added where the point is smooth. An off-curve point is never asked for its
    // smoothness.
    if (!point->OnCurve)
      kind = QStringLiteral("o");
    else if (aContour.PointBefore(index)->OnCurve)
      kind = QStringLiteral("l");
    else
      kind = curve + (GetPointInfo(aContour, index).IsSmooth ? QStringLiteral("s") : QString());
    Nodes << QLatin1Char('(') + FormatGlyphsNumber(point->Coordinate.X) + QLatin1Char(',') +
                 FormatGlyphsNumber(point->Coordinate.Y) + QLatin1Char(',') + kind + QLatin1Char(')');
  }
}

TGlyphsStorageDict::TGlyphsStorageDict(const QString& aKey, std::unique_ptr<TGlyphsDictionaryBase> aDict)
    : TGlyphsStorageBase(aKey), fDict(std::move(aDict)) {}

TGlyphsStorageDict::~TGlyphsStorageDict() = default;

void TGlyphsStorageDict::ExportValue(QString& aOut) const { fDict->Export(aOut); }

TGlyphsStorageList::~TGlyphsStorageList() = default;

void TGlyphsStorageList::ExportValue(QString& aOut) const {
  aOut += QLatin1Char('(') + kTreeBreak;
  for (size_t i = 0; i < fDicts.size(); ++i) {
    if (i > 0) aOut += QLatin1Char(',') + kTreeBreak;
    fDicts[i]->Export(aOut);
  }
  aOut += kTreeBreak + QLatin1Char(')');
}

void TGlyphsStorageList::AddDictValue(const QString& aKey, const QString& aValue) {
  // An empty value adds no entry at all, so callers need not test for it.
  if (aValue.isEmpty()) return;
  TGlyphsDictionaryBase& dict = AddDict();
  dict.AddPair(QStringLiteral("key"), aKey);
  dict.AddPair(QStringLiteral("value"), aValue);
}

void TGlyphsStorageList::AddDictValues(const QString& aKey, const TSingleNameList& aValues) {
  if (aValues.Count() == 0) return;
  TGlyphsDictionaryBase& dict = AddDict();
  dict.AddPair(QStringLiteral("key"), aKey);
  TGlyphsStorageList& values = dict.AddList(QStringLiteral("values"));
  for (int i = 0; i < aValues.Count(); ++i) {
    const TSingleName* name = aValues.Get(i);
    const QString language = GlyphsLanguageCode(name->Language);
    // A name whose language has no code in the format is left out, while the others are still
    // written.
    if (language.isEmpty()) continue;
    TGlyphsDictionaryBase& entry = values.AddDict();
    entry.AddPair(QStringLiteral("language"), language);
    entry.AddPair(QStringLiteral("value"), name->Value);
  }
}

// ---- dictionaries

TGlyphsDictionaryBase::~TGlyphsDictionaryBase() = default;

// Searches in order and returns the first match, or null. The dictionary keeps ownership of the
// entry.
TGlyphsStorageBase* TGlyphsDictionaryBase::Find(const QString& aKey) const {
  for (const auto& entry : fEntries)
    if (entry->Key() == aKey) return entry.get();
  return nullptr;
}

void TGlyphsDictionaryBase::AddPair(const QString& aKey, const QString& aValue) {
  Add(std::make_unique<TGlyphsStorageString>(aKey, aValue));
}

void TGlyphsDictionaryBase::AddPair(const QString& aKey, int32_t aValue) {
  Add(std::make_unique<TGlyphsStorageInteger>(aKey, aValue));
}

void TGlyphsDictionaryBase::AddPair(const QString& aKey, double aValue) {
  Add(std::make_unique<TGlyphsStorageDouble>(aKey, aValue));
}

void TGlyphsDictionaryBase::AddPair(const QString& aKey, bool aValue) {
  // The format's booleans are written as 1 and 0.
  Add(std::make_unique<TGlyphsStorageInteger>(aKey, aValue ? 1 : 0));
}

void TGlyphsDictionaryBase::AddPair(const QString& aKey, TTag aValue) { AddPair(aKey, TagToString(aValue)); }

void TGlyphsDictionaryBase::AddPair(const QString& aKey, const std::vector<int32_t>& aValues, bool aAsTuple) {
  auto entry = std::make_unique<TGlyphsStorageIntegers>(aKey);
  entry->Values = aValues;
  entry->AsTuple = aAsTuple;
  Add(std::move(entry));
}

void TGlyphsDictionaryBase::AddPair(const QString& aKey, const TTagObject& aTag) {
  // Without a tag nothing is added, so callers can pass the object unchecked.
  if (aTag.TagType() == TTagType::ttNone) return;
  const TAlphaColor color = aTag.TagColor();
  int index = -1;
  // A colour of the known palette is written as its index. Any other becomes four numbers with the
  // top byte moved to the end: 0x80FF4020 gives (255,64,32,128).
  if (TTagSettings::FindTagColorIndex(color, index)) {
    AddPair(aKey, int32_t(index));
    return;
  }
  AddPair(aKey,
          std::vector<int32_t>{int32_t((color >> 16) & 0xFF), int32_t((color >> 8) & 0xFF), int32_t(color & 0xFF),
                               int32_t((color >> 24) & 0xFF)},
          true);
}

void TGlyphsDictionaryBase::AddPairBackslash(const QString& aKey, const QString& aValue) {
  Add(std::make_unique<TGlyphsStorageStringBackslash>(aKey, aValue));
}

void TGlyphsDictionaryBase::AddPairOptional(const QString& aKey, const QString& aValue, const QString& aDefault) {
  if (aValue != aDefault) AddPair(aKey, aValue);
}

void TGlyphsDictionaryBase::AddPairOptional(const QString& aKey, int32_t aValue, int32_t aDefault) {
  if (aValue != aDefault) AddPair(aKey, aValue);
}

void TGlyphsDictionaryBase::AddPairOptional(const QString& aKey, double aValue, double aDefault) {
  // The comparison is exact. Not-a-number equals no default, so it gets through here and
  // FormatGlyphsNumber then writes it as 0.
  if (!(aValue == aDefault)) AddPair(aKey, aValue);
}

void TGlyphsDictionaryBase::AddPairOptional(const QString& aKey, bool aValue, bool aDefault) {
  if (aValue != aDefault) AddPair(aKey, aValue);
}

void TGlyphsDictionaryBase::AddPairOptional(const QString& aKey, const std::vector<float>& aValues) {
  // An empty list means no key, not an empty column.
  if (aValues.empty()) return;
  auto entry = std::make_unique<TGlyphsStorageDoubles>(aKey);
  entry->Values = aValues;
  Add(std::move(entry));
}

void TGlyphsDictionaryBase::AddTuple2(const QString& aKey, double aValue1, double aValue2) {
  auto entry = std::make_unique<TGlyphsStorageDoubles>(aKey);
  // The pair is stored as floats, about seven significant digits, and written with at most three
  // decimals.
  entry->Values = {float(aValue1), float(aValue2)};
  entry->AsTuple = true;
  Add(std::move(entry));
}

// The overload follows the argument types, so both values have to be of one type; an integer with
// a double would be ambiguous.
void TGlyphsDictionaryBase::AddTuple2(const QString& aKey, int32_t aValue1, int32_t aValue2) {
  AddPair(aKey, std::vector<int32_t>{aValue1, aValue2}, true);
}

void TGlyphsDictionaryBase::AddDateTime(const QString& aKey, double aValue) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  // Milliseconds are decoded but not written, and no time zone is added. Each part is padded with
  // zeros, so the texts have a fixed width.
  DecodeDateTime(aValue, year, month, day, hour, minute, second, ms);
  AddPair(aKey, QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second));
}

void TGlyphsDictionaryBase::AddMasterID(const QString& aKey, int32_t aIndex) { AddPair(aKey, GlyphsMasterId(aIndex)); }

TGlyphsDictionaryBase& TGlyphsDictionaryBase::AddPairDict(const QString& aKey) {
  // The returned dictionary belongs to this one through its entry and may be filled after the
  // call. Sorting on export moves the pointers to entries, not the entries themselves.
  return Add(std::make_unique<TGlyphsStorageDict>(aKey, std::make_unique<TGlyphsDictionaryBase>()))->Dict();
}

TGlyphsStorageList& TGlyphsDictionaryBase::AddList(const QString& aKey) {
  return *Add(std::make_unique<TGlyphsStorageList>(aKey));
}

void TGlyphsDictionaryBase::AddNameValue(const QString& aName, int32_t aValue) {
  AddPair(QStringLiteral("name"), aName);
  AddPair(QStringLiteral("value"), aValue);
}

void TGlyphsDictionaryBase::AddNameValue(const QString& aName, const QString& aValue) {
  AddPair(QStringLiteral("name"), aName);
  AddPair(QStringLiteral("value"), aValue);
}

void TGlyphsDictionaryBase::AddNameValueBits(const QString& aName, uint32_t aValue) {
  std::vector<int32_t> bits;
  // Writes the numbers of the set bits: 65 has bits 0 and 6 and gives 0 and 6. The shift is
  // unsigned so that bit 31 works too, and a value of 0 gives an empty column.
  for (int32_t bit = 0; bit < 32; ++bit)
    if (aValue & (uint32_t(1) << bit)) bits.push_back(bit);
  AddPair(QStringLiteral("name"), aName);
  AddPair(QStringLiteral("value"), bits, false);
}

void TGlyphsDictionaryBase::AddNameValueStrings(const QString& aName, const QStringList& aValues) {
  AddPair(QStringLiteral("name"), aName);
  auto entry = std::make_unique<TGlyphsStorageStrings>(QStringLiteral("value"));
  entry->Values = aValues;
  Add(std::move(entry));
}

void TGlyphsDictionaryBase::AddNameValueAxisMappings(const TVariationAxes& aAxes) {
  // Without a map on any axis the parameter is not written, and the dictionary is left as it was.
  if (!aAxes.HasAxisValueMaps()) return;
  AddPair(QStringLiteral("name"), QStringLiteral("Axis Mappings"));
  TGlyphsDictionaryBase& value = AddPairDict(QStringLiteral("value"));
  for (int a = 0; a < aAxes.Count(); ++a) {
    const TVariationAxis* axis = aAxes.Items(a);
    if (!axis->axisUsed) continue;
    TGlyphsDictionaryBase& maps = value.AddPairDict(TagToString(axis->AxisTag));
    // The format's builds leave out an axis the parameter does not name:
    // one without maps is named with the identity at its ends and default.
    if (!axis->HasAxisValueMaps()) {
      // Sorting brings equal values together, which unique needs to drop them. With 400, 400, 700
      // the keys are 400 and 700; otherwise 400 would appear twice in one dictionary.
      std::vector<double> ends{axis->minValue, axis->defaultValue, axis->maxValue};
      std::sort(ends.begin(), ends.end());
      ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
      for (double end : ends) maps.AddPair(FormatGlyphsNumber(end), end);
      continue;
    }
    for (const TAxisValueMap& map : axis->AxisValueMaps.Values())
      maps.AddPair(FormatGlyphsNumber(map.fromCoordinate), map.toCoordinate);
  }
}

void TGlyphsDictionaryBase::Export(QString& aOut) {
  // Sorts in place, which is why this method is not const. The comparison goes by character code,
  // so capitals come before small letters. The sort is not stable, so entries with equal keys
  // would have no fixed order.
  std::sort(fEntries.begin(), fEntries.end(), [](const auto& a, const auto& b) {
    return QString::compare(a->Key(), b->Key(), Qt::CaseSensitive) < 0;
  });
  aOut += QLatin1Char('{') + kTreeBreak;
  for (const auto& entry : fEntries) entry->ExportKeyValue(aOut);
  aOut += QLatin1Char('}');
}

QString ExportGlyphsText(TGlyphsDictionaryBase& aRoot) {
  QString text;
  text.reserve(1 << 16);
  aRoot.Export(text);
  // Line breaks held by values come in any form; the file has CR LF only.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // The pairs have to be reduced before this step, or each CR LF would turn into two breaks. After
  // it only LF is left, so the last replacement cannot double a CR.
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  text.replace(QLatin1Char('\n'), kTreeBreak);
  return text;
}

}  // namespace qm
