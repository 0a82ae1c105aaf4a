// The element actions (adding, importing, transforming, duplicating,
// deleting and combining elements, member and stroke edits), each run through
// the font manager on a real layer and replayed both ways.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cmath>

#include "actions/fontactions.elements.h"
#include "actions/fontactions.imports.h"
#include "actiontestlayers.h"
#include "document/glyphcontainer.h"
#include "formats/artwork/artworkreaders.h"
#include "glyphtools/tracing/bitmaptracing.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.common.anchors.h"
#include "outline/pathdecorations.h"
#include "support/documentedit.h"
#include "support/makerlinks.h"

using namespace qm;
using namespace qmtest;

namespace {

// Takes the installed artwork readers and tracer away for one test, as in a
// program that installs none, and gives them back.
struct TReadersScope {
  // The members are initialized before the body runs, so the copies are taken while the installed
  // readers and tracer are still in place. The body then overwrites the shared objects, which the
  // two functions return by reference.
  TReadersScope() : SavedReaders(ArtworkReaders()), SavedTracing(BitmapTracing()) {
    ArtworkReaders() = TArtworkReaders();
    BitmapTracing() = TBitmapTracing();
  }
  // Runs on an early return from a failed ASSERT too, so a later test does not start with empty
  // readers.
  ~TReadersScope() {
    ArtworkReaders() = SavedReaders;
    BitmapTracing() = SavedTracing;
  }
  // Both are held by value. References would follow the reset in the constructor and leave the
  // destructor nothing to put back.
  TArtworkReaders SavedReaders;
  TBitmapTracing SavedTracing;
};

// Fixture for the tests below. A test builds a layer, selects elements on it, creates an action
// with Make, sets its fields and hands it to Run or to the font manager, then reads the layer, the
// selection or the recorded bytes.
class ElementActions : public TLayerFixture {
 protected:
  // Four squares side by side.
  TGlyphLayerMaster* FourSquares() {
    // The squares start at x = 0, 200, 400 and 600 and are 100 wide, so a gap of 100 separates
    // neighbours and no two touch. Many expected values below rest on these places.
    return Layer([](TOutlineElements& e) {
      for (int i = 0; i < 4; ++i) e.AddPath(Square(i * 200, 0, 100));
    });
  }
  // Builds the action without running it, so a test can still fill in its fields. The target is
  // the active layer unless a test names another.
  template <class TAction>
  std::unique_ptr<TAction> Make(TActionType aKind, TSelectionTarget aTarget = TSelectionTarget::stActiveLayer) {
    return std::make_unique<TAction>(&h.Doc(), aKind, aTarget);
  }
  void SelectElements(TGlyphLayerNew* aLayer, std::initializer_list<int> aIndexes) {
    // Clearing first makes the selection exactly the given list, whatever an earlier step left
    // selected. The indexes are added in the order given, which the delete test uses to select
    // backwards.
    aLayer->Selection().ClearSelections();
    for (int i : aIndexes) aLayer->Selection().AddElementSelection(i);
  }
  QString WriteFile(const QString& aName, const QByteArray& aContent) {
    const QString path = TestOutputPath(aName);
    QFile file(path);
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot be used in a
    // function that returns one. The file is closed when the local QFile goes out of scope, so its
    // content is on disk before the caller uses the path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aContent);
    return path;
  }
};

// A one-contour glyph file with the given number of points, zigzagging between y = 0 and y = 100:
// Glif(3) gives 0,0 then 10,100 then 20,0. The tests use the point count to tell which file a
// layer received.
QByteArray Glif(int aPoints) {
  QByteArray points;
  for (int i = 0; i < aPoints; ++i) points += QByteArray("<point x=\"") + QByteArray::number(i * 10) + "\" y=\"" +
                                             QByteArray::number(i % 2 ? 100 : 0) + "\" type=\"line\"/>";
  return "<?xml version=\"1.0\"?><glyph name=\"x\" format=\"2\"><outline><contour>" + points +
         "</contour></outline></glyph>";
}

}  // namespace

// ---- adding

