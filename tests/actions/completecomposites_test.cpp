// Complete Composites through the font manager: composites built from
// composite definitions made here (placement, marks, the composition check)
// and by the glyph composer, each replayed both ways, and the anchor record.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <QFile>

#include "actions/fontactions.composites.h"
#include "actiontestlayers.h"
#include "document/globaldatamodulenon.h"
#include "fontdata/fontdata.streams.h"
#include "export/exportoptions.h"
#include "export/opentypeexporter.h"
#include "glyphtools/composites/compositedefinitions.h"
#include "glyphtools/composites/compositestores.h"
#include "support/fontdatasuite.h"
#include "tables/importtestsupport.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"

using namespace qm;
using namespace qmtest;

namespace {

// Composes glyphs out of others and checks which components land where in each master. For the
// definition tests, Member and Define fill a list of definitions, Target makes an empty selected
// glyph of the same name, and Complete runs the action over that list. The later tests read
// definitions from a faulty file, let the composer choose base and marks itself, feed damaged
// records to the undo, and rebuild the accented letters of a real font. The glyph has to exist
// before its snapshot is set, and the snapshot before the action runs.
std::unique_ptr<TCommonCompositeMember> Member(std::initializer_list<int32_t> aCodePoints,
                                               QStringList aNames = {}) {
  auto m = std::make_unique<TCommonCompositeMember>();
  for (int32_t cp : aCodePoints) m->AddGlyphMapping(cp);
  m->GlyphNames = std::move(aNames);
  return m;
}

// The two-master document (1000 units, x-height 500, cap height 700; "square"
// is U+0041) with a few more glyphs drawn alike at both masters.
class CompleteComposites : public qmtest::FontDataSuiteOf<TLayerFixture> {
 protected:
  void SetUp() override {
    TLayerFixture::SetUp();
    // A skip in the base's SetUp only returns from that function, so this one has to stop by
    // itself before it touches the document.
    if (IsSkipped()) return;
    h.Doc().BeginUpdate();
    // The base spans x 100 to 500, so its centre is 300, and its top is at the x-height. The two
    // "acc" glyphs have the same shape, 200 wide with their centre at 100, so only the name can
    // make them behave differently.
    Draw("lower", 0x61, 100, 0, 500, 500);
    Draw("acc", -1, 0, 510, 200, 600);
    Draw("acc.case", -1, 0, 510, 200, 600);
    Draw("acutespacing", 0xB4, 0, 510, 300, 600);
    Draw("acutecomb", 0x301, 0, 510, 300, 600);
    h.Doc().EndUpdate();
  }
  // Appends a glyph and draws the same box in every master. The callers hold the update bracket. A
  // negative code point maps none, and a box without width leaves the outlines empty, which is how
  // Target gets its glyph.
  TGlyphContainer* Draw(const char* aName, int32_t aCodePoint, double x0, double y0, double x1, double y1) {
    TGlyphContainer* glyph = h.Doc().InsertGlyphEx(h.Doc().Count());
    glyph->SetName(QLatin1String(aName));
    if (aCodePoint >= 0) h.Doc().AddCharacter(aCodePoint, glyph->GlyphIndex());
    // The master layers are made first, since the loop after this one only walks those that exist.
    for (int32_t m = 0; m < h.Doc().FontMasters().Count(); ++m)
      glyph->Layers().ForceMaster(h.Doc().FontMasters()[m], false);
    for (TGlyphLayerNew* layer : GlyphMasterLayers(glyph)) {
      if (x1 > x0) layer->Outline().Elements().AddPath(Contour({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}));
      layer->Outline().Changed();
    }
    return glyph;
  }
  // An empty glyph to compose, selected, its bytes compared.
  TGlyphContainer* Target(const char* aName, int32_t aCodePoint = -1) {
    h.Doc().BeginUpdate();
    // The zero box draws no path, so whatever the outline holds later was put there by the action.
    TGlyphContainer* glyph = Draw(aName, aCodePoint, 0, 0, 0, 0);
    h.Doc().EndUpdate();
    h.Select({glyph->GlyphIndex()});
    return glyph;
  }
  // The list takes ownership and the returned pointer stays for adding members. Definitions remain
  // for the whole test, so each needs a glyph name of its own.
  TCommonComposite* Define(const char* aGlyphName) {
    auto d = std::make_unique<TCommonComposite>(&fDefinitions);
    d->GlyphName = QLatin1String(aGlyphName);
    return fDefinitions.Add(std::move(d));
  }
  TActionHarness::TRoundTrip Complete(TCompleteCompositesAction aMode) {
    TActionFontCompleteComposites action(&h.Doc(), TActionType::atFontCompleteComposites, TSelectionTarget::stFont);
    action.Action = aMode;
    action.Definitions = &fDefinitions;
    return Run(action);
  }
  // The capital base: the glyph the two-master font maps to U+0041.
  TGlyphContainer* Capital() {
    TGlyphContainer* glyph = nullptr;
    h.Doc().GlyphByCodepoint(0x41, glyph);
    return glyph;
  }
  // Measures the glyph in its own layer for the master that aLayer belongs to, not in aLayer
  // itself. The cast requires aLayer to be a master layer.
  static double CentreAt(TGlyphContainer* aGlyph, TGlyphLayerNew* aLayer) {
    TGlyphLayerNew* own = aGlyph->Layers().FindByMaster(static_cast<TGlyphLayerMaster*>(aLayer)->Master());
    const TDoubleRect box = own->Outline().BoundingBox();
    return (box.Left + box.Right) / 2;
  }
  // The element must be a component, as AsComponent is used without a check.
  static const TCompositeMember& Placed(TGlyphLayerNew* aLayer, int aElement) {
    return aLayer->Outline().Elements()[aElement]->AsComponent()->Component();
  }

