// The generation dialog on settings of its own: the first-run ticks, each
// box's caption, group, setting and choice, the controls that follow their
// option, "All", OK against Cancel and Escape, Help, and its pictures.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <initializer_list>

#include "designer/featuresettingsfrm.h"
#include "foundation/applicationsettings.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

using S = TAppSettings;
using O = TFeatureGenerationOptions;

// Ties one check box to the setting it stores and the option it yields. The two pointers to member
// name a field rather than an object, so one loop can read the same field from any instance, as in
// settings.*row.Setting or options.*row.Option.
struct TBoxRow {
  const char* Name;
  const char* Caption;
  const char* Group;
  bool S::*Setting;
  bool O::*Option;
};

// The leading and trailing spaces belong to the titles. They are compared with QGroupBox::title()
// character by character, so trimming them here fails the group check.
const char* const kSpacing = " Spacing and Positioning ";
const char* const kForms = " Other Forms and Variants ";
const char* const kNumerals = " Numerals ";
const char* const kLocalized = " Localized Forms (locl) ";

// The tests loop over this table, so a box without a row here escapes those loops. The name of a
// box does not always match its fields: cbIncludeOrdinalsAdv goes with OrdinalsExt and
// cbIncludeCurs with Cursive. cbAll is left out because it has no setting or option here.
const TBoxRow kBoxes[] = {
    {"cbIncludeLoclCustom", "Custom Localized Forms (loclLANG)", kLocalized, &S::OpenTypeGeneratorIncludeLoclCustom,
     &O::LoclCustom},
    {"cbIncludeLoclCommon", "Common Localized Forms (CAT, NLD, TRK, ROM)", kLocalized,
     &S::OpenTypeGeneratorIncludeLoclCommon, &O::LoclCommon},
    {"cbIncludeLiga", "Standard Ligatures (liga)", kForms, &S::OpenTypeGeneratorIncludeLiga, &O::Liga},
    {"cbIncludeHlig", "Historical Ligatures and Historical Forms (hlig, hist)", kForms,
     &S::OpenTypeGeneratorIncludeHlig, &O::Hlig},
    {"cbIncludeDlig", "Discretionary Ligatures (dlig)", kForms, &S::OpenTypeGeneratorIncludeDlig, &O::Dlig},
    {"cbIncludeAnchorBased", "Anchor Based Positioning (ccmp, mark, mkmk)", kSpacing,
     &S::OpenTypeGeneratorIncludeAnchorBased, &O::AnchorBased},
    {"cbIncludeFractions", "Fractions (diagonal) (frac, dnom, numr)", kNumerals, &S::OpenTypeGeneratorIncludeFractions,
     &O::Fractions},
    {"cbIncludeFractionsAdv", "Extended (smart math format)", kNumerals, &S::OpenTypeGeneratorIncludeFractionsAdv,
     &O::FractionsAdv},
    {"cbIncludeAltFractions", "Alternative Fractions (e.g. stacked) (afrc)", kNumerals,
     &S::OpenTypeGeneratorIncludeAltFractions, &O::AltFractions},
    {"cbIncludeOrnaments", "Ornaments (ornm)", kForms, &S::OpenTypeGeneratorIncludeOrnaments, &O::Ornaments},
    {"cbIncludeCapitalSpacing", "Capital Spacing (cpsp)", kSpacing, &S::OpenTypeGeneratorIncludeCapitalSpacing,
     &O::CapitalSpacing},
    {"cbIncludeSmallCapitals", "Small Capitals (smcp, c2sc)", kForms, &S::OpenTypeGeneratorIncludeSmallCapitals,
     &O::SmallCapitals},
    {"cbIncludePetiteCapitals", "Petite Capitals (pcap, c2pc)", kForms, &S::OpenTypeGeneratorIncludePetiteCapitals,
     &O::PetiteCapitals},
    {"cbIncludeStylisticSets", "Stylistic Sets (ss01-ss20)", kForms, &S::OpenTypeGeneratorIncludeStylisticSets,
     &O::StylisticSets},
    {"cbIncludeSalt", "Stylistic Alternates (uses ss01) (salt)", kForms, &S::OpenTypeGeneratorIncludeSalt, &O::Salt},
    {"cbIncludeCharacterVariants", "Character Variants (cv01-cv99)", kForms,
     &S::OpenTypeGeneratorIncludeCharacterVariants, &O::CharacterVariants},
    {"cbIncludeOrdinals", "Ordinals (ordn)", kForms, &S::OpenTypeGeneratorIncludeOrdinals, &O::Ordinals},
    {"cbIncludeOrdinalsAdv", "Extended (use .ordn or .sups for all letters)", kForms,
     &S::OpenTypeGeneratorIncludeOrdinalsExt, &O::OrdinalsExt},
    {"cbIncludeSwsh", "Swash (swsh)", kForms, &S::OpenTypeGeneratorIncludeSwsh, &O::Swsh},
    {"cbIncludeSinf", "Scientific Inferiors (sinf)", kNumerals, &S::OpenTypeGeneratorIncludeSinf, &O::Sinf},
    {"cbIncludeZero", "Slashed Zero (zero)", kNumerals, &S::OpenTypeGeneratorIncludeZero, &O::Zero},
    {"cbIncludeNalt", "Alternate Annotation Forms (nalt)", kForms, &S::OpenTypeGeneratorIncludeNalt, &O::Nalt},
    {"cbIncludeCase", "Case-Sensitive Forms (case)", kForms, &S::OpenTypeGeneratorIncludeCase, &O::Case},
    {"cbIncludeSubs", "Subscript (subs)", kForms, &S::OpenTypeGeneratorIncludeSubs, &O::Subs},
    {"cbIncludeSups", "Superscript (sups)", kForms, &S::OpenTypeGeneratorIncludeSups, &O::Sups},
    {"cbIncludeTitl", "Titling (titl)", kForms, &S::OpenTypeGeneratorIncludeTitl, &O::Titl},
    {"cbIncludeLnum", "Lining Figures (lnum)", kNumerals, &S::OpenTypeGeneratorIncludeLnum, &O::Lnum},
    {"cbIncludeOnum", "Oldstyle Figures (onum)", kNumerals, &S::OpenTypeGeneratorIncludeOnum, &O::Onum},
    {"cbIncludePnum", "Proportional Figures (pnum)", kNumerals, &S::OpenTypeGeneratorIncludePnum, &O::Pnum},
    {"cbIncludeTnum", "Tabular Figures (tnum)", kNumerals, &S::OpenTypeGeneratorIncludeTnum, &O::Tnum},
    {"cbIncludeCurs", "Cursive Positioning (cursive script only) (curs)", kSpacing, &S::OpenTypeGeneratorIncludeCursive,
     &O::Cursive},
    {"cbIncludeInit", "Initial Forms (init)", kForms, &S::OpenTypeGeneratorIncludeInit, &O::Init},
    {"cbIncludeMedi", "Medial Forms (medi, med2)", kForms, &S::OpenTypeGeneratorIncludeMedi, &O::Medi},
    {"cbIncludeFina", "Terminal Forms (fina, fin2, fin3)", kForms, &S::OpenTypeGeneratorIncludeFina, &O::Fina},
    {"cbIncludeIsol", "Isolated Forms (isol)", kForms, &S::OpenTypeGeneratorIncludeIsol, &O::Isol},
    {"cbIncludeAalt", "Access All Alternates (aalt)", kForms, &S::OpenTypeGeneratorIncludeAalt, &O::Aalt},
};

