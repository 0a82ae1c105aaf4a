// The designer's live preview: the working copy shapes the preview text with
// the chosen script, language, features, alternate and layout mode; the run
// is drawn into a picture that the paint event only copies.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "designer/activedata.h"
#include "designer/designerproofingfrm.h"
#include "designer/designersearchfrm.h"
#include "designer/featuresframe.h"
#include "designer/featuretree.h"
#include "designer/opentypedesignerfrm.h"
#include "document/fontcontainer.h"
#include "document/globaldatamodulenon.h"
#include "fontdata/utils.colors.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/utils.controls.h"
#include "foundation/utils.uiservice.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "shaping/shaping.debug.h"
#include "shaping/shaping.glyphrun.h"
#include "shaping/shaping.glyphrun.paint.h"
#include "uicommon/mainwindow.calls.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// FeatureItemChanged tells this row from the feature rows by its text and by the missing
// kFeatureRole data, so both must stay unique to it.
const QString kShaperItem = QStringLiteral("_shaper");
// Holds the tag's signature as quint32; FeatureItemChanged turns it back into a tag with toUInt().
constexpr int kTagRole = Qt::UserRole;
// Holds a pointer to the row's feature. Only its presence is tested, to separate feature rows from
// the shaper row; the pointer is not followed when the rows are read back.
constexpr int kFeatureRole = Qt::UserRole + 1;

}  // namespace

