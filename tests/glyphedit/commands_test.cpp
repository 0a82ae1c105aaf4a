// The glyph window's commands on the real font manager: selection commands,
// the clipboard and paste, the transform panel's operations, path
// decorations and the anchor commands. Each edit is checked on the document
// and undone to the layer's stream from before.
#include <QDir>
#include <QFile>

#include <cmath>
#include <functional>

#include "actions/fontactions.arrange.h"
#include "actions/fontactions.decompose.h"
#include "actions/fontactions.h"
#include "document/glyphcontainer.h"
#include "document/smarttext.h"
#include "editorharness.h"
#include "fontmanager/truetypefontmanager.anchorcommands.h"
#include "fontmanager/truetypefontmanager.clipboard.h"
#include "foundation/utils.clipboardformats.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/effectiveanchors.h"
#include "outline/glyphanchors.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/pathdecorations.h"
#include "overlap/strokeexpand.types.h"
#include "support/documentedit.h"

using namespace qm;
using qmtest::EditorTest;
using M = TGlyphMode;
using SM = TElementSelectionMode;

namespace {

using qmtest::kDegree;

// The helpers act on whatever glyph Show last put in the window, so a test calls Show before it
// uses them. Undo counts are read from the font manager and layer bytes from the shown layer, so
// both sides of each edit can be compared.
class Commands : public EditorTest {
 protected:
  int Undos() { return h.Manager.UndoRedoRepeat().UndoCount(); }
  QString UndoName() { return h.Manager.UndoRedoRepeat().GetCurrentUndoName(); }
  // The points of the layer's first path, as "x,y" words.
  QString Points(int aElement = 0) {
    // An element that does not give a path, such as a component, yields an empty string. A
    // comparison with expected points then fails as an ordinary mismatch instead of going through
    // a null pointer.
    TOutlinePath* path = nullptr;
    if (!Layer().Outline().Elements().ElementAsPath(aElement, path)) return {};
    QStringList out;
    for (int i = 0; i < path->Contour().Count(); ++i)
      out << QStringLiteral("%1,%2").arg(path->Contour()[i]->Coordinate.X).arg(path->Contour()[i]->Coordinate.Y);
    return out.join(QLatin1Char(' '));
  }
  // One step recorded; undo gives the layer stream from before back.
  void ExpectOneStepUndone(const QByteArray& aBefore, const char* aName = nullptr) {
    // The count is absolute, so no earlier step may still be on the undo stack. The undo below
    // takes it back to zero, which is why one test can call this helper several times.
    EXPECT_EQ(Undos(), 1);
    if (aName) {
      // Matching the end of the name leaves open any text that comes before the command's own
      // title.
      EXPECT_TRUE(UndoName().endsWith(QString::fromLatin1(aName))) << UndoName().toStdString();
    }
    // Without this check a command that recorded a step but changed nothing would also pass the
    // comparison after the undo.
    EXPECT_NE(LayerStream(), aBefore);
    h.Manager.PerformUndo();
    EXPECT_TRUE(LayerStream() == aBefore);
  }
  // An anchor class with a base anchor of the shown glyph at the default master.
  TAnchorClass* AddAnchor(const char* aClass, int aX, int aY) {
    // A class of that name is reused if the feature set already has one, so a second call with the
    // same name places another anchor in the same class.
    TOpenTypeFeatureSet& set = h.Doc().FeatureSet();
    TAnchorClass* cls = set.AnchorClasses().FindClass(QString::fromLatin1(aClass));
    if (!cls) cls = set.AnchorClasses().CreateClass(QString::fromLatin1(aClass));
    // The anchor is written straight into the document and records no undo step. Tests can
    // therefore call this first and still expect a count of exactly 1 after one command.
    h.Doc().BeginUpdate();
    // The pair false and 0 identifies the anchor within its class. Tests pass the same pair to
    // AuthoredAnchor and to the anchor selection, and a different pair would not refer to this
    // anchor.
    TOTGPOSAnchor* anchor =
        set.Anchors().ForceAnchor(C().GlyphContainer(), cls, false, 0, h.Doc().FontMasters().DefaultMaster());
    anchor->IsNULL = false;
    // The coordinates are narrowed to 16 bits, so aX and aY have to stay within -32768 to 32767.
    anchor->XCoord = int16_t(aX);
    anchor->YCoord = int16_t(aY);
    h.Doc().EndUpdate();
    return cls;
  }
  // "composite" with a second member of "square".
  void TwoComponents() {
    // The shown glyph must have exactly one element beforehand: the copy made from element 0 then
    // becomes element 1, and the two selections below cover both.
    TOutlineElements& elements = Layer().Outline().Elements();
    elements.AddElement(*elements.Items(0));
    Sel().AddElementSelection(0);
    Sel().AddElementSelection(1);
  }
};

}  // namespace

// ---- selection commands

TEST_F(Commands, AnchorsSelectedOnAMasterAreWhatDeleteRemoves) {
  Show("square");
  TAnchorClass* top = AddAnchor("top", 300, 700);
  C().SetSelectionMode(SM::smPoint);
  // The anchor exists but is not selected yet, and its mere presence must not enable the command.
  EXPECT_FALSE(C().CanDelete());
  // Anchor selection is kept with the glyph's layers, apart from the point and element selection
  // behind Sel(), so it is set through the document here.
  qmtest::Edit(h.Doc(), [&] { C().GlyphContainer()->Layers().AnchorSelection().AddSelection(top->Id, false, 0); });
  EXPECT_TRUE(C().CanDelete());  // with no point selected
  // Now a point and an anchor are selected together. The delete has to choose between them, and
  // the unchanged point list afterwards shows that the anchor was taken.
  Sel().AddPointSelection(0, 0);
  const QString points = Points();
  C().DeleteSelection();
  EXPECT_EQ(Points(), points);  // the points stay
  EXPECT_EQ(h.Doc().FeatureSet().Anchors().AuthoredAnchor(C().GlyphContainer(), &Layer(), top->Id, false, 0),
            nullptr);
  EXPECT_EQ(Undos(), 1);
  h.Manager.PerformUndo();
  // The anchor is looked up again instead of being kept in a pointer from before the delete,
  // because in between there was none.
  const TOTGPOSAnchor* back =
      h.Doc().FeatureSet().Anchors().AuthoredAnchor(C().GlyphContainer(), &Layer(), top->Id, false, 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->XCoord, 300);
}

