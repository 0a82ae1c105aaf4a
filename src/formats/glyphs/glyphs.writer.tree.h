#pragma once
// The tree a .glyphs file is written from: dictionaries of typed entries,
// lists of dictionaries, columns, tuples and node lists. The writer fills the
// whole tree first; the root then writes itself into one text, each
// dictionary sorting its entries by key as it goes. The text uses CR LF.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "fontdata/fontdata.types.h"

namespace qm {

class TContour;
class TGlyphsDictionaryBase;
class TGlyphsStorageList;
class TSingleNameList;
class TTagObject;
class TVariationAxes;

// Text as the file holds it: bare only when every character is one of
// A-Z a-z 0-9 . _ / $, it is not empty, does not start with a digit and
// does not read as a number; otherwise in double quotes with backslashes and
// double quotes escaped. Peers that read the format reject anything looser.
QString QuoteGlyphsString(const QString& aText);
// Always in double quotes, escaped alike.
QString QuoteGlyphsText(const QString& aText);
// At most three decimals (halves away from zero), a full stop, no trailing
// zeros, no exponent: 400, 62.5, -12.3. Not-a-number and infinities give 0.
QString FormatGlyphsNumber(double aValue);
// "m" and the index with at least three digits: m000, m012, m1234.
QString GlyphsMasterId(int32_t aIndex);

class TGlyphsStorageBase {
 public:
  explicit TGlyphsStorageBase(const QString& aKey) : fKey(aKey) {}
  virtual ~TGlyphsStorageBase() = default;
  TGlyphsStorageBase(const TGlyphsStorageBase&) = delete;
  TGlyphsStorageBase& operator=(const TGlyphsStorageBase&) = delete;

  const QString& Key() const { return fKey; }
  // key = value; and a line break.
  void ExportKeyValue(QString& aOut) const;
  virtual void ExportValue(QString& aOut) const = 0;

 private:
  QString fKey;
};

class TGlyphsStorageString : public TGlyphsStorageBase {
 public:
  TGlyphsStorageString(const QString& aKey, const QString& aValue) : TGlyphsStorageBase(aKey), Value(aValue) {}
  void ExportValue(QString& aOut) const override;
  QString Value;
};

class TGlyphsStorageStringBackslash : public TGlyphsStorageBase {
 public:
  TGlyphsStorageStringBackslash(const QString& aKey, const QString& aValue) : TGlyphsStorageBase(aKey), Value(aValue) {}
  void ExportValue(QString& aOut) const override;
  QString Value;
};

class TGlyphsStorageInteger : public TGlyphsStorageBase {
 public:
  TGlyphsStorageInteger(const QString& aKey, int64_t aValue) : TGlyphsStorageBase(aKey), Value(aValue) {}
  void ExportValue(QString& aOut) const override;
  int64_t Value;
};

class TGlyphsStorageDouble : public TGlyphsStorageBase {
 public:
  TGlyphsStorageDouble(const QString& aKey, double aValue) : TGlyphsStorageBase(aKey), Value(aValue) {}
  void ExportValue(QString& aOut) const override;
  double Value;
};

// Held in single precision, as the document holds coordinates.
class TGlyphsStorageDoubles : public TGlyphsStorageBase {
 public:
  using TGlyphsStorageBase::TGlyphsStorageBase;
  void ExportValue(QString& aOut) const override;
  std::vector<float> Values;
  bool AsTuple = false;
};

class TGlyphsStorageIntegers : public TGlyphsStorageBase {
 public:
  using TGlyphsStorageBase::TGlyphsStorageBase;
  void ExportValue(QString& aOut) const override;
  std::vector<int32_t> Values;
  bool AsTuple = false;
};

class TGlyphsStorageStrings : public TGlyphsStorageBase {
 public:
  using TGlyphsStorageBase::TGlyphsStorageBase;
  void ExportValue(QString& aOut) const override;
  QStringList Values;
};

class TGlyphsStorageNodes : public TGlyphsStorageBase {
 public:
  using TGlyphsStorageBase::TGlyphsStorageBase;
  void ExportValue(QString& aOut) const override;
  // One "(x,y,kind)" per point in written order: a closed contour starts
  // with its second point and ends with its first.
  void Assign(const TContour& aContour);
  QStringList Nodes;
};

class TGlyphsStorageDict : public TGlyphsStorageBase {
 public:
  TGlyphsStorageDict(const QString& aKey, std::unique_ptr<TGlyphsDictionaryBase> aDict);
  ~TGlyphsStorageDict() override;
  void ExportValue(QString& aOut) const override;
  TGlyphsDictionaryBase& Dict() const { return *fDict; }