// The paint box: draws the picture of the last run and passes the mouse on.
class TDesignerPreviewBox : public QWidget {
 public:
  TDesignerPreviewBox(TOpenTypeDesignerForm& aForm, QWidget* aParent) : QWidget(aParent), fForm(aForm) {
    setObjectName(QStringLiteral("pbPreview"));
    // Without tracking, Qt reports moves only while a button is held, and the glyph hints and the
    // hand cursor would not follow a plain hover.
    setMouseTracking(true);
    setMinimumSize(1, 1);
    setFocusPolicy(Qt::ClickFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    fForm.PaintPreview(painter);
  }
  // The picture has the size of the box and the line breaks depend on its width, so a new size
  // needs a new layout and not just a repaint.
  void resizeEvent(QResizeEvent*) override { fForm.UpdatePreview(true, true); }
  void mousePressEvent(QMouseEvent* aEvent) override {
    // Positions are passed in logical pixels; the form multiplies them by the screen's density
    // before it looks for a glyph.
    fForm.PreviewMouseDown(aEvent->button(), aEvent->position().toPoint());
  }
  void mouseMoveEvent(QMouseEvent* aEvent) override { fForm.PreviewMouseMove(aEvent->position().toPoint()); }
  void wheelEvent(QWheelEvent* aEvent) override {
    // Ctrl with the wheel is left to others (zoom).
    if (aEvent->modifiers() & Qt::ControlModifier) {
      // An ignored wheel event travels on to the parent widget, an accepted one ends here.
      aEvent->ignore();
      return;
    }
    fForm.PreviewWheel(aEvent->angleDelta().y());
    aEvent->accept();
  }

 private:
  TOpenTypeDesignerForm& fForm;
};

// Adds an "s" unless the count is exactly 1: 1 and "rule" give "1 rule", 0 and "rule" give "0
// rules". Word and ending are filled in by one arg call, so a percent sign with a digit inside the
// word is not taken for a placeholder.
QString CountText(int aCount, const QString& aWord) {
  return QStringLiteral("%1 %2%3").arg(aCount).arg(aWord, aCount == 1 ? QString() : QStringLiteral("s"));
}

// A stored zoom of 0 means none was stored; then the em is scaled to half the height of the edit
// area. A height of 700 with 2048 units gives 350 / 2048 = 0.1709, rounded to 0.17. A unit count
// of 0 is treated as 1 to avoid the division by zero.
double InitialZoomFactor(double aStored, int aEditAreaHeight, int aUnitsPerEm) {
  const double zoom = aStored != 0 ? aStored : aEditAreaHeight / 2.0 / std::max(1, aUnitsPerEm);
  return std::nearbyint(zoom * 100) / 100;
}

// Turns the two boxes back into objects by looking up the displayed names in the set, not by the
// pointers stored in the rows. An empty result makes ShapeRun leave the choice of script and
// language to the feature set.
TScriptLanguageInfo ScriptLanguageFromCombos(const QComboBox* aScripts, const QComboBox* aLanguages,
                                             TOpenTypeFeatureSet& aSet) {
  TScriptLanguageInfo info;
  // Row 0 is "Auto" and -1 means no selection; both count as no choice.
  if (aScripts->currentIndex() <= 0) return info;
  info.Script = aSet.Scripts().FindByDisplayName(aScripts->currentText());
  if (!info.Script || aLanguages->currentIndex() < 0) return info;
  const QString language = aLanguages->currentText();
  // The default language is kept outside Languages(), so it has to be compared by itself before
  // the list is searched.
  if (info.Script->DefaultLanguage() && info.Script->DefaultLanguage()->DisplayName() == language)
    info.Language = info.Script->DefaultLanguage();
  else
    info.Language = info.Script->Languages().FindByDisplayName(language);
  return info;
}

// ---- building

QWidget* TOpenTypeDesignerForm::BuildPreviewPanel() {
  fGlyphRunComplete = std::make_unique<TGlyphRun>(fFontContainer);
  fGlyphRunBreakpoint = std::make_unique<TGlyphRun>(fFontContainer);
  auto* rows = new QVBoxLayout(pnlPreview);
  rows->setContentsMargins(4, 4, 4, 4);
  rows->setSpacing(4);

  pnlPreviewHeader = new QWidget(pnlPreview);
  pnlPreviewHeader->setObjectName(QStringLiteral("pnlPreviewHeader"));
  auto* header = new QHBoxLayout(pnlPreviewHeader);
  header->setContentsMargins(0, 0, 0, 0);
  // Takes the member pointer by reference, so the call itself sets the form's field.
  const auto combo = [this, header](QComboBox*& aBox, const char* aName, const char* aHint) {
    aBox = new QComboBox(pnlPreviewHeader);
    aBox->setObjectName(QString::fromLatin1(aName));
    aBox->setToolTip(QString::fromLatin1(aHint));
    header->addWidget(aBox);
  };
  combo(cbOTLFScripts, "cbOTLFScripts", "Select script");
  combo(cbOTLFLanguages, "cbOTLFLanguages", "Select language");
  combo(cbFeatures, "cbFeatures", "Define which OpenType layout features need to be active in preview");
  // FeatureChoiceChanged reads the row number as a pfc value, so the order of these texts and
  // those constants must change together.
  cbFeatures->addItems({QStringLiteral("Custom"), QStringLiteral("Default"), QStringLiteral("Kerning"),
                        QStringLiteral("None"), QStringLiteral("All Known")});
  edPreviewText = new QComboBox(pnlPreviewHeader);
  edPreviewText->setObjectName(QStringLiteral("edPreviewText"));
  edPreviewText->setEditable(true);
  // Pressing Enter would otherwise add the typed text to the list.
  edPreviewText->setInsertPolicy(QComboBox::NoInsert);
  edPreviewText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // A hint, not a text: an empty box previews nothing.
  edPreviewText->lineEdit()->setPlaceholderText(QStringLiteral("<enter preview text here>"));
  // Leads the box's events through eventFilter, which swallows the wheel.
  edPreviewText->installEventFilter(this);
  header->addWidget(edPreviewText, 1);
  seAlternates = new QSpinBox(pnlPreviewHeader);
  seAlternates->setObjectName(QStringLiteral("seAlternates"));
  // Counted from 1 for the user; ShapeRun subtracts 1, so the feature set receives 0 to 511.
  seAlternates->setRange(1, 512);
  seAlternates->setValue(1);
  header->addWidget(seAlternates);
  sePreviewSize = new QSpinBox(pnlPreviewHeader);
  sePreviewSize->setObjectName(QStringLiteral("sePreviewSize"));
  // The size is in points; DrawCompleteRun converts it to pixels with 72 points to the inch.
  sePreviewSize->setRange(4, 2000);
  sePreviewSize->setValue(32);
  header->addWidget(sePreviewSize);
  btnAddSelectionToPreview = new QToolButton(pnlPreviewHeader);
  btnAddSelectionToPreview->setObjectName(QStringLiteral("btnAddSelectionToPreview"));
  btnAddSelectionToPreview->setText(QStringLiteral("+"));
  btnAddSelectionToPreview->setToolTip(QStringLiteral("Add Selected Input to Preview"));
  btnAddSelectionToPreview->setEnabled(false);
  connect(btnAddSelectionToPreview, &QToolButton::clicked, this, [this] { AddSelectionToPreview(); });
  header->addWidget(btnAddSelectionToPreview);
  rows->addWidget(pnlPreviewHeader);

  pnlPreviewMain = new QWidget(pnlPreview);
  pnlPreviewMain->setObjectName(QStringLiteral("pnlPreviewMain"));
  auto* main = new QHBoxLayout(pnlPreviewMain);
  main->setContentsMargins(0, 0, 0, 0);
  // The masters and sliders go left of the handle (BuildMasters).
  SpTBXSplitter2 = new QSplitter(Qt::Horizontal, pnlPreviewMain);
  SpTBXSplitter2->setObjectName(QStringLiteral("SpTBXSplitter2"));
  SpTBXSplitter2->setChildrenCollapsible(false);
  main->addWidget(SpTBXSplitter2);
  auto* pnlPreviewRest = new QWidget(SpTBXSplitter2);
  auto* rest = new QHBoxLayout(pnlPreviewRest);
  rest->setContentsMargins(0, 0, 0, 0);
  SpTBXSplitter2->addWidget(pnlPreviewRest);
  clbFeatures = new QListWidget(pnlPreviewRest);
  clbFeatures->setObjectName(QStringLiteral("clbFeatures"));
  // Columns filled top to bottom, as many as the width holds.
  clbFeatures->setFlow(QListView::TopToBottom);
  // Together with the fixed width below and the cell width from FitColumns, wrapping decides how
  // many columns appear.
  clbFeatures->setWrapping(true);
  clbFeatures->setResizeMode(QListView::Adjust);
  clbFeatures->setFixedWidth(ScaleByPPI(150, FormPPI(this)));
  rest->addWidget(clbFeatures);
  auto* pnlPreviewPreview = new QWidget(pnlPreviewRest);
  pnlPreviewPreview->setObjectName(QStringLiteral("pnlPreviewPreview"));
  auto* previewRows = new QVBoxLayout(pnlPreviewPreview);
  previewRows->setContentsMargins(0, 0, 0, 0);
  auto* pnlPreviewPr = new QWidget(pnlPreviewPreview);
  pnlPreviewPr->setObjectName(QStringLiteral("pnlPreviewPr"));
  auto* boxRow = new QHBoxLayout(pnlPreviewPr);
  boxRow->setContentsMargins(0, 0, 0, 0);
  boxRow->setSpacing(0);
  pbPreview = new TDesignerPreviewBox(*this, pnlPreviewPr);
  // With this policy a right click arrives as the signal connected below, which opens pmPreview.
  pbPreview->setContextMenuPolicy(Qt::CustomContextMenu);
  boxRow->addWidget(pbPreview, 1);
  sbPreview = new QScrollBar(Qt::Vertical, pnlPreviewPr);
  sbPreview->setObjectName(QStringLiteral("sbPreview"));
  sbPreview->setPageStep(20);
  boxRow->addWidget(sbPreview);
  previewRows->addWidget(pnlPreviewPr, 1);
  edPreviewOutput = new QLineEdit(pnlPreviewPreview);
  edPreviewOutput->setObjectName(QStringLiteral("edPreviewOutput"));
  edPreviewOutput->setReadOnly(true);
  previewRows->addWidget(edPreviewOutput);
  rest->addWidget(pnlPreviewPreview, 1);
  rows->addWidget(pnlPreviewMain, 1);

  pmPreview = new QMenu(this);
  pmPreview->setObjectName(QStringLiteral("pmPreview"));
  pmPreview->addAction(QStringLiteral("Copy Input as Text"), this, [this] { CopyInputAsText(); });
  pmPreview->addSeparator();
  QMenu* layoutMode = pmPreview->addMenu(QStringLiteral("Layout Mode"));
  miPreviewLayoutModeNone = layoutMode->addAction(QStringLiteral("None"));
  miPreviewLayoutModeNone->setVisible(false);
  miPreviewLayoutModeBasic = layoutMode->addAction(QStringLiteral("Basic"));
  miPreviewLayoutModeShapingEngine = layoutMode->addAction(QStringLiteral("Shaping Engine"));
  for (QAction* item : {miPreviewLayoutModeNone, miPreviewLayoutModeBasic, miPreviewLayoutModeShapingEngine})
    item->setCheckable(true);
  // The layout mode can also change through the feature choice and the shaper row, so the check
  // marks are read from the settings each time the menu opens. setChecked does not emit triggered,
  // so this does not call SetLayoutMode.
  connect(pmPreview, &QMenu::aboutToShow, this, [this] {
    miPreviewLayoutModeBasic->setChecked(!AppSettings().OpenTypeDesignerLayoutMode);
    miPreviewLayoutModeShapingEngine->setChecked(AppSettings().OpenTypeDesignerLayoutMode);
  });
  connect(miPreviewLayoutModeBasic, &QAction::triggered, this, [this] { SetLayoutMode(false); });
  connect(miPreviewLayoutModeShapingEngine, &QAction::triggered, this, [this] { SetLayoutMode(true); });
  connect(pbPreview, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& aPos) { pmPreview->popup(pbPreview->mapToGlobal(aPos)); });

