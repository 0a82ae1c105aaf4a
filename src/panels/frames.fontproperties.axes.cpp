#include "panels/frames.fontproperties.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <span>

#include "dialogs/codepagerangefrm.h"
#include "dialogs/unicoderangefrm.h"
#include "document/codepagesunit.h"
#include "document/fontcontainer.h"
#include "document/fontcontainer.properties.h"
#include "document/gaspranges.h"
#include "document/quillmarkproject.h"
#include "document/utils.meminifileex.h"
#include "fontdata/combinedproperties.h"
#include "fontdata/fontdata.constants.h"
#include "fontdata/fontdata.conversions.h"
#include "fontdata/fontdata.records.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/namedatatypes.h"
#include "fontdata/ranges.codepages.h"
#include "fontdata/ranges.unicode.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/texts.global.h"
#include "foundation/utils.format.h"
#include "foundation/utils.localzone.h"
#include "foundation/utils.numbers.h"
#include "layout/featureset.helpers.h"
#include "panels/activeforminfo.h"
#include "panels/addgaspfrm.h"
#include "panels/advanced.combobox.h"
#include "panels/axislocation.h"
#include "panels/axisvaluemultifrm.h"
#include "panels/combineddisplay.h"
#include "panels/localizededitfrm.h"
#include "platform/localization.h"
#include "platform/widgets/messagedialog.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.masters.h"
#include "variations/variations.stat.h"

namespace qm {

namespace {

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

// Seconds from 1904-01-01 to 1970-01-01, both UTC.
constexpr int64_t kSecondsFrom1904To1970 = 2082844800;

QDateTime FromLongDateTime(int64_t aSeconds) {
  return ToLocalZone(QDateTime::fromSecsSinceEpoch(aSeconds - kSecondsFrom1904To1970, QTimeZone::utc()));
}

int64_t ToLongDateTime(const QDate& aDate, const QTime& aTime) {
  return LocalDateTime(aDate, aTime).toSecsSinceEpoch() + kSecondsFrom1904To1970;
}

// Qt's line edit silently keeps 32767 characters unless told otherwise.
constexpr int kUnlimited = std::numeric_limits<int>::max();
constexpr int kLinkLength = 1024;
constexpr int kScrollIncrement = 64;

// A 16.16 field: "-INF" and "INF" (any case) at the limits, else its number,
// 0 when it is none.
TFixedRec FixedFromText(const QString& aText) {
  const QString text = aText.trimmed();
  TFixedRec value;
  if (text.compare(QLatin1String("-INF"), Qt::CaseInsensitive) == 0)
    value.SetIsMin();
  else if (text.compare(QLatin1String("INF"), Qt::CaseInsensitive) == 0)
    value.SetIsMax();
  else
    DoubleToFixedRec(value, StrToFloatDefLocal(text, 0));
  return value;
}

bool IntegerOf(const QLineEdit* aEdit, int64_t& aValue) {
  bool ok = false;
  aValue = aEdit->text().trimmed().toLongLong(&ok);
  return ok;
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

QToolButton* SmallButton(QWidget* aParent, const QString& aObjectName, const QString& aText, const QString& aHint) {
  auto* button = new QToolButton(aParent);
  button->setObjectName(aObjectName);
  button->setText(aText);
  button->setToolTip(aHint);
  return button;
}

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
  tree->setModel(new QStandardItemModel(tree));
  tree->setMinimumHeight(80);
  return tree;
}

// Rows of one fixed height, whatever the font of the item.
class TFixedRowHeightDelegate : public QStyledItemDelegate {
 public:
  TFixedRowHeightDelegate(QObject* aParent, int aHeight) : QStyledItemDelegate(aParent), fHeight(aHeight) {}
  QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    return QSize(QStyledItemDelegate::sizeHint(aOption, aIndex).width(), fHeight);
  }

 private:
  int fHeight;
};

void SetRowHeight(QTreeView* aTree, int aHeight) {
  aTree->setItemDelegate(new TFixedRowHeightDelegate(aTree, aHeight));
  aTree->setUniformRowHeights(true);
}

}  // namespace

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
      child->setFocusPolicy(Qt::StrongFocus);
      child->installEventFilter(this);
    }
  Clock = [] { return LocalNow(); };
  BeginUpdateUI();
  ClearFontPage();
  UpdateExportOptions();
  EndUpdateUI();
}

TFontPropertiesFrame::~TFontPropertiesFrame() {
  for (auto& [name, section] : fSections) delete section;
}

QScrollArea* TFontPropertiesFrame::AddPage(const QString& aObjectName, const QString& aCaption, QWidget* aAbove,
                                           QVBoxLayout*& aLayout) {
  auto* sheet = new QWidget();
  sheet->setObjectName(QStringLiteral("ts") + aObjectName.mid(2));
  auto* sheetLayout = new QVBoxLayout(sheet);
  sheetLayout->setContentsMargins(0, 0, 0, 0);
  sheetLayout->setSpacing(0);
  if (aAbove != nullptr) sheetLayout->addWidget(aAbove);
  auto* scroll = new QScrollArea(sheet);
  scroll->setObjectName(aObjectName);
  scroll->setFrameShape(QFrame::NoFrame);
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
  connect(section->Toggle, &QToolButton::clicked, this, [this, section] { ToggleSection(*section); });
  fSections.emplace_back(aObjectName, section);
  return *section;
}

void TFontPropertiesFrame::ToggleSection(TFontPropertiesSection& aSection) {
  aSection.Collapsed = !aSection.Collapsed;
  aSection.Toggle->setArrowType(aSection.Collapsed ? Qt::RightArrow : Qt::DownArrow);
  aSection.Content->setVisible(!aSection.Collapsed);
}

std::vector<TFontPropertiesSection*> TFontPropertiesFrame::Sections() const {
  std::vector<TFontPropertiesSection*> sections;
  for (const auto& [name, section] : fSections) sections.push_back(section);
  return sections;
}

TFontPropertiesSection& TFontPropertiesFrame::Section(const QString& aName) {
  for (auto& [name, section] : fSections)
    if (name == aName) return *section;
  throw std::out_of_range("no such section");
}

void TFontPropertiesFrame::BuildFontPage() {
  QVBoxLayout* page = nullptr;
  sbFont = AddPage(QStringLiteral("sbFont"), QStringLiteral("Font"), nullptr, page);

  // General
  QWidget* general = AddSection(page, QStringLiteral("FontGeneral"), QStringLiteral("General"),
                                QStringLiteral("Show or hide general properties"))
                         .Content;
  auto* grid = new QGridLayout(general);
  int row = 0;
  auto addRow = [&grid, &row](QWidget* aParent, const QString& aLabel, std::initializer_list<QWidget*> aWidgets) {
    grid->addWidget(new QLabel(aLabel, aParent), row, 0);
    auto* line = new QHBoxLayout();
    line->setSpacing(4);
    for (QWidget* widget : aWidgets) line->addWidget(widget, qobject_cast<QLineEdit*>(widget) != nullptr ? 1 : 0);
    line->addStretch(0);
    grid->addLayout(line, row, 1);
    ++row;
  };
  auto nameField = [this](QWidget* aParent, QLineEdit*& aEdit, QPushButton*& aButton, const char* aEditName,
                          const char* aButtonName, TUniversalFontProperty aProperty, int aMaxLength) {
    aEdit = new QLineEdit(aParent);
    aEdit->setObjectName(QString::fromLatin1(aEditName));
    aEdit->setMaxLength(aMaxLength);
    aButton = NameButton(aParent, QString::fromLatin1(aButtonName));
    fNameFields.push_back({aEdit, aButton, aProperty});
    connect(aButton, &QPushButton::clicked, this, [this, aProperty] { EditNameList(aProperty); });
  };
  nameField(general, edFontPreferredFamily, btnFontPreferredFamily, "edFontPreferredFamily", "btnFontPreferredFamily",
            TUniversalFontProperty::ufpFontName, kUnlimited);
  addRow(general, QStringLiteral("Family Name"), {edFontPreferredFamily, btnFontPreferredFamily});
  edFontUnitsPerEm = NumberBox(general, QStringLiteral("edFontUnitsPerEm"), 0, 2147483647);
  addRow(general, QStringLiteral("Units per Em"), {edFontUnitsPerEm});
  edFontRevisionMajor = NumberBox(general, QStringLiteral("edFontRevisionMajor"), -32768, 32767);
  edFontRevisionMinor = NumberBox(general, QStringLiteral("edFontRevisionMinor"), 0, 9999);
  addRow(general, QStringLiteral("Version"), {edFontRevisionMajor, new QLabel(QStringLiteral("."), general), edFontRevisionMinor});
  auto dates = [this, general](QDateEdit*& aDate, QTimeEdit*& aTime, QPushButton*& aNow, const char* aDateName,
                               const char* aTimeName, const char* aNowName, TUniversalFontProperty aProperty) {
    aDate = new QDateEdit(general);
    aDate->setObjectName(QString::fromLatin1(aDateName));
    aDate->setDisplayFormat(QStringLiteral("d MMM yyyy"));
    aDate->setCalendarPopup(true);
    aTime = new QTimeEdit(general);
    aTime->setObjectName(QString::fromLatin1(aTimeName));
    aTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    aNow = new QPushButton(QStringLiteral("Now"), general);
    aNow->setObjectName(QString::fromLatin1(aNowName));
    connect(aNow, &QPushButton::clicked, this, [this, aProperty] { SetNow(aProperty); });
  };
  dates(dtFontCreatedDate, dtFontCreatedTime, btnFontCreatedNow, "dtFontCreatedDate", "dtFontCreatedTime",
        "btnFontCreatedNow", TUniversalFontProperty::ufpFontCreated);
  addRow(general, QStringLiteral("Created"), {dtFontCreatedDate, dtFontCreatedTime, btnFontCreatedNow});
  dates(dtFontModifiedDate, dtFontModifiedTime, btnFontModifiedNow, "dtFontModifiedDate", "dtFontModifiedTime",
        "btnFontModifiedNow", TUniversalFontProperty::ufpFontModified);
  addRow(general, QStringLiteral("Modified"), {dtFontModifiedDate, dtFontModifiedTime, btnFontModifiedNow});
  cbAutoUpdateModifiedTimestamp =
      new QCheckBox(QStringLiteral("Update modified timestamp on export (recommended)"), general);
  cbAutoUpdateModifiedTimestamp->setObjectName(QStringLiteral("cbAutoUpdateModifiedTimestamp"));
  grid->addWidget(cbAutoUpdateModifiedTimestamp, row++, 1);
  connect(cbAutoUpdateModifiedTimestamp, &QCheckBox::clicked, this,
          [this] { ExportOptionClicked(cbAutoUpdateModifiedTimestamp, "automodified"); });

  // Legal
  QWidget* legal = AddSection(page, QStringLiteral("FontLegal"), QStringLiteral("Legal"),
                              QStringLiteral("Show or hide legal properties"))
                       .Content;
  grid = new QGridLayout(legal);
  row = 0;
  nameField(legal, edFontNameCopyright, btnFontNameCopyright, "edFontNameCopyright", "btnFontNameCopyright",
            TUniversalFontProperty::ufpFontCopyright, kUnlimited);
  addRow(legal, QStringLiteral("Copyright"), {edFontNameCopyright, btnFontNameCopyright});
  nameField(legal, edFontTrademark, btnFontTrademark, "edFontTrademark", "btnFontTrademark",
            TUniversalFontProperty::ufpFontTrademark, kUnlimited);
  addRow(legal, QStringLiteral("Trademark"), {edFontTrademark, btnFontTrademark});
  nameField(legal, edFontDescription, btnFontDescription, "edFontDescription", "btnFontDescription",
            TUniversalFontProperty::ufpFontDescription, kUnlimited);
  addRow(legal, QStringLiteral("Description"), {edFontDescription, btnFontDescription});
  nameField(legal, edFontLicenseAgreement, btnFontLicenseAgreement, "edFontLicenseAgreement", "btnFontLicenseAgreement",
            TUniversalFontProperty::ufpFontLicense, kUnlimited);
  addRow(legal, QStringLiteral("License Agreement"), {edFontLicenseAgreement, btnFontLicenseAgreement});
  nameField(legal, edFontLicenseAgreementLink, btnFontLicenseAgreementLink, "edFontLicenseAgreementLink",
            "btnFontLicenseAgreementLink", TUniversalFontProperty::ufpFontLicenseURL, kLinkLength);
  btnFontLicenseAgreementLinkOpen = SmallButton(legal, QStringLiteral("btnFontLicenseAgreementLinkOpen"),
                                                QStringLiteral("Go"), QStringLiteral("Go to license page"));
  addRow(legal, QStringLiteral("License URL"),
         {edFontLicenseAgreementLink, btnFontLicenseAgreementLink, btnFontLicenseAgreementLinkOpen});
  cbFontEmbedding = new QComboBox(legal);
  cbFontEmbedding->setObjectName(QStringLiteral("cbFontEmbedding"));
  cbFontEmbedding->addItems(EmbeddingTexts());
  addRow(legal, QStringLiteral("Embedding Licensing Rights"), {cbFontEmbedding});
  cbFontEmbeddingBitmapOnly = new QCheckBox(QStringLiteral("Bitmap embedding only"), legal);
  cbFontEmbeddingBitmapOnly->setObjectName(QStringLiteral("cbFontEmbeddingBitmapOnly"));
  cbFontEmbeddingNoSubsetting = new QCheckBox(QStringLiteral("No subsetting"), legal);
  cbFontEmbeddingNoSubsetting->setObjectName(QStringLiteral("cbFontEmbeddingNoSubsetting"));
  grid->addWidget(cbFontEmbeddingBitmapOnly, row++, 1);
  grid->addWidget(cbFontEmbeddingNoSubsetting, row++, 1);
  cbFontVendorID = new TComboBoxAdv(legal);
  cbFontVendorID->setObjectName(QStringLiteral("cbFontVendorID"));
  cbFontVendorID->setEditable(true);
  cbFontVendorID->setInsertPolicy(QComboBox::NoInsert);
  cbFontVendorID->lineEdit()->setMaxLength(4);
  cbFontVendorID->SetDroppedWidth(400);
  addRow(legal, QStringLiteral("Vendor ID"), {cbFontVendorID});
  nameField(legal, edFontVendor, btnFontVendor, "edFontVendor", "btnFontVendor", TUniversalFontProperty::ufpFontVendor,
            kUnlimited);
  addRow(legal, QStringLiteral("Vendor (Manufacturer)"), {edFontVendor, btnFontVendor});
  nameField(legal, edFontVendorLink, btnFontVendorLink, "edFontVendorLink", "btnFontVendorLink",
            TUniversalFontProperty::ufpFontVendorURL, kLinkLength);
  btnFontVendorLinkOpen =
      SmallButton(legal, QStringLiteral("btnFontVendorLinkOpen"), QStringLiteral("Go"), QStringLiteral("Go to vendor page"));
  addRow(legal, QStringLiteral("Vendor URL"), {edFontVendorLink, btnFontVendorLink, btnFontVendorLinkOpen});
  nameField(legal, edFontDesigner, btnFontDesigner, "edFontDesigner", "btnFontDesigner",
            TUniversalFontProperty::ufpFontDesigner, kUnlimited);
  addRow(legal, QStringLiteral("Designer"), {edFontDesigner, btnFontDesigner});
  nameField(legal, edFontDesignerLink, btnFontDesignerLink, "edFontDesignerLink", "btnFontDesignerLink",
            TUniversalFontProperty::ufpFontDesignerURL, kLinkLength);
  btnFontDesignerLinkOpen = SmallButton(legal, QStringLiteral("btnFontDesignerLinkOpen"), QStringLiteral("Go"),
                                        QStringLiteral("Go to designer page"));
  addRow(legal, QStringLiteral("Designer URL"), {edFontDesignerLink, btnFontDesignerLink, btnFontDesignerLinkOpen});
  nameField(legal, edFontSample, btnFontSample, "edFontSample", "btnFontSample", TUniversalFontProperty::ufpFontSample,
            kUnlimited);
  btnFontSampleCheck =
      SmallButton(legal, QStringLiteral("btnFontSampleCheck"), QStringLiteral("\u2713"), QStringLiteral("Validate"));
  addRow(legal, QStringLiteral("Sample Text"), {edFontSample, btnFontSample, btnFontSampleCheck});
  nameField(legal, edFontVariationsPostScriptNamePrefix, btnFontVariationsPostScriptNamePrefix,
            "edFontVariationsPostScriptNamePrefix", "btnFontVariationsPostScriptNamePrefix",
            TUniversalFontProperty::ufpFontVarPostScriptPrefix, kUnlimited);
  addRow(legal, QStringLiteral("Variations PostScript Prefix"),
         {edFontVariationsPostScriptNamePrefix, btnFontVariationsPostScriptNamePrefix});
  connect(btnFontLicenseAgreementLinkOpen, &QToolButton::clicked, this, [this] { OpenLink(edFontLicenseAgreementLink); });
  connect(btnFontVendorLinkOpen, &QToolButton::clicked, this, [this] { OpenLink(edFontVendorLink); });
  connect(btnFontDesignerLinkOpen, &QToolButton::clicked, this, [this] { OpenLink(edFontDesignerLink); });
  connect(btnFontSampleCheck, &QToolButton::clicked, this, [this] { CheckSample(); });

  // Coverage
  QWidget* coverage = AddSection(page, QStringLiteral("FontCoverage"), QStringLiteral("Coverage"),
                                 QStringLiteral("Show or hide coverage properties"))
                          .Content;
  BuildCoverageSection(coverage);
  page->addStretch(1);
}

void TFontPropertiesFrame::BuildCoverageSection(QWidget* aContent) {
  auto* grid = new QGridLayout(aContent);
  int row = 0;
  auto rangeRow = [&](const QString& aLabel, QListWidget*& aList, QToolButton*& aCalculate, QToolButton*& aSort,
                      QPushButton*& aEdit, const char* aName) {
    const QString name = QString::fromLatin1(aName);
    grid->addWidget(new QLabel(aLabel, aContent), row, 0, Qt::AlignTop);
    aList = new QListWidget(aContent);
    aList->setObjectName(QStringLiteral("lb%1Ranges").arg(name));
    aList->setMinimumHeight(80);
    aList->setMaximumHeight(120);
    // Long range names scroll; they never widen the page.
    aList->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    aCalculate = SmallButton(aContent, QStringLiteral("btnCalculate%1CharacterRanges").arg(name),
                             QStringLiteral("Calculate"), QStringLiteral("Calculate"));
    aSort = SmallButton(aContent, QStringLiteral("btn%1CRToggleSort").arg(name), QStringLiteral("A-Z"),
                        QStringLiteral("Sort"));
    aSort->setCheckable(true);
    aEdit = NameButton(aContent, QStringLiteral("btnEdit%1CharacterRanges").arg(name));
    auto* buttons = new QVBoxLayout();
    buttons->addWidget(aCalculate);
    buttons->addWidget(aSort);
    buttons->addWidget(aEdit);
    buttons->addStretch(1);
    auto* line = new QHBoxLayout();
    line->addWidget(aList, 1);
    line->addLayout(buttons);
    grid->addLayout(line, row++, 1);
  };
  rangeRow(QStringLiteral("Unicode Character Ranges"), lbUnicodeRanges, btnCalculateUnicodeCharacterRanges,
           btnUnicodeCRToggleSort, btnEditUnicodeCharacterRanges, "Unicode");
  rangeRow(QStringLiteral("Code Page Character Ranges"), lbCodePageRanges, btnCalculateCodePageCharacterRanges,
           btnCodePageCRToggleSort, btnEditCodePageCharacterRanges, "CodePage");
  for (auto [edit, name, caption] : {std::tuple{&edDesignLanguages, "edDesignLanguages", "Design Languages"},
                                     std::tuple{&edSupportedLanguages, "edSupportedLanguages", "Supported Languages"}}) {
    *edit = new QLineEdit(aContent);
    (*edit)->setObjectName(QString::fromLatin1(name));
    (*edit)->setMaxLength(kUnlimited);
    grid->addWidget(new QLabel(QString::fromLatin1(caption), aContent), row, 0);
    grid->addWidget(*edit, row++, 1);
  }
  cbFontLastResort = new QCheckBox(QStringLiteral("Last resort font (not supported by Windows, so use with care)"), aContent);
  cbFontLastResort->setObjectName(QStringLiteral("cbFontLastResort"));
  // The long captions span both columns so they never widen the page.
  grid->addWidget(cbFontLastResort, row++, 0, 1, 2);
  cbAutoUpdateCharacterRanges = new QCheckBox(QStringLiteral("Update character ranges on export (recommended)"), aContent);
  cbAutoUpdateCharacterRanges->setObjectName(QStringLiteral("cbAutoUpdateCharacterRanges"));
  grid->addWidget(cbAutoUpdateCharacterRanges, row++, 0, 1, 2);
  connect(cbAutoUpdateCharacterRanges, &QCheckBox::clicked, this,
          [this] { ExportOptionClicked(cbAutoUpdateCharacterRanges, "autocharranges"); });
  connect(btnUnicodeCRToggleSort, &QToolButton::clicked, this, [this](bool aDown) {
    if (IsUpdatingUI()) return;
    fUnicodeRangesSort = aDown;
    AppSettings().UnicodeRangesSort = aDown;
    ShowUnicodeRanges();
  });
  connect(btnCodePageCRToggleSort, &QToolButton::clicked, this, [this](bool aDown) {
    if (IsUpdatingUI()) return;
    fCodePageRangesSort = aDown;
    AppSettings().CodePageRangesSort = aDown;
    ShowCodePageRanges();
  });
  connect(btnCalculateUnicodeCharacterRanges, &QToolButton::clicked, this, [this] {
    if (TFontContainer* font = GetFontContainer()) {
      const TUnicodeRanges r = CalculatedUnicodeRanges(*font);
      ChangeUnicodeRanges(r.Range1, r.Range2, r.Range3, r.Range4);
    }
  });
  connect(btnCalculateCodePageCharacterRanges, &QToolButton::clicked, this, [this] {
    if (TFontContainer* font = GetFontContainer()) {
      const uint64_t r = CodePages().CalculatedCodePageRanges(*font);
      ChangeCodePageRanges(uint32_t(r & 0xFFFFFFFFu), uint32_t(r >> 32));
    }
  });
  connect(btnEditUnicodeCharacterRanges, &QPushButton::clicked, this, [this] { EditUnicodeRanges(); });
  connect(btnEditCodePageCharacterRanges, &QPushButton::clicked, this, [this] { EditCodePageRanges(); });
  connect(cbFontLastResort, &QCheckBox::clicked, this, [this](bool aChecked) {
    if (IsUpdatingUI()) return;
    TChangedFontData data;
    data.Init();
    data.FontProperty = TUniversalFontProperty::ufpFontLastResort;
    data.PropertyType = TFontPropertyType::fptBoolean;
    data.ValueBoolean = aChecked;
    RunFontPropertyChange(data);
  });
}

