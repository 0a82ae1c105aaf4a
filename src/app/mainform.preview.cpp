/*
 * Builds a pane that shapes a sample text, or one glyph in the font's variation instances, and
 * shows the result as a picture with a line of output text. The controls lead to Changed(), which
 * marks the picture as outdated and asks for UpdatePreview(); that fills the active frame's glyph
 * run, applies features, lays it out and draws it into fPicture. Painting copies fPicture and
 * reshapes first if it is outdated or has the wrong size. The mouse handlers look up glyphs in the
 * same run, so they depend on the last layout. Two flags hold this together: fFilling silences
 * handlers while code fills the controls, and fInUpdatePreview stops one update from starting
 * another.
 */
#include "app/mainform.preview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

#include "app/ui.routines.h"
#include "designer/opentypedesignerfrm.h"
#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/globaldatamodulenon.h"
#include "document/glyphcontainer.h"
#include "fontdata/utils.colors.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "layout/featureset.featureparams.h"
#include "layout/featureset.h"
#include "layout/featureset.scripts.h"
#include "overview/fontwindow.h"
#include "shaping/shaping.glyphrun.h"
#include "shaping/shaping.glyphrun.paint.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// These are the positions of the entries in cbFeatures, so they must keep the order in which the
// constructor adds the items. The index is also stored in the settings, so a new order would
// change what a saved choice means.
constexpr int kCustom = 0, kDefault = 1, kKerning = 2, kNone = 3, kAllKnown = 4;
// The list entry that switches layout mode instead of a feature. It carries no Qt::UserRole data,
// which is how FeatureItemChanged tells it from a feature entry.
const QString kShaperItem = QStringLiteral("_shaper");
const QString kFailed = QStringLiteral("Shaping engine failed.");

}  // namespace

// Limits the feature list to a range that grows with the PPI, and snaps narrow widths. At 96 PPI
// the bounds are 120 and 500: 600 becomes 500, 80 becomes 120, and 59, being under half the
// minimum, becomes 0 and hides the list.
int LimitFeatureListWidth(int aWidth, int aPPI) {
  const int most = 500 * aPPI / 96;
  const int least = 120 * aPPI / 96;
  if (aWidth > most) return most;
  if (aWidth < least / 2) return 0;
  if (aWidth < least) return least;
  return aWidth;
}

