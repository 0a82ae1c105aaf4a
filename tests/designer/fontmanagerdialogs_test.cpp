// The sequence dialog and the anchor manager as the font manager opens
// them on NotoSans-Regular: the count texts, what the add sub-dialog
// refuses, the one undo step a change makes (none without one), and the
// exported cmap's sequences as fontTools reads them.
#include <gtest/gtest.h>

#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>

#include "designer/anchormanagerfrm.h"
#include "designer/designer.requests.h"
#include "designer/uvsfrm.h"
#include "designertestsupport.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/univarsequences.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/gui/forms.bvbase.h"
#include "foundation/utils.numbers.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "support/actionharness.h"
#include "support/messagerecorder.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// The window's UI service with the two dialogs run by the test.
class TDesignerUI : public qmtest::TRecordingUIService, public TDesignerDialogsRequests {
 public:
  // Each handler plays the user for one dialog, and its result stands for OK (true) or Cancel
  // (false). A handler that is not set counts as Cancel, so a test sets it before it calls ShowUVS
  // or ShowAnchorManager.
  std::function<bool(TUVSForm&)> OnUVS;
  std::function<bool(TAnchorManagerForm&)> OnAnchors;

 protected:
  bool RunUVS(TUVSForm& aForm) override { return OnUVS && OnUVS(aForm); }
  bool RunAnchorManager(TAnchorManagerForm& aForm) override { return OnAnchors && OnAnchors(aForm); }
};

// Fills the add sub-dialog that opens next and presses OK (it may stay open
// on a refusal: then Cancel).
void AnswerAddForm(const QString& aBase, const QString& aSelector, const QString& aGlyph) {
  // Call this before the click that opens the sub-dialog, because that click does not return until
  // the dialog is closed. The strings are captured by copy, since the lambda runs after this
  // function has returned.
  designertest::AnswerNextDialog<TAddUVSForm>([=](TAddUVSForm& aForm) {
    aForm.edBase->setText(aBase);
    aForm.edSelector->setText(aSelector);
    aForm.edGlyph->setText(aGlyph);
    QTest::mouseClick(aForm.btnOK, Qt::LeftButton);
    // Still visible after OK means the input was refused. Without the reject the sub-dialog would
    // stay open and the test would hang in its click.
    if (aForm.isVisible()) aForm.reject();
  });
}

// Reads one column from top to bottom, so a comparison with a list checks the order and the number
// of rows as well as their texts.
QStringList DialogRowTexts(const QTreeWidget* aTree, int aColumn) {
  QStringList texts;
  for (int i = 0; i < aTree->topLevelItemCount(); ++i) texts << aTree->topLevelItem(i)->text(aColumn);
  return texts;
}

// Opens the font anew for each test, so the sequences, anchor classes and undo steps of one test
// do not reach the next. A skip in SetUp also keeps the test body from running.
class FontManagerDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The notation is a global setting that decides how code points are written. The expected
    // "$41" and "$FE00" rely on it, so it is set here and not left to what ran before.
    CurrentCodePointNotation = cpnHexadecimalDollar;
    QString skip;
    if (!H.OpenFont(QString::fromLatin1(qmtest::kNotoSans), skip)) GTEST_SKIP() << skip.toStdString();
    H.Manager.SetUIService(&UI);
  }
  int32_t Undos() { return H.Manager.UndoRedoRepeat().UndoCount(); }

  qmtest::TActionHarness H;
  TDesignerUI UI;
};

}  // namespace

