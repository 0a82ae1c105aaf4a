// The glyph picker's commands: choosing glyphs for a purpose, adding them
// as components or colour layers, replacing the one selected component.
#include "actions/fontactions.elements.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/glyphlists.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.clipboard.h"
#include "fontmanager/truetypefontmanager.glyphlistcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.palettes.h"
#include "fontmanager/truetypefontmanager.requests.h"
#include "foundation/utils.uiservice.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "variations/variations.layers.h"

namespace qm {

// True only when a dialogs object is present and says it has a picker; nothing is opened.
// SelectCompositeGlyphMembers checks the dialogs pointer again, so this answer is not a
// precondition for calling it.
bool TTrueTypeFontManager::HasGlyphMemberPicker() const {
  IFontManagerDialogs* dialogs = Dialogs();
  return dialogs && dialogs->HasGlyphMemberPicker();
}

// Fills aGlyphs with the user's choice and returns what the dialog returns. The list is emptied
// first, so when there are no dialogs the caller gets false and an empty list, not an earlier
// choice. aExisting is read only when aGlyphIndex is negative; with a valid index it is ignored.
bool TTrueTypeFontManager::SelectCompositeGlyphMembers(const TBaseLayerInstance& aLayerInstance,
                                                       TSelectedGlyphList& aGlyphs, TGlyphMemberFormStyle aStyle,
                                                       int32_t aGlyphIndex, const TGlyphContainerList* aExisting,
                                                       const QString& aNameFilter) {
  aGlyphs.Clear();
  IFontManagerDialogs* dialogs = Dialogs();
  if (!dialogs) return false;
  TFontContainer& font = FontContainer();
  // A glyph that uses the edited one would close a component cycle.
  TGlyphContainerList hidden;
  // If glyph 7 uses glyph 3, editing glyph 3 hides glyph 7. A negative index means that no glyph
  // is being edited, so there is no cycle to guard against.
  if (aGlyphIndex >= 0) {
    for (int32_t i = 0; i < font.Count(); ++i)
      if (font.Items(i)->UsesGlyph(aGlyphIndex)) hidden.Add(font.Items(i));
  } else if (aExisting) {
    hidden.Assign(*aExisting);
  }
  return dialogs->SelectCompositeGlyphMembers(font, aLayerInstance.Layer(), OpenContours(), aStyle, hidden,
                                              aNameFilter, aGlyphs);
}

// Asks for glyphs first and builds the action only after a confirmed, non-empty choice, so
// cancelling changes nothing. With no selected glyph, -1 is passed and the picker hides nothing.
void TTrueTypeFontManager::ShowAddCompositeGlyphMember() {
  TGlyphContainer* glyph = TClipboardCommands(*this).GetSelectedGlyph();
  TSelectedGlyphList chosen;
  if (!SelectCompositeGlyphMembers(SelectedLayerInstance(), chosen, TGlyphMemberFormStyle::gmfsCompositeMemberMultiple,
                                   glyph ? glyph->GlyphIndex() : -1, nullptr, QString()) ||
      chosen.Count() == 0)
    return;
  // The unique_ptr keeps ownership of the action; the cast below only gives access to the fields
  // of the concrete type. If the factory returns nothing or another type, the command ends without
  // a change.
  std::unique_ptr<TActionBase> base =
      CreateActionByType(TActionType::atOutlineAddGlyphMembers, TSelectionTarget::stAllLayers);
  auto* action = dynamic_cast<TActionOutlineAddComponents*>(base.get());
  if (!action) return;
  action->SetName(QStringLiteral("Add Composite Glyph Members"));
  // The glyphs go into the action in the order in which the picker lists them.
  for (int32_t i = 0; i < chosen.Count(); ++i) action->GlyphList.push_back(chosen.GetItems(i));
  PerformSelectionAction(*action);
}

// The formula string goes both ways: it prefills the dialog and comes back with the user's text.
void TTrueTypeFontManager::CustomFormula() {
  IFontManagerDialogs* dialogs = Dialogs();
  if (!dialogs) return;
  TSelectedGlyphList& selected = SelectedGlyphList();
  TFontContainer& font = FontContainer();
  QString formula;
  // Only a single selected glyph with a valid id can supply a starting formula; otherwise the
  // field starts empty.
  if (selected.Count() == 1 && font.ValidGlyphId(selected.GetItems(0))) formula = font.Items(selected.GetItems(0))->ToFormula();
  if (!dialogs->ShowCustomFormula(formula)) return;
  // "name=parts" is taken as its parts: the glyphs rebuilt keep their own names.
  if (const int equals = formula.indexOf(QLatin1Char('=')); equals >= 0) formula = formula.mid(equals + 1);
  // "A = B" has become " B" by now and is trimmed to "B". "A=" leaves an empty text, which ends
  // the command without an action.
  formula = formula.trimmed();
  if (formula.isEmpty()) return;
  TGlyphListCommands(*this).ActionGlyphCustomFormula(formula);
}

// aGlyphIndex plays two parts: it decides which glyphs the picker hides, and it is the glyph that
// receives the chosen members.
void TTrueTypeFontManager::ShowAddColorGlyphMember(const TBaseLayerInstance& aLayerInstance, int32_t aGlyphIndex) {
  TSelectedGlyphList chosen;
  if (!SelectCompositeGlyphMembers(aLayerInstance, chosen, TGlyphMemberFormStyle::gmfsColorSelection, aGlyphIndex,
                                   nullptr, QString()))
    return;
  std::vector<int32_t> glyphs;
  for (int32_t i = 0; i < chosen.Count(); ++i) glyphs.push_back(chosen.GetItems(i));
  TPaletteCommands(*this).AddColorGlyphMembers(aGlyphIndex, glyphs, QStringLiteral("Add Color Glyph Members"));
}

// Checks the selection before opening the picker, so the user is not asked for a glyph that has
// nothing to replace.
void TTrueTypeFontManager::ShowReplaceCompositeGlyphMember() {
  TClipboardCommands commands(*this);
  TGlyphLayerNew* layer = commands.GetEditedLayer();
  if (!layer) return;
  TElementSelection& selection = layer->Selection().ElementSelection();
  // No selection and a multiple selection both become -1, which the range test below rejects.
  const int32_t member = selection.Count() == 1 ? selection[0].ElementIndex : -1;
  // A path in its place cannot be replaced by a glyph (the action would refuse it).
  TOutlineComponent* component = nullptr;
  // The range tests must come first, because the element lookup uses the index. A selection that
  // fails any of them gives a beep.
  if (member < 0 || member >= layer->Outline().Elements().Count() ||
      !layer->Outline().Elements().ElementAsComponent(member, component)) {
    UI().Beep();
    return;
  }
  TGlyphContainer* glyph = commands.GetSelectedGlyph();
  TSelectedGlyphList chosen;
  if (!SelectCompositeGlyphMembers(SelectedLayerInstance(), chosen, TGlyphMemberFormStyle::gmfsCompositeMemberSingle,
                                   glyph ? glyph->GlyphIndex() : -1, nullptr, QString()) ||
      chosen.Count() != 1)
    return;
  // From here on the component is known only by its element index in the edited outline.
  ReplaceGlyphMember(member, chosen.GetItems(0));
}

// Takes two different kinds of index: aMemberIndex counts outline elements, aGlyphIndex counts
// glyphs of the font. Both must be in the action before it is performed.
void TTrueTypeFontManager::ReplaceGlyphMember(int32_t aMemberIndex, int32_t aGlyphIndex) {
  std::unique_ptr<TActionBase> base =
      CreateActionByType(TActionType::atOutlineReplaceGlyphMember, TSelectionTarget::stAllLayers);
  auto* action = dynamic_cast<TActionOutlineReplaceGlyphMember*>(base.get());
  if (!action) return;
  action->MemberIndex = aMemberIndex;
  action->GlyphIndex = aGlyphIndex;
  PerformSelectionAction(*action);
}

}  // namespace qm
