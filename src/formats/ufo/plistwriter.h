#pragma once
// Writing UFO property lists and designspace text line by line: the number
// and text forms, the keyed entries of a plist dict, the indented builder,
// and the one way a written file reaches the disk (UTF-8 without a
// byte-order mark, CR LF between lines, none after the last, through
// SaveFileSafely).
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.types.h"
#include "foundation/utils.format.h"
#include "formats/ufo/ufodatatypes.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TFontContainer;
class TGaspRanges;
class TGlyphContainer;
class TSingleNameList;
class TVariationMetrics;

// "<integer>%d</integer>".
QString PlistInteger(int64_t aValue);
// "<real>%g</real>": up to 15 significant digits, "." as separator.
QString PlistReal(double aValue);
// The integer form when the value is whole within 1e-7, else the real form.
QString PlistNumber(double aValue);
// %g in the invariant form.
QString UFOGeneralNumber(double aValue);

// The text escaped for XML, without the characters XML 1.0 cannot hold
// (controls other than TAB, LF and CR, U+FFFE, U+FFFF, lone surrogates);
// each drop adds a line naming the text to aWarnings (when given).
QString XmlText(const QString& aText, QStringList* aWarnings);
// The text without those characters; aDropped (when given) counts them.
QString DropNonXmlCharacters(const QString& aText, int* aDropped);

// The three header lines and the footer line of a property list.
void WritePlistHeader(QStringList& aLines);
void WritePlistFooter(QStringList& aLines);
// Replaces the file safely with the lines.
void SaveUFOLines(const QStringList& aLines, const QString& aFileName);

// One key and its value in a plist dict.
class TUFOFontInfoBase : public TObjectEx {
  QM_OBJECTEX(TUFOFontInfoBase, EUFOException)

 public:
  TUFOFontInfoBase() = default;
  ~TUFOFontInfoBase() override = default;

  TKeyFontInfo KeyFontInfo() const { return fKeyFontInfo; }
  void SetKeyFontInfo(TKeyFontInfo aKey);
  QString Key;

  // The key line at the entry's indent, then the value lines.
  void ExportKeyValue(QStringList& aTarget, QStringList* aWarnings);

 protected:
  virtual void ExportValue() = 0;

  void AddLine(const QString& aText);
  void Indent() { fIndent += 2; }
  void Outdent() { fIndent -= 2; }
  void ExportKey(const QString& aText);
  void ExportString(const QString& aText);
  void ExportInteger(int64_t aValue);
  void ExportKeyInteger(const QString& aKey, int64_t aValue);
  void ExportKeyString(const QString& aKey, const QString& aText, bool aSkipEmpty);
  void ExportStringArray(const QString& aKey, const QString& aText);
  void ExportBitNumbers(uint32_t aMask, int aBase);
  void ExportKeyBitNumbers(const QString& aKey, uint32_t aMask);

 private:
  QStringList* fTarget = nullptr;  // not owned
  QStringList* fWarnings = nullptr;
  int fIndent = 2;
  TKeyFontInfo fKeyFontInfo = TKeyFontInfo::kfi_unknown;
};

class TUFOFontInfoString : public TUFOFontInfoBase {
 public:
  explicit TUFOFontInfoString(QString aValue) : Value(std::move(aValue)) {}
  QString Value;

 protected:
  void ExportValue() override { ExportString(Value); }
};

class TUFOFontInfoInteger : public TUFOFontInfoBase {
 public:
  explicit TUFOFontInfoInteger(int64_t aValue) : Value(aValue) {}
  int64_t Value;

 protected:
  void ExportValue() override { ExportInteger(Value); }
};

// Always the real form, also for whole numbers.
class TUFOFontInfoDouble : public TUFOFontInfoBase {
 public:
  explicit TUFOFontInfoDouble(double aValue) : Value(aValue) {}
  double Value;

 protected:
  void ExportValue() override;
};

