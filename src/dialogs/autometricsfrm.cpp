/*
 * Runs a two-page wizard that collects the settings for generating glyph metrics; the generation
 * itself is not done here. The first page picks one of four options, and Next leads either to the
 * optical page with its preview or to the glyph range page, where the same button finishes the
 * dialog. Initialize loads the controls from the application settings and the current layer, and
 * Finalize stores most of them again. AutoMetricsOption, AutoMetricsData and WholeFont read the
 * live controls, so they give the user's choices as they stand at the call. DrawPreview paints the
 * sample text twice into one image, first as the font has it and then with spacing from
 * fOpticalMetrics.
 */
#include "dialogs/autometricsfrm.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "document/fontcontainer.h"
#include "document/fontcontainer.properties.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.help.h"
#include "foundation/gui/utils.dialogs.h"
#include "foundation/texts.global.h"
#include "foundation/utils.format.h"
#include "layout/featureset.h"
#include "metrics/autometrics.engine.h"
#include "outline/glyphlayer.h"
#include "platform/localization.h"
#include "shaping/shaping.glyphrun.h"
#include "shaping/shaping.glyphrun.paint.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// The range also limits later setValue calls: a stored number outside it is pulled to the nearest
// end, not rejected.
QSpinBox* NewSpin(QWidget* aParent, const char* aName, int aMin, int aMax) {
  auto* spin = new QSpinBox(aParent);
  spin->setObjectName(QString::fromLatin1(aName));
  spin->setRange(aMin, aMax);
  return spin;
}

QWidget* NewPage(QStackedWidget* aPages, const char* aName) {
  auto* page = new QWidget(aPages);
  page->setObjectName(QString::fromLatin1(aName));
  aPages->addWidget(page);
  return page;
}

// A panel under its radio button, indented.
QWidget* NewPanel(QWidget* aParent, const char* aName) {
  auto* panel = new QWidget(aParent);
  panel->setObjectName(QString::fromLatin1(aName));
  return panel;
}

// Takes 64 bits so that a sum of several metrics can't overflow before it is limited: 40000
// becomes 32767.
int32_t Clamp16(int64_t aValue) { return int32_t(std::clamp<int64_t>(aValue, -32768, 32767)); }

// The blank right of the glyph's ink in the layer it is shown in.
int32_t RightSideBearing(const TGlyphPositioning& aGlyph) {
  // Marks and glyphs without a shown layer count as having no blank, so DrawPreview takes nothing
  // off the advance for them.
  if (aGlyph.ActsAsMark() || !aGlyph.fShownLayer) return 0;
  return aGlyph.fShownLayer->Metrics().IntValueRSB();
}

// Size of the preview before scaling; the constructor multiplies both by the form's PPI.
constexpr int kPreviewWidth = 440;
constexpr int kPreviewHeight = 110;

}  // namespace

