// The transformer dialog through Initialize/Finalize and its controls: the
// range it offers, what each page stores in its step (signs, rounding,
// code-point notation), the rows after removing, and the program's file.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "dialogs/transformfrm.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.geometry.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/dmunit.h"
#include "foundation/gui/forms.bvbase.h"
#include "foundation/utils.numbers.h"
#include "glyphtools/transform/transformsteps.h"
#include "support/actionharness.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// The tree's leaf of a step kind.
QTreeWidgetItem* Leaf(TTransformForm& aForm, TFeature aFeature) {
  // The tree has two levels: groups at the top and steps below them. Each leaf carries its step
  // kind as an int under Qt::UserRole + 1 in column 0, so the search goes by that number and not
  // by the leaf's text.
  QTreeWidget* tree = aForm.tvAvailableFeatures;
  for (int c = 0; c < tree->topLevelItemCount(); ++c)
    for (int i = 0; i < tree->topLevelItem(c)->childCount(); ++i)
      if (tree->topLevelItem(c)->child(i)->data(0, Qt::UserRole + 1).toInt() == int(aFeature))
        return tree->topLevelItem(c)->child(i);
  // Null is a valid answer: the test for steps the tree does not offer expects it for two kinds.
  return nullptr;
}

// Adds a step through the controls, as a user would. An ASSERT that fails here leaves this helper
// but not the calling test, which then goes on without the step.
void Add(TTransformForm& aForm, TFeature aFeature) {
  QTreeWidgetItem* leaf = Leaf(aForm, aFeature);
  ASSERT_NE(leaf, nullptr) << int(aFeature);
  aForm.tvAvailableFeatures->setCurrentItem(leaf);
  // A click on a disabled button does nothing, so without this check a missing step would show up
  // later, far from its cause.
  ASSERT_TRUE(aForm.sbAdd->isEnabled());
  aForm.sbAdd->click();
}

// Changing the row also stores the page shown so far in its step. Many tests call this just to get
// that commit before they read the program.
void SelectRow(TTransformForm& aForm, int aRow) { aForm.lbProgram->setCurrentRow(aRow); }

