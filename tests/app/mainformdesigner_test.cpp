// The program's Font menu opens the sequence dialog and the anchor manager
// over NotoSans-Regular in the offscreen window: OK after adding a sequence
// is one step the Edit menu names, and closing the anchor manager after a
// rename redraws an open glyph window; Ctrl+F8 opens the designer window,
// whose edit and OK make one step and whose preview feature choice is the
// main preview's.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "app/mainform.h"
#include "app/mainform.preview.h"
#include "apptest.h"
#include "designer/anchormanagerfrm.h"
#include "designer/autokernexfrm.h"
#include "designer/opentypedesignerfrm.h"
#include "designer/uvsfrm.h"
#include "document/fontcontainer.h"
#include "document/univarsequences.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/utils.numbers.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.lookupsub.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/anchorclasses.h"
#include "overview/fontwindow.h"
#include "uicommon/glypheditwindow.h"

namespace qm {
namespace {

// Runs aAction on the first modal widget of type T that shows (a dialog
// opened from another modal one comes up while the first is still active).
template <class T>
void WhenModalIs(std::function<void(T&)> aAction) {
  // Parented to the application because this function returns at once: the caller arms the handler
  // first and then triggers the command, whose dialog blocks while the timer goes on firing inside
  // the dialog's own event loop.
  auto* timer = new QTimer(qApp);
  // Polls every 10 ms and gives up at the 500th tick, after about five seconds. aAction is then
  // skipped without a failure here, so a test notices through what its handler should have
  // recorded, such as a caption that is still empty.
  QObject::connect(timer, &QTimer::timeout, timer, [timer, aAction, tries = 0]() mutable {
    auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
    if ((!modal || !modal->isVisible()) && ++tries < 500) return;
    // Stopped before aAction runs, because aAction may open another dialog whose event loop would
    // fire this timer again and run aAction a second time. deleteLater is used since this code
    // runs inside the timer's own signal.
    timer->stop();
    timer->deleteLater();
    if (modal && modal->isVisible()) aAction(*modal);
  });
  timer->start(10);
}

// Counts the paint events of a widget and all its children.
struct TPaintCounter : QObject {
  int Paints = 0;
  bool eventFilter(QObject*, QEvent* aEvent) override {
    if (aEvent->type() == QEvent::Paint) ++Paints;
    // Returning false lets the event go on to the widget, so counting does not suppress the
    // painting.
    return false;
  }
  void Watch(QWidget* aWidget) {
    aWidget->installEventFilter(this);
    // Covers the children that exist at this moment, at any depth; a child created later is not
    // counted.
    for (QWidget* child : aWidget->findChildren<QWidget*>()) child->installEventFilter(this);
  }
};

// Each test gets its own main window with the font open in the active panel and an empty undo
// history, which is why the tests compare Undos() with absolute numbers.
struct MainFormDesigner : ::testing::Test {
  void SetUp() override {
    // Made before any setting is changed and released in TearDown after the form, so the form's
    // whole life falls within it.
    Saved = std::make_unique<qmtest::TSavedAppSettings>();
    AppSettings().FactoryDefaults = true;
    AppSettings().OnStartupOpenFonts = false;
    AppSettings().OnStartupShowWelcome = false;
    AppSettings().FilesFromLastTime2.clear();
    // The sequence test types its code points as $0041 and $FE00, so the notation is set here
    // instead of being left to whatever ran before.
    CurrentCodePointNotation = cpnHexadecimalDollar;
    if (!QFileInfo::exists(qmtest::kNoto)) GTEST_SKIP() << "fonts-noto-core is not installed";
    Form = std::make_unique<TMainFormQuillmark>(QStringList{});
    Form->resize(1100, 800);
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    ASSERT_TRUE(Form->OpenFontFile(qmtest::kNoto, -1));
    QApplication::processEvents();
  }
  void TearDown() override {
    // Form is still null when SetUp skipped the test for want of the font, as TearDown runs then
    // too.
    if (Form) Form->CloseAllFontPanels(false, true);
    Form.reset();
    Saved.reset();
  }
  // Needs an active font panel, since the pointers are followed unchecked; looked up afresh on
  // each call.
  TTrueTypeFontManager& Manager() const { return *Form->ActiveFontPanel()->Frame().FontManager(); }
  int Undos() const { return Manager().UndoRedoRepeat().UndoCount(); }
  QAction* Action(const char* aName) const { return Form->Action(QString::fromLatin1(aName)); }

