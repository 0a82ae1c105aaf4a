// The variable-font subsets dialog on a working copy of a document's definitions.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "document/fontcontainer.h"
#include "foundation/gui/forms.imagelists.h"
#include "foundation/gui/icons.drawing.h"
#include "foundation/utils.format.h"
#include "panels/subsetsfrm.h"
#include "support/testsupport.h"
#include "variations/variations.axes.h"

namespace qm {
namespace {

using I = TVFSubsetInclude;

// Each test opens the dialog on the same small document: two axes, "Upright" with one Weight
// subset, and "Second" with none. Edits are made through the form's widgets and read back from its
// trees or from form.VariableFonts(), which is the dialog's copy. Checks on doc show that this
// copy is separate.
class SubsetsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Weight", "Width"}) {
      TVariationAxis* axis = doc.VariationAxes().AddVariationAxis();
      axis->Names.SetDefaultName(QString::fromLatin1(name));
      axis->minValue = 100;
      axis->defaultValue = 400;
      axis->maxValue = 900;
    }
    // Runs once both axes are added and named, and before the subset that refers to an axis by its
    // name.
    doc.VariationAxes().RebuildIds();
    TVFVariableFont* font = doc.VariableFonts().Add(std::make_unique<TVFVariableFont>());
    font->SetName(QStringLiteral("Upright"));
    TVFSubset* subset = font->AddSubset();
    subset->SetName(QStringLiteral("Weight"));
    subset->SetUserMinimum(100);
    subset->SetUserDefault(400);
    subset->SetUserMaximum(700);
    // Has no subsets. It gives the first row something to move past and is what remains once the
    // others are deleted.
    doc.VariableFonts().Add(std::make_unique<TVFVariableFont>())->SetName(QStringLiteral("Second"));
  }
  // Reads one column of the top-level rows in display order. Comparing the whole list also catches
  // an extra, missing or misplaced row; an empty tree gives an empty list.
  static QStringList Column(QTreeWidget* aTree, int aColumn) {
    QStringList texts;
    for (int i = 0; i < aTree->topLevelItemCount(); ++i) texts << aTree->topLevelItem(i)->text(aColumn);
    return texts;
  }
  TFontContainer doc;
};

TEST_F(SubsetsDialogTest, ShowsTheDefinitionsAndTheirSubsets) {
  TSubsetsForm form;
  form.Initialize(doc);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Variable Font - Subsets"));
  EXPECT_EQ(form.cbAxis->count(), 2);
  EXPECT_EQ(form.cbAxis->itemText(1), QStringLiteral("Width"));
  EXPECT_EQ(Column(form.vstVariableFonts, 0), (QStringList{QStringLiteral("Upright"), QStringLiteral("Second")}));
  EXPECT_EQ(form.edVFName->text(), QStringLiteral("Upright")) << "the first row is selected";
  EXPECT_EQ(Column(form.vstSubsets, 1), QStringList{QStringLiteral("min=100 default=400 max=700")});
  EXPECT_EQ(form.cbAxis->currentText(), QStringLiteral("Weight"));
  EXPECT_FALSE(form.acMoveUp->isEnabled());
  EXPECT_TRUE(form.acMoveDown->isEnabled());
  EXPECT_EQ(form.edAxisValueMax->text(), QStringLiteral("700"));
  qmtest::SaveScreenshot(&form, QStringLiteral("subsets"));

  // Pinning the axis: "User Value", Min and Max off, the row reads user=...
  form.cbSingleValue->click();
  EXPECT_EQ(form.lblAxisValueDefault->text(), QStringLiteral("User Value"));
  EXPECT_EQ(form.edAxisValueDefault->placeholderText(), QStringLiteral("(required)"));
  EXPECT_FALSE(form.edAxisValueMin->isEnabled());
  // Typed keys are inserted at the cursor, so the old text has to go first or 650 would be mixed
  // with it.
  form.edAxisValueDefault->clear();
  QTest::keyClicks(form.edAxisValueDefault, QStringLiteral("650"));
  EXPECT_EQ(Column(form.vstSubsets, 1), QStringList{QStringLiteral("user=650")});
  // Back to a range; clearing the default drops it from the row.
  form.cbSingleValue->click();
  EXPECT_EQ(form.lblAxisValueDefault->text(), QStringLiteral("Default Value"));
  form.edAxisValueDefault->clear();
  // Pinning the axis did not discard the range: 100 and 700 are back as soon as the box is
  // unticked.
  EXPECT_EQ(Column(form.vstSubsets, 1), QStringList{QStringLiteral("min=100 max=700")});
  form.edAxisValueMax->setText(QStringLiteral("x"));
  EXPECT_EQ(Column(form.vstSubsets, 1), QStringList{QStringLiteral("min=100")}) << "not a number: the flag goes";
  EXPECT_EQ(doc.VariableFonts()[0]->FindSubset(QStringLiteral("Weight"))->Includes(),
            (TVFSubsetIncludes{I::siUserMinimum, I::siUserDefault, I::siUserMaximum}))
      << "the document is untouched until the caller copies back";
}

