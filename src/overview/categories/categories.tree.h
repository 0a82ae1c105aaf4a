#pragma once
// The whole category tree of a font window, in the order the tree shows it.
namespace qm {

class TAbstractCategory;
class TCategoryManager;

// Fills the manager's root; answers the "Glyphs" category (the default one).
TAbstractCategory* BuildCategoryTree(TCategoryManager& aManager);

}  // namespace qm
