// The new font dialog and the round-corners prompt.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include "app/newtruetypefontfrm.h"
#include "app/roundcornersdlg.h"
#include "apptest.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.help.h"
#include "support/testsupport.h"

namespace qm {
namespace {

using namespace qmtest;

using qmtest::ScaleName;

// The text goes in as key events after a clear, so the edit's change signals fire as they do for a
// user. With an empty aText only the clear takes place.
void Type(QLineEdit* aEdit, const QString& aText) {
  aEdit->clear();
  QTest::keyClicks(aEdit, aText);
}

TEST(NewFontDialogTest, TheFamilyNameEnablesOkAndIsTrimmed) {
  TNewTrueTypeFontForm form;
  form.Initialize();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("New Font"));
  EXPECT_EQ(form.edFontFamilyName->text(), QStringLiteral("My Font"));
  EXPECT_TRUE(form.btnOK->isEnabled());
  EXPECT_TRUE(form.rbFontStyle0->isChecked());
  EXPECT_TRUE(form.rbOutlineFormatQuadratic->isChecked());
  // PrepareScreenshot replaces the initial name with its own sample, so the saved image shows My
  // New Font.
  form.PrepareScreenshot(2);
  EXPECT_EQ(form.edFontFamilyName->text(), QStringLiteral("My New Font"));
  const QString shot = SaveScreenshot(&form, QStringLiteral("newfont-") + ScaleName());
  ASSERT_FALSE(shot.isEmpty());
  // More than four distinct colours tells a painted dialog from a blank image.
  EXPECT_GT(DistinctColors(QImage(shot)), 4);

  struct Case {
    const char* typed;
    bool enabled;
  };
  // One form serves all the cases, so OK has to switch both ways: off for the empty and
  // whitespace-only names, on again for " a ", which still has a letter after trimming.
  for (const Case& c : {Case{"", false}, Case{"   ", false}, Case{"\t ", false}, Case{" a ", true}, Case{"Serif", true}}) {
    Type(form.edFontFamilyName, QString::fromLatin1(c.typed));
    EXPECT_EQ(form.btnOK->isEnabled(), c.enabled) << '"' << c.typed << '"';
  }
  // Enter on a blank name does not close the dialog.
  Type(form.edFontFamilyName, QStringLiteral("  "));
  // Calling the handler directly goes round the disabled button, so the handler itself has to
  // refuse the blank name. A result of 0 is what a dialog starts with.
  form.btnOKClick();
  EXPECT_EQ(form.result(), 0);
  EXPECT_TRUE(form.Generated_FontFamilyName.isEmpty());

