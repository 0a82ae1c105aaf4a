/*
 * Carries out glyph-list commands along two routes. Property commands fill in an action object and
 * pass it through Run, which shows it to BeforePerform and gives it to the manager. Export flags,
 * code-point removal, colour-member removal and whole-font renaming write their own undo data
 * instead: AddRewindingStep opens a stream tied to a static replay function, and that function,
 * when it runs, opens another stream for the opposite direction. Undo and redo therefore chain
 * from one replay to the next without the command running again. A writer and its replay must
 * agree on field order, and old values must be recorded before they are changed.
 */
#include "fontmanager/truetypefontmanager.glyphlistcommands.h"

#include <algorithm>

#include "actions/fontactions.addglyphs.h"
#include "actions/fontactions.anchors.h"
#include "actions/fontactions.color.h"
#include "actions/fontactions.attributes.h"
#include "actions/fontactions.glyphpaste.h"
#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/characterunit.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/tagsettings.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/lists.integerlist.h"
#include "geometry/geometry.selections.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {

// The 16-bit fields of the export-flag and colour-member steps.
constexpr int32_t kMaxStepIndex = 0xFFFF;

// The callback runs long after this call has returned, so it captures the manager as a pointer by
// value, together with the replay function. Callers fill the returned stream straight away; a
// replay function fills it with the inverse while it reads the older stream.
TMemoryStream& AddRewindingStep(TTrueTypeFontManager& aManager,
                                void (*aReplay)(TTrueTypeFontManager&, TMemoryStream&)) {
  TTrueTypeFontManager* manager = &aManager;
  return *aManager.UndoRedoRepeat().Add([manager, aReplay](TUndoRedoRepeatItem*, TMemoryStream& aStep) {
    // Writing left the position at the end of the data, so a replay without this rewind would find
    // nothing to read.
    aStep.SetPosition(0);
    aReplay(*manager, aStep);
  });
}

// Turns a recorded index into a glyph and throws for one outside the font, so callers can use the
// result without a null check. aWhat serves only to name the step in the message.
TGlyphContainer* StepGlyph(TFontContainer& aFont, int32_t aIndex, const char* aWhat) {
  if (!aFont.ValidGlyphId(aIndex))
    throw FontException(QStringLiteral("%1 step: glyph index %2 is outside the font's %3 glyphs")
                            .arg(QLatin1String(aWhat))
                            .arg(aIndex)
                            .arg(aFont.Count()));
  return aFont.Items(aIndex);
}

TGlyphExportOptions ExportOptionsFromBits(uint16_t aBits) { return TGlyphExportOptions::FromBits(aBits); }

}  // namespace

// The caption is set before BeforePerform is called, so the hook sees the final name. An empty
// caption keeps whatever name the action already has, which is how CompleteCategory can name its
// action itself and then call Run without one.
void TGlyphListCommands::Run(TActionBase& aAction, const QString& aCaption) {
  if (!aCaption.isEmpty()) aAction.SetName(aCaption);
  if (BeforePerform) BeforePerform(aAction);
  fManager.PerformSelectionAction(aAction);
}

// True means refused, so callers return at once. Index 65535 still passes; 65536 would be stored
// as 0 in a 16-bit field and the replay would then change the wrong glyph. Call this before the
// undo step is opened, so that a refusal leaves no half-written step.
bool TGlyphListCommands::CheckStepIndex(int32_t aGlyphIndex) {
  if (aGlyphIndex <= kMaxStepIndex) return false;
  TFontContainer& font = fManager.FontContainer();
  // The index may also lie outside the font, in which case the message shows an empty name instead
  // of looking the glyph up.
  const QString name = font.ValidGlyphId(aGlyphIndex) ? font.Items(aGlyphIndex)->Name() : QString();
  fManager.UI().ShowMessage(
      QStringLiteral("Glyph %1 (%2) is beyond the first 65536 glyphs, which this operation can record.")
          .arg(aGlyphIndex)
          .arg(name),
      TMsgDlgType::mtError);
  return true;
}

QString TGlyphListCommands::GlyphCaptionPrefix(int32_t aGlyphIndex) {
  return QStringLiteral("Glyph %1 - ").arg(aGlyphIndex);
}

// ---- checks