  std::unique_ptr<qmtest::TSavedAppSettings> Saved;
  std::unique_ptr<TMainFormQuillmark> Form;
};

}  // namespace

TEST_F(MainFormDesigner, OkAfterAddingASequenceIsOneUndoStepInTheEditMenu) {
  // Both commands stand in the Font menu.
  const auto* fontMenu = Form->findChild<QMenu*>(QStringLiteral("miFont"));
  ASSERT_NE(fontMenu, nullptr);
  EXPECT_TRUE(fontMenu->actions().contains(Action("acFontUVS")));
  EXPECT_TRUE(fontMenu->actions().contains(Action("acFontAnchorManager")));
  ASSERT_TRUE(Action("acFontUVS")->isEnabled());
  QString caption;
  // Must be armed before the trigger below, which does not return until the dialog has closed. The
  // handler for the inner dialog is likewise armed before the click on btnAdd, which blocks in the
  // same way.
  WhenModalIs<TUVSForm>([&caption](TUVSForm& aForm) {
    caption = aForm.windowTitle();
    WhenModalIs<TAddUVSForm>([](TAddUVSForm& aAdd) {
      aAdd.edBase->setText(QStringLiteral("$0041"));
      aAdd.edSelector->setText(QStringLiteral("$FE00"));
      aAdd.edGlyph->setText(QStringLiteral("A"));
      QTest::mouseClick(aAdd.btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(aForm.btnAdd, Qt::LeftButton);
    // Reached after the inner dialog has closed, so the new sequence is already in the list that
    // this OK applies.
    QTest::mouseClick(aForm.btnOK, Qt::LeftButton);
  });
  Action("acFontUVS")->trigger();
  EXPECT_EQ(caption, QStringLiteral("Unicode Variation Sequences"));
  // Two dialogs were closed with OK, yet the inner one must not add a step of its own.
  EXPECT_EQ(Undos(), 1);
  ASSERT_EQ(Manager().FontContainer().UniVarSequences().Count(), 1);
  EXPECT_EQ(Manager().FontContainer().UniVarSequences().Get(0)->Selector, 0xFE00);
  EXPECT_EQ(Action("acEditUndo")->text(), QStringLiteral("&Undo Unicode Variation Sequences"));
  EXPECT_TRUE(Action("acEditUndo")->isEnabled());
}

TEST_F(MainFormDesigner, ClosingTheAnchorManagerAfterARenameRedrawsAnOpenGlyphWindow) {
  TFrameFont& frame = Form->ActiveFontPanel()->Frame();
  TFontContainer& font = Manager().FontContainer();
  IGlyphEditWindow* window =
      frame.OpenGlyphEditWindow(font.Items(font.GlyphIndexByCodepoint(U'A')), Form->ActiveFontPanel(), 0);
  ASSERT_NE(window, nullptr);
  // The glyph's tab has to be the current one, because a hidden widget gets no paint events to
  // count.
  Form->Tabs().setCurrentWidget(window->Panel());
  QApplication::processEvents();
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  QApplication::processEvents();
  ASSERT_TRUE(Action("acFontAnchorManager")->isEnabled());
  // A's anchors are labelled by their classes: top, caronslovak, bottom.
  TAnchorClass* top = font.FeatureSet().AnchorClasses().FindClass(QStringLiteral("top"));
  ASSERT_NE(top, nullptr);
  // The row is kept because the name is about to change; it finds the class again after the rename
  // and after the undo.
  const int row = font.FeatureSet().AnchorClasses().IndexOf(top);

  TPaintCounter counter;
  counter.Watch(window->Panel());
  // Delivers the paints still pending from opening the tab, so that they are not taken for the
  // redraw the command asks for.
  QApplication::processEvents();
  // Closed without a change: no step, and still a redraw (only the
  // command asks for this one).
  counter.Paints = 0;
  WhenModalIs<TAnchorManagerForm>([](TAnchorManagerForm& aForm) { QTest::mouseClick(aForm.btnClose, Qt::LeftButton); });
  Action("acFontAnchorManager")->trigger();
  EXPECT_EQ(Undos(), 0);
  // An update is painted when the event loop comes round, not during the trigger, hence the wait
  // of up to two seconds.
  EXPECT_TRUE(qmtest::WaitUntil([&counter] { return counter.Paints > 0; }, 2000))
      << "the glyph window was not redrawn";
  QApplication::processEvents();
  const QImage before = window->Panel()->grab().toImage();
  // Reset after the grab, not before it: grabbing renders the panel through paint events, which
  // the counter sees as well.
  counter.Paints = 0;
  QString caption;
  WhenModalIs<TAnchorManagerForm>([&caption, row](TAnchorManagerForm& aForm) {
    caption = aForm.windowTitle();
    WhenModalIs<QInputDialog>([](QInputDialog& aBox) {
      aBox.setTextValue(QStringLiteral("renamed_top"));
      aBox.accept();
    });
    // The row is chosen before the rename is triggered, so that the rename meets the class whose
    // name is checked below.
    aForm.lbClasses->setCurrentRow(row);
    aForm.acRename->trigger();
    QTest::mouseClick(aForm.btnClose, Qt::LeftButton);
  });
  Action("acFontAnchorManager")->trigger();
  EXPECT_EQ(caption, QStringLiteral("Anchor Manager"));
  EXPECT_EQ(font.FeatureSet().AnchorClasses().Items(row)->Name(), QStringLiteral("renamed_top"));
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(Action("acEditUndo")->text(), QStringLiteral("&Undo OpenType Designer Changes"));
  EXPECT_TRUE(qmtest::WaitUntil([&counter] { return counter.Paints > 0; }, 2000))
      << "the glyph window was not redrawn";
  // The window shows the anchor under its new name.
  EXPECT_NE(window->Panel()->grab().toImage(), before);
  Action("acEditUndo")->trigger();
  EXPECT_EQ(font.FeatureSet().AnchorClasses().Items(row)->Name(), QStringLiteral("top"));
}

TEST_F(MainFormDesigner, CtrlF8OpensTheDesignerAndAnEditWithOkIsOneStep) {
  ASSERT_TRUE(Action("acFontOpenTypeDesigner")->isEnabled());
  EXPECT_EQ(Action("acFontOpenTypeDesigner")->shortcut(), QKeySequence(QStringLiteral("Ctrl+F8")));
  QString caption;
  WhenModalIs<TOpenTypeDesignerForm>([&caption](TOpenTypeDesignerForm& aForm) {
    caption = aForm.windowTitle();
    TOpenTypeFeatureSet& set = *aForm.FeatureSet();
    // Finds the first pair adjustment lookup that has subtables and changes that one alone.
    // Without such a lookup OK would have nothing to record, and the check for one undo step would
    // fail.
    for (int32_t i = 0; i < set.Lookups().Count(); ++i) {
      TAbstractFeatureSetLookup* lookup = set.Lookups().Items(i);
      if (lookup->GetInternalLookupType() != lookuptype::PairAdjustment || lookup->SubTables().Count() == 0) continue;
      // Makes the lookup the form's current one first, so the check box shows its flag and the
      // click changes that lookup.
      aForm.LookupChanged(nullptr, lookup);
      // Flipped instead of set to a fixed value, so it is a real change whatever the font's flag
      // was.
      aForm.cbIgnoreLigatures->setChecked(!aForm.cbIgnoreLigatures->isChecked());
      break;
    }
    QTest::mouseClick(aForm.btnOK, Qt::LeftButton);
  });
  Action("acFontOpenTypeDesigner")->trigger();
  EXPECT_TRUE(caption.startsWith(QStringLiteral("OpenType Designer - ")));
  ASSERT_EQ(Undos(), 1);
  EXPECT_EQ(Action("acEditUndo")->text(), QStringLiteral("&Undo OpenType Designer Changes"));
}

TEST_F(MainFormDesigner, ToolsAutoKernOpensTheDesignerOnTheKerningWizard) {
  ASSERT_TRUE(Action("acToolsAutoKern")->isEnabled());
  QString under;
  // Starts as false so that a wizard that never appears fails the check below.
  bool wizardWasNew = false;
  WhenModalIs<TAutoKernExForm>([&](TAutoKernExForm& aWizard) {
    // The wizard's parent must be the designer, already visible beneath it; with another parent,
    // under stays empty and the title check fails.
    if (auto* designer = qobject_cast<TOpenTypeDesignerForm*>(aWizard.parentWidget()))
      under = designer->isVisible() ? designer->windowTitle() : QStringLiteral("hidden");
    wizardWasNew = !aWizard.PerformOnExistingLookup;
    aWizard.reject();
    // Rejecting the wizard leaves the designer open, so a second handler has to close it, or the
    // trigger below would not return.
    WhenModalIs<TOpenTypeDesignerForm>([](TOpenTypeDesignerForm& aForm) { aForm.reject(); });
  });
  Action("acToolsAutoKern")->trigger();
  EXPECT_TRUE(under.startsWith(QStringLiteral("OpenType Designer - "))) << under.toStdString();
  EXPECT_TRUE(wizardWasNew);
  // The wizard cancelled, the unchanged copy closes without a step.
  EXPECT_EQ(Undos(), 0);
  EXPECT_FALSE(Form->IsBusy());
}

}  // namespace qm

namespace qm {

TEST_F(MainFormDesigner, TheDesignersFeatureChoiceEditsTheMainPreviewsFeatures) {
  TOpenTypeFeatureTagRecList& tags = Form->Preview().FeatureTags();
  // Kept here and put back on the last line, as this test opens and closes the designer on the
  // program's own settings.
  const bool layoutMode = AppSettings().OpenTypeDesignerLayoutMode;
  tags.Clear();
  // Gives the list some features, the state in which the designer's box must open on "Custom".
  tags.AddDefaultFeatures();
  QString choice;
  const TOpenTypeFeatureTagRecList* shared = nullptr;
  WhenModalIs<TOpenTypeDesignerForm>([&](TOpenTypeDesignerForm& aForm) {
    // The address is kept, not a copy: the check below asks whether both windows use the same list
    // object, which equal contents would not prove.
    shared = &aForm.PreviewFeatureTags();
    choice = aForm.cbFeatures->currentText();
    aForm.cbFeatures->setCurrentIndex(pfcKerning);
    // Cancel is pressed on purpose: it drops edits to the font, but the feature choice must
    // survive it and make no undo step.
    QTest::mouseClick(aForm.btnCancel, Qt::LeftButton);
  });
  Action("acFontOpenTypeDesigner")->trigger();
  EXPECT_EQ(shared, &tags);
  // A list with features opens on "Custom"; the choice stays with the program.
  EXPECT_EQ(choice, QStringLiteral("Custom"));
  // The expected list is built separately and compared as saved text, so leftover default features
  // would show as a difference.
  TOpenTypeFeatureTagRecList kerning;
  kerning.AddKernFeature();
  EXPECT_EQ(tags.SaveToString(), kerning.SaveToString());
  EXPECT_EQ(Undos(), 0);
  AppSettings().OpenTypeDesignerLayoutMode = layoutMode;
}

}  // namespace qm
