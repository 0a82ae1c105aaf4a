// The glyph picker: its three filters, the purposes' selection and help, how
// it closes, and the font manager's commands that open it (choosing glyphs,
// replacing the one selected component).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "dialogs/fontdialogs.requests.h"
#include "dialogs/selectcompositeglyphmemberfrm.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/tagsettings.h"
#include "foundation/applicationsettings.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "overview/categories/categories.resultset.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "platform/registry.h"
#include "support/actionharness.h"
#include "support/layoutfacts.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// Names in grid order, after the filters and the hidden glyphs have taken effect.
QStringList GridNames(const TSelectCompositeGlyphMemberForm& aForm) {
  QStringList names;
  for (int i = 0; i < aForm.GlyphListView()->ItemCount(); ++i) names << aForm.GlyphListView()->Item(i)->Name();
  return names;
}

// Gives the row in the grid, not the glyph's index in the document; -1 when the name is filtered
// out or hidden.
int ItemNamed(const TSelectCompositeGlyphMemberForm& aForm, const QString& aName) {
  for (int i = 0; i < aForm.GlyphListView()->ItemCount(); ++i)
    if (aForm.GlyphListView()->Item(i)->Name() == aName) return i;
  return -1;
}

QStringList ComboItems(const QComboBox* aBox) {
  QStringList items;
  for (int i = 0; i < aBox->count(); ++i) items << aBox->itemText(i);
  return items;
}

// The picker's own settings, put back when a test ends.
struct TKeptPickerSettings {
  // Reads the settings on construction, so the object must exist before a test changes them or a
  // form stores its own.
  TKeptPickerSettings()
      : Grid(AppSettings().SelectCompositeGridZoom),
        Font(AppSettings().SelectCompositeFontZoom),
        Caption(AppSettings().SelectCompositeGlyphCaptionType) {}
  ~TKeptPickerSettings() {
    AppSettings().SelectCompositeGridZoom = Grid;
    AppSettings().SelectCompositeFontZoom = Font;
    AppSettings().SelectCompositeGlyphCaptionType = Caption;
  }
  double Grid;
  int32_t Font;
  TGlyphCaptionOrdinal Caption;
};

// A small document: a base and two marks on two anchor classes, a tagged
// glyph, and two tags.
class GlyphMemberPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    Doc().BeginUpdate();
    // Prepare hands the default master to the form as its layer, so the document needs one.
    Doc().FontMasters().AddDefault();
    // The order fixes the indexes used throughout these tests: a is 0, acutecomb 1, Bee 2, tagged
    // 3 and gravecomb 4.
    for (const char* name : {"a", "acutecomb", "Bee", "tagged", "gravecomb"}) Doc().AddGlyph()->SetName(QString::fromLatin1(name));
    Doc().Tags().Clear();
    Doc().Tags().AddTag()->SetTagDescription(QStringLiteral("Done"));
    Doc().Tags().AddTag()->SetTagDescription(QStringLiteral("Check"));
    // Index 1 is the second tag, "Check". In the tag box it is entry 3, because "Filter by Tag"
    // and "No Tag" come first.
    Doc().Items(3)->TagObject().SetTagIndex(1);
    TAnchorClassList& classes = Doc().FeatureSet().AnchorClasses();
    TAnchorClass* top = classes.ForceClass(QStringLiteral("top"));
    TAnchorClass* bottom = classes.ForceClass(QStringLiteral("bottom"));
    TGlyphAnchors& anchors = Doc().FeatureSet().Anchors();
    // The third argument tells a mark from a base: false puts "a" under "top Base" and "bottom
    // Base", true puts the two accents under the Mark entries.
    anchors.ForceAnchor(Doc().Items(0), top, false, 0, nullptr);
    anchors.ForceAnchor(Doc().Items(0), bottom, false, 0, nullptr);
    anchors.ForceAnchor(Doc().Items(1), top, true, 0, nullptr);
    anchors.ForceAnchor(Doc().Items(4), bottom, true, 0, nullptr);
    Doc().EndUpdate();
  }
  TFontContainer& Doc() { return h.Doc(); }
  // Sets what the form works on and then initializes it. Whatever else a test wants taken into
  // account from the start, such as hidden glyphs or a name filter, has to be set before this
  // call.
  void Prepare(TSelectCompositeGlyphMemberForm& aForm, TGlyphMemberFormStyle aStyle) {
    aForm.fFontContainer = &Doc();
    aForm.fLayer = Doc().FontMasters().DefaultMaster();
    aForm.fStyle = aStyle;
    aForm.Initialize();
  }

  // Declared before the harness, so it is built first and destroyed last: the settings are put
  // back after the harness and the test's forms are gone.
  TKeptPickerSettings kept;
  qmtest::TActionHarness h;
};

}  // namespace

