// The private copy of an export turns the document's outlines into what an
// sfnt can hold: decorations, strokes, open contours, open corners, masks,
// overlaps and components are resolved on the copy as the options ask, and
// the document itself stays as it was.
#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <memory>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "export/exporttestsupport.h"
#include "export/opentypeexporter.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "document/univarsequences.h"
#include "geometry/outlinecontours.corners.h"
#include "geometry/outlinecontours.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlineissues.h"
#include "outline/outlinemetrics.h"
#include "outline/pathdecorations.h"
#include "overlap/strokeexpand.types.h"
#include "layout/tablerwtestsupport.h"
#include "support/documentedit.h"
#include "support/fontfiles.h"

using namespace qm;

namespace {

// A point given as {x, y} is on the curve. A third value of false makes it a control point, as in
// {4, 4, false}.
struct TPt {
  double X, Y;
  bool On = true;
};

// Builds the contour point by point and hands its ownership to the elements. The returned pointer
// does not own the path; callers use it to set a stroke or a mask, or to reach the contour's
// points, after the path is in place.
TOutlinePath* AddContour(TOutlineElements& aElements, const std::vector<TPt>& aPoints, bool aClosed = true,
                         TBezierCurve aCurve = TBezierCurve::bcQuadraticTTF) {
  auto contour = std::make_unique<TContour>(aCurve);
  for (const TPt& p : aPoints) contour->AddNewPointDouble(p.X, p.Y, p.On);
  contour->SetClosed(aClosed);
  return aElements.AddPath(std::move(contour));
}

// Clockwise, as TrueType contours run.
TOutlinePath* AddSquare(TOutlineElements& aElements, double x0, double y0, double x1, double y1, bool aClosed = true,
                        TBezierCurve aCurve = TBezierCurve::bcQuadraticTTF) {
  // Runs up the left side, along the top and down the right side. With aClosed false the four
  // points stay and the bottom edge is the gap, so an open square and a closed one have the same
  // points and the same box.
  return AddContour(aElements, {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, aClosed, aCurve);
}

// A negative code point leaves the glyph unencoded, which the tests on unused glyphs depend on.
// The glyph has to be added before the character, because the mapping takes its index.
TGlyphContainer* Add(TFontContainer& aDoc, const char* aName, int32_t aCodepoint = -1) {
  aDoc.BeginUpdate();
  TGlyphContainer* glyph = aDoc.AddGlyph();
  glyph->SetName(QString::fromLatin1(aName));
  if (aCodepoint >= 0) aDoc.AddCharacter(aCodepoint, glyph->GlyphIndex());
  aDoc.EndUpdate();
  return glyph;
}

TOutlineElements& Elements(TGlyphContainer* aGlyph) { return aGlyph->MainOutline()->Elements(); }

// Exports to a stream, checks that the document is unchanged and reads the
// font back into aBack.
void ExportAndReadBack(TFontContainer& aDoc, TAbstractTTFExportOptions& aOptions, TFontContainer& aBack) {
  // The bytes are taken before the export and compared after it, so a step that worked on the
  // document instead of its copy shows up here in every test that comes this way. The check is not
  // fatal: the font is still read back and the caller's own checks still run.
  const QByteArray before = qmtest::FontBlockBytes(aDoc);
  const QByteArray font = qmtest::ExportToBytes(aDoc, aOptions);
  EXPECT_EQ(qmtest::FontBlockBytes(aDoc), before) << "the export changed the document";
  qmtest::ImportWithSourceNames(aBack, font);
}

// Returns a reference and so has no null to give back. A glyph that is missing from the font
// raises an exception carrying its name, instead of failing later on a null pointer.
TOutlineBase& OutlineOf(TFontContainer& aDoc, const char* aName) {
  TGlyphContainer* glyph = nullptr;
  if (!aDoc.GlyphByName(QString::fromLatin1(aName), glyph) || !glyph)
    throw Exception(QStringLiteral("no glyph %1").arg(QString::fromLatin1(aName)));
  return glyph->Layers().DefaultMaster()->Outline();
}

// Each test gets a new fixture object and with it a new document and new options, but the
// application settings are shared by the whole process. That is why the settings are saved, set to
// known values in SetUp and put back in TearDown.
class ExportCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyOutlineIssueSettingsFromApplication();
    AppSettings().FontExportForceNotdef = true;
    AppSettings().FontExportFlattenComponents = false;
    AppSettings().FontExportExcludeUnusedGlyphs = false;
    doc.Init(false, 0);
    // The read-back font is searched by glyph name, so the names have to be written and come back
    // as the tests gave them.
    options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
  }
  // Runs after a failed assertion as well, so a test that changes a setting halfway and then stops
  // does not pass it on to the next one.
  void TearDown() override {
    AppSettings().FontExportForceNotdef = fForceNotdef;
    AppSettings().FontExportFlattenComponents = fFlattenComponents;
    AppSettings().FontExportExcludeUnusedGlyphs = fExcludeUnused;
  }
  // Hides the free function of the same name inside the fixture, so the body has to write ::Add to
  // reach it.
  TGlyphContainer* Add(const char* aName, int32_t aCodepoint = -1) { return ::Add(doc, aName, aCodepoint); }
  // Reads into a new container each time, so a test can export repeatedly with other options.
  // Outlines and components taken from the previous read-back are gone after the next call and
  // must be fetched again.
  void ExportAndReadBack() {
    back = std::make_unique<TFontContainer>();
    ::ExportAndReadBack(doc, options, *back);
  }
  TOutlineBase& BackOutline(const char* aName) { return OutlineOf(*back, aName); }

