// Every command the main window leaves enabled does its work or says why it
// did nothing: walked over the font overview and over glyph windows on a
// simple glyph and on a composite, each enabled action, button and item of
// the window's context menu leaves something one can see: an undo step, a
// dialog, a message, a started program, or a view that changed.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <tuple>
#include <utility>

#include "app/mainform.commands.h"
#include "app/mainform.h"
#include "app/mainformsituations.h"
#include "apptest.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/classes.streams.h"
#include "fontdata/tagsettings.h"
#include "foundation/gui/dialogs.progress.h"
#include "foundation/ravl.system.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "glyphedit/frames.glyph.popups.h"
#include "glyphedit/glyphedit.paintermodes.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "overview/fontwindow.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "support/messagerecorder.h"
#include "support/testsupport.h"

namespace qm {
namespace {

using qmtest::kDejaVu;

// Rejects every modal dialog an action opens (the progress dialog is left
// to finish its work) and counts them.
class TDialogCloser {
 public:
  TDialogCloser() {
    fTimer.setInterval(10);
    QObject::connect(&fTimer, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || qobject_cast<TProgressDialog*>(modal) != nullptr) return;
      Seen << QString::fromLatin1(modal->metaObject()->className()) + QLatin1Char(' ') + modal->windowTitle();
      if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
      else
        modal->close();
    });
    fTimer.start();
  }
  QStringList Seen;

 private:
  QTimer fTimer;
};

QStringList gSaid;

QString Hash(const QByteArray& aBytes) {
  return QString::fromLatin1(QCryptographicHash::hash(aBytes, QCryptographicHash::Md5).toHex().left(12));
}

QString ImageHash(const QImage& aImage) {
  return Hash(QByteArray(reinterpret_cast<const char*>(aImage.constBits()), aImage.sizeInBytes()));
}