// The drawing: the pane's picture, mouse and wheel.
class TPreviewPane::TPaintBox : public QWidget {
 public:
  explicit TPaintBox(TPreviewPane& aPane) : QWidget(&aPane), fPane(aPane) {
    setObjectName(QStringLiteral("pbPreview"));
    // Without mouse tracking, move events come only while a button is held, and the hover hint and
    // the hand cursor would not work.
    setMouseTracking(true);
    // The pane may shrink to its rows of controls.
    setMinimumHeight(1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    fPane.PaintBoxPaint(painter);
  }
  // The picture is made for one exact size, so a new size needs a new layout and not just a
  // repaint.
  void resizeEvent(QResizeEvent*) override { fPane.Changed(); }
  void mousePressEvent(QMouseEvent* aEvent) override {
    if (aEvent->button() == Qt::LeftButton) fPane.PaintBoxMouseDown(aEvent->position().toPoint());
  }
  void mouseMoveEvent(QMouseEvent* aEvent) override { fPane.PaintBoxMouseMove(aEvent->position().toPoint()); }
  void wheelEvent(QWheelEvent* aEvent) override {
    if (aEvent->modifiers() & Qt::ControlModifier) {
      // An ignored wheel event goes on to the parent widget, so Ctrl with the wheel stays
      // available to whatever surrounds the pane.
      aEvent->ignore();
      return;
    }
    fPane.PaintBoxWheel(aEvent->angleDelta().y());
    aEvent->accept();
  }

 private:
  // The pane that does the real work. It stays the same object even though the constructor gives
  // this widget another parent.
  TPreviewPane& fPane;
};

TPreviewTextBox::TPreviewTextBox(QWidget* aParent) : TPlainTextBox(aParent) {
  // Tab moves to the next control instead of entering a tab character in the sample text.
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setMinimumHeight(TwoLinesHeight());
}

void TPreviewTextBox::setEditText(const QString& aText) {
  // Setting an equal text would still emit textChanged and move the cursor, so it is skipped. That
  // keeps the typing timer from starting for nothing.
  if (aText == toPlainText()) return;
  setPlainText(aText);
  moveCursor(QTextCursor::End);
}

// Rebuilds the menu from fItems. The pane calls it just before the menu opens, so a list replaced
// through ReloadPreviewTexts needs no further step.
void TPreviewTextBox::FillMenu(QMenu& aMenu) {
  aMenu.clear();
  // Line breaks are replaced in the label alone, so a text of several lines takes one menu row.
  // The action captures its own copy of the text with the real line breaks, and that copy is what
  // goes into the box.
  for (const QString& text : fItems) {
    // A menu item shows a text's first line.
    QAction* item = aMenu.addAction(QString(text).replace(QLatin1Char('\n'), QChar(0x21B5)));
    connect(item, &QAction::triggered, this, [this, text] { setEditText(text); });
  }
  if (fItems.isEmpty()) aMenu.addAction(QStringLiteral("(no stored texts)"))->setEnabled(false);
}

// Adds up two text lines, the document margin above and below, and the frame on both sides. With a
// line spacing of 16, a margin of 4 and a frame of 1 this gives 32 + 8 + 2 = 42. The margin is a
// real number and is rounded up so that the second line is not cut.
int TPreviewTextBox::TwoLinesHeight() const {
  const int margins = 2 * frameWidth();
  return 2 * fontMetrics().lineSpacing() + int(std::ceil(2 * document()->documentMargin())) + margins;
}

// Keeps the inherited width but replaces the height, so that the layout gives the box two lines
// and leaves the rest to the drawing.
QSize TPreviewTextBox::sizeHint() const { return {TPlainTextBox::sizeHint().width(), TwoLinesHeight()}; }

QSize TPreviewTextBox::minimumSizeHint() const { return {TPlainTextBox::minimumSizeHint().width(), TwoLinesHeight()}; }

TPreviewPane::TPreviewPane(QWidget* aParent) : QWidget(aParent) {
  setObjectName(QStringLiteral("pnlPreview"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(1);
  auto* top = new QHBoxLayout;
  column->addLayout(top);
  // Makes a checkable button in the top row. Each one triggers a full update when toggled, because
  // UpdatePreview() reads the button states itself.
  auto toggle = [this, top](const char* aName, const QString& aText, const QString& aHint) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(aName));
    button->setText(aText);
    button->setToolTip(aHint);
    button->setCheckable(true);
    top->addWidget(button);
    connect(button, &QToolButton::toggled, this, [this] { Changed(); });
    return button;
  };
  btnPreviewInstances = toggle("btnPreviewInstances", QStringLiteral("I"), QStringLiteral("Show all instances of the selected glyph"));
  btnUnderline = toggle("btnUnderline", QStringLiteral("U"), QStringLiteral("Underline"));
  btnStrikeThrough = toggle("btnStrikeThrough", QStringLiteral("S"), QStringLiteral("Strikethrough"));
  auto combo = [this, top](const char* aName, const QString& aHint) {
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(aName));
    box->setToolTip(aHint);
    top->addWidget(box);
    return box;
  };
  cbOTLFScripts = combo("cbOTLFScripts", QStringLiteral("The active Script"));
  cbOTLFLanguages = combo("cbOTLFLanguages", QStringLiteral("The active Language"));
  cbFeatures = combo("cbFeatures", QStringLiteral("Define which OpenType layout features need to be active"));
  // The order must match kCustom to kAllKnown. The default index is set before the signal is
  // connected, so FeatureChoiceChanged does not run while the pane is still being built.
  cbFeatures->addItems({QStringLiteral("Custom"), QStringLiteral("Default"), QStringLiteral("Kerning"),
                        QStringLiteral("None"), QStringLiteral("All Known")});
  cbFeatures->setCurrentIndex(kDefault);
  seAlternates = new QSpinBox(this);
  seAlternates->setObjectName(QStringLiteral("seAlternates"));
  seAlternates->setToolTip(QStringLiteral("The alternate substitution index"));
  // Counted from 1 for the user; AlternateIndex() turns it into an index from 0.
  seAlternates->setRange(1, 999);
  top->addWidget(seAlternates);
  sePreviewSize = new QDoubleSpinBox(this);
  sePreviewSize->setObjectName(QStringLiteral("sePreviewSize"));
  sePreviewSize->setToolTip(QStringLiteral("The font size"));
  sePreviewSize->setRange(1, 2000);
  sePreviewSize->setDecimals(0);
  sePreviewSize->setValue(32);
  top->addWidget(sePreviewSize);
  top->addStretch(1);
  // The text on a row of its own, the pane's width; its button offers the stored texts.
  auto* textRow = new QHBoxLayout;
  textRow->setSpacing(1);
  column->addLayout(textRow);
  edPreviewText = new TPreviewTextBox(this);
  edPreviewText->setObjectName(QStringLiteral("edPreviewText"));
  edPreviewText->setToolTip(QStringLiteral("The preview text"));
  // Set before textChanged is connected, so the placeholder text does not start the typing timer.
  edPreviewText->setEditText(QStringLiteral("<enter preview text here>"));
  textRow->addWidget(edPreviewText, 1);
  btnPreviewTexts = new QToolButton(this);
  btnPreviewTexts->setObjectName(QStringLiteral("btnPreviewTexts"));
  btnPreviewTexts->setToolTip(QStringLiteral("The stored preview texts"));
  btnPreviewTexts->setArrowType(Qt::DownArrow);
  btnPreviewTexts->setPopupMode(QToolButton::InstantPopup);
  auto* texts = new QMenu(btnPreviewTexts);
  texts->setObjectName(QStringLiteral("pmPreviewTexts"));
  // Filled on opening, so the menu shows the texts held at that moment.
  connect(texts, &QMenu::aboutToShow, this, [this, texts] { edPreviewText->FillMenu(*texts); });
  btnPreviewTexts->setMenu(texts);
  textRow->addWidget(btnPreviewTexts, 0, Qt::AlignTop);

  SpTBXSplitter1 = new QSplitter(Qt::Horizontal, this);
  SpTBXSplitter1->setObjectName(QStringLiteral("SpTBXSplitter1"));
  column->addWidget(SpTBXSplitter1, 1);
  auto* drawing = new QWidget(SpTBXSplitter1);
  auto* drawingRow = new QHBoxLayout(drawing);
  drawingRow->setContentsMargins(0, 0, 0, 0);
  drawingRow->setSpacing(0);
  pbPreview = new TPaintBox(*this);
  // The box is created with the pane as its parent and then moved into the splitter's left side,
  // where it shares a row with the scroll bar.
  pbPreview->setParent(drawing);
  drawingRow->addWidget(pbPreview, 1);
  sbPreview = new QScrollBar(Qt::Vertical, drawing);
  sbPreview->setObjectName(QStringLiteral("sbPreview"));
  drawingRow->addWidget(sbPreview);
  clbFeatures = new QListWidget(SpTBXSplitter1);
  clbFeatures->setObjectName(QStringLiteral("clbFeatures"));
  clbFeatures->setMouseTracking(true);
  clbFeatures->setMinimumHeight(1);
  sbPreview->setMinimumHeight(1);
  clbFeatures->setViewMode(QListView::ListMode);
  clbFeatures->setFlow(QListView::TopToBottom);
  clbFeatures->setWrapping(true);
  // Extra width goes to the drawing, and the drawing cannot be collapsed by dragging. The feature
  // list can, which fits the width 0 that LimitFeatureListWidth may return.
  SpTBXSplitter1->setStretchFactor(0, 1);
  SpTBXSplitter1->setCollapsible(0, false);
  edPreviewOutput = new QLineEdit(this);
  edPreviewOutput->setObjectName(QStringLiteral("edPreviewOutput"));
  edPreviewOutput->setReadOnly(true);
  column->addWidget(edPreviewOutput);

