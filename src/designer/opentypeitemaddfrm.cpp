/*
 * Runs a step-by-step dialog that adds a script, language, feature or lookup to an OpenType
 * feature set. The constructor builds four pages; Initialize then fills their lists and picks the
 * start page from the context fields, such as fScript or fFeature, which must be set before it
 * runs. Next sends control to the handler of the current page, which reads the choice, rejects
 * duplicates, changes the feature set and accepts the dialog. Only the script page can lead on to
 * a second page, the language page. The chosen or created objects are left in the same context
 * fields.
 */
#include "designer/opentypeitemaddfrm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "designer/designer.texts.h"
#include "fontdata/fontdata.scripttags.h"
#include "fontdata/otspec.features.h"
#include "foundation/utils.format.h"
#include "layout/featureset.h"
#include "layout/featureset.helpers.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.lookuptypes.h"

namespace qm {

namespace {

// The values double as page indexes in pcPages, so their order must match the order in which the
// constructor adds the pages. Back also relies on it, since it shows the current index minus one.
enum { kPageScript, kPageLanguage, kPageFeature, kPageLookup };

// Clicking into an edit checks its radio button and runs the follow-up.
class TItemAddClickFilter : public QObject {
 public:
  // aParent owns the filter, so it is deleted with the form and needs no cleanup of its own.
  TItemAddClickFilter(QObject* aParent, std::function<void()> aCall) : QObject(aParent), fCall(std::move(aCall)) {}
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    // FocusIn covers reaching the edit with the Tab key. One click can deliver both events, so
    // fCall may run twice and must be harmless to repeat.
    if (aEvent->type() == QEvent::MouseButtonPress || aEvent->type() == QEvent::FocusIn) fCall();
    // The event is passed on rather than consumed, so the edit still places its cursor and takes
    // focus.
    return QObject::eventFilter(aWatched, aEvent);
  }

 private:
  std::function<void()> fCall;
};

QRadioButton* NewItemAddRadio(QWidget* aParent, const char* aName, const QString& aText) {
  auto* button = new QRadioButton(aText, aParent);
  button->setObjectName(QString::fromLatin1(aName));
  return button;
}

// The lookup type offered first for a new lookup of a feature.
int PreselectedLookupKind(const QString& aTag) {
  // Matches a two-letter prefix followed by exactly two digits within a range. "ss07" gives 7 and
  // fits 1 to 20; "ss21" fails, matches none of the lists below and ends up as SingleAdjustment.
  const auto numbered = [&](const char* aPrefix, int aFirst, int aLast) {
    if (aTag.size() != 4 || !aTag.startsWith(QLatin1String(aPrefix))) return false;
    bool ok = false;
    const int n = aTag.mid(2).toInt(&ok);
    // The digit tests are needed because toInt also accepts signs and spaces: "ss+1" would
    // otherwise read as 1.
    return ok && aTag[2].isDigit() && aTag[3].isDigit() && n >= aFirst && n <= aLast;
  };
  static const QStringList kAlternate{"trad", "rand", "ornm"};
  static const QStringList kSingle{"fina", "flac", "unic", "c2pc", "c2sc", "sinf", "swsh", "medi", "ital", "locl",
                                   "isol", "titl", "tnam", "dnom", "lnum", "onum", "pnum", "tnum", "rvrn", "zero",
                                   "pcap", "smcp", "numr", "subs", "dtls", "sups", "init", "nalt", "salt", "expt",
                                   "hist", "ruby"};
  static const QStringList kLigature{"liga", "frac", "afrc", "dlig", "hlig", "rlig", "ccmp"};
  static const QStringList kChained{"cswh", "ordn", "calt", "rclt"};
  if (numbered("ss", 1, 20) || kAlternate.contains(aTag)) return lookuptype::Alternate;
  if (numbered("cv", 1, 99) || kSingle.contains(aTag)) return lookuptype::SingleSubstitution;
  if (kLigature.contains(aTag)) return lookuptype::Ligature;
  if (kChained.contains(aTag)) return lookuptype::ChainingContext;
  if (aTag == QLatin1String("mkmk")) return lookuptype::MarkToMark;
  if (aTag == QLatin1String("mark")) return lookuptype::MarkToBase;
  if (aTag == QLatin1String("kern") || aTag == QLatin1String("vkrn")) return lookuptype::PairAdjustment;
  if (aTag == QLatin1String("curs")) return lookuptype::CursiveAttachment;
  // Fallback for every other tag, custom ones included. Each kind returned here must have a button
  // in the constructor's kTypes table, because FillExistingLookups uses the button without a null
  // check.
  return lookuptype::SingleAdjustment;
}

}  // namespace

