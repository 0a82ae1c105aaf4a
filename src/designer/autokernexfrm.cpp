/*
 * Runs a two-page wizard that collects the settings for optical kerning and previews the spacing
 * factor on a sample text. Initialize loads the controls from the application settings, Settings
 * returns their values, and Finalize writes them back. PerformOnExistingLookup must be set before
 * Initialize, as it turns the wizard into a single page whose Next button finishes. DrawPreview
 * shapes the sample once and draws it twice, first with the font's present kerning and then with
 * values from fOpticalMetrics, an engine kept for the life of the dialog. The kerning worked out
 * here changes only the preview's glyph run, not the font.
 */
#include "designer/autokernexfrm.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "document/fontcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.help.h"
#include "foundation/gui/icons.drawing.h"
#include "foundation/texts.global.h"
#include "foundation/utils.format.h"
#include "layout/featureset.h"
#include "metrics/autometrics.engine.h"
#include "outline/glyphlayer.h"
#include "outline/outlinemetrics.h"
#include "shaping/shaping.glyphrun.h"
#include "shaping/shaping.glyphrun.paint.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// These are indexes into pcPages, so they must keep the order in which the pages are added to it.
enum { kPageOpticalKerning, kPageKernParams };

QCheckBox* NewCheckBox(QWidget* aParent, const char* aName, const QString& aText) {
  auto* box = new QCheckBox(aText, aParent);
  box->setObjectName(QString::fromLatin1(aName));
  return box;
}

}  // namespace