TEST_F(FontManagerDialogs, TheSequenceListCountsAndTheAddDialogRefuses) {
  // Collects the messages shown from here on, so it has to exist before the first click that can
  // be refused.
  qmtest::TMessages messages;
  TFontContainer& font = H.Doc();
  TUVSForm form(nullptr, &font);
  form.Initialize();
  EXPECT_EQ(form.lblCount->text(), QStringLiteral("The font contains 0 UVSes"));
  EXPECT_FALSE(form.btnClear->isEnabled());

  AnswerAddForm("$0041", "$FE00", "A");
  QTest::mouseClick(form.btnAdd, Qt::LeftButton);
  EXPECT_EQ(form.lblCount->text(), QStringLiteral("The font contains 1 UVS"));
  AnswerAddForm("$0041", "$FE01", "B");
  QTest::mouseClick(form.btnAdd, Qt::LeftButton);
  EXPECT_EQ(form.lblCount->text(), QStringLiteral("The font contains 2 UVSes"));
  EXPECT_TRUE(messages.Seen.isEmpty());
  EXPECT_EQ(DialogRowTexts(form.vstGlyphNames, 1), (QStringList{"A", "B"}));
  // The code points are written from their values, not from the typed text: "$0041" comes back as
  // "$41".
  EXPECT_EQ(DialogRowTexts(form.vstGlyphNames, 2), (QStringList{"$41", "$41"}));
  EXPECT_EQ(DialogRowTexts(form.vstGlyphNames, 3), (QStringList{"$FE00", "$FE01"}));
  // A is the base's own glyph, B is not.
  EXPECT_EQ(DialogRowTexts(form.vstGlyphNames, 4), (QStringList{"Default", "Non-default"}));

  // Each row breaks one rule and keeps to those checked before it. In the last, 65 and 65024 are
  // the decimal forms of $41 and $FE00, the first sequence entered. Its glyph C is new, yet it is
  // refused: only base and selector make a sequence unique.
  for (const auto& [base, selector, glyph, message] : std::vector<std::tuple<QString, QString, QString, QString>>{
           {"x41", "$FE00", "A", "Please provide a valid code point for the base."},
           {"$0042", "", "A", "Please provide a valid code point for the selector."},
           {"$0042", "$FE00", "nosuchglyph", "Glyph not found in the font. Please provide a valid glyph name."},
           {"65", "65024", "C", "This sequence already exists. Please provide a unique combination of base and "
                                "selector."}}) {
    // Emptied for each row, so that the comparison demands exactly one message from this attempt.
    messages.Seen.clear();
    AnswerAddForm(base, selector, glyph);
    QTest::mouseClick(form.btnAdd, Qt::LeftButton);
    EXPECT_EQ(messages.Seen, QStringList{message}) << base.toStdString();
  }
  EXPECT_EQ(form.UniVarSequences().Count(), 2);

  // Modifying without a new base and selector passes the uniqueness test.
  messages.Seen.clear();
  // Row 1 is the sequence $41 $FE01 with glyph B. Modify works on the current row, so the row is
  // chosen before the button is tested and clicked.
  form.vstGlyphNames->setCurrentItem(form.vstGlyphNames->topLevelItem(1));
  ASSERT_TRUE(form.btnModify->isEnabled());
  // AnswerAddForm would overwrite all three fields. This answer changes only the glyph and so
  // shows that the dialog opens with the old base filled in, and that a sequence does not clash
  // with itself.
  designertest::AnswerNextDialog<TAddUVSForm>([](TAddUVSForm& aForm) {
    EXPECT_EQ(aForm.edBase->text(), QStringLiteral("$41"));
    aForm.edGlyph->setText(QStringLiteral("C"));
    QTest::mouseClick(aForm.btnOK, Qt::LeftButton);
  });
  QTest::mouseClick(form.btnModify, Qt::LeftButton);
  EXPECT_TRUE(messages.Seen.isEmpty());
  EXPECT_EQ(DialogRowTexts(form.vstGlyphNames, 1), (QStringList{"A", "C"}));
  EXPECT_EQ(form.UniVarSequences().Count(), 2);

  // Delete takes the whole selection: one click removes both rows and brings the count back to 0.
  form.vstGlyphNames->selectAll();
  QTest::mouseClick(form.btnDelete, Qt::LeftButton);
  EXPECT_EQ(form.lblCount->text(), QStringLiteral("The font contains 0 UVSes"));
}

