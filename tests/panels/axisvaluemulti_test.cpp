// The axis value combination dialog: a new entry starts on the first axis at
// its default, an edit on its own axis; OK waits for a chosen axis.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "panels/axisvaluemultifrm.h"
#include "variations/variations.axes.h"

using namespace qm;

namespace {

void MakeAxes(TVariationAxes& aAxes) {
  const struct {
    const char* Name;
    double Min, Def, Max;
  } ranges[] = {{"Weight", 100, 400, 900}, {"Width", 62.5, 100, 112.5}};
  for (const auto& range : ranges) {
    TVariationAxis* axis = aAxes.AddVariationAxis();
    axis->Names.SetDefaultName(QString::fromLatin1(range.Name));
    axis->minValue = range.Min;
    axis->defaultValue = range.Def;
    axis->maxValue = range.Max;
  }
}

}  // namespace

TEST(AxisValueMultiForm, ANewEntryStartsOnTheFirstAxisAtItsDefault) {
  TVariationAxes axes;
  MakeAxes(axes);
  TAxisValueMultiForm form;
  form.VariationAxes = &axes;
  form.Initialize();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Axis Value Combination"));
  ASSERT_EQ(form.cbAxisValueAxis->count(), 2);
  EXPECT_EQ(form.cbAxisValueAxis->itemText(0), QStringLiteral("Weight (100 - 900)"));
  EXPECT_EQ(form.cbAxisValueAxis->itemText(1), QStringLiteral("Width (62.5 - 112.5)"));
  EXPECT_EQ(form.cbAxisValueAxis->currentIndex(), 0);
  EXPECT_EQ(form.edAxisValueDefault->value(), 400);
  EXPECT_TRUE(form.btnOK->isEnabled());
  form.cbAxisValueAxis->setCurrentIndex(1);
  form.edAxisValueDefault->setValue(87.5);
  form.Finalize();
  EXPECT_EQ(form.VariationAxis, axes.Items(1));
  EXPECT_EQ(form.Value, 87.5);
}

TEST(AxisValueMultiForm, AnEditStartsOnItsAxisAndValue) {
  TVariationAxes axes;
  MakeAxes(axes);
  TAxisValueMultiForm form;
  form.VariationAxes = &axes;
  form.VariationAxis = axes.Items(1);
  form.Value = 75.25;
  form.Initialize();
  EXPECT_EQ(form.cbAxisValueAxis->currentIndex(), 1);
  EXPECT_EQ(form.edAxisValueDefault->value(), 75.25);
  form.Finalize();
  EXPECT_EQ(form.VariationAxis, axes.Items(1));
  EXPECT_EQ(form.Value, 75.25);
}

TEST(AxisValueMultiForm, WithoutAChosenAxisOKStaysDisabledAndNoAxisIsInvented) {
  // No axes at all: nothing to choose, no axis comes back.
  TVariationAxes none;
  TAxisValueMultiForm empty;
  empty.VariationAxes = &none;
  empty.Initialize();
  EXPECT_EQ(empty.cbAxisValueAxis->count(), 0);
  EXPECT_FALSE(empty.btnOK->isEnabled());
  empty.btnOK->click();
  EXPECT_NE(empty.result(), int(QDialog::Accepted));
  empty.Finalize();
  EXPECT_EQ(empty.VariationAxis, nullptr);
  // An axis that is not in the list: no entry selected until one is chosen.
  TVariationAxes axes, other;
  MakeAxes(axes);
  MakeAxes(other);
  TAxisValueMultiForm form;
  form.VariationAxes = &axes;
  form.VariationAxis = other.Items(0);
  form.Initialize();
  EXPECT_EQ(form.cbAxisValueAxis->currentIndex(), -1);
  EXPECT_FALSE(form.btnOK->isEnabled());
  form.cbAxisValueAxis->setCurrentIndex(0);
  EXPECT_TRUE(form.btnOK->isEnabled());
  form.btnOK->click();
  EXPECT_EQ(form.result(), int(QDialog::Accepted));
}