  TFontContainer doc;
  std::unique_ptr<TFontContainer> back;
  TCustomTTFExportOptions options;

 private:
  // The settings as the test found them.
  const bool fForceNotdef = AppSettings().FontExportForceNotdef;
  // Member initialisers run when the fixture is constructed, which is before SetUp, so these hold
  // the values from before the test changed them.
  const bool fFlattenComponents = AppSettings().FontExportFlattenComponents;
  const bool fExcludeUnused = AppSettings().FontExportExcludeUnusedGlyphs;
};

}  // namespace

namespace {

// A base glyph only the web output holds, placed in aGlyph as its component.
TGlyphContainer* WebOnly(TFontContainer& aFont, TGlyphContainer* aGlyph) {
  // The base gets its export options here but no outline. The case draws into the returned glyph
  // afterwards, and since aGlyph refers to the base by component, it shows whatever is drawn
  // later.
  TGlyphContainer* base = ::Add(aFont, "web.base");
  qmtest::Edit(aFont, [&] { base->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoWeb}); });
  Elements(aGlyph).AddComponent()->Component().SetGlyphAndIndex(base);
  return base;
}

// Paired with WebOnly: the base is marked for the web alone, so a desktop export leaves it out and
// its user has to take over the base's outline.
void DesktopOnly(TCustomTTFExportOptions& aOptions) { aOptions.ExportOption = TGlyphExportOption::eoDesktop; }

}  // namespace