// The kept program is a file on disk that Initialize reads, so it outlives a single test. Removing
// it before and after each test makes every dialog start without steps unless the test itself
// writes that file.
struct TransformDialog : ::testing::Test {
  void SetUp() override {
    QString skip;
    // Skipping in SetUp keeps the test body from running, while TearDown is still called.
    if (!H.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
    QFile::remove(TTransformForm::CurrentProgramPath());
  }
  void TearDown() override { QFile::remove(TTransformForm::CurrentProgramPath()); }
  // Sets the inputs before Initialize, which works out the range controls from them. aSelected is
  // just the number handed to the form; no glyph gets selected in the font.
  void Init(TTransformForm& aForm, int aSelected = 0) {
    aForm.SelectedGlyphListCount = aSelected;
    aForm.FontContainer = &H.Doc();
    aForm.Initialize();
  }
  // Forms keep a pointer to this harness's document. They are locals of the test body and so are
  // destroyed before the fixture and the harness in it.
  qmtest::TActionHarness H;
};

TEST_F(TransformDialog, RangeOffersSelectedOnlyWithASelectionAndLayersOnlyWithAxes) {
  TTransformForm none;
  Init(none, 0);
  EXPECT_EQ(none.cbRangeGlyphs->currentText(), "All");
  EXPECT_FALSE(none.cbRangeGlyphs->isEnabled());
  EXPECT_FALSE(none.UseRangeSelection());
  // No axes: the layer box is hidden and a choice left in it counts for nothing.
  EXPECT_FALSE(none.cbRangeLayers->isVisibleTo(&none));
  EXPECT_FALSE(none.lblRangeLayers->isVisibleTo(&none));
  // In a font with axes index 2 means all layers, as the next test shows. Here the hidden box must
  // not widen the target.
  none.cbRangeLayers->setCurrentIndex(2);
  EXPECT_EQ(none.GetTarget(), TSelectionTarget::stActiveLayer);

  TTransformForm some;
  Init(some, 3);
  EXPECT_EQ(some.cbRangeGlyphs->currentText(), "Selected");
  EXPECT_TRUE(some.cbRangeGlyphs->isEnabled());
  EXPECT_TRUE(some.UseRangeSelection());
  // Nothing chosen yet: no step shown, Save has nothing to save.
  EXPECT_EQ(some.pcFeatureSettings->currentWidget(), some.tsNone);
  EXPECT_FALSE(some.sbSave->isEnabled());
  EXPECT_FALSE(some.sbAdd->isEnabled());
}

// A plain TEST, because it needs a font with two masters and not the one the fixture opens.
TEST(TransformDialogLayers, AVariableFontOffersTheLayerChoices) {
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  TTransformForm form;
  form.FontContainer = &h.Doc();
  form.Initialize();
  EXPECT_TRUE(form.cbRangeLayers->isVisibleTo(&form));
  EXPECT_EQ(form.GetTarget(), TSelectionTarget::stActiveLayer);
  // The box's index picks the target: 0 is the active layer, 1 the visible layers, 2 all layers.
  form.cbRangeLayers->setCurrentIndex(1);
  EXPECT_EQ(form.GetTarget(), TSelectionTarget::stVisibleLayers);
  form.cbRangeLayers->setCurrentIndex(2);
  EXPECT_EQ(form.GetTarget(), TSelectionTarget::stAllLayers);
}

// Turning is entered as the glyph should turn and stored with the opposite
// sign; skew is stored as entered. Adding a step stores the shown one first.
TEST_F(TransformDialog, RotationAndItalicAnglesAreStoredNegatedAndShownAsEntered) {
  TTransformForm form;
  Init(form);
  Add(form, TFeature::fOutlineRotate);
  EXPECT_EQ(form.pcFeatureSettings->currentWidget(), form.PageOf(TFeature::fOutlineRotate));
  // The new step shows its defaults: 10 degrees clockwise is -10 stored.
  EXPECT_DOUBLE_EQ(form.seOutlinesRotateAngle->value(), -10.0);
  form.seOutlinesRotateAngle->setValue(30);
  // The angle 30 is still just on the page at this point; adding the next step writes it to the
  // rotate step as -30 before the page changes.
  Add(form, TFeature::fEffectsItalic);
  form.seEffectsItalicAngle->setValue(30);
  Add(form, TFeature::fOutlineSkew);
  form.seOutlinesSkewHorizontal->setValue(15);
  form.seOutlinesSkewVertical->setValue(-5);
  EXPECT_EQ(form.lbProgram->currentRow(), 2);
  // Commits the skew page. Without a row change the skew step would not yet hold 15 and -5 when it
  // is read below.
  SelectRow(form, 0);

  auto* rotate = dynamic_cast<TTransformFeatureOutlineRotate*>(form.TransformProgram().Get(0));
  auto* italic = dynamic_cast<TTransformFeatureEffectsItalic*>(form.TransformProgram().Get(1));
  auto* skew = dynamic_cast<TTransformFeatureOutlineSkew*>(form.TransformProgram().Get(2));
  // A null from one of the casts means that the steps are in another order or of another kind, and
  // the lines below would dereference it.
  ASSERT_TRUE(rotate && italic && skew);
  EXPECT_DOUBLE_EQ(rotate->Angle, -30.0);
  EXPECT_DOUBLE_EQ(italic->Angle, -30.0);
  EXPECT_DOUBLE_EQ(skew->Horizontal(), 15.0);
  EXPECT_DOUBLE_EQ(skew->Vertical(), -5.0);
  EXPECT_EQ(form.ActiveFeature(), rotate);
  // The stored -30 is negated again on its way to the page, so the user sees the 30 that was
  // typed.
  EXPECT_DOUBLE_EQ(form.seOutlinesRotateAngle->value(), 30.0);
  SelectRow(form, 1);
  EXPECT_DOUBLE_EQ(form.seEffectsItalicAngle->value(), 30.0);
  SelectRow(form, 2);
  EXPECT_DOUBLE_EQ(form.seOutlinesSkewHorizontal->value(), 15.0);
  // The row text follows the stored options.
  EXPECT_EQ(form.lbProgram->item(0)->text(), rotate->ToShortString());
  SelectRow(form, 0);
  // The scale factor becomes part of the picture's name, so runs at different scales do not
  // overwrite each other; an unset variable counts as 1.
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  EXPECT_FALSE(
      qmtest::SaveScreenshot(&form, QStringLiteral("transformform-") + (scale.isEmpty() ? "1" : scale.constData()))
          .isEmpty());
}

TEST_F(TransformDialog, WidthIsStoredAsAWholeNumberHalvesToEven) {
  TTransformForm form;
  Init(form);
  // The cases 12.5 and 13.5 belong together. Rounding halves up would give 13 for the first, and
  // cutting off the decimals would give 13 for the second; just rounding to even gives 12 and 14.
  struct Case {
    int type;
    double entered;
    double stored;
  };
  // A new step keeps the value kind the page had, so the fixed case comes first.
  const Case cases[] = {{0, 700.0, 700.0}, {3, 12.6, 13.0}, {3, 12.5, 12.0}, {3, 13.5, 14.0}};
  for (const Case& c : cases) {
    // Each pass adds one more step, and the new step becomes the active one, so the checks below
    // read the step of this pass.
    Add(form, TFeature::fMetricsWidth);
    // The type has to be set before the value. A spin box rounds what it is given to its decimals,
    // so 12.6 entered while the box takes none would become 13 in the box, and the rounding on
    // storing would go untested.
    form.cbMetricsWidthType->setCurrentIndex(c.type);
    // Only a percentage takes decimals.
    EXPECT_EQ(form.edMetricsWidthWidth->decimals() > 0, c.type == 3);
    form.edMetricsWidthWidth->setValue(c.entered);
    // Stores the page in its step without a change of row.
    form.CommitAndShowSelected();
    auto* width = dynamic_cast<TTransformFeatureMetricsWidth*>(form.ActiveFeature());
    ASSERT_NE(width, nullptr);
    EXPECT_DOUBLE_EQ(width->Width, c.stored) << c.entered;
    EXPECT_EQ(width->WidthType, c.type);
  }
}

TEST_F(TransformDialog, CodePointsAreStoredInDollarNotationWithoutDuplicates) {
  // The notation is a global setting shared with other tests, so its value is saved here and put
  // back below.
  const uint8_t saved = CurrentCodePointNotation.load();
  // Text is parsed when a page is stored, not when it is typed. Decimal must therefore stay in
  // force until both pages have been committed.
  CurrentCodePointNotation = cpnDecimal;
  TTransformForm form;
  Init(form);
  Add(form, TFeature::fGlyphOverrideRangeByCodepoints);
  // 66 is hex 42 and 65 is hex 41. The second 66 is dropped and the order of first appearance
  // stays, so the result is "$42, $41" and not a sorted list.
  form.edGlyphOverrideRangeCharacters->setText(QStringLiteral("66, 65, 66"));
  Add(form, TFeature::fGlyphInsertCharacters);
  // 256 to 258 is hex 100 to 102. The single 257 already lies in that range and disappears, and
  // the range stays a range instead of being spelled out.
  form.edGlyphInsertCharactersCharacters->setText(QStringLiteral("256-258, 257"));
  form.cbGlyphInsertCharactersOverrideRange->setChecked(true);
  // Commits the insert page and shows the first step again, both still under decimal notation.
  SelectRow(form, 0);
  // Restored before the first ASSERT, so a failure there cannot leave decimal set for later tests.
  CurrentCodePointNotation = saved;

  auto* range = dynamic_cast<TTransformFeatureGlyphOverrideRangeByCodepoints*>(form.TransformProgram().Get(0));
  auto* insert = dynamic_cast<TTransformFeatureGlyphInsertCharacters*>(form.TransformProgram().Get(1));
  ASSERT_TRUE(range && insert);
  EXPECT_EQ(range->Characters, "$42, $41");
  EXPECT_EQ(insert->Characters, "$0100-$0102");
  EXPECT_TRUE(insert->OverrideRange);
  // Shown again as stored.
  EXPECT_EQ(form.edGlyphOverrideRangeCharacters->text(), "$42, $41");
}

// The speed buttons show the program's icons of the form's scale once shown.
TEST_F(TransformDialog, TheSpeedButtonsTakeTheIconsOfTheFormsScale) {
  TTransformForm form;
  Init(form);
  form.show();
  // The icons are taken when the form is shown, so the checks wait until the window is really on
  // screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Works out the expected list from the form's own pixel density, so the test holds on screens of
  // any scale.
  const TImageList* icons = dm().GetScaledIcons(ScaleByPPI(100, FormPPI(&form)), true);
  const std::pair<QToolButton*, TIconIndex> buttons[] = {
      {form.sbAdd, iiMoveRight}, {form.sbRemove, iiMoveLeft}, {form.sbMoveUp, iiMoveUp}, {form.sbMoveDown, iiMoveDown},
      {form.sbLoad, iiOpen},     {form.sbSave, iiSave},       {form.sbClear, iiDelete}};
  for (const auto& [button, icon] : buttons) {
    // Compares the list by pointer: the button must use the program's list for this scale, and one
    // with equal pictures for another scale would not do.
    EXPECT_EQ(ImageListOf(button), icons) << button->objectName().toStdString();
    EXPECT_EQ(ImageIndexOf(button), int(icon)) << button->objectName().toStdString();
    EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
  }
}

TEST_F(TransformDialog, RemovingARowSelectsTheSameRowElseTheNewLastElseNone) {
  TTransformForm form;
  Init(form);
  // Adding selects the new row, so after the loop the last of the three rows is current and is the
  // one the first click removes.
  for (TFeature f : {TFeature::fOutlineMove, TFeature::fOutlineMirror, TFeature::fOutlineOnOffCurve})
    Add(form, f);
  // Kept to recognise the step by identity after the rows shift; its index changes from 1 to 0
  // during the test.
  TBaseTransformFeature* mirror = form.TransformProgram().Get(1);
  TBaseTransformFeature* onOff = form.TransformProgram().Get(2);
  // The last row: the new last row is selected and shown.
  form.sbRemove->click();
  ASSERT_EQ(form.TransformProgram().Count(), 2);
  EXPECT_EQ(form.lbProgram->currentRow(), 1);
  EXPECT_EQ(form.ActiveFeature(), mirror);
  EXPECT_EQ(form.pcFeatureSettings->currentWidget(), form.PageOf(TFeature::fOutlineMirror));
  // The row is now the last of two, so it can go up but not down.
  EXPECT_FALSE(form.sbMoveDown->isEnabled());
  EXPECT_TRUE(form.sbMoveUp->isEnabled());
  (void)onOff;
  // The first row: the row that took its place is selected.
  SelectRow(form, 0);
  // Removes the move step at index 0. The mirror step slides from index 1 to 0, and the selection
  // stays on row 0.
  form.sbRemove->click();
  ASSERT_EQ(form.TransformProgram().Count(), 1);
  EXPECT_EQ(form.TransformProgram().Get(0), mirror);
  EXPECT_EQ(form.lbProgram->currentRow(), 0);
  EXPECT_EQ(form.ActiveFeature(), mirror);
  // A single row is both first and last, so neither direction is open.
  EXPECT_FALSE(form.sbMoveUp->isEnabled());
  EXPECT_FALSE(form.sbMoveDown->isEnabled());
  // The only row: nothing selected, the empty page.
  form.sbRemove->click();
  EXPECT_EQ(form.TransformProgram().Count(), 0);
  // Qt reports -1 when a list has no current row.
  EXPECT_EQ(form.lbProgram->currentRow(), -1);
  EXPECT_EQ(form.ActiveFeature(), nullptr);
  EXPECT_EQ(form.pcFeatureSettings->currentWidget(), form.tsNone);
  EXPECT_FALSE(form.sbRemove->isEnabled());
  EXPECT_FALSE(form.sbSave->isEnabled());
}

TEST_F(TransformDialog, MovingARowMovesItsStepAndKeepsItSelected) {
  TTransformForm form;
  Init(form);
  Add(form, TFeature::fOutlineMove);
  Add(form, TFeature::fOutlineMirror);
  TBaseTransformFeature* mirror = form.TransformProgram().Get(1);
  // The mirror step was added last and is therefore selected at row 1; the click swaps it with the
  // row above.
  form.sbMoveUp->click();
  EXPECT_EQ(form.TransformProgram().Get(0), mirror);
  EXPECT_EQ(form.lbProgram->currentRow(), 0);
  // The text must move along with the step, otherwise the list would name one step and edit
  // another.
  EXPECT_EQ(form.lbProgram->item(0)->text(), mirror->ToShortString());
  EXPECT_FALSE(form.sbMoveUp->isEnabled());
  EXPECT_TRUE(form.sbMoveDown->isEnabled());
}

TEST_F(TransformDialog, SavedProgramIsWellFormedAndReloadsEqual) {
  const QString path = qmtest::TestOutputPath(QStringLiteral("transform_dialog_program.xml"));
  QString xml;
  {
    // The first form lives in its own scope. It is gone before the file is read back, and as it
    // was not finalized, the second form gets the steps from the saved file alone.
    TTransformForm form;
    Init(form);
    Add(form, TFeature::fOutlineMove);
    form.seOutlinesMoveHorizontal->setValue(40);
    form.seOutlinesMoveVertical->setValue(-25);
    Add(form, TFeature::fOutlineScale);
    form.seOutlinesScaleHorizontal->setValue(50);
    form.seOutlinesScaleVertical->setValue(75.5);
    Add(form, TFeature::fOtherComments);
    // The angle bracket, the ampersand, the quotes and the line break must be escaped or kept by
    // the writer, or the file would be malformed or come back changed.
    form.mmOtherCommentsContent->setPlainText(QStringLiteral("a < b & \"c\"\nsecond line"));
    // Stands in for the file dialog, which would wait for a user.
    form.ChooseSaveFile = [&](const QString&, const QString&) { return path; };
    form.sbSave->click();
    EXPECT_EQ(form.lblProgram->text(), "Script (" + QFileInfo(path).fileName() + ")");
    // Taken after the click on Save, so that it includes what the click stored from the comment
    // page.
    xml = form.TransformProgram().ToXMLString();
  }
  QProcess lint;
  // An outside parser judges the file, so a writer and a reader that share the same mistake cannot
  // pass. With --noout it prints no document and reports through its exit code.
  lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
  // False if the tool cannot be started or does not end within 30 seconds; the test then fails
  // here instead of reading a meaningless exit code.
  ASSERT_TRUE(lint.waitForFinished(30000));
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

  TTransformForm again;
  Init(again);
  again.ChooseOpenFile = [&](const QString&) { return path; };
  again.sbLoad->click();
  // Comparing the whole text covers every option that is written, not just the few values checked
  // on the page below.
  EXPECT_EQ(again.TransformProgram().ToXMLString(), xml);
  EXPECT_EQ(again.lbProgram->count(), 3);
  EXPECT_EQ(again.lbProgram->currentRow(), 0);
  // Loading selects row 0, so the page shows the move step without a further click.
  EXPECT_EQ(again.seOutlinesMoveHorizontal->value(), 40);
  EXPECT_EQ(again.seOutlinesMoveVertical->value(), -25);
  EXPECT_EQ(again.lblProgram->text(), "Script (" + QFileInfo(path).fileName() + ")");
}

TEST_F(TransformDialog, StepsTheTreeDoesNotOfferLoadWithTheirEmptyPages) {
  TTransformProgram program;
  // Built directly, since the helper that clicks through the tree finds no leaf for these two
  // kinds.
  program.Add(CreateTransformFeature(TFeature::fMetricsLeftSideBearing));
  program.Add(CreateTransformFeature(TFeature::fEffectsRandomOnOffCurve));
  const QString path = qmtest::TestOutputPath(QStringLiteral("transform_dialog_hidden_steps.xml"));
  program.SaveToFile(path);

  TTransformForm form;
  Init(form);
  EXPECT_EQ(Leaf(form, TFeature::fMetricsLeftSideBearing), nullptr);
  EXPECT_EQ(Leaf(form, TFeature::fEffectsRandomOnOffCurve), nullptr);
  form.LoadProgramFromFile(path);
  ASSERT_EQ(form.TransformProgram().Count(), 2);
  QWidget* lsb = form.PageOf(TFeature::fMetricsLeftSideBearing);
  EXPECT_EQ(form.pcFeatureSettings->currentWidget(), lsb);
  // Guards the next line, which reads the text through this pointer.
  ASSERT_NE(lsb->findChild<QLabel*>(), nullptr);
  EXPECT_EQ(lsb->findChild<QLabel*>()->text(), "<No Settings>");
  SelectRow(form, 1);
  QWidget* random = form.PageOf(TFeature::fEffectsRandomOnOffCurve);
  EXPECT_EQ(form.pcFeatureSettings->currentWidget(), random);
  EXPECT_EQ(random->findChild<QLabel*>()->text(), "<No Settings>");
}

TEST_F(TransformDialog, ClearAsksAndKeepsTheScriptLabel) {
  const QString path = qmtest::TestOutputPath(QStringLiteral("transform_dialog_clear.xml"));
  TTransformProgram program;
  program.Add(CreateTransformFeature(TFeature::fOutlineMove));
  program.SaveToFile(path);
  TTransformForm form;
  Init(form);
  form.ChooseOpenFile = [&](const QString&) { return path; };
  form.sbLoad->click();
  QString asked;
  // The callback captures this by reference, so one callback can refuse the first click and agree
  // to the second.
  bool answer = false;
  form.Confirm = [&](const QString& aQuestion) {
    asked = aQuestion;
    return answer;
  };
  form.sbClear->click();
  EXPECT_EQ(asked, "Are you sure you want to clear this script?");
  // Declining leaves the step in place.
  EXPECT_EQ(form.TransformProgram().Count(), 1);
  answer = true;
  form.sbClear->click();
  EXPECT_EQ(form.TransformProgram().Count(), 0);
  EXPECT_EQ(form.lbProgram->count(), 0);
  EXPECT_EQ(form.pcFeatureSettings->currentWidget(), form.tsNone);
  // The label goes on naming the opened file although its steps are gone from the list.
  EXPECT_EQ(form.lblProgram->text(), "Script (" + QFileInfo(path).fileName() + ")");
}

// Finalize keeps the confirmed program for the next dialog; a dialog that
// is cancelled (no Finalize) leaves the kept one alone.
TEST_F(TransformDialog, FinalizeKeepsTheProgramForTheNextDialog) {
  {
    TTransformForm form;
    Init(form);
    Add(form, TFeature::fOutlineRotate);
    form.seOutlinesRotateAngle->setValue(90);
    // No row was changed since 90 was entered, so Finalize itself has to store the shown page
    // before it writes the kept file.
    form.Finalize();
  }
  {
    // This dialog starts with the kept rotate step and adds a mirror step to its own copy, which
    // goes away with the form.
    TTransformForm cancelled;
    Init(cancelled);
    Add(cancelled, TFeature::fOutlineMirror);
  }
  TTransformForm form;
  Init(form);
  // Two steps here would mean that the cancelled dialog had written its program.
  ASSERT_EQ(form.TransformProgram().Count(), 1);
  auto* rotate = dynamic_cast<TTransformFeatureOutlineRotate*>(form.TransformProgram().Get(0));
  ASSERT_NE(rotate, nullptr);
  EXPECT_DOUBLE_EQ(rotate->Angle, -90.0);
  EXPECT_DOUBLE_EQ(form.seOutlinesRotateAngle->value(), 90.0);
}

TEST_F(TransformDialog, ADamagedKeptProgramOpensTheDialogWithoutSteps) {
  QFile file(TTransformForm::CurrentProgramPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Two elements are left open, so the text is not well-formed XML. It must be on disk before
  // Init, because Initialize reads it.
  file.write("<DATA><TransformScript><Nonsense/>");
  file.close();
  TTransformForm form;
  Init(form);
  EXPECT_EQ(form.TransformProgram().Count(), 0);
  EXPECT_EQ(form.lbProgram->count(), 0);
}

}  // namespace

namespace {

// A code-point text that does not parse is told when it is stored, and OK
// keeps the dialog open; nothing escapes the click.
TEST_F(TransformDialog, AnUnreadableCodePointIsToldAndOkKeepsTheDialogOpen) {
  TTransformForm form;
  Init(form);
  Add(form, TFeature::fGlyphOverrideRangeByCodepoints);
  // In "$" notation the text is kept as typed; another notation is parsed.
  const uint8_t saved = CurrentCodePointNotation.load();
  CurrentCodePointNotation = cpnDecimal;
  form.edGlyphOverrideRangeCharacters->setText(QStringLiteral("65, zz"));
  QStringList errors;
  // Collects the messages, so that no message box opens and the number of reports can be checked.
  form.ShowError = [&](const QString& aText) { errors << aText; };
  form.show();
  form.btnOk->click();
  EXPECT_EQ(errors.size(), 1);
  EXPECT_TRUE(form.isVisible());
  // A rejected QDialog also has the result 0, so the check that the form is still visible is
  // needed to tell the two apart.
  EXPECT_EQ(form.result(), 0);
  auto* range = dynamic_cast<TTransformFeatureGlyphOverrideRangeByCodepoints*>(form.ActiveFeature());
  ASSERT_NE(range, nullptr);
  // The text is stored as a whole or not at all: the readable 65 before the bad part is not kept.
  EXPECT_EQ(range->Characters, "");
  form.edGlyphOverrideRangeCharacters->setText(QStringLiteral("65"));
  form.btnOk->click();
  // The click on OK parses the text, so decimal had to last until the second click was done.
  CurrentCodePointNotation = saved;
  EXPECT_EQ(form.result(), int(QDialog::Accepted));
  // 65 is hex 41. The step is the same object as before the failed attempt, now with its text.
  EXPECT_EQ(range->Characters, "$41");
}

// A page that cannot be stored keeps its row selected; removing then takes
// the row's own step, and the rows left still name live steps.
TEST_F(TransformDialog, AnUnstorablePageKeepsItsRowAndRemoveTakesTheRowsStep) {
  TTransformForm form;
  Init(form);
  Add(form, TFeature::fOutlineMove);
  Add(form, TFeature::fGlyphOverrideRangeByCodepoints);
  Add(form, TFeature::fOutlineMirror);
  TBaseTransformFeature* move = form.TransformProgram().Get(0);
  TBaseTransformFeature* range = form.TransformProgram().Get(1);
  TBaseTransformFeature* mirror = form.TransformProgram().Get(2);
  const uint8_t saved = CurrentCodePointNotation.load();
  CurrentCodePointNotation = cpnDecimal;
  QStringList errors;
  form.ShowError = [&](const QString& aText) { errors << aText; };
  // Leaves the mirror page, which can be stored, and shows the code-point page.
  SelectRow(form, 1);
  form.edGlyphOverrideRangeCharacters->setText(QStringLiteral("zz"));
  // The row change tries to store "zz" and fails, so the list has to go back to row 1.
  SelectRow(form, 0);
  // Putting the selection back is a row change too; it must not report the same text a second
  // time.
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(form.lbProgram->currentRow(), 1);
  EXPECT_EQ(form.ActiveFeature(), range);
  EXPECT_EQ(form.pcFeatureSettings->currentWidget(), form.PageOf(TFeature::fGlyphOverrideRangeByCodepoints));
  // Removing must work although the page cannot be stored, and it must take the step at row 1, not
  // the one at row 0 that was just asked for.
  form.sbRemove->click();
  CurrentCodePointNotation = saved;
  ASSERT_EQ(form.TransformProgram().Count(), 2);
  EXPECT_EQ(form.TransformProgram().Get(0), move);
  EXPECT_EQ(form.TransformProgram().Get(1), mirror);
  ASSERT_EQ(form.lbProgram->count(), 2);
  // Visits each remaining row, since a row that still pointed to the removed step would only show
  // when selected.
  for (int row = 0; row < 2; ++row) {
    SelectRow(form, row);
    EXPECT_EQ(form.ActiveFeature(), form.TransformProgram().Get(row)) << row;
    EXPECT_EQ(form.lbProgram->item(row)->text(), form.TransformProgram().Get(row)->ToShortString()) << row;
  }
}

}  // namespace

#include "dialogs/fontdialogs.requests.h"
#include "fontmanager/truetypefontmanager.transformer.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "support/recordingui.h"

namespace {

// The window's answer to the command: the real dialog, its OK pressed after
// the test set a Rotate step on its page.
class TDialogUI : public qmtest::TRecordingUIService, public TFontDialogsRequests {
 public:
  // False makes the command see a cancelled dialog, even though the OK button inside has been
  // clicked.
  bool Ok = true;
  int Shown = 0;
  // -1 means that the dialog has not been run, which differs from a run with 0 glyphs selected.
  int SelectedCount = -1;