TAutoKernExForm::TAutoKernExForm(QWidget* aOwner, TTrueTypeFontManager& aFontManager)
    : TBVBaseForm(aOwner),
      fFontManager(aFontManager),
      fFontContainer(aFontManager.FontContainer()),
      fOpticalMetrics(std::make_unique<TOpticalMetrics>(fFontContainer, fFontContainer.FontMasters().DefaultMaster())) {
  setObjectName(QStringLiteral("TAutoKernExForm"));
  setWindowTitle(QStringLiteral("Automatic Kerning Wizard"));
  SetupFormFontAndColor(this);
  // Used by the preview's first line: DrawPreview applies these features to the sample.
  fFeatureTags.AddKernFeature();

  imWizard = new QLabel(this);
  imWizard->setObjectName(QStringLiteral("imWizard"));
  imWizard->setPixmap(DrawIcon(iiAutoKerning, 64));
  imWizard->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  pcPages = new QStackedWidget(this);
  pcPages->setObjectName(QStringLiteral("pcPages"));

  // The spacing factor with its preview.
  tsOpticalKerning = new QWidget(pcPages);
  tsOpticalKerning->setObjectName(QStringLiteral("tsOpticalKerning"));
  auto* factorLabel = new QLabel(QStringLiteral("Glyph spacing &factor (usually between 20 and 30)"), tsOpticalKerning);
  seOpticalFactor = new QSpinBox(tsOpticalKerning);
  seOpticalFactor->setObjectName(QStringLiteral("seOpticalFactor"));
  seOpticalFactor->setRange(0, 100);
  factorLabel->setBuddy(seOpticalFactor);
  auto* preview = new QGroupBox(QStringLiteral(" Preview "), tsOpticalKerning);
  imPreview = new QLabel(preview);
  imPreview->setObjectName(QStringLiteral("imPreview"));
  // DrawPreview takes the bitmap's size from this label, so the picture does not depend on how the
  // dialog is laid out.
  imPreview->setFixedSize(440, 130);
  auto* previewLabel = new QLabel(QStringLiteral("&Preview Text:"), preview);
  edPreview = new QLineEdit(preview);
  edPreview->setObjectName(QStringLiteral("edPreview"));
  // The limit also holds for text set by code: a longer sample from the settings is cut to 32
  // characters in Initialize.
  edPreview->setMaxLength(32);
  edPreview->setText(QStringLiteral("Preview Text"));
  previewLabel->setBuddy(edPreview);
  lblPreviewExplanation = new QLabel(preview);
  lblPreviewExplanation->setObjectName(QStringLiteral("lblPreviewExplanation"));
  btnUpdate = new QPushButton(QStringLiteral("Update"), preview);
  btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
  // Push buttons in a dialog otherwise take the Enter key when focused. It is turned off here and
  // for Help, Back and Cancel, which leaves Enter to Next.
  btnUpdate->setAutoDefault(false);
  // Editing the factor or the text does not redraw by itself; the new values show after this
  // button or the next redraw of another cause.
  connect(btnUpdate, &QPushButton::clicked, this, [this] { DrawPreview(); });
  auto* previewGrid = new QGridLayout(preview);
  previewGrid->addWidget(imPreview, 0, 0, 1, 3);
  previewGrid->addWidget(previewLabel, 1, 0);
  previewGrid->addWidget(edPreview, 1, 1);
  previewGrid->addWidget(btnUpdate, 1, 2);
  previewGrid->addWidget(lblPreviewExplanation, 2, 0, 1, 3);
  auto* note = new QLabel(QStringLiteral("In the preview, the first line shows the current metrics and kerning, while "
                                         "the second line is a rough preview based on the provided spacing factor."),
                          tsOpticalKerning);
  note->setWordWrap(true);
  auto* factorRow = new QHBoxLayout;
  factorRow->addWidget(factorLabel);
  factorRow->addWidget(seOpticalFactor);
  factorRow->addStretch();
  auto* firstPage = new QVBoxLayout(tsOpticalKerning);
  firstPage->addLayout(factorRow);
  firstPage->addWidget(preview);
  firstPage->addWidget(note);
  firstPage->addStretch();

  // The kerning options.
  tsKernParams = new QWidget(pcPages);
  tsKernParams->setObjectName(QStringLiteral("tsKernParams"));
  cbUseGlyphMetrics =
      NewCheckBox(tsKernParams, "cbUseGlyphMetrics", QStringLiteral("&Composite glyphs follow base glyph"));
  cbExcludeLowerUpper =
      NewCheckBox(tsKernParams, "cbExcludeLowerUpper", QStringLiteral("Exclude &lowercase-&uppercase pairs"));
  cbExcludeLowerLower =
      NewCheckBox(tsKernParams, "cbExcludeLowerLower", QStringLiteral("Exclude lowercase-&lowercase pairs"));
  cbExcludeDigits = NewCheckBox(tsKernParams, "cbExcludeDigits", QStringLiteral("Exclude &digits"));
  cbExcludeDigits->setChecked(true);
  cbExcludeDigits->setVisible(false);
  auto* trimLabel = new QLabel(QStringLiteral("Exclude pairs if the absolute &XAdvance is less than"), tsKernParams);
  seTrimValue = new QSpinBox(tsKernParams);
  seTrimValue->setObjectName(QStringLiteral("seTrimValue"));
  seTrimValue->setRange(0, 32767);
  trimLabel->setBuddy(seTrimValue);
  // The box keeps to the page's right edge, 8 pixels in.
  auto* trimRow = new QHBoxLayout;
  trimRow->setContentsMargins(0, 0, 8, 0);
  trimRow->addWidget(trimLabel);
  trimRow->addStretch();
  trimRow->addWidget(seTrimValue);
  auto* secondPage = new QVBoxLayout(tsKernParams);
  const QMargins margins = secondPage->contentsMargins();
  // The page's own right margin goes to 0 so that the row's 8 pixels are the whole gap; the other
  // margins stay as the style gives them.
  secondPage->setContentsMargins(margins.left(), margins.top(), 0, margins.bottom());
  secondPage->addWidget(cbUseGlyphMetrics);
  secondPage->addWidget(cbExcludeLowerUpper);
  secondPage->addWidget(cbExcludeLowerLower);
  secondPage->addWidget(cbExcludeDigits);
  secondPage->addLayout(trimRow);
  secondPage->addStretch();
  pcPages->addWidget(tsOpticalKerning);
  pcPages->addWidget(tsKernParams);

  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  btnHelp->setAutoDefault(false);
  btnBack = new QPushButton(QStringLiteral("< &Back"), this);
  btnBack->setObjectName(QStringLiteral("btnBack"));
  btnBack->setAutoDefault(false);
  btnNext = new QPushButton(QStringLiteral("&Next >"), this);
  btnNext->setObjectName(QStringLiteral("btnNext"));
  btnNext->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setAutoDefault(false);
  connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
  connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnHelp);
  buttons->addStretch();
  buttons->addWidget(btnBack);
  buttons->addWidget(btnNext);
  buttons->addWidget(btnCancel);
  auto* body = new QHBoxLayout;
  body->addWidget(imWizard);
  body->addWidget(pcPages, 1);
  auto* main = new QVBoxLayout(this);
  main->addLayout(body);
  main->addWidget(line);
  main->addLayout(buttons);

  // Comes last, since it reads the factor, the text and the label built above.
  DrawPreview();
}