// One glyph "g" per case; what the written glyph holds after the step.
TEST_F(ExportCopy, OutlineStepsResolveWhatAFontCannotHold) {
  struct Case {
    const char* Name;
    std::function<void(TFontContainer&, TGlyphContainer*)> Build;
    // May be empty, which means the default options; it is tested before it is called.
    std::function<void(TCustomTTFExportOptions&)> Options;
    // Contours and points are counted in the font read back, after all steps have run. The width
    // helps to tell which part survived when the counts alone would fit more than one result.
    int Contours;
    int Points;
    double Width;  // of the written glyph's box
  };
  const Case cases[] = {
      {"corner decoration placed at its node",
       [](TFontContainer& t, TGlyphContainer* g) {
         AddSquare(Elements(g), 0, 0, 100, 100);
         TGlyphContainer* piece = ::Add(t, "corner.piece");
         // Three points, open, with the middle one off the curve: a small rounded corner. Put in
         // place of one node of the square it gives 4 - 1 + 3 = 6 points, and the box stays 100
         // wide.
         AddContour(Elements(piece), {{0, 12}, {4, 4, false}, {12, 0}}, false);
         TGlyphLayerMaster* layer = g->Layers().DefaultMaster();
         TPathDecoration* d = layer->PathDecorations().Add();
         d->DecorationType = TPathDecorationType::pdCorner;
         d->Glyph = piece;
         TOutlinePath* path = nullptr;
         ASSERT_TRUE(Elements(g).ElementAsPath(0, path));
         // Point 1 of the square is its top left node, (0, 100). The decoration refers to the node
         // by its id, so the path has to exist before this line.
         d->NodeId = path->Contour()[1]->NodeId();
       },
       {}, 1, 6, 100},
      {"stroked open path expanded before open contours go",
       [](TFontContainer&, TGlyphContainer* g) {
         TStrokeAttrs pen;
         pen.Width = 40;
         // A vertical line at x = 100 with a pen of 40 becomes the closed rectangle from x = 80 to
         // 120, hence 4 points and a width of 40. Were open contours dropped first, nothing would
         // be left to expand.
         AddContour(Elements(g), {{100, 0}, {100, 400}}, false)->SetStrokeAttrs(pen);
       },
       {}, 1, 4, 40},
      {"open contours excluded",
       [](TFontContainer&, TGlyphContainer* g) {
         // The next three cases build the same pair, an open square at 0 to 100 and a closed one
         // at 200 to 300. Excluding leaves the closed one with a width of 100; closing keeps both,
         // with 8 points over 0 to 300.
         AddSquare(Elements(g), 0, 0, 100, 100, false);
         AddSquare(Elements(g), 200, 0, 300, 100);
       },
       [](TCustomTTFExportOptions& o) { o.OpenContours = TOpenContours::ocExclude; }, 1, 4, 100},
      {"open contours closed",
       [](TFontContainer&, TGlyphContainer* g) {
         AddSquare(Elements(g), 0, 0, 100, 100, false);
         AddSquare(Elements(g), 200, 0, 300, 100);
       },
       [](TCustomTTFExportOptions& o) { o.OpenContours = TOpenContours::ocClose; }, 2, 8, 300},
      {"open contours drawn as double strokes",
       [](TFontContainer&, TGlyphContainer* g) {
         AddSquare(Elements(g), 0, 0, 100, 100, false);
         AddSquare(Elements(g), 200, 0, 300, 100);
       },
       [](TCustomTTFExportOptions& o) { o.OpenContours = TOpenContours::ocDoubleStroke; }, 2, 14, 300},
      {"open corners of a static output closed again",
       [](TFontContainer&, TGlyphContainer* g) {
         TOutlinePath* path = AddContour(Elements(g), {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true,
                                         TBezierCurve::bcCubicCFF);
         // The flag is set on all four corners before the call, and each corner then becomes two
         // points, 4 to 8. The assertion proves that the corners really are open before the
         // export; without it a call that did nothing would also end in the expected 4 points.
         for (TTrueTypePoint* p : path->Contour()) p->Flags.Include(TTrueTypePointFlag::ttpfExtendCorners);
         ExtendCorners(path->Contour());
         ASSERT_EQ(path->Contour().Count(), 8);
       },
       {}, 1, 4, 100},
      {"mask cuts the path before it",
       [](TFontContainer&, TGlyphContainer* g) {
         AddSquare(Elements(g), 0, 0, 200, 200);
         // The mask covers x from 100 to 300 and reaches 50 beyond the square above and below, so
         // it takes the right half off cleanly. What remains is 0 to 100 by 0 to 200: one contour,
         // 4 points, width 100.
         AddSquare(Elements(g), 100, -50, 300, 250)->SetMask(true);
       },
       {}, 1, 4, 100},
      {"overlaps removed",
       [](TFontContainer&, TGlyphContainer* g) {
         AddSquare(Elements(g), 0, 0, 200, 200);
         // Each square keeps three corners outside the other, and the two crossings add two more,
         // so the union has 3 + 3 + 2 = 8 points.
         AddSquare(Elements(g), 100, 100, 300, 300);
       },
       [](TCustomTTFExportOptions& o) { o.ContourAction = TContourAction::conRemoveOverlap; }, 1, 8, 300},
      {"overlaps kept without the option",
       [](TFontContainer&, TGlyphContainer* g) {
         // Both untouched squares also come to 8 points and a width of 300, so the contour count,
         // 2 against 1, is what tells this case from the one above.
         AddSquare(Elements(g), 0, 0, 200, 200);
         AddSquare(Elements(g), 100, 100, 300, 300);
       },
       {}, 2, 8, 300},
      // A composite whose base leaves the font is decomposed after the copy
      // learnt what each glyph holds: what the base brings still goes
      // through every later step.
      {"a stroke the leaving base brought along expanded",
       [](TFontContainer& t, TGlyphContainer* g) {
         TStrokeAttrs pen;
         pen.Width = 40;
         // WebOnly places the empty base in the glyph first and the stroke is then drawn into the
         // base. The expected numbers equal those of the stroke drawn directly in the glyph, and
         // the next three cases repeat their direct counterparts in the same way.
         AddContour(Elements(WebOnly(t, g)), {{100, 0}, {100, 400}}, false)->SetStrokeAttrs(pen);
       },
       DesktopOnly, 1, 4, 40},
      {"an open contour the leaving base brought along excluded",
       [](TFontContainer& t, TGlyphContainer* g) {
         TGlyphContainer* base = WebOnly(t, g);
         AddSquare(Elements(base), 0, 0, 100, 100, false);
         AddSquare(Elements(base), 200, 0, 300, 100);
       },
       DesktopOnly, 1, 4, 100},
      {"a mask the leaving base brought along cuts",
       [](TFontContainer& t, TGlyphContainer* g) {
         TGlyphContainer* base = WebOnly(t, g);
         AddSquare(Elements(base), 0, 0, 200, 200);
         AddSquare(Elements(base), 100, -50, 300, 250)->SetMask(true);
       },
       DesktopOnly, 1, 4, 100},
      {"open corners the leaving base brought along closed",
       [](TFontContainer& t, TGlyphContainer* g) {
         TOutlinePath* path = AddContour(Elements(WebOnly(t, g)), {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true,
                                         TBezierCurve::bcCubicCFF);
         for (TTrueTypePoint* p : path->Contour()) p->Flags.Include(TTrueTypePointFlag::ttpfExtendCorners);
         ExtendCorners(path->Contour());
       },
       DesktopOnly, 1, 4, 100},
      {"an element beyond the coordinate range left out",
       [](TFontContainer&, TGlyphContainer* g) {
         AddSquare(Elements(g), 0, 0, 100, 100);
         // TrueType stores coordinates as signed 16-bit numbers, at most 32767, so a square at
         // 40000 cannot be written. The near square has to survive unchanged, which shows that the
         // element goes and not the whole glyph.
         AddSquare(Elements(g), 40000, 0, 40100, 100);
       },
       {}, 1, 4, 100},
      // The hybrid's member is decomposed first; the far square it brings
      // is left out by the step after.
      {"what a hybrid's member brings left out beyond the coordinate range",
       [](TFontContainer& t, TGlyphContainer* g) {
         TGlyphContainer* member = ::Add(t, "member");
         AddSquare(Elements(member), 0, 0, 100, 100);
         AddSquare(Elements(member), 40000, 0, 40100, 100);
         // A path next to a component makes the glyph a hybrid, while a TrueType glyph is either
         // simple or composite. After decomposing there are three squares; without the far one, 0
         // to 100 and 200 to 300 remain, which gives 2 contours, 8 points and a width of 300.
         AddSquare(Elements(g), 200, 0, 300, 100);
         Elements(g).AddComponent()->Component().SetGlyphAndIndex(member);
       },
       {}, 2, 8, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every case has its own font and options, so neither a glyph such as "web.base" nor an option
    // carries over. The fixture still matters here for the application settings.
    TFontContainer font;
    font.Init(false, 0);
    TCustomTTFExportOptions caseOptions;
    caseOptions.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
    TGlyphContainer* g = ::Add(font, "g", 0x67);
    c.Build(font, g);
    // An ASSERT inside a Build function returns from that function alone. Without this check the
    // loop would go on to export a glyph that was only half built.
    if (HasFatalFailure()) return;
    if (c.Options) c.Options(caseOptions);
    TFontContainer written;
    ::ExportAndReadBack(font, caseOptions, written);
    TOutlineBase& outline = OutlineOf(written, "g");
    EXPECT_EQ(outline.NumberOfContours(), c.Contours);
    EXPECT_EQ(outline.NumberOfPoints(), c.Points);
    const TDoubleRect box = outline.BoundingBox();
    // A unit of tolerance leaves room for rounding to whole font units and for curve conversion.
    EXPECT_NEAR(box.Right - box.Left, c.Width, 1);
  }
}

// A TrueType composite places members by 2.14 scales in their own direction:
// the first two are decomposed. A member of an empty glyph is placed like
// any other, so a composite of an empty glyph stays a composite, and so do
// the composites that place it.
TEST_F(ExportCopy, MembersTrueTypeCannotPlaceAreDecomposed) {
  TGlyphContainer* box = Add("box");
  AddSquare(Elements(box), 0, 0, 100, 100);
  TGlyphContainer* empty = Add("empty");
  TGlyphContainer* hollow = Add("hollow");
  Elements(hollow).AddComponent()->Component().SetGlyphAndIndex(empty);
  // Makes an encoded composite of the given glyphs and returns its first component, so the caller
  // can change that one's placement afterwards. The list must not be empty where the result is
  // used, as it would then be null.
  auto member = [&](const char* aName, int32_t aCodepoint, std::initializer_list<TGlyphContainer*> aGlyphs) {
    TGlyphContainer* glyph = Add(aName, aCodepoint);
    TOutlineComponent* first = nullptr;
    for (TGlyphContainer* g : aGlyphs) {
      TOutlineComponent* component = Elements(glyph).AddComponent();
      component->Component().SetGlyphAndIndex(g);
      if (!first) first = component;
    }
    return first;
  };
  // A 2.14 number runs from -2 to just below 2, so a scale of 3 does not fit. Decomposing writes
  // the scaled points instead, and the box of 100 becomes 300 wide.
  member("scaled", 0x61, {box})->Component().xScale = 3;
  // The size does not change here, so the expected width stays 100 and the glyph type alone shows
  // that the member was decomposed.
  member("reversed", 0x62, {box})->Component().OppositeDirection = true;
  member("beside", 0x63, {box, empty});
  member("chained", 0x64, {box, hollow});
  member("kept", 0x65, {box});
  ExportAndReadBack();
  // For a simple glyph the element count is its one path, for a composite it is the number of
  // members. "beside" and "chained" must therefore still have 2, so an empty member may not be
  // dropped. "hollow" keeps its single member although its box has no width.
  const struct {
    const char* Name;
    TGlyphType Type;
    int Elements;
    double Width;
  } expected[] = {{"scaled", TGlyphType::gtSimple, 1, 300},
                  {"reversed", TGlyphType::gtSimple, 1, 100},
                  {"beside", TGlyphType::gtComposite, 2, 100},
                  {"chained", TGlyphType::gtComposite, 2, 100},
                  {"kept", TGlyphType::gtComposite, 1, 100},
                  {"hollow", TGlyphType::gtComposite, 1, 0}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.Name);
    TOutlineBase& outline = BackOutline(e.Name);
    EXPECT_EQ(outline.GlyphType(), e.Type);
    EXPECT_EQ(outline.Elements().Count(), e.Elements);
    const TDoubleRect box = outline.BoundingBox();
    EXPECT_NEAR(box.Right - box.Left, e.Width, 1);
  }
}

TEST_F(ExportCopy, NestedComponentsFlattenOnlyWhenTheSettingAsks) {
  TGlyphContainer* base = Add("base");
  AddSquare(Elements(base), 0, 0, 100, 100);
  TGlyphContainer* middle = Add("middle");
  TOutlineComponent* inner = Elements(middle).AddComponent();
  inner->Component().SetGlyphAndIndex(base);
  inner->Component().offsetX = 10;
  TGlyphContainer* top = Add("top", 0x74);
  TOutlineComponent* outer = Elements(top).AddComponent();
  outer->Component().SetGlyphAndIndex(middle);
  outer->Component().offsetX = 5;
  // The same document is exported under both settings. That works because an export leaves it
  // untouched; a flattening that reached the document would also be caught in the byte comparison.
  for (bool flatten : {false, true}) {
    SCOPED_TRACE(flatten);
    AppSettings().FontExportFlattenComponents = flatten;
    ExportAndReadBack();
    TOutlineComponent* written = nullptr;
    ASSERT_TRUE(BackOutline("top").Elements().ElementAsComponent(0, written));
    auto* member = dynamic_cast<TGlyphContainer*>(written->Component().Glyph());
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Name(), flatten ? QStringLiteral("base") : QStringLiteral("middle"));
    // Flattened, "top" names "base" directly and has to carry both offsets, 5 + 10 = 15; nested,
    // it keeps its own 5 and "middle" adds the 10. The left edge is 15 either way, so the setting
    // changes the structure and not the drawing.
    EXPECT_DOUBLE_EQ(written->Component().offsetX, flatten ? 15 : 5);
    EXPECT_DOUBLE_EQ(BackOutline("top").BoundingBox().Left, 15);
  }
}

TEST_F(ExportCopy, ComponentActionsDecomposeByCondition) {
  TGlyphContainer* box = Add("box");
  AddSquare(Elements(box), 0, 0, 100, 100);
  TGlyphContainer* plain = Add("plain", 0x70);
  Elements(plain).AddComponent()->Component().SetGlyphAndIndex(box);
  TGlyphContainer* scaled = Add("scaled", 0x73);
  TOutlineComponent* half = Elements(scaled).AddComponent();
  half->Component().SetGlyphAndIndex(box);
  half->Component().xScale = 0.5;
  half->Component().yScale = 0.5;
  // Each composite has a single member, so there is nothing to overlap: the overlapping action
  // decomposes neither, and the action that joins both conditions takes the scaled one alone.
  const struct {
    TComponentAction Action;
    bool Plain, Scaled;  // decomposed
  } cases[] = {{TComponentAction::comNoChange, false, false},
               {TComponentAction::comDecomposeScaled, false, true},
               {TComponentAction::comDecomposeOverlapping, false, false},
               {TComponentAction::comDecomposeOverScal, false, true},
               {TComponentAction::comDecomposeAll, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Action));
    options.ComponentAction = c.Action;
    ExportAndReadBack();
    EXPECT_EQ(BackOutline("plain").GlyphType() == TGlyphType::gtSimple, c.Plain);
    EXPECT_EQ(BackOutline("scaled").GlyphType() == TGlyphType::gtSimple, c.Scaled);
    // Half of 100, whichever way the glyph is written: as a scaled member or as a path with the
    // scale worked into its points.
    EXPECT_NEAR(BackOutline("scaled").BoundingBox().Right, 50, 1);
  }
}