  // Every input of the preview refreshes it.
  const auto refresh = [this] {
    if (!fFillingPreview) UpdatePreview(true, true);
  };
  connect(cbFeatures, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
    if (!fFillingPreview) FeatureChoiceChanged(aIndex);
  });
  connect(clbFeatures, &QListWidget::itemChanged, this, [this] {
    if (!fFillingPreview) FeatureItemChanged();
  });
  // The languages depend on the script and must be refilled before the update. FillLanguages keeps
  // the language box's own signal quiet, so one change of script leads to one update.
  connect(cbOTLFScripts, &QComboBox::currentIndexChanged, this, [this] {
    if (fFillingPreview) return;
    FillLanguages(QString());
    UpdatePreview(true, true);
  });
  connect(cbOTLFLanguages, &QComboBox::currentIndexChanged, this, refresh);
  connect(edPreviewText, &QComboBox::editTextChanged, this, refresh);
  connect(edPreviewText, &QComboBox::activated, this, refresh);
  connect(sePreviewSize, &QSpinBox::valueChanged, this, refresh);
  connect(seAlternates, &QSpinBox::valueChanged, this, refresh);
  // The scroll offset is applied to the run while it is drawn, so moving the bar takes the same
  // full route as a change of text.
  connect(sbPreview, &QScrollBar::valueChanged, this, refresh);

  // The feature choice shows whether any preview feature is active.
  const QSignalBlocker quiet(cbFeatures);
  cbFeatures->setCurrentIndex(PreviewFeatureTags().Count() > 0 ? pfcCustom : pfcNone);
  return pnlPreview;
}

