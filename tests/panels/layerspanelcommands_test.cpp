// The layers panel's commands on the real font manager over the two-master
// document: what the context menu shows per row, what the toolbar enables,
// each command one undo step that undo takes back byte for byte, dialogs
// whose Cancel changes nothing, and the artwork commands without undo.
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "document/colorglyphs.h"
#include "document/quillmarkproject.h"
#include "document/referenceartwork.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.requests.h"
#include "foundation/applicationsettings.h"
#include "geometry/outlinecontours.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "panels/layerspanel.commands.h"
#include "panels/layerspanel.model.h"
#include "panels/layerspanel.types.h"
#include "support/actionharness.h"
#include "support/documentedit.h"
#include "support/recordingui.h"
#include "support/testsupport.h"
#include "variations/variations.locations.h"
#include "variations/variations.masters.h"

using namespace qm;
using namespace qmtest;

namespace {

// Clicks aButton of the next modal dialog after aStep ran on it.
void AnswerCommandDialog(const char* aButton, std::function<void(QWidget*)> aStep = {}) {
  // The modal shows while the command that opened it is still running, so this has to be armed
  // before the command is called, as the tests below do. The step is moved into the closure
  // because the closure outlives this call. Whatever a step captures by reference must also live
  // until the dialog has closed.
  WhenModalShown([aButton, step = std::move(aStep)](QWidget* modal) {
    if (step) step(modal);
    // The click comes after the step, so a text the step typed is what OK accepts, and a text the
    // step reads is the one the dialog opened with.
    modal->findChild<QPushButton*>(QString::fromLatin1(aButton))->click();
  });
}

// Stands in for the panel: the questions the commands ask are answered from public fields a test
// sets, and the calls they make are counted or stored. No file dialog, message box or real
// clipboard is involved.
class TRecordingLayersHost : public TLayersPanelHost {
 public:
  void RebuildLayerTree() override {
    // Counts rebuilds requested through the host. A test that calls Build() itself does not raise
    // it, which is what lets the artwork properties test show that a command asked for none.
    ++Rebuilds;
    if (OnRebuild) OnRebuild();
  }
  bool HasGlyphWindow() const override { return GlyphWindow; }
  void PushColorMemberSelection() override { ++ColourPushes; }
  TBaseGlyphLayer* ActiveLayer() const override { return Active; }
  QString ChoosePictureFile(const QString& aTitle) override {
    Titles << aTitle;
    // Until a test sets PictureFile this returns a default-constructed string, which the commands
    // take as a cancelled file dialog. The title is recorded in both cases, so a test can see that
    // the question was asked.
    return PictureFile;
  }
  QImage ClipboardImage() const override { return Clipboard; }
  void ShowError(const QString& aMessage) override { Errors << aMessage; }
  void ReselectGlyph() override { ++Reselects; }
  void ImportFromBackground(const QImage& aImage, int aX, int aY) override {
    // The count is kept beside the image because a second trace would overwrite Traced. Comparing
    // the count before and after shows that a run of commands traced nothing, even when an earlier
    // picture is still stored.
    ++Traces;
    Traced = aImage;
    TracedAt = QPoint(aX, aY);
  }