  // Leading spaces and a trailing tab are both cut, and the trimmed name is also written back to
  // the edit.
  Type(form.edFontFamilyName, QStringLiteral("  My Sans \t"));
  form.btnOKClick();
  EXPECT_EQ(form.result(), int(QDialog::Accepted));
  EXPECT_EQ(form.Generated_FontFamilyName, QStringLiteral("My Sans"));
  EXPECT_EQ(form.edFontFamilyName->text(), QStringLiteral("My Sans"));
}

TEST(NewFontDialogTest, EachStyleGivesItsSubfamily) {
  struct Case {
    int button;
    const char* name;
    TFontSubfamilyStyle style;
  };
  // Each case gets a fresh form. Case 0 clicks the button that is already checked after
  // Initialize, so its result must not depend on a change of selection.
  for (const Case& c : {Case{0, "Regular", TFontSubfamilyStyle::fsfsRegular},
                        Case{1, "Italic", TFontSubfamilyStyle::fsfsItalic},
                        Case{2, "Bold", TFontSubfamilyStyle::fsfsBold},
                        Case{3, "Bold Italic", TFontSubfamilyStyle::fsfsBoldItalic}}) {
    TNewTrueTypeFontForm form;
    form.Initialize();
    QRadioButton* buttons[] = {form.rbFontStyle0, form.rbFontStyle1, form.rbFontStyle2, form.rbFontStyle3};
    buttons[c.button]->click();
    form.btnOKClick();
    EXPECT_EQ(form.Generated_FontSubfamilyName, QString::fromLatin1(c.name));
    EXPECT_EQ(form.FontSubfamily(), c.style) << c.name;
  }
}

TEST(NewFontDialogTest, TheOutlineChoiceIsRememberedTheFormatIsNot) {
  // The settings object is shared by the whole process, so the test sets a known start value and
  // puts it back at the end.
  AppSettings().NewFontIncludeOutlines = false;
  int help = 0;
  // The hook holds a reference to the local help, so it has to be removed before this test
  // returns.
  SetHelpHook([&](int aTopic) { help = aTopic; });
  {
    TNewTrueTypeFontForm form;
    form.Initialize();
    EXPECT_TRUE(form.rbDontIncludeOutlines->isChecked());
    form.rbIncludeOutlines->click();
    form.rbOutlineFormatCubic->click();
    form.btnHelp->click();
    form.btnOKClick();
    // Finalize has to run before the second form is initialized, because that form reads the
    // outline choice back from the settings.
    form.Finalize();
  }
  EXPECT_EQ(help, 198);
  EXPECT_TRUE(AppSettings().NewFontIncludeOutlines);
  TNewTrueTypeFontForm again;
  again.Initialize();
  EXPECT_TRUE(again.rbIncludeOutlines->isChecked());
  EXPECT_TRUE(again.rbOutlineFormatQuadratic->isChecked()) << "the outline format starts at TrueType every time";
  // Escape closes without OK, and nothing is remembered without Finalize.
  again.rbDontIncludeOutlines->click();
  again.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
  QTest::keyClick(&again, Qt::Key_Escape);
  EXPECT_EQ(again.result(), int(QDialog::Rejected));
  // The click on rbDontIncludeOutlines changed only the form. The setting still holds the true
  // stored by the first form.
  EXPECT_TRUE(AppSettings().NewFontIncludeOutlines);
  SetHelpHook(nullptr);
  AppSettings().NewFontIncludeOutlines = false;
}

TEST(RoundCornersPromptTest, OkTakesTheFormsValuesCancelKeepsThePassedOnes) {
  int32_t radius = 35;
  auto scope = TRoundCornerScope::rcsBoth;
  int32_t maxAngle = 120;
  bool absorb = true;
  TRoundCornersForm* first = nullptr;
  // The handler is set before the dialog is opened, because the call below returns only once the
  // dialog is closed, and it is the handler's click that closes it.
  WhenModalShown([&](QWidget* aModal) {
    auto* form = qobject_cast<TRoundCornersForm*>(aModal);
    ASSERT_NE(form, nullptr);
    first = form;
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Round Corners"));
    EXPECT_EQ(form->seRadius->value(), 35);
    EXPECT_EQ(form->cbScope->currentText(), QStringLiteral("Both"));
    EXPECT_EQ(form->seMaxAngle->value(), 120);
    EXPECT_TRUE(form->chkAbsorb->isChecked());
    SaveScreenshot(form, QStringLiteral("roundcorners-") + ScaleName());
    // These edits come before Cancel on purpose: the unchanged variables below then prove that
    // edits are dropped, not that there were none.
    form->seRadius->setValue(5);
    form->cbScope->setCurrentIndex(1);
    form->chkAbsorb->setChecked(false);
    form->btnCancel->click();
  });
  EXPECT_FALSE(ExecuteRoundCornersDialog(radius, scope, maxAngle, absorb));
  EXPECT_EQ(radius, 35);
  EXPECT_EQ(scope, TRoundCornerScope::rcsBoth);
  EXPECT_EQ(maxAngle, 120);
  EXPECT_TRUE(absorb);

  // The second call shows the same form, filled anew; the ranges hold.
  WhenModalShown([&](QWidget* aModal) {
    auto* form = qobject_cast<TRoundCornersForm*>(aModal);
    ASSERT_EQ(form, first);
    // The form was left with radius 5 and the box cleared, so 35 and a checked box can only come
    // from the arguments of this call.
    EXPECT_EQ(form->seRadius->value(), 35);
    EXPECT_TRUE(form->chkAbsorb->isChecked());
    // Both values lie outside their spin box's range and are clamped by it: 20000 becomes 10000
    // and -4 becomes 0, which is what the caller gets back.
    form->seRadius->setValue(20000);
    form->seMaxAngle->setValue(-4);
    form->cbScope->setCurrentIndex(0);
    form->chkAbsorb->setChecked(false);
    form->btnOK->click();
  });
  EXPECT_TRUE(ExecuteRoundCornersDialog(radius, scope, maxAngle, absorb));
  EXPECT_EQ(radius, 10000);
  EXPECT_EQ(scope, TRoundCornerScope::rcsOuter);
  EXPECT_EQ(maxAngle, 0);
  EXPECT_FALSE(absorb);
  EXPECT_EQ(RoundCornersForm(), first);

  // No entry chosen: the scope stays as passed.
  WhenModalShown([&](QWidget* aModal) {
    auto* form = qobject_cast<TRoundCornersForm*>(aModal);
    form->cbScope->setCurrentIndex(-1);
    form->btnOK->click();
  });
  // The previous call left rcsOuter, the scope of entry 0. Passing rcsInner makes a silent fall
  // back to that entry visible.
  scope = TRoundCornerScope::rcsInner;
  EXPECT_TRUE(ExecuteRoundCornersDialog(radius, scope, maxAngle, absorb));
  EXPECT_EQ(scope, TRoundCornerScope::rcsInner);
}

TEST(RoundCornersPromptTest, TheSettingsTakeTheValuesOnOkOnly) {
  TAppSettings& settings = AppSettings();
  settings.RoundCornersRadius = 20;
  settings.RoundCornersScope = 0;
  settings.RoundCornersMaxAngle = 170;
  settings.RoundCornersAbsorb = false;
  // The button is passed as a pointer to member, so both runs make the same edits and differ only
  // in the click that ends them. aButton is captured by value because the handler runs after this
  // lambda has returned.
  const auto change = [](QPushButton* TRoundCornersForm::*aButton) {
    WhenModalShown([aButton](QWidget* aModal) {
      auto* form = qobject_cast<TRoundCornersForm*>(aModal);
      ASSERT_NE(form, nullptr);
      // This expects 20 in both runs, since the cancelled first run must leave the settings as
      // they were.
      EXPECT_EQ(form->seRadius->value(), AppSettings().RoundCornersRadius);
      form->seRadius->setValue(64);
      form->cbScope->setCurrentIndex(2);
      form->seMaxAngle->setValue(90);
      form->chkAbsorb->setChecked(true);
      (form->*aButton)->click();
    });
  };
  change(&TRoundCornersForm::btnCancel);
  EXPECT_FALSE(ExecuteRoundCornersDialogOnSettings());
  EXPECT_EQ(std::make_tuple(settings.RoundCornersRadius, settings.RoundCornersScope, settings.RoundCornersMaxAngle,
                            settings.RoundCornersAbsorb),
            std::make_tuple(20, 0, 170, false));
  change(&TRoundCornersForm::btnOK);
  EXPECT_TRUE(ExecuteRoundCornersDialogOnSettings());
  EXPECT_EQ(std::make_tuple(settings.RoundCornersRadius, settings.RoundCornersScope, settings.RoundCornersMaxAngle,
                            settings.RoundCornersAbsorb),
            std::make_tuple(64, 2, 90, true));
  settings.RoundCornersRadius = 20;
  settings.RoundCornersScope = 0;
  settings.RoundCornersMaxAngle = 170;
  settings.RoundCornersAbsorb = false;
}

TEST(SmallDialogScaleTest, TheDialogsAreGrabbedAtScaleOneAndAHalf) {
  // With a scale factor set, the plain grab below would itself be scaled and the 1.5 ratio would
  // not hold.
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  // The filter picks the two tests whose screenshots are read below. The file names contain the
  // full test names, so renaming either test means changing the filter and the paths too.
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("NewFontDialogTest.TheFamily*:RoundCornersPromptTest.OkTakes*")));
  TNewTrueTypeFontForm form;
  form.Initialize();
  const QImage one = GrabWidget(&form);
  const QImage scaled(OutputPath(QStringLiteral("NewFontDialogTest.TheFamilyNameEnablesOkAndIsTrimmed.newfont-1.5.png")));
  ASSERT_FALSE(scaled.isNull());
  // The tolerance of 3 pixels allows for rounding: a width of 401 would scale to 601.5, which no
  // image can have.
  EXPECT_NEAR(scaled.width(), one.width() * 1.5, 3);
  EXPECT_FALSE(
      QImage(OutputPath(QStringLiteral("RoundCornersPromptTest.OkTakesTheFormsValuesCancelKeepsThePassedOnes.roundcorners-1.5.png")))
          .isNull());
}

}  // namespace
}  // namespace qm
