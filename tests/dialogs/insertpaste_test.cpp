// The insert glyphs and paste special dialogs: what they open with from the
// settings, what they give back and store, and the font manager's insert
// command that takes the insert dialog's result.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "dialogs/fontdialogs.requests.h"
#include "dialogs/glyphnamefrm.h"
#include "dialogs/insertglyphfrm.h"
#include "dialogs/tagsfrm.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/adobeglyphlistunit.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/utils.numbers.h"
#include "support/actionharness.h"
#include "support/messagerecorder.h"

using namespace qm;

namespace {

// Puts the settings a test changes back when it ends.
class TKeptSettings {
 public:
  template <class T>
  void Keep(T& aSetting) {
    // The lambda holds the setting by reference and its present value by copy, so Keep has to run
    // before the test changes the setting, and the setting has to outlive this object.
    fRestore.push_back([&aSetting, value = aSetting] { aSetting = value; });
  }
  // Runs on each way out of a test, a failed ASSERT or a skip included. The values go back in the
  // order they were kept, so a setting kept twice would end with the value of the later Keep.
  ~TKeptSettings() {
    for (auto& restore : fRestore) restore();
  }

 private:
  // Settings of different types, such as int and bool, share one list because each entry hides its
  // type in a closure.
  std::vector<std::function<void()>> fRestore;
};

// Covers the settings that the insert tests write, either directly or through the dialog. A test
// that touches a further setting has to add it here, or the change reaches the tests that run
// after it.
void KeepInsertSettings(TKeptSettings& aKept) {
  TAppSettings& s = AppSettings();
  aKept.Keep(s.InsertGlyphsPage);
  aKept.Keep(s.InsertGlyphsCB1);
  aKept.Keep(s.InsertGlyphsCB2);
  aKept.Keep(s.InsertGlyphsRanges);
}

// Finalize stores the whole dialog, not just the box a test is about, so the full set is kept even
// for tests that assign a single setting.
void KeepPasteSettings(TKeptSettings& aKept) {
  TAppSettings& s = AppSettings();
  aKept.Keep(s.PasteSpecialDestination);
  aKept.Keep(s.PasteSpecialGlyphName);
  aKept.Keep(s.PasteSpecialNoteTagExport);
  aKept.Keep(s.PasteSpecialGlyphOTType);
  aKept.Keep(s.PasteSpecialExpressions);
  aKept.Keep(s.PasteSpecialColorOutlines);
  aKept.Keep(s.PasteSpecialCodepoints);
  aKept.Keep(s.PasteSpecialCodepointsOption);
  aKept.Keep(s.PasteSpecialAllLayers);
  aKept.Keep(s.PasteSpecialOutlineData);
  aKept.Keep(s.PasteSpecialOutlineDecompose);
  aKept.Keep(s.PasteSpecialMetrics);
  aKept.Keep(s.PasteSpecialMetricsOption);
  aKept.Keep(s.PasteSpecialAnchors);
  aKept.Keep(s.PasteSpecialBackground);
  aKept.Keep(s.PasteSpecialHelperLayers);
  aKept.Keep(s.PasteSpecialPathDecorations);
}

// Joins the names of up to aCount glyphs from index aFrom with spaces. It stops at the font's last
// glyph, so a range past the end gives a shorter or empty text instead of a bad index. The casts
// are there because Count and Items are called on a non-const font.
QString Names(const TFontContainer& aFont, int aFrom, int aCount) {
  QStringList names;
  for (int i = aFrom; i < aFrom + aCount && i < const_cast<TFontContainer&>(aFont).Count(); ++i)
    names << const_cast<TFontContainer&>(aFont).Items(i)->Name();
  return names.join(QLatin1Char(' '));
}

struct InsertGlyphsDialog : ::testing::Test {
  void SetUp() override {
    // Comes before the font is opened, so that the settings are already recorded when the test is
    // skipped. GTEST_SKIP in SetUp also keeps the test body from running.
    KeepInsertSettings(Kept);
    QString skip;
    if (!H.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  }
  // Declared before the harness and therefore destroyed after it: the settings go back once the
  // harness and its document are gone.
  TKeptSettings Kept;
  qmtest::TActionHarness H;
};

// Stored numbers outside the lists must not break the dialog. Page 5 and page -1 both open "By
// Name", and name target 7 shows "At top", while values in range are shown as stored: page 1 is
// "By Number" and number target 2 is "Before each selected glyph".
TEST_F(InsertGlyphsDialog, OpensWithTheStoredPageAndTargets) {
  const struct {
    int Page, CB1, CB2;
    const char* Shown;
  } cases[] = {{5, 3, 0, "By Name|After selected glyph|At top"},
               {1, 7, 2, "By Number|At top|Before each selected glyph"},
               {-1, 1, 3, "By Name|After last glyph|After each selected glyph"}};
  for (const auto& c : cases) {
    AppSettings().InsertGlyphsPage = c.Page;
    AppSettings().InsertGlyphsCB1 = c.CB1;
    AppSettings().InsertGlyphsCB2 = c.CB2;
    TFormInsertGlyphs form;
    form.FontContainerList = &H.Doc();
    form.Initialize();
    EXPECT_EQ(form.pcInsertGlyphs->tabText(form.pcInsertGlyphs->currentIndex()) + QLatin1Char('|') +
                  form.cbNameInsert->currentText() + QLatin1Char('|') + form.cbNumberInsert->currentText(),
              QString::fromLatin1(c.Shown));
  }
  // This form is never initialized, so the limits of the number box must come from building the
  // form and not from the settings.
  TFormInsertGlyphs form;
  EXPECT_EQ(form.seNumberOfGlyphs->minimum(), 1);
  EXPECT_EQ(form.seNumberOfGlyphs->maximum(), 65536);
}

// The range A.zz-C.zz stands for three names. The check button counts 3 because "a" is in the font
// already, yet GlyphNames holds four: the dialog hands over existing names too, and leaving them
// out is the manager's part.
TEST_F(InsertGlyphsDialog, RangesExpandForTheCountAndTheNames) {
  qmtest::TMessages messages;
  AppSettings().InsertGlyphsPage = 0;
  AppSettings().InsertGlyphsCB1 = 2;
  AppSettings().InsertGlyphsRanges = true;
  TFormInsertGlyphs form;
  form.FontContainerList = &H.Doc();
  form.Initialize();
  form.mmGlyphNames->setPlainText(QStringLiteral("a\nA.zz-C.zz\n"));
  form.btnNameInsertGlyphsNamesCheck->click();
  EXPECT_EQ(messages.Seen, QStringList{QStringLiteral("The number of new glyph names is 3")});
  form.btnOk->click();
  EXPECT_EQ(form.result(), int(QDialog::Accepted));
  // OK only closes the dialog here. The test calls Finalize itself before it reads the operation,
  // the target and the names; target 2 comes back as igtBefore.
  form.Finalize();
  EXPECT_EQ(form.InsertGlyphOperation, TInsertGlyphOperation::igoByName);
  EXPECT_EQ(form.InsertGlyphTarget, TInsertGlyphTarget::igtBefore);
  EXPECT_EQ(form.GlyphNames, (QStringList{"a", "A.zz", "B.zz", "C.zz"}));
}

TEST_F(InsertGlyphsDialog, TheCompletionListShowsTheProductionNamesWithTheirCodePoints) {
  TGlyphNames names;
  names.AddName(0x41, QStringLiteral("A"), false);
  names.AddName(0x1F600, QStringLiteral("grinningface"), false);
  names.AddName(0xF761, QStringLiteral("A.sc"), false);
  // DefaultGlyphNames is a global pointer and is aimed at a table on this test's stack. It has to
  // be put back before the test ends, and no ASSERT stands between the change and the restore that
  // could return early.
  TGlyphNames* saved = DefaultGlyphNames;
  DefaultGlyphNames = &names;
  TFormInsertGlyphs form;
  form.FontContainerList = &H.Doc();
  form.Initialize();
  // The global is back before the entries are read, so the expected list proves that Initialize
  // took the names and that CompletionEntries does not look at the global again.
  DefaultGlyphNames = saved;
  EXPECT_EQ(form.CompletionEntries(),
            (QStringList{QStringLiteral("A (%1)").arg(FormatIntegerAsCodePoint(0x41)),
                         QStringLiteral("grinningface (%1)").arg(FormatIntegerAsCodePoint(0x1F600)),
                         QStringLiteral("A.sc (%1)").arg(FormatIntegerAsCodePoint(0xF761))}));
  EXPECT_EQ(form.CompletionName(1), QStringLiteral("grinningface"));
  // With three entries, 3 is one past the end. It gives an empty string, as -1 does.
  EXPECT_EQ(form.CompletionName(3), QString());
  EXPECT_EQ(form.CompletionName(-1), QString());
  // Ctrl+Space offers the entries that start with the name being typed; a
  // choice replaces that name only.
  form.show();
  form.mmGlyphNames->setFocus();
  form.mmGlyphNames->setPlainText(QStringLiteral("x=f+gr"));
  form.mmGlyphNames->moveCursor(QTextCursor::End);
  QTest::keyClick(form.mmGlyphNames, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_TRUE(form.SynCompletionProposal1->popup()->isVisible());
  // The text is "x=f+gr" and the prefix is just "gr", so "=" and "+" end a name. One of the three
  // entries starts with it.
  EXPECT_EQ(form.SynCompletionProposal1->completionPrefix(), QStringLiteral("gr"));
  EXPECT_EQ(form.SynCompletionProposal1->completionCount(), 1);
  // The index counts in the full list, not in the filtered popup: the popup shows one entry, yet 1
  // picks grinningface. Index 7 lies outside the list and leaves the text as it is.
  form.Complete(1);
  EXPECT_EQ(form.mmGlyphNames->toPlainText(), QStringLiteral("x=f+grinningface"));
  form.Complete(7);
  EXPECT_EQ(form.mmGlyphNames->toPlainText(), QStringLiteral("x=f+grinningface"));
  form.SynCompletionProposal1->popup()->hide();
  // A typed "." opens the list as well.
  QTest::keyClicks(form.mmGlyphNames, QStringLiteral(" A."));
  EXPECT_TRUE(form.SynCompletionProposal1->popup()->isVisible());
  // The dot is part of the prefix, so "A (…)" no longer matches and A.sc is the one entry left.
  EXPECT_EQ(form.SynCompletionProposal1->completionPrefix(), QStringLiteral("A."));
  EXPECT_EQ(form.SynCompletionProposal1->completionCount(), 1);
  form.SynCompletionProposal1->popup()->hide();
  // Without the list there is nothing to complete.
  DefaultGlyphNames = nullptr;
  // A second Initialize builds the list anew; with a null table it must drop the entries of the
  // first run rather than keep them.
  form.Initialize();
  DefaultGlyphNames = saved;
  EXPECT_TRUE(form.CompletionEntries().isEmpty());
}

// "a b" also shows that a space separates names. The check button and OK each report once, which
// makes two equal messages.
TEST_F(InsertGlyphsDialog, NamesTheFontHasAreRefusedAtOk) {
  qmtest::TMessages messages;
  AppSettings().InsertGlyphsPage = 0;
  TFormInsertGlyphs form;
  form.FontContainerList = &H.Doc();
  form.Initialize();
  form.mmGlyphNames->setPlainText(QStringLiteral("a b"));
  form.btnNameInsertGlyphsNamesCheck->click();
  form.btnOk->click();
  const QString all = QStringLiteral("All of the glyph names already exist in the font. None will be added.");
  EXPECT_EQ(messages.Seen, (QStringList{all, all}));
  // A QDialog that has not closed has the result 0, the same value as Rejected, so this shows that
  // OK did not accept.
  EXPECT_EQ(form.result(), int(QDialog::Rejected)) << "the dialog stays open";
  // The number page closes at once.
  form.pcInsertGlyphs->setCurrentIndex(1);
  // The name box still holds "a b", but on the number page it is not checked: the message count
  // stays at 2.
  form.btnOk->click();
  EXPECT_EQ(form.result(), int(QDialog::Accepted));
  EXPECT_EQ(messages.Seen.size(), 2);
}

// Fills and confirms the dialog instead of showing it; Escape when Escape is set.
class TInsertRequests : public TFontDialogsRequests {
 public:
  bool Escape = false;
  std::function<void(TFormInsertGlyphs&)> Fill;

 protected:
  // Fill works on the form before it is shown. The click or key is handled at once, without an
  // event loop, so the result is final when it is read, and the caller sees the same answer as
  // from a user.
  bool RunInsertGlyphs(TFormInsertGlyphs& aForm) override {
    if (Fill) Fill(aForm);
    aForm.show();
    if (Escape)
      QTest::keyClick(&aForm, Qt::Key_Escape);
    else
      aForm.btnOk->click();
    return aForm.result() == QDialog::Accepted;
  }
};
// The manager takes one service object, so the recorder and the scripted dialog are joined in one
// class.
class TInsertService : public qmtest::TRecordingUIService, public TInsertRequests {};

TEST_F(InsertGlyphsDialog, TheCommandInsertsOnlyTheMissingNamesAtTheTarget) {
  TInsertService service;
  H.Manager.SetUIService(&service);
  // The starting values differ from what the scripts below choose. The page is stored as 1 while
  // Fill goes to page 0, so a write after Escape would show.
  AppSettings().InsertGlyphsPage = 1;
  AppSettings().InsertGlyphsCB1 = 1;
  AppSettings().InsertGlyphsRanges = true;
  const int32_t count = H.Doc().Count();
  // Escape: no settings written, nothing inserted.
  service.Escape = true;
  service.Fill = [](TFormInsertGlyphs& aForm) {
    aForm.pcInsertGlyphs->setCurrentIndex(0);
    aForm.cbNameRanges->setChecked(false);
    aForm.mmGlyphNames->setPlainText(QStringLiteral("x.one"));
  };
  H.Manager.ShowInsertGlyphs(-1);
  EXPECT_EQ(AppSettings().InsertGlyphsPage, 1);
  EXPECT_TRUE(AppSettings().InsertGlyphsRanges);
  EXPECT_EQ(H.Doc().Count(), count);
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 0);
  // One name the font has: only the missing ones are created, after the last glyph.
  service.Escape = false;
  // The ranges box is not set here. It opens ticked because the cancelled run did not store its
  // unticked state, and so A.zz-C.zz expands to three names.
  service.Fill = [](TFormInsertGlyphs& aForm) {
    aForm.pcInsertGlyphs->setCurrentIndex(0);
    aForm.cbNameInsert->setCurrentIndex(1);
    aForm.mmGlyphNames->setPlainText(QStringLiteral("A.zz-C.zz\nb"));
  };
  H.Manager.ShowInsertGlyphs(-1);
  EXPECT_EQ(AppSettings().InsertGlyphsPage, 0);
  ASSERT_EQ(H.Doc().Count(), count + 3);
  EXPECT_EQ(Names(H.Doc(), count, 3), QStringLiteral("A.zz B.zz C.zz"));
  // Three new glyphs count as one undo step, not three.
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 1);
  // By number: two empty glyphs at the top.
  service.Fill = [](TFormInsertGlyphs& aForm) {
    aForm.pcInsertGlyphs->setCurrentIndex(1);
    aForm.cbNumberInsert->setCurrentIndex(0);
    aForm.seNumberOfGlyphs->setValue(2);
  };
  // Read before the insert, because afterwards this glyph sits at index 2, behind the two new
  // ones.
  const QString first = H.Doc().Items(0)->Name();
  H.Manager.ShowInsertGlyphs(-1);
  ASSERT_EQ(H.Doc().Count(), count + 5);
  EXPECT_EQ(H.Doc().Items(2)->Name(), first);
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 2);
  EXPECT_EQ(AppSettings().InsertGlyphsPage, 1);
  EXPECT_EQ(AppSettings().InsertGlyphsCB2, 0);
}