// Returns the live list, not a copy: with a main window that offers one, each change made through
// the result also changes the main window's list. Without it the designer works on its own list.
// Callers that must not alter it, such as ShapeRun, copy it first.
TOpenTypeFeatureTagRecList& TOpenTypeDesignerForm::PreviewFeatureTags() {
  if (fMainWindow)
    if (TOpenTypeFeatureTagRecList* tags = fMainWindow->PreviewFeatureTags()) return *tags;
  return fOwnFeatureTags;
}

// ---- the boxes

void TOpenTypeDesignerForm::FillScripts(const QString& aScript, const QString& aLanguage) {
  // Must be read before clear() empties the box.
  const QString keep = aScript.isEmpty() ? cbOTLFScripts->currentText() : aScript;
  QString language = aLanguage;
  {
    // The old value is put back at the end instead of false, so a caller that is itself filling
    // stays guarded after this returns.
    const bool was = fFillingPreview;
    fFillingPreview = true;
    cbOTLFScripts->clear();
    // "Auto" has to stay row 0: FillLanguages and ScriptLanguageFromCombos recognise it by
    // position, not by text.
    cbOTLFScripts->addItem(QStringLiteral("Auto"), QVariant::fromValue<void*>(nullptr));
    for (int32_t i = 0; i < fFeatureSet->Scripts().Count(); ++i) {
      TOpenTypeFeatureScript* script = fFeatureSet->Scripts().Items(i);
      cbOTLFScripts->addItem(script->DisplayName(), QVariant::fromValue<void*>(script));
    }
    const int index = cbOTLFScripts->findText(keep);
    if (index >= 0) {
      cbOTLFScripts->setCurrentIndex(index);
    } else {
      // The script is gone and the box falls back to "Auto", so the language asked for no longer
      // belongs to anything.
      language.clear();
      cbOTLFScripts->setCurrentIndex(0);
    }
    cbOTLFScripts->setEnabled(cbOTLFScripts->count() > 0);
    fFillingPreview = was;
  }
  FillLanguages(language);
  FillPreviewFeatures();
}

// Fills the languages of the script now chosen in the other box, so that box must be settled
// first. An empty aLanguage keeps the present language where the new script has it too.
void TOpenTypeDesignerForm::FillLanguages(const QString& aLanguage) {
  const bool was = fFillingPreview;
  fFillingPreview = true;
  if (cbOTLFScripts->currentIndex() <= 0) {
    cbOTLFLanguages->clear();
    cbOTLFLanguages->addItem(QStringLiteral("Auto"), QVariant::fromValue<void*>(nullptr));
    cbOTLFLanguages->setCurrentIndex(0);
  } else {
    // Like the script, the old language has to be read before the box is cleared.
    const QString keep = aLanguage.isEmpty() ? cbOTLFLanguages->currentText() : aLanguage;
    cbOTLFLanguages->clear();
    if (TOpenTypeFeatureScript* script = fFeatureSet->Scripts().FindByDisplayName(cbOTLFScripts->currentText())) {
      if (TOpenTypeFeatureLanguage* fallback = script->DefaultLanguage())
        cbOTLFLanguages->addItem(fallback->DisplayName(), QVariant::fromValue<void*>(fallback));
      for (int32_t i = 0; i < script->Languages().Count(); ++i) {
        TOpenTypeFeatureLanguage* language = script->Languages().Items(i);
        cbOTLFLanguages->addItem(language->DisplayName(), QVariant::fromValue<void*>(language));
      }
    }
    const int index = cbOTLFLanguages->findText(keep);
    // A language the script lacks falls back to the first row, which is the script's default
    // language if it has one. With no rows the index stays at -1, which ScriptLanguageFromCombos
    // accepts.
    cbOTLFLanguages->setCurrentIndex(index >= 0 ? index : 0);
  }
  cbOTLFLanguages->setEnabled(cbOTLFLanguages->count() > 0);
  fFillingPreview = was;
}

