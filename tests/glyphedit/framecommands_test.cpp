// The glyph window's own commands on a real window and font manager: file
// drops, find, turning the selection into a component, undo during a pen
// contour and editing the SVG document.
#include <QDropEvent>
#include <QInputDialog>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QUrl>

#include "frameharness.h"
#include "glyphedit/frames.glyph.actions.h"
#include "glyphedit/frames.glyph.popups.h"
#include "glyphtools/tracing/bitmaptracer.h"
#include "glyphtools/tracing/bitmaptracing.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "uicommon/advancededitfrm.h"
#include "variations/variations.layers.h"

using namespace qm;
using qmtest::FrameTest;

namespace {

// Adds the bitmap tracer and helpers for drops to the window fixture. BitmapTracing() refers to
// state shared by the whole process, so the previous value is saved in SetUp and put back in
// TearDown; otherwise later tests would run with the tracer installed.
class FrameCommands : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so the derived one has to check
    // for it before it goes on.
    if (IsSkipped()) return;
    saved = BitmapTracing();
    InstallBitmapTracing();
  }
  void TearDown() override {
    // The window is destroyed first, while the tracer it may use is still installed.
    FrameTest::TearDown();
    BitmapTracing() = saved;
  }
  TGlyphFrameCommands& Cmd() { return F().Popups().Commands(); }
  void Drop(const QStringList& aFiles) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : aFiles) urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    const QPointF at(100, 100);
    // A drop follows an accepted drag enter, so both events are sent in that order. The source
    // offers copy and link, and the canvas has to settle on copy. The mime data is a local, which
    // is enough because sendEvent returns after the event was handled.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Canvas(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Canvas(), &drop);
  }
  QString Png() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // The temporary painter is destroyed at the end of this statement, so painting has ended
    // before the image is saved. One black square on white gives the tracer a single shape, hence
    // the one element expected after the drop.
    QPainter(&image).fillRect(8, 8, 16, 16, Qt::black);
    const QString path = qmtest::TestOutputPath(QStringLiteral("drop.png"));
    EXPECT_TRUE(image.save(path));
    return path;
  }
  int Elements() { return Layer().Outline().Elements().Count(); }
  TBitmapTracing saved;
};

}  // namespace

TEST_F(FrameCommands, ADroppedFontAndPictureImportThePictureOnly) {
  Open("empty");
  QStringList opened;
  F().DragFontFiles = [&](TFrameGlyph&, const QStringList& aFiles) { opened << aFiles; };
  // This is the file the harness built and opened in SetUp, so it exists and is a real font.
  const QString font = qmtest::TestOutputPath(QStringLiteral("frame.ttf"));
  Drop({font, Png()});
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(Elements(), 1);
  // The font alone goes to the font window.
  Drop({font});
  // The callback appends, so equality with a one-entry list also shows that it ran once, and not
  // for the first drop. Handing over a font edits nothing, hence the unchanged undo count.
  EXPECT_EQ(opened, QStringList{font});
  EXPECT_EQ(Undos(), 1);
}

TEST_F(FrameCommands, FindPastTheLastMatchAsksToRestart) {
  Open("empty");
  TSearchFields fields;
  fields.Include(TSearchField::sfiGlyphName);
  TSearchFlags flags;
  flags.Include(TSearchFlag::sflContains);
  // Scripted reply to the question. The search starts at the glyph "empty", finds no match after
  // it and asks; with yes it starts again from the beginning and stops at "square". The contains
  // flag lets the same text match "twosquares" next.
  h.UI.Answers = {true};
  Cmd().Find(QStringLiteral("square"), fields, flags, TSearchPerformAction::spaFindNext);
  EXPECT_EQ(h.UI.Requests(QStringLiteral("ask")),
            QStringList{QStringLiteral("ask: Could not find next occurrence of \"square\". Do you want to restart "
                                       "from the beginning?")});
  EXPECT_EQ(C().GlyphContainer()->Name(), QStringLiteral("square"));
  // Found forward from there: twosquares.
  Cmd().Find(QStringLiteral("square"), fields, flags, TSearchPerformAction::spaFindNext);
  EXPECT_EQ(C().GlyphContainer()->Name(), QStringLiteral("twosquares"));
  // No means no search and no message.
  h.UI.Log.clear();
  h.UI.Answers = {false};
  Cmd().Find(QStringLiteral("nothing"), fields, flags, TSearchPerformAction::spaFindNext);
  // The single log entry is the question itself: after a no, no "could not find" message may
  // follow. spaFindFirst begins at the start anyway, so it skips the question and reports the
  // failure directly.
  EXPECT_EQ(h.UI.Log.size(), 1);
  h.UI.Log.clear();
  Cmd().Find(QStringLiteral("nothing"), fields, flags, TSearchPerformAction::spaFindFirst);
  EXPECT_EQ(h.UI.Log, QStringList{QStringLiteral("message: Could not find \"nothing\".")});
}

TEST_F(FrameCommands, TurnIntoComponentProposesComponent) {
  Open("square");
  Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
  Sel().AddElementSelection(0);
  QString proposed, caption;
  // The command blocks in a modal dialog, so the test has to act from inside the dialog's event
  // loop. The timer is queued before the call and fires once that loop runs; rejecting the dialog
  // lets the command return.
  QTimer::singleShot(0, [&] {
    if (auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
      proposed = dialog->textValue();
      caption = dialog->windowTitle();
      dialog->reject();
    }
  });
  Cmd().TurnIntoComponent();
  EXPECT_EQ(proposed, QStringLiteral("Component"));
  EXPECT_EQ(caption, QStringLiteral("Enter new glyph name"));
  // The cancelled name dialog must leave the document untouched.
  EXPECT_EQ(Undos(), 0);
}

