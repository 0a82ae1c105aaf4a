/*
 * Shows a font's glyphs in a grid and lets the user pick from them, with OK available only while
 * something is selected. Initialize configures the grid for the purpose in fStyle, fills the tag
 * and anchor boxes and runs the first filter. From then on a change in one of the three filter
 * controls goes to FilterChanged, which builds a new result set and hands it to the grid. The
 * positions of the box entries are a contract between Initialize and FilterChanged. Zoom and
 * caption type live in the application settings, so they carry over to the next form.
 */
#include "dialogs/selectcompositeglyphmemberfrm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/fontcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/tagsettings.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.help.h"
#include "foundation/gui/forms.placement.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "overview/categories/categories.resultset.h"
#include "overview/categories/category.glyphs.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

// The gaps of the filter row at 96 pixels per inch.
constexpr int kGap = 4;

}  // namespace

TSelectCompositeGlyphMemberForm::TSelectCompositeGlyphMemberForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("SelectCompositeGlyphMemberForm"));
  setWindowTitle(CaptionOf(TGlyphMemberFormStyle::gmfsCompositeMemberSingle));
  setSizeGripEnabled(true);
  setMinimumSize(400, 200);
  resize(560, 420);

  fGlyphListView = new TGlyphListView(this);
  fGlyphListView->setObjectName(QStringLiteral("GlyphListView"));
  fGlyphListView->setMouseTracking(true);
  fGlyphListView->setContextMenuPolicy(Qt::CustomContextMenu);
  fGlyphListView->SetMultiSelect(false);

  SizeGripPanel1 = new QWidget(this);
  SizeGripPanel1->setObjectName(QStringLiteral("SizeGripPanel1"));
  lblFilter = new QLabel(QStringLiteral("Filter:"), SizeGripPanel1);
  lblFilter->setObjectName(QStringLiteral("lblFilter"));
  cbPostscriptName = new QLineEdit(SizeGripPanel1);
  cbPostscriptName->setObjectName(QStringLiteral("cbPostscriptName"));
  lblFilter->setBuddy(cbPostscriptName);
  cbTags = new QComboBox(SizeGripPanel1);
  cbTags->setObjectName(QStringLiteral("cbTags"));
  cbAnchors = new QComboBox(SizeGripPanel1);
  cbAnchors->setObjectName(QStringLiteral("cbAnchors"));
  btnOK = new QPushButton(QStringLiteral("OK"), SizeGripPanel1);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  // Stays disabled until FilterChanged or the selection callback finds a selected glyph.
  btnOK->setEnabled(false);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), SizeGripPanel1);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnHelp = new QPushButton(QStringLiteral("&Help"), SizeGripPanel1);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  btnHelp->setAutoDefault(false);

  auto* panel = new QVBoxLayout(SizeGripPanel1);
  auto* filterRow = new QHBoxLayout;
  filterRow->setSpacing(ScaleByPPI(kGap, FormPPI(this)));
  filterRow->addWidget(lblFilter);
  filterRow->addWidget(cbPostscriptName, 1);
  filterRow->addWidget(cbTags);
  filterRow->addWidget(cbAnchors);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch(1);
  buttonRow->addWidget(btnOK);
  buttonRow->addWidget(btnCancel);
  buttonRow->addWidget(btnHelp);
  panel->addLayout(filterRow);
  panel->addLayout(buttonRow);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(fGlyphListView, 1);
  layout->addWidget(SizeGripPanel1);

  TBpmGlyph = new QMenu(this);
  TBpmGlyph->setObjectName(QStringLiteral("TBpmGlyph"));
  miGlyphCaption = TBpmGlyph->addMenu(QStringLiteral("Ca&ption"));
  miGlyphCaption->setObjectName(QStringLiteral("miGlyphCaption"));
  // Each row ties a menu entry to the member that receives its action, so the loop can create the
  // actions and store them through Item.
  const struct {
    QAction** Item;
    const char* Name;
    const char* Caption;
    TGlyphCaptionType Type;
  } items[] = {{&miGlyphCaptionPostscriptName, "miGlyphCaptionPostscriptName", "&Glyph Name",
                TGlyphCaptionType::gctGlyphName},
               {&miGlyphCaptionGlyphIndex, "miGlyphCaptionGlyphIndex", "&Glyph Index", TGlyphCaptionType::gctGlyphIndex},
               {&miGlyphCaptionCodepoints, "miGlyphCaptionCodepoints", "&Code-points", TGlyphCaptionType::gctCodePoint}};
  for (const auto& item : items) {
    QAction* action = miGlyphCaption->addAction(QString::fromLatin1(item.Caption));
    action->setObjectName(QString::fromLatin1(item.Name));
    action->setCheckable(true);
    // Copied because the lambda outlives both the loop variable and the table.
    const TGlyphCaptionType type = item.Type;
    connect(action, &QAction::triggered, this, [this, type] { SetCaptionType(type); });
    *item.Item = action;
  }
  // The check marks are set from the settings each time the menu opens. The actions are not in an
  // exclusive group, so a click toggles only its own mark and would otherwise leave two entries
  // checked.
  connect(fGlyphListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& aPos) {
    const auto type = TGlyphCaptionType(AppSettings().SelectCompositeGlyphCaptionType);
    miGlyphCaptionPostscriptName->setChecked(type == TGlyphCaptionType::gctGlyphName);
    miGlyphCaptionGlyphIndex->setChecked(type == TGlyphCaptionType::gctGlyphIndex);
    miGlyphCaptionCodepoints->setChecked(type == TGlyphCaptionType::gctCodePoint);
    TBpmGlyph->popup(fGlyphListView->mapToGlobal(aPos));
  });

  fGlyphListView->OnSelectionsChanged = [this](TGlyphListView* aGrid) { btnOK->setEnabled(aGrid->SelectedCount() > 0); };
  // Only a double-click on an item reaches here; an empty area keeps the dialog.
  fGlyphListView->OnItemDblClick = [this](TGlyphListView*, int) {
    if (btnOK->isEnabled()) accept();
  };
  // Zoom is saved as soon as it changes, whether the dialog later ends with OK or Cancel.
  fGlyphListView->OnZoomChanged = [](TGlyphListView* aGrid) {
    AppSettings().SelectCompositeGridZoom = aGrid->GridZoomFactor();
    AppSettings().SelectCompositeFontZoom = aGrid->FontZoomFactor();
  };
  // textChanged also fires when code sets the text, which is why Initialize blocks this control's
  // signals. The activated signal of the boxes fires for a user's choice only, so refilling them
  // does not run the filter.
  connect(cbPostscriptName, &QLineEdit::textChanged, this, [this] { FilterChanged(); });
  connect(cbTags, &QComboBox::activated, this, [this] { FilterChanged(); });
  connect(cbAnchors, &QComboBox::activated, this, [this] { FilterChanged(); });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, [this] {
    const int topic = HelpContextOf(fStyle);
    // A purpose without a help topic makes the button do nothing, even when OnHelp is set.
    if (topic == 0) return;
    if (OnHelp)
      OnHelp(topic);
    else
      OpenHelpTopic(topic);
  });

  ApplyViewSettings();
  SetupFormFontAndColor(this);
}