TEST_F(GlyphMemberPicker, TheNameTagAndAnchorBoxesFilterTheGrid) {
  TSelectCompositeGlyphMemberForm form;
  form.fHiddenGlyphs.Add(Doc().Items(2));  // "Bee" is never offered
  Prepare(form, TGlyphMemberFormStyle::gmfsCompositeMemberMultiple);
  EXPECT_EQ(ComboItems(form.cbTags), (QStringList{"Filter by Tag", "No Tag", "Done", "Check"}));
  EXPECT_EQ(ComboItems(form.cbAnchors),
            (QStringList{"Filter by Anchor", "top Base", "top Mark", "bottom Base", "bottom Mark"}));
  EXPECT_EQ(GridNames(form), (QStringList{"a", "acutecomb", "tagged", "gravecomb"}));
  // The form opens with its first glyph selected, which is why OK is enabled before any click.
  EXPECT_EQ(form.GlyphListView()->SelectedItems(), std::vector<int>{0});
  EXPECT_TRUE(form.btnOK->isEnabled());

  // The box lists a base and a mark entry per class after the heading, so entry 4 is 1 + 2 * 1 +
  // 1: the second class, mark. Entry 0 comes last to show that the full list returns.
  const struct {
    int Anchor;
    QStringList Names;
  } anchorCases[] = {{1, {"a"}}, {2, {"acutecomb"}}, {3, {"a"}}, {4, {"gravecomb"}},
                     {0, {"a", "acutecomb", "tagged", "gravecomb"}}};
  for (const auto& c : anchorCases) {
    form.cbAnchors->setCurrentIndex(c.Anchor);
    // Called directly, so the result does not depend on whether setting the index from code
    // notifies the form.
    form.FilterChanged();
    EXPECT_EQ(GridNames(form), c.Names) << c.Anchor;
  }
  // "No Tag" keeps the three visible glyphs without a tag. "Done" is on no glyph, and it stands
  // last because the checks after the loop need the empty grid.
  const struct {
    int Tag;
    QStringList Names;
  } tagCases[] = {{1, {"a", "acutecomb", "gravecomb"}}, {3, {"tagged"}}, {2, {}}};
  for (const auto& c : tagCases) {
    form.cbTags->setCurrentIndex(c.Tag);
    form.FilterChanged();
    EXPECT_EQ(GridNames(form), c.Names) << c.Tag;
  }
  // An empty result selects nothing and leaves OK disabled.
  EXPECT_EQ(form.GlyphListView()->SelectedCount(), 0);
  EXPECT_FALSE(form.btnOK->isEnabled());
  // Without this reset the "Done" filter would still apply and the typed text could find nothing.
  // The typing below refreshes the grid.
  form.cbTags->setCurrentIndex(0);
  // Typing filters at once; blanks around the text do not count.
  form.cbPostscriptName->setText(QStringLiteral("  COMB "));
  // The match ignores case and may lie anywhere in the name: "COMB" finds the end of both accents.
  EXPECT_EQ(GridNames(form), (QStringList{"acutecomb", "gravecomb"}));
  EXPECT_TRUE(form.btnOK->isEnabled());

  // The caller's name filter is the edit's first text.
  TSelectCompositeGlyphMemberForm named;
  // Set ahead of Prepare, since Initialize carries it into the edit and filters by it.
  named.fNameFilter = QStringLiteral("grave");
  Prepare(named, TGlyphMemberFormStyle::gmfsCompositeMemberSingle);
  EXPECT_EQ(named.cbPostscriptName->text(), QStringLiteral("grave"));
  EXPECT_EQ(GridNames(named), QStringList{"gravecomb"});
}