class TUFOFontInfoIntegers : public TUFOFontInfoBase {
 public:
  explicit TUFOFontInfoIntegers(QVector<int32_t> aValues) : Values(std::move(aValues)) {}
  QVector<int32_t> Values;

 protected:
  void ExportValue() override;
};

class TUFOFontInfoNumbers : public TUFOFontInfoBase {
 public:
  explicit TUFOFontInfoNumbers(QVector<double> aValues) : Values(std::move(aValues)) {}
  QVector<double> Values;

 protected:
  void ExportValue() override;
};

// The set bits of four masks as bit numbers 0 to 127.
class TUFOFontInfoBitNumbers : public TUFOFontInfoBase {
 public:
  uint32_t Value1 = 0, Value2 = 0, Value3 = 0, Value4 = 0;

 protected:
  void ExportValue() override;
};

class TUFOFontInfoPanose : public TUFOFontInfoBase {
 public:
  explicit TUFOFontInfoPanose(const TPanose& aValue) : Value(aValue) {}
  TPanose Value;

 protected:
  void ExportValue() override;
};

// Class and subclass.
class TUFOFontInfoFamilyClass : public TUFOFontInfoBase {
 public:
  TUFOFontInfoFamilyClass(int32_t aClass, int32_t aSubclass) : Class(aClass), Subclass(aSubclass) {}
  int32_t Class, Subclass;

 protected:
  void ExportValue() override;
};

struct TUFOGaspRecord {
  int32_t MaxPPEM;
  int32_t Behavior;
};

class TUFOFontInfoGaspRangeRecords : public TUFOFontInfoBase {
 public:
  std::vector<TUFOGaspRecord> Ranges;

 protected:
  void ExportValue() override;
};

struct TUFONameRecord {
  int32_t NameID;
  int32_t LanguageID;
  QString Text;
};

class TUFOFontInfoNameRecords : public TUFOFontInfoBase {
 public:
  std::vector<TUFONameRecord> Records;

 protected:
  void ExportValue() override;
};

// An array of strings (glyph order, glyphs skipped at export).
class TUFOFontInfoStrings : public TUFOFontInfoBase {
 public:
  explicit TUFOFontInfoStrings(QStringList aValues) : Values(std::move(aValues)) {}
  QStringList Values;

 protected:
  void ExportValue() override;
};

// "public.openTypeMeta": dlng and slng, each an array of one string.
class TUFOLibMeta : public TUFOFontInfoBase {
 public:
  TUFOLibMeta(QString aDlng, QString aSlng) : Dlng(std::move(aDlng)), Slng(std::move(aSlng)) {}
  QString Dlng, Slng;

 protected:
  void ExportValue() override;
};

// "public.unicodeVariationSequences": selector to base code point to glyph.
class TUFOLibUnicodeVariationSequences : public TUFOFontInfoBase {
 public:
  struct TEntry {
    int32_t Base;
    int32_t Selector;
    QString Glyph;
  };
  std::vector<TEntry> Entries;

 protected:
  void ExportValue() override;
};

// The colour palettes as ufo2ft reads them: an array of palettes, each an
// array of colours, each [red, green, blue, alpha] from 0 to 1.
class TUFOLibColorPalettes : public TUFOFontInfoBase {
 public:
  std::vector<std::vector<uint32_t>> Palettes;  // 0xAARRGGBB

 protected:
  void ExportValue() override;
};

// The colour layers as ufo2ft reads them: by glyph name, an array of
// [layer glyph name, palette entry index] pairs in stacking order.
class TUFOLibColorLayers : public TUFOFontInfoBase {
 public:
  struct TLayer {
    QString Glyph;
    int32_t Entry;
  };
  std::vector<std::pair<QString, std::vector<TLayer>>> Glyphs;

 protected:
  void ExportValue() override;
};

