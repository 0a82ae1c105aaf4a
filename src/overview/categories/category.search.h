#pragma once
// The search of a font window: a query compiled once and tested against
// glyphs; the search category that lists every match; the find that moves
// the grid's selection to the next or previous match, written against the
// interface the grid implements.
#include <QString>

#include <functional>

#include "document/glyphlists.h"
#include "fontdata/characterunit.h"
#include "fontdata/fontdata.enumset.h"
#include "overview/categories/categories.framework.h"

namespace qm {

class IUIService;

enum class TSearchField : uint8_t { sfiAnchor, sfiGlyphName, sfiUnicode, sfiPostcriptName, sfiCharacter, sfiGlyphIndex };
QM_ENUM_LAST(TSearchField, sfiGlyphIndex)
using TSearchFields = TEnumSet<TSearchField>;
enum class TSearchFlag : uint8_t {
  sflCaseSensitive, sflWholeWords, sflBeginsWith, sflEndsWith, sflContains, sflQueryChanged
};
QM_ENUM_LAST(TSearchFlag, sflQueryChanged)
using TSearchFlags = TEnumSet<TSearchFlag>;
enum class TSearchScope : uint8_t { sscGlobal, sscCategory };
enum class TSearchPerformAction : uint8_t { spaFindFirst, spaFindLast, spaFindNext, spaFindPrevious, spaList };

class TPreparedQuery : public TObjectEx {
  QM_OBJECTEX(TPreparedQuery, Exception)

 public:
  void PrepareQuery(TFontContainer* aFontContainer, const QString& aQuery, TSearchFields aFields, TSearchFlags aFlags);
  bool IncludeGlyph(TGlyphContainer& aGlyph) const;

  TSearchFields ProcessFields() const { return fProcessFields; }
  TSearchFlags ProcessFlags() const { return fProcessFlags; }
  const QString& ProcessQuery() const { return fProcessQuery; }

 private:
  bool TextMatches(const QString& aText) const;

  TFontContainer* fFontContainer = nullptr;
  TSearchFields fProcessFields;
  TSearchFlags fProcessFlags;
  QString fProcessQuery;
  uint32_t fProcessChar = 0;
  int32_t fGlyphIndex = -1;
  TCharacterSelection fUnicodeRange;
};

class TSearchCategory : public TExecutableCategory {
 public:
  TSearchCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  QString Name() const override;
  int32_t Count() const override { return fResult.Count(); }
  TCategoryImageIndex ImageIndex() const override { return TCategoryImageIndex::ciiSearch; }
  void Calculate(TFontContainer& aFontContainer) override;
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
  bool MatchesCharacter(TCharacterContainer& aChar, bool& aStop) override;
  // Its count follows the query too.
  bool CountsFromDocumentOnly() const override { return false; }

  void SetQuery(TFontContainer* aFontContainer, const QString& aQuery, TSearchFields aFields, TSearchFlags aFlags);
  TSearchFields ActiveFields() const { return fActiveFields; }
  TSearchFlags ActiveFlags() const { return fActiveFlags; }
  const QString& ActiveQuery() const { return fActiveQuery; }

 private:
  bool Matches(TGlyphContainer& aGlyph);

  TGlyphListEx fResult{false};
  bool fCalculating = false;
  TSearchFields fActiveFields;
  TSearchFlags fActiveFlags;
  QString fActiveQuery;
  TPreparedQuery fPreparedQuery;
};

// What the find needs of a font window: its font, its visible cells in
// display order with their selection, and the categories it shows.
class ISearchHost {
 public:
  virtual ~ISearchHost() = default;
  virtual TFontContainer* FontContainer() = 0;
  virtual TCategoryManager& CategoryManager() = 0;
  // The "Glyphs" category of the tree.
  virtual TAbstractCategory* GlyphsCategory() = 0;
  virtual TAbstractCategory* SelectedCategory() = 0;
  // Makes the category the one the grid shows.
  virtual void ExecuteCategory(TAbstractCategory* aCategory) = 0;
  virtual int CellCount() = 0;
  // The glyph of a cell's row (a character row's glyph).
  virtual TGlyphContainer* CellGlyph(int aIndex) = 0;
  // -1 when nothing is selected.
  virtual int FirstSelectedCell() = 0;
  // Clears the selection, selects the cell and scrolls it into view.
  virtual void SelectOnly(int aIndex) = 0;
  virtual IUIService& UI() = 0;
};

class TFontOverViewFrmSearchHelper : public TObjectEx {
  QM_OBJECTEX(TFontOverViewFrmSearchHelper, Exception)

 public:
  using TOnSearchQueryChanged = std::function<void(TFontOverViewFrmSearchHelper* aSender)>;

  explicit TFontOverViewFrmSearchHelper(ISearchHost& aHost);
  // True when a cell was found (or the listing ran).
  bool Find(const QString& aQuery, TSearchFields aFields, TSearchFlags aFlags, TSearchScope aScope,
            TSearchPerformAction aAction);

  TSearchCategory* SearchCategory() const { return fSearchCat; }
  QString ActiveQuery() const { return fSearchCat ? fSearchCat->ActiveQuery() : QString(); }
  TSearchFlags ActiveFlags() const { return fSearchCat ? fSearchCat->ActiveFlags() : TSearchFlags(); }
  TSearchFields ActiveFields() const { return fSearchCat ? fSearchCat->ActiveFields() : TSearchFields(); }
  TOnSearchQueryChanged OnQueryChanged;

 private:
  bool SearchInGrid(const QString& aQuery, TSearchFields aFields, TSearchFlags aFlags, TSearchScope aScope,
                    TSearchPerformAction aAction);

  ISearchHost& fHost;
  TSearchCategory* fSearchCat = nullptr;
};

}  // namespace qm
