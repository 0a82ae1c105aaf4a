/*
 * Copies the grid's selection and layer instance into the font manager and forwards each drop to a
 * TGlyphListCommands made for that one call. The forwarding methods don't read the grid, so
 * SyncNeeded has to come first.
 */
#include "overview/fontwindow.dropcommands.h"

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
  // Rows with a negative glyph index are skipped: indices 4, -1 and 7 select glyphs 4 and 7.
  for (TRow* row : fGrid.SelectedRows())
    if (row->GlyphIndex() >= 0) selection.SetSelected(row->GlyphIndex(), true);
  fManager.SelectedLayerInstance().Assign(fGrid.LayerInstance());
}

void TGridSelectionDropCommands::TagSelection(int aTagIndex, bool aToggle, TSelectionTarget aTarget) {
  TGlyphListCommands(fManager).ActionGlyphTagIndex(aTagIndex, aToggle, aTarget);
}

void TGridSelectionDropCommands::SetSelectionType(TGlyphOpenTypeType aType) {
  TGlyphListCommands(fManager).ActionGlyphType(aType);
}

void TGridSelectionDropCommands::IncludeSelectionInExports(int aExportTag) {
  TGlyphListCommands(fManager).ActionGlyphExportChange(aExportTag);
}

}  // namespace qm
