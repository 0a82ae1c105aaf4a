#pragma once
// "Import Raster Image": the user chooses a raster picture (file, drop or
// paste), sets up its tracing while a black-and-white preview shows what will
// be traced, and chooses where the result goes in the glyph. After OK the
// caller reads the settings (with the picture) through ReadSettings.
#include <QImage>
#include <QSize>
#include <QString>

#include <array>
#include <functional>

#include "foundation/gui/forms.bvbase.h"
#include "foundation/gui/widewarningfrm.h"
#include "glyphtools/tracing/bitmaptracing.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimer;

namespace qm {

class TConvertBitmapToContoursForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TConvertBitmapToContoursForm(QWidget* aOwner = nullptr);
  ~TConvertBitmapToContoursForm() override;

  static constexpr int HelpContext = 184;
  std::function<void(int aHelpContext)> OnHelp;
  // Seams: the picture size the zoom cap sees (default: the source's), the
  // file chooser, the small-image warning and the message boxes.
  std::function<QSize()> SourceSize;
  std::function<bool(const QString& aFolder, QString& aFileName)> ChooseImageFile;
  std::function<TWideWarningAnswer(const QString& aCaption, const QString& aText)> ShowSmallImageWarning;
  std::function<void(const QString& aText, TMsgDlgType aType)> ShowMessage;

  // Stores the name and loads the file as the source; raises when it is no image.
  void SetFilename(const QString& aFileName);
  // Puts the stored settings into the controls.
  void Initialize();
  void Finalize() {}
  // The settings for the tracer with the source picture, as chosen.
  TBitmapTraceSettings ReadSettings() const;

  double ActualZoomFactor() const { return fActualZoomFactor; }
  // The zoom asked for, capped so that the zoomed copy stays near 220 MiB.
  double UsedZoomFactor() const;
  const QImage& Source() const { return fSource; }
  const QImage& Preview() const { return fPreview; }

  // The handlers, public so that tests drive them without timers.
  void RefreshPreview();
  // True when the zoom box's text was taken.
  bool ApplyZoomEntry();
  void LoadSource(const QString& aFileName);
  void btnLoadClick();
  void DropFiles(const QStringList& aFiles);
  void PasteImage();
  void tmrSmallImageTimer();
  void btnGenerateClick();
  void btnCancelClick();

  QPushButton* btnGenerate = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;
  QCheckBox* cbDefault = nullptr;
  QTabWidget* tcImportImage = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  QLabel* imSource = nullptr;
  QScrollArea* ScrollBox2 = nullptr;
  QLabel* imDest = nullptr;
  QPushButton* btnLoad = nullptr;
  QSlider* TrackBarThreshold = nullptr;
  QSpinBox* nbThreshold = nullptr;
  QRadioButton* rbTrace = nullptr;
  QRadioButton* rbPixels = nullptr;
  std::array<QRadioButton*, 3> rbSmoothFilter{};
  QComboBox* cbDilateErode = nullptr;
  QSpinBox* nbErode = nullptr;
  QLabel* lblResize = nullptr;
  QComboBox* edZoomFactor = nullptr;
  QCheckBox* cbInvertBitmap = nullptr;
  std::array<QRadioButton*, 9> rbPosition{};
  QSpinBox* nbPosX = nullptr;
  QSpinBox* nbPosY = nullptr;
  QDoubleSpinBox* nbMultiplier = nullptr;
  QRadioButton* rbBoundingImage = nullptr;
  QRadioButton* rbBoundingContours = nullptr;
  QTimer* tmApply = nullptr;
  QTimer* tmrSmallImage = nullptr;

  // "150.00%"; no decimals above 999 %.
  static QString ZoomText(double aZoom);

 protected:
  bool eventFilter(QObject* aObject, QEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;
  void dragEnterEvent(QDragEnterEvent* aEvent) override;
  void dropEvent(QDropEvent* aEvent) override;

 private:
  void RestartApply();
  void ShowZoom();
  int32_t ErodeValue() const;
  int SmoothFilterIndex() const;
  int OriginIndex() const;
  void StoreDefaults();
  void SetSource(const QImage& aImage);

  QString FFilename;
  double fActualZoomFactor = 0;
  QImage fSource;
  QImage fPreview;
};

// Answers the raster-import request of the import action with the dialog.
// False when it was not closed with Generate; a file that cannot be read is
// reported through aShowError.
bool RunRasterImportDialog(QWidget* aOwner, const QString& aFileName, TBitmapTraceSettings& aSettings,
                           const std::function<void(const QString&)>& aShowError);

}  // namespace qm