struct MainFormEffects : qmtest::TSituationWindow {
  using qmtest::TSituationWindow::Arrange;
  void SetUp() override {
    if (!QFileInfo::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    qmtest::TSituationWindow::SetUp();
    // The desktop's opener writes down what it was given.
    OpenerLog = Folder.filePath(QStringLiteral("opened.txt"));
    const QString opener = Folder.filePath(QStringLiteral("opener"));
    qmtest::WriteFile(opener, QStringLiteral("#!/bin/sh\necho \"$@\" >> \"%1\"\n").arg(OpenerLog).toUtf8());
    QFile::setPermissions(opener, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Opener = std::make_unique<qmtest::ScopedEnv>("QUILLMARK_OPENER", opener);
    // What the system utilities say reaches the user as a message box in the program.
    TSystemUtils::SetMessageHook([](const QString& aMessage) { gSaid << aMessage; });
    gSaid.clear();
    MakeForm();
  }
  void TearDown() override {
    qmtest::TSituationWindow::TearDown();
    TSystemUtils::SetMessageHook(nullptr);
  }
  TTrueTypeFontManager* Manager() const {
    TDockPanelFont* panel = Form->ActiveFontPanel();
    return panel != nullptr ? panel->Frame().FontManager() : nullptr;
  }
  TGlyphContainer* Glyph(const char* aName) const {
    TGlyphContainer* glyph = nullptr;
    Manager()->FontContainer().GlyphByName(QString::fromLatin1(aName), glyph);
    return glyph;
  }
  // The font open, and a glyph window on aGlyph with its outline selected
  // (none: the overview with that glyph selected); undo steps beyond
  // aSteps taken back.
  void Arrange(const char* aGlyph, bool aWindow) {
    if (!Form || !Form->isVisible()) MakeForm();
    if (Form->FontPanelCount() == 0) {
      ASSERT_TRUE(Form->OpenFontFile(kDejaVu, -1));
      Open = kDejaVu;
      Steps = 0;
    }
    TTrueTypeFontManager& m = *Manager();
    while (m.UndoRedoRepeat().UndoCount() > Steps) m.PerformUndo();
    TFrameFont& frame = Form->ActiveFontPanel()->Frame();
    // Back on the font's tab, the glyph windows closed.
    frame.CloseAllGlyphWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Form->Tabs().setCurrentWidget(Form->ActiveFontPanel());
    QApplication::processEvents();
    TGlyphContainer* glyph = Glyph(aGlyph);
    ASSERT_NE(glyph, nullptr) << aGlyph;
    Window = nullptr;
    // The focus where the user works: the glyph's canvas or the grid.
    QWidget* work = &frame.Grid();
    if (aWindow) {
      IGlyphEditWindow* window = frame.OpenGlyphEditWindow(glyph, Form->ActiveFontPanel(), 0);
      ASSERT_NE(window, nullptr);
      auto& panel = dynamic_cast<TDockPanelGlyph&>(*window->Panel());
      Form->Tabs().setCurrentWidget(&panel);
      QApplication::processEvents();
      panel.FrameGlyph().ControllerGlyph().SelectAll();
      work = &panel.FrameGlyph().PaintBox();
      Window = &panel.FrameGlyph();
    } else {
      frame.SelectGlyph(glyph->GlyphIndex());
    }
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    work->setFocus(Qt::OtherFocusReason);
    Form->statusBar()->clearMessage();
    Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
    QApplication::processEvents();
  }
  // What one can see of the window and its font.
  QStringList View() {
    QApplication::processEvents();
    QStringList v;
    v << Form->DumpActionStates();
    // The toolbars' own buttons: a mark is something to see too.
    QStringList buttons;
    for (QToolBar* bar : Form->findChildren<QToolBar*>())
      for (QToolButton* b : bar->findChildren<QToolButton*>())
        if (!b->objectName().isEmpty())
          buttons << QStringLiteral("%1 %2 %3 %4").arg(b->objectName()).arg(b->isEnabled()).arg(b->isChecked()).arg(b->toolTip());
    buttons.sort();
    v << buttons;
    v << QStringLiteral("visible %1 title %2").arg(Form->isVisible()).arg(Form->windowTitle());
    for (int i = 0; i < 3; ++i) v << QStringLiteral("status %1: ").arg(i) + Form->StatusText(i);
    v << QStringLiteral("command status: ") + Form->CommandStatus();
    QStringList tabs;
    for (int i = 0; i < Form->Tabs().count(); ++i) tabs << Form->Tabs().tabText(i);
    v << QStringLiteral("tabs %1 at %2").arg(tabs.join(QLatin1Char('|'))).arg(Form->Tabs().currentIndex());
    for (const char* name : {"dpFontProperties", "dpMasters", "dpVariations", "dpGlyphProperties", "dpAnchors",
                             "dpValidation", "dpPalette", "dpPreview", "dpTransform", "dpFind"})
      if (QDockWidget* dock = Form->Panel(QString::fromLatin1(name)))
        v << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(name)).arg(dock->isVisible()).arg(dock->isFloating());
    QStringList windows;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && qobject_cast<QDockWidget*>(w) == nullptr && w != Form.get())
        windows << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->windowTitle();
    windows.sort();
    v << QStringLiteral("windows: ") + windows.join(QLatin1Char('|'));
    if (const QMimeData* mime = QApplication::clipboard()->mimeData()) {
      QByteArray all;
      for (const QString& format : mime->formats()) all += format.toUtf8() + mime->data(format);
      v << QStringLiteral("clipboard ") + Hash(all);
    }
    QWidget* focus = QApplication::focusWidget();
    v << QStringLiteral("focus ") + (focus != nullptr ? focus->objectName() : QString());
    // The context menu as it would open now: a choice shows as its mark.
    for (QAction* item : MenuItems())
      v << QStringLiteral("menu %1 %2 %3 %4").arg(item->objectName()).arg(item->isEnabled()).arg(item->isChecked()).arg(item->text());
    v << QStringLiteral("opened ") + QString::fromUtf8(qmtest::ReadFile(OpenerLog));
    if (TTrueTypeFontManager* m = Manager()) {
      const TbvcUndoRedoRepeatStreamer& undo = m->UndoRedoRepeat();
      v << QStringLiteral("undo %1 redo %2").arg(undo.UndoCount()).arg(undo.RedoCount());
      TFrameFont& frame = Form->ActiveFontPanel()->Frame();
      v << QStringLiteral("modified %1 selected %2").arg(frame.Modified()).arg(m->SelectedGlyphList().Count());
      v << QStringLiteral("overview ") + ImageHash(qmtest::GrabWidget(&frame.Grid()));
      QStringList sizes;
      for (int size : frame.Splitter().sizes()) sizes << QString::number(size);
      v << QStringLiteral("splitter ") + sizes.join(QLatin1Char(' '));
    }
    if (auto* panel = dynamic_cast<TDockPanelGlyph*>(Form->Tabs().currentWidget())) {
      TFrameGlyph& g = panel->FrameGlyph();
      g.PaintBox().repaint();
      v << QStringLiteral("glyph %1 mode %2 zoom %3 at %4,%5 canvas %6")
               .arg(g.GlyphIndex())
               .arg(int(g.ControllerGlyph().GlyphMode()))
               .arg(g.ActualZoomFactor())
               .arg(g.ScrollBarWidthPosition())
               .arg(g.ScrollBarHeightPosition())
               .arg(ImageHash(g.LastFrame()));
    }
    return v;
  }
  // The whole font as its project block holds it.
  QString Document() {
    TTrueTypeFontManager* m = Manager();
    if (m == nullptr) return {};
    TMemoryStream stream;
    m->FontContainer().SaveToProjectStreamEx(stream);
    return Hash(stream.Bytes());
  }
  // The contours a selection command must leave as they are: those with
  // nothing selected, each as its points.
  QStringList Unselected() {
    QStringList contours;
    if (Window == nullptr || !Window->ValidGlyph() || Window->ControllerGlyph().ActiveLayer() == nullptr) return contours;
    TBaseGlyphLayer& layer = *Window->ControllerGlyph().ActiveLayer();
    TOutlineElements& elements = layer.Outline().Elements();
    TGlyphLayerSelection& selection = layer.Selection();
    for (int32_t e = 0; e < elements.Count(); ++e) {
      bool chosen = selection.ElementSelection().SelectionExists(e);
      for (const TPointSelectionItem& item : selection.PointSelection()) chosen |= item.ElementIndex == e;
      if (chosen) continue;
      QString text;
      TTrueTypePoint* p = nullptr;
      for (int32_t i = 0; elements.GetNode(e, i, p); ++i)
        text += QStringLiteral("%1,%2,%3 ").arg(p->Coordinate.X).arg(p->Coordinate.Y).arg(p->OnCurve);
      contours << text;
    }
    contours.sort();
    return contours;
  }

