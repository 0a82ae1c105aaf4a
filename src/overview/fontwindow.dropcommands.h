#pragma once
// What glyphs dropped on the category tree run: the grid's selection copied
// into the font manager, then the manager's tag, type or export change, each
// one undoable step.
#include "overview/categorytree/categorytree.h"

namespace qm {

class TGlyphListView;
class TTrueTypeFontManager;

class TGridSelectionDropCommands : public ICategoryDropCommands {
 public:
  TGridSelectionDropCommands(TGlyphListView& aGrid, TTrueTypeFontManager& aManager)
      : fGrid(aGrid), fManager(aManager) {}

  void SyncNeeded() override;
  void TagSelection(int aTagIndex, bool aToggle, TSelectionTarget aTarget) override;
  void SetSelectionType(TGlyphOpenTypeType aType) override;
  void IncludeSelectionInExports(int aExportTag) override;

 private:
  TGlyphListView& fGrid;
  TTrueTypeFontManager& fManager;
};

}  // namespace qm