  fTypingTimer = new QTimer(this);
  fTypingTimer->setSingleShot(true);
  fTypingTimer->setInterval(kTypingPause);
  connect(fTypingTimer, &QTimer::timeout, this, [this] { Changed(); });
  // Each edit restarts the single-shot timer, so shaping waits until typing has paused for
  // kTypingPause instead of running on every key.
  connect(edPreviewText, &QPlainTextEdit::textChanged, this, [this] { fTypingTimer->start(); });
  connect(cbFeatures, &QComboBox::currentIndexChanged, this, [this](int aIndex) { FeatureChoiceChanged(aIndex); });
  connect(clbFeatures, &QListWidget::itemChanged, this, [this](QListWidgetItem* aItem) { FeatureItemChanged(aItem); });
  // The hint belongs to the whole list widget, so it is exchanged when the mouse enters another
  // entry. Hiding the old one first keeps it from staying visible over the new entry.
  connect(clbFeatures, &QListWidget::itemEntered, this, [this](QListWidgetItem* aItem) {
    const QString hint = FeatureHint(aItem);
    if (clbFeatures->toolTip() != hint) {
      QToolTip::hideText();
      clbFeatures->setToolTip(hint);
    }
  });
  connect(cbOTLFScripts, &QComboBox::currentIndexChanged, this, [this] {
    if (fFilling) return;
    TFrameFont* frame = fActiveFrame ? fActiveFrame() : nullptr;
    // The languages depend on the script, so they are refilled before Changed() shapes with the
    // new pair. FillLanguages sets fFilling meanwhile, which keeps the language handler from
    // causing a second update.
    FillLanguages(frame ? &frame->FontManager()->FontContainer().FeatureSet() : nullptr);
    Changed();
    if (fRepaintGlyphWindows) fRepaintGlyphWindows();
  });
  connect(cbOTLFLanguages, &QComboBox::currentIndexChanged, this, [this] {
    if (fFilling) return;
    Changed();
    if (fRepaintGlyphWindows) fRepaintGlyphWindows();
  });
  connect(seAlternates, &QSpinBox::valueChanged, this, [this] { Changed(); });
  connect(sePreviewSize, &QDoubleSpinBox::valueChanged, this, [this] { Changed(); });
  connect(sbPreview, &QScrollBar::valueChanged, this, [this] { Changed(); });
  // The dragged width goes through SetFeatureListWidth, which snaps it and stores it. Its
  // setSizes() call does not emit splitterMoved, so this does not call itself again.
  connect(SpTBXSplitter1, &QSplitter::splitterMoved, this, [this] {
    const QList<int> sizes = SpTBXSplitter1->sizes();
    if (sizes.size() == 2) SetFeatureListWidth(sizes[1]);
  });

  pmPreview = new QMenu(this);
  pmPreview->setObjectName(QStringLiteral("pmPreview"));
  pmPreview->addAction(QStringLiteral("Add to Preview Text"), this, [this] { AddToPreviewTexts(); });
  pmPreview->addAction(QStringLiteral("Edit Preview Text..."), this, [this] {
    // Saving and reloading happen only if an editor is set and returns true; otherwise the stored
    // texts stay as they are.
    if (fEditPreviewTexts && fEditPreviewTexts()) {
      if (dmGlobalNon) dmGlobalNon->SaveSettings();
      ReloadPreviewTexts();
    }
  });
  pmPreview->addAction(QStringLiteral("Copy Input as Text"), this, [this] { CopyInputAsText(); });
  QMenu* direction = pmPreview->addMenu(QStringLiteral("Writing Direction"));
  QAction* horizontal = direction->addAction(QStringLiteral("Horizontal"));
  QAction* vertical = direction->addAction(QStringLiteral("Vertical"));
  horizontal->setCheckable(true);
  vertical->setCheckable(true);
  // The check marks are taken from the setting each time the menu opens. The actions below react
  // to triggered, which setChecked() does not emit, so refreshing the marks causes no update.
  connect(direction, &QMenu::aboutToShow, this, [horizontal, vertical] {
    horizontal->setChecked(!AppSettings().PreviewWritingDirectionVertical);
    vertical->setChecked(AppSettings().PreviewWritingDirectionVertical);
  });
  connect(horizontal, &QAction::triggered, this, [this] {
    AppSettings().PreviewWritingDirectionVertical = false;
    Changed();
  });
  connect(vertical, &QAction::triggered, this, [this] {
    AppSettings().PreviewWritingDirectionVertical = true;
    Changed();
  });
  pbPreview->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(pbPreview, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& aPos) { pmPreview->popup(pbPreview->mapToGlobal(aPos)); });
  // Matches the "Default" entry chosen above. That choice was made before its handler was
  // connected, so the tags have to be added here.
  fFeatureTags.AddDefaultFeatures();
}

TPreviewPane::~TPreviewPane() = default;

// The logical 96 PPI times the screen's scale factor, rounded: a ratio of 1.25 gives 120.
int TPreviewPane::PPI() const { return static_cast<int>(std::lround(96 * devicePixelRatioF())); }

// The common way to ask for a new picture. It stops the typing timer because the update covers the
// pending edit too. If the update cannot run now, as when the pane is hidden or an update is
// already running, fDirty stays set and the next paint makes up for it.
void TPreviewPane::Changed() {
  fTypingTimer->stop();
  fDirty = true;
  RequestPreviewUpdate({TModelChange::mcAny});
}

