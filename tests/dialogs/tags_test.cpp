// The glyph tags dialog: which controls apply to the selected rows, what
// adding, deleting, moving and editing do to the working copy, and the
// command that stores the copy as one undo step.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include "dialogs/fontdialogs.requests.h"
#include "dialogs/tagsfrm.h"
#include "document/fontcontainer.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "support/actionharness.h"

using namespace qm;

namespace {

struct TagsDialog : ::testing::Test {
  void SetUp() override {
    QString skip;
    // Skips when the font cannot be opened; the tests then do not run at all.
    if (!H.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
    // Three tags of our own.
    TTagSettings& tags = H.Doc().Tags();
    // The font's own tags are dropped, so rows, names and colours are known.
    tags.Clear();
    const std::pair<TAlphaColor, const char*> own[] = {
        {0xFFFF0000u, "Red"}, {0xFF00FF00u, "Green"}, {0xFF0000FFu, "Blue"}};
    for (const auto& [color, name] : own) {
      TTagEntry* e = tags.AddTag();
      e->SetTagColor(color);
      e->SetTagDescription(QString::fromLatin1(name));
    }
    // Whatever the setup recorded is forgotten, so the undo counts in the tests start from 0.
    H.Manager.UndoRedoRepeat().Clear();
  }
  // Replaces the selection. The form sees the rows arrive one after another and must end in the
  // right state after the last.
  static void SelectRows(TTagsForm& aForm, std::initializer_list<int> aRows) {
    aForm.vstTags->clearSelection();
    for (int row : aRows) aForm.vstTags->topLevelItem(row)->setSelected(true);
  }
  // "description #AARRGGBB id" per entry of the copy.
  static QStringList Entries(const TTagSettings& aTags) {
    // The colour is padded to eight hex digits, so 0xFF0000FF reads "ff0000ff". The id is -1 for
    // an entry that has not been given one.
    QStringList out;
    for (int i = 0; i < aTags.Count(); ++i)
      out << QStringLiteral("%1 %2 %3")
                 .arg(aTags.Items(i)->TagDescription())
                 .arg(aTags.Items(i)->TagColor(), 8, 16, QLatin1Char('0'))
                 .arg(aTags.Items(i)->ItemIndex());
    return out;
  }
  // Enabled controls: colour, name, up, down, delete.
  static QString Enabled(const TTagsForm& aForm) {
    // One digit per control in a fixed order: "11011" means that everything but Move Up is on, as
    // for the first row.
    return QStringLiteral("%1%2%3%4%5")
        .arg(int(aForm.btnColor->isEnabled()))
        .arg(int(aForm.cbName->isEnabled()))
        .arg(int(aForm.acMoveUp->isEnabled()))
        .arg(int(aForm.acMoveDown->isEnabled()))
        .arg(int(aForm.acDelete->isEnabled()));
  }
  qmtest::TActionHarness H;
};

TEST_F(TagsDialog, TheControlsFollowTheSelectedRows) {
  TTagsForm form;
  // Fills the form's working copy and numbers its entries 0, 1, 2. The document's own entries keep
  // -1, as the last check of the next test shows.
  form.Initialize(H.Doc());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Tags Settings"));
  EXPECT_EQ(Entries(form.Tags()), (QStringList{"Red ffff0000 0", "Green ff00ff00 1", "Blue ff0000ff 2"}));
  ASSERT_EQ(form.vstTags->topLevelItemCount(), 3);
  EXPECT_EQ(form.vstTags->topLevelItem(1)->text(1), QStringLiteral("Green"));
  EXPECT_EQ(form.vstTags->topLevelItem(1)->text(2), QString()) << "the count column stays empty";
  // Nothing selected: navy and empty, everything off.
  EXPECT_EQ(Enabled(form), QStringLiteral("00000"));
  EXPECT_EQ(form.ButtonColor(), QColor(0, 0, 128));
  EXPECT_EQ(form.cbName->currentText(), QString());
  // Moving needs a single row with a neighbour on that side, so two rows switch both moves off.
  // Name and colour come from the topmost selected row: {0, 2} shows Red.
  const struct {
    std::initializer_list<int> Rows;
    const char* Enabled;
    const char* Name;
  } cases[] = {{{0}, "11011", "Red"},
               {{1}, "11111", "Green"},
               {{2}, "11101", "Blue"},
               {{0, 2}, "11001", "Red"},
               {{1, 2}, "11001", "Green"}};
  for (const auto& c : cases) {
    SelectRows(form, c.Rows);
    EXPECT_EQ(Enabled(form), QString::fromLatin1(c.Enabled)) << c.Name;
    EXPECT_EQ(form.cbName->currentText(), QString::fromLatin1(c.Name));
    EXPECT_EQ(form.ButtonColor(), QColor::fromRgba(form.SelectedTag()->TagColor()));
  }
}

TEST_F(TagsDialog, AddDeleteMoveAndEditWorkOnTheCopy) {
  TTagsForm form;
  form.Initialize(H.Doc());
  // Typing with no row selected changes nothing.
  form.cbName->setEditText(QStringLiteral("Nobody"));
  EXPECT_EQ(Entries(form.Tags()), (QStringList{"Red ffff0000 0", "Green ff00ff00 1", "Blue ff0000ff 2"}));
  // The new entry goes to the end and becomes the selected row, so it can move up but not down.
  form.acAdd->trigger();
  ASSERT_EQ(form.vstTags->topLevelItemCount(), 4);
  EXPECT_TRUE(form.vstTags->topLevelItem(3)->isSelected());
  EXPECT_EQ(form.cbName->currentText(), QStringLiteral("Tag"));
  EXPECT_EQ(form.ButtonColor(), QColor(0, 0, 128));
  EXPECT_EQ(Enabled(form), QStringLiteral("11101"));
  // The new tag's id is given only when the dialog opens again.
  EXPECT_EQ(Entries(form.Tags()).last(), QStringLiteral("Tag ff000080 -1"));
  form.cbName->setEditText(QStringLiteral("Review"));
  // Takes the place of the colour dialog: it fills in a colour and answers true for OK. The alpha
  // of 40 must be dropped, so 10, 20, 30 is stored as ff0a141e.
  form.ChooseColor = [](QColor& aColor) {
    aColor = QColor(10, 20, 30, 40);
    return true;
  };
  form.btnColor->click();
  EXPECT_EQ(form.vstTags->topLevelItem(3)->text(1), QStringLiteral("Review"));
  EXPECT_EQ(Entries(form.Tags()).last(), QStringLiteral("Review ff0a141e -1")) << "stored opaque";
  // The selection moves with the entry. The order is now Red, Green, Review, Blue, so both moves
  // are possible.
  form.acMoveUp->trigger();
  EXPECT_TRUE(form.vstTags->topLevelItem(2)->isSelected());
  EXPECT_EQ(form.vstTags->topLevelItem(2)->text(1), QStringLiteral("Review"));
  EXPECT_EQ(Enabled(form), QStringLiteral("11111"));
  // Deleting two rows keeps the other entries' ids.
  SelectRows(form, {0, 2});
  form.acDelete->trigger();
  EXPECT_EQ(Entries(form.Tags()), (QStringList{"Green ff00ff00 1", "Blue ff0000ff 2"}));
  EXPECT_EQ(Enabled(form), QStringLiteral("00000"));
  SelectRows(form, {0});
  // Green changes places with Blue and takes its id along, leaving the ids in the order 2, 1. An
  // id therefore tells which original tag an entry was, whatever its row.
  form.acMoveDown->trigger();
  EXPECT_EQ(Entries(form.Tags()), (QStringList{"Blue ff0000ff 2", "Green ff00ff00 1"}));
  EXPECT_EQ(Enabled(form), QStringLiteral("11101"));
  // The document's list is untouched.
  EXPECT_EQ(Entries(H.Doc().Tags()), (QStringList{"Red ffff0000 -1", "Green ff00ff00 -1", "Blue ff0000ff -1"}));
}

// Edits the dialog instead of showing it; Cancel when Accept is false.
class TTagEditingRequests : public TFontDialogsRequests {
 public:
  bool Accept = true;

