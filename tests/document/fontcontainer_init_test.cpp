// A new font from Init, the layers new glyphs get, private copies made with
// AssignQM14, the glyph-wide expressions and the dependency caches.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "documenttest.h"
#include "fontdata/fontdata.records.h"
#include "layout/featureset.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "variations/variations.masterrefs.h"

using namespace qm;
using qmtest::RecordingListener;
using GS = TGlyphContainerState;

namespace {

// googletest builds a new fixture object for each test, so doc starts as a fresh container every
// time. It is not initialised here: a test that needs the two-glyph font calls Init itself, while
// others fill doc through AssignQM14 or use it as constructed.
class NewFont : public qmtest::WithReferenceData {
 protected:
  TFontContainer doc;
};

using qmtest::AddSquare;

// Renders the character map as text, one "codepoint:glyph" entry per character in the map's own
// order, so a comparison also checks the order. The code is lower-case hex padded to four digits:
// 0x20 on the space glyph gives "0020:space". Every character must have a glyph, because its name
// is read without a null check.
QStringList CharacterList(TFontContainer& aDoc) {
  QStringList result;
  for (int i = 0; i < aDoc.Characters().Count(); ++i) {
    TCharacterContainer* c = aDoc.Characters().GetItem(i);
    result << QStringLiteral("%1:%2").arg(c->Codepoint(), 4, 16, QLatin1Char('0')).arg(c->Glyph()->Name());
  }
  return result;
}

}  // namespace