TSelectCompositeGlyphMemberForm::~TSelectCompositeGlyphMemberForm() {
  // The position is saved only if the form was shown and its old position restored. A form
  // destroyed unshown would otherwise overwrite the stored position with its initial geometry.
  if (fPlacementRestored) SaveFormPosition(this, QString::fromLatin1(kPositionKey), true);
}

QString TSelectCompositeGlyphMemberForm::CaptionOf(TGlyphMemberFormStyle aStyle) {
  switch (aStyle) {
    case TGlyphMemberFormStyle::gmfsCompositeMemberMultiple: return QStringLiteral("Select Composite Glyph Member(s)");
    case TGlyphMemberFormStyle::gmfsPathDecorationCorner: return QStringLiteral("Select Corner Component");
    case TGlyphMemberFormStyle::gmfsPathDecorationCap: return QStringLiteral("Select Cap Component");
    case TGlyphMemberFormStyle::gmfsPathDecorationSegment: return QStringLiteral("Select Segment Component");
    case TGlyphMemberFormStyle::gmfsColorSelection: return QStringLiteral("Select Color Glyph Member");
    case TGlyphMemberFormStyle::gmfsKerningGroup: return QStringLiteral("Select Class Members");
    case TGlyphMemberFormStyle::gmfsGlyphsAutoMetrics:
    case TGlyphMemberFormStyle::gmfsTextTool: return QStringLiteral("Select Glyphs");
    // These styles, and a value outside the enumeration, leave the switch and get the general
    // caption below.
    case TGlyphMemberFormStyle::gmfsCompositeMemberSingle:
    case TGlyphMemberFormStyle::gmfsUVS: break;
  }
  return QStringLiteral("Select Composite Glyph Member");
}

