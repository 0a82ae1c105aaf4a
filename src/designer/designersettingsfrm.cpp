/*
 * Edits two groups of settings in one dialog. The visual page keeps its values in the widgets
 * themselves, while the code page works on fCodeSettings, a private copy that its handlers change
 * at once. Initialize loads both from the application settings and Finalize writes both back, so a
 * caller runs Initialize, shows the dialog and calls Finalize after it was accepted. Filling the
 * controls must not count as editing; fLoading, fChanging, blocked signals and the choice of
 * signals see to that.
 */
#include "designer/designersettingsfrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.help.h"
#include "uicommon/colorbutton.h"

namespace qm {

namespace {

// Stored colours have alpha, red, green, blue from the top byte down; the
// buttons show window colours (red in the low byte).
TColor ButtonColorOf(TAlphaColor aStored) { return static_cast<TColor>(SwapRedBlue(aStored)); }
// Alpha is forced to opaque because button colours carry none, so a stored alpha other than 0xFF
// is lost in a round trip. Example: a red button holds 0x0000FF; swapping gives 0xFF0000 and the
// result is 0xFFFF0000.
TAlphaColor StoredColorOf(TColor aButton) { return SwapRedBlue(static_cast<uint32_t>(aButton)) | 0xFF000000u; }

// What the two colour buttons offer as "Default" for one element, in the buttons' own colour
// order.
struct TElementDefaults {
  TColor Fore, Back;
};
// Indexed by the row of cbElement: 0 is the editor, black on white, and 1 the line numbers, grey
// on light grey. A new element needs an entry here as well as a branch in LoadElementColors and
// ElementColorChanged.
constexpr TElementDefaults kElementDefaults[2] = {{0x000000, 0xFFFFFF}, {0x808080, 0xF4F4F4}};

TSpTBXColorButton* ColorButton(QWidget* aParent, const char* aName) {
  auto* button = new TSpTBXColorButton(aParent);
  button->setObjectName(QString::fromLatin1(aName));
  return button;
}

QCheckBox* CheckBox(QWidget* aParent, const char* aName, const QString& aText) {
  auto* box = new QCheckBox(aText, aParent);
  box->setObjectName(QString::fromLatin1(aName));
  return box;
}

}  // namespace

// The code page is filled at the end from the settings loaded here. The active colours and check
// marks of the visual page are not set until Initialize.
TFormOpenTypeDesignerSettings::TFormOpenTypeDesignerSettings(QWidget* aOwner)
    : TBVBaseForm(aOwner), fCodeSettings(std::make_unique<TOpenTypeFeatureEditorSettings>()) {
  fCodeSettings->LoadFromSettings();
  setObjectName(QStringLiteral("TFormOpenTypeDesignerSettings"));
  setWindowTitle(QStringLiteral("OpenType Designer Settings"));
  SetupFormFontAndColor(this);
  ChooseFont = [](QWidget* aParent, QFont& aFont) {
    bool ok = false;
    // On cancel getFont still returns a font, so the flag decides. aFont changes only when the
    // user confirmed, and the caller's font otherwise stays as it was.
    const QFont font = QFontDialog::getFont(&ok, aFont, aParent);
    if (ok) aFont = font;
    return ok;
  };

  pcSettings = new QTabWidget(this);
  pcSettings->setObjectName(QStringLiteral("pcSettings"));

  auto* visual = new QWidget(pcSettings);
  visual->setObjectName(QStringLiteral("tsVisualEditor"));
  auto* visualColumn = new QVBoxLayout(visual);
  auto* colors = new QGroupBox(QStringLiteral(" Colors "), visual);
  auto* colorGrid = new QGridLayout(colors);
  btnGrid = ColorButton(colors, "btnGrid");
  btnBackground = ColorButton(colors, "btnBackground");
  btnBaseLine = ColorButton(colors, "btnBaseLine");
  btnGlyphFillColor = ColorButton(colors, "btnGlyphFillColor");
  btnAnchorCloud = ColorButton(colors, "btnAnchorCloud");
  cbShowGrid = CheckBox(colors, "cbShowGrid", QStringLiteral("Show grid"));
  cbShowBearings = CheckBox(colors, "cbShowBearings", QStringLiteral("Show bearings"));
  cbShowBaseline = CheckBox(colors, "cbShowBaseline", QStringLiteral("Show baseline"));
  cbFillGlyphOutlines = CheckBox(colors, "cbFillGlyphOutlines", QStringLiteral("Fill glyph outlines"));
  cbShowAnchorCloud = CheckBox(colors, "cbShowAnchorCloud", QStringLiteral("Show anchor cloud"));
  // Each entry becomes one grid row of label, colour and check box. The box need not be the switch
  // for the colour beside it: "Show bearings" shares its row with the background colour.
  const struct {
    const char* Label;
    TSpTBXColorButton* Button;
    QCheckBox* Box;
  } rows[] = {{"Grid", btnGrid, cbShowGrid},
              {"Background", btnBackground, cbShowBearings},
              {"Baseline", btnBaseLine, cbShowBaseline},
              {"Glyph outlines", btnGlyphFillColor, cbFillGlyphOutlines},
              {"Anchor cloud", btnAnchorCloud, cbShowAnchorCloud}};
  // The bound has to match the number of entries in rows.
  for (int i = 0; i < 5; ++i) {
    colorGrid->addWidget(new QLabel(QString::fromLatin1(rows[i].Label), colors), i, 0);
    colorGrid->addWidget(rows[i].Button, i, 1);
    colorGrid->addWidget(rows[i].Box, i, 2);
  }
  colorGrid->setColumnStretch(2, 1);
  // The stored defaults are the buttons' "Default".
  btnGrid->SetColorDefault(MakeRGB(0xC0, 0xC0, 0xC0));
  btnBackground->SetColorDefault(clWhite);
  btnBaseLine->SetColorDefault(MakeRGB(0xFF, 0, 0));
  btnAnchorCloud->SetColorDefault(MakeRGB(0x80, 0xB0, 0xF0));
  btnGlyphFillColor->SetColorDefault(clBlack);
  visualColumn->addWidget(colors);
  visualColumn->addStretch(1);
  pcSettings->addTab(visual, QStringLiteral("Visual Editor"));

  auto* code = new QWidget(pcSettings);
  code->setObjectName(QStringLiteral("tsCodeEditor"));
  auto* codeColumn = new QVBoxLayout(code);
  auto* options = new QGroupBox(QStringLiteral(" Editor Options "), code);
  auto* optionsGrid = new QGridLayout(options);
  lblSelectedFont = new QLabel(options);
  lblSelectedFont->setObjectName(QStringLiteral("lblSelectedFont"));
  btnSelectFont = new QPushButton(QStringLiteral("Select"), options);
  btnSelectFont->setObjectName(QStringLiteral("btnSelectFont"));
  cbShowLineNumbers = CheckBox(options, "cbShowLineNumbers", QStringLiteral("Show line numbers"));
  cbUseLineWrapping = CheckBox(options, "cbUseLineWrapping", QStringLiteral("Use line wrapping"));
  optionsGrid->addWidget(new QLabel(QStringLiteral("Font:"), options), 0, 0);
  optionsGrid->addWidget(lblSelectedFont, 0, 1);
  optionsGrid->addWidget(btnSelectFont, 0, 2);
  optionsGrid->addWidget(cbShowLineNumbers, 1, 0, 1, 3);
  optionsGrid->addWidget(cbUseLineWrapping, 2, 0, 1, 3);
  optionsGrid->setColumnStretch(1, 1);
  codeColumn->addWidget(options);
  auto* codeColors = new QGroupBox(QStringLiteral(" Colors "), code);
  auto* codeGrid = new QGridLayout(codeColors);
  cbQuickPick = new QComboBox(codeColors);
  cbQuickPick->setObjectName(QStringLiteral("cbQuickPick"));
  // Rows in the order of TQuickPickSetting.
  cbQuickPick->addItems({QStringLiteral("Custom"), QStringLiteral("Default Light"), QStringLiteral("Default Dark")});
  cbElement = new QComboBox(codeColors);
  cbElement->setObjectName(QStringLiteral("cbElement"));
  // The row numbers carry meaning: other methods read 0 as the editor and 1 as the line numbers,
  // so the order cannot change alone.
  cbElement->addItems({QStringLiteral("Editor"), QStringLiteral("Line numbers")});
  cbElement->setCurrentIndex(0);
  btnForeGroundColor = ColorButton(codeColors, "btnForeGroundColor");
  btnBackgroundColor = ColorButton(codeColors, "btnBackgroundColor");
  codeGrid->addWidget(new QLabel(QStringLiteral("Quick pick:"), codeColors), 0, 0);
  codeGrid->addWidget(cbQuickPick, 0, 1);
  codeGrid->addWidget(new QLabel(QStringLiteral("Element:"), codeColors), 1, 0);
  codeGrid->addWidget(cbElement, 1, 1);
  codeGrid->addWidget(new QLabel(QStringLiteral("Foreground:"), codeColors), 2, 0);
  codeGrid->addWidget(btnForeGroundColor, 2, 1, Qt::AlignLeft);
  codeGrid->addWidget(new QLabel(QStringLiteral("Background:"), codeColors), 3, 0);
  codeGrid->addWidget(btnBackgroundColor, 3, 1, Qt::AlignLeft);
  codeGrid->setColumnStretch(1, 1);
  codeColumn->addWidget(codeColors);
  codeColumn->addStretch(1);
  pcSettings->addTab(code, QStringLiteral("Code Editor"));

  btnOK = new QPushButton(QStringLiteral("&OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnHelp);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pcSettings, 1);
  layout->addLayout(buttons);

  // OK stores nothing by itself. It ends the dialog as accepted, and the caller then has to run
  // Finalize.
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // OnHelp is read at the click, so it can be set after construction.
  connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelp(OnHelp, HelpContext); });
  connect(btnSelectFont, &QPushButton::clicked, this, [this] { SelectFont(); });
  // QCheckBox sends clicked for user actions but not for setChecked, so FillCodePage can tick the
  // boxes without writing back into fCodeSettings.
  connect(cbShowLineNumbers, &QCheckBox::clicked, this,
          [this](bool aChecked) { fCodeSettings->SetShowLineNumbers(aChecked); });
  connect(cbUseLineWrapping, &QCheckBox::clicked, this,
          [this](bool aChecked) { fCodeSettings->SetUseLineWrapping(aChecked); });
  // Unlike clicked, currentIndexChanged also fires when code moves the index. That is why the
  // methods that set cbQuickPick block its signals first.
  connect(cbElement, &QComboBox::currentIndexChanged, this, [this] { LoadElementColors(); });
  connect(cbQuickPick, &QComboBox::currentIndexChanged, this, [this] { QuickPickChanged(); });
  // The argument tells which of the two colours changed; which element it belongs to is read from
  // cbElement at that moment.
  btnForeGroundColor->OnChange = [this] { ElementColorChanged(true); };
  btnBackgroundColor->OnChange = [this] { ElementColorChanged(false); };
  FillCodePage();
  AfterConstruction();
}

TFormOpenTypeDesignerSettings::~TFormOpenTypeDesignerSettings() = default;

// Can run repeatedly on one form: the controls and fCodeSettings are loaded afresh, so edits left
// from a cancelled round disappear.
void TFormOpenTypeDesignerSettings::Initialize(int aTabIndex) {
  fLoading = true;
  const TAppSettings& s = AppSettings();
  btnGrid->SetColorActive(ButtonColorOf(s.KerningColorGridLines));
  btnBackground->SetColorActive(ButtonColorOf(s.KerningColorBackground));
  btnBaseLine->SetColorActive(ButtonColorOf(s.KerningColorBaseLine));
  btnAnchorCloud->SetColorActive(ButtonColorOf(s.KerningColorAnchorCloud));
  btnGlyphFillColor->SetColorActive(ButtonColorOf(s.OTDGlyphFillColor));
  cbShowGrid->setChecked(s.KerningShowGridLines);
  cbShowBearings->setChecked(s.KerningShowBearingLines);
  cbShowBaseline->setChecked(s.KerningShowBaseLine);
  cbShowAnchorCloud->setChecked(s.KerningShowAnchorCloud);
  cbFillGlyphOutlines->setChecked(s.OTDFillGlyphOutlines);
  // The copy is reloaded before FillCodePage, which reads nothing but this copy.
  fCodeSettings->LoadFromSettings();
  FillCodePage();
  // With the tab bar hidden the user stays on the page that the caller chose.
  pcSettings->tabBar()->hide();
  pcSettings->setCurrentIndex(aTabIndex);
  fLoading = false;
}

// Writes both pages, even though the user saw one. Initialize must have run before, or the
// untouched widgets of the visual page would replace the stored colours and guides.
void TFormOpenTypeDesignerSettings::Finalize() {
  TAppSettings& s = AppSettings();
  s.KerningColorGridLines = StoredColorOf(btnGrid->ColorActive());
  s.KerningColorBackground = StoredColorOf(btnBackground->ColorActive());
  s.KerningColorBaseLine = StoredColorOf(btnBaseLine->ColorActive());
  s.KerningColorAnchorCloud = StoredColorOf(btnAnchorCloud->ColorActive());
  s.OTDGlyphFillColor = StoredColorOf(btnGlyphFillColor->ColorActive());
  s.KerningShowGridLines = cbShowGrid->isChecked();
  s.KerningShowBearingLines = cbShowBearings->isChecked();
  s.KerningShowBaseLine = cbShowBaseline->isChecked();
  s.KerningShowAnchorCloud = cbShowAnchorCloud->isChecked();
  s.OTDFillGlyphOutlines = cbFillGlyphOutlines->isChecked();
  const int row = cbQuickPick->currentIndex();
  // An empty combo selection is -1 and must not be cast to a preset. ForceQuickPick records the
  // preset shown and leaves the colours alone, so colours changed by hand survive.
  if (row >= 0 && row <= 2) fCodeSettings->ForceQuickPick(static_cast<TQuickPickSetting>(row));
  // The click handlers have stored these already; reading the boxes again also covers a box that
  // code ticked, which sends no clicked.
  fCodeSettings->SetShowLineNumbers(cbShowLineNumbers->isChecked());
  fCodeSettings->SetUseLineWrapping(cbUseLineWrapping->isChecked());
  // Comes last, as it stores what the lines above put into fCodeSettings.
  fCodeSettings->SaveToSettings();
}

// Gives the visual page a fixed look, whatever the user has stored. The application settings stay
// untouched, but a later Finalize would store these values. The glyph fill colour and the two
// boxes not named here keep their state.
void TFormOpenTypeDesignerSettings::PrepareScreenshot() {
  btnGrid->SetColorActive(MakeRGB(0xC0, 0xC0, 0xC0));
  const QColor window = QApplication::palette(this).color(QPalette::Window);
  // The background follows the window colour of the current palette, rebuilt from its three
  // channels.
  btnBackground->SetColorActive(MakeRGB(window.red(), window.green(), window.blue()));
  btnBaseLine->SetColorActive(MakeRGB(0xFF, 0, 0));
  // Blue is in the high byte of a button colour, so this is a dark blue, not a dark red.
  btnAnchorCloud->SetColorActive(0x800000);
  cbShowBearings->setChecked(true);
  cbShowGrid->setChecked(true);
  cbShowBaseline->setChecked(true);
  btnOK->setFocus();
}

// Copies fCodeSettings into the controls of the code page. It is called after each wholesale
// change of the copy: load, preset or font.
void TFormOpenTypeDesignerSettings::FillCodePage() {
  {
    // Unblocked, the new index would run QuickPickChanged, which applies the preset and calls this
    // method again.
    const QSignalBlocker block(cbQuickPick);
    cbQuickPick->setCurrentIndex(static_cast<int>(fCodeSettings->QuickPick()));
  }
  const QFont& font = fCodeSettings->EditorFont();
  // Reads like "Arial, 10". Qt reports a point size of -1 for a font whose size was set in pixels.
  lblSelectedFont->setText(QStringLiteral("%1, %2").arg(font.family()).arg(font.pointSize()));
  cbShowLineNumbers->setChecked(fCodeSettings->ShowLineNumbers());
  cbUseLineWrapping->setChecked(fCodeSettings->UseLineWrapping());
  LoadElementColors();
}

// Shows the colours of the element chosen in cbElement. Choosing "Line numbers" gives row 1, so
// the defaults become 0x808080 and 0xF4F4F4 and the active colours come from the copy's line
// colours.
void TFormOpenTypeDesignerSettings::LoadElementColors() {
  const int row = cbElement->currentIndex();
  if (row < 0 || row > 1) return;
  // Setting a button's colour may reach its OnChange; without the flag, merely looking at another
  // element would turn the preset into "Custom".
  fChanging = true;
  btnForeGroundColor->SetColorDefault(kElementDefaults[row].Fore);
  btnBackgroundColor->SetColorDefault(kElementDefaults[row].Back);
  const TOpenTypeFeatureEditorSettings& s = *fCodeSettings;
  btnForeGroundColor->SetColorActive(row == 0 ? s.EditorForeColor() : s.LineForeColor());
  btnBackgroundColor->SetColorActive(row == 0 ? s.EditorBackColor() : s.LineBackColor());
  fChanging = false;
}

// Stores one colour for the element on show. Calls that come from filling the buttons, during
// Initialize or LoadElementColors, are ignored.
void TFormOpenTypeDesignerSettings::ElementColorChanged(bool aForeground) {
  if (fLoading || fChanging) return;
  const int row = cbElement->currentIndex();
  TOpenTypeFeatureEditorSettings& s = *fCodeSettings;
  const TColor color = (aForeground ? btnForeGroundColor : btnBackgroundColor)->ColorActive();
  if (row == 0) {
    if (aForeground)
      s.SetEditorForeColor(color);
    else
      s.SetEditorBackColor(color);
  } else if (row == 1) {
    if (aForeground)
      s.SetLineForeColor(color);
    else
      s.SetLineBackColor(color);
  } else {
    // With no element selected nothing was changed, so the preset must stay too.
    return;
  }
  // A colour set by hand makes the preset custom, the other colours kept.
  {
    const QSignalBlocker block(cbQuickPick);
    cbQuickPick->setCurrentIndex(static_cast<int>(TQuickPickSetting::qpsCustom));
  }
  // The box changed with its signals blocked, so the copy has to be told separately.
  s.ForceQuickPick(TQuickPickSetting::qpsCustom);
}

// Applies the preset to the copy, then refills the page, because a preset can bring other colours
// for the element on show.
void TFormOpenTypeDesignerSettings::QuickPickChanged() {
  const int row = cbQuickPick->currentIndex();
  if (row < 0 || row > 2) return;
  fCodeSettings->SetQuickPick(static_cast<TQuickPickSetting>(row));
  FillCodePage();
}

// The chooser works on a copy of the font. If it is unset or the user cancels, neither the
// settings nor the label change.
void TFormOpenTypeDesignerSettings::SelectFont() {
  QFont font = fCodeSettings->EditorFont();
  if (!ChooseFont || !ChooseFont(this, font)) return;
  fCodeSettings->SetEditorFont(font);
  FillCodePage();
}

}  // namespace qm
