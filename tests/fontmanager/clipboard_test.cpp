// Glyphs and contours through the clipboard: the real system clipboard
// between two font managers, and the recording service's map where the
// bytes on it are what a test looks at.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/selectedglyphlist.h"
#include "document/utils.meminifileex.h"
#include "fontdata/fontdata.streams.h"
#include "fontmanager/truetypefontmanager.clipboard.h"
#include "fontmanager/truetypefontmanager.outlinecommands.h"
#include "fontmanager/truetypefontmanager.palettes.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "support/systemclipboardui.h"
#include "foundation/utils.clipboardformats.h"
#include "geometry/outlinecontours.h"
#include "layout/featureset.h"
#include "outline/componentdepth.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "support/actionharness.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace {

using namespace qm;
using qmtest::TActionHarness;

using qmtest::kNotoSans;
// The recording service logs a message box with the prefix "message: ", so the constant holds the
// prefix as well.
const QString kUnsupported = QStringLiteral("message: The clipboard contains data that is not supported with this version.");

TGlyphLayerNew* MainLayer(TGlyphContainer* aGlyph) { return aGlyph->Layers().DefaultMaster(); }

// Compares exactly, without a tolerance, so it suits boxes that are copied and not ones that were
// scaled or rounded.
bool SameRect(const TDoubleRect& a, const TDoubleRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// The points of a path element as text, one contour per entry.
QStringList PathTexts(TOutlineElements& aElements, int aFrom) {
  // Points are written as "x,y" with an "o" after those off the curve and a space after each.
  // Elements before aFrom are skipped, so a test can look at just what a paste appended. A
  // component gives the one word "component".
  QStringList out;
  for (int i = aFrom; i < aElements.Count(); ++i) {
    TOutlinePath* path = nullptr;
    if (!aElements.ElementAsPath(i, path)) {
      out << QStringLiteral("component");
      continue;
    }
    QString text;
    for (const TTrueTypePoint* p : path->Contour())
      text += QStringLiteral("%1,%2%3 ").arg(p->Coordinate.X).arg(p->Coordinate.Y).arg(p->OnCurve ? "" : "o");
    out << text;
  }
  return out;
}

// Replaces the whole selection by this glyph; copy and paste both act on the selected glyphs, so
// it is called before either.
void SelectOne(TActionHarness& aHarness, TGlyphContainer* aGlyph) { aHarness.Select({aGlyph->GlyphIndex()}); }

// A manager whose clipboard is the system's: what it copies another reads.
struct TSystemClipboardHarness : TActionHarness {
  // Service is built on the UI of the base class, which exists by then. The manager gets the
  // pointer in the body, once Service itself is constructed.
  TSystemClipboardHarness() : Service(UI) { Manager.SetUIService(&Service); }
  qmtest::TSystemClipboardUI Service;
};

TEST(ClipboardExchange, ContoursBetweenTwoManagersDecomposeWhatTheTargetLacks) {
  TSystemClipboardHarness source;
  TSystemClipboardHarness target;
  QString skip;
  if (!source.OpenDejaVuSans(skip) || !target.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  // Source: the first contour of "o" and a component of "A".
  TGlyphContainer* o = source.Glyph(QStringLiteral("o"));
  TGlyphContainer* a = source.Glyph(QStringLiteral("A"));
  TOutlineElements& elements = MainLayer(o)->Outline().Elements();
  // Added at the end, so the component is the last element and Count() - 1 finds it below.
  elements.AddComponent()->Component().SetGlyphAndIndex(a);
  SelectOne(source, o);
  TGlyphLayerSelection& selection = MainLayer(o)->Selection();
  selection.ClearSelections();
  // The component is selected before the contour on purpose: the paste is expected to follow the
  // order of the elements and not that of the selection.
  selection.AddElementSelection(elements.Count() - 1);
  selection.AddElementSelection(0);
  TClipboardCommands(source.Manager).CopySelectedContours();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  // The formats are read from the system clipboard itself, so this also shows that the bytes left
  // the first manager.
  ASSERT_TRUE(data->hasFormat(kClipboardContourData));
  EXPECT_TRUE(data->hasFormat(kClipboardSVG));
  EXPECT_TRUE(data->hasFormat(kClipboardEPS));
  EXPECT_EQ(data->text(), QStringLiteral("Font Data"));

  // Target: a font without "A", pasted into "x".
  target.Doc().BeginUpdate();
  // Renaming is enough to make the target lack the glyph, since the component is matched by name.
  // The outline stays in the font but must not be used.
  target.Glyph(QStringLiteral("A"))->SetName(QStringLiteral("A.renamed"));
  target.Doc().EndUpdate();
  TGlyphContainer* x = target.Glyph(QStringLiteral("x"));
  TOutlineElements& targetElements = MainLayer(x)->Outline().Elements();
  // Remembered so that only the appended elements are compared and the glyph's own contours do not
  // matter.
  const int before = targetElements.Count();
  SelectOne(target, x);
  TClipboardCommands(target.Manager).PasteSelectedContours();

  // First the contour of "o", then the outline of "A" in place of the component. Both fonts are
  // DejaVu Sans, so no scaling enters into it.
  QStringList expected = PathTexts(elements, 0).mid(0, 1);
  expected += PathTexts(MainLayer(source.Glyph(QStringLiteral("A")))->Outline().Elements(), 0);
  EXPECT_EQ(PathTexts(targetElements, before), expected);
  // Decomposing a component the target lacks is normal and brings up no message.
  EXPECT_EQ(target.UI.Requests(QStringLiteral("message")), QStringList());

  // Into a font that has "A" the component stays a component.
  TGlyphContainer* y = source.Glyph(QStringLiteral("y"));
  TOutlineElements& yElements = MainLayer(y)->Outline().Elements();
  const int yBefore = yElements.Count();
  SelectOne(source, y);
  TClipboardCommands(source.Manager).PasteSelectedContours();
  // The clipboard still holds the same copy. This time the second element is expected as a
  // component, so the choice is made at paste time.
  EXPECT_EQ(PathTexts(yElements, yBefore), (QStringList{expected[0], QStringLiteral("component")}));
}

// A glyph copied where the layer lies between two masters carries the
// anchors at that location, as it carries the outline there: a plain paste
// into a static font gives both.
TEST(ClipboardExchange, AGlyphCopiedBetweenMastersBringsItsInterpolatedAnchors) {
  TSystemClipboardHarness source;
  TSystemClipboardHarness target;
  QString skip;
  if (!source.OpenTwoMasters(skip) || !target.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  TGlyphContainer* square = source.Glyph(QStringLiteral("square"));
  TFontMasters& masters = source.Doc().FontMasters();
  ASSERT_EQ(masters.Count(), 2);
  TGlyphAnchors& anchors = source.Doc().FeatureSet().Anchors();
  TAnchorClass* top = source.Doc().FeatureSet().AnchorClasses().ForceClass(QStringLiteral("top"));
  source.Doc().BeginUpdate();
  for (int m = 0; m < 2; ++m) {
    TOTGPOSAnchor* anchor = anchors.ForceAnchor(square, top, false, 0, masters.Items(m));
    // The masters get 100,500 and 300,600, far enough apart that the midpoint cannot be mistaken
    // for either.
    anchor->XCoord = int16_t(100 + 200 * m);
    anchor->YCoord = int16_t(500 + 100 * m);
  }
  source.Doc().EndUpdate();
  SelectOne(source, square);
  // Halfway between the two masters; the copy takes the location from the manager's selected
  // layer.
  source.Manager.SelectedLayerInstance().SetInstance(TVarTuple{0.5});
  const std::unique_ptr<TVarAnchorLayerInstance> between =
      anchors.InstanceNeededEx(square, top, false, source.Manager.SelectedLayerInstance().Layer());
  ASSERT_EQ(between->Anchors().Count(), 1);
  // A copy of the anchor, so expected does not depend on the instance that between owns.
  const TOTGPOSAnchor expected = *between->Anchors().Item(0);
  // Halfway from 100 to 300 is 200, and from 500 to 600 is 550. Checked here so that a wrong
  // interpolation is not blamed on the clipboard.
  EXPECT_EQ(expected.XCoord, 200);
  EXPECT_EQ(expected.YCoord, 550);
  TClipboardCommands(source.Manager).CopySelectedGlyphs();

  TGlyphContainer* x = target.Glyph(QStringLiteral("x"));
  SelectOne(target, x);
  TClipboardCommands(target.Manager).PasteSelectedGlyphs(false);
  TAnchorClass* pastedTop = target.Doc().FeatureSet().AnchorClasses().FindClass(QStringLiteral("top"));
  ASSERT_NE(pastedTop, nullptr);
  // The target is a static font, so the interpolated anchor must land at its default master.
  const TOTGPOSAnchor* pasted = target.Doc().FeatureSet().Anchors().FindAnchor(
      x, pastedTop, false, 0, target.Doc().FontMasters().DefaultMaster());
  ASSERT_TRUE(TOTGPOSAnchor::IsValid(pasted));
  // Scaled to the target's units per em, as the outline is.
  const double scale = double(target.Doc().GlobalMetrics().fUnitsPerEm) / source.Doc().GlobalMetrics().fUnitsPerEm;
  // Rounded after scaling, since anchor coordinates are whole numbers.
  EXPECT_EQ(pasted->XCoord, RoundToInt(expected.XCoord * scale));
  EXPECT_EQ(pasted->YCoord, RoundToInt(expected.YCoord * scale));
}

// Two variable fonts whose masters stand at the same places under other
// names: a plain paste fills the target's masters at those places and adds
// none, and each master takes its own outline and anchors.
TEST(ClipboardExchange, AGlyphPastedIntoMastersNamedOtherwiseFillsThem) {
  TSystemClipboardHarness source;
  TSystemClipboardHarness target;
  QString skip;
  if (!source.OpenTwoMasters(skip) || !target.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  TFontMasters& masters = target.Doc().FontMasters();
  ASSERT_EQ(masters.Count(), 2);
  // With other names, a paste that matched masters by name would find none and add its own.
  for (int m = 0; m < 2; ++m) masters.Items(m)->SetName(QStringLiteral("Other %1").arg(m));
  TGlyphContainer* square = source.Glyph(QStringLiteral("square"));
  TFontMaster* far = source.Doc().FontMasters().Items(1);
  const TDoubleRect farBox = square->Layers().FindByMaster(far)->Outline().BoundingBox();
  // If the two masters had the same box, filling the second with the first one's outline would go
  // unnoticed.
  ASSERT_FALSE(SameRect(farBox, MainLayer(square)->Outline().BoundingBox()));
  TAnchorClass* top = source.Doc().FeatureSet().AnchorClasses().ForceClass(QStringLiteral("top"));
  source.Doc().BeginUpdate();
  // Only the second master gets an anchor, so an anchor found there in the target cannot come from
  // the default master.
  TOTGPOSAnchor* anchor = source.Doc().FeatureSet().Anchors().ForceAnchor(square, top, false, 0, far);
  anchor->XCoord = 321;
  anchor->YCoord = 654;
  source.Doc().EndUpdate();
  SelectOne(source, square);
  TClipboardCommands(source.Manager).CopySelectedGlyphs();

  TGlyphContainer* x = target.Glyph(QStringLiteral("tall"));
  ASSERT_NE(x, nullptr);
  SelectOne(target, x);
  TClipboardCommands(target.Manager).PasteSelectedGlyphs(false);
  // Stops before Items(1) is used: with an added master the index might no longer mean the same
  // place.
  ASSERT_EQ(masters.Count(), 2);
  TGlyphLayerMaster* pasted = x->Layers().FindByMaster(masters.Items(1));
  ASSERT_NE(pasted, nullptr);
  // No scaling is expected, as both managers opened the same two-master font.
  EXPECT_TRUE(SameRect(pasted->Outline().BoundingBox(), farBox));
  TAnchorClass* pastedTop = target.Doc().FeatureSet().AnchorClasses().FindClass(QStringLiteral("top"));
  ASSERT_NE(pastedTop, nullptr);
  const TOTGPOSAnchor* pastedAnchor =
      target.Doc().FeatureSet().Anchors().FindAnchor(x, pastedTop, false, 0, masters.Items(1));
  ASSERT_TRUE(TOTGPOSAnchor::IsValid(pastedAnchor));
  EXPECT_EQ(pastedAnchor->XCoord, 321);
  EXPECT_EQ(pastedAnchor->YCoord, 654);
}

TEST(ClipboardExchange, AComponentThatWouldMakeAGlyphUseItselfArrivesDecomposed) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  TGlyphContainer* o = h.Glyph(QStringLiteral("o"));
  TGlyphContainer* a = h.Glyph(QStringLiteral("A"));
  TOutlineElements& elements = MainLayer(o)->Outline().Elements();
  // "o" now uses "A". Pasting that component into "A" would make "A" contain itself.
  elements.AddComponent()->Component().SetGlyphAndIndex(a);
  SelectOne(h, o);
  MainLayer(o)->Selection().ClearSelections();
  // Only the component is selected, so whatever arrives in "A" comes from it.
  MainLayer(o)->Selection().AddElementSelection(elements.Count() - 1);
  TClipboardCommands(h.Manager).CopySelectedContours();
  TOutlineElements& aElements = MainLayer(a)->Outline().Elements();
  const QStringList own = PathTexts(aElements, 0);
  SelectOne(h, a);
  TClipboardCommands(h.Manager).PasteSelectedContours();
  // The outline appears twice: once as it was and once from the decomposed component, in the same
  // place.
  EXPECT_EQ(PathTexts(aElements, 0), own + own);
}

// In the committed chain whose g64 nests 64 levels, "pair" holds g0 and
// "user" holds pair. A component of g63 pasted into pair would let user nest
// 65 levels: it arrives decomposed, and so does a glyph pasted there loses
// it; both are told in the bound's words.
TEST(ClipboardExchange, WhatWouldNestPastTheBoundArrivesDecomposedOrIsCut) {
  TActionHarness h;
  QString skip;
  // The font is a fixture kept with the tests, so a failure to open it is an error and not a
  // reason to skip.
  ASSERT_TRUE(h.OpenFont(qmtest::FixturePath(QStringLiteral("componentchain/chain64.ttf")), skip)) << skip.toStdString();
  h.Doc().BeginUpdate();
  TGlyphContainer* pair = h.Doc().AddGlyph();
  pair->SetName(QStringLiteral("pair"));
  pair->MainOutline()->Elements().AddComponent()->Component().SetGlyphAndIndex(h.Glyph(QStringLiteral("g0")));
  TGlyphContainer* user = h.Doc().AddGlyph();
  user->SetName(QStringLiteral("user"));
  // "user" is never selected or pasted into. It is there because a paste into pair also deepens
  // the glyphs that use pair.
  user->MainOutline()->Elements().AddComponent()->Component().SetGlyphAndIndex(pair);
  h.Doc().EndUpdate();
  // Built with the function the program uses for its message: one glyph, named pair. The wording
  // can change without breaking this test.
  const QStringList refused{QStringLiteral("message: ") +
                            ComponentBoundMessage(1, {QStringLiteral("pair")}, false)};
  TGlyphContainer* g64 = h.Glyph(QStringLiteral("g64"));
  SelectOne(h, g64);
  MainLayer(g64)->Selection().ClearSelections();
  // The first element of g64 is its component of g63. In pair it would nest 64 levels, which is
  // within the bound, but user on top of it would reach 65.
  MainLayer(g64)->Selection().AddElementSelection(0);
  TClipboardCommands(h.Manager).CopySelectedContours();
  SelectOne(h, pair);
  h.UI.Log.clear();
  TClipboardCommands(h.Manager).PasteSelectedContours();
  // The square, where g64 places it: 64 links of offsets.
  EXPECT_EQ(PathTexts(MainLayer(pair)->Outline().Elements(), 0),
            (QStringList{QStringLiteral("component"), QStringLiteral("32,0 32,100 132,100 132,0 ")}));
  // The contours still arrive, yet the user is told, because the result is no longer a component.
  EXPECT_EQ(h.UI.Requests(QStringLiteral("message")), refused);

  SelectOne(h, g64);
  TClipboardCommands(h.Manager).CopySelectedGlyphs();
  SelectOne(h, pair);
  h.UI.Log.clear();
  TClipboardCommands(h.Manager).PasteSelectedGlyphs(false);
  // Fetched again by name, since a glyph paste may replace the container the old pointer refers
  // to.
  pair = h.Glyph(QStringLiteral("pair"));
  // The paste replaces the content of pair by that of g64, whose one component is cut, so nothing
  // is left, not even the earlier elements.
  EXPECT_TRUE(MainLayer(pair)->Outline().Elements().IsEmpty());
  EXPECT_EQ(h.UI.Requests(QStringLiteral("message")), refused);
  // user still holds its component of pair, and pair is now empty: one level.
  EXPECT_EQ(ComponentDepth(*h.Glyph(QStringLiteral("user"))), 1);
  // Takes back the glyph paste alone. The two elements are the component of g0 and the contours
  // from the paste before.
  h.Manager.PerformUndo();
  EXPECT_EQ(PathTexts(MainLayer(h.Glyph(QStringLiteral("pair")))->Outline().Elements(), 0).size(), 2);
}

// In the committed font of doubling components g14 draws 49,152 points (two
// components of g13); "top" holds two components of the square "x". A
// component of g13 pasted into g14 would make it draw 73,728: it is left
// out, not decomposed (its outline would pass as well), and told in the
// points bound's words. g14 pasted over x would make top draw 98,304: x
// keeps one component of g13. "solid", whose own 36,000 points no cut can
// lessen, pasted over x takes the paste back.
TEST(ClipboardExchange, WhatWouldDrawPastThePointsIsLeftOutOrCut) {
  TActionHarness h;
  QString skip;
  ASSERT_TRUE(h.OpenFont(qmtest::FixturePath(QStringLiteral("componentchain/doubling40.ttf")), skip))
      << skip.toStdString();
  h.Doc().BeginUpdate();
  TGlyphContainer* x = h.Doc().AddGlyph();
  x->SetName(QStringLiteral("x"));
  TGlyphContainer* top = h.Doc().AddGlyph();
  top->SetName(QStringLiteral("top"));
  // Twice, so each point that x draws counts double in top; this is what lets x itself stay within
  // the bound while top goes past it.
  for (int i = 0; i < 2; ++i) top->MainOutline()->Elements().AddComponent()->Component().SetGlyphAndIndex(x);
  TGlyphContainer* solid = h.Doc().AddGlyph();
  solid->SetName(QStringLiteral("solid"));
  // 9000 squares of 4 points are 36,000 points, below the bound of 65535 for the glyph alone but
  // 72,000 when top uses it twice.
  for (int i = 0; i < 9000; ++i) {
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    for (const auto& [px, py] : {std::pair{0, 0}, {0, 10}, {10, 10}, {10, 0}}) contour->AddNewPointDouble(px, py, true);
    contour->SetClosed(true);
    solid->MainOutline()->Elements().AddPath(std::move(contour));
  }
  h.Doc().EndUpdate();
  const auto refused = [](const QString& aGlyph) {
    return QStringList{QStringLiteral("message: ") +
                       ComponentBoundMessage(TComponentBound::cbPoints, 1, {aGlyph}, false)};
  };
  TGlyphContainer* g14 = h.Glyph(QStringLiteral("g14"));
  SelectOne(h, g14);
  MainLayer(g14)->Selection().ClearSelections();
  // One component of g13 draws 24,576 points, half of g14. With it added, g14 would come to three
  // times that, 73,728.
  MainLayer(g14)->Selection().AddElementSelection(0);
  TClipboardCommands(h.Manager).CopySelectedContours();
  h.UI.Log.clear();
  TClipboardCommands(h.Manager).PasteSelectedContours();
  // The two components it had before and nothing more: neither a third component nor contours in
  // its place.
  EXPECT_EQ(PathTexts(MainLayer(g14)->Outline().Elements(), 0), (QStringList{QStringLiteral("component"),
                                                                           QStringLiteral("component")}));
  EXPECT_EQ(h.UI.Requests(QStringLiteral("message")), refused(QStringLiteral("g14")));

  // g14 is still the selected glyph and unchanged, so this copies it with its two components.
  TClipboardCommands(h.Manager).CopySelectedGlyphs();
  SelectOne(h, x);
  h.UI.Log.clear();
  TClipboardCommands(h.Manager).PasteSelectedGlyphs(false);
  // The pointer from before the paste may be stale, so x is looked up by name.
  x = h.Glyph(QStringLiteral("x"));
  // One of the two components of g13 is cut. With the other, top draws 2 x 24,576 = 49,152 points
  // and stays within the bound.
  EXPECT_EQ(MainLayer(x)->Outline().Elements().ComponentCount(), 1);
  EXPECT_EQ(h.UI.Requests(QStringLiteral("message")), refused(QStringLiteral("x")));
  EXPECT_EQ(ComponentPoints(*h.Glyph(QStringLiteral("top"))), 49152);

  SelectOne(h, h.Glyph(QStringLiteral("solid")));
  TClipboardCommands(h.Manager).CopySelectedGlyphs();
  SelectOne(h, h.Glyph(QStringLiteral("x")));
  // Bytes and undo count are taken just before the paste, as the copies and pastes above have
  // already changed the document.
  const QByteArray before = h.FontBytes();
  const int32_t steps = h.Manager.UndoRedoRepeat().UndoCount();
  // This paste must throw: solid consists of its own contours, so there is no component to leave
  // out.
  try {
    TClipboardCommands(h.Manager).PasteSelectedGlyphs(false);
    // Reached only when nothing was thrown; without it the test would pass silently in that case.
    ADD_FAILURE() << "the paste went through";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The pasted glyphs would make top draw out more than 65535 points through "
                                          "components; nothing was pasted."));
  }
  // The paste had begun before it was refused, so no half-finished group may remain on the undo
  // list.
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), steps);
  EXPECT_TRUE(h.FontBytes() == before);
}

