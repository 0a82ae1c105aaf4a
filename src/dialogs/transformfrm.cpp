/*
 * Lets the user put together a list of transform steps, edit the settings of each and choose the
 * glyphs and layers they apply to. fTransformProgram owns the steps; each list row carries a plain
 * pointer to its step, and the stacked widget shows the one page that fits the step's feature.
 * Changing rows first stores the shown page into the old step and then loads the new one, tracked
 * by fActiveTransformFeature and fListBoxIndex. List changes made by code block the list's
 * signals, so that this exchange runs only when the state is consistent. Initialize loads the last
 * program, and Finalize saves it.
 */
#include "dialogs/transformfrm.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QUrl>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

#include "document/fontcontainer.h"
#include "fontdata/characterunit.h"
#include "fontdata/fontdata.geometry.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/dmunit.h"
#include "foundation/gui/forms.imagelists.h"
#include "foundation/gui/icons.drawing.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.numbers.h"
#include "glyphtools/transform/roundcornersunit.h"
#include "glyphtools/transform/transformsteps.h"
#include "platform/localization.h"
#include "platform/widgets/messagedialog.h"
#include "platform/widgets/textboxes.h"

namespace qm {

namespace {

// The role serves two widgets with different contents: a leaf of the feature tree keeps the
// feature's number under it, a row of the program list keeps a pointer to its step.
constexpr int kFeatureRole = Qt::UserRole + 1;
// The length of fPages, which is indexed by the feature's number. A feature numbered above
// fOtherComments would need a new bound here before it could be given a page.
constexpr int kFeatureCount = int(TFeature::fOtherComments) + 1;

// Key looks up the translated caption and Name is the text to fall back on. Both point to string
// literals, so nothing has to be freed.
struct TFeatureEntry {
  TFeature Feature;
  const char* Key;
  const char* Name;
};

struct TCategory {
  const char* Key;
  const char* Name;
  std::vector<TFeatureEntry> Features;
};

// The table is built once, on the first call, and its order is the order of the tree. Left side
// bearing and random on/off curve have pages in BuildPages but no entry here, so the tree does not
// offer them.
const std::vector<TCategory>& Categories() {
  static const std::vector<TCategory> categories = {
      {"Transform.Glyph",
       "Characters and Glyphs",
       {{TFeature::fGlyphOverrideRangeByCodepoints, "Transform.Glyph.OverrideRangeByCodepoints",
         "Override Range by Codepoints"},
        {TFeature::fGlyphOverrideRangeByGlyphNames, "Transform.Glyph.OverrideRangeByGlyphNames",
         "Override Range by Glyph Names"},
        {TFeature::fGlyphInsertGlyphs, "Transform.Glyph.InsertGlyphs", "Insert Glyphs"},
        {TFeature::fGlyphInsertCharacters, "Transform.Glyph.InsertCharacters", "Insert Characters"},
        {TFeature::fGlyphCompleteComposites, "Transform.Glyph.CompleteComposites", "Complete Composites"},
        {TFeature::fGlyphDecomposeComposites, "Transform.Glyph.DecomposeComposites", "Decompose Composites"}}},
      {"Transform.Outlines",
       "Outlines",
       {{TFeature::fOutlinePosition, "Transform.Outlines.Position", "Position"},
        {TFeature::fOutlineMove, "Transform.Outlines.Move", "Move"},
        {TFeature::fOutlineRotate, "Transform.Outlines.Rotate", "Rotate"},
        {TFeature::fOutlineScale, "Transform.Outlines.Scale", "Scale"},
        {TFeature::fOutlineMirror, "Transform.Outlines.Mirror", "Mirror"},
        {TFeature::fOutlineSkew, "Transform.Outlines.Skew", "Skew"},
        {TFeature::fOutlineOnOffCurve, "Transform.Outlines.OnOffCurve", "On/Off Curve"},
        {TFeature::fOutlineJoinContours, "Transform.Outlines.JoinContours", "Join Contours"},
        {TFeature::fOutlineOptimize, "Transform.Outlines.Optimize", "Optimize"},
        {TFeature::fOutlineFixContourDirection, "Transform.Outlines.FixContourDirection", "Fix Contour Direction"},
        {TFeature::fOutlineRound, "Transform.Outlines.Round", "Round X/Y Coordinates"},
        {TFeature::fOutlineRoundCorners, "Transform.Outlines.RoundCorners", "Round Corners"}}},
      {"Transform.Metrics",
       "Metrics",
       {{TFeature::fMetricsWidth, "Transform.Metrics.Width", "Width"},
        {TFeature::fMetricsBearings, "Transform.Metrics.Bearings", "Bearings"},
        {TFeature::fMetricsCenterGlyph, "Transform.Metrics.CenterGlyph", "Center Glyph"}}},
      {"Transform.Effects",
       "Effects",
       {{TFeature::fEffectsItalic, "Transform.Effects.Italic", "Italic"},
        {TFeature::fEffectsBold, "Transform.Effects.Bold", "Bold"},
        {TFeature::fEffectsThin, "Transform.Effects.Thin", "Thin"},
        {TFeature::fEffectsHollow, "Transform.Effects.Hollow", "Hollow"},
        {TFeature::fEffectsInverse, "Transform.Effects.Inverse", "Inverse"},
        {TFeature::fEffectsRandomPointMovement, "Transform.Effects.RandomPointMovement", "Random Point Movement"}}},
      {"Transform.Other", "Other", {{TFeature::fOtherComments, "Transform.Other.Comments", "Comments"}}}};
  return categories;
}

QString Tr(const char* aKey, const char* aText) {
  return TLocalizationManager::Instance().Text(QString::fromLatin1(aKey), QString::fromUtf8(aText));
}

// Spin values kept as whole numbers: halves go to the even neighbour.
int32_t Rounded(double aValue) { return int32_t(std::nearbyint(aValue)); }

// QSpinBox clamps to this range: a step value outside it is shown as the nearest limit, and that
// limit is what the next store writes back into the step.
QSpinBox* IntSpin(QWidget* aParent, const char* aName, int aMin, int aMax) {
  auto* spin = new QSpinBox(aParent);
  spin->setObjectName(QString::fromLatin1(aName));
  spin->setRange(aMin, aMax);
  return spin;
}

// QDoubleSpinBox rounds to the given decimals, so with four of them 12.34567 becomes 12.3457, and
// the step gets the rounded value when the page is stored.
QDoubleSpinBox* RealSpin(QWidget* aParent, const char* aName, double aMin, double aMax, int aDecimals) {
  auto* spin = new QDoubleSpinBox(aParent);
  spin->setObjectName(QString::fromLatin1(aName));
  spin->setRange(aMin, aMax);
  spin->setDecimals(aDecimals);
  return spin;
}

// For most pages the index of the chosen item is itself the value kept in the step. The order of
// aItems is therefore part of the data: new items belong at the end, and the existing ones must
// not change places.
QComboBox* Combo(QWidget* aParent, const char* aName, const QStringList& aItems) {
  auto* combo = new QComboBox(aParent);
  combo->setObjectName(QString::fromLatin1(aName));
  combo->addItems(aItems);
  return combo;
}

QCheckBox* Check(QWidget* aParent, const char* aName, const QString& aCaption) {
  auto* check = new QCheckBox(aCaption, aParent);
  check->setObjectName(QString::fromLatin1(aName));
  return check;
}

// The nine corner radio buttons in TCornerKind order, in a panel.
QWidget* CornerPanel(QWidget* aParent, const QString& aPrefix, QAbstractButton* (&aButtons)[9]) {
  static const char* const kSuffix[9] = {"LeftTop", "Top",        "RightTop", "Left",         "Middle",
                                         "Right",   "LeftBottom", "Bottom",   "RightBottom"};
  auto* panel = new QWidget(aParent);
  panel->setObjectName(QStringLiteral("pnl") + aPrefix + QStringLiteral("Corners"));
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 9; ++i) {
    auto* button = new QRadioButton(panel);
    button->setObjectName(QStringLiteral("rb") + aPrefix + QString::fromLatin1(kSuffix[i]));
    // Row and column follow from the index: 5, "Right", lands in row 1, column 2. The index is
    // also the corner number kept in the step.
    grid->addWidget(button, i / 3, i % 3);
    aButtons[i] = button;
  }
  return panel;
}

// The checked corner, or aCurrent when none is checked.
int32_t CheckedCorner(QAbstractButton* const (&aButtons)[9], int32_t aCurrent) {
  for (int i = 0; i < 9; ++i)
    if (aButtons[i]->isChecked()) return i;
  return aCurrent;
}

// Qt does not let the checked button of an exclusive group be unchecked, so exclusiveness is
// lifted while each button is set. A corner outside 0 to 8 leaves all nine unchecked, and
// CheckedCorner then hands back the step's own value, so such a number survives a round trip
// through the page.
void ShowCorner(QAbstractButton* const (&aButtons)[9], int32_t aCorner) {
  for (int i = 0; i < 9; ++i) {
    aButtons[i]->setAutoExclusive(false);
    aButtons[i]->setChecked(i == aCorner);
    aButtons[i]->setAutoExclusive(true);
  }
}

// The children are switched one by one as well as the panel. A child that was disabled explicitly
// stays disabled when only its parent is enabled again, so both directions have to reach every
// child.
void SetPanelEnabled(QWidget* aPanel, bool aEnabled) {
  aPanel->setEnabled(aEnabled);
  for (QWidget* child : aPanel->findChildren<QWidget*>()) child->setEnabled(aEnabled);
}

// Memo lines are kept with CR LF breaks, as the program file reads them back.
QString MemoText(const QPlainTextEdit* aMemo) {
  return aMemo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// The opposite of MemoText: CR LF in the step becomes the single LF the edit box works with. The
// text is taken by value because replace changes it in place.
void SetMemoText(QPlainTextEdit* aMemo, QString aText) {
  aMemo->setPlainText(aText.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// The positions are the AroundType values: 0 needs no further input, 1 uses the corner buttons and
// 2 the X and Y boxes. ApplyEnablingRules tests these numbers. The scale page appends a fourth
// item, 3.
QStringList AroundItems() {
  return {QStringLiteral("Center of bearings"), QStringLiteral("Corner or middle of glyph"),
          QStringLiteral("Fixed Point")};
}

}  // namespace

TTransformForm::TTransformForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TransformForm"));
  setWindowTitle(QStringLiteral("Transform Wizard"));
  SetupFormFontAndColor(this);
  resize(900, 540);
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  root->addLayout(top, 1);

  auto* gbCompose = new QGroupBox(QStringLiteral(" Compose a Script "), this);
  gbCompose->setObjectName(QStringLiteral("gbCompose"));
  auto* compose = new QGridLayout(gbCompose);
  compose->addWidget(new QLabel(QStringLiteral("Available Features"), gbCompose), 0, 0);
  tvAvailableFeatures = new QTreeWidget(gbCompose);
  tvAvailableFeatures->setObjectName(QStringLiteral("tvAvailableFeatures"));
  tvAvailableFeatures->setHeaderHidden(true);
  tvAvailableFeatures->setMinimumWidth(220);
  compose->addWidget(tvAvailableFeatures, 1, 0);
  auto* buttons = new QVBoxLayout;
  auto speed = [&](const char* aName, const char* aText, const char* aHint, TIconIndex aIcon) {
    auto* button = new QToolButton(gbCompose);
    button->setObjectName(QString::fromLatin1(aName));
    button->setText(QString::fromUtf8(aText));
    button->setToolTip(QString::fromLatin1(aHint));
    // The picture comes from the icon list of the form's scale (ReinitDPIAwareness).
    SetImageIndex(button, int(aIcon));
    buttons->addWidget(button);
    return button;
  };
  sbAdd = speed("sbAdd", "→", "Add feature to script", iiMoveRight);
  sbRemove = speed("sbRemove", "←", "Remove feature from script", iiMoveLeft);
  sbMoveUp = speed("sbMoveUp", "↑", "Move feature up", iiMoveUp);
  sbMoveDown = speed("sbMoveDown", "↓", "Move feature down", iiMoveDown);
  sbLoad = speed("sbLoad", "Open", "Open script", iiOpen);
  sbSave = speed("sbSave", "Save", "Save script", iiSave);
  sbClear = speed("sbClear", "Clear", "Clear script", iiDelete);
  buttons->addStretch();
  compose->addLayout(buttons, 1, 1);
  lblProgram = new QLabel(QStringLiteral("Script"), gbCompose);
  lblProgram->setObjectName(QStringLiteral("lblProgram"));
  compose->addWidget(lblProgram, 0, 2);
  lbProgram = new QListWidget(gbCompose);
  lbProgram->setObjectName(QStringLiteral("lbProgram"));
  lbProgram->setMinimumWidth(220);
  lbProgram->setAcceptDrops(true);
  lbProgram->viewport()->setAcceptDrops(true);
  // Drag and drop events of an item view arrive at its viewport, not at the list itself, so the
  // filter is installed there and eventFilter compares against the viewport.
  lbProgram->viewport()->installEventFilter(this);
  compose->addWidget(lbProgram, 1, 2);
  top->addWidget(gbCompose, 3);

  pcFeatureSettings = new QStackedWidget(this);
  pcFeatureSettings->setObjectName(QStringLiteral("pcFeatureSettings"));
  top->addWidget(pcFeatureSettings, 2);
  // The pages are created as children of pcFeatureSettings, so the stack must exist by now. The
  // list connections further down rely on the pages in turn, as their slots show and read them.
  BuildPages();

  auto* gbTarget = new QGroupBox(QStringLiteral(" Range "), this);
  gbTarget->setObjectName(QStringLiteral("gbTarget"));
  auto* target = new QHBoxLayout(gbTarget);
  lblRangeGlyphs = new QLabel(QStringLiteral("Glyphs:"), gbTarget);
  cbRangeGlyphs = Combo(gbTarget, "cbRangeGlyphs", {QStringLiteral("All"), QStringLiteral("Selected")});
  lblRangeLayers = new QLabel(QStringLiteral("Layers:"), gbTarget);
  // GetTarget reads these by position: 1 is the visible layers, 2 all masters, and anything else
  // the active layer.
  cbRangeLayers = Combo(gbTarget, "cbRangeLayers",
                        {QStringLiteral("Active Layer"), QStringLiteral("Visible Layers"), QStringLiteral("All Masters")});
  target->addWidget(lblRangeGlyphs);
  target->addWidget(cbRangeGlyphs);
  target->addWidget(lblRangeLayers);
  target->addWidget(cbRangeLayers);
  target->addStretch();
  root->addWidget(gbTarget);

  auto* bottom = new QHBoxLayout;
  btnHelp = new QPushButton(QStringLiteral("Help"), this);
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnOk->setDefault(true);
  bottom->addWidget(btnHelp);
  bottom->addStretch();
  bottom->addWidget(btnOk);
  bottom->addWidget(btnCancel);
  root->addLayout(bottom);

  // The file choosers and message boxes are function members, so a caller can replace them and
  // drive the form without a modal dialog. An empty file name means that the user cancelled.
  ChooseOpenFile = [this](const QString& aFolder) {
    return QFileDialog::getOpenFileName(this, QString(), aFolder,
                                        QStringLiteral("Transform Script Files (*.xml)"));
  };
  ChooseSaveFile = [this](const QString& aFolder, const QString& aFileName) {
    QFileDialog dialog(this, QString(), aFolder, QStringLiteral("Transform Script Files (*.xml)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.selectFile(aFileName);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                    : QString();
  };
  Confirm = [this](const QString& aQuestion) {
    TMessageDialogRequest request;
    request.Message = aQuestion;
    request.Type = TMsgDlgType::mtConfirmation;
    request.ButtonSet = Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
    request.Captions = TLocalizationManager::Instance().GetMsgDlgButtonCaptions(request.ButtonSet);
    // Only Yes confirms; No and closing the box both count as a refusal.
    return ShowMessageDialog(request, this) == TModalResult::mrYes;
  };
  ShowError = [this](const QString& aText) {
    TMessageDialogRequest request;
    request.Message = aText;
    request.Type = TMsgDlgType::mtError;
    request.ButtonSet = Buttons({TMsgDlgBtn::mbOK});
    request.Captions = TLocalizationManager::Instance().GetMsgDlgButtonCaptions(request.ButtonSet);
    ShowMessageDialog(request, this);
  };
  ShowInformation = [this](const QString& aText) {
    TMessageDialogRequest request;
    request.Message = aText;
    request.Type = TMsgDlgType::mtInformation;
    request.ButtonSet = Buttons({TMsgDlgBtn::mbOK});
    request.Captions = TLocalizationManager::Instance().GetMsgDlgButtonCaptions(request.ButtonSet);
    ShowMessageDialog(request, this);
  };

  connect(tvAvailableFeatures, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
  connect(tvAvailableFeatures, &QTreeWidget::itemDoubleClicked, this, [this] { Guarded([this] { AddSelectedFeature(); }); });
  connect(sbAdd, &QToolButton::clicked, this, [this] { Guarded([this] { AddSelectedFeature(); }); });
  // A click on another row raises both currentRowChanged and itemClicked. The second call finds
  // the row equal to fListBoxIndex and returns, so the page is not stored and loaded twice.
  connect(lbProgram, &QListWidget::itemClicked, this, [this] { Guarded([this] { ProgramRowClicked(); }); });
  connect(lbProgram, &QListWidget::currentRowChanged, this, [this] { Guarded([this] { ProgramRowClicked(); }); });
  connect(lbProgram, &QListWidget::itemDoubleClicked, this, [this] { RemoveActiveFeature(); });
  connect(sbRemove, &QToolButton::clicked, this, [this] { RemoveActiveFeature(); });
  connect(sbMoveUp, &QToolButton::clicked, this, [this] { MoveActiveFeature(-1); });
  connect(sbMoveDown, &QToolButton::clicked, this, [this] { MoveActiveFeature(1); });
  connect(sbLoad, &QToolButton::clicked, this, [this] { Guarded([this] { LoadClick(); }); });
  connect(sbSave, &QToolButton::clicked, this, [this] { Guarded([this] { SaveClick(); }); });
  connect(sbClear, &QToolButton::clicked, this, [this] { ClearClick(); });
  connect(btnOk, &QPushButton::clicked, this, [this] {
    // OK first stores the page being edited. If its text cannot be parsed, Guarded shows the
    // message and returns false, and the dialog stays open with the input still in place.
    if (Guarded([this] { CommitAndShowSelected(); })) accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, [this] {
    if (OnHelp) OnHelp(HelpContext);
  });
}

TTransformForm::~TTransformForm() = default;

// The buttons already hold their image indexes from the constructor, so changing to another
// density only means handing them another list. This runs at each showing and when the visible
// form moves to another screen.
void TTransformForm::ReinitDPIAwareness() {
  const TImageList* icons = dm().GetScaledIcons(ScaleByPPI(100, FormPPI(this)), true);
  for (QToolButton* button : {sbAdd, sbRemove, sbMoveUp, sbMoveDown, sbLoad, sbSave, sbClear})
    SetImageList(button, icons);
}

void TTransformForm::showEvent(QShowEvent* aEvent) {
  ReinitDPIAwareness();
  TBVBaseForm::showEvent(aEvent);
}

void TTransformForm::changeEvent(QEvent* aEvent) {
  TBVBaseForm::changeEvent(aEvent);
  // A screen of another density takes the icons of its size.
  if (aEvent->type() == QEvent::ScreenChangeInternal && isVisible()) ReinitDPIAwareness();
}

// Lets a script file be dropped on the program list. Events of other objects, and those of the
// viewport that are not handled here, go on to the base class.
bool TTransformForm::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched != lbProgram->viewport()) return TBVBaseForm::eventFilter(aWatched, aEvent);
  if (aEvent->type() == QEvent::DragEnter || aEvent->type() == QEvent::DragMove) {
    // The events for entering and moving derive from QDropEvent, so one cast serves both.
    auto* drag = static_cast<QDropEvent*>(aEvent);
    if (drag->mimeData()->hasUrls()) {
      // Only copying is offered. A drag that proposes moving the file gets the ignore action, so
      // that the source does not take its file as moved and delete it.
      drag->setDropAction(drag->proposedAction() == Qt::CopyAction ? Qt::CopyAction : Qt::IgnoreAction);
      drag->accept();
      return true;
    }
  }
  if (aEvent->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(aEvent);
    const QList<QUrl> urls = drop->mimeData()->urls();
    // Only the first file counts. Without a URL, or with one that is not a local file, false lets
    // the list handle the event itself.
    if (urls.isEmpty() || !urls.first().isLocalFile()) return false;
    const QString fileName = urls.first().toLocalFile();
    // The name and caption are set after the load, so a script that raises leaves both as they
    // were. The drop is still accepted below, because the error has already been shown.
    Guarded([&] {
      LoadProgramFromFile(fileName);
      fSaveFileName = QFileInfo(fileName).fileName();
      lblProgram->setText(QStringLiteral("Script (") + fSaveFileName + QLatin1Char(')'));
    });
    drop->setDropAction(drop->proposedAction() == Qt::CopyAction ? Qt::CopyAction : Qt::IgnoreAction);
    drop->accept();
    return true;
  }
  return TBVBaseForm::eventFilter(aWatched, aEvent);
}

// A number outside the table and a feature without a page both lead to the empty page, so a caller
// never gets a null widget.
QWidget* TTransformForm::PageOf(TFeature aFeature) const {
  const int index = int(aFeature);
  return index >= 0 && index < int(fPages.size()) && fPages[index] ? fPages[index] : tsNone;
}

// Creates one page for each feature, registers it in fPages under the feature's number and
// connects the controls that depend on each other. The pages are shared by all steps of a feature:
// they hold no step data of their own, and StoreActiveFeature and ShowSelectedFeature copy the
// values out and in. A new setting therefore needs a control here and a line in both of those
// methods.
void TTransformForm::BuildPages() {
  fPages.assign(kFeatureCount, nullptr);
  auto page = [&](TFeature aFeature, const char* aName) {
    auto* sheet = new QWidget(pcFeatureSettings);
    sheet->setObjectName(QString::fromLatin1(aName));
    pcFeatureSettings->addWidget(sheet);
    // fNone gets no place in the table; its page is kept in tsNone, where PageOf finds it.
    if (aFeature != TFeature::fNone) fPages[int(aFeature)] = sheet;
    return sheet;
  };
  // Made first, so that it is the page the stack shows at the start.
  tsNone = page(TFeature::fNone, "tsNone");
  const auto form = [](QWidget* aSheet) {
    auto* layout = new QFormLayout(aSheet);
    return layout;
  };
  // These features have no values to edit. Their pages only say so, and the two switches that
  // store and show a step pass over them in their default branch.
  const std::pair<TFeature, const char*> noSettings[] = {
      {TFeature::fGlyphDecomposeComposites, "tsGlyphDecomposeComposite"},
      {TFeature::fOutlineOptimize, "tsOutlinesOptimize"},
      {TFeature::fOutlineFixContourDirection, "tsOutlinesFixContourDirection"},
      {TFeature::fOutlineRound, "tsOutlinesRound"},
      {TFeature::fOutlineJoinContours, "tsOutlinesJoinContours"},
      {TFeature::fMetricsLeftSideBearing, "tsMetricsLeftSideBearing"},
      {TFeature::fMetricsCenterGlyph, "tsMetricsCenterGlyph"},
      {TFeature::fEffectsInverse, "tsEffectsInverse"},
      {TFeature::fEffectsRandomOnOffCurve, "tsEffectsRandomOnOffCurve"}};
  for (const auto& [feature, name] : noSettings) {
    QWidget* sheet = page(feature, name);
    auto* layout = new QVBoxLayout(sheet);
    if (feature == TFeature::fMetricsLeftSideBearing) {
      auto* group = new QGroupBox(QStringLiteral(" Metrics - Left sidebearing point at x=0 "), sheet);
      auto* inner = new QVBoxLayout(group);
      inner->addWidget(new QLabel(QStringLiteral("<No Settings>"), group));
      layout->addWidget(group);
    } else {
      layout->addWidget(new QLabel(QStringLiteral("<No Settings>"), sheet));
    }
    layout->addStretch();
  }

  QWidget* s = page(TFeature::fGlyphOverrideRangeByCodepoints, "tsGlyphOverrideRangeByCodepoints");
  QFormLayout* f = form(s);
  edGlyphOverrideRangeCharacters = new QLineEdit(s);
  edGlyphOverrideRangeCharacters->setObjectName(QStringLiteral("edGlyphOverrideRangeCharacters"));
  f->addRow(QStringLiteral("Code-point(s):"), edGlyphOverrideRangeCharacters);
  btnGlyphOverrideRangeValidateCodepoints = new QPushButton(QStringLiteral("Validate"), s);
  f->addRow(btnGlyphOverrideRangeValidateCodepoints);

  s = page(TFeature::fGlyphOverrideRangeByGlyphNames, "tsGlyphOverrideRangeByGlyphNames");
  f = form(s);
  mmGlyphOverrideRangeGlyphNames = new TPlainTextBox(s);
  mmGlyphOverrideRangeGlyphNames->setObjectName(QStringLiteral("mmGlyphOverrideRangeGlyphNames"));
  f->addRow(QStringLiteral("Glyph names:"), mmGlyphOverrideRangeGlyphNames);
  btnGlyphOverrideRangeGlyphNamesCheck = new QPushButton(QStringLiteral("Check"), s);
  f->addRow(btnGlyphOverrideRangeGlyphNamesCheck);

  s = page(TFeature::fGlyphInsertGlyphs, "tsGlyphInsertGlyphs");
  f = form(s);
  mmGlyphInsertGlyphsNames = new TPlainTextBox(s);
  mmGlyphInsertGlyphsNames->setObjectName(QStringLiteral("mmGlyphInsertGlyphsNames"));
  f->addRow(QStringLiteral("Glyph names:"), mmGlyphInsertGlyphsNames);
  cbGlyphInsertGlyphsRanges = Check(s, "cbGlyphInsertGlyphsRanges", QStringLiteral("Ranges"));
  f->addRow(cbGlyphInsertGlyphsRanges);
  btnGlyphInsertGlyphsNamesCheck = new QPushButton(QStringLiteral("Check"), s);
  f->addRow(btnGlyphInsertGlyphsNamesCheck);

  s = page(TFeature::fGlyphInsertCharacters, "tsGlyphInsertCharacters");
  f = form(s);
  edGlyphInsertCharactersCharacters = new QLineEdit(s);
  edGlyphInsertCharactersCharacters->setObjectName(QStringLiteral("edGlyphInsertCharactersCharacters"));
  f->addRow(QStringLiteral("Code-point(s):"), edGlyphInsertCharactersCharacters);
  btnValidateCodepoints = new QPushButton(QStringLiteral("Validate"), s);
  f->addRow(btnValidateCodepoints);
  cbGlyphInsertCharactersOverrideRange =
      Check(s, "cbGlyphInsertCharactersOverrideRange",
            QStringLiteral("Apply subsequent features to the new characters (will override range)"));
  f->addRow(cbGlyphInsertCharactersOverrideRange);

  s = page(TFeature::fGlyphCompleteComposites, "tsGlyphCompleteComposites");
  f = form(s);
  cbCompleteCompositesMechanism =
      Combo(s, "cbCompleteCompositesMechanism",
            {QStringLiteral("Auto"), QStringLiteral("Anchor Based"), QStringLiteral("Anchor Based Reposition"),
             QStringLiteral("Composite Data")});
  f->addRow(QStringLiteral("Mechanism:"), cbCompleteCompositesMechanism);

  s = page(TFeature::fOutlinePosition, "tsOutlinesPosition");
  f = form(s);
  cbOutlinesPositionCoverage = Combo(s, "cbOutlinesPositionCoverage",
                                     {QStringLiteral("Full"), QStringLiteral("Horizontal"), QStringLiteral("Vertical")});
  f->addRow(QStringLiteral("Coverage:"), cbOutlinesPositionCoverage);
  // This is the signed 16-bit range, the one TrueType uses for glyph coordinates.
  seOutlinesPositionHorizontal = IntSpin(s, "seOutlinesPositionHorizontal", -32768, 32767);
  seOutlinesPositionVertical = IntSpin(s, "seOutlinesPositionVertical", -32768, 32767);
  f->addRow(QStringLiteral("Horizontal:"), seOutlinesPositionHorizontal);
  f->addRow(QStringLiteral("Vertical:"), seOutlinesPositionVertical);
  f->addRow(QStringLiteral("Map to corner or middle:"), CornerPanel(s, QStringLiteral("OutlinesPosition"),
                                                                    rbOutlinesPosition));

  s = page(TFeature::fOutlineMove, "tsOutlinesMove");
  f = form(s);
  seOutlinesMoveHorizontal = IntSpin(s, "seOutlinesMoveHorizontal", -32768, 32767);
  seOutlinesMoveVertical = IntSpin(s, "seOutlinesMoveVertical", -32768, 32767);
  f->addRow(QStringLiteral("Horizontal:"), seOutlinesMoveHorizontal);
  f->addRow(QStringLiteral("Vertical:"), seOutlinesMoveVertical);

  // Rotate, scale and skew share the reference point's controls.
  auto around = [&](QWidget* aSheet, QFormLayout* aForm, const QString& aPrefix, QComboBox*& aType,
                    const QStringList& aItems, QAbstractButton* (&aCorners)[9], QWidget*& aCornerPanel,
                    QWidget*& aFixedPanel, QSpinBox*& aX, QSpinBox*& aY) {
    // The temporary byte array lives until the end of the statement, and Combo copies the name
    // into a QString, so the pointer is not used after it has gone.
    aType = Combo(aSheet, ("cb" + aPrefix + "AroundType").toLatin1().constData(), aItems);
    aForm->addRow(QStringLiteral("Around:"), aType);
    aCornerPanel = CornerPanel(aSheet, aPrefix, aCorners);
    aForm->addRow(aCornerPanel);
    aFixedPanel = new QWidget(aSheet);
    aFixedPanel->setObjectName(QStringLiteral("pnl") + aPrefix + QStringLiteral("Fixed"));
    auto* fixed = new QFormLayout(aFixedPanel);
    aX = IntSpin(aFixedPanel, ("se" + aPrefix + "XPos").toLatin1().constData(), -32768, 32767);
    aY = IntSpin(aFixedPanel, ("se" + aPrefix + "YPos").toLatin1().constData(), -32768, 32767);
    fixed->addRow(QStringLiteral("X Position:"), aX);
    fixed->addRow(QStringLiteral("Y Position:"), aY);
    aForm->addRow(aFixedPanel);
    // Connected only after Combo has added the items. Adding the first item changes the index, and
    // ApplyEnablingRules would then read controls of pages that are not built yet.
    connect(aType, &QComboBox::currentIndexChanged, this, [this] { ApplyEnablingRules(); });
  };

  s = page(TFeature::fOutlineRotate, "tsOutlinesRotate");
  f = form(s);
  seOutlinesRotateAngle = RealSpin(s, "seOutlinesRotateAngle", -360, 360, 4);
  f->addRow(QStringLiteral("Angle (degrees):"), seOutlinesRotateAngle);
  around(s, f, QStringLiteral("OutlinesRotate"), cbOutlinesRotateAroundType, AroundItems(), rbOutlinesRotate,
         pnlOutlinesRotateCorners, pnlOutlinesRotateFixed, seOutlinesRotateXPos, seOutlinesRotateYPos);

  s = page(TFeature::fOutlineScale, "tsOutlinesScale");
  f = form(s);
  seOutlinesScaleHorizontal = RealSpin(s, "seOutlinesScaleHorizontal", -1000, 1000, 4);
  seOutlinesScaleVertical = RealSpin(s, "seOutlinesScaleVertical", -1000, 1000, 4);
  f->addRow(QStringLiteral("Horizontal (%):"), seOutlinesScaleHorizontal);
  f->addRow(QStringLiteral("Vertical (%):"), seOutlinesScaleVertical);
  cbOutlinesScalePreserveBearings = Check(s, "cbOutlinesScalePreserveBearings", QStringLiteral("Preserve side bearings"));
  cbOutlinesScalePreserveThickness =
      Check(s, "cbOutlinesScalePreserveThickness", QStringLiteral("Preserve stroke thickness"));
  f->addRow(cbOutlinesScalePreserveBearings);
  f->addRow(cbOutlinesScalePreserveThickness);
  lblOutlinesScaleThicknessAmount = new QLabel(QStringLiteral("Amount (%):"), s);
  // The amount matters only while the thickness box is checked; ApplyEnablingRules greys it out
  // otherwise. It starts at 100 and is overwritten when a scale step is shown.
  seOutlinesScaleThicknessAmount = RealSpin(s, "seOutlinesScaleThicknessAmount", 0, 100, 0);
  seOutlinesScaleThicknessAmount->setValue(100);
  f->addRow(lblOutlinesScaleThicknessAmount, seOutlinesScaleThicknessAmount);
  // The extra item gets index 3. It refers to a corner too, so the corner buttons stay enabled for
  // both 1 and 3.
  around(s, f, QStringLiteral("OutlinesScale"), cbOutlinesScaleAroundType,
         AroundItems() << QStringLiteral("Corner or middle of contour"), rbOutlinesScale, pnlOutlinesScaleCorners,
         pnlOutlinesScaleFixed, seOutlinesScaleXPos, seOutlinesScaleYPos);
  connect(cbOutlinesScalePreserveThickness, &QCheckBox::toggled, this, [this] { ApplyEnablingRules(); });

  s = page(TFeature::fOutlineMirror, "tsOutlinesMirror");
  f = form(s);
  cbOutlinesMirrorHorizontal = Check(s, "cbOutlinesMirrorHorizontal", QStringLiteral("Horizontal"));
  cbOutlinesMirrorVertical = Check(s, "cbOutlinesMirrorVertical", QStringLiteral("Vertical"));
  cbOutlinesMirrorPreserveBearings =
      Check(s, "cbOutlinesMirrorPreserveBearings", QStringLiteral("Preserve side bearings"));
  f->addRow(cbOutlinesMirrorHorizontal);
  f->addRow(cbOutlinesMirrorVertical);
  f->addRow(cbOutlinesMirrorPreserveBearings);

  s = page(TFeature::fOutlineSkew, "tsOutlinesSkew");
  f = form(s);
  seOutlinesSkewHorizontal = RealSpin(s, "seOutlinesSkewHorizontal", -1000, 1000, 4);
  seOutlinesSkewVertical = RealSpin(s, "seOutlinesSkewVertical", -1000, 1000, 4);
  f->addRow(QStringLiteral("Hor. (deg.):"), seOutlinesSkewHorizontal);
  f->addRow(QStringLiteral("Vert. (deg.):"), seOutlinesSkewVertical);
  around(s, f, QStringLiteral("OutlinesSkew"), cbOutlinesSkewAroundType, AroundItems(), rbOutlinesSkew,
         pnlOutlinesSkewCorners, pnlOutlinesSkewFixed, seOutlinesSkewXPos, seOutlinesSkewYPos);

  s = page(TFeature::fOutlineOnOffCurve, "tsOutlinesOnOffCurve");
  f = form(s);
  cbOutlinesOnOffCurveOnCurve = Check(s, "cbOutlinesOnOffCurveOnCurve", QStringLiteral("On Curve"));
  f->addRow(cbOutlinesOnOffCurveOnCurve);

  s = page(TFeature::fOutlineRoundCorners, "tsOutlinesRoundCorners");
  f = form(s);
  seOutlinesRoundCornersRadius = IntSpin(s, "seOutlinesRoundCornersRadius", 0, 32767);
  cbOutlinesRoundCornersScope =
      Combo(s, "cbOutlinesRoundCornersScope", {QStringLiteral("Outer"), QStringLiteral("Inner"), QStringLiteral("Both")});
  seOutlinesRoundCornersMaxAngle = IntSpin(s, "seOutlinesRoundCornersMaxAngle", 0, 180);
  chkOutlinesRoundCornersAbsorb = Check(s, "chkOutlinesRoundCornersAbsorb", QStringLiteral("Absorb short segments"));
  f->addRow(QStringLiteral("Radius:"), seOutlinesRoundCornersRadius);
  f->addRow(QStringLiteral("Scope:"), cbOutlinesRoundCornersScope);
  f->addRow(QStringLiteral("Max angle (deg):"), seOutlinesRoundCornersMaxAngle);
  f->addRow(chkOutlinesRoundCornersAbsorb);

  s = page(TFeature::fMetricsWidth, "tsMetricsWidth");
  f = form(s);
  cbMetricsWidthType = Combo(s, "cbMetricsWidthType",
                             {QStringLiteral("Fixed value"), QStringLiteral("Increase by"), QStringLiteral("Decrease by"),
                              QStringLiteral("Percentage")});
  edMetricsWidthWidth = RealSpin(s, "edMetricsWidthWidth", 0, 32767, 0);
  cbMetricsWidthAdjust = Combo(s, "cbMetricsWidthAdjust",
                               {QStringLiteral("Both Sides"), QStringLiteral("Left Side"), QStringLiteral("Right Side")});
  f->addRow(QStringLiteral("Change by:"), cbMetricsWidthType);
  f->addRow(QStringLiteral("Value:"), edMetricsWidthWidth);
  f->addRow(QStringLiteral("Adjust:"), cbMetricsWidthAdjust);
  connect(cbMetricsWidthType, &QComboBox::currentIndexChanged, this,
          [this](int aIndex) { edMetricsWidthWidth->setDecimals(aIndex == 3 ? 4 : 0); });

  s = page(TFeature::fMetricsBearings, "tsMetricsBearings");
  f = form(s);
  // Both bearings use the same list, and the position is the stored type. Index 3, the one that
  // changes nothing, disables the value box beside it.
  const QStringList bearingTypes = {QStringLiteral("Set To"), QStringLiteral("Increase By"),
                                    QStringLiteral("Decrease By"), QStringLiteral("Do  Nothing"),
                                    QStringLiteral("Percentage")};
  edMetricsBearingsLeft = IntSpin(s, "edMetricsBearingsLeft", -32768, 32767);
  cbMetricsBearingsLeftType = Combo(s, "cbMetricsBearingsLeftType", bearingTypes);
  edMetricsBearingsRight = IntSpin(s, "edMetricsBearingsRight", -32768, 32767);
  cbMetricsBearingsRightType = Combo(s, "cbMetricsBearingsRightType", bearingTypes);
  f->addRow(QStringLiteral("Left Side Bearing:"), cbMetricsBearingsLeftType);
  f->addRow(QString(), edMetricsBearingsLeft);
  f->addRow(QStringLiteral("Right Side Bearing:"), cbMetricsBearingsRightType);
  f->addRow(QString(), edMetricsBearingsRight);
  connect(cbMetricsBearingsLeftType, &QComboBox::currentIndexChanged, this, [this] { ApplyEnablingRules(); });
  connect(cbMetricsBearingsRightType, &QComboBox::currentIndexChanged, this, [this] { ApplyEnablingRules(); });

  s = page(TFeature::fEffectsItalic, "tsEffectsItalic");
  f = form(s);
  seEffectsItalicAngle = RealSpin(s, "seEffectsItalicAngle", -80, 80, 4);
  cbEffectsItalicSetMetrics =
      Check(s, "cbEffectsItalicSetMetrics", QStringLiteral("Set font subfamily and font design to italic"));
  cbEffectsItalicPreserveBearings = Check(s, "cbEffectsItalicPreserveBearings", QStringLiteral("Preserve side bearings"));
  f->addRow(QStringLiteral("Angle:"), seEffectsItalicAngle);
  f->addRow(cbEffectsItalicSetMetrics);
  f->addRow(cbEffectsItalicPreserveBearings);

  // Bold, thin and hollow share the two amounts and the bearings box. The layout is returned so
  // that a page can add rows of its own, as the bold page does with its metrics box.
  auto thickness = [&](TFeature aFeature, const char* aPage, const QString& aPrefix, QSpinBox*& aH, QSpinBox*& aV,
                       QCheckBox*& aBearings, const char* aBearingsName) {
    QWidget* sheet = page(aFeature, aPage);
    QFormLayout* layout = form(sheet);
    aH = IntSpin(sheet, ("se" + aPrefix + "Horizontal").toLatin1().constData(), 0, 65535);
    aV = IntSpin(sheet, ("se" + aPrefix + "Vertical").toLatin1().constData(), 0, 65535);
    aBearings = Check(sheet, aBearingsName, QStringLiteral("Preserve side bearings"));
    layout->addRow(QStringLiteral("Horizontal:"), aH);
    layout->addRow(QStringLiteral("Vertical:"), aV);
    layout->addRow(aBearings);
    return layout;
  };
  // The new check box takes its parent from fPages, and that entry is filled by this very call. It
  // works because C++17 evaluates the object of a member call, here thickness(...), before the
  // arguments of addRow.
  thickness(TFeature::fEffectsBold, "tsEffectsBold", QStringLiteral("EffectsBold"), seEffectsBoldHorizontal,
            seEffectsBoldVertical, cbEffectsBoldPreserveBearings, "cbEffectsBoldPreserveBearings")
      ->addRow(cbEffectsBoldSetMetrics = Check(fPages[int(TFeature::fEffectsBold)], "cbEffectsBoldSetMetrics",
                                               QStringLiteral("Set font subfamily and font design to bold")));
  thickness(TFeature::fEffectsThin, "tsEffectsThin", QStringLiteral("EffectsThin"), seEffectsThinHorizontal,
            seEffectsThinVertical, seEffectsThinPreserveBearings, "seEffectsThinPreserveBearings");
  thickness(TFeature::fEffectsHollow, "tsEffectsHollow", QStringLiteral("EffectsHollow"), seEffectsHollowHorizontal,
            seEffectsHollowVertical, cbEffectsHollowPreserveBearings, "cbEffectsHollowPreserveBearings");

  s = page(TFeature::fEffectsRandomPointMovement, "tsEffectsRandomMovePoints");
  f = form(s);
  cbRandomMovePointsMoveType = Combo(s, "cbRandomMovePointsMoveType",
                                     {QStringLiteral("All"), QStringLiteral("On curve"), QStringLiteral("Off curve")});
  seRandomMovePointsMaxHorizontal = IntSpin(s, "seRandomMovePointsMaxHorizontal", 0, 32767);
  seRandomMovePointsMaxVertical = IntSpin(s, "seRandomMovePointsMaxVertical", 0, 32767);
  f->addRow(QStringLiteral("Move points:"), cbRandomMovePointsMoveType);
  f->addRow(QStringLiteral("Max hor:"), seRandomMovePointsMaxHorizontal);
  f->addRow(QStringLiteral("Max vert:"), seRandomMovePointsMaxVertical);

  s = page(TFeature::fOtherComments, "tsOtherComments");
  auto* comments = new QVBoxLayout(s);
  mmOtherCommentsContent = new TPlainTextBox(s);
  mmOtherCommentsContent->setObjectName(QStringLiteral("mmOtherCommentsContent"));
  comments->addWidget(mmOtherCommentsContent);

  // Horizontal coverage (1) disables the vertical value, vertical coverage (2) disables the
  // horizontal one, and full coverage (0) leaves both enabled.
  connect(cbOutlinesPositionCoverage, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
    seOutlinesPositionVertical->setEnabled(aIndex != 1);
    seOutlinesPositionHorizontal->setEnabled(aIndex != 2);
  });
  // Both validate buttons are guarded, as parsing the typed code points can raise.
  connect(btnGlyphOverrideRangeValidateCodepoints, &QPushButton::clicked, this,
          [this] { Guarded([this] { ValidateCodepoints(edGlyphOverrideRangeCharacters); }); });
  connect(btnValidateCodepoints, &QPushButton::clicked, this,
          [this] { Guarded([this] { ValidateCodepoints(edGlyphInsertCharactersCharacters); }); });
  // The flag tells the two checks apart: false counts names the font already has, for a range, and
  // true counts names that would be new, for inserting.
  connect(btnGlyphOverrideRangeGlyphNamesCheck, &QPushButton::clicked, this,
          [this] { CheckGlyphNames(mmGlyphOverrideRangeGlyphNames, false); });
  connect(btnGlyphInsertGlyphsNamesCheck, &QPushButton::clicked, this,
          [this] { CheckGlyphNames(mmGlyphInsertGlyphsNames, true); });
  // This reads combo boxes from several pages, so it has to come after the last of them has been
  // created.
  ApplyEnablingRules();
}

// Returns whether the action ran to its end, which the OK button uses to decide about closing.
// Steps the action finished before it raised are not undone.
bool TTransformForm::Guarded(const std::function<void()>& aAction) {
  try {
    aAction();
    return true;
  } catch (const std::exception& e) {
    // A code point that does not parse or a script that does not load: told
    // here, so that nothing leaves the event handler.
    ShowError(QString::fromUtf8(e.what()));
    return false;
  }
}

// Category nodes carry no feature number. Only the leaves have a parent, and that is how
// UpdateButtons and AddSelectedFeature tell a feature from a heading.
void TTransformForm::BuildTree() {
  tvAvailableFeatures->clear();
  for (const TCategory& category : Categories()) {
    auto* node = new QTreeWidgetItem(tvAvailableFeatures, {Tr(category.Key, category.Name)});
    for (const TFeatureEntry& entry : category.Features) {
      auto* leaf = new QTreeWidgetItem(node, {Tr(entry.Key, entry.Name)});
      leaf->setData(0, kFeatureRole, int(entry.Feature));
    }
  }
  tvAvailableFeatures->expandAll();
}

// Prepares the form for one use. SelectedGlyphListCount and FontContainer must be set before, as
// they decide which range choices are open: without selected glyphs the range is fixed to all, and
// without a variable font the layer choice is hidden. The saved program is loaded last, when the
// tree and the buttons are ready for it.
void TTransformForm::Initialize() {
  if (SelectedGlyphListCount > 0) {
    cbRangeGlyphs->setCurrentIndex(1);
  } else {
    cbRangeGlyphs->setCurrentIndex(0);
    cbRangeGlyphs->setEnabled(false);
  }
  const bool variable = FontContainer && FontContainer->IsVariable();
  lblRangeLayers->setVisible(variable);
  cbRangeLayers->setVisible(variable);
  pcFeatureSettings->setCurrentWidget(tsNone);
  BuildTree();
  UpdateButtons();
  QString path;
  if (TSystemUtils::GetDataPath(QString(), QStringLiteral("CurrentTransformProgram.xml"), path, true)) {
    try {
      LoadProgramFromFile(path);
    } catch (const std::exception&) {
      // A damaged program file starts the dialog with what could be read.
    }
  }
}

QString TTransformForm::CurrentProgramPath() {
  QString path;
  TSystemUtils::GetDataPath(QString(), QStringLiteral("CurrentTransformProgram.xml"), path, false);
  return path;
}

// The last program is written without asking. Storing the shown page is part of SaveProgramToFile,
// so a page that cannot be parsed ends here as well and the file is not written. An empty path
// means there is no place to save to.
void TTransformForm::Finalize() {
  try {
    const QString path = CurrentProgramPath();
    if (!path.isEmpty()) SaveProgramToFile(path);
  } catch (const std::exception&) {
    // The program was run already; only its copy for the next time is lost.
  }
}

TSelectionTarget TTransformForm::GetTarget() const {
  // isVisible would be false as soon as the dialog is closed, although the choice still counts.
  // isVisibleTo asks only whether the box is hidden within the form, which Initialize does for a
  // font that is not variable; the target is then the active layer. The cast is needed because Qt
  // takes a pointer that is not const.
  if (cbRangeLayers->isVisibleTo(const_cast<TTransformForm*>(this))) {
    if (cbRangeLayers->currentIndex() == 1) return TSelectionTarget::stVisibleLayers;
    if (cbRangeLayers->currentIndex() == 2) return TSelectionTarget::stAllLayers;
  }
  return TSelectionTarget::stActiveLayer;
}

bool TTransformForm::UseRangeSelection() const { return cbRangeGlyphs->currentIndex() == 1; }

// Adding needs a leaf of the tree, removing any current row, and moving a neighbour in that
// direction: with three rows, row 0 can only go down and row 2 only up. Saving depends on the
// program, not on the selection. Call this after each change to the list or the program made under
// blocked signals.
void TTransformForm::UpdateButtons() {
  QTreeWidgetItem* node = tvAvailableFeatures->currentItem();
  sbAdd->setEnabled(node && node->parent());
  const int row = lbProgram->currentRow();
  sbRemove->setEnabled(row >= 0);
  sbMoveUp->setEnabled(row > 0);
  sbMoveDown->setEnabled(row >= 0 && row < lbProgram->count() - 1);
  sbSave->setEnabled(fTransformProgram.Count() > 0);
}

// The row only borrows the step, which fTransformProgram owns. A row must therefore be gone, or at
// least not be read any more, once its step is freed. Giving the list as parent appends the row at
// the end, and the caption is cut to 200 characters.
void TTransformForm::AddRow(TBaseTransformFeature& aStep) {
  auto* item = new QListWidgetItem(aStep.ToShortString().left(200), lbProgram);
  item->setData(kFeatureRole, QVariant::fromValue(static_cast<void*>(&aStep)));
}

// Appends a new step to the program and its row to the list, then makes it the current one. A
// category heading, or a feature for which no step can be created, is ignored without a message.
void TTransformForm::AddSelectedFeature() {
  QTreeWidgetItem* node = tvAvailableFeatures->currentItem();
  if (!node || !node->parent()) return;
  std::unique_ptr<TBaseTransformFeature> step = CreateTransformFeature(TFeature(node->data(0, kFeatureRole).toInt()));
  if (!step) return;
  // A step added by hand starts with mechanism 0, "Auto", whatever CreateTransformFeature has set.
  if (auto* composites = dynamic_cast<TTransformFeatureGlyphCompleteComposites*>(step.get()))
    composites->Mechanism = 0;
  // The reference is taken before the pointer is moved into the program. The step itself stays
  // where it is on the heap, so the reference can be used for the row.
  TBaseTransformFeature& added = *step;
  fTransformProgram.Add(std::move(step));
  AddRow(added);
  {
    // With signals on, setting the row would run ProgramRowClicked and its store from in here. The
    // change is made silently, and the exchange of pages follows explicitly below.
    const QSignalBlocker blocker(lbProgram);
    lbProgram->setCurrentRow(lbProgram->count() - 1);
  }
  UpdateButtons();
  CommitAndShowSelected();
}

void TTransformForm::ProgramRowClicked() {
  UpdateButtons();
  // The same row again needs no work: its page is already shown, and loading it once more would
  // overwrite edits that are not yet stored.
  if (lbProgram->currentRow() == fListBoxIndex) return;
  try {
    CommitAndShowSelected();
  } catch (...) {
    // The shown page could not be stored: its row stays the selected one, so
    // that the list names the step the page shows.
    if (fActiveTransformFeature && fListBoxIndex >= 0 && fListBoxIndex < lbProgram->count()) {
      const QSignalBlocker blocker(lbProgram);
      lbProgram->setCurrentRow(fListBoxIndex);
      UpdateButtons();
    }
    // Passed on so that Guarded, which wraps both connections to this method, can show the reason.
    throw;
  }
}

// The one way from one step to another. Storing goes by the old fListBoxIndex and showing by the
// list's current row: on a change from row 2 to row 0, the controls go into step 2 and row 2 gets
// its new caption, then step 0 is loaded and fListBoxIndex becomes 0. If storing raises, nothing
// is loaded and the page keeps its input. Without a current row the page is given up and not
// stored.
void TTransformForm::CommitAndShowSelected() {
  if (lbProgram->currentRow() < 0) {
    fActiveTransformFeature = nullptr;
    pcFeatureSettings->setCurrentWidget(tsNone);
    return;
  }
  StoreActiveFeature();
  ShowSelectedFeature();
}

void TTransformForm::ShowPage(TFeature aFeature) { pcFeatureSettings->setCurrentWidget(PageOf(aFeature)); }

// Copies the controls of the shown page into the active step; without one it does nothing. The
// static casts rely on Feature() naming the step's real class. Each branch has its counterpart in
// ShowSelectedFeature, and the two must treat a value alike, signs and line breaks included, or it
// would change each time the user visits the step.
void TTransformForm::StoreActiveFeature() {
  TBaseTransformFeature* step = fActiveTransformFeature;
  if (!step) return;
  ShowPage(step->Feature());
  switch (step->Feature()) {
    case TFeature::fGlyphOverrideRangeByCodepoints:
      // RangeTextToStorage runs before the assignment, so if it raises on text it cannot read, the
      // step keeps its former characters.
      static_cast<TTransformFeatureGlyphOverrideRangeByCodepoints*>(step)->Characters =
          RangeTextToStorage(edGlyphOverrideRangeCharacters->text());
      break;
    case TFeature::fGlyphOverrideRangeByGlyphNames:
      static_cast<TTransformFeatureGlyphOverrideRangeByGlyphNames*>(step)->GlyphNames =
          MemoText(mmGlyphOverrideRangeGlyphNames);
      break;
    case TFeature::fGlyphInsertGlyphs: {
      auto* s = static_cast<TTransformFeatureGlyphInsertGlyphs*>(step);
      s->GlyphNames = MemoText(mmGlyphInsertGlyphsNames);
      s->Ranges = cbGlyphInsertGlyphsRanges->isChecked();
      break;
    }
    case TFeature::fGlyphInsertCharacters: {
      auto* s = static_cast<TTransformFeatureGlyphInsertCharacters*>(step);
      s->Characters = RangeTextToStorage(edGlyphInsertCharactersCharacters->text());
      s->OverrideRange = cbGlyphInsertCharactersOverrideRange->isChecked();
      break;
    }
    case TFeature::fGlyphCompleteComposites:
      static_cast<TTransformFeatureGlyphCompleteComposites*>(step)->Mechanism =
          cbCompleteCompositesMechanism->currentIndex();
      break;
    case TFeature::fOutlinePosition: {
      auto* s = static_cast<TTransformFeatureOutlinePosition*>(step);
      s->Coverage = cbOutlinesPositionCoverage->currentIndex();
      s->Horizontal = Rounded(seOutlinesPositionHorizontal->value());
      s->Vertical = Rounded(seOutlinesPositionVertical->value());
      // With no button checked, the step's own corner is kept and not replaced by some default.
      s->AroundCorner = CheckedCorner(rbOutlinesPosition, s->AroundCorner);
      break;
    }
    case TFeature::fOutlineMove: {
      auto* s = static_cast<TTransformFeatureOutlineMove*>(step);
      s->Horizontal = seOutlinesMoveHorizontal->value();
      s->Vertical = seOutlinesMoveVertical->value();
      break;
    }
    case TFeature::fOutlineRotate: {
      auto* s = static_cast<TTransformFeatureOutlineRotate*>(step);
      // The step keeps the opposite sign of what the user sees: 30 in the box is stored as -30,
      // and ShowSelectedFeature turns it back to 30.
      s->Angle = -seOutlinesRotateAngle->value();
      s->AroundType = cbOutlinesRotateAroundType->currentIndex();
      s->AroundCorner = CheckedCorner(rbOutlinesRotate, s->AroundCorner);
      s->AroundXPos = seOutlinesRotateXPos->value();
      s->AroundYPos = seOutlinesRotateYPos->value();
      break;
    }
    case TFeature::fOutlineScale: {
      auto* s = static_cast<TTransformFeatureOutlineScale*>(step);
      s->Horizontal = seOutlinesScaleHorizontal->value();
      s->Vertical = seOutlinesScaleVertical->value();
      s->PreserveBearings = cbOutlinesScalePreserveBearings->isChecked();
      s->PreserveThickness = cbOutlinesScalePreserveThickness->isChecked();
      s->ThicknessCompensation = seOutlinesScaleThicknessAmount->value();
      s->AroundType = cbOutlinesScaleAroundType->currentIndex();
      s->AroundCorner = CheckedCorner(rbOutlinesScale, s->AroundCorner);
      s->AroundXPos = seOutlinesScaleXPos->value();
      s->AroundYPos = seOutlinesScaleYPos->value();
      break;
    }
    case TFeature::fOutlineMirror: {
      auto* s = static_cast<TTransformFeatureOutlineMirror*>(step);
      s->Horizontal = cbOutlinesMirrorHorizontal->isChecked();
      s->Vertical = cbOutlinesMirrorVertical->isChecked();
      s->PreserveBearings = cbOutlinesMirrorPreserveBearings->isChecked();
      break;
    }
    case TFeature::fOutlineSkew: {
      auto* s = static_cast<TTransformFeatureOutlineSkew*>(step);
      s->SetHorizontal(seOutlinesSkewHorizontal->value());
      s->SetVertical(seOutlinesSkewVertical->value());
      s->AroundType = cbOutlinesSkewAroundType->currentIndex();
      s->AroundCorner = CheckedCorner(rbOutlinesSkew, s->AroundCorner);
      s->AroundXPos = seOutlinesSkewXPos->value();
      s->AroundYPos = seOutlinesSkewYPos->value();
      break;
    }
    case TFeature::fOutlineOnOffCurve:
      static_cast<TTransformFeatureOutlineOnOffCurve*>(step)->OnCurve = cbOutlinesOnOffCurveOnCurve->isChecked();
      break;
    case TFeature::fOutlineRoundCorners: {
      auto* s = static_cast<TTransformFeatureOutlineRoundCorners*>(step);
      s->Radius = seOutlinesRoundCornersRadius->value();
      // The index is cast straight to the enum, so the items Outer, Inner and Both must stay in
      // the order of TRoundCornerScope.
      s->Scope = TRoundCornerScope(cbOutlinesRoundCornersScope->currentIndex());
      s->MaxAngle = seOutlinesRoundCornersMaxAngle->value();
      s->Absorb = chkOutlinesRoundCornersAbsorb->isChecked();
      break;
    }
    case TFeature::fMetricsWidth: {
      auto* s = static_cast<TTransformFeatureMetricsWidth*>(step);
      s->WidthType = cbMetricsWidthType->currentIndex();
      s->Width = double(Rounded(edMetricsWidthWidth->value()));
      s->Adjust = cbMetricsWidthAdjust->currentIndex();
      break;
    }
    case TFeature::fMetricsBearings: {
      auto* s = static_cast<TTransformFeatureMetricsBearings*>(step);
      s->LeftSideValue = edMetricsBearingsLeft->value();
      s->LeftSideType = cbMetricsBearingsLeftType->currentIndex();
      s->RightSideValue = edMetricsBearingsRight->value();
      s->RightSideType = cbMetricsBearingsRightType->currentIndex();
      break;
    }
    case TFeature::fEffectsItalic: {
      auto* s = static_cast<TTransformFeatureEffectsItalic*>(step);
      // Negated like the rotation angle. The worker undoes this before it writes the font's italic
      // angle, so 12 typed here is -12 in the step and 12 in the metrics.
      s->Angle = -seEffectsItalicAngle->value();
      s->UpdateMetrics = cbEffectsItalicSetMetrics->isChecked();
      s->PreserveBearings = cbEffectsItalicPreserveBearings->isChecked();
      break;
    }
    case TFeature::fEffectsBold: {
      auto* s = static_cast<TTransformFeatureEffectsBold*>(step);
      s->Horizontal = seEffectsBoldHorizontal->value();
      s->Vertical = seEffectsBoldVertical->value();
      s->PreserveBearings = cbEffectsBoldPreserveBearings->isChecked();
      s->UpdateMetrics = cbEffectsBoldSetMetrics->isChecked();
      break;
    }
    case TFeature::fEffectsThin: {
      auto* s = static_cast<TTransformFeatureEffectsThin*>(step);
      s->Horizontal = seEffectsThinHorizontal->value();
      s->Vertical = seEffectsThinVertical->value();
      s->PreserveBearings = seEffectsThinPreserveBearings->isChecked();
      break;
    }
    case TFeature::fEffectsHollow: {
      auto* s = static_cast<TTransformFeatureEffectsHollow*>(step);
      s->Horizontal = seEffectsHollowHorizontal->value();
      s->Vertical = seEffectsHollowVertical->value();
      s->PreserveBearings = cbEffectsHollowPreserveBearings->isChecked();
      break;
    }
    case TFeature::fEffectsRandomPointMovement: {
      auto* s = static_cast<TTransformFeatureEffectsRandomMovePoints*>(step);
      s->MoveType = cbRandomMovePointsMoveType->currentIndex();
      s->MaxHorizontal = seRandomMovePointsMaxHorizontal->value();
      s->MaxVertical = seRandomMovePointsMaxVertical->value();
      break;
    }
    case TFeature::fOtherComments:
      static_cast<TTransformFeatureOtherComments*>(step)->Content = MemoText(mmOtherCommentsContent);
      break;
    default:
      break;
  }
  // The settings can change the step's short text, so its row is renewed. fListBoxIndex is still
  // the row of the stored step here, while the list's current row may already be the next one.
  if (fListBoxIndex >= 0 && fListBoxIndex < lbProgram->count())
    lbProgram->item(fListBoxIndex)->setText(step->ToShortString().left(200));
}

// Makes the current row's step the active one and fills its page. It overwrites the controls
// without asking, so the previous step must have been stored or dropped before;
// CommitAndShowSelected sees to that order. A null step shows the empty page.
void TTransformForm::ShowSelectedFeature() {
  QListWidgetItem* item = lbProgram->currentItem();
  fActiveTransformFeature = item ? static_cast<TBaseTransformFeature*>(item->data(kFeatureRole).value<void*>()) : nullptr;
  // Kept in step with fActiveTransformFeature: the two together say which row the page on show
  // belongs to.
  fListBoxIndex = lbProgram->currentRow();
  TBaseTransformFeature* step = fActiveTransformFeature;
  if (!step) {
    pcFeatureSettings->setCurrentWidget(tsNone);
    return;
  }
  ShowPage(step->Feature());
  switch (step->Feature()) {
    case TFeature::fGlyphOverrideRangeByCodepoints:
      edGlyphOverrideRangeCharacters->setText(
          static_cast<TTransformFeatureGlyphOverrideRangeByCodepoints*>(step)->Characters);
      break;
    case TFeature::fGlyphOverrideRangeByGlyphNames:
      SetMemoText(mmGlyphOverrideRangeGlyphNames, 
          static_cast<TTransformFeatureGlyphOverrideRangeByGlyphNames*>(step)->GlyphNames);
      break;
    case TFeature::fGlyphInsertGlyphs: {
      auto* s = static_cast<TTransformFeatureGlyphInsertGlyphs*>(step);
      SetMemoText(mmGlyphInsertGlyphsNames, s->GlyphNames);
      cbGlyphInsertGlyphsRanges->setChecked(s->Ranges);
      break;
    }
    case TFeature::fGlyphInsertCharacters: {
      auto* s = static_cast<TTransformFeatureGlyphInsertCharacters*>(step);
      edGlyphInsertCharactersCharacters->setText(s->Characters);
      cbGlyphInsertCharactersOverrideRange->setChecked(s->OverrideRange);
      break;
    }
    case TFeature::fGlyphCompleteComposites:
      cbCompleteCompositesMechanism->setCurrentIndex(
          static_cast<TTransformFeatureGlyphCompleteComposites*>(step)->Mechanism);
      break;
    case TFeature::fOutlinePosition: {
      auto* s = static_cast<TTransformFeatureOutlinePosition*>(step);
      const QSignalBlocker blocker(cbOutlinesPositionCoverage);
      cbOutlinesPositionCoverage->setCurrentIndex(s->Coverage);
      seOutlinesPositionHorizontal->setValue(s->Horizontal);
      seOutlinesPositionVertical->setValue(s->Vertical);
      ShowCorner(rbOutlinesPosition, s->AroundCorner);
      break;
    }
    case TFeature::fOutlineMove: {
      auto* s = static_cast<TTransformFeatureOutlineMove*>(step);
      seOutlinesMoveHorizontal->setValue(s->Horizontal);
      seOutlinesMoveVertical->setValue(s->Vertical);
      break;
    }
    case TFeature::fOutlineRotate: {
      auto* s = static_cast<TTransformFeatureOutlineRotate*>(step);
      // The sign is turned back for display, so a stored -30 appears as 30.
      seOutlinesRotateAngle->setValue(-s->Angle);
      cbOutlinesRotateAroundType->setCurrentIndex(s->AroundType);
      ShowCorner(rbOutlinesRotate, s->AroundCorner);
      seOutlinesRotateXPos->setValue(s->AroundXPos);
      seOutlinesRotateYPos->setValue(s->AroundYPos);
      break;
    }
    case TFeature::fOutlineScale: {
      auto* s = static_cast<TTransformFeatureOutlineScale*>(step);
      seOutlinesScaleHorizontal->setValue(s->Horizontal);
      seOutlinesScaleVertical->setValue(s->Vertical);
      cbOutlinesScalePreserveBearings->setChecked(s->PreserveBearings);
      cbOutlinesScalePreserveThickness->setChecked(s->PreserveThickness);
      seOutlinesScaleThicknessAmount->setValue(s->ThicknessCompensation);
      cbOutlinesScaleAroundType->setCurrentIndex(s->AroundType);
      ShowCorner(rbOutlinesScale, s->AroundCorner);
      seOutlinesScaleXPos->setValue(s->AroundXPos);
      seOutlinesScaleYPos->setValue(s->AroundYPos);
      break;
    }
    case TFeature::fOutlineMirror: {
      auto* s = static_cast<TTransformFeatureOutlineMirror*>(step);
      cbOutlinesMirrorHorizontal->setChecked(s->Horizontal);
      cbOutlinesMirrorVertical->setChecked(s->Vertical);
      cbOutlinesMirrorPreserveBearings->setChecked(s->PreserveBearings);
      break;
    }
    case TFeature::fOutlineSkew: {
      auto* s = static_cast<TTransformFeatureOutlineSkew*>(step);
      seOutlinesSkewHorizontal->setValue(s->Horizontal());
      seOutlinesSkewVertical->setValue(s->Vertical());
      cbOutlinesSkewAroundType->setCurrentIndex(s->AroundType);
      ShowCorner(rbOutlinesSkew, s->AroundCorner);
      seOutlinesSkewXPos->setValue(s->AroundXPos);
      seOutlinesSkewYPos->setValue(s->AroundYPos);
      break;
    }
    case TFeature::fOutlineOnOffCurve:
      cbOutlinesOnOffCurveOnCurve->setChecked(static_cast<TTransformFeatureOutlineOnOffCurve*>(step)->OnCurve);
      break;
    case TFeature::fOutlineRoundCorners: {
      auto* s = static_cast<TTransformFeatureOutlineRoundCorners*>(step);
      seOutlinesRoundCornersRadius->setValue(s->Radius);
      cbOutlinesRoundCornersScope->setCurrentIndex(int(s->Scope));
      seOutlinesRoundCornersMaxAngle->setValue(s->MaxAngle);
      chkOutlinesRoundCornersAbsorb->setChecked(s->Absorb);
      break;
    }
    case TFeature::fMetricsWidth: {
      auto* s = static_cast<TTransformFeatureMetricsWidth*>(step);
      const QSignalBlocker blocker(cbMetricsWidthType);
      cbMetricsWidthType->setCurrentIndex(s->WidthType);
      edMetricsWidthWidth->setValue(s->Width);
      cbMetricsWidthAdjust->setCurrentIndex(s->Adjust);
      break;
    }
    case TFeature::fMetricsBearings: {
      auto* s = static_cast<TTransformFeatureMetricsBearings*>(step);
      edMetricsBearingsLeft->setValue(s->LeftSideValue);
      cbMetricsBearingsLeftType->setCurrentIndex(s->LeftSideType);
      edMetricsBearingsRight->setValue(s->RightSideValue);
      cbMetricsBearingsRightType->setCurrentIndex(s->RightSideType);
      break;
    }
    case TFeature::fEffectsItalic: {
      auto* s = static_cast<TTransformFeatureEffectsItalic*>(step);
      seEffectsItalicAngle->setValue(-s->Angle);
      cbEffectsItalicSetMetrics->setChecked(s->UpdateMetrics);
      cbEffectsItalicPreserveBearings->setChecked(s->PreserveBearings);
      break;
    }
    case TFeature::fEffectsBold: {
      auto* s = static_cast<TTransformFeatureEffectsBold*>(step);
      seEffectsBoldHorizontal->setValue(s->Horizontal);
      seEffectsBoldVertical->setValue(s->Vertical);
      cbEffectsBoldPreserveBearings->setChecked(s->PreserveBearings);
      cbEffectsBoldSetMetrics->setChecked(s->UpdateMetrics);
      break;
    }
    case TFeature::fEffectsThin: {
      auto* s = static_cast<TTransformFeatureEffectsThin*>(step);
      seEffectsThinHorizontal->setValue(s->Horizontal);
      seEffectsThinVertical->setValue(s->Vertical);
      seEffectsThinPreserveBearings->setChecked(s->PreserveBearings);
      break;
    }
    case TFeature::fEffectsHollow: {
      auto* s = static_cast<TTransformFeatureEffectsHollow*>(step);
      seEffectsHollowHorizontal->setValue(s->Horizontal);
      seEffectsHollowVertical->setValue(s->Vertical);
      cbEffectsHollowPreserveBearings->setChecked(s->PreserveBearings);
      break;
    }
    case TFeature::fEffectsRandomPointMovement: {
      auto* s = static_cast<TTransformFeatureEffectsRandomMovePoints*>(step);
      cbRandomMovePointsMoveType->setCurrentIndex(s->MoveType);
      seRandomMovePointsMaxHorizontal->setValue(s->MaxHorizontal);
      seRandomMovePointsMaxVertical->setValue(s->MaxVertical);
      break;
    }
    case TFeature::fOtherComments:
      SetMemoText(mmOtherCommentsContent, static_cast<TTransformFeatureOtherComments*>(step)->Content);
      break;
    default:
      break;
  }
  // Needed even though the combo boxes are connected to the same rules: setting an index that is
  // already set raises no signal.
  ApplyEnablingRules();
}

// Sets the enabled state of dependent controls on the rotate, skew, scale and bearings pages from
// their current choices. It works on all four pages whichever one is shown, so it can be called at
// any time after BuildPages and repeated without effect.
void TTransformForm::ApplyEnablingRules() {
  const int rotate = cbOutlinesRotateAroundType->currentIndex();
  SetPanelEnabled(pnlOutlinesRotateCorners, rotate == 1);
  SetPanelEnabled(pnlOutlinesRotateFixed, rotate == 2);
  const int skew = cbOutlinesSkewAroundType->currentIndex();
  SetPanelEnabled(pnlOutlinesSkewCorners, skew == 1);
  SetPanelEnabled(pnlOutlinesSkewFixed, skew == 2);
  const int scale = cbOutlinesScaleAroundType->currentIndex();
  // Choices 1 and 3 both refer to a corner or middle, of the glyph or of the contour; only 2 needs
  // the typed position.
  SetPanelEnabled(pnlOutlinesScaleCorners, scale == 1 || scale == 3);
  SetPanelEnabled(pnlOutlinesScaleFixed, scale == 2);
  const bool thickness = cbOutlinesScalePreserveThickness->isChecked();
  lblOutlinesScaleThicknessAmount->setEnabled(thickness);
  seOutlinesScaleThicknessAmount->setEnabled(thickness);
  edMetricsBearingsLeft->setEnabled(cbMetricsBearingsLeftType->currentIndex() != 3);
  edMetricsBearingsRight->setEnabled(cbMetricsBearingsRightType->currentIndex() != 3);
}

void TTransformForm::RemoveActiveFeature() {
  const int row = lbProgram->currentRow();
  if (row < 0) return;
  // The row's own step goes with it: the shown step may be another one when
  // its page could not be stored, and the list must not keep a freed step.
  auto* step = static_cast<TBaseTransformFeature*>(lbProgram->item(row)->data(kFeatureRole).value<void*>());
  {
    const QSignalBlocker blocker(lbProgram);
    // takeItem only detaches the row, and the caller then owns it, hence the delete.
    delete lbProgram->takeItem(row);
    // The row that moves up takes the place of the removed one; after the last row it is the new
    // last one. Removing row 0 of three selects row 0 again, removing row 2 selects row 1.
    lbProgram->setCurrentRow(row < lbProgram->count() ? row : lbProgram->count() - 1);
    if (lbProgram->count() == 0) lbProgram->setCurrentRow(-1);
  }
  fTransformProgram.Remove(step);
  // Cleared before the next exchange of pages, so that StoreActiveFeature returns at once and does
  // not write into the step just freed. No text is parsed on this path either.
  fActiveTransformFeature = nullptr;
  fListBoxIndex = lbProgram->currentRow();
  UpdateButtons();
  CommitAndShowSelected();
}

// aBy is -1 for up and 1 for down; a move past either end is ignored. The program and the list are
// changed by the same two positions, so that row n goes on standing for step n. The page stays as
// it is, with any edits not yet stored.
void TTransformForm::MoveActiveFeature(int aBy) {
  const int row = lbProgram->currentRow();
  const int to = row + aBy;
  if (row < 0 || to < 0 || to >= lbProgram->count()) return;
  fTransformProgram.Move(row, to);
  {
    const QSignalBlocker blocker(lbProgram);
    // The same item is put back, so it keeps its pointer to the step. Taking it out changes the
    // current row for a moment, which is why the signals are blocked.
    QListWidgetItem* item = lbProgram->takeItem(row);
    lbProgram->insertItem(to, item);
    lbProgram->setCurrentRow(to);
  }
  fListBoxIndex = to;
  UpdateButtons();
}

// Replaces the program and rebuilds the list from it. The rows, the active step and the page are
// dropped before the load, because they refer to steps that loading replaces. Edits on the shown
// page are given up, not stored.
void TTransformForm::LoadProgramFromFile(const QString& aFileName) {
  {
    const QSignalBlocker blocker(lbProgram);
    lbProgram->clear();
  }
  fActiveTransformFeature = nullptr;
  fListBoxIndex = -1;
  pcFeatureSettings->setCurrentWidget(tsNone);
  try {
    fTransformProgram.LoadFromFile(aFileName);
  } catch (...) {
    // The steps the program holds after a failed load still get their rows, so that list and
    // program agree. No row is selected, and the error goes on to the caller, which shows it or,
    // in Initialize, starts without a message.
    for (int i = 0; i < fTransformProgram.Count(); ++i) AddRow(*fTransformProgram.Get(i));
    UpdateButtons();
    throw;
  }
  for (int i = 0; i < fTransformProgram.Count(); ++i) AddRow(*fTransformProgram.Get(i));
  if (lbProgram->count() > 0) {
    {
      // The first row is selected silently and then shown by the explicit call. There is no active
      // step at this point, so that call only loads.
      const QSignalBlocker blocker(lbProgram);
      lbProgram->setCurrentRow(0);
    }
    UpdateButtons();
    CommitAndShowSelected();
  } else {
    UpdateButtons();
  }
}

// The page on show is stored first, so that its latest edits are part of the file. If that raises,
// the file has not been touched yet.
void TTransformForm::SaveProgramToFile(const QString& aFileName) {
  CommitAndShowSelected();
  fTransformProgram.SaveToFile(aFileName);
}

void TTransformForm::LoadClick() {
  TAppSettings& settings = AppSettings();
  const QString fileName = ChooseOpenFile(settings.OpenDialogInitialDirTransform);
  if (fileName.isEmpty()) return;
  // The folder is remembered before loading, so the next dialog opens there even when the script
  // turns out to be unreadable. The script's name is taken over only after a successful load.
  settings.OpenDialogInitialDirTransform = QFileInfo(fileName).absolutePath();
  LoadProgramFromFile(fileName);
  fSaveFileName = QFileInfo(fileName).fileName();
  lblProgram->setText(QStringLiteral("Script (") + fSaveFileName + QLatin1Char(')'));
}

void TTransformForm::SaveClick() {
  TAppSettings& settings = AppSettings();
  const QString fileName = ChooseSaveFile(settings.OpenDialogInitialDirTransform, fSaveFileName);
  if (fileName.isEmpty()) return;
  // If this raises, the name, the caption and the remembered folder below all stay as they were.
  SaveProgramToFile(fileName);
  fSaveFileName = QFileInfo(fileName).fileName();
  lblProgram->setText(QStringLiteral("Script (") + fSaveFileName + QLatin1Char(')'));
  settings.OpenDialogInitialDirTransform = QFileInfo(fileName).absolutePath();
}

void TTransformForm::ClearClick() {
  if (!Confirm(QStringLiteral("Are you sure you want to clear this script?"))) return;
  fSaveFileName.clear();
  fTransformProgram.Clear();
  {
    // The rows still point at steps the program has just let go, so no slot may run while they are
    // removed.
    const QSignalBlocker blocker(lbProgram);
    lbProgram->clear();
  }
  fActiveTransformFeature = nullptr;
  fListBoxIndex = -1;
  UpdateButtons();
  // With no row left, this only switches to the empty page.
  CommitAndShowSelected();
}

// Parses the text in the current notation, drops duplicates and writes the result back, so the
// user sees how the input was understood; the count shown is the one without duplicates. If
// parsing raises, the box keeps its text, and Guarded around the callers tells the reason.
void TTransformForm::ValidateCodepoints(QLineEdit* aEdit) {
  TCharacterSelection selection;
  selection.AssignCharactersEx(CurrentCodePointNotation.load(), aEdit->text());
  selection.RemoveDuplicates();
  aEdit->setText(selection.ToStringEx(CurrentCodePointNotation.load(), false));
  ShowInformation(QStringLiteral("Number of characters: %1").arg(selection.Count()));
}

// Checks the memo's names against the font and tells how many would count. Without a font nothing
// happens. The ranges box belongs to inserting; the check for an existing range passes true for
// it.
void TTransformForm::CheckGlyphNames(QPlainTextEdit* aMemo, bool aInsert) {
  if (!FontContainer) return;
  QStringList lines = aMemo->toPlainText().split(QLatin1Char('\n'));
  const int32_t found = FontContainer->CheckGlyphDefinitions(
      lines, true, aInsert, aInsert ? cbGlyphInsertGlyphsRanges->isChecked() : true);
  // The memo is refilled from the list that went through the check, so whatever the check changed
  // in it becomes visible.
  aMemo->setPlainText(lines.join(QLatin1Char('\n')));
  // The same number has two meanings: for inserting it is the count of new names, where zero means
  // all exist already, and for a range it is the count of glyphs found, where zero means no match.
  if (aInsert)
    ShowInformation(found <= 0 ? QStringLiteral("All of the glyph names already exist in the font. None will be added.")
                               : QStringLiteral("The number of new glyph names is %1").arg(found));
  else
    ShowInformation(found <= 0 ? QStringLiteral("None of the glyph names match with the font. None will be selected.")
                               : QStringLiteral("The number of found glyphs is %1").arg(found));
}

}  // namespace qm