// Each case adds exactly one glyph, since "a" exists, so At is the index of new.one. After {7}
// gives 8, and before {7, 9} gives 7, the first selected glyph. With nothing selected both targets
// fall back to 0, and igtLast gives the old count.
TEST_F(InsertGlyphsDialog, TheStartIndexFollowsTheTargetAndTheSelection) {
  const int32_t count = H.Doc().Count();
  const struct {
    TInsertGlyphTarget Target;
    std::vector<int32_t> Selected;
    int32_t At;
  } cases[] = {{TInsertGlyphTarget::igtAfter, {7}, 8},     {TInsertGlyphTarget::igtAfter, {}, 0},
               {TInsertGlyphTarget::igtBefore, {7, 9}, 7}, {TInsertGlyphTarget::igtBefore, {}, 0},
               {TInsertGlyphTarget::igtFirst, {7}, 0},     {TInsertGlyphTarget::igtLast, {7}, count}};
  for (const auto& c : cases) {
    H.Manager.SelectedGlyphList().Clear();
    for (int32_t i : c.Selected) H.Manager.SelectedGlyphList().SetSelected(i, true);
    H.Manager.InsertGlyphsByName(c.Target, {QStringLiteral("a"), QStringLiteral("new.one=a+b")});
    ASSERT_EQ(H.Doc().Count(), count + 1) << int(c.Target);
    EXPECT_EQ(H.Doc().Items(c.At)->Name(), QStringLiteral("new.one")) << int(c.Target) << " " << c.At;
    // The undo brings the font back to its old count, so each case starts from the same indices.
    H.Manager.PerformUndo();
    ASSERT_EQ(H.Doc().Count(), count);
  }
  // Every name exists: nothing is inserted and no step is recorded.
  const int32_t undos = H.Manager.UndoRedoRepeat().UndoCount();
  // A definition is judged by the name before its "=": b exists, so "b=a+a" is dropped whatever
  // its right side says.
  H.Manager.InsertGlyphsByName(TInsertGlyphTarget::igtLast, {QStringLiteral("a"), QStringLiteral("b=a+a")});
  EXPECT_EQ(H.Doc().Count(), count);
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), undos);
  QStringList list{QStringLiteral("a"), QStringLiteral("=x"), QStringLiteral("zz.new"), QStringLiteral("b=a+a"),
                   QStringLiteral("yy.new=a+b")};
  // The list is changed in place and keeps its order. "=x" goes as well, because there is no name
  // before the "=".
  H.Manager.RemoveExistingGlyphDefinitions(list);
  EXPECT_EQ(list, (QStringList{"zz.new", "yy.new=a+b"}));
}

