/*
 * Drives a TGlyphListView through its setters and through synthetic key, mouse, wheel and help
 * events, then checks zoom, selection, scrolling, group headers, hints and accessibility. The
 * suites are aliases of one fixture, and a test adds its glyphs before MakeGrid builds the grid
 * over them. Item rectangles are in device pixels of the unscrolled content while events use
 * logical viewport pixels, so mouse positions go through ItemCentre. The scale test starts this
 * same executable again as a child process.
 */
#include <QAccessible>
#include <QHelpEvent>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

#include "overview/glyphlistview/glyphlistviewtest.h"
#include "support/documentedit.h"

using namespace qm;
using qmtest::GridTest;

namespace {

// Sends one vertical wheel turn with only the angle delta filled in; 120 is one notch of a common
// wheel, and a negative value turns towards the user. sendEvent delivers at once, so the caller
// can check the grid on the next line.
void SendWheel(QWidget* aTarget, int aDelta, Qt::KeyboardModifiers aModifiers) {
  const QPointF at(10, 10);
  QWheelEvent event(at, aTarget->mapToGlobal(at), QPoint(), QPoint(0, aDelta), Qt::NoButton, aModifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(aTarget, &event);
}

// The point of a viewport (logical pixels) in the middle of an item.
QPoint ItemCentre(const TGlyphListView& aGrid, int aItem) {
  const QRect r = aGrid.ItemRect(aItem);
  const double ratio = aGrid.DevicePixelRatio();
  // The scroll offset is in device pixels like the rectangle, so it is subtracted before the
  // division. With a ratio of 1.5, a centre at y 300 and an offset of 150, the result is 100.
  return QPoint(int((r.center().x()) / ratio), int((r.center().y() - aGrid.ScrollOffset()) / ratio));
}

}  // namespace

using GlyphGridZoom = GridTest;

TEST_F(GlyphGridZoom, TheCellFollowsTheFontZoomAndChangesOnlyWhenOffByMoreThanThreeQuarters) {
  AddGlyphs(3);
  auto grid = MakeGrid();
  // Captions add their own height to the cell, so they are hidden to test the bare size. The width
  // is 48 x 1.546875 x 1.0 + 10 = 84.25, kept as 84.
  grid->SetCaptionsVisible(false);
  EXPECT_EQ(grid->FontZoomFactor(), 48);
  EXPECT_EQ(grid->GridZoomFactor(), 1.0);
  EXPECT_EQ(grid->CellWidth(), 84);
  EXPECT_EQ(grid->CellHeight(), 94);
  grid->SetCaptionsVisible(true);
  EXPECT_EQ(grid->CellHeight(), 94 + grid->Painter().CaptionHeight());
  grid->SetCaptionsVisible(false);

  // In from 48 keeps the cell: 49 x 1.546875 x 48/49 + 10 is the same 84.25.
  int zoomEvents = 0;
  grid->OnZoomChanged = [&](TGlyphListView*) { ++zoomEvents; };
  // ZoomFont changes the glyph size inside an unchanged cell: the grid factor is multiplied by old
  // over new font zoom, so the product of the two stays at 48.
  grid->ZoomFont(TZoomAction::zaZoomIn);
  EXPECT_EQ(grid->FontZoomFactor(), 49);
  EXPECT_DOUBLE_EQ(grid->GridZoomFactor(), 48.0 / 49.0);
  EXPECT_EQ(grid->CellWidth(), 84);
  EXPECT_EQ(grid->CellHeight(), 94);
  EXPECT_EQ(zoomEvents, 1);

  // The grid zoom alone does not resize; the next font zoom does.
  grid->SetGridZoomFactor(1.005);
  EXPECT_EQ(grid->CellWidth(), 84);
  grid->SetFontZoomFactor(48);
  EXPECT_EQ(grid->CellWidth(), 84) << "48 x 1.546875 x 1.005 + 10 = 84.62 is within 0.75";
  grid->SetGridZoomFactor(1.02);
  // The new width is compared with the width in use, 84. A result of 87.31 is 3.31 away, so this
  // time the cell is resized.
  grid->SetFontZoomFactor(49);
  EXPECT_EQ(grid->CellWidth(), 87) << "49 x 1.546875 x 1.02 + 10 = 87.31";
}

TEST_F(GlyphGridZoom, FontZoomIsClampedAndZoomInAtTheTopStillReports) {
  AddGlyphs(1);
  auto grid = MakeGrid();
  // The font zoom is held within 12..128, so 5 becomes 12 and 500 becomes 128.
  grid->SetFontZoomFactor(5);
  EXPECT_EQ(grid->FontZoomFactor(), 12);
  grid->SetFontZoomFactor(500);
  EXPECT_EQ(grid->FontZoomFactor(), 128);
  int zoomEvents = 0;
  grid->OnZoomChanged = [&](TGlyphListView*) { ++zoomEvents; };
  const double gridZoom = grid->GridZoomFactor();
  // At the upper limit neither factor moves, yet the event still fires. A listener must not take
  // the event as proof of a new value.
  grid->ZoomFont(TZoomAction::zaZoomIn);
  EXPECT_EQ(grid->FontZoomFactor(), 128);
  EXPECT_EQ(grid->GridZoomFactor(), gridZoom);
  EXPECT_EQ(zoomEvents, 1);

  // A grid zoom that would leave 0.2..5 changes nothing.
  grid->SetGridZoomFactor(4.99);
  grid->SetFontZoomFactor(20);
  // The step would give a font zoom of 19 and a grid factor of 4.99 x 20/19 = 5.25. That is above
  // 5, so both values are kept rather than only the grid factor being clamped.
  grid->ZoomFont(TZoomAction::zaZoomOut);
  EXPECT_EQ(grid->FontZoomFactor(), 20);
  EXPECT_EQ(grid->GridZoomFactor(), 4.99);

  grid->SetZoomEnabled(false);
  grid->ZoomGrid(TZoomAction::zaZoomIn);
  EXPECT_EQ(grid->FontZoomFactor(), 20);
  // The second event comes from the refused zoom out. The plain setters are silent, and with
  // zooming disabled ZoomGrid neither changes nor reports anything.
  EXPECT_EQ(zoomEvents, 2);
}

TEST_F(GlyphGridZoom, KeysZoomByKeyCodeWithOrWithoutTheKeypad) {
  AddGlyphs(1);
  struct TCase {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    int FontZoom;
    double GridZoom;
  };
  // Plain plus and minus keep the grid factor at 1.0, so the cell grows or shrinks with the
  // glyphs. With Shift the factor compensates, 48/49 or 48/47, and the cell keeps its size. The
  // keypad modifier makes no difference.
  const TCase cases[] = {
      {Qt::Key_0, Qt::NoModifier, 48, 1.0},
      {Qt::Key_0, Qt::KeypadModifier, 48, 1.0},
      {Qt::Key_Plus, Qt::KeypadModifier, 49, 1.0},
      {Qt::Key_Equal, Qt::NoModifier, 49, 1.0},
      {Qt::Key_Plus, Qt::ShiftModifier, 49, 48.0 / 49.0},
      {Qt::Key_Minus, Qt::NoModifier, 47, 1.0},
      {Qt::Key_Minus, Qt::KeypadModifier, 47, 1.0},
      {Qt::Key_Underscore, Qt::ShiftModifier, 47, 48.0 / 47.0},
      // Ctrl is not looked at.
      {Qt::Key_Equal, Qt::ControlModifier, 49, 1.0},
  };
  for (const TCase& c : cases) {
    auto grid = MakeGrid();
    grid->SetFontZoomFactor(30);
    grid->SetGridZoomFactor(2.0);
    // Brings 30 and 2.0 back to 48 and 1.0, the starting point for the expected values. The
    // handler is installed afterwards, so this setup cannot count as an event.
    grid->ResetFontSize();
    int zoomEvents = 0;
    grid->OnZoomChanged = [&](TGlyphListView*) { ++zoomEvents; };
    // The 0 key restores the defaults, so both factors are first moved away from them; otherwise a
    // key that did nothing would leave the expected values in place.
    if (c.Key == Qt::Key_0) {
      grid->SetFontZoomFactor(60);
      grid->SetGridZoomFactor(1.5);
    }
    QTest::keyClick(grid.get(), c.Key, c.Modifiers);
    EXPECT_EQ(grid->FontZoomFactor(), c.FontZoom) << int(c.Key) << " " << int(c.Modifiers);
    EXPECT_DOUBLE_EQ(grid->GridZoomFactor(), c.GridZoom) << int(c.Key) << " " << int(c.Modifiers);
    EXPECT_EQ(zoomEvents, 1) << int(c.Key);
  }
}

TEST_F(GlyphGridZoom, CtrlWheelZoomsTheGridCtrlShiftWheelTheGlyphsAndTheWheelAloneScrolls) {
  // Enough glyphs to make the content taller than the view; without a scroll range the plain wheel
  // could not move anything.
  AddGlyphs(200);
  auto grid = MakeGrid();
  grid->show();
  SendWheel(grid->viewport(), 120, Qt::ControlModifier);
  EXPECT_EQ(grid->FontZoomFactor(), 49);
  EXPECT_EQ(grid->GridZoomFactor(), 1.0);
  grid->ResetFontSize();
  SendWheel(grid->viewport(), -120, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(grid->FontZoomFactor(), 47);
  EXPECT_DOUBLE_EQ(grid->GridZoomFactor(), 48.0 / 47.0);
  // Each wheel step is checked from 48 and 1.0, so the changes of the step before are undone
  // first.
  grid->ResetFontSize();
  ASSERT_EQ(grid->ScrollOffset(), 0);
  SendWheel(grid->viewport(), -120, Qt::NoModifier);
  EXPECT_GT(grid->ScrollOffset(), 0);
  EXPECT_EQ(grid->FontZoomFactor(), 48);
  grid->SimulateMouseWheel(120);
  EXPECT_EQ(grid->ScrollOffset(), 0);
}

using GlyphGridSelection = GridTest;

TEST_F(GlyphGridSelection, OneSelectionEventPerUpdateBracket) {
  AddGlyphs(120);
  auto grid = MakeGrid();
  int events = 0;
  grid->OnSelectionsChanged = [&](TGlyphListView*) { ++events; };
  // A hundred changes inside the bracket are held back and reported as one event by the end of it.
  grid->BeginUpdate();
  for (int i = 0; i < 100; ++i) grid->SetSelected(i, true);
  EXPECT_EQ(events, 0);
  grid->EndUpdate();
  EXPECT_EQ(events, 1);
  EXPECT_EQ(grid->SelectedCount(), 100);
  grid->BeginUpdate();
  grid->BeginUpdate();
  grid->ClearSelection();
  grid->EndUpdate();
  EXPECT_EQ(events, 1) << "only the outermost end reports";
  grid->EndUpdate();
  EXPECT_EQ(events, 2);
  // The end of a bracket reports only if the selection changed inside it, so reaching the
  // outermost level is not enough by itself.
  grid->BeginUpdate();
  grid->EndUpdate();
  EXPECT_EQ(events, 2) << "nothing changed, nothing reported";
}

TEST_F(GlyphGridSelection, FocusInTheFirstRowOfAGroupShowsItsHeader) {
  AddGlyphs(60);
  // Sixty glyphs in groups of 20 give the three groups asserted below.
  auto grid = MakeGrid(20, QSize(400, 260));
  grid->show();
  ASSERT_EQ(grid->GroupCount(), 3);
  const QRect header = grid->GroupHeaderRect(1);
  const int first = grid->GroupFirstItem(1);
  // The header just above the view: less than a cell height hidden.
  grid->SetScrollOffset(header.top() + header.height() + 5);
  ASSERT_GT(grid->ScrollOffset(), header.top());
  grid->SetFocusedItem(first + 1);
  EXPECT_EQ(grid->ScrollOffset(), header.top());
  // A second row item does not pull the header in.
  const int secondRow = first + grid->ColumnCount();
  grid->SetScrollOffset(grid->ItemRect(secondRow).top());
  grid->SetFocusedItem(secondRow);
  EXPECT_EQ(grid->ScrollOffset(), grid->ItemRect(secondRow).top());

  EXPECT_THROW(grid->ForceNodeIntoViewByPosition(first, TEasyMakeVisiblePos::emvMiddle, 0), Exception);
  try {
    grid->ForceNodeIntoViewByPosition(first, TEasyMakeVisiblePos::emvBottom, 0);
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("ForceNodeIntoViewByPosition: Only \"top\" is supported for now"));
  }
  // The last argument is added to the item's top to get the scroll offset, so -7 leaves seven
  // pixels of content visible above the item.
  grid->ForceNodeIntoViewByPosition(first, TEasyMakeVisiblePos::emvTop, -7);
  EXPECT_EQ(grid->ScrollOffset(), grid->ItemRect(first).top() - 7);

  // Emptied first, so that the selected item found below can only come from SetActiveGroupIndex,
  // which moves focus and selection to the group's first item.
  grid->ClearSelection();
  grid->SetActiveGroupIndex(2);
  EXPECT_EQ(grid->ActiveGroupIndex(), 2);
  EXPECT_EQ(grid->FocusedItem(), grid->GroupFirstItem(2));
  EXPECT_TRUE(grid->IsSelected(grid->GroupFirstItem(2)));
  // Valid indexes are 0..2 here; one past the end leaves group 2 active.
  grid->SetActiveGroupIndex(7);
  EXPECT_EQ(grid->ActiveGroupIndex(), 2);
}

TEST_F(GlyphGridSelection, KeysMoveAcrossGroupBandsAndExtendFromTheAnchor) {
  AddGlyphs(30);
  auto grid = MakeGrid(7, QSize(400, 300));
  grid->show();
  const int columns = grid->ColumnCount();
  // The item numbers below depend on the column count. With four columns the first group of seven
  // fills rows 0..3 and 4..6, so Down goes from 1 to 5 and then to 8, which is index 1 of the
  // second group.
  ASSERT_GE(columns, 3);
  ASSERT_LT(columns, 7);
  grid->SelectFirst();
  EXPECT_EQ(grid->FocusedItem(), 0);
  EXPECT_EQ(grid->AnchorItem(), 0);
  QTest::keyClick(grid.get(), Qt::Key_Right);
  EXPECT_EQ(grid->FocusedItem(), 1);
  EXPECT_EQ(grid->SelectedItems(), std::vector<int>{1});
  // Down from the first group's last row lands in the next group's first row, same column.
  QTest::keyClick(grid.get(), Qt::Key_Down);
  EXPECT_EQ(grid->FocusedItem(), 1 + columns);
  QTest::keyClick(grid.get(), Qt::Key_Down);
  EXPECT_EQ(grid->GroupOf(grid->FocusedItem()), 1);
  EXPECT_EQ(grid->IndexInGroup(grid->FocusedItem()), 1);
  QTest::keyClick(grid.get(), Qt::Key_Up);
  EXPECT_EQ(grid->FocusedItem(), 1 + columns);
  // The anchor is the item reached by the last key without Shift. With four columns the range is
  // 5, 6, 7, and 7 already belongs to the next group, so a range may cross a group band.
  QTest::keyClick(grid.get(), Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(grid.get(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(grid->SelectedItems(), (std::vector<int>{1 + columns, 2 + columns, 3 + columns}));
  QTest::keyClick(grid.get(), Qt::Key_End);
  EXPECT_EQ(grid->FocusedItem(), 29);
  EXPECT_EQ(grid->SelectedCount(), 1);
  // End has moved the anchor to 29, so extending to the first item covers all 30.
  QTest::keyClick(grid.get(), Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(grid->SelectedCount(), 30);
  // Ctrl+End and Ctrl+Home move the selection to the last and the first glyph.
  QTest::keyClick(grid.get(), Qt::Key_Right);
  QTest::keyClick(grid.get(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(grid->FocusedItem(), 29);
  EXPECT_EQ(grid->SelectedItems(), std::vector<int>{29});
  QTest::keyClick(grid.get(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(grid->FocusedItem(), 0);
  EXPECT_EQ(grid->SelectedItems(), std::vector<int>{0});
  // Type-to-select by glyph name.
  QTest::keyClicks(grid.get(), QStringLiteral("g2"));
  EXPECT_EQ(grid->Item(grid->FocusedItem())->Name(), QStringLiteral("g2"));
  // The typed text is kept between key presses: 7 continues "g2" to "g27" instead of starting a
  // new search.
  QTest::keyClick(grid.get(), Qt::Key_7);
  EXPECT_EQ(grid->Item(grid->FocusedItem())->Name(), QStringLiteral("g27"));
}

TEST_F(GlyphGridSelection, MouseClicksSelectAndADoubleClickOpens) {
  AddGlyphs(10);
  auto grid = MakeGrid();
  grid->show();
  // -1 is no item, so the 3 found later proves that the handler ran and got the right index.
  int opened = -1;
  grid->OnItemDblClick = [&](TGlyphListView*, int aItem) { opened = aItem; };
  QWidget* vp = grid->viewport();
  QTest::mouseClick(vp, Qt::LeftButton, {}, ItemCentre(*grid, 2));
  EXPECT_EQ(grid->SelectedItems(), std::vector<int>{2});
  // A Ctrl click adds the item and also makes it the anchor. The Shift click on 6 therefore
  // selects 4 to 6, and item 2 drops out.
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, ItemCentre(*grid, 4));
  EXPECT_EQ(grid->SelectedItems(), (std::vector<int>{2, 4}));
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, ItemCentre(*grid, 6));
  EXPECT_EQ(grid->SelectedItems(), (std::vector<int>{4, 5, 6}));
  // The full sequence: press, release, double click, release.
  const QPoint at = ItemCentre(*grid, 3);
  QTest::mousePress(vp, Qt::LeftButton, {}, at);
  QTest::mouseRelease(vp, Qt::LeftButton, {}, at);
  QTest::mouseDClick(vp, Qt::LeftButton, {}, at);
  EXPECT_EQ(opened, 3);
  EXPECT_EQ(grid->SelectedItems(), std::vector<int>{3});
  EXPECT_EQ(grid->AccessibleText(3), QStringLiteral("g3"));
}

TEST_F(GlyphGridSelection, SingleSelectionKeepsOneItemWhateverTheModifiers) {
  AddGlyphs(10);
  auto grid = MakeGrid();
  grid->show();
  QWidget* vp = grid->viewport();
  QTest::mouseClick(vp, Qt::LeftButton, {}, ItemCentre(*grid, 2));
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, ItemCentre(*grid, 5));
  ASSERT_EQ(grid->SelectedItems(), (std::vector<int>{2, 5}));
  // Switching to single selection keeps the focused item.
  grid->SetMultiSelect(false);
  EXPECT_EQ(grid->SelectedItems(), std::vector<int>{5});
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, ItemCentre(*grid, 7));
  EXPECT_EQ(grid->SelectedItems(), std::vector<int>{7});
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, ItemCentre(*grid, 3));
  EXPECT_EQ(grid->SelectedItems(), std::vector<int>{3});
  // Shift does not extend here; the selection moves from 3 to 4 with the focus.
  QTest::keyClick(vp, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(grid->SelectedItems(), std::vector<int>{4});
  // Neither selecting everything nor setting an item directly may leave more than one selected:
  // SetSelected replaces the current item with 8. The separate count has to agree with the list.
  grid->SelectAll();
  QTest::keyClick(vp, Qt::Key_A, Qt::ControlModifier);
  grid->SetSelected(8, true);
  EXPECT_EQ(grid->SelectedItems(), std::vector<int>{8});
  EXPECT_EQ(grid->SelectedCount(), 1);
}

TEST_F(GlyphGridSelection, EachCellIsAnAccessibleItemWithNameAndCodePoints) {
  AddSquare(Add(QStringLiteral("A"), {0x41}));
  AddSquare(Add(QStringLiteral("B"), {0x42, 0x10B}));
  auto grid = MakeGrid();
  grid->show();
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(grid.get());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::List);
  ASSERT_EQ(list->childCount(), 2);
  QAccessibleInterface* cell = list->child(1);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->role(), QAccessible::ListItem);
  EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("B ") + grid->Item(1)->RowData()->CodePointsAsString());
  // The code points are written in hexadecimal: 0x42 would read 66 in decimal.
  EXPECT_TRUE(cell->text(QAccessible::Name).contains(QStringLiteral("42"))) << cell->text(QAccessible::Name).toStdString();
  EXPECT_EQ(list->indexOfChild(cell), 1);
  // The interface was fetched before this change, so its state has to be read from the grid at the
  // time of the call.
  grid->SetSelected(1, true);
  EXPECT_TRUE(cell->state().selected);
}

using GlyphGridHeaders = GridTest;

TEST_F(GlyphGridHeaders, HeaderHeightComesFromTheMeasuredSample) {
  AddGlyphs(4);
  auto grid = MakeGrid(2);
  for (int points : {6, 9, 24}) {
    QFont font = grid->font();
    font.setPointSize(points);
    grid->setFont(font);
    const int measured = QFontMetrics(font).boundingRect(QRect(0, 0, 10000, 1000), Qt::TextSingleLine,
                                                         QString::fromLatin1(TGlyphListView::kHeaderSample)).height();
    // The height is the measured text plus 2 but at least 21: a text of 18 gives 20, which is
    // raised to 21, while one of 30 gives 32. The three font sizes also show that setFont leads to
    // a new measurement.
    EXPECT_EQ(grid->HeaderHeight(), measured + 2 > 20 ? measured + 2 : 21) << points;
  }
  grid->SetShowGroupHeaders(false);
  // Hidden headers take no space at all, so the first item moves up to 0.
  EXPECT_EQ(grid->HeaderHeight(), 0);
  EXPECT_EQ(grid->ItemRect(0).top(), 0);
}

TEST_F(GlyphGridHeaders, AWhiteHeaderCaptionIsPaintedInFEFEFE) {
  AddGlyphs(4);
  auto grid = MakeGrid(2);
  grid->SetGroupFontColor(Qt::white);
  QPalette palette = grid->palette();
  // A black band keeps the background out of both counters, so the light pixels counted below come
  // from the caption.
  palette.setColor(QPalette::Button, Qt::black);
  grid->setPalette(palette);
  const QImage image = qmtest::GrabWidget(grid->viewport()).convertToFormat(QImage::Format_RGB32);
  const QRect header = grid->GroupHeaderRect(0);
  int nearWhite = 0, white = 0;
  // The caption area, inside the band's edges.
  for (int y = header.top() + 2; y < header.bottom() - 1; ++y)
    for (int x = 4; x < 80; ++x) {
      const QRgb c = image.pixel(x, y) & 0xFFFFFF;
      if (c == 0xFEFEFE) ++nearWhite;
      if (c == 0xFFFFFF) ++white;
    }
  EXPECT_GT(nearWhite, 0);
  EXPECT_EQ(white, 0);
}

using GlyphGridHints = GridTest;

TEST_F(GlyphGridHints, TheSixLinesAndACodePointLineCutAt512) {
  qm::TGlyphContainer* a = Add(QStringLiteral("A"), {0x41});
  AddSquare(a);
  qm::TGlyphContainer* many = Add(QStringLiteral("many"));
  // A thousand scattered code points: their range text is long.
  qmtest::Edit(doc, [&] {
    // Takes every second code point from 0x4E00 to 0x55CE. No two are adjacent, so they cannot be
    // merged into a short range.
    for (int i = 0; i < 1000; ++i) doc.AddCharacter(0x4E00 + 2 * i, many->GlyphIndex());
  });
  auto grid = MakeGrid();
  const QStringList lines = TGlyphListView::HintLines(*grid->Item(0)->RowData(), &doc);
  ASSERT_EQ(lines.size(), 6);
  EXPECT_EQ(lines[0], QStringLiteral("A"));
  EXPECT_EQ(lines[1], QStringLiteral("Basic Latin"));
  EXPECT_EQ(lines[3], QStringLiteral("Index: 0"));
  EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Code-point(s): "))) << lines[4].toStdString();
  EXPECT_EQ(lines[5], QStringLiteral("Lu"));
  const QStringList longLines = TGlyphListView::HintLines(*grid->Item(1)->RowData(), &doc);
  // The limit covers the whole line, including the 15 characters of "Code-point(s): ", which
  // leaves 497 for the code points.
  EXPECT_EQ(longLines[4].size(), 512);
  EXPECT_EQ(longLines[4], (QStringLiteral("Code-point(s): ") + grid->Item(1)->RowData()->CodePointsAsString()).left(512))
      << "the same text as the whole, cut";
  // The terms are the name "many", a space and 512 characters, 517 in all.
  EXPECT_EQ(grid->AccessibleText(1).size(), 4 + 1 + 512);
  TGlyphListViewHintWindow hint;
  hint.SetLines(longLines);
  // The hint's width is held between 200 for a single letter and 800 for the long line.
  EXPECT_EQ(hint.sizeHint().width(), 800);
  hint.SetLines({QStringLiteral("x"), {}, {}, {}, {}, {}});
  EXPECT_EQ(hint.sizeHint().width(), 200);
  // Empty lines still take up height: the six lines get seven line heights plus 3 and 6 pixels of
  // margin.
  EXPECT_EQ(hint.sizeHint().height(), 3 + 7 * hint.LineHeight() + 6);
}

TEST_F(GlyphGridHints, AHelpEventOverACellShowsItsHintAndElsewhereHidesIt) {
  AddSquare(Add(QStringLiteral("A"), {0x41}));
  AddSquare(Add(QStringLiteral("B"), {0x42}));
  auto grid = MakeGrid();
  grid->show();
  const QPoint at = ItemCentre(*grid, 1);
  QHelpEvent over(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
  QApplication::sendEvent(grid->viewport(), &over);
  ASSERT_NE(grid->HintWindow(), nullptr);
  EXPECT_TRUE(grid->HintWindow()->isVisible());
  EXPECT_EQ(grid->HintWindow()->Lines().value(0), QStringLiteral("B"));
  EXPECT_EQ(grid->HintText(), grid->Item(1)->RowData()->GetHint(grid->LayerInstance().Layer()));
  const QPoint outside(grid->viewport()->width() - 2, grid->viewport()->height() - 2);
  // The point near the lower right corner must miss both cells, which GetItemAt reports as a
  // negative index; otherwise the second event would show a hint instead of hiding it.
  ASSERT_LT(grid->GetItemAt(outside), 0);
  QHelpEvent away(QEvent::ToolTip, outside, grid->viewport()->mapToGlobal(outside));
  QApplication::sendEvent(grid->viewport(), &away);
  // The window is hidden but kept, so it can still be queried here, and the hint text is emptied
  // along with it.
  EXPECT_FALSE(grid->HintWindow()->isVisible());
  EXPECT_TRUE(grid->HintText().isEmpty());
}

TEST_F(GlyphGridHints, ADragOfGlyphsIsReportedWhileItRuns) {
  AddGlyphs(2);
  auto grid = MakeGrid();
  EXPECT_FALSE(grid->IsDragging());
  grid->BeginGlyphDrag();
  EXPECT_TRUE(grid->IsDragging());
  grid->EndGlyphDrag();
  EXPECT_FALSE(grid->IsDragging());
}

// The same cell in device pixels at a scale of 1.5, in a child process.
TEST_F(GlyphGridZoom, AtScaleOneAndAHalfTheCellIsComputedInDevicePixels) {
  // The variable selects the child's role. Without it the child would run the parent's part and
  // start a further process.
  if (qgetenv("QM_GRID_SCALE_CHILD") == "1") {
    AddGlyphs(3);
    auto grid = MakeGrid();
    grid->show();
    ASSERT_DOUBLE_EQ(grid->DevicePixelRatio(), 1.5);
    grid->SetCaptionsVisible(false);
    // The whole logical size is scaled, margin included: 84.25 x 1.5 = 126.375 gives 126, and 94 x
    // 1.5 = 141. In the same way 96 PPI becomes 144.
    EXPECT_EQ(grid->CellWidth(), 126);
    EXPECT_EQ(grid->CellHeight(), 141);
    EXPECT_EQ(grid->CurrentPPI(), 144);
    const QImage cell = grid->CellImage(0);
    EXPECT_EQ(cell.size(), QSize(126, 141));
    // The image carries the ratio, so its 126 x 141 device pixels are drawn as 84 x 94 logical
    // ones.
    EXPECT_DOUBLE_EQ(cell.devicePixelRatio(), 1.5);
    return;
  }
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QM_GRID_SCALE_CHILD"), QStringLiteral("1"));
  // Qt reads this factor while the application starts, so the running test process cannot switch
  // to it and a new one is needed.
  environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  // The filter repeats the names of this suite and test as text, so it has to follow any renaming.
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=GlyphGridZoom.AtScaleOneAndAHalfTheCellIsComputedInDevicePixels")});
  ASSERT_TRUE(child.waitForFinished(120000));
  const QByteArray output = child.readAll();
  EXPECT_EQ(child.exitCode(), 0) << output.right(3000).constData();
  // The exit code alone is not enough: a filter that matches nothing also ends with 0. This line
  // proves that one test ran and passed.
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.right(3000).constData();
}
