// Reading .glif files: the single-glyph import into an element list, and
// the passes that write outlines, components, advances and anchors into the
// glyphs of a real document.
#include <gtest/gtest.h>

#include <QFile>

#include "document/characterlist.h"
#include "formats/ufo/ufoimporter.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.common.anchors.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "support/actionharness.h"

using namespace qm;
using qmtest::TActionHarness;

namespace {

// The name goes into both the file name and the glyph's name attribute, and the body is pasted in
// as it stands, so a caller must pass valid XML. A second call with the same name overwrites the
// first file, because WriteOnly truncates; the Errors test relies on this when it reuses "bad".
QString WriteGlif(const QString& aName, const QString& aBody, const QString& aFormat = QStringLiteral("2")) {
  const QString path = qmtest::TestOutputPath(aName + QStringLiteral(".glif"));
  QFile file(path);
  // EXPECT rather than ASSERT, because the ASSERT macros return without a value and this function
  // returns a QString.
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write((QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<glyph name=\"") + aName +
              QStringLiteral("\" format=\"") + aFormat + QStringLiteral("\">") + aBody + QStringLiteral("</glyph>"))
                 .toUtf8());
  // The QFile is destroyed on return, which flushes and closes it, so the importer can read the
  // whole file as soon as the caller has the path.
  return path;
}

// Flattens an outline into one string so that a whole result compares in a single EXPECT. A
// contour gives "C" for cubic or "Q" otherwise, then " open" if it is not closed, then its points
// in stored order with "*" after each off-curve one. Elements are joined by " | ". For example, a
// closed quadratic contour with one control reads "Q 0,0 5,10* 10,0".
QString Describe(const TOutlineElements& aElements) {
  QStringList out;
  for (const TOutlineElement* e : aElements) {
    const TOutlinePath* path = e->AsPath();
    // An element that is not a path is reported only by the word "component"; its base and offset
    // are not shown, so tests that care about them look at the element itself.
    if (!path) {
      out << QStringLiteral("component");
      continue;
    }
    const TContour& c = path->Contour();
    QStringList points;
    for (const TTrueTypePoint* p : c)
      points << QStringLiteral("%1,%2%3").arg(p->Coordinate.X).arg(p->Coordinate.Y).arg(p->OnCurve ? "" : "*");
    out << QStringLiteral("%1%2 %3")
               .arg(c.BezierCurve() == TBezierCurve::bcCubicCFF ? "C" : "Q")
               .arg(c.Closed() ? "" : " open")
               .arg(points.join(QLatin1Char(' ')));
  }
  return out.join(QStringLiteral(" | "));
}

// gtest builds a new fixture for each test, so each one starts with its own harness and document,
// and glyph changes in one test do not reach the next.
class GlifReading : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    // GTEST_SKIP in SetUp also keeps the test body from running, so the tests can use h.Doc()
    // without checking that the document opened.
    if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  }
  TActionHarness h;
};

}  // namespace