void TFontPropertiesFrame::BuildAxesPage() {
  auto* above = new QWidget();
  auto* aboveLayout = new QVBoxLayout(above);
  aboveLayout->setContentsMargins(0, 0, 0, 0);
  tbAxes = new QToolBar(above);
  tbAxes->setObjectName(QStringLiteral("tbAxes"));
  vstAxes = ListView(above, QStringLiteral("vstAxes"));
  aboveLayout->addWidget(tbAxes);
  aboveLayout->addWidget(vstAxes);
  {
    auto* model = static_cast<QStandardItemModel*>(vstAxes->model());
    model->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Tag"), QStringLiteral("Name"),
                                      QStringLiteral("Used"), QStringLiteral("Min"), QStringLiteral("Default"),
                                      QStringLiteral("Max"), QStringLiteral("Hidden")});
    const int widths[] = {30, 60, 180, 45, 70, 70, 70, 45};
    for (int i = 0; i < 8; ++i) vstAxes->setColumnWidth(i, widths[i]);
    vstAxes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(vstAxes->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
      if (!IsUpdatingUI()) UpdateAxesSelection(1);
    });
  }
  // "Add Axis": the registered axes, the unofficial ones, a custom and a global axis.
  mnuAxisAdd = new QMenu(tbAxes);
  mnuAxisAdd->setObjectName(QStringLiteral("mnuAxisAdd"));
  const char* const registered[5][3] = {{"acAxisAdd_wght", "Weight (wght)", "wght"},
                                        {"acAxisAdd_wdth", "Width (wdth)", "wdth"},
                                        {"acAxisAdd_opsz", "Optical Size (opsz)", "opsz"},
                                        {"acAxisAdd_ital", "Italic (ital)", "ital"},
                                        {"acAxisAdd_slnt", "Slant (slnt)", "slnt"}};
  for (int i = 0; i < 5; ++i) {
    acAxisAdd[i] = mnuAxisAdd->addAction(QString::fromLatin1(registered[i][1]));
    acAxisAdd[i]->setObjectName(QString::fromLatin1(registered[i][0]));
    const QString tag = QString::fromLatin1(registered[i][2]);
    connect(acAxisAdd[i], &QAction::triggered, this,
            [this, tag] { RunAxisCommand([tag](TFontCommands& c) { c.ActionFontAxesAdd(MakeTag(tag)); }); });
  }
  mnuAxisAddUnofficial = mnuAxisAdd->addMenu(QStringLiteral("Unofficial"));
  mnuAxisAddUnofficial->setObjectName(QStringLiteral("mnuAxisAddUnofficial"));
  acAxisAddCustom = mnuAxisAdd->addAction(QStringLiteral("Custom Axis"));
  acAxisAddCustom->setObjectName(QStringLiteral("acAxisAddCustom"));
  connect(acAxisAddCustom, &QAction::triggered, this,
          [this] { RunAxisCommand([](TFontCommands& c) { c.ActionFontAxesAdd(TTag()); }); });
  mnuAxisAdd->addSeparator();
  acAxisAddGlobal = mnuAxisAdd->addAction(QStringLiteral("Global Axis (not used with masters and interpolation)"));
  acAxisAddGlobal->setObjectName(QStringLiteral("acAxisAddGlobal"));
  acAxisAddGlobal->setToolTip(QStringLiteral("Add a global axis which is not used for interpolating"));
  connect(acAxisAddGlobal, &QAction::triggered, this,
          [this] { RunAxisCommand([](TFontCommands& c) { c.ActionFontAxesAddGlobal(); }); });
  connect(mnuAxisAdd, &QMenu::aboutToShow, this, [this] { UpdateAxisAddMenu(); });
  btnAxisAdd = new QToolButton(tbAxes);
  btnAxisAdd->setObjectName(QStringLiteral("btnAxisAdd"));
  btnAxisAdd->setText(QStringLiteral("Add Axis"));
  btnAxisAdd->setMenu(mnuAxisAdd);
  btnAxisAdd->setPopupMode(QToolButton::InstantPopup);
  tbAxes->addWidget(btnAxisAdd);
  auto tool = [this](QAction*& aAction, const char* aName, const char* aText, std::function<void(TFontCommands&)> aRun) {
    aAction = tbAxes->addAction(QString::fromLatin1(aText));
    aAction->setObjectName(QString::fromLatin1(aName));
    connect(aAction, &QAction::triggered, this, [this, aRun] { RunAxisCommand(aRun); });
  };
  tool(acAxesDelete, "acAxesDelete", "Delete Axes", [](TFontCommands& c) { c.ActionFontAxesDelete(); });
  tool(acAxisMoveUp, "acAxisMoveUp", "Move Up", [](TFontCommands& c) { c.ActionFontAxisMove(TOrderAction::oaUp); });
  tool(acAxisMoveDown, "acAxisMoveDown", "Move Down",
       [](TFontCommands& c) { c.ActionFontAxisMove(TOrderAction::oaDown); });
  QVBoxLayout* page = nullptr;
  sbAxes = AddPage(QStringLiteral("sbAxes"), QStringLiteral("Axes"), above, page);
  QWidget* properties = AddSection(page, QStringLiteral("AxesProperties"), QStringLiteral("Axis Properties"),
                                   QStringLiteral("Show or hide axis properties"))
                            .Content;
  BuildAxisProperties(properties);
  auto* grid = static_cast<QGridLayout*>(properties->layout());
  edElidedFallbackName = new QLineEdit(properties);
  edElidedFallbackName->setObjectName(QStringLiteral("edElidedFallbackName"));
  edElidedFallbackName->setMaxLength(kUnlimited);
  btnElidedFallbackName = NameButton(properties, QStringLiteral("btnElidedFallbackName"));
  fNameFields.push_back({edElidedFallbackName, btnElidedFallbackName, TUniversalFontProperty::ufpFontElidedFallbackName});
  connect(btnElidedFallbackName, &QPushButton::clicked, this,
          [this] { EditNameList(TUniversalFontProperty::ufpFontElidedFallbackName); });
  const int elidedRow = grid->rowCount();
  grid->addWidget(new QLabel(QStringLiteral("Elided Fallback Name"), properties), elidedRow, 0);
  auto* line = new QHBoxLayout();
  line->addWidget(edElidedFallbackName, 1);
  line->addWidget(btnElidedFallbackName);
  grid->addLayout(line, elidedRow, 1);

  BuildAxisValuesSections(page);
  page->addStretch(1);
  fTrees.insert(fTrees.end(), {vstAxes, vstAxisValues, vstAxisValuesMulti});
  for (QTreeView* tree : {vstAxes, vstAxisValues, vstAxisValuesMulti}) SetRowHeight(tree, kAxisRowHeight);
}

void TFontPropertiesFrame::BuildMastersPage() {
  auto* above = new QWidget();
  auto* aboveLayout = new QVBoxLayout(above);
  aboveLayout->setContentsMargins(0, 0, 0, 0);
  tbMasters = new QToolBar(above);
  tbMasters->setObjectName(QStringLiteral("tbMasters"));
  vstMasters = ListView(above, QStringLiteral("vstMasters"));
  aboveLayout->addWidget(tbMasters);
  aboveLayout->addWidget(vstMasters);
  QVBoxLayout* page = nullptr;
  sbMasters = AddPage(QStringLiteral("sbMasters"), QStringLiteral("Masters"), above, page);
  AddSection(page, QStringLiteral("MastersGeneral"), QStringLiteral("General"), QStringLiteral("Show or hide general properties"));
  QWidget* location = AddSection(page, QStringLiteral("MastersAxisLocation"), QStringLiteral("Axis Location"),
                                 QStringLiteral("Show or hide axis location"))
                          .Content;
  auto* locationLayout = new QVBoxLayout(location);
  locationLayout->setContentsMargins(0, 0, 0, 0);
  fMastersAxisLocationBox = new TAxisLocationBox(location);
  locationLayout->addWidget(fMastersAxisLocationBox);
  auto calculate = [this](QWidget* aParent, const char* aName, TCalcProperty aProperty) {
    auto* button = new QPushButton(QStringLiteral("Calculate"), aParent);
    button->setObjectName(QString::fromLatin1(aName));
    connect(button, &QPushButton::clicked, this, [this, aProperty] { CalculateMasterMetrics(aProperty); });
    return button;
  };
  QWidget* horizontal = AddSection(page, QStringLiteral("MastersMetricsHorizontal"),
                                   QStringLiteral("Metrics for Horizontal Writing Mode"),
                                   QStringLiteral("Show or hide metrics for horizontal layout"))
                            .Content;
  auto* horizontalLayout = new QVBoxLayout(horizontal);
  cbUseTypoMetrics = new QCheckBox(QStringLiteral("Use typo metrics for line spacing (recommended)"), horizontal);
  cbUseTypoMetrics->setObjectName(QStringLiteral("cbUseTypoMetrics"));
  horizontalLayout->addWidget(cbUseTypoMetrics);
  btnCalculateMetrics = calculate(horizontal, "btnCalculateMetrics", TCalcProperty::cpMetricsHorizontal);
  btnCalculateAdditionalMetrics =
      calculate(horizontal, "btnCalculateAdditionalMetrics", TCalcProperty::cpMetricsCapx);
  for (auto [button, caption] : {std::pair{btnCalculateMetrics, "Ascender, descender, typo and win values"},
                                 std::pair{btnCalculateAdditionalMetrics, "Cap height and x-height"}}) {
    auto* line = new QHBoxLayout();
    line->addWidget(new QLabel(QString::fromLatin1(caption), horizontal), 1);
    line->addWidget(button);
    horizontalLayout->addLayout(line);
  }
  connect(cbUseTypoMetrics, &QCheckBox::clicked, this, [this](bool aChecked) {
    if (IsUpdatingUI()) return;
    TChangedFontData data;
    data.Init();
    data.FontProperty = TUniversalFontProperty::ufpFontUseTypoMetrics;
    data.PropertyType = TFontPropertyType::fptBoolean;
    data.ValueBoolean = aChecked;
    RunFontPropertyChange(data);
  });
  QWidget* vertical = AddSection(page, QStringLiteral("MastersMetricsVertical"),
                                 QStringLiteral("Metrics for Vertical Writing Mode"),
                                 QStringLiteral("Show or hide metrics for vertical layout"))
                          .Content;
  auto* verticalLayout = new QVBoxLayout(vertical);
  cbIncludeVerticalMetrics =
      new QCheckBox(QStringLiteral("Include (recommended for fonts that are used for vertical writing)"), vertical);
  cbIncludeVerticalMetrics->setObjectName(QStringLiteral("cbIncludeVerticalMetrics"));
  verticalLayout->addWidget(cbIncludeVerticalMetrics);
  // The document's own switch: no undo step; the windows redraw.
  connect(cbIncludeVerticalMetrics, &QCheckBox::clicked, this, [this](bool aChecked) {
    TFontContainer* font = GetFontContainer();
    if (IsUpdatingUI() || font == nullptr) return;
    font->SetIncludesVertical(aChecked);
    if (InvalidateActiveFont) InvalidateActiveFont();
  });
  QWidget* additional = AddSection(page, QStringLiteral("MastersAdditionalMetrics"), QStringLiteral("Additional Metrics"),
                                   QStringLiteral("Show or hide additional metrics"))
                            .Content;
  auto* additionalLayout = new QVBoxLayout(additional);
  btnCalculateRecommendedSizes = calculate(additional, "btnCalculateRecommendedSizes", TCalcProperty::cpMetricsAdditional);
  {
    auto* line = new QHBoxLayout();
    line->addWidget(new QLabel(QStringLiteral("Sub- and superscript, strikeout and underline"), additional), 1);
    line->addWidget(btnCalculateRecommendedSizes);
    additionalLayout->addLayout(line);
  }
  cbAutoUpdateAdditionalMetrics = new QCheckBox(QStringLiteral("Update additional metrics on export"), additional);
  cbAutoUpdateAdditionalMetrics->setObjectName(QStringLiteral("cbAutoUpdateAdditionalMetrics"));
  additionalLayout->addWidget(cbAutoUpdateAdditionalMetrics);
  connect(cbAutoUpdateAdditionalMetrics, &QCheckBox::clicked, this,
          [this] { ExportOptionClicked(cbAutoUpdateAdditionalMetrics, "autometrics"); });
  auto toolbarSection = [this, page](const char* aName, const char* aCaption, const char* aHint, QToolBar*& aBar,
                                     const char* aBarName) {
    QWidget* content =
        AddSection(page, QString::fromLatin1(aName), QString::fromLatin1(aCaption), QString::fromLatin1(aHint)).Content;
    auto* layout = new QVBoxLayout(content);
    aBar = new QToolBar(content);
    aBar->setObjectName(QString::fromLatin1(aBarName));
    layout->addWidget(aBar);
  };
  toolbarSection("MastersAlignment", "Alignment Metrics", "Show or hide alignment metrics", tbAlignment, "tbAlignment");
  toolbarSection("MastersStems", "Stems", "Show or hide stems", tbStems, "tbStems");
  BuildHintingSection(AddSection(page, QStringLiteral("MastersHinting"), QStringLiteral("Hinting"),
                                 QStringLiteral("Show or hide hinting  properties"))
                          .Content);
  QWidget* note = AddSection(page, QStringLiteral("MastersNote"), QStringLiteral("Note"), QStringLiteral("Show or hide note"))
                      .Content;
  auto* noteLayout = new QVBoxLayout(note);
  mmMasterNote = new QPlainTextEdit(note);
  mmMasterNote->setObjectName(QStringLiteral("mmMasterNote"));
  mmMasterNote->setFixedHeight(100);
  noteLayout->addWidget(mmMasterNote);
  page->addStretch(1);
  fTrees.push_back(vstMasters);
  BuildMasterFields();
  BuildAlignmentAndStems();
}

void TFontPropertiesFrame::BuildInstancesPage() {
  auto* above = new QWidget();
  auto* aboveLayout = new QVBoxLayout(above);
  aboveLayout->setContentsMargins(0, 0, 0, 0);
  tbInstances = new QToolBar(above);
  tbInstances->setObjectName(QStringLiteral("tbInstances"));
  vstInstances = ListView(above, QStringLiteral("vstInstances"));
  aboveLayout->addWidget(tbInstances);
  aboveLayout->addWidget(vstInstances);
  QVBoxLayout* page = nullptr;
  sbInstances = AddPage(QStringLiteral("sbInstances"), QStringLiteral("Instances"), above, page);
  AddSection(page, QStringLiteral("InstancesGeneral"), QStringLiteral("General"),
             QStringLiteral("Show or hide general properties"));
  QWidget* location = AddSection(page, QStringLiteral("InstancesAxisLocation"), QStringLiteral("Axis Location"),
                                 QStringLiteral("Show or hide axis location"))
                          .Content;
  auto* locationLayout = new QVBoxLayout(location);
  locationLayout->setContentsMargins(0, 0, 0, 0);
  fInstancesAxisLocationBox = new TAxisLocationBox(location);
  locationLayout->addWidget(fInstancesAxisLocationBox);
  AddSection(page, QStringLiteral("InstancesIdentification"), QStringLiteral("Identification"),
             QStringLiteral("Show or hide indentification properties"));
  QWidget* naming = AddSection(page, QStringLiteral("InstancesNaming"), QStringLiteral("Additional Naming Fields"),
                               QStringLiteral("Show or hide additional naming fields"))
                        .Content;
  auto* namingLayout = new QVBoxLayout(naming);
  cbAutoUpdateFontFamNames = new QCheckBox(QStringLiteral("Generate the following naming fields on export (recommended)"), naming);
  cbAutoUpdateFontFamNames->setObjectName(QStringLiteral("cbAutoUpdateFontFamNames"));
  cbAutoUpdateExtendedNaming =
      new QCheckBox(QStringLiteral("Generate the following naming fields on export (recommended)"), naming);
  cbAutoUpdateExtendedNaming->setObjectName(QStringLiteral("cbAutoUpdateExtendedNaming"));
  {
    using P = TUniversalFontProperty;
    using C = TCombinedInstanceProperties;
    auto* grid = new QGridLayout();
    int row = 0;
    auto field = [&](const char* aName, const char* aCaption, P aProperty, TCombinedName C::*aValue, bool aCombo) {
      QLineEdit* edit = nullptr;
      QComboBox* combo = nullptr;
      QWidget* widget = nullptr;
      if (aCombo) {
        combo = new QComboBox(naming);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems({QStringLiteral("Regular"), QStringLiteral("Italic"), QStringLiteral("Bold"),
                         QStringLiteral("Bold Italic")});
        combo->lineEdit()->setMaxLength(kUnlimited);
        widget = combo;
      } else {
        edit = new QLineEdit(naming);
        edit->setMaxLength(kUnlimited);
        widget = edit;
      }
      widget->setObjectName(QStringLiteral("ed") + QString::fromLatin1(aName));
      QPushButton* button = NameButton(naming, QStringLiteral("btn") + QString::fromLatin1(aName));
      connect(button, &QPushButton::clicked, this, [this, aProperty] { EditNameList(aProperty); });
      grid->addWidget(new QLabel(QString::fromLatin1(aCaption), naming), row, 0);
      auto* line = new QHBoxLayout();
      line->addWidget(widget, 1);
      line->addWidget(button);
      grid->addLayout(line, row++, 1);
      fInstanceNameFields.push_back({edit, combo, button, aProperty, aValue});
    };
    auto wide = [&](QWidget* aWidget) { grid->addWidget(aWidget, row++, 0, 1, 2); };
    wide(cbAutoUpdateFontFamNames);
    field("InstanceNameTypographicFamily", "Typographic Family Name", P::ufpInstanceTypographicFamily,
          &C::fNameTypographicFamily, false);
    field("InstanceNameTypographicSubfamily", "Typographic Subfamily Name", P::ufpInstanceTypographicSubfamily,
          &C::fNameTypographicSubfamily, false);
    field("InstanceNameFontFamily", "Style Map Family Name", P::ufpInstanceFontFamily, &C::fNameFontFamily, false);
    field("InstanceNameFontSubfamily", "Style Map Style Name", P::ufpInstanceFontSubfamily, &C::fNameFontSubfamily, true);
    wide(cbAutoUpdateExtendedNaming);
    field("InstanceNameFullFontName", "Full Font Name", P::ufpInstanceFullFontName, &C::fNameFullFontName, false);
    field("InstanceNameVersion", "Version String", P::ufpInstanceVersion, &C::fNameVersion, false);
    field("InstanceNameUniqueFontID", "Unique Font Identifier", P::ufpInstanceUniqueFontID, &C::fNameUniqueFontID, false);
    field("InstanceNamePostscript", "PostScript Name", P::ufpInstancePostScript, &C::fNamePostscript, false);
    auto* note = new QLabel(QStringLiteral("In general it is best to leave the following naming fields empty."), naming);
    note->setWordWrap(true);
    wide(note);
    field("InstanceNameWWSFamily", "WWS Family Name", P::ufpInstanceWWSFamily, &C::fNameWWSFamily, false);
    field("InstanceNameWWSSubfamily", "WWS Subfamily Name", P::ufpInstanceWWSSubfamily, &C::fNameWWSSubfamily, false);
    field("InstanceNamePostScriptCIDFindfontName", "PostScript CID Findfont Name",
          P::ufpInstancePostScriptCIDFindfontName, &C::fNamePostScriptCIDFindfontName, false);
    field("InstanceNameCompatibleFull", "Compatible Full (Mac only)", P::ufpInstanceCompatibleFull,
          &C::fNameCompatibleFull, false);
    namingLayout->addLayout(grid);
  }
  connect(cbAutoUpdateFontFamNames, &QCheckBox::clicked, this,
          [this] { ExportOptionClicked(cbAutoUpdateFontFamNames, "autocalcnaming2"); });
  connect(cbAutoUpdateExtendedNaming, &QCheckBox::clicked, this,
          [this] { ExportOptionClicked(cbAutoUpdateExtendedNaming, "autocalcnaming"); });
  BuildPanoseSection(
      AddSection(page, QStringLiteral("InstancesPanose"), QStringLiteral("PANOSE"), QStringLiteral("Show or hide Panose"))
          .Content);
  BuildFamilyClassSection(AddSection(page, QStringLiteral("InstancesFamilyClass"), QStringLiteral("Font Family Classification"),
                                     QStringLiteral("Show or hide font family classification properties"))
                              .Content);
  page->addStretch(1);
  fTrees.push_back(vstInstances);
  BuildInstanceFields();
  for (TAxisLocationBox* box : {fMastersAxisLocationBox, fInstancesAxisLocationBox})
    box->OnForceValueChanged = [this](TAxisPanel&) {
      if (ForceProcessControl) ForceProcessControl();
    };
}