TEST(ClipboardPaste, OtherVersionsAreRefusedAndChangeNothing) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  TGlyphContainer* o = h.Glyph(QStringLiteral("o"));
  SelectOne(h, o);
  TClipboardCommands(h.Manager).CopySelectedGlyphs();
  MainLayer(o)->Selection().ClearSelections();
  MainLayer(o)->Selection().AddElementSelection(0);
  TClipboardCommands(h.Manager).CopySelectedContours();
  // Overwrites the first four bytes of a format with a version, lowest byte first: 10 becomes 0A
  // 00 00 00.
  auto patchVersion = [&](const QString& aFormat, int32_t aVersion) {
    QByteArray& bytes = h.UI.Clipboard[aFormat];
    // The lookup above inserts an empty array when the format is absent, so the size is checked
    // before any byte is written.
    ASSERT_GE(bytes.size(), 4);
    for (int i = 0; i < 4; ++i) bytes[i] = char((aVersion >> (8 * i)) & 0xFF);
  };
  // Taken after both copies, so that the comparison at the end covers the refused pastes and
  // nothing else.
  const QByteArray before = h.FontBytes();
  const int32_t undo = h.Manager.UndoRedoRepeat().UndoCount();

  patchVersion(kClipboardFontIdentification, 6);
  h.UI.Log.clear();
  TClipboardCommands(h.Manager).PasteSelectedGlyphs(false);
  EXPECT_EQ(h.UI.Requests(QStringLiteral("message")), QStringList{kUnsupported});
  h.UI.Log.clear();
  // Pasting into a glyph is a second way in and has to make the same version check.
  TClipboardCommands(h.Manager).PasteSelectedGlyphsToGlyph(false);
  EXPECT_EQ(h.UI.Requests(QStringLiteral("message")), QStringList{kUnsupported});

  patchVersion(kClipboardContourData, 10);
  h.UI.Log.clear();
  TClipboardCommands(h.Manager).PasteSelectedContours();
  EXPECT_EQ(h.UI.Requests(QStringLiteral("message")), QStringList{kUnsupported});

  // Missing and cut-short data: the invalid-data message, never a throw;
  // where the reader found the fault, its words follow.
  h.UI.Clipboard.remove(kClipboardFontIdentification);
  h.UI.Log.clear();
  TClipboardCommands(h.Manager).PasteSelectedGlyphs(false);
  EXPECT_EQ(h.UI.Requests(QStringLiteral("message")),
            QStringList{QStringLiteral("message: The clipboard contains invalid data.")});
  // The version is set back from 10 to 11 first. Otherwise the version check would refuse the data
  // before the reader got to the cut.
  patchVersion(kClipboardContourData, 11);
  // Cut at 40 bytes, inside the contour points: they start at 16, which leaves 24 of the 216 bytes
  // they need.
  h.UI.Clipboard[kClipboardContourData].truncate(40);
  h.UI.Log.clear();
  TClipboardCommands(h.Manager).PasteSelectedContours();
  EXPECT_EQ(h.UI.Requests(QStringLiteral("message")),
            QStringList{QStringLiteral("message: The clipboard contains invalid data.\n"
                                       "Stream read error: contour points needs 216 bytes at position 16, 24 left")});

  // Five pastes were tried in this test and none may have left an undo step, not even an empty
  // one.
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), undo);
  EXPECT_TRUE(h.FontBytes() == before);
  EXPECT_EQ(h.UI.ClipboardOpens, 0);
}

