/*
 * Builds the tabbed font properties panel and handles its collapsible sections, toolbar colours
 * and mouse wheel. The constructor creates the pages first, then hooks the wheel filter onto the
 * widgets it finds in them, and last fills the font page. Pages come from AddPage and the sections
 * inside them from AddSection, which records each one in fSections for lookup, toggling and
 * release. Wheel events pass through eventFilter, which leaves them to an inner list or focused
 * box or hands them to ScrollPage. The date, message and widget helpers in the fontproperties
 * namespace have external linkage, so other sources of the panel can call them.
 */
#include "panels/frames.fontproperties.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "foundation/texts.global.h"
#include "foundation/utils.localzone.h"
#include "panels/frames.fontproperties.parts.h"
#include "platform/localization.h"
#include "platform/widgets/messagedialog.h"

namespace qm {

namespace {

// The bool exists so that the lambda runs during static initialisation, which registers the texts
// before outside code can call a function of this source.
const bool cFontPropertiesTexts = [] {
  RegisterSnippets({
      {QStringLiteral("FontPropertiesAxesValues"), QStringLiteral("Axis Values (%d)")},
      {QStringLiteral("FontPropertiesMultipleLocalized"), QStringLiteral("Multiple and Localized")},
  });
  RegisterNumberSnippets({
      TTextTable::OneOther("FontPropertiesAxesNumber", "%d Axis", "%d Axes"),
      TTextTable::OneOther("FontPropertiesMastersNumber", "%d Master", "%d Masters"),
      TTextTable::OneOther("FontPropertiesInstancesNumber", "%d Instance", "%d Instances"),
  });
  return true;
}();

// Shared by the scroll bar's single step and by ScrollPage, so an arrow click and a wheel event
// move a page equally far.
constexpr int kScrollIncrement = 64;

}  // namespace

namespace fontproperties {

// Seconds from 1904-01-01 to 1970-01-01, both UTC.
constexpr int64_t kSecondsFrom1904To1970 = 2082844800;

// Undoes ToLongDateTime. A stored 2082931200 minus the offset leaves 86400, which is 1970-01-02
// 00:00 UTC, and that is then shown in the local zone.
QDateTime FromLongDateTime(int64_t aSeconds) {
  return ToLocalZone(QDateTime::fromSecsSinceEpoch(aSeconds - kSecondsFrom1904To1970, QTimeZone::utc()));
}

// Takes the date and time as local wall clock values. Both directions must use the same offset and
// zone, or a date would shift each time it is shown and stored again.
int64_t ToLongDateTime(const QDate& aDate, const QTime& aTime) {
  return LocalDateTime(aDate, aTime).toSecsSinceEpoch() + kSecondsFrom1904To1970;
}

void ShowActionError(const std::exception& aError, QWidget* aParent) {
  TMessageDialogRequest request;
  request.Message = QString::fromUtf8(aError.what());
  request.Type = TMsgDlgType::mtError;
  request.ButtonSet = Buttons({TMsgDlgBtn::mbOK});
  ShowMessageDialog(request, aParent);
}

QPushButton* NameButton(QWidget* aParent, const QString& aObjectName) {
  auto* button = new QPushButton(QStringLiteral("..."), aParent);
  button->setObjectName(aObjectName);
  button->setFixedWidth(40);
  return button;
}

// The validator limits typing only: a box can still be empty or hold a lone minus sign, and
// setText bypasses the check. Code that reads the box must therefore handle text that is no
// number.
QLineEdit* NumberBox(QWidget* aParent, const QString& aObjectName, int aMinimum, int aMaximum) {
  auto* edit = new QLineEdit(aParent);
  edit->setObjectName(aObjectName);
  edit->setAlignment(Qt::AlignRight);
  edit->setValidator(new QIntValidator(aMinimum, aMaximum, edit));
  edit->setMaximumWidth(90);
  return edit;
}

QTreeView* ListView(QWidget* aParent, const QString& aObjectName) {
  auto* tree = new QTreeView(aParent);
  tree->setObjectName(aObjectName);
  tree->setRootIsDecorated(false);
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  // setModel does not take ownership, so the model gets the tree as its parent and is deleted with
  // it.
  tree->setModel(new QStandardItemModel(tree));
  tree->setMinimumHeight(80);
  return tree;
}

}  // namespace fontproperties

using namespace fontproperties;

// ---- building

TFontPropertiesFrame::TFontPropertiesFrame(QWidget* aOwner) : TBVBaseFrame(aOwner) {
  setObjectName(QStringLiteral("FontPropertiesFrame"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  pcFontProperties = new QTabWidget(this);
  pcFontProperties->setObjectName(QStringLiteral("pcFontProperties"));
  layout->addWidget(pcFontProperties);
  BuildFontPage();
  BuildAxesPage();
  BuildMastersPage();
  BuildInstancesPage();
  // Runs after the pages are built because findChildren sees only widgets that exist by now. A
  // list or value box added to a page later needs its own installEventFilter call.
  for (QScrollArea* page : {sbFont, sbAxes, sbMasters, sbInstances}) {
    page->viewport()->installEventFilter(this);
    // Lists and memos on a page scroll themselves while they can.
    for (QAbstractScrollArea* inner : page->widget()->findChildren<QAbstractScrollArea*>())
      inner->viewport()->installEventFilter(this);
  }
  // Value boxes take the wheel only when they have the focus; otherwise the
  // page scrolls, so passing over them changes nothing.
  for (QWidget* child : findChildren<QWidget*>())
    if (qobject_cast<QComboBox*>(child) != nullptr || qobject_cast<QAbstractSpinBox*>(child) != nullptr) {
      // StrongFocus accepts focus by Tab and click but not by wheel. With wheel focus, a box could
      // gain the focus from the wheel itself and then change its value.
      child->setFocusPolicy(Qt::StrongFocus);
      child->installEventFilter(this);
    }
  // Held as a replaceable function so that SetNow can be given a fixed time.
  Clock = [] { return LocalNow(); };
  BeginUpdateUI();
  ClearFontPage();
  UpdateExportOptions();
  EndUpdateUI();
}

// Frees the records that AddSection allocated. Their widgets have Qt parents and go with the
// widget tree.
TFontPropertiesFrame::~TFontPropertiesFrame() {
  for (auto& [name, section] : fSections) delete section;
}

// Returns the scroll area and hands back in aLayout the layout that sections are added to. aAbove
// may be null; otherwise it sits outside the scroll area and stays in place while the page
// scrolls.
QScrollArea* TFontPropertiesFrame::AddPage(const QString& aObjectName, const QString& aCaption, QWidget* aAbove,
                                           QVBoxLayout*& aLayout) {
  auto* sheet = new QWidget();
  // The first two characters are swapped for the sheet's prefix, so sbFont gives tsFont. Names
  // passed in need a two-letter prefix.
  sheet->setObjectName(QStringLiteral("ts") + aObjectName.mid(2));
  auto* sheetLayout = new QVBoxLayout(sheet);
  sheetLayout->setContentsMargins(0, 0, 0, 0);
  sheetLayout->setSpacing(0);
  if (aAbove != nullptr) sheetLayout->addWidget(aAbove);
  auto* scroll = new QScrollArea(sheet);
  scroll->setObjectName(aObjectName);
  scroll->setFrameShape(QFrame::NoFrame);
  // The content follows the width of the viewport, which matters because the horizontal bar is
  // switched off and could not reveal anything cut off at the side.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->verticalScrollBar()->setSingleStep(kScrollIncrement);
  auto* content = new QWidget();
  content->setObjectName(aObjectName + QStringLiteral("Content"));
  aLayout = new QVBoxLayout(content);
  aLayout->setContentsMargins(0, 0, 0, 0);
  aLayout->setSpacing(0);
  scroll->setWidget(content);
  sheetLayout->addWidget(scroll, 1);
  pcFontProperties->addTab(sheet, aCaption);
  return scroll;
}

// The returned reference stays valid while more sections are added, since fSections holds pointers
// and not the records themselves. The caller puts its fields into Content.
TFontPropertiesSection& TFontPropertiesFrame::AddSection(QVBoxLayout* aPage, const QString& aObjectName,
                                                         const QString& aCaption, const QString& aHint) {
  auto* section = new TFontPropertiesSection;
  section->Panel = new QWidget();
  section->Panel->setObjectName(QStringLiteral("pnl") + aObjectName);
  auto* layout = new QVBoxLayout(section->Panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  section->Header = new QWidget(section->Panel);
  section->Header->setObjectName(QStringLiteral("pnl") + aObjectName + QStringLiteral("Header"));
  auto* header = new QHBoxLayout(section->Header);
  header->setContentsMargins(4, 4, 4, 4);
  section->Toggle = new QToolButton(section->Header);
  section->Toggle->setObjectName(QStringLiteral("btnToggle") + aObjectName);
  section->Toggle->setToolTip(aHint);
  section->Toggle->setArrowType(Qt::DownArrow);
  section->Toggle->setAutoRaise(true);
  section->Caption = new QLabel(aCaption, section->Header);
  section->Caption->setObjectName(QStringLiteral("lblToggle") + aObjectName);
  QFont bold = section->Caption->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() + 1);
  section->Caption->setFont(bold);
  header->addWidget(section->Toggle);
  header->addWidget(section->Caption, 1);
  layout->addWidget(section->Header);
  section->Content = new QWidget(section->Panel);
  section->Content->setObjectName(QStringLiteral("pnl") + aObjectName + QStringLiteral("Content"));
  layout->addWidget(section->Content);
  aPage->addWidget(section->Panel);
  // The lambda keeps the raw section pointer, so a record must not be deleted while its toggle
  // button can still be clicked.
  connect(section->Toggle, &QToolButton::clicked, this, [this, section] { ToggleSection(*section); });
  fSections.emplace_back(aObjectName, section);
  return *section;
}

// Hides only Content. The header with its button stays visible, so a collapsed section can be
// opened again.
void TFontPropertiesFrame::ToggleSection(TFontPropertiesSection& aSection) {
  aSection.Collapsed = !aSection.Collapsed;
  aSection.Toggle->setArrowType(aSection.Collapsed ? Qt::RightArrow : Qt::DownArrow);
  aSection.Content->setVisible(!aSection.Collapsed);
}

// Lists the sections in the order they were added. The frame keeps ownership, so callers must not
// delete them.
std::vector<TFontPropertiesSection*> TFontPropertiesFrame::Sections() const {
  std::vector<TFontPropertiesSection*> sections;
  for (const auto& [name, section] : fSections) sections.push_back(section);
  return sections;
}

// An unknown name throws instead of giving null, so callers can use the result without a test.
TFontPropertiesSection& TFontPropertiesFrame::Section(const QString& aName) {
  for (auto& [name, section] : fSections)
    if (name == aName) return *section;
  throw std::out_of_range("no such section");
}

// ---- style, language, wheel

void TFontPropertiesFrame::StyleChanged() {
  // The bars copy the frame's current colour, so this has to run again after a palette change.
  // Auto fill is what makes a bar paint its Window colour.
  const QColor face = palette().color(QPalette::Button);
  for (QToolBar* bar : {tbAxes, tbAxisValues, tbMasters, tbInstances, tbAlignment, tbStems, tbHinting}) {
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, face);
    bar->setPalette(p);
    bar->setAutoFillBackground(true);
  }
}

void TFontPropertiesFrame::LanguageChanged(QObject* aSender) {
  TBVBaseFrame::LanguageChanged(aSender);
  UpdateAll();
}

// Only the sign of aDelta counts: at position 128 a positive delta moves to 64 and a negative one
// to 192. setValue keeps the result within the bar's range.
void TFontPropertiesFrame::ScrollPage(QScrollArea* aPage, int aDelta) {
  if (aDelta == 0) return;
  QScrollBar* bar = aPage->verticalScrollBar();
  bar->setValue(bar->value() + (aDelta > 0 ? -kScrollIncrement : kScrollIncrement));
}

// Returning true ends the event here; passing it to the base class leaves it to the watched
// widget.
bool TFontPropertiesFrame::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() != QEvent::Wheel) return TBVBaseFrame::eventFilter(aWatched, aEvent);
  auto* wheel = static_cast<QWheelEvent*>(aEvent);
  QScrollArea* page = nullptr;
  // Finds the page that holds the watched widget. A widget outside these pages keeps its normal
  // wheel handling.
  for (QScrollArea* candidate : {sbFont, sbAxes, sbMasters, sbInstances})
    if (aWatched == candidate->viewport() ||
        (aWatched->isWidgetType() && candidate->isAncestorOf(static_cast<QWidget*>(aWatched))))
      page = candidate;
  if (page == nullptr) return TBVBaseFrame::eventFilter(aWatched, aEvent);
  auto* watched = static_cast<QWidget*>(aWatched);
  const int delta = wheel->angleDelta().y();
  if (watched != page->viewport()) {
    if (auto* inner = qobject_cast<QAbstractScrollArea*>(watched->parentWidget());
        inner != nullptr && inner->viewport() == watched) {
      // A list or memo that can still scroll that way takes the wheel.
      const QScrollBar* bar = inner->verticalScrollBar();
      // For a list at its top, value equals minimum, so a delta of 120 fails the test and the page
      // moves up instead. A list without overflow has minimum equal to maximum and always passes
      // the wheel on.
      if (delta > 0 ? bar->value() > bar->minimum() : bar->value() < bar->maximum())
        return TBVBaseFrame::eventFilter(aWatched, aEvent);
    } else if (watched->hasFocus()) {
      // A value box with the focus takes the wheel itself.
      return TBVBaseFrame::eventFilter(aWatched, aEvent);
    }
  }
  // Anything else scrolls the page by one step.
  ScrollPage(page, delta);
  // Accepted even when the page is already at its end, so the wheel does not travel on to an outer
  // widget.
  wheel->accept();
  return true;
}

}  // namespace qm