TAutoMetricsForm::TAutoMetricsForm(QWidget* aOwner, TTrueTypeFontManager& aManager)
    : TBVBaseForm(aOwner), fFontContainer(aManager.FontContainer()) {
  setObjectName(QStringLiteral("TAutoMetricsForm"));
  setWindowTitle(QStringLiteral("Automatic Metrics Wizard"));
  setModal(true);
  // The wizard works on its own layer instance, assigned from the container's. The assignment has
  // to come before fOpticalMetrics is created, because that takes the layer from it.
  fLayerInstance = std::make_unique<TBaseLayerInstance>();
  fLayerInstance->Assign(fFontContainer.LayerInstance());
  fOpticalMetrics = std::make_unique<TOpticalMetrics>(fFontContainer, fLayerInstance->Layer());
  // Kerning is the one feature added here, and DrawPreview applies this set to the first preview
  // line.
  fFeatureTags.AddKernFeature();

  auto* root = new QVBoxLayout(this);
  pcPages = new QStackedWidget(this);
  pcPages->setObjectName(QStringLiteral("pcPages"));
  root->addWidget(pcPages, 1);

  // ---- Parameters
  tsParameters = NewPage(pcPages, "tsParameters");
  auto* parameters = new QVBoxLayout(tsParameters);
  // The four radio buttons share tsParameters as parent, which makes Qt treat them as one
  // exclusive group. Moving one into a panel would let two be checked at once.
  rbOptical = new QRadioButton(QStringLiteral("&Optical Metrics"), tsParameters);
  rbOptical->setObjectName(QStringLiteral("rbOptical"));
  pnOptical = NewPanel(tsParameters, "pnOptical");
  auto* opticalText = new QLabel(
      QStringLiteral("This option simplifies one of the most complex and time consuming tasks in font design. It "
                     "analyzes a set of most common characters to find the best left and right side bearings of each "
                     "of these glyphs."),
      pnOptical);
  opticalText->setWordWrap(true);
  (new QVBoxLayout(pnOptical))->addWidget(opticalText);

  rbFixedBearings = new QRadioButton(QStringLiteral("Fixed &Bearings"), tsParameters);
  rbFixedBearings->setObjectName(QStringLiteral("rbFixedBearings"));
  pnlFixedBearings = NewPanel(tsParameters, "pnlFixedBearings");
  seWhiteSpaceBefore = NewSpin(pnlFixedBearings, "seWhiteSpaceBefore", -32768, 32767);
  seWhiteSpaceAfter = NewSpin(pnlFixedBearings, "seWhiteSpaceAfter", -32768, 32767);
  auto* bearings = new QFormLayout(pnlFixedBearings);
  bearings->addRow(QStringLiteral("Space &before:"), seWhiteSpaceBefore);
  bearings->addRow(QStringLiteral("Space &after:"), seWhiteSpaceAfter);

  rbFixed = new QRadioButton(QStringLiteral("&Fixed Width"), tsParameters);
  rbFixed->setObjectName(QStringLiteral("rbFixed"));
  pnFixed = NewPanel(tsParameters, "pnFixed");
  lblCurrentAdvanceWidth = new QLabel(pnFixed);
  lblCurrentAdvanceWidth->setObjectName(QStringLiteral("lblCurrentAdvanceWidth"));
  edAdvanceWidth = NewSpin(pnFixed, "edAdvanceWidth", 0, 65535);
  auto* fixed = new QFormLayout(pnFixed);
  fixed->addRow(lblCurrentAdvanceWidth);
  fixed->addRow(QStringLiteral("Advance &Width:"), edAdvanceWidth);

  rbFixedHeight = new QRadioButton(QStringLiteral("&Fixed Height"), tsParameters);
  rbFixedHeight->setObjectName(QStringLiteral("rbFixedHeight"));
  pnlFixedHeight = NewPanel(tsParameters, "pnlFixedHeight");
  edVerticalOffset = NewSpin(pnlFixedHeight, "edVerticalOffset", -32768, 32767);
  edAdvanceHeight = NewSpin(pnlFixedHeight, "edAdvanceHeight", 0, 65535);
  auto* height = new QFormLayout(pnlFixedHeight);
  height->addRow(QStringLiteral("&Vertical Offset:"), edVerticalOffset);
  height->addRow(QStringLiteral("Advance &Height:"), edAdvanceHeight);

  // Pairs each option with the panel holding its inputs. The loop lays them out in this order,
  // with the panel indented below its button.
  const std::pair<QRadioButton*, QWidget*> options[] = {
      {rbOptical, pnOptical}, {rbFixedBearings, pnlFixedBearings}, {rbFixed, pnFixed}, {rbFixedHeight, pnlFixedHeight}};
  for (auto [radio, panel] : options) {
    parameters->addWidget(radio);
    panel->setContentsMargins(ScaleByPPI(16, FormPPI(this)), 0, 0, 0);
    parameters->addWidget(panel);
    // The clicked signal comes from user action and not from setChecked, which is why Initialize
    // calls UpdateOptionPanels itself.
    connect(radio, &QRadioButton::clicked, this, [this] { UpdateOptionPanels(); });
  }
  parameters->addStretch(1);

  // ---- Select Glyph List
  tsSelectGlyphs = NewPage(pcPages, "tsSelectGlyphs");
  auto* glyphs = new QVBoxLayout(tsSelectGlyphs);
  glyphs->addWidget(new QLabel(QStringLiteral("Glyphs for which you want to generate metrics:"), tsSelectGlyphs));
  cbRangeGlyphs = new QComboBox(tsSelectGlyphs);
  cbRangeGlyphs->setObjectName(QStringLiteral("cbRangeGlyphs"));
  cbRangeGlyphs->addItems({QStringLiteral("All"), QStringLiteral("Selected")});
  // Starts on "Selected", so the whole font is processed only after a deliberate choice. WholeFont
  // relies on "All" being entry 0.
  cbRangeGlyphs->setCurrentIndex(1);
  glyphs->addWidget(cbRangeGlyphs);
  glyphs->addStretch(1);

  // ---- Optical Metrics
  tsOpticalMetrics = NewPage(pcPages, "tsOpticalMetrics");
  auto* optical = new QFormLayout(tsOpticalMetrics);
  seOpticalFactor = NewSpin(tsOpticalMetrics, "seOpticalFactor", 0, 50);
  optical->addRow(QStringLiteral("Glyph spacing &factor (usually between 20 and 30)"), seOpticalFactor);
  cbFigures = new QComboBox(tsOpticalMetrics);
  cbFigures->setObjectName(QStringLiteral("cbFigures"));
  // The index is stored in the settings and handed to TabularFigures as it is, so reordering these
  // texts would change the meaning of both.
  cbFigures->addItems(
      {QStringLiteral("Tabular figures"), QStringLiteral("Proportional figures"), QStringLiteral("No change")});
  optical->addRow(QStringLiteral("Set character width for &digits as"), cbFigures);
  auto* group = new QGroupBox(QStringLiteral(" Preview "), tsOpticalMetrics);
  auto* preview = new QVBoxLayout(group);
  auto* textRow = new QHBoxLayout();
  edPreview = new QLineEdit(group);
  edPreview->setObjectName(QStringLiteral("edPreview"));
  edPreview->setMaxLength(32);
  auto* previewLabel = new QLabel(QStringLiteral("&Preview Text:"), group);
  previewLabel->setBuddy(edPreview);
  btnUpdate = new QPushButton(QStringLiteral("Update"), group);
  btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
  textRow->addWidget(previewLabel);
  textRow->addWidget(edPreview, 1);
  textRow->addWidget(btnUpdate);
  preview->addLayout(textRow);
  imPreview = new QLabel(group);
  imPreview->setObjectName(QStringLiteral("imPreview"));
  // The fixed size matters beyond the layout: DrawPreview derives its image size from this label,
  // and it already runs at the end of the constructor.
  imPreview->setFixedSize(ScaleByPPI(kPreviewWidth, FormPPI(this)), ScaleByPPI(kPreviewHeight, FormPPI(this)));
  preview->addWidget(imPreview);
  lblPreviewExplanation = new QLabel(group);
  lblPreviewExplanation->setObjectName(QStringLiteral("lblPreviewExplanation"));
  preview->addWidget(lblPreviewExplanation);
  auto* note = new QLabel(QStringLiteral("In the preview, the first line shows the current metrics and kerning, while "
                                         "the second line is a rough preview based on the provided spacing factor."),
                          group);
  note->setWordWrap(true);
  preview->addWidget(note);
  optical->addRow(group);
  // Typing a text or changing the factor does not redraw by itself. The picture follows on Update,
  // on entering the optical page and on a change of screen.
  connect(btnUpdate, &QPushButton::clicked, this, [this] { DrawPreview(); });

  // ---- buttons
  auto* buttons = new QHBoxLayout();
  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  btnBack = new QPushButton(QStringLiteral("< &Back"), this);
  btnBack->setObjectName(QStringLiteral("btnBack"));
  btnNext = new QPushButton(GlobalText(GlobalTexts::Next), this);
  btnNext->setObjectName(QStringLiteral("btnNext"));
  btnNext->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnHelp);
  buttons->addStretch(1);
  buttons->addWidget(btnBack);
  buttons->addWidget(btnNext);
  buttons->addWidget(btnCancel);
  root->addLayout(buttons);
  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(int(TModalResult::mrCancel)); });
  // The topic depends on the page showing at the click. A handler in OnHelp takes precedence over
  // opening the topic directly.
  connect(btnHelp, &QPushButton::clicked, this, [this] {
    const int topic = pcPages->currentWidget() == tsParameters ? HelpContextParameters : HelpContextGlyphList;
    if (OnHelp)
      OnHelp(topic);
    else
      OpenHelpTopic(topic);
  });

  // Comes before the measuring below, since the font decides how much room the controls need.
  SetupFormFontAndColor(this);
  // One size over the pages: the least that shows every page's controls at
  // their own size (the wrapped texts at that width), and not below the
  // size the wizard has always opened at.
  layout()->activate();
  const int wizardWidth = std::max(ScaleByPPI(500, FormPPI(this)), sizeHint().width());
  // Wrapped labels get taller as the width shrinks, so the height is asked for at the width just
  // chosen; sizeHint serves only when no item depends on width.
  const int wizardHeight = std::max(ScaleByPPI(470, FormPPI(this)), layout()->hasHeightForWidth()
                                                                   ? layout()->totalHeightForWidth(wizardWidth)
                                                                   : sizeHint().height());
  setFixedSize(wizardWidth, wizardHeight);
  AfterConstruction();
  // Gives the label a first picture. Initialize has not loaded the settings yet, so the factor is
  // 0 and the empty text box leads to the default text.
  DrawPreview();
}