// Searches by object name at every depth, so the group boxes in between do not matter. The result
// is null when no QCheckBox has that name, which is why the first two tests assert on it before
// use.
QCheckBox* Box(TFeatureSettingsForm& aForm, const char* aName) {
  return aForm.findChild<QCheckBox*>(QString::fromLatin1(aName));
}

// A click where a user clicks: on the box itself.
void Click(QCheckBox* aBox) { QTest::mouseClick(aBox, Qt::LeftButton, {}, QPoint(6, aBox->height() / 2)); }

class FeatureSettingsForm : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test, so no test sees what another stored. Tests that
  // need first-run values once per loop pass declare a local TAppSettings instead.
  TAppSettings Settings;  // a first run: no settings file
};

// Reads the form as Initialize leaves it, with no click and without showing it. What is checked
// here is therefore the loading of the settings alone.
TEST_F(FeatureSettingsForm, AFirstRunTicksEveryOptionButTheExtendedFractions) {
  TFeatureSettingsForm form(nullptr, &Settings);
  form.Initialize();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Generate and Update OpenType Features"));
  for (const TBoxRow& row : kBoxes) {
    QCheckBox* box = Box(form, row.Name);
    ASSERT_NE(box, nullptr) << row.Name;
    // Wrapping the name in a QByteArray compares characters. Two plain const char* values would
    // compare as addresses.
    EXPECT_EQ(box->isChecked(), QByteArray(row.Name) != "cbIncludeFractionsAdv") << row.Name;
  }
  EXPECT_FALSE(form.cbAll->isChecked());
  EXPECT_EQ(form.cbCapitalSpacing->currentIndex(), 0);
  EXPECT_EQ(form.cbCapitalSpacing->currentText(), QStringLiteral("Percentage of advance width"));
  EXPECT_EQ(form.cbCapitalSpacing->itemText(1), QStringLiteral("Percentage of unit per em"));
  EXPECT_EQ(form.seCapitalSpacing->value(), 5.0);
  EXPECT_EQ(form.seCapitalSpacing->suffix(), QStringLiteral("%"));
  EXPECT_EQ(form.seCapitalSpacing->minimum(), -32768);
  EXPECT_EQ(form.seCapitalSpacing->maximum(), 32767);
  EXPECT_TRUE(form.cbCapitalSpacing->isEnabled());
  EXPECT_TRUE(form.seCapitalSpacing->isEnabled());
  // Unticked but enabled: a sub-option is available while its parent option is ticked, whatever
  // its own tick says.
  EXPECT_TRUE(form.cbIncludeFractionsAdv->isEnabled());
  EXPECT_TRUE(form.cbIncludeOrdinalsAdv->isEnabled());
  // The defaults live in two types, TAppSettings and TFeatureGenerationOptions. This comparison
  // holds them together, so a default changed in only one of them fails here.
  EXPECT_TRUE(form.Options() == TFeatureGenerationOptions()) << "the run's own first-run choices";
  // The hidden boxes stay out of the panel, where "All" cannot reach them.
  for (QWidget* hidden :
       std::initializer_list<QWidget*>{form.cbIncludeNumr, form.cbIncludeDnom, form.cbIncludeFractionsOption}) {
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_FALSE(form.pnlSettings->isAncestorOf(hidden));
  }
}