 protected:
  bool RunGlyphTransformer(TTransformForm& aForm) override {
    ++Shown;
    SelectedCount = aForm.SelectedGlyphListCount;
    Add(aForm, TFeature::fOutlineRotate);
    aForm.seOutlinesRotateAngle->setValue(90);
    aForm.btnOk->click();
    // Both must hold: the test wants acceptance, and the form really closed as accepted.
    return Ok && aForm.result() == QDialog::Accepted;
  }
};

TEST_F(TransformDialog, TheCommandRunsTheDialogsProgramAsOneUndoStep) {
  TDialogUI ui;
  H.Manager.SetUIService(&ui);
  TGlyphContainer* a = H.Glyph(QStringLiteral("A"));
  ASSERT_NE(a, nullptr);
  // One glyph is selected, which the command has to pass on to the form as a count of 1.
  H.Select({a->GlyphIndex()});
  const QByteArray before = H.FontBytes();
  // Starts the undo count at 0, so the counts below come from the command alone.
  H.Manager.UndoRedoRepeat().Clear();

  // Cancelled: nothing changes and the kept program is not written.
  ui.Ok = false;
  TTransformerCommands(H.Manager).Transform();
  EXPECT_EQ(ui.Shown, 1);
  EXPECT_EQ(ui.SelectedCount, 1);
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 0);
  // Compared inside EXPECT_TRUE so that a failure does not print the bytes of two whole fonts.
  EXPECT_TRUE(H.FontBytes() == before);
  EXPECT_FALSE(QFile::exists(TTransformForm::CurrentProgramPath()));

