// The editor's cursors: the program's own are drawn at 1x or 2x by the
// screen's pixel ratio with the hot spot on the cross; the others are the
// system's shapes.
#include <QPixmap>

#include "glyphedit/glyphedit.cursors.h"

using namespace qm;

TEST(EditorCursors, ProgramCursorsAreDrawnForThePixelRatio) {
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