TAutoKernExForm::~TAutoKernExForm() = default;

// The spin boxes clamp what they are given, so a stored factor of 150 would show as 100. The
// options of the second page are loaded even when that page is not offered, and Settings then
// returns them as stored.
void TAutoKernExForm::Initialize() {
  pcPages->setCurrentIndex(kPageOpticalKerning);
  btnBack->setVisible(false);
  if (PerformOnExistingLookup) btnNext->setText(GlobalText(GlobalTexts::Finish));
  const TAppSettings& settings = AppSettings();
  seOpticalFactor->setValue(settings.AutoMetricsOpticalFactor);
  cbUseGlyphMetrics->setChecked(settings.AutoKerningUseBaseMetrics);
  seTrimValue->setValue(settings.AutoKerningMinAbsKernValue);
  cbExcludeLowerUpper->setChecked(settings.AutoKerningExcludeLowerUpper);
  cbExcludeLowerLower->setChecked(settings.AutoKerningExcludeLowerLower);
  edPreview->setText(settings.AutoMetricsOpticalPreview);
  // Needed again because setting the controls above does not redraw the preview.
  DrawPreview();
}

// Stores the controls as they are and does not look at how the dialog was closed. The preview text
// is saved as typed, so a blank one stays blank rather than becoming the fallback of SampleText.
void TAutoKernExForm::Finalize() {
  TAppSettings& settings = AppSettings();
  settings.AutoMetricsOpticalFactor = seOpticalFactor->value();
  settings.AutoKerningUseBaseMetrics = cbUseGlyphMetrics->isChecked();
  settings.AutoKerningMinAbsKernValue = seTrimValue->value();
  settings.AutoKerningExcludeLowerUpper = cbExcludeLowerUpper->isChecked();
  settings.AutoKerningExcludeLowerLower = cbExcludeLowerLower->isChecked();
  settings.AutoMetricsOpticalPreview = edPreview->text();
}

// Reads the controls at the time of the call, so the dialog must still exist.
TOpticalKerningSettings TAutoKernExForm::Settings() const {
  TOpticalKerningSettings values;
  values.SpacingFactor = seOpticalFactor->value();
  values.UseBaseGlyphMetrics = cbUseGlyphMetrics->isChecked();
  values.ExcludeLowerUpper = cbExcludeLowerUpper->isChecked();
  values.ExcludeLowerLower = cbExcludeLowerLower->isChecked();
  values.TrimValue = seTrimValue->value();
  return values;
}

int TAutoKernExForm::CurrentPage() const { return pcPages->currentIndex(); }