  ui.Ok = true;
  TTransformerCommands(H.Manager).Transform();
  ASSERT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 1);
  EXPECT_EQ(H.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Glyph Transformer"));
  EXPECT_FALSE(H.FontBytes() == before);
  EXPECT_TRUE(QFile::exists(TTransformForm::CurrentProgramPath()));
  // Undoing once must bring back the font byte for byte, so the entry has to cover all that the
  // program changed.
  H.Manager.PerformUndo();
  EXPECT_TRUE(H.FontBytes() == before);
  // The manager lives in the fixture and outlasts the local ui, so its pointer has to be cleared
  // before ui is destroyed.
  H.Manager.SetUIService(nullptr);
}

}  // namespace

namespace {

TEST_F(TransformDialog, ReferencePointPanelsFollowTheirChoice) {
  TTransformForm form;
  Init(form);
  Add(form, TFeature::fOutlineRotate);
  // Packs two flags into one text, corners first: "10" means that the corner panel is enabled and
  // the fixed panel is not.
  auto state = [](QWidget* aCorners, QWidget* aFixed) {
    return QStringLiteral("%1%2").arg(int(aCorners->isEnabled())).arg(int(aFixed->isEnabled()));
  };
  EXPECT_EQ(state(form.pnlOutlinesRotateCorners, form.pnlOutlinesRotateFixed), "00");
  form.cbOutlinesRotateAroundType->setCurrentIndex(1);
  EXPECT_EQ(state(form.pnlOutlinesRotateCorners, form.pnlOutlinesRotateFixed), "10");
  // Disabling a Qt widget disables its children too, so the buttons and boxes inside a panel
  // follow the panel's state.
  EXPECT_TRUE(form.rbOutlinesRotate[4]->isEnabled());
  form.cbOutlinesRotateAroundType->setCurrentIndex(2);
  EXPECT_EQ(state(form.pnlOutlinesRotateCorners, form.pnlOutlinesRotateFixed), "01");
  EXPECT_FALSE(form.rbOutlinesRotate[4]->isEnabled());
  EXPECT_TRUE(form.seOutlinesRotateXPos->isEnabled());
  // Scale: the contour's corner uses the corner panel too.
  form.cbOutlinesScaleAroundType->setCurrentIndex(3);
  // The selected step is still the rotation; the controls of pages not shown follow their choices
  // as well.
  EXPECT_EQ(state(form.pnlOutlinesScaleCorners, form.pnlOutlinesScaleFixed), "10");
  EXPECT_FALSE(form.seOutlinesScaleThicknessAmount->isEnabled());
  form.cbOutlinesScalePreserveThickness->setChecked(true);
  EXPECT_TRUE(form.seOutlinesScaleThicknessAmount->isEnabled());
  // Bearings: "Do  Nothing" leaves no value to enter.
  form.cbMetricsBearingsRightType->setCurrentIndex(3);
  EXPECT_FALSE(form.edMetricsBearingsRight->isEnabled());
  EXPECT_TRUE(form.edMetricsBearingsLeft->isEnabled());
  // Position: one axis leaves the other's value unused.
  form.cbOutlinesPositionCoverage->setCurrentIndex(1);
  EXPECT_FALSE(form.seOutlinesPositionVertical->isEnabled());
  EXPECT_TRUE(form.seOutlinesPositionHorizontal->isEnabled());
  // A corner chosen on the page is stored by its place.
  form.cbOutlinesRotateAroundType->setCurrentIndex(1);
  form.rbOutlinesRotate[8]->setChecked(true);
  // The rotate step is still selected, so this writes the rotate page, whatever was changed on the
  // other pages above.
  form.CommitAndShowSelected();
  EXPECT_EQ(dynamic_cast<TTransformFeatureOutlineRotate*>(form.ActiveFeature())->AroundCorner,
            int32_t(TCornerKind::ckRightBottom));
  EXPECT_EQ(dynamic_cast<TTransformFeatureOutlineRotate*>(form.ActiveFeature())->AroundType, 1);
}

TEST_F(TransformDialog, ValidateRewritesTheCodePointsAndCountsThem) {
  const uint8_t saved = CurrentCodePointNotation.load();
  CurrentCodePointNotation = cpnDecimal;
  TTransformForm form;
  Init(form);
  QStringList told;
  form.ShowInformation = [&](const QString& aText) { told << aText; };
  Add(form, TFeature::fGlyphInsertCharacters);
  // The second 66 is dropped and the first keeps its place, which leaves 66, 65, 67 and a count of
  // 3. The field stays in decimal, unlike the stored text, which uses dollar notation.
  form.edGlyphInsertCharactersCharacters->setText(QStringLiteral("66, 65, 66, 67"));
  form.btnValidateCodepoints->click();
  CurrentCodePointNotation = saved;
  EXPECT_EQ(form.edGlyphInsertCharactersCharacters->text(), "66, 65, 67");
  EXPECT_EQ(told, QStringList{"Number of characters: 3"});
}

}  // namespace

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