TEST(ClipboardPaste, GlyphsAreScaledFromTheSourceUnitsPerEm) {
  TActionHarness source;
  TActionHarness target;
  QString skip;
  if (!source.OpenDejaVuSans(skip) || !target.OpenFont(QString::fromLatin1(kNotoSans), skip))
    GTEST_SKIP() << skip.toStdString();
  TGlyphContainer* o = source.Glyph(QStringLiteral("o"));
  // Read before copying, in the units of the source font; the expected values are worked out from
  // it.
  const double advance = MainLayer(o)->Metrics().ValueAW();
  SelectOne(source, o);
  TClipboardCommands(source.Manager).CopySelectedGlyphs();
  struct TCase {
    uint16_t UnitsPerEm;
    double Expected;
  };
  // From 2048 units per em to the target's 1000 the advance shrinks by 1000/2048. A value of 10 is
  // below the 16 that OpenType allows, so no scaling is expected and the advance arrives as it
  // was.
  for (const TCase& c : {TCase{2048, advance * 1000.0 / 2048.0}, TCase{10, advance}}) {
    SCOPED_TRACE(c.UnitsPerEm);
    // A new copy of the source's clipboard for each case, so the patch of one case is gone in the
    // next.
    target.UI.Clipboard = source.UI.Clipboard;
    QByteArray& id = target.UI.Clipboard[kClipboardFontIdentification];
    // The units per em are the two bytes at 8, low byte first: 2048 is 0x0800 and is written as 00
    // 08.
    id[8] = char(c.UnitsPerEm & 0xFF);
    id[9] = char(c.UnitsPerEm >> 8);
    TGlyphContainer* x = target.Glyph(QStringLiteral("x"));
    SelectOne(target, x);
    TClipboardCommands(target.Manager).PasteSelectedGlyphs(false);
    // The glyph is fetched by index after the paste. One unit of difference is allowed for
    // rounding.
    EXPECT_NEAR(MainLayer(target.Doc().Items(x->GlyphIndex()))->Metrics().ValueAW(), c.Expected, 1.0);
    // Brings back the old "x", so that the second case pastes into the same glyph as the first.
    target.Manager.PerformUndo();
  }
}

