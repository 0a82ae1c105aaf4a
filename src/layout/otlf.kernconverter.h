#pragma once
// The flat-to-class kerning conversion: finds groups of glyphs that kern
// alike and replaces the glyph rules they form by one class rule, so a pair
// subtable can be written with class pairs; for single adjustment it merges
// the rules that carry the same value. Values are compared on every master
// of the font, so in a variable font only rules that agree everywhere are
// grouped and the class rule carries every master's values.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/utils.exceptions.h"
#include "layout/kerningclasses.h"

namespace qm {

class TFontCore;
class TGlyphCore;
class TGlyphClass;
class TGPOSPair;
class TGPOSPairLookup;
class TGPOSPairLookupSub;
class TGPOSSingle;
class TGPOSSingleLookup;
class TGPOSSingleLookupSub;
class TGPOSValueLayers;
class TOpenTypeFeatureSet;

QM_DECLARE_EXCEPTION(EKernConverterException, Exception)

// The values of a rule side on every master of the font, in master order;
// two keys are equal when every master has the same value or lacks one.
using TKernValueKey = std::vector<int32_t>;
TKernValueKey KernValueKey(const TGPOSValueLayers& aLayers);

class TAbstractKernConverter : public TObjectEx {
  QM_OBJECTEX(TAbstractKernConverter, EKernConverterException)

 public:
  explicit TAbstractKernConverter(TOpenTypeFeatureSet* aFeatureSet);
  ~TAbstractKernConverter() override;

  void Convert();
  virtual void ConvertLookups();
  virtual void AfterConvert() {}
  virtual void ConvertPairLookupSub(TGPOSPairLookupSub*) {}
  virtual void ConvertSingleLookupSub(TGPOSSingleLookupSub*) {}
  virtual void ConvertPairLookup(TGPOSPairLookup* aLookup);
  virtual void ConvertSingleLookup(TGPOSSingleLookup* aLookup);

 protected:
  TFontCore* fFontContainer;    // not owned
  TOpenTypeFeatureSet* fFeatureSet;  // not owned
};

class TAdvancedSingleToClassKernConverter : public TAbstractKernConverter {
  QM_OBJECTEX(TAdvancedSingleToClassKernConverter, EKernConverterException)

 public:
  using TAbstractKernConverter::TAbstractKernConverter;
  // Rules with the same values, four or more of them, become one rule on a
  // class of their glyphs.
  void ConvertSingleLookupSub(TGPOSSingleLookupSub* aLookupSub) override;
};

// The glyph pairs of a subtable by first and second glyph index; found by
// binary search, taken pairs leave it.
class TKernPairSearchTree {
 public:
  struct TLevel2Node {
    TGlyphCore* Glyph = nullptr;
    TGPOSPair* Pair = nullptr;  // not owned
    bool Marked = false;
    void Mark() { Marked = true; }
  };
  struct TLevel1Node {
    TGlyphCore* Glyph = nullptr;
    std::vector<std::unique_ptr<TLevel2Node>> Level2;
  };

  // Sorts the subtable's rules and takes every pair of two single-glyph
  // classes.
  void BuildFromLookup(TGPOSPairLookupSub* aLookup);
  bool FindPair(const TGlyphCore* aLeftGlyph, const TGlyphCore* aRightGlyph, TLevel2Node*& aNode) const;
  void RemoveMarked();
  void Clear() { fLevel1.clear(); }
  int32_t Count() const { return int32_t(fLevel1.size()); }

 private:
  std::vector<std::unique_ptr<TLevel1Node>> fLevel1;
};

class TKernGridColumn;

struct TKernGridCell {
  TKernGridColumn* Row = nullptr;
  TKernGridColumn* Col = nullptr;
  TGPOSPair* Pair = nullptr;                      // not owned
  TKernPairSearchTree::TLevel2Node* Data = nullptr;  // not owned
  bool Marked = false;
};

// One row or one column of the grid.
class TKernGridColumn {
 public:
  TKernGridColumn(TFontKerningClass* aClass, TGlyphCore* aGlyph) : GlyphClass(aClass), Glyph(aGlyph) {}
  TFontKerningClass* GlyphClass;  // not owned
  TGlyphCore* Glyph;         // not owned
  std::vector<TKernGridCell*> Cells;  // a row's cells by column, a column's by row
  int32_t Weight = 0;
};

// First glyphs by second glyphs; lines are hidden by moving them behind the
// visible ones.
class TKernGrid : public TObjectEx {
  QM_OBJECTEX(TKernGrid, EKernConverterException)