bool TGlyphListCommands::CheckColorGlyphMembers(TSelectedGlyphList& aList) {
  TFontContainer& font = fManager.FontContainer();
  std::vector<int32_t> users;
  for (TGlyphContainer* glyph : font) {
    // Glyphs in aList are skipped as users because they go together with their members. With glyph
    // 7 listed and used by 12 and 20, both are reported; if 12 is listed too, only 20 blocks the
    // operation.
    if (aList.GetSelected(glyph->GlyphIndex())) continue;
    for (const TColorGlyph& member : glyph->ColorGlyphs())
      if (member.fGlyph && aList.GetSelected(member.fGlyph->GlyphIndex())) {
        users.push_back(glyph->GlyphIndex());
        // One hit is enough: the message counts glyphs that use a listed member, not the number of
        // uses.
        break;
      }
  }
  if (users.empty()) return false;
  fManager.UI().ShowMessage(QStringLiteral("Can't perform this operation, as one or more glyphs are in use by %1 "
                                           "colored glyphs. First referenced glyph has index %2.")
                                .arg(users.size())
                                .arg(users.front()),
                            TMsgDlgType::mtError);
  return true;
}

// A null glyph counts as not attached and gives false without a message.
bool TGlyphListCommands::CheckAutoAttach(TGlyphContainer* aGlyph) {
  if (!aGlyph || !aGlyph->AutoAttach()) return false;
  fManager.UI().ShowMessage(QStringLiteral("This operation can't be performed, as this glyph is set to Auto Attach, "
                                           "which takes care of glyph member positioning through anchors."),
                            TMsgDlgType::mtInformation);
  return true;
}

// ---- glyph list

void TGlyphListCommands::DeleteSelectedGlyphs() {
  TSelectedGlyphList& selected = fManager.SelectedGlyphList();
  // The colour check comes last in the condition because it shows a message; an empty selection
  // ends here silently.
  if (selected.Count() == 0 || CheckColorGlyphMembers(selected)) return;
  fManager.PerformActionByType(TActionType::atFontDeleteGlyphs, TSelectionTarget::stFont,
                               QStringLiteral("Delete Glyphs"));
}

// Replaces the selection rather than adding to it: each glyph is set or cleared, and one without a
// main outline is cleared.
void TGlyphListCommands::SelectComposites() {
  TFontContainer& font = fManager.FontContainer();
  TSelectedGlyphList& selected = fManager.SelectedGlyphList();
  for (TGlyphContainer* glyph : font) {
    TOutlineBase* main = glyph->MainOutline();
    selected.SetSelected(glyph->GlyphIndex(), main && main->GlyphType() == TGlyphType::gtComposite);
  }
}

void TGlyphListCommands::InvertGlyphSelection() {
  TSelectedGlyphList& selected = fManager.SelectedGlyphList();
  for (int32_t i = 0; i < fManager.FontContainer().Count(); ++i) selected.SetSelected(i, !selected.GetSelected(i));
}

// ---- properties

void TGlyphListCommands::ActionGlyphPropertyChange(TGlyphProperty aGlyphProperty, const QString& aValue) {
  TFontContainer& font = fManager.FontContainer();
  TSelectedGlyphList& selected = fManager.SelectedGlyphList();
  std::vector<TGlyphContainer*> glyphs;
  // Selected indices that are no longer valid in the font are dropped here, so the comparisons
  // below see existing glyphs only.
  for (int32_t i = 0; i < selected.Count(); ++i)
    if (font.ValidGlyphId(selected.GetItems(i))) glyphs.push_back(font.Items(selected.GetItems(i)));
  if (aGlyphProperty == TGlyphProperty::gpNote) {
    // all_of is true for an empty range, so the emptiness test keeps "no glyphs" from being taken
    // for "all notes equal".
    const bool same = !glyphs.empty() && std::all_of(glyphs.begin(), glyphs.end(), [&aValue](TGlyphContainer* g) {
      return g->GlyphNote() == aValue;
    });
    if (same) return;
  } else if (aGlyphProperty == TGlyphProperty::gpName) {
    // A name is applied to a single glyph only; with two or more selected, nothing happens instead
    // of giving them all the same name.
    if (glyphs.size() != 1 || glyphs.front()->Name() == aValue) return;
  } else {
    throw FontException(QStringLiteral("Unsupported Glyph Property"));
  }
  TActionGlyphPropertyChange action(&font, TActionType::atGlyphPropertyChange, TSelectionTarget::stGlyphs);
  action.GlyphProperty = aGlyphProperty;
  action.ValueStr = aValue;
  Run(action);
}