TEST_F(TransformDialog, ADroppedScriptOpensAndNamesTheLabel) {
  const QString path = qmtest::TestOutputPath(QStringLiteral("transform_dialog_dropped.xml"));
  TTransformProgram program;
  program.Add(CreateTransformFeature(TFeature::fOutlineMirror));
  program.Add(CreateTransformFeature(TFeature::fOutlineMove));
  program.SaveToFile(path);
  // Read before the drop, to show afterwards that the setting has not moved.
  const QString folderBefore = AppSettings().OpenDialogInitialDirTransform;
  TTransformForm form;
  Init(form);
  QStringList errors;
  form.ShowError = [&](const QString& aText) { errors << aText; };
  // The events keep a plain pointer to this object, so it has to outlive both of them.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())});
  // As a drag does it: the list takes the drag, then the drop.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Sent to the viewport, because that is the widget of an item view that receives drags and
  // drops.
  QApplication::sendEvent(form.lbProgram->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.lbProgram->viewport(), &drop);
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
  EXPECT_EQ(errors, QStringList());
  ASSERT_EQ(form.TransformProgram().Count(), 2);
  // The mirror step comes first, as in the file, so the drop keeps the order of the steps.
  EXPECT_EQ(form.TransformProgram().Get(0)->Feature(), TFeature::fOutlineMirror);
  EXPECT_EQ(form.lbProgram->currentRow(), 0);
  EXPECT_EQ(form.lblProgram->text(), "Script (" + QFileInfo(path).fileName() + ")");
  // A drop is not a choice of folder.
  EXPECT_EQ(AppSettings().OpenDialogInitialDirTransform, folderBefore);
}

}  // namespace
