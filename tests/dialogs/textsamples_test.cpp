// The sample texts: the list, its file, and the editor dialog.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "dialogs/sampletextfrm.h"
#include "dialogs/textsamples.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/gui/forms.help.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// Serialises the whole list, so a test can compare two states by comparing their bytes.
QByteArray Saved(const TTextSamples& aSamples) {
  TMemoryStream stream;
  aSamples.SaveToStream(stream);
  return stream.Bytes();
}

// Reads the bytes back through LoadFromStream. Damaged or shortened input goes the same way, so
// the edge cases below need no file on disk.
void Load(TTextSamples& aSamples, const QByteArray& aBytes) {
  TMemoryStream stream(aBytes);
  aSamples.LoadFromStream(stream);
}

// The tests rely on these positions: "One" is sample 0, "Two" is sample 1 and the only one with
// two lines, "Three" is sample 2.
void FillThree(TTextSamples& aSamples) {
  aSamples.Add(QStringLiteral("One"), {QStringLiteral("first")});
  aSamples.Add(QStringLiteral("Two"), {QStringLiteral("second"), QStringLiteral("lines")});
  aSamples.Add(QStringLiteral("Three"), {QStringLiteral("third")});
}

}  // namespace

TEST(TextSamples, BuiltInSamples) {
  TTextSamples samples;
  samples.RebuildTextSamples();
  // An assertion, because the checks below read samples up to index 5.
  ASSERT_EQ(samples.Count(), 6);
  QStringList titles;
  for (int i = 0; i < samples.Count(); ++i) titles << samples.GetTextSample(i).Title;
  EXPECT_EQ(titles, (QStringList{"Default", "Lorem Ipsum", "Pangrams", "From Any to Zanily", "Greek", "Geometric Shapes"}));
  EXPECT_EQ(samples.ItemIndex(), 0);
  EXPECT_EQ(samples.CurrentTitle(), QStringLiteral("Default"));
  const QStringList& def = samples.GetTextSample(0).Text;
  ASSERT_EQ(def.size(), 8);
  EXPECT_EQ(def[0], QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  EXPECT_EQ(def[2], QStringLiteral("0123456789!\"#$%&<=>?@\u00A9\u00AE"));
  // A1..BF is 0xBF - 0xA1 + 1 = 31 code points; less the three left out, 28 remain.
  EXPECT_EQ(def[6].size(), 31 - 3);  // A1..BF without A9, AD, AE
  // Joined with nothing between the lines, so the 446 counts characters and no line breaks.
  EXPECT_EQ(samples.GetTextSample(1).Text.join(QString()).size(), 446);
  EXPECT_EQ(samples.GetTextSample(2).Text.size(), 5);
  EXPECT_TRUE(samples.GetTextSample(3).Text[0].contains(QStringLiteral("Klutzy  Libations")));
  const QStringList& greek = samples.GetTextSample(4).Text;
  ASSERT_EQ(greek.size(), 5);
  EXPECT_TRUE(greek[0].startsWith(QChar(0x37E)));
  EXPECT_TRUE(greek[0].endsWith(QChar(0x393)));
  EXPECT_TRUE(greek[4].endsWith(QChar(0x3CE)));
  EXPECT_EQ(samples.GetTextSample(5).Text, QStringList{} << [] {
    QString s;
    for (char16_t c = 0x25A0; c <= 0x25E6; ++c) s += QChar(c);
    return s;
  }());
}

TEST(TextSamples, FileFormRoundTripsAndEdgeCases) {
  TTextSamples samples;
  FillThree(samples);
  // With index -1 the current title and text belong to no sample in the list. They can come back
  // after loading only if the file stores them itself.
  samples.SetItemIndex(-1);
  samples.SetCurrentTitle(QStringLiteral("Free"));
  samples.SetCurrentText({QStringLiteral("typed"), QStringLiteral("text")});
  const QByteArray bytes = Saved(samples);
  // Version 1, index -1, the title as a byte length and UTF-16BE.
  EXPECT_EQ(bytes.left(14), qmtest::Bytes({0, 1, 0xFF, 0xFF, 0, 8, 0, 'F', 0, 'r', 0, 'e', 0, 'e'}));
  TTextSamples back;
  Load(back, bytes);
  EXPECT_EQ(back.Count(), 3);
  EXPECT_EQ(back.ItemIndex(), -1);
  EXPECT_EQ(back.CurrentTitle(), QStringLiteral("Free"));
  EXPECT_EQ(back.CurrentText(), (QStringList{"typed", "text"}));
  EXPECT_EQ(back.GetTextSample(1).Text, (QStringList{"second", "lines"}));
  // Saving what was loaded must give the same bytes, which also covers fields that have no check
  // of their own here.
  EXPECT_EQ(Saved(back), bytes);

  // No samples at all.
  TTextSamples none;
  TTextSamples empty;
  Load(empty, Saved(none));
  EXPECT_EQ(empty.Count(), 0);

  // Cut off after the second sample's title: that sample has no text.
  TTextSamples cut;
  // The length 6 is needed because the literal begins with a zero byte and would otherwise end at
  // once. Adding 6 to the position found puts the cut right behind the last byte of "Two".
  const qsizetype titleEnd = bytes.indexOf(QByteArray("\0T\0w\0o", 6)) + 6;
  Load(cut, bytes.left(titleEnd));
  ASSERT_EQ(cut.Count(), 2);
  EXPECT_EQ(cut.GetTextSample(1).Title, QStringLiteral("Two"));
  EXPECT_TRUE(cut.GetTextSample(1).Text.isEmpty());

  // A stored index that names no sample means none.
  for (int16_t index : {3, -2, 200}) {
    // Each pass damages a fresh copy, so only the index differs from the good file.
    QByteArray damaged = bytes;
    // The index is big-endian in bytes 2 and 3, behind the two-byte version. For example, 200 is
    // stored as 00 C8 and -2 as FF FE.
    damaged[2] = char(uint16_t(index) >> 8);
    damaged[3] = char(uint16_t(index) & 0xFF);
    TTextSamples loaded;
    Load(loaded, damaged);
    // With three samples, 3 is the first index past the end. -2 shows that a negative value other
    // than -1 is turned into -1 too.
    EXPECT_EQ(loaded.ItemIndex(), -1) << index;
  }
}

TEST(TextSamples, ItemIndexKeepsItsInvariant) {
  TTextSamples samples;
  FillThree(samples);
  samples.SetItemIndex(1);
  EXPECT_EQ(samples.CurrentTitle(), QStringLiteral("Two"));
  for (int index : {-2, 3}) {
    // Goes back to a valid sample first, so the second pass does not start from the -1 the first
    // one left.
    samples.SetItemIndex(1);
    samples.SetItemIndex(index);
    EXPECT_EQ(samples.ItemIndex(), -1);
    // Losing the index does not clear the current title and text: they stay as copied from sample
    // 1.
    EXPECT_EQ(samples.CurrentTitle(), QStringLiteral("Two"));
    EXPECT_EQ(samples.CurrentText(), (QStringList{"second", "lines"}));
  }
}

TEST(TextSamples, ATextTooLongForTheFileIsRefused) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("TextSamples.dat"));
  TTextSamples samples;
  FillThree(samples);
  // A good file must exist first, so that the refused save at the end has something it could have
  // spoilt.
  ASSERT_TRUE(samples.SaveToFile(path));
  const QByteArray before = qmtest::ReadFile(path);
  // 32,765 characters and the line break fit; one more does not.
  samples.GetTextSample(2).Text = {QString(32765, QLatin1Char('x'))};
  TMemoryStream fits;
  EXPECT_NO_THROW(samples.SaveToStream(fits));
  // The line break counts as two characters: 32,765 + 2 = 32,767 just fits, while 32,766 + 2 =
  // 32,768 is the number in the error message.
  samples.GetTextSample(2).Text = {QString(32766, QLatin1Char('x'))};
  TMemoryStream stream;
  EXPECT_THROW(samples.SaveToStream(stream), ETextSamplesError);
  // The size is checked before the first byte is written, although the two samples ahead of the
  // long one would fit.
  EXPECT_EQ(stream.Size(), 0);
  QString error;
  // SaveToStream throws, whereas SaveToFile returns false and hands the text of the error to the
  // caller.
  EXPECT_FALSE(samples.SaveToFile(path, &error));
  EXPECT_EQ(error, QStringLiteral("The sample text \"Three\" has 32768 characters; a sample holds at most 32767."));
  EXPECT_EQ(qmtest::ReadFile(path), before);
}

