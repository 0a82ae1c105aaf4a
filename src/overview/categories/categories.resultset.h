#pragma once
// What a category produces for the grid: one row per glyph or character it
// selects, with the groups a category may declare. Rows keep references to
// the document's glyphs and characters and are valid until it changes.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.types.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TBaseLayer;
class TCharacterContainer;
class TGlyphContainer;
class TResultSet;

class TAbstractRowData : public TObjectEx {
  QM_OBJECTEX(TAbstractRowData, Exception)

 public:
  explicit TAbstractRowData(TGlyphContainer* aGlyph) : fGlyphContainer(aGlyph) {}

  virtual bool MissingOutlines() const = 0;
  virtual int32_t Id() const = 0;
  virtual int32_t CodePoint() const = 0;
  virtual QString CodePointsAsString() const = 0;
  // Its first aMaxLength characters, built no further than that.
  virtual QString CodePointsAsString(int aMaxLength) const { return CodePointsAsString().left(aMaxLength); }
  virtual bool IsIncomplete() const = 0;
  virtual TCharacterContainer* CharacterContainer() const = 0;

  TGlyphContainer* GlyphContainer() const { return fGlyphContainer; }
  int32_t GlyphIndex() const;
  QString Name() const;
  TTagType GlyphTagType() const;
  // -1 unless the tag is an index.
  int32_t GlyphTagData() const;
  // Of the default master layer; gtEmpty without one.
  TGlyphType MasterOutlineType() const;
  bool HasColor() const;
  // Of the default master layer; 0 without one.
  int32_t LSB() const;
  int32_t RSB() const;
  int32_t Width() const;

  // The character for CodePoint as display text (a blank without one).
  QString CodePointsAsChar(bool aSymbol) const;
  // The tool tip of a cell: glyph index, the layer's outline type and the name.
  QString GetHint(const TBaseLayer* aLayer) const;

 protected:
  TGlyphContainer* fGlyphContainer;
};

class TRowGlyphData : public TAbstractRowData {
 public:
  using TAbstractRowData::TAbstractRowData;
  bool MissingOutlines() const override;
  int32_t Id() const override;
  int32_t CodePoint() const override;
  // The range text of its code points up to 2500 of them, else their number.
  QString CodePointsAsString() const override;
  QString CodePointsAsString(int aMaxLength) const override;
  bool IsIncomplete() const override;
  TCharacterContainer* CharacterContainer() const override { return nullptr; }
};

// A glyph row that stands for one entry of a colour palette.
class TRowColorGlyphData : public TRowGlyphData {
 public:
  TRowColorGlyphData(TGlyphContainer* aGlyph, int32_t aPaletteEntryIndex)
      : TRowGlyphData(aGlyph), fPaletteEntryIndex(aPaletteEntryIndex) {}
  int32_t PaletteEntryIndex() const { return fPaletteEntryIndex; }

 private:
  int32_t fPaletteEntryIndex;
};

class TRowCharacterData : public TAbstractRowData {
 public:
  explicit TRowCharacterData(TCharacterContainer* aChar);
  bool MissingOutlines() const override;
  int32_t Id() const override;
  int32_t CodePoint() const override;
  using TAbstractRowData::CodePointsAsString;
  QString CodePointsAsString() const override;
  bool IsIncomplete() const override;
  TCharacterContainer* CharacterContainer() const override { return fCharacterContainer; }

 private:
  TCharacterContainer* fCharacterContainer;
};

class TRow : public TObjectEx {
  QM_OBJECTEX(TRow, Exception)

 public:
  // Each makes its row data and appends the row to the result set.
  static TRow* Create(TResultSet& aResultSet, TCharacterContainer* aChar);
  static TRow* Create(TResultSet& aResultSet, TGlyphContainer* aGlyph);
  static TRow* Create(TResultSet& aResultSet, TGlyphContainer* aGlyph, int32_t aPaletteEntryIndex);

