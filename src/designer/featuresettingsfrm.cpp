/*
 * Builds the dialog in which the user picks the OpenType features to generate, and carries those
 * picks between the settings, the widgets and the generator's options. Choice ties each check box
 * it makes to one bool in TAppSettings and one in TFeatureGenerationOptions, and Initialize,
 * Finalize and Options walk that table. The capital spacing kind and percentage are not check
 * boxes, so the same three methods carry them by hand. The constructor leaves the boxes unticked;
 * Initialize must run before they reflect fSettings, and Finalize writes them back. Options reads
 * the widgets directly and does not depend on Finalize.
 */
#include "designer/featuresettingsfrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>

#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.help.h"

namespace qm {

namespace {

using TOptions = TFeatureGenerationOptions;

// Sub-options sit indented under the option they refine.
constexpr int kSubOptionIndent = 20;

// The caption is read as Latin-1, so text outside that range would come out garbled. aParent owns
// the returned box.
QGroupBox* Group(QWidget* aParent, const char* aCaption) {
  return new QGroupBox(QString::fromLatin1(aCaption), aParent);
}

// Wraps a control in a row that starts with a fixed gap. The row has no parent yet; the caller
// must pass it to addLayout, which takes ownership of it.
QLayout* Indented(QWidget* aSubOption) {
  auto* row = new QHBoxLayout;
  row->addSpacing(kSubOptionIndent);
  row->addWidget(aSubOption);
  return row;
}

}  // namespace

// A null aSettings falls back to the application-wide settings. The controls must all exist before
// the signal connections and the closing UpdateDependentControls call, because both dereference
// them.
TFeatureSettingsForm::TFeatureSettingsForm(QWidget* aOwner, TAppSettings* aSettings)
    : TBVBaseForm(aOwner), fSettings(aSettings ? *aSettings : AppSettings()) {
  setObjectName(QStringLiteral("TFeatureSettingsForm"));
  setWindowTitle(QStringLiteral("Generate and Update OpenType Features"));
  SetupFormFontAndColor(this);
  using S = TAppSettings;

  pnlSettings = new QWidget(this);
  pnlSettings->setObjectName(QStringLiteral("pnlSettings"));

  auto* spacing = Group(pnlSettings, " Spacing and Positioning ");
  // Choice only creates and registers a box. It still has to be added to a layout below, or it
  // would sit unplaced in the corner of its group.
  cbIncludeAnchorBased = Choice(spacing, "cbIncludeAnchorBased", "Anchor Based Positioning (ccmp, mark, mkmk)",
                                &S::OpenTypeGeneratorIncludeAnchorBased, &TOptions::AnchorBased);
  cbIncludeCapitalSpacing = Choice(spacing, "cbIncludeCapitalSpacing", "Capital Spacing (cpsp)",
                                   &S::OpenTypeGeneratorIncludeCapitalSpacing, &TOptions::CapitalSpacing);
  cbCapitalSpacing = new QComboBox(spacing);
  cbCapitalSpacing->setObjectName(QStringLiteral("cbCapitalSpacing"));
  // The item index is itself the stored value of CPSPKind: 0 is the advance width, 1 the units per
  // em. Reordering the items would change the meaning of settings already saved.
  cbCapitalSpacing->addItems(
      {QStringLiteral("Percentage of advance width"), QStringLiteral("Percentage of unit per em")});
  seCapitalSpacing = new QDoubleSpinBox(spacing);
  seCapitalSpacing->setObjectName(QStringLiteral("seCapitalSpacing"));
  // The default range of a spin box starts at 0, so without this a negative percentage would be
  // clamped when Initialize loads it. With two decimals, a loaded 2.126 becomes 2.13, and Finalize
  // then stores the rounded number.
  seCapitalSpacing->setRange(-32768, 32767);
  seCapitalSpacing->setDecimals(2);
  // The suffix is display only; value() returns the plain number, so 5.00% reads as 5.
  seCapitalSpacing->setSuffix(QStringLiteral("%"));
  cbIncludeCurs = Choice(spacing, "cbIncludeCurs", "Cursive Positioning (cursive script only) (curs)",
                         &S::OpenTypeGeneratorIncludeCursive, &TOptions::Cursive);
  auto* spacingGrid = new QGridLayout(spacing);
  spacingGrid->addWidget(cbIncludeAnchorBased, 0, 0, 1, 3);
  spacingGrid->addWidget(cbIncludeCapitalSpacing, 1, 0, 1, 3);
  // The check boxes span all three columns from column 0, while the kind and percentage start in
  // column 1. Giving the otherwise empty column 0 this minimum width is what indents those two
  // under their option.
  spacingGrid->setColumnMinimumWidth(0, kSubOptionIndent);
  spacingGrid->addWidget(cbCapitalSpacing, 2, 1);
  spacingGrid->addWidget(seCapitalSpacing, 2, 2);
  spacingGrid->addWidget(cbIncludeCurs, 3, 0, 1, 3);
  spacingGrid->setColumnStretch(1, 1);

  // Keyboard focus follows the order of creation, not the grid. Tab therefore goes from the
  // spacing group to this one in the right column, and only then to the numerals and localized
  // groups on the left.
  auto* forms = Group(pnlSettings, " Other Forms and Variants ");
  cbIncludeCharacterVariants = Choice(forms, "cbIncludeCharacterVariants", "Character Variants (cv01-cv99)",
                                      &S::OpenTypeGeneratorIncludeCharacterVariants, &TOptions::CharacterVariants);
  cbIncludeStylisticSets = Choice(forms, "cbIncludeStylisticSets", "Stylistic Sets (ss01-ss20)",
                                  &S::OpenTypeGeneratorIncludeStylisticSets, &TOptions::StylisticSets);
  cbIncludeSmallCapitals = Choice(forms, "cbIncludeSmallCapitals", "Small Capitals (smcp, c2sc)",
                                  &S::OpenTypeGeneratorIncludeSmallCapitals, &TOptions::SmallCapitals);
  cbIncludePetiteCapitals = Choice(forms, "cbIncludePetiteCapitals", "Petite Capitals (pcap, c2pc)",
                                   &S::OpenTypeGeneratorIncludePetiteCapitals, &TOptions::PetiteCapitals);
  cbIncludeOrnaments = Choice(forms, "cbIncludeOrnaments", "Ornaments (ornm)", &S::OpenTypeGeneratorIncludeOrnaments,
                              &TOptions::Ornaments);
  cbIncludeNalt = Choice(forms, "cbIncludeNalt", "Alternate Annotation Forms (nalt)", &S::OpenTypeGeneratorIncludeNalt,
                         &TOptions::Nalt);
  cbIncludeCase =
      Choice(forms, "cbIncludeCase", "Case-Sensitive Forms (case)", &S::OpenTypeGeneratorIncludeCase, &TOptions::Case);
  cbIncludeSubs = Choice(forms, "cbIncludeSubs", "Subscript (subs)", &S::OpenTypeGeneratorIncludeSubs, &TOptions::Subs);
  cbIncludeSups =
      Choice(forms, "cbIncludeSups", "Superscript (sups)", &S::OpenTypeGeneratorIncludeSups, &TOptions::Sups);
  cbIncludeInit =
      Choice(forms, "cbIncludeInit", "Initial Forms (init)", &S::OpenTypeGeneratorIncludeInit, &TOptions::Init);
  cbIncludeSwsh = Choice(forms, "cbIncludeSwsh", "Swash (swsh)", &S::OpenTypeGeneratorIncludeSwsh, &TOptions::Swsh);
  cbIncludeTitl = Choice(forms, "cbIncludeTitl", "Titling (titl)", &S::OpenTypeGeneratorIncludeTitl, &TOptions::Titl);
  cbIncludeLiga =
      Choice(forms, "cbIncludeLiga", "Standard Ligatures (liga)", &S::OpenTypeGeneratorIncludeLiga, &TOptions::Liga);
  cbIncludeOrdinals =
      Choice(forms, "cbIncludeOrdinals", "Ordinals (ordn)", &S::OpenTypeGeneratorIncludeOrdinals, &TOptions::Ordinals);
  cbIncludeOrdinalsAdv = Choice(forms, "cbIncludeOrdinalsAdv", "Extended (use .ordn or .sups for all letters)",
                                &S::OpenTypeGeneratorIncludeOrdinalsExt, &TOptions::OrdinalsExt);
  cbIncludeDlig = Choice(forms, "cbIncludeDlig", "Discretionary Ligatures (dlig)", &S::OpenTypeGeneratorIncludeDlig,
                         &TOptions::Dlig);
  cbIncludeHlig = Choice(forms, "cbIncludeHlig", "Historical Ligatures and Historical Forms (hlig, hist)",
                         &S::OpenTypeGeneratorIncludeHlig, &TOptions::Hlig);
  cbIncludeMedi =
      Choice(forms, "cbIncludeMedi", "Medial Forms (medi, med2)", &S::OpenTypeGeneratorIncludeMedi, &TOptions::Medi);
  cbIncludeIsol =
      Choice(forms, "cbIncludeIsol", "Isolated Forms (isol)", &S::OpenTypeGeneratorIncludeIsol, &TOptions::Isol);
  cbIncludeFina = Choice(forms, "cbIncludeFina", "Terminal Forms (fina, fin2, fin3)", &S::OpenTypeGeneratorIncludeFina,
                         &TOptions::Fina);
  cbIncludeSalt = Choice(forms, "cbIncludeSalt", "Stylistic Alternates (uses ss01) (salt)",
                         &S::OpenTypeGeneratorIncludeSalt, &TOptions::Salt);
  cbIncludeAalt =
      Choice(forms, "cbIncludeAalt", "Access All Alternates (aalt)", &S::OpenTypeGeneratorIncludeAalt, &TOptions::Aalt);
  auto* formsGrid = new QGridLayout(forms);
  // The vectors copy the pointers as they are now, so each box listed must already have been
  // created. The position in a vector is the grid row.
  const std::vector<QCheckBox*> firstColumn = {cbIncludeCharacterVariants,
                                               cbIncludeStylisticSets,
                                               cbIncludeSmallCapitals,
                                               cbIncludePetiteCapitals,
                                               cbIncludeOrnaments,
                                               cbIncludeNalt,
                                               cbIncludeCase,
                                               cbIncludeSubs,
                                               cbIncludeSups,
                                               cbIncludeInit,
                                               cbIncludeSwsh};
  const std::vector<QCheckBox*> secondColumn = {cbIncludeTitl, cbIncludeLiga, cbIncludeOrdinals, cbIncludeOrdinalsAdv,
                                                cbIncludeDlig, cbIncludeHlig, cbIncludeMedi,     cbIncludeIsol,
                                                cbIncludeFina, cbIncludeSalt, cbIncludeAalt};
  for (int i = 0; i < int(firstColumn.size()); ++i) formsGrid->addWidget(firstColumn[size_t(i)], i, 0);
  for (int i = 0; i < int(secondColumn.size()); ++i) {
    QCheckBox* box = secondColumn[size_t(i)];
    // The extended ordinals box refines the ordinals box in the row above, so the two must stay
    // neighbours in secondColumn for the indent to make sense.
    if (box == cbIncludeOrdinalsAdv)
      formsGrid->addLayout(Indented(box), i, 1);
    else
      formsGrid->addWidget(box, i, 1);
  }
  // Spare height goes to the empty row after the last box. Both columns hold 11 boxes in rows 0 to
  // 10, so this is row 11; if firstColumn became the longer one, the stretch would fall on a row
  // in use.
  formsGrid->setRowStretch(int(secondColumn.size()), 1);

  auto* numerals = Group(pnlSettings, " Numerals ");
  cbIncludeFractions = Choice(numerals, "cbIncludeFractions", "Fractions (diagonal) (frac, dnom, numr)",
                              &S::OpenTypeGeneratorIncludeFractions, &TOptions::Fractions);
  cbIncludeFractionsAdv = Choice(numerals, "cbIncludeFractionsAdv", "Extended (smart math format)",
                                 &S::OpenTypeGeneratorIncludeFractionsAdv, &TOptions::FractionsAdv);
  cbIncludeAltFractions = Choice(numerals, "cbIncludeAltFractions", "Alternative Fractions (e.g. stacked) (afrc)",
                                 &S::OpenTypeGeneratorIncludeAltFractions, &TOptions::AltFractions);
  cbIncludeLnum =
      Choice(numerals, "cbIncludeLnum", "Lining Figures (lnum)", &S::OpenTypeGeneratorIncludeLnum, &TOptions::Lnum);
  cbIncludeOnum =
      Choice(numerals, "cbIncludeOnum", "Oldstyle Figures (onum)", &S::OpenTypeGeneratorIncludeOnum, &TOptions::Onum);
  cbIncludeTnum =
      Choice(numerals, "cbIncludeTnum", "Tabular Figures (tnum)", &S::OpenTypeGeneratorIncludeTnum, &TOptions::Tnum);
  cbIncludePnum = Choice(numerals, "cbIncludePnum", "Proportional Figures (pnum)", &S::OpenTypeGeneratorIncludePnum,
                         &TOptions::Pnum);
  cbIncludeSinf = Choice(numerals, "cbIncludeSinf", "Scientific Inferiors (sinf)", &S::OpenTypeGeneratorIncludeSinf,
                         &TOptions::Sinf);
  cbIncludeZero =
      Choice(numerals, "cbIncludeZero", "Slashed Zero (zero)", &S::OpenTypeGeneratorIncludeZero, &TOptions::Zero);
  auto* numeralsColumn = new QVBoxLayout(numerals);
  numeralsColumn->addWidget(cbIncludeFractions);
  numeralsColumn->addLayout(Indented(cbIncludeFractionsAdv));
  for (QCheckBox* box : {cbIncludeAltFractions, cbIncludeLnum, cbIncludeOnum, cbIncludeTnum, cbIncludePnum,
                         cbIncludeSinf, cbIncludeZero})
    numeralsColumn->addWidget(box);

  auto* localized = Group(pnlSettings, " Localized Forms (locl) ");
  cbIncludeLoclCommon = Choice(localized, "cbIncludeLoclCommon", "Common Localized Forms (CAT, NLD, TRK, ROM)",
                               &S::OpenTypeGeneratorIncludeLoclCommon, &TOptions::LoclCommon);
  cbIncludeLoclCustom = Choice(localized, "cbIncludeLoclCustom", "Custom Localized Forms (loclLANG)",
                               &S::OpenTypeGeneratorIncludeLoclCustom, &TOptions::LoclCustom);
  auto* localizedColumn = new QVBoxLayout(localized);
  localizedColumn->addWidget(cbIncludeLoclCommon);
  localizedColumn->addWidget(cbIncludeLoclCustom);

  auto* panelGrid = new QGridLayout(pnlSettings);
  panelGrid->setContentsMargins(0, 0, 0, 0);
  panelGrid->addWidget(spacing, 0, 0);
  panelGrid->addWidget(numerals, 1, 0);
  panelGrid->addWidget(localized, 2, 0);
  // The forms group spans the three rows taken by the groups on the left. Row 3 stays empty and
  // takes the spare height, so the groups are not pulled apart when the dialog grows.
  panelGrid->addWidget(forms, 0, 1, 3, 1);
  panelGrid->setRowStretch(3, 1);

  // These three controls are not registered through Choice, so loading, storing and Options pass
  // them by. Their parent is the dialog rather than pnlSettings, which also keeps the two check
  // boxes out of the searches in AllClicked and PrepareScreenshot.
  cbIncludeNumr = new QCheckBox(QStringLiteral("Numerators (numr)"), this);
  cbIncludeNumr->setObjectName(QStringLiteral("cbIncludeNumr"));
  cbIncludeDnom = new QCheckBox(QStringLiteral("Denominators (dnom)"), this);
  cbIncludeDnom->setObjectName(QStringLiteral("cbIncludeDnom"));
  cbIncludeFractionsOption = new QComboBox(this);
  cbIncludeFractionsOption->setObjectName(QStringLiteral("cbIncludeFractionsOption"));
  cbIncludeFractionsOption->addItems({QStringLiteral("Basic (ligatures only)"), QStringLiteral("Normal (basic format)"),
                                      QStringLiteral("Extended (math format)")});
  // The list type is spelled out because the elements are of different pointer types and a bare
  // brace list could not be deduced. Without the explicit hide, the controls would appear with the
  // dialog, although no layout places them.
  for (QWidget* hidden : std::initializer_list<QWidget*>{cbIncludeNumr, cbIncludeDnom, cbIncludeFractionsOption})
    hidden->hide();

  // Being a child of the dialog and not of pnlSettings, this box is not among those that
  // AllClicked finds and sets.
  cbAll = new QCheckBox(QStringLiteral("All"), this);
  cbAll->setObjectName(QStringLiteral("cbAll"));
  btnOK = new QPushButton(QStringLiteral("&OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cbAll);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnHelp);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pnlSettings, 1);
  layout->addLayout(buttons);

  // These connections do not store anything themselves; the ticks reach fSettings through
  // Finalize.
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // OnHelp and HelpContext are read at the click, so values assigned after construction still
  // apply. A handler in OnHelp replaces the built-in help topic.
  connect(btnHelp, &QPushButton::clicked, this, [this] {
    if (OnHelp)
      OnHelp(HelpContext);
    else
      OpenHelpTopic(HelpContext);
  });
  // clicked fires on user action but not on setChecked, so changing this box from code leaves the
  // other boxes alone.
  connect(cbAll, &QCheckBox::clicked, this, &TFeatureSettingsForm::AllClicked);
  // toggled also fires when code changes a tick, so the dependent controls follow Initialize and
  // AllClicked as well as the mouse.
  for (QCheckBox* master : {cbIncludeCapitalSpacing, cbIncludeFractions, cbIncludeOrdinals})
    connect(master, &QCheckBox::toggled, this, &TFeatureSettingsForm::UpdateDependentControls);
  UpdateDependentControls();
}

// Creates a check box and records which setting and which option it stands for. A box made here is
// loaded, stored and reported with no further code. Both member pointers must be valid, since the
// loops use them unchecked. aParent owns the box; fChoices only refers to it.
QCheckBox* TFeatureSettingsForm::Choice(QWidget* aParent, const char* aName, const char* aCaption,
                                        bool TAppSettings::*aSetting, bool TFeatureGenerationOptions::*aOption) {
  auto* box = new QCheckBox(QString::fromLatin1(aCaption), aParent);
  box->setObjectName(QString::fromLatin1(aName));
  fChoices.push_back({box, aSetting, aOption});
  return box;
}

void TFeatureSettingsForm::Initialize() {
  // The member access binds tighter than the pointer-to-member operator, so this reads the setting
  // whose pointer is held in choice.Setting.
  for (const TChoice& choice : fChoices) choice.Box->setChecked(fSettings.*choice.Setting);
  cbCapitalSpacing->setCurrentIndex(fSettings.OpenTypeGeneratorCPSPKind);
  seCapitalSpacing->setValue(fSettings.OpenTypeGeneratorCPSPPerc);
  // toggled stays silent when a box already has the loaded value, so the enabled states are
  // brought up to date explicitly.
  UpdateDependentControls();
}

void TFeatureSettingsForm::Finalize() {
  for (const TChoice& choice : fChoices) fSettings.*choice.Setting = choice.Box->isChecked();
  fSettings.OpenTypeGeneratorCPSPKind = cbCapitalSpacing->currentIndex();
  fSettings.OpenTypeGeneratorCPSPPerc = seCapitalSpacing->value();
}

// Ticks every box in the panel, which also enables all dependent controls. fSettings is left
// unchanged unless Finalize runs afterwards.
void TFeatureSettingsForm::PrepareScreenshot() {
  for (QCheckBox* box : pnlSettings->findChildren<QCheckBox*>()) box->setChecked(true);
  UpdateDependentControls();
  btnOK->setFocus();
}

// Takes the current state of the widgets, whether or not it has been stored. A disabled sub-option
// still reports its tick: with Fractions unticked and its extended box ticked, Fractions is false
// and FractionsAdv is true.
TFeatureGenerationOptions TFeatureSettingsForm::Options() const {
  TFeatureGenerationOptions options;
  for (const TChoice& choice : fChoices) options.*choice.Option = choice.Box->isChecked();
  options.CPSPKind = cbCapitalSpacing->currentIndex();
  options.CPSPPerc = seCapitalSpacing->value();
  return options;
}

// Changes only whether the controls can be used, not their values. Unticking Ordinals greys out
// its extended box but keeps the tick, which is there again when Ordinals is ticked.
void TFeatureSettingsForm::UpdateDependentControls() {
  const bool capitalSpacing = cbIncludeCapitalSpacing->isChecked();
  cbCapitalSpacing->setEnabled(capitalSpacing);
  seCapitalSpacing->setEnabled(capitalSpacing);
  cbIncludeFractionsAdv->setEnabled(cbIncludeFractions->isChecked());
  cbIncludeOrdinalsAdv->setEnabled(cbIncludeOrdinals->isChecked());
}

void TFeatureSettingsForm::AllClicked() {
  const bool all = cbAll->isChecked();
  // The search is recursive, so it reaches the boxes inside the groups. setChecked also works on
  // disabled boxes, so the sub-options change along with the options they refine, whatever the
  // order.
  for (QCheckBox* box : pnlSettings->findChildren<QCheckBox*>()) box->setChecked(all);
  UpdateDependentControls();
}

}  // namespace qm
