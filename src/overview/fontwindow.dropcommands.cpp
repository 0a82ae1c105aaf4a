#include "overview/fontwindow.dropcommands.h"

#include "actions/fontactions.attributes.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.glyphlistcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "overview/categories/categories.resultset.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "variations/variations.layers.h"

namespace qm {

void TGridSelectionDropCommands::SyncNeeded() {
  TSelectedGlyphList& selection = fManager.SelectedGlyphList();
  selection.Clear();
  for (TRow* row : fGrid.SelectedRows())
    if (row->GlyphIndex() >= 0) selection.SetSelected(row->GlyphIndex(), true);
  fManager.SelectedLayerInstance().Assign(fGrid.LayerInstance());
}

void TGridSelectionDropCommands::TagSelection(int aTagIndex, bool aToggle, TSelectionTarget aTarget) {
  TActionTagChange action(&fManager.FontContainer(), TActionType::atTagChange, aTarget);
  action.TagObject().SetTagIndex(aTagIndex);
  action.Toggle = aToggle;
  fManager.PerformSelectionAction(action);
}

void TGridSelectionDropCommands::SetSelectionType(TGlyphOpenTypeType aType) {
  TActionGlyphTypeChange action(&fManager.FontContainer(), TActionType::atGlyphTypeChange, TSelectionTarget::stGlyphs);
  action.OpenTypeType = aType;
  fManager.PerformSelectionAction(action);
}

void TGridSelectionDropCommands::IncludeSelectionInExports(int aExportTag) {
  TGlyphListCommands(fManager).ActionGlyphExportChange(aExportTag);
}

}  // namespace qm