TEST(ClipboardCopy, AnotherUndoStepEndsTheSameFontState) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  SelectOne(h, h.Glyph(QStringLiteral("o")));
  TClipboardCommands(h.Manager).CopySelectedGlyphs();
  EXPECT_TRUE(h.Manager.ValidInternalCopyState());
  // A new palette has nothing to do with the copied glyph. Its undo step alone must end the state,
  // since the copy can no longer be taken to match the document.
  TPaletteCommands(h.Manager).AddNewPalette();
  EXPECT_FALSE(h.Manager.ValidInternalCopyState());
}

TEST(ClipboardCopy, DuplicateAndEmptyNamesTravelUniqueAndStayInTheDocument) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  TGlyphContainer* a = h.Glyph(QStringLiteral("a"));
  TGlyphContainer* b = h.Glyph(QStringLiteral("b"));
  TGlyphContainer* c = h.Glyph(QStringLiteral("c"));
  h.Doc().BeginUpdate();
  // Gives two glyphs the name "a" and, below, one no name at all: the two ways in which names fail
  // to identify a glyph.
  b->SetName(QStringLiteral("a"));
  c->SetName(QString());
  h.Doc().EndUpdate();
  h.Select({a->GlyphIndex(), b->GlyphIndex(), c->GlyphIndex()});
  const QByteArray before = h.FontBytes();
  TClipboardCommands(h.Manager).CopySelectedGlyphs();
  // The names must be made unique for the clipboard only. On failure the message tells where the
  // bytes differ.
  EXPECT_TRUE(h.FontBytes() == before) << TActionHarness::Difference(before, h.FontBytes());
  // The plain text lists the names, separated by CR LF. Empty parts are dropped, so a glyph sent
  // without a name would make the count below fall short of 3.
  const QStringList names = QString::fromUtf8(h.UI.Clipboard.value(QStringLiteral("text/plain")))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(names.size(), 3);
  // A set holds each name once, so a size of 3 means that no two are alike.
  EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 3);
  for (const QString& name : names) EXPECT_FALSE(name.isEmpty());
  EXPECT_EQ(a->Name(), QStringLiteral("a"));
  EXPECT_EQ(b->Name(), QStringLiteral("a"));
  EXPECT_EQ(c->Name(), QString());
}