namespace {

// Reads big-endian, as sfnt data is stored. A position outside the data gives 0 instead of
// failing, so callers check the size of a table before they trust a zero. The uint32_t result also
// lets U32 shift the high half by 16 without overflowing a signed int.
uint32_t U16(const QByteArray& aData, int aAt) {
  if (aAt < 0 || aAt + 2 > aData.size()) return 0;
  return (uint32_t(uint8_t(aData[aAt])) << 8) | uint8_t(aData[aAt + 1]);
}
uint32_t U32(const QByteArray& aData, int aAt) { return U16(aData, aAt) << 16 | U16(aData, aAt + 2); }

// A table of an sfnt by its tag; empty when the font has none.
QByteArray Table(const QByteArray& aFont, const char* aTag) {
  // The number of tables is at byte 4 and the directory starts at byte 12, with 16 bytes per
  // entry: the tag first, the table's offset at +8 and its length at +12. The second entry, for
  // example, starts at 28.
  for (uint32_t i = 0; i < U16(aFont, 4); ++i) {
    const int at = 12 + 16 * int(i);
    if (aFont.mid(at, 4) == aTag) return aFont.mid(int(U32(aFont, at + 8)), int(U32(aFont, at + 12)));
  }
  return {};
}

}  // namespace

// Unused glyphs go only when the setting asks; a glyph used only by a glyph
// that goes is unused in the next round.
TEST_F(ExportCopy, UnusedGlyphsAreLeftOutUntilNothingChanges) {
  TGlyphContainer* member = Add("member");
  AddSquare(Elements(member), 0, 0, 100, 100);
  TGlyphContainer* user = Add("user", 0x75);
  Elements(user).AddComponent()->Component().SetGlyphAndIndex(member);
  TGlyphContainer* orphanBase = Add("orphan.base");
  AddSquare(Elements(orphanBase), 0, 0, 50, 50);
  TGlyphContainer* orphan = Add("orphan");
  Elements(orphan).AddComponent()->Component().SetGlyphAndIndex(orphanBase);
  // "orphan" has no code point and no user, so it goes in the first round. "orphan.base" is still
  // named by it then and goes in the next. "member" is unencoded too, but the encoded "user" holds
  // it.
  const struct {
    bool Exclude;
    QStringList Names;
  } cases[] = {{false, {".notdef", "space", "member", "user", "orphan.base", "orphan"}},
               {true, {".notdef", "space", "member", "user"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Exclude);
    AppSettings().FontExportExcludeUnusedGlyphs = c.Exclude;
    ExportAndReadBack();
    EXPECT_EQ(qmtest::GlyphNamesOf(*back), c.Names);
    // Checks that "user" still refers to its member; had the member's outline been merged into it,
    // the glyph would read back as simple.
    EXPECT_EQ(BackOutline("user").GlyphType(), TGlyphType::gtComposite);
  }
}

// A glyph that is only another's colour layer is unused once that glyph goes:
// the round after it computes the member flags again.
TEST_F(ExportCopy, AColourLayerOfAGlyphThatGoesIsUnusedInTheNextRound) {
  TGlyphContainer* layer = Add("paint.layer");
  AddSquare(Elements(layer), 0, 0, 60, 60);
  TGlyphContainer* paint = Add("paint");
  AddSquare(Elements(paint), 0, 0, 70, 70);
  TGlyphContainer* kept = Add("kept", 0x6B);
  AddSquare(Elements(kept), 0, 0, 80, 80);
  doc.BeginUpdate();
  // "paint" has neither a code point nor a user, and this entry is what refers to "paint.layer".
  // Both have outlines of their own, so being empty cannot be the reason they go.
  paint->EditColorGlyphs().Add(layer, 0);
  doc.EndUpdate();
  options.ColorFormat = TColorFormat::cfCOLR;
  AppSettings().FontExportExcludeUnusedGlyphs = true;
  ExportAndReadBack();
  EXPECT_EQ(qmtest::GlyphNamesOf(*back), (QStringList{".notdef", "space", "kept"}));
}

// What only leaving glyphs name leaves with them, however deep: a chain of
// unused composites, a colour layer's own component; a glyph a staying one
// also names stays. A glyph left out for its export flag is decomposed into
// its user, so what it named goes in the round after.
TEST_F(ExportCopy, WhatOnlyLeavingGlyphsNameLeavesWithThem) {
  TGlyphContainer* previous = Add("chain.0");
  AddSquare(Elements(previous), 0, 0, 40, 40);
  for (const char* name : {"chain.1", "chain.2", "chain.3", "chain.4", "chain.5"}) {
    TGlyphContainer* link = Add(name);
    Elements(link).AddComponent()->Component().SetGlyphAndIndex(previous);
    // Each link has the one before it as its component, so after the loop "chain.5" is the end
    // that nothing uses and "chain.0" lies five levels below it.
    previous = link;
  }
  TGlyphContainer* shared = Add("shared");
  AddSquare(Elements(shared), 0, 0, 50, 50);
  // "shared" is now named by a leaving glyph, "chain.5", and below by the encoded "user". Leaving
  // with the chain would take a member away from a glyph that stays.
  Elements(previous).AddComponent()->Component().SetGlyphAndIndex(shared);
  TGlyphContainer* user = Add("user", 0x76);
  Elements(user).AddComponent()->Component().SetGlyphAndIndex(shared);
  TGlyphContainer* layerBase = Add("paint.base");
  AddSquare(Elements(layerBase), 0, 0, 60, 60);
  TGlyphContainer* layer = Add("paint.layer");
  Elements(layer).AddComponent()->Component().SetGlyphAndIndex(layerBase);
  TGlyphContainer* paint = Add("paint");
  AddSquare(Elements(paint), 0, 0, 70, 70);
  TGlyphContainer* deep = Add("deep");
  AddSquare(Elements(deep), 0, 0, 30, 30);
  TGlyphContainer* hidden = Add("hidden");
  Elements(hidden).AddComponent()->Component().SetGlyphAndIndex(deep);
  TGlyphContainer* shown = Add("shown", 0x77);
  Elements(shown).AddComponent()->Component().SetGlyphAndIndex(hidden);
  doc.BeginUpdate();
  paint->EditColorGlyphs().Add(layer, 0);
  // "hidden" is left out by its own flag although the encoded "shown" uses it. "shown" takes over
  // the outline and reads back as simple, after which nothing refers to "deep" any more.
  hidden->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoNone});
  doc.EndUpdate();
  options.ColorFormat = TColorFormat::cfCOLR;
  AppSettings().FontExportExcludeUnusedGlyphs = true;
  ExportAndReadBack();
  EXPECT_EQ(qmtest::GlyphNamesOf(*back), (QStringList{".notdef", "space", "shared", "user", "shown"}));
  EXPECT_EQ(BackOutline("user").GlyphType(), TGlyphType::gtComposite);
  EXPECT_EQ(BackOutline("shown").GlyphType(), TGlyphType::gtSimple);
}

