/*
 * Answers dialog requests by building a form, giving it its inputs, running it modally and copying
 * the results out. The usual order is inputs, Initialize, the matching Run method, Finalize, then
 * the results, which must be copied before the request returns because the form is normally a
 * local object. Where a request fills result arguments after its Run method, a false from that
 * method returns before the first one is written, so a cancel leaves the caller's values as they
 * were. QApplication::activeWindow() is asked at the moment of the call, so a request made from an
 * open dialog gets that dialog as owner; with no active window it is null, which Qt takes as no
 * parent.
 */
#include "dialogs/fontdialogs.requests.h"

#include <QApplication>
#include <QLineEdit>

#include "dialogs/addcharactersfrm.h"
#include "dialogs/autometricsfrm.h"
#include "dialogs/convertbitmaptocontoursfrm.h"
#include "dialogs/fontinstallwizardfrm.h"
#include "dialogs/fontpropertiesfrm.h"
#include "dialogs/formulafrm.h"
#include "dialogs/fontregistration.h"
#include "dialogs/fonttestfrm.h"
#include "dialogs/glyphnamefrm.h"
#include "dialogs/glyphpropertiesexportfrm.h"
#include "dialogs/insertglyphfrm.h"
#include "dialogs/tagsfrm.h"
#include "dialogs/transformationthreadunit.h"
#include "dialogs/transformfrm.h"
#include "document/tableunknown.h"
#include "fontmanager/truetypefontmanager.h"
#include "dialogs/selectcompositeglyphmemberfrm.h"
#include "dialogs/usedbyfrm.h"
#include "dialogs/validationwizardfrm.h"
#include "platform/localization.h"
#include "platform/widgets/messagedialog.h"