TEST_F(Commands, DeleteFollowsTheSelectionMode) {
  Show("twosquares");
  // Nothing editable selected: nothing to delete.
  C().SetSelectionMode(SM::smElement);
  EXPECT_FALSE(C().CanDelete());
  // The two squares are elements 0 and 1. Selecting the second leaves one element after the
  // delete.
  Sel().AddElementSelection(1);
  EXPECT_TRUE(C().CanDelete());
  QByteArray before = LayerStream();
  C().DeleteSelection();
  EXPECT_EQ(Layer().Outline().Elements().Count(), 1);
  ExpectOneStepUndone(before);

  C().SetSelectionMode(SM::smPoint);
  Sel().AddPointSelection(0, 0);
  EXPECT_TRUE(C().CanDelete());
  before = LayerStream();
  C().DeleteSelection();
  // The first square runs 50,0 then 50,200 then 250,200 then 250,0. Removing point 0 leaves the
  // other three in their old order.
  EXPECT_EQ(Points(), QStringLiteral("50,200 250,200 250,0"));
  ExpectOneStepUndone(before);

  // An SVG colour glyph is never deleted from here.
  C().SetSelectionMode(SM::smColorSVG);
  // The switch of mode is asserted first, because the refusals below would say nothing about SVG
  // mode if the controller had stayed in another one.
  ASSERT_EQ(C().SelectionMode(), SM::smColorSVG);
  EXPECT_FALSE(C().CanDelete());
  before = LayerStream();
  // The command is called although CanDelete answered false: it has to refuse by itself and not
  // rely on its caller having asked.
  C().DeleteSelection();
  EXPECT_EQ(Undos(), 0);
  EXPECT_TRUE(LayerStream() == before);
}

