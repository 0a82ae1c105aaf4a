// Switching a group of controls: every control below follows, also one
// switched off on its own; labels keep their state; lists change colour.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "uicommon/controlgroups.h"

using namespace qm;

namespace {

// A panel holding an edit, a label, a list and a group box with two check
// boxes (one of them switched off by itself).
struct TGroup {
  QWidget Panel;
  QLineEdit* Edit = new QLineEdit(&Panel);
  QLabel* Label = new QLabel(QStringLiteral("Caption"), &Panel);
  QListWidget* List = new QListWidget(&Panel);
  QGroupBox* Box = new QGroupBox(&Panel);
  QCheckBox* First = new QCheckBox(Box);
  QCheckBox* Second = new QCheckBox(Box);
  TGroup() { Second->setEnabled(false); }
};

}  // namespace

TEST(ControlGroups, EveryControlFollowsTheGroupLabelsKeepTheirOwnState) {
  TGroup g;
  g.Label->setEnabled(false);
  SetControlsEnabled(&g.Panel, true);
  EXPECT_TRUE(g.Second->isEnabled()) << "switched off on its own, on again with the group";
  EXPECT_FALSE(g.Label->isEnabled()) << "a label keeps what it was given";
  SetControlsEnabled(&g.Panel, false);
  for (QWidget* w : std::initializer_list<QWidget*>{&g.Panel, g.Edit, g.List, g.Box, g.First, g.Second})
    EXPECT_FALSE(w->isEnabled());
  // A label left on is greyed by its disabled parent, yet its own state stays.
  TGroup h;
  SetControlsEnabled(&h.Panel, false);
  EXPECT_FALSE(h.Label->testAttribute(Qt::WA_ForceDisabled));
  SetControlsEnabled(&h.Panel, true);
  EXPECT_TRUE(h.Label->isEnabled());
  EXPECT_TRUE(h.Edit->isEnabled());
}

TEST(ControlGroups, AListTakesTheButtonFaceWhenOffAndTheWindowColourWhenOn) {
  TGroup g;
  const QPalette style = QApplication::palette(g.List);
  ASSERT_NE(style.color(QPalette::Active, QPalette::Base), style.color(QPalette::Active, QPalette::Button));
  SetControlsEnabled(&g.Panel, false);
  EXPECT_EQ(g.List->palette().color(QPalette::Disabled, QPalette::Base), style.color(QPalette::Active, QPalette::Button));
  SetControlsEnabled(&g.Panel, true);
  EXPECT_EQ(g.List->palette().color(QPalette::Active, QPalette::Base), style.color(QPalette::Active, QPalette::Base));
}

TEST(ControlGroups, CheckBoxesInsideAreCheckedAndClearedOtherControlsUntouched) {
  TGroup g;
  g.Edit->setText(QStringLiteral("kept"));
  SetCheckBoxesChecked(&g.Panel, true);
  EXPECT_TRUE(g.First->isChecked());
  EXPECT_TRUE(g.Second->isChecked()) << "a disabled box is set too";
  EXPECT_EQ(g.Edit->text(), QStringLiteral("kept"));
  SetCheckBoxesChecked(g.First, false);
  EXPECT_FALSE(g.First->isChecked());
  EXPECT_TRUE(g.Second->isChecked()) << "only the box given and what it holds";
  SetCheckBoxesChecked(&g.Panel, false);
  EXPECT_FALSE(g.Second->isChecked());
}