void TGlyphListCommands::ActionGlyphPropertyChange(TGlyphProperty aGlyphProperty, int32_t aValue) {
  TFontContainer& font = fManager.FontContainer();
  TSelectedGlyphList& selected = fManager.SelectedGlyphList();
  // The comparison with current values is made for gpLigaCount alone; another property goes
  // straight to the action. An invalid index in the selection makes the values count as different,
  // so the action still runs.
  if (aGlyphProperty == TGlyphProperty::gpLigaCount) {
    bool same = selected.Count() > 0;
    for (int32_t i = 0; i < selected.Count() && same; ++i)
      same = font.ValidGlyphId(selected.GetItems(i)) && font.Items(selected.GetItems(i))->LigaCompCount() == aValue;
    if (same) return;
  }
  TActionGlyphPropertyChange action(&font, TActionType::atGlyphPropertyChange, TSelectionTarget::stGlyphs);
  action.GlyphProperty = aGlyphProperty;
  action.ValueInt = aValue;
  Run(action);
}

void TGlyphListCommands::ActionGlyphCOLRtoMono() {
  TActionGlyphCOLRtoMono action(&fManager.FontContainer(), TActionType::atGlyphCOLRtoMono, TSelectionTarget::stGlyphs);
  Run(action);
}

void TGlyphListCommands::ActionGlyphCustomFormula(const QString& aFormula) {
  TActionGlyphCustomFormula action(&fManager.FontContainer(), TActionType::atGlyphCustomFormula,
                                   TSelectionTarget::stGlyphs);
  action.Formula = aFormula;
  Run(action);
}

void TGlyphListCommands::ActionGlyphType(TGlyphOpenTypeType aType) {
  TActionGlyphTypeChange action(&fManager.FontContainer(), TActionType::atGlyphTypeChange, TSelectionTarget::stGlyphs);
  action.OpenTypeType = aType;
  Run(action);
}

void TGlyphListCommands::ActionGlyphTagIndex(int aTag, bool aToggle, TSelectionTarget aTarget) {
  TActionTagChange action(&fManager.FontContainer(), TActionType::atTagChange, aTarget);
  action.TagObject().SetTagIndex(aTag);
  action.Toggle = aToggle;
  Run(action);
}

void TGlyphListCommands::ActionGlyphTagCustom(TAlphaColor aTagColor, TSelectionTarget aTarget) {
  TActionTagChange action(&fManager.FontContainer(), TActionType::atTagChange, aTarget);
  action.TagObject().SetTagColor(aTagColor);
  action.Toggle = false;
  Run(action);
}

void TGlyphListCommands::ActionSmartLayerMetricChange(TGlyphProperty aGlyphProperty, const QString& aValue) {
  bool ok = false;
  // The text must be a whole decimal number once outer spaces are removed: " 12 " gives 12, while
  // "12.5" or "12 units" fails and the command does nothing. Zero and negative numbers are
  // accepted.
  const int32_t value = aValue.trimmed().toInt(&ok);
  if (aValue.isEmpty() || !ok) return;
  TActionSmartLayerMetric action(&fManager.FontContainer(), TActionType::atSmartLayerMetricChange,
                                 TSelectionTarget::stActiveLayer);
  action.GlyphProperty = aGlyphProperty;
  action.ValueInt = value;
  Run(action);
}

void TGlyphListCommands::ActionFontGlyphNew(TInsertGlyphTarget aInsertGlyphTarget, int32_t aCount) {
  TActionFontGlyphNew action(&fManager.FontContainer(), TActionType::atFontGlyphNew, TSelectionTarget::stFont);
  action.InsertGlyphTarget = aInsertGlyphTarget;
  action.Count = aCount;
  Run(action);
}