// Backspace is the editor's Delete: each case's selection is deleted by the
// Delete command, undone, then by the key; both give the same document.
TEST_F(Commands, BackspaceDeletesWhatDeleteDeletes) {
  // Select is a function and not a stored value because it acts on the shown glyph. It can run
  // only after the loop has called Show for that case.
  struct Case {
    const char* Name;
    const char* Glyph;
    std::function<void()> Select;
  } cases[] = {
      // Deleting an on-curve point of curves keeps their shape where it can.
      {"curve point", "path", [this] {
         C().SetSelectionMode(SM::smPoint);
         // Point 2 of "path" is the on-curve node at 250,500, with the off-curve points 1 and 3 on
         // either side.
         Sel().AddPointSelection(0, 2);
       }},
      // Selected anchors go first; the selected point stays.
      {"anchor", "square", [this] {
         TAnchorClass* top = AddAnchor("top", 300, 700);
         C().SetSelectionMode(SM::smPoint);
         qmtest::Edit(h.Doc(), [&] { C().GlyphContainer()->Layers().AnchorSelection().AddSelection(top->Id, false, 0); });
         Sel().AddPointSelection(0, 0);
       }},
      {"colour member", "twosquares", [this] {
         // The glyph needs colour members before COLR mode has anything to select, so Colorize
         // comes before the change of mode.
         w->Helper.Colorize();
         C().SetSelectionMode(SM::smColorCOLR);
         Sel().AddColorGlyphSelection(0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Show(c.Glyph);
    c.Select();
    ASSERT_TRUE(C().CanDelete());
    // The number of effective anchors and the number of colour members are appended to the layer
    // stream. One comparison then covers what each of the three cases deletes.
    auto state = [this] {
      const TEffectiveAnchors anchors(h.Doc().FeatureSet().Anchors(), C().GlyphContainer(), &Layer(), nullptr);
      return LayerStream() + QByteArray::number(anchors.Count()) + ' ' +
             QByteArray::number(C().GlyphContainer()->ColorGlyphs().Count());
    };
    const QByteArray before = state();
    // The count is taken here and compared as a difference, so steps left by the preparation or by
    // an earlier case do not matter.
    const int undos = Undos();
    C().DeleteSelection();
    const QByteArray deleted = state();
    ASSERT_NE(deleted, before);
    // Nothing is selected again after this undo. The key press below therefore depends on the
    // selection being in place once the deletion has been taken back.
    h.Manager.PerformUndo();
    ASSERT_EQ(state(), before);
    // The handler receives the key as a variable it can change, and sets it to 0 to tell the
    // caller that the key has been used.
    int key = Qt::Key_Backspace;
    C().FormKeyDown(key, QString(), {}, false, false);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(state(), deleted);
    // The undo took away the step of the first delete, so the key press accounts for exactly one
    // step above the earlier count.
    EXPECT_EQ(Undos(), undos + 1);
  }
}

// In COLR colour mode the paint bucket gives the colour member under the
// press the palette panel's entry, as one step; elsewhere it changes nothing.
TEST_F(Commands, ThePaintBucketColoursTheMemberUnderThePress) {
  Show("twosquares");
  w->Helper.Colorize();
  C().SetSelectionMode(SM::smColorCOLR);
  TColorGlyphs& members = C().GlyphContainer()->EditColorGlyphs();
  ASSERT_GE(members.Count(), 1);
  const int32_t entries = h.Doc().PaletteColorsCount();
  ASSERT_GE(entries, 2);
  // This picks an entry other than the one member 0 has: entry 1 gives 0, and any other entry
  // gives 1. Both are valid indices because at least two entries were asserted above.
  const int32_t wanted = members.Items(0).fPaletteEntryIndex == 1 ? 0 : 1;
  // The bucket takes its colour from the form, so the entry is set there before the press, as the
  // palette panel would do.
  F().PaletteIndex = wanted;
  C().SetGlyphMode(M::GM_PaintBucket);
  const int undos = Undos();
  // Beside the glyph: nothing there, and the cursor stays the default one.
  C().MouseMove({}, F().Pixel(800, 100).X, F().Pixel(800, 100).Y);
  EXPECT_EQ(F().Cursor, TEditorCursor::ecDefault);
  Press(800, 100);
  Release(800, 100);
  EXPECT_EQ(Undos(), undos);
  // Over the first square (50, 0)-(250, 200): the bucket's cursor, and a press
  // colours it.
  C().MouseMove({}, F().Pixel(150, 100).X, F().Pixel(150, 100).Y);
  EXPECT_EQ(F().Cursor, TEditorCursor::ecPaintBucket);
  TElementSelection under;
  // The member is found by position and not assumed to be index 0, so the test does not depend on
  // the order in which Colorize creates the members.
  ASSERT_TRUE(Layer().ColorGlyphAtPos({150, 100}, &under));
  const int member = under[0].ElementIndex;
  const int32_t before = members.Items(member).fPaletteEntryIndex;
  Press(150, 100);
  Release(150, 100);
  EXPECT_EQ(members.Items(member).fPaletteEntryIndex, wanted);
  EXPECT_EQ(Undos(), undos + 1);
  EXPECT_EQ(C().GlyphMode(), M::GM_PaintBucket);  // the tool stays
  h.Manager.PerformUndo();
  EXPECT_EQ(members.Items(member).fPaletteEntryIndex, before);
  // Outside COLR mode the press changes nothing.
  C().SetSelectionMode(SM::smElement);
  // The bucket is chosen again after the change of selection mode. The press then tests the mode,
  // and not the absence of the tool.
  C().SetGlyphMode(M::GM_PaintBucket);
  Press(150, 100);
  Release(150, 100);
  EXPECT_EQ(members.Items(member).fPaletteEntryIndex, before);
}

TEST_F(Commands, AlignDistributeAndOrderReachTheManagerWithTheirValues) {
  std::vector<std::pair<TActionType, int>> reached;
  // The hook sees each action before it is performed and notes its type and its value. This shows
  // what the controller passes on without looking at the resulting outline.
  w->Helper.Commands().BeforePerform = [&](TActionBase& aAction) {
    // The value stays -1 for an action that is none of the three kinds below, so an unexpected
    // action would appear in the list and break the comparison.
    int value = -1;
    // The cast goes to the common base of the element and point variants, so one line reads both.
    // The recorded action type tells them apart.
    if (auto* a = dynamic_cast<TActionOutlineAlignBase*>(&aAction)) value = int(a->AlignAction);
    if (auto* d = dynamic_cast<TActionOutlineDistributeBase*>(&aAction)) value = int(d->DistributeAction);
    if (auto* o = dynamic_cast<TActionOutlineElementsOrder*>(&aAction)) value = int(o->OrderAction);
    reached.push_back({aAction.ActionType(), value});
  };
  // Without a glyph the mode is smUnknown: nothing is reached.
  C().ActionAlign(TAlignAction::aaAlignRight);
  C().ActionDistribute(TDistributeAction::daHorizontally);
  EXPECT_TRUE(reached.empty());

  Show("twosquares");
  C().SetSelectionMode(SM::smElement);
  Sel().AddElementSelection(0);
  Sel().AddElementSelection(1);
  C().ActionAlign(TAlignAction::aaAlignTop);
  C().ActionDistribute(TDistributeAction::daHorizontally);
  C().ActionOrder(TOrderAction::oaSendToBack);
  C().SetSelectionMode(SM::smPoint);
  Sel().AddPointSelection(0, 0);
  // The two points lie on different contours, 0 and 1, so the point commands are reached with a
  // selection that spans paths.
  Sel().AddPointSelection(1, 2);
  C().ActionAlign(TAlignAction::aaAlignRight);
  C().ActionDistribute(TDistributeAction::daVertically);
  const std::vector<std::pair<TActionType, int>> expected = {
      {TActionType::atOutlineElementsAlign, int(TAlignAction::aaAlignTop)},
      {TActionType::atOutlineElementsDistribute, int(TDistributeAction::daHorizontally)},
      {TActionType::atOutlineElementsOrder, int(TOrderAction::oaSendToBack)},
      {TActionType::atOutlinePointsAlign, int(TAlignAction::aaAlignRight)},
      {TActionType::atOutlinePointsDistribute, int(TDistributeAction::daVertically)}};
  // Comparing the whole list checks the order as well, and that no further action was performed
  // along the way.
  EXPECT_EQ(reached, expected);
}

TEST_F(Commands, EditSelectedComponentOpensTheOneComponentsGlyph) {
  Show("composite");
  C().SetSelectionMode(SM::smElement);
  // The text line is kept because opening a component changes what the window shows. A refusal has
  // to leave both the line and the glyph as they were.
  const QString line = C().SmartTextString();
  TwoComponents();
  EXPECT_FALSE(C().EditSelectedComponent());
  EXPECT_EQ(C().SmartTextString(), line);
  EXPECT_EQ(C().GlyphContainer()->GlyphName(), QStringLiteral("composite"));

  // With index 1 let go, exactly one component remains selected, which is the condition for
  // opening its glyph.
  Sel().RemoveElementSelection(1);
  EXPECT_TRUE(C().EditSelectedComponent());
  EXPECT_EQ(C().GlyphContainer()->GlyphName(), QStringLiteral("square"));
}

TEST_F(Commands, DeselectInPointModeOnAGlyphWithoutContoursClearsTheElements) {
  Show("composite");
  C().SetSelectionMode(SM::smPoint);
  // A composite has no points of its own to let go in point mode, so an element selection is what
  // the command finds there.
  Sel().AddElementSelection(0);
  C().DeselectSelection();
  EXPECT_EQ(Sel().ElementSelection().Count(), 0);
}

// ---- clipboard and paste

TEST_F(Commands, CopyNeedsSelectedElementsAndCutNeverDeletesWhatItCouldNotCopy) {
  Show("twosquares");
  C().SetSelectionMode(SM::smPoint);
  Sel().AddPointSelection(0, 0);
  EXPECT_FALSE(C().AllowCopyToClipboard());  // points are never copied
  EXPECT_FALSE(C().AllowCutToClipboard());
  QByteArray before = LayerStream();
  // The cut is called although it was just reported as not allowed. The selected point must
  // survive, since nothing would have reached the clipboard.
  C().CutSelection();
  EXPECT_TRUE(LayerStream() == before);
  EXPECT_EQ(Undos(), 0);

  C().SetSelectionMode(SM::smElement);
  Sel().AddElementSelection(1);
  EXPECT_TRUE(C().AllowCopyToClipboard());
  EXPECT_TRUE(C().AllowCutToClipboard());
  C().CutSelection();
  // This line and the next check the two halves of a cut: the data is on the clipboard and the
  // element is gone from the layer.
  EXPECT_TRUE(h.UI.Clipboard.contains(kClipboardContourData));
  EXPECT_EQ(Layer().Outline().Elements().Count(), 1);
  // The bytes in "before" were taken ahead of the refused cut. They still describe the starting
  // state because that cut changed nothing.
  ExpectOneStepUndone(before, "Cut Contours");

  // A gesture in progress: no copy.
  h.UI.Clipboard.clear();
  C().SetGlyphMode(M::GM_MoveElementsStarted);
  C().CopySelection();
  EXPECT_TRUE(h.UI.Clipboard.isEmpty());
}

TEST_F(Commands, AnSVGColourGlyphIsCopiedWholeOnlyWhenItHasADocument) {
  Show("square");
  C().SetSelectionMode(SM::smColorSVG);
  EXPECT_FALSE(C().AllowCopyToClipboard());
  // No element is selected before or after this line, so the answer changes because of the
  // document's bytes alone.
  C().GlyphContainer()->ColorSVGDocument().SetBytes(QByteArrayLiteral("<svg xmlns='http://www.w3.org/2000/svg'/>"));
  EXPECT_TRUE(C().AllowCopyToClipboard());
}

TEST_F(Commands, PasteTestsFollowTheClipboardsFormats) {
  Show("square");
  C().SetSelectionMode(SM::smElement);
  struct Case {
    QStringList formats;
    bool outline;      // AllowPasteOutlineFromClipboard outside the text tool
    bool inTextTool;   // and while typing
  };
  const Case cases[] = {
      {{}, false, false},
      {{kClipboardGlyphData}, true, false},
      {{kClipboardContourData}, true, false},
      {{QStringLiteral("text/plain")}, false, true},
  };
  for (const Case& c : cases) {
    h.UI.Clipboard.clear();
    // The content is a single meaningless byte: the answers depend on which formats are present,
    // not on whether the data could be read.
    for (const QString& f : c.formats) h.UI.Clipboard[f] = QByteArrayLiteral("x");
    C().SetGlyphMode(M::GM_None);
    EXPECT_EQ(C().AllowPasteOutlineFromClipboard(), c.outline) << c.formats.join(',').toStdString();
    // The same clipboard is asked about again while typing, where the answers are reversed: plain
    // text can be pasted and outline data cannot.
    C().SetGlyphMode(M::GM_TextToolStarted);
    EXPECT_EQ(C().AllowPasteOutlineFromClipboard(), c.inTextTool) << c.formats.join(',').toStdString();
  }
  C().SetGlyphMode(M::GM_None);
}

TEST_F(Commands, PastingAPictureNeedsAnEditableLayerAndAPictureFormat) {
  Show("square");
  struct Case {
    SM mode;
    QString format;
    bool allowed;
  };
  const Case cases[] = {
      {SM::smElement, QStringLiteral("image/png"), true},
      {SM::smElement, QStringLiteral("image/svg+xml"), true},
      {SM::smElement, kClipboardGlyphData, false},
      {SM::smColorSVG, kClipboardGlyphData, true},  // glyph data becomes the SVG document
      {SM::smColorSVG, QStringLiteral("image/png"), false},
      {SM::smColorCOLR, kClipboardGlyphData, false},
  };
  for (const Case& c : cases) {
    C().SetSelectionMode(c.mode);
    // Clearing before each case leaves exactly one format on the clipboard, so the expected answer
    // belongs to that format and mode.
    h.UI.Clipboard.clear();
    h.UI.Clipboard[c.format] = QByteArrayLiteral("x");
    EXPECT_EQ(C().AllowPasteImageFromClipboard(), c.allowed) << int(c.mode) << " " << c.format.toStdString();
  }
  // Without a glyph nothing is pasted.
  w->Show(nullptr);
  EXPECT_FALSE(C().AllowPasteImageFromClipboard());
}

TEST_F(Commands, PasteTakesTheGlyphsWhenBothFormatsAreThere) {
  // Copy "square" as a glyph from the font window's side: glyph data and
  // contour data arrive together.
  h.Manager.SetSelectedGlyph(h.Glyph(QStringLiteral("square")));
  TClipboardCommands(h.Manager).CopySelectedGlyphs();
  // Both formats are asserted because the test is about choosing between them. With one of them
  // absent the paste would have no choice to make.
  ASSERT_TRUE(h.UI.Clipboard.contains(kClipboardGlyphData));
  ASSERT_TRUE(h.UI.Clipboard.contains(kClipboardContourData));
  // The target glyph starts without elements, so the count of one after the paste is exactly what
  // the paste added.
  Show("empty");
  C().SetSelectionMode(SM::smElement);
  const QByteArray before = LayerStream();
  // Not during a drag or a pen stroke.
  for (M mode : {M::GM_MoveElementsStarted, M::GM_UserDefinedContour}) {
    // The mode is set directly, without a real drag or stroke, since the refusal depends on the
    // mode alone.
    C().SetGlyphMode(mode);
    C().PasteSelection();
    EXPECT_EQ(Undos(), 0);
  }
  C().SetGlyphMode(M::GM_None);
  C().PasteSelection();
  // The glyph arrives as a component, not as its contours.
  ASSERT_EQ(Layer().Outline().Elements().Count(), 1);
  TOutlineComponent* component = nullptr;
  // A component here means the glyph data won. The contour data would have given a path instead.
  EXPECT_TRUE(Layer().Outline().Elements().ElementAsComponent(0, component));
  ExpectOneStepUndone(before);
}

TEST_F(Commands, FilesDroppedInSVGModeReplaceTheDocumentFromTheFirstOnly) {
  Show("square");
  const QString dir = qmtest::TestOutputPath(QStringLiteral("drop"));
  QDir().mkpath(dir);
  const QByteArray first = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"4\" height=\"4\"/></svg>";
  const QByteArray second = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><circle r=\"3\"/></svg>";
  const QString a = dir + QStringLiteral("/a.svg"), b = dir + QStringLiteral("/b.svg");
  for (const auto& [path, bytes] : {std::pair{a, first}, std::pair{b, second}}) {
    // The file object ends with each pass of the loop, which closes it and flushes its bytes
    // before the drop reads the file.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  C().SetSelectionMode(SM::smColorSVG);
  EXPECT_TRUE(C().ProcessDropImages({a, b}));
  // The word "rect" occurs only in the first file and "circle" only in the second, so the two
  // checks tell which file was taken.
  EXPECT_TRUE(C().GlyphContainer()->ColorSVGDocument().Bytes().contains("rect"));
  EXPECT_FALSE(C().GlyphContainer()->ColorSVGDocument().Bytes().contains("circle"));
}

// ---- transform panel

TEST_F(Commands, PanelPositionMovesThePerformPointToTheTypedValues) {
  Show("twosquares");
  C().SetSelectionMode(SM::smElement);
  C().SelectAll();
  // Working points name the font-unit box, whose Top is the smaller y.
  const TSelectionMetrics m = C().CalcSelectionMetrics(TWorkingPoint::wpLeftBottom);
  ASSERT_TRUE(m.Valid);
  EXPECT_EQ(m.WorkingPoint.X, 50);
  EXPECT_EQ(m.WorkingPoint.Y, 200);
  EXPECT_EQ(m.Width, 450);
  EXPECT_EQ(m.Height, 200);
  const QByteArray before = LayerStream();
  // The working point 50,200 goes to 100,0, a move of +50 and -200. The first point therefore goes
  // from 50,0 to 100,-200, and the rest of the selection moves with it.
  C().ApplyPosition(100, 0, m.WorkingPoint);
  EXPECT_EQ(Points(0), QStringLiteral("100,-200 100,0 300,0 300,-200"));
  ExpectOneStepUndone(before, "Transform Elements");
}

TEST_F(Commands, PanelSkewIsLimitedTo80DegreesAndTheVerticalSignIsTurned) {
  Show("square");
  C().SetSelectionMode(SM::smPoint);
  C().SelectAll();
  // The origin is the square's corner with the smallest x and y. The square spans 100 to 600 by 0
  // to 500, and what lies level with the origin stays put in a horizontal skew.
  const TCoordinatePoint origin{100, 0};
  // 85 degrees acts as 80: x grows by tan(80°) times y.
  C().ApplySkew2(85 * kDegree, 0, origin);
  // The tangent of 80 degrees is about 5.671, so the points at y = 500 move by about 2835.6, from
  // x = 100 to 2935.6 and from 600 to 3435.6.
  const double shifted = 100 + 500 * std::tan(80 * kDegree);
  // The expected numbers are formatted through arg like those in Points, so two texts are compared
  // and both sides are rounded alike.
  EXPECT_EQ(Points(), QStringLiteral("100,0 %1,500 %2,500 600,0").arg(shifted).arg(shifted + 500));
  EXPECT_TRUE(UndoName().endsWith(QStringLiteral("Transform Points")));
  // The square has to be back in its first shape, because the vertical skew below is worked out
  // from the original corners.
  h.Manager.PerformUndo();
  // A vertical skew of +20 degrees lowers the right side.
  C().ApplySkew2(0, 20 * kDegree, origin);
  // The right side is 500 from the origin, so it drops by 500 times the tangent of 20 degrees,
  // about 182. Its corners go from y = 500 to 318 and from 0 to -182, while the left side stays.
  const double drop = 500 * std::tan(20 * kDegree);
  EXPECT_EQ(Points(), QStringLiteral("100,0 100,500 600,%1 600,%2").arg(500 - drop).arg(-drop));
}

TEST_F(Commands, RotationTitlesFollowTheSelectionMode) {
  Show("square");
  // This is the middle of the square, 100 to 600 by 0 to 500, so a quarter turn puts its corners
  // back on the same four places. Only the titles of the steps are checked.
  const TCoordinatePoint centre{350, 250};
  C().SetSelectionMode(SM::smPoint);
  C().SelectAll();
  C().ApplyRotation(90 * kDegree, centre);
  EXPECT_TRUE(UndoName().endsWith(QStringLiteral("Transform Points"))) << UndoName().toStdString();
  C().SetSelectionMode(SM::smElement);
  C().SelectAll();
  C().ApplyRotation(90 * kDegree, centre);
  EXPECT_TRUE(UndoName().endsWith(QStringLiteral("Rotate Elements"))) << UndoName().toStdString();
}

TEST_F(Commands, NothingSelectedMeansEverything) {
  Show("twosquares");
  // Scaling in element mode selects and transforms every element.
  C().SetSelectionMode(SM::smElement);
  QByteArray before = LayerStream();
  // Scaling x by 2 about 0,0 takes 50 to 100, 250 to 500, 300 to 600 and 500 to 1000, and leaves y
  // alone.
  C().ApplyScale(2, 1, TCoordinatePoint{0, 0});
  EXPECT_EQ(Sel().ElementSelection().Count(), 2);
  EXPECT_EQ(Points(0), QStringLiteral("100,0 100,200 500,200 500,0"));
  EXPECT_EQ(Points(1), QStringLiteral("600,0 600,200 1000,200 1000,0"));
  ExpectOneStepUndone(before);
  // Mirroring in point mode turns every point about the centre of all (275).
  C().SetSelectionMode(SM::smPoint);
  // The scaling above selected things itself, so the selection is emptied to start the mirror with
  // nothing selected as well.
  Sel().Clear();
  before = LayerStream();
  C().TransformMirror();
  // Four points on each of the two squares were selected by the command. With the centre at 275
  // each x becomes 550 - x: 50 turns into 500 and 300 into 250, so the squares change places.
  EXPECT_EQ(Sel().PointSelection().Count(), 8);
  EXPECT_EQ(Points(0), QStringLiteral("500,0 500,200 300,200 300,0"));
  EXPECT_EQ(Points(1), QStringLiteral("250,0 250,200 50,200 50,0"));
  ExpectOneStepUndone(before);
}

TEST_F(Commands, MetricsOfOneComponentAreItsMatrix) {
  Show("composite");
  C().SetSelectionMode(SM::smElement);
  TOutlineComponent* component = nullptr;
  ASSERT_TRUE(Layer().Outline().Elements().ElementAsComponent(0, component));
  // The matrix holds a move, a turn and a scale together, so the metrics must separate the scale
  // of 2 and the angle of 30 degrees from the rest.
  TCM m = MatrixIdentity();
  MatrixTranslate(m, 50, 100);
  MatrixRotate(m, 30 * kDegree);
  MatrixScale(m, 2, 2);
  component->Component().SetMatrix(m);
  Sel().AddElementSelection(0);
  const TSelectionMetrics metrics = C().CalcSelectionMetrics(TWorkingPoint::wpCenter);
  ASSERT_TRUE(metrics.Valid);
  // A tolerance is needed because the scale and the angle pass through sines and cosines on their
  // way into the matrix and back.
  EXPECT_NEAR(metrics.ScaleX, 2, 1e-9);
  EXPECT_NEAR(metrics.ScaleY, 2, 1e-9);
  EXPECT_NEAR(metrics.Angle, 30 * kDegree, 1e-9);
  // Two elements: the defaults.
  TwoComponents();
  const TSelectionMetrics two = C().CalcSelectionMetrics(TWorkingPoint::wpCenter);
  // The first component still has its scale of 2 and its turn of 30 degrees. The values 1 and 0
  // show that its matrix is not reported once two elements are selected.
  EXPECT_EQ(two.ScaleX, 1);
  EXPECT_EQ(two.Angle, 0);
}

// ---- path decorations

class Decorations : public Commands {
 protected:
  void SetUp() override {
    Commands::SetUp();
    // The base set-up can skip the test. The lines below need a working harness, so this one stops
    // here in that case.
    if (IsSkipped()) return;
    // This stands in for the glyph chooser. It records style and filter on each call, even a
    // cancelled one, so a test can tell a chooser that was cancelled from one that was not opened.
    C().OnSelectGlyphs = [this](TGlyphMemberFormStyle aStyle, const QString& aFilter, std::vector<int32_t>& aGlyphs) {
      styles.push_back(aStyle);
      filters.push_back(aFilter);
      // A null pick plays the user cancelling: no glyph is handed over and the answer is false.
      if (!pick) return false;
      aGlyphs.push_back(pick->GlyphIndex());
      return true;
    };
    Show("square");
    C().SetSelectionMode(SM::smPoint);
    Sel().AddPointSelection(0, 1);
  }
  // Looks up the decoration on contour 0, node 1, the point selected in SetUp, and gives null if
  // it has none. Tests call it afresh after each command instead of keeping the pointer.
  TPathDecoration* At() {
    auto& layer = dynamic_cast<TGlyphLayerNew&>(Layer());
    return layer.PathDecorations().FindAt(&layer.Outline().Elements(), 0, 1);
  }
  TGlyphContainer* pick = nullptr;
  std::vector<TGlyphMemberFormStyle> styles;
  std::vector<QString> filters;
};

TEST_F(Decorations, AddingNeedsOnePointAndAChosenGlyph) {
  pick = nullptr;  // cancelled
  C().AddPathDecoration(TPathDecorationType::pdCorner);
  EXPECT_EQ(Undos(), 0);
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(filters[0], QStringLiteral("_corner."));
  EXPECT_EQ(styles[0], TGlyphMemberFormStyle::gmfsPathDecorationCorner);
  // Two points: no chooser, nothing.
  Sel().AddPointSelection(0, 2);
  pick = h.Glyph(QStringLiteral("path"));
  C().AddPathDecoration(TPathDecorationType::pdCorner);
  // The count is still 1 from the cancelled call, so with two points selected the chooser was not
  // even opened, although a glyph was ready to be picked.
  EXPECT_EQ(filters.size(), 1u);
  EXPECT_EQ(Undos(), 0);
  Sel().RemovePointSelection(0, 2);
  const QByteArray before = LayerStream();
  C().AddPathDecoration(TPathDecorationType::pdCap);
  ASSERT_NE(At(), nullptr);
  EXPECT_EQ(filters.back(), QStringLiteral("_cap."));
  EXPECT_EQ(At()->Glyph, pick);
  // A new decoration starts at scale 1 with no option bits set.
  EXPECT_EQ(At()->ScaleX, 1);
  EXPECT_EQ(At()->Options, 0);
  ExpectOneStepUndone(before);
}

TEST_F(Decorations, OptionsKeepTheOtherBitsAndCapsHaveTheirOwnMiddle) {
  pick = h.Glyph(QStringLiteral("path"));
  struct Case {
    TPathDecorationType type;
    // start is the value placed in Options beforehand, code is what the panel sends, and stored is
    // the expected result. For example, 8 + 1 with code 0 gives 8: the alignment is replaced and
    // the fit bit stays. A cap stores code 2 as 3.
    int32_t start, code, stored;
  };
  const Case cases[] = {
      {TPathDecorationType::pdCorner, 0, 2, 2},
      {TPathDecorationType::pdCap, 0, 2, 3},
      {TPathDecorationType::pdCorner, 8 + 1, 0, 8},
      {TPathDecorationType::pdCorner, 16 + 8 + 2, 4, 16 + 8 + 4},
  };
  for (const Case& c : cases) {
    // Each case needs a new decoration of its own type, so the one left by the previous case is
    // removed first.
    C().RemovePathDecoration();
    C().AddPathDecoration(c.type);
    ASSERT_NE(At(), nullptr);
    if (c.start != 0) C().UpdateDecorationOptions(c.start);
    At()->Options = c.start;  // bits the buttons never set
    C().UpdateDecorationOptions(c.code);
    EXPECT_EQ(At()->Options, c.stored) << int(c.type) << " " << c.start << " " << c.code;
  }
  // The last case left 16 + 8 + 4. Turning the fit off takes away just the 8, giving 20, and
  // turning it on again gives 28.
  C().UpdateDecorationFit(false);
  EXPECT_EQ(At()->Options, 16 + 4);
  C().UpdateDecorationFit(true);
  EXPECT_EQ(At()->Options, 16 + 8 + 4);
}

TEST_F(Decorations, ReplacingTheGlyphKeepsScaleAlignmentAndFit) {
  pick = h.Glyph(QStringLiteral("path"));
  C().AddPathDecoration(TPathDecorationType::pdCorner);
  // Scale, alignment and fit all get values other than the defaults, since a replacement that
  // reset them would otherwise go unnoticed.
  C().UpdateDecorationScale(1.5, 1.5);
  C().UpdateDecorationOptions(1);
  C().UpdateDecorationFit(true);
  pick = h.Glyph(QStringLiteral("twosquares"));
  C().ChangePathDecorationGlyph();
  ASSERT_NE(At(), nullptr);
  // Replacing opens the chooser in the style for a single member, unlike adding, but the filter
  // still follows the type of the decoration.
  EXPECT_EQ(styles.back(), TGlyphMemberFormStyle::gmfsCompositeMemberSingle);
  EXPECT_EQ(filters.back(), QStringLiteral("_corner."));
  EXPECT_EQ(At()->Glyph, pick);
  EXPECT_EQ(At()->ScaleX, 1.5);
  EXPECT_EQ(At()->ScaleY, 1.5);
  EXPECT_EQ(At()->Options, 8 + 1);
  // Going to the source opens the decoration glyph.
  C().GoToPathDecorationSource();
  EXPECT_EQ(C().GlyphContainer(), pick);
}

// ---- anchors

namespace {

// Replaces the anchor dialogs with fixed answers: adding is declined, and editing is accepted with
// the position 320,710.
class FakeAnchorDialogs : public IAnchorDialogs {
 public:
  bool AddAnchor(TOpenTypeFeatureSet&, TGlyphContainer*, TFontMaster*, const TPoint&, TVarAnchorSetList*,
                 TAddAnchorChoice&) override {
    return false;
  }
  bool EditAnchor(int32_t& aX, int32_t& aY) override {
    // The parameters carry values both ways. The incoming position is saved before it is
    // overwritten, so a test can check where the dialog started.
    shown = {aX, aY};
    aX = 320;
    aY = 710;
    return true;
  }
  // The start value lies away from the anchor's position, so a dialog that was not opened cannot
  // be mistaken for one opened on the anchor.
  TPoint shown{-1, -1};
};

}  // namespace

TEST_F(Commands, AClickOnAnAnchorSelectsItAndShiftTogglesIt) {
  Show("square");
  TAnchorClass* top = AddAnchor("top", 300, 700);
  C().SetSelectionMode(SM::smPoint);
  Sel().AddPointSelection(0, 0);
  TAnchorSelection& anchors = C().GlyphContainer()->Layers().AnchorSelection();
  // Anywhere in the hit square: nil list answers at the first and selects nothing.
  TAnchorSelection none;
  // The rectangle reaches 5 units to each side of the anchor at 300,700. The one on the next line
  // starts at 310,710 and misses it.
  EXPECT_TRUE(C().AnchorsInRectangleEx(&Layer(), TDoubleRect{305, 705, 295, 695}, nullptr));
  EXPECT_FALSE(C().AnchorsInRectangleEx(&Layer(), TDoubleRect{310, 710, 320, 720}, &none));
  EXPECT_TRUE(anchors.IsEmpty());
  // The press is 2 units right of the anchor and 1 below it, which still counts as a hit.
  Press(302, 699);
  EXPECT_EQ(C().GlyphMode(), M::GM_MoveAnchorStart);  // authored here: it may be dragged
  Release(302, 699);
  EXPECT_TRUE(anchors.AnchorSelectionExists(top->Id, false, 0));
  EXPECT_EQ(Sel().PointSelection().Count(), 0);  // the points were let go
  Press(300, 700, {TShiftStateFlag::ssShift});
  Release(300, 700, {TShiftStateFlag::ssShift});
  EXPECT_TRUE(anchors.IsEmpty());
  // The anchor panel's position: one undo step.
  qmtest::Edit(h.Doc(), [&] { anchors.AddSelection(top->Id, false, 0); });
  C().UpdateAnchorPosition(250, 650);
  const TOTGPOSAnchor* moved =
      h.Doc().FeatureSet().Anchors().AuthoredAnchor(C().GlyphContainer(), &Layer(), top->Id, false, 0);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->XCoord, 250);
  EXPECT_EQ(moved->YCoord, 650);
  // The single step belongs to the move. The click and the shift click before it recorded nothing.
  EXPECT_EQ(Undos(), 1);
}

TEST_F(Commands, ADraggedAnchorLandsAtTheReleaseInOneStep) {
  Show("square");
  TAnchorClass* top = AddAnchor("top", 300, 700);
  // Each call looks the anchor up again, so the same function serves after the drag and after the
  // undo. The value -1,-1 stands for no anchor.
  auto position = [&] {
    const TOTGPOSAnchor* a =
        h.Doc().FeatureSet().Anchors().AuthoredAnchor(C().GlyphContainer(), &Layer(), top->Id, false, 0);
    return a != nullptr ? TPoint{a->XCoord, a->YCoord} : TPoint{-1, -1};
  };
  Press(301, 699);
  EXPECT_EQ(C().GlyphMode(), M::GM_MoveAnchorStart);
  // Two moves are made so that the count of one step below shows that a drag does not record a
  // step for each of them.
  MoveTo(320, 710);
  MoveTo(341, 719);
  EXPECT_EQ(C().GlyphMode(), M::GM_MoveAnchorStarted);
  // The button is let go 40 right of and 20 above the press at 301,699. A drag measured from the
  // press would leave the anchor at 340,720 instead of 341,719.
  Release(341, 719);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  // The drag is measured from the anchor, not from the press beside it: the
  // anchor lands where the button is let go.
  EXPECT_EQ(position(), (TPoint{341, 719}));
  EXPECT_EQ(Undos(), 1);
  h.Manager.PerformUndo();
  EXPECT_EQ(position(), (TPoint{300, 700}));
}

TEST_F(Commands, ADoubleClickOnAnAnchorOpensItsDialog) {
  Show("square");
  TAnchorClass* top = AddAnchor("top", 300, 700);
  FakeAnchorDialogs dialogs;
  const TPoint p = F().Pixel(301, 701);
  // Replays the events of a double-click in their order: a full first click, a second press
  // carrying the double flag, the double-click call, and the last release.
  auto doubleClick = [&] {
    C().MouseDown(TMouseButton::mbLeft, {}, p.X, p.Y);
    C().MouseUp(TMouseButton::mbLeft, {}, p.X, p.Y);
    C().MouseDown(TMouseButton::mbLeft, {TShiftStateFlag::ssDouble, TShiftStateFlag::ssLeft}, p.X, p.Y);
    C().DblClick();
    C().MouseUp(TMouseButton::mbLeft, {}, p.X, p.Y);
  };
  // Without a dialog the double-click still ends at the anchor: the mode stays.
  C().SetSelectionMode(SM::smPoint);
  doubleClick();
  EXPECT_EQ(C().SelectionMode(), SM::smPoint);
  EXPECT_EQ(Undos(), 0);
  C().AnchorDialogs = &dialogs;
  doubleClick();
  // The clicks were at 301,701, one unit off. The dialog still shows 300,700, so it gets the
  // anchor's own position and not the mouse's.
  EXPECT_EQ(dialogs.shown, (TPoint{300, 700}));  // the dialog starts on the anchor
  const TOTGPOSAnchor* edited =
      h.Doc().FeatureSet().Anchors().AuthoredAnchor(C().GlyphContainer(), &Layer(), top->Id, false, 0);
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(edited->XCoord, 320);
  EXPECT_EQ(edited->YCoord, 710);
  // The single step is the edit made through the dialog. Neither double-click recorded a step for
  // its presses.
  EXPECT_EQ(Undos(), 1);
  // The dialogs object is a local of this test and ends before the fixture does, so the controller
  // must not keep pointing at it.
  C().AnchorDialogs = nullptr;
}

TEST_F(Commands, ACornerDecorationOfTheOneSelectedPointIsDecomposed) {
  Show("square");
  C().SetSelectionMode(SM::smPoint);
  Sel().AddPointSelection(0, 1);
  std::vector<std::pair<int32_t, int32_t>> decomposed;
  // Only the decompose action is noted. The actions that add the decorations go through the same
  // hook and are passed over.
  w->Helper.Commands().BeforePerform = [&](TActionBase& aAction) {
    if (auto* d = dynamic_cast<TActionOutlineDecomposeCorner*>(&aAction))
      decomposed.push_back({d->ContourIndex, d->NodeIndex});
  };
  auto decorate = [&](TPathDecorationType aType) {
    w->Helper.SyncNeeded();
    w->Helper.Commands().ActionAddPathDecoration(h.Glyph(QStringLiteral("path"))->GlyphIndex(), aType, 0, 1, 1, 1,
                                                 0);
  };
  decorate(TPathDecorationType::pdCap);
  C().DecomposeSelectedCornerDecoration();  // a cap: not this command's
  EXPECT_TRUE(decomposed.empty());
  // The cap is taken off again so that the corner can be placed on the same point, node 1 of
  // contour 0.
  h.Manager.PerformUndo();
  decorate(TPathDecorationType::pdCorner);
  Sel().ClearPointSelection();
  Sel().AddPointSelection(0, 1);
  Sel().AddPointSelection(0, 2);
  C().DecomposeSelectedCornerDecoration();  // two points: nothing
  EXPECT_TRUE(decomposed.empty());
  Sel().RemovePointSelection(0, 2);
  C().DecomposeSelectedCornerDecoration();
  // One entry in the list shows that the last call got through with contour 0 and node 1, and that
  // neither refused call left anything behind.
  EXPECT_EQ(decomposed, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
}

// ---- context information

TEST_F(Commands, TheContextPanelFollowsTheSelection) {
  Show("path");  // (50, 0) on, (50, 300) off, (250, 500) on, (450, 300) off, (450, 0) on
  C().SetSelectionMode(SM::smPoint);
  C().UpdateContextInfo();
  EXPECT_EQ(F().ContextKind, 0);
  // A decorated on-curve node: the decoration panel, whatever else is selected.
  const int32_t deco = h.Glyph(QStringLiteral("square"))->GlyphIndex();
  // Node 2 is on-curve and node 1 off-curve, and both get a decoration. When node 1 shows no
  // decoration panel later, the reason is its kind and not a missing decoration.
  for (int node : {2, 1}) {
    w->Helper.SyncNeeded();
    w->Helper.Commands().ActionAddPathDecoration(deco, TPathDecorationType::pdCorner, 0, node, 1, 1, 0);
  }
  Sel().AddPointSelection(0, 2);
  TAnchorClass* top = AddAnchor("top", 250, 700);
  qmtest::Edit(h.Doc(), [&] { C().GlyphContainer()->Layers().AnchorSelection().AddSelection(top->Id, false, 0); });
  C().UpdateContextInfo();
  // The anchor is selected too, so kind 1 here shows that the decoration comes before the anchor.
  // The indices below are contour 0 and node 2.
  EXPECT_EQ(F().ContextKind, 1);
  EXPECT_EQ(F().ContextText, QStringLiteral("square"));
  EXPECT_EQ(F().ContextIndices, (std::vector<int32_t>{0, 2}));
  // An off-curve node never shows it: the anchor's panel comes next.
  Sel().ClearPointSelection();
  Sel().AddPointSelection(0, 1);
  C().UpdateContextInfo();
  EXPECT_EQ(F().ContextKind, 2);
  EXPECT_EQ(F().ContextText, QStringLiteral("top"));
  EXPECT_EQ(F().ContextIndices, (std::vector<int32_t>{250, 700}));
  // With the anchor let go, the decorated off-curve node is still selected, and alone it leaves
  // the panel empty with kind 0.
  qmtest::Edit(h.Doc(), [&] { C().GlyphContainer()->Layers().AnchorSelection().Clear(); });
  C().UpdateContextInfo();
  EXPECT_EQ(F().ContextKind, 0);
}

TEST_F(Commands, TheStrokePanelGetsTheStrokedPathsInSelectionOrder) {
  Show("twosquares");
  TOutlineElements& elements = Layer().Outline().Elements();
  elements.AddElement(*elements.Items(0));  // a third path
  TStrokeAttrs stroke;
  stroke.Width = 20;
  // Element 1 is left without a stroke on purpose, so that the panel has something to pass over.
  for (int i : {0, 2}) elements.Items(i)->SetStrokeAttrs(stroke);
  C().SetSelectionMode(SM::smElement);
  // The elements are selected in falling order. The result 2, 0 then shows that the list follows
  // the selection and not the index, and that element 1 was dropped.
  for (int i : {2, 1, 0}) Sel().AddElementSelection(i);
  C().UpdateContextInfo();
  EXPECT_EQ(F().ContextKind, 4);
  EXPECT_EQ(F().ContextIndices, (std::vector<int32_t>{2, 0}));
}

TEST_F(Commands, ColourMembersAreDeletedAndOrderedThroughTheManager) {
  Show("twosquares");
  w->Helper.Colorize();
  C().SetSelectionMode(SM::smColorCOLR);
  ASSERT_EQ(C().SelectionMode(), SM::smColorCOLR);
  const int members = C().GlyphContainer()->ColorGlyphs().Count();
  ASSERT_GE(members, 1);
  // COLR mode with members present is not enough. As with elements and points, something has to be
  // selected before the delete is offered.
  EXPECT_FALSE(C().CanDelete());
  Sel().AddColorGlyphSelection(0);
  EXPECT_TRUE(C().CanDelete());
  // The count is compared as a difference, so it does not matter whether preparing the colour
  // members recorded steps.
  const int undos = Undos();
  C().DeleteSelection();
  EXPECT_EQ(C().GlyphContainer()->ColorGlyphs().Count(), members - 1);
  EXPECT_EQ(Undos(), undos + 1);
  h.Manager.PerformUndo();
  EXPECT_EQ(C().GlyphContainer()->ColorGlyphs().Count(), members);
}