// Builds all widgets and connections but fills no lists; that waits for Initialize, which has the
// feature set. The first three pages rely on Qt's automatic exclusivity: radio buttons with the
// same parent uncheck each other, so checking one from code is enough.
TOpenTypeItemAddFrm::TOpenTypeItemAddFrm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TOpenTypeItemAddFrm"));
  SetupFormFontAndColor(this);
  pcPages = new QStackedWidget(this);
  pcPages->setObjectName(QStringLiteral("pcPages"));
  lblProgress = new QLabel(this);
  lblProgress->setObjectName(QStringLiteral("lblProgress"));

  // Script
  auto* scriptPage = new QGroupBox(QStringLiteral(" Script "));
  rbDefaultScript = NewItemAddRadio(scriptPage, "rbDefaultScript",
                                    QStringLiteral("Default script (comes with default language)"));
  rbKnownScript = NewItemAddRadio(scriptPage, "rbKnownScript", QStringLiteral("Known script"));
  rbCustomScript = NewItemAddRadio(scriptPage, "rbCustomScript", QStringLiteral("Custom"));
  cmbKnownScript = new QComboBox(scriptPage);
  cmbKnownScript->setObjectName(QStringLiteral("cmbKnownScript"));
  cmbKnownScript->setMaxVisibleItems(20);
  edCustomScript = new QLineEdit(scriptPage);
  edCustomScript->setObjectName(QStringLiteral("edCustomScript"));
  // OpenType tags are four characters long.
  edCustomScript->setMaxLength(4);
  lbHintStep1 = new QLabel(scriptPage);
  lbHintStep1->setObjectName(QStringLiteral("lbHintStep1"));
  rbDefaultScript->setChecked(true);
  auto* scriptGrid = new QGridLayout(scriptPage);
  scriptGrid->addWidget(rbDefaultScript, 0, 0, 1, 2);
  scriptGrid->addWidget(rbKnownScript, 1, 0);
  scriptGrid->addWidget(cmbKnownScript, 1, 1);
  scriptGrid->addWidget(rbCustomScript, 2, 0);
  scriptGrid->addWidget(edCustomScript, 2, 1);
  scriptGrid->addWidget(lbHintStep1, 3, 0, 1, 2);
  // The hint and the Next caption depend on the script choice, so each click on one of the three
  // buttons recomputes them.
  for (QRadioButton* button : {rbDefaultScript, rbKnownScript, rbCustomScript})
    connect(button, &QRadioButton::clicked, this, [this] { RefreshScriptHint(); });
  // The activated signal comes only from a user's choice, so filling the list or setting its index
  // in Initialize does not switch the radio button.
  connect(cmbKnownScript, &QComboBox::activated, this, [this] {
    rbKnownScript->setChecked(true);
    RefreshScriptHint();
  });
  connect(edCustomScript, &QLineEdit::textEdited, this, [this] { RefreshScriptHint(); });
  // setChecked does not emit clicked, so the hint has to be refreshed by hand here.
  edCustomScript->installEventFilter(new TItemAddClickFilter(this, [this] {
    rbCustomScript->setChecked(true);
    RefreshScriptHint();
  }));

  // Language
  auto* languagePage = new QGroupBox(QStringLiteral(" Language "));
  rbDefaultLanguage = NewItemAddRadio(languagePage, "rbDefaultLanguage", QStringLiteral("Default language"));
  rbKnownLanguage = NewItemAddRadio(languagePage, "rbKnownLanguage", QStringLiteral("Known language"));
  rbCustomLanguage = NewItemAddRadio(languagePage, "rbCustomLanguage", QStringLiteral("Custom"));
  cmbKnownLanguage = new QComboBox(languagePage);
  cmbKnownLanguage->setObjectName(QStringLiteral("cmbKnownLanguage"));
  edCustomLanguage = new QLineEdit(languagePage);
  edCustomLanguage->setObjectName(QStringLiteral("edCustomLanguage"));
  edCustomLanguage->setMaxLength(4);
  rbDefaultLanguage->setChecked(true);
  auto* languageGrid = new QGridLayout(languagePage);
  languageGrid->addWidget(rbDefaultLanguage, 0, 0, 1, 2);
  languageGrid->addWidget(rbKnownLanguage, 1, 0);
  languageGrid->addWidget(cmbKnownLanguage, 1, 1);
  languageGrid->addWidget(rbCustomLanguage, 2, 0);
  languageGrid->addWidget(edCustomLanguage, 2, 1);
  connect(cmbKnownLanguage, &QComboBox::activated, this, [this] { rbKnownLanguage->setChecked(true); });
  edCustomLanguage->installEventFilter(new TItemAddClickFilter(this, [this] { rbCustomLanguage->setChecked(true); }));

  // Feature
  auto* featurePage = new QGroupBox(QStringLiteral(" Feature "));
  rbExistingFeature = NewItemAddRadio(featurePage, "rbExistingFeature", QStringLiteral("Existing feature"));
  cmbExistingFeature = new QComboBox(featurePage);
  cmbExistingFeature->setObjectName(QStringLiteral("cmbExistingFeature"));
  rbKern = NewItemAddRadio(featurePage, "rbKern", QStringLiteral("Kerning (kern)"));
  rbMark = NewItemAddRadio(featurePage, "rbMark", QStringLiteral("Mark positioning (mark)"));
  rbMkmk = NewItemAddRadio(featurePage, "rbMkmk", QStringLiteral("Mark to mark positioning (mkmk)"));
  rbSubs = NewItemAddRadio(featurePage, "rbSubs", QStringLiteral("Subscript (subs)"));
  rbSmcp = NewItemAddRadio(featurePage, "rbSmcp", QStringLiteral("Small capitals (smcp)"));
  rbLiga = NewItemAddRadio(featurePage, "rbLiga", QStringLiteral("Standard ligatures (liga)"));
  rbKnownFeature = NewItemAddRadio(featurePage, "rbKnownFeature", QStringLiteral("Known feature"));
  cmbKnownFeature = new QComboBox(featurePage);
  cmbKnownFeature->setObjectName(QStringLiteral("cmbKnownFeature"));
  rbCustomFeature = NewItemAddRadio(featurePage, "rbCustomFeature", QStringLiteral("Custom"));
  edCustomFeature = new QLineEdit(featurePage);
  edCustomFeature->setObjectName(QStringLiteral("edCustomFeature"));
  edCustomFeature->setMaxLength(4);
  rbExistingFeature->setChecked(true);
  auto* featureGrid = new QGridLayout(featurePage);
  featureGrid->addWidget(rbExistingFeature, 0, 0);
  featureGrid->addWidget(cmbExistingFeature, 0, 1);
  int row = 1;
  for (QRadioButton* button : {rbKern, rbMark, rbMkmk, rbSubs, rbSmcp, rbLiga}) featureGrid->addWidget(button, row++, 0, 1, 2);
  featureGrid->addWidget(rbKnownFeature, row, 0);
  featureGrid->addWidget(cmbKnownFeature, row++, 1);
  featureGrid->addWidget(rbCustomFeature, row, 0);
  featureGrid->addWidget(edCustomFeature, row, 1);
  connect(cmbExistingFeature, &QComboBox::activated, this, [this] { rbExistingFeature->setChecked(true); });
  connect(cmbKnownFeature, &QComboBox::activated, this, [this] { rbKnownFeature->setChecked(true); });
  edCustomFeature->installEventFilter(new TItemAddClickFilter(this, [this] { rbCustomFeature->setChecked(true); }));

  // Lookup: the buttons sit in three boxes, so the page keeps them exclusive itself.
  auto* lookupPage = new QGroupBox(QStringLiteral(" Lookup "));
  rbExistingLookup = NewItemAddRadio(lookupPage, "rbExistingLookup", QStringLiteral("Existing lookup"));
  cmbExistingLookup = new QComboBox(lookupPage);
  cmbExistingLookup->setObjectName(QStringLiteral("cmbExistingLookup"));
  auto* gpos = new QGroupBox(QStringLiteral(" Glyph Positioning (GPOS) "), lookupPage);
  auto* gsub = new QGroupBox(QStringLiteral(" Glyph Substitution (GSUB) "), lookupPage);
  auto* gposLayout = new QVBoxLayout(gpos);
  auto* gsubLayout = new QVBoxLayout(gsub);
  // One row per lookup type. GPOS decides which of the two boxes the button goes into; Kind is the
  // value that TypeButton searches for.
  const struct {
    const char* Name;
    const char* Text;
    int Kind;
    bool GPOS;
  } kTypes[] = {
      {"rbSingleAdjustment", "Single adjustment", lookuptype::SingleAdjustment, true},
      {"rbPairAdjustment", "Pair adjustment", lookuptype::PairAdjustment, true},
      {"rbCursiveAttachment", "Cursive attachment", lookuptype::CursiveAttachment, true},
      {"rbMarkToBase", "Mark to base attachment", lookuptype::MarkToBase, true},
      {"rbMarkToLigature", "Mark to ligature attachment", lookuptype::MarkToLigature, true},
      {"rbMarkToMark", "Mark to mark attachment", lookuptype::MarkToMark, true},
      {"rbChainedContextPositioning", "Chained context positioning", lookuptype::ChainedContextPositioning, true},
      {"rbSingleSubstitution", "Single substitution", lookuptype::SingleSubstitution, false},
      {"rbMultipleSubstitution", "Multiple substitution (decompose)", lookuptype::MultipleSubstitution, false},
      {"rbAlternateSubstitution", "Alternate substitution", lookuptype::Alternate, false},
      {"rbLigatureSubstitution", "Ligature substitution", lookuptype::Ligature, false},
      {"rbChainedContextSubstitution", "Chained context substitution", lookuptype::ChainingContext, false},
      {"rbReverseChaining", "Reverse chaining context substitution", lookuptype::ReverseChainingContext, false},
  };
  for (const auto& type : kTypes) {
    QRadioButton* button = NewItemAddRadio(type.GPOS ? gpos : gsub, type.Name, QString::fromLatin1(type.Text));
    (type.GPOS ? gposLayout : gsubLayout)->addWidget(button);
    // fTypeButtons and fTypeKinds are parallel lists: the same index must refer to the same type
    // in both, so append to them together.
    fTypeButtons << button;
    fTypeKinds << type.Kind;
  }
  rbExistingLookup->setChecked(true);
  for (QRadioButton* button : QList<QRadioButton*>{rbExistingLookup} + fTypeButtons) {
    // Automatic exclusivity works per parent, and these buttons have three parents. With it off,
    // clicking a checked button would uncheck it; the clicked handler calls CheckLookupButton,
    // which checks it again and clears the others.
    button->setAutoExclusive(false);
    connect(button, &QRadioButton::clicked, this, [this, button] { CheckLookupButton(button); });
  }
  connect(cmbExistingLookup, &QComboBox::activated, this, [this] { CheckLookupButton(rbExistingLookup); });
  auto* lookupGrid = new QGridLayout(lookupPage);
  lookupGrid->addWidget(rbExistingLookup, 0, 0);
  lookupGrid->addWidget(cmbExistingLookup, 0, 1);
  lookupGrid->addWidget(gpos, 1, 0);
  lookupGrid->addWidget(gsub, 1, 1);

  // Keep this order in step with the page enum, as pages are shown and identified by index.
  pcPages->addWidget(scriptPage);
  pcPages->addWidget(languagePage);
  pcPages->addWidget(featurePage);
  pcPages->addWidget(lookupPage);

  auto* buttons = new QDialogButtonBox(this);
  // ActionRole buttons do not close the dialog. Next therefore stays open on failed input, and the
  // page handlers call accept themselves.
  btnBack = buttons->addButton(QStringLiteral("< &Back"), QDialogButtonBox::ActionRole);
  btnBack->setObjectName(QStringLiteral("btnBack"));
  btnNext = buttons->addButton(QStringLiteral("&Next"), QDialogButtonBox::ActionRole);
  btnNext->setObjectName(QStringLiteral("btnNext"));
  btnNext->setDefault(true);
  btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblProgress);
  layout->addWidget(pcPages);
  layout->addWidget(buttons);
  AfterConstruction();
}

