// Commands that find nothing to act on, in the real main window offscreen on
// DejaVu Sans: whichever road reaches them (the toolbars, the menus, a
// shortcut, the glyph window's own menu and keys), they leave the outline,
// the undo list and the font's modified mark as they were. A real change
// still takes its step and marks the font.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/apptest.h"
#include "app/mainformfixture.h"
#include "app/mainform.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/classes.streams.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "glyphedit/frames.glyph.popups.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "overview/fontwindow.h"
#include "overview/categories/categories.resultset.h"
#include "overview/fontoverviewfrm.selectionhelper.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "platform/widgets/messagedialog.h"
#include "support/messagerecorder.h"
#include "support/testsupport.h"
#include "uicommon/glypheditwindow.h"

namespace qm {
namespace {

using qmtest::kDejaVu;
using SM = TElementSelectionMode;

struct MainFormNoop : qmtest::TMainFormOnDejaVu {
  TFrameFont& FontFrame() const { return Form->ActiveFontPanel()->Frame(); }
  TTrueTypeFontManager& Manager() const { return *FontFrame().FontManager(); }
  int Undos() const { return Manager().UndoRedoRepeat().UndoCount(); }
  TGlyphContainer* Glyph(const char* aName) const {
    TGlyphContainer* glyph = nullptr;
    return Manager().FontContainer().GlyphByName(QString::fromLatin1(aName), glyph) ? glyph : nullptr;
  }
  // The glyph's project form without the time of its last change.
  static QByteArray State(TGlyphContainer* aGlyph) {
    TMemoryStream stream;
    aGlyph->SaveGlyphToStreamQM14(stream);
    QByteArray bytes = stream.Bytes();
    bytes.replace(16, 8, QByteArray(8, '\0'));
    return bytes;
  }
  // A glyph window on aGlyph in aMode with nothing selected, the canvas focused.
  TFrameGlyph& OpenGlyph(TGlyphContainer* aGlyph, SM aMode) {
    TFrameGlyph& frame = ShowGlyphWindow(aGlyph);
    frame.ControllerGlyph().SetSelectionMode(aMode);
    frame.ControllerGlyph().ActiveLayer()->Selection().ClearSelections();
    frame.PaintBox().setFocus(Qt::OtherFocusReason);
    Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
    return frame;
  }
  // The overview on show with aGlyphs selected.
  void SelectInOverview(const std::vector<TGlyphContainer*>& aGlyphs) {
    Form->Tabs().setCurrentWidget(Form->ActiveFontPanel());
    QApplication::processEvents();
    FontFrame().Selection().DeselectSelection();
    TGlyphListView& grid = FontFrame().Grid();
    for (TGlyphContainer* glyph : aGlyphs)
      for (int item = 0; item < grid.ItemCount(); ++item)
        if (grid.Item(item)->GlyphIndex() == glyph->GlyphIndex()) grid.SetSelected(item, true);
    FontFrame().Grid().setFocus(Qt::OtherFocusReason);
    Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
  }
  // The command behind aRoad as the user reaches it, whatever state the
  // window shows it in: "btn…" a toolbar button, "ac…" the main window's
  // action, "menu:…" an item of the glyph window's menu, "key:…" keys on
  // the canvas or the grid, "omenu:…" an item of the overview's menu.
  void Trigger(const QString& aRoad, TFrameGlyph* aFrame) {
    if (aRoad.startsWith(QLatin1String("key:"))) {
      const QKeySequence keys(aRoad.mid(4));
      QWidget* target = QApplication::focusWidget();
      ASSERT_NE(target, nullptr);
      QTest::keyClick(target, Qt::Key(keys[0].key()), keys[0].keyboardModifiers());
    } else if (aRoad.startsWith(QLatin1String("btn"))) {
      QToolButton* button = Form->ToolButton(aRoad);
      ASSERT_NE(button, nullptr) << aRoad;
      emit button->clicked();
    } else if (aRoad.startsWith(QLatin1String("ac"))) {
      QAction* action = Form->Action(aRoad);
      ASSERT_NE(action, nullptr) << aRoad;
      emit action->triggered(action->isChecked());
    } else if (aRoad.startsWith(QLatin1String("omenu:"))) {
      FontFrame().GlyphMenuPopup();
      QAction* item = FontFrame().MenuItem(aRoad.mid(6));
      ASSERT_NE(item, nullptr) << aRoad;
      emit item->triggered(item->isChecked());
    } else {
      ASSERT_TRUE(aRoad.startsWith(QLatin1String("menu:"))) << aRoad;
      ASSERT_NE(aFrame, nullptr);
      QAction* item = aFrame->Popups().Item(aRoad.mid(5));
      ASSERT_NE(item, nullptr) << aRoad;
      emit item->triggered(item->isChecked());
    }
    QApplication::processEvents();
  }
};

TEST_F(MainFormNoop, ACommandWithNothingToActOnChangesNothingByAnyRoad) {
  struct TCase {
    const char* Glyph;  // the glyph window's, or with Overview the glyphs selected there
    SM Mode;
    const char* Road;
    int Overview = -1;  // the number of glyphs selected in the overview; -1: a glyph window
  };
  const TCase cases[] = {
      // Nothing selected in contour mode: nothing to align, space or turn.
      {"percent", SM::smElement, "btnAlignLeft"},
      {"percent", SM::smElement, "btnDistributeHorizontally"},
      {"percent", SM::smElement, "acGlyphChangeDirection"},
      {"percent", SM::smElement, "menu:miAlignLeft"},
      {"percent", SM::smElement, "menu:miContoursChangeDirection"},
      {"percent", SM::smElement, "btnBringToFront"},
      {"percent", SM::smElement, "btnSendToBack"},
      {"percent", SM::smElement, "menu:miOrderBringToFront"},
      // No point selected in point mode.
      {"percent", SM::smPoint, "btnAlignLeft"},
      {"percent", SM::smPoint, "btnDistributeVertically"},
      {"percent", SM::smPoint, "acGlyphChangeDirection"},
      {"percent", SM::smPoint, "btnPointsForceG1"},
      {"percent", SM::smPoint, "btnPointsForceRound"},
      {"percent", SM::smPoint, "menu:miPointsSmoothCurve"},
      {"percent", SM::smPoint, "key:D"},
      {"percent", SM::smPoint, "key:A"},
      // The glyph's tag, attachment and curve kind as the item would make them.
      {"percent", SM::smElement, "menu:miTagNone"},
      {"percent", SM::smElement, "menu:miAutoAttachDisable"},
      {"percent", SM::smElement, "menu:miConvertQuadratic"},
      // A glyph without components.
      {"percent", SM::smElement, "acGlyphDecomposeComponents"},
      {"percent", SM::smElement, "menu:acDecomposeComponents"},
      {"percent", SM::smElement, "acGlyphFlattenOutlines"},
      // The empty glyph.
      {"space", SM::smElement, "btnFlip"},
      {"space", SM::smElement, "btnRotateLeft"},
      {"space", SM::smElement, "key:Ctrl+Del"},
      {"space", SM::smElement, "acGlyphDecomposeComponents"},
      // The overview without a selection, and Import Image with two glyphs.
      {"percent", SM::smElement, "acToolsImportImage", 0},
      {"percent", SM::smElement, "acGlyphCustomFormula", 0},
      {"percent", SM::smElement, "acGlyphOptimizeContours", 0},
      {"percent", SM::smElement, "acGlyphConvertContoursCubic", 0},
      {"percent", SM::smElement, "acGlyphMSIContoursMerge", 0},
      {"percent", SM::smElement, "acGlyphFlattenOutlines", 0},
      {"percent", SM::smElement, "acEditDelete", 0},
      {"percent", SM::smElement, "key:Del", 0},
      {"percent", SM::smElement, "acGlyphDecomposeComponents", 0},
      {"percent", SM::smElement, "acGlyphClearGlyph", 0},
      {"percent", SM::smElement, "acToolsImportImage", 2},
      {"percent", SM::smElement, "omenu:miIncludeInExportsNone", 0},
      {"percent", SM::smElement, "omenu:miTypeMark", 0},
      {"percent", SM::smElement, "omenu:miTag0", 0},
      // The overview's menu on a glyph as the item would make it, or
      // without the colour it converts.
      {"percent", SM::smElement, "omenu:miIncludeInExportsAll", 1},
      {"percent", SM::smElement, "omenu:miTypeBase", 1},
      {"percent", SM::smElement, "omenu:miGlyphAutoAttachDisable", 1},
      {"percent", SM::smElement, "omenu:miTagNone", 1},
      {"percent", SM::smElement, "omenu:miGlyphColrToSvg", 1},
      {"percent", SM::smElement, "omenu:miGlyphColrToMonochrome", 1},
      {"percent", SM::smElement, "omenu:miGlyphDecolorize", 1},
  };
  qmtest::TMessages messages;
  TGlyphContainer* percent = Glyph("percent");
  TGlyphContainer* space = Glyph("space");
  TGlyphContainer* ampersand = Glyph("ampersand");
  ASSERT_NE(percent, nullptr);
  ASSERT_NE(space, nullptr);
  ASSERT_NE(ampersand, nullptr);
  const QByteArray percentBefore = State(percent), spaceBefore = State(space), ampersandBefore = State(ampersand);
  const int glyphs = Manager().FontContainer().Count();
  ASSERT_FALSE(FontFrame().Modified());
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Glyph << " " << int(c.Mode) << " " << c.Road << " " << c.Overview);
    TFrameGlyph* frame = nullptr;
    if (c.Overview < 0) {
      frame = &OpenGlyph(Glyph(c.Glyph), c.Mode);
    } else {
      std::vector<TGlyphContainer*> selected;
      if (c.Overview == 1) selected = {percent};
      if (c.Overview == 2) selected = {percent, ampersand};
      SelectInOverview(selected);
    }
    // A dialog that opens (the image or formula a command asks for) is
    // counted and closed.
    int dialogs = 0;
    QPointer<QTimer> watch = qmtest::WhenModalShown(
        [&dialogs](QWidget* aModal) {
          ++dialogs;
          aModal->close();
        },
        200);
    Trigger(QString::fromLatin1(c.Road), frame);
    delete watch.data();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(State(percent), percentBefore);
    EXPECT_EQ(State(space), spaceBefore);
    EXPECT_EQ(State(ampersand), ampersandBefore);
    EXPECT_EQ(Manager().FontContainer().Count(), glyphs);
    EXPECT_EQ(Undos(), 0);
    EXPECT_FALSE(FontFrame().Modified());
    // A case that failed leaves the next its glyphs as they were.
    while (Undos() > 0) Manager().PerformUndo();
    if (frame != nullptr) frame->CloseDockPanel();
    QApplication::processEvents();
  }
  EXPECT_EQ(messages.Seen, QStringList{});
  // Nothing to save: closing the window asks nothing.
  Form->close();
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(messages.Seen, QStringList{});
}