 public:
  TKernGridColumn* AddRow(TFontKerningClass* aClass, TGlyphCore* aGlyph);
  TKernGridColumn* AddColumn(TFontKerningClass* aClass, TGlyphCore* aGlyph);
  TKernGridCell* AddCell(TKernGridColumn* aRow, TKernGridColumn* aCol);
  TKernGridColumn* GetRow(int32_t aIndex) const;
  TKernGridColumn* GetColumn(int32_t aIndex) const;
  void CalculateWeights();
  void HideColumn(int32_t aIndex);
  void HideRow(int32_t aIndex);
  void HideColumn(const TKernGridColumn* aCol);
  void HideRow(const TKernGridColumn* aRow);
  // The visible line with the smallest weight; of equal weights the one
  // whose glyph has the greater first code point, then the earlier.
  TKernGridColumn* LowestWeightCol() const;
  TKernGridColumn* LowestWeightRow() const;
  void Reset();
  void Clear();

  const std::vector<std::unique_ptr<TKernGridCell>>& Cells() const { return fCells; }
  int32_t ColumnCount() const { return fColumnCount; }
  int32_t RowCount() const { return fRowCount; }
  int32_t CellCount() const { return fColumnCount * fRowCount; }
  int32_t TotalColWeight() const { return fColumnWeight; }
  int32_t TotalRowWeight() const { return fRowWeight; }

 private:
  std::vector<std::unique_ptr<TKernGridCell>> fCells;
  std::vector<std::unique_ptr<TKernGridColumn>> fColumns;
  std::vector<std::unique_ptr<TKernGridColumn>> fRows;
  int32_t fColumnCount = 0;
  int32_t fRowCount = 0;
  int32_t fColumnWeight = 0;
  int32_t fRowWeight = 0;
};

// A pair of values (first and second glyph) and how often it occurs.
struct TValuePair {
  TKernValueKey Value1;
  TKernValueKey Value2;
  TGPOSPair* Source = nullptr;  // the first rule with these values; not owned
  int32_t Count = 0;
};

class TValuePairList {
 public:
  void Reference(const TKernValueKey& aValue1, const TKernValueKey& aValue2, TGPOSPair* aSource);
  // Largest count first; equal counts keep their order.
  void SortByCountHighToLow();
  void Clear() { fItems.clear(); }
  int32_t Count() const { return int32_t(fItems.size()); }
  const TValuePair& Items(int32_t aIndex) const { return fItems.at(size_t(aIndex)); }

 private:
  std::vector<TValuePair> fItems;
};

class TAdvancedPairToClassKernConverter : public TAbstractKernConverter {
  QM_OBJECTEX(TAdvancedPairToClassKernConverter, EKernConverterException)

 public:
  explicit TAdvancedPairToClassKernConverter(TOpenTypeFeatureSet* aFeatureSet);
  ~TAdvancedPairToClassKernConverter() override;
  // On a subtable whose class rules are broken into glyph rules: blocks of
  // four or more glyph pairs with equal values, among glyphs of equal side
  // bearings, become class pairs.
  void ConvertPairLookupSub(TGPOSPairLookupSub* aLookupSub) override;

  TFontKerningClasses& ClassesLeft() const { return *fClassesLeft; }
  TFontKerningClasses& ClassesRight() const { return *fClassesRight; }

 private:
  void BuildGroups();
  void BuildGrid(TFontKerningClass* aLeft, TFontKerningClass* aRight);
  void ProcessGrid();
  void CalculateReferences(TValuePairList& aList);
  void MarkGrid(const TValuePair& aValue);
  void DoAlgorithm();
  void BuildGroupsFromGrid(const TValuePair& aValue);
  TGlyphClass* ClassOfLines(bool aRows);

  TKernPairSearchTree fSearchTree;
  TKernGrid fGrid;
  TGPOSPairLookupSub* fLookup = nullptr;  // not owned
  std::unique_ptr<TFontKerningClasses> fClassesLeft;
  std::unique_ptr<TFontKerningClasses> fClassesRight;
};

}  // namespace qm
