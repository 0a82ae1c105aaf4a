/*
 * Turns font info and lib values into the lines of an XML property list and writes such lines to
 * disk. Each entry pairs a key with a typed value; TUFOFontInfoList owns the entries, sorts them
 * by key and has each append its key and then its value to one shared QStringList. All text passes
 * through XmlText on the way, which escapes it and can report dropped characters to a warning
 * list. Export writes neither the enclosing dict nor the plist header and footer, so a caller has
 * to place those around it before SaveUFOLines. The ufo::TStringBuilderEx at the end is a separate
 * indented builder with its own line list.
 */
#include "formats/ufo/plistwriter.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "fontdata/fontdata.languages.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/namedatatypes.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.format.h"
#include "foundation/utils.safefile.h"

namespace qm {

// The invariant settings keep the decimal separator a point whatever the user's locale, as a
// property list requires.
QString UFOGeneralNumber(double aValue) {
  return Format(QStringLiteral("%g"), {aValue}, InvariantFormatSettings());
}

QString PlistInteger(int64_t aValue) { return QStringLiteral("<integer>%1</integer>").arg(aValue); }

QString PlistReal(double aValue) { return QStringLiteral("<real>%1</real>").arg(UFOGeneralNumber(aValue)); }

// Writes a value within 1e-7 of a whole number as an integer and anything else as a real:
// 499.99999999 gives the integer 500, 0.5 stays a real. The 9.0e15 limit lies just below 2^53, so
// the cast to int64_t cannot overflow and the integer is exact. NaN and infinities fail the test
// and go to PlistReal.
QString PlistNumber(double aValue) {
  const double rounded = std::nearbyint(aValue);
  if (std::fabs(aValue - rounded) <= 1e-7 && std::fabs(rounded) < 9.0e15) return PlistInteger(int64_t(rounded));
  return PlistReal(aValue);
}

// Works on UTF-16 code units. What goes is a surrogate without its partner, a control character
// below 0x20 other than tab, line feed and carriage return, and U+FFFE and U+FFFF. aDropped may be
// null; otherwise it is set even when nothing was dropped.
QString DropNonXmlCharacters(const QString& aText, int* aDropped) {
  QString result;
  result.reserve(aText.size());
  int dropped = 0;
  const qsizetype n = aText.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = aText[i].unicode();
    if (QChar::isHighSurrogate(u)) {
      // The bounds test comes first, so a high surrogate at the very end counts as unpaired. The
      // extra increment steps over the low half, which would otherwise be dropped as a stray on
      // the next pass.
      if (i + 1 < n && QChar::isLowSurrogate(aText[i + 1].unicode())) {
        result += aText[i];
        result += aText[i + 1];
        ++i;
      } else {
        ++dropped;
      }
      continue;
    }
    if (QChar::isLowSurrogate(u) || (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE ||
        u == 0xFFFF) {
      ++dropped;
      continue;
    }
    result += QChar(u);
  }
  if (aDropped) *aDropped = dropped;
  return result;
}

// aWarnings may be null; the characters are then dropped without a report. The carriage return has
// to be replaced after EscapeXml, which would otherwise escape the ampersand of the reference
// itself.
QString XmlText(const QString& aText, QStringList* aWarnings) {
  int dropped = 0;
  const QString clean = DropNonXmlCharacters(aText, &dropped);
  if (dropped > 0 && aWarnings) {
    // The excerpt comes from the raw text, so the dropped characters show up as question marks.
    // Every surrogate is masked, even in a valid pair, so cutting at 40 units cannot leave half a
    // pair in the message.
    QString shown = aText.left(40);
    for (QChar& c : shown)
      if (c.unicode() < 0x20 || c.isSurrogate() || c.unicode() >= 0xFFFE) c = QLatin1Char('?');
    // The excerpt is filled in last, so a percent sign with a digit inside it is not taken for a
    // placeholder.
    aWarnings->append(QStringLiteral("%1 character(s) that XML cannot hold dropped from \"%2\"").arg(dropped).arg(shown));
  }
  // A carriage return as a reference: an XML reader turns a bare one, and
  // "\r\n", into "\n" (a name record's line breaks would change).
  return EscapeXml(clean).replace(QLatin1Char('\r'), QLatin1String("&#13;"));
}

// Leaves the plist element open for WritePlistFooter to close. The encoding declared here has to
// match the UTF-8 that SaveUFOLines writes.
void WritePlistHeader(QStringList& aLines) {
  aLines << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
         << QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">")
         << QStringLiteral("<plist version=\"1.0\">");
}

