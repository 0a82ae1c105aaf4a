/*
 * Builds the category tree by creating each node under its parent, from the root down. CreateChild
 * returns the new node, and that pointer is the parent for the next level, so a parent has to be
 * made before its children. Several constructors add further levels of their own, as
 * CreateCharacterSubCategories does for the characters, so the finished tree is deeper than the
 * calls here show.
 */
#include "overview/categories/categories.tree.h"

#include "overview/categories/category.chars.h"
#include "overview/categories/category.glyphs.h"
#include "overview/categories/category.glyphsets.h"
#include "overview/categories/category.masters.h"
#include "overview/categories/category.search.h"
#include "overview/categories/category.troubleshooting.h"

namespace qm {

TAbstractCategory* BuildCategoryTree(TCategoryManager& aManager) {
  TAbstractCategory* root = aManager.RootItem();
  TAbstractCategory::CreateChild<TTroubleShootingSection>(root);
  TAbstractCategory::CreateChild<TSearchCategory>(root);
  // Held to the end, as it is both the parent of the glyph branches and the return value.
  auto* glyphs = TAbstractCategory::CreateChild<TAllGlyphCategory>(root);
  TAbstractCategory::CreateChild<TGlyphTypeVirtualCategory>(glyphs);
  TAbstractCategory::CreateChild<TAutoAttachGlyphsCategory>(glyphs);
  TAbstractCategory::CreateChild<TUnusedGlyphsCategory>(glyphs);
  TAbstractCategory::CreateChild<TUnmappedGlyphsCategory>(glyphs);
  TAbstractCategory::CreateChild<TMultiMappedGlyphsCategory>(glyphs);
  auto* color = TAbstractCategory::CreateChild<TColorGlyphsCategory>(glyphs);
  auto* colr = TAbstractCategory::CreateChild<TColorCOLRGlyphsCategory>(color);
  // Sits below the COLR node because its members are the glyphs that COLR entries refer to.
  TAbstractCategory::CreateChild<TColorGlyphMembersCategory>(colr);
  TAbstractCategory::CreateChild<TColorSVGGlyphsCategory>(color);
  TAbstractCategory::CreateChild<TMastersCategory>(glyphs);
  TAbstractCategory::CreateChild<TAllExportsCategory>(glyphs);
  TAbstractCategory::CreateChild<TAllTagsCategory>(glyphs);
  TAbstractCategory::CreateChild<TAllGlyphTypesCategory>(glyphs);
  TAbstractCategory::CreateChild<TSuffixRootCategory>(glyphs);
  TAbstractCategory::CreateChild<TAnchorRootCategory>(glyphs);
  auto* characters = TAbstractCategory::CreateChild<TAllCharacterCategory>(root);
  CreateCharacterSubCategories(characters);
  TAbstractCategory::CreateChild<TScriptsCategory>(root);
  TAbstractCategory::CreateChild<TSymbolCategory>(root);
  TAbstractCategory::CreateChild<TUnicodeCategory>(root);
  TGlyphSetFolderCategory::CreateRoot(root);
  return glyphs;
}

}  // namespace qm