  // The enabled commands (the actions and the toolbars' buttons) that left
  // nothing to see, changed nothing with an undo step, or moved a contour
  // their selection did not hold; each tried from aArrange's situation.
  QStringList Silent(const std::function<void()>& aArrange) {
    QStringList silent;
    aArrange();
    QStringList names;
    for (QAction* action : Form->Actions()) names << action->objectName();
    for (const auto& [name, button] : Form->CommandState().Buttons) names << name;
    for (QAction* item : MenuItems()) names << QStringLiteral("menu:") + item->objectName();
    names.sort();
    // Exit last: it closes the window.
    names.removeAll(QStringLiteral("acFileExit"));
    names << QStringLiteral("acFileExit");
    // Arranged again only after a command ran: a skipped one changed nothing.
    bool ran = false;
    for (const QString& name : names) {
      if (ran) aArrange();
      ran = false;
      if (HasFatalFailure()) return silent;
      QAction* action = name.startsWith(QLatin1String("menu:")) ? MenuItem(name.mid(5)) : Form->Action(name);
      QToolButton* button = action == nullptr ? Form->ToolButton(name) : nullptr;
      if (action == nullptr && button == nullptr) continue;
      if (action != nullptr) {
        if (!action->isEnabled() || !action->isVisible()) continue;
        // A choice already in effect: choosing it again keeps it, as radio items do.
        if (action->isChecked() && action->actionGroup() != nullptr && action->actionGroup()->isExclusive()) continue;
        // ... and so do the menu's marked items.
        if (action->isChecked() && name.startsWith(QLatin1String("menu:"))) continue;
      } else if (button == nullptr || !button->isEnabled()) {
        continue;
      } else if (button->isCheckable() && button->isChecked()) {
        // The tool in force: choosing it again keeps it.
        continue;
      }
      const QStringList before = View();
      const QStringList unselected = Unselected();
      const bool selection = Window != nullptr && Window->ControllerGlyph().HasSelection();
      const int undos = Manager() != nullptr ? Manager()->UndoRedoRepeat().UndoCount() : 0;
      const int messages = Messages.Seen.size() + gSaid.size();
      const int dialogs = Closer.Seen.size();
      ran = true;
      if (action != nullptr)
        action->trigger();
      else
        button->click();
      // A started program or a message from another thread comes a little later.
      auto done = [&] {
        // A closed window goes once the event loop comes round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Messages.Seen.size() + gSaid.size() > messages || Closer.Seen.size() > dialogs || View() != before;
      };
      if (!qmtest::WaitUntil(done, 1500)) silent << name;
      if (!Form->isVisible() || Manager() == nullptr) continue;
      const QStringList unselectedAfter = Unselected();
      // A new step must have changed the font: its undo gives another font back.
      if (Manager()->UndoRedoRepeat().UndoCount() > undos) {
        const QString after = Document();
        Manager()->PerformUndo();
        if (Document() == after)
          silent << name + QStringLiteral(": an undo step that changes nothing");
      }
      // With a selection, a selection command leaves the rest as it was.
      if (selection && unselectedAfter != unselected && kSelectionCommands.contains(name))
        silent << name + QStringLiteral(": changed a contour it was not given");
    }
    return silent;
  }
  // The context menu the active window opens (none while a tool draws), its
  // states as it fills them on opening.
  QMenu* ContextMenu() {
    if (auto* panel = dynamic_cast<TDockPanelGlyph*>(Form->Tabs().currentWidget())) {
      TFrameGlyph& g = panel->FrameGlyph();
      TControllerGlyph& c = g.ControllerGlyph();
      if (c.GlyphMode() == TGlyphMode::GM_TextToolStarted) return &g.Popups().TextTool();
      if (!c.ValidGlyph() || !c.ValidLayer()) return nullptr;
      if (!c.InNormalMode() || IsFreeDrawMode(c.GlyphMode())) return nullptr;
      if (c.ArtworkContextActive()) return &g.Popups().Artwork();
      if (c.InColorEditMode()) return &g.Popups().Color();
      return &g.Popups().Elements();
    }
    if (TDockPanelFont* font = Form->ActiveFontPanel(); font != nullptr && Form->Tabs().currentWidget() == font) {
      font->Frame().GlyphMenuPopup();
      return font->Frame().GlyphMenu();
    }
    return nullptr;
  }
  static void Collect(QMenu* aMenu, QList<QAction*>& aItems) {
    emit aMenu->aboutToShow();
    for (QAction* a : aMenu->actions()) {
      if (a->isSeparator()) continue;
      if (a->menu() != nullptr) {
        if (a->isEnabled() && a->isVisible()) Collect(a->menu(), aItems);
        continue;
      }
      if (!a->objectName().isEmpty()) aItems << a;
    }
  }
  QList<QAction*> MenuItems() {
    QList<QAction*> items;
    if (QMenu* menu = ContextMenu()) Collect(menu, items);
    return items;
  }
  QAction* MenuItem(const QString& aName) {
    for (QAction* a : MenuItems())
      if (a->objectName() == aName) return a;
    return nullptr;
  }
  QStringList Silent(const char* aGlyph, bool aWindow) {
    return Silent([this, aGlyph, aWindow] { Arrange(aGlyph, aWindow); });
  }

