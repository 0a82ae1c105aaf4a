#pragma once
// The key/value tree a .glyphs document is read into before the document is
// filled, and every conversion of an entry's text into a typed value. All
// values are text; a read marks the entry as consumed for diagnostics.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.tuples.h"
#include "fontdata/fontdata.types.h"
#include "fontdata/utils.colors.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TGlyphsItems;
class TGlyphsToken;
class TVariationAxes;

class TGlyphsItem : public TObjectEx {
  QM_OBJECTEX(TGlyphsItem, EConvertError)

 public:
  explicit TGlyphsItem(TGlyphsItems* aParent);
  ~TGlyphsItem() override;
  TGlyphsItem(const TGlyphsItem&) = delete;
  TGlyphsItem& operator=(const TGlyphsItem&) = delete;

  TGlyphsItems& Children() const { return *fChildren; }
  TGlyphsItems* ParentList() const { return fParent; }
  // The item whose child this is; null for the root.
  TGlyphsItem* ParentItem() const;
  const QString& Key() const { return fKey; }
  void SetKey(const QString& aKey) { fKey = aKey; }
  // Marks the item found.
  QString Value() const;
  void SetValue(const QString& aValue) { fValue = aValue; }
  // The value without marking the item.
  const QString& RawValue() const { return fValue; }
  bool Found() const { return fFound; }
  void MarkFound() const { fFound = true; }
  // Where the item's token stood; 0 when it was made without one.
  int32_t Line() const { return fLine; }
  int32_t Col() const { return fCol; }

  TGlyphsItem* AddChild(const QString& aKey, const TGlyphsToken* aToken);
  void Clear();
  // "(line, col) " + " " + key + "-> " + value, "[#] " in front once found.
  QString Info() const;
  // The keys from the top down to this item, joined by " -> ".
  QString KeyPath() const;

  // Scalar conversions; malformed text raises EConvertError.
  bool ValueAsBoolean() const { return Value() == QLatin1String("1"); }
  int32_t ValueAsInteger() const;
  int32_t ValueAsIntegerDef() const;  // 0 for empty text
  bool TryValueAsInteger(int32_t& aValue) const;
  int32_t ValueAsHex() const;
  double ValueAsFloat() const;
  bool TryValueAsFloat(double& aValue) const;
  double KeyAsFloat() const;
  TTag ValueAsTag() const { return TextAsTag(Value()); }
  TTag KeyAsTag() const { return TextAsTag(fKey); }
  QString ValueUncurled() const;
  // Seconds since 1904-01-01 of "yyyy-mm-dd hh:nn:ss[ zone]"; no zone
  // conversion.
  int64_t ValueAsDate() const;

  // Conversions of the children (the item is a list). Bits outside 0..31
  // are left out and listed in aSkipped when given.
  uint32_t ValueAsBits(QStringList* aSkipped = nullptr) const;
  // (grey, alpha) or (red, green, blue, alpha); opaque black otherwise.
  // Components are clamped to 0..255.
  TAlphaColor ValueAsColor() const;
  TPanose AsPanose() const;
  // One number per child; a count other than the axes in use gives zeros and
  // false.
  bool TryValueAsCoordinates(const TVariationAxes& aAxes, TVarCoordinates& aCoordinates) const;
  // A metrics key ("=b", "=|b+10", "20") as a metric expression of the
  // program, for the glyph aGlyphName and the metric aFlag.
  QString ValueAsMetric(const QString& aGlyphName, TMetricsPropertyFlag aFlag) const;

  static TTag TextAsTag(const QString& aText);

 private:
  friend class TGlyphsItems;
  [[noreturn]] void RaiseConvert(const QString& aWhat) const;

  TGlyphsItems* fParent;
  std::unique_ptr<TGlyphsItems> fChildren;
  QString fKey;
  QString fValue;
  QString fDebug;
  int32_t fLine = 0;
  int32_t fCol = 0;
  mutable bool fFound = false;
};

// The children of an item, in file order; keys are not unique and lookups
// find the first.
class TGlyphsItems : public TObjectEx {
  QM_OBJECTEX(TGlyphsItems, EConvertError)

 public:
  explicit TGlyphsItems(TGlyphsItem* aParent) : fParent(aParent) {}

  TGlyphsItem* Parent() const { return fParent; }
  int Count() const { return int(fItems.size()); }
  TGlyphsItem* Items(int aIndex) const { return fItems[size_t(aIndex)].get(); }
  TGlyphsItem* operator[](int aIndex) const { return Items(aIndex); }
  TGlyphsItem* Add(std::unique_ptr<TGlyphsItem> aItem);
  void Clear() { fItems.clear(); }

  bool Find(const QString& aKey, TGlyphsItem*& aItem) const;
  TGlyphsItem* Find(const QString& aKey) const;
  // Raises EInternalParserError "Key %s not found." (top level) or
  // "Key %s not found in %s. (%s)".
  TGlyphsItem* Needed(const QString& aKey) const;
  QString ValueAsText(const QString& aKey) const;
  QString ValueAsTextDef(const QString& aKey, const QString& aDefault) const;
  int32_t ValueAsInteger(const QString& aKey) const;
  int32_t ValueAsIntegerDef(const QString& aKey, int32_t aDefault) const;
  TTag ValueAsTag(const QString& aKey) const;
  // Missing: 100 for the first two axes and 0 for the others (all axes).
  void ValueAsCoordinates(const QString& aKey, const TVariationAxes& aAxes, TVarCoordinates& aCoordinates) const;

 private:
  TGlyphsItem* fParent;
  std::vector<std::unique_ptr<TGlyphsItem>> fItems;
};

}  // namespace qm
