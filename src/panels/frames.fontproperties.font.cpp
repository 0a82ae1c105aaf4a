// Font page: the general, legal and coverage sections with the export options of the font, and their fills.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <span>

#include "dialogs/codepagerangefrm.h"
#include "dialogs/unicoderangefrm.h"
#include "document/codepagesunit.h"
#include "document/fontcontainer.h"
#include "document/fontcontainer.properties.h"
#include "document/quillmarkproject.h"
#include "fontdata/fontdata.records.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/ranges.unicode.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/fontoptions.h"
#include "foundation/utils.localzone.h"
#include "foundation/utils.numbers.h"
#include "panels/frames.fontproperties.h"
#include "panels/frames.fontproperties.parts.h"
#include "platform/localization.h"
#include "platform/widgets/messagedialog.h"
#include "uicommon/activeforminfo.h"
#include "uicommon/advanced.combobox.h"

namespace qm {

using namespace fontproperties;

namespace {

// Only builds the button; each caller connects the click itself, so a new button does nothing
// until that is done.
QToolButton* SmallButton(QWidget* aParent, const QString& aObjectName, const QString& aText, const QString& aHint) {
  auto* button = new QToolButton(aParent);
  button->setObjectName(aObjectName);
  button->setText(aText);
  button->setToolTip(aHint);
  return button;
}

// Length limit for the license, vendor and designer URL fields; the other name fields pass
// kUnlimited. QLineEdit counts UTF-16 code units, so a character outside the basic plane uses up
// two.
constexpr int kLinkLength = 1024;

}  // namespace

// Creates the widgets and stores them in members without filling them. ClearFontPage and
// UpdateFontPage use those members with no null checks, so this has to run before either of them.
void TFontPropertiesFrame::BuildFontPage() {
  QVBoxLayout* page = nullptr;
  sbFont = AddPage(QStringLiteral("sbFont"), QStringLiteral("Font"), nullptr, page);

  // General
  QWidget* general = AddSection(page, QStringLiteral("FontGeneral"), QStringLiteral("General"),
                                QStringLiteral("Show or hide general properties"))
                         .Content;
  auto* grid = new QGridLayout(general);
  int row = 0;
  // Captures grid and row by reference, which lets the same lambda lay out the Legal section once
  // both variables have been reset. The widgets come as plain pointers copied at the call, so each
  // one must exist before its row is added.
  auto addRow = [&grid, &row](QWidget* aParent, const QString& aLabel, std::initializer_list<QWidget*> aWidgets) {
    grid->addWidget(new QLabel(aLabel, aParent), row, 0);
    auto* line = new QHBoxLayout();
    line->setSpacing(4);
    // Line edits get stretch 1 and take the spare width of the row; other widgets keep their
    // natural size. In a row without a line edit the stretch item added last takes up the slack,
    // so the widgets stay at the left.
    for (QWidget* widget : aWidgets) line->addWidget(widget, qobject_cast<QLineEdit*>(widget) != nullptr ? 1 : 0);
    line->addStretch(0);
    grid->addLayout(line, row, 1);
    ++row;
  };
  // The edit and button arrive as references to member pointers, so the call itself fills in the
  // members. It has to come before the addRow call that uses them, because addRow would otherwise
  // be handed unset pointers.
  auto nameField = [this](QWidget* aParent, QLineEdit*& aEdit, QPushButton*& aButton, const char* aEditName,
                          const char* aButtonName, TUniversalFontProperty aProperty, int aMaxLength) {
    aEdit = new QLineEdit(aParent);
    aEdit->setObjectName(QString::fromLatin1(aEditName));
    aEdit->setMaxLength(aMaxLength);
    aButton = NameButton(aParent, QString::fromLatin1(aButtonName));
    // ClearFontPage walks this list to blank the name fields. A name field built without this
    // entry would keep the texts of the last font after the font is gone.
    fNameFields.push_back({aEdit, aButton, aProperty});
    // The property is captured by value because the click comes long after this lambda's
    // parameters are gone.
    connect(aButton, &QPushButton::clicked, this, [this, aProperty] { EditNameList(aProperty); });
  };
  nameField(general, edFontPreferredFamily, btnFontPreferredFamily, "edFontPreferredFamily", "btnFontPreferredFamily",
            TUniversalFontProperty::ufpFontName, kUnlimited);
  addRow(general, QStringLiteral("Family Name"), {edFontPreferredFamily, btnFontPreferredFamily});
  // The upper bound is the largest signed 32-bit value, and zero is accepted by the range as well.
  edFontUnitsPerEm = NumberBox(general, QStringLiteral("edFontUnitsPerEm"), 0, 2147483647);
  addRow(general, QStringLiteral("Units per Em"), {edFontUnitsPerEm});
  // The major part spans the signed 16-bit range, so negative versions can be entered. The sign
  // belongs to this box alone, since the minor box starts at zero.
  edFontRevisionMajor = NumberBox(general, QStringLiteral("edFontRevisionMajor"), -32768, 32767);
  edFontRevisionMinor = NumberBox(general, QStringLiteral("edFontRevisionMinor"), 0, 9999);
  addRow(general, QStringLiteral("Version"), {edFontRevisionMajor, new QLabel(QStringLiteral("."), general), edFontRevisionMinor});
  // Builds one timestamp row: separate date and time editors plus a button that passes the row's
  // property to SetNow. The display format goes down to seconds, which matches the seconds value
  // that UpdateFontPage converts.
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
  // This row has no caption, so it bypasses addRow and has to advance row itself. Without the
  // increment the next row would land in the same grid cell.
  grid->addWidget(cbAutoUpdateModifiedTimestamp, row++, 1);
  // The clicked signal comes from the user and not from setChecked, so ticking the box from code
  // does not run ExportOptionClicked.
  connect(cbAutoUpdateModifiedTimestamp, &QCheckBox::clicked, this,
          [this] { ExportOptionClicked(cbAutoUpdateModifiedTimestamp, exportsettings::AutoModified()); });

  // Legal
  QWidget* legal = AddSection(page, QStringLiteral("FontLegal"), QStringLiteral("Legal"),
                              QStringLiteral("Show or hide legal properties"))
                       .Content;
  // A new grid for the Legal section. The row counter has to restart with it, and addRow picks up
  // both new values through its reference captures.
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
  // The position in this list is the embedding index used by EmbeddingIndex and EmbeddingValue, so
  // the items must not be sorted or reordered.
  cbFontEmbedding->addItems(EmbeddingTexts());
  addRow(legal, QStringLiteral("Embedding Licensing Rights"), {cbFontEmbedding});
  // Bitmap only and no subsetting are independent flags that can go with any of the four embedding
  // levels, hence check boxes beside the list rather than more list entries.
  cbFontEmbeddingBitmapOnly = new QCheckBox(QStringLiteral("Bitmap embedding only"), legal);
  cbFontEmbeddingBitmapOnly->setObjectName(QStringLiteral("cbFontEmbeddingBitmapOnly"));
  cbFontEmbeddingNoSubsetting = new QCheckBox(QStringLiteral("No subsetting"), legal);
  cbFontEmbeddingNoSubsetting->setObjectName(QStringLiteral("cbFontEmbeddingNoSubsetting"));
  grid->addWidget(cbFontEmbeddingBitmapOnly, row++, 1);
  grid->addWidget(cbFontEmbeddingNoSubsetting, row++, 1);
  cbFontVendorID = new TComboBoxAdv(legal);
  cbFontVendorID->setObjectName(QStringLiteral("cbFontVendorID"));
  // Must come before the lineEdit call below: a combo box that is not editable has no line edit
  // and returns null there.
  cbFontVendorID->setEditable(true);
  // Typed vendor tags stay in the edit field and are not added to the drop-down list.
  cbFontVendorID->setInsertPolicy(QComboBox::NoInsert);
  // The field shows a tag turned into text by TagToString, and input is held to four characters.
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
  // The handlers read the edit field at the moment of the click, so they act on the text now in
  // the field, even if it differs from what the font holds.
  connect(btnFontLicenseAgreementLinkOpen, &QToolButton::clicked, this, [this] { OpenLink(edFontLicenseAgreementLink); });
  connect(btnFontVendorLinkOpen, &QToolButton::clicked, this, [this] { OpenLink(edFontVendorLink); });
  connect(btnFontDesignerLinkOpen, &QToolButton::clicked, this, [this] { OpenLink(edFontDesignerLink); });
  connect(btnFontSampleCheck, &QToolButton::clicked, this, [this] { CheckSample(); });

  // Coverage
  QWidget* coverage = AddSection(page, QStringLiteral("FontCoverage"), QStringLiteral("Coverage"),
                                 QStringLiteral("Show or hide coverage properties"))
                          .Content;
  BuildCoverageSection(coverage);
  // The stretch takes the free height at the bottom, which keeps the sections together at the top
  // when some are collapsed.
  page->addStretch(1);
}

// Lays out the coverage rows and connects their handlers. The lists stay empty here;
// ShowUnicodeRanges and ShowCodePageRanges fill them later from the current font.
void TFontPropertiesFrame::BuildCoverageSection(QWidget* aContent) {
  auto* grid = new QGridLayout(aContent);
  int row = 0;
  // Builds one range list with its three buttons. The object names derive from aName: "CodePage"
  // gives lbCodePageRanges, btnCalculateCodePageCharacterRanges, btnCodePageCRToggleSort and
  // btnEditCodePageCharacterRanges. Anything that finds widgets by object name depends on this
  // pattern.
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
    // Being checkable makes the button keep its pressed state, and clicked then delivers that
    // state as the aDown argument of the sort handlers.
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
  // The tuples carry addresses of the member pointers, because the structured binding works on
  // copies. Writing through *edit is what sets the member; assigning to edit alone would leave it
  // untouched.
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
  // As with the timestamp option, clicked limits this to user input, so setting the box from code
  // leaves the export setting alone.
  connect(cbAutoUpdateCharacterRanges, &QCheckBox::clicked, this,
          [this] { ExportOptionClicked(cbAutoUpdateCharacterRanges, exportsettings::AutoCharRanges()); });
  // Sorting is a matter of display. The handler stores the choice for this frame and in the
  // application settings, then rebuilds the list; the range bits of the font do not change.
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
  // Takes the calculated ranges through ChangeUnicodeRanges, the same path as the edit dialog, so
  // both end in one font property change covering all four words.
  connect(btnCalculateUnicodeCharacterRanges, &QToolButton::clicked, this, [this] {
    if (TFontContainer* font = GetFontContainer()) {
      const TUnicodeRanges r = CalculatedUnicodeRanges(*font);
      ChangeUnicodeRanges(r.Range1, r.Range2, r.Range3, r.Range4);
    }
  });
  connect(btnCalculateCodePageCharacterRanges, &QToolButton::clicked, this, [this] {
    if (TFontContainer* font = GetFontContainer()) {
      const uint64_t r = CodePages().CalculatedCodePageRanges(*font);
      // Splits the 64-bit mask into two words: bits 0 to 31 go to the first, bits 32 to 63 to the
      // second. With only bit 33 set, r is 0x200000000, giving 0 and 2.
      ChangeCodePageRanges(uint32_t(r & 0xFFFFFFFFu), uint32_t(r >> 32));
    }
  });
  connect(btnEditUnicodeCharacterRanges, &QPushButton::clicked, this, [this] { EditUnicodeRanges(); });
  connect(btnEditCodePageCharacterRanges, &QPushButton::clicked, this, [this] { EditCodePageRanges(); });
  // Sends the new state as a boolean property change instead of writing to the metrics directly.
  // The guard drops clicks that arrive while the page is being filled.
  connect(cbFontLastResort, &QCheckBox::clicked, this, [this](bool aChecked) {
    if (IsUpdatingUI()) return;
    TChangedFontData data;
    // Init comes before the assignments so that the fields not set below start from its defaults;
    // calling it afterwards could undo them.
    data.Init();
    data.FontProperty = TUniversalFontProperty::ufpFontLastResort;
    data.PropertyType = TFontPropertyType::fptBoolean;
    data.ValueBoolean = aChecked;
    RunFontPropertyChange(data);
  });
}

// The list is built once and returned by reference. Its order is fixed by EmbeddingIndex, which
// returns positions in it, and by kValues in EmbeddingValue; a change here needs the same change
// in both.
const QStringList& TFontPropertiesFrame::EmbeddingTexts() {
  static const QStringList texts = {QStringLiteral("Installable (no embedding restrictions)"),
                                    QStringLiteral("Editable (read-write)"),
                                    QStringLiteral("Preview & Print (read-only)"),
                                    QStringLiteral("Restricted (embedding is not allowed)")};
  return texts;
}

// Bits are tested from the least restrictive level to the most, so the most permissive one wins
// when several are set: 12 has bits 8 and 4 and gives 1, Editable. Other bits are ignored, so 260
// gives 2, and a value with none of the three bits gives 0, Installable.
int TFontPropertiesFrame::EmbeddingIndex(int32_t aValue) {
  if ((aValue & 8) != 0) return 1;
  if ((aValue & 4) != 0) return 2;
  if ((aValue & 2) != 0) return 3;
  return 0;
}

// The inverse of EmbeddingIndex, with the two flags added. Index 2 with no subsetting gives 4 |
// 256 = 260. The result is built from scratch, so a stored value of 12 comes back as 8 after a
// round trip through the list.
int32_t TFontPropertiesFrame::EmbeddingValue(int aIndex, bool aNoSubsetting, bool aBitmapOnly) {
  static constexpr int32_t kValues[] = {0, 8, 4, 2};
  // An index outside the list, including the -1 of a combo box with no selection, yields 0, the
  // same value as Installable.
  int32_t value = aIndex >= 0 && aIndex < 4 ? kValues[aIndex] : 0;
  if (aNoSubsetting) value |= 256;
  if (aBitmapOnly) value |= 512;
  return value;
}

// Puts the page in its state for no font: fields emptied or reset and input disabled.
// UpdateFontPage has to enable again whatever is disabled here, so a control added to one of them
// belongs in the other too.
void TFontPropertiesFrame::ClearFontPage() {
  for (const TNameField& field : fNameFields) ClearNameList(field.Edit, field.Button);
  for (QLineEdit* edit : {edFontUnitsPerEm, edFontRevisionMajor, edFontRevisionMinor}) {
    edit->clear();
    edit->setPlaceholderText(QString());
    edit->setEnabled(false);
  }
  // Date and time editors cannot be blank, so they show the current moment instead. It is read
  // once, which gives both rows the same value, and Clock replaces the system time when it is set.
  const QDateTime now = Clock ? Clock() : LocalNow();
  for (auto [date, time, button] : {std::tuple{dtFontCreatedDate, dtFontCreatedTime, btnFontCreatedNow},
                                    std::tuple{dtFontModifiedDate, dtFontModifiedTime, btnFontModifiedNow}}) {
    date->setDate(now.date());
    time->setTime(now.time());
    date->setEnabled(false);
    time->setEnabled(false);
    button->setEnabled(false);
  }
  // Index -1 shows no selection; index 0 would wrongly claim that the font is installable.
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
  // These two look up the font themselves. With no font they only empty their lists and disable
  // the Calculate and Edit buttons, while the sort toggles stay usable.
  ShowUnicodeRanges();
  ShowCodePageRanges();
  for (QToolButton* button :
       {btnFontLicenseAgreementLinkOpen, btnFontVendorLinkOpen, btnFontDesignerLinkOpen, btnFontSampleCheck})
    button->setEnabled(false);
}

// Copies the metrics of the current font into the widgets, one way only; nothing is written back
// here. Without a font it hands over to ClearFontPage, so callers need not check first.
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
  // The minor part is a decimal fraction, so its leading zeros carry meaning: a converted value of
  // 5 is shown as 005, not 5. The width of 3 is a minimum, and longer numbers are not cut.
  edFontRevisionMinor->setText(QStringLiteral("%1").arg(FixedMinorToDecimal(m.fFontRevision), 3, 10, QLatin1Char('0')));
  for (auto [date, time, button, seconds] :
       {std::tuple{dtFontCreatedDate, dtFontCreatedTime, btnFontCreatedNow, m.fCreated},
        std::tuple{dtFontModifiedDate, dtFontModifiedTime, btnFontModifiedNow, m.fModified}}) {
    // Converted once per row, so the date and the time parts come from the same local moment.
    const QDateTime local = FromLongDateTime(seconds);
    date->setDate(local.date());
    time->setTime(local.time());
    date->setEnabled(true);
    time->setEnabled(true);
    button->setEnabled(true);
  }
  cbFontEmbedding->setEnabled(true);
  // The stored value is split over three controls: the level goes to the list, bit 256 to the
  // subsetting box and bit 512 to the bitmap box. For 516, that is Preview & Print with bitmap
  // embedding only.
  cbFontEmbedding->setCurrentIndex(EmbeddingIndex(m.fFontEmbedding));
  cbFontEmbeddingNoSubsetting->setEnabled(true);
  cbFontEmbeddingNoSubsetting->setChecked((m.fFontEmbedding & 256) != 0);
  cbFontEmbeddingBitmapOnly->setEnabled(true);
  cbFontEmbeddingBitmapOnly->setChecked((m.fFontEmbedding & 512) != 0);
  cbFontVendorID->setEnabled(true);
  // The order matters: on an editable combo box, setCurrentIndex also replaces the edit text, and
  // -1 empties it. Called after setEditText, it would wipe the vendor tag.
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

// Opens the address now in the field. Every rejected case returns silently: no manager, blank
// text, a malformed address, another scheme or a missing host.
void TFontPropertiesFrame::OpenLink(const QLineEdit* aEdit) {
  TTrueTypeFontManager* manager = FontManager();
  const QString link = aEdit->text().trimmed();
  if (manager == nullptr || link.isEmpty()) return;
  // Web addresses only: a name record is outside input, never a command.
  const QUrl url(link, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // An address typed without its scheme is ignored as well, because its scheme is then empty. The
  // host test drops addresses that have a web scheme but name no server.
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
    return;
  manager->UI().OpenUrl(url.toString());
}

// Returns at most ten distinct code points that the font has no glyph for, in ascending order. An
// empty text gives an empty result.
std::vector<int32_t> TFontPropertiesFrame::MissingSampleCharacters(TFontContainer& aFont, const QString& aText) {
  std::vector<int32_t> missing;
  // Going through UCS-4 joins surrogate pairs, so a character such as U+1F600 is looked up once as
  // a whole and not as two halves.
  for (const char32_t c : aText.toUcs4()) {
    const auto code = static_cast<int32_t>(c);
    // Skips null characters and code points already reported. The linear search stays cheap
    // because the list never grows beyond ten entries.
    if (code == 0 || std::find(missing.begin(), missing.end(), code) != missing.end()) continue;
    // Glyph 0 is the missing-glyph shape in TrueType fonts, so only an index of 1 or more counts
    // as present.
    if (aFont.GlyphIndexByCodepoint(code) < 1) {
      missing.push_back(code);
      // The cut is made in text order, before sorting. With more than ten missing, the result
      // holds the first ten met in the text, not the ten lowest codes.
      if (missing.size() == 10) break;
    }
  }
  std::sort(missing.begin(), missing.end());
  return missing;
}

// Tests the text in the edit field rather than the stored name, so what the user sees is what gets
// checked.
void TFontPropertiesFrame::CheckSample() {
  TFontContainer* font = GetFontContainer();
  if (font == nullptr) return;
  const std::vector<int32_t> missing = MissingSampleCharacters(*font, edFontSample->text());
  TMessageDialogRequest request;
  request.ButtonSet = Buttons({TMsgDlgBtn::mbOK});
  // An empty sample text also ends here, as it has no character that could be missing.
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

// ---- coverage (Font page)

void TFontPropertiesFrame::ShowUnicodeRanges() {
  // Rebuilds the whole list from the range words of the font, so it serves font changes, sort
  // toggles and clearing alike.
  TFontContainer* font = GetFontContainer();
  lbUnicodeRanges->clear();
  // Turning sorting off does not bring back an earlier order, which is why the list is emptied and
  // refilled on a toggle. Unsorted entries appear in bit order.
  lbUnicodeRanges->setSortingEnabled(fUnicodeRangesSort);
  if (font != nullptr) {
    const TGlobalMetrics& m = font->GlobalMetrics();
    const uint32_t words[] = {m.fUnicodeRange1, m.fUnicodeRange2, m.fUnicodeRange3, m.fUnicodeRange4};
    const std::span<const TUnicodeRangesEntry> names = UnicodeRangesForVersion(4);
    // The bits are numbered through all four words: bit 37 is bit 5 of words[1], since 37 / 32 is
    // 1 and 37 % 32 is 5.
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
  // Works as in the Unicode list, with a sort choice of its own, so the two lists can be ordered
  // differently.
  lbCodePageRanges->setSortingEnabled(fCodePageRangesSort);
  if (font != nullptr) {
    const TGlobalMetrics& m = font->GlobalMetrics();
    const uint32_t words[] = {m.fCodePageRange1, m.fCodePageRange2};
    // Two words give 64 bits, and bit 33 is bit 1 of the second word. The bit number indexes
    // CodePageRangeNames directly, so that table needs an entry for each of the 64 positions.
    for (int bit = 0; bit < 64; ++bit)
      if ((words[bit / 32] >> (bit % 32)) & 1u) lbCodePageRanges->addItem(QString::fromUtf8(CodePageRangeNames[bit]));
    if (fCodePageRangesSort) lbCodePageRanges->sortItems();
  }
  for (QAbstractButton* button :
       std::initializer_list<QAbstractButton*>{btnCalculateCodePageCharacterRanges, btnEditCodePageCharacterRanges})
    button->setEnabled(font != nullptr);
}

// The words replace the ranges as one complete set, so a caller changing a single bit still has to
// pass all four.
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
  // The value has room for four words, as Unicode ranges need; code pages fill the first two and
  // leave the others zero.
  data.ValueRanges = {aRange1, aRange2, 0, 0};
  RunFontPropertyChange(data);
}

// The dialog works on its own copy of the words, so cancelling leaves the font untouched. After OK
// the change is sent even if no bit differs.
void TFontPropertiesFrame::EditUnicodeRanges() {
  TFontContainer* font = GetFontContainer();
  if (font == nullptr) return;
  const TGlobalMetrics& m = font->GlobalMetrics();
  TUnicodeRangeForm form(this);
  // A symbol font names its bits as OS/2 version 1 did.
  form.OS2Version = font->IsSymbol() ? 1 : 4;
  // The form gets its version and ranges before Initialize is called, and it opens with the same
  // sort choice as the list on the page.
  form.UnicodeRanges = {m.fUnicodeRange1, m.fUnicodeRange2, m.fUnicodeRange3, m.fUnicodeRange4};
  form.Initialize(fUnicodeRangesSort);
  // When ExecuteRangeForm is set, it runs in place of the modal dialog and its result decides
  // whether the ranges are applied.
  const bool ok = ExecuteRangeForm ? ExecuteRangeForm(form) : form.exec() == int(TModalResult::mrOk);
  if (!ok) return;
  // Only the form is read from here on; the metrics reference is not used again after the dialog
  // has run.
  const TUnicodeRanges& r = form.UnicodeRanges;
  ChangeUnicodeRanges(r.Range1, r.Range2, r.Range3, r.Range4);
}

// Follows the same steps as EditUnicodeRanges with two words, but passes no version to the form.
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

}  // namespace qm
