// The glyph picker in the running program: the glyph window's Replace
// Component on a real font, answered in the modal picker.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/mainform.h"
#include "apptest.h"
#include "dialogs/selectcompositeglyphmemberfrm.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "glyphedit/frames.glyph.popups.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "overview/categories/categories.resultset.h"
#include "overview/fontwindow.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "support/testsupport.h"

namespace qm {
namespace {

using qmtest::kNoto;

// Both failures give an empty string: an element that is no component, and a component whose glyph
// is no TGlyphContainer. A comparison with a glyph name then fails instead of following a null
// pointer.
QString MemberName(TGlyphLayerNew* aLayer, int aElement) {
  TOutlineComponent* component = nullptr;
  if (!aLayer->Outline().Elements().ElementAsComponent(aElement, component)) return QString();
  const auto* glyph = dynamic_cast<const TGlyphContainer*>(component->Component().Glyph());
  return glyph ? glyph->Name() : QString();
}

// Three visits to the picker share one glyph window, and each builds on the last: the undo counts
// and the element count carry over, so the order of the blocks matters.
TEST(MainFormMembers, ReplaceComponentInAGlyphWindowPicksBForTheAOfAacute) {
  qmtest::TSavedAppSettings saved;
  AppSettings().FactoryDefaults = true;
  // The settings are written before the main window is constructed.
  AppSettings().OnStartupOpenFonts = false;
  AppSettings().OnStartupShowWelcome = false;
  AppSettings().FilesFromLastTime2.clear();
  if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "fonts-noto-core is not installed";
  TMainFormQuillmark form({});
  form.resize(1100, 800);
  form.show();
  ASSERT_TRUE(form.OpenFontFile(kNoto, -1));
  QApplication::processEvents();
  TFrameFont& frame = form.ActiveFontPanel()->Frame();
  TTrueTypeFontManager& manager = *frame.FontManager();
  TGlyphContainer* aacute = nullptr;
  ASSERT_TRUE(manager.FontContainer().GlyphByName(QStringLiteral("Aacute"), aacute));
  IGlyphEditWindow* window = frame.OpenGlyphEditWindow(aacute, form.ActiveFontPanel(), 0);
  ASSERT_NE(window, nullptr);
  QApplication::processEvents();
  auto* panel = dynamic_cast<TDockPanelGlyph*>(window->Panel());
  ASSERT_NE(panel, nullptr);
  TFrameGlyph* glyphFrame = &panel->FrameGlyph();
  TGlyphLayerNew* layer = aacute->Layers().DefaultMaster();
  // This fixes the starting point: element 0 must be the component A, or finding B there later
  // would not prove a replacement.
  ASSERT_EQ(MemberName(layer, 0), QStringLiteral("A"));
  TGlyphLayerSelection& selection = glyphFrame->ControllerGlyph().ActiveLayer()->Selection();
  // The mode is set first, then the selection is emptied, so element 0 ends up as the one element
  // selected for Replace.
  selection.SetSelectionModeForw(TElementSelectionMode::smElement);
  selection.ClearSelections();
  selection.AddElementSelection(0);
  // The popup is prepared before its items are looked up and their enabled state is read.
  glyphFrame->Popups().ElementsPopup();
  QAction* replace = glyphFrame->Popups().Item(QStringLiteral("miGlyphsReplace"));
  ASSERT_TRUE(replace->isEnabled());
  // The program's dialogs bring the picker: Add Component and the colour Add work too.
  EXPECT_TRUE(glyphFrame->Popups().Item(QStringLiteral("miGlyphsAdd"))->isEnabled());
  glyphFrame->Popups().ColorPopup();
  EXPECT_TRUE(glyphFrame->Popups().Item(QStringLiteral("miColorAdd"))->isEnabled());
  // Undo steps are counted from here, so the checks hold whatever the list contained before:
  // Replace must give undos + 1 and Insert Component undos + 2.
  const int undos = manager.UndoRedoRepeat().UndoCount();

  // Each visit overwrites this, and the three expected captions differ, so a visit whose callback
  // never ran would leave the earlier text and fail.
  QString caption;
  // It starts as true so that the check fails if the callback never runs or stops at its ASSERT,
  // which leaves only the lambda and not the test.
  bool offeredItself = true;
  // The answer is set up before the trigger, because the modal picker has to be answered while the
  // trigger is still running.
  qmtest::WhenModalShown([&](QWidget* aModal) {
    auto* picker = dynamic_cast<TSelectCompositeGlyphMemberForm*>(aModal);
    ASSERT_NE(picker, nullptr);
    caption = picker->windowTitle();
    QTest::keyClicks(picker->cbPostscriptName, QStringLiteral("B"));
    TGlyphListView* grid = picker->GlyphListView();
    offeredItself = false;
    // Rows are found by glyph name, since a position in the grid is not a glyph index.
    for (int i = 0; i < grid->ItemCount(); ++i) {
      if (grid->Item(i)->Name() == QStringLiteral("Aacute")) offeredItself = true;
      if (grid->Item(i)->Name() == QStringLiteral("B")) grid->SetSelected(i, true);
    }
    picker->btnOK->click();
  });
  replace->trigger();
  EXPECT_EQ(caption, QStringLiteral("Select Composite Glyph Member"));
  EXPECT_FALSE(offeredItself);
  EXPECT_EQ(MemberName(aacute->Layers().DefaultMaster(), 0), QStringLiteral("B"));
  EXPECT_EQ(manager.UndoRedoRepeat().UndoCount(), undos + 1);

  // Glyph ▸ Insert Component… in the same window adds the picked glyphs as one step.
  const int elements = aacute->Layers().DefaultMaster()->Outline().Elements().Count();
  qmtest::WhenModalShown([&](QWidget* aModal) {
    auto* picker = dynamic_cast<TSelectCompositeGlyphMemberForm*>(aModal);
    ASSERT_NE(picker, nullptr);
    caption = picker->windowTitle();
    TGlyphListView* grid = picker->GlyphListView();
    // This picker can return several glyphs, so any earlier selection is dropped to leave C alone
    // and make the count rise by exactly one.
    grid->ClearSelection();
    for (int i = 0; i < grid->ItemCount(); ++i)
      if (grid->Item(i)->Name() == QStringLiteral("C")) grid->SetSelected(i, true);
    picker->btnOK->click();
  });
  // The menu state is refreshed before the action's enabled state is read.
  form.UpdateMenuItems();
  QAction* insert = form.Action(QStringLiteral("acGlyphInsertComponent"));
  ASSERT_TRUE(insert->isEnabled());
  insert->trigger();
  EXPECT_EQ(caption, QStringLiteral("Select Composite Glyph Member(s)"));
  EXPECT_EQ(aacute->Layers().DefaultMaster()->Outline().Elements().Count(), elements + 1);
  // Elements count from 0, so the old count is the index of the appended one: with two before, at
  // 0 and 1, C is at 2.
  EXPECT_EQ(MemberName(aacute->Layers().DefaultMaster(), elements), QStringLiteral("C"));
  EXPECT_EQ(manager.UndoRedoRepeat().UndoCount(), undos + 2);

  // A path decoration's glyph comes from the same picker: its caption, its filter, one glyph.
  QString filter;
  // It starts as true for the same reason as offeredItself: a callback that did not run must not
  // pass.
  bool multiple = true;
  qmtest::WhenModalShown([&](QWidget* aModal) {
    auto* picker = dynamic_cast<TSelectCompositeGlyphMemberForm*>(aModal);
    ASSERT_NE(picker, nullptr);
    caption = picker->windowTitle();
    // The filter is read before setText below replaces it with "B".
    filter = picker->cbPostscriptName->text();
    multiple = picker->GlyphListView()->MultiSelect();
    picker->cbPostscriptName->setText(QStringLiteral("B"));
    TGlyphListView* grid = picker->GlyphListView();
    for (int i = 0; i < grid->ItemCount(); ++i)
      if (grid->Item(i)->Name() == QStringLiteral("B")) grid->SetSelected(i, true);
    picker->btnOK->click();
  });
  std::vector<int32_t> picked;
  // The controller is called directly here, so the result arrives in picked and no menu action is
  // involved.
  ASSERT_TRUE(glyphFrame->ControllerGlyph().OnSelectGlyphs(TGlyphMemberFormStyle::gmfsPathDecorationCap,
                                                           QStringLiteral("_cap."), picked));
  EXPECT_EQ(caption, QStringLiteral("Select Cap Component"));
  EXPECT_EQ(filter, QStringLiteral("_cap."));
  EXPECT_FALSE(multiple);
  TGlyphContainer* b = nullptr;
  ASSERT_TRUE(manager.FontContainer().GlyphByName(QStringLiteral("B"), b));
  // The result holds glyph indexes, not grid rows. Comparing whole vectors also proves that
  // exactly one glyph came back.
  EXPECT_EQ(picked, std::vector<int32_t>{b->GlyphIndex()});
  // The font has been edited by now, so its panels are closed explicitly before the form goes out
  // of scope.
  form.CloseAllFontPanels(false, true);
}

}  // namespace
}  // namespace qm