TEST(ClipboardCopy, OutlineFormatsOnlyForOneGlyphWithContours) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  struct TCase {
    const char* Name;
    std::vector<QString> Glyphs;
    bool Outline;
  };
  for (const TCase& c : {TCase{"one glyph", {QStringLiteral("o")}, true},
                         TCase{"two glyphs", {QStringLiteral("o"), QStringLiteral("a")}, false},
                         TCase{"empty layer", {QStringLiteral("space")}, false}}) {
    SCOPED_TRACE(c.Name);
    // The map would still hold the outline formats of the first case and make the two other cases
    // fail.
    h.UI.Clipboard.clear();
    h.Manager.SelectedGlyphList().Clear();
    for (const QString& name : c.Glyphs) h.Manager.SelectedGlyphList().SetSelected(h.Glyph(name)->GlyphIndex(), true);
    TClipboardCommands(h.Manager).CopySelectedGlyphs();
    // The glyph data and the selection travel in each case; the outline formats depend on there
    // being one glyph with contours.
    EXPECT_TRUE(h.UI.Clipboard.contains(kClipboardGlyphData));
    EXPECT_TRUE(h.UI.Clipboard.contains(kClipboardSelection));
    EXPECT_EQ(h.UI.Clipboard.contains(kClipboardContourData), c.Outline);
    EXPECT_EQ(h.UI.Clipboard.contains(kClipboardEPS), c.Outline);
    EXPECT_EQ(h.UI.Clipboard.contains(kClipboardSVG), c.Outline);
  }
}