// Returns the stack index, which equals one of the kPage values.
int TOpenTypeItemAddFrm::CurrentPage() const { return pcPages->currentIndex(); }

// Call this once per form, after the context fields are set: the known scripts, languages and
// features are appended without clearing the lists first. aFeatureSet is kept as a plain pointer
// and must stay alive while the dialog is used.
void TOpenTypeItemAddFrm::Initialize(TOpenTypeFeatureSet* aFeatureSet) {
  fFeatureSet = aFeatureSet;
  // Taken now because NextLookup later overwrites fLookup. Without a lookup the index is -2, which
  // fails the >= 0 test there, so a new lookup is not moved.
  fLookupIndex = fLookup ? fFeatureSet->Lookups().IndexOf(fLookup) : -2;

  QStringList scripts;
  for (int i = 0; i < OpenTypeScriptCount; ++i) {
    const TOpenTypeScriptDesc& desc = OpenTypeScript(i);
    cmbKnownScript->addItem(Format(QStringLiteral("%s (%s)"), {desc.Description, ScriptTagText(desc.Script)}),
                            QVariant::fromValue(desc.Script.Signature));
  }
  // Sort before choosing an index, since sorting moves the rows. The first item added becomes
  // current and stays so through the sort, which is why index 0 is then set explicitly.
  cmbKnownScript->model()->sort(0);
  // While the set has no latn script, that is preselected as the likely next one to add. If the
  // list lacked it, findData would give -1 and ReadScriptTag would report no valid choice.
  if (!fFeatureSet->Scripts().FindByTag(ScriptTag("latn"))) {
    rbKnownScript->setChecked(true);
    cmbKnownScript->setCurrentIndex(cmbKnownScript->findData(QVariant::fromValue(ScriptTag("latn").Signature)));
  } else {
    cmbKnownScript->setCurrentIndex(0);
  }
  for (int i = 0; i < OpenTypeLanguageCount; ++i) {
    const TOpenTypeLanguageDesc& desc = OpenTypeLanguage(i);
    cmbKnownLanguage->addItem(
        Format(QStringLiteral("%s (%s)"), {desc.Description, LanguageTagToString(desc.Language)}),
        QVariant::fromValue(desc.Language.Signature));
  }
  cmbKnownLanguage->model()->sort(0);
  cmbKnownLanguage->setCurrentIndex(0);
  std::vector<std::pair<QString, uint32_t>> features;
  for (int i = 0; i < OpenTypeFeatureCount; ++i) {
    const TOpenTypeFeatureDesc& desc = OpenTypeFeature(i);
    if (desc.Deprecated) continue;
    features.emplace_back(Format(QStringLiteral("%s (%s)"), {desc.Description, FeatureTagToString(desc.Feature)}),
                          desc.Feature.Signature);
  }
  // Features are gathered in a vector first so that natural order can be used instead of the
  // model's plain text sort. Equal texts keep their table order.
  std::stable_sort(features.begin(), features.end(),
                   [](const auto& a, const auto& b) { return NaturalCompareStr(a.first, b.first) < 0; });
  for (const auto& [text, tag] : features) cmbKnownFeature->addItem(text, QVariant::fromValue(tag));
  cmbKnownFeature->setCurrentIndex(0);

  // Tested from the innermost level outwards, because a given feature may come with its language
  // and script, and a language with its script. The first match sets the start page.
  if (fFeature || fCanAddUnlinkedLookup) {
    SetCaption(QStringLiteral("Add Lookup"));
    fStartTab = kPageLookup;
  } else if (fLanguage || fAddingUnlinkedFeature) {
    SetCaption(QStringLiteral("Add Feature"));
    fStartTab = kPageFeature;
  } else if (fScript) {
    SetCaption(QStringLiteral("Add Language"));
    fStartTab = kPageLanguage;
  } else {
    SetCaption(QStringLiteral("Add Script"));
    fStartTab = kPageScript;
  }
  setWindowTitle(Caption());
  btnBack->hide();
  // The captions must follow any radio button checked from code above, as that emits no clicked
  // signal.
  RefreshScriptHint();
  switch (fStartTab) {
    case kPageScript:
      // The default script can exist only once, so the choice is disabled and the check moved to a
      // known script. The hint is refreshed again because the checked button may have changed.
      if (fFeatureSet->Scripts().FindByTag(ScriptTag("DFLT"))) {
        rbDefaultScript->setEnabled(false);
        rbKnownScript->setChecked(true);
        RefreshScriptHint();
      }
      break;
    case kPageLanguage:
      // fScript is set whenever the dialog starts on this page. A script that already has a
      // default language can take only a named one.
      if (fScript->DefaultLanguage()) {
        rbDefaultLanguage->setEnabled(false);
        rbKnownLanguage->setChecked(true);
      }
      break;
    case kPageFeature:
      FillExistingFeatures();
      break;
    default:
      FillExistingLookups();
      break;
  }
  ShowPage(fStartTab);
}