// Leads to the second page only from the first and only for a new lookup; in every other case it
// accepts the dialog.
void TAutoKernExForm::btnNextClick() {
  if (CurrentPage() == kPageOpticalKerning && !PerformOnExistingLookup) {
    pcPages->setCurrentIndex(kPageKernParams);
    btnNext->setText(GlobalText(GlobalTexts::Finish));
    btnBack->setVisible(true);
    return;
  }
  accept();
}

// The button is visible on the second page only, so going back always means the first page, where
// Next gets its own caption again.
void TAutoKernExForm::btnBackClick() {
  pcPages->setCurrentIndex(kPageOpticalKerning);
  btnNext->setText(GlobalText(GlobalTexts::Next));
  btnBack->setVisible(false);
}

void TAutoKernExForm::btnHelpClick() {
  OpenHelpTopic(CurrentPage() == kPageOpticalKerning ? kOpticalKerningHelpContext : kKernParamsHelpContext);
}

// Only a blank text is replaced; any other is returned with its outer spaces, so spaces in the
// sample stay visible in the preview.
QString TAutoKernExForm::SampleText() const {
  const QString text = edPreview->text();
  return Trim(text).isEmpty() ? QStringLiteral("Preview Text") : text;
}

// Widens or narrows the advance of each glyph by the optical value for it and its successor. Pairs
// are formed within a segment only, so the last glyph of a segment stays as it is, and a segment
// with fewer than two glyphs is not touched.
void TAutoKernExForm::AddOpticalKerning(TGlyphRun& aRun, TOpticalMetrics& aEngine) {
  for (int s = 0; s < aRun.Count(); ++s) {
    TScriptSegment* segment = aRun.Items(s);
    for (int32_t j = 0; j + 1 < segment->Count(); ++j) {
      TGlyphPositioning* glyph = segment->Items(j);
      const TGlyphPositioning* next = segment->Items(j + 1);
      // The engine is asked by the original codepoints, not by the glyphs that shaping produced. A
      // pair without a result, or a glyph without a layer, keeps its advance.
      const TKernPair* pair = aEngine.KernValueOfChars(glyph->OriginalCodepoint(), next->OriginalCodepoint());
      if (!pair || !pair->Found || !glyph->Layer() || !next->Layer()) continue;
      // Value counts as the whole gap between the two outlines, while the bearings already make up
      // a gap, so they are taken off. With Value 40, a right bearing of 30 and a left bearing of
      // 25 the advance changes by -15, and the gap goes from 55 to 40.
      glyph->fXAdvance +=
          pair->Value - glyph->Layer()->Metrics().IntValueRSB() - next->Layer()->Metrics().IntValueLSB();
    }
  }
}

