// "Artwork Properties", driven through its controls: the item changes only
// when the dialog is finished with OK.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "document/referenceartwork.h"
#include "support/testsupport.h"
#include "uicommon/artworkpropertiesdialog.h"

using namespace qm;
using namespace qmtest;

// Drives the artwork dialog without a user, first by calling LoadFromItem and SaveToItem around
// changes to the controls, then through ExecuteArtworkPropertiesDialog with real button and key
// presses. Loading copies the item into the controls and saving copies the controls back, so
// between the two the item keeps its old values. Where a modal dialog opens, the handler given to
// WhenModalShown is set up before the call that opens it, because that call returns only once the
// dialog is closed.
TEST(ArtworkProperties, OpacityIsShownInWholePercentsHalvesToEven) {
  struct Case {
    double Opacity;
    int Position;
    const char* Label;
    double Saved;
  } cases[] = {{0.375, 38, "38%", 0.38}, {0.125, 12, "12%", 0.12}, {0.625, 62, "62%", 0.62},
               {1.0, 100, "100%", 1.0},  {0.0, 0, "0%", 0.0},      {0.004, 0, "0%", 0.0}};
  // The fractions are exact in binary, so the ties are real: 37.5 goes up to 38, while 12.5 and
  // 62.5 go down to 12 and 62. Saving writes the slider's percent, so 0.004 comes back as 0.
  for (const Case& c : cases) {
    TReferenceArtworkItem item(nullptr);
    item.SetOpacity(c.Opacity);
    TFormArtworkProperties form(nullptr);
    form.LoadFromItem(item);
    EXPECT_EQ(form.trbOpacity->value(), c.Position) << c.Opacity;
    EXPECT_EQ(form.lblOpacityValue->text(), QString::fromLatin1(c.Label)) << c.Opacity;
    form.SaveToItem(item);
    EXPECT_DOUBLE_EQ(item.Opacity(), c.Saved) << c.Opacity;
  }
}

TEST(ArtworkProperties, ControlsReachTheItemOnlyOnSave) {
  TReferenceArtworkItem item(nullptr);
  item.SetName(QStringLiteral("sketch"));
  item.SetOpacity(0.35);
  item.SetLocked(true);
  // Alpha 80, then red 33, green 66 and blue 99. The half-transparent alpha makes its loss on
  // saving visible.
  item.SetSingleColor(0x80336699);
  TFormArtworkProperties form(nullptr);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Artwork Properties"));
  // A form that has not been loaded starts fully opaque.
  EXPECT_EQ(form.trbOpacity->value(), 100);
  EXPECT_EQ(form.lblOpacityValue->text(), QStringLiteral("100%"));
  EXPECT_EQ(form.trbOpacity->tickInterval(), 10);
  EXPECT_TRUE(form.btnOK->isDefault());
  form.LoadFromItem(item);
  EXPECT_EQ(form.edName->text(), QStringLiteral("sketch"));
  EXPECT_EQ(form.trbOpacity->value(), 35);
  EXPECT_FALSE(form.cbUseSingleColor->isChecked());
  // The panel shows the colour without its alpha.
  EXPECT_EQ(form.PanelColor(), QColor(0x33, 0x66, 0x99));

  form.edName->setText(QString());
  form.trbOpacity->setValue(80);
  EXPECT_EQ(form.lblOpacityValue->text(), QStringLiteral("80%"));
  form.cbUseSingleColor->setChecked(true);
  EXPECT_EQ(item.Name(), QStringLiteral("sketch"));  // nothing yet
  form.SaveToItem(item);
  EXPECT_EQ(item.Name(), QString());
  EXPECT_DOUBLE_EQ(item.Opacity(), 0.8);
  EXPECT_TRUE(item.UseSingleColor());
  // Saved opaque; the switches the dialog does not show stay as they were.
  EXPECT_EQ(item.SingleColor(), 0xFF336699u);
  EXPECT_TRUE(item.Locked());
  EXPECT_TRUE(item.Visible());
}

TEST(ArtworkProperties, ChooseTakesTheColorDialogsAnswerOnlyOnOK) {
  TFormArtworkProperties form(nullptr);
  form.SetPanelColor(QColor(0x10, 0x20, 0x30));
  // The rejected pass has to come first: it leaves the panel at 10 20 30, the starting colour that
  // the handler expects in both passes.
  for (bool accept : {false, true}) {
    WhenModalShown([accept](QWidget* modal) {
      auto* dialog = qobject_cast<QColorDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->currentColor(), QColor(0x10, 0x20, 0x30));
      dialog->setCurrentColor(QColor(0xC0, 0x40, 0x00));
      accept ? dialog->accept() : dialog->reject();
    });
    form.btnChooseColor->click();
    EXPECT_EQ(form.PanelColor(), accept ? QColor(0xC0, 0x40, 0x00) : QColor(0x10, 0x20, 0x30)) << accept;
    if (!accept) continue;
    TReferenceArtworkItem item(nullptr);
    form.SaveToItem(item);
    // The colour is written with alpha FF even though this test never ticks the single colour box.
    EXPECT_EQ(item.SingleColor(), 0xFFC04000u);
  }
}

TEST(ArtworkProperties, TheEntryFunctionSavesOnOKAndLeavesTheItemOnCancel) {
  for (const char* button : {"btnCancel", "btnOK"}) {
    TReferenceArtworkItem item(nullptr);
    item.SetName(QStringLiteral("sketch"));
    // A value that saving alters: 0.38 afterwards proves that the controls were written back, and
    // an untouched 0.375 proves that Cancel wrote nothing.
    item.SetOpacity(0.375);
    WhenModalShown([button](QWidget* modal) {
      // The controls are found by object name, so renaming them in the dialog breaks this lookup.
      modal->findChild<QLineEdit*>(QStringLiteral("edName"))->setText(QStringLiteral("trace"));
      modal->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    });
    const bool ok = ExecuteArtworkPropertiesDialog(nullptr, item);
    const bool pressedOK = QByteArray(button) == "btnOK";
    EXPECT_EQ(ok, pressedOK);
    EXPECT_EQ(item.Name(), pressedOK ? QStringLiteral("trace") : QStringLiteral("sketch"));
    // Saved unchanged, the opacity went through the whole percents.
    EXPECT_DOUBLE_EQ(item.Opacity(), pressedOK ? 0.38 : 0.375);
  }
  // Escape is Cancel.
  TReferenceArtworkItem item(nullptr);
  item.SetName(QStringLiteral("sketch"));
  WhenModalShown([](QWidget* modal) {
    // The name is edited before the key press, so a save on Escape would show up as "trace".
    modal->findChild<QLineEdit*>(QStringLiteral("edName"))->setText(QStringLiteral("trace"));
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  EXPECT_FALSE(ExecuteArtworkPropertiesDialog(nullptr, item));
  EXPECT_EQ(item.Name(), QStringLiteral("sketch"));
}