bool TSelectCompositeGlyphMemberForm::MultipleOf(TGlyphMemberFormStyle aStyle) {
  switch (aStyle) {
    case TGlyphMemberFormStyle::gmfsCompositeMemberSingle:
    case TGlyphMemberFormStyle::gmfsPathDecorationCorner:
    case TGlyphMemberFormStyle::gmfsPathDecorationCap:
    case TGlyphMemberFormStyle::gmfsPathDecorationSegment: return false;
    // A style not listed above allows several glyphs, so a new single-choice style has to be added
    // to the list.
    default: return true;
  }
}

int TSelectCompositeGlyphMemberForm::HelpContextOf(TGlyphMemberFormStyle aStyle) {
  switch (aStyle) {
    case TGlyphMemberFormStyle::gmfsCompositeMemberSingle:
    case TGlyphMemberFormStyle::gmfsCompositeMemberMultiple: return CompositeMemberHelpContext;
    case TGlyphMemberFormStyle::gmfsColorSelection: return ColorMemberHelpContext;
    case TGlyphMemberFormStyle::gmfsKerningGroup: return KerningGroupHelpContext;
    case TGlyphMemberFormStyle::gmfsGlyphsAutoMetrics: return AutoMetricsHelpContext;
    // The path decoration styles are among those that end here and have no topic.
    default: return 0;
  }
}

// Copies zoom and caption type from the settings to the grid. UpdateCellSize follows the setters
// so that it works with the new values, and the update bracket groups all the changes.
void TSelectCompositeGlyphMemberForm::ApplyViewSettings() {
  const TAppSettings& settings = AppSettings();
  fGlyphListView->BeginUpdate();
  fGlyphListView->SetShowGroupHeaders(false);
  fGlyphListView->SetGridZoomFactor(settings.SelectCompositeGridZoom);
  fGlyphListView->SetFontZoomFactor(settings.SelectCompositeFontZoom);
  fGlyphListView->SetCaptionType(TGlyphCaptionType(settings.SelectCompositeGlyphCaptionType));
  fGlyphListView->UpdateCellSize();
  fGlyphListView->EndUpdate();
}

void TSelectCompositeGlyphMemberForm::SetCaptionType(TGlyphCaptionType aType) {
  // Only the setting is written here; ApplyViewSettings reads it back, so the grid and the stored
  // value cannot differ after a choice.
  AppSettings().SelectCompositeGlyphCaptionType = static_cast<uint8_t>(aType);
  ApplyViewSettings();
}