TEST(ClipboardPaste, GlyphsAsComponentsAndAsColourLayers) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  TGlyphContainer* a = h.Glyph(QStringLiteral("a"));
  TGlyphContainer* b = h.Glyph(QStringLiteral("b"));
  h.Select({a->GlyphIndex(), b->GlyphIndex()});
  TClipboardCommands(h.Manager).CopySelectedGlyphs();
  TGlyphContainer* x = h.Glyph(QStringLiteral("x"));
  SelectOne(h, x);
  const QByteArray before = h.FontBytes();
  // True asks for colour layers: the outline of "x" stays as it is and the glyphs are listed as
  // its layers.
  TClipboardCommands(h.Manager).PasteSelectedGlyphsToGlyph(true);
  ASSERT_EQ(x->ColorGlyphs().Count(), 2);
  // The copy was made in the same document, so the layers refer to the glyphs themselves and not
  // to new ones. The order is that of the copy.
  EXPECT_EQ(x->ColorGlyphs().Items(0).fGlyph, a);
  EXPECT_EQ(x->ColorGlyphs().Items(1).fGlyph, b);
  h.Manager.PerformUndo();
  EXPECT_EQ(x->ColorGlyphs().Count(), 0);
  EXPECT_TRUE(h.FontBytes() == before);
  // Counted after the undo, so the comparison below starts at the first element that the second
  // paste adds.
  const int count = MainLayer(x)->Outline().Elements().Count();
  TClipboardCommands(h.Manager).PasteSelectedGlyphsToGlyph(false);
  EXPECT_EQ(PathTexts(MainLayer(x)->Outline().Elements(), count),
            (QStringList{QStringLiteral("component"), QStringLiteral("component")}));
}