// The index column draws each sequence's glyph small before its index, in
// rows of 28 pixels at 96 dpi: ink left of the number for A, none for space.
TEST_F(FontManagerDialogs, TheIndexColumnDrawsTheSequencesGlyphBeforeItsIndex) {
  TFontContainer& font = H.Doc();
  TUVSForm form(nullptr, &font);
  TGlyphContainer* letter = nullptr;
  TGlyphContainer* space = nullptr;
  ASSERT_TRUE(font.GlyphByName(QStringLiteral("A"), letter) && letter);
  ASSERT_TRUE(font.GlyphByName(QStringLiteral("space"), space) && space);
  // The sequences go straight into the form's list before Initialize builds the rows, which puts A
  // in row 0 and space in row 1.
  form.UniVarSequences().AddSequence(0x41, 0xFE00, letter);
  form.UniVarSequences().AddSequence(0x20, 0xFE00, space);
  form.Initialize();
  form.resize(640, 400);
  // A highlighted or current row could be painted in other colours, and those pixels would be
  // counted as ink.
  form.vstGlyphNames->clearSelection();
  form.vstGlyphNames->setCurrentItem(nullptr);
  const QImage picture = form.vstGlyphNames->viewport()->grab().toImage();
  const int ppi = FormPPI(&form);
  // Counts the pixels that differ from the cell's background in a strip from 8 to 30 pixels,
  // scaled by the form's resolution. At 96 dpi that is 22 columns by 28 rows, 616 pixels.
  const auto inkPixels = [&](int aRow) {
    const QRect cell = form.vstGlyphNames->visualItemRect(form.vstGlyphNames->topLevelItem(aRow));
    EXPECT_EQ(cell.height(), ScaleByPPI(28, ppi));
    // Sampled one pixel inside the cell's corner, left of the strip where the glyph is looked for.
    const QColor background = picture.pixelColor(cell.left() + 1, cell.top() + 1);
    int ink = 0;
    // Between the ink's left edge and the number, which starts 32 pixels in at the least.
    for (int x = cell.left() + ScaleByPPI(8, ppi); x < cell.left() + ScaleByPPI(30, ppi); ++x)
      for (int y = cell.top(); y <= cell.bottom(); ++y) ink += picture.pixelColor(x, y) != background;
    return ink;
  };
  EXPECT_GT(inkPixels(0), 20);
  // The space has a row and an index but no outline. Zero ink also proves that the number itself
  // does not reach into the strip, so the ink counted for A is the glyph's.
  EXPECT_EQ(inkPixels(1), 0);
}

TEST_F(FontManagerDialogs, OkWithANewSequenceIsOneStepThatUndoesAndExportsAsFormat14) {
  TFontContainer& font = H.Doc();
  ASSERT_EQ(font.UniVarSequences().Count(), 0);
  // OK without a change records nothing.
  UI.OnUVS = [](TUVSForm&) { return true; };
  // The handler said OK, but the result is still false: ShowUVS reports a change, not merely how
  // the dialog was closed.
  EXPECT_FALSE(H.Manager.ShowUVS());
  EXPECT_EQ(Undos(), 0);

  // Two additions in one visit to the dialog must end up as a single undo step. The glyph B is not
  // the one the font maps U+0030 to, so the second sequence is a non-default one.
  UI.OnUVS = [](TUVSForm& aForm) {
    AnswerAddForm("$0041", "$FE00", "A");
    QTest::mouseClick(aForm.btnAdd, Qt::LeftButton);
    AnswerAddForm("$0030", "$FE01", "B");
    QTest::mouseClick(aForm.btnAdd, Qt::LeftButton);
    return true;
  };
  EXPECT_TRUE(H.Manager.ShowUVS());
  ASSERT_EQ(Undos(), 1);
  EXPECT_EQ(H.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Unicode Variation Sequences"));
  ASSERT_EQ(font.UniVarSequences().Count(), 2);
  // The list keeps the order of entry: $30 was added second and stays second, although it is lower
  // than $41.
  EXPECT_EQ(font.UniVarSequences().Get(1)->Base, 0x30);

  // Cancel after a change records nothing either.
  UI.OnUVS = [](TUVSForm& aForm) {
    // This empties the form's own list. The font keeps its two sequences, which the export below
    // still finds.
    aForm.UniVarSequences().Clear();
    return false;
  };
  EXPECT_FALSE(H.Manager.ShowUVS());
  EXPECT_EQ(Undos(), 1);

  const QString ttf = qmtest::OutputPath(QStringLiteral("uvs_noto.ttf"));
  // A file left by an earlier run must not pass for the result of this export.
  QFile::remove(ttf);
  H.Manager.Project().ExportSettings().WriteString(QStringLiteral("options.ttf"), QStringLiteral("filename"), ttf);
  ASSERT_TRUE(H.Manager.ExportFontDesktop());
  QProcess python;
  // Reads the cmap subtable of platform 0, encoding 5, where the variation sequences are. Glyphs
  // are printed by the code point that maps to them, not by name, so the expected text holds even
  // if the export names them differently. In uvsDict a default sequence has None for its glyph,
  // and the "and" passes that through to the output.
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\n"
                               "f = TTFont(sys.argv[1])\n"
                               "t = f['cmap'].getcmap(0, 5)\n"
                               "by = {g: '%04X' % c for c, g in f.getBestCmap().items()}\n"
                               "for s in sorted(t.uvsDict):\n"
                               "  print('%X' % s, ' '.join('%X:%s' % (b, g and 'glyph of ' + by[g])\n"
                               "                           for b, g in sorted(t.uvsDict[s])))\n"),
                ttf});
  ASSERT_TRUE(python.waitForFinished(60000));
  // Checked before the exit code, because a failed import also ends Python with an error and would
  // look like a bad export.
  if (python.readAllStandardError().contains("No module named")) GTEST_SKIP() << "fontTools is not installed";
  ASSERT_EQ(python.exitCode(), 0);
  // A default sequence carries no glyph; the other one names the glyph
  // that the font maps U+0042 to.
  EXPECT_EQ(QString::fromLatin1(python.readAllStandardOutput()),
            QStringLiteral("FE00 41:None\nFE01 30:glyph of 0042\n"));

  // One undo takes back both sequences, as they were recorded together.
  H.Manager.PerformUndo();
  EXPECT_EQ(font.UniVarSequences().Count(), 0);
}

