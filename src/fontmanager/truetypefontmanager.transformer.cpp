/*
 * Runs the glyph transformer from dialog to undo step, and carries out the steps of its program
 * that need the whole font. Transform gets a prepared run from the dialog, lets it work behind the
 * progress box, then hands its undo image to TTransformCommands to be recorded or played back. The
 * insert and composite methods change the font directly and record nothing themselves.
 */
#include "fontmanager/truetypefontmanager.transformer.h"

#include <QRegularExpression>

#include <algorithm>

#include "actions/fontactions.composites.h"
#include "document/fontcontainer.h"
#include "document/glyphnameanalysis.h"
#include "document/selectedglyphlist.h"
#include "document/utils.loop.h"
#include "fontdata/characterunit.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.transformstep.h"
#include "foundation/threading.progressthread.h"
#include "foundation/utils.numbers.h"
#include "foundation/utils.uiservice.h"
#include "glyphtools/transform/transformsteps.h"
#include "outline/componentdepth.h"
#include "platform/localization.h"

namespace qm {

void TTransformerCommands::Transform() {
  auto* dialog = dynamic_cast<IGlyphTransformerDialog*>(fManager.GivenUIService());
  if (!dialog) return;
  std::unique_ptr<ITransformationRun> run = dialog->ShowGlyphTransformer(fManager);
  if (!run) return;
  const TActionStatus status = fManager.UI().RunWithProgress(
      run->Thread(), TLocalizationManager::Instance().Text(QStringLiteral("Dialogs.PerformTransformation"),
                                                           QStringLiteral("Performing transformation")));
  TTransformCommands step(fManager);
  // Both results must be good: the progress box's status and the run's own flag. Otherwise the
  // image is replayed to take back what was done so far. The stream and selection belong to the
  // run, which therefore has to live until the end of this method.
  if (status.IsSuccess() && run->Success()) {
    step.RecordTransform(run->Stream(), run->SelectedGlyphList());
    ShowTransformReport(run->ReportText());
  } else {
    step.RevertTransform(run->Stream());
  }
}

void TTransformerCommands::ShowTransformReport(const QString& aText) {
  if (!aText.isEmpty()) fManager.UI().ShowMessage(aText, TMsgDlgType::mtInformation);
}

void TTransformerCommands::TransformGlyphInsertCharacters(const TTransformFeatureGlyphInsertCharacters& aStep) {
  TFontContainer& font = fManager.FontContainer();
  TCharacterSelection codepoints;
  codepoints.AssignCharactersEx(cpnHexadecimalDollar, aStep.Characters);
  // The font is asked anew for each code point, so characters added earlier in the loop count as
  // present.
  for (int32_t i = 0; i < codepoints.Count(); ++i)
    if (font.GlyphIndexByCodepoint(codepoints.Items(i)) < 0) font.AddCharacterEx(codepoints.Items(i));
}

void TTransformerCommands::TransformGlyphInsertGlyphs(const TTransformFeatureGlyphInsertGlyphs& aStep) {
  TFontContainer& font = fManager.FontContainer();
  QStringList definitions;
  // The pair \r\n stands first in the pattern so that it counts as one break; with \r first,
  // "A\r\nB" would yield an empty line between A and B.
  GlyphNamesFromText(aStep.GlyphNames.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))), definitions,
                     aStep.Ranges);
  // A name the font has, or one the list named before, makes no glyph.
  QStringList names;
  TComponentBoundCheck bound(font);
  for (const QString& definition : definitions) {
    const QString name = TLigatureDefinition(definition).GlyphName();
    TGlyphContainer* existing = nullptr;
    if (name.isEmpty() || names.contains(name) || font.GlyphByName(name, existing)) continue;
    names << name;
    // Count() is read afresh for each glyph, so each goes to the end. Undo relies on this, as it
    // finds the added glyphs by counting back from the end of the font.
    font.DoAddGlyphByDefinition(definition, font.Count(), true, &bound);
  }
}

void TTransformerCommands::TransformCompleteComposites(const TTransformFeatureGlyphCompleteComposites& aStep,
                                                       const std::vector<int32_t>& aRange) {
  TActionFontCompleteComposites action(&fManager.FontContainer(), TActionType::atFontCompleteComposites,
                                       TSelectionTarget::stFont);
  // Values outside 0 to 3 are pulled in before the cast: 7 becomes 3, -1 becomes 0.
  action.Action = TCompleteCompositesAction(std::clamp(aStep.Mechanism, 0, 3));
  TSelectedGlyphList range;
  for (int32_t index : aRange) range.SetSelected(index, true);
  action.SetSelectedGlyphList(&range);
  action.PerformCompleteCompositesNew();
}

}  // namespace qm