void TPreviewPane::RequestPreviewUpdate(TModelChanges aChanges) {
  const TModelChanges shaping{TModelChange::mcAny, TModelChange::mcFontProperties, TModelChange::mcGlyph,
                              TModelChange::mcCoordinates, TModelChange::mcMaster};
  // A text preview reacts only to changes in this set. While all instances are shown, every kind
  // of change passes.
  if (!btnPreviewInstances->isChecked() && !aChanges.Intersects(shaping)) return;
  // Shaping and filling controls can lead back here. A nested update would renew the run while the
  // outer one still holds a reference to it.
  if (fInUpdatePreview) return;
  fInUpdatePreview = true;
  try {
    UpdatePreview();
  } catch (...) {
    // The flag must be cleared before the exception travels on, or every later request would
    // return early.
    fInUpdatePreview = false;
    throw;
  }
  fInUpdatePreview = false;
}

// Refreshes the controls rather than the picture: it enables them for an active frame and refills
// scripts, languages and features from its font. Changes other than mcAny and mcFontProperties
// leave the lists alone.
void TPreviewPane::UpdatePreviewPanel(TModelChanges aChanges) {
  if (!aChanges.Intersects({TModelChange::mcAny, TModelChange::mcFontProperties})) return;
  TFrameFont* frame = fActiveFrame ? fActiveFrame() : nullptr;
  for (QWidget* control : std::initializer_list<QWidget*>{btnPreviewInstances, btnUnderline, btnStrikeThrough,
                                                          cbFeatures, seAlternates, sePreviewSize, edPreviewText,
                                                          clbFeatures})
    control->setEnabled(frame != nullptr);
  if (frame) {
    FillScripts(&frame->FontManager()->FontContainer().FeatureSet());
  } else {
    // Clearing the combo boxes emits index changes, and the flag keeps their handlers from shaping
    // or refilling halfway through.
    fFilling = true;
    cbOTLFScripts->clear();
    cbOTLFLanguages->clear();
    cbOTLFScripts->setEnabled(false);
    cbOTLFLanguages->setEnabled(false);
    clbFeatures->clear();
    fFilling = false;
    pbPreview->update();
  }
}