  // Each test runs on a new fixture object and so starts with an empty list.
  TCommonCompositesInstance fDefinitions;
};

}  // namespace

TEST_F(CompleteComposites, MarksArePlacedOnTheirBaseInEveryMaster) {
  // A base is named by code point, a mark by glyph name or code point. The rise Dy is 0 over the
  // lower-case base, where the accent already fits, and also for "acc.case" over the capital: the
  // same shape as "acc", but its suffix keeps it from being raised.
  struct Case {
    const char* Name;
    int32_t Base;
    QStringList MarkNames;
    std::initializer_list<int32_t> MarkCodes;
    double MarkPoint;  // the point of the mark put over the base's centre
    double Dy;
  };
  // The accents' lower edge 510 is near the x-height 500: over a capital
  // they go up by the difference to the cap height, 200.
  const Case cases[] = {
      {"over a capital", 0x41, {"acc"}, {}, 100, 200},
      {"over a lower-case base", 0x61, {"acc"}, {}, 100, 0},
      {"with the case suffix", 0x41, {"acc.case"}, {}, 100, 0},
      {"a spacing acute at a third of its width", 0x41, {}, {0xB4}, 300 * 0.33333, 200},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Glyphs and definitions of earlier cases are still there, so a running number keeps the names
    // apart.
    const QByteArray name = QByteArray("composite") + QByteArray::number(n++);
    TCommonComposite* d = Define(name.constData());
    d->Add(Member({c.Base}));
    TCommonCompositeMember* mark = d->Add(Member(c.MarkCodes, c.MarkNames));
    // "Auto" leaves the placement to the action; the base, without a position, stays at offset 0.
    mark->Pos = QStringLiteral("Auto");
    TGlyphContainer* glyph = Target(name.constData());
    h.SnapshotGlyphs({glyph->GlyphIndex()});
    EXPECT_TRUE(Complete(TCompleteCompositesAction::ccCompositeData).Changed());
    const std::vector<TGlyphLayerNew*> layers = GlyphMasterLayers(glyph);
    ASSERT_EQ(layers.size(), 2u);
    for (TGlyphLayerNew* layer : layers) {
      ASSERT_EQ(layer->Outline().Elements().Count(), 2);
      EXPECT_EQ(Placed(layer, 0).offsetX, 0);
      TGlyphContainer* base = nullptr;
      h.Doc().GlyphByCodepoint(c.Base, base);
      // Over "lower" the centre is 300 and the point of "acc" is 100, so the offset is 200. The
      // spacing acute is 300 wide but is hung by the point at 99.999 rather than by its middle at
      // 150.
      EXPECT_NEAR(Placed(layer, 1).offsetX, CentreAt(base, layer) - c.MarkPoint, 0.01);
      EXPECT_NEAR(Placed(layer, 1).offsetY, c.Dy, 0.01);
    }
  }
}