TEST_F(GlifReading, SingleGlyphContours) {
  struct TCase {
    const char* Name;
    const char* Outline;
    const char* Expected;
    // Null means that the import must give no warnings at all. A text must be among the warnings,
    // but others may stand beside it.
    const char* Warning;
  };
  // In "threecontrols" the controls 0,30 30,30 60,30 imply on-curve points at 15,30 and 45,30.
  // Each quadratic piece then becomes cubic by moving two thirds of the way from its ends to its
  // control: from 0,0 towards 0,30 gives 0,20, and from 15,30 towards 0,30 gives 5,30. In "mixed"
  // only the qcurve piece is raised this way; the cubic controls 60,30 and 60,60 stay as read.
  // "rounded" shows halves going to the even neighbour: 0.5 becomes 0, while 1.5 and 2.5 both
  // become 2.
  const TCase cases[] = {
      {"lines", R"(<contour><point x="0" y="0" type="line"/><point x="0" y="10" type="line"/><point x="10" y="10" type="line"/></contour>)",
       "C 0,0 0,10 10,10", nullptr},
      {"onecontrol", R"(<contour><point x="0" y="0" type="line"/><point x="5" y="10"/><point x="10" y="0" type="curve"/></contour>)",
       "Q 0,0 5,10* 10,0", nullptr},
      {"cubic", R"(<contour><point x="0" y="0" type="line"/><point x="0" y="10"/><point x="10" y="10"/><point x="10" y="0" type="curve"/></contour>)",
       "C 0,0 0,10* 10,10* 10,0", nullptr},
      // Three controls before a curve point: a quadratic spline with implied midpoints, as cubic.
      {"threecontrols",
       R"(<contour><point x="0" y="0" type="line"/><point x="0" y="30"/><point x="30" y="30"/><point x="60" y="30"/><point x="60" y="0" type="curve"/></contour>)",
       "C 0,0 0,20* 5,30* 15,30 25,30* 35,30* 45,30 55,30* 60,20* 60,0", "Contour mixes quadratic and cubic curves; the contour was converted to cubic"},
      {"mixed",
       R"(<contour><point x="0" y="0" type="line"/><point x="0" y="30"/><point x="30" y="30" type="qcurve"/><point x="60" y="30"/><point x="60" y="60"/><point x="90" y="60" type="curve"/></contour>)",
       "C 0,0 0,20* 10,30* 30,30 60,30* 60,60* 90,60", "Contour mixes quadratic and cubic curves; the contour was converted to cubic"},
      // A closed contour that starts with two off-curve points keeps that order.
      {"offstart", R"(<contour><point x="0" y="10"/><point x="10" y="10"/><point x="10" y="0" type="curve"/><point x="0" y="0" type="line"/></contour>)",
       "C 0,10* 10,10* 10,0 0,0", nullptr},
      // The anchor test is not made: one move point is a path of one point.
      {"anchor", R"(<contour><point x="250" y="700" type="move" name="top"/></contour>)", "C open 250,700", nullptr},
      {"openmixed",
       R"(<contour><point x="0" y="0" type="move"/><point x="0" y="30"/><point x="30" y="30" type="qcurve"/><point x="60" y="30"/><point x="60" y="60"/><point x="90" y="60" type="curve"/><point x="99" y="99"/></contour>)",
       "C open 0,0 0,20* 10,30* 30,30 60,30* 60,60* 90,60", "Open UFO contour ends with off-curve points; they were dropped"},
      {"rounded", R"(<contour><point x="0.5" y="1.5" type="line"/><point x="2.5" y="-0.5" type="line"/><point x="3" y="3" type="line"/></contour>)",
       "C 0,2 2,0 3,3", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TOutlineElements elements(nullptr);
    TUFOImporter importer(&h.Doc(), QString());
    // The second argument is a glyph index. It does not have to match the name in the file: index
    // 1 is "square" here, as the messages in the Errors test show, while the file carries the
    // case's name.
    importer.ProcessSingleGlyph(elements, 1, WriteGlif(QString::fromLatin1(c.Name),
                                                        QStringLiteral("<outline>") + QString::fromLatin1(c.Outline) +
                                                            QStringLiteral("</outline>")));
    EXPECT_EQ(Describe(elements), QString::fromLatin1(c.Expected));
    if (c.Warning)
      EXPECT_TRUE(importer.Warnings().contains(QString::fromLatin1(c.Warning))) << importer.Warnings().join("; ").toStdString();
    else
      EXPECT_TRUE(importer.Warnings().isEmpty()) << importer.Warnings().join("; ").toStdString();
  }
}

// The file holds an advance, a code point and two components, but the single-glyph import only
// fills the list it is given. Both components are dropped with a warning, so the list stays empty.
// The warnings call the glyph "square", after the index passed in, although the file names it
// "withextras".
TEST_F(GlifReading, SingleGlyphLeavesTheGlyphAloneAndCannotResolveComponents) {
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  const double advance = square->Layers().DefaultMaster()->Metrics().ValueAW();
  TOutlineElements elements(nullptr);
  TUFOImporter importer(&h.Doc(), QString());
  // Passing the index of "square" is what makes the first component a reference to itself; the
  // second takes the other path, where the base cannot be found.
  importer.ProcessSingleGlyph(elements, square->GlyphIndex(),
                              WriteGlif(QStringLiteral("withextras"),
                                        QStringLiteral("<advance width=\"1234\"/><unicode hex=\"E000\"/><outline>"
                                                       "<component base=\"square\"/><component base=\"tall\"/>"
                                                       "</outline>")));
  EXPECT_TRUE(elements.IsEmpty());
  EXPECT_EQ(importer.Warnings(),
            (QStringList{"Component 'square' references itself",
                         "Component 'tall' referenced in glyph 'square' does not exist in the font"}));
  EXPECT_DOUBLE_EQ(square->Layers().DefaultMaster()->Metrics().ValueAW(), advance);
  int32_t at = 0;
  // U+E000 must still be unmapped, which shows that the unicode element of the file did not reach
  // the document's character list.
  EXPECT_FALSE(h.Doc().Characters().Find(0xE000, at));
}

// Malformed input has to end in an exception, not in a warning. The cases cover an unsupported
// format, unknown attribute values, a wrong child element in a contour and a component without its
// base attribute.
TEST_F(GlifReading, Errors) {
  struct TCase {
    const char* Body;
    const char* Format;
    const char* Message;
  };
  const TCase cases[] = {
      {"<outline/>", "3", "Unsupported Glyph Interchange Format: 3"},
      {R"(<outline><contour><point x="0" y="0" type="bend"/></contour></outline>)", "2", "Unknown point type: bend"},
      {R"(<outline><contour><point x="0" y="0" smooth="maybe"/></contour></outline>)", "2", "Unknown point smooth: maybe"},
      {R"(<outline><contour><dot/></contour></outline>)", "2", "point not found"},
      {R"(<outline><component/></outline>)", "2", "base not found"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    TOutlineElements elements(nullptr);
    TUFOImporter importer(&h.Doc(), QString());
    const QString path = WriteGlif(QStringLiteral("bad"), QString::fromLatin1(c.Body), QString::fromLatin1(c.Format));
    try {
      importer.ProcessSingleGlyph(elements, 1, path);
      // Reached only if the import returned normally. Without it, a case that stopped throwing
      // would pass unnoticed, since the check on the message sits in the catch block.
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      // The message names the file and the glyph it was read for.
      EXPECT_EQ(e.Message(), QStringLiteral("Failed to import UFO ") + path + QStringLiteral(" (glyph \"square\"): ") +
                                 QString::fromLatin1(c.Message));
    }
  }
  TOutlineElements elements(nullptr);
  TUFOImporter importer(&h.Doc(), QString());
  // No test writes a file of this name. The error for an absent file has its own wording, without
  // the "Failed to import UFO" prefix, but it still names the path and the glyph.
  const QString missing = qmtest::TestOutputPath(QStringLiteral("missing.glif"));
  try {
    importer.ProcessSingleGlyph(elements, 1, missing);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Required file is missing: ") + missing + QStringLiteral(" (glyph \"square\")"));
  }
}

// Runs the passes in the order they depend on: size the slots, tie each slot to a glyph, read the
// files, then PreProcess, ProcessOutlines and ApplyGlyphAnchors. The one-point move contour in
// "path" becomes an anchor here, whereas the single-glyph import keeps such a contour as a path.
TEST_F(GlifReading, PassesWriteComponentsAfterTheirBasesAndBreakCycles) {
  // square uses tall (later in the list), tall uses path, path uses tall:
  // tall and path form a cycle.
  const char* const names[] = {"square", "tall", "path"};
  const QString bodies[] = {
      QStringLiteral("<advance width=\"499.5\"/><unicode hex=\"0041\"/><outline><component base=\"tall\" xOffset=\"10\"/></outline>"),
      QStringLiteral("<advance width=\"500.5\"/><unicode hex=\"0041\"/><outline><contour><point x=\"0\" y=\"0\" type=\"line\"/>"
                     "<point x=\"0\" y=\"10\" type=\"line\"/><point x=\"10\" y=\"0\" type=\"line\"/></contour>"
                     "<component base=\"path\"/></outline>"),
      QStringLiteral("<advance width=\"321\"/><anchor x=\"5\" y=\"6\" name=\"top_ligComponent_3\"/><outline>"
                     "<contour><point x=\"0\" y=\"0\" type=\"move\" name=\"_top\"/></contour><component base=\"tall\"/></outline>"),
  };
  TUFOImporter importer(&h.Doc(), QString());
  TUFOGlyphOutlines& outlines = importer.Outlines();
  // Init creates the slots, so it has to come before Items is indexed below.
  outlines.Init(3);
  h.Doc().BeginUpdate();
  std::vector<TGlyphContainer*> glyphs;
  for (int i = 0; i < 3; ++i) {
    TGlyphContainer* glyph = h.Glyph(QString::fromLatin1(names[i]));
    ASSERT_NE(glyph, nullptr);
    // The old outline is emptied first, so whatever the checks find later was written by the
    // import.
    glyph->Layers().DefaultMaster()->Outline().Clear();
    glyphs.push_back(glyph);
    // Slot numbers and glyph indexes are separate: ReadGlifFile takes the slot i, and this
    // assignment decides which document glyph that slot stands for.
    outlines.Items[size_t(i)]->GlyphIndex = glyph->GlyphIndex();
  }
  int32_t existing = 0;
  // If the document already maps U+0041, the check on which imported glyph gets it would mean
  // nothing, so the earlier state is remembered and that check is made only when the code point
  // was free.
  const bool hadA = h.Doc().Characters().Find(0x41, existing);
  for (int i = 0; i < 3; ++i) importer.ReadGlifFile(i, WriteGlif(QString::fromLatin1(names[i]), bodies[i]));
  outlines.PreProcess();
  importer.ProcessOutlines();
  importer.ApplyGlyphAnchors();
  h.Doc().EndUpdate();
  auto elements = [&](int i) -> TOutlineElements& { return glyphs[size_t(i)]->Layers().DefaultMaster()->Outline().Elements(); };
  auto advance = [&](int i) { return glyphs[size_t(i)]->Layers().DefaultMaster()->Metrics().ValueAW(); };
  // The cycle's closing component goes, with a warning naming both glyphs;
  // the glyphs keep their contours and advances.
  EXPECT_TRUE(importer.Warnings().contains(
      QStringLiteral("Component 'path' in glyph 'tall' closes a cycle of components; it was dropped")))
      << importer.Warnings().join("; ").toStdString();
  // "tall" loses only the component that closes the cycle; its own contour stays.
  EXPECT_EQ(Describe(elements(1)), QStringLiteral("C 0,0 0,10 10,0"));
  // One element, not two: the component on "tall" survives, and the "_top" contour has gone to the
  // anchors instead of the outline.
  ASSERT_EQ(elements(2).Count(), 1);
  EXPECT_EQ(elements(2)[0]->AsComponent()->Component().Glyph(), glyphs[1]);
  // A base later in the list is written first; the offset comes along.
  ASSERT_EQ(elements(0).Count(), 1);
  EXPECT_DOUBLE_EQ(elements(0)[0]->AsComponent()->Component().offsetX, 10);
  // Advances are rounded with halves going to the even number, so 499.5 and 500.5 both give 500.
  EXPECT_DOUBLE_EQ(advance(0), 500);
  EXPECT_DOUBLE_EQ(advance(1), 500);
  EXPECT_DOUBLE_EQ(advance(2), 321);
  // The first glyph with the code point keeps it.
  int32_t at = -1;
  ASSERT_TRUE(h.Doc().Characters().Find(0x41, at));
  if (!hadA) {
    EXPECT_EQ(h.Doc().Characters()[at]->Glyph(), glyphs[0]);
  }
  // Anchors: "_top" (format 1 notation) is a mark anchor of class "top";
  // top_ligComponent_3 is class "top" at component 2 of a ligature.
  TOpenTypeFeatureSet& features = h.Doc().FeatureSet();
  // Both anchor names lead to this one class, once the leading underscore and the
  // "_ligComponent_3" ending are taken off.
  TAnchorClass* top = features.AnchorClasses().FindClass(QStringLiteral("top"));
  ASSERT_NE(top, nullptr);
  EXPECT_NE(features.Anchors().FindAnchor(glyphs[2], top, true, 0, nullptr), nullptr);
  // Components count from 0 here and from 1 in the file, so "_3" is looked up as 2.
  TOTGPOSAnchor* lig = features.Anchors().FindAnchor(glyphs[2], top, false, 2, nullptr);
  ASSERT_NE(lig, nullptr);
  EXPECT_EQ(lig->XCoord, 5);
  EXPECT_EQ(glyphs[2]->OTType(), TGlyphOpenTypeType::gotLigature);
  // An anchor at component index 2 needs at least three components, so the import has to raise the
  // count as well as the glyph type.
  EXPECT_GE(glyphs[2]->LigaCompCount(), 3);
  EXPECT_TRUE(importer.FontWasCFF());  // no glyph has curves: the preferred kind stays cubic
}

// With 2000 links, each pointing forward, writing in list order would never find a base already
// written, and the walk along the chain has to cope with its full depth.
TEST_F(GlifReading, ALongChainOfComponentsInReverseOrderIsWrittenWholeAndItsCycleBroken) {
  // c0 uses c1, c1 uses c2, ..., c1999 uses c0: each glyph's base stands
  // after it, and the last closes a cycle through all of them.
  constexpr int kCount = 2000;
  h.Doc().BeginUpdate();
  std::vector<TGlyphContainer*> glyphs;
  for (int i = 0; i < kCount; ++i) {
    TGlyphContainer* glyph = h.Doc().AddGlyph();
    glyph->SetName(QStringLiteral("c%1").arg(i));
    glyphs.push_back(glyph);
  }
  TUFOImporter importer(&h.Doc(), QString());
  TUFOGlyphOutlines& outlines = importer.Outlines();
  outlines.Init(kCount);
  for (int i = 0; i < kCount; ++i) outlines.Items[size_t(i)]->GlyphIndex = glyphs[size_t(i)]->GlyphIndex();
  // Each glyph gets values that can be told apart: advance 100 + i, so 100 for c0 and 2099 for
  // c1999, and an offset of i % 7, which differs between neighbours. The remainder in the base
  // name makes c1999 point back to c0.
  for (int i = 0; i < kCount; ++i)
    importer.ReadGlifFile(
        i, WriteGlif(QStringLiteral("c%1").arg(i),
                     QStringLiteral(R"(<advance width="%1"/><outline><component base="c%2" xOffset="%3"/></outline>)")
                         .arg(100 + i)
                         .arg((i + 1) % kCount)
                         .arg(i % 7)));
  outlines.PreProcess();
  importer.ProcessOutlines();
  h.Doc().EndUpdate();
  // The first glyph's component closes the cycle and goes; every other glyph
  // keeps its one component, its base and offset, and its advance.
  EXPECT_EQ(importer.Warnings(),
            QStringList{"Component 'c1' in glyph 'c0' closes a cycle of components; it was dropped"});
  // Dropping the link from c0 to c1 is enough to open the ring, so c1999 still refers to c0. c0
  // ends up with an empty outline but keeps its advance.
  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    TGlyphLayerMaster* master = glyphs[size_t(i)]->Layers().DefaultMaster();
    EXPECT_DOUBLE_EQ(master->Metrics().ValueAW(), 100 + i);
    TOutlineElements& elements = master->Outline().Elements();
    if (i == 0) {
      EXPECT_TRUE(elements.IsEmpty());
      continue;
    }
    ASSERT_EQ(elements.Count(), 1);
    ASSERT_NE(elements[0]->AsComponent(), nullptr);
    EXPECT_EQ(elements[0]->AsComponent()->Component().Glyph(), glyphs[size_t((i + 1) % kCount)]);
    EXPECT_DOUBLE_EQ(elements[0]->AsComponent()->Component().offsetX, i % 7);
  }
}