TEST_F(FontManagerDialogs, ClosingTheAnchorManagerAfterARenameIsOneDesignerStep) {
  TAnchorClassList& classes = H.Doc().FeatureSet().AnchorClasses();
  ASSERT_GT(classes.Count(), 0);
  const QString first = classes.Items(0)->Name();
  // Closed without a change: no step.
  UI.OnAnchors = [](TAnchorManagerForm& aForm) {
    QTest::mouseClick(aForm.btnClose, Qt::LeftButton);
    // The handler passes on the form's own result, so the test covers what the Close button
    // decides and not an answer made up here.
    return aForm.result() == QDialog::Accepted;
  };
  EXPECT_FALSE(H.Manager.ShowAnchorManager());
  EXPECT_EQ(Undos(), 0);
  // A rename, then the window closed otherwise: the copy is dropped.
  const auto rename = [](TAnchorManagerForm& aForm) {
    designertest::AnswerNextDialog<QInputDialog>([](QInputDialog& aBox) {
      aBox.setTextValue(QStringLiteral("renamed_top"));
      aBox.accept();
    });
    aForm.lbClasses->setCurrentRow(0);
    aForm.acRename->trigger();
  };
  UI.OnAnchors = [&rename](TAnchorManagerForm& aForm) {
    rename(aForm);
    aForm.reject();
    return aForm.result() == QDialog::Accepted;
  };
  EXPECT_FALSE(H.Manager.ShowAnchorManager());
  EXPECT_EQ(classes.Items(0)->Name(), first);
  EXPECT_EQ(Undos(), 0);

  UI.OnAnchors = [&rename](TAnchorManagerForm& aForm) {
    rename(aForm);
    // Looked at before Close, to show that the form already holds the new name at this point.
    EXPECT_EQ(aForm.Names().value(0), QStringLiteral("renamed_top"));
    QTest::mouseClick(aForm.btnClose, Qt::LeftButton);
    return aForm.result() == QDialog::Accepted;
  };
  EXPECT_TRUE(H.Manager.ShowAnchorManager());
  ASSERT_EQ(Undos(), 1);
  EXPECT_EQ(H.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("OpenType Designer Changes"));
  // The list is fetched again after the change, and once more after the undo, so the checks do not
  // depend on the reference taken at the start still being the current one.
  TAnchorClassList& after = H.Doc().FeatureSet().AnchorClasses();
  EXPECT_EQ(after.Items(0)->Name(), QStringLiteral("renamed_top"));
  H.Manager.PerformUndo();
  EXPECT_EQ(H.Doc().FeatureSet().AnchorClasses().Items(0)->Name(), first);
}