void TGlyphListCommands::CompleteCategory(const TMissingMembers& aMembers, const QString& aCaption) {
  if (aMembers.empty()) return;
  TActionFontAddCharacters action(&fManager.FontContainer(), TActionType::atFontAddCharacters, TSelectionTarget::stFont);
  // The action receives the address of the caller's list, not a copy, so the list has to live
  // until Run returns. ActionFontFormulaNew and ActionFontGlyphsFromStream lend their arguments in
  // the same way.
  action.Members = &aMembers;
  action.SetName(aCaption);
  Run(action);
}

void TGlyphListCommands::ActionFontFormulaNew(int32_t aStartIndex, const QStringList& aFormulas) {
  TActionFontFormulaNew action(&fManager.FontContainer(), TActionType::atFontFormulaNew, TSelectionTarget::stFont);
  action.StartIndex = aStartIndex;
  action.Formulas = &aFormulas;
  Run(action);
}

// Replaces the code points of exactly one selected glyph by those in the text. Both sides are
// sorted before they are compared, so order and repeats in the text do not matter: for a glyph
// holding 0x41 and 0x61, a text that parses to 0x61, 0x41, 0x41 becomes 0x41, 0x61 and makes no
// action.
void TGlyphListCommands::ActionGlyphCodepointsChange(const QString& aCodepointsText) {
  TFontContainer& font = fManager.FontContainer();
  TSelectedGlyphList& selected = fManager.SelectedGlyphList();
  if (selected.Count() != 1 || !font.ValidGlyphId(selected.GetItems(0))) return;
  TGlyphContainer* glyph = font.Items(selected.GetItems(0));
  TCharacterSelection parsed;
  // A text that does not parse is no error: what came before the fault counts.
  parsed.TryAssignCharactersEx(aCodepointsText);
  parsed.SortAndRemoveDuplicates();
  std::vector<int32_t> current;
  for (int32_t i = 0; i < glyph->CodePoints().Count(); ++i) current.push_back(glyph->CodePoints().Items(i));
  std::sort(current.begin(), current.end());
  std::vector<int32_t> wanted;
  for (int32_t i = 0; i < parsed.Count(); ++i) wanted.push_back(parsed.Items(i));
  if (current == wanted) return;
  TCharacterSelection taken;
  for (int32_t codepoint : wanted) {
    const int32_t owner = font.GlyphIndexByCodepoint(codepoint);
    // Collects the wanted code points that another glyph holds at present, for the action to take
    // away. A negative owner means no glyph has the code point, and one this glyph already owns is
    // no conflict.
    if (owner >= 0 && owner != glyph->GlyphIndex()) taken.Add(codepoint);
  }
  TActionGlyphCodePointsChange action(&font, TActionType::atGlyphCodePointsChange, TSelectionTarget::stGlyphs);
  action.CodePointsAdd = &parsed;
  action.CodePointsDelete = &taken;
  Run(action);
}

void TGlyphListCommands::ActionMemberPlacement(TMemberPlacement aPlacement) {
  // An auxiliary layer takes precedence over the selection. Without one, the command needs a
  // single selected glyph that has a layer at the selected location; otherwise it ends with no
  // action.
  TGlyphLayerNew* layer = fManager.AuxiliaryLayer();
  if (!layer) {
    TSelectedGlyphList& selected = fManager.SelectedGlyphList();
    TFontContainer& font = fManager.FontContainer();
    if (selected.Count() == 1 && font.ValidGlyphId(selected.GetItems(0)))
      layer = font.Items(selected.GetItems(0))->Layers().FindByLayer(fManager.SelectedLayerInstance().Layer());
  }
  if (!layer) return;
  std::vector<int32_t> indices;
  bool differs = false;
  TOutlineElements& elements = layer->Outline().Elements();
  for (const TElementSelectionItem& item : layer->Selection().ElementSelection()) {
    if (!elements.ValidIndex(item.ElementIndex)) continue;
    const TOutlineComponent* component = elements.Items(item.ElementIndex)->AsComponent();
    if (!component) continue;
    // Every selected component is collected, including those that already have the placement. With
    // two components of which one differs, both indices go to the action; if neither differs, no
    // action is made. Selected elements that are not components are ignored.
    indices.push_back(item.ElementIndex);
    if (component->Component().Placement() != aPlacement) differs = true;
  }
  if (indices.empty() || !differs) return;
  TActionMemberPlacement action(&fManager.FontContainer(), TActionType::atOutlineMemberPlacement,
                                TSelectionTarget::stAllLayers);
  action.SetElementIndices(indices);
  action.Placement = aPlacement;
  Run(action);
}