TEST_F(GlyphMemberPicker, ThePurposeSetsCaptionSelectionModeAndHelpTopic) {
  // One row per purpose. The three path decorations and the single member allow one glyph, the
  // others several.
  const struct {
    TGlyphMemberFormStyle Style;
    const char* Caption;
    // In a single choice the Ctrl+click moves the selection instead of extending it, so the count
    // stays 1.
    int Selected;  // after a click on item 0 and a Ctrl+click on item 2
    // 0 stands for a purpose without a topic: the Help button must then not call OnHelp at all,
    // rather than call it with 0.
    int Help;
  } cases[] = {
      {TGlyphMemberFormStyle::gmfsCompositeMemberSingle, "Select Composite Glyph Member", 1, 139},
      {TGlyphMemberFormStyle::gmfsCompositeMemberMultiple, "Select Composite Glyph Member(s)", 2, 139},
      {TGlyphMemberFormStyle::gmfsPathDecorationCorner, "Select Corner Component", 1, 0},
      {TGlyphMemberFormStyle::gmfsPathDecorationCap, "Select Cap Component", 1, 0},
      {TGlyphMemberFormStyle::gmfsPathDecorationSegment, "Select Segment Component", 1, 0},
      {TGlyphMemberFormStyle::gmfsColorSelection, "Select Color Glyph Member", 2, 327},
      {TGlyphMemberFormStyle::gmfsKerningGroup, "Select Class Members", 2, 336},
      {TGlyphMemberFormStyle::gmfsGlyphsAutoMetrics, "Select Glyphs", 2, 181},
      {TGlyphMemberFormStyle::gmfsTextTool, "Select Glyphs", 2, 0},
      {TGlyphMemberFormStyle::gmfsUVS, "Select Composite Glyph Member", 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Caption);
    // A fresh form per purpose, so no selection is carried from one case to the next.
    TSelectCompositeGlyphMemberForm form;
    std::vector<int> helped;
    form.OnHelp = [&](int aTopic) { helped.push_back(aTopic); };
    Prepare(form, c.Style);
    form.show();
    EXPECT_EQ(form.windowTitle(), QString::fromLatin1(c.Caption));
    TGlyphListView* grid = form.GlyphListView();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->ItemRect(0).center());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, grid->ItemRect(2).center());
    EXPECT_EQ(grid->SelectedCount(), c.Selected);
    // Shift+click and Ctrl+A extend only a multiple choice.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, grid->ItemRect(4).center());
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    // 5 is the whole document, as nothing is hidden or filtered here.
    EXPECT_EQ(grid->SelectedCount(), c.Selected == 1 ? 1 : 5);
    form.btnHelp->click();
    EXPECT_EQ(helped, c.Help ? std::vector<int>{c.Help} : std::vector<int>{});
  }
}

TEST_F(GlyphMemberPicker, ADoubleClickOnAGlyphChoosesItOnAnEmptyAreaKeepsTheDialog) {
  TSelectCompositeGlyphMemberForm form;
  Prepare(form, TGlyphMemberFormStyle::gmfsCompositeMemberSingle);
  form.resize(600, 500);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  TGlyphListView* grid = form.GlyphListView();
  // A point just inside the bottom right corner. The assertion after it makes sure that no cell
  // reaches there at this form size; otherwise the double-click would test the wrong thing.
  const QPoint empty(grid->viewport()->width() - 5, grid->viewport()->height() - 5);
  ASSERT_EQ(grid->GetItemAt(empty), -1);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, empty);
  EXPECT_TRUE(form.isVisible());
  // 0 is also the value of QDialog::Rejected, so it is the visibility check that shows the dialog
  // is still open.
  EXPECT_EQ(form.result(), 0);
  // A double-click's first press selects the glyph.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->ItemRect(3).center());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->ItemRect(3).center());
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  TSelectedGlyphList chosen;
  // A selection left from earlier must not survive: index 0 is set here and must be gone from the
  // result.
  chosen.SetSelected(0, true);  // cleared first
  form.GetMultiGlyphSelection(chosen);
  ASSERT_EQ(chosen.Count(), 1);
  // The result holds glyph indexes. With nothing hidden, row 3 and glyph 3 are both "tagged".
  EXPECT_EQ(chosen.GetItems(0), 3);
}