// The default script brings its language along and ends the dialog on this page, so Next reads
// Finish for it. Other scripts still need a language.
void TOpenTypeItemAddFrm::RefreshScriptHint() {
  if (rbDefaultScript->isChecked()) {
    lbHintStep1->setText(QStringLiteral("Click Finish to add the default script along with default language."));
    btnNext->setText(QStringLiteral("&Finish"));
  } else {
    lbHintStep1->setText(QStringLiteral("Click Next to continue, or click Cancel to exit."));
    btnNext->setText(QStringLiteral("&Next"));
  }
}

// Offers the features whose tags the current language does not have yet, or all features when
// there is no language.
void TOpenTypeItemAddFrm::FillExistingFeatures() {
  cmbExistingFeature->clear();
  if (fAddingUnlinkedFeature) {
    cmbExistingFeature->setEnabled(false);
    rbExistingFeature->setEnabled(false);
    // Checking rbKern also unchecks rbExistingFeature. Disabling alone would not do, because
    // ReadFeatureTag looks at the checked state only and tests rbExistingFeature first.
    rbKern->setChecked(true);
    return;
  }
  // Items carry raw feature pointers as void*, which ReadFeatureTag and NextFeature cast back. The
  // list does not own them.
  for (TOpenTypeFeature* feature : fFeatureSet->Features().List())
    if (!fLanguage || !fLanguage->ContainsFeature(feature->Tag()))
      cmbExistingFeature->addItem(feature->DisplayName(), QVariant::fromValue(static_cast<void*>(feature)));
  const bool any = cmbExistingFeature->count() > 0;
  cmbExistingFeature->setEnabled(any);
  rbExistingFeature->setEnabled(any);
  if (any)
    cmbExistingFeature->setCurrentIndex(0);
  else
    rbKern->setChecked(true);
}