TAutoMetricsForm::~TAutoMetricsForm() = default;

// Call before showing the dialog. It returns to the first page and loads the stored choices, while
// the two vertical values come from the font itself.
void TAutoMetricsForm::Initialize() {
  pcPages->setCurrentWidget(tsParameters);
  btnBack->setVisible(false);
  btnHelp->setEnabled(true);
  const auto& settings = AppSettings();
  QRadioButton* radios[] = {rbOptical, rbFixedBearings, rbFixed, rbFixedHeight};
  // The array order must match the numbers of TAutoMetricsOption, which Finalize stores. The clamp
  // keeps a stored index outside 0 to 3 from reading past the array.
  radios[std::clamp<int32_t>(settings.AutoMetricsOptionIndex, 0, 3)]->setChecked(true);
  UpdateOptionPanels();
  seOpticalFactor->setValue(settings.AutoMetricsOpticalFactor);
  cbFigures->setCurrentIndex(std::clamp<int32_t>(settings.AutoMetricsOpticalFigures, 0, cbFigures->count() - 1));
  edPreview->setText(settings.AutoMetricsOpticalPreview);
  seWhiteSpaceBefore->setValue(settings.AutoMetricsWhiteSpaceBefore);
  seWhiteSpaceAfter->setValue(settings.AutoMetricsWhiteSpaceAfter);
  edAdvanceWidth->setValue(settings.AutoMetricsFixedAW);
  if (TBaseLayer* layer = fLayerInstance->Layer()) {
    std::unique_ptr<TMetricsInstance> metrics = fFontContainer.FontMasters().MetricsNeeded(*layer);
    const TVariationMetrics& m = metrics->Metrics();
    // The offset is the ascender and the height spans ascender to descender: with 800 and -200 the
    // boxes show 800 and 1000. Without a layer both keep their values.
    edVerticalOffset->setValue(m.TypoAscender);
    edAdvanceHeight->setValue(m.TypoAscender - m.TypoDescender);
  }
  const TCalculatedProperties properties = CalcCalculatedProperties(fFontContainer, fLayerInstance->Layer());
  lblCurrentAdvanceWidth->setText(
      Format(TLocalizationManager::Instance().Text(QStringLiteral("FormAutoMetricsCurrentAverage"),
                                                   QStringLiteral("Current Average: %d")),
             {properties.AvgCharWidth}));
}