  int Rebuilds = 0;
  int ColourPushes = 0;
  int Reselects = 0;
  std::function<void()> OnRebuild;
  bool GlyphWindow = true;
  // Null until a test sets it, so by default a command that draws the active layer finds none. The
  // pointer is borrowed from the glyph, which goes on owning the layer.
  TBaseGlyphLayer* Active = nullptr;
  QString PictureFile;
  QStringList Titles;
  QImage Clipboard;
  QStringList Errors;
  int Traces = 0;
  QImage Traced;
  // Starts at a place none of the tests expects, so a position that was never delivered cannot
  // pass for a real one.
  QPoint TracedAt{-1, -1};
};

// Returns an encoded PNG of opaque black pixels. Full alpha matters: the tracing test reads the
// alpha of two opposite corners to see that the picture covers the whole traced bitmap.
QByteArray ArtworkPng(int aWidth, int aHeight) {
  QImage image(aWidth, aHeight, QImage::Format_ARGB32);
  image.fill(Qt::black);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

// The two-master document (Regular and Bold); "square" is the panel's glyph,
// with a helper layer, reference artwork, a smart axis and a smart layer.
class LayerPanelCommands : public ::testing::Test {
 protected:
  // Opens the document and wires the commands' state by hand, as no panel exists here to do it. A
  // skip raised in SetUp also keeps the test body from running, so the tests may rely on regular,
  // bold and glyph being set.
  void SetUp() override {
    QString skip;
    if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
    regular = h.Doc().FontMasters().Items(0);
    bold = h.Doc().FontMasters().Items(1);
    glyph = h.Glyph(QStringLiteral("square"));
    index = glyph->GlyphIndex();
    h.Select({index});
    // Closes the loop between command and model: a command asks the host to rebuild, the host
    // calls Build(), and the model is then fresh when the command goes on to set its focus.
    // Without this hook the tests would look at a tree from before the command.
    host.OnRebuild = [this] { Build(); };
    commands.State().FontManager = &h.Manager;
    commands.State().Model = &model;
    commands.State().TrackerHasGlyph = true;
    commands.State().SelectedRowCount = 1;
    Build();
  }
  // Brings the fixture back in step with the document. The glyph is looked up by index again,
  // since an edit or an undo may have left the old pointer behind, and a test can switch to
  // another glyph by changing index first. The focused row is dropped because it pointed into the
  // tree that was just replaced, so a test has to call FocusRow again after anything that
  // rebuilds.
  void Build() {
    glyph = h.Doc().Items(index);
    model.BuildTree(&h.Doc(), glyph, false);
    commands.State().FocusedNode = nullptr;
  }
  // Gives the glyph one row of each extra kind on Regular, inside one update bracket. Calling it
  // twice adds a second set, so a loop that uses it has to remove the first set before the next
  // round. It ends in Build(), which leaves no row focused.
  void Decorate() {
    h.Doc().BeginUpdate();
    auto* helper = new TGlyphLayerDesignHelper(&glyph->Layers(), regular);
    helper->SetName(QStringLiteral("Sketch layer"));
    // The raw pointer is only for setting the name on the concrete type; from here the layer list
    // owns the helper.
    glyph->Layers().Add(std::unique_ptr<TGlyphLayerNew>(helper));
    auto item = std::make_unique<TReferenceArtworkItem>(regular);
    item->SetName(QStringLiteral("Sketch"));
    item->ImageData().SetBytes(ArtworkPng(8, 4));
    glyph->EditReferenceArtwork().Add(std::move(item));
    auto axis = std::make_unique<TSmartAxis>();
    axis->Name = QStringLiteral("Width");
    glyph->EditSmartAxes().Add(std::move(axis));
    auto smart = std::make_unique<TGlyphLayerSmart>(&glyph->Layers());
    smart->SetMaster(regular);
    smart->SetName(QStringLiteral("Wide"));
    // One coordinate for the one axis added above. The tuple runs parallel to the glyph's smart
    // axes, as the test that adds a smart layer also checks.
    smart->SmartTuple().Add(1.0);
    glyph->Layers().Add(std::move(smart));
    h.Doc().EndUpdate();
    Build();
  }
  // Focuses the first row of aKind (the n-th with aNth), as the panel does
  // when the row is clicked: the model's focus and the tree's focused row.
  TLayerNode* FocusRow(TLayerNodeKind aKind, int aNth = 0) {
    for (int i = 0; i < model.FlatCount(); ++i) {
      TLayerNode* node = model.NodeAtFlatIndex(i);
      // The count goes down only on rows of the wanted kind, because the kind test comes first and
      // short-circuits. With aNth = 1 the first match takes it from 1 to 0 and is skipped, and the
      // second match is returned.
      if (node->Kind() != aKind || aNth-- > 0) continue;
      TFontMaster* master = nullptr;
      // The walk starts at the node itself, so a master row finds its own master and a nested row
      // the one it sits under. A row with no master above it leaves the pointer null.
      for (TLayerNode* n = node; n; n = n->Parent())
        if (n->Kind() == TLayerNodeKind::lnkMaster) master = static_cast<TLayerNodeMaster*>(n)->FontMaster();
      // Helper, artwork and smart layer rows are focused by their data object and colour rows by
      // member index. Rows such as contours and smart axes have no focus of their own in the
      // model, so the focus goes to their master, and only FocusedNode tells a command which row
      // was meant.
      switch (aKind) {
        case TLayerNodeKind::lnkHelperLayer:
          model.SetFocusToHelperLayer(master, node->DataObject());
          break;
        case TLayerNodeKind::lnkReferenceArtwork:
          model.SetFocusToArtwork(master, node->DataObject());
          break;
        case TLayerNodeKind::lnkSmartExtreme:
          model.SetFocusToSmartLayer(master, node->DataObject());
          break;
        case TLayerNodeKind::lnkColorGlyph:
          model.SetFocusToColorGlyph(static_cast<TLayerNodeColorGlyph*>(node)->MemberIndex());
          break;
        default:
          model.SetFocusToMaster(master);
          break;
      }
      commands.State().FocusedNode = node;
      return node;
    }
    // Null means there is no such row, and the earlier FocusedNode is left as it was. Tests where
    // the row might be missing therefore assert on the result before running a command.
    return nullptr;
  }
  // Flattens the visible items to one string, separators included as "-", so a single comparison
  // covers captions, order and grouping. Enabled states are not part of it; MenuEnabled() looks at
  // those.
  QString VisibleMenu() {
    QStringList out;
    for (const TLayersPanelMenuItem& item : commands.ContextMenu())
      if (item.Visible) out << item.Caption;
    return out.join(QLatin1Char('|'));
  }
  bool MenuEnabled(const char* aName) {
    for (const TLayersPanelMenuItem& item : commands.ContextMenu())
      if (item.Name == QLatin1String(aName)) return item.Enabled;
    // An unknown name is reported as a failure and not just answered with false, otherwise a
    // misspelt name would pass any EXPECT_FALSE.
    ADD_FAILURE() << aName;
    return false;
  }
  // The document's stream (its helper layers included) and the glyph's record.
  QByteArray DocumentBytes() { return h.FontBytes() + h.GlyphBytes(index); }
  int UndoCount() { return h.Manager.UndoRedoRepeat().UndoCount(); }
  // Lists the helpers of Regular only, in layer order, and reads them from the document by index
  // so that the names are right after a command or an undo.
  std::vector<QString> HelperNames() {
    std::vector<QString> out;
    for (TGlyphLayerDesignHelper* helper : h.Doc().Items(index)->Layers().FindHelpers(regular))
      out.push_back(helper->Name());
    return out;
  }

  TActionHarness h;
  TLayersPanelModel model;
  TRecordingLayersHost host;
  // Declared after host because it is built with a reference to it; members are constructed in
  // this order and destroyed in reverse, so the host outlives the commands.
  TLayersPanelCommands commands{host};
  TFontMaster* regular = nullptr;
  TFontMaster* bold = nullptr;
  TGlyphContainer* glyph = nullptr;
  int32_t index = 0;
};

// ---- what the context menu and the toolbar show

TEST_F(LayerPanelCommands, TheContextMenuFollowsTheRowKind) {
  Decorate();
  struct Case {
    TLayerNodeKind Kind;
    const char* Menu;
  };
  const Case cases[] = {
      {TLayerNodeKind::lnkMaster,
       "Copy Foreground to New Layer|-|Add Helper Layer|Add Color Member|Add Smart Axis...|Add Smart Layer...|"
       "Add Reference Artwork From File...|Add Reference Artwork From Clipboard|Add Reference Artwork From Glyph|-|"
       "Delete|-|Add SVG Color..."},
      {TLayerNodeKind::lnkHelperLayer,
       "Copy Foreground Here|Swap with Foreground|Clear|-|Duplicate|Delete|-|Helper Layer Properties..."},
      {TLayerNodeKind::lnkReferenceArtwork,
       "Convert to Contours|-|Duplicate|Delete|-|Bring to Front|Bring Forward|Send Backward|Send to Back|-|"
       "Properties..."},
      {TLayerNodeKind::lnkContour, "Delete|-|Bring to Front|Bring Forward|Send Backward|Send to Back"},
      {TLayerNodeKind::lnkSmartAxis, "Delete|-|Smart Axis Properties..."},
      {TLayerNodeKind::lnkSmartExtreme, "Duplicate|Delete|-|Smart Layer Properties..."},
  };
  for (const Case& c : cases) {
    ASSERT_NE(FocusRow(c.Kind), nullptr) << static_cast<int>(c.Kind);
    EXPECT_EQ(VisibleMenu(), QString::fromLatin1(c.Menu)) << static_cast<int>(c.Kind);
  }
  // With no focused row nothing is visible, not even separators, so the joined text is empty.
  commands.State().FocusedNode = nullptr;
  EXPECT_EQ(VisibleMenu(), QString());
}

// The menu is built anew on each query, so a changed clipboard shows without a new focus or a
// rebuild.
TEST_F(LayerPanelCommands, MenuItemsAreEnabledOnlyWhereTheyCanWork) {
  Decorate();
  FocusRow(TLayerNodeKind::lnkMaster);
  EXPECT_TRUE(MenuEnabled("miCtxAddHelperLayer"));
  EXPECT_FALSE(MenuEnabled("miCtxAddColorMember"));  // no glyph picker behind this font manager
  EXPECT_FALSE(MenuEnabled("miCtxAddRefArtworkFromClipboard"));
  host.Clipboard = QImage(4, 4, QImage::Format_ARGB32);
  EXPECT_TRUE(MenuEnabled("miCtxAddRefArtworkFromClipboard"));

  FocusRow(TLayerNodeKind::lnkReferenceArtwork);
  EXPECT_TRUE(MenuEnabled("miCtxConvertArtworkToContours"));
  // Emptying the picture data leaves the artwork row in the tree, so the item is still there to
  // ask about but there is nothing left to convert.
  glyph->EditReferenceArtwork().Items(0)->ImageData().Clear();
  Build();
  FocusRow(TLayerNodeKind::lnkReferenceArtwork);
  EXPECT_FALSE(MenuEnabled("miCtxConvertArtworkToContours"));

  model.BuildTree(&h.Doc(), nullptr, false);  // no glyph: the add items stay, disabled
  // BuildTree is called directly here, not through Build(), so the old row pointer has to be
  // dropped by hand before the menu is asked again.
  commands.State().FocusedNode = nullptr;
  EXPECT_FALSE(MenuEnabled("miCtxSVGAdd"));
}

TEST_F(LayerPanelCommands, TheToolbarEnablesByVariationSelectionAndFocus) {
  FocusRow(TLayerNodeKind::lnkMaster);
  TLayersPanelActionStates s = commands.ActionStates();
  EXPECT_TRUE(s.Interpolate);
  EXPECT_TRUE(s.MakeCompatible);
  EXPECT_TRUE(s.Delete);     // two masters
  EXPECT_FALSE(s.AddLayer);  // the glyph has a layer for each master
  EXPECT_FALSE(s.BringForward);
  EXPECT_FALSE(s.AddColorMember);

  // Interpolate needs exactly one selected row as the state reports it; the focused row is the
  // same in both queries. The count goes back to 1 so that the checks below do not depend on it.
  commands.State().SelectedRowCount = 2;
  EXPECT_FALSE(commands.ActionStates().Interpolate);
  commands.State().SelectedRowCount = 1;

  FocusRow(TLayerNodeKind::lnkContour);
  s = commands.ActionStates();
  EXPECT_TRUE(s.BringToFront && s.BringForward && s.SendBackward && s.SendToBack);

  // Removes only the glyph's layer for Bold. The master stays in the font, which is why AddLayer
  // turns on and why Bold is still among the masters offered.
  glyph->Layers().DeleteMaster(bold);
  Build();
  FocusRow(TLayerNodeKind::lnkMaster);
  EXPECT_TRUE(commands.ActionStates().AddLayer);
  const std::vector<TFontMaster*> offered = commands.AddLayerMasters();
  EXPECT_EQ(offered, (std::vector<TFontMaster*>{regular, bold}));  // also the one the glyph has
  // Tabs and spaces around a master's name are trimmed for the caption; the name in the font is
  // left as it is.
  bold->SetName(QStringLiteral("\t Bold  "));
  EXPECT_EQ(TLayersPanelCommands::AddLayerCaption(*bold), QStringLiteral("Bold"));

  // Turning this one flag off disables all four actions, although the focused row and the
  // selection count still allow them.
  commands.State().TrackerHasGlyph = false;
  s = commands.ActionStates();
  EXPECT_FALSE(s.Interpolate || s.AddLayer || s.Delete || s.MakeCompatible);
}

// The setting is shared by the whole process, so its value is saved first and put back, or later
// tests would start from whatever this one left. Starting from false makes the two toggles
// predictable: the first gives true, the second false.
TEST_F(LayerPanelCommands, ChecksFollowTheSettingAndTheProjectsCompatibilityOptions) {
  const bool was = AppSettings().EditAcrossLayers;
  AppSettings().EditAcrossLayers = false;
  commands.EditAcrossLayers();
  EXPECT_TRUE(commands.ActionStates().EditAcrossLayersChecked);
  commands.EditAcrossLayers();
  EXPECT_FALSE(commands.ActionStates().EditAcrossLayersChecked);
  AppSettings().EditAcrossLayers = was;

  // An option's ordinal is its bit position in the project's mask: the option with ordinal n is
  // stored as 1 shifted left by n.
  auto bit = [](TCompatibilityOption aOption) { return uint64_t{1} << static_cast<int>(aOption); };
  h.Manager.Project().SetShowCompatibilityBits(bit(TCompatibilityOption::copOffset) |
                                               bit(TCompatibilityOption::copAllConnections));
  TLayersPanelActionStates s = commands.ActionStates();
  // The options are independent bits. The first mask lacks copVisible, and still the offset and
  // all-connections checks show, so the sub-options keep their state while the display as a whole
  // is off.
  EXPECT_FALSE(s.ShowCompatibilityChecked);
  EXPECT_TRUE(s.CompOffsetChecked);
  EXPECT_FALSE(s.CompShowAllMastersChecked);
  EXPECT_FALSE(s.CompShowIncompatibleChecked);
  EXPECT_TRUE(s.CompShowAllConnectionsChecked);
  h.Manager.Project().SetShowCompatibilityBits(bit(TCompatibilityOption::copVisible) |
                                               bit(TCompatibilityOption::copAllMasters));
  s = commands.ActionStates();
  EXPECT_TRUE(s.ShowCompatibilityChecked && s.CompShowAllMastersChecked);
  EXPECT_FALSE(s.CompOffsetChecked || s.CompShowIncompatibleChecked || s.CompShowAllConnectionsChecked);
}

TEST_F(LayerPanelCommands, TheActionListRunsTheCommandsAndFollowsTheirStates) {
  // Has no parent and lives on the stack, so it is gone before the fixture's commands object it
  // refers to.
  TLayersPanelActions actions(nullptr, commands);
  struct Case {
    const char* Name;
    const char* Category;
    const char* Caption;
    const char* Hint;
    const char* Image;
  };
  const Case cases[] = {
      {"acLayerInterpolate", "Layers", "Interpolate", "Re-interpolate", "Refresh"},
      {"acLayerDeleteLayer", "Layers", "Delete", "Delete selected item", "Minus"},
      {"acLayerEditAcrossLayers", "Layers", "Edit Across Layers", "Edit across layers", "Share"},
      {"acLayerMakeCompatible", "Layers", "Make Compatible", "Make layers compatible", "Wizard"},
      {"acArtworkProperties", "Artwork", "Properties...", "Edit artwork properties (opacity, single color)", ""},
      {"acClearBackground", "Background", "Clear Background", "", ""},
      {"acOrderSendBackward", "Order", "Send Backward", "Send item backward", "Arrow-Down-Blue"},
  };
  // The exact size of the list: whoever adds or removes an action has to change this number as
  // well.
  EXPECT_EQ(actions.Actions().size(), 25u);
  for (const Case& c : cases) {
    QAction* action = actions.Action(QString::fromLatin1(c.Name));
    ASSERT_NE(action, nullptr) << c.Name;
    EXPECT_EQ(action->property("category").toString(), QString::fromLatin1(c.Category)) << c.Name;
    EXPECT_EQ(action->text(), QString::fromLatin1(c.Caption)) << c.Name;
    // An empty hint is not set as a tool tip; Qt then derives one from the action's text. For
    // acClearBackground the hint has a zero first character, so the expected tip is "Clear
    // Background".
    EXPECT_EQ(action->toolTip(), c.Hint[0] ? QString::fromLatin1(c.Hint) : action->text()) << c.Name;
    EXPECT_EQ(action->property("imageName").toString(), QString::fromLatin1(c.Image)) << c.Name;
  }

  commands.State().TrackerHasGlyph = false;
  // Enabled states are pushed to the actions only by Update(); changing the commands' state alone
  // does not reach them, so each change below is followed by another call.
  actions.Update();
  EXPECT_FALSE(actions.acLayerInterpolate->isEnabled());
  EXPECT_FALSE(actions.acAddColorMember->isEnabled());
  EXPECT_TRUE(actions.acAddHelperLayer->isEnabled());  // checks its own needs
  commands.State().TrackerHasGlyph = true;
  FocusRow(TLayerNodeKind::lnkContour);
  actions.Update();
  EXPECT_TRUE(actions.acLayerInterpolate->isEnabled());
  EXPECT_TRUE(actions.acOrderBringForward->isEnabled());

  FocusRow(TLayerNodeKind::lnkMaster);
  // Goes through the QAction to show that it is wired to its command. On a master row that command
  // makes a new helper named "Background" as one step.
  actions.acCopyToBackground->trigger();
  EXPECT_EQ(HelperNames(), std::vector<QString>{QStringLiteral("Background")});
  EXPECT_EQ(UndoCount(), 1);
}

// With a glyph picker behind the font manager, Add Color Member is offered
// and adds the picked glyph as a colour member in one step.
TEST_F(LayerPanelCommands, AddColorMemberAddsThePickedGlyphAsOneStep) {
  // One object is both the UI service and the dialogs interface, so handing it to the font manager
  // as its UI service is enough to bring the picker in. Pick holds the glyph index to choose; a
  // negative value plays the user's Cancel.
  struct TPickerUI : qmtest::TRecordingUIService, IFontManagerDialogs {
    int32_t Pick = -1;
    int Asked = 0;
    bool RegisterTemporaryFont(const QString&, bool) override { return false; }
    void ShowTestForm(const QString&, const QString&, bool) override {}
    void InstallFont(TQuillmarkProject&, IUIService&) override {}
    bool HasGlyphMemberPicker() const override { return true; }
    bool SelectCompositeGlyphMembers(TFontContainer&, TBaseLayer*, TOpenContours, TGlyphMemberFormStyle,
                                     const TGlyphContainerList&, const QString&, TSelectedGlyphList& aGlyphs) override {
      // Counted before the answer is chosen, so a cancelled question counts as well. That tells a
      // command that asked and was refused from one that never asked.
      ++Asked;
      if (Pick < 0) return false;
      aGlyphs.SetSelected(Pick, true);
      return true;
    }
  } picker;
  h.Manager.SetUIService(&picker);
  FocusRow(TLayerNodeKind::lnkMaster);
  EXPECT_TRUE(MenuEnabled("miCtxAddColorMember"));
  EXPECT_TRUE(commands.ActionStates().AddColorMember);
  const QByteArray before = DocumentBytes();
  commands.AddColorMember();  // cancelled
  EXPECT_EQ(picker.Asked, 1);
  EXPECT_EQ(UndoCount(), 0);
  EXPECT_EQ(DocumentBytes(), before);
  EXPECT_EQ(host.Reselects, 0);
  picker.Pick = h.Glyph(QStringLiteral("tall"))->GlyphIndex();
  FocusRow(TLayerNodeKind::lnkMaster);  // the rebuild after the question dropped the old row
  commands.AddColorMember();
  EXPECT_EQ(picker.Asked, 2);
  ASSERT_EQ(h.Doc().Items(index)->ColorGlyphs().Count(), 1);
  EXPECT_EQ(UndoCount(), 1);
  // The glyph window takes the glyph again, and so its colour mode.
  EXPECT_EQ(host.Reselects, 1);
  h.Manager.PerformUndo();
  EXPECT_EQ(DocumentBytes(), before);
  // The picker is a local of this test, so the font manager gets the fixture's service back before
  // the picker goes out of scope.
  h.Manager.SetUIService(&h.UI);
}

TEST_F(LayerPanelCommands, ColourMembersInFocusStopInterpolation) {
  TGlyphContainer* tall = h.Glyph(QStringLiteral("tall"));
  qmtest::Edit(h.Doc(), [&] { glyph->EditColorGlyphs().Add(tall, 0); });
  Build();
  // The member was added through Edit() and the tree rebuilt, so a colour row must exist now.
  // Order actions apply to such a row, while the two actions that compare master layers do not.
  ASSERT_NE(FocusRow(TLayerNodeKind::lnkColorGlyph), nullptr);
  const TLayersPanelActionStates s = commands.ActionStates();
  EXPECT_FALSE(s.Interpolate);
  EXPECT_FALSE(s.MakeCompatible);
  EXPECT_TRUE(s.BringForward);
}

TEST(LayerPanelCommandsStatic, AStaticSingleMasterFontNeitherInterpolatesNorDeletesItsMaster) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  TLayersPanelModel model;
  // The plain base host is enough, since asking for action states needs none of the recorded
  // answers.
  TLayersPanelHost host;
  TLayersPanelCommands commands(host);
  model.BuildTree(&h.Doc(), h.Glyph(QStringLiteral("a")), false);
  // Has to follow BuildTree, because it takes the first row from the finished tree. One row is
  // selected and a glyph is present, so the disabled actions below come from the font having a
  // single master and no variation, not from a missing selection.
  commands.State() = {&h.Manager, &model, model.NodeAtFlatIndex(0), 1, true, nullptr};
  ASSERT_EQ(model.NodeAtFlatIndex(0)->Kind(), TLayerNodeKind::lnkMaster);
  const TLayersPanelActionStates s = commands.ActionStates();
  EXPECT_FALSE(s.Interpolate);
  EXPECT_FALSE(s.MakeCompatible);
  EXPECT_FALSE(s.Delete);
}

// ---- commands that are one undo step

TEST_F(LayerPanelCommands, EachCommandIsOneStepThatUndoTakesBackByteForByte) {
  // Each case runs the same cycle: decorate, clear the undo list, take the bytes, focus the row,
  // run, undo, compare. The table holds the row kind and not a node, because the nodes are rebuilt
  // for each case.
  struct Case {
    const char* Name;
    TLayerNodeKind Row;
    std::function<void()> Run;
  };
  const Case cases[] = {
      {"add helper", TLayerNodeKind::lnkMaster, [this] { commands.AddHelperLayer(); }},
      {"copy to new helper", TLayerNodeKind::lnkMaster, [this] { commands.CopyToBackground(); }},
      {"copy to helper", TLayerNodeKind::lnkHelperLayer, [this] { commands.CopyToBackground(); }},
      {"swap with helper", TLayerNodeKind::lnkHelperLayer, [this] { commands.SwapWithBackground(); }},
      {"clear helper", TLayerNodeKind::lnkHelperLayer, [this] { commands.ClearBackground(); }},
      {"duplicate helper", TLayerNodeKind::lnkHelperLayer, [this] { commands.Duplicate(); }},
      {"delete helper", TLayerNodeKind::lnkHelperLayer, [this] { commands.Delete(); }},
      {"delete smart axis", TLayerNodeKind::lnkSmartAxis, [this] { commands.Delete(); }},
      {"delete smart layer", TLayerNodeKind::lnkSmartExtreme, [this] { commands.Delete(); }},
      {"duplicate smart layer", TLayerNodeKind::lnkSmartExtreme, [this] { commands.Duplicate(); }},
      {"delete master layer", TLayerNodeKind::lnkMaster, [this] { commands.Delete(); }},
      {"interpolate", TLayerNodeKind::lnkMaster, [this] { commands.Interpolate(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The helper takes Bold's outline, not Regular's, so copying or swapping with Regular has a
    // real difference to move. With equal outlines those commands would change nothing and the
    // check for changed bytes would fail.
    Decorate();
    // The helper has an outline of its own to copy over, swap and clear.
    glyph->Layers().FindHelpers(regular)[0]->Outline().Assign(glyph->Layers().FindByMaster(bold)->Outline());
    // Compares the text and not the two pointers. Emptying Bold's outline gives the interpolation
    // something to change. The cleanup below does not restore that outline, so this case has to
    // stay last in the table.
    if (QByteArray(c.Name) == "interpolate") glyph->Layers().FindByMaster(bold)->Outline().Clear();
    Build();
    // Setting up must not count: the list is emptied after the last preparation, so a count of 1
    // afterwards belongs to the command alone.
    h.Manager.UndoRedoRepeat().Clear();
    const QByteArray before = DocumentBytes();
    ASSERT_NE(FocusRow(c.Row), nullptr);
    c.Run();
    EXPECT_EQ(UndoCount(), 1);
    // Guards the undo check below, which a command that did nothing would also pass. Wrapping the
    // comparison in EXPECT_TRUE keeps both streams out of the failure message; for the undo,
    // Difference() reports instead.
    EXPECT_TRUE(DocumentBytes() != before);
    h.Manager.PerformUndo();
    EXPECT_TRUE(DocumentBytes() == before) << TActionHarness::Difference(before, DocumentBytes());
    // A fresh glyph for the next case.
    h.Manager.PerformRedo();
    h.Manager.PerformUndo();
    // Looked up again after undo, redo and undo, as the pointer held by the fixture may be out of
    // date by now. Everything Decorate() added is taken off, so the next round starts with one
    // helper and not two.
    TGlyphContainer* g = h.Doc().Items(index);
    g->Layers().RemoveHelperLayers();
    g->Layers().DeleteSmartLayers();
    g->EditSmartAxes().Clear();
    g->EditReferenceArtwork().Clear();
    Build();
  }
}

// Colour members and outline elements: the commands act on the editor's
// selection (the panel pushes its colour rows into it first).
TEST_F(LayerPanelCommands, MembersAndElementsAreDeletedAndReorderedInOneStep) {
  struct Case {
    const char* Name;
    TLayerNodeKind Row;
    std::function<void()> Run;
    int Pushes;
  };
  const Case cases[] = {
      {"colour to front", TLayerNodeKind::lnkColorGlyph, [this] { commands.Order(TOrderAction::oaBringToFront); }, 1},
      {"colour delete", TLayerNodeKind::lnkColorGlyph, [this] { commands.Delete(); }, 1},
      {"contour to back", TLayerNodeKind::lnkContour, [this] { commands.Order(TOrderAction::oaSendToBack); }, 0},
      {"contour delete", TLayerNodeKind::lnkContour, [this] { commands.Delete(); }, 0},
  };
  // The index changes first, so each Build() in the loop sets glyph to this glyph. It needs more
  // than one contour and gets two colour members, because reordering a list of one would leave the
  // bytes as they were.
  index = h.Glyph(QStringLiteral("twosquares"))->GlyphIndex();
  h.Select({index});
  h.Doc().BeginUpdate();
  h.Doc().Items(index)->EditColorGlyphs().Add(h.Glyph(QStringLiteral("square")), 0);
  h.Doc().Items(index)->EditColorGlyphs().Add(h.Glyph(QStringLiteral("tall")), 1);
  h.Doc().EndUpdate();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Build();
    h.Manager.UndoRedoRepeat().Clear();
    host.ColourPushes = 0;
    // FocusRow() does not touch the editor's selection, so the first member and the first element
    // are selected by hand. Both moves start at index 0 and must change the bytes, so front is the
    // far end of the colour list, while back is the far end of the contour list.
    glyph->EditColorGlyphs().Selection().Clear();
    glyph->EditColorGlyphs().Selection().AddSelection(0);
    TGlyphLayerMaster* layer = glyph->Layers().FindByMaster(regular);
    layer->Selection().ElementSelection().Clear();
    layer->Selection().ElementSelection().AddSelection(0);
    const QByteArray before = DocumentBytes();
    ASSERT_NE(FocusRow(c.Row), nullptr);
    c.Run();
    EXPECT_EQ(UndoCount(), 1);
    // Only the colour cases ask the host to push the panel's rows into the selection, once per
    // command; the contour cases use the element selection as it stands.
    EXPECT_EQ(host.ColourPushes, c.Pushes);
    EXPECT_TRUE(DocumentBytes() != before);
    h.Manager.PerformUndo();
    EXPECT_TRUE(DocumentBytes() == before) << TActionHarness::Difference(before, DocumentBytes());
  }
}

TEST_F(LayerPanelCommands, HelperCommandsNameAndFocusTheNewLayer) {
  FocusRow(TLayerNodeKind::lnkMaster);
  commands.CopyToBackground();
  EXPECT_EQ(HelperNames(), std::vector<QString>{QStringLiteral("Background")});
  EXPECT_EQ(model.FocusState().Kind, TLayerFocusKind::lfkHelperLayer);
  // The focus has to hold the helper object now in the document, so the command sets it after the
  // rebuild and not before.
  EXPECT_EQ(model.FocusState().DataObject, h.Doc().Items(index)->Layers().FindHelpers(regular)[0]);
  // The command above rebuilt the tree and so cleared the focused row; it is focused again before
  // the next command.
  FocusRow(TLayerNodeKind::lnkMaster);
  commands.AddHelperLayer();
  EXPECT_EQ(model.FocusState().DataObject, h.Doc().Items(index)->Layers().FindHelpers(regular).back());
  EXPECT_EQ(HelperNames().size(), 2u);

  // Swap and clear need a helper row; on a master row they do nothing.
  const int undo = UndoCount();
  FocusRow(TLayerNodeKind::lnkMaster);
  commands.SwapWithBackground();
  commands.ClearBackground();
  EXPECT_EQ(UndoCount(), undo);
}

TEST_F(LayerPanelCommands, AddLayerGivesTheGlyphTheMastersLayerInOneStep) {
  glyph->Layers().DeleteMaster(bold);
  Build();
  h.Manager.UndoRedoRepeat().Clear();
  const QByteArray before = DocumentBytes();
  // No row is focused after Build(), so the master comes from the argument alone.
  commands.AddLayer(bold);
  EXPECT_EQ(UndoCount(), 1);
  EXPECT_NE(h.Doc().Items(index)->Layers().FindByMaster(bold), nullptr);
  h.Manager.PerformUndo();
  EXPECT_TRUE(DocumentBytes() == before);
  commands.FixKinks();  // does nothing
  EXPECT_EQ(UndoCount(), 0);
}

// Without a glyph window Fix Kinks works on the font's selected glyphs: it is
// on only while one of them has a kink a repair takes away, and repairs all
// that have one in one step.
TEST_F(LayerPanelCommands, FixKinksIsOnOnlyWhileASelectedGlyphHasAKink) {
  // Without a glyph window the command takes its glyphs from the font's selection, which
  // h.Select() sets below.
  host.GlyphWindow = false;
  // Horizontal arms on Regular, vertical ones three times longer after the
  // node on Bold: the instances between them bend at the node.
  auto kink = [&](TGlyphContainer* aGlyph) {
    Edit(h.Doc(), [&] {
      // Point 1 is the node, smooth in both masters. Halfway between them the points are
      // (-50,-50), (0,0) and (50,150): the slope is 1 before the node and 3 after it, a kink. The
      // arms are 100 and 100 on Regular but 100 and 300 on Bold; with Bold's node at y = 100 they
      // would be 200 and 200, and the halfway instance would be straight.
      const std::pair<TFontMaster*, std::vector<std::tuple<double, double, bool>>> layers[] = {
          {regular, {{-100, 0, false}, {0, 0, true}, {100, 0, false}, {0, -500, true}}},
          {bold, {{0, -100, false}, {0, 0, true}, {0, 300, false}, {-500, 0, true}}},
      };
      for (const auto& [master, points] : layers) {
        TOutlineElements& elements = aGlyph->Layers().FindByMaster(master)->Outline().Elements();
        elements.Clear();
        auto c = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
        for (const auto& [x, y, on] : points) c->AddNewPointDouble(x, y, on);
        c->SetClosed(true);
        elements.AddPath(std::move(c));
      }
    });
  };
  TGlyphContainer* tall = h.Glyph(QStringLiteral("tall"));
  TGlyphContainer* twosquares = h.Glyph(QStringLiteral("twosquares"));
  ASSERT_TRUE(tall && twosquares);
  // Neither glyph in this selection has a kink yet, so the action is off and running the command
  // anyway adds no step.
  h.Select({index, tall->GlyphIndex()});
  EXPECT_FALSE(commands.ActionStates().FixKinks);
  commands.FixKinks();
  EXPECT_EQ(UndoCount(), 0);

  kink(tall);
  kink(twosquares);  // not selected: left as it is
  h.Manager.UndoRedoRepeat().Clear();
  EXPECT_TRUE(commands.ActionStates().FixKinks);
  const QByteArray before = h.GlyphBytes(tall->GlyphIndex());
  commands.FixKinks();
  EXPECT_EQ(UndoCount(), 1);
  // The target for Bold's node is y = 100, from a start of 0. Seven tenths of 100 is 70. The
  // second repair covers seven tenths of the remaining 30, which is 21, and gives the 91 expected
  // further down.
  EXPECT_NEAR(tall->Layers().FindByMaster(bold)->Outline().Elements().OutlineContours().Items(0).Items(1)->Coordinate.Y,
              70, 1e-6);
  EXPECT_EQ(
      twosquares->Layers().FindByMaster(bold)->Outline().Elements().OutlineContours().Items(0).Items(1)->Coordinate.Y,
      0);
  // A repair goes seven tenths of the way: a second one still helps, and then
  // nothing is left that a repair takes away.
  ASSERT_TRUE(commands.ActionStates().FixKinks);
  commands.FixKinks();
  EXPECT_EQ(UndoCount(), 2);
  EXPECT_NEAR(tall->Layers().FindByMaster(bold)->Outline().Elements().OutlineContours().Items(0).Items(1)->Coordinate.Y,
              91, 1e-6);
  // The node is still 9 units short of 100, but the action goes by whether another repair would
  // take a kink away, not by whether the node has reached its target.
  EXPECT_FALSE(commands.ActionStates().FixKinks);
  // The other glyph selected as well: it still has its kink.
  h.Select({index, tall->GlyphIndex(), twosquares->GlyphIndex()});
  EXPECT_TRUE(commands.ActionStates().FixKinks);
  // Two repairs were two steps, so two undos are needed to reach the bytes taken before the first
  // one.
  h.Manager.PerformUndo();
  h.Manager.PerformUndo();
  EXPECT_TRUE(h.GlyphBytes(tall->GlyphIndex()) == before);
}

TEST_F(LayerPanelCommands, DeletingTheSVGDocumentIsOneStep) {
  QByteArray svg("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
  // Set directly on the glyph before the undo list is cleared, so the only step counted later is
  // the deletion. A bare root element is enough to give the glyph an SVG row.
  glyph->ColorSVGDocument().SetBytes(svg);
  Build();
  h.Manager.UndoRedoRepeat().Clear();
  const QByteArray before = DocumentBytes();
  ASSERT_NE(FocusRow(TLayerNodeKind::lnkSVG), nullptr);
  commands.DeleteSVG();
  EXPECT_FALSE(h.Doc().Items(index)->HasColorSVG());
  EXPECT_EQ(UndoCount(), 1);
  h.Manager.PerformUndo();
  EXPECT_TRUE(DocumentBytes() == before);
}

TEST_F(LayerPanelCommands, ColourLayersBecomeAnSVGDocumentInOneStep) {
  h.Doc().BeginUpdate();
  glyph->EditColorGlyphs().Add(h.Glyph(QStringLiteral("tall")), 0);
  h.Doc().EndUpdate();
  // Leaves no row focused: the conversion works on the glyph's colour members as a whole and not
  // on a row.
  Build();
  h.Manager.UndoRedoRepeat().Clear();
  const QByteArray before = DocumentBytes();
  commands.ConvertCOLRtoSVG();
  EXPECT_TRUE(h.Doc().Items(index)->HasColorSVG());
  EXPECT_EQ(UndoCount(), 1);
  h.Manager.PerformUndo();
  EXPECT_TRUE(DocumentBytes() == before);
}

TEST_F(LayerPanelCommands, CommandsOutsideTheRowsActionsDoNothing) {
  Decorate();
  h.Manager.UndoRedoRepeat().Clear();
  const QByteArray before = DocumentBytes();
  FocusRow(TLayerNodeKind::lnkContour);
  commands.Duplicate();  // a contour cannot be duplicated here
  // No dialog answer is armed for this call, since a contour row has no properties to show.
  commands.Properties();
  commands.CopyToBackground();  // off a helper row: a new helper, the only step
  EXPECT_EQ(UndoCount(), 1);
  h.Manager.PerformUndo();
  // The undo changed the glyph behind the tree, so the tree is rebuilt before a row is looked up
  // in it.
  Build();
  FocusRow(TLayerNodeKind::lnkSmartAxis);
  commands.Order(TOrderAction::oaBringToFront);
  commands.SwapWithBackground();
  commands.ClearBackground();
  // On a row that is not artwork this returns silently. That differs from an artwork row whose
  // picture cannot be used, which reports an error through the host.
  commands.ConvertArtworkToContours();
  EXPECT_TRUE(DocumentBytes() == before);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
  EXPECT_TRUE(host.Errors.isEmpty());

  // The model and its rows stay in place, so FocusRow() still works and the missing font manager
  // is the only thing that holds the commands back.
  commands.State().FontManager = nullptr;  // without a font manager nothing runs
  FocusRow(TLayerNodeKind::lnkHelperLayer);
  commands.Delete();
  commands.Duplicate();
  commands.AddHelperLayer();
  EXPECT_TRUE(DocumentBytes() == before);
}

// ---- dialogs

TEST_F(LayerPanelCommands, ASecondSmartAxisIsProposedAsAxisTwoAndCancelAddsNothing) {
  FocusRow(TLayerNodeKind::lnkMaster);
  QString proposed;
  // The step only reads the proposed name and OK accepts it unchanged. "Width" is the proposal
  // while the glyph has no axis; with one present the next proposal is "Axis 2".
  AnswerCommandDialog(
      "btnOK", [&](QWidget* modal) { proposed = modal->findChild<QLineEdit*>(QStringLiteral("edName"))->text(); });
  commands.AddSmartAxis();
  EXPECT_EQ(proposed, QStringLiteral("Width"));
  EXPECT_EQ(UndoCount(), 1);
  EXPECT_EQ(h.Doc().Items(index)->SmartAxes().Count(), 1);

  const QByteArray before = DocumentBytes();
  AnswerCommandDialog(
      "btnCancel", [&](QWidget* modal) { proposed = modal->findChild<QLineEdit*>(QStringLiteral("edName"))->text(); });
  commands.AddSmartAxis();
  EXPECT_EQ(proposed, QStringLiteral("Axis 2"));
  EXPECT_EQ(UndoCount(), 1);
  EXPECT_TRUE(DocumentBytes() == before);
}

TEST_F(LayerPanelCommands, SmartLayersAreAddedOnOKOnlyAndStartAtTheMastersOutline) {
  FocusRow(TLayerNodeKind::lnkMaster);
  commands.AddSmartLayer();  // no smart axis: nothing, no dialog
  EXPECT_EQ(UndoCount(), 0);
  // Added directly with default values and without an undo step, so the count is still zero when
  // the dialog is cancelled below.
  glyph->EditSmartAxes().Add(std::make_unique<TSmartAxis>());
  Build();
  // The second master row is chosen on purpose: the new layer must belong to the master of the
  // focused row, and with the first row a command that simply took the first master would pass
  // too.
  ASSERT_NE(FocusRow(TLayerNodeKind::lnkMaster, 1), nullptr);  // Bold
  const QByteArray before = DocumentBytes();
  AnswerCommandDialog("btnCancel");
  commands.AddSmartLayer();
  EXPECT_EQ(UndoCount(), 0);
  EXPECT_TRUE(DocumentBytes() == before);

  // Focused again after the cancelled dialog, so this run does not depend on whether the command
  // rebuilt the tree.
  ASSERT_NE(FocusRow(TLayerNodeKind::lnkMaster, 1), nullptr);
  AnswerCommandDialog("btnOK", [](QWidget* modal) {
    modal->findChild<QLineEdit*>(QStringLiteral("edName"))->setText(QStringLiteral("Wide"));
  });
  commands.AddSmartLayer();
  EXPECT_EQ(UndoCount(), 1);
  TGlyphContainer* g = h.Doc().Items(index);
  TGlyphLayerSmart* added = nullptr;
  // Finds the layer by its type, since the command returns nothing. The glyph was not decorated in
  // this test, so the new layer is its only smart layer.
  for (const auto& layer : g->Layers())
    if (auto* smart = dynamic_cast<TGlyphLayerSmart*>(layer.get())) added = smart;
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Master(), bold);
  EXPECT_EQ(added->Name(), QStringLiteral("Wide"));
  EXPECT_EQ(added->SmartTuple().Count(), 1);
  EXPECT_EQ(added->Outline().Elements().Count(), g->Layers().FindByMaster(bold)->Outline().Elements().Count());
  h.Manager.PerformUndo();
  EXPECT_TRUE(DocumentBytes() == before);
}

TEST_F(LayerPanelCommands, SmartPropertiesAreOneStepOnOKAndNothingOnCancel) {
  Decorate();
  h.Manager.UndoRedoRepeat().Clear();
  const QByteArray before = DocumentBytes();
  FocusRow(TLayerNodeKind::lnkSmartAxis);
  // The value is typed before Cancel, so this shows that edits in the dialog stay out of the axis
  // until OK. A dialog that wrote straight through would change the bytes.
  AnswerCommandDialog("btnCancel", [](QWidget* modal) {
    modal->findChild<QLineEdit*>(QStringLiteral("edMaxValue"))->setText(QStringLiteral("300"));
  });
  commands.Properties();
  EXPECT_EQ(UndoCount(), 0);
  EXPECT_TRUE(DocumentBytes() == before);

  FocusRow(TLayerNodeKind::lnkSmartAxis);
  AnswerCommandDialog("btnOK", [](QWidget* modal) {
    modal->findChild<QLineEdit*>(QStringLiteral("edMaxValue"))->setText(QStringLiteral("300"));
  });
  commands.Properties();
  EXPECT_EQ(UndoCount(), 1);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Smart Properties"));
  EXPECT_DOUBLE_EQ(h.Doc().Items(index)->SmartAxes().Items(0)->MaxValue, 300);
  h.Manager.PerformUndo();
  EXPECT_TRUE(DocumentBytes() == before);
  Build();

  // Helper layer properties change the layer directly, without a step.
  FocusRow(TLayerNodeKind::lnkHelperLayer);
  AnswerCommandDialog("btnOK", [](QWidget* modal) {
    modal->findChild<QLineEdit*>(QStringLiteral("edName"))->setText(QStringLiteral("Renamed"));
  });
  commands.Properties();
  EXPECT_EQ(HelperNames(), std::vector<QString>{QStringLiteral("Renamed")});
  EXPECT_EQ(UndoCount(), 0);

  // So do an artwork item's, and the tree is not rebuilt for them.
  const int rebuilds = host.Rebuilds;
  FocusRow(TLayerNodeKind::lnkReferenceArtwork);
  AnswerCommandDialog("btnOK", [](QWidget* modal) {
    modal->findChild<QLineEdit*>(QStringLiteral("edName"))->setText(QStringLiteral("Traced"));
  });
  commands.Properties();
  EXPECT_EQ(h.Doc().Items(index)->ReferenceArtwork().Items(0)->Name(), QStringLiteral("Traced"));
  EXPECT_EQ(host.Rebuilds, rebuilds);
  EXPECT_EQ(UndoCount(), 0);
}

// ---- reference artwork, changed without undo

TEST(LayerPanelArtwork, FormatsComeFromTheExtensionIgnoringCase) {
  struct Case {
    const char* File;
    TReferenceArtworkFormat Format;
  };
  // Only the extension is looked at, after the last dot and without regard to case. Anything
  // unknown, such as "x.gif", and a name with no extension fall back to PNG.
  const Case cases[] = {
      {"/a/b/sketch.JPEG", TReferenceArtworkFormat::rafJPG},
      {"x.jpg", TReferenceArtworkFormat::rafJPG},
      {"x.Bmp", TReferenceArtworkFormat::rafBMP},
      {"x.svg", TReferenceArtworkFormat::rafSVG},
      {"x.gif", TReferenceArtworkFormat::rafPNG},
      {"noextension", TReferenceArtworkFormat::rafPNG},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TLayersPanelCommands::ArtworkFormatOfFile(QString::fromLatin1(c.File)), c.Format) << c.File;
}

TEST(LayerPanelArtwork, ArtworkFromAnOutlineIsAtMostFourPixelsPerUnitAndFourThousandPixelsLong) {
  struct Case {
    double W, H, Scale;
  };
  // The scale is 4000 divided by the longer side, but at most 4. For 2000 x 500 that is 2; for 500
  // x 250 it would be 8 and is held at 4; for 500 x 8000 the height decides and gives 0.5. A side
  // of zero or less gives 0, meaning there is nothing to draw.
  const Case cases[] = {{2000, 500, 2}, {500, 250, 4}, {500, 8000, 0.5}, {0, 100, 0}, {100, -1, 0}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(TLayersPanelCommands::ArtworkFromGlyphScale(c.W, c.H), c.Scale) << c.W << " x " << c.H;
  }
  EXPECT_DOUBLE_EQ(2000 * TLayersPanelCommands::ArtworkFromGlyphScale(2000, 500), 4000);
  EXPECT_DOUBLE_EQ(250 * TLayersPanelCommands::ArtworkFromGlyphScale(500, 250), 1000);
}

TEST_F(LayerPanelCommands, ArtworkFromAFileKeepsItsBytesAndIsNoUndoStep) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Sketch.JPEG"));
  // Deliberately no image data: adding a file stores its bytes without decoding them, and the
  // format comes from the name. Bad data is reported only when the artwork is converted.
  const QByteArray bytes("not really a picture");
  {
    // The inner scope closes the file, which flushes it, before the command reads it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  FocusRow(TLayerNodeKind::lnkMaster, 1);
  commands.AddRefArtworkFromFile();  // Cancel: nothing
  EXPECT_EQ(glyph->ReferenceArtwork().Count(), 0);
  EXPECT_EQ(host.Titles, QStringList{QStringLiteral("Add Reference Artwork")});

  host.PictureFile = path;
  commands.AddRefArtworkFromFile();
  ASSERT_EQ(glyph->ReferenceArtwork().Count(), 1);
  const TReferenceArtworkItem* item = glyph->ReferenceArtwork().Items(0);
  EXPECT_EQ(item->Name(), QStringLiteral("Sketch.JPEG"));
  EXPECT_EQ(item->Format(), TReferenceArtworkFormat::rafJPG);
  EXPECT_EQ(item->MasterRef(), bold);
  EXPECT_EQ(item->ImageData().Bytes(), bytes);
  EXPECT_EQ(UndoCount(), 0);

  // The clipboard holds pixels and no file, so the command has to encode them. The stored bytes
  // are decoded as PNG further down to check the size.
  host.Clipboard = QImage(3, 2, QImage::Format_ARGB32);
  host.Clipboard.fill(Qt::red);
  commands.AddRefArtworkFromClipboard();
  ASSERT_EQ(glyph->ReferenceArtwork().Count(), 2);
  const TReferenceArtworkItem* clip = glyph->ReferenceArtwork().Items(1);
  EXPECT_EQ(clip->Name(), QStringLiteral("Clipboard"));
  EXPECT_EQ(clip->Format(), TReferenceArtworkFormat::rafPNG);
  EXPECT_EQ(QImage::fromData(clip->ImageData().Bytes(), "PNG").size(), QSize(3, 2));
}

TEST_F(LayerPanelCommands, ArtworkIsDuplicatedReorderedAndDeletedWithoutUndo) {
  Decorate();
  // Undo does not cover these commands, so the test follows the list itself: Sketch; then Sketch,
  // Sketch copy; then the copy in front; then Sketch, now at index 1, deleted. In this list front
  // is index 0.
  FocusRow(TLayerNodeKind::lnkReferenceArtwork);
  commands.Duplicate();
  ASSERT_EQ(glyph->ReferenceArtwork().Count(), 2);
  EXPECT_EQ(glyph->ReferenceArtwork().Items(1)->Name(), QStringLiteral("Sketch copy"));
  FocusRow(TLayerNodeKind::lnkReferenceArtwork, 1);
  commands.Order(TOrderAction::oaBringToFront);
  EXPECT_EQ(glyph->ReferenceArtwork().Items(0)->Name(), QStringLiteral("Sketch copy"));
  FocusRow(TLayerNodeKind::lnkReferenceArtwork, 1);
  commands.Delete();
  ASSERT_EQ(glyph->ReferenceArtwork().Count(), 1);
  EXPECT_EQ(glyph->ReferenceArtwork().Items(0)->Name(), QStringLiteral("Sketch copy"));
  EXPECT_EQ(UndoCount(), 0);
  // The focused artwork is gone, so the focus falls back to the master it belonged to and not to a
  // neighbouring item.
  EXPECT_EQ(model.FocusState().Kind, TLayerFocusKind::lfkMaster);
  EXPECT_EQ(model.FocusState().MasterRef, regular);
}

TEST_F(LayerPanelCommands, ConvertingArtworkTracesItAtItsPlaceAndRefusesSVG) {
  Decorate();
  TReferenceArtworkItem* item = glyph->EditReferenceArtwork().Items(0);  // 8 x 4 pixels
  // Given row by row: a scale of 2 on both axes and an offset of (100, -50). The 8 x 4 picture
  // therefore becomes 16 x 8 pixels, and the offset is passed on as the place of the trace.
  item->SetMatrix({2, 0, 100, 0, 2, -50, 0, 0, 1});
  Build();
  FocusRow(TLayerNodeKind::lnkReferenceArtwork);
  // The same row is tried with and without a window, so the window alone decides. The null image
  // shows that nothing reached the host.
  host.GlyphWindow = false;
  commands.ConvertArtworkToContours();  // needs a glyph window
  EXPECT_TRUE(host.Traced.isNull());
  host.GlyphWindow = true;
  commands.ConvertArtworkToContours();
  EXPECT_EQ(host.Traced.size(), QSize(16, 8));
  EXPECT_EQ(host.TracedAt, QPoint(100, -50));
  EXPECT_EQ(qAlpha(host.Traced.pixel(0, 0)), 255);
  EXPECT_EQ(qAlpha(host.Traced.pixel(15, 7)), 255);
  EXPECT_TRUE(host.Errors.isEmpty());

  // A matrix blowing the picture up past any bitmap, or flattening it, traces nothing.
  const int traces = host.Traces;
  // The first matrix would need 80000 x 40000 pixels, the second a width of 8e12, which no int
  // holds, and the third has no area at all. Each is turned down before the host is called.
  for (const TCM& m :
       {TCM{1e4, 0, 0, 0, 1e4, 0, 0, 0, 1}, TCM{1e12, 0, 0, 0, 1, 0, 0, 0, 1}, TCM{0, 0, 0, 0, 0, 0, 0, 0, 1}}) {
    item->SetMatrix(m);
    commands.ConvertArtworkToContours();
  }
  EXPECT_EQ(host.Traces, traces);

  // Cleared because the successful trace above is still stored; the null checks below would
  // otherwise fail on the old picture.
  host.Traced = QImage();
  item->SetFormat(TReferenceArtworkFormat::rafSVG);
  const QByteArray before = DocumentBytes();
  commands.ConvertArtworkToContours();
  EXPECT_EQ(host.Errors,
            QStringList{QStringLiteral(
                "Convert Artwork to Contours does not currently support SVG reference artwork. Save the SVG "
                "to a raster format (PNG/JPG/BMP) and re-import to vectorise it.")});
  EXPECT_TRUE(host.Traced.isNull());
  EXPECT_TRUE(DocumentBytes() == before);

  host.Errors.clear();
  item->SetFormat(TReferenceArtworkFormat::rafPNG);
  item->ImageData().SetBytes(QByteArray("garbage"));
  commands.ConvertArtworkToContours();
  ASSERT_EQ(host.Errors.size(), 1);
  // Only the fixed start of the message is compared; what follows the colon is left open.
  EXPECT_TRUE(host.Errors[0].startsWith(QStringLiteral("Could not decode reference-artwork image data: ")));
  EXPECT_TRUE(host.Traced.isNull());
}

TEST_F(LayerPanelCommands, ArtworkFromTheGlyphIsItsOutlineInGreyPlacedOverIt) {
  index = h.Glyph(QStringLiteral("twosquares"))->GlyphIndex();  // 50..500 x 0..200: scale 4
  Build();
  FocusRow(TLayerNodeKind::lnkMaster);
  // The host has no active layer yet. The command draws that layer and not the focused row, so it
  // adds nothing.
  commands.AddRefArtworkFromGlyph();  // no active layer: nothing
  EXPECT_EQ(glyph->ReferenceArtwork().Count(), 0);
  host.Active = glyph->Layers().FindByMaster(regular);
  commands.AddRefArtworkFromGlyph();
  ASSERT_EQ(glyph->ReferenceArtwork().Count(), 1);
  const TReferenceArtworkItem* item = glyph->ReferenceArtwork().Items(0);
  EXPECT_EQ(item->Name(), QStringLiteral("From Glyph"));
  EXPECT_EQ(item->Format(), TReferenceArtworkFormat::rafPNG);
  EXPECT_DOUBLE_EQ(item->Opacity(), 0.5);
  EXPECT_EQ(item->MasterRef(), regular);
  // The inverse of the drawing scale, 1/4, plus the outline's left and bottom edge. 1800 pixels
  // times 0.25 is 450 units, and from 50 that reaches 500, so the picture lies exactly over the
  // outline.
  const TCM expected{0.25, 0, 50, 0, 0.25, 0, 0, 0, 1};
  EXPECT_EQ(item->Matrix(), expected);
  const QImage image = QImage::fromData(item->ImageData().Bytes(), "PNG");
  // The outline is 450 by 200 units. 4000 / 450 is above 4, so the scale is held at 4 and the
  // picture is 1800 x 800.
  ASSERT_EQ(image.size(), QSize(1800, 800));
  // Pixel 400 lies at 50 + 400 / 4 = 150 units and pixel 900 at 275. Row 400 is half the height,
  // so the result does not depend on which way up the picture is. The grey itself is fully opaque;
  // the see-through look comes from the item's opacity of 0.5.
  EXPECT_EQ(image.pixel(400, 400), 0xFF808080u);  // inside the left square
  EXPECT_EQ(qAlpha(image.pixel(900, 400)), 0);    // between the squares
  EXPECT_EQ(UndoCount(), 0);
}