// Each row gets its own settings and form, so one click is the only difference from a first run
// and its effect cannot hide behind that of an earlier row.
TEST_F(FeatureSettingsForm, EachBoxHasItsCaptionGroupSettingAndChoice) {
  for (const TBoxRow& row : kBoxes) {
    TAppSettings settings;
    TFeatureSettingsForm form(nullptr, &settings);
    form.Initialize();
    // Shown before the click, so that the box has its laid-out height when Click derives its point
    // from it.
    form.show();
    QCheckBox* box = Box(form, row.Name);
    ASSERT_NE(box, nullptr) << row.Name;
    EXPECT_EQ(box->text(), QString::fromLatin1(row.Caption)) << row.Name;
    // The cast looks at the direct parent only. A box placed inside a plain container within the
    // group would give null here and stop the test.
    auto* group = qobject_cast<QGroupBox*>(box->parentWidget());
    ASSERT_NE(group, nullptr) << row.Name;
    EXPECT_EQ(group->title(), QString::fromLatin1(row.Group)) << row.Name;
    // Turned over alone, the box turns over its own choice and setting only.
    const bool was = box->isChecked();
    Click(box);
    // Stops if the click did not land. Otherwise the comparisons below would fail for a reason
    // that has nothing to do with the mapping.
    ASSERT_NE(box->isChecked(), was) << row.Name;
    TFeatureGenerationOptions expected;
    // Starts from the defaults and turns over one field. For cbIncludeLiga that is true to false,
    // for cbIncludeFractionsAdv false to true. Unticking cbIncludeOrdinals must still leave
    // OrdinalsExt true, although its box is then disabled.
    expected.*row.Option = !was;
    EXPECT_TRUE(form.Options() == expected) << row.Name;
    // Called without a click on OK: Finalize copies the state of the boxes into the settings
    // whatever the dialog result is. Deciding whether to call it is up to the caller.
    form.Finalize();
    for (const TBoxRow& other : kBoxes) {
      const bool first = QByteArray(other.Name) != "cbIncludeFractionsAdv";
      // Comparing the pointers to member finds the clicked row among all rows. With cbIncludeLiga
      // clicked, its setting must be false, cbIncludeZero still true and cbIncludeFractionsAdv
      // still false, so a box wired to a second setting shows up as well.
      EXPECT_EQ(settings.*other.Setting, other.Setting == row.Setting ? !first : first)
          << row.Name << " clicked, " << other.Name << " stored";
    }
  }
}

