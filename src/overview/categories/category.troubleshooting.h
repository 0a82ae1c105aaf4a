/*
 * Declares a section that groups the problem categories and a common base that gives them their
 * icon and their visibility rule. A concrete category adds its name and, where it has a test,
 * overrides the match for characters or the one for glyphs. Visibility travels upwards: a category
 * shows once its count is above zero, and the section shows through its children.
 */
#pragma once
// The font's problems in five categories, each hidden while it finds
// nothing; recounted on every pass, outline edits included.
#include <QString>

#include "overview/categories/categories.framework.h"

namespace qm {

// Lists nothing by itself and asks its children whether to show, so a font without findings has no
// such branch.
class TTroubleShootingSection : public TExecutableCategory {
 public:
  TTroubleShootingSection(TAbstractCategory* aParent, TCategoryManager* aManager);
  QString Name() const override { return QStringLiteral("Troubleshooting"); }
  TCategoryImageIndex ImageIndex() const override { return TCategoryImageIndex::ciiWarning; }
  bool Visible() const override { return SubCategories().Visible(); }
};

// Visibility follows the last count, so a category appears or disappears only after a recount.
class TTroubleShootingCategory : public TDynamicChildCategory {
 public:
  TTroubleShootingCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  TCategoryImageIndex ImageIndex() const override { return TCategoryImageIndex::ciiWarning; }
  bool Visible() const override { return Count() > 0; }
};

// Works on characters, not glyphs, and so can also judge a character by more than the glyph it
// has.
class TIncompleteCharsCategory : public TTroubleShootingCategory {
 public:
  using TTroubleShootingCategory::TTroubleShootingCategory;
  QString Name() const override { return QStringLiteral("Incomplete Characters"); }
  bool MatchesCharacter(TCharacterContainer& aChar, bool& aStop) override;
};

class TInvalidCharsCategory : public TTroubleShootingCategory {
 public:
  using TTroubleShootingCategory::TTroubleShootingCategory;
  QString Name() const override { return QStringLiteral("Invalid Characters"); }
  bool MatchesCharacter(TCharacterContainer& aChar, bool& aStop) override;
};

// Has its place in the tree, but no test of what a conflict is: never shown.
class TGlyphConflictsCategory : public TTroubleShootingCategory {
 public:
  using TTroubleShootingCategory::TTroubleShootingCategory;
  QString Name() const override { return QStringLiteral("Glyph Conflicts"); }
};

// Tests glyphs rather than characters, so an unmapped glyph can be tested like a mapped one.
class TCompatibilityIssueCategory : public TTroubleShootingCategory {
 public:
  using TTroubleShootingCategory::TTroubleShootingCategory;
  QString Name() const override { return QStringLiteral("Compatibility Issues"); }
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
};

class TValidationIssueCategory : public TTroubleShootingCategory {
 public:
  using TTroubleShootingCategory::TTroubleShootingCategory;
  QString Name() const override { return QStringLiteral("Validation Issues"); }
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
};

}  // namespace qm