void WritePlistFooter(QStringList& aLines) { aLines << QStringLiteral("</plist>"); }

// Line ends go only between the lines, so the file has none after its last line. The bytes are
// complete before the file is opened for writing.
void SaveUFOLines(const QStringList& aLines, const QString& aFileName) {
  const QByteArray bytes = aLines.join(QStringLiteral("\r\n")).toUtf8();
  SaveFileSafely(aFileName, [&](TStream& aStream) { aStream.WriteBuffer(bytes.constData(), bytes.size()); });
}

// ---------------------------------------------------------------------------
// Entries

void TUFOFontInfoBase::SetKeyFontInfo(TKeyFontInfo aKey) {
  fKeyFontInfo = aKey;
  Key = FontInfoKeyName(aKey);
}

// Sets the target and warning list that all the Export helpers below write to, so none of them may
// be called before it. Only the pointers are kept: both lists have to outlive the call.
void TUFOFontInfoBase::ExportKeyValue(QStringList& aTarget, QStringList* aWarnings) {
  fTarget = &aTarget;
  fWarnings = aWarnings;
  ExportKey(Key);
  ExportValue();
}

void TUFOFontInfoBase::AddLine(const QString& aText) { fTarget->append(QString(fIndent, QLatin1Char(' ')) + aText); }

void TUFOFontInfoBase::ExportKey(const QString& aText) {
  AddLine(QStringLiteral("<key>%1</key>").arg(XmlText(aText, fWarnings)));
}

void TUFOFontInfoBase::ExportString(const QString& aText) {
  AddLine(QStringLiteral("<string>%1</string>").arg(XmlText(aText, fWarnings)));
}

void TUFOFontInfoBase::ExportInteger(int64_t aValue) { AddLine(PlistInteger(aValue)); }

void TUFOFontInfoBase::ExportKeyInteger(const QString& aKey, int64_t aValue) {
  ExportKey(aKey);
  ExportInteger(aValue);
}

// With aSkipEmpty, blank text leaves out the key as well, so no key is left without a value.
// Trimming serves the test only; the text is written with its spaces.
void TUFOFontInfoBase::ExportKeyString(const QString& aKey, const QString& aText, bool aSkipEmpty) {
  if (aSkipEmpty && Trim(aText).isEmpty()) return;
  ExportKey(aKey);
  ExportString(aText);
}

// Writes the whole text as the single element of an array; it is not split. Blank text writes
// nothing, not even the key.
void TUFOFontInfoBase::ExportStringArray(const QString& aKey, const QString& aText) {
  if (Trim(aText).isEmpty()) return;
  ExportKey(aKey);
  AddLine(QStringLiteral("<array>"));
  Indent();
  ExportString(aText);
  Outdent();
  AddLine(QStringLiteral("</array>"));
}

// Lists the set bits in ascending order, each as its position plus aBase: mask 0x5 with base 32
// gives 32 and 34. The shifted 1 is unsigned so that bit 31 is well defined.
void TUFOFontInfoBase::ExportBitNumbers(uint32_t aMask, int aBase) {
  for (int b = 0; b < 32; ++b)
    if (aMask & (uint32_t(1) << b)) ExportInteger(aBase + b);
}

// A zero mask still writes the key, with an empty array.
void TUFOFontInfoBase::ExportKeyBitNumbers(const QString& aKey, uint32_t aMask) {
  ExportKey(aKey);
  AddLine(QStringLiteral("<array>"));
  Indent();
  ExportBitNumbers(aMask, 0);
  Outdent();
  AddLine(QStringLiteral("</array>"));
}