void TAutoKernExForm::DrawPreview() {
  const int factor = seOpticalFactor->value();
  lblPreviewExplanation->setText(SafeFormat(GlobalText(GlobalTexts::PreviewBasedOn), {factor}));
  const int ppi = FormPPI(this);
  TOutlineDrawOptions options;
  fFontManager.InitOutlineDrawOptions(options, ppi, false);
  options.FillOutline = true;
  options.DrawLine = false;
  options.PenWidth = 1.0f;
  options.LineColor = 0xFF000000u;
  options.FillColor = 0xFF000000u;
  // Both lines go onto the one background.
  options.FillBackground = false;
  const QString text = SampleText();

  TOpticalMetrics& engine = *fOpticalMetrics;
  engine.SetRasterHeight(100);
  // A factor of 25 gives 25 / 100 * 1.15 = 0.2875.
  engine.SetUpemPerc(factor / 100.0 * 1.15);
  engine.SetFaultFactor1(factor);
  // The same engine serves every redraw, so it is cleared after the new factor is set and before
  // AddOpticalKerning asks it for pairs.
  engine.Clear();

  // At least one pixel each way, since a painter cannot work on an empty image.
  const QSize size = imPreview->size().expandedTo(QSize(1, 1));
  QImage bitmap(size, QImage::Format_ARGB32_Premultiplied);
  bitmap.fill(palette().color(QPalette::Window));
  {
    // The block ends this painter before the glyph runs are drawn, because an image can have only
    // one active painter at a time.
    QPainter painter(&bitmap);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 0, size.width() - 1, 0);
    painter.setPen(palette().color(QPalette::Midlight));
    painter.drawLine(0, 1, size.width() - 1, 1);
  }
  const QRect client = imPreview->contentsRect().adjusted(16, 12, -16, -12);
  // QRect's right and bottom are the last pixels inside, so 1 is added to get outer edges. A label
  // of 440 by 130 without margins gives 16, 12, 424, 118.
  const TRect area{client.left(), client.top(), client.right() + 1, client.bottom() + 1};
  const double em = ScaleByPPIFloat(28, ppi);
  // Keeps the division below from meeting a zero.
  const int upem = std::max(1, int(fFontContainer.GlobalMetrics().fUnitsPerEm));
  // Turns font units into pixels, with em as a size in points at 96 pixels per inch. An em of 28
  // and 1000 units give 28 * 96 / 72000, about 0.0373 pixels per unit.
  const double scale = em * 96 / (72.0 * upem);
  TGlyphRunColors colors;
  colors.GlyphColor = colors.SelectedColor = colors.BaseColor = colors.MarkColor = 0xFF000000u;

  try {
    TBaseLayer* layer = fFontContainer.FontMasters().DefaultMaster();
    if (!layer) throw std::runtime_error("no default master");
    TGlyphRun run(&fFontContainer);
    run.AddString(text, layer);
    run.Prepare(2000);
    for (int s = 0; s < run.Count(); ++s) {
      // Each segment gets a fresh copy, so nothing done to the tags for one segment reaches the
      // next or fFeatureTags.
      TOpenTypeFeatureTagRecList tags;
      tags.Assign(fFeatureTags);
      fFontContainer.FeatureSet().ApplyToRun(run.Items(s), tags, 0, false);
    }
    std::unique_ptr<TMetricsInstance> metrics = fFontContainer.FontMasters().MetricsNeeded(*layer);
    // Captures the run by reference and positions it anew on each call, so the second call picks
    // up the advances changed in between.
    const auto draw = [&](double aTop) {
      run.CalcPositions(area, scale, TPointF{16, float(aTop)}, true, false, TWritingMode::wmHorizontalTB,
                        metrics->Metrics(), true, false, options.GlyphDrawMode);
      DrawGlyphRunOnBitmap(bitmap, run, nullptr, scale, options, colors);
    };
    draw(12);
    // Has to come before AddOpticalKerning, which adds to the advances and would otherwise build
    // on the positions of the first line.
    run.ResetPositions();
    AddOpticalKerning(run, engine);
    // Places the second line below the first, on a whole pixel: a WinAscent of 900 at scale 0.0373
    // gives 42, so its top is 54.
    draw(std::nearbyint(metrics->Metrics().WinAscent * 1.25 * scale) + 12);
  } catch (...) {
    // The preview is only a picture: a text the run cannot take leaves it empty.
  }
  // Reached after a caught exception too, so the label then shows whatever was drawn up to that
  // point.
  fPreview = bitmap;
  imPreview->setPixmap(QPixmap::fromImage(fPreview));
  imPreview->update();
}

bool TAutoKernExForm::event(QEvent* aEvent) {
  const bool result = TBVBaseForm::event(aEvent);
  // The new screen may have another pixel density, which DrawPreview asks for afresh; the base
  // class handles the event first.
  if (aEvent->type() == QEvent::ScreenChangeInternal) DrawPreview();
  return result;
}

// Redraws on showing, as the constructor's picture was made before the dialog was on a screen.
void TAutoKernExForm::showEvent(QShowEvent* aEvent) {
  TBVBaseForm::showEvent(aEvent);
  DrawPreview();
}

}  // namespace qm