  TRow(TResultSet* aResultSet, std::unique_ptr<TAbstractRowData> aRowData)
      : fResultSet(aResultSet), fRowData(std::move(aRowData)) {}

  TAbstractRowData* RowData() const { return fRowData.get(); }
  void SetRowData(std::unique_ptr<TAbstractRowData> aValue) { fRowData = std::move(aValue); }
  int32_t GroupId() const { return fGroupId; }
  void SetGroupId(int32_t aValue) { fGroupId = aValue; }
  int32_t Order() const { return fOrder; }
  void SetOrder(int32_t aValue) { fOrder = aValue; }
  TResultSet* ResultSet() const { return fResultSet; }

  int32_t GlyphIndex() const { return fRowData->GlyphIndex(); }
  int32_t Id() const { return fRowData->Id(); }
  QString GroupName() const;
  QString Name() const { return fRowData->Name(); }
  int32_t Width() const { return fRowData->Width(); }
  int32_t LSB() const { return fRowData->LSB(); }
  int32_t RSB() const { return fRowData->RSB(); }

 private:
  int32_t fGroupId = 0;
  int32_t fOrder = -1;
  TResultSet* fResultSet;
  std::unique_ptr<TAbstractRowData> fRowData;
};

// The groups a category declares: one caption per group number.
class TResultSetGroups {
 public:
  int Count() const { return static_cast<int>(fGroups.size()); }
  bool HasGrouping() const { return Count() > 0; }
  const QString& Name() const { return fName; }
  void SetName(const QString& aValue) { fName = aValue; }
  // A second entry for the same number is appended too.
  void Add(int32_t aIndex, const QString& aCaption) { fGroups.push_back({aIndex, aCaption}); }
  // Of the first entry with that number; empty when none.
  QString GetGroupCaption(int32_t aIndex) const;

 private:
  struct TEntry {
    int32_t Index;
    QString Caption;
  };
  std::vector<TEntry> fGroups;
  QString fName;
};

class TResultSet {
 public:
  explicit TResultSet(bool aOwnsObjects = true) : fOwnsObjects(aOwnsObjects) {}
  virtual ~TResultSet();
  TResultSet(const TResultSet&) = delete;
  TResultSet& operator=(const TResultSet&) = delete;

  int Count() const { return static_cast<int>(fRows.size()); }
  bool ValidIndex(int aIndex) const { return aIndex >= 0 && aIndex < Count(); }
  // EListError outside the rows.
  TRow* Items(int aIndex) const;
  TRow* operator[](int aIndex) const { return Items(aIndex); }
  std::vector<TRow*>::const_iterator begin() const { return fRows.begin(); }
  std::vector<TRow*>::const_iterator end() const { return fRows.end(); }
  void Add(TRow* aRow) { fRows.push_back(aRow); }
  bool OwnsObjects() const { return fOwnsObjects; }

  TResultSetGroups& Groups() { return fGroups; }
  const TResultSetGroups& Groups() const { return fGroups; }
  const QString& Caption() const { return fCaption; }
  void SetCaption(const QString& aValue) { fCaption = aValue; }
  bool HasCustomOrder() const { return fHasCustomOrder; }
  void SetHasCustomOrder(bool aValue) { fHasCustomOrder = aValue; }

 protected:
  std::vector<TRow*> fRows;

 private:
  bool fOwnsObjects;
  TResultSetGroups fGroups;
  QString fCaption;
  bool fHasCustomOrder = false;
};

// A view on rows of another result set; never owns them.
class TVirtualResultSet : public TResultSet {
 public:
  TVirtualResultSet() : TResultSet(false) {}
  static std::unique_ptr<TVirtualResultSet> CreateFrom(const TResultSet& aResultSet);
  // By ascending group id; rows of one group may change their order.
  void SortByGroupId();
};

// Puts aNew in aHeld. The replaced set goes to the deferred-freeing thread,
// so a view still painting its rows during this event finds them alive.
void ReplaceResultSet(std::unique_ptr<TResultSet>& aHeld, std::unique_ptr<TResultSet> aNew);

}  // namespace qm