// A glyph reached only through a variation sequence is used, and so is the
// glyph a substitution makes of it; a glyph nothing reaches goes.
TEST_F(ExportCopy, VariationSequenceGlyphsAndTheirSubstitutesAreUsed) {
  tablerwtest::TTableDocument layout(5);  // g0 ... g4
  TFontContainer& font = layout.Font;
  font.BeginUpdate();
  font.AddCharacter(0x61, 1);
  font.EndUpdate();
  // The character 0x61 maps to g1, its sequence with the selector 0xFE00 leads to g2, and the
  // substitution added next turns g2 into g3. Nothing leads to g4, so it is missing from the
  // expected names.
  font.UniVarSequences().AddSequence(0x61, 0xFE00, font.Items(2));
  layout.AddFeature("latn", "DFLT", "salt", {layout.AddSingleSubst({{2, 3}})});
  AppSettings().FontExportExcludeUnusedGlyphs = true;
  TFontContainer written;
  ::ExportAndReadBack(font, options, written);
  EXPECT_EQ(qmtest::GlyphNamesOf(written), (QStringList{".notdef", "g1", "g2", "g3"}));
}

// The written tables take what the export settings recompute, and only then.
TEST_F(ExportCopy, AutomaticRangesAndMetricsOnlyWhenAsked) {
  doc.GlobalMetrics().fUnitsPerEm = 1000;
  for (int32_t cp = 0x41; cp <= 0x5A; ++cp) AddSquare(Elements(Add(qPrintable(QString(QChar(cp))), cp)), 0, 0, 100, 700);
  // The range starts empty and the subscript size at 1, values a recalculation visibly replaces. A
  // written 0 or 1 therefore means that the document's value was passed on.
  doc.GlobalMetrics().fUnicodeRange1 = 0;
  doc.FontMasters().DefaultMaster()->Metrics().SubscriptXSize = 1;
  // Each of the last two cases switches on one calculation and also checks that the other field
  // keeps its old value, so neither may bring the other along.
  const struct {
    TExportAutoCalcs AutoCalcs;
    bool BasicLatin;
    uint32_t SubscriptXSize;
  } cases[] = {{{}, false, 1},
               {{TExportAutoCalc::eacCharRanges}, true, 1},
               {{TExportAutoCalc::eacMetrics}, false, 700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.SubscriptXSize);
    options.AutoCalcs = c.AutoCalcs;
    const QByteArray os2 = Table(qmtest::ExportToBytes(doc, options), "OS/2");
    // Both fields read below lie within the first 78 bytes. Without this check a missing table
    // would read as 0 and look like a range bit that is properly clear.
    ASSERT_GE(os2.size(), 78);
    // The first Unicode range field is at byte 42 of OS/2 and its bit 0 stands for Basic Latin,
    // which the glyphs A to Z fall into. The subscript width is at byte 10.
    EXPECT_EQ((U32(os2, 42) & 1) != 0, c.BasicLatin);
    EXPECT_EQ(U16(os2, 10), c.SubscriptXSize);
  }
  EXPECT_EQ(doc.GlobalMetrics().fUnicodeRange1, 0u);
}