// The vertical offset and advance height are left out, because Initialize derives them afresh from
// the font's metrics.
void TAutoMetricsForm::Finalize() {
  auto& settings = AppSettings();
  settings.AutoMetricsOptionIndex = int32_t(AutoMetricsOption());
  settings.AutoMetricsOpticalFactor = seOpticalFactor->value();
  settings.AutoMetricsOpticalFigures = cbFigures->currentIndex();
  settings.AutoMetricsOpticalPreview = edPreview->text();
  settings.AutoMetricsWhiteSpaceBefore = seWhiteSpaceBefore->value();
  settings.AutoMetricsWhiteSpaceAfter = seWhiteSpaceAfter->value();
  settings.AutoMetricsFixedAW = edAdvanceWidth->value();
}

// Optical metrics is the fallback, so a valid option comes back even if no button is checked.
TAutoMetricsOption TAutoMetricsForm::AutoMetricsOption() const {
  if (rbFixedHeight->isChecked()) return TAutoMetricsOption::amoFixedHeight;
  if (rbFixed->isChecked()) return TAutoMetricsOption::amoFixedWidth;
  if (rbFixedBearings->isChecked()) return TAutoMetricsOption::amoFixedBearings;
  return TAutoMetricsOption::amoOpticalMetrics;
}