TEST_F(CompleteComposites, OffsetsScaleTheEmOf2048AndNextFollowsTheAdvance) {
  TCommonComposite* d = Define("pair");
  TCommonCompositeMember* first = d->Add(Member({0x41}));
  // Definitions count in an em of 2048 while the font has 1000 units, so 1024 becomes 1024 * 1000
  // / 2048 = 500.
  first->XPos = 1024;
  first->YPos = -205;
  TCommonCompositeMember* second = d->Add(Member({0x61}));
  second->Pos = QStringLiteral("next");
  TGlyphContainer* glyph = Target("pair");
  h.SnapshotGlyphs({glyph->GlyphIndex()});
  EXPECT_TRUE(Complete(TCompleteCompositesAction::ccCompositeData).Changed());
  TGlyphLayerNew* layer = glyph->Layers().DefaultMaster();
  EXPECT_EQ(Placed(layer, 0).offsetX, 500);  // 1024 of 2048 at 1000 units
  EXPECT_EQ(Placed(layer, 0).offsetY, -100);  // -100.1 rounded
  // The second member starts at the capital's advance width alone; the first member's own offset
  // of 500 isn't added to it.
  EXPECT_EQ(Placed(layer, 1).offsetX, Capital()->DefaultMetrics()->IntValueAW());
}

TEST_F(CompleteComposites, TheCheckLeavesGlyphsThatHoldTheirComponents) {
  TGlyphContainer* square = Capital();
  TGlyphContainer* acc = h.Glyph(QStringLiteral("acc"));
  TGlyphContainer* lower = h.Glyph(QStringLiteral("lower"));
  TCommonComposite* d = Define("held");
  d->Add(Member({0x41}));
  d->Add(Member({}, {QStringLiteral("acc")}));
  TCommonComposite* many = Define("many");
  // 501 is the smallest count above the limit of 500, past which a glyph is composed again even if
  // it already holds every member.
  for (int i = 0; i < 501; ++i) many->Add(Member({0x41}));
  TGlyphContainer* held = Target("held");
  TGlyphContainer* manyGlyph = Target("many");
  h.Doc().BeginUpdate();
  for (TGlyphLayerNew* layer : GlyphMasterLayers(held)) {
    // The definition's components first, then one of the glyph's own.
    for (TGlyphContainer* g : {square, acc, lower})
      layer->Outline().Elements().AddComponent()->Component().SetGlyphAndIndex(g);
    layer->Outline().Changed();
  }
  for (TGlyphLayerNew* layer : GlyphMasterLayers(manyGlyph)) {
    // The glyph gets exactly the 501 components its definition lists, so only the limit can be the
    // reason for composing it again.
    for (int i = 0; i < 501; ++i) layer->Outline().Elements().AddComponent()->Component().SetGlyphAndIndex(square);
    layer->Outline().Changed();
  }
  h.Doc().EndUpdate();
  h.Select({held->GlyphIndex(), manyGlyph->GlyphIndex()});
  // Only "held" is compared, so the result below speaks for it alone, although "many" is composed
  // in the same run.
  h.SnapshotGlyphs({held->GlyphIndex()});
  TActionFontCompleteComposites action(&h.Doc(), TActionType::atFontCompleteComposites, TSelectionTarget::stFont);
  action.Action = TCompleteCompositesAction::ccCompositeData;
  action.Definitions = &fDefinitions;
  EXPECT_FALSE(Run(action).Changed());
  EXPECT_EQ(held->MainOutline()->Elements().Count(), 3);
  // The composed glyphs become the selection: more than 500 members always
  // count as needing composition.
  h.Select({held->GlyphIndex(), manyGlyph->GlyphIndex()});
  // The action is performed once, without replays, so the selection read next is the one it leaves
  // itself. Both glyphs were selected again before it, and only the composed one may remain.
  h.Manager.PerformSelectionAction(action);
  EXPECT_TRUE(h.Manager.SelectedGlyphList().GetSelected(manyGlyph->GlyphIndex()));
  EXPECT_FALSE(h.Manager.SelectedGlyphList().GetSelected(held->GlyphIndex()));
}

TEST_F(CompleteComposites, AGlyphWhoseMembersDoNotAllResolveIsLeftAlone) {
  TCommonComposite* d = Define("partial");
  d->Add(Member({0x41}));
  // Neither the code point nor the name leads to a glyph in this font, so the second member can't
  // be resolved.
  TCommonCompositeMember* missing = d->Add(Member({0x2603}, {QStringLiteral("snowmancomb")}));
  missing->Pos = QStringLiteral("Auto");
  // A width is asked for as well. The glyph's bytes must not change, so neither the width nor the
  // base that does resolve may be applied.
  d->SetAdvanceWidth = true;
  d->AdvanceWidth = 4096;
  TGlyphContainer* glyph = Target("partial");
  h.SnapshotGlyphs({glyph->GlyphIndex()});
  EXPECT_FALSE(Complete(TCompleteCompositesAction::ccCompositeData).Changed());
  EXPECT_EQ(glyph->Layers().DefaultMaster()->Outline().Elements().Count(), 0);
}