TEST_F(InsertGlyphsDialog, AnInsertByNameIsOneStepWhoseUndoRestoresTheFontByteEqual) {
  const QByteArray before = H.FontBytes();
  H.Select({7});
  H.Manager.InsertGlyphsByName(TInsertGlyphTarget::igtAfter,
                               {QStringLiteral("a"), QStringLiteral("new.one=a+b"), QStringLiteral("new.two")});
  ASSERT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 1);
  // The skipped "a" leaves no gap: after glyph 7 the new ones take 8 and 9 in the order given.
  EXPECT_EQ(H.Doc().Items(8)->Name(), QStringLiteral("new.one"));
  EXPECT_EQ(H.Doc().Items(9)->Name(), QStringLiteral("new.two"));
  H.Manager.PerformUndo();
  EXPECT_EQ(H.FontBytes(), before);
}

// ---- paste special

struct PasteSpecialDialog : ::testing::Test {
  void SetUp() override { KeepPasteSettings(Kept); }
  TKeptSettings Kept;
};

// The stored number runs through the whole dialog and back. For example 2 ticks "same name" with
// "add non-matching", is read as pdGlyphsSameNameAndNonMatching and is stored as 2 again. With 0
// both extra boxes open enabled; it is a click on a destination that turns them off.
TEST_F(PasteSpecialDialog, TheStoredDestinationIsShownAndGivenBack) {
  const struct {
    int Stored;
    const char* Checked;  // selected, same name, add non-matching, new, ignore matching
    const char* Enabled;  // add non-matching, ignore matching
    TPasteDestination Destination;
  } cases[] = {{0, "10000", "11", TPasteDestination::pdSelection},
               {1, "01000", "10", TPasteDestination::pdGlyphsSameName},
               {2, "01100", "10", TPasteDestination::pdGlyphsSameNameAndNonMatching},
               {3, "00010", "01", TPasteDestination::pdNewGlyphs},
               {4, "00011", "01", TPasteDestination::pdNewGlyphsAndIgnoreMatching}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    AppSettings().PasteSpecialDestination = c.Stored;
    TPasteSpecialForm form;
    form.Initialize();
    EXPECT_EQ(QStringLiteral("%1%2%3%4%5")
                  .arg(int(form.rbDestSelected->isChecked()))
                  .arg(int(form.rbDestGlyphName->isChecked()))
                  .arg(int(form.cbAddNonMatching->isChecked()))
                  .arg(int(form.rbDestNewGlyphs->isChecked()))
                  .arg(int(form.cbIgnoreMatching->isChecked())),
              QString::fromLatin1(c.Checked));
    EXPECT_EQ(QStringLiteral("%1%2")
                  .arg(int(form.cbAddNonMatching->isEnabled()))
                  .arg(int(form.cbIgnoreMatching->isEnabled())),
              QString::fromLatin1(c.Enabled));
    EXPECT_EQ(form.GetPasteDestination(), c.Destination);
    // Overwritten with a value no case uses, so that the number found after Finalize must have
    // been written by it.
    AppSettings().PasteSpecialDestination = -1;
    form.Finalize();
    EXPECT_EQ(AppSettings().PasteSpecialDestination, c.Stored);
  }
  // A click on a destination puts the extras in line.
  AppSettings().PasteSpecialDestination = 0;
  TPasteSpecialForm form;
  form.Initialize();
  form.rbDestSelected->click();
  EXPECT_FALSE(form.cbAddNonMatching->isEnabled());
  EXPECT_FALSE(form.cbIgnoreMatching->isEnabled());
  form.rbDestNewGlyphs->click();
  form.cbIgnoreMatching->setChecked(true);
  EXPECT_EQ(form.GetPasteDestination(), TPasteDestination::pdNewGlyphsAndIgnoreMatching);
}

