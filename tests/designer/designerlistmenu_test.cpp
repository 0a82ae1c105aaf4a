// The designer lists' context menu: a right click selects the item under
// the pointer (nothing below the last item), the entries follow the actions
// of the list that opened the menu, and the one-glyph-or-class pick that
// finds its class again.
#include "designer/designerlistmenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <map>

#include "designer/kerningnewfrms.h"
#include "designer/kernlistboxview.h"
#include "designertestsupport.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// A window with stand-in lists and actions named as the editor pages name theirs.
struct TListHost {
  // Owns the lists and actions made below through Qt's parent link, so the raw pointers that List
  // and Action return stay valid only while the host lives.
  QWidget Window;
  TDesignerListMenu* Menu = nullptr;
  // Counts per action object name. Reading a name that never fired through operator[] inserts it
  // with 0, so a test can expect 0 without preparing an entry.
  std::map<QString, int> Triggered;

  TListHost() {
    Window.resize(400, 300);
    Menu = new TDesignerListMenu(&Window);
  }
  // Call this before Window.show(): a child added to a window already shown stays hidden until it
  // is shown itself. The lists of one host overlap in the same 200 by 200 square, which does no
  // harm because the tests send events straight to a list's viewport.
  QListWidget* List(const char* aName, int aItems) {
    auto* list = new QListWidget(&Window);
    list->setObjectName(QString::fromLatin1(aName));
    list->setGeometry(0, 0, 200, 200);
    for (int i = 0; i < aItems; ++i) list->addItem(QStringLiteral("item %1").arg(i));
    return list;
  }
  // The handler captures this, so a host must not be copied or moved once it has actions. The
  // action is also the connection's context object, so deleting it drops the handler. A disabled
  // action emits nothing on trigger() and is not counted.
  QAction* Action(const char* aName, const char* aCaption, bool aEnabled = true) {
    auto* action = new QAction(QString::fromLatin1(aCaption), &Window);
    action->setObjectName(QString::fromLatin1(aName));
    action->setEnabled(aEnabled);
    const QString name = action->objectName();
    QObject::connect(action, &QAction::triggered, action, [this, name] { ++Triggered[name]; });
    return action;
  }
  // The captions of the visible entries, separators as "-".
  QStringList Shown() const {
    // Reads the menu's action list, so the menu need not be open. Separators are listed without
    // asking whether they are visible, while hidden commands are left out; a list with no commands
    // therefore still gives "-", "-", "-".
    QStringList texts;
    for (QAction* entry : Menu->pmContext->actions())
      if (entry->isSeparator())
        texts << QStringLiteral("-");
      else if (entry->isVisible())
        texts << entry->text();
    return texts;
  }
};

// The point is in viewport coordinates, so events built from it must go to aList->viewport() and
// not to the list itself.
QPoint RowCentre(QListWidget* aList, int aRow) { return aList->visualItemRect(aList->item(aRow)).center(); }

}  // namespace

TEST(DesignerListMenu, RightClickSelectsTheItemUnderThePointerOrNoneBelowTheLast) {
  TListHost host;
  QListWidget* list = host.List("lbKerningPairs", 3);
  int clicks = 0;
  host.Menu->AttachList(list, [&clicks] { ++clicks; });
  host.Window.show();
  QApplication::processEvents();
  // Starting on row 0 makes the later row 2 proof that the right press moved the selection.
  list->setCurrentRow(0);

  QTest::mousePress(list->viewport(), Qt::RightButton, {}, RowCentre(list, 2));
  QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, RowCentre(list, 2));
  EXPECT_EQ(list->currentRow(), 2);
  EXPECT_EQ(list->selectedItems().size(), 1);
  EXPECT_EQ(clicks, 1);
  host.Menu->pmContext->hide();

  // A point under the last row: with rows 20 pixels high, row 2 ends at y = 59 and the press lands
  // at y = 79, still inside the 200-pixel list.
  const QPoint below(10, list->visualItemRect(list->item(2)).bottom() + 20);
  QTest::mousePress(list->viewport(), Qt::RightButton, {}, below);
  QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, below);
  EXPECT_EQ(list->currentRow(), -1);
  EXPECT_TRUE(list->selectedItems().isEmpty());
  // The callback also runs when the press hits no item, so it has to cope with a list that has no
  // current row.
  EXPECT_EQ(clicks, 2);
  host.Menu->pmContext->hide();

  // Other buttons and other senders are left alone.
  list->setCurrentRow(1);
  // Called directly to see the answer: false means the press was not taken, and neither the row
  // nor the click count may change.
  EXPECT_FALSE(DoListRightClickSelect(list, Qt::MiddleButton, RowCentre(list, 2)));
  EXPECT_FALSE(DoListRightClickSelect(&host.Window, Qt::RightButton, QPoint(1, 1)));
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(clicks, 2);
}