// Rebuilds the check list from the feature set, the active tags and the layout mode, so callers
// change those first and call this afterwards.
void TOpenTypeDesignerForm::FillPreviewFeatures() {
  const bool was = fFillingPreview;
  // Setting a check state or other data raises itemChanged, which would otherwise be handled as a
  // click and rewrite the active tags in the middle of the fill.
  fFillingPreview = true;
  clbFeatures->clear();
  auto* shaper = new QListWidgetItem(kShaperItem, clbFeatures);
  shaper->setFlags(shaper->flags() | Qt::ItemIsUserCheckable);
  shaper->setCheckState(AppSettings().OpenTypeDesignerLayoutMode ? Qt::Checked : Qt::Unchecked);
  // One row a tag, its first feature as object, sorted by text.
  std::vector<std::pair<QString, TOpenTypeFeature*>> rows;
  for (int32_t i = 0; i < fFeatureSet->Features().Count(); ++i) {
    TOpenTypeFeature* feature = fFeatureSet->Features().Items(i);
    const QString text = feature->Tag().ToWideString();
    // The same tag can occur in several features, for instance one per script. The first one found
    // supplies the row, and checking it activates the tag as a whole.
    if (std::none_of(rows.begin(), rows.end(), [&text](const auto& aRow) { return aRow.first == text; }))
      rows.emplace_back(text, feature);
  }
  // Compares by character code, so "kern" comes before "liga" and "ss01" before "ss02", while
  // capitals sort ahead of small letters.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const TOpenTypeFeatureTagRecList& active = PreviewFeatureTags();
  for (const auto& [text, feature] : rows) {
    auto* item = new QListWidgetItem(text, clbFeatures);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setData(kTagRole, QVariant::fromValue(static_cast<quint32>(feature->Tag().Signature)));
    item->setData(kFeatureRole, QVariant::fromValue<void*>(feature));
    item->setCheckState(active.IndexOf(feature->Tag()) >= 0 ? Qt::Checked : Qt::Unchecked);
  }
  // Has to run before the flag is restored, because each size hint it sets also raises
  // itemChanged.
  FitColumns();
  fFillingPreview = was;
}

// Fits as many columns of about 70 scaled pixels as the list holds and shares the width among
// them: a viewport of 148 with a column of 70 gives 2 columns of 74 each. The lower bounds of 1
// keep a list without width from dividing by zero.
void TOpenTypeDesignerForm::FitColumns() {
  const int column = ScaleByPPI(70, FormPPI(this));
  const int width = clbFeatures->viewport()->width();
  const int columns = std::max(1, width / std::max(1, column));
  const QSize cell(std::max(1, width / columns), clbFeatures->fontMetrics().height() + 6);
  for (int i = 0; i < clbFeatures->count(); ++i) clbFeatures->item(i)->setSizeHint(cell);
}

void TOpenTypeDesignerForm::FeatureChoiceChanged(int aIndex) {
  // Only "Default" turns the shaping engine on; each other choice, "Custom" included, turns it
  // off. It is set before FillPreviewFeatures, which shows it in the shaper row.
  AppSettings().OpenTypeDesignerLayoutMode = aIndex == pfcDefault;
  TOpenTypeFeatureTagRecList& tags = PreviewFeatureTags();
  switch (aIndex) {
    case pfcDefault:
      tags.Clear();
      tags.AddDefaultFeatures();
      break;
    case pfcKerning:
      tags.Clear();
      tags.AddKernFeature();
      break;
    case pfcNone: tags.Clear(); break;
    case pfcAllKnown:
      tags.Clear();
      tags.AddAllKnownFeatures();
      break;
    // "Custom" keeps the tags as they are; it names a state and not a fixed set.
    default: break;
  }
  FillPreviewFeatures();
  UpdatePreview(true, true);
}