// Pictures of the picker, at this run's scale and in a child run at 1.5, and
// what they show: the grid above the filter row and the buttons, its five
// glyphs in one row of cells from the top left.
TEST_F(GlyphMemberPicker, TheDialogIsGrabbed) {
  TSelectCompositeGlyphMemberForm form(nullptr);
  Prepare(form, TGlyphMemberFormStyle::gmfsCompositeMemberMultiple);
  form.resize(520, 420);
  // Unset in a normal run and "1.5" in the child run. It goes into the picture's name, so the two
  // runs do not overwrite each other's file, and it selects the expected cell size below.
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  const QString shot = qmtest::SaveScreenshot(
      &form, QStringLiteral("glyph-member-picker-") + (scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale)));
  EXPECT_FALSE(QImage(shot).isNull());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Select Composite Glyph Member(s)"));
  EXPECT_EQ(qmtest::ShownTexts(&form),
            (QStringList{QStringLiteral("Filter:"), QStringLiteral("Filter by Tag"), QStringLiteral("Filter by Anchor"),
                         QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("&Help")}));
  EXPECT_EQ(qmtest::LayoutFaults(&form), QStringList());
  TGlyphListView* grid = form.GlyphListView();
  // Of the 420 pixels in height the grid takes 340, which leaves 80 for the filter row and the
  // buttons.
  EXPECT_EQ(grid->geometry(), QRect(0, 0, 520, 340));
  // The cells are in device pixels.
  const QSize cell = scale == "1.5" ? QSize(89, 123) : QSize(59, 83);
  ASSERT_EQ(grid->ItemCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(grid->ItemRect(i), QRect(QPoint(i * cell.width(), 0), cell)) << i;
}

TEST_F(GlyphMemberPicker, TheDialogIsGrabbedAtOneAndAHalf) {
  // When the whole run is already scaled, the test above has covered that scale and no child run
  // is started.
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("GlyphMemberPicker.TheDialogIsGrabbed")));
  // The child writes its picture under the name of the test it ran. Loading it shows that the
  // child really got as far as the grab.
  EXPECT_FALSE(QImage(qmtest::OutputPath(QStringLiteral("GlyphMemberPicker.TheDialogIsGrabbed.glyph-member-picker-1.5.png")))
                   .isNull());
}

TEST_F(GlyphMemberPicker, TheCaptionMenuAndTheZoomAreStored) {
  // Ordinal 0 is the PostScript name caption. Setting it first makes the starting check mark
  // independent of what was stored before the test.
  AppSettings().SelectCompositeGlyphCaptionType = 0;
  TSelectCompositeGlyphMemberForm form;
  Prepare(form, TGlyphMemberFormStyle::gmfsKerningGroup);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // The grid's context menu opens with the stored caption checked.
  emit form.GlyphListView()->customContextMenuRequested(QPoint(10, 10));
  // The signal is emitted by hand in place of a right click, so this also shows that the form is
  // connected to it.
  EXPECT_TRUE(form.TBpmGlyph->isVisible());
  EXPECT_TRUE(form.miGlyphCaptionPostscriptName->isChecked());
  EXPECT_FALSE(form.miGlyphCaptionGlyphIndex->isChecked());
  // The menu is closed and asked for again further down, because the check marks are compared as
  // they stand on opening.
  form.TBpmGlyph->hide();
  form.miGlyphCaptionGlyphIndex->trigger();
  // The setting holds a plain ordinal, so it is converted back to the enumeration before
  // comparing.
  EXPECT_EQ(TGlyphCaptionType(AppSettings().SelectCompositeGlyphCaptionType), TGlyphCaptionType::gctGlyphIndex);
  emit form.GlyphListView()->customContextMenuRequested(QPoint(10, 10));
  EXPECT_TRUE(form.miGlyphCaptionGlyphIndex->isChecked());
  EXPECT_FALSE(form.miGlyphCaptionPostscriptName->isChecked());
  form.TBpmGlyph->hide();
  EXPECT_EQ(form.GlyphListView()->CaptionType(), TGlyphCaptionType::gctGlyphIndex);
  // An action can be triggered while its menu is hidden. The grid must follow at once, without the
  // menu opening again.
  form.miGlyphCaptionCodepoints->trigger();
  EXPECT_EQ(form.GlyphListView()->CaptionType(), TGlyphCaptionType::gctCodePoint);
  form.GlyphListView()->ZoomFont(TZoomAction::zaZoomIn);
  form.GlyphListView()->ZoomGrid(TZoomAction::zaZoomIn);
  // Both zooms are compared while the form is still open: they must be stored as they change, not
  // when the dialog closes.
  EXPECT_EQ(AppSettings().SelectCompositeFontZoom, form.GlyphListView()->FontZoomFactor());
  EXPECT_EQ(AppSettings().SelectCompositeGridZoom, form.GlyphListView()->GridZoomFactor());
  // A second form beside the first: caption and font zoom can reach it through the stored settings
  // alone.
  TSelectCompositeGlyphMemberForm next;
  Prepare(next, TGlyphMemberFormStyle::gmfsKerningGroup);
  EXPECT_EQ(next.GlyphListView()->CaptionType(), TGlyphCaptionType::gctCodePoint);
  EXPECT_EQ(next.GlyphListView()->FontZoomFactor(), form.GlyphListView()->FontZoomFactor());
}