TEST_F(ElementActions, AddedElementsTakeTheNextIndexesAndComeBackThere) {
  TGlyphLayerMaster* layer = FourSquares();
  TOutlineElements source(nullptr);
  source.AddPath(Square(1000, 0, 50));
  source.AddPath(Square(1100, 0, 50));
  // A corner decoration on the first new square's second point.
  TPathDecorations decorations;
  TPathDecoration* corner = decorations.Add();
  // The decoration names its point by node id, not by position. It can therefore be found again
  // after the element has moved from index 0 of the source list to index 4 of the layer.
  corner->NodeId = source[0]->AsPath()->Contour()[1]->NodeId();
  auto action = Make<TActionOutlineAddElements>(TActionType::atOutlineAddElements);
  action->SetName(QStringLiteral("Paste"));
  // The action is given the address of a local list, so the list has to live as long as the action
  // uses it. It is also read again below to check the result of the redo.
  action->Elements = &source;
  action->Decorations = &decorations;
  // Run leaves the action applied: the layer has six elements afterwards, and the PerformUndo
  // below takes it back to four. This differs from calling RoundTrip on the harness directly,
  // which ends on an undo.
  const auto trip = Run(*action);
  EXPECT_TRUE(trip.Changed());
  EXPECT_EQ(layer->Outline().Elements().Count(), 6);
  EXPECT_EQ(ElementIndexes(layer->Selection().ElementSelection()), (std::vector<int32_t>{4, 5}));
  ASSERT_EQ(layer->PathDecorations().Count(), 1);
  TContour* contour = nullptr;
  int32_t element = -1, node = -1;
  ASSERT_TRUE(TPathDecorations::Resolve(layer->PathDecorations().Items(0), &layer->Outline().Elements(), contour,
                                        element, node));
  // Element 4 is the first source square placed after the four existing elements (4 + 0), and node
  // 1 is its second point, as set above.
  EXPECT_EQ(std::make_pair(element, node), std::make_pair(4, 1));
  h.Manager.PerformUndo();
  EXPECT_EQ(layer->Outline().Elements().Count(), 4);
  EXPECT_EQ(layer->PathDecorations().Count(), 0);
  h.Manager.PerformRedo();
  // mid(4) skips the four old squares, so this compares just the elements that the redo brought
  // back with the source they came from.
  EXPECT_EQ(Outline(layer).mid(4), (QStringList{Points(source[0]->AsPath()->Contour()),
                                                 Points(source[1]->AsPath()->Contour())}));
  EXPECT_EQ(ElementIndexes(layer->Selection().ElementSelection()), (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(layer->PathDecorations().Count(), 1);
}

TEST_F(ElementActions, AddedCurvesTakeThePreferredKindAndDirectionsAreFixed) {
  TGlyphLayerMaster* layer = FourSquares();
  TOutlineElements source(nullptr);
  // The middle point is passed with false, which makes it a control point off the curve. This
  // gives the preferred curve kind something to convert; the squares have straight sides only.
  source.AddPath(Contour({{0, 0}, {50, 100, false}, {100, 0}}));
  // Clockwise, where a cubic outer contour runs counter-clockwise.
  source.AddPath(Square(300, 0, 100));
  // Taken before the run, so the later comparison is with the direction the square had when it was
  // handed over.
  const QString reversedBefore = Points(source[1]->AsPath()->Contour());
  auto action = Make<TActionOutlineAddElements>(TActionType::atOutlineAddElements);
  action->Elements = &source;
  action->PreferredOutlineFormat = TPreferredBezierCurve::pbcCubicCFF;
  action->FixContourDirection = true;
  Run(*action);
  const TOutlineElements& elements = layer->Outline().Elements();
  ASSERT_EQ(elements.Count(), 6);
  EXPECT_EQ(elements[4]->AsPath()->Contour().BezierCurve(), TBezierCurve::bcCubicCFF);
  EXPECT_NE(Points(elements[5]->AsPath()->Contour()), reversedBefore);
  // FourSquares builds a second, untouched layer as the reference. An action that corrected the
  // direction of the whole layer instead of the added elements would fail here.
  EXPECT_EQ(Outline(layer).mid(0, 4), Outline(FourSquares()));  // the old elements keep their direction
}

TEST_F(ElementActions, AnEmptyListTakesNoStep) {
  FourSquares();
  TOutlineElements none(nullptr);
  auto action = Make<TActionOutlineAddElements>(TActionType::atOutlineAddElements);
  action->Elements = &none;
  const auto trip = Run(*action);
  EXPECT_FALSE(trip.Changed());
  // Checked apart from Changed: a step that alters nothing would leave the document equal and
  // still add an entry to the undo list.
  EXPECT_FALSE(trip.Recorded);
}

TEST_F(ElementActions, ComponentsAreAddedInGlyphOrderOnEveryLayer) {
  h.Doc().BeginUpdate();
  while (h.Doc().Count() < 13) h.Doc().InsertGlyphEx(h.Doc().Count());
  h.Doc().Items(7)->SetName(QStringLiteral("seven"));
  h.Doc().Items(12)->SetName(QStringLiteral("twelve"));
  h.Doc().EndUpdate();
  TGlyphLayerMaster* layer = FourSquares();
  auto action = Make<TActionOutlineAddComponents>(TActionType::atOutlineAddGlyphMembers, TSelectionTarget::stAllLayers);
  // The list is given in descending order on purpose. The components must come out ascending,
  // glyph 7 at element 4 and glyph 12 at element 5, so the order of the list does not decide.
  action->GlyphList = {12, 7};
  Run(*action);
  // The target is all layers, so every master of the glyph must have received both components and
  // selected them, not just the layer that was active.
  for (TGlyphLayerNew* master : GlyphMasterLayers(AsGlyphContainer(layer->Glyph()))) {
    EXPECT_EQ(Outline(master).mid(4), (QStringList{"component seven", "component twelve"}));
    EXPECT_EQ(ElementIndexes(master->Selection().ElementSelection()), (std::vector<int32_t>{4, 5}));
  }
}

// ---- importing

TEST_F(ElementActions, OneFilePerLayerAndASkippedGlyphUsesUpItsFile) {
  // Each glyph its own layer; the second is refused and still takes a file.
  std::vector<int32_t> glyphs;
  // Each call to Layer creates a glyph of its own with an empty default master. Glyph indexes are
  // kept rather than layer pointers, and the lambdas below look the layers up afresh.
  for (int i = 0; i < 3; ++i) glyphs.push_back(Layer([](TOutlineElements&) {})->Glyph()->GlyphIndex());
  h.Manager.SelectedGlyphList().Clear();
  for (int32_t g : glyphs) h.Manager.SelectedGlyphList().SetSelected(g, true);
  h.SnapshotGlyphs(glyphs);
  // Refuses one glyph through the IncludeLayer hook, which the action consults before it imports
  // into a layer. The initial -1 matches no glyph index, so nothing is refused until a test sets
  // it.
  class TSkipping : public TActionOutlineImportFromFiles {
   public:
    using TActionOutlineImportFromFiles::TActionOutlineImportFromFiles;
    int32_t Refused = -1;
    bool IncludeLayer(TGlyphLayerNew* aLayer) override { return aLayer->Glyph()->GlyphIndex() != Refused; }
  };
  TSkipping action(&h.Doc(), TActionType::atOutlineImportFromFiles, TSelectionTarget::stActiveLayer);
  action.Refused = glyphs[1];
  action.OnePerLayer = true;
  // The files hold 3, 4 and 5 points. The third glyph must end with 5: had the refused second
  // glyph not used up its file, the third would have received the one with 4.
  action.Files = {WriteFile("three.glif", Glif(3)), WriteFile("four.glif", Glif(4)), WriteFile("five.glif", Glif(5))};
  Run(action);
  auto count = [&](int32_t g) { return h.Doc().Items(g)->Layers().DefaultMaster()->Outline().Elements().Count(); };
  auto points = [&](int32_t g) {
    return h.Doc().Items(g)->Layers().DefaultMaster()->Outline().Elements()[0]->AsPath()->Contour().Count();
  };
  // ASSERT, because the points lambda reads element 0 and must not run on an empty outline.
  ASSERT_EQ(count(glyphs[0]), 1);
  EXPECT_EQ(points(glyphs[0]), 3);
  EXPECT_EQ(count(glyphs[1]), 0);
  ASSERT_EQ(count(glyphs[2]), 1);
  EXPECT_EQ(points(glyphs[2]), 5);
  // Skipping a glyph is not a failure, so the user is told nothing.
  EXPECT_TRUE(h.UI.Requests("message").isEmpty());
}

TEST_F(ElementActions, AFailedImportIsNoSuccessAndKeepsWhatCameBefore) {
  std::vector<int32_t> glyphs;
  for (int i = 0; i < 3; ++i) glyphs.push_back(Layer([](TOutlineElements&) {})->Glyph()->GlyphIndex());
  h.Manager.SelectedGlyphList().Clear();
  for (int32_t g : glyphs) h.Manager.SelectedGlyphList().SetSelected(g, true);
  h.SnapshotGlyphs(glyphs);
  // No SVG reader is registered: the second file fails, the third is read
  // but adds nothing.
  const TReadersScope none;
  TActionOutlineImportFromFiles action(&h.Doc(), TActionType::atOutlineImportFromFiles,
                                       TSelectionTarget::stActiveLayer);
  action.OnePerLayer = true;
  action.Files = {WriteFile("a.glif", Glif(3)), WriteFile("b.svg", "<svg/>"), WriteFile("c.glif", Glif(4))};
  // Gives the glyphs a known change time before the snapshot that the undone document is compared
  // with.
  for (int32_t g : glyphs) h.Doc().Items(g)->SetLastChange(kFixedEditTime);
  const QByteArray before = h.Snapshot();
  // The call reports failure although the first glyph did receive its outline. Success means that
  // the whole list went through.
  EXPECT_FALSE(h.Manager.PerformSelectionAction(action));
  EXPECT_TRUE(action.Aborted());
  EXPECT_EQ(h.UI.Requests("message"),
            QStringList{"message: Vector data format is either not valid or contains unsupported features."});
  auto count = [&](int32_t g) { return h.Doc().Items(g)->Layers().DefaultMaster()->Outline().Elements().Count(); };
  EXPECT_EQ(count(glyphs[0]), 1);
  EXPECT_EQ(count(glyphs[1]), 0);
  // The third file is valid and the second glyph failed before it, yet its glyph stays empty:
  // after the failure no further outlines are added.
  EXPECT_EQ(count(glyphs[2]), 0);
  // The part that was imported still forms an undo step, and one undo brings the document back to
  // the snapshot.
  h.Manager.PerformUndo();
  EXPECT_EQ(h.Snapshot(), before);
}

// A file that cannot be read: the forum is offered at its configured
// address, and without one the failure is only told.
TEST_F(ElementActions, AFileThatCannotBeReadAsksAboutTheForum) {
  Layer([](TOutlineElements&) {});
  const QString told =
      QStringLiteral("Sorry for any inconvenience, but for some reason this version of Quillmark is not able to import "
                     "image %1. Please make sure you are using the latest release of Quillmark as available on our "
                     "website.");
  for (bool configured : {true, false}) {
    // The links object lives for one pass of the loop, so each pass has its own setting. The empty
    // byte array stands for no configured address.
    qmtest::TMakerLinks links(configured ? QByteArray(R"({"support": "https://forum.fonts.test/"})") : QByteArray());
    h.UI.Log.clear();
    // One prepared answer, yes, for the question about the forum. It matters in the configured
    // pass only; in the other pass no question is put and no page is opened.
    h.UI.Answers = {true};
    // A .glif without its format attribute raises while it is read.
    TActionOutlineImportFromFiles action(&h.Doc(), TActionType::atOutlineImportFromFiles,
                                         TSelectionTarget::stActiveLayer);
    action.Files = {WriteFile("broken.glif", "<glyph name=\"x\"><outline/></glyph>")};
    EXPECT_FALSE(h.Manager.PerformSelectionAction(action));
    const QString text = told.arg(action.Files[0]);
    if (configured) {
      EXPECT_EQ(h.UI.Requests("ask"),
                QStringList{"ask: " + text +
                            " Would you like to visit our forum for more tips about importing images?"});
      // The page opened is the configured address with a query added that names platform, product
      // and version, so it is longer than the setting itself.
      EXPECT_EQ(h.UI.Requests("url"), QStringList{"url: https://forum.fonts.test/?plt=other&prod=qm&ver=16.0.0.0"});
    } else {
      EXPECT_EQ(h.UI.Requests("ask"), QStringList());
      EXPECT_EQ(h.UI.Requests("message"), QStringList{"message: " + text});
      EXPECT_EQ(h.UI.Requests("url"), QStringList());
    }
  }
}

TEST_F(ElementActions, RasterImagesWithoutATracerFailAndTheDialogComesFirst) {
  const TReadersScope none;
  Layer([](TOutlineElements&) {});
  TActionOutlineImportFromFiles action(&h.Doc(), TActionType::atOutlineImportFromFiles,
                                       TSelectionTarget::stActiveLayer);
  // The extension sends the file down the raster path. With the tracer taken away, the failure
  // carries the same message as an unreadable vector file.
  action.Files = {WriteFile("picture.png", "not really")};
  EXPECT_FALSE(h.Manager.PerformSelectionAction(action));
  EXPECT_EQ(h.UI.Requests("message"),
            QStringList{"message: Vector data format is either not valid or contains unsupported features."});
  // Nothing was imported: no step.
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
  // With the dialog asked for, a service that offers none counts as Cancel.
  TActionOutlineImportFromFiles shown(&h.Doc(), TActionType::atOutlineImportFromFiles,
                                      TSelectionTarget::stActiveLayer);
  shown.Files = action.Files;
  shown.ShowUI = true;
  h.UI.Log.clear();
  EXPECT_FALSE(h.Manager.PerformSelectionAction(shown));
  // The first run, on the same file, produced a message. Its absence here shows that the dialog is
  // asked before the import is tried, and that a cancel fails silently.
  EXPECT_TRUE(h.UI.Requests("message").isEmpty());
}

// ---- transforming

TEST_F(ElementActions, InvertibleTransformsUndoByTheirInverse) {
  // A matrix is written row by row with the shift in the third column: the first moves x by 10,
  // the second doubles both axes. Both can be reversed exactly on these coordinates, as 200
  // becomes 210 or 400 and returns to 200.
  for (const TCM& matrix : {TCM{1, 0, 10, 0, 1, 0, 0, 0, 1}, TCM{2, 0, 0, 0, 2, 0, 0, 0, 1}}) {
    TGlyphLayerMaster* layer = FourSquares();
    SelectElements(layer, {1, 3});
    auto action = Make<TActionOutlineTransformElements>(TActionType::atOutlineTransformElements);
    action->Matrix = matrix;
    action->SetName(QStringLiteral("Transform"));
    const QStringList before = Outline(layer);
    EXPECT_TRUE(Run(*action).Changed());
    const QStringList after = Outline(layer);
    // Element 0 was not selected and must not move; element 1 was selected and must.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NE(after[1], before[1]);
    // The record opens with a flag byte: 1 when undo can apply the inverse matrix, 0 when the
    // elements and anchors themselves are stored, as in the next two tests.
    EXPECT_EQ(LayerChangeRecord(h.LastUndoItem()).left(1), Bytes({1}));  // invertible
  }
}

// A matrix whose inverse misses by rounding keeps the elements and anchors
// themselves, so undo gives back the very same coordinates.
TEST_F(ElementActions, TransformsWhoseInverseRoundsUndoExactly) {
  TCM rotation = MatrixIdentity();
  MatrixRotate(rotation, M_PI / 6);
  // The first three cases involve factors that do not come back exactly after rounding. The last
  // is a plain shift whose inverse is exact for the squares, but its anchor at 30000 would move to
  // 35000, beyond the 32767 a 16-bit coordinate can hold, so undo cannot rely on the inverse there
  // either.
  struct Case {
    const char* name;
    TCM matrix;
    int anchorX;
  } cases[] = {
      {"rotation", rotation, 50},
      {"a third", TCM{1.0 / 3, 0, 0, 0, 1.0 / 3, 0, 0, 0, 1}, 50},
      {"skew", TCM{1, 0.2679491924311227, 0, 0, 1, 0, 0, 0, 1}, 50},
      {"anchor cut to 16 bits", TCM{1, 0, 5000, 0, 1, 0, 0, 0, 1}, 30000},
  };
  for (const Case& c : cases) {
    TGlyphLayerMaster* layer = FourSquares();
    TOpenTypeFeatureSet& features = h.Doc().FeatureSet();
    TAnchorClass* top = features.AnchorClasses().ForceClass(QStringLiteral("top"));
    TOTGPOSAnchor* anchor = features.Anchors().ForceAnchor(layer->Glyph(), top, false, 0, nullptr);
    anchor->XCoord = int16_t(c.anchorX);
    anchor->YCoord = 701;
    SelectElements(layer, {0, 1, 2, 3});
    qmtest::Edit(h.Doc(), [&] { layer->Selection().AnchorSelection().AddSelection(top->Id, false, 0); });
    // Anchors belong to the feature set of the document, not to the outline, so undo and redo are
    // compared on the font bytes. This has to be set before Run, which takes the snapshots.
    h.Snapshot = [this] { return h.FontBytes(); };
    auto action = Make<TActionOutlineTransformElements>(TActionType::atOutlineTransformElements);
    action->Matrix = c.matrix;
    EXPECT_TRUE(Run(*action).Changed()) << c.name;  // undo and redo byte-equal
    EXPECT_EQ(LayerChangeRecord(h.LastUndoItem()).left(1), Bytes({0})) << c.name;
  }
}

TEST_F(ElementActions, ASingularMatrixStoresTheElementsAndAnchors) {
  TGlyphLayerMaster* layer = FourSquares();
  TGlyphContainer* glyph = AsGlyphContainer(layer->Glyph());
  TOpenTypeFeatureSet& features = h.Doc().FeatureSet();
  TAnchorClass* top = features.AnchorClasses().ForceClass(QStringLiteral("top"));
  TAnchorClass* bottom = features.AnchorClasses().ForceClass(QStringLiteral("bottom"));
  TOTGPOSAnchor* free = features.Anchors().ForceAnchor(glyph, top, false, 0, nullptr);
  free->XCoord = 50;
  free->YCoord = 700;
  TOTGPOSAnchor* attached = features.Anchors().ForceAnchor(glyph, bottom, false, 0, nullptr);
  attached->XCoord = 50;
  attached->YCoord = -10;
  attached->AutoAttached();
  h.Snapshot = [this] { return h.FontBytes(); };
  SelectElements(layer, {0, 2});
  // Both anchors are selected. The attached one therefore stays in place because of its own state,
  // not because it was left out of the selection.
  qmtest::Edit(h.Doc(), [&] {
    layer->Selection().AnchorSelection().AddSelection(top->Id, false, 0);
    layer->Selection().AnchorSelection().AddSelection(bottom->Id, false, 0);
  });
  auto action = Make<TActionOutlineTransformElements>(TActionType::atOutlineTransformElements);
  // The second row is all zeros, so the determinant is 0 and no inverse exists. A point at 0,100
  // lands on 0,0, and nothing in the result tells what its y was.
  action->Matrix = TCM{1, 0, 0, 0, 0, 0, 0, 0, 1};  // flattens y
  EXPECT_TRUE(Run(*action).Changed());
  EXPECT_EQ(LayerChangeRecord(h.LastUndoItem()).left(1), Bytes({0}));
  // The corners fall onto each other in pairs, but all four points remain. The transform does not
  // merge points that coincide.
  EXPECT_EQ(Points(layer->Outline().Elements()[0]->AsPath()->Contour()), QStringLiteral("0,0 0,0 100,0 100,0"));
  EXPECT_EQ(free->YCoord, 0);
  EXPECT_EQ(attached->YCoord, -10);  // AutoAttach anchors stay put
  h.Manager.PerformUndo();
  // The 700 can come from the stored anchor only, since the flattened value of 0 does not lead
  // back to it.
  EXPECT_EQ(free->YCoord, 700);
}

TEST_F(ElementActions, AutoAttachedAnchorsStayPutUnderATranslation) {
  TGlyphLayerMaster* layer = FourSquares();
  TOpenTypeFeatureSet& features = h.Doc().FeatureSet();
  TAnchorClass* top = features.AnchorClasses().ForceClass(QStringLiteral("top"));
  TAnchorClass* bottom = features.AnchorClasses().ForceClass(QStringLiteral("bottom"));
  TOTGPOSAnchor* free = features.Anchors().ForceAnchor(layer->Glyph(), top, false, 0, nullptr);
  TOTGPOSAnchor* attached = features.Anchors().ForceAnchor(layer->Glyph(), bottom, false, 0, nullptr);
  attached->AutoAttached();
  SelectElements(layer, {0});
  qmtest::Edit(h.Doc(), [&] {
    layer->Selection().AnchorSelection().AddSelection(top->Id, false, 0);
    layer->Selection().AnchorSelection().AddSelection(bottom->Id, false, 0);
  });
  h.Snapshot = [this] { return h.FontBytes(); };
  auto action = Make<TActionOutlineTransformElements>(TActionType::atOutlineTransformElements);
  // The same shift that is undone by its inverse in the test above, so here the attached anchor
  // has to be passed over on the inverse route as well as on the storing one.
  action->Matrix = TCM{1, 0, 10, 0, 1, 0, 0, 0, 1};
  Run(*action);
  // Both anchors start at x = 0, as no coordinates were set: the free one becomes 0 + 10, the
  // attached one keeps 0.
  EXPECT_EQ(free->XCoord, 10);
  EXPECT_EQ(attached->XCoord, 0);
}

TEST_F(ElementActions, DuplicatesAreShiftedAndAloneSelected) {
  TGlyphLayerMaster* layer = FourSquares();
  SelectElements(layer, {1, 3});
  auto action = Make<TActionOutlineDuplicateElements>(TActionType::atOutlineDuplicateElements);
  // The offset applies to the copies alone. Element 1 starts at x = 200 and its copy at 210;
  // element 3 starts at 600 and its copy at 610.
  action->Offset = {10, 0};
  const QStringList before = Outline(layer);
  Run(*action);
  const QStringList after = Outline(layer);
  ASSERT_EQ(after.size(), 6);
  EXPECT_EQ(after.mid(0, 4), before);
  EXPECT_EQ(after[4], QStringLiteral("210,0 210,100 310,100 310,0"));
  EXPECT_EQ(after[5], QStringLiteral("610,0 610,100 710,100 710,0"));
  // The selection moves from 1 and 3 to the copies, so a following action works on the new
  // elements.
  EXPECT_EQ(ElementIndexes(layer->Selection().ElementSelection()), (std::vector<int32_t>{4, 5}));
  // The copies are new points: no node id is shared with the originals.
  const auto& elements = layer->Outline().Elements();
  // Node ids are what a path decoration uses to find its point, so an id shared by original and
  // copy would be ambiguous.
  EXPECT_NE(elements[4]->AsPath()->Contour()[0]->NodeId(), elements[1]->AsPath()->Contour()[0]->NodeId());
}

// ---- deleting and combining

TEST_F(ElementActions, DeletedElementsAreWrittenAscendingAndReturnToTheirPlaces) {
  TGlyphLayerMaster* layer = FourSquares();
  // Selected backwards, so the ascending order in the record cannot simply be the order of
  // selection.
  SelectElements(layer, {2, 0});
  const QStringList before = Outline(layer);
  auto action = Make<TActionOutlineDeleteElements>(TActionType::atOutlineDeleteElements);
  Run(*action);
  EXPECT_EQ(Outline(layer), (QStringList{before[1], before[3]}));
  const QByteArray record = LayerChangeRecord(h.LastUndoItem());
  // Twelve bytes, four for each number: the count 2, then the indexes 0 and 2. In ascending order
  // each element can be put back at its own index, since the places before it are filled by then.
  EXPECT_EQ(record.left(12), Int32Bytes(2) + Int32Bytes(0) + Int32Bytes(2));
  h.Manager.PerformUndo();
  EXPECT_EQ(Outline(layer), before);
  EXPECT_EQ(ElementIndexes(layer->Selection().ElementSelection()), (std::vector<int32_t>{0, 2}));
}

TEST_F(ElementActions, ContoursOperationWithNothingSelected) {
  // The squares cover 0 to 100 and 50 to 150 on both axes, so they share the area from 50 to 100.
  // A union yields one contour and an intersection differs from either square.
  auto overlapping = [](TOutlineElements& e) {
    e.AddPath(Square(0, 0, 100));
    e.AddPath(Square(50, 50, 100));
  };
  TGlyphLayerMaster* layer = Layer(overlapping);
  auto unite = Make<TActionOutlineContoursOperation>(TActionType::atOutlineOutlineContoursOperation);
  unite->Operation = TMSIOperation::opUnion;
  Run(*unite);
  EXPECT_EQ(layer->Outline().Elements().Count(), 1);  // all elements united
  // The other operations take the first path alone: as if it were selected.
  QStringList results[2];
  // The first pass runs with nothing selected, the second with element 0 selected. Both must leave
  // the same outline.
  for (int selected = 0; selected < 2; ++selected) {
    layer = Layer(overlapping);
    if (selected) SelectElements(layer, {0});
    auto intersect = Make<TActionOutlineContoursOperation>(TActionType::atOutlineOutlineContoursOperation);
    intersect->Operation = TMSIOperation::opIntersection;
    // Without this check, two runs that did nothing would also give equal results and the
    // comparison below would pass.
    EXPECT_TRUE(Run(*intersect).Changed());
    results[selected] = Outline(layer);
  }
  EXPECT_EQ(results[0], results[1]);
}

TEST_F(ElementActions, ComponentsAreDecomposedBeforeTheOperation) {
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  TGlyphLayerMaster* layer = Layer([&](TOutlineElements& e) {
    e.AddPath(Square(0, 0, 100));
    e.AddComponent()->Component().SetGlyphAndIndex(square);
  });
  auto unite = Make<TActionOutlineContoursOperation>(TActionType::atOutlineOutlineContoursOperation);
  unite->Operation = TMSIOperation::opUnion;
  Run(*unite);
  EXPECT_FALSE(layer->Outline().Elements().HasComponents());
  EXPECT_EQ(layer->Outline().Elements().Count(), 1);
  h.Manager.PerformUndo();
  // Undo has to bring back the reference to the glyph itself, not the contours it was turned into
  // for the operation.
  EXPECT_TRUE(layer->Outline().Elements().HasComponents());
}

// ---- members and strokes

TEST_F(ElementActions, ReplaceGlyphMemberAndSmartCoordinates) {
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  TGlyphContainer* tall = h.Glyph(QStringLiteral("tall"));
  TGlyphLayerMaster* layer = Layer([&](TOutlineElements& e) {
    e.AddPath(Square(0, 0, 100));
    e.AddComponent()->Component().SetGlyphAndIndex(square);
  });
  auto replace = Make<TActionOutlineReplaceGlyphMember>(TActionType::atOutlineReplaceGlyphMember);
  // The index counts all elements of the outline, not just components: the path is 0 and the
  // component 1.
  replace->MemberIndex = 1;
  replace->GlyphIndex = tall->GlyphIndex();
  Run(*replace);
  EXPECT_EQ(Outline(layer)[1], QStringLiteral("component tall"));
  // The record starts with the element index and the glyph the component referred to before, which
  // is what undo needs to put back.
  EXPECT_EQ(LayerRecord(h.LastUndoItem()).left(8), Int32Bytes(1) + Int32Bytes(square->GlyphIndex()));
  // An index naming a path raises, and the document stays as it was.
  auto wrong = Make<TActionOutlineReplaceGlyphMember>(TActionType::atOutlineReplaceGlyphMember);
  wrong->MemberIndex = 0;
  wrong->GlyphIndex = tall->GlyphIndex();
  const QByteArray before = h.Snapshot();
  // Noted before the failing call, because the layer pointer must not be used after it; the index
  // is enough to find the layer again.
  const int32_t glyph = layer->Glyph()->GlyphIndex();
  EXPECT_THROW(h.Manager.PerformSelectionAction(*wrong), Exception);
  EXPECT_EQ(h.Snapshot(), before);
  layer = h.Doc().Items(glyph)->Layers().DefaultMaster();  // the glyph was put back from its snapshot

  // A component without smart coordinates records a count of 0 and nothing
  // after it; an index naming no component changes nothing and takes no step.
  auto smart = Make<TActionOutlineSmartCoordinates>(TActionType::atOutlineSmartCoordinates);
  smart->ElementIndex = 1;
  smart->NewCoordinates().Add(0.5f);
  Run(*smart);
  EXPECT_EQ(layer->Outline().Elements()[1]->AsComponent()->Component().SmartCoordinates().Count(), 1);
  // The element index 1, then the old count 0. Undo learns from the count that there were no
  // coordinates, so it has to empty the list again.
  EXPECT_EQ(LayerRecord(h.LastUndoItem()).left(8), Int32Bytes(1) + Int32Bytes(0));
  auto missing = Make<TActionOutlineSmartCoordinates>(TActionType::atOutlineSmartCoordinates);
  // Element 0 is the path. Unlike replacing a member, which raises on such an index, this action
  // passes over it.
  missing->ElementIndex = 0;
  missing->NewCoordinates().Add(0.5f);
  const auto trip = Run(*missing);
  EXPECT_FALSE(trip.Changed());
  EXPECT_FALSE(trip.Recorded);
}

TEST_F(ElementActions, StrokeAttributesKeepTheirMiterLimitAndIgnoreMissingElements) {
  TGlyphLayerMaster* layer = FourSquares();
  TStrokeAttrs old;
  old.Width = 30;
  old.MiterLimit = 10;
  // Set directly on the element before the action runs, so these are the old values that the undo
  // has to restore.
  layer->Outline().Elements()[0]->SetStrokeAttrs(old);
  TStrokeAttrs wide;
  wide.Width = 80;
  wide.CapStart = TCapKind::ckRound;
  wide.MiterLimit = 2.5;
  auto action = Make<TActionOutlineStrokeAttrs>(TActionType::atOutlineStrokeAttrs);
  // Each index is paired with the attributes at the same position. The layer has elements 0 to 3,
  // so 9 lies past the end.
  action->SetTargets({0, 9}, {wide, wide});
  Run(*action);
  TOutlineElement* first = layer->Outline().Elements()[0];
  EXPECT_EQ(first->StrokeAttrs(), wide);
  // Entry 9 names no element: the defaults are recorded and nothing changes.
  const QByteArray record = LayerRecord(h.LastUndoItem()).left(4 + 2 * 35);
  TMemoryStream defaults;
  WriteInt32(defaults, 9);
  WriteStrokeAttrsRecord(defaults, TStrokeAttrs::Default());
  EXPECT_EQ(record.right(int(defaults.Size())), defaults.Bytes());
  h.Manager.PerformUndo();
  EXPECT_EQ(first->StrokeAttrs(), old);
  EXPECT_DOUBLE_EQ(first->StrokeAttrs().MiterLimit, 10);
  h.Manager.PerformRedo();
  // The fraction matters: a record that kept the limit as a whole number would not return 2.5.
  EXPECT_DOUBLE_EQ(first->StrokeAttrs().MiterLimit, 2.5);
}

// ---- which reader a file goes to

namespace {

// Readers of the tests' own: each notes what it was asked to read, and the
// content interpreter draws one square per stream.
QStringList gReads;

// A file that cannot be opened yields empty bytes rather than an error.
QByteArray FileBytes(const QString& aFileName) {
  QFile file(aFileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Plays the EPS reader. Loading from a file and from a stream are noted under different names, so
// a test can see which way the data came; both then share Fill.
class TTestEPS : public TEPSDocument {
 public:
  void LoadFromFile(const QString& aFileName) override {
    gReads << QStringLiteral("eps file");
    Fill(FileBytes(aFileName));
  }
  void LoadFromStream(TStream& aStream) override {
    gReads << QStringLiteral("eps stream");
    QByteArray bytes(int(aStream.Size()), 0);
    aStream.ReadBuffer(bytes.data(), bytes.size());
    Fill(bytes);
  }
  void Fill(const QByteArray& aBytes) {
    // The content steers the outcome: text starting with "nobox" leaves the document without a
    // valid bounding box, which the import treats as a failure to read it.
    TheBoundingBoxValid = !aBytes.startsWith("nobox");
    TheBoundingBoxRight = 100;
    TheBoundingBoxTop = 100;
    ContentsStream.WriteBuffer(aBytes.constData(), aBytes.size());
  }
};

class TTestPDF : public TPSDocument {
 public:
  void LoadFromFile(const QString& aFileName) override {
    gReads << QStringLiteral("pdf file");
    const QByteArray bytes = FileBytes(aFileName);
    TheBoundingBoxValid = !bytes.startsWith("nobox");
    // Content starting with "ai" goes to the Illustrator stream instead of the contents stream.
    // Finding data there makes the import hand it on to the EPS reader.
    if (bytes.startsWith("ai"))
      IllustratorStream.WriteBuffer(bytes.constData(), bytes.size());
    else
      ContentsStream.WriteBuffer(bytes.constData(), bytes.size());
  }
  void LoadFromStream(TStream&) override {}
};

// Draws a square with the threshold as its side, so the trace setting that arrived can be read off
// the width of the outline.
class TTestTracer : public TBitmapToContours {
 protected:
  void ExecuteWork() override { Contours.Add(Square(0, 0, Settings.Threshold)); }
};

// Draws a square as wide as the picture it was given.
class TPictureSizeTracer : public TBitmapToContours {
 protected:
  void ExecuteWork() override { Contours.Add(Square(0, 0, ConversionBitmapOrg.width())); }
};

// The recording service that also answers the raster dialog.
class TDialogUI : public TRecordingUIService, public IRasterImportDialog {
 public:
  bool Accept = true;
  QImage Picture;  // the picture chosen in the dialog; none: the file's
  // Fills in the settings whether or not it accepts, so the caller has to go by the return value.
  // Just the file name is logged, without its folder, which keeps the log entry short and
  // predictable.
  bool ShowRasterImportDialog(const QString& aFileName, TBitmapTraceSettings& aSettings) override {
    Log << QStringLiteral("raster dialog: ") + QFileInfo(aFileName).fileName();
    aSettings.Threshold = 100;
    aSettings.Source = Picture;
    return Accept;
  }
};

// Registers the test readers for one test and gives back the installed ones.
struct TTestReaders : TReadersScope {
  // The base constructor has already saved and cleared the installed readers, so during the test
  // just the ones set here exist. The base destructor puts the saved ones back.
  TTestReaders() {
    gReads.clear();
    ArtworkReaders().MakeEPSDocument = [] { return std::make_unique<TTestEPS>(); };
    ArtworkReaders().MakePSDocument = [] { return std::make_unique<TTestPDF>(); };
    // Ignores the stream and draws one square at the corner of the box it is given. One element in
    // the layer therefore means that the interpreter was reached.
    ArtworkReaders().ContentStreamToContours = [](TStream&, TOutlineContours& aContours, const TDoubleRect& aBox, bool) {
      aContours.Add(Square(aBox.Left, aBox.Top, 100));
    };
    // Reports success with a 4 x 4 picture whatever the file holds, so the tests can write a few
    // letters into a .png.
    BitmapTracing().LoadImageFileToBitmap = [](const QString&, QImage& aBitmap) {
      aBitmap = QImage(4, 4, QImage::Format_RGB32);
      return true;
    };
    BitmapTracing().MakeBitmapToContours = [] { return std::make_unique<TTestTracer>(); };
  }
};

}  // namespace

TEST_F(ElementActions, EachArtworkKindGoesToItsReader) {
  TTestReaders readers;
  // The extension chooses the first reader, and Reads lists the calls expected in order. Added is
  // both the expected return value and whether the layer gains an element. For drawing.pdf the
  // text "ai" leads from the PDF reader to an EPS stream; drawing.PDF shows in addition that the
  // case of the extension does not matter.
  struct TCase {
    const char* File;
    QByteArray Content;
    QStringList Reads;
    bool Added;
  };
  const QByteArray drawing(40, 'x');
  const TCase cases[] = {
      {"drawing.ps", drawing, {"eps file"}, true},
      {"drawing.eps", "nobox", {"eps file"}, false},
      {"drawing.ai", drawing, {"pdf file"}, true},
      // Illustrator data in a PDF is read as EPS.
      {"drawing.pdf", "ai" + drawing, {"pdf file", "eps stream"}, true},
      // A PDF without a box is read as EPS.
      {"drawing.PDF", "nobox", {"pdf file", "eps file"}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    TGlyphLayerMaster* layer = Layer([](TOutlineElements&) {});
    // The reader set lives for the whole loop, so the notes of the previous case have to be
    // cleared here.
    gReads.clear();
    h.UI.Log.clear();
    TActionOutlineImportFromFiles action(&h.Doc(), TActionType::atOutlineImportFromFiles,
                                         TSelectionTarget::stActiveLayer);
    action.Files = {WriteFile(QString::fromLatin1(c.File), c.Content)};
    EXPECT_EQ(h.Manager.PerformSelectionAction(action), c.Added);
    EXPECT_EQ(gReads, c.Reads);
    EXPECT_EQ(layer->Outline().Elements().Count(), c.Added ? 1 : 0);
    // A failed case gives one message even when two readers were tried, as with drawing.PDF.
    EXPECT_EQ(h.UI.Requests("message").size(), c.Added ? 0 : 1);
  }
}

TEST_F(ElementActions, TheRasterDialogIsAskedBeforeTheStepAndCancelFails) {
  TTestReaders readers;
  TDialogUI ui;
  // The manager is given a pointer to a local object, so the harness service has to be set again
  // before the test ends.
  h.Manager.SetUIService(&ui);
  for (bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    TGlyphLayerMaster* layer = Layer([](TOutlineElements&) {});
    ui.Log.clear();
    ui.Accept = accept;
    TActionOutlineImportFromFiles action(&h.Doc(), TActionType::atOutlineImportFromFiles,
                                         TSelectionTarget::stActiveLayer);
    action.ShowUI = true;
    action.Files = {WriteFile(QStringLiteral("scan.png"), "png")};
    EXPECT_EQ(h.Manager.PerformSelectionAction(action), accept);
    ASSERT_FALSE(ui.Log.isEmpty());
    // The first log entry is the dialog; the progress entry of an accepted import comes after it.
    // This is how the order of the two is checked.
    EXPECT_EQ(ui.Log[0], QStringLiteral("raster dialog: ") + QFileInfo(action.Files[0]).fileName());
    if (accept) {
      EXPECT_EQ(ui.Requests("progress"), QStringList{"progress: Import from image"});
      ASSERT_EQ(layer->Outline().Elements().Count(), 1);
      // The dialog's threshold reached the tracer (the test tracer draws a square of that size).
      EXPECT_EQ(layer->Outline().Elements()[0]->VisualBoundingBox().Right -
                    layer->Outline().Elements()[0]->VisualBoundingBox().Left,
                100 * 1.0);
    } else {
      // The reader and tracer are the same as in the accepted pass, so the empty outline is due to
      // the cancel alone.
      EXPECT_EQ(layer->Outline().Elements().Count(), 0);
    }
  }
  h.Manager.SetUIService(&h.UI);
}

TEST_F(ElementActions, ThePictureChosenInTheDialogIsTraced) {
  TTestReaders readers;
  // Replaces the tracer that the line above registered. The scope saved the installed one earlier,
  // so it is still that one which comes back at the end.
  BitmapTracing().MakeBitmapToContours = [] { return std::make_unique<TPictureSizeTracer>(); };
  TDialogUI ui;
  h.Manager.SetUIService(&ui);
  struct TCase {
    QImage Picture;
    double Width;
  };
  // The loader gives 4 x 4; a pasted or dropped picture of 7 x 3 wins.
  for (const TCase& c : {TCase{QImage(), 4}, TCase{QImage(7, 3, QImage::Format_RGB32), 7}}) {
    SCOPED_TRACE(c.Width);
    TGlyphLayerMaster* layer = Layer([](TOutlineElements&) {});
    // An empty picture leaves the choice to the file, whose loader gives a width of 4; a filled
    // one takes its place and gives 7.
    ui.Picture = c.Picture;
    TActionOutlineImportFromFiles action(&h.Doc(), TActionType::atOutlineImportFromFiles,
                                         TSelectionTarget::stActiveLayer);
    action.ShowUI = true;
    action.Files = {WriteFile(QStringLiteral("scan.png"), "png")};
    ASSERT_TRUE(h.Manager.PerformSelectionAction(action));
    ASSERT_EQ(layer->Outline().Elements().Count(), 1);
    const TDoubleRect box = layer->Outline().Elements()[0]->VisualBoundingBox();
    // The tracer draws its square as wide as the picture it received, so the width of the outline
    // tells which of the two pictures was traced.
    EXPECT_EQ(box.Right - box.Left, c.Width);
  }
  h.Manager.SetUIService(&h.UI);
}
