#pragma once
// The font manager's dialog requests answered by the dialogs of this
// folder: the window's UI service derives from it beside IUIService.
#include "fontmanager/truetypefontmanager.clipboard.h"
#include "fontmanager/truetypefontmanager.requests.h"
#include "fontmanager/truetypefontmanager.transformer.h"
#include "glyphtools/tracing/bitmaptracing.h"

namespace qm {

class TFontTestForm;
class TGlyphNameForm;
class TTagsForm;
class TFormInsertGlyphs;
class TPasteSpecialForm;
class TGlyphPropertiesExportForm;
class TUsedByForm;
class TTransformForm;
class TValidationWizardForm;

class TFontDialogsRequests : public IFontManagerDialogs, public IRasterImportDialog, public IPasteSpecialDialog,
                             public IGlyphTransformerDialog {
 public:
  bool ShowRasterImportDialog(const QString& aFileName, TBitmapTraceSettings& aSettings) override;
  bool RegisterTemporaryFont(const QString& aFileName, bool aAdd) override;
  void ShowTestForm(const QString& aCaption, const QString& aFontName, bool aShowColorWarning) override;
  void InstallFont(TQuillmarkProject& aProject, IUIService& aUI) override;
  int32_t ShowUsedBy(const std::vector<TGlyphContainer*>& aUsers) override;
  bool ExecuteExportGlyphProperties(TExportOptions& aOptions) override;
  bool ShowGlyphNames(TFontContainer& aFont, const TSelectedGlyphList& aSelection, bool aUseFreeText,
                      std::vector<std::pair<int32_t, QString>>& aNewNames) override;
  bool ShowTags(TFontContainer& aFont, TTagSettings& aTags) override;
  bool ShowInsertGlyphs(TFontContainer& aFont, TInsertGlyphsChoice& aChoice) override;
  bool ShowPasteSpecial(bool aSourceIsVariable, TPasteSpecialChoice& aChoice) override;
  std::unique_ptr<ITransformationRun> ShowGlyphTransformer(TTrueTypeFontManager& aManager) override;
  void ShowProblemReport(TTrueTypeFontManager& aManager, const QString& aFileName) override;

 protected:
  // Shows the prepared window modally (tests replace it).
  virtual void RunTestForm(TFontTestForm& aForm);
  // Shows the list modally; true on OK (tests replace it).
  virtual bool RunUsedBy(TUsedByForm& aForm);
  // Shows the options modally; true on OK (tests replace it).
  virtual bool RunGlyphPropertiesExport(TGlyphPropertiesExportForm& aForm);
  virtual bool RunGlyphNames(TGlyphNameForm& aForm);
  virtual bool RunTags(TTagsForm& aForm);
  virtual bool RunInsertGlyphs(TFormInsertGlyphs& aForm);
  virtual bool RunPasteSpecial(TPasteSpecialForm& aForm);
  virtual bool RunGlyphTransformer(TTransformForm& aForm);
  virtual void RunValidationWizard(TValidationWizardForm& aForm);
};

}  // namespace qm