TEST_F(GlyphMemberPicker, TheFilterRowKeepsTheBoxesRightAndTheNameEditFillingTheRest) {
  TSelectCompositeGlyphMemberForm form;
  Prepare(form, TGlyphMemberFormStyle::gmfsCompositeMemberSingle);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Two widths, so that fixed gaps can be told from ones that merely fit a single size.
  for (const QSize size : {QSize(500, 300), QSize(900, 500)}) {
    form.resize(size);
    QApplication::processEvents();
    SCOPED_TRACE(size.width());
    const QRect edit = form.cbPostscriptName->geometry(), tags = form.cbTags->geometry(),
                anchors = form.cbAnchors->geometry();
    // QRect::right() is the last pixel inside, not the one after it, hence the - 1. An edit ending
    // at pixel 99 and a box starting at 104 have 104 - 99 - 1 = 4 pixels between them.
    EXPECT_EQ(tags.left() - edit.right() - 1, 4);
    EXPECT_EQ(anchors.left() - tags.right() - 1, 4);
    // The anchor box must end as far from the right edge as the Help button does, so the two rows
    // line up.
    EXPECT_EQ(form.SizeGripPanel1->width() - anchors.right() - 1, form.btnHelp->parentWidget()->width() -
                                                                      form.btnHelp->geometry().right() - 1);
    // The extra width goes to the edit. A lower bound is enough, since the widths of the boxes
    // depend on font and style.
    EXPECT_GT(edit.width(), size.width() / 4);
  }
  EXPECT_EQ(form.minimumSize(), QSize(400, 200));
}

TEST_F(GlyphMemberPicker, ThePlacementIsStoredUnderSelectComposite) {
  const QString key = QStringLiteral("Software\\Brightvale\\Quillmark\\16.0\\Position\\Select Composite");
  QString kept;
  // Read before the first form exists, because that form will overwrite the value. It is written
  // back at the end.
  const bool had = ReadRegistryString(key, QStringLiteral("Position"), kept);
  {
    // The inner block destroys this form before the value is read, so anything it stores on the
    // way out is in place.
    TSelectCompositeGlyphMemberForm form;
    Prepare(form, TGlyphMemberFormStyle::gmfsCompositeMemberSingle);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.setGeometry(QRect(30, 40, 520, 360));
  }
  QString stored;
  ASSERT_TRUE(ReadRegistryString(key, QStringLiteral("Position"), stored));
  TSelectCompositeGlyphMemberForm next;
  Prepare(next, TGlyphMemberFormStyle::gmfsCompositeMemberSingle);
  next.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
  // Just the size is compared, as a window manager may have its own say on the position. The
  // stored text is printed if the check fails.
  EXPECT_EQ(next.size(), QSize(520, 360)) << stored.toStdString();
  if (had) WriteRegistryString(key, QStringLiteral("Position"), kept);
}