// Stays a real even for a whole value, unlike the elements of TUFOFontInfoNumbers, which become
// integers when whole.
void TUFOFontInfoDouble::ExportValue() { AddLine(PlistReal(Value)); }

void TUFOFontInfoIntegers::ExportValue() {
  AddLine(QStringLiteral("<array>"));
  Indent();
  for (int32_t v : Values) ExportInteger(v);
  Outdent();
  AddLine(QStringLiteral("</array>"));
}

void TUFOFontInfoNumbers::ExportValue() {
  AddLine(QStringLiteral("<array>"));
  Indent();
  for (double v : Values) AddLine(PlistNumber(v));
  Outdent();
  AddLine(QStringLiteral("</array>"));
}

// Treats the four masks as one 128-bit set, Value1 lowest: bit 0 of Value2 is written as 32 and
// bit 31 of Value4 as 127.
void TUFOFontInfoBitNumbers::ExportValue() {
  AddLine(QStringLiteral("<array>"));
  Indent();
  const uint32_t masks[4] = {Value1, Value2, Value3, Value4};
  for (int k = 0; k < 4; ++k) ExportBitNumbers(masks[k], 32 * k);
  Outdent();
  AddLine(QStringLiteral("</array>"));
}

void TUFOFontInfoPanose::ExportValue() {
  AddLine(QStringLiteral("<array>"));
  Indent();
  // The position in the array is the only thing that identifies a field, so this must stay in the
  // order of the ten PANOSE digits.
  const uint8_t fields[10] = {Value.FamilyType, Value.SerifStyle,      Value.Weight,   Value.Proportion,
                              Value.Contrast,   Value.StrokeVariation, Value.ArmStyle, Value.Letterform,
                              Value.Midline,    Value.XHeight};
  for (uint8_t v : fields) ExportInteger(v);
  Outdent();
  AddLine(QStringLiteral("</array>"));
}

// The two numbers have no keys; class first, subclass second is the whole format.
void TUFOFontInfoFamilyClass::ExportValue() {
  AddLine(QStringLiteral("<array>"));
  Indent();
  ExportInteger(Class);
  ExportInteger(Subclass);
  Outdent();
  AddLine(QStringLiteral("</array>"));
}

void TUFOFontInfoGaspRangeRecords::ExportValue() {
  AddLine(QStringLiteral("<array>"));
  Indent();
  for (const TUFOGaspRecord& range : Ranges) {
    AddLine(QStringLiteral("<dict>"));
    Indent();
    // The behavior is a set of flags, written as bit numbers: 3 becomes the array 0, 1, and 0 an
    // empty array.
    ExportKeyBitNumbers(QStringLiteral("rangeGaspBehavior"), uint32_t(range.Behavior));
    ExportKeyInteger(QStringLiteral("rangeMaxPPEM"), range.MaxPPEM);
    Outdent();
    AddLine(QStringLiteral("</dict>"));
  }
  Outdent();
  AddLine(QStringLiteral("</array>"));
}

void TUFOFontInfoNameRecords::ExportValue() {
  AddLine(QStringLiteral("<array>"));
  Indent();
  for (const TUFONameRecord& record : Records) {
    AddLine(QStringLiteral("<dict>"));
    Indent();
    ExportKeyInteger(QStringLiteral("nameID"), record.NameID);
    // Platform 3 with encoding 1 is Windows Unicode BMP, so LanguageID has to be a Windows
    // language identifier.
    ExportKeyInteger(QStringLiteral("platformID"), 3);
    ExportKeyInteger(QStringLiteral("encodingID"), 1);
    ExportKeyInteger(QStringLiteral("languageID"), record.LanguageID);
    // An empty string is written too, so that every record has all five keys.
    ExportKeyString(QStringLiteral("string"), record.Text, false);
    Outdent();
    AddLine(QStringLiteral("</dict>"));
  }
  Outdent();
  AddLine(QStringLiteral("</array>"));
}