TEST(SampleTextDialog, DeleteAndMoveKeepTheCurrentSample) {
  // The index has to follow the current sample, not its old position. With "Three" current at 2,
  // deleting row 0 makes it 1; with "Two" current at 1, moving row 0 down makes it 0. Deleting the
  // current sample itself leaves -1 and marks its kept title with an asterisk.
  const struct {
    int Current;
    int Action;  // 0 delete the selected, 1 move it down, -1 up
    int Selected;
    int IndexAfter;
    QString TitleAfter;
    QStringList OrderAfter;
  } cases[] = {
      {1, 0, 1, -1, "Two*", {"One", "Three"}},
      {2, 0, 0, 1, "Three", {"Two", "Three"}},
      {0, 0, 2, 0, "One", {"One", "Two"}},
      {0, 1, 0, 1, "One", {"Two", "One", "Three"}},
      {1, 1, 0, 0, "Two", {"Two", "One", "Three"}},
      {2, -1, 2, 1, "Three", {"One", "Three", "Two"}},
      {0, -1, 2, 0, "One", {"One", "Three", "Two"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.TitleAfter.toStdString());
    TSampleTextForm form;
    FillThree(form.TheTextSamples);
    // The samples and the index are set before Initialize, which fills the form from them.
    form.TheTextSamples.SetItemIndex(c.Current);
    form.Initialize();
    form.Select(c.Selected);
    if (c.Action == 0) form.btnDelete->click();
    if (c.Action == 1) form.btnMoveDown->click();
    if (c.Action == -1) form.btnMoveUp->click();
    const TTextSamples& s = form.TheTextSamples;
    EXPECT_EQ(s.ItemIndex(), c.IndexAfter);
    EXPECT_EQ(s.CurrentTitle(), c.TitleAfter);
    // The samples and the rows of the list widget are two copies of one order, so both are
    // compared.
    QStringList order, rows;
    for (int i = 0; i < s.Count(); ++i) order << s.GetTextSample(i).Title;
    for (int i = 0; i < form.vtTextSamples->count(); ++i) rows << form.vtTextSamples->item(i)->text();
    EXPECT_EQ(order, c.OrderAfter);
    EXPECT_EQ(rows, c.OrderAfter);
  }
}

TEST(SampleTextDialog, DraggedRowsMoveTheirSamples) {
  const struct {
    // DropRow is the row the moved one is put in front of, counted before it is taken out. Moving
    // row 0 to 3 therefore makes it the last of three, at index 2.
    int Current, From, DropRow, IndexAfter;
    QStringList OrderAfter;
  } cases[] = {
      // Downward the sample lands after the target row, upward before it.
      {0, 0, 3, 2, {"Two", "Three", "One"}},
      {1, 0, 3, 0, {"Two", "Three", "One"}},
      {2, 2, 0, 0, {"Three", "One", "Two"}},
      {0, 2, 1, 0, {"One", "Three", "Two"}},
      {1, 2, 0, 2, {"Three", "One", "Two"}},
  };
  for (const auto& c : cases) {
    TSampleTextForm form;
    FillThree(form.TheTextSamples);
    form.TheTextSamples.SetItemIndex(c.Current);
    form.Initialize();
    // Moves the row in the widget's model, without calling the form. The samples change only
    // because the form follows the model.
    ASSERT_TRUE(form.vtTextSamples->model()->moveRow(QModelIndex(), c.From, QModelIndex(), c.DropRow));
    QStringList order;
    for (int i = 0; i < form.TheTextSamples.Count(); ++i) order << form.TheTextSamples.GetTextSample(i).Title;
    EXPECT_EQ(order, c.OrderAfter) << c.From << " to " << c.DropRow;
    EXPECT_EQ(form.TheTextSamples.ItemIndex(), c.IndexAfter) << c.From << " to " << c.DropRow;
    EXPECT_EQ(form.TheTextSamples.CurrentTitle(), c.OrderAfter[c.IndexAfter]);
  }
}

TEST(SampleTextDialog, EditorsFollowTheSelection) {
  TSampleTextForm form;
  FillThree(form.TheTextSamples);
  form.TheTextSamples.SetItemIndex(1);
  form.Initialize();
  // The form opens on the first row even though sample 1 is the current one: selected and current
  // are separate things.
  EXPECT_EQ(form.edTextSampleTitle->text(), QStringLiteral("One"));
  EXPECT_FALSE(form.btnMoveUp->isEnabled());
  EXPECT_TRUE(form.btnMoveDown->isEnabled());
  // Selects the current sample, so the edit that follows concerns both.
  form.Select(1);
  form.mmTextSample->setPlainText(QStringLiteral("changed\ntext"));
  // The current sample's edit reaches the current text too.
  EXPECT_EQ(form.TheTextSamples.CurrentText(), (QStringList{"changed", "text"}));
  // A new sample goes to the end and is selected, so it cannot move further down.
  form.btnAdd->click();
  EXPECT_EQ(form.TheTextSamples.Count(), 4);
  EXPECT_EQ(form.SelectedIndex(), 3);
  EXPECT_EQ(form.edTextSampleTitle->text(), QStringLiteral("New sample text"));
  EXPECT_FALSE(form.btnMoveDown->isEnabled());
  EXPECT_EQ(form.edTextSampleTitle->maxLength(), 100);
}

// "&Help" opens the dialog's page whether or not a sample is selected.
TEST(SampleTextDialog, HelpOpensItsTopicWithOrWithoutASample) {
  QList<int> topics;
  // The hook is global and the lambda holds a reference to the local list, so it must be removed
  // before that list goes.
  SetHelpHook([&](int aTopic) { topics << aTopic; });
  // A failed assertion must not leave the hook on this test's locals.
  struct TUnhook {
    ~TUnhook() { SetHelpHook(nullptr); }
  } unhook;
  for (const bool samples : {true, false}) {
    SCOPED_TRACE(samples);
    TSampleTextForm form;
    if (samples) FillThree(form.TheTextSamples);
    form.Initialize();
    ASSERT_NE(form.btnHelp, nullptr);
    EXPECT_EQ(form.btnHelp->text(), QStringLiteral("&Help"));
    EXPECT_EQ(form.btnHelp->objectName(), QStringLiteral("btnHelp"));
    // The test never calls show, and isVisible is false for children of a window not shown;
    // isHidden does not depend on that.
    EXPECT_FALSE(form.btnHelp->isHidden());
    EXPECT_TRUE(form.btnHelp->isEnabled());
    EXPECT_EQ(form.btnDelete->isEnabled(), samples);
    form.btnHelp->click();
  }
  // One entry for each pass: the click reaches the hook once with samples and once without.
  EXPECT_EQ(topics, (QList<int>{TSampleTextForm::HelpContext, TSampleTextForm::HelpContext}));
}