// Fills all five numbers whatever the option, including those from disabled panels. The caller has
// to pick the ones that belong to AutoMetricsOption.
TAutoMetricsData TAutoMetricsForm::AutoMetricsData() const {
  TAutoMetricsData data;
  data.LeftSideBearing = seWhiteSpaceBefore->value();
  data.RightSideBearing = seWhiteSpaceAfter->value();
  data.AdvanceWidth = edAdvanceWidth->value();
  data.VerticalOffset = edVerticalOffset->value();
  data.AdvanceHeight = edAdvanceHeight->value();
  return data;
}

// Optical metrics never passes through the range page, so the combo box is ignored for it and the
// answer is always true.
bool TAutoMetricsForm::WholeFont() const {
  return AutoMetricsOption() == TAutoMetricsOption::amoOpticalMetrics || cbRangeGlyphs->currentIndex() == 0;
}

void TAutoMetricsForm::UpdateOptionPanels() {
  pnOptical->setEnabled(rbOptical->isChecked());
  pnlFixedBearings->setEnabled(rbFixedBearings->isChecked());
  pnFixed->setEnabled(rbFixed->isChecked());
  pnlFixedHeight->setEnabled(rbFixedHeight->isChecked());
}

// On the second page the button finishes with mrOk. On the first it checks that the option suits
// the font, and a failed check shows a message and leaves the page as it was.
void TAutoMetricsForm::btnNextClick() {
  if (pcPages->currentWidget() != tsParameters) {
    done(int(TModalResult::mrOk));
    return;
  }
  const auto error = [](const char* aMessage) {
    LocalizedMessageDlg(QString::fromLatin1(aMessage), TMsgDlgType::mtError, Buttons({TMsgDlgBtn::mbOK}), 0);
  };
  if (rbOptical->isChecked()) {
    if (fFontContainer.IsSymbol()) {
      error("Optical metrics is not suitable for symbol fonts");
      return;
    }
    pcPages->setCurrentWidget(tsOpticalMetrics);
  } else {
    if (rbFixedHeight->isChecked() && !fFontContainer.IncludesVertical()) {
      error("Fixed Height is only useful for fonts that are used for vertical writing. To use this option, first go "
            "to the Font Properties panel, and check the appropriate setting in the Metrics for Vertical Layout "
            "section.");
      return;
    }
    pcPages->setCurrentWidget(tsSelectGlyphs);
  }
  btnNext->setText(GlobalText(GlobalTexts::Finish));
  btnBack->setVisible(true);
  // The optical page has no help topic of its own.
  btnHelp->setEnabled(pcPages->currentWidget() == tsSelectGlyphs);
  // The page has to show the current factor and text, which may have changed since the last
  // drawing.
  if (pcPages->currentWidget() == tsOpticalMetrics) DrawPreview();
}