 protected:
  // Deletes the first tag before answering, so in the Cancel case too there is a changed copy that
  // must be thrown away.
  bool RunTags(TTagsForm& aForm) override {
    aForm.vstTags->topLevelItem(0)->setSelected(true);
    aForm.acDelete->trigger();
    return Accept;
  }
};
// Combines the recording service with the dialog answers, so the manager can be given one object.
class TTagsService : public qmtest::TRecordingUIService, public TTagEditingRequests {};

TEST_F(TagsDialog, OkRecordsOneChangeTagsStepAndCancelNone) {
  TTagsService service;
  H.Manager.SetUIService(&service);
  const QByteArray before = H.FontBytes();
  service.Accept = false;
  EXPECT_FALSE(H.Manager.ShowTagsForm());
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 0);
  // Compared inside EXPECT_TRUE, so a failure does not print two whole fonts.
  EXPECT_TRUE(H.FontBytes() == before);
  service.Accept = true;
  EXPECT_TRUE(H.Manager.ShowTagsForm());
  ASSERT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 1);
  EXPECT_EQ(H.Manager.UndoRedoRepeat().GetUndoName(0), QStringLiteral("Change Tags"));
  // Red was deleted in the copy, so two tags are left and Green is now the first.
  ASSERT_EQ(H.Doc().Tags().Count(), 2);
  EXPECT_EQ(H.Doc().Tags().Items(0)->TagDescription(), QStringLiteral("Green"));
  const QByteArray after = H.FontBytes();
  // Undo must restore the exact font bytes and redo must bring back the exact result, not merely
  // the right number of tags.
  H.Manager.PerformUndo();
  EXPECT_TRUE(H.FontBytes() == before);
  EXPECT_EQ(H.Doc().Tags().Count(), 3);
  H.Manager.PerformRedo();
  EXPECT_TRUE(H.FontBytes() == after);
}

}  // namespace