void TUFOFontInfoStrings::ExportValue() {
  AddLine(QStringLiteral("<array>"));
  Indent();
  for (const QString& v : Values) ExportString(v);
  Outdent();
  AddLine(QStringLiteral("</array>"));
}

// Each of the two arrays is left out when its text is blank; with both blank the dict is empty.
void TUFOLibMeta::ExportValue() {
  AddLine(QStringLiteral("<dict>"));
  Indent();
  ExportStringArray(QStringLiteral("dlng"), Dlng);
  ExportStringArray(QStringLiteral("slng"), Slng);
  Outdent();
  AddLine(QStringLiteral("</dict>"));
}

void TUFOLibKeptLayout::ExportValue() {
  AddLine(QStringLiteral("<dict>"));
  Indent();
  ExportKeyString(QStringLiteral("digest"), Digest, false);
  // The pairs hold pointers, so the loop does not copy the byte arrays.
  for (const auto& [key, bytes] : {std::pair{QStringLiteral("featureSet"), &FeatureSet},
                                   std::pair{QStringLiteral("sideData"), &SideData}}) {
    ExportKey(key);
    AddLine(QStringLiteral("<data>"));
    const QByteArray text = bytes->toBase64();
    // Splits the base64 text into lines of 76 characters: 100 bytes encode to 136 characters,
    // written as lines of 76 and 60. Base64 is plain ASCII, so the Latin-1 conversion loses
    // nothing. Empty data gives a data element without lines, and its key remains.
    for (qsizetype i = 0; i < text.size(); i += 76) AddLine(QString::fromLatin1(text.mid(i, 76)));
    AddLine(QStringLiteral("</data>"));
  }
  Outdent();
  AddLine(QStringLiteral("</dict>"));
}

void TUFOLibHead::ExportValue() {
  AddLine(QStringLiteral("<dict>"));
  Indent();
  ExportKeyInteger(QStringLiteral("fontRevision"), FontRevision);
  ExportKeyInteger(QStringLiteral("macStyle"), MacStyle);
  ExportKeyInteger(QStringLiteral("modified"), Modified);
  Outdent();
  AddLine(QStringLiteral("</dict>"));
}

// Writes a dict of dicts: selector, then base character, then glyph name. The map brings entries
// with the same selector together wherever they stand in Entries and orders the selectors by
// number; within a selector the order of Entries remains. The map points into Entries, which must
// not change meanwhile.
void TUFOLibUnicodeVariationSequences::ExportValue() {
  std::map<int32_t, std::vector<const TEntry*>> bySelector;
  for (const TEntry& entry : Entries) bySelector[entry.Selector].push_back(&entry);
  // Upper-case hex padded to at least four digits: 0x41 gives 0041, while 0xE0100 keeps its five
  // digits.
  const auto hex = [](int32_t aValue) { return QString::number(aValue, 16).toUpper().rightJustified(4, QLatin1Char('0')); };
  AddLine(QStringLiteral("<dict>"));
  Indent();
  for (const auto& [selector, entries] : bySelector) {
    ExportKey(hex(selector));
    AddLine(QStringLiteral("<dict>"));
    Indent();
    for (const TEntry* entry : entries) {
      ExportKey(hex(entry->Base));
      ExportString(entry->Glyph);
    }
    Outdent();
    AddLine(QStringLiteral("</dict>"));
  }
  Outdent();
  AddLine(QStringLiteral("</dict>"));
}