// Any click on a row makes the choice "Custom" and rebuilds the active tags from the check marks
// alone. A tag that was active without having a row here is dropped by that.
void TOpenTypeDesignerForm::FeatureItemChanged() {
  {
    // Without the blocker FeatureChoiceChanged would switch the layout mode off and refill the
    // list from the old tags, so the click just made would be lost.
    const QSignalBlocker quiet(cbFeatures);
    cbFeatures->setCurrentIndex(pfcCustom);
  }
  TOpenTypeFeatureTagRecList& tags = PreviewFeatureTags();
  tags.Clear();
  bool shaper = false;
  for (int i = 0; i < clbFeatures->count(); ++i) {
    QListWidgetItem* item = clbFeatures->item(i);
    if (item->checkState() != Qt::Checked) continue;
    // The shaper row carries no feature data; it switches the layout mode and must not end up
    // among the tags.
    if (item->data(kFeatureRole).isValid())
      tags.AddFeature(TOpenTypeFeatureTagRec{item->data(kTagRole).toUInt()});
    else if (item->text() == kShaperItem)
      shaper = true;
  }
  AppSettings().OpenTypeDesignerLayoutMode = shaper;
  UpdatePreview(true, true);
}

void TOpenTypeDesignerForm::SetLayoutMode(bool aShapingEngine) {
  AppSettings().OpenTypeDesignerLayoutMode = aShapingEngine;
  // Brings the shaper row in line with the new mode; the tags themselves do not change.
  FillPreviewFeatures();
  UpdatePreview(true, true);
}

void TOpenTypeDesignerForm::AddSelectionToPreview() {
  // The selection is added behind the text already there. Without an active editor the text stays
  // as it is.
  if (TActiveData* editor = ActiveData()) edPreviewText->setEditText(edPreviewText->currentText() + editor->SelectionToPreviewText());
  UpdatePreview(true, true);
}

void TOpenTypeDesignerForm::CopyInputAsText() {
  // A fresh run that is filled but never shaped, so the clipboard gets the text as entered and not
  // the result of substitutions.
  TGlyphRun run(fFontContainer);
  run.AddText(edPreviewText->currentText(), nullptr, fBaseLayerInstance->Layer());
  fFontManager->UI().CopyTextToClipboard(run.ToText());
}

// ---- shaping and drawing

void TOpenTypeDesignerForm::UpdatePreview(bool aComplete, bool aBreakpoint) {
  if (fInPreviewUpdate) return;
  fInPreviewUpdate = true;
  try {
    DoUpdatePreview(aComplete, aBreakpoint);
  } catch (const Exception& e) {
    // Cleared before the message appears, so an update requested while it is open is not dropped.
    fInPreviewUpdate = false;
    fFontManager->UI().ShowMessage(e.Message(), TMsgDlgType::mtError);
    return;
  } catch (...) {
    fInPreviewUpdate = false;
    // Anything other than Exception is passed on, but the flag is reset first; left set, it would
    // block every later update.
    throw;
  }
  fInPreviewUpdate = false;
}

// Fills a run from the text box and applies the features to it. Both runs pass through here and
// differ only in whether the breakpoint is honoured, so their input is otherwise the same.
void TOpenTypeDesignerForm::ShapeRun(TGlyphRun& aRun, bool aEnableBreakPoint, const TScriptLanguageInfo& aInfo) {
  aRun.ClearAndInit(aEnableBreakPoint);
  // Set after ClearAndInit and before the text is added, so the run knows the script when the
  // characters come in.
  if (aInfo.Script) aRun.fDefaultScript = aInfo.Script->Tag();
  aRun.AddText(edPreviewText->currentText(), nullptr, fBaseLayerInstance->Layer());
  aRun.AddMissingCharsToDebug();
  aRun.Prepare(5000);
  // Only the steps inside this block are forgiven. An exception from adding or preparing the text
  // goes up to UpdatePreview, which reports it.
  try {
    TOpenTypeFeatureTagRecList tags;
    // A copy, so the list shared with the main window stays untouched whatever the feature set
    // does with its argument.
    tags.Assign(PreviewFeatureTags());
    const int32_t alternate = seAlternates->value() - 1;
    const bool layoutMode = AppSettings().OpenTypeDesignerLayoutMode;
    for (int s = 0; s < aRun.Count(); ++s) {
      if (aInfo.IsValid())
        fFeatureSet->ApplyToRunSL(aInfo.Script, aInfo.Language, aRun.Items(s), tags, alternate, layoutMode);
      else
        fFeatureSet->ApplyToRun(aRun.Items(s), tags, alternate, layoutMode);
    }
    // Called inside the try: a handler that throws empties the run just as a failed lookup would.
    if (OnShaped) OnShaped(aRun);
  } catch (...) {
    // A failed shaping leaves an empty run, never an error.
    aRun.ClearAndInit(aEnableBreakPoint);
  }
}