// Prepares the form from the public fields. It may run without a font: the boxes then hold only
// their fixed entries and FilterChanged returns at once.
void TSelectCompositeGlyphMemberForm::Initialize() {
  if (!fNameFilter.isEmpty()) {
    // Without the blocker, setText would run FilterChanged before the grid has its font and the
    // boxes their entries.
    const QSignalBlocker quiet(cbPostscriptName);
    cbPostscriptName->setText(fNameFilter);
  }
  const TAppSettings& settings = AppSettings();
  // Fill mode 0 selects the winding rule, and every other value the alternate rule.
  fGlyphListView->SetGlyphOutlineMode(settings.GlyphOutlineFillMode == 0 ? TGlyphOutlineMode::gomWinding
                                                                         : TGlyphOutlineMode::gomAlternate);
  // Only the two stroke modes are passed on; with another value the grid keeps its own setting.
  if (fOpenContours == TOpenContours::ocSingleStroke || fOpenContours == TOpenContours::ocDoubleStroke)
    fGlyphListView->SetOpenContours(fOpenContours);
  fGlyphListView->SetMultiSelect(MultipleOf(fStyle));
  setWindowTitle(CaptionOf(fStyle));
  fGlyphListView->AssignFont(fFontContainer);
  // The layer is set after AssignFont has given the grid its font; a null layer leaves the grid's
  // choice alone.
  if (fLayer) fGlyphListView->LayerInstance().SetLayer(fLayer);

  cbTags->clear();
  // These two fixed entries are the reason FilterChanged subtracts 2 from the box index. An entry
  // added or removed here needs the same change there.
  cbTags->addItem(QStringLiteral("Filter by Tag"));
  cbTags->addItem(QStringLiteral("No Tag"));
  cbAnchors->clear();
  cbAnchors->addItem(QStringLiteral("Filter by Anchor"));
  if (fFontContainer) {
    const TTagSettings& tags = fFontContainer->Tags();
    for (int i = 0; i < tags.Count(); ++i) cbTags->addItem(tags.Items(i)->TagDescription());
    for (TAnchorClass* anchorClass : fFontContainer->FeatureSet().AnchorClasses()) {
      // Each class adds exactly two entries, the false form first. FilterChanged works out class
      // and form from the position alone, so neither the number nor the order may change on one
      // side only.
      cbAnchors->addItem(anchorClass->Name() + QLatin1Char(' ') + anchorClass->TypeName(false));
      cbAnchors->addItem(anchorClass->Name() + QLatin1Char(' ') + anchorClass->TypeName(true));
    }
  }
  cbTags->setCurrentIndex(0);
  cbAnchors->setCurrentIndex(0);
  LayOutFilterRow();
  // Run explicitly, as setting the box index by code does not emit activated.
  FilterChanged();
}

void TSelectCompositeGlyphMemberForm::FilterChanged() {
  if (!fFontContainer) return;
  TAlmostAllGlyphCategory category;
  category.fHiddenGlyphs.Assign(fHiddenGlyphs);
  category.fFilter = cbPostscriptName->text().trimmed();
  // Box index 0, no tag filter, becomes -2; index 1, "No Tag", becomes -1; index 2 becomes tag 0.
  category.fTagIndex = cbTags->currentIndex() - 2;
  const int anchorItem = cbAnchors->currentIndex();
  const TAnchorClassList& classes = fFontContainer->FeatureSet().AnchorClasses();
  // Undoes the pairing of entries. Entry 3 gives (3 - 1) / 2 = 1, the second class, and is odd, so
  // the flag is false; entry 4 gives the same class with true. Entry 0 sets no anchor filter, and
  // the count check covers a class list that has become shorter since the box was filled.
  if (anchorItem > 0 && (anchorItem - 1) / 2 < classes.Count())
    category.fAnchorClassInfo = {classes.Items((anchorItem - 1) / 2), anchorItem % 2 == 0};
  auto rows = std::make_unique<TResultSet>();
  fGlyphListView->BeginUpdate();
  category.Execute(*rows, *fFontContainer);
  // The grid takes over the result set; rows is empty after the move.
  fGlyphListView->SetResultSet(std::move(rows));
  // Selecting the first match lets the user type a name and press Enter to accept it.
  fGlyphListView->SelectFirst();
  fGlyphListView->EndUpdate();
  // Set directly, so the button is right even if the grid did not report this change. When nothing
  // matches, OK is disabled.
  btnOK->setEnabled(fGlyphListView->SelectedCount() > 0);
}

void TSelectCompositeGlyphMemberForm::GetMultiGlyphSelection(TSelectedGlyphList& aGlyphs) const {
  aGlyphs.Clear();
  // Takes the font's glyph index from each row, not the row's position in the filtered grid, which
  // changes with the filter.
  for (TRow* row : fGlyphListView->SelectedRows()) aGlyphs.SetSelected(row->GlyphIndex(), true);
}

void TSelectCompositeGlyphMemberForm::LayOutFilterRow() {
  // The two boxes take the width of their longest entry; the name edit the rest.
  for (QComboBox* box : {cbTags, cbAnchors}) box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void TSelectCompositeGlyphMemberForm::showEvent(QShowEvent* aEvent) {
  // Only the first show restores the position; hiding and showing the form again keeps it where
  // the user left it. The flag also permits the destructor to save.
  if (!fPlacementRestored) {
    RestoreFormPosition(this, QString::fromLatin1(kPositionKey), true);
    fPlacementRestored = true;
  }
  TBVBaseForm::showEvent(aEvent);
}

}  // namespace qm
