/*
 * Declares the nodes that select characters and glyphs by general category, script and Unicode
 * block. The filter nodes supply a name and a match test and rely on the executable base class for
 * the rest. The block nodes instead store the numbers of their last Recount and answer count,
 * visibility and progress from them, so these can lag behind the font until the Unicode parent
 * calculates again.
 */
#pragma once
// The categories of characters: "Characters" with ten sub-categories by
// Unicode general category, "All Symbols" for symbol fonts, the script and
// Unicode block branches.
#include <QString>

#include <functional>

#include "fontdata/fontdata.scripttags.h"
#include "fontdata/types.mapping.h"
#include "overview/categories/categories.framework.h"

namespace qm {

class TUnicodeBlock;

// Parent of the general-category filters. Both use the same lower bound, so each character counted
// here falls into one of the filters.
class TAllCharacterCategory : public TExecutableCategory {
 public:
  TAllCharacterCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  QString Name() const override { return QStringLiteral("Characters"); }
  TCategoryImageIndex ImageIndex() const override { return TCategoryImageIndex::ciiCharacter; }
  bool MatchesCharacter(TCharacterContainer& aChar, bool& aStop) override;
};

// One general-category filter; code points below U+0020 never match.
class TCharacterSubCategory : public TExecutableCategory {
 public:
  using TCategoryTest = bool (*)(TGeneralCategory aCategory, bool aListed);
  // aTest is called without a null check, so a real function has to be passed.
  TCharacterSubCategory(TAbstractCategory* aParent, TCategoryManager* aManager, const QString& aName,
                        TCategoryTest aTest)
      : TExecutableCategory(aParent, aManager), fName(aName), fTest(aTest) {}
  QString Name() const override { return fName; }
  // The total that GetProgress reports as maximum; a subclass that knows one can override it.
  virtual int32_t GetMaxCount() const { return 0; }
  void GetProgress(int32_t& aProgress, int32_t& aUndefined, int32_t& aMax) const override;
  bool MatchesCharacter(TCharacterContainer& aChar, bool& aStop) override;

 private:
  QString fName;
  TCategoryTest fTest;
};

// The ten sub-categories of "Characters", in tree order.
void CreateCharacterSubCategories(TAbstractCategory* aParent);

// Accepts every character it is asked about, control codes below U+0020 included, unlike
// "Characters".
class TSymbolCategory : public TExecutableCategory {
 public:
  TSymbolCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  QString Name() const override { return QStringLiteral("All Symbols"); }
  TCategoryImageIndex ImageIndex() const override { return TCategoryImageIndex::ciiSymbol; }
  bool MatchesCharacter(TCharacterContainer&, bool&) override { return true; }
};

// Parent of one node per script, hidden for symbol fonts. It has no match test of its own; its
// Calculate brings the glyphs' scripts up to date for the children.
class TScriptsCategory : public TExecutableCategory {
 public:
  TScriptsCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  QString Name() const override { return QStringLiteral("Scripts"); }
  void Calculate(TFontContainer& aFontContainer) override;
};

// Tests glyphs, not characters, although it stands among the character categories.
class TScriptCategory : public TExecutableCategory {
 public:
  TScriptCategory(TAbstractCategory* aParent, TCategoryManager* aManager, TOpenTypeScriptTag aScript);
  QString Name() const override { return fDisplayName; }
  bool Visible() const override { return fValid && Count() > 0; }
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
  uint64_t GetInputFingerprint(TFontContainer& aFontContainer) override;
  TOpenTypeScriptTag Script() const { return fScript; }

 private:
  TOpenTypeScriptTag fScript;
  QString fDisplayName;
  // False for a tag that IsKnownScriptTag rejects; such a node stays hidden however many glyphs it
  // counts.
  bool fValid;
};

class TUnicodeCategory : public TDynamicParentCategory {
 public:
  TUnicodeCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  QString Name() const override { return QStringLiteral("Unicode"); }
  TCategoryImageIndex ImageIndex() const override { return TCategoryImageIndex::ciiUnicode; }
  // Also refreshes the direct children, whose counts make up the total.
  void Calculate(TFontContainer& aFontContainer) override;
  void DoExecute(TResultSet& aResultSet, TFontContainer& aFontContainer) override;
};

// One entry of the block table. Its count starts at 0, so the node is hidden until the first
// Recount finds a defined character.
class TUnicodeBlockCategory : public TDynamicChildCategory {
 public:
  TUnicodeBlockCategory(TAbstractCategory* aParent, TCategoryManager* aManager, const TUnicodeBlock* aUnicodeBlock,
                        int32_t aUnicodeBlockId);
  QString Name() const override;
  TCategoryImageIndex ImageIndex() const override { return TCategoryImageIndex::ciiUnicode; }
  int32_t Count() const override { return fBlockAvailable; }
  bool Visible() const override { return fBlockAvailable > 0; }
  void GetProgress(int32_t& aProgress, int32_t& aUndefined, int32_t& aMax) const override;
  bool IsComplete() const;
  // A block of surrogates holds no character a font can have.
  bool CanComplete() const override;
  // Appends to aMembers without clearing it, so a caller can collect several categories in one
  // list.
  void GetMissingMembers(TFontContainer& aFontContainer, TMissingMembers& aMembers) const override;
  int32_t AddCharactersStartCodepoint() const override;
  void DoExecute(TResultSet& aResultSet, TFontContainer& aFontContainer) override;
  // Counts the block's characters in the font.
  void Recount(TFontContainer& aFontContainer);
  // The block's index in the table, used by the parent as group number for the block's rows.
  int32_t UnicodeBlockId() const { return fUnicodeBlockId; }
  // The block's characters as rows of one group.
  void AddRows(TResultSet& aResultSet, TFontContainer& aFontContainer, int32_t aGroupId) const;

 private:
  // Borrowed from the block table and used without a null check, so it must stay valid as long as
  // this node.
  const TUnicodeBlock* fUnicodeBlock;
  int32_t fUnicodeBlockId;
  // Defined characters of the block as of the last Recount. The undefined ones are kept apart
  // below and do not help to complete the block.
  int32_t fBlockAvailable = 0;
  int32_t fBlockUndefined = 0;
};

// Calculated by the Unicode parent as part of its total; hidden while nothing is found.
class TInvalidCharactersCategory : public TDynamicChildCategory {
 public:
  TInvalidCharactersCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  QString Name() const override { return QStringLiteral("Undefined Characters"); }
  TCategoryImageIndex ImageIndex() const override { return TCategoryImageIndex::ciiWarning; }
  bool Visible() const override { return Count() > 0; }
  bool MatchesCharacter(TCharacterContainer& aChar, bool& aStop) override;
};

}  // namespace qm
