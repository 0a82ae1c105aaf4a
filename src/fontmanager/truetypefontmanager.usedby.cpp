/*
 * Finds the glyphs that have a selected glyph as a component, and lets the user pick one of them.
 * UsingGlyphs marks the selection with a flag on the font's glyphs and scans the font once for
 * marked components; ShowUsedBy passes that list to the dialog.
 */
#include "fontmanager/truetypefontmanager.usedby.h"

#include "document/fontcontainer.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.requests.h"

namespace qm {

std::vector<TGlyphContainer*> UsingGlyphs(TTrueTypeFontManager& aManager, const TSelectedGlyphList& aSelection) {
  TFontContainer& font = aManager.FontContainer();
  const TGlyphContainerFlags used{TGlyphContainerFlag::gfUsedBy};
  // Marks left from elsewhere would add false users, so the flag is cleared first.
  font.ClearFlags(used);
  for (int32_t i = 0; i < aSelection.Count(); ++i) {
    const int32_t index = aSelection.GetItems(i);
    // Selected indexes outside the font are ignored.
    if (index >= 0 && index < font.Count()) font.Items(index)->DoFlagChange(used, {});
  }
  std::vector<TGlyphContainer*> users;
  for (int32_t i = 0; i < font.Count(); ++i)
    if (ContainsMarkedComponent(*font.Items(i))) users.push_back(font.Items(i));
  // The marks are this question's only.
  font.ClearFlags(used);
  return users;
}

int32_t ShowUsedBy(TTrueTypeFontManager& aManager, const TSelectedGlyphList& aSelection) {
  const std::vector<TGlyphContainer*> users = UsingGlyphs(aManager, aSelection);
  auto* dialogs = dynamic_cast<IFontManagerDialogs*>(aManager.GivenUIService());
  if (users.empty() || !dialogs) return -1;
  // Drawn at the layer the document shows.
  const int32_t chosen = dialogs->ShowUsedBy(users, aManager.SelectedLayerInstance().Layer());
  // The dialog answers with a position in the list, not a glyph index: for users 12, 40 and 57,
  // answer 1 gives 40, while -1 or 3 gives -1.
  return chosen >= 0 && chosen < int32_t(users.size()) ? users[size_t(chosen)]->GlyphIndex() : -1;
}

}  // namespace qm
