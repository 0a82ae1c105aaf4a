/*
 * Lets the user load a raster image and tune how it becomes contours, then hands the choices back
 * as a TBitmapTraceSettings. Images come from a file, a drop or the clipboard and end up in
 * fSource. Changes to the filter controls restart a timer, and when it runs out RefreshPreview
 * makes a new preview with a temporary TBitmapTracer. fActualZoomFactor holds the zoom asked for,
 * while UsedZoomFactor derives the capped one that tracing gets. Initialize fills the controls
 * from the application settings and StoreDefaults writes them back. RunRasterImportDialog shows
 * the order of calls: load, Initialize, exec, Finalize, ReadSettings.
 */
#include "dialogs/convertbitmaptocontoursfrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

#include "foundation/gui/forms.help.h"
#include "foundation/applicationsettings.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"
#include "glyphtools/tracing/bitmaptracer.h"
#include "platform/localization.h"
#include "platform/widgets/messagedialog.h"

namespace qm {

namespace {

// The initialiser runs for its side effect: it registers the messages under the keys that Text
// looks up later. The doubled percent sign in the first message is a format escape, which
// RefreshPreview reduces to a single one.
const bool kSnippets = RegisterSnippets({
    {QStringLiteral("ConvertBitmap.TooLarge"), QStringLiteral("Too large; using %d%%")},
    {QStringLiteral("ConvertBitmap.VectorNotSupported"),
     QStringLiteral("You can't load vector based images here. If you want to import a vector based image, select "
                    "Import Image from the Tools menu.")},
    {QStringLiteral("ConvertBitmap.SmallImageCaption"), QStringLiteral("Small image detected")},
    {QStringLiteral("ConvertBitmap.SmallImageText"),
     QStringLiteral("Tracing imported bitmaps usually works better with a larger source image, but if you don't "
                    "have a larger source image, try the Resize option to increase the size of the bitmap used for "
                    "tracing.")},
});

QString Text(const char* aKey) { return TLocalizationManager::Instance().Text(QString::fromLatin1(aKey)); }

// Judges by the last suffix alone, ignoring case, and does not open the file: "Logo.SVG" counts as
// a vector file, "logo.svg.png" does not.
bool IsVectorFile(const QString& aFileName) {
  static const char* const kVector[] = {"svg", "ai", "pdf", "eps", "ps"};
  const QString suffix = QFileInfo(aFileName).suffix().toLower();
  for (const char* e : kVector)
    if (suffix == QLatin1String(e)) return true;
  return false;
}

// The raster formats Qt decodes, for the open dialog.
QString RasterFilter() {
  QStringList patterns;
  // IsVectorFile wants a file name, so the bare format gets a made-up stem: "svg" is tested as
  // "x.svg" and left out, while "png" passes and becomes the pattern "*.png".
  for (const QByteArray& format : QImageReader::supportedImageFormats())
    if (!IsVectorFile(QStringLiteral("x.") + QString::fromLatin1(format)))
      patterns << QStringLiteral("*.") + QString::fromLatin1(format);
  return QStringLiteral("Raster images (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}

// The ramp is 256 pixels wide, one for each threshold from 0 to 255, with black at the end where
// the slider has its zero.
QImage GreyRamp() {
  QImage ramp(256, 12, QImage::Format_ARGB32);
  QPainter painter(&ramp);
  QLinearGradient gradient(0, 0, 256, 0);
  gradient.setColorAt(0, Qt::black);
  gradient.setColorAt(1, Qt::white);
  painter.fillRect(ramp.rect(), gradient);
  return ramp;
}

// The group box must be the parent: Qt makes radio buttons exclusive among those that share a
// parent, so a choice in one group leaves the other groups alone.
QRadioButton* AddRadio(QGroupBox* aGroup, QLayout* aLayout, const QString& aText) {
  auto* button = new QRadioButton(aText, aGroup);
  aLayout->addWidget(button);
  return button;
}

}  // namespace

TConvertBitmapToContoursForm::TConvertBitmapToContoursForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  (void)kSnippets;
  setWindowTitle(QStringLiteral("Import Raster Image"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setAcceptDrops(true);

  auto* root = new QVBoxLayout(this);
  tcImportImage = new QTabWidget(this);
  root->addWidget(tcImportImage);

  // "Image" page.
  auto* image = new QWidget(tcImportImage);
  auto* imageLayout = new QGridLayout(image);
  imageLayout->addWidget(new QLabel(QStringLiteral("Source image:"), image), 0, 0);
  ScrollBox1 = new QScrollArea(image);
  imSource = new QLabel(ScrollBox1);
  imSource->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* paste = new QAction(QStringLiteral("&Paste"), imSource);
  connect(paste, &QAction::triggered, this, [this] { PasteImage(); });
  imSource->addAction(paste);
  // The label is only as large as its picture, so the viewport is filtered as well; a double click
  // beside a small image, or with no image loaded, then still opens the file dialog.
  imSource->installEventFilter(this);
  ScrollBox1->viewport()->installEventFilter(this);
  ScrollBox1->setWidget(imSource);
  ScrollBox1->setMinimumSize(260, 200);
  imageLayout->addWidget(ScrollBox1, 1, 0);
  imageLayout->addWidget(new QLabel(QStringLiteral("Image used when generating contours:"), image), 0, 1);
  ScrollBox2 = new QScrollArea(image);
  imDest = new QLabel(ScrollBox2);
  ScrollBox2->setWidget(imDest);
  ScrollBox2->setMinimumSize(260, 200);
  imageLayout->addWidget(ScrollBox2, 1, 1);
  btnLoad = new QPushButton(QStringLiteral("&Load from File..."), image);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a spin box
  // would then click one of them. The buttons at the bottom of the form are set the same way.
  btnLoad->setAutoDefault(false);
  connect(btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(); });
  imageLayout->addWidget(btnLoad, 2, 0, Qt::AlignLeft);

  auto* settings = new QHBoxLayout();
  auto* gbThreshold = new QGroupBox(QStringLiteral(" &Threshold "), image);
  auto* thresholdLayout = new QVBoxLayout(gbThreshold);
  auto* imWhiteBlack = new QLabel(gbThreshold);
  imWhiteBlack->setPixmap(QPixmap::fromImage(GreyRamp()));
  thresholdLayout->addWidget(imWhiteBlack);
  TrackBarThreshold = new QSlider(Qt::Horizontal, gbThreshold);
  TrackBarThreshold->setRange(0, 255);
  TrackBarThreshold->setPageStep(16);
  TrackBarThreshold->setSingleStep(4);
  TrackBarThreshold->setTickPosition(QSlider::NoTicks);
  thresholdLayout->addWidget(TrackBarThreshold);
  nbThreshold = new QSpinBox(gbThreshold);
  nbThreshold->setRange(0, 255);
  thresholdLayout->addWidget(nbThreshold);
  // The spin box and the slider set each other. This ends by itself because Qt emits valueChanged
  // only when the value really changes: moving the slider to 90 sets the box to 90, which sets the
  // slider to 90 again without a further signal.
  connect(nbThreshold, &QSpinBox::valueChanged, this, [this](int aValue) {
    TrackBarThreshold->setValue(aValue);
    RestartApply();
  });
  connect(TrackBarThreshold, &QSlider::valueChanged, this, [this](int aValue) {
    nbThreshold->setValue(aValue);
    RestartApply();
  });
  settings->addWidget(gbThreshold);

  auto* gbImportMode = new QGroupBox(QStringLiteral(" Import Mode "), image);
  auto* modeLayout = new QVBoxLayout(gbImportMode);
  rbTrace = AddRadio(gbImportMode, modeLayout, QStringLiteral("Trace"));
  rbPixels = AddRadio(gbImportMode, modeLayout, QStringLiteral("Pixels"));
  rbTrace->setChecked(true);
  settings->addWidget(gbImportMode);

  auto* gbSmooth = new QGroupBox(QStringLiteral(" Smooth Filter "), image);
  auto* smoothLayout = new QVBoxLayout(gbSmooth);
  const char* const smoothNames[] = {"None", "Smooth", "Super"};
  for (int i = 0; i < 3; ++i) {
    rbSmoothFilter[size_t(i)] = AddRadio(gbSmooth, smoothLayout, QString::fromLatin1(smoothNames[i]));
    connect(rbSmoothFilter[size_t(i)], &QRadioButton::toggled, this, [this](bool aOn) {
      if (aOn) RestartApply();
    });
  }
  // The handlers are already connected, so this emits toggled and reaches RestartApply before
  // tmApply has been created. The null test there is what makes it harmless.
  rbSmoothFilter[0]->setChecked(true);
  settings->addWidget(gbSmooth);

  auto* gbErodeDilate = new QGroupBox(QStringLiteral(" Erode - Dilate "), image);
  auto* erodeLayout = new QVBoxLayout(gbErodeDilate);
  cbDilateErode = new QComboBox(gbErodeDilate);
  cbDilateErode->addItems({QStringLiteral("No filter"), QStringLiteral("Dilate"), QStringLiteral("Erode")});
  cbDilateErode->setCurrentIndex(0);
  connect(cbDilateErode, &QComboBox::currentIndexChanged, this, [this] { RestartApply(); });
  erodeLayout->addWidget(cbDilateErode);
  nbErode = new QSpinBox(gbErodeDilate);
  nbErode->setRange(0, 100);
  connect(nbErode, &QSpinBox::valueChanged, this, [this] { RestartApply(); });
  erodeLayout->addWidget(nbErode);
  settings->addWidget(gbErodeDilate);

  auto* gbResize = new QGroupBox(QStringLiteral(" Resize "), image);
  auto* resizeLayout = new QVBoxLayout(gbResize);
  lblResize = new QLabel(gbResize);
  resizeLayout->addWidget(lblResize);
  edZoomFactor = new QComboBox(gbResize);
  edZoomFactor->setEditable(true);
  // A typed zoom is used but does not join the list of fixed choices.
  edZoomFactor->setInsertPolicy(QComboBox::NoInsert);
  edZoomFactor->addItems({QStringLiteral("400%"), QStringLiteral("300%"), QStringLiteral("200%"),
                          QStringLiteral("100%"), QStringLiteral("80%"), QStringLiteral("60%"),
                          QStringLiteral("50%"), QStringLiteral("25%")});
  edZoomFactor->setToolTip(QStringLiteral("Current zooming factor"));
  // The filter applies a typed zoom on Enter and when the field loses focus; activated below
  // covers a choice from the list.
  edZoomFactor->lineEdit()->installEventFilter(this);
  connect(edZoomFactor, &QComboBox::activated, this, [this] { ApplyZoomEntry(); });
  resizeLayout->addWidget(edZoomFactor);
  settings->addWidget(gbResize);

  auto* gbInversion = new QGroupBox(QStringLiteral(" Inversion "), image);
  auto* inversionLayout = new QVBoxLayout(gbInversion);
  cbInvertBitmap = new QCheckBox(QStringLiteral("&Negative"), gbInversion);
  connect(cbInvertBitmap, &QCheckBox::toggled, this, [this] { RestartApply(); });
  inversionLayout->addWidget(cbInvertBitmap);
  settings->addWidget(gbInversion);
  imageLayout->addLayout(settings, 3, 0, 1, 2);
  tcImportImage->addTab(image, QStringLiteral("Image"));

  // "Glyph" page.
  auto* glyph = new QWidget(tcImportImage);
  auto* glyphLayout = new QHBoxLayout(glyph);
  auto* gbFormat = new QGroupBox(QStringLiteral(" Format "), glyph);
  auto* formatLayout = new QHBoxLayout(gbFormat);
  auto* gbPosition = new QGroupBox(QStringLiteral(" Position "), gbFormat);
  auto* positionLayout = new QGridLayout(gbPosition);
  for (int i = 0; i < 9; ++i) {
    rbPosition[size_t(i)] = new QRadioButton(gbPosition);
    // Fills the grid row by row, so the index gives the place: button 5 lands in row 1, column 2.
    // OriginIndex returns this index, and it is also what gets stored as the origin, so the order
    // must not change.
    positionLayout->addWidget(rbPosition[size_t(i)], i / 3, i % 3);
  }
  // Index 6 is row 2, column 0: the bottom left corner.
  rbPosition[6]->setChecked(true);
  positionLayout->addWidget(new QLabel(QStringLiteral("&X position"), gbPosition), 3, 0);
  nbPosX = new QSpinBox(gbPosition);
  nbPosX->setRange(-32768, 32767);
  positionLayout->addWidget(nbPosX, 3, 1, 1, 2);
  positionLayout->addWidget(new QLabel(QStringLiteral("&Y position"), gbPosition), 4, 0);
  nbPosY = new QSpinBox(gbPosition);
  nbPosY->setRange(-32768, 32767);
  positionLayout->addWidget(nbPosY, 4, 1, 1, 2);
  formatLayout->addWidget(gbPosition);
  auto* gbSize = new QGroupBox(QStringLiteral(" Size "), gbFormat);
  auto* sizeLayout = new QHBoxLayout(gbSize);
  sizeLayout->addWidget(new QLabel(QStringLiteral("&Multiplier"), gbSize));
  nbMultiplier = new QDoubleSpinBox(gbSize);
  nbMultiplier->setRange(0.001, 1000);
  nbMultiplier->setDecimals(3);
  sizeLayout->addWidget(nbMultiplier);
  formatLayout->addWidget(gbSize);
  glyphLayout->addWidget(gbFormat);
  auto* gbBounding = new QGroupBox(QStringLiteral(" &Bounding "), glyph);
  auto* boundingLayout = new QVBoxLayout(gbBounding);
  rbBoundingImage = AddRadio(gbBounding, boundingLayout, QStringLiteral("Image"));
  rbBoundingContours = AddRadio(gbBounding, boundingLayout, QStringLiteral("Contours"));
  rbBoundingImage->setChecked(true);
  glyphLayout->addWidget(gbBounding);
  tcImportImage->addTab(glyph, QStringLiteral("Glyph"));
  tcImportImage->setCurrentIndex(0);

  auto* buttons = new QHBoxLayout();
  cbDefault = new QCheckBox(QStringLiteral("Use as &default"), this);
  buttons->addWidget(cbDefault);
  buttons->addStretch(1);
  btnGenerate = new QPushButton(QStringLiteral("&Generate"), this);
  // Stays disabled until RefreshPreview has had an image to work on.
  btnGenerate->setEnabled(false);
  btnGenerate->setAutoDefault(false);
  btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  btnCancel->setAutoDefault(false);
  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  btnHelp->setAutoDefault(false);
  buttons->addWidget(btnGenerate);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnHelp);
  root->addLayout(buttons);
  connect(btnGenerate, &QPushButton::clicked, this, [this] { btnGenerateClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelp(OnHelp, HelpContext); });

  tmApply = new QTimer(this);
  // Every RestartApply begins the half second anew, so dragging the slider through many values
  // costs one preview, made once it rests.
  tmApply->setInterval(500);
  tmApply->setSingleShot(true);
  connect(tmApply, &QTimer::timeout, this, [this] {
    tmApply->stop();
    RefreshPreview();
  });
  tmrSmallImage = new QTimer(this);
  // Twice the preview delay. The timer starts on loading, and by the time it fires Initialize has
  // normally put the stored zoom and import mode in place, which the small-image check depends on.
  tmrSmallImage->setInterval(1000);
  tmrSmallImage->setSingleShot(true);
  connect(tmrSmallImage, &QTimer::timeout, this, [this] { tmrSmallImageTimer(); });

  // The windows this form opens go through std::function members, filled here with the real
  // dialogs. Code that replaces one must do so after construction, or the assignment here
  // overwrites it. SourceSize gets no value here, and the methods that use it fall back to the
  // size of fSource.
  ChooseImageFile = [this](const QString& aFolder, QString& aFileName) {
    aFileName = QFileDialog::getOpenFileName(this, QStringLiteral("Open image file"), aFolder, RasterFilter());
    return !aFileName.isEmpty();
  };
  ShowSmallImageWarning = [this](const QString& aCaption, const QString& aText) {
    return ShowWideWarningDialog(this, aCaption, aText, false);
  };
  ShowMessage = [this](const QString& aText, TMsgDlgType aType) {
    TMessageDialogRequest request;
    request.Message = aText;
    request.Type = aType;
    request.ButtonSet = Buttons({TMsgDlgBtn::mbOK});
    request.Captions = TLocalizationManager::Instance().GetMsgDlgButtonCaptions(request.ButtonSet);
    ShowMessageDialog(request, this);
  };
  ShowZoom();
}

TConvertBitmapToContoursForm::~TConvertBitmapToContoursForm() = default;

// Takes a factor, not a percentage, and uses the user's decimal separator: 0.5 becomes "50.00%"
// where that is a point. Above 9.99 the decimals are dropped, so 12.5 becomes "1250%".
// ApplyZoomEntry reverses the separator and the percent sign.
QString TConvertBitmapToContoursForm::ZoomText(double aZoom) {
  const double percent = aZoom * 100;
  QString text = QString::number(percent, 'f', aZoom > 9.99 ? 0 : 2);
  text.replace(QLatin1Char('.'), UserFormatSettings().DecimalSeparator);
  return text + QLatin1Char('%');
}

void TConvertBitmapToContoursForm::ShowZoom() { edZoomFactor->setEditText(ZoomText(fActualZoomFactor)); }

void TConvertBitmapToContoursForm::RestartApply() {
  if (!tmApply) return;  // the controls' first values, while the form is built
  tmApply->stop();
  tmApply->start();
}

// The cap depends on the image size, so the result is worked out on each call rather than stored;
// a smaller image loaded later can get the full zoom again.
double TConvertBitmapToContoursForm::UsedZoomFactor() const {
  const QSize size = SourceSize ? SourceSize() : fSource.size();
  return CappedZoomFactor(size.width(), size.height(), fActualZoomFactor);
}

// Packs the filter choice and its strength into one signed number: Dilate with 3 gives -3, Erode
// with 3 gives 3. A strength of 0 gives 0 for either filter, so it returns from the settings as
// "No filter".
int32_t TConvertBitmapToContoursForm::ErodeValue() const {
  switch (cbDilateErode->currentIndex()) {
    case 1: return -nbErode->value();
    case 2: return nbErode->value();
    default: return 0;
  }
}

int TConvertBitmapToContoursForm::SmoothFilterIndex() const {
  for (int i = 0; i < 3; ++i)
    if (rbSmoothFilter[size_t(i)]->isChecked()) return i;
  return 0;
}

// Gives -1 when no button is checked. ReadSettings turns that into origin 0, while StoreDefaults
// leaves the stored origin as it is.
int TConvertBitmapToContoursForm::OriginIndex() const {
  for (int i = 0; i < 9; ++i)
    if (rbPosition[size_t(i)]->isChecked()) return i;
  return -1;
}

// Reads the controls as they stand, without waiting for a pending preview, so a change made just
// before Generate still counts.
TBitmapTraceSettings TConvertBitmapToContoursForm::ReadSettings() const {
  TBitmapTraceSettings s;
  s.Resize = UsedZoomFactor();
  s.Erode = ErodeValue();
  // The slider's range of 0 to 255 is what lets the value fit into eight bits.
  s.Threshold = uint8_t(TrackBarThreshold->value());
  s.SmoothFilter = SmoothFilterIndex();
  s.PixelTrace = rbPixels->isChecked();
  s.InvertBitmap = cbInvertBitmap->isChecked();
  s.Multiplier = nbMultiplier->value();
  s.GlyphPosition = TPoint{nbPosX->value(), nbPosY->value()};
  s.BitmapPositionOrigin = TBitmapPositionOrigin(std::max(OriginIndex(), 0));
  s.BitmapPositionType =
      rbBoundingContours->isChecked() ? TBitmapPositionType::bptContours : TBitmapPositionType::bptImage;
  s.Source = fSource;
  return s;
}

// Stored values are brought into range where they pick a button from an array, since an index
// outside it would be undefined behaviour. Setting the controls fires their handlers, but these
// only restart the timer, so a single preview follows.
void TConvertBitmapToContoursForm::Initialize() {
  const TAppSettings& settings = AppSettings();
  fActualZoomFactor = settings.ImportImageResize;
  ShowZoom();
  const int32_t erode = settings.ImportImageErode;
  // The reverse of ErodeValue: a stored -3 selects Dilate and puts 3 in the strength box, a stored
  // 3 selects Erode.
  cbDilateErode->setCurrentIndex(erode == 0 ? 0 : erode < 0 ? 1 : 2);
  nbErode->setValue(std::abs(erode));
  nbThreshold->setValue(std::clamp(int(settings.ImportImageThreshold), 0, 255));
  rbSmoothFilter[size_t(std::clamp(int(settings.ImportImageSmoothFilter), 0, 2))]->setChecked(true);
  (settings.ImportImageImportMode == 1 ? rbPixels : rbTrace)->setChecked(true);
  cbInvertBitmap->setChecked(settings.ImportImageInvertBitmap);
  nbMultiplier->setValue(settings.ImportImageMultiplier);
  nbPosX->setValue(settings.ImportImageGlyphPositionX);
  nbPosY->setValue(settings.ImportImageGlyphPositionY);
  // Nine buttons exist, so 8 is the last valid index; a stored 20 would select the bottom right
  // one.
  rbPosition[std::min<size_t>(settings.ImportImageBitmapPositionOrigin.fValue, 8)]->setChecked(true);
  (settings.ImportImageBitmapPositionType.fValue == 1 ? rbBoundingContours : rbBoundingImage)->setChecked(true);
  RestartApply();
}

void TConvertBitmapToContoursForm::SetSource(const QImage& aImage) {
  fSource = aImage;
  imSource->setPixmap(QPixmap::fromImage(fSource));
  // The scroll area does not resize its widget, so the label has to take the size of the new
  // picture itself, or the scroll bars would keep to the old one.
  imSource->adjustSize();
}

void TConvertBitmapToContoursForm::SetFilename(const QString& aFileName) {
  FFilename = aFileName;
  LoadSource(aFileName);
}

void TConvertBitmapToContoursForm::LoadSource(const QString& aFileName) {
  // The file is decoded before SetSource is entered, so an exception from loading leaves the
  // previous image, its preview and the timer untouched. Callers have to catch it.
  SetSource(LoadImageFileOnWhite(aFileName));
  tmrSmallImage->start();
  RefreshPreview();
}

// Copies the controls into a fresh tracer on each run, so nothing carries over from the preview
// before. The position, multiplier and bounding settings are not passed on: they belong to the
// result that ReadSettings returns.
void TConvertBitmapToContoursForm::RefreshPreview() {
  // Cleared before the early return, so a note about an earlier image does not linger.
  lblResize->clear();
  if (fSource.isNull() || fSource.width() == 0 || fSource.height() == 0) return;
  TBitmapTracer worker;
  worker.ConversionBitmapOrg = fSource;
  worker.Settings.Resize = UsedZoomFactor();
  // True only when the cap took effect. With 4.0 asked for and 1.5 allowed, the label reads "Too
  // large; using 150%".
  if (worker.Settings.Resize < fActualZoomFactor)
    lblResize->setText(Text("ConvertBitmap.TooLarge")
                           .replace(QStringLiteral("%d"), QString::number(std::nearbyint(worker.Settings.Resize * 100)))
                           .replace(QStringLiteral("%%"), QStringLiteral("%")));
  worker.Settings.Erode = ErodeValue();
  worker.Settings.PixelTrace = rbPixels->isChecked();
  worker.Settings.SmoothFilter = SmoothFilterIndex();
  worker.Settings.Threshold = uint8_t(TrackBarThreshold->value());
  worker.Settings.InvertBitmap = cbInvertBitmap->isChecked();
  // A failure shows no message. The last good preview stays visible and the zoom asked for is
  // halved, from 4.0 to 2.0 for instance, without a new attempt here; the next refresh starts from
  // the lower value.
  try {
    // The copy gives fPreview pixels of its own, independent of the tracer, which is destroyed
    // when this method returns.
    fPreview = worker.PreviewContours().copy();
    imDest->setPixmap(QPixmap::fromImage(fPreview));
    imDest->adjustSize();
  } catch (const Exception&) {
    fActualZoomFactor /= 2;  // too large to make: ask for less next time
  } catch (const std::bad_alloc&) {
    fActualZoomFactor /= 2;
  }
  btnGenerate->setEnabled(true);
}

// Accepts a percentage with or without the sign and with the user's decimal separator, so "150%"
// and "150" both give a factor of 1.5. Returns false for a refused entry and puts the text of the
// current zoom back.
bool TConvertBitmapToContoursForm::ApplyZoomEntry() {
  QString text = edZoomFactor->currentText().trimmed();
  if (text.endsWith(QLatin1Char('%'))) text.chop(1);
  text.replace(UserFormatSettings().DecimalSeparator, QLatin1Char('.'));
  bool ok = false;
  double number = text.trimmed().toDouble(&ok);
  // Text that is no number becomes -1 and falls to the range test below. The finite check is
  // needed because "nan" parses as a number and would pass both comparisons.
  if (!ok || !std::isfinite(number)) number = -1;
  if (number < 0 || number > 400) {
    ShowZoom();
    RestartApply();
    return false;
  }
  fActualZoomFactor = number / 100;
  RestartApply();
  return true;
}

bool TConvertBitmapToContoursForm::eventFilter(QObject* aObject, QEvent* aEvent) {
  // Events can arrive while the constructor is still running: the filter is installed on the
  // source image before edZoomFactor exists.
  if (!edZoomFactor || !ScrollBox1) return TBVBaseForm::eventFilter(aObject, aEvent);
  if (aObject == edZoomFactor->lineEdit()) {
    if (aEvent->type() == QEvent::FocusOut) {
      // The event is passed on afterwards, since the line edit must still handle losing the focus
      // itself.
      ApplyZoomEntry();
    } else if (aEvent->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(aEvent)->key();
      // Enter never reaches the buttons from here: a refused entry only
      // shows the zoom again.
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        ApplyZoomEntry();
        return true;
      }
    }
  } else if ((aObject == imSource || aObject == ScrollBox1->viewport()) &&
             aEvent->type() == QEvent::MouseButtonDblClick) {
    btnLoadClick();
    return true;
  }
  return TBVBaseForm::eventFilter(aObject, aEvent);
}

// QDialog would answer Escape with reject() directly. Going through btnCancelClick makes sure
// StoreDefaults runs first, as it does for the Cancel button.
void TConvertBitmapToContoursForm::keyPressEvent(QKeyEvent* aEvent) {
  if (aEvent->key() == Qt::Key_Escape) {
    btnCancelClick();
    return;
  }
  TBVBaseForm::keyPressEvent(aEvent);
}

void TConvertBitmapToContoursForm::btnLoadClick() {
  QString fileName;
  // The hook returns false when the user cancels; nothing has changed by then.
  if (!ChooseImageFile || !ChooseImageFile(AppSettings().OpenDialogInitialDirImportImage, fileName)) return;
  if (IsVectorFile(fileName)) {
    ShowMessage(Text("ConvertBitmap.VectorNotSupported"), TMsgDlgType::mtInformation);
    return;
  }
  // Stored before loading, so the next dialog opens in this folder even if the file cannot be
  // read. A refused vector file returns earlier and leaves the folder as it was.
  AppSettings().OpenDialogInitialDirImportImage = QFileInfo(fileName).absolutePath() + QLatin1Char('/');
  try {
    LoadSource(fileName);
  } catch (const Exception& e) {
    ShowMessage(e.Message(), TMsgDlgType::mtError);
  }
}

void TConvertBitmapToContoursForm::DropFiles(const QStringList& aFiles) {
  // The list is empty when the drop held only URLs that are not local files. Of several files the
  // first is loaded and the rest are ignored.
  if (aFiles.isEmpty()) return;
  try {
    LoadSource(aFiles.first());
  } catch (const Exception& e) {
    ShowMessage(e.Message(), TMsgDlgType::mtError);
  }
}

void TConvertBitmapToContoursForm::dragEnterEvent(QDragEnterEvent* aEvent) {
  if (aEvent->mimeData()->hasUrls()) {
    // Forces a copy even if the source proposes a move, because a move could lead the source
    // program to remove the original file.
    aEvent->setDropAction(Qt::CopyAction);
    aEvent->accept();
  }
}

void TConvertBitmapToContoursForm::dropEvent(QDropEvent* aEvent) {
  QStringList files;
  for (const QUrl& url : aEvent->mimeData()->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  aEvent->setDropAction(Qt::CopyAction);
  aEvent->accept();
  DropFiles(files);
}

// With no image on the clipboard it beeps and keeps the current source, and the refresh then
// merely redraws it. The small-image timer belongs to LoadSource, so pasting does not start it.
void TConvertBitmapToContoursForm::PasteImage() {
  const QImage pasted = QGuiApplication::clipboard()->image();
  if (pasted.isNull()) QApplication::beep();
  else SetSource(ImageOnWhite(pasted));
  RefreshPreview();
}

void TConvertBitmapToContoursForm::tmrSmallImageTimer() {
  tmrSmallImage->stop();
  // The hint concerns tracing, so it does not appear in pixel mode.
  if (rbPixels->isChecked() || fSource.isNull()) return;
  const QSize size = SourceSize ? SourceSize() : fSource.size();
  // One short side is enough to go on: 150 by 300 pixels counts as small, 200 by 200 does not.
  if (size.width() >= 200 && size.height() >= 200) return;
  // An image that is already being enlarged needs no advice to use Resize, so a used zoom of 2.0
  // stays silent. The answer is written back to the settings, and declining to see the warning
  // again silences it for later imports too.
  if (UsedZoomFactor() <= 1.01 && AppSettings().WarnImportSmallImage) {
    const TWideWarningAnswer answer =
        ShowSmallImageWarning(Text("ConvertBitmap.SmallImageCaption"), Text("ConvertBitmap.SmallImageText"));
    AppSettings().WarnImportSmallImage = answer.ShowAgain;
  }
}

// Runs on Generate and on Cancel alike, so ticking "Use as default" keeps the values even when no
// image is imported. Without the tick the settings stay untouched.
void TConvertBitmapToContoursForm::StoreDefaults() {
  if (!cbDefault->isChecked()) return;
  TAppSettings& settings = AppSettings();
  // Stores the zoom asked for rather than the capped one, so the limit of one large image does not
  // become the default for smaller ones.
  settings.ImportImageResize = fActualZoomFactor;
  settings.ImportImageErode = ErodeValue();
  settings.ImportImageThreshold = nbThreshold->value();
  settings.ImportImageSmoothFilter = SmoothFilterIndex();
  settings.ImportImageImportMode = rbPixels->isChecked() ? 1 : 0;
  settings.ImportImageInvertBitmap = cbInvertBitmap->isChecked();
  settings.ImportImageMultiplier = nbMultiplier->value();
  settings.ImportImageGlyphPositionX = nbPosX->value();
  settings.ImportImageGlyphPositionY = nbPosY->value();
  if (OriginIndex() >= 0) settings.ImportImageBitmapPositionOrigin = TBitmapOriginOrdinal(OriginIndex());
  settings.ImportImageBitmapPositionType = TBitmapPositionOrdinal(rbBoundingContours->isChecked() ? 1 : 0);
}

void TConvertBitmapToContoursForm::btnGenerateClick() {
  // Has to come before accept(), while the controls still hold what the user chose.
  StoreDefaults();
  accept();
}

void TConvertBitmapToContoursForm::btnCancelClick() {
  StoreDefaults();
  reject();
}

// Returns true only when the user chose Generate; in the other cases aSettings is left as the
// caller passed it. The form is owned here and destroyed on each way out.
bool RunRasterImportDialog(QWidget* aOwner, const QString& aFileName, TBitmapTraceSettings& aSettings,
                           const std::function<void(const QString&)>& aShowError) {
  std::unique_ptr<TConvertBitmapToContoursForm> form(TBVBaseForm::Make<TConvertBitmapToContoursForm>(aOwner));
  try {
    // Loading comes first so that an unreadable file is reported without the dialog ever
    // appearing. The preview made here still uses the controls' initial values; Initialize
    // restarts the timer, and the preview with the stored settings follows once exec runs the
    // event loop.
    form->SetFilename(aFileName);
  } catch (const Exception& e) {
    if (aShowError) aShowError(e.Message());
    return false;
  }
  form->Initialize();
  if (form->exec() != QDialog::Accepted) return false;
  form->Finalize();
  aSettings = form->ReadSettings();
  return true;
}

}  // namespace qm
