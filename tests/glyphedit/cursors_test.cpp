// The editor's cursors: the program's own are the screen's registered ones,
// at 1x or 2x by the pixel ratio with the hot spot on the cross; the others
// are the system's shapes.
#include <QPixmap>

#include "glyphedit/glyphedit.cursors.h"
#include "uicommon/programcursors.h"

using namespace qm;

TEST(EditorCursors, ProgramCursorsAreDrawnForThePixelRatio) {
  RegisterProgramCursors();
  for (TEditorCursor c : {TEditorCursor::ecZoomIn, TEditorCursor::ecMeasure, TEditorCursor::ecAddContour,
                          TEditorCursor::ecSegment}) {
    const QCursor one = EditorCursor(c, 1.0), two = EditorCursor(c, 1.5);
    EXPECT_EQ(one.shape(), Qt::BitmapCursor);
    EXPECT_EQ(one.pixmap().size(), QSize(32, 32));
    EXPECT_EQ(two.pixmap().size(), QSize(64, 64));
    EXPECT_DOUBLE_EQ(two.pixmap().devicePixelRatio(), 2.0);
    EXPECT_EQ(one.hotSpot(), QPoint(8, 8));
  }
  // Different tools look different.
  EXPECT_NE(EditorCursor(TEditorCursor::ecZoomIn, 1).pixmap().toImage(),
            EditorCursor(TEditorCursor::ecZoomOut, 1).pixmap().toImage());
  struct Case {
    TEditorCursor In;
    Qt::CursorShape Shape;
  } cases[] = {{TEditorCursor::ecDefault, Qt::ArrowCursor}, {TEditorCursor::ecHSplit, Qt::SplitHCursor},
               {TEditorCursor::ecVSplit, Qt::SplitVCursor}, {TEditorCursor::ecHandPoint, Qt::OpenHandCursor},
               {TEditorCursor::ecSizeAll, Qt::SizeAllCursor}};
  for (const Case& c : cases) EXPECT_EQ(EditorCursor(c.In, 2).shape(), c.Shape) << int(c.In);
}

TEST(EditorCursors, TheEditorShowsWhatTheScreenHasRegistered) {
  QPixmap one(32, 32), two(64, 64);
  one.fill(Qt::red);
  two.fill(Qt::blue);
  two.setDevicePixelRatio(2);
  RegisterScreenCursor(crKnife, QCursor(one, 1, 2), QCursor(two, 1, 2));
  EXPECT_EQ(EditorCursor(TEditorCursor::ecKnife, 1).pixmap().toImage().pixel(5, 5), QColor(Qt::red).rgb());
  EXPECT_EQ(EditorCursor(TEditorCursor::ecKnife, 2).pixmap().toImage().pixel(5, 5), QColor(Qt::blue).rgb());
  EXPECT_EQ(EditorCursor(TEditorCursor::ecKnife, 1).hotSpot(), QPoint(1, 2));
  RegisterProgramCursors();  // the drawn ones again, for the other tests
  EXPECT_EQ(EditorCursor(TEditorCursor::ecKnife, 1).pixmap().toImage().pixel(5, 5), 0u);  // transparent corner
}