// Offers the lookups not yet linked to the current feature and preselects a type for a new one.
void TOpenTypeItemAddFrm::FillExistingLookups() {
  cmbExistingLookup->clear();
  // With no feature to link to, picking an existing lookup would change nothing, so only new types
  // are offered.
  if (fCanAddUnlinkedLookup) {
    cmbExistingLookup->setEnabled(false);
    rbExistingLookup->setEnabled(false);
    CheckLookupButton(TypeButton(lookuptype::SingleAdjustment));
    return;
  }
  for (TAbstractFeatureSetLookup* lookup : fFeatureSet->Lookups().List())
    if (!fFeature || !fFeature->Lookups().Contains(lookup))
      cmbExistingLookup->addItem(lookup->Name(), QVariant::fromValue(static_cast<void*>(lookup)));
  cmbExistingLookup->model()->sort(0);
  const bool any = cmbExistingLookup->count() > 0;
  cmbExistingLookup->setEnabled(any);
  rbExistingLookup->setEnabled(any);
  if (any) cmbExistingLookup->setCurrentIndex(0);
  // These buttons are not automatically exclusive, so the check has to be removed explicitly.
  if (!any) rbExistingLookup->setChecked(false);
  // Checked beside "Existing lookup": while existing lookups are offered, one wins unless a type is clicked.
  if (fFeature) TypeButton(PreselectedLookupKind(FeatureTagToString(fFeature->Tag())))->setChecked(true);
}