// The menu object exists before any of these actions do, so their names can only be resolved after
// its construction. Bind is called directly here, without a window shown or a mouse event.
TEST(DesignerListMenu, TheEntriesFollowTheActionsOfTheOpeningList) {
  TListHost host;
  QListWidget* subst = host.List("lbChainSubst", 2);
  QListWidget* pairs = host.List("lbKerningPairs", 2);
  QListWidget* single = host.List("lbSubSingle", 2);
  host.Action("acSubstSelect", "Go to");
  host.Action("acSubstCodeEditor", "Open in Code Editor");
  host.Action("acSubstAdd", "Add...");
  host.Action("acSubstDelete", "Delete", false);
  host.Action("acSubstMoveUp", "Move Up");
  host.Action("acSubstMoveDown", "Move Down");
  host.Action("acPairAdd", "Add...");
  QAction* pairDelete = host.Action("acPairDelete", "Delete");

  host.Menu->Bind(subst);
  EXPECT_EQ(host.Shown(),
            (QStringList{"Go to", "Open in Code Editor", "-", "Add...", "-", "Delete", "-", "Move Up", "Move Down"}));
  EXPECT_FALSE(host.Menu->miDeleteItem->isEnabled());
  EXPECT_TRUE(host.Menu->miSelectItem->isEnabled());
  host.Menu->miMoveItemUp->trigger();
  EXPECT_EQ(host.Triggered["acSubstMoveUp"], 1);

  host.Menu->Bind(pairs);
  EXPECT_EQ(host.Shown(), (QStringList{"-", "Add...", "-", "Delete", "-"}));
  // No action for selecting was made for the pair list, so the entry is hidden and has no bound
  // action, although the previous binding gave it one.
  EXPECT_EQ(host.Menu->BoundAction(host.Menu->miSelectItem), nullptr);
  // The entry keeps following its action while the menu is bound.
  pairDelete->setEnabled(false);
  EXPECT_FALSE(host.Menu->miDeleteItem->isEnabled());
  pairDelete->setEnabled(true);
  EXPECT_TRUE(host.Menu->miDeleteItem->isEnabled());
  host.Menu->miDeleteItem->trigger();
  EXPECT_EQ(host.Triggered["acPairDelete"], 1);
  EXPECT_EQ(host.Triggered["acSubstDelete"], 0);

  // The substitution item list has no command entries.
  host.Menu->Bind(single);
  EXPECT_EQ(host.Shown(), (QStringList{"-", "-", "-"}));
  // An action deleted while bound leaves its entry without a command.
  host.Menu->Bind(pairs);
  delete pairDelete;
  EXPECT_EQ(host.Menu->BoundAction(host.Menu->miDeleteItem), nullptr);
  // With its action gone, the entry must do nothing here, and the Bind that follows must not touch
  // the deleted action.
  host.Menu->miDeleteItem->trigger();
  host.Menu->Bind(single);
  EXPECT_EQ(host.Shown(), (QStringList{"-", "-", "-"}));
}

TEST(DesignerListMenu, TheBindingTableNamesEveryListsActions) {
  struct TCase {
    const char* List;
    const char* Select;
    const char* Add;
    const char* MoveDown;
  };
  // The spelling is part of the key: "acBacktrackAdd" and "acBackTrackExclAdd" differ in the case
  // of one letter, and object names are compared case-sensitively.
  const TCase cases[] = {
      {"lbChainBack", "acBacktrackClassEdit", "acBacktrackAdd", "acBacktrackMoveDown"},
      {"lbChainBackExcl", "", "acBackTrackExclAdd", ""},
      {"lbChainInput", "acInputClassEdit", "acInputAdd", "acInputMoveDown"},
      {"lbChainAheadExcl", "", "acLookaheadExclAdd", ""},
      {"lbRevChainSubst", "acRevSubstSelect", "acRevSubstAdd", "acRevSubstMoveDown"},
      {"lbKerningSingle", "", "acSingleAdd", ""},
      {"lbKerningMarkRight", "acMarkClassEditSecond", "acMarkAddSecond", ""},
      {"lbRevChainedBackTrack", "", "", ""},
  };
  for (const TCase& c : cases) {
    const TListMenuBinding b = ListMenuBindingOf(QString::fromLatin1(c.List));
    // Compares the characters; EXPECT_EQ on these members would compare pointers.
    EXPECT_STREQ(b.SelectItem, c.Select) << c.List;
    EXPECT_STREQ(b.AddItem, c.Add) << c.List;
    EXPECT_STREQ(b.MoveItemDown, c.MoveDown) << c.List;
  }
  EXPECT_STREQ(ListMenuBindingOf(QStringLiteral("lbRevChainSubst")).CodeEditor, "acRevCodeEditor");
}