  // The commands that act on the selected contours or points only.
  const QStringList kSelectionCommands = {
      "acGlyphChangeDirection", "btnFlip", "btnMirror", "btnRotateLeft", "btnRotateRight", "btnAlignLeft",
      "btnAlignCenter", "btnAlignRight", "btnAlignTop", "btnAlignMiddle", "btnAlignBottom",
      "btnDistributeHorizontally", "btnDistributeVertically", "acGlyphCurveOn", "acGlyphCurveOff",
      "acGlyphInsertPoints", "btnPointsForceG1", "btnPointsForceAlign", "btnPointsForceHarmonize",
      "btnPointsForceRound", "acGlyphRoundCorners"};
  QTemporaryDir Folder;
  QString OpenerLog;
  std::unique_ptr<qmtest::ScopedEnv> Opener;
  qmtest::TMessages Messages;
  TDialogCloser Closer;
  int Steps = 0;
};

TEST_F(MainFormEffects, EveryEnabledCommandOfTheOverviewDoesSomething) {
  EXPECT_EQ(Silent("a", false), QStringList{});
}

TEST_F(MainFormEffects, EveryEnabledCommandOfAGlyphWindowOnASimpleGlyphDoesSomething) {
  EXPECT_EQ(Silent("a", true), QStringList{});
}