// Checks aButton and unchecks all the others on the lookup page. A null argument leaves none
// checked.
void TOpenTypeItemAddFrm::CheckLookupButton(QRadioButton* aButton) {
  for (QRadioButton* button : QList<QRadioButton*>{rbExistingLookup} + fTypeButtons) button->setChecked(button == aButton);
}

// Returns null for a kind that has no button, so callers that use the result directly must pass a
// kind from the constructor's table.
QRadioButton* TOpenTypeItemAddFrm::TypeButton(int aKind) const {
  const int index = int(fTypeKinds.indexOf(aKind));
  return index >= 0 ? fTypeButtons[index] : nullptr;
}

void TOpenTypeItemAddFrm::ShowPage(int aPage) {
  const bool started = aPage == fStartTab;
  // Back is hidden on the start page, since earlier levels are fixed by the context. Starting at
  // the script page, the language page shows Back; starting at the language page, it does not.
  btnBack->setVisible(aPage != kPageScript && !started);
  QString progress;
  switch (aPage) {
    case kPageLanguage:
      // When the script is being added in this run, fScript is still null and the tag stored by
      // NextScript is shown. Tags shorter than four letters are padded with spaces, hence the
      // Trim.
      progress = fScript ? fScript->DisplayName() : Trim(TOpenTypeScriptTag{fEnumS}.ToString());
      break;
    case kPageFeature:
      if (fScript && fLanguage) progress = fScript->DisplayName() + QStringLiteral(" -> ") + fLanguage->DisplayName();
      break;
    case kPageLookup:
      btnNext->setText(QStringLiteral("&Finish"));
      if (fScript && fLanguage && fFeature)
        progress = fScript->DisplayName() + QStringLiteral(" -> ") + fLanguage->DisplayName() +
                   QStringLiteral(" -> ") + fFeature->DisplayName();
      else if (fFeature)
        progress = fFeature->DisplayName();
      break;
    default:
      break;
  }
  lblProgress->setText(progress);
  pcPages->setCurrentIndex(aPage);
}