// ---- the document through the tracker

TTrueTypeFontManager* TFontPropertiesFrame::FontManager() {
  return fActiveFormInfo != nullptr ? fActiveFormInfo->FontManager() : nullptr;
}

TFontContainer* TFontPropertiesFrame::GetFontContainer() {
  TTrueTypeFontManager* manager = FontManager();
  return manager != nullptr ? &manager->FontContainer() : nullptr;
}

TQuillmarkProject* TFontPropertiesFrame::GetProject() {
  TTrueTypeFontManager* manager = FontManager();
  return manager != nullptr ? &manager->Project() : nullptr;
}

void TFontPropertiesFrame::Initialize() {
  BeginUpdateUI();
  pcFontProperties->setCurrentIndex(0);
  for (QScrollArea* page : {sbFont, sbAxes, sbMasters, sbInstances}) page->verticalScrollBar()->setValue(0);
  FillVendorIds(*cbFontVendorID);
  cbFontVendorID->setCurrentIndex(-1);
  mnuAxisAddUnofficial->clear();
  for (size_t i = 0; i < AxisRegistry.size(); ++i) {
    const TAxisRecord& axis = AxisRegistry[i];
    if (axis.Official) continue;
    const QString tag = TagToString(axis.Tag);
    QAction* item = mnuAxisAddUnofficial->addAction(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(axis.Name), tag));
    item->setData(int(i));
    connect(item, &QAction::triggered, this, [this, i] {
      RunAxisCommand([i](TFontCommands& c) { c.ActionFontAxesAdd(AxisRegistry[i].Tag); });
    });
  }
  fDisplayAsHex = AppSettings().PanoseValueHexadecimal;
  cbHex->setChecked(fDisplayAsHex);
  edInstancePanose->clear();
  edInstancePanose->setEnabled(false);
  fUnicodeRangesSort = AppSettings().UnicodeRangesSort;
  fCodePageRangesSort = AppSettings().CodePageRangesSort;
  btnUnicodeCRToggleSort->setChecked(fUnicodeRangesSort);
  btnCodePageCRToggleSort->setChecked(fCodePageRangesSort);
  EndUpdateUI();
  UpdateAll();
}

void TFontPropertiesFrame::SetData(TActiveFormInfo* aActiveFormInfo) {
  fActiveFormInfo = aActiveFormInfo;
  UpdateAll();
}

void TFontPropertiesFrame::RefreshData() {
  if (fActiveFormInfo == nullptr || fActiveFormInfo->Counter() == fViewCounter) return;
  if (fActiveFormInfo->ActivationSerial() == fViewActivation) {
    // The same window, a change the main window did not report as a
    // font-property change: the lists repaint, the fields stay.
    fViewCounter = fActiveFormInfo->Counter();
    RepaintTrees();
    return;
  }
  if (fActiveFormInfo->IsAvailable()) UpdateAll();
}

void TFontPropertiesFrame::RepaintTrees() {
  for (QTreeView* tree : fTrees) tree->viewport()->update();
}

void TFontPropertiesFrame::UpdateAll() {
  ++fFillCount;
  BeginUpdateUI();
  try {
    UpdateExportOptions();
    UpdateFontPage();
    TFontContainer* font = GetFontContainer();
    if (font != nullptr) {
      ShowNameList(edElidedFallbackName, btnElidedFallbackName, font->StyleAttributes().ElidedFallbackNames);
      fMastersAxisLocationBox->SetAxes(&font->VariationAxes());
      fInstancesAxisLocationBox->SetAxes(&font->VariationAxes());
    } else {
      ClearNameList(edElidedFallbackName, btnElidedFallbackName);
      fMastersAxisLocationBox->SetAxes(nullptr);
      fInstancesAxisLocationBox->SetAxes(nullptr);
    }
    UpdateMasters(2);
    UpdateInstances(2);
    UpdateAxes(2);
    UpdateAxisValues(2);
  } catch (...) {
    EndUpdateUI();
    throw;
  }
  EndUpdateUI();
  if (fActiveFormInfo != nullptr) {
    fViewCounter = fActiveFormInfo->Counter();
    fViewActivation = fActiveFormInfo->ActivationSerial();
  }
}

void TFontPropertiesFrame::UpdateExportOptions() {
  TQuillmarkProject* project = GetProject();
  const struct {
    QCheckBox* Box;
    const char* Key;
    bool Default;
  } options[] = {{cbAutoUpdateModifiedTimestamp, "automodified", true},
                 {cbAutoUpdateCharacterRanges, "autocharranges", true},
                 {cbAutoUpdateAdditionalMetrics, "autometrics", false},
                 {cbAutoUpdateFontFamNames, "autocalcnaming2", true},
                 {cbAutoUpdateExtendedNaming, "autocalcnaming", true}};
  for (const auto& option : options) {
    option.Box->setEnabled(project != nullptr);
    option.Box->setChecked(project != nullptr && project->ExportSettings().ReadBool(QStringLiteral("options"),
                                                                                    QString::fromLatin1(option.Key),
                                                                                    option.Default));
  }
  TFontContainer* font = GetFontContainer();
  cbIncludeVerticalMetrics->setEnabled(font != nullptr);
  cbIncludeVerticalMetrics->setChecked(font != nullptr && font->IncludesVertical());
  cbUseTypoMetrics->setEnabled(font != nullptr);
  cbUseTypoMetrics->setChecked(font != nullptr && font->GlobalMetrics().fUseTypoMetrics);
  for (QPushButton* button : {btnCalculateMetrics, btnCalculateAdditionalMetrics, btnCalculateRecommendedSizes})
    button->setEnabled(font != nullptr);
}

void TFontPropertiesFrame::ExportOptionClicked(QCheckBox* aBox, const char* aKey) {
  TQuillmarkProject* project = GetProject();
  if (IsUpdatingUI() || project == nullptr) return;
  project->ExportSettings().WriteBool(QStringLiteral("options"), QString::fromLatin1(aKey), aBox->isChecked());
}

void TFontPropertiesFrame::ShowNameList(QLineEdit* aEdit, QPushButton* aButton, const TSingleNameList& aList) {
  aEdit->setEnabled(true);
  aButton->setEnabled(true);
  aEdit->setText(aList.DefaultName());
  // The start of a long text shows, not its end.
  aEdit->setCursorPosition(0);
  if (aList.ContainsDefault()) {
    aEdit->setPlaceholderText(QString());
    aButton->setText(aList.Count() > 1 ? QStringLiteral("+%1").arg(aList.Count() - 1) : QStringLiteral("..."));
  } else if (aList.Count() > 0) {
    aEdit->setPlaceholderText(QStringLiteral("<Localized>"));
    aButton->setText(QStringLiteral("+%1").arg(aList.Count()));
  } else {
    aEdit->setPlaceholderText(QString());
    aButton->setText(QStringLiteral("..."));
  }
}

void TFontPropertiesFrame::ClearNameList(QLineEdit* aEdit, QPushButton* aButton) {
  aEdit->clear();
  aEdit->setPlaceholderText(QString());
  aEdit->setEnabled(false);
  aButton->setText(QStringLiteral("..."));
  aButton->setEnabled(false);
}

const QStringList& TFontPropertiesFrame::EmbeddingTexts() {
  static const QStringList texts = {QStringLiteral("Installable (no embedding restrictions)"),
                                    QStringLiteral("Editable (read-write)"),
                                    QStringLiteral("Preview & Print (read-only)"),
                                    QStringLiteral("Restricted (embedding is not allowed)")};
  return texts;
}

int TFontPropertiesFrame::EmbeddingIndex(int32_t aValue) {
  if ((aValue & 8) != 0) return 1;
  if ((aValue & 4) != 0) return 2;
  if ((aValue & 2) != 0) return 3;
  return 0;
}

int32_t TFontPropertiesFrame::EmbeddingValue(int aIndex, bool aNoSubsetting, bool aBitmapOnly) {
  static constexpr int32_t kValues[] = {0, 8, 4, 2};
  int32_t value = aIndex >= 0 && aIndex < 4 ? kValues[aIndex] : 0;
  if (aNoSubsetting) value |= 256;
  if (aBitmapOnly) value |= 512;
  return value;
}

void TFontPropertiesFrame::ClearFontPage() {
  for (const TNameField& field : fNameFields) ClearNameList(field.Edit, field.Button);
  for (QLineEdit* edit : {edFontUnitsPerEm, edFontRevisionMajor, edFontRevisionMinor}) {
    edit->clear();
    edit->setPlaceholderText(QString());
    edit->setEnabled(false);
  }
  const QDateTime now = Clock ? Clock() : LocalNow();
  for (auto [date, time, button] : {std::tuple{dtFontCreatedDate, dtFontCreatedTime, btnFontCreatedNow},
                                    std::tuple{dtFontModifiedDate, dtFontModifiedTime, btnFontModifiedNow}}) {
    date->setDate(now.date());
    time->setTime(now.time());
    date->setEnabled(false);
    time->setEnabled(false);
    button->setEnabled(false);
  }
  cbFontEmbedding->setCurrentIndex(-1);
  cbFontEmbedding->setEnabled(false);
  for (QCheckBox* box : {cbFontEmbeddingBitmapOnly, cbFontEmbeddingNoSubsetting}) {
    box->setChecked(false);
    box->setEnabled(false);
  }
  cbFontVendorID->setEditText(QString());
  cbFontVendorID->setEnabled(false);
  for (QLineEdit* edit : {edDesignLanguages, edSupportedLanguages}) {
    edit->clear();
    edit->setEnabled(false);
  }
  cbFontLastResort->setChecked(false);
  cbFontLastResort->setEnabled(false);
  ShowUnicodeRanges();
  ShowCodePageRanges();
  for (QToolButton* button :
       {btnFontLicenseAgreementLinkOpen, btnFontVendorLinkOpen, btnFontDesignerLinkOpen, btnFontSampleCheck})
    button->setEnabled(false);
}

void TFontPropertiesFrame::UpdateFontPage() {
  TFontContainer* font = GetFontContainer();
  if (font == nullptr) {
    ClearFontPage();
    return;
  }
  const TGlobalMetrics& m = font->GlobalMetrics();
  ShowNameList(edFontPreferredFamily, btnFontPreferredFamily, m.fFontName);
  ShowNameList(edFontNameCopyright, btnFontNameCopyright, m.fNameCopyright);
  ShowNameList(edFontTrademark, btnFontTrademark, m.fNameTrademark);
  ShowNameList(edFontDescription, btnFontDescription, m.fNameDescription);
  ShowNameList(edFontLicenseAgreement, btnFontLicenseAgreement, m.fNameLicense);
  ShowNameList(edFontLicenseAgreementLink, btnFontLicenseAgreementLink, m.fNameLicenseURL);
  ShowNameList(edFontVendor, btnFontVendor, m.fNameVendor);
  ShowNameList(edFontVendorLink, btnFontVendorLink, m.fNameVendorURL);
  ShowNameList(edFontDesigner, btnFontDesigner, m.fNameDesigner);
  ShowNameList(edFontDesignerLink, btnFontDesignerLink, m.fNameDesignerURL);
  ShowNameList(edFontSample, btnFontSample, m.fNameSample);
  ShowNameList(edFontVariationsPostScriptNamePrefix, btnFontVariationsPostScriptNamePrefix, m.fNameVarPostScriptPrefix);
  for (QLineEdit* edit : {edFontUnitsPerEm, edFontRevisionMajor, edFontRevisionMinor}) {
    edit->setEnabled(true);
    edit->setPlaceholderText(QString());
  }
  edFontUnitsPerEm->setText(QString::number(m.fUnitsPerEm));
  edFontRevisionMajor->setText(QString::number(m.fFontRevision.Major));
  edFontRevisionMinor->setText(QStringLiteral("%1").arg(FixedMinorToDecimal(m.fFontRevision), 3, 10, QLatin1Char('0')));
  for (auto [date, time, button, seconds] :
       {std::tuple{dtFontCreatedDate, dtFontCreatedTime, btnFontCreatedNow, m.fCreated},
        std::tuple{dtFontModifiedDate, dtFontModifiedTime, btnFontModifiedNow, m.fModified}}) {
    const QDateTime local = FromLongDateTime(seconds);
    date->setDate(local.date());
    time->setTime(local.time());
    date->setEnabled(true);
    time->setEnabled(true);
    button->setEnabled(true);
  }
  cbFontEmbedding->setEnabled(true);
  cbFontEmbedding->setCurrentIndex(EmbeddingIndex(m.fFontEmbedding));
  cbFontEmbeddingNoSubsetting->setEnabled(true);
  cbFontEmbeddingNoSubsetting->setChecked((m.fFontEmbedding & 256) != 0);
  cbFontEmbeddingBitmapOnly->setEnabled(true);
  cbFontEmbeddingBitmapOnly->setChecked((m.fFontEmbedding & 512) != 0);
  cbFontVendorID->setEnabled(true);
  cbFontVendorID->setCurrentIndex(-1);
  cbFontVendorID->setEditText(TagToString(m.fVendID));
  edDesignLanguages->setEnabled(true);
  edDesignLanguages->setText(m.fDataDlng);
  edSupportedLanguages->setEnabled(true);
  edSupportedLanguages->setText(m.fDataSlng);
  cbFontLastResort->setEnabled(true);
  cbFontLastResort->setChecked(m.LastResort());
  ShowUnicodeRanges();
  ShowCodePageRanges();
  for (QToolButton* button :
       {btnFontLicenseAgreementLinkOpen, btnFontVendorLinkOpen, btnFontDesignerLinkOpen, btnFontSampleCheck})
    button->setEnabled(true);
}

// ---- edits

bool TFontPropertiesFrame::DetermineChangedFontData(const QWidget* aControl, TChangedFontData& aChangedFontData) {
  aChangedFontData.Init();
  if (aControl == nullptr) return false;
  if (fMastersAxisLocationBox->DetermineChangedFontData(aControl, aChangedFontData)) {
    aChangedFontData.FontProperty = TUniversalFontProperty::ufpMasterLocation;
    return true;
  }
  if (fInstancesAxisLocationBox->DetermineChangedFontData(aControl, aChangedFontData)) {
    aChangedFontData.FontProperty = TUniversalFontProperty::ufpInstanceLocation;
    return true;
  }
  aChangedFontData.Init();
  TChangedFontData& d = aChangedFontData;
  auto text = [&d](TUniversalFontProperty aProperty, const QString& aText) {
    d.FontProperty = aProperty;
    d.PropertyType = TFontPropertyType::fptText;
    d.ValueText = aText;
  };
  for (const TNameField& field : fNameFields)
    if (aControl == field.Edit) text(field.Property, field.Edit->text());
  for (const TInstanceNameField& field : fInstanceNameFields) {
    if (field.Edit != nullptr && aControl == field.Edit) text(field.Property, field.Edit->text());
    if (field.Combo != nullptr && (aControl == field.Combo || aControl == field.Combo->lineEdit()))
      text(field.Property, field.Combo->currentText());
  }
  for (const TMetricField& field : fMetricFields) {
    int64_t value = 0;
    if (aControl == field.Box && IntegerOf(field.Box, value)) {
      d.FontProperty = field.Property;
      d.PropertyType = TFontPropertyType::fptInteger;
      d.ValueInteger = value;
    }
  }
  for (int digit = 0; digit < 10; ++digit)
    if (aControl == cbPanose[digit] && cbPanose[digit]->currentIndex() >= 0) {
      d.FontProperty = TUniversalFontProperty::ufpInstancePanoseField;
      d.PropertyType = TFontPropertyType::fptInteger;
      d.ValueInteger = cbPanose[digit]->currentIndex();
      d.Index = digit + 1;
    }
  if (aControl == edFontUnitsPerEm) {
    int64_t value = 0;
    if (IntegerOf(edFontUnitsPerEm, value)) {
      d.FontProperty = TUniversalFontProperty::ufpFontUnitsPerEm;
      d.PropertyType = TFontPropertyType::fptInteger;
      d.ValueInteger = value;
    }
  } else if (aControl == edFontRevisionMajor || aControl == edFontRevisionMinor) {
    int64_t major = 0, minor = 0;
    if (IntegerOf(edFontRevisionMajor, major) && IntegerOf(edFontRevisionMinor, minor)) {
      d.FontProperty = TUniversalFontProperty::ufpFontRevision;
      d.PropertyType = TFontPropertyType::fptFixed;
      d.ValueFixed.Major = static_cast<int16_t>(std::clamp<int64_t>(major, -32768, 32767));
      DecimalToFixedMinor(d.ValueFixed, minor < 0 || minor > 999 ? 0 : static_cast<int32_t>(minor));
    }
  } else if (aControl == dtFontCreatedDate || aControl == dtFontCreatedTime) {
    d.FontProperty = TUniversalFontProperty::ufpFontCreated;
    d.PropertyType = TFontPropertyType::fptInteger;
    d.ValueInteger = ToLongDateTime(dtFontCreatedDate->date(), dtFontCreatedTime->time());
  } else if (aControl == dtFontModifiedDate || aControl == dtFontModifiedTime) {
    d.FontProperty = TUniversalFontProperty::ufpFontModified;
    d.PropertyType = TFontPropertyType::fptInteger;
    d.ValueInteger = ToLongDateTime(dtFontModifiedDate->date(), dtFontModifiedTime->time());
  } else if (aControl == cbFontEmbedding || aControl == cbFontEmbeddingBitmapOnly ||
             aControl == cbFontEmbeddingNoSubsetting) {
    if (cbFontEmbedding->currentIndex() >= 0) {
      d.FontProperty = TUniversalFontProperty::ufpFontEmbedding;
      d.PropertyType = TFontPropertyType::fptInteger;
      d.ValueInteger = EmbeddingValue(cbFontEmbedding->currentIndex(), cbFontEmbeddingNoSubsetting->isChecked(),
                                      cbFontEmbeddingBitmapOnly->isChecked());
    }
  } else if (aControl == cbFontVendorID || aControl == cbFontVendorID->lineEdit()) {
    text(TUniversalFontProperty::ufpFontVendorID, cbFontVendorID->currentText());
  } else if (aControl == edAxisValueMin || aControl == edAxisValueMax) {
    d.FontProperty = aControl == edAxisValueMin ? TUniversalFontProperty::ufpAxisValueMin
                                                : TUniversalFontProperty::ufpAxisValueMax;
    d.PropertyType = TFontPropertyType::fptFixed;
    d.ValueFixed = FixedFromText(static_cast<const QLineEdit*>(aControl)->text());
  } else if (aControl == edAxisValueDefault || aControl == edAxisValueLinked) {
    d.FontProperty = aControl == edAxisValueDefault ? TUniversalFontProperty::ufpAxisValueDefault
                                                    : TUniversalFontProperty::ufpAxisValueLinked;
    d.PropertyType = TFontPropertyType::fptFloat;
    d.ValueDouble = StrToFloatDefLocal(static_cast<const QLineEdit*>(aControl)->text().trimmed(), 0);
  } else if (aControl == edInstancePanose) {
    TPanose panose;
    if (PanoseFromText(edInstancePanose->text(), fDisplayAsHex, panose)) {
      d.FontProperty = TUniversalFontProperty::ufpInstancePanose;
      d.PropertyType = TFontPropertyType::fptPanose;
      d.ValuePanose = panose;
    }
  } else if (aControl == cbFontFamilyClass || aControl == cbFontFamilySubclass) {
    if (cbFontFamilyClass->currentIndex() >= 0) {
      d.FontProperty = TUniversalFontProperty::ufpInstanceFamilyClassification;
      d.PropertyType = TFontPropertyType::fptRanges;
      d.ValueRanges = {cbFontFamilyClass->currentIndex(),
                       SubclassOfItem(*cbFontFamilySubclass, cbFontFamilySubclass->currentIndex()), 0, 0};
    }
  } else if (aControl == cbAxisTag || aControl == cbAxisTag->lineEdit()) {
    text(TUniversalFontProperty::ufpAxisTag, cbAxisTag->currentText());
  } else if (aControl == edAxisName) {
    text(TUniversalFontProperty::ufpAxisName, edAxisName->text());
  } else if (aControl == edAxisMappings) {
    text(TUniversalFontProperty::ufpAxisMapping, edAxisMappings->text());
  } else if (aControl == edAxisOrdering) {
    int64_t value = 0;
    if (IntegerOf(edAxisOrdering, value)) {
      d.FontProperty = TUniversalFontProperty::ufpAxisOrdering;
      d.PropertyType = TFontPropertyType::fptInteger;
      d.ValueInteger = value;
    }
  } else if (aControl == edInstanceName) {
    text(TUniversalFontProperty::ufpInstanceName, edInstanceName->text());
  } else if (aControl == cbInstanceWeightClass || aControl == cbInstanceWeightClass->lineEdit()) {
    int64_t value = 0;
    if (LeadingInteger(cbInstanceWeightClass->currentText(), value)) {
      d.FontProperty = TUniversalFontProperty::ufpInstanceWeightClass;
      d.PropertyType = TFontPropertyType::fptInteger;
      d.ValueInteger = value;
    }
  } else if (aControl == cbInstanceWidthClass) {
    if (cbInstanceWidthClass->currentIndex() >= 0) {
      d.FontProperty = TUniversalFontProperty::ufpInstanceWidthClass;
      d.PropertyType = TFontPropertyType::fptInteger;
      d.ValueInteger = cbInstanceWidthClass->currentIndex() + 1;
    }
  } else if (aControl == edAxisValueName) {
    text(TUniversalFontProperty::ufpAxisValueName, edAxisValueName->text());
  } else if (aControl == edDesignLanguages) {
    text(TUniversalFontProperty::ufpFontDesignLanguages, edDesignLanguages->text());
  } else if (aControl == edSupportedLanguages) {
    text(TUniversalFontProperty::ufpFontSupportedLanguages, edSupportedLanguages->text());
  } else if (aControl == edMasterName) {
    text(TUniversalFontProperty::ufpMasterName, edMasterName->text());
  } else if (aControl == edMasterItalicAngle || aControl == edMasterCaretSlope || aControl == edMasterVertCaretSlope) {
    double value = 0;
    if (SlopeBoxValue(*static_cast<const QLineEdit*>(aControl), value)) {
      d.FontProperty = aControl == edMasterItalicAngle ? TUniversalFontProperty::ufpMasterItalicAngle
                       : aControl == edMasterCaretSlope ? TUniversalFontProperty::ufpMasterCaretSlope
                                                        : TUniversalFontProperty::ufpMasterVertCaretSlope;
      d.PropertyType = TFontPropertyType::fptFloat;
      d.ValueDouble = value;
    }
  } else if (aControl == mmMasterNote) {
    text(TUniversalFontProperty::ufpMasterNote, mmMasterNote->toPlainText());
  }
  return d.FontProperty != TUniversalFontProperty::ufpUndefined;
}

