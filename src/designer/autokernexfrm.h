#pragma once
// The automatic kerning wizard: the glyph spacing factor with a preview of
// a sample text (the first line kerned as the font's own kern feature has
// it, the second with the raw optical kerning of each character pair at the
// factor), then the kerning options. For an existing lookup only the first
// page is shown. Initialize loads the six settings, Finalize (after OK)
// stores them; Cancel stores nothing.
#include <QImage>
#include <memory>

#include "designer/opticalkerningthread.h"
#include "fontdata/otspec.features.h"
#include "foundation/gui/forms.bvbase.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace qm {

class TFontContainer;
class TGlyphRun;
class TOpticalMetrics;
class TTrueTypeFontManager;

class TAutoKernExForm : public TBVBaseForm {
  Q_OBJECT
 public:
  static constexpr int kOpticalKerningHelpContext = 223;
  static constexpr int kKernParamsHelpContext = 180;

  TAutoKernExForm(QWidget* aOwner, TTrueTypeFontManager& aFontManager);
  ~TAutoKernExForm() override;

  // Set before Initialize.
  bool PerformOnExistingLookup = false;

  void Initialize();
  void Finalize();
  // The values the caller runs the kerning with, after OK.
  TOpticalKerningSettings Settings() const;

  // The text the preview shows: the edit's, or "Preview Text" when that is blank.
  QString SampleText() const;
  void DrawPreview();
  const QImage& PreviewImage() const { return fPreview; }
  int CurrentPage() const;
  void btnNextClick();
  void btnBackClick();
  void btnHelpClick();

  // Step 8 of the preview: every glyph but the last of each segment gets
  // the engine's optical kerning with its neighbour added to its advance.
  static void AddOpticalKerning(TGlyphRun& aRun, TOpticalMetrics& aEngine);

  QStackedWidget* pcPages = nullptr;
  QWidget* tsOpticalKerning = nullptr;
  QWidget* tsKernParams = nullptr;
  QLabel* imWizard = nullptr;
  QSpinBox* seOpticalFactor = nullptr;
  QLabel* imPreview = nullptr;
  QLineEdit* edPreview = nullptr;
  QLabel* lblPreviewExplanation = nullptr;
  QPushButton* btnUpdate = nullptr;
  QCheckBox* cbUseGlyphMetrics = nullptr;
  QCheckBox* cbExcludeLowerUpper = nullptr;
  QCheckBox* cbExcludeLowerLower = nullptr;
  QSpinBox* seTrimValue = nullptr;
  QCheckBox* cbExcludeDigits = nullptr;
  QPushButton* btnHelp = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnNext = nullptr;
  QPushButton* btnBack = nullptr;

 protected:
  bool event(QEvent* aEvent) override;
  void showEvent(QShowEvent* aEvent) override;

 private:
  TTrueTypeFontManager& fFontManager;
  TFontContainer& fFontContainer;
  std::unique_ptr<TOpticalMetrics> fOpticalMetrics;
  TOpenTypeFeatureTagRecList fFeatureTags;
  QImage fPreview;
};

}  // namespace qm