void TOpenTypeItemAddFrm::btnBackClick() {
  // Any script that led to the language page was not the default one, so Next is the right caption
  // when returning to the script page.
  btnNext->setText(QStringLiteral("&Next"));
  const int page = CurrentPage();
  if (page > kPageScript) ShowPage(page - 1);
  if (CurrentPage() == kPageFeature) FillExistingFeatures();
}

// Returns false when there is no usable choice: a list without a current item, or custom text that
// TryStringToTagSignature rejects. ReadLanguageTag and ReadFeatureTag follow the same pattern.
bool TOpenTypeItemAddFrm::ReadScriptTag(uint32_t& aTag) const {
  if (rbDefaultScript->isChecked()) {
    aTag = ScriptTag("DFLT").Signature;
    return true;
  }
  if (rbKnownScript->isChecked()) {
    if (cmbKnownScript->currentIndex() < 0) return false;
    aTag = cmbKnownScript->currentData().value<uint32_t>();
    return true;
  }
  return rbCustomScript->isChecked() && TryStringToTagSignature(edCustomScript->text(), aTag);
}

bool TOpenTypeItemAddFrm::ReadLanguageTag(uint32_t& aTag) const {
  if (rbDefaultLanguage->isChecked()) {
    aTag = DefaultLanguageTag.Signature;
    return true;
  }
  if (rbKnownLanguage->isChecked()) {
    if (cmbKnownLanguage->currentIndex() < 0) return false;
    aTag = cmbKnownLanguage->currentData().value<uint32_t>();
    return true;
  }
  return rbCustomLanguage->isChecked() && TryStringToTagSignature(edCustomLanguage->text(), aTag);
}

bool TOpenTypeItemAddFrm::ReadFeatureTag(uint32_t& aTag) const {
  if (rbExistingFeature->isChecked()) {
    if (cmbExistingFeature->currentIndex() < 0) return false;
    // NextFeature uses the tag of an existing feature only to confirm that the choice is valid; it
    // then takes the feature pointer itself.
    aTag = static_cast<TOpenTypeFeature*>(cmbExistingFeature->currentData().value<void*>())->Tag().Signature;
    return true;
  }
  const std::pair<QRadioButton*, const char*> fixed[] = {{rbKern, "kern"}, {rbMark, "mark"}, {rbMkmk, "mkmk"},
                                                         {rbLiga, "liga"}, {rbSmcp, "smcp"}, {rbSubs, "subs"}};
  for (const auto& [button, tag] : fixed)
    if (button->isChecked()) {
      aTag = FeatureTag(tag).Signature;
      return true;
    }
  if (rbKnownFeature->isChecked()) {
    if (cmbKnownFeature->currentIndex() < 0) return false;
    aTag = cmbKnownFeature->currentData().value<uint32_t>();
    return true;
  }
  return rbCustomFeature->isChecked() && TryStringToTagSignature(edCustomFeature->text(), aTag);
}

void TOpenTypeItemAddFrm::btnNextClick() {
  switch (CurrentPage()) {
    case kPageScript:
      NextScript();
      break;
    case kPageLanguage:
      NextLanguage();
      break;
    case kPageFeature:
      NextFeature();
      break;
    default:
      NextLookup();
      break;
  }
}

// Adds something to the feature set only for the default script. Any other script is merely
// remembered until NextLanguage, so Back or Cancel on the language page leaves the set untouched.
void TOpenTypeItemAddFrm::NextScript() {
  uint32_t tag = 0;
  if (!ReadScriptTag(tag)) return DesignerError(DesignerText("OpenTypeItem.InvalidScript"));
  // Must be stored before ShowPage, which displays it. It is set even if the duplicate test below
  // fails; the next press overwrites it.
  fEnumS = tag;
  if (fFeatureSet->Scripts().FindByTag(TOpenTypeScriptTag{tag}))
    return DesignerError(DesignerText("OpenTypeItem.DuplicateScript"));
  // This also catches DFLT typed as a custom tag.
  if (TOpenTypeScriptTag{tag} == ScriptTag("DFLT")) {
    fScript = fFeatureSet->AddScript(TOpenTypeScriptTag{tag});
    fLanguage = fScript->AddLanguage(DefaultLanguageTag);
    accept();
    return;
  }
  ShowPage(kPageLanguage);
}