// Align Left with both of the percent's rings selected moves one: one step,
// the font marked, and closing asks whether to save it.
TEST_F(MainFormNoop, ARealChangeTakesItsStepAndMarksTheFont) {
  TGlyphContainer* percent = Glyph("percent");
  ASSERT_NE(percent, nullptr);
  const QByteArray before = State(percent);
  TFrameGlyph& frame = OpenGlyph(percent, SM::smElement);
  TBaseGlyphLayer* layer = frame.ControllerGlyph().ActiveLayer();
  for (int32_t element : {1, 2}) layer->Selection().AddElementSelection(element);
  Trigger(QStringLiteral("btnAlignLeft"), &frame);
  EXPECT_NE(State(percent), before);
  EXPECT_EQ(Undos(), 1);
  EXPECT_TRUE(FontFrame().Modified());
  qmtest::TMessages messages;
  messages.Answers = {TModalResult::mrCancel};
  Form->close();
  EXPECT_TRUE(Form->isVisible());
  ASSERT_EQ(messages.Seen.size(), 1);
  EXPECT_TRUE(messages.Seen[0].startsWith(QStringLiteral("Do you want to save the changes"))) << messages.Seen[0];
  Form->Action(QStringLiteral("acEditUndo"))->trigger();
  EXPECT_EQ(State(percent), before);
  EXPECT_FALSE(FontFrame().Modified());
  // Clear Glyph's shortcut on the canvas empties it, as one step.
  frame.PaintBox().setFocus(Qt::OtherFocusReason);
  Trigger(QStringLiteral("key:Ctrl+Del"), &frame);
  EXPECT_TRUE(frame.ControllerGlyph().ActiveLayer()->Outline().IsEmpty());
  EXPECT_EQ(Undos(), 1);
  EXPECT_TRUE(FontFrame().Modified());
}

}  // namespace
}  // namespace qm