// Cubic curves reach a TrueType font converted, not reinterpreted as
// quadratic control points (which would raise this arch to 100).
TEST_F(ExportCopy, CubicCurvesAreConvertedForTrueType) {
  TGlyphContainer* arch = Add("arch", 0x61);
  AddContour(Elements(arch), {{0, 0}, {0, 100, false}, {100, 100, false}, {100, 0}}, true, TBezierCurve::bcCubicCFF);
  ExportAndReadBack();
  TOutlineBase& outline = BackOutline("arch");
  const TDoubleRect box = outline.BoundingBoxInk();
  // The cubic peaks at its middle, where the two control points at height 100 weigh 3/8 each: 37.5
  // + 37.5 = 75. Read as quadratic controls, they would have an implied on-curve point halfway
  // between them, at (50, 100).
  EXPECT_NEAR(box.Bottom - box.Top, 75, 1);
  EXPECT_NEAR(box.Right - box.Left, 100, 1);
  TOutlinePath* path = nullptr;
  ASSERT_TRUE(outline.Elements().ElementAsPath(0, path));
  EXPECT_EQ(path->Contour().BezierCurve(), TBezierCurve::bcQuadraticTTF);
}

// Release names are valid PostScript names; the document keeps its own.
TEST_F(ExportCopy, ReleaseNamesAreValidPostScriptNames) {
  AddSquare(Elements(Add("a b", 0x61)), 0, 0, 100, 100);
  // A space and parentheses are both barred from PostScript names, the one as white space and the
  // others as delimiters, so the two checks in the loop each have a name to work on.
  AddSquare(Elements(Add("(odd)", 0x62)), 0, 0, 100, 100);
  options.IncludeGlyphNames = TGlyphNameStyle::gnsRelease;
  ExportAndReadBack();
  const QStringList names = qmtest::GlyphNamesOf(*back);
  ASSERT_EQ(names.size(), doc.Count());
  for (const QString& name : names) {
    EXPECT_FALSE(name.isEmpty());
    for (QChar ch : name) {
      EXPECT_TRUE(ch.unicode() > 0x20 && ch.unicode() < 0x7F) << name.toStdString();
      EXPECT_FALSE(QStringLiteral("()[]{}<>/%").contains(ch)) << name.toStdString();
    }
  }
  // Replacing or dropping characters can make two names equal, so the names are also compared as a
  // set: the sizes match when there are no duplicates.
  EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
  // The initialised document already holds two glyphs, so the first one added here has index 2.
  EXPECT_EQ(doc.Items(2)->Name(), QStringLiteral("a b"));
}