TEST_F(NewFont, InitMakesTheTwoGlyphUnicodeFont) {
  // The listener is a local, while doc is a fixture member that outlives it, so it has to be
  // removed before the test body ends. Removing it straight after Init also keeps the log to what
  // Init itself reported.
  RecordingListener listener;
  doc.AddListener(&listener);
  doc.Init(false, 0);
  doc.RemoveListener(&listener);

  // Fatal on purpose: the lines below index glyphs 0 and 1.
  ASSERT_EQ(doc.Count(), 2);
  TGlyphContainer* notdef = doc[0];
  TGlyphContainer* space = doc[1];
  EXPECT_EQ(notdef->Name(), QStringLiteral(".notdef"));
  EXPECT_EQ(space->Name(), QStringLiteral("space"));
  EXPECT_EQ(CharacterList(doc), (QStringList{"0020:space", "00a0:space"}));
  EXPECT_FALSE(notdef->IsMapped());

  // The missing-glyph frame, 1024 x 1280 with side bearings 180.
  TOutlineBase* frame = notdef->MainOutline();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->NumberOfContours(), 2);
  const TDoubleRect box = frame->BoundingBox();
  EXPECT_DOUBLE_EQ(box.Right - box.Left, 1024);
  // Bottom minus Top comes out positive, so Bottom holds the larger y. Width and bearings together
  // make an advance of 180 + 1024 + 180 = 1384.
  EXPECT_DOUBLE_EQ(box.Bottom - box.Top, 1280);
  EXPECT_EQ(notdef->DefaultMetrics()->IntValueLSB(), 180);
  EXPECT_EQ(notdef->DefaultMetrics()->IntValueRSB(), 180);
  // The inner contour is 32 units in from the outer one.
  TOutlinePath* inner = nullptr;
  ASSERT_TRUE(frame->Elements().ElementAsPath(1, inner));
  // The box of the whole frame is set by the outer contour, so its left edge serves as the outer
  // contour's left edge here.
  EXPECT_DOUBLE_EQ(inner->Contour().CalculateFullBoundingBox().Left - box.Left, 32);
  EXPECT_EQ(space->DefaultMetrics()->IntValueAW(), 550);
  EXPECT_TRUE(space->MainOutline()->IsEmpty());

  const TGlobalMetrics& m = doc.GlobalMetrics();
  EXPECT_EQ(m.fUnitsPerEm, 2048);
  // The revision is a 16.16 fixed-point number, so 0x00010000 is 1.0.
  EXPECT_EQ(m.fFontRevision.Value(), 0x00010000);
  // An OpenType tag has four characters; a shorter one is filled up with spaces, which the
  // comparison must include.
  EXPECT_EQ(TagToString(m.fVendID), QStringLiteral("BV  "));
  // Both stamps have to be equal to the second, which two separate clock readings could not
  // guarantee.
  EXPECT_EQ(m.fCreated, m.fModified);
  // Seconds since 1904: after 2024-01-01 (3786825600).
  EXPECT_GT(m.fCreated, 3786825600LL);
  EXPECT_EQ(m.fCodePageRange1, 0u);
  EXPECT_EQ(m.fFontName.DefaultName(), QStringLiteral("New Font"));
  EXPECT_EQ(doc.GetDisplayName(), QStringLiteral("New Font"));

  ASSERT_EQ(doc.FontMasters().Count(), 1);
  ASSERT_EQ(doc.VarInstances().Count(), 1);
  TVarInstance* instance = doc.VarInstances().Items(0);
  // Compared by address: the default instance is the entry in the list itself, not a copy of it.
  EXPECT_EQ(&doc.GetDefaultVarInstance(), instance);
  EXPECT_EQ(instance->StyleName.DefaultName(), QStringLiteral("Regular"));
  EXPECT_TRUE(instance->Include());
  // These are name table identifiers: 17 is the typographic subfamily name and 6 the PostScript
  // name.
  EXPECT_EQ(instance->SubfamilyNameID, 17);
  EXPECT_EQ(instance->PostScriptNameID, 6);
  EXPECT_EQ(instance->Panose, (TPanose{2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(doc.LayerInstance().Layer(), doc.FontMasters().DefaultMaster());

  ASSERT_EQ(doc.GaspRanges().Count(), 1);
  // 65535 is the largest value the field can hold, so this single range covers every size.
  // Behaviour 10 is 2 + 8, the gasp flags for greyscale and symmetric smoothing.
  EXPECT_EQ(doc.GaspRanges().Get(0)->RangeMaxPPEM, 65535);
  EXPECT_EQ(doc.GaspRanges().Get(0)->RangeGaspBehavior, 10);
  // The default master carries the upper limit of range 0 among its own metrics, so it must agree
  // with the range list above.
  EXPECT_EQ(doc.FontMasters().DefaultMaster()->Metrics().GetGasp(0), 65535);

  // The whole font is news to the listeners, in one batch.
  EXPECT_TRUE(listener.fOwnLog.contains(QStringLiteral("Inserted .notdef space")));
}

TEST_F(NewFont, InitOfASymbolFontMapsOnlyThePrivateSpace) {
  doc.Init(true, 4);
  // The space sits at 0xF000 + 0x20 only; unlike in a Unicode font, neither 0020 nor 00a0 is
  // mapped.
  EXPECT_EQ(CharacterList(doc), QStringList{"f020:space"});
  // Bit 31 of the first code page field is the symbol character set; the non-symbol font leaves
  // the whole field at 0.
  EXPECT_EQ(doc.GlobalMetrics().fCodePageRange1, 0x80000000u);
  // The second argument of Init arrives here unchanged.
  EXPECT_EQ(doc.GlobalMetrics().fFontEmbedding, 4);
  EXPECT_EQ(doc.GetDefaultVarInstance().Panose, (TPanose{5, 0, 1, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(doc.IsSymbol());
}

TEST_F(NewFont, InitStartsOverOnAFilledDocument) {
  doc.Init(false, 0);
  // The extra glyph and instance make every count differ from a new font's, so a second Init that
  // merely added to the document, or did nothing, would show up below.
  doc.BeginUpdate();
  doc.AddGlyph()->SetName(QStringLiteral("extra"));
  doc.AddVarInstance();
  doc.EndUpdate();
  doc.Init(false, 0);
  EXPECT_EQ(qmtest::GlyphNames(doc), QStringLiteral(".notdef space"));
  EXPECT_EQ(doc.FontMasters().Count(), 1);
  EXPECT_EQ(doc.VarInstances().Count(), 1);
  EXPECT_EQ(doc.GaspRanges().Count(), 1);
}

TEST_F(NewFont, NewGlyphsGetTheDefaultMastersLayerAndWidths) {
  // The default width is 0.6 of the em, rounded to nearest: 1000 gives 600, and 2048 gives 1228.8,
  // hence 1229 where truncation would give 1228.
  const struct {
    int unitsPerEm;
    int width;
  } cases[] = {{1000, 600}, {2048, 1229}};
  for (const auto& c : cases) {
    // A document of its own for each case keeps the glyph count, and with it the index and name
    // expected below, the same in both rounds.
    TFontContainer font;
    font.Init(false, 0);
    // Set before any glyph is added, because a new glyph's advance is worked out from the em at
    // that moment.
    font.GlobalMetrics().fUnitsPerEm = c.unitsPerEm;
    font.BeginUpdate();
    for (int i = 0; i < 3; ++i) font.AddGlyph();
    // Init leaves two glyphs and the loop adds three, so index 5 is the end of the list. The
    // default name is built from that index: "_5".
    TGlyphContainer* g = font.InsertGlyphEx(5);
    font.EndUpdate();
    SCOPED_TRACE(c.unitsPerEm);
    EXPECT_EQ(g->Name(), QStringLiteral("_5"));
    EXPECT_EQ(g->GlyphIndex(), 5);
    ASSERT_EQ(g->Layers().Count(), 1);
    EXPECT_EQ(g->Layers().DefaultMaster()->Master(), font.FontMasters().DefaultMaster());
    EXPECT_EQ(g->DefaultMetrics()->IntValueAW(), c.width);
  }
}

TEST_F(NewFont, CharacterGlyphsTakeTheirClassAndWidthFromTheUnicodeData) {
  doc.Init(false, 0);
  doc.GlobalMetrics().fUnitsPerEm = 1000;
  // Covers the different sources of a width: the mark has 0, the ideographs take the full em of
  // 1000, and the letter takes the default 0.6 em, 600. UnicodeData lists the ideograph block only
  // by its first and last code, so 4E01 has no record of its own and must be resolved through the
  // range that 4E00 opens.
  const struct {
    int64_t codepoint;
    const char* name;
    TGlyphOpenTypeType type;
    int width;
  } cases[] = {
      {0x0301, "acutecomb", TGlyphOpenTypeType::gotMark, 0},  // a mark keeps its width
      {0x4E00, "u4E00", TGlyphOpenTypeType::gotBase, 1000},   // the first of its range
      {0x4E01, "u4E01", TGlyphOpenTypeType::gotBase, 1000},
      {0x0041, "A", TGlyphOpenTypeType::gotBase, 600},
  };
  doc.BeginUpdate();
  for (const auto& c : cases) {
    TGlyphContainer* g = doc.AddCharacterEx(c.codepoint);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(g->Name(), QString::fromLatin1(c.name));
    EXPECT_EQ(g->OTType(), c.type);
    EXPECT_EQ(g->DefaultMetrics()->IntValueAW(), c.width);
    EXPECT_EQ(g->FirstCodePoint(), c.codepoint);
  }
  doc.EndUpdate();

  // In a symbol font the private-use code gets no class or width from the character data: the type
  // stays automatic, the advance is 0 and the name is just "u" with the hex code.
  TFontContainer symbol;
  symbol.Init(true, 0);
  symbol.BeginUpdate();
  TGlyphContainer* g = symbol.AddCharacterEx(0xF041);
  symbol.EndUpdate();
  EXPECT_EQ(g->Name(), QStringLiteral("uF041"));
  EXPECT_EQ(g->OTType(), TGlyphOpenTypeType::gotAuto);
  EXPECT_EQ(g->DefaultMetrics()->IntValueAW(), 0);
}

TEST_F(NewFont, OpenContourStrokeWidthFollowsTheEmAndTheScreen) {
  // The stroke grows with the resolution (7 at 96 ppi against 11 at 144 in the editor) and is
  // wider in the editor than outside it (7 against 3). On the tiny 100-unit em both modes come to
  // 1, so the line remains visible. Only the em size is set for this; the document needs no Init.
  const struct {
    int unitsPerEm;
    int ppi;
    bool editor;
    float width;
  } cases[] = {{1000, 96, true, 7}, {1000, 96, false, 3}, {100, 96, true, 1}, {100, 96, false, 1},
               {1000, 144, true, 11}, {2048, 192, false, 16}};
  for (const auto& c : cases) {
    doc.GlobalMetrics().fUnitsPerEm = c.unitsPerEm;
    TOutlineDrawOptions options;
    doc.InitOutlineDrawOptions(options, c.ppi, TGlyphDrawMode::gdmColorIfAvailable,
                               TGlyphOutlineMode::gomOpenContours, true, c.editor);
    SCOPED_TRACE(testing::Message() << c.unitsPerEm << " " << c.ppi << " " << c.editor);
    EXPECT_EQ(options.StrokeWidth, c.width);
    EXPECT_EQ(options.GlyphDrawMode, TGlyphDrawMode::gdmColorIfAvailable);
    EXPECT_TRUE(options.FillOutline);
    EXPECT_EQ(options.PaletteIndex, 0);
  }
  TOutlineDrawOptions closed;
  doc.InitOutlineDrawOptions(closed, 96, TGlyphDrawMode::gdmMonochrome, TGlyphOutlineMode::gomWinding, false,
                             true);
  // With closed contours the width must stay what a plain InitEx at the same resolution gives.
  // Asking a second options object for it avoids repeating that default as a number here.
  TOutlineDrawOptions reset;
  reset.InitEx(96);
  EXPECT_EQ(closed.StrokeWidth, reset.StrokeWidth);
  EXPECT_EQ(closed.GlyphOutlineMode, TGlyphOutlineMode::gomWinding);
}

// ---- glyph-wide expressions and simple questions ----------------------------------------

TEST_F(NewFont, ExpressionsAreStoredTrimmedAndEverySetCounts) {
  doc.Init(false, 0);
  TGlyphContainer* g = doc[1];
  doc.BeginUpdate();
  g->SetExpressionAW(QStringLiteral("  base() "));
  EXPECT_EQ(g->ExpressionAW(), QStringLiteral("base()"));
  EXPECT_TRUE(g->HasState(GS::gsPropertyChanged));
  // Clears the flag left by the first set, so the check after the next call can only be satisfied
  // by that call.
  g->ResetStates();
  g->SetExpressionAW(QStringLiteral("base()"));  // the same value again
  EXPECT_TRUE(g->HasState(GS::gsPropertyChanged));
  // Tabs are trimmed as well as spaces, but the leading "=" belongs to the expression and stays.
  g->SetExpressionLSB(QStringLiteral("\t=A "));
  EXPECT_EQ(g->Expression(TExpressionDestination::edLSB), QStringLiteral("=A"));
  g->ClearExpressions();
  EXPECT_TRUE(g->ExpressionAW().isEmpty());
  EXPECT_TRUE(g->ExpressionLSB().isEmpty());
  doc.EndUpdate();
}

TEST_F(NewFont, LayerMetricsBoundToTheGlyphFollowItsExpressions) {
  doc.Init(false, 0);
  doc.BeginUpdate();
  TGlyphContainer* a = doc.AddGlyph();
  a->SetName(QStringLiteral("A"));
  a->DefaultMetrics()->InitAW(640);
  TGlyphContainer* b = doc.AddGlyph();
  b->SetName(QStringLiteral("B"));
  b->SetExpressionAW(QStringLiteral("A + 10"));
  TOutlineMetrics& metrics = *b->DefaultMetrics();
  // The binding is made per destination. With the advance bound to the glyph, the layer uses the
  // expression stored on the glyph, "A + 10", which works out as 640 + 10 = 650.
  metrics.SetTarget(TExpressionDestination::edAW, TExpressionTarget::etGlyph);
  EXPECT_EQ(metrics.ExpressionInEffect(TExpressionDestination::edAW), QStringLiteral("A + 10"));
  metrics.UpdateLinkedMetrics();
  doc.EndUpdate();
  EXPECT_EQ(metrics.IntValueAW(), 650);
}

TEST_F(NewFont, TextsBeyondTheStoredLimitAreRefused) {
  doc.Init(false, 0);
  TGlyphContainer* g = doc[1];
  doc.BeginUpdate();
  const QString longest(kMaxGlyphTextLength, QLatin1Char('n'));
  g->SetName(longest);
  EXPECT_EQ(g->Name().size(), kMaxGlyphTextLength);
  // One character over the limit throws, and the name already stored survives the failed call.
  EXPECT_THROW(g->SetName(longest + QLatin1Char('n')), EGlyphContainerException);
  EXPECT_EQ(g->Name().size(), kMaxGlyphTextLength);
  // The cut at a line feed comes first: what is left fits.
  g->SetName(QStringLiteral("ok\n") + longest);
  // The text passed in is three characters over the limit, so it would throw if the length were
  // checked before the cut.
  EXPECT_EQ(g->Name(), QStringLiteral("ok"));
  g->SetGlyphNote(longest);
  EXPECT_THROW(g->SetGlyphNote(longest + QLatin1Char('n')), EGlyphContainerException);
  EXPECT_EQ(g->GlyphNote(), longest);
  doc.EndUpdate();
}

TEST_F(NewFont, FormulaMetricLinksAndMastersOfTheMainOutline) {
  doc.Init(false, 0);
  doc.BeginUpdate();
  TGlyphContainer* base = doc.AddGlyph();
  base->SetName(QStringLiteral("a"));
  AddSquare(base->MainOutline()->Elements(), 50, 0, 450, 500);
  base->DefaultMetrics()->InitAW(500);
  TGlyphContainer* acute = doc.AddGlyph();
  acute->SetName(QStringLiteral("acute"));
  TGlyphContainer* composite = doc.AddGlyph();
  composite->SetName(QStringLiteral("aacute"));
  // Without members there is no formula; with them it is the member names joined by "+", in
  // element order.
  EXPECT_TRUE(composite->ToFormula().isEmpty());
  composite->MainOutline()->AddGlyphMember(base);
  composite->MainOutline()->AddGlyphMember(acute);
  // The same width as the base glyph, so that the first refusals below cannot be put down to
  // unequal widths.
  composite->DefaultMetrics()->InitAW(500);
  EXPECT_EQ(composite->ToFormula(), QStringLiteral("a+acute"));
  // Having two members is not enough for attachment; the glyph must also have been switched to it.
  EXPECT_FALSE(composite->CanAutoAttach());
  composite->SetAutoAttach(true);
  EXPECT_TRUE(composite->CanAutoAttach());

  // Linked only with the use-my-metrics flag, an untransformed member and
  // equal widths.
  TOutlineComponent* first = nullptr;
  ASSERT_TRUE(composite->MainOutline()->Elements().ElementAsComponent(0, first));
  // Each call before the last fails one condition: first the flag is missing, then an offset of 10
  // counts as a transformation, then the advance is 510 against the base's 500. A refused call
  // leaves the expression empty.
  composite->SetUseMetricsExpressions();
  EXPECT_TRUE(composite->ExpressionAW().isEmpty());
  first->Component().UseMetrics = true;
  first->Component().offsetX = 10;
  composite->SetUseMetricsExpressions();
  EXPECT_TRUE(composite->ExpressionAW().isEmpty());
  first->Component().offsetX = 0;
  composite->DefaultMetrics()->InitAW(510);
  composite->SetUseMetricsExpressions();
  EXPECT_TRUE(composite->ExpressionAW().isEmpty());
  composite->DefaultMetrics()->InitAW(500);
  composite->SetUseMetricsExpressions();
  EXPECT_EQ(composite->ExpressionAW(), QStringLiteral("base()"));
  EXPECT_EQ(composite->ExpressionLSB(), QStringLiteral("base()"));
  // Storing the expressions is not enough: the layer's advance must also be bound to the glyph, or
  // it would not follow "base()".
  EXPECT_EQ(composite->DefaultMetrics()->Target(TExpressionDestination::edAW), TExpressionTarget::etGlyph);
  EXPECT_TRUE(composite->DefaultMetrics()->UseBaseWidth());

  TFontMasterReferenceList masters;
  doc.CollectMasters(masters);
  EXPECT_EQ(masters.Count(), 1);
  doc.EndUpdate();
}

TEST_F(NewFont, DependencyAnswersAreKeptForTheBracketAndEndOnCycles) {
  doc.Init(false, 0);
  doc.BeginUpdate();
  TGlyphContainer* inner = doc.AddGlyph();
  TGlyphContainer* middle = doc.AddGlyph();
  TGlyphContainer* outer = doc.AddGlyph();
  middle->MainOutline()->AddGlyphMember(inner);
  outer->MainOutline()->AddGlyphMember(middle);
  // Ends the bracket that built the chain, so that the changes made while building it are not
  // counted in the next one.
  doc.EndUpdate();

  doc.BeginUpdate();
  // Only the innermost glyph is marked. Asking outer walks down through middle to inner, and on
  // the way back marks middle as changed and records on outer that its answer is known.
  inner->MarkChanged();
  EXPECT_TRUE(outer->HasChangedDependancy());
  EXPECT_TRUE(middle->HasState(GS::gsChanged));
  EXPECT_TRUE(outer->HasState(GS::gsProcessedChanged));
  // Kept: a change after the first answer is not seen in this bracket.
  EXPECT_FALSE(doc[1]->HasState(GS::gsProcessedOutlineChanged));
  // Asked twice, so that both the computed answer and the kept one are seen to be false.
  EXPECT_FALSE(doc[0]->HasChangedDependancy());  // .notdef uses nothing
  EXPECT_FALSE(doc[0]->HasChangedDependancy());
  doc.EndUpdate();
  // Closing the bracket drops the kept answers along with the change flags, so the next bracket
  // starts from nothing.
  EXPECT_TRUE(outer->States().IsEmpty());

  // Member changes: the innermost outline changed in this update.
  doc.BeginUpdate();
  AddSquare(inner->MainOutline()->Elements(), 0, 0, 10, 10);
  inner->MainOutline()->Changed();
  EXPECT_TRUE(outer->HasMemberChanges());
  // The middle glyph's own outline was not edited; it is flagged because its member's was.
  EXPECT_TRUE(middle->HasState(GS::gsOutlineChanged));
  doc.EndUpdate();

  // A cycle (made behind the checks' back) ends instead of recursing.
  doc.BeginUpdate();
  // Added directly to the elements, this closes the loop inner, outer, middle, inner. The walk has
  // to notice a glyph it is already visiting, and it answers false because it finds none marked as
  // changed.
  inner->MainOutline()->Elements().AddComponent()->Component().SetGlyphAndIndex(outer);
  EXPECT_FALSE(outer->HasChangedDependancy());
  doc.EndUpdate();
}

// A chain of 100,000 glyphs, each a component of the next, the innermost
// last in the font: the end of a bracket settles their metrics in one step
// per glyph, and the answers walk the chain once per bracket, without a
// recursion the chain would overflow.
TEST_F(NewFont, DependencyAnswersWalkALongChain) {
  doc.Init(false, 0);
  doc.BeginUpdate();
  std::vector<TGlyphContainer*> chain(100000);
  for (TGlyphContainer*& glyph : chain) glyph = doc.AddGlyph();
  // After the reversal chain[0] is the glyph added last, so a pass in font order meets each
  // composite before the member it depends on. That is the hard order for settling metrics.
  std::reverse(chain.begin(), chain.end());
  for (size_t i = 1; i < chain.size(); ++i)
    chain[i]->MainOutline()->Elements().AddComponent()->Component().SetGlyphAndIndex(chain[i - 1]);
  doc.EndUpdate();
  for (TGlyphContainer* glyph : chain) EXPECT_FALSE(glyph->HasState(GS::gsChanging));

  doc.BeginUpdate();
  // A negative answer needs the whole chain walked, and it is recorded all the way down to the
  // innermost glyph.
  EXPECT_FALSE(chain.back()->HasChangedDependancy());
  EXPECT_TRUE(chain.front()->HasState(GS::gsProcessedChanged));
  doc.EndUpdate();

  // A new bracket is needed because the answers kept in the previous one would hide the change.
  doc.BeginUpdate();
  chain.front()->MarkChanged();
  EXPECT_TRUE(chain[50000]->HasChangedDependancy());
  // The walk from the middle marked what it passed; the rest finds it.
  EXPECT_TRUE(chain[1]->HasState(GS::gsChanged));
  // The walk goes from a glyph to its members, never up to its users, so the glyph just above the
  // starting point has no answer yet.
  EXPECT_FALSE(chain[50001]->HasState(GS::gsProcessedChanged));
  EXPECT_TRUE(chain.back()->HasChangedDependancy());
  EXPECT_TRUE(chain[99998]->HasState(GS::gsChanged));
  doc.EndUpdate();
}

// ---- private copies ---------------------------------------------------------------------

TEST_F(NewFont, AssignQM14CopiesTheWholeFontQuietlyWithNewIds) {
  TFontContainer source;
  source.Init(false, 0);
  source.BeginUpdate();
  TVariationAxis* weight = source.AddVariationAxis(0, false);
  weight->AxisTag = TTag("wght");
  weight->minValue = 400;
  weight->defaultValue = 400;
  weight->maxValue = 700;
  TFontMaster* bold = source.FontMasters().AddMaster();
  bold->SetName(QStringLiteral("Bold"));
  bold->SetCoordinates(TVarCoordinates{700});
  // Called once the axis limits and Bold's coordinates are in place, since both feed what depends
  // on the axes.
  source.AxesChanged();
  TVarInstance* boldInstance = source.AddVarInstance();
  boldInstance->Coordinates = TVarCoordinates{700};
  boldInstance->StyleName.SetDefaultName(QStringLiteral("Bold"));

  TGlyphContainer* a = source.AddCharacterEx(0x41);
  // The default layer ends at 550 and the Bold layer at 600, so a copy that swapped the two would
  // show in the bounding boxes checked later.
  AddSquare(a->MainOutline()->Elements(), 50, 0, 550, 700);
  AddSquare(a->Layers().ForceMaster(bold, false)->Outline().Elements(), 40, 0, 600, 700);
  TGlyphLayerDesignHelper* helper = a->Layers().AddHelper(bold, QStringLiteral("Sketch"));
  helper->SetLayerOpacity(0.5);
  AddSquare(helper->Outline().Elements(), 0, 0, 5, 5);
  a->SetGlyphNote(QStringLiteral("note"));
  a->SetExpressionRSB(QStringLiteral("=50"));
  a->SetOTType(TGlyphOpenTypeType::gotBase);
  a->TagObject().SetTagIndex(2);
  TGlyphContainer* composite = source.AddCharacterEx(0xC1);
  TOutlineComponent* member = composite->MainOutline()->Elements().AddComponent();
  member->Component().SetGlyphAndIndex(a);
  member->Component().offsetY = 120;
  composite->EditSmartAxes().Add(std::make_unique<TSmartAxis>())->Name = QStringLiteral("Width");
  source.AddDefaultPalette();
  source.AddColorLayer(composite->GlyphIndex(), a->GlyphIndex(), 4);
  composite->ColorSVGDocument().SetBytes("<svg/>");
  // Joins the range made by Init, which is why the copy is expected to have two.
  source.GaspRanges().AddGaspRange(8, 2);
  source.EndUpdate();

  RecordingListener listener;
  doc.AddListener(&listener);
  doc.AssignQM14(source);
  doc.RemoveListener(&listener);
  // The copy is silent: unlike Init, it reports nothing to a listener attached the whole time.
  EXPECT_TRUE(listener.fOwnLog.isEmpty());
  EXPECT_FALSE(doc.IsUpdating());

  ASSERT_EQ(doc.Count(), source.Count());
  EXPECT_EQ(qmtest::GlyphNames(doc), qmtest::GlyphNames(source));
  EXPECT_EQ(CharacterList(doc), CharacterList(source));
  for (int i = 0; i < doc.Count(); ++i) {
    EXPECT_EQ(doc[i]->GlyphIndex(), i);
    EXPECT_TRUE(doc[i]->States().IsEmpty());
  }
  EXPECT_NE(doc[0]->StableId(), 0);
  // The font's id is carried over, whereas the glyphs' stable ids are assigned anew by the copy.
  EXPECT_EQ(doc.FontId(), source.FontId());
  ASSERT_EQ(doc.FontMasters().Count(), 2);
  EXPECT_EQ(doc.FontMasters().DefaultMaster()->Name(), source.FontMasters().DefaultMaster()->Name());
  EXPECT_EQ(doc.VarInstances().Count(), 2);
  EXPECT_EQ(doc.VariationAxes().Used(), 1);
  EXPECT_EQ(doc.LayerInstance().Layer(), doc.FontMasters().DefaultMaster());
  EXPECT_EQ(doc.GaspRanges().Count(), 2);
  EXPECT_EQ(doc.Palettes().Count(), 1);
  EXPECT_EQ(doc.GetDisplayName(), source.GetDisplayName());

  TGlyphContainer* copyA = doc[a->GlyphIndex()];
  TGlyphContainer* copyComposite = doc[composite->GlyphIndex()];
  EXPECT_EQ(copyA->GlyphNote(), QStringLiteral("note"));
  EXPECT_EQ(copyA->ExpressionRSB(), QStringLiteral("=50"));
  EXPECT_EQ(copyA->OTType(), TGlyphOpenTypeType::gotBase);
  EXPECT_TRUE(copyA->HasTag(2));
  // The default master's layer, the Bold layer and the "Sketch" helper.
  ASSERT_EQ(copyA->Layers().Count(), 3);
  // Looked up with the copy's own master: the source's Bold is a different object, and layers that
  // still referred to it would not be found.
  TGlyphLayerMaster* copyBold = copyA->Layers().FindByMaster(doc.FontMasters().Items(1));
  ASSERT_NE(copyBold, nullptr);
  EXPECT_EQ(copyBold->Outline().BoundingBox().Right, 600);
  EXPECT_EQ(copyA->MainOutline()->BoundingBox().Right, 550);
  const std::vector<TGlyphLayerDesignHelper*> helpers = copyA->Layers().FindHelpers(doc.FontMasters().Items(1));
  ASSERT_EQ(helpers.size(), 1u);
  EXPECT_EQ(helpers[0]->Name(), QStringLiteral("Sketch"));
  EXPECT_EQ(helpers[0]->LayerOpacity(), 0.5);
  EXPECT_EQ(helpers[0]->Outline().NumberOfContours(), 1);

  // The member and the colour layer name the copy's glyph, not the source's.
  TOutlineComponent* copiedMember = nullptr;
  ASSERT_TRUE(copyComposite->MainOutline()->Elements().ElementAsComponent(0, copiedMember));
  EXPECT_EQ(copiedMember->Component().Glyph(), copyA);
  EXPECT_EQ(copiedMember->Component().offsetY, 120);
  // Both boxes are the square of A moved up by 120, which the copy can only reproduce if its
  // member resolves to a filled glyph.
  EXPECT_EQ(copyComposite->MainOutline()->BoundingBox(), composite->MainOutline()->BoundingBox());
  ASSERT_EQ(copyComposite->ColorGlyphs().Count(), 1);
  EXPECT_EQ(copyComposite->ColorGlyphs().Items(0).fGlyph, copyA);
  EXPECT_EQ(copyComposite->ColorGlyphs().Items(0).fPaletteEntryIndex, 4);
  EXPECT_EQ(copyComposite->ColorSVGDocument().Bytes(), QByteArray("<svg/>"));
  EXPECT_EQ(copyComposite->SmartAxes().Count(), 1);
  EXPECT_TRUE(copyComposite->IsSmartComponent());

  // Stable ids are the copy's own, handed out after its construction.
  for (int i = 1; i < doc.Count(); ++i) EXPECT_EQ(doc[i]->StableId(), doc[i - 1]->StableId() + 1);
}

TEST_F(NewFont, AssignQM14PlacesTheShownLayerByNameOrByLocation) {
  TFontContainer source;
  source.Init(false, 0);
  source.BeginUpdate();
  source.AddVariationAxis(0, false)->maxValue = 1000;
  TFontMaster* bold = source.FontMasters().AddMaster();
  bold->SetName(QStringLiteral("Bold"));
  bold->SetCoordinates(TVarCoordinates{1000});
  source.MastersChanged();
  source.EndUpdate();

  // First case: the source shows one of its masters, so the copy must show its own counterpart,
  // the second master, not the source's object.
  source.LayerInstance().SetLayer(bold);
  doc.AssignQM14(source);
  EXPECT_EQ(doc.LayerInstance().Layer(), doc.FontMasters().Items(1));

  // Second case: Bold stands at the axis maximum, which is 1 in normalised coordinates, so no
  // master is found at 0.5. The copy then needs a layer of its own at that location, and it owns
  // it.
  source.LayerInstance().SetInstance(TVarTuple{0.5});
  // Assigned onto the already filled copy, so the layer shown after the first assignment must be
  // replaced as well.
  doc.AssignQM14(source);
  ASSERT_NE(doc.LayerInstance().Layer(), nullptr);
  EXPECT_TRUE(doc.LayerInstance().OwnsLayer());
  EXPECT_TRUE(doc.LayerInstance().Layer()->GetTuple().Equals(TVarTuple{0.5}));
}
