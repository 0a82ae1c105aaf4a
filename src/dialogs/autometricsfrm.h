#pragma once
// The wizard that chooses how glyph metrics are set automatically: optical
// spacing (previewed on a sample text), fixed bearings, a fixed advance
// width or a fixed advance height. It changes nothing itself: the caller
// reads the choice after Finalize and runs the metrics action.
#include <QImage>

#include <functional>
#include <memory>

#include "fontdata/fontdata.records.h"
#include "fontdata/fontdata.types.h"
#include "fontdata/otspec.features.h"
#include "foundation/gui/forms.bvbase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QWidget;

namespace qm {

class TBaseLayerInstance;
class TFontContainer;
class TOpticalMetrics;
class TTrueTypeFontManager;

class TAutoMetricsForm : public TBVBaseForm {
  Q_OBJECT
 public:
  TAutoMetricsForm(QWidget* aOwner, TTrueTypeFontManager& aManager);
  ~TAutoMetricsForm() override;

  static constexpr int HelpContextParameters = 212;
  static constexpr int HelpContextGlyphList = 181;
  std::function<void(int aHelpContext)> OnHelp;

  void Initialize();
  void Finalize();
  TAutoMetricsOption AutoMetricsOption() const;
  TSelectionTarget GetTarget() const { return TSelectionTarget::stActiveLayer; }
  TAutoMetricsData AutoMetricsData() const;
  // Optical spacing always covers the whole font; the other modes follow
  // the glyph range box.
  bool WholeFont() const;

  void btnNextClick();
  void btnBackClick();
  void UpdateOptionPanels();
  void DrawPreview();
  // What the last preview drew and how many pairs it moved.
  const QString& PreviewedText() const { return fPreviewedText; }
  int PreviewPairAdjustments() const { return fPairAdjustments; }
  const QImage& PreviewImage() const { return fPreview; }

  QStackedWidget* pcPages = nullptr;
  QWidget* tsParameters = nullptr;
  QWidget* tsSelectGlyphs = nullptr;
  QWidget* tsOpticalMetrics = nullptr;
  QRadioButton* rbOptical = nullptr;
  QRadioButton* rbFixedBearings = nullptr;
  QRadioButton* rbFixed = nullptr;
  QRadioButton* rbFixedHeight = nullptr;
  QWidget* pnOptical = nullptr;
  QWidget* pnlFixedBearings = nullptr;
  QWidget* pnFixed = nullptr;
  QWidget* pnlFixedHeight = nullptr;
  QSpinBox* seWhiteSpaceBefore = nullptr;
  QSpinBox* seWhiteSpaceAfter = nullptr;
  QLabel* lblCurrentAdvanceWidth = nullptr;
  QSpinBox* edAdvanceWidth = nullptr;
  QSpinBox* edVerticalOffset = nullptr;
  QSpinBox* edAdvanceHeight = nullptr;
  QComboBox* cbRangeGlyphs = nullptr;
  QSpinBox* seOpticalFactor = nullptr;
  QComboBox* cbFigures = nullptr;
  QLineEdit* edPreview = nullptr;
  QPushButton* btnUpdate = nullptr;
  QLabel* imPreview = nullptr;
  QLabel* lblPreviewExplanation = nullptr;
  QPushButton* btnHelp = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnNext = nullptr;
  QPushButton* btnBack = nullptr;

 protected:
  // On another screen density the preview is drawn again.
  bool event(QEvent* aEvent) override;

 private:
  TFontContainer& fFontContainer;
  std::unique_ptr<TBaseLayerInstance> fLayerInstance;
  std::unique_ptr<TOpticalMetrics> fOpticalMetrics;
  TOpenTypeFeatureTagRecList fFeatureTags;
  QImage fPreview;
  QString fPreviewedText;
  int fPairAdjustments = 0;
};

}  // namespace qm