TEST(DesignerListMenu, PickingAGlyphTwiceGivesTheSameClass) {
  designertest::TSetDocument doc;
  QWidget owner;
  TGlyphContainer* glyph = doc.Doc.Items(3);
  const int32_t classes = doc.Set().GlyphClasses().Count();
  // The row current when the dialog opened: the given class is preselected.
  TGlyphClass* preselected = nullptr;
  // aClass goes in as the class to preselect and comes back as the one picked. The handler has to
  // be armed before SelectGlyphOrClass, which returns only after the dialog has closed.
  const auto pick = [&](TGlyphClass*& aClass) {
    preselected = nullptr;
    qmtest::WhenModalShown([glyph, &preselected, &doc](QWidget* aModal) {
      auto* form = qobject_cast<TKerningNewSingleForm*>(aModal);
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->windowTitle(), QStringLiteral("Select Glyph or Class"));
      TPickerColumn& column = form->Column();
      // Read before the loop moves the current row, otherwise it would report the test's own
      // choice.
      preselected = ClassOfItem(column.Current(), &doc.Set(), false);
      for (int32_t i = 0; i < column.View.Count(); ++i)
        if (column.View.Items(i)->Glyph() == glyph) column.SetCurrentRow(i);
      form->accept();
    });
    return SelectGlyphOrClass(&owner, &doc.Doc, &doc.Set(), aClass, false);
  };
  TGlyphClass* first = nullptr;
  ASSERT_TRUE(pick(first));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsSingleClass());
  // Picking a bare glyph adds one single-glyph class to the set. The second pick must leave the
  // count at classes + 1, not classes + 2, because it finds that class again.
  EXPECT_EQ(doc.Set().GlyphClasses().Count(), classes + 1);
  TGlyphClass* second = first;
  ASSERT_TRUE(pick(second));
  EXPECT_EQ(preselected, first);
  EXPECT_EQ(second, first);
  EXPECT_EQ(doc.Set().GlyphClasses().Count(), classes + 1);

  // Cancel answers false and clears the class.
  qmtest::WhenModalShown([](QWidget* aModal) { static_cast<QDialog*>(aModal)->reject(); });
  // Starts non-null, so the null afterwards shows that cancelling cleared it.
  TGlyphClass* cancelled = first;
  EXPECT_FALSE(SelectGlyphOrClass(&owner, &doc.Doc, &doc.Set(), cancelled, false));
  EXPECT_EQ(cancelled, nullptr);
}

TEST(DesignerListMenu, ThePagesNamedListsAreAttachedOnceAndReportTheClick) {
  TListHost host;
  QListWidget* subst = host.List("lbChainSubst", 2);
  QListWidget* single = host.List("lbSubSingle", 2);
  QListWidget* other = host.List("lvSomethingElse", 2);
  host.Action("acSubstAdd", "Add...");
  host.Menu->AttachNamedLists(&host.Window);
  host.Menu->AttachNamedLists(&host.Window);
  host.Window.show();
  QApplication::processEvents();
  int clicked = -1, clicks = 0;
  // AttachNamedLists takes no callback, so the click is observed through the view's own clicked
  // signal. Qt emits that for the left button, which leaves the right click to the attached menu
  // code.
  QObject::connect(subst, &QAbstractItemView::clicked, subst, [&](const QModelIndex& aIndex) {
    clicked = aIndex.row();
    ++clicks;
  });
  QTest::mouseClick(subst->viewport(), Qt::RightButton, {}, RowCentre(subst, 1));
  EXPECT_EQ(subst->currentRow(), 1);
  // Attached twice, the click still goes out once.
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(clicks, 1);
  // QTest's clicks bypass the window, which turns a right press into the menu event.
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, RowCentre(subst, 1),
                              subst->viewport()->mapToGlobal(RowCentre(subst, 1)));
  QApplication::sendEvent(subst->viewport(), &menuEvent);
  // sendEvent delivers synchronously, so a menu visible at this point was opened without blocking
  // until it closes.
  EXPECT_TRUE(host.Menu->pmContext->isVisible());
  // Nothing here calls Bind: opening the menu bound it to the list, and only acSubstAdd exists to
  // fill an entry.
  EXPECT_EQ(host.Shown(), (QStringList{"-", "Add...", "-", "-"}));
  host.Menu->pmContext->hide();
  EXPECT_EQ(single->contextMenuPolicy(), Qt::CustomContextMenu);
  // A list whose name is not known keeps its policy, while lbSubSingle is attached even though it
  // has no commands.
  EXPECT_NE(other->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST(DesignerListMenu, ThePickOffersClassZeroOnlyWhenAllowed) {
  // The picker shows classes and glyphs, whatever an earlier pick stored.
  designertest::TPickerSettings settings;
  designertest::TSetDocument doc;
  QWidget owner;
  TGlyphClass* zero = doc.Set().GlyphClasses().Class0();
  ASSERT_NE(zero, nullptr);
  for (const bool allow : {false, true}) {
    // Starts true so that the first round, which expects false, fails if the dialog never appears.
    bool offered = true;
    qmtest::WhenModalShown([&offered, zero](QWidget* aModal) {
      auto* form = qobject_cast<TKerningNewSingleForm*>(aModal);
      ASSERT_NE(form, nullptr);
      TPickerColumn& column = form->Column();
      offered = column.View.IndexOfClass(zero) >= 0;
      if (offered) column.SetCurrentRow(column.View.IndexOfClass(zero));
      form->accept();
    });
    TGlyphClass* picked = nullptr;
    const bool ok = SelectGlyphOrClass(&owner, &doc.Doc, &doc.Set(), picked, allow);
    EXPECT_EQ(offered, allow);
    // Without class zero the test chooses no row, so the outcome of that round is left unchecked.
    if (allow) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(picked, zero);
    }
  }
}