TEST(ClipboardCut, GlyphsOtherColourGlyphsUseStay) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  TGlyphContainer* a = h.Glyph(QStringLiteral("a"));
  TGlyphContainer* x = h.Glyph(QStringLiteral("x"));
  // Makes "a" a colour layer of "x". Deleting "a" would leave "x" with a layer that has no glyph.
  TPaletteCommands(h.Manager).AddColorGlyphMembers(x->GlyphIndex(), {a->GlyphIndex()}, QStringLiteral("Add"));
  const int32_t count = h.Doc().Count();
  SelectOne(h, a);
  h.UI.Log.clear();
  TClipboardCommands(h.Manager).CutSelectedGlyphs();
  EXPECT_EQ(h.Doc().Count(), count);
  EXPECT_EQ(h.UI.Requests(QStringLiteral("message")).size(), 1);
  // The check comes before the copy, so a refused cut leaves the clipboard without glyph data.
  EXPECT_FALSE(h.UI.Clipboard.contains(kClipboardGlyphData));
  // A glyph nothing uses is copied, then deleted as one step.
  SelectOne(h, h.Glyph(QStringLiteral("b")));
  TClipboardCommands(h.Manager).CutSelectedGlyphs();
  EXPECT_TRUE(h.UI.Clipboard.contains(kClipboardGlyphData));
  EXPECT_EQ(h.Glyph(QStringLiteral("b")), nullptr);
  // One undo is enough to bring the glyph back.
  h.Manager.PerformUndo();
  EXPECT_NE(h.Glyph(QStringLiteral("b")), nullptr);
}