// ---- the font manager's commands

namespace {

// Works the picker instead of showing it: Choose picks the glyphs by name
// and confirms; without names it cancels. What it was handed is kept.
class TPickerRequests : public TFontDialogsRequests {
 public:
  // Names to pick; an empty list means Cancel. They must be among the offered glyphs, since
  // ItemNamed answers -1 for any other.
  QStringList Choose;
  QStringList Offered;
  QString Caption;
  int Opened = 0;

 protected:
  // Receives the real form, ready but not shown, and presses its real buttons, so the dialog's own
  // closing logic decides the result. Caption and offered names are recorded first, which makes
  // them available after a Cancel too.
  bool RunSelectCompositeGlyphMembers(TSelectCompositeGlyphMemberForm& aForm) override {
    ++Opened;
    Caption = aForm.windowTitle();
    Offered = GridNames(aForm);
    if (Choose.isEmpty()) {
      aForm.btnCancel->click();
      return aForm.result() == QDialog::Accepted;
    }
    // The form opens with its first glyph selected; without clearing, that glyph would be chosen
    // along with the named ones.
    aForm.GlyphListView()->ClearSelection();
    for (const QString& name : Choose) aForm.GlyphListView()->SetSelected(ItemNamed(aForm, name), true);
    // Clicking a disabled button does nothing, so this also relies on the selection having enabled
    // OK.
    aForm.btnOK->click();
    return aForm.result() == QDialog::Accepted;
  }
};
// One object serves as both the recording service and the source of dialogs. A plain
// TRecordingUIService has no picker, which a test below uses.
class TPickerService : public qmtest::TRecordingUIService, public TPickerRequests {};

class PickerCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    // Without the font file the tests are skipped rather than failed; skipping here also keeps the
    // test body from running.
    if (!h.OpenFont(QString::fromLatin1(qmtest::kNotoSans), skip)) GTEST_SKIP() << skip.toStdString();
    h.Manager.SetUIService(&service);
  }
  TGlyphLayerNew* MasterOf(const char* aName) { return h.Glyph(QString::fromLatin1(aName))->Layers().DefaultMaster(); }
  // The glyph window's state: the glyph selected, its elements chosen.
  void Edit(const char* aName, std::initializer_list<int> aElements) {
    // Selects the glyph first and then replaces its element selection. The element numbers are
    // passed on unchecked, which lets a test select one that does not exist.
    h.Select({h.Glyph(QString::fromLatin1(aName))->GlyphIndex()});
    TElementSelection& selection = MasterOf(aName)->Selection().ElementSelection();
    selection.Clear();
    for (int e : aElements) selection.AddSelection(e);
  }
  // Empty when the element is no component or its target is no glyph of the document, so a wrong
  // element shows up as a failed comparison, not a crash.
  QString MemberName(const char* aName, int aElement) {
    TOutlineComponent* component = nullptr;
    if (!MasterOf(aName)->Outline().Elements().ElementAsComponent(aElement, component)) return QString();
    const auto* glyph = dynamic_cast<const TGlyphContainer*>(component->Component().Glyph());
    return glyph ? glyph->Name() : QString();
  }

  TKeptPickerSettings kept;
  qmtest::TActionHarness h;
  TPickerService service;
};

}  // namespace