void TGlyphListCommands::ActionFontGlyphsFromStream(const QString& aName, TStream& aStreamData, bool aSameFont,
                                                    double aScale, TPasteDestination aPasteDestination,
                                                    TGlyphPropertyFlags aGlyphPropertyFlags,
                                                    TMetricsPropertyFlags aMetricsPropertyFlags,
                                                    TCharacterPropertyFlag aCharacterPropertyFlag) {
  TActionFontGlyphsFromStream action(&fManager.FontContainer(), TActionType::atFontGlyphsFromStream,
                                     TSelectionTarget::stFont);
  action.StreamGlyphData = &aStreamData;
  action.SameFont = aSameFont;
  action.Scale = aScale;
  action.PasteDestination = aPasteDestination;
  action.GlyphPropertyFlags = aGlyphPropertyFlags;
  action.MetricsPropertyFlags = aMetricsPropertyFlags;
  action.CharacterPropertyFlag = aCharacterPropertyFlag;
  Run(action, aName);
}

// ---- export flags

void TGlyphListCommands::ActionGlyphExportChange(int aTag) {
  TGlyphExportOptions options;
  switch (aTag) {
    case 0: options = {TGlyphExportOption::eoAll}; break;
    case 1: options = {TGlyphExportOption::eoNone}; break;
    case 2: options = {TGlyphExportOption::eoDesktop}; break;
    case 3: options = {TGlyphExportOption::eoWeb}; break;
    // A tag outside 0 to 3 ends the command before anything is read or recorded.
    default: return;
  }
  TFontContainer& font = fManager.FontContainer();
  TSelectedGlyphList& selected = fManager.SelectedGlyphList();
  // A glyph included so already keeps no record; with none left, no step.
  std::vector<TGlyphContainer*> glyphs;
  for (int32_t i = 0; i < selected.Count(); ++i) {
    const int32_t index = selected.GetItems(i);
    // Nothing has been changed yet while this loop runs, so a refusal or an exception here leaves
    // the font and the undo list as they were.
    if (CheckStepIndex(index)) return;
    TGlyphContainer* glyph = StepGlyph(font, index, "Include in Exports");
    if (glyph->ExportOptions().Bits() != options.Bits()) glyphs.push_back(glyph);
  }
  if (glyphs.empty()) return;
  // The count is stored in 16 bits as well. Exactly 65536 glyphs would each have a valid index,
  // yet their count would wrap to 0 and undo would restore none of them.
  if (glyphs.size() > size_t(kMaxStepIndex)) {
    fManager.UI().ShowMessage(QStringLiteral("More than 65535 glyphs are selected, more than this operation can record."),
                              TMsgDlgType::mtError);
    return;
  }
  RunUndoStep(fManager, QStringLiteral("Include in Exports"), [&] {
    TMemoryStream& step = AddRewindingStep(fManager, &TGlyphListCommands::RestoreGlyphExportChange);
    WriteUInt16BE(step, uint16_t(glyphs.size()));
    for (TGlyphContainer* glyph : glyphs) {
      WriteUInt16BE(step, uint16_t(glyph->GlyphIndex()));
      // The old options must be written before SetExportOptions replaces them. Three changed
      // glyphs give a step of 2 + 3 * 4 = 14 bytes.
      WriteUInt16BE(step, uint16_t(glyph->ExportOptions().Bits()));
      glyph->SetExportOptions(options);
    }
  });
}

// Serves as its own inverse: it swaps the recorded options with the current ones and writes the
// latter in the same layout, so one function handles undo and redo however often they alternate.
void TGlyphListCommands::RestoreGlyphExportChange(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TFontContainer& font = aManager.FontContainer();
  TMemoryStream& out = AddRewindingStep(aManager, &TGlyphListCommands::RestoreGlyphExportChange);
  const uint16_t count = ReadUInt16BE(aStream);
  // The length is checked against the count before the loop, so a truncated step is rejected
  // before any glyph has been changed.
  aStream.RequireRemaining(int64_t(count) * 4, "export flags");
  WriteUInt16BE(out, count);
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t index = ReadUInt16BE(aStream);
    const uint16_t options = ReadUInt16BE(aStream);
    TGlyphContainer* glyph = StepGlyph(font, index, "Include in Exports");
    WriteUInt16BE(out, index);
    WriteUInt16BE(out, uint16_t(glyph->ExportOptions().Bits()));
    glyph->SetExportOptions(ExportOptionsFromBits(options));
  }
}