TEST_F(PasteSpecialDialog, MetricsCodePointsAndOutlineOptions) {
  TAppSettings& s = AppSettings();
  s.PasteSpecialMetrics = true;
  // The bits are 1 + 4 + 32 = 37, three set bits for the three flags expected below.
  s.PasteSpecialMetricsOption = 0b0100101;  // LSB, AW, AH
  s.PasteSpecialCodepoints = true;
  s.PasteSpecialCodepointsOption = 2;
  s.PasteSpecialOutlineData = false;
  s.PasteSpecialOutlineDecompose = true;
  s.PasteSpecialAllLayers = false;
  s.PasteSpecialGlyphName = true;
  s.PasteSpecialNoteTagExport = false;
  s.PasteSpecialGlyphOTType = false;
  s.PasteSpecialExpressions = false;
  s.PasteSpecialColorOutlines = false;
  s.PasteSpecialAnchors = true;
  s.PasteSpecialBackground = false;
  s.PasteSpecialHelperLayers = false;
  s.PasteSpecialPathDecorations = false;
  TPasteSpecialForm form;
  form.Initialize();
  EXPECT_EQ(
      form.GetPasteMetricsOption(),
      (TMetricsPropertyFlags{TMetricsPropertyFlag::mpLSB, TMetricsPropertyFlag::mpAW, TMetricsPropertyFlag::mpAH}));
  EXPECT_TRUE(form.pnlMetrics->isEnabled());
  EXPECT_EQ(form.GetPasteCharacterOption(), TCharacterPropertyFlag::cpfAdd);
  // Decompose without the outline is off and adds nothing.
  EXPECT_TRUE(form.cbOutlineDecompose->isChecked());
  EXPECT_FALSE(form.cbOutlineDecompose->isEnabled());
  // Code points have no flag in this set although their box is ticked; they are handed over by
  // GetPasteCharacterOption alone.
  EXPECT_EQ(form.GetPasteGlyphOption(),
            (TGlyphPropertyFlags{TGlyphPropertyFlag::gpActiveLayer, TGlyphPropertyFlag::gpfName,
                                 TGlyphPropertyFlag::gpMetrics, TGlyphPropertyFlag::gpAnchors}));
  // The decompose box kept its tick while it was disabled, so turning the outline on brings both
  // outline flags at once.
  form.cbOutline->click();
  EXPECT_TRUE(form.cbOutlineDecompose->isEnabled());
  form.cbAllLayers->click();
  EXPECT_EQ(form.GetPasteGlyphOption(),
            (TGlyphPropertyFlags{TGlyphPropertyFlag::gpAllLayers, TGlyphPropertyFlag::gpfName,
                                 TGlyphPropertyFlag::gpMetrics, TGlyphPropertyFlag::gpAnchors,
                                 TGlyphPropertyFlag::gpOutline, TGlyphPropertyFlag::gpOutlineDecomposed}));
  form.rbCodePointsOverrule->click();
  EXPECT_EQ(form.GetPasteCharacterOption(), TCharacterPropertyFlag::cpfOverrule);
  form.cbCodePoints->click();
  EXPECT_FALSE(form.pnlCodePoints->isEnabled());
  EXPECT_EQ(form.GetPasteCharacterOption(), TCharacterPropertyFlag::cpfNone);
  // Metrics off: no flags, and 0 stored, so the boxes open unchecked next time.
  form.cbMetrics->click();
  EXPECT_FALSE(form.pnlMetrics->isEnabled());
  EXPECT_TRUE(form.GetPasteMetricsOption().IsEmpty());
  form.Finalize();
  EXPECT_EQ(s.PasteSpecialMetricsOption, 0);
  EXPECT_FALSE(s.PasteSpecialMetrics);
  // Unlike the metrics flags, which are stored as 0 when their box is off, the code point choice
  // is kept: "overrule" is stored as 1 although the box itself is stored as off.
  EXPECT_EQ(s.PasteSpecialCodepointsOption, 1);
  EXPECT_FALSE(s.PasteSpecialCodepoints);
  EXPECT_TRUE(s.PasteSpecialOutlineData);
  EXPECT_TRUE(s.PasteSpecialAllLayers);
  // A second form reads back what the first one stored. LSB and AW were ticked in the first and
  // must now be clear.
  TPasteSpecialForm again;
  again.Initialize();
  EXPECT_FALSE(again.cbLSB->isChecked());
  EXPECT_FALSE(again.cbAW->isChecked());
}