TEST_F(MainFormEffects, EveryEnabledCommandOfAGlyphWindowOnACompositeDoesSomething) {
  EXPECT_EQ(Silent("Aacute", true), QStringList{});
}

// In every situation of the state table: whatever is enabled acts, or says why.
struct MainFormEffectsIn : MainFormEffects, ::testing::WithParamInterface<qmtest::TSituation> {};

TEST_P(MainFormEffectsIn, EveryEnabledCommandActsOnWhatItWasGivenOrSaysWhy) {
  QString skip;
  if (!Arrange(GetParam(), skip)) GTEST_SKIP() << skip.toStdString();
  EXPECT_EQ(Silent([this] {
              QString why;
              ASSERT_TRUE(Arrange(GetParam(), why)) << why.toStdString();
            }),
            QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Situations, MainFormEffectsIn, ::testing::ValuesIn(qmtest::kAllSituations),
                         [](const ::testing::TestParamInfo<qmtest::TSituation>& aInfo) {
                           return std::string(qmtest::SituationName(aInfo.param));
                         });

}  // namespace
}  // namespace qm
namespace qm {
namespace {

// Insert Points and the curve kinds work on points selected in point mode:
// with a composite's components or a whole outline selected in contour mode
// they are disabled; with points selected they are enabled and Insert Points
// inserts. Decompose Path Decorations, enabled by any outline, says so in
// the overview too when there were none.
TEST_F(MainFormEffects, InsertPointsNeedsSelectedPointsAndDecomposeSaysWhenThereWereNoDecorations) {
  QAction* insert = Form->Action(QStringLiteral("acGlyphInsertPoints"));
  const auto pointCommands = [this] {
    QStringList enabled;
    for (const char* name : {"acGlyphInsertPoints", "acGlyphCurveOn", "acGlyphCurveOff"})
      if (Form->Action(QString::fromLatin1(name))->isEnabled()) enabled << QString::fromLatin1(name);
    return enabled;
  };
  for (const char* glyph : {"Aacute", "a"}) {
    Arrange(glyph, true);
    EXPECT_EQ(pointCommands(), QStringList{}) << glyph << " in contour mode";
  }
  auto* panel = dynamic_cast<TDockPanelGlyph*>(Form->Tabs().currentWidget());
  ASSERT_NE(panel, nullptr);
  TControllerGlyph& controller = panel->FrameGlyph().ControllerGlyph();
  controller.DeselectSelection();
  controller.SetSelectionMode(TElementSelectionMode::smPoint);
  Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
  EXPECT_EQ(pointCommands(), QStringList{}) << "point mode with nothing selected";
  TBaseGlyphLayer* layer = controller.ActiveLayer();
  ASSERT_NE(layer, nullptr);
  layer->Selection().PointSelection().AddSelection(0, 0);
  layer->Selection().PointSelection().AddSelection(0, 1);
  Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
  ASSERT_EQ(pointCommands(), (QStringList{"acGlyphInsertPoints", "acGlyphCurveOn", "acGlyphCurveOff"}));
  const int steps = Manager()->UndoRedoRepeat().UndoCount();
  insert->trigger();
  EXPECT_EQ(Manager()->UndoRedoRepeat().UndoCount(), steps + 1);

  Arrange("a", false);
  QAction* decompose = Form->Action(QStringLiteral("acGlyphDecomposePathDecorations"));
  ASSERT_TRUE(decompose->isEnabled());
  decompose->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Form->CommandStatus(),
            QStringLiteral("Decompose Path Decorations: nothing to decompose; the selected glyphs have no path "
                           "decorations."));
  EXPECT_EQ(Manager()->UndoRedoRepeat().UndoCount(), 0);
}

// The category tree dragged shut comes back at its first width; at that
// width the command has nothing to restore and is disabled.
TEST_F(MainFormEffects, RestoreOverviewSplitterBringsTheCategoryTreeBack) {
  Arrange("a", false);
  TFrameFont& frame = Form->ActiveFontPanel()->Frame();
  QAction* restore = Form->Action(QStringLiteral("acWindowRestoreOverviewSplitter"));
  const QList<int> sizes = frame.Splitter().sizes();
  frame.Splitter().setSizes({0, sizes[0] + sizes[1]});
  Form->UpdateMenuItems();
  ASSERT_TRUE(restore->isEnabled());
  restore->trigger();
  EXPECT_EQ(frame.Splitter().sizes().first(), TFrameFont::kMinCategoryWidth);
  EXPECT_FALSE(restore->isEnabled());
}

}  // namespace
}  // namespace qm
namespace qm {
namespace {

// The why of a context menu item that changed nothing reaches the main
// window's status bar, from a glyph window and from the overview alike.
TEST_F(MainFormEffects, ContextMenuItemsThatChangeNothingSayWhyInTheStatusBar) {
  const struct {
    bool Window;
    const char* Item;
    const char* Status;
  } cases[] = {
      {true, "miTagNone", "Tag: nothing to change; the glyph is tagged so already."},
      {true, "miContoursSplitSelfintersecting",
       "Split Self Intersecting: nothing to split; no selected contour crosses itself."},
      {false, "miTagNone", "Tag: nothing to change; the selected glyphs have no tag."},
      {false, "miGlyphDecolorize", "Decolorize: nothing to remove; the selected glyphs have no colour."},
      {false, "miEditCompositesNewAnchor",
       "Anchor Based: nothing to build; no selected glyph is a composite whose parts' anchors can place them."},
  };
  for (const auto& c : cases) {
    Arrange("a", c.Window);
    const int steps = Manager()->UndoRedoRepeat().UndoCount();
    QAction* item = MenuItem(QString::fromLatin1(c.Item));
    ASSERT_NE(item, nullptr) << c.Item;
    ASSERT_TRUE(item->isEnabled()) << c.Item;
    item->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Form->CommandStatus(), QString::fromUtf8(c.Status)) << c.Item;
    EXPECT_EQ(Manager()->UndoRedoRepeat().UndoCount(), steps) << c.Item;
  }
}

// The commands found silent before: on a simple glyph with its outline
// selected, those with nothing to act on are disabled; those the state pass
// keeps enabled say in the status bar why they did nothing.
TEST_F(MainFormEffects, CommandsWithNothingToActOnAreDisabledOrSayWhy) {
  Arrange("a", true);
  for (const char* name : {"acGlyphDecomposeStroke", "acGlyphDecomposeMask", "acGlyphPathDecorationAddCap",
                           "acGlyphPathDecorationAddCorner", "acGlyphPathDecorationRemove",
                           "acGlyphPathDecorationDecompose", "acGlyphPathDecorationGoToSource"})
    EXPECT_FALSE(Form->Action(QString::fromLatin1(name))->isEnabled()) << name;
  const struct {
    const char* Action;
    const char* Status;
  } cases[] = {
      {"acGlyphCompositesAnchor",
       "Anchor Based: nothing to build; no selected glyph is a composite whose parts' anchors can place them."},
      {"acGlyphCompositesAnchorEx",
       "Anchor Based Reposition: nothing to build; no selected glyph is a composite whose parts' anchors can place "
       "them."},
      {"acGlyphCompositesCC",
       "Composite Data: nothing to build; the composite data defines no selected glyph that needs building."},
      {"acBackgroundClear", "Clear Background: there is no background to clear."},
      {"acGlyphDecomposePathDecorations",
       "Decompose Path Decorations: nothing to decompose; the selected glyphs have no path decorations."},
      {"acGlyphSetAnchors",
       "Set Anchors: nothing to set; the selected glyphs have every anchor the anchor data gives them."},
      {"acSearchNext", "Nothing to find: type a glyph name, character, code point or index in the Find panel first."},
      {"acSearchPrevious",
       "Nothing to find: type a glyph name, character, code point or index in the Find panel first."},
      {"acEditSelectAll", "Select All: everything is selected already."},
  };
  for (const auto& c : cases) {
    Arrange("a", true);
    const int steps = Manager()->UndoRedoRepeat().UndoCount();
    QAction* action = Form->Action(QString::fromLatin1(c.Action));
    ASSERT_TRUE(action->isEnabled()) << c.Action;
    action->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Form->CommandStatus(), QString::fromUtf8(c.Status)) << c.Action;
    EXPECT_EQ(Manager()->UndoRedoRepeat().UndoCount(), steps) << c.Action;
  }
  EXPECT_TRUE(Form->Panel(QStringLiteral("dpFind"))->isVisible()) << "Find Next shows where the text goes";
  // One on-curve point selected: a decoration can go there.
  Arrange("a", true);
  auto* panel = dynamic_cast<TDockPanelGlyph*>(Form->Tabs().currentWidget());
  ASSERT_NE(panel, nullptr);
  TControllerGlyph& controller = panel->FrameGlyph().ControllerGlyph();
  controller.DeselectSelection();
  controller.SetSelectionMode(TElementSelectionMode::smPoint);
  TBaseGlyphLayer* layer = controller.ActiveLayer();
  ASSERT_NE(layer, nullptr);
  int32_t onCurve = 0;
  for (TTrueTypePoint* p = nullptr; layer->Outline().Elements().GetNode({0, onCurve}, p) && !p->OnCurve;) ++onCurve;
  layer->Selection().PointSelection().AddSelection(0, onCurve);
  Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
  EXPECT_TRUE(Form->Action(QStringLiteral("acGlyphPathDecorationAddCorner"))->isEnabled());
  EXPECT_TRUE(Form->Action(QStringLiteral("acGlyphPathDecorationAddCap"))->isEnabled());
  EXPECT_FALSE(Form->Action(QStringLiteral("acGlyphPathDecorationRemove"))->isEnabled());
  // A composite of components alone has no contour to convert; a simple
  // glyph of quadratic contours converts to cubic ones only.
  for (const auto& [glyph, cubic, quadratic] :
       {std::tuple{"Aacute", false, false}, std::tuple{"a", true, false}}) {
    Arrange(glyph, true);
    EXPECT_EQ(Form->Action(QStringLiteral("acGlyphConvertContoursCubic"))->isEnabled(), cubic) << glyph;
    EXPECT_EQ(Form->Action(QStringLiteral("acGlyphConvertContoursQuadratic"))->isEnabled(), quadratic) << glyph;
  }
}

}  // namespace
}  // namespace qm