void TFontPropertiesFrame::SetNow(TUniversalFontProperty aFontProperty) {
  TTrueTypeFontManager* manager = FontManager();
  if (manager == nullptr) return;
  const QDateTime now = Clock ? Clock() : LocalNow();
  TChangedFontData data;
  data.Init();
  data.FontProperty = aFontProperty;
  data.PropertyType = TFontPropertyType::fptInteger;
  data.ValueInteger = ToLongDateTime(now.date(), now.time());
  try {
    TFontCommands(*manager).ActionFontPropertyChange(data);
  } catch (const std::exception& e) {
    ShowActionError(e, this);
  }
}

void TFontPropertiesFrame::EditNameList(TUniversalFontProperty aFontProperty) {
  TTrueTypeFontManager* manager = FontManager();
  if (manager == nullptr) return;
  TFontContainer& font = manager->FontContainer();
  TGlobalMetrics& m = font.GlobalMetrics();
  const TSingleNameList* source = nullptr;
  switch (aFontProperty) {
    case TUniversalFontProperty::ufpFontName: source = &m.fFontName; break;
    case TUniversalFontProperty::ufpFontCopyright: source = &m.fNameCopyright; break;
    case TUniversalFontProperty::ufpFontTrademark: source = &m.fNameTrademark; break;
    case TUniversalFontProperty::ufpFontDescription: source = &m.fNameDescription; break;
    case TUniversalFontProperty::ufpFontLicense: source = &m.fNameLicense; break;
    case TUniversalFontProperty::ufpFontLicenseURL: source = &m.fNameLicenseURL; break;
    case TUniversalFontProperty::ufpFontVendor: source = &m.fNameVendor; break;
    case TUniversalFontProperty::ufpFontVendorURL: source = &m.fNameVendorURL; break;
    case TUniversalFontProperty::ufpFontDesigner: source = &m.fNameDesigner; break;
    case TUniversalFontProperty::ufpFontDesignerURL: source = &m.fNameDesignerURL; break;
    case TUniversalFontProperty::ufpFontSample: source = &m.fNameSample; break;
    case TUniversalFontProperty::ufpFontVarPostScriptPrefix: source = &m.fNameVarPostScriptPrefix; break;
    case TUniversalFontProperty::ufpFontElidedFallbackName: source = &font.StyleAttributes().ElidedFallbackNames; break;
    case TUniversalFontProperty::ufpInstanceName:
    case TUniversalFontProperty::ufpInstanceTypographicFamily:
    case TUniversalFontProperty::ufpInstanceTypographicSubfamily:
    case TUniversalFontProperty::ufpInstanceFontFamily:
    case TUniversalFontProperty::ufpInstanceFontSubfamily:
    case TUniversalFontProperty::ufpInstanceFullFontName:
    case TUniversalFontProperty::ufpInstanceVersion:
    case TUniversalFontProperty::ufpInstanceUniqueFontID:
    case TUniversalFontProperty::ufpInstancePostScript:
    case TUniversalFontProperty::ufpInstanceWWSFamily:
    case TUniversalFontProperty::ufpInstanceWWSSubfamily:
    case TUniversalFontProperty::ufpInstancePostScriptCIDFindfontName:
    case TUniversalFontProperty::ufpInstanceCompatibleFull: {
      // The one selected instance; the buttons are off otherwise.
      TVarInstances& instances = font.VarInstances();
      TVarInstance* selected = nullptr;
      for (int i = 0; i < instances.Count(); ++i)
        if (instances.Items(i)->Selected()) {
          if (selected != nullptr) return;
          selected = instances.Items(i);
        }
      if (selected == nullptr) return;
      using P = TUniversalFontProperty;
      const std::pair<P, TSingleNameList*> names[] = {
          {P::ufpInstanceName, &selected->StyleName},
          {P::ufpInstanceTypographicFamily, &selected->NameTypographicFamily},
          {P::ufpInstanceTypographicSubfamily, &selected->NameTypographicSubfamily},
          {P::ufpInstanceFontFamily, &selected->NameFontFamily},
          {P::ufpInstanceFontSubfamily, &selected->NameFontSubfamily},
          {P::ufpInstanceFullFontName, &selected->NameFullFontName},
          {P::ufpInstanceVersion, &selected->NameVersion},
          {P::ufpInstanceUniqueFontID, &selected->NameUniqueFontID},
          {P::ufpInstancePostScript, &selected->NamePostScript},
          {P::ufpInstanceWWSFamily, &selected->NameWWSFamily},
          {P::ufpInstanceWWSSubfamily, &selected->NameWWSSubfamily},
          {P::ufpInstancePostScriptCIDFindfontName, &selected->NamePostScriptCIDFindfontName},
          {P::ufpInstanceCompatibleFull, &selected->NameCompatibleFull}};
      for (const auto& [property, list] : names)
        if (property == aFontProperty) source = list;
      break;
    }
    case TUniversalFontProperty::ufpAxisValueName: {
      TStatAxisValue* value = GetSelectedAxisValue();
      if (value == nullptr) return;
      source = &value->ValueNames;
      break;
    }
    case TUniversalFontProperty::ufpAxisName: {
      // The one selected axis; its button is off otherwise.
      TVariationAxis* selected = nullptr;
      for (int i = 0; i < font.VariationAxes().Count(); ++i)
        if (font.VariationAxes().Items(i)->Selected()) {
          if (selected != nullptr) return;
          selected = font.VariationAxes().Items(i);
        }
      if (selected == nullptr) return;
      source = &selected->Names;
      break;
    }
    default: return;
  }
  TSingleNameList before(*source);
  TSingleNameList edited(*source);
  bool ok = false;
  if (ExecuteNameEditor) {
    ok = ExecuteNameEditor(aFontProperty, edited);
  } else {
    TLocalizedEditForm form(this);
    form.FontContainer = &font;
    form.setWindowTitle(UniversalFontPropertyName(aFontProperty));
    form.SingleLine = !(aFontProperty == TUniversalFontProperty::ufpFontCopyright ||
                        aFontProperty == TUniversalFontProperty::ufpFontTrademark ||
                        aFontProperty == TUniversalFontProperty::ufpFontDescription ||
                        aFontProperty == TUniversalFontProperty::ufpFontLicense);
    form.SingleNameList = edited;
    form.Initialize();
    ok = form.exec() == QDialog::Accepted;
    if (ok) edited = form.SingleNameList;
  }
  if (!ok || edited.Same(before)) return;
  try {
    TFontCommands(*manager).ActionFontSetSingleName(aFontProperty, edited);
  } catch (const std::exception& e) {
    ShowActionError(e, this);
  }
}