// Shapes the complete run, the breakpoint run or both. A moved breakpoint asks for the second
// alone, which leaves the picture and the complete trace as they are.
void TOpenTypeDesignerForm::DoUpdatePreview(bool aComplete, bool aBreakpoint) {
  // Updates can be asked for while the form is still being built or the application is ending,
  // when the objects used below may not be there.
  if (!fReadyToRock || QCoreApplication::closingDown()) return;
  const TScriptLanguageInfo info = ScriptLanguageFromCombos(cbOTLFScripts, cbOTLFLanguages, *fFeatureSet);
  if (aComplete) {
    TGlyphRun& run = *fGlyphRunComplete;
    const int size = std::clamp(sePreviewSize->value(), sePreviewSize->minimum(), sePreviewSize->maximum());
    // The shaping drops the run's old trace, whose nodes name objects an edit
    // may have freed: the tool windows take the new one, also when shaping
    // or drawing fails and when the preview is collapsed.
    const auto handOver = [this, &run, size] {
      fProofingForm->UpdatePreviewSettings(size);
      fProofingForm->UpdateGlyphRunComplete(&run);
      fSearchForm->UpdateExplorer();
    };
    try {
      ShapeRun(run, false, info);
      // A box without area (a collapsed panel leaves it a pixel) draws nothing.
      if (pbPreview->width() > 0 && pbPreview->height() > 0 && !pbPreview->visibleRegion().isEmpty())
        DrawCompleteRun(size);
    } catch (...) {
      handOver();
      throw;
    }
    handOver();
  }
  if (aBreakpoint) {
    try {
      ShapeRun(*fGlyphRunBreakpoint, true, info);
    } catch (...) {
      // The proofing window gets the run even after a failure, so that it does not go on using the
      // trace ShapeRun has already dropped.
      fProofingForm->UpdateGlyphRunBreakPoint(fGlyphRunBreakpoint.get());
      throw;
    }
    fProofingForm->UpdateGlyphRunBreakPoint(fGlyphRunBreakpoint.get());
  }
}

// Places the shaped run, sets the scroll bar to its height and draws it into a new picture. All
// lengths are device pixels: at a density of 1.5 a box of 400 by 200 becomes 600 by 300 and the
// resolution 144.
void TOpenTypeDesignerForm::DrawCompleteRun(int aSize) {
  TGlyphRun& run = *fGlyphRunComplete;
  // The picture is in device pixels: the density is the screen's.
  const qreal ratio = pbPreview->devicePixelRatioF();
  const int ppi = static_cast<int>(std::lround(96 * ratio));
  const QSize pixels = (QSizeF(pbPreview->size()) * ratio).toSize();
  TOutlineDrawOptions options;
  fFontManager->InitOutlineDrawOptions(options, ppi, false);
  options.FillOutline = true;
  options.DrawLine = false;
  options.FillBackground = true;
  if (AppSettings().ForceLightGlyphBackground) {
    options.BackgroundColor = 0xFFFFFFFFu;
    options.FillColor = 0xFF000000u;
  } else {
    // Opaque sets full alpha, as the picture has nothing behind it that should show through.
    options.BackgroundColor = Opaque(palette().color(QPalette::Base).rgb());
    options.FillColor = Opaque(palette().color(QPalette::Text).rgb());
  }
  const TPreviewMargins margins = PreviewMargins(aSize, ppi);
  fPreviewMarginX = margins.X;
  fPreviewMarginY = margins.Y;
  const TRect rect{margins.X, 0, pixels.width() - margins.X, pixels.height() - margins.Y};
  // Also keeps the scale below from dividing by zero when the font has no unit count.
  const int upm = std::max(1, static_cast<int>(fFontContainer->GlobalMetrics().fUnitsPerEm));
  // Pixels per font unit. Size 32 with 1000 units at 96 ppi gives 32 * 96 / 72000 = 0.0427, an em
  // of about 42.7 pixels; at 144 ppi it is 0.064, an em of 64.
  const double scale = aSize * 96.0 / (upm * 72.0) * ppi / 96.0;
  TBaseLayer* layer = fBaseLayerInstance->Layer();
  // Owns the metrics for the layer and has to live until both the positions and the line height
  // have been calculated.
  std::unique_ptr<TMetricsInstance> metrics = fFontContainer->FontMasters().MetricsNeeded(*layer);
  run.CalcPositions(rect, scale, TPointF{float(margins.X), float(margins.Y)}, false, true,
                    TWritingMode::wmHorizontalTB, metrics->Metrics(), true, false, options.GlyphDrawMode);
  const int linePixels =
      static_cast<int>(std::nearbyint(fFontContainer->GetSafeLineHeight(metrics->Metrics()) * scale));
  // Whole lines that fit between the margins: a height of 300, margins of 10 and lines of 51
  // pixels give 280 / 51 = 5. A line height of 0 counts as one visible line and avoids the
  // division.
  const int visible = linePixels <= 0 ? 1 : (pixels.height() - 2 * margins.Y) / linePixels;
  {
    // A new range can move the bar's value, and that signal would ask for another update.
    const QSignalBlocker quiet(sbPreview);
    if (run.LineCount() > visible) {
      // With a height of 300, 8 lines, 5 of them visible and 51 pixels a line, the upper end is
      // 300 + 3 * 51 - 1 = 452: one box height plus the lines that do not fit.
      SetScrollBarParams(sbPreview, 0, pixels.height() + (run.LineCount() - visible) * linePixels - 1,
                         pixels.height(), linePixels, pixels.height());
      // The value is read after the range is set, so it is already within the new limits.
      // Scrolling shifts the glyphs in the run itself, which is why the mouse methods add no
      // scroll offset.
      run.Scroll(0, -sbPreview->value());
    } else {
      SetScrollBarParams(sbPreview, 0, 1, 1, 1, 1);
    }
  }
  QImage bitmap(pixels, QImage::Format_ARGB32_Premultiplied);
  bitmap.fill(QColor::fromRgba(options.BackgroundColor));
  TGlyphRunColors colors;
  colors.GlyphColor = options.FillColor;
  colors.SelectedColor = options.FillColor;
  colors.BaseColor = options.FillColor;
  colors.MarkColor = options.FillColor;
  DrawGlyphRunOnBitmap(bitmap, run, nullptr, scale, options, colors);
  // Set only after drawing. A painter opened on an image with a density works in logical units and
  // would enlarge the glyphs a second time; here it just tells drawImage to show the picture at
  // the size of the box.
  bitmap.setDevicePixelRatio(ratio);
  fPreviewPicture = bitmap;
  edPreviewOutput->setText(GlyphRunOutputText(run));
  pbPreview->update();
}