// The layout the feature file was written from, as a project stream and
// the layout's side records, with the digest of the sources it stands for
// (see LayoutSourceDigest).
class TUFOLibKeptLayout : public TUFOFontInfoBase {
 public:
  QString Digest;
  QByteArray FeatureSet, SideData;

 protected:
  void ExportValue() override;
};

// What head holds beyond fontinfo.plist (kHeadLibKey): the modification
// date, the whole revision and macStyle (the style map says only its bold
// and italic bits).
class TUFOLibHead : public TUFOFontInfoBase {
 public:
  TUFOLibHead(int64_t aModified, int32_t aFontRevision, uint16_t aMacStyle)
      : Modified(aModified), FontRevision(aFontRevision), MacStyle(aMacStyle) {
    Key = QLatin1String(kHeadLibKey);
  }
  int64_t Modified;
  int32_t FontRevision;
  uint16_t MacStyle;

 protected:
  void ExportValue() override;
};

// The entries of one root dict, written sorted by key (UTF-16 code units).
class TUFOFontInfoList {
 public:
  void AddPair(TKeyFontInfo aKey, const QString& aValue);  // left out when empty
  void AddPair(TKeyFontInfo aKey, int64_t aValue);
  void AddPair(TKeyFontInfo aKey, double aValue);
  void AddPair(const QString& aKey, const QString& aValue);
  void AddPair(const QString& aKey, int64_t aValue);
  void AddBitNumbers(TKeyFontInfo aKey, uint32_t aMask);
  void AddBitNumbers(TKeyFontInfo aKey, uint32_t aMask1, uint32_t aMask2, uint32_t aMask3, uint32_t aMask4);
  // "yyyy/mm/dd hh:nn:ss".
  void AddDateTime(TKeyFontInfo aKey, TDateTime aValue);
  void AddFamilyClass(TKeyFontInfo aKey, int32_t aClass, int32_t aSubclass);
  void AddIntegers(TKeyFontInfo aKey, const QVector<int32_t>& aValues);
  void AddNumbers(TKeyFontInfo aKey, const QVector<double>& aValues);
  void AddPanose(TKeyFontInfo aKey, const TPanose& aValue);
  void Add(std::unique_ptr<TUFOFontInfoBase> aEntry);

  bool Contains(const QString& aKey) const;
  int Count() const { return int(fItems.size()); }
  void SortForExport();
  void Export(QStringList& aTarget, QStringList* aWarnings);

 private:
  TUFOFontInfoBase* Append(std::unique_ptr<TUFOFontInfoBase> aEntry, TKeyFontInfo aKey);
  std::vector<std::unique_ptr<TUFOFontInfoBase>> fItems;
};

namespace ufo {

// Lines at a running indent, for the designspace document. (The glyph
// property export has an unrelated builder of the same name.)
class TStringBuilderEx {
 public:
  explicit TStringBuilderEx(QStringList* aWarnings = nullptr) : fWarnings(aWarnings) {}

  void Append(const QString& aText);
  // The text as a line when not empty, then two more blanks of indent.
  void BeginIndent(const QString& aText);
  // Two blanks less, then the text as a line when not empty.
  void EndIndent(const QString& aText);
  // One "<element xml:lang="tag">text</element>" line per name that is not
  // in the default language.
  void ExportLocalisedNames(const QString& aElement, const TSingleNameList& aNames);
  void ExportLabelnames(const TSingleNameList& aNames) { ExportLocalisedNames(QStringLiteral("labelname"), aNames); }
  QString Escaped(const QString& aText) const { return XmlText(aText, fWarnings); }

  const QStringList& Lines() const { return fLines; }
  int IndentWidth() const { return fIndent; }
  void SaveToFile(const QString& aFileName) const { SaveUFOLines(fLines, aFileName); }

 private:
  QStringList fLines;
  QStringList* fWarnings;
  int fIndent = 0;
};

}  // namespace ufo

}  // namespace qm