void TFontPropertiesFrame::OpenLink(const QLineEdit* aEdit) {
  TTrueTypeFontManager* manager = FontManager();
  const QString link = aEdit->text().trimmed();
  if (manager == nullptr || link.isEmpty()) return;
  // Web addresses only: a name record is outside input, never a command.
  const QUrl url(link, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
    return;
  manager->UI().OpenUrl(url.toString());
}

std::vector<int32_t> TFontPropertiesFrame::MissingSampleCharacters(TFontContainer& aFont, const QString& aText) {
  std::vector<int32_t> missing;
  for (const char32_t c : aText.toUcs4()) {
    const auto code = static_cast<int32_t>(c);
    if (code == 0 || std::find(missing.begin(), missing.end(), code) != missing.end()) continue;
    if (aFont.GlyphIndexByCodepoint(code) < 1) {
      missing.push_back(code);
      if (missing.size() == 10) break;
    }
  }
  std::sort(missing.begin(), missing.end());
  return missing;
}

void TFontPropertiesFrame::CheckSample() {
  TFontContainer* font = GetFontContainer();
  if (font == nullptr) return;
  const std::vector<int32_t> missing = MissingSampleCharacters(*font, edFontSample->text());
  TMessageDialogRequest request;
  request.ButtonSet = Buttons({TMsgDlgBtn::mbOK});
  if (missing.empty()) {
    request.Type = TMsgDlgType::mtInformation;
    request.Message = QStringLiteral("All characters from the sample text are available in the font.");
  } else {
    request.Type = TMsgDlgType::mtError;
    request.Message = QStringLiteral("The sample text contains characters that are not included in the font:");
    for (int32_t code : missing) request.Message += QLatin1Char(' ') + FormatIntegerAsCodePoint(code);
  }
  ShowMessageDialog(request, this);
}

// ---- axes (Axes page)

void TFontPropertiesFrame::BuildAxisProperties(QWidget* aContent) {
  auto* grid = new QGridLayout(aContent);
  int row = 0;
  auto add = [&](const char* aLabel, QWidget* aField, QWidget* aButton = nullptr) {
    grid->addWidget(new QLabel(QString::fromLatin1(aLabel), aContent), row, 0);
    if (aButton == nullptr) {
      grid->addWidget(aField, row++, 1);
      return;
    }
    auto* line = new QHBoxLayout();
    line->addWidget(aField, 1);
    line->addWidget(aButton);
    grid->addLayout(line, row++, 1);
  };
  cbAxisTag = new QComboBox(aContent);
  cbAxisTag->setObjectName(QStringLiteral("cbAxisTag"));
  cbAxisTag->setEditable(true);
  cbAxisTag->setInsertPolicy(QComboBox::NoInsert);
  cbAxisTag->addItems({QStringLiteral("wght"), QStringLiteral("wdth"), QStringLiteral("opsz"), QStringLiteral("slnt"),
                       QStringLiteral("ital")});
  cbAxisTag->lineEdit()->setMaxLength(4);
  add("Tag", cbAxisTag);
  edAxisName = new QLineEdit(aContent);
  edAxisName->setObjectName(QStringLiteral("edAxisName"));
  edAxisName->setMaxLength(kUnlimited);
  btnAxisName = NameButton(aContent, QStringLiteral("btnAxisName"));
  connect(btnAxisName, &QPushButton::clicked, this, [this] { EditNameList(TUniversalFontProperty::ufpAxisName); });
  add("Name", edAxisName, btnAxisName);
  edAxisOrdering = NumberBox(aContent, QStringLiteral("edAxisOrdering"), 0, 65535);
  add("Ordering", edAxisOrdering);
  cbAxisDiscrete = new QCheckBox(QStringLiteral("Discrete (non-interpolatable)"), aContent);
  cbAxisDiscrete->setObjectName(QStringLiteral("cbAxisDiscrete"));
  grid->addWidget(cbAxisDiscrete, row++, 0, 1, 2);
  cbAxisHidden = new QCheckBox(QStringLiteral("Hidden (the axis should not be exposed directly in user interfaces)"), aContent);
  cbAxisHidden->setObjectName(QStringLiteral("cbAxisHidden"));
  grid->addWidget(cbAxisHidden, row++, 0, 1, 2);
  edAxisMappings = new QLineEdit(aContent);
  edAxisMappings->setObjectName(QStringLiteral("edAxisMappings"));
  edAxisMappings->setMaxLength(kUnlimited);
  add("Mappings", edAxisMappings);
  for (auto [box, property] : {std::pair{cbAxisDiscrete, TUniversalFontProperty::ufpAxisDiscrete},
                               std::pair{cbAxisHidden, TUniversalFontProperty::ufpAxisHidden}})
    connect(box, &QCheckBox::clicked, this, [this, box = box, property = property] {
      if (IsUpdatingUI()) return;
      TChangedFontData data;
      data.Init();
      data.FontProperty = property;
      data.PropertyType = TFontPropertyType::fptBoolean;
      data.ValueBoolean = box->checkState() == Qt::Checked;
      RunFontPropertyChange(data);
    });
}

void TFontPropertiesFrame::RunAxisCommand(const std::function<void(TFontCommands&)>& aRun) {
  TTrueTypeFontManager* manager = FontManager();
  if (manager == nullptr) return;
  // The field being edited goes first.
  if (ForceProcessControl) ForceProcessControl();
  try {
    TFontCommands commands(*manager);
    aRun(commands);
  } catch (const std::exception& e) {
    ShowActionError(e, this);
  }
}

void TFontPropertiesFrame::UpdateAxes(int aMode) {
  TFontContainer* font = GetFontContainer();
  const int count = font != nullptr ? font->VariationAxes().Count() : 0;
  pcFontProperties->setTabText(pcFontProperties->indexOf(sbAxes->parentWidget()),
                               Format(TLocalizationManager::Instance().CountText(QStringLiteral("FontPropertiesAxesNumber"), count),
                                      {count}));
  auto* model = static_cast<QStandardItemModel*>(vstAxes->model());
  BeginUpdateUI();
  model->removeRows(0, model->rowCount());
  for (int i = 0; i < count; ++i) {
    const TVariationAxis& axis = *font->VariationAxes().Items(i);
    const bool used = axis.axisUsed;
    const QStringList cells = {
        QString::number(axis.axisOrdering),
        TagToString(axis.AxisTag),
        axis.Names.DefaultName(),
        used ? (axis.axisDiscrete ? QStringLiteral("D") : QStringLiteral("Yes")) : QString(),
        used ? FloatToStrLocal(axis.minValue, true) : QString(),
        used ? FloatToStrLocal(axis.defaultValue, true) : QString(),
        used ? FloatToStrLocal(axis.maxValue, true) : QString(),
        used && axis.axisHidden ? QStringLiteral("Yes") : QString()};
    QList<QStandardItem*> items;
    for (const QString& cell : cells) {
      auto* item = new QStandardItem(cell);
      if (used) {
        QFont bold = vstAxes->font();
        bold.setBold(true);
        item->setFont(bold);
      }
      items << item;
    }
    model->appendRow(items);
  }
  EndUpdateUI();
  UpdateAxesSelection(aMode);
  vstAxes->viewport()->update();
}

void TFontPropertiesFrame::UpdateAxesSelection(int aMode) {
  TFontContainer* font = GetFontContainer();
  BeginUpdateUI();
  QItemSelectionModel* selection = vstAxes->selectionModel();
  const int count = font != nullptr ? font->VariationAxes().Count() : 0;
  int selectedCount = 0, selectedRow = -1;
  for (int i = 0; i < count && i < vstAxes->model()->rowCount(); ++i) {
    TVariationAxis& axis = *font->VariationAxes().Items(i);
    const QModelIndex index = vstAxes->model()->index(i, 0);
    if (aMode == 1)
      axis.SetSelected(selection->isRowSelected(i, QModelIndex()));
    else
      selection->select(index, (axis.Selected() ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                   QItemSelectionModel::Rows);
    if (axis.Selected()) {
      ++selectedCount;
      selectedRow = i;
    }
  }
  const TCombinedAxisProperties c = font != nullptr ? font->VariationAxes().CalcCombinedProperties() : [] {
    TCombinedAxisProperties empty;
    empty.Init();
    return empty;
  }();
  ShowCombinedStringCombo(cbAxisTag, c.fTag);
  ShowCombinedName(edAxisName, btnAxisName, c.fName);
  ShowCombinedIntegerNumberBox(edAxisOrdering, c.fOrdering);
  const bool used = c.fAxisUse.fCombined == TCombinedProperty::cpMultiple ||
                    (HasCombinedValue(c.fAxisUse.fCombined) && c.fAxisUse.fValue);
  if (used) {
    ShowCombinedBoolean(cbAxisHidden, c.fAxisHidden);
    ShowCombinedBoolean(cbAxisDiscrete, c.fAxisDiscrete);
    ShowCombinedString(edAxisMappings, c.fAxisMappings);
  } else {
    for (QCheckBox* box : {cbAxisHidden, cbAxisDiscrete}) {
      box->setTristate(false);
      box->setChecked(false);
      box->setEnabled(false);
    }
    edAxisMappings->clear();
    edAxisMappings->setPlaceholderText(QString());
    edAxisMappings->setEnabled(false);
  }
  btnAxisAdd->setEnabled(font != nullptr);
  acAxesDelete->setEnabled(selectedCount > 0);
  acAxisMoveUp->setEnabled(selectedCount == 1 && selectedRow > 0);
  acAxisMoveDown->setEnabled(selectedCount == 1 && selectedRow < count - 1);
  EndUpdateUI();
}

void TFontPropertiesFrame::UpdateAxisAddMenu() {
  TFontContainer* font = GetFontContainer();
  const char* const tags[5] = {"wght", "wdth", "opsz", "ital", "slnt"};
  for (int i = 0; i < 5; ++i)
    acAxisAdd[i]->setEnabled(font != nullptr &&
                             font->VariationAxes().IndexByTag(MakeTag(QString::fromLatin1(tags[i]))) < 0);
}

// ---- axis values (Axes page)

namespace {

QString FixedText(const TFixedRec& aValue) {
  if (FixedRecIsMin(aValue)) return QStringLiteral("-INF");
  if (FixedRecIsMax(aValue)) return QStringLiteral("INF");
  return FloatToStrLocal(FixedRecToDouble(aValue), true);
}

void SetRows(QTreeView* aTree, const std::vector<QStringList>& aRows) {
  auto* model = static_cast<QStandardItemModel*>(aTree->model());
  model->removeRows(0, model->rowCount());
  for (const QStringList& cells : aRows) {
    QList<QStandardItem*> items;
    for (const QString& cell : cells) items << new QStandardItem(cell);
    model->appendRow(items);
  }
}

void ShowValue(QLineEdit* aEdit, const QString& aText) {
  aEdit->setEnabled(true);
  aEdit->setText(aText);
  aEdit->setPlaceholderText(QString());
}

void ClearValue(QLineEdit* aEdit) {
  aEdit->setEnabled(false);
  aEdit->clear();
  aEdit->setPlaceholderText(QString());
}

}  // namespace

void TFontPropertiesFrame::BuildAxisValuesSections(QVBoxLayout* aPage) {
  QWidget* values = AddSection(aPage, QStringLiteral("AxesValues"), QStringLiteral("Axis Values"),
                               QStringLiteral("Show or hide axis values"))
                        .Content;
  auto* valuesLayout = new QVBoxLayout(values);
  tbAxisValues = new QToolBar(values);
  tbAxisValues->setObjectName(QStringLiteral("tbAxisValues"));
  auto* addMenu = new QMenu(tbAxisValues);
  const char* const formats[4][2] = {{"acAxisValuesAddValue", "Value"},
                                     {"acAxisValuesAddRange", "Range"},
                                     {"acAxisValuesAddLinked", "Linked"},
                                     {"acAxisValuesAddMulti", "Multi-axis"}};
  for (int i = 0; i < 4; ++i) {
    acAxisValuesAdd[i] = addMenu->addAction(QString::fromLatin1(formats[i][1]));
    acAxisValuesAdd[i]->setObjectName(QString::fromLatin1(formats[i][0]));
    connect(acAxisValuesAdd[i], &QAction::triggered, this,
            [this, i] { RunAxisCommand([i](TFontCommands& c) { c.ActionFontAxisValuesAdd(i + 1); }); });
  }
  btnAxisValuesAdd = new QToolButton(tbAxisValues);
  btnAxisValuesAdd->setObjectName(QStringLiteral("btnAxisValuesAdd"));
  btnAxisValuesAdd->setText(QStringLiteral("Add Axis Value"));
  btnAxisValuesAdd->setMenu(addMenu);
  btnAxisValuesAdd->setPopupMode(QToolButton::InstantPopup);
  tbAxisValues->addWidget(btnAxisValuesAdd);
  acAxisValuesDelete = tbAxisValues->addAction(QStringLiteral("Delete Axes Values"));
  acAxisValuesDelete->setObjectName(QStringLiteral("acAxisValuesDelete"));
  connect(acAxisValuesDelete, &QAction::triggered, this,
          [this] { RunAxisCommand([](TFontCommands& c) { c.ActionFontAxisValuesDelete(); }); });
  auto* generateMenu = new QMenu(tbAxisValues);
  acAxisValuesGenerateFromAxes = generateMenu->addAction(QStringLiteral("Generate from Axes"));
  acAxisValuesGenerateFromAxes->setObjectName(QStringLiteral("acAxisValuesGenerateFromAxes"));
  acAxisValuesGenerateFromInstances = generateMenu->addAction(QStringLiteral("Generate from Instances"));
  acAxisValuesGenerateFromInstances->setObjectName(QStringLiteral("acAxisValuesGenerateFromInstances"));
  connect(acAxisValuesGenerateFromAxes, &QAction::triggered, this,
          [this] { RunAxisCommand([](TFontCommands& c) { c.ActionFontAxisValuesGenerate(false); }); });
  connect(acAxisValuesGenerateFromInstances, &QAction::triggered, this,
          [this] { RunAxisCommand([](TFontCommands& c) { c.ActionFontAxisValuesGenerate(true); }); });
  btnAxisValuesGenerate = new QToolButton(tbAxisValues);
  btnAxisValuesGenerate->setObjectName(QStringLiteral("btnAxisValuesGenerate"));
  btnAxisValuesGenerate->setText(QStringLiteral("Generate"));
  btnAxisValuesGenerate->setMenu(generateMenu);
  btnAxisValuesGenerate->setPopupMode(QToolButton::InstantPopup);
  tbAxisValues->addWidget(btnAxisValuesGenerate);
  vstAxisValues = ListView(values, QStringLiteral("vstAxisValues"));
  vstAxisValues->setEditTriggers(QAbstractItemView::NoEditTriggers);
  static_cast<QStandardItemModel*>(vstAxisValues->model())
      ->setHorizontalHeaderLabels({QStringLiteral("Format"), QStringLiteral("Name"), QStringLiteral("Values"),
                                   QStringLiteral("Linked"), QStringLiteral("Flags")});
  for (auto [column, width] : {std::pair{0, 70}, std::pair{1, 150}, std::pair{2, 175}, std::pair{3, 80}})
    vstAxisValues->setColumnWidth(column, width);
  connect(vstAxisValues->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!IsUpdatingUI()) UpdateAxisValuesSelection(1);
  });
  valuesLayout->addWidget(tbAxisValues);
  valuesLayout->addWidget(vstAxisValues);

  QWidget* properties = AddSection(aPage, QStringLiteral("AxesValueProperties"), QStringLiteral("Axis Value Properties"),
                                   QStringLiteral("Show or hide characteristics"))
                            .Content;
  auto* layout = new QVBoxLayout(properties);
  auto* top = new QGridLayout();
  cbAxisValueFormat = new QComboBox(properties);
  cbAxisValueFormat->setObjectName(QStringLiteral("cbAxisValueFormat"));
  cbAxisValueFormat->addItems({QStringLiteral("Value"), QStringLiteral("Range"), QStringLiteral("Linked"),
                               QStringLiteral("Multi-axis value combination")});
  top->addWidget(new QLabel(QStringLiteral("Format"), properties), 0, 0);
  top->addWidget(cbAxisValueFormat, 0, 1);
  edAxisValueName = new QLineEdit(properties);
  edAxisValueName->setObjectName(QStringLiteral("edAxisValueName"));
  edAxisValueName->setMaxLength(kUnlimited);
  btnAxisValueName = NameButton(properties, QStringLiteral("btnAxisValueName"));
  connect(btnAxisValueName, &QPushButton::clicked, this, [this] { EditNameList(TUniversalFontProperty::ufpAxisValueName); });
  auto* nameLine = new QHBoxLayout();
  nameLine->addWidget(edAxisValueName, 1);
  nameLine->addWidget(btnAxisValueName);
  top->addWidget(new QLabel(QStringLiteral("Name"), properties), 1, 0);
  top->addLayout(nameLine, 1, 1);
  layout->addLayout(top);
  // The common card (formats 1 to 3) and the combinations card (format 4).
  cdAxisValuesCommon = new QWidget(properties);
  cdAxisValuesCommon->setObjectName(QStringLiteral("cdAxisValuesCommon"));
  auto* common = new QGridLayout(cdAxisValuesCommon);
  common->setContentsMargins(0, 0, 0, 0);
  cbAxisValueAxis = new QComboBox(cdAxisValuesCommon);
  cbAxisValueAxis->setObjectName(QStringLiteral("cbAxisValueAxis"));
  common->addWidget(new QLabel(QStringLiteral("Axis"), cdAxisValuesCommon), 0, 0);
  common->addWidget(cbAxisValueAxis, 0, 1);
  int row = 1;
  for (auto [edit, name, caption] :
       {std::tuple{&edAxisValueMin, "edAxisValueMin", "Min Value"}, std::tuple{&edAxisValueDefault, "edAxisValueDefault", "Default Value"},
        std::tuple{&edAxisValueMax, "edAxisValueMax", "Max Value"}, std::tuple{&edAxisValueLinked, "edAxisValueLinked", "Linked Value"}}) {
    *edit = new QLineEdit(cdAxisValuesCommon);
    (*edit)->setObjectName(QString::fromLatin1(name));
    (*edit)->setAlignment(Qt::AlignRight);
    (*edit)->setMaximumWidth(120);
    common->addWidget(new QLabel(QString::fromLatin1(caption), cdAxisValuesCommon), row, 0);
    common->addWidget(*edit, row++, 1);
  }
  layout->addWidget(cdAxisValuesCommon);
  cdAxisValuesMulti = new QWidget(properties);
  cdAxisValuesMulti->setObjectName(QStringLiteral("cdAxisValuesMulti"));
  auto* multi = new QVBoxLayout(cdAxisValuesMulti);
  multi->setContentsMargins(0, 0, 0, 0);
  multi->addWidget(new QLabel(QStringLiteral("Axis value combinations"), cdAxisValuesMulti));
  vstAxisValuesMulti = ListView(cdAxisValuesMulti, QStringLiteral("vstAxisValuesMulti"));
  vstAxisValuesMulti->setEditTriggers(QAbstractItemView::NoEditTriggers);
  static_cast<QStandardItemModel*>(vstAxisValuesMulti->model())
      ->setHorizontalHeaderLabels({QStringLiteral("Axis"), QStringLiteral("Value")});
  vstAxisValuesMulti->setColumnWidth(0, 280);
  connect(vstAxisValuesMulti->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!IsUpdatingUI()) UpdateAxisValuesMultiSelection(1);
  });
  multi->addWidget(vstAxisValuesMulti);
  auto* buttons = new QHBoxLayout();
  btnAxisValuesMultiAdd = new QPushButton(QStringLiteral("Add..."), cdAxisValuesMulti);
  btnAxisValuesMultiAdd->setObjectName(QStringLiteral("btnAxisValuesMultiAdd"));
  btnAxisValuesMultiModify = new QPushButton(QStringLiteral("Modify..."), cdAxisValuesMulti);
  btnAxisValuesMultiModify->setObjectName(QStringLiteral("btnAxisValuesMultiModify"));
  btnAxisValuesMultiDelete = new QPushButton(QStringLiteral("Delete"), cdAxisValuesMulti);
  btnAxisValuesMultiDelete->setObjectName(QStringLiteral("btnAxisValuesMultiDelete"));
  for (QPushButton* button : {btnAxisValuesMultiAdd, btnAxisValuesMultiModify, btnAxisValuesMultiDelete})
    buttons->addWidget(button);
  buttons->addStretch(1);
  multi->addLayout(buttons);
  layout->addWidget(cdAxisValuesMulti);
  connect(btnAxisValuesMultiAdd, &QPushButton::clicked, this, [this] { EditAxisValueCombination(0); });
  connect(btnAxisValuesMultiModify, &QPushButton::clicked, this, [this] { EditAxisValueCombination(1); });
  connect(btnAxisValuesMultiDelete, &QPushButton::clicked, this, [this] { EditAxisValueCombination(2); });
  cbAxisValueElided = new QCheckBox(QStringLiteral("Elidable axis value name (represents the normal value)"), properties);
  cbAxisValueElided->setObjectName(QStringLiteral("cbAxisValueElided"));
  cbAxisValueOlderSiblingFont = new QCheckBox(QStringLiteral("Older sibling font attribute"), properties);
  cbAxisValueOlderSiblingFont->setObjectName(QStringLiteral("cbAxisValueOlderSiblingFont"));
  layout->addWidget(cbAxisValueElided);
  layout->addWidget(cbAxisValueOlderSiblingFont);
  // The format, the axis and the two flags change at once.
  auto atOnce = [this](TUniversalFontProperty aProperty, TFontPropertyType aType, int64_t aInteger, bool aBoolean) {
    if (IsUpdatingUI()) return;
    TChangedFontData data;
    data.Init();
    data.FontProperty = aProperty;
    data.PropertyType = aType;
    data.ValueInteger = aInteger;
    data.ValueBoolean = aBoolean;
    RunFontPropertyChange(data);
  };
  connect(cbAxisValueFormat, &QComboBox::activated, this, [atOnce](int aIndex) {
    atOnce(TUniversalFontProperty::ufpAxisValueFormat, TFontPropertyType::fptInteger, aIndex + 1, false);
  });
  connect(cbAxisValueAxis, &QComboBox::activated, this, [atOnce](int aIndex) {
    atOnce(TUniversalFontProperty::ufpAxisValueAxis, TFontPropertyType::fptInteger, aIndex, false);
  });
  connect(cbAxisValueElided, &QCheckBox::clicked, this, [atOnce](bool aChecked) {
    atOnce(TUniversalFontProperty::ufpAxisValueElidable, TFontPropertyType::fptBoolean, 0, aChecked);
  });
  connect(cbAxisValueOlderSiblingFont, &QCheckBox::clicked, this, [atOnce](bool aChecked) {
    atOnce(TUniversalFontProperty::ufpAxisValueOlderSiblingFont, TFontPropertyType::fptBoolean, 0, aChecked);
  });
}

TStatAxisValue* TFontPropertiesFrame::GetSelectedAxisValue() {
  TFontContainer* font = GetFontContainer();
  if (font == nullptr) return nullptr;
  TStatAxisValues& values = font->StyleAttributes().StatAxisValues;
  TStatAxisValue* selected = nullptr;
  for (int i = 0; i < values.Count(); ++i)
    if (values.Items(i)->Selected()) {
      if (selected != nullptr) return nullptr;
      selected = values.Items(i);
    }
  return selected != nullptr && selected->format >= 1 && selected->format <= 4 ? selected : nullptr;
}

void TFontPropertiesFrame::UpdateAxisValues(int aMode) {
  TFontContainer* font = GetFontContainer();
  const int count = font != nullptr ? font->StyleAttributes().StatAxisValues.Count() : 0;
  Section(QStringLiteral("AxesValues"))
      .Caption->setText(Format(TLocalizationManager::Instance().Text(QStringLiteral("FontPropertiesAxesValues")), {count}));
  std::vector<QStringList> rows;
  for (int i = 0; i < count; ++i) {
    const TStatAxisValue& value = *font->StyleAttributes().StatAxisValues.Items(i);
    static const char* const kFormats[] = {"Value", "Range", "Linked", "Multiple"};
    QStringList pairs;
    for (int k = 0; k < value.axisCombinations.Count(); ++k) {
      const TAxisItem& item = *value.axisCombinations.Items(k);
      pairs << (item.axis != nullptr ? TagToString(item.axis->AxisTag) : QString()) + QLatin1Char(' ') +
                   FloatToStrLocal(item.value, true);
    }
    QString values = pairs.join(QLatin1Char(' '));
    if (value.format == 2)
      values += QStringLiteral(" [%1 - %2]").arg(FixedText(value.rangeMinValue), FixedText(value.rangeMaxValue));
    const QString flags = value.OlderSiblingFont() && value.Elidable() ? QStringLiteral("Older sibling & Elided")
                          : value.OlderSiblingFont()                    ? QStringLiteral("Older sibling")
                          : value.Elidable()                            ? QStringLiteral("Elided")
                                                                        : QString();
    rows.push_back({value.format >= 1 && value.format <= 4 ? QString::fromLatin1(kFormats[value.format - 1])
                                                           : QStringLiteral("Unknown"),
                    value.ValueNames.DefaultName(), values.trimmed(),
                    value.format == 3 ? FloatToStrLocal(value.linkedValue, true) : QString(), flags});
  }
  BeginUpdateUI();
  SetRows(vstAxisValues, rows);
  EndUpdateUI();
  UpdateAxisValuesSelection(aMode);
  vstAxisValues->viewport()->update();
}