void TOpenTypeDesignerForm::PaintPreview(QPainter& aPainter) {
  // Until a first run has been drawn there is no picture and the box stays empty.
  if (!fPreviewPicture.isNull()) aPainter.drawImage(0, 0, fPreviewPicture);
}

// ---- the mouse

void TOpenTypeDesignerForm::PreviewMouseDown(Qt::MouseButton aButton, const QPoint& aPos) {
  // A click takes the focus from the other controls.
  pbPreview->setFocus(Qt::MouseFocusReason);
  if (aButton != Qt::LeftButton) return;
  const qreal ratio = pbPreview->devicePixelRatioF();
  // The glyphs were placed in device pixels, so the logical mouse position is scaled first: 100
  // becomes 150 at a density of 1.5.
  TGlyphPositioning* hit = fGlyphRunComplete->GlyphAtPos(aPos.x() * ratio, aPos.y() * ratio, false);
  if (!hit) return;
  // Jumps to the last action the trace recorded for the glyph. A glyph that no action touched does
  // nothing on a click.
  if (TOTLFDebugActionBase* action = hit->LastAction()) GoToTraceAction(action);
}

void TOpenTypeDesignerForm::PreviewMouseMove(const QPoint& aPos) {
  const qreal ratio = pbPreview->devicePixelRatioF();
  TGlyphPositioning* hit = fGlyphRunComplete->GlyphAtPos(aPos.x() * ratio, aPos.y() * ratio, false);
  const QString hint = hit ? hit->GlyphName() : QString();
  // Only a change of glyph touches the tooltip. Hiding the old one first keeps the previous name
  // from standing over the next glyph.
  if (pbPreview->toolTip() != hint) {
    QToolTip::hideText();
    pbPreview->setToolTip(hint);
  }
  // The hand appears exactly where a click has an action to jump to.
  pbPreview->setCursor(hit && hit->LastAction() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TOpenTypeDesignerForm::PreviewWheel(int aDelta) {
  // A third of a page per wheel event: a page of 300 moves by 100. A page of 1 gives a step of 0,
  // so the wheel then moves nothing.
  const int step = sbPreview->pageStep() / 3;
  sbPreview->setValue(ScrollBarClampPosition(sbPreview, sbPreview->value() + (aDelta < 0 ? step : -step)));
}

bool TOpenTypeDesignerForm::eventFilter(QObject* aObject, QEvent* aEvent) {
  // The wheel over the text box never steps through its list.
  if (aObject == edPreviewText && aEvent->type() == QEvent::Wheel) {
    const auto* wheel = static_cast<QWheelEvent*>(aEvent);
    // Returning true ends the event here; a wheel position outside the box goes to the base class
    // like any other event.
    if (ComboBoxContainsScreenPoint(edPreviewText, wheel->globalPosition().toPoint())) {
      aEvent->accept();
      return true;
    }
  }
  return TBVBaseForm::eventFilter(aObject, aEvent);
}

}  // namespace qm