TEST_F(PickerCommands, TheGlyphsThatUseTheEditedOneOrTheExistingOnesAreNotOffered) {
  TSelectedGlyphList chosen;
  TGlyphContainer* a = h.Glyph(QStringLiteral("A"));
  service.Choose = QStringList{QStringLiteral("B"), QStringLiteral("C")};
  // Given a glyph index, the picker leaves out that glyph and the composites built on it. Offering
  // Aacute to A would let A contain itself.
  ASSERT_TRUE(h.Manager.SelectCompositeGlyphMembers(h.Manager.SelectedLayerInstance(), chosen,
                                                    TGlyphMemberFormStyle::gmfsKerningGroup, a->GlyphIndex(), nullptr,
                                                    QString()));
  EXPECT_EQ(service.Caption, QStringLiteral("Select Class Members"));
  for (const char* user : {"A", "Aacute", "Agrave", "Adieresis"})
    EXPECT_FALSE(service.Offered.contains(QString::fromLatin1(user))) << user;
  EXPECT_TRUE(service.Offered.contains(QStringLiteral("B")));
  ASSERT_EQ(chosen.Count(), 2);
  EXPECT_EQ(chosen.GetItems(0), h.Glyph(QStringLiteral("B"))->GlyphIndex());
  // Without a glyph the existing members are left out instead.
  TGlyphContainerList existing;
  existing.Add(h.Glyph(QStringLiteral("B")));
  service.Choose = QStringList{QStringLiteral("C")};
  // -1 means no edited glyph, so the users of A are offered again. Aacute passes the name filter
  // "C" because case is ignored and its name has a c.
  ASSERT_TRUE(h.Manager.SelectCompositeGlyphMembers(h.Manager.SelectedLayerInstance(), chosen,
                                                    TGlyphMemberFormStyle::gmfsKerningGroup, -1, &existing,
                                                    QStringLiteral("C")));
  EXPECT_FALSE(service.Offered.contains(QStringLiteral("B")));
  EXPECT_TRUE(service.Offered.contains(QStringLiteral("Aacute")));
  EXPECT_EQ(chosen.Count(), 1);
  // Cancel answers false with nothing chosen.
  service.Choose.clear();
  EXPECT_FALSE(h.Manager.SelectCompositeGlyphMembers(h.Manager.SelectedLayerInstance(), chosen,
                                                     TGlyphMemberFormStyle::gmfsKerningGroup, -1, nullptr, QString()));
  // The one glyph chosen by the call before must be gone: Cancel empties the list as well as
  // answering false.
  EXPECT_EQ(chosen.Count(), 0);
  // A service without dialogs has no picker.
  qmtest::TRecordingUIService plain;
  h.Manager.SetUIService(&plain);
  EXPECT_FALSE(h.Manager.HasGlyphMemberPicker());
  // Puts something in the list, to show that it is emptied even where no picker can open.
  chosen.SetSelected(5, true);
  EXPECT_FALSE(h.Manager.SelectCompositeGlyphMembers(h.Manager.SelectedLayerInstance(), chosen,
                                                     TGlyphMemberFormStyle::gmfsKerningGroup, -1, nullptr, QString()));
  EXPECT_EQ(chosen.Count(), 0);
}

TEST_F(PickerCommands, ReplacingTheSelectedComponentIsOneStepThatUndoesByteEqual) {
  // The starting point the rest relies on: element 0 of Aacute is a component that refers to A.
  ASSERT_EQ(MemberName("Aacute", 0), QStringLiteral("A"));
  const int32_t aacute = h.Glyph(QStringLiteral("Aacute"))->GlyphIndex();
  h.SnapshotGlyphs({aacute});
  // Taken once, before the first command, so both Cancel and undo are measured against the same
  // bytes.
  const QByteArray before = h.Snapshot();
  // Cancel changes nothing.
  Edit("Aacute", {0});
  // Choose is still empty, so the service cancels.
  h.Manager.ShowReplaceCompositeGlyphMember();
  EXPECT_EQ(service.Opened, 1);
  EXPECT_EQ(service.Caption, QStringLiteral("Select Composite Glyph Member"));
  EXPECT_FALSE(service.Offered.contains(QStringLiteral("Aacute"))) << "it cannot become its own member";
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
  EXPECT_EQ(h.Snapshot(), before);
  // OK with B.
  service.Choose = QStringList{QStringLiteral("B")};
  // Works on the element selected before the Cancel, which must have left that selection alone.
  h.Manager.ShowReplaceCompositeGlyphMember();
  EXPECT_EQ(MemberName("Aacute", 0), QStringLiteral("B"));
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 1);
  h.Manager.PerformUndo();
  EXPECT_EQ(h.Snapshot(), before);
  EXPECT_EQ(service.Beeps, 0);
}