// ---- code points

void TGlyphListCommands::DeleteCodepoints(const TIntegerList& aCodepoints) {
  if (aCodepoints.Count() == 0) return;
  RunUndoStep(fManager, QStringLiteral("Remove Codepoints"), [&] { DeleteCodepointsStep(fManager, aCodepoints); });
}

void TGlyphListCommands::DeleteSelectedCharacters() {
  // The code points are copied into a list of their own first, because the deletion removes
  // characters from the font while the selection may still refer to them.
  TIntegerList codepoints;
  for (const TCharacterContainer* character : fManager.SelectedCharacterList())
    if (character) codepoints.Add(int32_t(character->Codepoint()));
  DeleteCodepoints(codepoints);
}

// Shared by the first deletion and by redo. The glyph of each code point is looked up before the
// deletion, since afterwards the mapping is gone. For 0x41 on glyph 5 and 0x42 on none, the step
// holds 2, 0x41, 5, 0x42, -1, which is 20 bytes.
void TGlyphListCommands::DeleteCodepointsStep(TTrueTypeFontManager& aManager, const TIntegerList& aCodepoints) {
  if (aCodepoints.Count() == 0) return;
  TFontContainer& font = aManager.FontContainer();
  TMemoryStream& step = AddRewindingStep(aManager, &TGlyphListCommands::RestoreDeletedCodepoints);
  WriteInt32BE(step, aCodepoints.Count());
  for (int32_t i = 0; i < aCodepoints.Count(); ++i) {
    WriteInt32BE(step, aCodepoints.Items(i));
    WriteInt32BE(step, font.GlyphIndexByCodepoint(aCodepoints.Items(i)));
  }
  font.DeleteCharactersByCodepoint(aCodepoints);
}

void TGlyphListCommands::RestoreDeletedCodepoints(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TFontContainer& font = aManager.FontContainer();
  TMemoryStream& out = AddRewindingStep(aManager, &TGlyphListCommands::RedoDeleteCodepoints);
  const int32_t count = ReadInt32BE(aStream);
  // The count is signed, and a negative one would give a negative length to the check below and
  // skip the loop, so it is refused explicitly.
  if (count < 0) throw FontException(QStringLiteral("Remove Codepoints step: damaged count %1").arg(count));
  aStream.RequireRemaining(int64_t(count) * 8, "removed code points");
  TIntegerList added;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t codepoint = ReadInt32BE(aStream);
    const int32_t glyph = ReadInt32BE(aStream);
    // A code point that had no glyph had nothing to remove.
    if (glyph < 0 || !font.ValidGlyphId(glyph)) continue;
    font.AddCharacter(codepoint, glyph);
    // Only code points really put back are listed for redo. In a step with 0x41 on glyph 5 and
    // 0x42 on none, the redo list holds 0x41 alone.
    added.Add(codepoint);
  }
  added.SaveToStream(out);
}

void TGlyphListCommands::RedoDeleteCodepoints(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TIntegerList codepoints;
  codepoints.LoadFromStream(aStream);
  if (codepoints.Count() == 0) {
    // The group still needs its item, so the step stays undoable.
    AddRewindingStep(aManager, &TGlyphListCommands::RestoreDeletedCodepoints);
    return;
  }
  DeleteCodepointsStep(aManager, codepoints);
}

// ---- colour members