 private:
  std::unique_ptr<TGlyphsDictionaryBase> fDict;
};

class TGlyphsDictionaryBase {
 public:
  TGlyphsDictionaryBase() = default;
  virtual ~TGlyphsDictionaryBase();
  TGlyphsDictionaryBase(const TGlyphsDictionaryBase&) = delete;
  TGlyphsDictionaryBase& operator=(const TGlyphsDictionaryBase&) = delete;

  int Count() const { return int(fEntries.size()); }
  TGlyphsStorageBase* Items(int aIndex) const { return fEntries[size_t(aIndex)].get(); }
  // The first entry of that key, or null.
  TGlyphsStorageBase* Find(const QString& aKey) const;
  template <class T>
  T* Add(std::unique_ptr<T> aEntry) {
    T* entry = aEntry.get();
    fEntries.push_back(std::move(aEntry));
    return entry;
  }

  void AddPair(const QString& aKey, const QString& aValue);
  void AddPair(const QString& aKey, const char* aValue) { AddPair(aKey, QString::fromUtf8(aValue)); }
  void AddPair(const QString& aKey, int32_t aValue);
  void AddPair(const QString& aKey, double aValue);
  void AddPair(const QString& aKey, bool aValue);
  void AddPair(const QString& aKey, TTag aValue);
  void AddPair(const QString& aKey, const std::vector<int32_t>& aValues, bool aAsTuple);
  // The glyph colour: nothing without a tag, an index 0..11 for a default
  // tag colour, else (red,green,blue,alpha).
  void AddPair(const QString& aKey, const TTagObject& aTag);
  void AddPairBackslash(const QString& aKey, const QString& aValue);
  void AddPairOptional(const QString& aKey, const QString& aValue, const QString& aDefault = QString());
  void AddPairOptional(const QString& aKey, int32_t aValue, int32_t aDefault);
  // Exact comparison; a NaN differs from everything.
  void AddPairOptional(const QString& aKey, double aValue, double aDefault);
  void AddPairOptional(const QString& aKey, bool aValue, bool aDefault);
  // A column, only when the list is not empty.
  void AddPairOptional(const QString& aKey, const std::vector<float>& aValues);
  void AddTuple2(const QString& aKey, double aValue1, double aValue2);
  void AddTuple2(const QString& aKey, int32_t aValue1, int32_t aValue2);
  // "yyyy-mm-dd hh:nn:ss" of a date-time (days since 1899-12-30).
  void AddDateTime(const QString& aKey, double aValue);
  void AddMasterID(const QString& aKey, int32_t aIndex);
  TGlyphsDictionaryBase& AddPairDict(const QString& aKey);
  TGlyphsStorageList& AddList(const QString& aKey);
  void AddNameValue(const QString& aName, int32_t aValue);
  void AddNameValue(const QString& aName, const QString& aValue);
  // The numbers of the bits set, ascending.
  void AddNameValueBits(const QString& aName, uint32_t aValue);
  void AddNameValueStrings(const QString& aName, const QStringList& aValues);
  // "Axis Mappings": per axis, by its tag, the maps keyed by their input
  // number; an axis without maps as the identity at its ends and default.
  void AddNameValueAxisMappings(const TVariationAxes& aAxes);

  // Sorts the entries by key (UTF-16 code units) and writes "{", the
  // entries and "}" without a line break after it.
  void Export(QString& aOut);

 private:
  std::vector<std::unique_ptr<TGlyphsStorageBase>> fEntries;
};

class TGlyphsStorageList : public TGlyphsStorageBase {
 public:
  using TGlyphsStorageBase::TGlyphsStorageBase;
  ~TGlyphsStorageList() override;
  void ExportValue(QString& aOut) const override;

  int Count() const { return int(fDicts.size()); }
  TGlyphsDictionaryBase& Items(int aIndex) const { return *fDicts[size_t(aIndex)]; }
  template <class T = TGlyphsDictionaryBase>
  T& AddDict() {
    auto dict = std::make_unique<T>();
    T& result = *dict;
    fDicts.push_back(std::move(dict));
    return result;
  }
  // {key; value} when the value is not empty.
  void AddDictValue(const QString& aKey, const QString& aValue);
  // {key; values = ({language; value}, ...)} when the list is not empty;
  // "dflt" for the default language, names of unlisted languages left out.
  void AddDictValues(const QString& aKey, const TSingleNameList& aValues);

 private:
  std::vector<std::unique_ptr<TGlyphsDictionaryBase>> fDicts;
};

// "dflt" for 1033, else the OpenType language tag the format's readers take
// ("DEU"); empty for a language without one.
QString GlyphsLanguageCode(int32_t aLcid);

// The whole file: the root's text with every line break as CR LF and none
// after the closing brace.
QString ExportGlyphsText(TGlyphsDictionaryBase& aRoot);

}  // namespace qm