void TUFOLibColorPalettes::ExportValue() {
  // Four places a channel: each of 0 to 255 reads back as itself.
  const auto channel = [](uint32_t aColor, int aShift) {
    // For 128, 128 / 255 = 0.50196 is rounded to 0.502, and 0.502 * 255 = 128.01 returns to 128.
    // PlistNumber turns the ends of the range into the integers 0 and 1.
    return PlistNumber(std::nearbyint(double((aColor >> aShift) & 0xFF) / 255.0 * 10000.0) / 10000.0);
  };
  AddLine(QStringLiteral("<array>"));
  Indent();
  for (const std::vector<uint32_t>& palette : Palettes) {
    AddLine(QStringLiteral("<array>"));
    Indent();
    for (uint32_t color : palette) {
      AddLine(QStringLiteral("<array>"));
      Indent();
      // The top byte of the color goes last: 0xFF800000 is written as 0.502, 0, 0, 1.
      for (int shift : {16, 8, 0, 24}) AddLine(channel(color, shift));
      Outdent();
      AddLine(QStringLiteral("</array>"));
    }
    Outdent();
    AddLine(QStringLiteral("</array>"));
  }
  Outdent();
  AddLine(QStringLiteral("</array>"));
}

void TUFOLibColorLayers::ExportValue() {
  // Sorts a copy, so Glyphs keeps its order. Only the glyphs are sorted; the layers within each
  // glyph are written in the order they are held.
  auto sorted = Glyphs;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  AddLine(QStringLiteral("<dict>"));
  Indent();
  for (const auto& [glyph, layers] : sorted) {
    ExportKey(glyph);
    AddLine(QStringLiteral("<array>"));
    Indent();
    for (const TLayer& layer : layers) {
      AddLine(QStringLiteral("<array>"));
      Indent();
      ExportString(layer.Glyph);
      ExportInteger(layer.Entry);
      Outdent();
      AddLine(QStringLiteral("</array>"));
    }
    Outdent();
    AddLine(QStringLiteral("</array>"));
  }
  Outdent();
  AddLine(QStringLiteral("</dict>"));
}

// ---------------------------------------------------------------------------
// The list

TUFOFontInfoBase* TUFOFontInfoList::Append(std::unique_ptr<TUFOFontInfoBase> aEntry, TKeyFontInfo aKey) {
  aEntry->SetKeyFontInfo(aKey);
  fItems.push_back(std::move(aEntry));
  return fItems.back().get();
}

// For an entry whose Key is already set, since this does not set one.
void TUFOFontInfoList::Add(std::unique_ptr<TUFOFontInfoBase> aEntry) { fItems.push_back(std::move(aEntry)); }

// An empty value adds no entry, so the key is absent from the output. The overload taking a string
// key does not do this and keeps empty values.
void TUFOFontInfoList::AddPair(TKeyFontInfo aKey, const QString& aValue) {
  if (aValue.isEmpty()) return;
  Append(std::make_unique<TUFOFontInfoString>(aValue), aKey);
}

void TUFOFontInfoList::AddPair(TKeyFontInfo aKey, int64_t aValue) {
  Append(std::make_unique<TUFOFontInfoInteger>(aValue), aKey);
}

void TUFOFontInfoList::AddPair(TKeyFontInfo aKey, double aValue) {
  Append(std::make_unique<TUFOFontInfoDouble>(aValue), aKey);
}

// For keys without a TKeyFontInfo value: Key is set directly, so fKeyFontInfo is not assigned
// here.
void TUFOFontInfoList::AddPair(const QString& aKey, const QString& aValue) {
  auto entry = std::make_unique<TUFOFontInfoString>(aValue);
  entry->Key = aKey;
  fItems.push_back(std::move(entry));
}

void TUFOFontInfoList::AddPair(const QString& aKey, int64_t aValue) {
  auto entry = std::make_unique<TUFOFontInfoInteger>(aValue);
  entry->Key = aKey;
  fItems.push_back(std::move(entry));
}

void TUFOFontInfoList::AddBitNumbers(TKeyFontInfo aKey, uint32_t aMask) { AddBitNumbers(aKey, aMask, 0, 0, 0); }

void TUFOFontInfoList::AddBitNumbers(TKeyFontInfo aKey, uint32_t aMask1, uint32_t aMask2, uint32_t aMask3,
                                     uint32_t aMask4) {
  auto entry = std::make_unique<TUFOFontInfoBitNumbers>();
  entry->Value1 = aMask1;
  entry->Value2 = aMask2;
  entry->Value3 = aMask3;
  entry->Value4 = aMask4;
  Append(std::move(entry), aKey);
}