void TGlyphListCommands::DeleteSelectedColorGlyphs(int32_t aGlyphIndex) {
  TFontContainer& font = fManager.FontContainer();
  if (!font.ValidGlyphId(aGlyphIndex)) return;
  TGlyphContainer* glyph = font.Items(aGlyphIndex);
  TElementSelection selection;
  // A copy is needed because the deletion step clears the glyph's live selection.
  selection.Assign(glyph->Layers().ColorGlyphSelection());
  if (selection.Count() == 0) return;
  if (CheckStepIndex(aGlyphIndex)) return;
  for (const TElementSelectionItem& item : selection) {
    if (!glyph->ColorGlyphs().ValidIndex(item.ElementIndex)) continue;
    const TColorGlyph& member = glyph->ColorGlyphs().Items(item.ElementIndex);
    // The member glyphs' indices go into 16-bit fields too, so each is tested before the step
    // opens, just like the index of the glyph that owns them.
    if (member.fGlyph && CheckStepIndex(member.fGlyph->GlyphIndex())) return;
  }
  RunUndoStep(fManager, GlyphCaptionPrefix(aGlyphIndex) + QStringLiteral("Delete Color Glyph Members"),
             [&] { DeleteColorGlyphMembersStep(fManager, aGlyphIndex, selection); });
}

void TGlyphListCommands::DeleteColorGlyphMembersStep(TTrueTypeFontManager& aManager, int32_t aGlyphIndex,
                                                     const TElementSelection& aSelection) {
  TGlyphContainer* glyph = StepGlyph(aManager.FontContainer(), aGlyphIndex, "Delete Color Glyph Members");
  TColorGlyphs& members = glyph->EditColorGlyphs();
  TElementSelection selection;
  for (const TElementSelectionItem& item : aSelection)
    if (members.ValidIndex(item.ElementIndex)) selection.AddSelection(item.ElementIndex);
  // Ascending order matters twice: the deletion below walks it backwards, and the undo inserts in
  // this order so that each member returns to its old place.
  selection.SortByIndex();
  TMemoryStream& step = AddRewindingStep(aManager, &TGlyphListCommands::RestoreDeletedColorGlyphMembers);
  WriteUInt16BE(step, uint16_t(aGlyphIndex));
  selection.SaveToStream(step);
  // Glyph and palette entry are recorded for all selected members before the first deletion, while
  // the selection's indices still match the list.
  for (const TElementSelectionItem& item : selection) {
    const TColorGlyph& member = members.Items(item.ElementIndex);
    WriteUInt16BE(step, uint16_t(member.fGlyph ? member.fGlyph->GlyphIndex() : 0));
    WriteUInt16BE(step, uint16_t(member.fPaletteEntryIndex));
  }
  // Deleting from the highest index down keeps the remaining indices valid. From A, B, C, D with 1
  // and 3 selected, D goes first and then B; going upwards, removing B would move D to index 2 and
  // index 3 would no longer exist.
  for (int i = selection.Count() - 1; i >= 0; --i) members.Delete(selection.Items(i).ElementIndex);
  glyph->Layers().ColorGlyphSelection().Clear();
}

void TGlyphListCommands::RestoreDeletedColorGlyphMembers(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TFontContainer& font = aManager.FontContainer();
  TMemoryStream& out = AddRewindingStep(aManager, &TGlyphListCommands::RedoDeleteColorGlyphMembers);
  const uint16_t index = ReadUInt16BE(aStream);
  TGlyphContainer* glyph = StepGlyph(font, index, "Delete Color Glyph Members");
  WriteUInt16BE(out, index);
  TElementSelection& selection = glyph->Layers().ColorGlyphSelection();
  // Loads straight into the glyph's live selection, so the restored members are selected again
  // after undo. The same selection is then written out for redo.
  selection.LoadFromStream(aStream);
  selection.SaveToStream(out);
  aStream.RequireRemaining(int64_t(selection.Count()) * 4, "colour members");
  for (const TElementSelectionItem& item : selection) {
    const uint16_t member = ReadUInt16BE(aStream);
    const uint16_t palette = ReadUInt16BE(aStream);
    // Ascending inserts rebuild the old order: A, C takes B at 1 and then D at 3. The clamp puts a
    // member at the end if the list is now shorter than its recorded index.
    const int at = std::clamp(item.ElementIndex, 0, glyph->ColorGlyphs().Count());
    glyph->EditColorGlyphs().Insert(at, StepGlyph(font, member, "Delete Color Glyph Members"), palette);
  }
}

void TGlyphListCommands::RedoDeleteColorGlyphMembers(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  const uint16_t index = ReadUInt16BE(aStream);
  TElementSelection selection;
  selection.LoadFromStream(aStream);
  DeleteColorGlyphMembersStep(aManager, index, selection);
  // The index was already checked by StepGlyph inside the deletion step, so this lookup comes
  // after it and needs no check of its own.
  TGlyphContainer* glyph = aManager.FontContainer().Items(index);
  if (TGlyphLayerMaster* main = glyph->Layers().DefaultMaster()) main->Selection().Clear();
}