void TFontPropertiesFrame::UpdateAxisValuesSelection(int aMode) {
  TFontContainer* font = GetFontContainer();
  BeginUpdateUI();
  int selectedCount = 0;
  if (font != nullptr) {
    TStatAxisValues& values = font->StyleAttributes().StatAxisValues;
    QItemSelectionModel* selection = vstAxisValues->selectionModel();
    for (int i = 0; i < values.Count() && i < vstAxisValues->model()->rowCount(); ++i) {
      if (aMode == 1)
        values.Items(i)->SetSelected(selection->isRowSelected(i, QModelIndex()));
      else
        selection->select(vstAxisValues->model()->index(i, 0),
                          (values.Items(i)->Selected() ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                              QItemSelectionModel::Rows);
      if (values.Items(i)->Selected()) ++selectedCount;
    }
  }
  TStatAxisValue* value = GetSelectedAxisValue();
  if (value != nullptr) {
    cbAxisValueFormat->setEnabled(true);
    cbAxisValueFormat->setCurrentIndex(value->format - 1);
    ShowNameList(edAxisValueName, btnAxisValueName, value->ValueNames);
    const bool multi = value->format == 4;
    cdAxisValuesCommon->setVisible(!multi);
    cdAxisValuesMulti->setVisible(multi);
    if (multi) {
      cbAxisValueAxis->clear();
      cbAxisValueAxis->setEnabled(false);
      for (QLineEdit* edit : {edAxisValueMin, edAxisValueDefault, edAxisValueMax, edAxisValueLinked}) ClearValue(edit);
    } else {
      QStringList names;
      FillAxisNames(names);
      cbAxisValueAxis->clear();
      cbAxisValueAxis->addItems(names);
      cbAxisValueAxis->setEnabled(true);
      const TAxisItem* first = value->axisCombinations.Count() > 0 ? value->axisCombinations.Items(0) : nullptr;
      cbAxisValueAxis->setCurrentIndex(first != nullptr && first->axis != nullptr ? first->axis->ItemIndex() : -1);
      if (first != nullptr)
        ShowValue(edAxisValueDefault, FloatToStrLocal(first->value, true));
      else
        ClearValue(edAxisValueDefault);
      if (value->format == 2) {
        ShowValue(edAxisValueMin, FixedText(value->rangeMinValue));
        ShowValue(edAxisValueMax, FixedText(value->rangeMaxValue));
      } else {
        ClearValue(edAxisValueMin);
        ClearValue(edAxisValueMax);
      }
      if (value->format == 3)
        ShowValue(edAxisValueLinked, FloatToStrLocal(value->linkedValue, true));
      else
        ClearValue(edAxisValueLinked);
    }
    for (auto [box, on] : {std::pair{cbAxisValueElided, value->Elidable()},
                           std::pair{cbAxisValueOlderSiblingFont, value->OlderSiblingFont()}}) {
      box->setEnabled(true);
      box->setChecked(on);
    }
  } else {
    cbAxisValueFormat->setCurrentIndex(-1);
    cbAxisValueFormat->setEnabled(false);
    ClearNameList(edAxisValueName, btnAxisValueName);
    cbAxisValueAxis->clear();
    cbAxisValueAxis->setEnabled(false);
    for (QLineEdit* edit : {edAxisValueMin, edAxisValueDefault, edAxisValueMax, edAxisValueLinked}) ClearValue(edit);
    for (QCheckBox* box : {cbAxisValueElided, cbAxisValueOlderSiblingFont}) {
      box->setChecked(false);
      box->setEnabled(false);
    }
    cdAxisValuesCommon->setVisible(true);
    cdAxisValuesMulti->setVisible(false);
  }
  const bool axes = font != nullptr && font->VariationAxes().Count() > 0;
  btnAxisValuesAdd->setEnabled(axes);
  btnAxisValuesGenerate->setEnabled(axes);
  acAxisValuesDelete->setEnabled(selectedCount > 0);
  EndUpdateUI();
  UpdateAxisValuesMulti(aMode);
}

void TFontPropertiesFrame::UpdateAxisValuesMulti(int aMode) {
  TStatAxisValue* value = GetSelectedAxisValue();
  std::vector<QStringList> rows;
  if (value != nullptr)
    for (int k = 0; k < value->axisCombinations.Count(); ++k) {
      const TAxisItem& item = *value->axisCombinations.Items(k);
      rows.push_back({item.axis != nullptr ? item.axis->Names.DefaultName() : QString(), FloatToStrLocal(item.value, true)});
    }
  BeginUpdateUI();
  SetRows(vstAxisValuesMulti, rows);
  EndUpdateUI();
  UpdateAxisValuesMultiSelection(aMode);
  vstAxisValuesMulti->viewport()->update();
}

void TFontPropertiesFrame::UpdateAxisValuesMultiSelection(int aMode) {
  TStatAxisValue* value = GetSelectedAxisValue();
  BeginUpdateUI();
  int selectedCount = 0;
  if (value != nullptr) {
    QItemSelectionModel* selection = vstAxisValuesMulti->selectionModel();
    for (int k = 0; k < value->axisCombinations.Count() && k < vstAxisValuesMulti->model()->rowCount(); ++k) {
      TAxisItem& item = *value->axisCombinations.Items(k);
      if (aMode == 1)
        item.SetSelected(selection->isRowSelected(k, QModelIndex()));
      else
        selection->select(vstAxisValuesMulti->model()->index(k, 0),
                          (item.Selected() ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                              QItemSelectionModel::Rows);
      if (item.Selected()) ++selectedCount;
    }
  }
  btnAxisValuesMultiAdd->setEnabled(value != nullptr);
  btnAxisValuesMultiModify->setEnabled(value != nullptr && selectedCount == 1);
  btnAxisValuesMultiDelete->setEnabled(value != nullptr && selectedCount > 0);
  EndUpdateUI();
}

void TFontPropertiesFrame::EditAxisValueCombination(int aKind) {
  TTrueTypeFontManager* manager = FontManager();
  TStatAxisValue* value = GetSelectedAxisValue();
  if (manager == nullptr || value == nullptr) return;
  TFontContainer& font = manager->FontContainer();
  TStatAxisValues& values = font.StyleAttributes().StatAxisValues;
  TAxisItem* first = nullptr;
  for (int k = 0; k < value->axisCombinations.Count() && first == nullptr; ++k)
    if (value->axisCombinations.Items(k)->Selected()) first = value->axisCombinations.Items(k);
  if ((aKind == 1 && first == nullptr) || (aKind == 2 && first == nullptr)) return;
  try {
    if (aKind == 2) {
      values.RebuildIds();
      TFontCommands(*manager).ActionFontAxisValuesMultiDelete(value->ItemIndex());
      return;
    }
    TAxisValueMultiForm form(this);
    form.VariationAxes = &font.VariationAxes();
    if (aKind == 1) {
      form.VariationAxis = first->axis;
      form.Value = first->value;
    }
    form.Initialize();
    const bool ok = ExecuteAxisValueMultiForm ? ExecuteAxisValueMultiForm(form) : form.exec() == QDialog::Accepted;
    if (!ok) return;
    form.Finalize();
    if (form.VariationAxis == nullptr) return;
    values.RebuildIds();
    if (aKind == 0)
      TFontCommands(*manager).ActionFontAxisValuesMultiAdd(value->ItemIndex(), form.VariationAxis, form.Value);
    else
      TFontCommands(*manager).ActionFontAxisValuesMultiChange(value->ItemIndex(), form.VariationAxis, form.Value);
  } catch (const std::exception& e) {
    ShowActionError(e, this);
  }
}

// ---- masters (Masters page)

void TFontPropertiesFrame::BuildMasterFields() {
  // The list and its commands.
  static_cast<QStandardItemModel*>(vstMasters->model())->setHorizontalHeaderLabels({QString(), QStringLiteral("Name")});
  vstMasters->setColumnWidth(0, 20);
  vstMasters->setColumnWidth(1, 200);
  vstMasters->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(vstMasters->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!IsUpdatingUI()) UpdateMastersSelection(1);
  });
  connect(vstMasters, &QTreeView::doubleClicked, this, [this] {
    if (TFontMaster* master = GetSelectedMaster(); master != nullptr && SetMaster) SetMaster(master);
  });
  mnuMastersAdd = new QMenu(tbMasters);
  mnuMastersAdd->setObjectName(QStringLiteral("miMastersAdd"));
  connect(mnuMastersAdd, &QMenu::aboutToShow, this, [this] {
    mnuMastersAdd->clear();
    if (FillAddMasterPopup) FillAddMasterPopup(*mnuMastersAdd);
  });
  btnMastersAdd = new QToolButton(tbMasters);
  btnMastersAdd->setObjectName(QStringLiteral("btnMastersAdd"));
  btnMastersAdd->setText(QStringLiteral("Add Master"));
  btnMastersAdd->setMenu(mnuMastersAdd);
  btnMastersAdd->setPopupMode(QToolButton::InstantPopup);
  tbMasters->addWidget(btnMastersAdd);
  acMastersAdd_NoMore = new QAction(QStringLiteral("Add Master"), tbMasters);
  acMastersAdd_NoMore->setObjectName(QStringLiteral("acMastersAdd_NoMore"));
  acMastersAdd_NoMore->setVisible(false);
  acMastersAdd_NoMore->setEnabled(false);
  tbMasters->addAction(acMastersAdd_NoMore);
  acMastersDelete = tbMasters->addAction(QStringLiteral("Delete Masters"));
  acMastersDelete->setObjectName(QStringLiteral("acMastersDelete"));
  connect(acMastersDelete, &QAction::triggered, this,
          [this] { RunAxisCommand([](TFontCommands& c) { c.ActionFontMastersDelete(); }); });
  acMastersSetAsDefault = new QAction(QStringLiteral("Set as Default"), vstMasters);
  acMastersSetAsDefault->setObjectName(QStringLiteral("acMastersSetAsDefault"));
  vstMasters->addAction(acMastersSetAsDefault);
  vstMasters->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(acMastersSetAsDefault, &QAction::triggered, this,
          [this] { RunAxisCommand([](TFontCommands& c) { c.ActionFontMastersSetAsDefault(); }); });

  // General.
  QWidget* general = Section(QStringLiteral("MastersGeneral")).Content;
  auto* generalGrid = new QGridLayout(general);
  edMasterName = new QLineEdit(general);
  edMasterName->setObjectName(QStringLiteral("edMasterName"));
  edMasterName->setMaxLength(kUnlimited);
  generalGrid->addWidget(new QLabel(QStringLiteral("Name"), general), 0, 0);
  generalGrid->addWidget(edMasterName, 0, 1);
  cbMasterIncludeMetrics = new QCheckBox(QStringLiteral("Include metrics"), general);
  cbMasterIncludeMetrics->setObjectName(QStringLiteral("cbMasterIncludeMetrics"));
  generalGrid->addWidget(cbMasterIncludeMetrics, 1, 0, 1, 2);
  connect(cbMasterIncludeMetrics, &QCheckBox::clicked, this, [this] {
    if (IsUpdatingUI()) return;
    TChangedFontData data;
    data.Init();
    data.FontProperty = TUniversalFontProperty::ufpMasterIncludeMetrics;
    data.PropertyType = TFontPropertyType::fptBoolean;
    data.ValueBoolean = cbMasterIncludeMetrics->checkState() == Qt::Checked;
    RunFontPropertyChange(data);
  });

  // The metric boxes, section by section.
  using P = TUniversalFontProperty;
  using C = TCombinedMasterProperties;
  struct TRow {
    const char* Name;
    const char* Caption;
    P Property;
    TCombinedInteger C::*Value;
  };
  auto boxes = [this](const char* aSection, std::initializer_list<TRow> aRows) {
    QWidget* content = Section(QString::fromLatin1(aSection)).Content;
    auto* grid = new QGridLayout();
    int row = 0;
    for (const TRow& r : aRows) {
      QLineEdit* box = NumberBox(content, QString::fromLatin1(r.Name), -2147483647, 2147483647);
      grid->addWidget(new QLabel(QString::fromLatin1(r.Caption), content), row, 0);
      grid->addWidget(box, row++, 1);
      fMetricFields.push_back({box, r.Property, r.Value});
    }
    static_cast<QBoxLayout*>(content->layout())->addLayout(grid);
    return grid;
  };
  QGridLayout* horizontal = boxes(
      "MastersMetricsHorizontal",
      {{"edMasterTypoAscender", "Typo Ascender", P::ufpMasterTypoAscender, &C::fTypoAscender},
       {"edMasterTypoDescender", "Typo Descender", P::ufpMasterTypoDescender, &C::fTypoDescender},
       {"edMasterTypoLineGap", "Typo Line Gap", P::ufpMasterTypoLineGap, &C::fTypoLineGap},
       {"edMasterWinAscent", "Win Ascent", P::ufpMasterWinAscent, &C::fWinAscent},
       {"edMasterWinDescent", "Win Descent", P::ufpMasterWinDescent, &C::fWinDescent},
       {"edMasterAscender", "Ascender", P::ufpMasterAscender, &C::fAscender},
       {"edMasterDescender", "Descender", P::ufpMasterDescender, &C::fDescender},
       {"edMasterLineGap", "Line Gap", P::ufpMasterLineGap, &C::fLineGap},
       {"edMasterxHeight", "x-Height", P::ufpMasterxHeight, &C::fxHeight},
       {"edMasterCapHeight", "Cap Height", P::ufpMasterCapHeight, &C::fCapHeight},
       {"edMasterCaretOffset", "Caret Offset", P::ufpMasterCaretOffset, &C::fCaretOffset}});
  QGridLayout* vertical = boxes(
      "MastersMetricsVertical",
      {{"edMasterVertTypoAscender", "Typo Ascender", P::ufpMasterVertTypoAscender, &C::fVertTypoAscender},
       {"edMasterVertTypoDescender", "Typo Descender", P::ufpMasterVertTypoDescender, &C::fVertTypoDescender},
       {"edMasterVertTypoLineGap", "Typo Line Gap", P::ufpMasterVertTypoLineGap, &C::fVertTypoLineGap},
       {"edMasterVertCaretOffset", "Caret Offset", P::ufpMasterVertCaretOffset, &C::fVertCaretOffset}});
  boxes("MastersAdditionalMetrics",
        {{"edMasterSubscriptXSize", "Subscript X Size", P::ufpMasterSubscriptXSize, &C::fSubscriptXSize},
         {"edMasterSubscriptYSize", "Subscript Y Size", P::ufpMasterSubscriptYSize, &C::fSubscriptYSize},
         {"edMasterSubscriptXOffset", "Subscript X Offset", P::ufpMasterSubscriptXOffset, &C::fSubscriptXOffset},
         {"edMasterSubscriptYOffset", "Subscript Y Offset", P::ufpMasterSubscriptYOffset, &C::fSubscriptYOffset},
         {"edMasterSuperscriptXSize", "Superscript X Size", P::ufpMasterSuperscriptXSize, &C::fSuperscriptXSize},
         {"edMasterSuperscriptYSize", "Superscript Y Size", P::ufpMasterSuperscriptYSize, &C::fSuperscriptYSize},
         {"edMasterSuperscriptXOffset", "Superscript X Offset", P::ufpMasterSuperscriptXOffset, &C::fSuperscriptXOffset},
         {"edMasterSuperscriptYOffset", "Superscript Y Offset", P::ufpMasterSuperscriptYOffset, &C::fSuperscriptYOffset},
         {"edMasterStrikeoutSize", "Strikeout Thickness", P::ufpMasterStrikeoutSize, &C::fStrikeoutSize},
         {"edMasterStrikeoutPosition", "Strikeout Position", P::ufpMasterStrikeoutPosition, &C::fStrikeoutPosition},
         {"edMasterUnderlineThickness", "Underline Thickness", P::ufpMasterUnderlineThickness, &C::fUnderlineThickness},
         {"edMasterUnderlinePosition", "Underline Position", P::ufpMasterUnderlinePosition, &C::fUnderlinePosition}});
  // The angle boxes take a typed slope too; the label beside shows the other form.
  auto angle = [this](QGridLayout* aGrid, QWidget* aParent, QLineEdit*& aBox, QLabel*& aLabel, const char* aName,
                      const char* aLabelName, const char* aCaption) {
    aBox = new QLineEdit(aParent);
    aBox->setObjectName(QString::fromLatin1(aName));
    aBox->setAlignment(Qt::AlignRight);
    aBox->setMaximumWidth(90);
    aLabel = new QLabel(aParent);
    aLabel->setObjectName(QString::fromLatin1(aLabelName));
    aLabel->setToolTip(QStringLiteral("Rise / run"));
    const int row = aGrid->rowCount();
    aGrid->addWidget(new QLabel(QString::fromLatin1(aCaption), aParent), row, 0);
    auto* line = new QHBoxLayout();
    line->addWidget(aBox);
    line->addWidget(aLabel, 1);
    aGrid->addLayout(line, row, 1);
    QLineEdit* box = aBox;
    QLabel* label = aLabel;
    connect(box, &QLineEdit::textEdited, this, [this, box, label] { ShowSlopeOfText(*box, *label); });
    connect(box, &QLineEdit::editingFinished, this, [this, box, label] {
      EvaluateSlopeText(*box);
      ShowSlopeOfNumberBox(*box, *label);
    });
  };
  QWidget* horizontalContent = Section(QStringLiteral("MastersMetricsHorizontal")).Content;
  angle(horizontal, horizontalContent, edMasterItalicAngle, lblRiseRunItalic, "edMasterItalicAngle", "lblRiseRunItalic",
        "Italic Angle (degrees)");
  angle(horizontal, horizontalContent, edMasterCaretSlope, lblRiseRunCaret, "edMasterCaretSlope", "lblRiseRunCaret",
        "Caret Slope (degrees)");
  angle(vertical, Section(QStringLiteral("MastersMetricsVertical")).Content, edMasterVertCaretSlope,
        lblRiseRunVertCaret, "edMasterVertCaretSlope", "lblRiseRunVertCaret", "Vertical Caret Slope (degrees)");
}

QLineEdit* TFontPropertiesFrame::MasterMetricBox(TUniversalFontProperty aProperty) const {
  for (const TMetricField& field : fMetricFields)
    if (field.Property == aProperty) return field.Box;
  return nullptr;
}

TFontMaster* TFontPropertiesFrame::GetSelectedMaster() {
  TFontContainer* font = GetFontContainer();
  return font != nullptr ? font->FontMasters().SingleSelected() : nullptr;
}

void TFontPropertiesFrame::UpdateMasters(int aMode) {
  TFontContainer* font = GetFontContainer();
  TFontMasters* masters = font != nullptr ? &font->FontMasters() : nullptr;
  const int count = masters != nullptr ? masters->Count() : 0;
  pcFontProperties->setTabText(
      pcFontProperties->indexOf(sbMasters->parentWidget()),
      Format(TLocalizationManager::Instance().CountText(QStringLiteral("FontPropertiesMastersNumber"), count), {count}));
  auto* model = static_cast<QStandardItemModel*>(vstMasters->model());
  BeginUpdateUI();
  // One column per used axis after the default mark and the name.
  QStringList headers{QString(), QStringLiteral("Name")};
  if (font != nullptr)
    for (int i = 0; i < font->VariationAxes().Count(); ++i)
      if (font->VariationAxes().Items(i)->axisUsed) headers << TagToString(font->VariationAxes().Items(i)->AxisTag);
  model->clear();
  model->setHorizontalHeaderLabels(headers);
  vstMasters->setColumnWidth(0, 20);
  vstMasters->setColumnWidth(1, 200);
  for (int c = 2; c < headers.size(); ++c) vstMasters->setColumnWidth(c, 70);
  for (int i = 0; i < count; ++i) {
    TFontMaster& master = *masters->Items(i);
    QList<QStandardItem*> items{new QStandardItem(master.IsDefault() ? QStringLiteral("D") : QString()),
                                new QStandardItem(master.GetName())};
    const std::vector<float> coordinates = master.Coordinates().Values();
    for (int c = 2; c < headers.size(); ++c)
      items << new QStandardItem(size_t(c - 2) < coordinates.size() ? FloatToStrLocal(coordinates[size_t(c - 2)], true)
                                                                    : QString());
    if (master.IsPrimary())
      for (QStandardItem* item : items) {
        QFont bold = vstMasters->font();
        bold.setBold(true);
        item->setFont(bold);
      }
    model->appendRow(items);
  }
  EndUpdateUI();
  UpdateMastersSelection(aMode);
  vstMasters->viewport()->update();
}

void TFontPropertiesFrame::UpdateMastersSelection(int aMode) {
  TFontContainer* font = GetFontContainer();
  BeginUpdateUI();
  int selectedCount = 0;
  if (font != nullptr) {
    TFontMasters& masters = font->FontMasters();
    QItemSelectionModel* selection = vstMasters->selectionModel();
    for (int i = 0; i < masters.Count() && i < vstMasters->model()->rowCount(); ++i) {
      if (aMode == 1)
        masters.Items(i)->SetSelected(selection->isRowSelected(i, QModelIndex()));
      else
        selection->select(vstMasters->model()->index(i, 0),
                          (masters.Items(i)->Selected() ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                              QItemSelectionModel::Rows);
      if (masters.Items(i)->Selected()) ++selectedCount;
    }
  }
  TFontMaster* master = GetSelectedMaster();
  TCombinedMasterProperties c;
  if (font != nullptr)
    c = font->FontMasters().CalcCombinedProperties();
  else
    c.Init(0);
  ShowCombinedString(edMasterName, c.fName);
  if (master != nullptr && master->IsDefault() && master->IsPrimary()) {
    cbMasterIncludeMetrics->setTristate(false);
    cbMasterIncludeMetrics->setChecked(true);
    cbMasterIncludeMetrics->setEnabled(false);
  } else {
    ShowCombinedBoolean(cbMasterIncludeMetrics, c.fIncludeMetrics);
  }
  fMastersAxisLocationBox->SetAxesLocation(c.fAxesLocation);
  // Intermediate masters only: their metrics are interpolated, shown but not edited.
  const bool readOnly = HasCombinedValue(c.fInterpolated.fCombined) && c.fInterpolated.fValue;
  for (const TMetricField& field : fMetricFields) ShowCombinedIntegerNumberBox(field.Box, c.*field.Value, readOnly);
  ShowCombinedDouble(edMasterItalicAngle, c.fItalicAngle, readOnly);
  ShowCombinedDouble(edMasterCaretSlope, c.fCaretSlope, readOnly);
  ShowCombinedDouble(edMasterVertCaretSlope, c.fVertCaretSlope, readOnly);
  ShowSlopeOfNumberBox(*edMasterItalicAngle, *lblRiseRunItalic);
  ShowSlopeOfNumberBox(*edMasterCaretSlope, *lblRiseRunCaret);
  ShowSlopeOfNumberBox(*edMasterVertCaretSlope, *lblRiseRunVertCaret);
  ShowGaspRanges(lvGaspRanges, c);
  ShowCombinedStringMemo(mmMasterNote, c.fNote, readOnly);
  if (readOnly) mmMasterNote->setEnabled(false);
  FillAlignmentList();
  FillStemList();
  const bool variable = font != nullptr && font->VariationAxes().Count() > 0;
  btnMastersAdd->setEnabled(font != nullptr && (variable || font->FontMasters().Count() == 0));
  acMastersDelete->setEnabled(master != nullptr ? !master->IsDefault() : selectedCount > 0);
  acMastersSetAsDefault->setEnabled(master != nullptr && !master->IsDefault() && master->IsPrimary());
  EndUpdateUI();
}

// ---- instances (Instances page)

void TFontPropertiesFrame::BuildInstanceFields() {
  vstInstances->setEditTriggers(QAbstractItemView::NoEditTriggers);
  vstInstances->header()->setSectionsClickable(true);
  vstInstances->header()->setSortIndicatorShown(true);
  connect(vstInstances->header(), &QHeaderView::sectionClicked, this, [this](int aColumn) {
    SortInstances(aColumn, aColumn == fInstancesSortColumn ? !fInstancesSortAscending : true);
  });
  connect(vstInstances->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!IsUpdatingUI()) UpdateInstancesSelection(1);
  });
  connect(vstInstances, &QTreeView::doubleClicked, this, [this] {
    if (TVarInstance* instance = GetSelectedInstance(); instance != nullptr && SetVarInstance) SetVarInstance(instance);
  });
  auto tool = [this](QAction*& aAction, const char* aName, const char* aText, std::function<void(TFontCommands&)> aRun) {
    aAction = tbInstances->addAction(QString::fromLatin1(aText));
    aAction->setObjectName(QString::fromLatin1(aName));
    connect(aAction, &QAction::triggered, this, [this, aRun] { RunAxisCommand(aRun); });
  };
  tool(acInstancesAdd, "acInstancesAdd", "Add Instance", [this](TFontCommands& c) {
    // At the active window's design-space position.
    if (fActiveFormInfo != nullptr && fActiveFormInfo->BaseLayer() != nullptr)
      c.ActionFontInstancesAdd(*fActiveFormInfo->BaseLayer());
  });
  tool(acInstancesDelete, "acInstancesDelete", "Delete Instances", [](TFontCommands& c) { c.ActionFontInstancesDelete(); });
  tool(acInstancesGenerate, "acInstancesGenerate", "Generate from Axis Values",
       [](TFontCommands& c) { c.ActionFontInstancesGenerate(); });

  QWidget* general = Section(QStringLiteral("InstancesGeneral")).Content;
  auto* generalGrid = new QGridLayout(general);
  edInstanceName = new QLineEdit(general);
  edInstanceName->setObjectName(QStringLiteral("edInstanceName"));
  edInstanceName->setMaxLength(kUnlimited);
  btnInstanceName = NameButton(general, QStringLiteral("btnInstanceName"));
  connect(btnInstanceName, &QPushButton::clicked, this, [this] { EditNameList(TUniversalFontProperty::ufpInstanceName); });
  auto* nameLine = new QHBoxLayout();
  nameLine->addWidget(edInstanceName, 1);
  nameLine->addWidget(btnInstanceName);
  generalGrid->addWidget(new QLabel(QStringLiteral("Style Name"), general), 0, 0);
  generalGrid->addLayout(nameLine, 0, 1);
  cbInstanceInclude = new QCheckBox(QStringLiteral("Include on export"), general);
  cbInstanceInclude->setObjectName(QStringLiteral("cbInstanceInclude"));
  generalGrid->addWidget(cbInstanceInclude, 1, 0, 1, 2);
  connect(cbInstanceInclude, &QCheckBox::clicked, this, [this] {
    if (IsUpdatingUI()) return;
    TChangedFontData data;
    data.Init();
    data.FontProperty = TUniversalFontProperty::ufpInstanceInclude;
    data.PropertyType = TFontPropertyType::fptBoolean;
    data.ValueBoolean = cbInstanceInclude->checkState() == Qt::Checked;
    RunFontPropertyChange(data);
  });

  QWidget* identification = Section(QStringLiteral("InstancesIdentification")).Content;
  auto* idGrid = new QGridLayout(identification);
  cbInstanceWeightClass = new QComboBox(identification);
  cbInstanceWeightClass->setObjectName(QStringLiteral("cbInstanceWeightClass"));
  cbInstanceWeightClass->setEditable(true);
  cbInstanceWeightClass->setInsertPolicy(QComboBox::NoInsert);
  cbInstanceWeightClass->addItems(
      {QStringLiteral("100 - Thin"), QStringLiteral("200 - Extra-light (Ultra-light)"), QStringLiteral("300 - Light"),
       QStringLiteral("400 - Normal (Regular)"), QStringLiteral("500 - Medium"), QStringLiteral("600 - Semi-bold (Demi-bold)"),
       QStringLiteral("700 - Bold"), QStringLiteral("800 - Extra-bold (Ultra-bold)"), QStringLiteral("900 - Black (Heavy)"),
       QStringLiteral("950 - Extra-black (Ultra-black)"), QStringLiteral("1000 - Fat")});
  cbInstanceWidthClass = new QComboBox(identification);
  cbInstanceWidthClass->setObjectName(QStringLiteral("cbInstanceWidthClass"));
  cbInstanceWidthClass->addItems({QStringLiteral("Ultra-condensed"), QStringLiteral("Extra-condensed"),
                                  QStringLiteral("Condensed"), QStringLiteral("Semi-condensed"),
                                  QStringLiteral("Medium (normal)"), QStringLiteral("Semi-expanded"),
                                  QStringLiteral("Expanded"), QStringLiteral("Extra-expanded"),
                                  QStringLiteral("Ultra-expanded")});
  idGrid->addWidget(new QLabel(QStringLiteral("Weight Class"), identification), 0, 0);
  idGrid->addWidget(cbInstanceWeightClass, 0, 1);
  idGrid->addWidget(new QLabel(QStringLiteral("Width Class"), identification), 1, 0);
  idGrid->addWidget(cbInstanceWidthClass, 1, 1);
}