// A TDateTime counts days from 30 December 1899, with the time as the fraction: 2.25 becomes
// 1900/01/01 06:00:00. Rounding to whole seconds keeps a fraction that falls just short from
// losing a second. Working in UTC keeps the clock time as given, with no zone or daylight shift.
void TUFOFontInfoList::AddDateTime(TKeyFontInfo aKey, TDateTime aValue) {
  const QDateTime base(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
  const QDateTime when = base.addSecs(int64_t(std::llround(aValue * 86400.0)));
  Append(std::make_unique<TUFOFontInfoString>(when.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))), aKey);
}

void TUFOFontInfoList::AddFamilyClass(TKeyFontInfo aKey, int32_t aClass, int32_t aSubclass) {
  Append(std::make_unique<TUFOFontInfoFamilyClass>(aClass, aSubclass), aKey);
}

void TUFOFontInfoList::AddIntegers(TKeyFontInfo aKey, const QVector<int32_t>& aValues) {
  Append(std::make_unique<TUFOFontInfoIntegers>(aValues), aKey);
}

void TUFOFontInfoList::AddNumbers(TKeyFontInfo aKey, const QVector<double>& aValues) {
  Append(std::make_unique<TUFOFontInfoNumbers>(aValues), aKey);
}

void TUFOFontInfoList::AddPanose(TKeyFontInfo aKey, const TPanose& aValue) {
  Append(std::make_unique<TUFOFontInfoPanose>(aValue), aKey);
}

// Exact, case-sensitive comparison over all entries. The Add methods do not check for an existing
// key, so a caller that must not add one twice can ask here first.
bool TUFOFontInfoList::Contains(const QString& aKey) const {
  return std::any_of(fItems.begin(), fItems.end(), [&](const auto& aItem) { return aItem->Key == aKey; });
}

// Upper case therefore sorts before lower case. The sort is stable, so entries with equal keys
// stay in the order they were added.
void TUFOFontInfoList::SortForExport() {
  // QString's operator< compares UTF-16 code units.
  std::stable_sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) { return a->Key < b->Key; });
}

// Reorders the list itself, not a copy, so entries stay sorted by key after the call.
void TUFOFontInfoList::Export(QStringList& aTarget, QStringList* aWarnings) {
  SortForExport();
  for (const auto& item : fItems) item->ExportKeyValue(aTarget, aWarnings);
}

// ---------------------------------------------------------------------------
// The indented builder

namespace ufo {

void TStringBuilderEx::Append(const QString& aText) { fLines.append(QString(fIndent, QLatin1Char(' ')) + aText); }

// The text goes out at the old depth and only what follows is indented. An empty text just
// indents.
void TStringBuilderEx::BeginIndent(const QString& aText) {
  if (!aText.isEmpty()) Append(aText);
  fIndent += 2;
}

// Steps back before writing, so the closing text lines up with the one given to BeginIndent. The
// depth stops at 0 if there are more ends than begins.
void TStringBuilderEx::EndIndent(const QString& aText) {
  fIndent = std::max(0, fIndent - 2);
  if (!aText.isEmpty()) Append(aText);
}

// Writes one element per name that is not the default, with its language tag as xml:lang. Default
// names are skipped, and a list holding nothing else writes nothing.
void TStringBuilderEx::ExportLocalisedNames(const QString& aElement, const TSingleNameList& aNames) {
  if (aNames.NonDefaultCount() <= 0) return;
  for (int i = 0; i < aNames.Count(); ++i) {
    const TSingleName* name = aNames.Get(i);
    if (name->IsDefault()) continue;
    // The three-argument arg fills all places in one pass, so a percent sign with a digit inside a
    // name stays as it is.
    Append(QStringLiteral("<%1 xml:lang=\"%2\">%3</%1>")
               .arg(aElement, LanguageTagFromLcid(name->Language), Escaped(name->Value)));
  }
}

}  // namespace ufo

}  // namespace qm
