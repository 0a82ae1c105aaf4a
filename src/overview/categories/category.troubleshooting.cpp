/*
 * Builds the troubleshooting branch and supplies the test by which each category picks its
 * characters or glyphs, leaving the verdict itself to the document classes.
 */
#include "overview/categories/category.troubleshooting.h"

#include "document/characterlist.h"
#include "document/glyphcontainer.completeness.h"
#include "document/glyphcontainer.h"
#include "outline/glyphlayers.h"

namespace qm {

// The section has no counter of its own. The children are created in the order listed here.
TTroubleShootingSection::TTroubleShootingSection(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TExecutableCategory(aParent, aManager) {
  Exclude(TCategoryFlag::cfCounter);
  Include(TCategoryFlag::cfImplicitCalculateOutline);
  CreateChild<TIncompleteCharsCategory>(this);
  CreateChild<TInvalidCharsCategory>(this);
  CreateChild<TGlyphConflictsCategory>(this);
  CreateChild<TCompatibilityIssueCategory>(this);
  CreateChild<TValidationIssueCategory>(this);
}

// The outline flag is set once here for the categories that inherit this constructor; the section
// sets its own.
TTroubleShootingCategory::TTroubleShootingCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TDynamicChildCategory(aParent, aManager) {
  Include(TCategoryFlag::cfImplicitCalculateOutline);
}

bool TIncompleteCharsCategory::MatchesCharacter(TCharacterContainer& aChar, bool&) { return IsIncomplete(aChar); }

bool TInvalidCharsCategory::MatchesCharacter(TCharacterContainer& aChar, bool&) { return aChar.IsInvalid(); }

// The test is negated: a glyph is listed when its layers are not compatible.
bool TCompatibilityIssueCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) {
  return !aGlyph.Layers().CompatibleLayers();
}

bool TValidationIssueCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) { return aGlyph.HasValidationIssues(); }

}  // namespace qm