void TPreviewPane::DrawEmpty() {
  const qreal ratio = pbPreview->devicePixelRatioF();
  // The picture has the size in device pixels that PaintBoxPaint checks for. With another size,
  // each paint would count it as outdated and build it again.
  fPicture = QImage((QSizeF(pbPreview->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  fPicture.setDevicePixelRatio(ratio);
  fPicture.fill(palette().color(QPalette::Window));
  edPreviewOutput->clear();
  fLastRunWidth = 0;
}

// Runs the whole way from controls to picture; the order of its stages matters. It is called with
// fInUpdatePreview set. Errors while filling, shaping or drawing the run end in a plain background
// and a message, not in an exception for the caller.
void TPreviewPane::UpdatePreview() {
  // Returns before fDirty is cleared, so a change made while the pane is hidden or has no area is
  // still pending at the next paint.
  if (QCoreApplication::closingDown() || !isVisible() || pbPreview->width() <= 0 || pbPreview->height() <= 0) return;
  // Cleared at the start, so a change that arrives during shaping sets it again and is picked up
  // by the next paint.
  fDirty = false;
  TFrameFont* frame = fActiveFrame ? fActiveFrame() : nullptr;
  if (!frame || !frame->FontManager()) {
    DrawEmpty();
    pbPreview->update();
    return;
  }
  TTrueTypeFontManager& manager = *frame->FontManager();
  TFontContainer& font = manager.FontContainer();
  ++fShapeCount;
  frame->RenewGlyphRun();
  TGlyphRun& run = *frame->GlyphRun();
  // The run just renewed may still be freed later: its layers stay one round longer.
  fOldInstanceLayers = std::move(fInstanceLayers);
  // A moved-from vector is only guaranteed to be valid, so it is emptied explicitly. Layers made
  // in one round move to fOldInstanceLayers in the next and are freed in the one after.
  fInstanceLayers.clear();
  run.SetUnderline(btnUnderline->isChecked());
  run.SetStrikeThrough(btnStrikeThrough->isChecked());
  QString output;
  const int alternate = AlternateIndex();
  const bool layoutMode = AppSettings().OpenTypeDesignerLayoutMode;
  const double size = sePreviewSize->value();
  const int ppi = PPI();
  const qreal ratio = pbPreview->devicePixelRatioF();
  // Layout and drawing work in device pixels: a box of 400 by 200 at a ratio of 1.5 gives a bitmap
  // of 600 by 300.
  const QSize pixels = (QSizeF(pbPreview->size()) * ratio).toSize();
  QImage bitmap(pixels, QImage::Format_ARGB32_Premultiplied);

  // Colours.
  const auto mode = static_cast<TGlyphDrawMode>(AppSettings().GlyphDrawMode.fValue);
  TAlphaColor background = 0, foreground = 0;
  if ((mode == TGlyphDrawMode::gdmColorCOLR || mode == TGlyphDrawMode::gdmColorIfAvailable ||
       mode == TGlyphDrawMode::gdmColorSVG) &&
      !font.Palettes().IsEmpty()) {
    // The stored index may lie outside the font's palettes, so it is held between 0 and the last
    // one. The list is not empty here, which std::clamp needs for a valid range.
    const int index = std::clamp(font.ColorPaletteIndex(), 0, font.Palettes().Count() - 1);
    background = font.Palettes().Items(index)->BackgroundColor();
    foreground = font.Palettes().Items(index)->ForegroundColor();
  } else if (AppSettings().ForceLightGlyphBackground ||
             mode == TGlyphDrawMode::gdmColorCOLR || mode == TGlyphDrawMode::gdmColorIfAvailable ||
             mode == TGlyphDrawMode::gdmColorSVG) {
    // Opaque white with black glyphs: used for the colour modes when the font has no palettes, and
    // for other modes when a light background is forced.
    background = 0xFFFFFFFFu;
    foreground = 0xFF000000u;
  } else {
    background = Opaque(palette().color(QPalette::Base).rgb());
    foreground = Opaque(palette().color(QPalette::Text).rgb());
  }
  if (AppSettings().ForceLightGlyphBackground && font.Palettes().IsEmpty()) {
    background = 0xFFFFFFFFu;
    foreground = 0xFF000000u;
  }

  const TPreviewMargins margins = PreviewMargins(size, ppi);
  const TRect rect{margins.X, 0, pixels.width() - margins.X, pixels.height() - margins.Y};
  TOutlineDrawOptions options;
  manager.InitOutlineDrawOptions(options, ppi, false);
  options.LineColor = foreground;
  if (AppSettings().GlyphFillApplyAll) {
    // The foreground keeps its colour and gets the set opacity: black with an alpha of 64 becomes
    // 0x40000000. The cast comes before the shift because a value such as 200 << 24 does not fit
    // in a 32-bit int.
    const int alpha = std::clamp(AppSettings().GlyphFillAlpha, 0, 255);
    options.FillColor = (foreground & 0xFFFFFFu) | (static_cast<TAlphaColor>(alpha) << 24);
  } else {
    // Without the shared fill setting, glyphs are drawn solid in the foreground colour and without
    // an outline.
    options.FillColor = foreground;
    options.FillOutline = true;
    options.DrawLine = false;
  }
  options.FillBackground = true;
  options.BackgroundColor = background;
  // Guards the division below against a font whose units per em are zero.
  const int upm = std::max(1, font.GlobalMetrics().fUnitsPerEm);
  // Device pixels per font unit; it reduces to size * ppi / (72 * upm). At 32 points, 96 PPI and
  // 1000 units per em this is about 0.0427, so a full em is about 42.7 pixels high.
  const double scale = size * 96 / (upm * 72.0) * ppi / 96;
  const TScriptLanguageInfo info = GetScriptLanguageInfo(font.FeatureSet());
  TBaseLayer* baseLayer = font.LayerInstance().Layer();

  try {
    if (btnPreviewInstances->isChecked()) {
      // PaintBoxMouseMove reads this mark from the run to decide whether the hint also names the
      // layer.
      run.SetAllInstances(true);
      // With no single selected glyph the best selected one is used. If there is neither, the run
      // stays empty.
      if (TGlyphContainer* glyph = frame->SingleSelectedGlyph() ? frame->SingleSelectedGlyph() : frame->BestSelectedGlyph()) {
        TVarInstances& instances = font.VarInstances();
        for (int i = 0; i < instances.Count(); ++i) {
          TVarTuple tuple;
          font.VariationAxes().SetTuple(tuple, instances.Items(i)->Coordinates);
          TFontMaster* master = nullptr;
          TBaseLayer* layer = nullptr;
          // An instance that sits exactly on a master uses that master's own layer. For the others
          // an interpolated layer is made, and the pane owns it because the run gets a plain
          // pointer.
          if (font.FontMasters().FindByTuple(tuple, master)) {
            layer = master;
          } else {
            fInstanceLayers.push_back(std::make_unique<TLayerInterpolated>(tuple));
            layer = fInstanceLayers.back().get();
          }
          run.AddGlyph(glyph, nullptr, glyph->PreferredCodePoint(), true, layer);
        }
      }
    } else {
      run.AddText(edPreviewText->currentText(), frame->BestSelectedGlyph(), baseLayer);
    }
    run.Prepare(2000);
    TOpenTypeFeatureTagRecList tags;
    // Shaping works on a copy, so fFeatureTags stays what the user chose whatever the calls do
    // with the list.
    tags.Assign(fFeatureTags);
    for (int s = 0; s < run.Count(); ++s) {
      // With a valid script and language from the combo boxes they apply to every segment;
      // otherwise, as with "Auto", the feature set is applied without them.
      if (info.IsValid())
        font.FeatureSet().ApplyToRunSL(info.Script, info.Language, run.Items(s), tags, alternate, layoutMode);
      else
        font.FeatureSet().ApplyToRun(run.Items(s), tags, alternate, layoutMode);
    }
    // The listener sees the run after the features were applied and before positions are
    // calculated.
    if (fOnShaped) fOnShaped(run);
    // Has to come before the layer is dereferenced below. The catch block at the end turns it into
    // the failure message.
    if (!baseLayer) throw std::runtime_error("no layer");
    std::unique_ptr<TMetricsInstance> metrics = font.FontMasters().MetricsNeeded(*baseLayer);
    run.CalcPositions(rect, scale, TPointF{float(margins.X), float(margins.Y)}, false, true,
                      AppSettings().PreviewWritingDirectionVertical ? TWritingMode::wmVerticalRL
                                                                     : TWritingMode::wmHorizontalTB,
                      metrics->Metrics(), true, false, options.GlyphDrawMode);
    int lineHeight = static_cast<int>(std::nearbyint(font.GetSafeLineHeight(metrics->Metrics()) * scale));
    // At very small sizes the line height can round to 0. That case is sorted out before the
    // division, and the height is then raised to 1 for use as the scroll step.
    const int visible = lineHeight < 1 ? 1 : std::max(1, (pixels.height() - 2 * margins.Y) / lineHeight);
    if (lineHeight < 1) lineHeight = 1;
    // Setting the range may change the value and emit valueChanged. That would call Changed() and
    // leave fDirty set, so the next paint would shape everything again.
    const QSignalBlocker block(sbPreview);
    if (run.LineCount() > visible) {
      // The maximum is the height of the lines that do not fit, plus one page less a pixel. With
      // 10 lines of 50 pixels, 4 of them visible, and a height of 220, it is 6 * 50 + 219 = 519.
      SetScrollBarParams(sbPreview, 0, (run.LineCount() - visible) * lineHeight + pixels.height() - 1, pixels.height(),
                         lineHeight, pixels.height());
      // The value is read after the new range is set, since a shorter text can have pulled it
      // back.
      run.Scroll(0, -sbPreview->value());
    } else {
      SetScrollBarParams(sbPreview, 0, 1, 1, 1, 1);
    }
    TGlyphRunColors colors;
    colors.GlyphColor = foreground;
    colors.SelectedColor = foreground;
    colors.BaseColor = foreground;
    colors.MarkColor = foreground;
    DrawGlyphRunOnBitmap(bitmap, run, nullptr, scale, options, colors);
    output = GlyphRunOutputText(run);
    // The extent of the laid-out glyphs along the line.
    double left = 0, right = 0;
    // The first glyph sets both edges. Starting from 0 would be wrong for a run that begins
    // elsewhere: glyphs from 40 to 60 and 60 to 95 are 55 wide, not 95.
    bool any = false;
    for (int s = 0; s < run.Count(); ++s)
      for (int i = 0; i < run.Items(s)->Count(); ++i) {
        const TGlyphPositioning* p = run.Items(s)->Items(i);
        left = any ? std::min(left, p->fLeft) : p->fLeft;
        right = any ? std::max(right, p->fRight) : p->fRight;
        any = true;
      }
    fLastRunWidth = any ? right - left : 0;
  } catch (...) {
    // The mouse handlers read this same run, so a half-shaped one is emptied rather than left for
    // them.
    run.ClearAndInit(false);
    output = kFailed;
    fLastRunWidth = 0;
    // A new QImage starts with undefined pixels, and the error may have come before anything was
    // drawn.
    bitmap.fill(QColor::fromRgba(background));
  }
  // Set only after drawing, which was done in device pixels; a QPainter on an image that already
  // has the ratio would scale its coordinates again.
  bitmap.setDevicePixelRatio(ratio);
  fPicture = bitmap;
  edPreviewOutput->setText(output);
  pbPreview->update();
}

// Shows the stored picture and rebuilds it first when needed. That rebuild queues one more paint
// through update(), which then finds a current picture of the right size and just draws it.
void TPreviewPane::PaintBoxPaint(QPainter& aPainter) {
  const QSize pixels = (QSizeF(pbPreview->size()) * pbPreview->devicePixelRatioF()).toSize();
  if ((fDirty || fPicture.size() != pixels) && !fInUpdatePreview) {
    fInUpdatePreview = true;
    UpdatePreview();
    fInUpdatePreview = false;
  }
  if (!fPicture.isNull()) aPainter.drawImage(0, 0, fPicture);
}

void TPreviewPane::PaintBoxMouseDown(const QPoint& aPos) {
  TFrameFont* frame = fActiveFrame ? fActiveFrame() : nullptr;
  if (!frame || !frame->GlyphRun()) return;
  const qreal ratio = pbPreview->devicePixelRatioF();
  // The run is laid out in device pixels and the mouse reports logical ones: x = 100 at a ratio of
  // 1.5 is looked up at 150.
  TGlyphPositioning* hit = frame->GlyphRun()->GlyphAtPos(aPos.x() * ratio, aPos.y() * ratio, false);
  if (!hit || !hit->Glyph() || !hit->ScriptSegment()) return;
  TGlyphContainer* glyph = AsGlyphContainer(hit->Glyph());
  // The layer comes from the hit segment, because with all instances shown each glyph has its own.
  // It may be an interpolated layer owned by the pane, which lives only until the second update
  // after the one that made it.
  TBaseLayer* layer = hit->ScriptSegment()->LayerInstance().Layer();
  // A handler set from outside takes the place of the frame's own selection.
  if (fSelectGlyphLayer)
    fSelectGlyphLayer(glyph, layer);
  else
    frame->SelectGlyphLayer(glyph, layer);
}

void TPreviewPane::PaintBoxMouseMove(const QPoint& aPos) {
  TFrameFont* frame = fActiveFrame ? fActiveFrame() : nullptr;
  QString hint;
  bool overGlyph = false;
  if (frame && frame->GlyphRun()) {
    const qreal ratio = pbPreview->devicePixelRatioF();
    if (TGlyphPositioning* hit = frame->GlyphRun()->GlyphAtPos(aPos.x() * ratio, aPos.y() * ratio, false)) {
      overGlyph = true;
      hint = hit->GlyphName();
      if (frame->GlyphRun()->AllInstances() && hit->ScriptSegment())
        hint += QLatin1Char(' ') + frame->FontManager()->FontContainer().GetLayerName(hit->ScriptSegment()->LayerInstance().Layer());
    }
  }
  pbPreview->setCursor(overGlyph ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // The tip is replaced only when the text differs, so moving within one glyph does not make it
  // flicker.
  if (pbPreview->toolTip() != hint) {
    QToolTip::hideText();
    pbPreview->setToolTip(hint);
  }
}

void TPreviewPane::PaintBoxWheel(int aDelta) {
  // One wheel event moves a third of a page, 73 pixels for a page of 220, whatever the size of the
  // delta; only its sign counts. The new value then triggers a fresh layout through valueChanged.
  const int step = sbPreview->pageStep() / 3;
  const int position = sbPreview->value() + (aDelta < 0 ? step : -step);
  sbPreview->setValue(ScrollBarClampPosition(sbPreview, position));
}

TScriptLanguageInfo TPreviewPane::GetScriptLanguageInfo(TOpenTypeFeatureSet& aFeatureSet) const {
  return ScriptLanguageFromCombos(cbOTLFScripts, cbOTLFLanguages, aFeatureSet);
}

int TPreviewPane::AlternateIndex() const { return seAlternates->value() - 1; }

// Refills all three lists, in order, since the languages are read for the script chosen here. The
// earlier choice is kept by its display name and falls back to "Auto" when the new font lacks that
// script.
void TPreviewPane::FillScripts(TOpenTypeFeatureSet* aFeatureSet) {
  const QString selected = cbOTLFScripts->currentText();
  fFilling = true;
  cbOTLFScripts->clear();
  cbOTLFScripts->addItem(QStringLiteral("Auto"));
  if (aFeatureSet)
    for (int i = 0; i < aFeatureSet->Scripts().Count(); ++i)
      cbOTLFScripts->addItem(aFeatureSet->Scripts().Items(i)->DisplayName());
  const int index = cbOTLFScripts->findText(selected);
  cbOTLFScripts->setCurrentIndex(index >= 0 ? index : 0);
  cbOTLFScripts->setEnabled(cbOTLFScripts->count() > 0);
  fFilling = false;
  FillLanguages(aFeatureSet);
  FillFeatureList(aFeatureSet);
}

void TPreviewPane::FillLanguages(TOpenTypeFeatureSet* aFeatureSet) {
  // The old flag is restored at the end instead of cleared, so a caller that is itself filling
  // controls stays protected.
  const bool was = fFilling;
  fFilling = true;
  // Index 0 is "Auto", which has no languages of its own; -1 means nothing is chosen.
  if (cbOTLFScripts->currentIndex() <= 0 || !aFeatureSet) {
    cbOTLFLanguages->clear();
    cbOTLFLanguages->addItem(QStringLiteral("Auto"));
    cbOTLFLanguages->setCurrentIndex(0);
  } else {
    const QString selected = cbOTLFLanguages->currentText();
    cbOTLFLanguages->clear();
    if (TOpenTypeFeatureScript* script = aFeatureSet->Scripts().FindByDisplayName(cbOTLFScripts->currentText())) {
      // The default language comes first, so it is what index 0 selects when the earlier language
      // does not exist in this script. A script without any languages leaves the box empty and
      // disabled.
      if (script->DefaultLanguage()) cbOTLFLanguages->addItem(script->DefaultLanguage()->DisplayName());
      for (int i = 0; i < script->Languages().Count(); ++i)
        cbOTLFLanguages->addItem(script->Languages().Items(i)->DisplayName());
    }
    const int index = cbOTLFLanguages->findText(selected);
    cbOTLFLanguages->setCurrentIndex(index >= 0 ? index : 0);
  }
  cbOTLFLanguages->setEnabled(cbOTLFLanguages->count() > 0);
  fFilling = was;
}

// Lists the font's features and ticks those in fFeatureTags. Setting a check state emits
// itemChanged; without fFilling the first tick would switch the choice to "Custom" and rebuild the
// tags from a half-filled list.
void TPreviewPane::FillFeatureList(TOpenTypeFeatureSet* aFeatureSet) {
  const bool was = fFilling;
  fFilling = true;
  clbFeatures->setUpdatesEnabled(false);
  clbFeatures->clear();
  auto* shaper = new QListWidgetItem(kShaperItem, clbFeatures);
  shaper->setFlags(shaper->flags() | Qt::ItemIsUserCheckable);
  shaper->setCheckState(AppSettings().OpenTypeDesignerLayoutMode ? Qt::Checked : Qt::Unchecked);
  if (aFeatureSet) {
    QStringList listed;
    std::vector<std::pair<QString, TOpenTypeFeatureTagRec>> items;
    for (int i = 0; i < aFeatureSet->Features().Count(); ++i) {
      const TOpenTypeFeatureTagRec tag = aFeatureSet->Features().Items(i)->Tag();
      const QString text = tag.ToWideString();
      // A font can hold several features with the same tag, and each tag gets one entry: kern,
      // liga, kern lists kern and liga.
      if (listed.contains(text)) continue;
      listed << text;
      items.emplace_back(text, tag);
    }
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [text, tag] : items) {
      auto* item = new QListWidgetItem(text, clbFeatures);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      // The tag is stored as a number, and FeatureItemChanged builds the tag record from it again.
      item->setData(Qt::UserRole, QVariant::fromValue(static_cast<quint32>(tag.Signature)));
      item->setCheckState(fFeatureTags.IndexOf(tag) >= 0 ? Qt::Checked : Qt::Unchecked);
    }
  }
  clbFeatures->setUpdatesEnabled(true);
  fFilling = was;
}

// Replaces the tags with the chosen preset, then refills the list so that its ticks agree.
// "Custom" keeps the tags it finds, so the user starts from the last preset.
void TPreviewPane::FeatureChoiceChanged(int aIndex) {
  if (fFilling) return;
  // Layout mode goes with the "Default" preset. It has to be set before the list is refilled,
  // because the shaper entry takes its tick from it.
  AppSettings().OpenTypeDesignerLayoutMode = aIndex == kDefault;
  switch (aIndex) {
    case kDefault:
      fFeatureTags.Clear();
      fFeatureTags.AddDefaultFeatures();
      break;
    case kKerning:
      fFeatureTags.Clear();
      fFeatureTags.AddKernFeature();
      break;
    case kNone:
      fFeatureTags.Clear();
      break;
    case kAllKnown:
      fFeatureTags.Clear();
      fFeatureTags.AddAllKnownFeatures();
      break;
    default:
      break;
  }
  TFrameFont* frame = fActiveFrame ? fActiveFrame() : nullptr;
  FillFeatureList(frame ? &frame->FontManager()->FontContainer().FeatureSet() : nullptr);
  Changed();
  if (fRepaintGlyphWindows) fRepaintGlyphWindows();
}

// Any tick makes the choice "Custom" and rebuilds the tags from the whole list, so afterwards they
// hold only tags listed for the current font.
void TPreviewPane::FeatureItemChanged(QListWidgetItem*) {
  if (fFilling) return;
  // Keeps the index change below from running FeatureChoiceChanged, which would turn layout mode
  // off and refill the list being read.
  fFilling = true;
  cbFeatures->setCurrentIndex(kCustom);
  fFeatureTags.Clear();
  for (int i = 0; i < clbFeatures->count(); ++i) {
    QListWidgetItem* item = clbFeatures->item(i);
    if (item->text() == kShaperItem && !item->data(Qt::UserRole).isValid()) {
      AppSettings().OpenTypeDesignerLayoutMode = item->checkState() == Qt::Checked;
      continue;
    }
    if (item->checkState() == Qt::Checked)
      fFeatureTags.AddFeature(TOpenTypeFeatureTagRec{item->data(Qt::UserRole).toUInt()});
  }
  fFilling = false;
  Changed();
  if (fRepaintGlyphWindows) fRepaintGlyphWindows();
}

QString TPreviewPane::FeatureHint(QListWidgetItem* aItem) const {
  if (!aItem) return {};
  QString hint = aItem->text();
  TFrameFont* frame = fActiveFrame ? fActiveFrame() : nullptr;
  if (!frame || hint.size() != 4) return hint;
  bool ok = false;
  // Only tags made of two characters and a number go on: "ss01" gives 1, while "ga" from "liga" is
  // no number and returns the plain tag.
  const int n = hint.mid(2).toInt(&ok);
  if (!ok || n < 1) return hint;
  TFeatureParams& params = frame->FontManager()->FontContainer().FeatureSet().FeatureParams();
  TNameInfoList names;
  // Character variants are looked up from 0 and stylistic sets from 1: "cv12" asks for index 11,
  // but "ss12" asks for set 12.
  if (hint.startsWith(QLatin1String("cv")) && params.OTLFFeatureParamCharacterVariants().IncludesCharacterVariant(n - 1))
    names = params.OTLFFeatureParamCharacterVariants().Items(n - 1).Names;
  else if (hint.startsWith(QLatin1String("ss")) && params.OTLFFeatureParamStylisticSets().IncludesStylisticSet(n))
    params.OTLFFeatureParamStylisticSets().GetNamesByStylisticSet(n, names);
  if (names.Count() > 0) hint += QStringLiteral(" -> ") + names.Get(0)->NameString;
  return hint;
}

void TPreviewPane::SetFeatureListWidth(int aWidth) {
  const int ppi = PPI();
  const int width = LimitFeatureListWidth(aWidth, ppi);
  const int total = SpTBXSplitter1->width();
  // The drawing gets what is left. Before the splitter has its real width the difference can be
  // negative, so it stops at 0.
  SpTBXSplitter1->setSizes({std::max(0, total - width), width});
  AppSettings().PreviewTWFeaturesWidth = width;
}

void TPreviewPane::SetPreviewText(const QString& aText, bool aAppend) {
  edPreviewText->setEditText(aAppend ? edPreviewText->currentText() + aText : aText);
  // Changing the text has started the typing timer; this stops it and shapes at once.
  Changed();
}

void TPreviewPane::ReloadPreviewTexts() {
  edPreviewText->SetItems(dmGlobalNon ? dmGlobalNon->PreviewText : QStringList());
}

void TPreviewPane::AddToPreviewTexts() {
  if (!dmGlobalNon) return;
  // The text joins the list in memory before saving. If saving fails, that is only logged, and the
  // text is still offered in the menu.
  dmGlobalNon->PreviewText << edPreviewText->currentText();
  try {
    dmGlobalNon->SaveSettings();
  } catch (const std::exception& e) {
    qInfo("SavePreviewText raised an exception: %s", e.what());
  }
  ReloadPreviewTexts();
}

void TPreviewPane::CopyInputAsText() {
  TFrameFont* frame = fActiveFrame ? fActiveFrame() : nullptr;
  if (!frame) return;
  TFontContainer& font = frame->FontManager()->FontContainer();
  // Uses a run of its own that only receives the text. The frame's run has already had features
  // applied and may hold substituted glyphs.
  TGlyphRun run(&font);
  run.AddText(edPreviewText->currentText(), frame->BestSelectedGlyph(), font.LayerInstance().Layer());
  frame->FontManager()->UI().CopyTextToClipboard(run.ToText());
}

void TPreviewPane::LoadPreviewSettings() {
  TAppSettings& settings = AppSettings();
  const QSignalBlocker blockSize(sePreviewSize);
  sePreviewSize->setValue(std::clamp(settings.PreviewSampleFontSize, 1, 2000));
  // Keeps FeatureChoiceChanged from running, which would overwrite the layout mode setting and
  // start an update. The tags are therefore set by the switch below.
  fFilling = true;
  // A stored index outside the list is moved to the nearest valid entry.
  const int features = std::clamp(settings.PreviewFeatures, 0, cbFeatures->count() - 1);
  cbFeatures->setCurrentIndex(features);
  fFilling = false;
  fFeatureTags.Clear();
  switch (features) {
    case kCustom: fFeatureTags.LoadFromString(settings.PreviewFeatureTags); break;
    case kDefault: fFeatureTags.AddDefaultFeatures(); break;
    case kKerning: fFeatureTags.AddKernFeature(); break;
    case kAllKnown: fFeatureTags.AddAllKnownFeatures(); break;
    // "None" ends here, with the tags just cleared.
    default: break;
  }
  ReloadPreviewTexts();
  {
    // With its signals blocked, the loaded text does not start the typing timer; fDirty at the end
    // makes the next paint use the loaded values.
    const QSignalBlocker block(edPreviewText);
    edPreviewText->setEditText(settings.PreviewSampleText);
  }
  if (dmGlobalNon) {
    try {
      dmGlobalNon->SaveSettings();
    } catch (const std::exception& e) {
      qInfo("SavePreviewText raised an exception: %s", e.what());
    }
  }
  const int width = LimitFeatureListWidth(settings.PreviewTWFeaturesWidth, PPI());
  SpTBXSplitter1->setSizes({std::max(0, SpTBXSplitter1->width() - width), width});
  fDirty = true;
}

void TPreviewPane::SavePreviewSettings() {
  TAppSettings& settings = AppSettings();
  settings.PreviewSampleFontSize = static_cast<int32_t>(std::nearbyint(sePreviewSize->value()));
  settings.PreviewFeatures = cbFeatures->currentIndex();
  // The tags are written only for "Custom", since the presets are rebuilt from their index. Tags
  // saved earlier stay in the settings while a preset is active.
  if (cbFeatures->currentIndex() == kCustom) settings.PreviewFeatureTags = fFeatureTags.SaveToString();
  settings.PreviewSampleText = edPreviewText->currentText();
}

}  // namespace qm
