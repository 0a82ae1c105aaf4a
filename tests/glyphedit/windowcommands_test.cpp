// The glyph window's commands through its real widgets: the double-click as
// the canvas gets it, and the glyph picker the decoration and text-tool
// commands open.
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include "document/glyphcontainer.h"
#include "document/smarttext.h"
#include "frameharness.h"
#include "glyphedit/frames.glyph.panels.h"
#include "glyphedit/glyphedit.glyphchooser.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "outline/outlinebase.h"

using namespace qm;
using qmtest::FrameTest;

namespace {

class WindowCommands : public FrameTest {
 protected:
  // Press, release, the double-click press, release: what the canvas gets.
  void DoubleClick(QPoint aAt) {
    Press(aAt);
    Release(aAt);
    // Qt sends the double-click in place of the second press, so the canvas has already handled a
    // whole click at this spot when it arrives. What that first click does counts in the tests
    // too.
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(aAt), Canvas().mapToGlobal(QPointF(aAt)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Canvas(), &e);
    Release(aAt);
  }
};

}  // namespace

TEST_F(WindowCommands, ADoubleClickOnASegmentInsertsOnePoint) {
  Open("square");
  C().SetSelectionMode(TElementSelectionMode::smPoint);
  QApplication::processEvents();
  DoubleClick(Pixel(350, 500));  // the top edge
  EXPECT_EQ(Layer().Outline().NumberOfPoints(), 5);
  // The square had four points. The click before the double-click must neither add a point nor
  // leave an undo step of its own.
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(C().SelectionMode(), TElementSelectionMode::smPoint);
  // On empty canvas: element mode, nothing inserted.
  DoubleClick(Pixel(900, 900));
  EXPECT_EQ(Layer().Outline().NumberOfPoints(), 5);
  EXPECT_EQ(C().SelectionMode(), TElementSelectionMode::smElement);
  EXPECT_EQ(Undos(), 1);
}

TEST_F(WindowCommands, TheGlyphPickerFiltersByNameAndLeavesOutTheEditedGlyph) {
  // The last argument is the index of the edited glyph, which the list leaves out.
  TGlyphChooserForm form(nullptr, h.Doc(), TGlyphMemberFormStyle::gmfsPathDecorationCorner,
                         h.Glyph(QStringLiteral("square"))->GlyphIndex());
  auto names = [&form] {
    QStringList out;
    for (int i = 0; i < form.List().count(); ++i) out << form.List().item(i)->text();
    return out.join(QLatin1Char(' '));
  };
  EXPECT_EQ(names(), QStringLiteral(".notdef twosquares path composite zero empty"));
  // The filter ignores case and matches inside the name. "square" would match as well, but stays
  // out as the edited glyph.
  form.SetFilter(QStringLiteral("SQUARE"));
  EXPECT_EQ(names(), QStringLiteral("twosquares"));
  EXPECT_EQ(form.List().selectionMode(), QAbstractItemView::SingleSelection);
  form.List().item(0)->setSelected(true);
  // Chosen gives glyph indexes, not rows: the picked row is 0, while the result is the index of
  // "twosquares" in the font.
  EXPECT_EQ(form.Chosen(), std::vector<int32_t>{h.Glyph(QStringLiteral("twosquares"))->GlyphIndex()});
}

TEST_F(WindowCommands, AddGlyphsAppendsThePickedGlyphsToTheTextLine) {
  Open("square");
  // The window's picker answers; pick two glyphs in it.
  QTimer::singleShot(0, [] {
    QWidget* w = QApplication::activeModalWidget();
    // Without a dialog nothing is picked, and the count check below fails.
    if (!w) return;
    auto* list = w->findChild<QListWidget*>(QStringLiteral("lbGlyphs"));
    // A list that is not found skips the loop, but the dialog is still accepted, so the test
    // cannot hang in it.
    for (int i = 0; list && i < list->count(); ++i)
      if (list->item(i)->text() == QStringLiteral("path") || list->item(i)->text() == QStringLiteral("empty"))
        list->item(i)->setSelected(true);
    static_cast<QDialog*>(w)->accept();
  });
  const int before = C().SmartText().Count();
  C().TextToolAddGlyphs();
  ASSERT_EQ(C().SmartText().Count(), before + 2);
  // The new items follow the order of the list, where "path" stands before "empty", and begin at
  // the old count.
  EXPECT_EQ(C().SmartText().Items(before)->StableId(), h.Glyph(QStringLiteral("path"))->StableId());
  EXPECT_EQ(C().SmartText().Items(before + 1)->StableId(), h.Glyph(QStringLiteral("empty"))->StableId());
  // Adding to the text line leaves the edited glyph in place and makes no undo step.
  EXPECT_EQ(C().GlyphContainer()->GlyphName(), QStringLiteral("square"));
  EXPECT_EQ(Undos(), 0);
}


TEST_F(WindowCommands, APaintShowsTheDecorationPanelOfTheSelectedNode) {
  Open("square");
  C().SetSelectionMode(TElementSelectionMode::smPoint);
  F().Selection().SyncNeeded();
  F().Selection().Commands().ActionAddPathDecoration(h.Glyph(QStringLiteral("path"))->GlyphIndex(),
                                                     TPathDecorationType::pdCorner, 0, 1, 1, 1, 0);
  Sel().AddPointSelection(0, 1);
  // The panel is brought up to date by the paint. repaint() paints at once, whereas update() would
  // only queue a paint and the check below would come too early.
  Canvas().repaint();
  EXPECT_EQ(F().ContextInfo().Kind(), 1);
  Sel().ClearPointSelection();
  Canvas().repaint();
  EXPECT_EQ(F().ContextInfo().Kind(), 0);
}
