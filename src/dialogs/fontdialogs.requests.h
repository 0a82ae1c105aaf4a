/*
 * Declares one object that answers the dialog requests of several interfaces, so code that needs a
 * choice from the user does not have to know the form classes. Each public Show method pairs with
 * a protected virtual Run method where it opens a form itself. The split leaves preparing the form
 * and copying its results in the Show method, and only the modal wait in the Run method, so a test
 * can replace the wait and still exercise the rest.
 */
#pragma once
// The font manager's dialog requests answered by the dialogs of this
// folder: the window's UI service derives from it beside IUIService.
#include "dialogs/printfrm.h"
#include "fontmanager/truetypefontmanager.clipboard.h"
#include "fontmanager/truetypefontmanager.requests.h"
#include "fontmanager/truetypefontmanager.transformer.h"
#include "glyphtools/tracing/bitmaptracing.h"

namespace qm {

// Declared by name only, since references are all this header needs. Users of the class are thus
// spared the form headers, but a test that replaces a Run method must include the header of its
// form.
class TAddCharactersForm;
class TFormulaForm;
class TFontPropertiesForm;
class TFontTestForm;
class TGlyphNameForm;
class TTagsForm;
class TFormInsertGlyphs;
class TPasteSpecialForm;
class TGlyphPropertiesExportForm;
class TUsedByForm;
class TSelectCompositeGlyphMemberForm;
class TTransformForm;
class TAutoMetricsForm;
class TValidationWizardForm;

// The class declares no data of its own: inputs and results travel through the arguments, so no
// choice is kept here between two requests.
class TFontDialogsRequests : public IFontManagerDialogs, public IRasterImportDialog, public IPasteSpecialDialog,
                             public IGlyphTransformerDialog, public TPrintRequests {
 public:
  bool ShowRasterImportDialog(const QString& aFileName, TBitmapTraceSettings& aSettings) override;
  bool RegisterTemporaryFont(const QString& aFileName, bool aAdd) override;
  void ShowTestForm(const QString& aCaption, const QString& aFontName, bool aShowColorWarning) override;
  void InstallFont(TQuillmarkProject& aProject, IUIService& aUI) override;
  // Returns -1 when the list was not closed with OK.
  int32_t ShowUsedBy(const std::vector<TGlyphContainer*>& aUsers, const TBaseLayer* aLayer) override;
  bool SelectCompositeGlyphMembers(TFontContainer& aFont, TBaseLayer* aLayer, TOpenContours aOpenContours,
                                   TGlyphMemberFormStyle aStyle, const TGlyphContainerList& aHidden,
                                   const QString& aNameFilter, TSelectedGlyphList& aGlyphs) override;
  // Tells callers that SelectCompositeGlyphMembers really opens a picker, so the two overrides
  // belong together.
  bool HasGlyphMemberPicker() const override { return true; }
  bool ExecuteExportGlyphProperties(TExportOptions& aOptions) override;
  // aFormula is both the starting text and the result.
  bool ShowCustomFormula(QString& aFormula) override;
  bool ShowAutoMetrics(TTrueTypeFontManager& aManager, TAutoMetricsChoice& aChoice) override;
  bool ShowGlyphNames(TFontContainer& aFont, const TSelectedGlyphList& aSelection, bool aUseFreeText,
                      std::vector<std::pair<int32_t, QString>>& aNewNames) override;
  bool ShowTags(TFontContainer& aFont, TTagSettings& aTags) override;
  bool ShowInsertGlyphs(TFontContainer& aFont, TInsertGlyphsChoice& aChoice) override;
  bool ShowFontProperties(TFontContainer& aFont, const QString& aFileName, std::vector<TTag>& aDeleted,
                          int32_t& aSelectGlyphIndex) override;
  bool ShowAddCharacters(TTrueTypeFontManager& aManager, int32_t aCodepoint, std::vector<int32_t>& aChosen) override;
  bool ShowPasteSpecial(bool aSourceIsVariable, TPasteSpecialChoice& aChoice) override;
  // Null means cancelled; otherwise the caller owns the run, which keeps its form alive.
  std::unique_ptr<ITransformationRun> ShowGlyphTransformer(TTrueTypeFontManager& aManager) override;
  void ShowProblemReport(TTrueTypeFontManager& aManager, const QString& aFileName) override;

 protected:
  // Shows the prepared window modally (tests replace it).
  virtual void RunTestForm(TFontTestForm& aForm);
  // Shows the list modally; true on OK (tests replace it).
  virtual bool RunUsedBy(TUsedByForm& aForm);
  // Gets the form after Initialize. Returning true makes the caller go on to Finalize and read the
  // form, so a replacement sets its choices on the form first.
  virtual bool RunSelectCompositeGlyphMembers(TSelectCompositeGlyphMemberForm& aForm);
  // Shows the options modally; true on OK (tests replace it).
  virtual bool RunGlyphPropertiesExport(TGlyphPropertiesExportForm& aForm);
  virtual bool RunGlyphNames(TGlyphNameForm& aForm);
  virtual bool RunTags(TTagsForm& aForm);
  virtual bool RunInsertGlyphs(TFormInsertGlyphs& aForm);
  virtual bool RunPasteSpecial(TPasteSpecialForm& aForm);
  virtual bool RunGlyphTransformer(TTransformForm& aForm);
  // True only for the mrOk result.
  virtual bool RunAutoMetrics(TAutoMetricsForm& aForm);
  virtual void RunValidationWizard(TValidationWizardForm& aForm);
  virtual bool RunFontProperties(TFontPropertiesForm& aForm);
  virtual bool RunAddCharacters(TAddCharactersForm& aForm);
  virtual bool RunFormula(TFormulaForm& aForm);
};

}  // namespace qm