// ---- whole-font names

bool TGlyphListCommands::WholeFontNames(const QString& aCaption, const std::function<void()>& aChange) {
  TFontContainer& font = fManager.FontContainer();
  auto names = [&font] {
    TMemoryStream stream;
    font.SaveGlyphNamesToStream(stream);
    return stream.Bytes();
  };
  // The names are saved in serialized form before the change. This copy is both the undo data and
  // the yardstick for deciding whether anything changed, so aChange need not report it.
  const QByteArray before = names();
  return RunUndoStepIfChanged(
      fManager, aCaption,
      [&] {
        TMemoryStream& step = AddRewindingStep(fManager, &TGlyphListCommands::RestoreAllGlyphNames);
        step.WriteBuffer(before.constData(), before.size());
        aChange();
        font.FontSettingsChanged();
      },
      [&] { return names() != before; });
}

bool TGlyphListCommands::ClearGlyphNames() {
  return WholeFontNames(QStringLiteral("Clear Glyph Names"), [this] { fManager.FontContainer().ClearGlyphNames(); });
}

bool TGlyphListCommands::GenerateGlyphNames() {
  return WholeFontNames(QStringLiteral("Generate Glyph Names"), [this] { fManager.FontContainer().AutoNameGlyphs(); });
}

void TGlyphListCommands::WriteStepString(TStream& aStream, const QString& aText) {
  // The byte count has 16 bits: 0x7FFF units make 65534 bytes and fit, while 0x8000 units would
  // make 65536 and wrap to 0. The limit counts UTF-16 units, so a character beyond U+FFFF uses
  // two.
  if (aText.size() > 0x7FFF) throw FontException(QStringLiteral("A glyph name of %1 characters is too long").arg(aText.size()));
  WriteUInt16BE(aStream, uint16_t(aText.size() * 2));
  for (QChar unit : aText) WriteUInt16BE(aStream, unit.unicode());
}

QString TGlyphListCommands::ReadStepString(TStream& aStream) {
  const uint16_t bytes = ReadUInt16BE(aStream);
  // Each unit takes two bytes, so an odd count means damaged data. The reported position is moved
  // back by 2 to point at the count itself.
  if (bytes % 2) throw EReadError(QStringLiteral("Glyph name of %1 bytes at position %2").arg(bytes).arg(aStream.Position() - 2));
  aStream.RequireRemaining(bytes, "glyph name");
  QString text;
  text.reserve(bytes / 2);
  for (int i = 0; i < bytes / 2; ++i) text.append(QChar(ReadUInt16BE(aStream)));
  return text;
}

void TGlyphListCommands::RestoreGlyphNames(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TFontContainer& font = aManager.FontContainer();
  TMemoryStream& out = AddRewindingStep(aManager, &TGlyphListCommands::RestoreGlyphNames);
  TSelectedGlyphList list;
  list.LoadFromStream(aStream);
  list.SaveToStream(out);
  // Every name is read before any glyph changes.
  std::vector<std::pair<TGlyphContainer*, QString>> names;
  for (int32_t i = 0; i < list.Count(); ++i)
    names.emplace_back(StepGlyph(font, list.GetItems(i), "Glyph names"), ReadStepString(aStream));
  for (auto& [glyph, name] : names) {
    // The old names go out in the order of the list saved above, which gives the inverse the same
    // layout and lets this function replay it as well.
    WriteStepString(out, glyph->Name());
    glyph->SetName(name);
  }
  font.FontSettingsChanged();
}

void TGlyphListCommands::RestoreAllGlyphNames(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TMemoryStream& out = AddRewindingStep(aManager, &TGlyphListCommands::RestoreAllGlyphNames);
  // The current names must be saved before the load overwrites them; they become the data for the
  // opposite direction.
  aManager.FontContainer().SaveGlyphNamesToStream(out);
  aManager.FontContainer().LoadGlyphNamesFromStream(aStream);
  aManager.FontContainer().FontSettingsChanged();
}

}  // namespace qm