TEST_F(SubsetsDialogTest, AddDeleteMoveAndSeveralSelected) {
  TSubsetsForm form;
  form.Initialize(doc);
  // The new definition goes to the end and becomes the selected row, so the edits below land in
  // it.
  form.acAdd->click();
  EXPECT_EQ(Column(form.vstVariableFonts, 0).last(), QStringLiteral("New"));
  EXPECT_EQ(form.vstSubsets->topLevelItemCount(), 0) << "a new definition has no subsets";
  form.edVFFileName->setText(QStringLiteral("new.ttf"));
  form.acSubsetsAdd->click();
  EXPECT_EQ(Column(form.vstSubsets, 0), QStringList{QStringLiteral("New")});
  // Index 1 is Width. Choosing an axis renames the selected subset, which was called "New" until
  // then.
  form.cbAxis->setCurrentIndex(1);
  EXPECT_EQ(Column(form.vstSubsets, 0), QStringList{QStringLiteral("Width")});
  form.acMoveUp->click();
  EXPECT_EQ(Column(form.vstVariableFonts, 0),
            (QStringList{QStringLiteral("Upright"), QStringLiteral("New"), QStringLiteral("Second")}));
  // The file name moved along with its row, from index 2 to index 1.
  EXPECT_EQ(Column(form.vstVariableFonts, 1)[1], QStringLiteral("new.ttf"));
  // Two rows selected: no details, Delete removes both.
  form.vstVariableFonts->topLevelItem(0)->setSelected(true);
  EXPECT_FALSE(form.edVFName->isEnabled());
  EXPECT_TRUE(form.edVFName->text().isEmpty());
  EXPECT_EQ(form.vstSubsets->topLevelItemCount(), 0);
  EXPECT_TRUE(form.acDelete->isEnabled());
  form.acDelete->click();
  // Of the three rows, "Upright" and "New" were selected.
  EXPECT_EQ(Column(form.vstVariableFonts, 0), QStringList{QStringLiteral("Second")});
  ASSERT_EQ(form.VariableFonts().Count(), 1);
  EXPECT_EQ(doc.VariableFonts().Count(), 2) << "Cancel would leave the document's definitions";

  // Through the runner: OK hands the copy over.
  TVFVariableFonts result;
  // Set up before the call below, which doesn't return until the dialog has been closed.
  qmtest::WhenModalShown([](QWidget* aModal) {
    auto* modal = qobject_cast<TSubsetsForm*>(aModal);
    // A failed ASSERT leaves just this lambda, not the test around it.
    ASSERT_NE(modal, nullptr);
    // The dialog opens with the first row selected, so Delete removes "Upright" and "Second" is
    // handed back.
    modal->acDelete->click();
    modal->btnOK->click();
  });
  EXPECT_TRUE(ExecuteSubsetsForm(nullptr, doc, result));
  EXPECT_EQ(result.Count(), 1);
  EXPECT_EQ(result[0]->Name(), QStringLiteral("Second"));
  qmtest::WhenModalShown([](QWidget* aModal) { qobject_cast<TSubsetsForm*>(aModal)->btnCancel->click(); });
  // Here just the return value matters; result still holds what the accepted run put there.
  EXPECT_FALSE(ExecuteSubsetsForm(nullptr, doc, result));
}

// Numbers follow the user's format settings without grouping, whatever the
// toolkit's default locale groups by; the toolbar buttons carry their icons;
// with two definitions selected the subsets list is off as well as empty.
TEST_F(SubsetsDialogTest, NumbersIconsAndTwoDefinitionsSelected) {
  const QLocale old;
  // This locale groups thousands, so 1000.25 would read "1,000.25" if the dialog formatted numbers
  // with the toolkit's default.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // Changed before Initialize, which is when the dialog takes its values. The number lies above
  // the axis maximum of 900 and is still expected to show unchanged.
  doc.VariableFonts()[0]->FindSubset(QStringLiteral("Weight"))->SetUserMaximum(1000.25);
  {
    // The inner block destroys the form before the previous default locale is put back.
    TSubsetsForm form;
    form.Initialize(doc);
    // Taken from the settings, so the expected texts hold whichever decimal separator the user
    // has.
    const QChar point = UserFormatSettings().DecimalSeparator;
    const QString max = QStringLiteral("1000") + point + QStringLiteral("25");
    EXPECT_EQ(Column(form.vstSubsets, 1), QStringList{QStringLiteral("min=100 default=400 max=") + max});
    EXPECT_EQ(form.edAxisValueMax->text(), max);
    form.edAxisValueMax->setText(QStringLiteral("1234") + point + QStringLiteral("5"));
    // The opposite direction: the typed text is parsed with the same separator and stored in the
    // dialog's copy.
    EXPECT_DOUBLE_EQ(form.VariableFonts()[0]->FindSubset(QStringLiteral("Weight"))->UserMaximum(), 1234.5);

    const struct {
      QToolButton* Button;
      TIconIndex Icon;
    } buttons[] = {{form.acAdd, iiAdd},         {form.acDelete, iiRemove},        {form.acMoveUp, iiMoveUp},
                   {form.acMoveDown, iiMoveDown}, {form.acSubsetsAdd, iiAdd},       {form.acSubsetsDelete, iiRemove},
                   {form.acSubsetsMoveUp, iiMoveUp}, {form.acSubsetsMoveDown, iiMoveDown}};
    for (const auto& b : buttons) {
      // The checks are the same for eight buttons; the trace names the one that failed.
      SCOPED_TRACE(b.Button->objectName().toStdString());
      // The index, the list it refers to and the icon actually set are checked separately, as a
      // right index alone would not prove that a picture is shown.
      EXPECT_EQ(ImageIndexOf(b.Button), int(b.Icon));
      ASSERT_NE(ImageListOf(b.Button), nullptr);
      EXPECT_FALSE(b.Button->icon().isNull());
    }

    // Row 0 is already selected, so this makes two. Deselecting row 1 again must bring the list
    // back for row 0.
    form.vstVariableFonts->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(form.vstSubsets->topLevelItemCount(), 0);
    EXPECT_FALSE(form.vstSubsets->isEnabled());
    form.vstVariableFonts->topLevelItem(1)->setSelected(false);
    EXPECT_TRUE(form.vstSubsets->isEnabled());
  }
  QLocale::setDefault(old);
}

}  // namespace
}  // namespace qm