// Chooses in the dialog instead of showing it.
class TPasteRequests : public TFontDialogsRequests {
 public:
  bool Accept = true;

 protected:
  // The form is never shown. The changes are made even when the answer is false, so a caller that
  // used them after a refusal would be noticed.
  bool RunPasteSpecial(TPasteSpecialForm& aForm) override {
    aForm.rbDestGlyphName->click();
    aForm.cbAddNonMatching->setChecked(true);
    aForm.cbMetrics->setChecked(false);
    return Accept;
  }
};

TEST_F(PasteSpecialDialog, TheRequestFillsTheChoiceOnlyOnOk) {
  AppSettings().PasteSpecialDestination = 0;
  TPasteRequests requests;
  TPasteSpecialChoice choice;
  requests.Accept = false;
  // After a refusal the choice still has its default destination and the setting is still 0,
  // although the form had been changed by then.
  EXPECT_FALSE(requests.ShowPasteSpecial(false, choice));
  EXPECT_EQ(choice.Destination, TPasteDestination::pdSelection);
  EXPECT_EQ(AppSettings().PasteSpecialDestination, 0);
  requests.Accept = true;
  EXPECT_TRUE(requests.ShowPasteSpecial(false, choice));
  EXPECT_EQ(choice.Destination, TPasteDestination::pdGlyphsSameNameAndNonMatching);
  EXPECT_TRUE(choice.MetricsFlags.IsEmpty());
  // Metrics turned off must show in both places: no metrics flags, and no gpMetrics among the
  // glyph flags.
  EXPECT_FALSE(choice.GlyphFlags.Contains(TGlyphPropertyFlag::gpMetrics));
  EXPECT_EQ(AppSettings().PasteSpecialDestination, 2);
}

// Help asks for the dialog's own topic.
TEST(SmallFontDialogs, EachHelpButtonAsksForItsTopic) {
  QList<int> asked;
  // The same handler is given to the four forms, so the order of the numbers tells which form
  // asked: glyph names 330, tags 336, insert 173, paste 174.
  const auto record = [&asked](int aTopic) { asked << aTopic; };
  TGlyphNameForm names;
  names.OnHelp = record;
  names.btnHelp->click();
  TTagsForm tags;
  tags.OnHelp = record;
  tags.btnHelp->click();
  TFormInsertGlyphs insert;
  insert.OnHelp = record;
  insert.btnHelp->click();
  TPasteSpecialForm paste;
  paste.OnHelp = record;
  paste.btnHelp->click();
  EXPECT_EQ(asked, (QList<int>{330, 336, 173, 174}));
}

}  // namespace