QWidget* TFontPropertiesFrame::InstanceNameField(TUniversalFontProperty aProperty) const {
  for (const TInstanceNameField& field : fInstanceNameFields)
    if (field.Property == aProperty) return field.Edit != nullptr ? static_cast<QWidget*>(field.Edit) : field.Combo;
  return nullptr;
}

TVarInstance* TFontPropertiesFrame::GetSelectedInstance() {
  TFontContainer* font = GetFontContainer();
  return font != nullptr ? font->VarInstances().SingleSelected() : nullptr;
}

int TFontPropertiesFrame::InstanceOfRow(int aRow) const {
  return vstInstances->model()->index(aRow, 0).data(Qt::UserRole).toInt();
}

void TFontPropertiesFrame::SortInstances(int aColumn, bool aAscending) {
  fInstancesSortColumn = aColumn;
  fInstancesSortAscending = aAscending;
  // The default-mark column is not remembered across rebuilds of the columns.
  fInstancesSortColumnText =
      aColumn > 0 ? vstInstances->model()->headerData(aColumn, Qt::Horizontal).toString() : QString();
  UpdateInstances(2);
}

void TFontPropertiesFrame::UpdateInstances(int aMode) {
  TFontContainer* font = GetFontContainer();
  TVarInstances* instances = font != nullptr ? &font->VarInstances() : nullptr;
  const int count = instances != nullptr ? instances->Count() : 0;
  pcFontProperties->setTabText(
      pcFontProperties->indexOf(sbInstances->parentWidget()),
      Format(TLocalizationManager::Instance().CountText(QStringLiteral("FontPropertiesInstancesNumber"), count), {count}));
  QStringList headers{QString(), QStringLiteral("Style Name")};
  if (font != nullptr)
    for (int i = 0; i < font->VariationAxes().Count(); ++i)
      if (font->VariationAxes().Items(i)->axisUsed) headers << TagToString(font->VariationAxes().Items(i)->AxisTag);
  // The remembered caption finds its column again after the columns changed.
  if (!fInstancesSortColumnText.isEmpty()) fInstancesSortColumn = int(headers.indexOf(fInstancesSortColumnText));
  std::vector<int> order(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) order[size_t(i)] = i;
  auto isDefault = [font, instances](int aIndex) {
    return font->VariationAxes().IsDefault(instances->Items(aIndex)->Coordinates);
  };
  if (fInstancesSortColumn >= 0 && count > 1) {
    const int column = fInstancesSortColumn;
    auto compare = [&](int a, int b) {
      const TVarInstance& A = *instances->Items(a);
      const TVarInstance& B = *instances->Items(b);
      const std::vector<float> ca = A.Coordinates.Values(), cb = B.Coordinates.Values();
      int result = 0;
      if (column == 0) {
        result = int(isDefault(b)) - int(isDefault(a));
      } else if (column == 1) {
        result = NaturalCompareStr(A.StyleName.DefaultName(), B.StyleName.DefaultName());
      } else {
        const size_t k = size_t(column - 2);
        const double x = k < ca.size() ? ca[k] : 0, y = k < cb.size() ? cb[k] : 0;
        result = x < y ? -1 : (x > y ? 1 : 0);
      }
      if (result == 0) {
        if (ca.size() != cb.size()) return ca.size() < cb.size() ? -1 : 1;
        for (size_t k = 0; k < ca.size(); ++k)
          if (const double d = std::nearbyint((double(ca[k]) - double(cb[k])) * 100000); d != 0) return d < 0 ? -1 : 1;
      }
      return result;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      const int c = compare(a, b);
      return fInstancesSortAscending ? c < 0 : c > 0;
    });
  }
  auto* model = static_cast<QStandardItemModel*>(vstInstances->model());
  BeginUpdateUI();
  model->clear();
  model->setHorizontalHeaderLabels(headers);
  vstInstances->setColumnWidth(0, 20);
  vstInstances->setColumnWidth(1, 200);
  for (int c = 2; c < headers.size(); ++c) vstInstances->setColumnWidth(c, 70);
  for (int index : order) {
    const TVarInstance& instance = *instances->Items(index);
    QList<QStandardItem*> items{new QStandardItem(isDefault(index) ? QStringLiteral("D") : QString()),
                                new QStandardItem(instance.StyleName.DefaultName())};
    const std::vector<float> coordinates = instance.Coordinates.Values();
    for (int c = 2; c < headers.size(); ++c)
      items << new QStandardItem(size_t(c - 2) < coordinates.size() ? FloatToStrLocal(coordinates[size_t(c - 2)], true)
                                                                    : QString());
    items.front()->setData(index, Qt::UserRole);
    if (instance.Include())
      for (QStandardItem* item : items) {
        QFont bold = vstInstances->font();
        bold.setBold(true);
        item->setFont(bold);
      }
    model->appendRow(items);
  }
  if (fInstancesSortColumn >= 0)
    vstInstances->header()->setSortIndicator(fInstancesSortColumn,
                                             fInstancesSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
  else
    vstInstances->header()->setSortIndicator(-1, Qt::AscendingOrder);
  EndUpdateUI();
  UpdateInstancesSelection(aMode);
  vstInstances->viewport()->update();
}

void TFontPropertiesFrame::UpdateInstancesSelection(int aMode) {
  TFontContainer* font = GetFontContainer();
  BeginUpdateUI();
  int selectedCount = 0;
  if (font != nullptr) {
    TVarInstances& instances = font->VarInstances();
    QItemSelectionModel* selection = vstInstances->selectionModel();
    for (int row = 0; row < vstInstances->model()->rowCount(); ++row) {
      const int index = InstanceOfRow(row);
      if (index < 0 || index >= instances.Count()) continue;
      TVarInstance& instance = *instances.Items(index);
      if (aMode == 1)
        instance.SetSelected(selection->isRowSelected(row, QModelIndex()));
      else
        selection->select(vstInstances->model()->index(row, 0),
                          (instance.Selected() ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                              QItemSelectionModel::Rows);
      if (instance.Selected()) ++selectedCount;
    }
  }
  TCombinedInstanceProperties c;
  if (font != nullptr)
    c = font->VarInstances().CalcCombinedProperties();
  else
    c.Init(0);
  ShowCombinedBoolean(cbInstanceInclude, c.fInclude);
  ShowCombinedName(edInstanceName, btnInstanceName, c.fName);
  fInstancesAxisLocationBox->SetAxesLocation(c.fAxesLocation);
  ShowCombinedLeadingNumberCombo(cbInstanceWeightClass, c.fWeightClass);
  for (const TInstanceNameField& field : fInstanceNameFields) {
    if (field.Combo != nullptr)
      ShowCombinedNameCombo(field.Combo, field.Button, c.*field.Value);
    else
      ShowCombinedName(field.Edit, field.Button, c.*field.Value);
  }
  ShowCombinedIntegerComboIndex(cbInstanceWidthClass, c.fWidthClass, -1);
  cbHex->setChecked(fDisplayAsHex);
  ShowPanose(c.fPanose);
  ShowFamilyClass(c.fFamilyClass);
  const bool variable = font != nullptr && font->VariationAxes().Count() > 0;
  const int count = font != nullptr ? font->VarInstances().Count() : 0;
  acInstancesAdd->setEnabled(font != nullptr && (variable || count == 0));
  acInstancesDelete->setEnabled(font != nullptr && (variable ? selectedCount > 0 : count > 1));
  acInstancesGenerate->setEnabled(variable);
  EndUpdateUI();
}

// ---- coverage (Font page)

void TFontPropertiesFrame::ShowUnicodeRanges() {
  TFontContainer* font = GetFontContainer();
  lbUnicodeRanges->clear();
  lbUnicodeRanges->setSortingEnabled(fUnicodeRangesSort);
  if (font != nullptr) {
    const TGlobalMetrics& m = font->GlobalMetrics();
    const uint32_t words[] = {m.fUnicodeRange1, m.fUnicodeRange2, m.fUnicodeRange3, m.fUnicodeRange4};
    const std::span<const TUnicodeRangesEntry> names = UnicodeRangesForVersion(4);
    for (int bit = 0; bit < 128; ++bit)
      if ((words[bit / 32] >> (bit % 32)) & 1u) lbUnicodeRanges->addItem(UnicodeRangeDescription(names, bit));
    if (fUnicodeRangesSort) lbUnicodeRanges->sortItems();
  }
  for (QAbstractButton* button :
       std::initializer_list<QAbstractButton*>{btnCalculateUnicodeCharacterRanges, btnEditUnicodeCharacterRanges})
    button->setEnabled(font != nullptr);
}

void TFontPropertiesFrame::ShowCodePageRanges() {
  TFontContainer* font = GetFontContainer();
  lbCodePageRanges->clear();
  lbCodePageRanges->setSortingEnabled(fCodePageRangesSort);
  if (font != nullptr) {
    const TGlobalMetrics& m = font->GlobalMetrics();
    const uint32_t words[] = {m.fCodePageRange1, m.fCodePageRange2};
    for (int bit = 0; bit < 64; ++bit)
      if ((words[bit / 32] >> (bit % 32)) & 1u) lbCodePageRanges->addItem(QString::fromUtf8(CodePageRangeNames[bit]));
    if (fCodePageRangesSort) lbCodePageRanges->sortItems();
  }
  for (QAbstractButton* button :
       std::initializer_list<QAbstractButton*>{btnCalculateCodePageCharacterRanges, btnEditCodePageCharacterRanges})
    button->setEnabled(font != nullptr);
}

void TFontPropertiesFrame::RunFontPropertyChange(const TChangedFontData& aData) {
  TTrueTypeFontManager* manager = FontManager();
  if (manager == nullptr) return;
  try {
    TFontCommands(*manager).ActionFontPropertyChange(aData);
  } catch (const std::exception& e) {
    ShowActionError(e, this);
  }
}

void TFontPropertiesFrame::CalculateMasterMetrics(TCalcProperty aCalcProperty) {
  TTrueTypeFontManager* manager = FontManager();
  if (manager == nullptr) return;
  try {
    TFontCommands(*manager).ActionFontMastersCalc(aCalcProperty);
  } catch (const std::exception& e) {
    ShowActionError(e, this);
  }
}

void TFontPropertiesFrame::ChangeUnicodeRanges(uint32_t aRange1, uint32_t aRange2, uint32_t aRange3, uint32_t aRange4) {
  TChangedFontData data;
  data.Init();
  data.FontProperty = TUniversalFontProperty::ufpFontUnicodeCharacterRanges;
  data.PropertyType = TFontPropertyType::fptRanges;
  data.ValueRanges = {aRange1, aRange2, aRange3, aRange4};
  RunFontPropertyChange(data);
}

void TFontPropertiesFrame::ChangeCodePageRanges(uint32_t aRange1, uint32_t aRange2) {
  TChangedFontData data;
  data.Init();
  data.FontProperty = TUniversalFontProperty::ufpFontCodePageRanges;
  data.PropertyType = TFontPropertyType::fptRanges;
  data.ValueRanges = {aRange1, aRange2, 0, 0};
  RunFontPropertyChange(data);
}

void TFontPropertiesFrame::EditUnicodeRanges() {
  TFontContainer* font = GetFontContainer();
  if (font == nullptr) return;
  const TGlobalMetrics& m = font->GlobalMetrics();
  TUnicodeRangeForm form(this);
  // A symbol font names its bits as OS/2 version 1 did.
  form.OS2Version = font->IsSymbol() ? 1 : 4;
  form.UnicodeRanges = {m.fUnicodeRange1, m.fUnicodeRange2, m.fUnicodeRange3, m.fUnicodeRange4};
  form.Initialize(fUnicodeRangesSort);
  const bool ok = ExecuteRangeForm ? ExecuteRangeForm(form) : form.exec() == int(TModalResult::mrOk);
  if (!ok) return;
  const TUnicodeRanges& r = form.UnicodeRanges;
  ChangeUnicodeRanges(r.Range1, r.Range2, r.Range3, r.Range4);
}

void TFontPropertiesFrame::EditCodePageRanges() {
  TFontContainer* font = GetFontContainer();
  if (font == nullptr) return;
  TCodePageRangeForm form(this);
  form.CodePageRanges = {font->GlobalMetrics().fCodePageRange1, font->GlobalMetrics().fCodePageRange2};
  form.Initialize(fCodePageRangesSort);
  const bool ok = ExecuteRangeForm ? ExecuteRangeForm(form) : form.exec() == int(TModalResult::mrOk);
  if (!ok) return;
  ChangeCodePageRanges(form.CodePageRanges.Range1, form.CodePageRanges.Range2);
}

void TFontPropertiesFrame::FillAxisNames(QStringList& aNames) {
  aNames.clear();
  if (TFontContainer* font = GetFontContainer())
    for (int i = 0; i < font->VariationAxes().Count(); ++i) aNames << font->VariationAxes().Items(i)->Names.DefaultName();
}

// ---- slope entry (Masters page)

bool TFontPropertiesFrame::SlopeBoxValue(const QLineEdit& aBox, double& aValue) {
  const QString text = aBox.text().trimmed();
  if (TryParseSlopeAngle(text, aValue)) return true;
  return TryStrToFloatLocal(text, aValue) && !std::isnan(aValue);
}

void TFontPropertiesFrame::EvaluateSlopeText(QLineEdit& aBox) {
  double angle = 0;
  if (TryParseSlopeAngle(aBox.text().trimmed(), angle)) aBox.setText(FloatToStrLocal(angle, true));
}

void TFontPropertiesFrame::ShowSlopeOfText(const QLineEdit& aBox, QLabel& aLabel) {
  double angle = 0;
  if (TryParseSlopeAngle(aBox.text().trimmed(), angle))
    aLabel.setText(FloatToStrLocal(angle, true));
  else
    ShowSlopeOfNumberBox(aBox, aLabel);
}

void TFontPropertiesFrame::ShowSlopeOfNumberBox(const QLineEdit& aBox, QLabel& aLabel) {
  double angle = 0;
  if (aBox.isEnabled() && TryStrToFloatLocal(aBox.text().trimmed(), angle) && !std::isnan(angle))
    ShowSlopePair(angle, aLabel);
  else
    aLabel.clear();
}

void TFontPropertiesFrame::ShowSlopePair(double aAngle, QLabel& aLabel) {
  TFontContainer* font = GetFontContainer();
  int32_t rise = 1, run = 0;
  ItalicAngleToCaretSlope(aAngle, font != nullptr ? font->GlobalMetrics().fUnitsPerEm : 1000, rise, run);
  // Upright: nothing to show.
  if (run == 0)
    aLabel.clear();
  else
    aLabel.setText(QStringLiteral("%1 / %2").arg(run).arg(rise));
}

// ---- PANOSE and family class (Instances page)

namespace {

// The labels of digits 2 to 10 by family kind 2 to 5.
const char* const kPanoseLabels[4][9] = {
    {"Serif Style", "Weight", "Proportion", "Contrast", "Stroke Variation", "Arm Style", "Letterform", "Midline",
     "X-height"},
    {"Tool Kind", "Weight", "Spacing", "Aspect Ratio", "Contrast", "Topology", "Form", "Finials", "X-ascent"},
    {"Class", "Weight", "Aspect", "Contrast", "Serif Variant", "Treatment", "Lining", "Topology",
     "Range of Characters"},
    {"Kind", "Weight", "Spacing", "Aspect Ratio & Contrast", "Aspect R. of Char. 94", "Aspect R. of Char. 119",
     "Aspect R. of Char. 157", "Aspect R. of Char. 163", "Aspect R. of Char. 211"}};

const char* const kFamilyClasses[15] = {
    "No Classification", "OldStyle Serifs", "Transitional Serifs", "Modern Serifs", "Clarendon Serifs",
    "Slab Serifs", "(reserved for future use)", "Freeform Serifs", "Sans Serif", "Ornamentals", "Scripts",
    "(reserved for future use)", "Symbolic", "Reserved", "Reserved"};

const char kMiscellaneous[] = "Miscellaneous";
constexpr int kMiscellaneousSubclass = 15;

std::vector<const char*> Subclasses(int aClass) {
  switch (aClass) {
    case 1:
      return {"No Classification", "IBM Rounded Legibility", "Garalde", "Venetian", "Modified Venetian",
              "Dutch Modern", "Dutch Traditional", "Contemporary", "Calligraphic", kMiscellaneous};
    case 2: return {"No Classification", "Direct Line", "Script", kMiscellaneous};
    case 3: return {"No Classification", "Italian", "Script", kMiscellaneous};
    case 4:
      return {"No Classification", "Clarendon", "Modern", "Traditional", "Newspaper", "Stub Serif", "Monotone",
              "Typewriter", kMiscellaneous};
    case 5: return {"No Classification", "Monotone", "Humanist", "Geometric", "Swiss", "Typewriter", kMiscellaneous};
    case 7: return {"No Classification", "Modern", kMiscellaneous};
    case 8:
      return {"No Classification", "IBM Neo-grotesque Gothic", "Humanist", "Low-x Round Geometric",
              "High-x Round Geometric", "Neo-grotesque Gothic", "Modified Neo-grotesque Gothic",
              "(reserved for future use)", "(reserved for future use)", "Typwriter Gothic", "Matrix", kMiscellaneous};
    case 9: return {"No Classification", "Engraver", "Black Letter", "Decorative", "Three Dimensional", kMiscellaneous};
    case 10:
      return {"No Classification", "Unical", "Brush Joined", "Formal Joined", "Monotone Joined", "Calligraphic",
              "Brush Unjoined", "Formal Unjoined", "Monotone Unjoined", kMiscellaneous};
    case 12:
      return {"No Classification", "(reserved for future use)", "(reserved for future use)", "Mixed Serif",
              "(reserved for future use)", "(reserved for future use)", "Oldstyle Serif", "Neo-grotesque Sans Serif",
              kMiscellaneous};
    default: return {"No Classification"};
  }
}

const TCombinedInteger& PanoseDigit(const TCombinedPanose& aPanose, int aDigit) {
  const TCombinedInteger* digits[] = {&aPanose.fFamilyType, &aPanose.fSerifStyle, &aPanose.fWeight,
                                      &aPanose.fProportion, &aPanose.fContrast,   &aPanose.fStrokeVariation,
                                      &aPanose.fArmStyle,   &aPanose.fLetterform, &aPanose.fMidline,
                                      &aPanose.fXHeight};
  return *digits[aDigit];
}

}  // namespace

QString TFontPropertiesFrame::FormatPanoseDigit(int aValue, bool aHex) {
  return aHex ? QString::number(aValue, 16) : QString::number(aValue);
}

bool TFontPropertiesFrame::PanoseFromText(const QString& aText, bool aHex, TPanose& aPanose) {
  const QString text = aText.trimmed();
  if (text.isEmpty()) return false;
  // Ten parts from the left; the tenth is the rest.
  QStringList parts = text.split(QLatin1Char('-'));
  while (parts.size() > 10) parts[9] += QLatin1Char('-') + parts.takeAt(10);
  uint8_t bytes[10] = {};
  for (int i = 0; i < 10; ++i) {
    const QString part = i < parts.size() ? parts[i].trimmed() : QString();
    bool ok = false;
    const qlonglong value = part.toLongLong(&ok, aHex ? 16 : 10);
    bytes[i] = ok && value >= 0 && value < 256 ? uint8_t(value) : 0;
  }
  aPanose = {bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9]};
  return true;
}