TEST_F(FrameCommands, UndoDoesNothingWhileAContourIsDrawn) {
  Open("square");
  Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
  Sel().AddElementSelection(0);
  // Nudging the selected element gives one undo step, which the undo during the pen contour could
  // wrongly take back.
  Key(Qt::Key_Right);
  ASSERT_EQ(Undos(), 1);
  C().NewUserDefinedContour();
  Press(Pixel(50, 50));
  Release(Pixel(50, 50));
  Cmd().PerformUndo();
  EXPECT_EQ(Undos(), 1);
  // Leaving the pen mode releases the block: the same command now takes back the nudge.
  C().SetGlyphMode(TGlyphMode::GM_None);
  Cmd().PerformUndo();
  EXPECT_EQ(Undos(), 0);
}

TEST_F(FrameCommands, EditSvgStoresChangedTextAsUtf8Only) {
  Open("square");
  TGlyphContainer* glyph = C().GlyphContainer();
  // The document begins with the three bytes of the UTF-8 byte order mark, to show how the editor
  // treats it on loading and storing.
  const QByteArray svg("\xEF\xBB\xBF<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
  glyph->ColorSVGDocument().WriteBuffer(svg.constData(), svg.size());
  // Opens the SVG editor, appends the text and closes it with OK or Cancel. The result is the text
  // as first shown, read before the change. The inner timer may capture locals by reference
  // because EditSVG returns only after the dialog has closed.
  auto edit = [&](const QString& aAppend, bool aAccept) {
    QString shown;
    QTimer::singleShot(0, [&] {
      if (auto* form = dynamic_cast<TAdvancedEditForm*>(QApplication::activeModalWidget())) {
        shown = form->Text();
        form->SetText(form->Text() + aAppend);
        if (aAccept)
          form->accept();
        else
          form->reject();
      }
    });
    Cmd().EditSVG();
    return shown;
  };
  // The mark is not part of the text; an unchanged text stores nothing.
  EXPECT_EQ(edit(QString(), true), QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"));
  EXPECT_EQ(Undos(), 0);
  // A changed text that is cancelled stores nothing, just like an accepted text without changes;
  // it takes both a change and OK.
  edit(QStringLiteral("<!-- \u00E9 -->"), false);
  EXPECT_EQ(Undos(), 0);
  edit(QStringLiteral("<!-- \u00E9 -->"), true);
  EXPECT_EQ(Undos(), 1);
  // U+00E9 becomes the two bytes C3 A9, and the byte order mark is not written back.
  EXPECT_EQ(glyph->ColorSVGDocument().Bytes(),
            QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/><!-- \xC3\xA9 -->"));
}

TEST_F(FrameCommands, TheViewFollowsALocationOrALayerOnlyWhenItDiffers) {
  Open("square");
  TBaseLayerInstance& instance = C().BaseLayerInstance();
  TBaseLayer* master = instance.Layer();
  // The counter shows whether the instance was updated: an unchanged layer pointer alone would not
  // reveal needless work on the same layer.
  const int32_t counter = instance.UpdateCounter();
  F().UpdateTupleEx(master->GetTuple());
  EXPECT_EQ(instance.Layer(), master);
  EXPECT_EQ(instance.UpdateCounter(), counter);
  F().UpdateTupleEx(TVarTuple{0.5});
  // No master lies at 0.5, so the instance holds a layer of its own there instead of pointing at a
  // master's.
  EXPECT_TRUE(instance.OwnsLayer());
  EXPECT_TRUE(instance.Layer()->GetTuple().Equals(TVarTuple{0.5}));
  C().SetViewLayer(master);
  EXPECT_EQ(instance.Layer(), master);
  // Read again, because the moves to 0.5 and back were real changes. Setting the current layer
  // once more, or null, must not count as one.
  const int32_t again = instance.UpdateCounter();
  C().SetViewLayer(master);
  C().SetViewLayer(nullptr);
  EXPECT_EQ(instance.UpdateCounter(), again);
}

TEST_F(FrameCommands, LayerStateEnablesTheEditedMasterInOneUndoStep) {
  Open("square");
  TGlyphLayerMaster* layer = C().ActiveLayerMaster();
  ASSERT_NE(layer, nullptr);
  TFontMaster* master = layer->Master();
  ASSERT_TRUE(master->Enabled());
  F().LayerState(false);
  EXPECT_FALSE(master->Enabled());
  EXPECT_EQ(Undos(), 1);
  // The undo name has text in front, so just its end is compared.
  EXPECT_EQ(F().FontManager().UndoRedoRepeat().GetCurrentUndoName().endsWith(QStringLiteral("Layer State Change")), true)
      << F().FontManager().UndoRedoRepeat().GetCurrentUndoName().toStdString();
  F().FontManager().PerformUndo();
  EXPECT_TRUE(master->Enabled());
  // Enabling a master that is already enabled must leave it enabled.
  F().LayerState(true);
  EXPECT_TRUE(master->Enabled());
}