TEST_F(FeatureSettingsForm, UntickedCapitalSpacingDisablesItsControlsAndOKKeepsItsKindAndValue) {
  TFeatureSettingsForm form(nullptr, &Settings);
  form.Initialize();
  form.show();
  // Both values differ from the first-run 0 and 5.0, so finding them in the settings later proves
  // that they were stored and not just left alone.
  form.cbCapitalSpacing->setCurrentIndex(1);
  form.seCapitalSpacing->setValue(7.5);
  Click(form.cbIncludeCapitalSpacing);
  EXPECT_FALSE(form.cbCapitalSpacing->isEnabled());
  EXPECT_FALSE(form.seCapitalSpacing->isEnabled());
  Click(form.cbIncludeFractions);
  EXPECT_FALSE(form.cbIncludeFractionsAdv->isEnabled());
  Click(form.cbIncludeOrdinals);
  EXPECT_FALSE(form.cbIncludeOrdinalsAdv->isEnabled());
  EXPECT_TRUE(form.cbIncludeOrdinalsAdv->isChecked()) << "a disabled sub-option keeps its tick";

  // OK only closes the form with Accepted. The settings change in the Finalize call that follows.
  QTest::mouseClick(form.btnOK, Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  form.Finalize();
  EXPECT_FALSE(Settings.OpenTypeGeneratorIncludeCapitalSpacing);
  // The kind is stored as the index in the combo box, so 1 means its second entry, "Percentage of
  // unit per em". Reordering the entries would change the meaning of stored settings.
  EXPECT_EQ(Settings.OpenTypeGeneratorCPSPKind, 1);
  EXPECT_EQ(Settings.OpenTypeGeneratorCPSPPerc, 7.5);
  EXPECT_FALSE(Settings.OpenTypeGeneratorIncludeFractions);
  EXPECT_FALSE(Settings.OpenTypeGeneratorIncludeOrdinals);

  // The next run starts where this one stopped.
  TFeatureSettingsForm next(nullptr, &Settings);
  // Nothing is clicked on this second form, so the disabled controls checked below must come from
  // Initialize itself and not from a click handler alone.
  next.Initialize();
  EXPECT_FALSE(next.cbIncludeCapitalSpacing->isChecked());
  EXPECT_FALSE(next.cbCapitalSpacing->isEnabled());
  EXPECT_EQ(next.cbCapitalSpacing->currentIndex(), 1);
  EXPECT_EQ(next.seCapitalSpacing->value(), 7.5);
  EXPECT_FALSE(next.cbIncludeOrdinalsAdv->isEnabled());
  // The options carry the percentage even though capital spacing is off, so whoever reads them has
  // to look at CapitalSpacing first.
  EXPECT_EQ(next.Options().CPSPPerc, 7.5);
}

TEST_F(FeatureSettingsForm, AllTicksThenUnticksEveryBoxOfThePanelSubOptionsIncluded) {
  TFeatureSettingsForm form(nullptr, &Settings);
  form.Initialize();
  form.show();
  // Makes the starting state mixed and disables the capital spacing controls, so the check that
  // they are enabled after "All" cannot pass by default.
  Click(form.cbIncludeCapitalSpacing);
  Click(form.cbAll);
  ASSERT_TRUE(form.cbAll->isChecked());
  for (const TBoxRow& row : kBoxes) EXPECT_TRUE(Box(form, row.Name)->isChecked()) << row.Name;
  EXPECT_TRUE(form.cbCapitalSpacing->isEnabled()) << "the controls follow their option";
  // This option is off on a first run, so true shows that "All" reached a sub-option and not just
  // the main boxes.
  EXPECT_TRUE(form.Options().FractionsAdv);

  Click(form.cbAll);
  // The sub-options have to lose their ticks too, although unticking their parents disables them.
  // Skipping disabled boxes would leave cbIncludeOrdinalsAdv ticked, as it stays when only its
  // parent is clicked.
  for (const TBoxRow& row : kBoxes) EXPECT_FALSE(Box(form, row.Name)->isChecked()) << row.Name;
  EXPECT_FALSE(form.cbCapitalSpacing->isEnabled());
  EXPECT_FALSE(form.seCapitalSpacing->isEnabled());
  EXPECT_FALSE(form.cbIncludeFractionsAdv->isEnabled());
  EXPECT_FALSE(form.cbIncludeOrdinalsAdv->isEnabled());
  EXPECT_FALSE(form.cbIncludeNumr->isChecked()) << "hidden boxes are not the panel's";
  // What the run then makes: the three ligature generators with false.
  const TFeatureGenerationOptions options = form.Options();
  for (const TBoxRow& row : kBoxes) EXPECT_FALSE(options.*row.Option) << row.Name;
}

// The ligature calls of a run, the others counted.
struct TLigatureCalls {
  QStringList Ligatures;
  int Others = 0;
  // Appends the call as text, for example "AddHist(true)". The list keeps the order of the calls,
  // so a test compares names, arguments and order in one step.
  void Note(const char* aName, bool aInclude) {
    Ligatures << QStringLiteral("%1(%2)").arg(QLatin1String(aName),
                                              aInclude ? QLatin1String("true") : QLatin1String("false"));
  }
  // There is no base class: RunFeatureGenerators takes this type by the names and signatures of
  // its methods. A generator call added to the run therefore needs a matching method here, or the
  // test does not compile.
  void AddLigaturesLiga(bool aInclude) { Note("AddLigaturesLiga", aInclude); }
  void AddHist(bool aInclude) { Note("AddHist", aInclude); }
  void AddLigaturesHlig(bool aInclude) { Note("AddLigaturesHlig", aInclude); }
  void AddLoclCustom() { ++Others; }
  void AddLoclCommon() { ++Others; }
  void AddLigaturesDlig() { ++Others; }
  void AddAnchorBased() { ++Others; }
  void AddFractions(bool) { ++Others; }
  void AddAltFractions() { ++Others; }
  void AddOrnaments() { ++Others; }
  void AddCapitalSpacing(int32_t, double) { ++Others; }
  void AddCapitals(TOpenTypeFeatureTagRec) { ++Others; }
  void AddStylisticSets() { ++Others; }
  void AddSalt() { ++Others; }
  void AddCharacterVariants() { ++Others; }
  void AddOrdinals(bool) { ++Others; }
  void AddSwash() { ++Others; }
  void AddGenericSubst(TOpenTypeFeatureTagRec) { ++Others; }
  void AddCursivePositioning() { ++Others; }
  void AddIMF(TOpenTypeFeatureTagRec) { ++Others; }
  void AddAalt() { ++Others; }
};

// A generator that gets a bool is called even when its option is off, so the test looks at the
// argument and not at whether a call was made.
TEST_F(FeatureSettingsForm, WithOnlyStandardLigaturesUntickedTheRunStillCallsItWithFalse) {
  TFeatureSettingsForm form(nullptr, &Settings);
  form.Initialize();
  form.show();
  Click(form.cbIncludeLiga);
  QTest::mouseClick(form.btnOK, Qt::LeftButton);
  ASSERT_EQ(form.result(), QDialog::Accepted);
  form.Finalize();
  TLigatureCalls calls;
  RunFeatureGenerators(calls, form.Options());
  // One option drives two of these calls: with cbIncludeHlig still ticked, both AddHist and
  // AddLigaturesHlig receive true.
  EXPECT_EQ(calls.Ligatures, QStringList({"AddLigaturesLiga(false)", "AddHist(true)", "AddLigaturesHlig(true)"}));
  // Counts calls, not ticked boxes. It is more than the 18 counting methods above, since some run
  // several times, each taking the tag of one feature. A tag added to the run changes this number.
  EXPECT_EQ(calls.Others, 37) << "every other generator of a first run";
  EXPECT_FALSE(Settings.OpenTypeGeneratorIncludeLiga);
}

TEST_F(FeatureSettingsForm, CancelAndEscapeCloseWithoutOKAndStoreNothing) {
  for (const bool escape : {false, true}) {
    TAppSettings settings;
    TFeatureSettingsForm form(nullptr, &settings);
    form.Initialize();
    bool answered = false;
    // exec() blocks in an event loop of its own, so the answer has to be queued first. The zero
    // timer fires once that loop runs, and with the form as its context it cannot fire after the
    // form is gone.
    QTimer::singleShot(0, &form, [&] {
      // The first click ticks every box and the second unticks them all. The form then differs
      // from the first-run settings in nearly every row, so an unwanted store would be noticed.
      Click(form.cbAll);
      Click(form.cbAll);
      form.seCapitalSpacing->setValue(40);
      if (escape)
        QTest::keyClick(&form, Qt::Key_Escape);
      else
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
      answered = true;
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected) << (escape ? "Escape" : "Cancel");
    // A dialog closed by something else would be Rejected too. This flag shows that the queued
    // steps really ran to their end.
    EXPECT_TRUE(answered);
    // The caller runs Finalize on OK only: the settings are those of a first run.
    for (const TBoxRow& row : kBoxes)
      EXPECT_EQ(settings.*row.Setting, QByteArray(row.Name) != "cbIncludeFractionsAdv") << row.Name;
    EXPECT_EQ(settings.OpenTypeGeneratorCPSPPerc, 5.0);
  }
}

TEST_F(FeatureSettingsForm, HelpAsksForItsTopic) {
  TFeatureSettingsForm form(nullptr, &Settings);
  // Zero is not the expected topic, so 324 below also proves that the callback was called.
  int topic = 0;
  form.OnHelp = [&topic](int aTopic) { topic = aTopic; };
  form.Initialize();
  form.show();
  QTest::mouseClick(form.btnHelp, Qt::LeftButton);
  EXPECT_EQ(topic, 324);
  EXPECT_TRUE(form.isVisible()) << "Help leaves the dialog open";
}

TEST_F(FeatureSettingsForm, TheDialogIsGrabbedWithEveryBoxTicked) {
  // Leaves one more box unticked than a first run, so PrepareScreenshot has something to overrule.
  // It is called after Initialize, which has by then loaded this false into the box.
  Settings.OpenTypeGeneratorIncludeLiga = false;
  TFeatureSettingsForm form(nullptr, &Settings);
  form.Initialize();
  form.PrepareScreenshot();
  form.show();
  // The focus check and the picture both need the window to be on the screen. show() alone only
  // requests that.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  for (const TBoxRow& row : kBoxes) EXPECT_TRUE(Box(form, row.Name)->isChecked()) << row.Name;
  EXPECT_TRUE(form.btnOK->hasFocus());
  // The scale becomes part of the picture's name, "generation-1" or "generation-1.5", so the
  // scaled run does not overwrite the plain one.
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  const QString suffix = scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
  const QString shot = qmtest::SaveScreenshot(&form, QStringLiteral("generation-") + suffix);
  ASSERT_FALSE(shot.isEmpty());
  // The picture is measured in device pixels and the form in logical ones. A form 600 wide gives
  // 600 pixels at ratio 1 and 900 at 1.5.
  EXPECT_EQ(QImage(shot).width(), qRound(form.width() * form.devicePixelRatioF()));
  // x() counts from the parent widget. Both boxes sit directly in the same group box, so the
  // difference is the indentation that a user sees.
  EXPECT_GE(form.cbIncludeFractionsAdv->x(), form.cbIncludeFractions->x() + 20) << "sub-options sit indented";
  EXPECT_GE(form.cbIncludeOrdinalsAdv->x(), form.cbIncludeOrdinals->x() + 20);
  EXPECT_GE(form.cbCapitalSpacing->x(), form.cbIncludeCapitalSpacing->x() + 20);
  // Every box shows its whole caption.
  for (const TBoxRow& row : kBoxes) {
    QCheckBox* box = Box(form, row.Name);
    EXPECT_GE(box->width(), box->sizeHint().width()) << row.Name;
  }
}

TEST_F(FeatureSettingsForm, TheDialogIsGrabbedAtOneAndAHalf) {
  // The run at one and a half has this variable set. Without the skip, that run could start
  // another one in turn.
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  // Qt reads QT_SCALE_FACTOR when the application starts, so the test above cannot change scale
  // within this process. It is named as text here and in the picture's file name below; renaming
  // it means changing both strings.
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("FeatureSettingsForm.TheDialogIsGrabbedWithEveryBoxTicked")));
  const QImage scaled(qmtest::OutputPath(
      QStringLiteral("FeatureSettingsForm.TheDialogIsGrabbedWithEveryBoxTicked.generation-1.5.png")));
  ASSERT_FALSE(scaled.isNull());
}

}  // namespace