// Uses the same passes with IsBackground set. The outline must land in the background layer of the
// master, while the foreground outline, the advance and the anchors of the document stay as they
// were.
TEST_F(GlifReading, TheBackgroundPassDecomposesComponentsAndWritesNoAnchorsOrAdvances) {
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  TGlyphContainer* tall = h.Glyph(QStringLiteral("tall"));
  const double advance = tall->Layers().DefaultMaster()->Metrics().ValueAW();
  // Records the element types in order, not the coordinates, as a simple fingerprint of the
  // foreground outline to compare at the end.
  const QStringList before = [&] {
    QStringList out;
    for (const TOutlineElement* e : tall->Layers().DefaultMaster()->Outline().Elements()) out << QString::number(int(e->ElementType()));
    return out;
  }();
  TUFOImporter importer(&h.Doc(), QString());
  TUFOGlyphOutlines& outlines = importer.Outlines();
  // Set before Init and before any file is read, so every later pass already runs in background
  // mode.
  outlines.IsBackground = true;
  outlines.Init(2);
  outlines.Items[0]->GlyphIndex = square->GlyphIndex();
  outlines.Items[1]->GlyphIndex = tall->GlyphIndex();
  h.Doc().BeginUpdate();
  importer.ReadGlifFile(0, WriteGlif(QStringLiteral("bgsquare"),
                                     QStringLiteral("<outline><contour><point x=\"0\" y=\"0\" type=\"line\"/>"
                                                    "<point x=\"0\" y=\"10\" type=\"line\"/><point x=\"10\" y=\"10\" type=\"line\"/>"
                                                    "</contour></outline>")));
  // Holds everything this mode has to ignore: an advance of 999, an anchor element "top" and a
  // one-point contour "bottom" in the older anchor notation. Only the component should leave a
  // trace.
  importer.ReadGlifFile(1, WriteGlif(QStringLiteral("bgtall"),
                                     QStringLiteral("<advance width=\"999\"/><anchor x=\"1\" y=\"2\" name=\"top\"/><outline>"
                                                    "<contour><point x=\"5\" y=\"5\" type=\"move\" name=\"bottom\"/></contour>"
                                                    "<component base=\"square\" xOffset=\"100\"/></outline>")));
  outlines.PreProcess();
  importer.ProcessOutlines();
  importer.ApplyGlyphAnchors();
  h.Doc().EndUpdate();
  TGlyphLayerNew* background = tall->Layers().DefaultMaster()->BackgroundIfExists();
  // Stops the test here if no background layer was made, since the lines below dereference it.
  ASSERT_NE(background, nullptr);
  // The member is the document glyph "square" (its outline, not the
  // background read in this pass), decomposed at its offset.
  const TOutlineElements& paths = background->Outline().Elements();
  // The single path comes from the component; the one-point contour "bottom" adds no second one.
  ASSERT_EQ(paths.Count(), 1);
  ASSERT_NE(paths[0]->AsPath(), nullptr);
  const TContour& own = square->Layers().DefaultMaster()->Outline().Elements()[0]->AsPath()->Contour();
  // The component's xOffset of 100 has been applied to the points themselves, since a decomposed
  // path has no offset of its own to carry it.
  EXPECT_DOUBLE_EQ(paths[0]->AsPath()->Contour()[0]->Coordinate.X, own[0]->Coordinate.X + 100);
  EXPECT_DOUBLE_EQ(tall->Layers().DefaultMaster()->Metrics().ValueAW(), advance);
  // Neither notation may create a class, even though ApplyGlyphAnchors was called: "bottom" came
  // from a contour and "top" from an anchor element.
  EXPECT_EQ(h.Doc().FeatureSet().AnchorClasses().FindClass(QStringLiteral("bottom")), nullptr);
  EXPECT_EQ(h.Doc().FeatureSet().AnchorClasses().FindClass(QStringLiteral("top")), nullptr);
  QStringList after;
  for (const TOutlineElement* e : tall->Layers().DefaultMaster()->Outline().Elements()) after << QString::number(int(e->ElementType()));
  EXPECT_EQ(after, before);  // the glyph's own outline is left alone
}