TEST_F(PickerCommands, WithoutExactlyOneSelectedComponentTheReplaceBeepsAndAsksNothing) {
  // A glyph is ready to be picked, so a picker opened by mistake would change the document and not
  // pass unnoticed.
  service.Choose = QStringList{QStringLiteral("B")};
  const struct {
    const char* Glyph;
    std::initializer_list<int> Elements;
  } cases[] = {{"Aacute", {}}, {"Aacute", {0, 1}}, {"Aacute", {7}}, {"A", {0}}};  // none, two, no such, a path
  int beeps = 0;
  for (const auto& c : cases) {
    Edit(c.Glyph, c.Elements);
    h.Manager.ShowReplaceCompositeGlyphMember();
    // The counter goes up before the comparison: one beep per case, neither none nor two.
    EXPECT_EQ(service.Beeps, ++beeps) << c.Glyph << " " << c.Elements.size();
  }
  EXPECT_EQ(service.Opened, 0);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
}

TEST_F(PickerCommands, AddingComponentsIsOneNamedStep) {
  const int32_t b = h.Glyph(QStringLiteral("B"))->GlyphIndex();
  h.SnapshotGlyphs({b});
  const QByteArray before = h.Snapshot();
  const int count = MasterOf("B")->Outline().Elements().Count();
  // Adding needs the glyph but no selected element, unlike replacing.
  Edit("B", {});
  h.Manager.ShowAddCompositeGlyphMember();
  EXPECT_EQ(service.Caption, QStringLiteral("Select Composite Glyph Member(s)"));
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
  service.Choose = QStringList{QStringLiteral("acutecomb"), QStringLiteral("gravecomb")};
  h.Manager.ShowAddCompositeGlyphMember();
  // An assertion, because the next checks read the elements at count and count + 1, the two new
  // ones.
  ASSERT_EQ(MasterOf("B")->Outline().Elements().Count(), count + 2);
  // Picked as acutecomb, then gravecomb, but added by glyph index, and gravecomb comes first in
  // this font.
  EXPECT_EQ(MemberName("B", count), QStringLiteral("gravecomb"));  // in glyph order
  EXPECT_EQ(MemberName("B", count + 1), QStringLiteral("acutecomb"));
  ASSERT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 1);
  // Just the end of the name is compared; the part before the dash is left open.
  EXPECT_TRUE(h.Manager.UndoRedoRepeat().LastUndoGroup().UndoRedoRepeatName().endsWith(QStringLiteral(" - Add Composite Glyph Members")));
  h.Manager.PerformUndo();
  EXPECT_EQ(h.Snapshot(), before);
}

TEST_F(PickerCommands, AddingColorMembersIsOneNamedStep) {
  TGlyphContainer* b = h.Glyph(QStringLiteral("B"));
  h.SnapshotGlyphs({b->GlyphIndex()});
  const QByteArray before = h.Snapshot();
  // Chosen out of order on purpose to no effect: the check is on the number of members, not their
  // sequence.
  service.Choose = QStringList{QStringLiteral("C"), QStringLiteral("A")};
  h.Manager.ShowAddColorGlyphMember(h.Manager.SelectedLayerInstance(), b->GlyphIndex());
  EXPECT_EQ(service.Caption, QStringLiteral("Select Color Glyph Member"));
  EXPECT_FALSE(service.Offered.contains(QStringLiteral("B")));
  ASSERT_EQ(b->ColorGlyphs().Count(), 2);
  ASSERT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 1);
  EXPECT_TRUE(h.Manager.UndoRedoRepeat().LastUndoGroup().UndoRedoRepeatName().endsWith(
      QStringLiteral(" - Add Color Glyph Members")));
  h.Manager.PerformUndo();
  EXPECT_EQ(h.Snapshot(), before);
  // Cancel: no step.
  service.Choose.clear();
  h.Manager.ShowAddColorGlyphMember(h.Manager.SelectedLayerInstance(), b->GlyphIndex());
  // The undo above took the count back to 0, so any step recorded by the cancelled call would show
  // here.
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
  EXPECT_EQ(b->ColorGlyphs().Count(), 0);
}