namespace qm {

// The dialog itself runs in RunRasterImportDialog, and this method only supplies the owner and a
// way to show an error. The callback asks for the active window again, because another window may
// be active by the time an error is reported.
bool TFontDialogsRequests::ShowRasterImportDialog(const QString& aFileName, TBitmapTraceSettings& aSettings) {
  return RunRasterImportDialog(QApplication::activeWindow(), aFileName, aSettings, [](const QString& aError) {
    TMessageDialogRequest request;
    request.Message = aError;
    request.Type = TMsgDlgType::mtError;
    request.ButtonSet = Buttons({TMsgDlgBtn::mbOK});
    // The captions are made from ButtonSet, so the set has to be filled in before this line.
    request.Captions = TLocalizationManager::Instance().GetMsgDlgButtonCaptions(request.ButtonSet);
    ShowMessageDialog(request, QApplication::activeWindow());
  });
}

bool TFontDialogsRequests::RegisterTemporaryFont(const QString& aFileName, bool aAdd) {
  // The qm:: prefix is needed: inside the class the plain name finds this method, which would then
  // call itself without end.
  return qm::RegisterTemporaryFont(aFileName, aAdd);
}

// Caption, font name and warning flag are in place before Initialize runs. The test window has no
// answer to give, so its modal result is dropped and Finalize runs however it was closed.
void TFontDialogsRequests::ShowTestForm(const QString& aCaption, const QString& aFontName, bool aShowColorWarning) {
  TFontTestForm form(QApplication::activeWindow());
  form.setWindowTitle(aCaption);
  form.TheFontName = aFontName;
  form.ShowColorWarning = aShowColorWarning;
  form.Initialize();
  RunTestForm(form);
  form.Finalize();
}

void TFontDialogsRequests::RunTestForm(TFontTestForm& aForm) { aForm.exec(); }

void TFontDialogsRequests::InstallFont(TQuillmarkProject& aProject, IUIService& aUI) {
  TFontInstallWizardForm wizard(QApplication::activeWindow(), aProject, aUI);
  wizard.Initialize();
  wizard.exec();
}

// Chosen() is asked only after OK; any other way of closing gives -1, so callers must test for -1
// before using the value.
int32_t TFontDialogsRequests::ShowUsedBy(const std::vector<TGlyphContainer*>& aUsers, const TBaseLayer* aLayer) {
  TUsedByForm form(QApplication::activeWindow(), aUsers, aLayer);
  return RunUsedBy(form) ? form.Chosen() : -1;
}

bool TFontDialogsRequests::RunUsedBy(TUsedByForm& aForm) { return aForm.exec() == QDialog::Accepted; }

// The form works on the caller's font through a pointer, so the font must stay alive while the
// dialog is open. The container and file name are set first, then Initialize and Fill prepare the
// form.
bool TFontDialogsRequests::ShowFontProperties(TFontContainer& aFont, const QString& aFileName,
                                              std::vector<TTag>& aDeleted, int32_t& aSelectGlyphIndex) {
  TFontPropertiesForm form(QApplication::activeWindow());
  form.SetFontContainer(&aFont);
  form.SetFileName(aFileName);
  form.Initialize();
  form.Fill();
  if (!RunFontProperties(form)) return false;
  form.Finalize();
  aDeleted.clear();
  // Only the tags are handed out, not the table pointers, so the caller's list stays usable
  // whatever becomes of the tables or the form. The clear before it keeps entries of an earlier
  // call from mixing in.
  for (TTableUnknown* table : form.DeletedTableTags()) aDeleted.push_back(table->TableTag());
  aSelectGlyphIndex = form.SelectGlyphIndex();
  return true;
}

bool TFontDialogsRequests::RunFontProperties(TFontPropertiesForm& aForm) { return aForm.exec() == QDialog::Accepted; }

bool TFontDialogsRequests::ShowAddCharacters(TTrueTypeFontManager& aManager, int32_t aCodepoint,
                                             std::vector<int32_t>& aChosen) {
  TAddCharactersForm form(QApplication::activeWindow());
  form.TheFontManager = &aManager;
  form.Initialize(aCodepoint);
  if (!RunAddCharacters(form)) return false;
  form.Finalize();
  aChosen.clear();
  // The selection is reached through the form, so its items are copied one by one while the form
  // still exists. An empty selection accepted with OK gives true and an empty list.
  for (int32_t i = 0; i < form.TheCharacterSelection().Count(); ++i) aChosen.push_back(form.TheCharacterSelection().Items(i));
  return true;
}

bool TFontDialogsRequests::RunAddCharacters(TAddCharactersForm& aForm) { return aForm.exec() == QDialog::Accepted; }

// aFormula goes both ways: its text is put into the edit before Initialize, and after OK the
// edited text replaces it. A cancel keeps the old formula.
bool TFontDialogsRequests::ShowCustomFormula(QString& aFormula) {
  TFormulaForm form(QApplication::activeWindow());
  form.edFormula->setText(aFormula);
  form.Initialize();
  if (!RunFormula(form)) return false;
  form.Finalize();
  aFormula = form.edFormula->text();
  return true;
}

bool TFontDialogsRequests::RunFormula(TFormulaForm& aForm) { return aForm.exec() == QDialog::Accepted; }

bool TFontDialogsRequests::SelectCompositeGlyphMembers(TFontContainer& aFont, TBaseLayer* aLayer,
                                                       TOpenContours aOpenContours, TGlyphMemberFormStyle aStyle,
                                                       const TGlyphContainerList& aHidden, const QString& aNameFilter,
                                                       TSelectedGlyphList& aGlyphs) {
  TSelectCompositeGlyphMemberForm form(QApplication::activeWindow());
  form.fLayer = aLayer;
  form.fFontContainer = &aFont;
  form.fOpenContours = aOpenContours;
  form.fStyle = aStyle;
  form.fNameFilter = aNameFilter;
  // The hidden glyphs are assigned to the form's own list, while the layer and the font are passed
  // as bare pointers that must outlive the dialog. All of these fields are set before Initialize.
  form.fHiddenGlyphs.Assign(aHidden);
  form.Initialize();
  if (!RunSelectCompositeGlyphMembers(form)) return false;
  form.Finalize();
  form.GetMultiGlyphSelection(aGlyphs);
  return true;
}

bool TFontDialogsRequests::RunSelectCompositeGlyphMembers(TSelectCompositeGlyphMemberForm& aForm) {
  return aForm.exec() == QDialog::Accepted;
}

// What aOptions holds on entry never reaches the form; it is only overwritten after OK.
bool TFontDialogsRequests::ExecuteExportGlyphProperties(TExportOptions& aOptions) {
  // The form starts from the stored choices and stores them again on OK.
  TGlyphPropertiesExportForm form(QApplication::activeWindow());
  if (!RunGlyphPropertiesExport(form)) return false;
  aOptions = form.Options();
  return true;
}

bool TFontDialogsRequests::RunGlyphPropertiesExport(TGlyphPropertiesExportForm& aForm) {
  return aForm.exec() == QDialog::Accepted;
}

bool TFontDialogsRequests::ShowGlyphNames(TFontContainer& aFont, const TSelectedGlyphList& aSelection,
                                          bool aUseFreeText, std::vector<std::pair<int32_t, QString>>& aNewNames) {
  TGlyphNameForm form(QApplication::activeWindow());
  form.Initialize(aFont, aSelection, aUseFreeText);
  if (!RunGlyphNames(form)) return false;
  form.Finalize();
  // The whole list is replaced, so names the caller had in it before do not survive an OK.
  aNewNames = form.NewGlyphNames();
  return true;
}

bool TFontDialogsRequests::RunGlyphNames(TGlyphNameForm& aForm) { return aForm.exec() == QDialog::Accepted; }

bool TFontDialogsRequests::ShowTags(TFontContainer& aFont, TTagSettings& aTags) {
  TTagsForm form;
  form.Initialize(aFont);
  if (!RunTags(form)) return false;
  form.Finalize();
  // The form and its tags end with this method, so they are assigned to the caller's object here.
  aTags.Assign(form.Tags());
  return true;
}

bool TFontDialogsRequests::RunTags(TTagsForm& aForm) { return aForm.exec() == QDialog::Accepted; }

bool TFontDialogsRequests::ShowInsertGlyphs(TFontContainer& aFont, TInsertGlyphsChoice& aChoice) {
  TFormInsertGlyphs form(QApplication::activeWindow());
  form.FontContainerList = &aFont;
  form.Initialize();
  if (!RunInsertGlyphs(form)) return false;
  form.Finalize();
  // These are read after Finalize, and all four parts of the choice are written together, so the
  // caller never sees a mix of old and new values.
  aChoice.Operation = form.InsertGlyphOperation;
  aChoice.Target = form.InsertGlyphTarget;
  aChoice.GlyphNames = form.GlyphNames;
  aChoice.Count = form.NumberOfGlyphs();
  return true;
}

bool TFontDialogsRequests::RunInsertGlyphs(TFormInsertGlyphs& aForm) { return aForm.exec() == QDialog::Accepted; }

bool TFontDialogsRequests::ShowPasteSpecial(bool aSourceIsVariable, TPasteSpecialChoice& aChoice) {
  (void)aSourceIsVariable;
  TPasteSpecialForm form;
  form.Initialize();
  if (!RunPasteSpecial(form)) return false;
  form.Finalize();
  aChoice.Destination = form.GetPasteDestination();
  aChoice.GlyphFlags = form.GetPasteGlyphOption();
  aChoice.CharacterFlag = form.GetPasteCharacterOption();
  aChoice.MetricsFlags = form.GetPasteMetricsOption();
  return true;
}

bool TFontDialogsRequests::RunPasteSpecial(TPasteSpecialForm& aForm) { return aForm.exec() == QDialog::Accepted; }

// Returns null when the dialog is cancelled, so the caller must test the pointer before starting
// the run. After OK nothing has been transformed here yet; the caller receives a run built from
// the form's program, range choice and target.
std::unique_ptr<ITransformationRun> TFontDialogsRequests::ShowGlyphTransformer(TTrueTypeFontManager& aManager) {
  // The run reads the form's program, so the form lives as long as the run.
  auto form = std::make_shared<TTransformForm>(QApplication::activeWindow());
  form->SelectedGlyphListCount = aManager.SelectedGlyphList().Count();
  form->FontContainer = &aManager.FontContainer();
  form->Initialize();
  if (!RunGlyphTransformer(*form)) return nullptr;
  form->Finalize();
  // The last argument hands the run a share in the form. The local pointer ends with this method,
  // so without that share the form would be destroyed before the caller could use the run.
  return std::make_unique<TTransformationRun>(aManager, form->TransformProgram(), form->UseRangeSelection(),
                                              form->GetTarget(), form);
}

bool TFontDialogsRequests::RunGlyphTransformer(TTransformForm& aForm) { return aForm.exec() == QDialog::Accepted; }

// The form gets the manager in its constructor, so it is already there when Initialize runs. The
// four parts of the choice are read only after Finalize.
bool TFontDialogsRequests::ShowAutoMetrics(TTrueTypeFontManager& aManager, TAutoMetricsChoice& aChoice) {
  TAutoMetricsForm form(QApplication::activeWindow(), aManager);
  form.Initialize();
  if (!RunAutoMetrics(form)) return false;
  form.Finalize();
  aChoice.WholeFont = form.WholeFont();
  aChoice.Target = form.GetTarget();
  aChoice.Option = form.AutoMetricsOption();
  aChoice.Data = form.AutoMetricsData();
  return true;
}

// The result is compared with the mrOk code, where the other yes/no Run methods compare with
// QDialog::Accepted. A form that closes itself has to end with the code its Run method tests for.
bool TFontDialogsRequests::RunAutoMetrics(TAutoMetricsForm& aForm) { return aForm.exec() == int(TModalResult::mrOk); }

// Nothing is handed back, so the result of the modal run is not looked at and Finalize follows in
// every case.
void TFontDialogsRequests::ShowProblemReport(TTrueTypeFontManager& aManager, const QString& aFileName) {
  TValidationWizardForm form(QApplication::activeWindow());
  form.TheFontManager = &aManager;
  form.TheFileName = aFileName;
  form.Initialize();
  RunValidationWizard(form);
  form.Finalize();
}

void TFontDialogsRequests::RunValidationWizard(TValidationWizardForm& aForm) { aForm.exec(); }

}  // namespace qm