TEST(PreferredOutlineFormat, SettingAndProjectDecide) {
  TActionHarness h;
  struct TCase {
    int32_t Setting;
    int32_t ProjectFormat;  // -1: not set
    TPreferredBezierCurve Expected;
  };
  // Settings 0 to 3 decide alone. Setting 4 follows the project: 1 gives cubic, 0 and an absent
  // value give quadratic. The unknown 7 falls back to the same result as 0, even though the
  // project asks for cubic.
  const TCase cases[] = {
      {0, -1, TPreferredBezierCurve::pbcAsIsQuadratic}, {1, -1, TPreferredBezierCurve::pbcAsIsCubic},
      {2, -1, TPreferredBezierCurve::pbcQuadraticTTF},  {3, -1, TPreferredBezierCurve::pbcCubicCFF},
      {4, 1, TPreferredBezierCurve::pbcCubicCFF},       {4, 0, TPreferredBezierCurve::pbcQuadraticTTF},
      {4, -1, TPreferredBezierCurve::pbcQuadraticTTF},  {7, 1, TPreferredBezierCurve::pbcAsIsQuadratic},
  };
  // The application settings outlive this test, so the old value is kept and written back at the
  // end.
  const int32_t saved = AppSettings().ExchangeOutlineFormat;
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Setting << " " << c.ProjectFormat);
    AppSettings().ExchangeOutlineFormat = c.Setting;
    // Erased for each case. A value written for one case would otherwise still be there for the
    // next, which may need it absent.
    h.Manager.Project().ExportSettings().EraseSection(QStringLiteral("options.ttf"));
    // Nothing is written for -1, which tests the missing key itself and not a stored -1.
    if (c.ProjectFormat >= 0)
      h.Manager.Project().ExportSettings().WriteInteger(QStringLiteral("options.ttf"), QStringLiteral("outlinefmt"),
                                                        c.ProjectFormat);
    EXPECT_EQ(TOutlineCommands::PreferredOutlineFormat(h.Manager), c.Expected);
  }
  AppSettings().ExchangeOutlineFormat = saved;
}

}  // namespace