// A composite carries its member's metrics when it is as wide as that member.
TEST_F(ExportCopy, UseMyMetricsFollowsTheAdvanceWidths) {
  TGlyphContainer* base = Add("base", 0x62);
  AddSquare(Elements(base), 0, 0, 100, 100);
  base->DefaultMetrics()->InitAW(300);
  const struct {
    const char* Name;
    int32_t Width;
    bool UseMetrics;
  } cases[] = {{"same", 300, true}, {"wider", 400, false}};
  for (const auto& c : cases) {
    TGlyphContainer* composite = Add(c.Name);
    TOutlineComponent* member = Elements(composite).AddComponent();
    member->Component().SetGlyphAndIndex(base);
    // The flag is set to the opposite of what is expected, so the test fails if the export merely
    // copies it and passes when it is worked out from the widths: 300 against 300 sets it, 400
    // against 300 clears it.
    member->Component().UseMetrics = !c.UseMetrics;  // stale either way
    composite->DefaultMetrics()->InitAW(c.Width);
  }
  ExportAndReadBack();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TOutlineComponent* member = nullptr;
    ASSERT_TRUE(BackOutline(c.Name).Elements().ElementAsComponent(0, member));
    EXPECT_EQ(member->Component().UseMetrics, c.UseMetrics);
  }
}

// A static PostScript font names its glyphs in the charset alone; TrueType
// and variable outputs list the names in 'post'.
TEST_F(ExportCopy, GlyphNamesGoToPostOnlyWithoutACharset) {
  AddSquare(Elements(Add("a", 0x61)), 0, 0, 100, 100);
  // Version 2.0 of 'post' carries a list of glyph names and version 3.0 carries none; the version
  // is the first 32-bit field of the table. The raw table is read because the names alone would
  // not show where they were stored.
  const struct {
    bool AsCFF;
    uint32_t PostVersion;
  } cases[] = {{false, 0x00020000}, {true, 0x00030000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.AsCFF);
    options.ExportAsCFF = c.AsCFF;
    const QByteArray post = Table(qmtest::ExportToBytes(doc, options), "post");
    ASSERT_GE(post.size(), 32);
    EXPECT_EQ(U32(post, 0), c.PostVersion);
  }
}