// Undoes what btnNextClick did to the buttons. The inputs of the second page are kept, so going
// forward again shows them unchanged.
void TAutoMetricsForm::btnBackClick() {
  pcPages->setCurrentWidget(tsParameters);
  btnNext->setText(GlobalText(GlobalTexts::Next));
  btnNext->setEnabled(true);
  btnBack->setVisible(false);
  btnHelp->setEnabled(true);
}

bool TAutoMetricsForm::event(QEvent* aEvent) {
  const bool result = TBVBaseForm::event(aEvent);
  // Another screen can have a different pixel ratio, and the picture is made for one ratio only.
  // The base class handles the event first, and a hidden dialog is not redrawn.
  if (aEvent->type() == QEvent::ScreenChangeInternal && isVisible()) DrawPreview();
  return result;
}

// Paints both lines into fPreview and shows it in the label. The second line reuses the glyph run
// of the first with altered advances, so the order of the steps matters.
void TAutoMetricsForm::DrawPreview() {
  const int factor = seOpticalFactor->value();
  lblPreviewExplanation->setText(Format(GlobalText(GlobalTexts::PreviewBasedOn), {factor}));
  // Drawn in device pixels, so a scaled screen gets a sharp picture.
  const double ratio = std::max(1.0, devicePixelRatioF());
  // Combines form scaling and pixel ratio: 96 PPI at a ratio of 1.5 gives 144.
  const int ppi = int(std::lround(FormPPI(this) * ratio));
  TOutlineDrawOptions options;
  fFontContainer.InitOutlineDrawOptions(options, ppi, TGlyphDrawMode::gdmMonochrome, TGlyphOutlineMode::gomWinding,
                                        true, false);
  // These settings follow InitOutlineDrawOptions so that they hold whatever it has filled in.
  options.DrawLine = false;
  options.PenWidth = 1;
  options.LineColor = 0xFF000000u;
  options.FillColor = 0xFF000000u;
  QString text = edPreview->text();
  if (text.trimmed().isEmpty()) text = QStringLiteral("Preview Text");
  fPreviewedText = text;
  fPairAdjustments = 0;

  fOpticalMetrics->SetRasterHeight(100);
  // A factor of 25 gives 25 / 100 * 1.1 = 0.275. The settings are made before the pair loop below
  // asks for any values.
  fOpticalMetrics->SetUpemPerc(factor / 100.0 * 1.1);
  fOpticalMetrics->SetFaultFactor1(factor);
  fOpticalMetrics->Clear();

  const double points = ScaleByPPIFloat(28, ppi);
  // Keeps the division below from failing on a font whose units per em are 0.
  const int upm = std::max(1, int(fFontContainer.GlobalMetrics().fUnitsPerEm));
  // Pixels per font unit, at 96 pixels and 72 points to the inch. If points is 28 and the em has
  // 1000 units, that is 28 * 96 / 72000, about 0.0373.
  const double scale = points * 96 / (upm * 72.0);

  const QSize size = imPreview->size() * ratio;
  fPreview = QImage(size, QImage::Format_ARGB32_Premultiplied);
  fPreview.fill(palette().color(QPalette::Window));
  {
    // The block ends this painter before glyphs are drawn, as Qt allows one active painter per
    // image. The light and mid lines form a bevel along the top edge.
    QPainter painter(&fPreview);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 0, size.width() - 1, 0);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 1, size.width() - 1, 1);
  }
  const TRect rect{16, 12, size.width() - 16, size.height() - 12};
  TGlyphRunColors colors;
  colors.GlyphColor = colors.SelectedColor = colors.BaseColor = colors.MarkColor = 0xFF000000u;

  TBaseLayer* layer = fLayerInstance->Layer();
  // A preview that cannot be made keeps what was drawn; it never ends the dialog.
  if (layer && fFontContainer.Count() > 0) {
    try {
      TGlyphRun run(&fFontContainer);
      run.AddString(text, layer);
      run.Prepare(2000);
      // Applied to the first line only through this call, segment by segment, before positions are
      // computed.
      for (int s = 0; s < run.Count(); ++s)
        fFontContainer.FeatureSet().ApplyToRun(run.Items(s), fFeatureTags, 0, false);
      std::unique_ptr<TMetricsInstance> metrics = fFontContainer.FontMasters().MetricsNeeded(*layer);
      run.CalcPositions(rect, scale, TPointF{16, 12}, true, false, TWritingMode::wmHorizontalTB, metrics->Metrics(),
                        true, false, options.GlyphDrawMode);
      DrawGlyphRunOnBitmap(fPreview, run, nullptr, scale, options, colors);

      // The second line starts here from the same run, now to be spaced by fOpticalMetrics.
      run.ResetPositions();
      for (int s = 0; s < run.Count(); ++s) {
        TScriptSegment* segment = run.Items(s);
        // Pairs are formed within a segment, never across two. A segment with fewer than two
        // glyphs has none.
        for (int j = 0; j + 1 < segment->Count(); ++j) {
          TGlyphPositioning* left = segment->Items(j);
          TGlyphPositioning* right = segment->Items(j + 1);
          // Looked up by the original code points, so a glyph exchanged by a feature is still
          // spaced as its character. A pair without a result keeps its advance.
          const TKernPair* pair =
              fOpticalMetrics->KernValueOfChars(left->fOriginalCodepoint, right->fOriginalCodepoint);
          if (!pair || !pair->Found) continue;
          // Replaces the blank between the two inks with the pair's value. With an advance of 600,
          // bearings of 50 and 40 and a value of 80, the result is 600 + 80 - 50 - 40 = 590: the
          // gap shrinks from 90 to 80.
          left->fXAdvance = Clamp16(int64_t(left->fXAdvance) + pair->Value - RightSideBearing(*left) -
                                    right->LeftSideBearing());
          ++fPairAdjustments;
        }
      }
      // Runs after the pair loop, so the figure setting acts on the advances already adjusted.
      run.TabularFigures(cbFigures->currentIndex(), fOpticalMetrics->UpemPerc());
      // Puts the second line one and a quarter ascents below the first. An ascent of 900 at a
      // scale of 0.0373 gives 42 pixels, plus the margin of 12.
      const double top = std::nearbyint(metrics->Metrics().WinAscent * 1.25 * scale) + 12;
      // The positions must be computed again, since the advances have changed since the first line
      // was drawn.
      run.CalcPositions(rect, scale, TPointF{16, float(top)}, true, false, TWritingMode::wmHorizontalTB,
                        metrics->Metrics(), true, false, options.GlyphDrawMode);
      DrawGlyphRunOnBitmap(fPreview, run, nullptr, scale, options, colors);
    } catch (const std::exception&) {
    }
  }
  QPixmap picture = QPixmap::fromImage(fPreview);
  // The image has ratio times the label's pixels in each direction. Without this mark the label
  // would show it too large and cut it off.
  picture.setDevicePixelRatio(ratio);
  imPreview->setPixmap(picture);
  imPreview->update();
}

}  // namespace qm