void TOpenTypeItemAddFrm::NextLanguage() {
  uint32_t value = 0;
  if (!ReadLanguageTag(value)) return DesignerError(DesignerText("OpenTypeItem.InvalidLanguage"));
  const TOpenTypeLanguageTag tag{value};
  // Adding to an existing script needs the duplicate tests. For a new script they are unnecessary,
  // since it has no languages yet.
  if (fScript) {
    if (tag.IsDefault() && fScript->DefaultLanguage())
      return DesignerError(DesignerText("OpenTypeItem.DuplicateDefaultLanguage"));
    if (!tag.IsDefault() && fScript->Languages().FindByEnum(tag))
      return DesignerError(DesignerText("OpenTypeItem.DuplicateLanguage"));
    // The default script may hold only the default language.
    if (fScript->Tag() == ScriptTag("DFLT") && !tag.IsDefault())
      return DesignerError(DesignerText("OpenTypeItem.DefaultScriptRule"));
    fLanguage = fScript->AddLanguage(tag);
  } else {
    // NextScript has already ruled out a duplicate and handled DFLT, so the script can be created
    // here together with its first language.
    fScript = fFeatureSet->AddScript(TOpenTypeScriptTag{fEnumS});
    fLanguage = fScript->AddLanguage(tag);
  }
  fScript->Languages().SortByName();
  accept();
}

void TOpenTypeItemAddFrm::NextFeature() {
  uint32_t value = 0;
  if (!ReadFeatureTag(value)) return DesignerError(DesignerText("OpenTypeItem.InvalidFeature"));
  const TOpenTypeFeatureTagRec tag{value};
  // No duplicate test is needed, because FillExistingFeatures left out features whose tags the
  // language already has.
  if (rbExistingFeature->isChecked()) {
    fFeature = static_cast<TOpenTypeFeature*>(cmbExistingFeature->currentData().value<void*>());
  } else {
    // Only the language is searched for the tag. The feature set may already hold a feature with
    // it, which is why the new one is given a unique name below.
    if (!fAddingUnlinkedFeature && fLanguage && fLanguage->ContainsFeature(tag))
      return DesignerError(DesignerText("OpenTypeItem.DuplicateFeature"));
    fFeature = fFeatureSet->AddFeature(tag);
    fFeatureSet->Features().ForceUniqueName(fFeature);
    fFeatureSet->Features().SortByNaturalName();
  }
  // An unlinked feature stays in the feature set without belonging to a language.
  if (!fAddingUnlinkedFeature && fLanguage) fLanguage->Features().Add(fFeature);
  accept();
}

void TOpenTypeItemAddFrm::NextLookup() {
  // Tested before the types because the preselected type can be checked at the same time; an
  // offered existing lookup then wins.
  if (rbExistingLookup->isChecked() && rbExistingLookup->isEnabled() && cmbExistingLookup->currentIndex() >= 0) {
    fLookup = static_cast<TAbstractFeatureSetLookup*>(cmbExistingLookup->currentData().value<void*>());
  } else {
    // Every number here must have a type button, as the result of TypeButton is used without a
    // null check.
    static const int kOrder[] = {2, 1, 7, 3, 6, 4, 5, 11, 12, 13, 14, 15, 17};
    int kind = -1;
    for (int candidate : kOrder)
      if (TypeButton(candidate)->isChecked()) {
        kind = candidate;
        break;
      }
    // With no type checked, nothing is added and the dialog stays open.
    if (kind < 0) return;
    TFeatureSetLookupList& lookups = fFeatureSet->Lookups();
    fLookup = fFeatureSet->AddLookup(kind);
    lookups.InitForFirstUse(fLookup);
    // Moves the new lookup from the end of the list to just after the one that was current at the
    // start. With index 3 and 10 lookups, the new one sits at 10 and moves to 4.
    if (fLookupIndex >= 0 && fLookupIndex + 1 < lookups.Count()) lookups.Move(lookups.Count() - 1, fLookupIndex + 1);
  }
  if (!fCanAddUnlinkedLookup && fFeature) {
    fFeature->Lookups().Add(fLookup);
    // The flag is combined with the existing ones, so the lookup's other flags survive. This
    // applies to a chosen existing lookup as well as to a new one.
    if (fFeatureSet->FeatureInRTL(fFeature)) fLookup->SetFlags(fLookup->Flags() | lookupflag::RightToLeft);
  }
  accept();
}

}  // namespace qm