TEST_F(CompleteComposites, AFaultyDefinitionsFileIsReportedOnceWithItsPlace) {
  const QString path = TestOutputPath(QStringLiteral("CompositeData.xml"));
  {
    // The file object closes when this block ends, so the text is on disk before the definitions
    // are read from it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATA><Composites>\n"
               "<Composite><GlyphName>pair</GlyphName><Member><GlyphMapping>65</GlyphMapping></Member>"
               "<Member><GlyphMapping>97</GlyphMapping><Pos>Next</Pos></Member></Composite>\n"
               "<Composite><Colour/></Composite></Composites></DATA>\n");
  }
  // One definitions object serves both runs, and the second must bring no message although the
  // file is just as faulty.
  TCommonCompositesInstance1 definitions(path);
  TGlyphContainer* glyph = Target("pair");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    h.Select({glyph->GlyphIndex()});
    TActionFontCompleteComposites action(&h.Doc(), TActionType::atFontCompleteComposites, TSelectionTarget::stFont);
    action.Action = TCompleteCompositesAction::ccCompositeData;
    action.Definitions = &definitions;
    // The log is emptied before each run, so the messages counted below belong to that run alone.
    h.UI.Log.clear();
    h.Manager.PerformSelectionAction(action);
    const auto messages = h.UI.Requests(QStringLiteral("message: "));
    // This has to be a fatal check, since the lines below take the first entry of the log.
    ASSERT_EQ(messages.size(), run == 0 ? 1u : 0u);
    if (run == 0) {
      EXPECT_TRUE(h.UI.Log.front().contains(QStringLiteral("line 4, column"))) << h.UI.Log.front().toStdString();
      EXPECT_TRUE(h.UI.Log.front().contains(QStringLiteral("Unknown attribute <Colour> at <Composite>")));
    }
    // The definition read whole before the fault is used.
    EXPECT_EQ(glyph->MainOutline()->Elements().Count(), 2);
  }
}

TEST_F(CompleteComposites, ByTheComposerUndoRemovesTheClassesItMade) {
  TGlyphContainer* glyph = Target("Aacute", 0xC1);
  // The composer also changes anchor classes and the mark glyph, so the whole font is compared
  // instead of the target alone.
  h.Snapshot = [this] { return h.FontBytes(); };
  TAnchorClassList& classes = h.Doc().FeatureSet().AnchorClasses();
  const int32_t before = classes.Count();
  TActionFontCompleteComposites action(&h.Doc(), TActionType::atFontCompleteComposites, TSelectionTarget::stFont);
  action.Action = TCompleteCompositesAction::ccAuto;
  action.Definitions = &fDefinitions;
  // Calls RoundTrip itself, which ends on an undo, so the class count and the redo step can be
  // read before the edit is put back.
  EXPECT_TRUE(h.RoundTrip(action).Changed());
  // After the last undo: the classes the run made are gone, and the redo
  // step names them to make them again.
  EXPECT_EQ(classes.Count(), before);
  const QByteArray redo = h.LastRedoItem();
  // The name is stored as a big-endian UInt16 byte length, 6 for three characters of two bytes,
  // followed by the UTF-16 text of "top". The explicit 8 is needed because the literal starts with
  // a zero byte.
  EXPECT_TRUE(redo.contains(QByteArray("\x00\x06\x00t\x00o\x00p", 8)));
  h.Manager.PerformRedo();
  ASSERT_NE(classes.FindClass(QStringLiteral("top")), nullptr);
  EXPECT_GT(classes.Count(), before);
  const std::vector<TGlyphLayerNew*> layers = GlyphMasterLayers(glyph);
  ASSERT_EQ(layers.size(), 2u);
  for (TGlyphLayerNew* layer : layers) {
    ASSERT_EQ(layer->Outline().Elements().Count(), 2);
    // Glyph() gives the interface pointer, so the glyph is cast to the same type before the
    // comparison.
    EXPECT_EQ(Placed(layer, 0).Glyph(), static_cast<IMemberGlyph*>(Capital()));
    // The font holds a spacing acute too; the composer must take the combining one at U+0301.
    EXPECT_EQ(Placed(layer, 1).Glyph(), static_cast<IMemberGlyph*>(h.Glyph(QStringLiteral("acutecomb"))));
  }
  // The mark the run gave a class and anchors is restored by the undo too.
  EXPECT_EQ(h.Glyph(QStringLiteral("acutecomb"))->OTType(), TGlyphOpenTypeType::gotMark);
  EXPECT_TRUE(glyph->AutoAttach());
  EXPECT_TRUE(h.Manager.SelectedGlyphList().GetSelected(glyph->GlyphIndex()));
}

