#include "dialogs/fontdialogs.requests.h"

#include <QApplication>

#include "dialogs/convertbitmaptocontoursfrm.h"
#include "dialogs/fontinstallwizardfrm.h"
#include "dialogs/fontregistration.h"
#include "dialogs/fonttestfrm.h"
#include "dialogs/glyphnamefrm.h"
#include "dialogs/glyphpropertiesexportfrm.h"
#include "dialogs/insertglyphfrm.h"
#include "dialogs/tagsfrm.h"
#include "dialogs/transformationthreadunit.h"
#include "dialogs/transformfrm.h"
#include "fontmanager/truetypefontmanager.h"
#include "dialogs/usedbyfrm.h"
#include "dialogs/validationwizardfrm.h"
#include "platform/localization.h"
#include "platform/widgets/messagedialog.h"

namespace qm {

bool TFontDialogsRequests::ShowRasterImportDialog(const QString& aFileName, TBitmapTraceSettings& aSettings) {
  return RunRasterImportDialog(QApplication::activeWindow(), aFileName, aSettings, [](const QString& aError) {
    TMessageDialogRequest request;
    request.Message = aError;
    request.Type = TMsgDlgType::mtError;
    request.ButtonSet = Buttons({TMsgDlgBtn::mbOK});
    request.Captions = TLocalizationManager::Instance().GetMsgDlgButtonCaptions(request.ButtonSet);
    ShowMessageDialog(request, QApplication::activeWindow());
  });
}

bool TFontDialogsRequests::RegisterTemporaryFont(const QString& aFileName, bool aAdd) {
  return qm::RegisterTemporaryFont(aFileName, aAdd);
}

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

int32_t TFontDialogsRequests::ShowUsedBy(const std::vector<TGlyphContainer*>& aUsers) {
  TUsedByForm form(QApplication::activeWindow(), aUsers);
  return RunUsedBy(form) ? form.Chosen() : -1;
}

bool TFontDialogsRequests::RunUsedBy(TUsedByForm& aForm) { return aForm.exec() == QDialog::Accepted; }

bool TFontDialogsRequests::ExecuteExportGlyphProperties(TExportOptions& aOptions) {
  TGlyphPropertiesExportForm form(QApplication::activeWindow());
  form.SetOptions(aOptions);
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
  aNewNames = form.NewGlyphNames();
  return true;
}

bool TFontDialogsRequests::RunGlyphNames(TGlyphNameForm& aForm) { return aForm.exec() == QDialog::Accepted; }

bool TFontDialogsRequests::ShowTags(TFontContainer& aFont, TTagSettings& aTags) {
  TTagsForm form;
  form.Initialize(aFont);
  if (!RunTags(form)) return false;
  form.Finalize();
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

std::unique_ptr<ITransformationRun> TFontDialogsRequests::ShowGlyphTransformer(TTrueTypeFontManager& aManager) {
  // The run reads the form's program, so the form lives as long as the run.
  auto form = std::make_shared<TTransformForm>(QApplication::activeWindow());
  form->SelectedGlyphListCount = aManager.SelectedGlyphList().Count();
  form->FontContainer = &aManager.FontContainer();
  form->Initialize();
  if (!RunGlyphTransformer(*form)) return nullptr;
  form->Finalize();
  return std::make_unique<TTransformationRun>(aManager, form->TransformProgram(), form->UseRangeSelection(),
                                              form->GetTarget(), form);
}

bool TFontDialogsRequests::RunGlyphTransformer(TTransformForm& aForm) { return aForm.exec() == QDialog::Accepted; }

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