void TFontPropertiesFrame::BuildPanoseSection(QWidget* aContent) {
  auto* grid = new QGridLayout(aContent);
  for (int digit = 0; digit < 10; ++digit) {
    lblP[digit] = new QLabel(digit == 0 ? QStringLiteral("Family Kind") : QStringLiteral("Undefined"), aContent);
    lblP[digit]->setObjectName(QStringLiteral("lblP%1").arg(digit + 1));
    cbPanose[digit] = new QComboBox(aContent);
    cbPanose[digit]->setObjectName(QStringLiteral("cbPanose%1").arg(digit + 1));
    cbPanose[digit]->setMaxVisibleItems(17);
    cbPanose[digit]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbPanose[digit]->setMinimumContentsLength(12);
    grid->addWidget(lblP[digit], digit, 0);
    grid->addWidget(cbPanose[digit], digit, 1);
  }
  // A new family kind changes what the other digits mean: it commits at once.
  connect(cbPanose[0], &QComboBox::activated, this, [this] {
    if (!IsUpdatingUI() && ForceProcessControl) ForceProcessControl();
  });
  edInstancePanose = new QLineEdit(aContent);
  edInstancePanose->setObjectName(QStringLiteral("edInstancePanose"));
  grid->addWidget(edInstancePanose, 10, 1);
  cbHex = new QCheckBox(QStringLiteral("Show hexadecimal "), aContent);
  cbHex->setObjectName(QStringLiteral("cbHex"));
  grid->addWidget(cbHex, 11, 1);
  auto* note = new QLabel(QStringLiteral("Note: for monospaced fonts set Family Kind to 2 and Proportion to 9"), aContent);
  note->setWordWrap(true);
  grid->addWidget(note, 12, 0, 1, 2);
  connect(cbHex, &QCheckBox::clicked, this, [this](bool aChecked) {
    if (IsUpdatingUI()) return;
    fDisplayAsHex = aChecked;
    AppSettings().PanoseValueHexadecimal = aChecked;
    // The next display rebuilds labels and items in the new notation.
    fCurrentPanose.Init();
    fPanoseItemsKind = -1;
    BeginUpdateUI();
    ShowInstanceClassification();
    EndUpdateUI();
  });
}

void TFontPropertiesFrame::BuildFamilyClassSection(QWidget* aContent) {
  auto* grid = new QGridLayout(aContent);
  cbFontFamilyClass = new QComboBox(aContent);
  cbFontFamilyClass->setObjectName(QStringLiteral("cbFontFamilyClass"));
  for (const char* name : kFamilyClasses) cbFontFamilyClass->addItem(QString::fromLatin1(name));
  cbFontFamilySubclass = new QComboBox(aContent);
  cbFontFamilySubclass->setObjectName(QStringLiteral("cbFontFamilySubclass"));
  grid->addWidget(new QLabel(QStringLiteral("Class"), aContent), 0, 0);
  grid->addWidget(cbFontFamilyClass, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Subclass"), aContent), 1, 0);
  grid->addWidget(cbFontFamilySubclass, 1, 1);
  // Another class offers its own subclasses; the choice commits on leaving.
  connect(cbFontFamilyClass, &QComboBox::activated, this, [this](int aIndex) {
    if (IsUpdatingUI()) return;
    BeginUpdateUI();
    FillSubclassItems(aIndex);
    cbFontFamilySubclass->setEnabled(true);
    cbFontFamilySubclass->setCurrentIndex(-1);
    EndUpdateUI();
  });
}

void TFontPropertiesFrame::SetPanoseLabels(int aFamilyKind, bool aKnown) {
  lblP[0]->setText(QStringLiteral("Family Kind"));
  const bool named = aKnown && aFamilyKind >= 2 && aFamilyKind <= 5;
  for (int digit = 1; digit < 10; ++digit)
    lblP[digit]->setText(named ? QString::fromLatin1(kPanoseLabels[aFamilyKind - 2][digit - 1])
                               : QStringLiteral("Undefined"));
}

void TFontPropertiesFrame::FillPanoseItems(int aFamilyKind) {
  for (int digit = 0; digit < 10; ++digit) {
    QComboBox& box = *cbPanose[digit];
    const QSignalBlocker block(&box);
    box.clear();
    for (int value = 0;; ++value) {
      const QString name = PanoseValueName(aFamilyKind, digit + 1, value);
      if (name.isEmpty()) break;
      box.addItem(FormatPanoseDigit(value, fDisplayAsHex) + QStringLiteral(" - ") + name);
    }
  }
  fPanoseItemsKind = aFamilyKind;
}

void TFontPropertiesFrame::ShowPanose(const TCombinedPanose& aPanose) {
  if (aPanose.fCombined != TCombinedProperty::cpNone && aPanose.Equals(fCurrentPanose)) return;
  const TCombinedInteger& kind = aPanose.fFamilyType;
  const int familyKind = HasCombinedValue(kind.fCombined) ? kind.fValue : 0;
  const int currentKind =
      HasCombinedValue(fCurrentPanose.fFamilyType.fCombined) ? fCurrentPanose.fFamilyType.fValue : 0;
  if (fPanoseItemsKind < 0 || familyKind != currentKind || kind.fCombined != fCurrentPanose.fFamilyType.fCombined) {
    SetPanoseLabels(familyKind, HasCombinedValue(kind.fCombined));
    FillPanoseItems(familyKind);
  }
  fCurrentPanose = aPanose;
  if (aPanose.fCombined == TCombinedProperty::cpNone) {
    edInstancePanose->clear();
    edInstancePanose->setPlaceholderText(QString());
    edInstancePanose->setEnabled(false);
  } else if (HasCombinedValue(aPanose.fCombined)) {
    QStringList digits;
    for (int digit = 0; digit < 10; ++digit) digits << FormatPanoseDigit(PanoseDigit(aPanose, digit).fValue, fDisplayAsHex);
    edInstancePanose->setEnabled(true);
    edInstancePanose->setText(digits.join(QLatin1Char('-')));
    edInstancePanose->setPlaceholderText(QString());
  } else {
    edInstancePanose->setEnabled(true);
    edInstancePanose->clear();
    edInstancePanose->setPlaceholderText(GlobalText(GlobalTexts::Multiple));
  }
  for (int digit = 0; digit < 10; ++digit) ShowCombinedIntegerComboIndex(cbPanose[digit], PanoseDigit(aPanose, digit), 0);
}

void TFontPropertiesFrame::FillSubclassItems(int aClass) {
  const QSignalBlocker block(cbFontFamilySubclass);
  cbFontFamilySubclass->clear();
  for (const char* name : Subclasses(aClass)) cbFontFamilySubclass->addItem(QString::fromLatin1(name));
}

int TFontPropertiesFrame::SubclassOfItem(const QComboBox& aBox, int aItem) {
  if (aItem < 0 || aItem >= aBox.count()) return -1;
  return aBox.itemText(aItem) == QLatin1String(kMiscellaneous) ? kMiscellaneousSubclass : aItem;
}

void TFontPropertiesFrame::ShowFamilyClass(const TCombinedPair& aFamilyClass) {
  const TCombinedInteger& main = aFamilyClass.fMain;
  const TCombinedInteger& sub = aFamilyClass.fSub;
  auto clear = [](QComboBox* aBox, bool aEnabled, const QString& aHint) {
    aBox->setEnabled(aEnabled);
    aBox->setCurrentIndex(-1);
    aBox->setPlaceholderText(aHint);
  };
  if (main.fCombined == TCombinedProperty::cpNone) {
    clear(cbFontFamilyClass, false, QString());
    FillSubclassItems(0);
    clear(cbFontFamilySubclass, false, QString());
    return;
  }
  if (main.fCombined == TCombinedProperty::cpMultiple) {
    clear(cbFontFamilyClass, true, GlobalText(GlobalTexts::Multiple));
    FillSubclassItems(0);
    clear(cbFontFamilySubclass, false, QString());
    return;
  }
  cbFontFamilyClass->setEnabled(true);
  cbFontFamilyClass->setPlaceholderText(QString());
  cbFontFamilyClass->setCurrentIndex(main.fValue >= 0 && main.fValue < cbFontFamilyClass->count() ? main.fValue : -1);
  FillSubclassItems(main.fValue);
  if (sub.fCombined == TCombinedProperty::cpNone) {
    clear(cbFontFamilySubclass, false, QString());
  } else if (sub.fCombined == TCombinedProperty::cpMultiple) {
    clear(cbFontFamilySubclass, true, GlobalText(GlobalTexts::Multiple));
  } else {
    int item = -1;
    for (int i = 0; i < cbFontFamilySubclass->count(); ++i)
      if (SubclassOfItem(*cbFontFamilySubclass, i) == sub.fValue) item = i;
    clear(cbFontFamilySubclass, true, QString());
    cbFontFamilySubclass->setCurrentIndex(item);
  }
}

void TFontPropertiesFrame::ShowInstanceClassification() {
  TFontContainer* font = GetFontContainer();
  const TCombinedInstanceProperties properties =
      font != nullptr ? font->VarInstances().CalcCombinedProperties() : TCombinedInstanceProperties();
  ShowPanose(properties.fPanose);
  ShowFamilyClass(properties.fFamilyClass);
}

// ---- gasp ranges (Masters page, Hinting)

void TFontPropertiesFrame::BuildHintingSection(QWidget* aContent) {
  auto* layout = new QVBoxLayout(aContent);
  auto* label = new QLabel(QStringLiteral("Preferred rasterization techniques for fonts with TrueType based outlines."),
                           aContent);
  label->setWordWrap(true);
  layout->addWidget(label);
  tbHinting = new QToolBar(aContent);
  tbHinting->setObjectName(QStringLiteral("tbHinting"));
  auto action = [this](const char* aName, const char* aText, void (TFontPropertiesFrame::*aRun)()) {
    QAction* a = tbHinting->addAction(QString::fromLatin1(aText));
    a->setObjectName(QString::fromLatin1(aName));
    connect(a, &QAction::triggered, this, [this, aRun] { (this->*aRun)(); });
    return a;
  };
  acGaspAdd = action("acGaspAdd", "Add Range", &TFontPropertiesFrame::AddGaspRange);
  acGaspDelete = action("acGaspDelete", "Delete Range", &TFontPropertiesFrame::DeleteGaspRange);
  acGaspModify = action("acGaspModify", "Modify Range", &TFontPropertiesFrame::ModifyGaspRange);
  acGaspDefault = action("acGaspDefault", "Default", &TFontPropertiesFrame::GenerateGaspRanges);
  layout->addWidget(tbHinting);
  lvGaspRanges = new QTreeWidget(aContent);
  lvGaspRanges->setObjectName(QStringLiteral("lvGaspRanges"));
  lvGaspRanges->setRootIsDecorated(false);
  lvGaspRanges->setSelectionMode(QAbstractItemView::SingleSelection);
  lvGaspRanges->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvGaspRanges->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvGaspRanges->setHeaderLabels({QStringLiteral("Limit"), QStringLiteral("Standard"), QStringLiteral("ClearType")});
  lvGaspRanges->setColumnWidth(0, 54);
  lvGaspRanges->setColumnWidth(1, 230);
  lvGaspRanges->setColumnWidth(2, 230);
  lvGaspRanges->setMinimumHeight(80);
  layout->addWidget(lvGaspRanges);
  connect(lvGaspRanges, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateGaspActions(); });
  connect(lvGaspRanges, &QTreeWidget::itemDoubleClicked, this, [this] { ModifyGaspRange(); });
}

QString TFontPropertiesFrame::GaspStandardText(int32_t aBehavior) {
  const bool grid = (aBehavior & TGaspRanges::cGridFit) != 0, gray = (aBehavior & TGaspRanges::cGrayscale) != 0;
  if (grid && gray) return QStringLiteral("Gridfitting & Grayscale");
  if (grid) return QStringLiteral("Gridfitting");
  if (gray) return QStringLiteral("Grayscale");
  return QString();
}

QString TFontPropertiesFrame::GaspClearTypeText(int32_t aBehavior) {
  const bool grid = (aBehavior & TGaspRanges::cSymmetricGridFit) != 0;
  const bool smooth = (aBehavior & TGaspRanges::cSymmetricSmoothing) != 0;
  if (grid && smooth) return QStringLiteral("Gridfitting & Smoothing");
  if (grid) return QStringLiteral("Gridfitting");
  if (smooth) return QStringLiteral("Smoothing");
  return QString();
}

void TFontPropertiesFrame::ShowGaspRanges(QTreeWidget* aList, const TCombinedMasterProperties& aProperties) {
  const TCombinedInteger* limits[TGaspRanges::cMasterLimits] = {
      &aProperties.fGaspRange0, &aProperties.fGaspRange1, &aProperties.fGaspRange2, &aProperties.fGaspRange3,
      &aProperties.fGaspRange4, &aProperties.fGaspRange5, &aProperties.fGaspRange6, &aProperties.fGaspRange7,
      &aProperties.fGaspRange8, &aProperties.fGaspRange9};
  const bool interpolated = HasCombinedValue(aProperties.fInterpolated.fCombined) && aProperties.fInterpolated.fValue;
  const QList<QTreeWidgetItem*> before = aList->selectedItems();
  int selected = before.size() == 1 ? aList->indexOfTopLevelItem(before.front()) : -1;
  {
    const QSignalBlocker block(aList);
    aList->clear();
    if (TFontContainer* font = GetFontContainer()) {
      const TGaspRanges& ranges = font->GaspRanges();
      for (int i = 0; i < ranges.Count(); ++i) {
        const TGaspRange& range = *ranges.Get(i);
        QString limit;
        if (i < TGaspRanges::cMasterLimits) {
          const TCombinedInteger& value = *limits[i];
          if (interpolated)
            limit = QStringLiteral("Interpolated");
          else if (HasCombinedValue(value.fCombined))
            limit = QString::asprintf("%5d", value.fValue);
          else if (value.fCombined == TCombinedProperty::cpMultiple)
            limit = GlobalText(GlobalTexts::Multiple);
        }
        auto* item = new QTreeWidgetItem(
            {limit, GaspStandardText(range.RangeGaspBehavior), GaspClearTypeText(range.RangeGaspBehavior)});
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        aList->addTopLevelItem(item);
      }
    }
    if (selected >= aList->topLevelItemCount()) selected = -1;
    if (selected < 0 && aList->topLevelItemCount() > 0) selected = 0;
    if (selected >= 0) {
      aList->setCurrentItem(aList->topLevelItem(selected));
      aList->topLevelItem(selected)->setSelected(true);
    }
  }
  UpdateGaspActions();
}

int TFontPropertiesFrame::SelectedGaspRow() const {
  const QList<QTreeWidgetItem*> items = lvGaspRanges->selectedItems();
  return items.size() == 1 ? lvGaspRanges->indexOfTopLevelItem(items.front()) : -1;
}

void TFontPropertiesFrame::UpdateGaspActions() {
  const bool font = FontManager() != nullptr;
  const bool one = SelectedGaspRow() >= 0;
  acGaspAdd->setEnabled(font && lvGaspRanges->topLevelItemCount() < TGaspRanges::cMasterLimits);
  acGaspModify->setEnabled(font && one);
  acGaspDelete->setEnabled(font && one);
  acGaspDefault->setEnabled(font);
}

bool TFontPropertiesFrame::RunGaspForm(TAddGaspForm& aForm) {
  aForm.Initialize();
  const bool ok = ExecuteGaspForm ? ExecuteGaspForm(aForm) : aForm.exec() == QDialog::Accepted;
  if (ok) aForm.Finalize();
  return ok;
}

void TFontPropertiesFrame::AddGaspRange() {
  TTrueTypeFontManager* manager = FontManager();
  if (manager == nullptr || !acGaspAdd->isEnabled()) return;
  TAddGaspForm form(this);
  form.GaspRanges = &manager->FontContainer().GaspRanges();
  form.GaspRangeIndex = -1;
  if (!RunGaspForm(form)) return;
  try {
    TFontCommands(*manager).ActionFontGaspRangeAdd(form.RangeMaxPPEM, form.RangeGaspBehavior);
  } catch (const std::exception& e) {
    ShowActionError(e, this);
  }
}

void TFontPropertiesFrame::ModifyGaspRange() {
  TTrueTypeFontManager* manager = FontManager();
  const int row = SelectedGaspRow();
  if (manager == nullptr || row < 0 || row >= manager->FontContainer().GaspRanges().Count()) return;
  TAddGaspForm form(window());
  form.GaspRanges = &manager->FontContainer().GaspRanges();
  form.GaspRangeIndex = row;
  if (!RunGaspForm(form)) return;
  try {
    TFontCommands(*manager).ActionFontGaspRangeChange(row, form.RangeMaxPPEM, form.RangeGaspBehavior);
  } catch (const std::exception& e) {
    ShowActionError(e, this);
  }
}

void TFontPropertiesFrame::DeleteGaspRange() {
  TTrueTypeFontManager* manager = FontManager();
  const int row = SelectedGaspRow();
  if (manager == nullptr || row < 0) return;
  TGaspRanges& ranges = manager->FontContainer().GaspRanges();
  if (row >= ranges.Count()) return;
  ranges.ClearSelection();
  ranges.Get(row)->Selected = true;
  try {
    TFontCommands(*manager).ActionFontGaspRangeDelete();
  } catch (const std::exception& e) {
    ShowActionError(e, this);
  }
}

void TFontPropertiesFrame::GenerateGaspRanges() {
  TTrueTypeFontManager* manager = FontManager();
  if (manager == nullptr) return;
  try {
    TFontCommands(*manager).ActionFontGaspRangesGenerate();
  } catch (const std::exception& e) {
    ShowActionError(e, this);
  }
}

// ---- style, language, wheel

void TFontPropertiesFrame::StyleChanged() {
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

void TFontPropertiesFrame::ScrollPage(QScrollArea* aPage, int aDelta) {
  if (aDelta == 0) return;
  QScrollBar* bar = aPage->verticalScrollBar();
  bar->setValue(bar->value() + (aDelta > 0 ? -kScrollIncrement : kScrollIncrement));
}

bool TFontPropertiesFrame::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() != QEvent::Wheel) return TBVBaseFrame::eventFilter(aWatched, aEvent);
  auto* wheel = static_cast<QWheelEvent*>(aEvent);
  QScrollArea* page = nullptr;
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
      if (delta > 0 ? bar->value() > bar->minimum() : bar->value() < bar->maximum())
        return TBVBaseFrame::eventFilter(aWatched, aEvent);
    } else if (watched->hasFocus()) {
      // A value box with the focus takes the wheel itself.
      return TBVBaseFrame::eventFilter(aWatched, aEvent);
    }
  }
  // Anything else scrolls the page by one step.
  ScrollPage(page, delta);
  wheel->accept();
  return true;
}

}  // namespace qm