TEST_F(CompleteComposites, DamagedAnchorRecordsRaiseAndChangeNothing) {
  TAnchorClassList& classes = h.Doc().FeatureSet().AnchorClasses();
  const int32_t count = classes.Count();
  struct Case {
    const char* Name;
    // Writes one damaged record. Where the number of classes matters it is captured, so the values
    // are wrong relative to what the font really has.
    std::function<void(TStream&)> Write;
  };
  const Case cases[] = {
      {"a glyph outside the font", [](TStream& s) { WriteInt32(s, 1); WriteInt32(s, 9999); }},
      {"a glyph count past the end", [](TStream& s) { WriteInt32(s, 1000); }},
      {"names past the end",
       [count](TStream& s) {
         // No glyphs are recorded, then come two class counts and a name length of 6, after which
         // the stream ends without any text.
         WriteInt32(s, 0);
         WriteInt32(s, count + 2);
         WriteInt32(s, count);
         WriteUInt16BE(s, 6);
       }},
      {"a name longer than the record",
       [count](TStream& s) {
         WriteInt32(s, 0);
         WriteInt32(s, count + 1);
         WriteInt32(s, count);
         // A length of 400 is announced and no byte follows, so the name can't be read and no
         // class may be made from it.
         WriteUInt16BE(s, 400);
       }},
      {"more classes recorded than the font has",
       [count](TStream& s) {
         WriteInt32(s, 0);
         WriteInt32(s, 0);
         // The record claims three classes more than the font holds, which can't be the state this
         // undo starts from.
         WriteInt32(s, count + 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream in, out;
    c.Write(in);
    in.SetPosition(0);
    TActionFontCompleteComposites action(&h.Doc(), TActionType::atFontCompleteComposites, TSelectionTarget::stFont);
    TSelectedGlyphList selection;
    // The undo is called directly and not through the manager, so the test supplies the selection
    // list itself.
    action.SetSelectedGlyphList(&selection);
    const QByteArray before = h.FontBytes();
    h.Doc().BeginUpdate();
    // The exception is caught inside this check, so the update bracket is closed on the next line
    // all the same.
    EXPECT_THROW(action.UndoFont(in, out), FontException);
    h.Doc().EndUpdate();
    EXPECT_EQ(classes.Count(), count);
    // Comparing the whole font shows that nothing was applied before the damage was noticed.
    EXPECT_TRUE(h.FontBytes() == before);
  }
}

namespace {

// Uses the plain suite without the two-master fixture, so the test opens its font in a harness of
// its own.
class CompleteCompositesDejaVu : public qmtest::FontDataSuite {};

}  // namespace

// DejaVu Sans with its accented Latin-1 letters emptied: the composer builds
// each again from the letters and marks the font has, and the marks land
// near where the font's own composites put them.
TEST_F(CompleteCompositesDejaVu, AccentedLatinOneLettersAreRebuiltFromTheFontsMarks) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  TFontContainer& doc = h.Doc();
  std::vector<TGlyphContainer*> targets;
  QStringList hex;
  for (int32_t cp = 0xC0; cp <= 0xFF; ++cp) {
    TGlyphContainer* glyph = nullptr;
    // Keeps the code points for which the composer knows a composition and the font has a glyph.
    // The range has 64 in all, and at least 50 must remain.
    if (!TAnchorComposites::Instance().GetByGlyphCodePoint(cp) || !doc.GlyphByCodepoint(cp, glyph) || !glyph) continue;
    targets.push_back(glyph);
    hex << QString::number(cp, 16);
  }
  ASSERT_GE(targets.size(), 50u);
  // Where DejaVu's own composites put their marks.
  std::map<int32_t, std::pair<double, double>> reference;
  for (const QString& line :
       RunFixtureScript(QStringLiteral("mark_centres.py"), QStringList{QString::fromLatin1(kDejaVuSans)} + hex, skip)) {
    const QStringList parts = line.split(QLatin1Char(' '));
    // A usable line has three parts: the code point in hex, as it was passed to the script, and
    // the x and y of the centre. Other lines are passed over.
    if (parts.size() == 3) reference[parts[0].toInt(nullptr, 16)] = {parts[1].toDouble(), parts[2].toDouble()};
  }
  // Without reference centres there is nothing to measure against, so the test ends here, before
  // the document is changed.
  if (reference.empty()) GTEST_SKIP() << "mark_centres.py: " << skip.toStdString();

  doc.BeginUpdate();
  for (TGlyphContainer* glyph : targets)
    for (TGlyphLayerNew* layer : GlyphMasterLayers(glyph)) {
      // Only the outlines are emptied. The glyphs keep their code points, by which the reference
      // centres are found again further down.
      layer->Outline().Clear();
      layer->Outline().Changed();
    }
  doc.EndUpdate();
  h.Manager.SelectedGlyphList().Clear();
  for (TGlyphContainer* glyph : targets) h.Manager.SelectedGlyphList().SetSelected(glyph->GlyphIndex(), true);
  h.Manager.SelectedLayerInstance().SetLayer(doc.FontMasters().DefaultMaster());

  TActionFontCompleteComposites action(&doc, TActionType::atFontCompleteComposites, TSelectionTarget::stFont);
  action.Action = TCompleteCompositesAction::ccAuto;
  EXPECT_TRUE(h.RoundTrip(action).Changed());  // undo gives the document back byte for byte
  h.Manager.PerformRedo();

  // A tenth of the em is allowed, which for 2048 units is 204.8.
  const double tolerance = doc.GlobalMetrics().fUnitsPerEm * 0.1;
  int measured = 0, near = 0;
  QStringList far;
  for (TGlyphContainer* glyph : targets) {
    TOutlineBase* outline = glyph->MainOutline();
    ASSERT_GE(outline->Elements().Count(), 2) << glyph->Name().toStdString();
    const auto it = reference.find(glyph->FirstCodePoint());
    if (it == reference.end()) continue;
    // Element 0 is the base, so the marks start at 1. The boxes of further marks are merged into
    // this one, because a letter may carry more than one.
    TDoubleRect marks = outline->GlyphVisualBoundingBox(1);
    for (int e = 2; e < outline->Elements().Count(); ++e) {
      const TDoubleRect box = outline->GlyphVisualBoundingBox(e);
      marks.Left = std::min(marks.Left, box.Left);
      marks.Right = std::max(marks.Right, box.Right);
      // The union treats Top as the smaller y and Bottom as the larger, the same way in every box.
      marks.Top = std::min(marks.Top, box.Top);
      marks.Bottom = std::max(marks.Bottom, box.Bottom);
    }
    const double dx = (marks.Left + marks.Right) / 2 - it->second.first;
    const double dy = (marks.Top + marks.Bottom) / 2 - it->second.second;
    ++measured;
    // The straight distance between the two centres decides, so an error in x and one in y count
    // together.
    if (std::hypot(dx, dy) <= tolerance) ++near;
    else far << QStringLiteral("%1 (%2, %3)").arg(glyph->Name()).arg(dx).arg(dy);
  }
  // Guards the share tested next: nine out of ten would mean little if only a few letters had been
  // measured.
  ASSERT_GT(measured, 40);
  // With 60 letters measured, 54 have to be near. The others are listed with their distances in x
  // and y.
  EXPECT_GE(near, 0.9 * measured) << near << " of " << measured << " near; far: " << far.join(", ").toStdString();

  const QString ots = InstalledTool(QStringLiteral("ots-sanitize"));
  // The placement checks have already run at this point; only the check of the exported file is
  // left out.
  if (ots.isEmpty()) GTEST_SKIP() << "opentype-sanitizer is not installed";
  TCustomTTFExportOptions options;
  const QString path = TestOutputPath(QStringLiteral("DejaVuSansRecomposed.ttf"));
  TOpenTypeExporter(doc, options).ExportToFile(path);
  QString output;
  // The exported font has to pass the sanitizer, which reports success by the exit code 0.
  EXPECT_EQ(RunProgram(ots, {path}, &output), 0) << output.toStdString();
}
