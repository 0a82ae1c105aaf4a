// The designer's single, pair and mark attachment pages inside the window,
// offscreen on the two-master font (wght 400 and 700): which value boxes a
// value format leaves on, what typing and the arrow keys write, the red
// warning, the labels and component indexes per attachment kind, "Lock" and
// "NULL", "All Same" answered No, new rules and master layers, the list
// filters, the guard that keeps a refresh from writing back, what a drag
// writes, and grabs of the pages at 1 and 1.5.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitterHandle>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>
#include <optional>

#include "designer/activegpos.h"
#include "designer/activemark.h"
#include "designer/designercanvas.h"
#include "designer/designerlistmenu.h"
#include "designer/designersimplepage.h"
#include "designer/featuresframe.h"
#include "designer/featuretree.h"
#include "designer/glyphpainters.h"
#include "designer/gpospages.h"
#include "designer/kerningnewfrms.h"
#include "designer/opentypedesignerfrm.h"
#include "designertestsupport.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.gsub.single.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.common.anchors.h"
#include "support/actionharness.h"
#include "support/messagerecorder.h"
#include "support/testsupport.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// The pickers store their kind and filter on OK; later tests start clean.
struct TPickerSettings {
  // S has to stay the first member. The initializers below run in declaration order and read
  // through it, so constructing the struct is what takes the snapshot.
  TAppSettings& S = AppSettings();
  int32_t SingleKind = S.OpenTypeDesignerSingleKind, PairKindFirst = S.OpenTypeDesignerPairKindFirst,
          PairKindSecond = S.OpenTypeDesignerPairKindSecond;
  QString SingleFilter = S.OpenTypeDesignerSingleFilter, PairFilterFirst = S.OpenTypeDesignerPairFilterFirst,
          PairFilterSecond = S.OpenTypeDesignerPairFilterSecond;
  int32_t PreviewHeight = S.OpenTypeDesignerPreviewHeight, TreeWidth = S.OpenTypeDesignerTreeWidth;
  // Nothing calls this on destruction; the fixture does it in TearDown. A setting added to the
  // snapshot needs its own line here too, or the value a picker stored leaks into the next test.
  void Restore() {
    S.OpenTypeDesignerSingleKind = SingleKind;
    S.OpenTypeDesignerPairKindFirst = PairKindFirst;
    S.OpenTypeDesignerPairKindSecond = PairKindSecond;
    S.OpenTypeDesignerSingleFilter = SingleFilter;
    S.OpenTypeDesignerPairFilterFirst = PairFilterFirst;
    S.OpenTypeDesignerPairFilterSecond = PairFilterSecond;
    S.OpenTypeDesignerPreviewHeight = PreviewHeight;
    S.OpenTypeDesignerTreeWidth = TreeWidth;
  }
};

// Glyphs of the font: 1 square (A), 2 tall (B), 3 twosquares (C), 4 path (D), 5 composite (E).
class GPOSPages : public ::testing::Test {
 protected:
  // The window may be shown, and stores its placement on closing.
  designertest::TDesignerPlacement fPlacement;
  // A skip or a failed ASSERT in here keeps the test body from running, but TearDown still runs.
  // That is why the settings snapshot is optional and is taken as the last step.
  void SetUp() override {
    QString skip;
    if (!H.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
    TFontMasters& masters = H.Doc().FontMasters();
    ASSERT_EQ(masters.Count(), 2);
    Default = masters.DefaultMaster();
    // The order of the masters in the list is not assumed: Other is whichever of the two is not
    // the default one. The count of 2 asserted above is what makes this choice complete.
    Other = masters.Items(0) == Default ? masters.Items(1) : masters.Items(0);
    Top = Set().AnchorClasses().CreateClass(QStringLiteral("test_top"));
    fSettings.emplace();
  }
  void TearDown() override {
    // Empty when SetUp skipped or stopped early; then there is no snapshot to write back.
    if (fSettings) fSettings->Restore();
  }
  std::optional<TPickerSettings> fSettings;
  TOpenTypeFeatureSet& Set() { return H.Doc().FeatureSet(); }
  TGlyphContainer* Glyph(int aIndex) { return H.Doc().Items(aIndex); }
  // One glyph goes through ForceByGlyphId, the call a later test also uses to look the class up
  // again. Several glyphs make a user class, filled before it joins the list. The counter gives
  // each group its own name within a test: @c1, @c2 and so on.
  TGlyphClass* Class(std::initializer_list<int> aGlyphs) {
    if (aGlyphs.size() == 1) return Set().GlyphClasses().ForceByGlyphId(*aGlyphs.begin());
    TGlyphClass* group =
        Set().GlyphClasses().AddGlyphClass(TGlyphClassSource::gcsUser, QStringLiteral("@c%1").arg(++fClasses));
    for (int glyph : aGlyphs) group->AddGlyph(Glyph(glyph));
    Set().GlyphClasses().Add(group);
    return group;
  }
  // The rule gets a layer for the default master alone; a test that wants a value on the other
  // master forces that layer itself. Nothing here deletes the rule once it is in the subtable's
  // list, and the returned pointer is for looking at it.
  TGPOSSingle* Single(TGPOSSingleLookupSub* aSub, int aGlyph, TOTGPOSValue aValue) {
    auto* rule = new TGPOSSingle(&Set(), Class({aGlyph}));
    rule->Layers().ForceMaster(Default)->Value() = aValue;
    aSub->Items().Add(rule);
    return rule;
  }
  // Both sides get a layer for the default master, but a number goes into the first glyph's
  // XAdvance alone. The second side stays as created, which the pages treat as plain kerning.
  TGPOSPair* Pair(TGPOSPairLookupSub* aSub, int aFirst, int aSecond, int16_t aAdvance) {
    auto* pair = new TGPOSPair(&Set(), Class({aFirst}), Class({aSecond}));
    pair->LayersFirst().ForceMaster(Default)->Value().XAdvance = aAdvance;
    pair->LayersSecond().ForceMaster(Default);
    aSub->Items().Add(pair);
    return pair;
  }
  template <class T>
  T* Sub(int aKind, uint16_t aFlags = 0) {
    // Lookup is overwritten by each call, and Window() shows whatever it holds. A test with
    // several lookups has to copy the pointer between calls, or set it back before it opens the
    // window.
    Lookup = Set().AddLookup(aKind);
    Lookup->SetFlags(aFlags);
    // Nothing checks the cast: T must be the subtable class that belongs to aKind.
    return static_cast<T*>(Lookup->AddSubTable());
  }
  TGPOSXXXLookupSub* MarkSub(int aKind, std::initializer_list<TGlyphClass*> aBases,
                             std::initializer_list<TGlyphClass*> aMarks) {
    auto* sub = Sub<TGPOSXXXLookupSub>(aKind);
    for (TGlyphClass* base : aBases) sub->Base().Add(base);
    for (TGlyphClass* mark : aMarks) {
      sub->Mark().Add(mark);
      // Marks are tied to the anchor class Top where the subtable is of the mark-to-something
      // class. For another class the cast gives null and the marks are added without one; a
      // cursive subtable works with the set's own entry/exit class instead. Top must point to a
      // living class when this runs.
      if (auto* marks = dynamic_cast<TGPOSMarkToXXXLookupSub*>(sub)) marks->Pairs().Add(mark, Top);
    }
    return sub;
  }
  // The window on the document's own set, showing Lookup.
  std::unique_ptr<TOpenTypeDesignerForm> Window() {
    // The window is built but not shown, so isVisible() would be false for its widgets. The tests
    // that use it ask isVisibleTo(&page) instead, which tells whether a widget would show if the
    // page did.
    auto form = std::make_unique<TOpenTypeDesignerForm>(nullptr, &H.Manager, &Set());
    form->Initialize();
    form->LookupChanged(nullptr, Lookup);
    return form;
  }
  // The window shown large, its edit area at zoom 0.5 around the glyphs.
  std::unique_ptr<TOpenTypeDesignerForm> ShownWindow() {
    auto form = std::make_unique<TOpenTypeDesignerForm>(nullptr, &H.Manager, &Set());
    form->Initialize();
    form->resize(1400, 1000);
    // Shown, the window selects the tree's first lookup: Lookup comes after.
    form->show();
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns one.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->LookupChanged(nullptr, Lookup);
    // At 0.5 one canvas pixel is two font units, the ratio behind the expected numbers in the drag
    // tests.
    form->EditArea()->SetZoomFactor(0.5);
    form->EditArea()->CenterOnPoint(600, 300);
    return form;
  }
  // Runs aBody inside the window's brackets: the view update follows.
  static void Bracket(TOpenTypeDesignerForm& aForm, const std::function<void()>& aBody) {
    // While the bracket is open, changes of the pages' boxes are not taken as typing. Changes made
    // straight on the editor inside aBody do count, and the pages catch up with them in EndUpdate.
    aForm.BeginUpdate();
    aBody();
    aForm.EndUpdate(true);
  }
  // The whole set is saved, so comparing two results also catches a write to a rule or anchor that
  // the test does not look at by itself.
  QByteArray SetBytes() {
    TMemoryStream stream;
    Set().SaveToProjectStreamEx(stream);
    return stream.Bytes();
  }
  // Looks up the layer of the master passed in, which need not be the default one, and returns a
  // copy. A missing layer is not reported: the caller gets a freshly built value. A test that
  // cares whether the layer exists has to count the layers.
  static TOTGPOSValue DefaultValue(TGPOSValueLayers& aLayers, TFontMaster* aMaster) {
    for (int32_t i = 0; i < aLayers.Count(); ++i)
      if (aLayers.Items(i)->BaseLayer() == aMaster) return aLayers.Items(i)->Value();
    return TOTGPOSValue();
  }
  // isEnabled() is false as well when a parent is disabled, so the result is what a user would
  // meet. The order follows the argument list, and the expected vectors have to use the same
  // order.
  static std::vector<bool> Enabled(std::initializer_list<QWidget*> aWidgets) {
    std::vector<bool> result;
    for (QWidget* widget : aWidgets) result.push_back(widget->isEnabled());
    return result;
  }

  qmtest::TActionHarness H;
  TFontMaster* Default = nullptr;
  TFontMaster* Other = nullptr;
  TAnchorClass* Top = nullptr;
  // The lookup made last by Sub(), or the one a test put here; Window() and ShownWindow() open on
  // it.
  TAbstractFeatureSetLookup* Lookup = nullptr;
  int fClasses = 0;
};

// Placements come first and advances second, so Value(0, 0, 40, 0) is an x advance of 40. The
// lists of enabled boxes in the tests use another order, with the advances first.
TOTGPOSValue Value(int16_t aXPlacement, int16_t aYPlacement, int16_t aXAdvance, int16_t aYAdvance) {
  TOTGPOSValue value;
  value.XPlacement = aXPlacement;
  value.YPlacement = aYPlacement;
  value.XAdvance = aXAdvance;
  value.YAdvance = aYAdvance;
  return value;
}

// A drag on the edit area by aBy pixels from aFrom, released at the end
// (QTest's move carries no buttons or modifiers: the event is sent).
void CanvasDrag(TDesignerCanvas& aCanvas, QPoint aFrom, QPoint aBy, Qt::KeyboardModifiers aModifiers = {}) {
  // The whole distance is sent in one move, between a press and a release at the two ends. aBy is
  // in pixels with y growing downwards: at zoom 0.5, {15, 5} is 30 units to the right and 10 units
  // down, so a font y coordinate loses 10.
  QWidget* box = aCanvas.PaintBox();
  QTest::mousePress(box, Qt::LeftButton, aModifiers, aFrom);
  const QPoint to = aFrom + aBy;
  QMouseEvent move(QEvent::MouseMove, QPointF(to), box->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                   aModifiers);
  QApplication::sendEvent(box, &move);
  QTest::mouseRelease(box, Qt::LeftButton, aModifiers, to);
}

// The canvas point of a glyph point (font units) of a glyph drawn at aOrigin.
QPoint GlyphPoint(const TDesignerCanvas& aCanvas, QPoint aOrigin, double aX, double aY) {
  // Font y grows upwards and canvas y downwards, hence the minus sign. At zoom 0.5 the point (350,
  // 250) lies 175 pixels right of the origin and 125 above it. Each offset is rounded to a whole
  // pixel.
  const double z = aCanvas.ActualZoomFactor();
  return aOrigin + QPoint(int(std::nearbyint(aX * z)), -int(std::nearbyint(aY * z)));
}

}  // namespace

TEST(GPOSPageFilter, OneCharacterIsACodePointAndTrimmedTextAName) {
  EXPECT_EQ(SingleCodePointOf(QStringLiteral("A")), 0x41);
  EXPECT_EQ(SingleCodePointOf(QString::fromUcs4(U"\U0001F600")), 0x1F600) << "one code point in two UTF-16 units";
  // -1 cannot be a code point, so it serves as the answer for more than one character as well as
  // for no text at all.
  EXPECT_EQ(SingleCodePointOf(QStringLiteral("AB")), -1);
  EXPECT_EQ(SingleCodePointOf(QString()), -1);
}

TEST_F(GPOSPages, DisableUnusedSettingsLeavesOnTheValueFormatsBoxes) {
  // Columns: XAdvance, YAdvance, XPlacement, YPlacement.
  const struct {
    const char* name;
    TOTGPOSValue value;
    bool ticked;
    std::vector<bool> enabled;
  } cases[] = {
      {"x advance only, ticked", Value(0, 0, 40, 0), true, {true, false, false, false}},
      {"value format 0, ticked", Value(0, 0, 0, 0), true, {true, true, true, true}},
      {"placements, ticked", Value(5, 6, 0, 0), true, {false, false, true, true}},
      {"x advance only, clear", Value(0, 0, 40, 0), false, {true, true, true, true}},
  };
  // With the box ticked, the fields that are not zero decide what stays on: 0, 0, 40, 0 leaves the
  // x advance alone. A rule of zeros would lose all its boxes by that measure and could no longer
  // be edited, so it keeps all four. With the box clear the values do not matter.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* sub = Sub<TGPOSSingleLookupSub>(lookuptype::SingleAdjustment);
    Single(sub, 1, c.value);
    auto form = Window();
    // The rest of the case reads the single page, so the lookup's kind must have brought that page
    // up first.
    ASSERT_EQ(form->pcEditor->currentIndex(), depSingle);
    TSingleAdjustmentPage& page = *form->tsSingle;
    ASSERT_EQ(page.Rows().size(), 1u);
    EXPECT_TRUE(page.cbSingleHideUnused->isEnabled());
    // Qt signals a change of the check state, not the call. Where the window already came up in
    // the wanted state, the case tests what the page did on its own when it was filled.
    page.cbSingleHideUnused->setChecked(c.ticked);
    EXPECT_EQ(Enabled({page.seSingleXAdvance, page.seSingleYAdvance, page.seSingleXPlacement,
                       page.seSingleYPlacement}),
              c.enabled);
    // Boxes that are switched off still show their stored value, so both checks hold whatever the
    // enabled list says.
    EXPECT_EQ(page.seSingleXAdvance->value(), c.value.XAdvance);
    EXPECT_EQ(page.seSingleYPlacement->value(), c.value.YPlacement);
  }
}

TEST_F(GPOSPages, ARefreshNeverWritesBackAndAnInterpolatedLocationLocksTheSingleValues) {
  auto* sub = Sub<TGPOSSingleLookupSub>(lookuptype::SingleAdjustment);
  // All four values differ from those of the second rule: going from 1, 2, 30, 4 to 0, 0, -70, 0
  // changes each box. A box that wrote back during the refill would therefore change the saved
  // bytes.
  TGPOSSingle* first = Single(sub, 1, Value(1, 2, 30, 4));
  TGPOSSingle* second = Single(sub, 2, Value(0, 0, -70, 0));
  second->Layers().ForceMaster(Other)->Value().XAdvance = -135;
  auto form = Window();
  TSingleAdjustmentPage& page = *form->tsSingle;
  // Taken after the window is open, so the comparison covers nothing but the change of selection.
  const QByteArray before = SetBytes();
  // Showing the second rule refills all four boxes: none of them writes.
  QTest::mouseClick(page.lbKerningSingle->viewport(), Qt::LeftButton, {},
                    page.lbKerningSingle->visualRect(page.lbKerningSingle->model()->index(1, 0)).center());
  EXPECT_EQ(page.seSingleXAdvance->value(), -70);
  EXPECT_EQ(page.seSingleXPlacement->value(), 0);
  EXPECT_EQ(SetBytes(), before) << "the refresh wrote back";
  EXPECT_EQ(DefaultValue(first->Layers(), Default).XAdvance, 30);
  // A box changed while the window updates is ignored, also without a blocker.
  Bracket(*form, [&] { page.seSingleXAdvance->setValue(555); });
  // Neither the 555 nor anything derived from it reached the rule. The box is set without blocking
  // its signals, so it is the open bracket that keeps the value out.
  EXPECT_EQ(DefaultValue(second->Layers(), Default).XAdvance, -70);
  // Typed on the master: the value goes in.
  page.seSingleXAdvance->setValue(-75);
  EXPECT_EQ(DefaultValue(second->Layers(), Default).XAdvance, -75);
  EXPECT_EQ(DefaultValue(second->Layers(), Default).XPlacement, 0);

  TLayerInterpolated middle(TVarTuple{0.5});
  // The cast relies on a single adjustment lookup being shown; ActiveData() is the editor of the
  // page in front.
  auto* editor = static_cast<TActiveGPOSSingleData*>(form->ActiveData());
  // A location change repaints the edit area.
  Bracket(*form, [&] {
    editor->UpdateTuple(&middle);
    editor->ForceRepaint();
  });
  // The second rule has a layer on both masters: -75 as just typed, and -135 on the other one.
  // Half of the difference of -60 is -30, which gives -105.
  EXPECT_EQ(page.seSingleXAdvance->value(), -105) << "halfway between -75 and -135";
  // An in-between location is no master, so there is no layer of its own that a typed value could
  // go into.
  EXPECT_EQ(Enabled({page.seSingleXAdvance, page.seSingleYAdvance, page.seSingleXPlacement, page.seSingleYPlacement}),
            (std::vector<bool>{false, false, false, false}));
  // The edit area is one widget that moves into the page being shown, so its parent tells which
  // page has it.
  EXPECT_EQ(form->EditArea()->parentWidget(), page.pnlSingleVisualArea);
}

// At zoom 0.5 a drag of 15 pixels is 30 units; square's ink is 100..600 x 0..500.
TEST_F(GPOSPages, TheEditAreaDragsSingleValuesAsThePagesBoxesAllow) {
  // Advance: 15 pixels add 30 to 40 and the vertical part is ignored. Right to left, the x
  // placement takes the new advance, so it goes from 10 to 70 and not to 40. With Ctrl the
  // placement moves instead: 10 + 30 = 40 and 20 - 10 = 10. In the last case the x placement is
  // zero and its box is off, so the drag changes y alone.
  const struct {
    const char* name;
    uint16_t flags;
    TOTGPOSValue start;
    bool hideUnused;
    Qt::KeyboardModifiers modifiers;
    TOTGPOSValue expected;
  } cases[] = {
      {"advance, left to right", 0, Value(10, 20, 40, 0), false, {}, Value(10, 20, 70, 0)},
      {"advance, right to left", 1, Value(10, 20, 40, 0), false, {}, Value(70, 20, 70, 0)},
      {"placement", 0, Value(10, 20, 40, 0), false, Qt::ControlModifier, Value(40, 10, 40, 0)},
      {"y placement alone on", 0, Value(0, 20, 0, 0), true, Qt::ControlModifier, Value(0, 10, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* sub = Sub<TGPOSSingleLookupSub>(lookuptype::SingleAdjustment, c.flags);
    TGPOSSingle* rule = Single(sub, 1, c.start);
    auto form = ShownWindow();
    TSingleAdjustmentPage& page = *form->tsSingle;
    TDesignerCanvas& canvas = *form->EditArea();
    ASSERT_EQ(canvas.parentWidget(), page.pnlSingleVisualArea);
    // Set before the drag, because a box that is off also keeps the drag from changing its value.
    // The last case depends on this.
    page.cbSingleHideUnused->setChecked(c.hideUnused);
    canvas.Render();
    // (350, 250) is the middle of the square's ink, so the press lands on the glyph in each case,
    // whatever its placement.
    CanvasDrag(canvas, GlyphPoint(canvas, canvas.GlyphLeftOriginCanvas(), 350, 250), {15, 5}, c.modifiers);
    const TOTGPOSValue got = DefaultValue(rule->Layers(), Default);
    // The four fields are compared as one tuple, so a drag that also touched a neighbouring value
    // fails here.
    EXPECT_EQ(std::make_tuple(got.XPlacement, got.YPlacement, got.XAdvance, got.YAdvance),
              std::make_tuple(c.expected.XPlacement, c.expected.YPlacement, c.expected.XAdvance, c.expected.YAdvance));
    EXPECT_EQ(page.seSingleXAdvance->value(), c.expected.XAdvance) << "the page follows the drag";
  }
}

TEST_F(GPOSPages, KerningTypedInSimpleModeChangesOnlyTheFirstAdvance) {
  const struct {
    const char* name;
    uint16_t flags;
    TOTGPOSValue first, second;
  } cases[] = {
      {"left to right", 0, Value(0, 0, -50, 0), Value(0, 0, 0, 0)},
      // The first glyph shows on the right: its advance and placement move alike.
      {"right to left", 1, Value(-50, 0, -50, 0), Value(0, 0, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* sub = Sub<TGPOSPairLookupSub>(lookuptype::PairAdjustment, c.flags);
    TGPOSPair* pair = Pair(sub, 1, 2, -20);
    // Right to left, advance and placement go together, so the rule starts with both at -20, as
    // the page itself would have left them.
    if (c.flags) pair->LayersFirst().ForceMaster(Default)->Value().XPlacement = -20;
    auto form = Window();
    TPairAdjustmentPage& page = *form->tsPair;
    // Simple mode has to be on for seKerning to be the box in use; it is, because the second glyph
    // carries no value.
    ASSERT_FALSE(page.AdvancedMode());
    ASSERT_TRUE(page.pnlPairValuesBasic->isVisibleTo(&page));
    EXPECT_EQ(page.seKerning->value(), -20);
    // The label belongs to a position on the page, not to the pair's order. Right to left, the
    // pair's first glyph stands on the right, so the left-hand label reads Second. The ampersand
    // is Qt's mark for the shortcut letter and is part of text().
    EXPECT_EQ(page.lblFirstGlyph->text(), c.flags ? QStringLiteral("&Second:") : QStringLiteral("&First:"));
    page.seKerning->setValue(-50);
    const TOTGPOSValue first = DefaultValue(pair->LayersFirst(), Default);
    const TOTGPOSValue second = DefaultValue(pair->LayersSecond(), Default);
    EXPECT_EQ(std::tie(first.XAdvance, first.XPlacement, first.YAdvance, first.YPlacement),
              std::tie(c.first.XAdvance, c.first.XPlacement, c.first.YAdvance, c.first.YPlacement));
    // Simple kerning must leave the second side empty: a value there would give the pair a second
    // value format and force the page into advanced mode.
    EXPECT_TRUE(second.Empty());
    // Between the masters the value shows and cannot be typed.
    TLayerInterpolated middle(TVarTuple{0.5});
    // The cast holds as long as a pair adjustment lookup is the one shown.
    auto* editor = static_cast<TActiveGPOSPairData*>(form->ActiveData());
    Bracket(*form, [&] {
      editor->UpdateTuple(&middle);
      editor->ForceRepaint();
    });
    // The pair has a layer on the default master alone, so nothing changes along the axis: the box
    // still shows -50, and the location by itself switches it off.
    EXPECT_FALSE(page.seKerning->isEnabled());
    EXPECT_EQ(page.seKerning->value(), -50) << "one master's value everywhere";
  }
}

// Each case starts a new pair at 0, so the expected number is the step itself: 100 with Shift, 1
// with Ctrl, and 10 both with no modifier and with the two together. Left gives the same step with
// a minus sign.
TEST_F(GPOSPages, ArrowKeysOnThePairListNudgeTheFirstAdvance) {
  const struct {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    int expected;
  } cases[] = {
      {"Shift+Right", Qt::Key_Right, Qt::ShiftModifier, 100},
      {"Ctrl+Shift+Right", Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier, 10},
      {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier, 1},
      {"Right", Qt::Key_Right, Qt::NoModifier, 10},
      {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier, -100},
  };
  // Both directions expect the same sign: Right adds to the value the editor shows on the left,
  // whichever glyph of the pair stands there.
  for (const uint16_t flags : {uint16_t(0), uint16_t(1)})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (flags ? ", right to left" : ""));
      auto* sub = Sub<TGPOSPairLookupSub>(lookuptype::PairAdjustment, flags);
      TGPOSPair* pair = Pair(sub, 1, 2, 0);
      auto form = Window();
      TPairAdjustmentPage& page = *form->tsPair;
      auto* editor = static_cast<TActiveGPOSPairData*>(form->ActiveData());
      const TOTGPOSValue* left = editor->ValueLeft();
      // Without a value on the left the key would have nothing to change, and the reads below
      // would go through a null pointer.
      ASSERT_NE(left, nullptr);
      QTest::keyClick(page.lbKerningPairs, Qt::Key(c.key), c.modifiers);
      // The value is fetched from the editor again after the key press; the pointer taken above
      // serves for the null check.
      EXPECT_EQ(editor->ValueLeft()->XAdvance, c.expected);
      EXPECT_EQ(page.lbKerningPairs->currentIndex().row(), 0) << "the key did not move the selection";
      // The stored rule is checked for left to right alone, where the left side is the pair's
      // first glyph. For right to left the check stops at the editor's own left value.
      if (!flags) {
        EXPECT_EQ(DefaultValue(pair->LayersFirst(), Default).XAdvance, c.expected);
        EXPECT_TRUE(DefaultValue(pair->LayersSecond(), Default).Empty());
      }
    }
}

// Ticking the box is enough for advanced mode, but the warning also needs a value on the second
// glyph. With such a value, 15 here, simple mode could not show the whole pair, so the page goes
// to advanced by itself and takes the check box away.
TEST_F(GPOSPages, TheRedWarningShowsOnlyInAdvancedModeWithASecondValueFormat) {
  const struct {
    const char* name;
    int16_t secondAdvance;
    bool tickAdvanced;
    bool checkBoxShown, advanced, warning;
  } cases[] = {
      {"plain kerning, simple", 0, false, true, false, false},
      {"plain kerning, advanced", 0, true, true, true, false},
      {"a second value forces advanced", 15, false, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* sub = Sub<TGPOSPairLookupSub>(lookuptype::PairAdjustment);
    TGPOSPair* pair = Pair(sub, 1, 2, -40);
    // For the first two cases this writes 0, which leaves the second side without a value.
    pair->LayersSecond().ForceMaster(Default)->Value().XAdvance = c.secondAdvance;
    auto form = Window();
    TPairAdjustmentPage& page = *form->tsPair;
    if (c.tickAdvanced) page.cbPairShowAdvanced->setChecked(true);
    // The window is not on screen here, so visibility is asked relative to the page.
    EXPECT_EQ(page.cbPairShowAdvanced->isVisibleTo(&page), c.checkBoxShown);
    EXPECT_EQ(page.pnlPairValuesAdvanced->isVisibleTo(&page), c.advanced);
    EXPECT_EQ(page.pnlPairValuesBasic->isVisibleTo(&page), !c.advanced);
    EXPECT_EQ(page.lblWarnPairBehaviour->isVisibleTo(&page), c.warning);
    if (c.advanced) {
      EXPECT_EQ(page.seLeftXAdvance->value(), -40);
      EXPECT_EQ(page.seRightXAdvance->value(), c.secondAdvance);
      // The second glyph's box can be typed in even while its value is 0; that is how a pair gets
      // its second value in the first place.
      EXPECT_TRUE(page.seRightXAdvance->isEnabled());
    }
  }
}

TEST_F(GPOSPages, TheFilterFindsPairsByNameOrCodePoint) {
  auto* sub = Sub<TGPOSPairLookupSub>(lookuptype::PairAdjustment);
  // Neighbouring pairs share a glyph: tall is second in the first pair and first in the second
  // one, and path does the same for the next two. A filter that matched one side alone would
  // return a single row where two are expected.
  TGPOSPair* squareTall = Pair(sub, 1, 2, -10);
  TGPOSPair* tallPath = Pair(sub, 2, 4, -20);
  TGPOSPair* pathComposite = Pair(sub, 4, 5, -30);
  auto form = Window();
  TPairAdjustmentPage& page = *form->tsPair;
  auto* editor = static_cast<TActiveGPOSPairData*>(form->ActiveData());
  using Rows = std::vector<TGPOSPair*>;
  const struct {
    const char* filter;
    Rows rows;
  } cases[] = {
      {"B", {squareTall, tallPath}},         // the code point of tall
      {" tall ", {squareTall, tallPath}},    // a trimmed name
      {"D", {tallPath, pathComposite}},
      {"zzz", {}},                           // names no glyph
      {"", {squareTall, tallPath, pathComposite}},
  };
  // The cases run one after another in the same window. The filter without a match comes before
  // the empty one, so the last case also shows that rows and a chosen pair come back after the
  // list was empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    page.edFilterPair->setText(QString::fromLatin1(c.filter));
    EXPECT_EQ(page.Rows(), c.rows);
    EXPECT_EQ(page.lbKerningPairs->Count(), int(c.rows.size()));
    if (c.rows.empty()) {
      // With no rows the editor lets go of its pair, so Delete cannot remove a rule that the list
      // no longer shows.
      EXPECT_EQ(editor->Pair(), nullptr);
      EXPECT_FALSE(page.acPairDelete->isEnabled());
    } else {
      // Which of the remaining pairs is chosen is left open. What counts is that it is among the
      // visible rows and that the list's current row names the same pair as the editor.
      EXPECT_TRUE(std::find(c.rows.begin(), c.rows.end(), editor->Pair()) != c.rows.end());
      EXPECT_EQ(page.Rows()[size_t(page.lbKerningPairs->currentIndex().row())], editor->Pair());
    }
  }
}

TEST_F(GPOSPages, ANewPairCarriesDefaultMasterValuesAndTheDefaultLayerStays) {
  auto* sub = Sub<TGPOSPairLookupSub>(lookuptype::PairAdjustment);
  Pair(sub, 1, 2, -10);
  auto form = Window();
  TPairAdjustmentPage& page = *form->tsPair;
  ASSERT_TRUE(page.acPairAdd->isEnabled());
  // Called in place of running the picker: it fills in the form as a user would and returns true
  // for OK. The glyph names narrow each side down, so row 0 is the wanted glyph.
  page.RunNewPair = [&](TKerningNewPairForm& aForm) {
    aForm.Left().Kind->setCurrentIndex(int(TFilterClassGlyph::fcgGlyphs));
    aForm.Right().Kind->setCurrentIndex(int(TFilterClassGlyph::fcgGlyphs));
    aForm.Left().Filter->setText(QStringLiteral("path"));
    aForm.Right().Filter->setText(QStringLiteral("composite"));
    aForm.Left().SetCurrentRow(0);
    aForm.Right().SetCurrentRow(0);
    return true;
  };
  // The Insert key on the list has to start the same command as the page's add action.
  QTest::keyClick(page.lbKerningPairs, Qt::Key_Insert);
  ASSERT_EQ(sub->Items().Count(), 2);
  TGPOSPair* added = sub->Items().Items(1);
  EXPECT_EQ(ClassPrimaryGlyph(added->ClassFirst()), Glyph(4));
  EXPECT_EQ(ClassPrimaryGlyph(added->ClassSecond()), Glyph(5));
  // Both sides must have a layer for the default master from the start, even with nothing in it.
  // The page writes typed values into the master's layer, and the second side needs one as much as
  // the first.
  for (TGPOSValueLayers* layers : {&added->LayersFirst(), &added->LayersSecond()}) {
    ASSERT_EQ(layers->Count(), 1);
    EXPECT_EQ(layers->Items(0)->BaseLayer(), Default);
    EXPECT_TRUE(layers->Items(0)->Value().Empty());
  }
  auto* editor = static_cast<TActiveGPOSPairData*>(form->ActiveData());
  // The new pair becomes the chosen one, so the layer changes below work on it and not on the pair
  // that was there before.
  EXPECT_EQ(editor->Pair(), added);

  // The other master's layer comes and goes; the default master's is refused.
  EXPECT_TRUE(ChangeMasterLayer(*form, editor, Other, true));
  EXPECT_EQ(added->LayersFirst().Count(), 2);
  // The return value tells that the change was refused, and the count stays at 2. The default
  // master's layer is the one a rule is not allowed to lose.
  EXPECT_FALSE(ChangeMasterLayer(*form, editor, Default, false));
  EXPECT_EQ(added->LayersFirst().Count(), 2);
  EXPECT_TRUE(ChangeMasterLayer(*form, editor, Other, false));
  EXPECT_EQ(added->LayersFirst().Count(), 1);
  EXPECT_EQ(added->LayersFirst().Items(0)->BaseLayer(), Default);

  // Delete with no pair left does nothing and is off.
  QTest::keyClick(page.lbKerningPairs, Qt::Key_Delete);
  // Two pairs, two presses: the second one finds a pair to delete because the first left the
  // remaining pair chosen. The third press below meets an empty list.
  QTest::keyClick(page.lbKerningPairs, Qt::Key_Delete);
  EXPECT_EQ(sub->Items().Count(), 0);
  EXPECT_FALSE(page.acPairDelete->isEnabled());
  QTest::keyClick(page.lbKerningPairs, Qt::Key_Delete);
  EXPECT_EQ(sub->Items().Count(), 0);
}

TEST_F(GPOSPages, TheMarkPageLabelsItsListsAndComponentsByKind) {
  TGlyphContainer* ligature = Glyph(3);
  // The glyph's type and component count are changed inside one document update, before a window
  // exists, so the page reads both in their final state.
  H.Doc().BeginUpdate();
  ligature->SetOTType(TGlyphOpenTypeType::gotLigature);
  ligature->SetLigaCompCount(3);
  H.Doc().EndUpdate(true);
  const struct {
    const char* name;
    int kind;
    int base;
    QString first, second;
    bool components;
    QStringList indexes;
    bool anchorBox;
  } cases[] = {
      {"mark to base", lookuptype::MarkToBase, 1, "Base", "Mark", false, {"1"}, true},
      {"mark to ligature", lookuptype::MarkToLigature, 3, "Ligature", "Mark", true, {"1", "2", "3"}, true},
      {"cursive", lookuptype::CursiveAttachment, 1, "Exit", "Entry", false, {"1"}, false},
  };
  // The ligature case uses glyph 3, the one given three components above; the other kinds offer
  // the single index 1. The cursive case hides the anchor class box and its manager button,
  // because its anchors belong to the fixed entry/exit class.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MarkSub(c.kind, {Class({c.base})}, {Class({2})});
    auto form = Window();
    ASSERT_EQ(form->pcEditor->currentIndex(), depMarkToBase);
    TMarkAttachmentPage& page = *form->tsMarkToBase;
    EXPECT_EQ(page.lblMarkGroupFirst->text(), c.first);
    EXPECT_EQ(page.lblMarkGroupSecond->text(), c.second);
    EXPECT_EQ(page.cmbMarkCompIndex->isVisibleTo(&page), c.components);
    QStringList indexes;
    for (int i = 0; i < page.cmbMarkCompIndex->count(); ++i) indexes << page.cmbMarkCompIndex->itemText(i);
    EXPECT_EQ(indexes, c.indexes);
    EXPECT_EQ(page.cmbAnchor->isVisibleTo(&page), c.anchorBox);
    EXPECT_EQ(page.btnAnchorManager->isVisibleTo(&page), c.anchorBox);
    EXPECT_EQ(page.RowsFirst().size(), 1u);
    EXPECT_EQ(page.lbKerningMarkLeft->currentIndex().row(), 0);
    // For a class of one glyph, the glyph box names that glyph.
    EXPECT_EQ(page.cmbMarkLeft->currentText(), Glyph(c.base)->Name());
    EXPECT_EQ(page.cmbMarkRight->currentText(), Glyph(2)->Name());
    if (c.components) {
      page.cmbMarkCompIndex->setCurrentIndex(2);
      // The box shows numbers from 1 and the editor counts from 0: entry 2 reads "3" and is
      // component index 2.
      EXPECT_EQ(static_cast<TActiveGPOSMarkData*>(form->ActiveData())->ComponentIndex(), 2);
    }
  }
}

TEST_F(GPOSPages, NullLockAndDragsOnTheMarkPage) {
  MarkSub(lookuptype::MarkToBase, {Class({1})}, {Class({2})});
  auto form = Window();
  TMarkAttachmentPage& page = *form->tsMarkToBase;
  auto* editor = static_cast<TActiveGPOSMarkData*>(form->ActiveData());
  // No anchors yet: both sides show NULL, nothing can be dragged.
  EXPECT_TRUE(page.cbAnchorFirstNULL->isChecked());
  EXPECT_TRUE(page.cbAnchorFirstNULL->isEnabled());
  EXPECT_FALSE(page.seMarkLeftX->isEnabled());
  // Unticking NULL on both sides makes the anchors from the boxes.
  page.cbAnchorFirstNULL->setChecked(false);
  page.cbAnchorSecondNULL->setChecked(false);
  // Clearing the NULL box is what creates an anchor that was not there, and from then on the
  // editor has a value on that side. The coordinate boxes below write into these anchors.
  ASSERT_NE(editor->ValueLeft(), nullptr);
  ASSERT_NE(editor->ValueRight(), nullptr);
  EXPECT_TRUE(page.seMarkLeftX->isEnabled());
  page.seMarkLeftX->setValue(300);
  page.seMarkLeftY->setValue(500);
  page.seMarkRightX->setValue(100);
  page.seMarkRightY->setValue(20);
  // The arguments after the class are the side (false for the base, true for the mark), the
  // component index, which is 0 outside ligatures, and the master.
  EXPECT_EQ(Set().Anchors().FindAnchor(Glyph(1), Top, false, 0, Default)->XCoord, 300);
  EXPECT_EQ(Set().Anchors().FindAnchor(Glyph(2), Top, true, 0, Default)->YCoord, 20);

  // The mark's anchor below its ink: the mark glyph and the base anchor's
  // marker do not overlap. At zoom 0.5, 10 by 4 pixels are 20 by 8 units.
  Bracket(*form, [&] { editor->SetValueRightCoord(100, -50); });
  // The mark hangs with its own anchor on the base's. Dragging the mark by +20, -8 therefore takes
  // that off its anchor: 100 - 20 = 80 and -50 + 8 = -42. Dragging the anchor moves both, to 320,
  // 492 and 120, -58, so the mark stays put: 300 - 100 = 320 - 120. With the mark locked, the base
  // anchor moves alone. With the base locked, the anchor drag does nothing.
  const struct {
    const char* name;
    bool lockFirst, lockSecond;
    bool onMark;  // else on the anchor marker
    int leftX, leftY, rightX, rightY;
  } cases[] = {
      {"the mark glyph", false, false, true, 300, 500, 80, -42},
      {"the anchor", false, false, false, 320, 492, 120, -58},
      {"the anchor, mark locked", false, true, false, 320, 492, 100, -50},
      {"the mark glyph, mark locked", false, true, true, 300, 500, 100, -50},
      {"the anchor, base locked", true, false, false, 300, 500, 100, -50},
      {"the mark glyph, base locked", true, false, true, 300, 500, 80, -42},
  };
  form->resize(1400, 1000);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // Shown, the window selects the tree's first lookup, which is this one.
  ASSERT_EQ(form->ActiveData(), editor);
  TDesignerCanvas& canvas = *form->EditArea();
  ASSERT_EQ(canvas.parentWidget(), page.pnlMarkVisualArea);
  canvas.SetZoomFactor(0.5);
  canvas.CenterOnPoint(400, 500);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    page.cbAnchorFirstLock->setChecked(c.lockFirst);
    page.cbAnchorSecondLock->setChecked(c.lockSecond);
    // Drawn again after the locks and the restored coordinates, before the origins are read for
    // the next grab point.
    canvas.Render();
    // The two grab points count from different origins: the mark's ink from where the mark is
    // drawn, the marker from the base glyph's origin at the anchor's own coordinates, 300 and 500.
    const QPoint from = c.onMark ? GlyphPoint(canvas, canvas.GlyphRightOriginCanvas(), 200, 350)
                                 : GlyphPoint(canvas, canvas.GlyphLeftOriginCanvas(), 300, 500);
    CanvasDrag(canvas, from, {10, 4});
    EXPECT_EQ(std::make_tuple(int(editor->ValueLeft()->XCoord), int(editor->ValueLeft()->YCoord),
                              int(editor->ValueRight()->XCoord), int(editor->ValueRight()->YCoord)),
              std::make_tuple(c.leftX, c.leftY, c.rightX, c.rightY));
    EXPECT_EQ(page.seMarkRightX->value(), c.rightX);
    // Each case expects to start from 300, 500 and 100, -50, so the result of the last drag is
    // undone on the editor itself, which the locks of that case do not prevent.
    Bracket(*form, [&] {
      editor->SetValueLeftCoord(300, 500);
      editor->SetValueRightCoord(100, -50);
    });
  }
  // The last case leaves the base side locked; the NULL steps below start with both sides free.
  page.cbAnchorFirstLock->setChecked(false);
  page.cbAnchorSecondLock->setChecked(false);
  // NULL ticked again makes the first anchor a NULL anchor.
  page.cbAnchorFirstNULL->setChecked(true);
  // NULL is stored as a flag on an anchor that still exists, not by removing it, so the lookup
  // finds one here.
  EXPECT_TRUE(Set().Anchors().FindAnchor(Glyph(1), Top, false, 0, Default)->IsNULL);
  EXPECT_FALSE(page.seMarkLeftX->isEnabled());

  // At a location between the masters nothing drags and NULL is off.
  page.cbAnchorFirstNULL->setChecked(false);
  TLayerInterpolated middle(TVarTuple{0.5});
  Bracket(*form, [&] { editor->UpdateTuple(&middle); });
  EXPECT_FALSE(page.cbAnchorFirstNULL->isEnabled());
  EXPECT_FALSE(page.seMarkLeftX->isEnabled());
  form->hide();
}

// The manager deletes in place however it is closed: the page holds none of
// the anchors of a deleted class while it runs, nor afterwards.
TEST_F(GPOSPages, TheAnchorManagerLeavesTheMarkPageNoAnchorOfADeletedClass) {
  for (const bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed" : "cancelled");
    // The first pass deletes the class and sets Top to null, so the second pass has to make it
    // again before MarkSub ties the marks to it.
    if (!Top) Top = Set().AnchorClasses().CreateClass(QStringLiteral("test_top"));
    // A second class that stays, to tell a class list that was refilled without the deleted entry
    // from one that is simply empty.
    TAnchorClass* kept = Set().AnchorClasses().CreateClass(QStringLiteral("test_kept"));
    TGPOSXXXLookupSub* sub = MarkSub(lookuptype::MarkToBase, {Class({1})}, {Class({2})});
    auto form = Window();
    TMarkAttachmentPage& page = *form->tsMarkToBase;
    auto* editor = static_cast<TActiveGPOSMarkData*>(form->ActiveData());
    // The manager is going to delete Top, so Top has to be the class the page is using, or the
    // test would show nothing.
    ASSERT_EQ(editor->AnchorClass(), Top);
    Bracket(*form, [&] {
      editor->SetValueLeftCoord(300, 500);
      editor->SetValueRightCoord(100, 20);
    });
    ASSERT_NE(editor->ValueLeft(), nullptr);
    ASSERT_NE(editor->ValueRight(), nullptr);
    bool ran = false;
    // Takes the place of the manager's dialog. The checks come before the deletion: by then the
    // page must already have dropped both anchors and the class, since pointers to them would
    // dangle from the next line on.
    page.RunAnchorManager = [&](QDialog&) {
      ran = true;
      EXPECT_EQ(editor->ValueLeft(), nullptr);
      EXPECT_EQ(editor->ValueRight(), nullptr);
      EXPECT_EQ(editor->AnchorClass(), nullptr);
      Set().DeleteAnchorClass(Top);
      // Returned as the dialog's outcome. Both outcomes expect the same state afterwards, because
      // the deletion has already happened.
      return closed;
    };
    page.OpenAnchorManager();
    ASSERT_TRUE(ran);
    // The class is gone, so the fixture's pointer must not be used again before the next pass sets
    // it.
    Top = nullptr;
    // The subtable is back on the page, without the deleted class's anchors.
    EXPECT_EQ(editor->SubTable(), sub);
    // The glyph classes survive, since they do not belong to the anchor class: the page shows the
    // first base again, but no anchors for it.
    EXPECT_EQ(editor->GroupLeft(), sub->Base().First());
    EXPECT_EQ(editor->ValueLeft(), nullptr);
    EXPECT_EQ(editor->ValueRight(), nullptr);
    EXPECT_EQ(page.cmbAnchor->findText(QStringLiteral("test_top")), -1);
    EXPECT_GE(page.cmbAnchor->findText(QStringLiteral("test_kept")), 0);
    // A view update and a paint read only what is there.
    Bracket(*form, [&] { editor->ForceRepaint(); });
    form->EditArea()->Render();
    // The window goes before the lookup it shows is deleted. Removing the lookup and the kept
    // class then gives the second pass the same start as the first.
    form.reset();
    Set().DeleteLookup(Lookup);
    Set().DeleteAnchorClass(kept);
  }
}

// The subtable manager deletes at once: while it runs the pages hold no rule
// of the shown subtable, and afterwards they show one that is left.
TEST_F(GPOSPages, TheSubtableManagerRunsWithNoSubtableOnThePages) {
  auto* first = Sub<TGPOSSingleLookupSub>(lookuptype::SingleAdjustment);
  Single(first, 1, Value(0, 0, 10, 0));
  // Added to the lookup that Sub() has just made, so both subtables belong to one lookup and one
  // of them can be deleted while the other stays.
  auto* second = static_cast<TGPOSSingleLookupSub*>(Lookup->AddSubTable());
  TGPOSSingle* kept = Single(second, 2, Value(0, 0, 20, 0));
  auto form = Window();
  auto* editor = static_cast<TActiveGPOSSingleData*>(form->ActiveData());
  ASSERT_EQ(form->ActiveLookupSub(), first);
  ASSERT_EQ(form->tsSingle->lbKerningSingle->Count(), 1);
  bool ran = false;
  // Runs where the manager's dialog would. Subtable 0 is the one shown until now; the pages must
  // have let go of it and its rule before the deletion on the last line.
  form->RunSubtableManager = [&](QDialog&) {
    ran = true;
    EXPECT_EQ(form->ActiveLookupSub(), nullptr);
    EXPECT_EQ(form->pcEditor->currentIndex(), depNone);
    EXPECT_EQ(editor->SubTable(), nullptr);
    EXPECT_EQ(editor->Single(), nullptr);
    Lookup->SubTables().Delete(0);
  };
  form->ManageSubtables();
  ASSERT_TRUE(ran);
  // The lookup now starts with what was its second subtable. The window has to find it anew rather
  // than go back to the one it showed before.
  EXPECT_EQ(form->ActiveLookupSub(), second);
  EXPECT_EQ(form->pcEditor->currentIndex(), depSingle);
  EXPECT_EQ(editor->Single(), kept);
  EXPECT_EQ(form->cmbSubTable->count(), 1);
}

TEST_F(GPOSPages, AllSameAnsweredNoChangesNothing) {
  MarkSub(lookuptype::MarkToBase, {Class({1, 3})}, {Class({2, 4})});
  // In each class one glyph has an anchor and the other has none: 1 but not 3 among the bases, 2
  // but not 4 among the marks. An unwanted copy would therefore show up as a new anchor.
  Set().Anchors().ForceAnchor(Glyph(1), Top, false, 0, Default)->XCoord = 100;
  Set().Anchors().ForceAnchor(Glyph(2), Top, true, 0, Default)->XCoord = 40;
  auto form = Window();
  TMarkAttachmentPage& page = *form->tsMarkToBase;
  ASSERT_TRUE(page.btnMarkSameFirst->isEnabled());
  ASSERT_TRUE(page.btnMarkSecond->isEnabled());
  const QByteArray before = SetBytes();
  {
    qmtest::TMessages messages;
    // One answer for each of the two questions, in the order in which the buttons are clicked.
    messages.Answers = {TModalResult::mrNo, TModalResult::mrNo};
    page.btnMarkSameFirst->click();
    page.btnMarkSecond->click();
    EXPECT_EQ(messages.Seen, (QStringList{QStringLiteral("Are you sure you want to set all values for the first items?"),
                                          QStringLiteral("Are you sure you want to set all values for the second items?")}));
  }
  EXPECT_EQ(SetBytes(), before);
  // Glyph 3 has no anchor for this class at all, so not even an empty one was made.
  EXPECT_EQ(Set().Anchors().FindAnchorSet(Glyph(3), Top, false), nullptr);
  {
    qmtest::TMessages messages;  // Yes
    page.btnMarkSameFirst->click();
  }
  ASSERT_NE(Set().Anchors().FindAnchor(Glyph(3), Top, false, 0, Default), nullptr);
  // Answered Yes, the shown glyph's anchor goes to the rest of its class: glyph 3 gets the 100 of
  // glyph 1.
  EXPECT_EQ(Set().Anchors().FindAnchor(Glyph(3), Top, false, 0, Default)->XCoord, 100);
}

TEST_F(GPOSPages, ThePagesAreGrabbed) {
  auto* pairs = Sub<TGPOSPairLookupSub>(lookuptype::PairAdjustment);
  Pair(pairs, 1, 2, -60);
  Pair(pairs, 2, 4, 25);
  // Kept aside, because the next Sub() call overwrites Lookup.
  TAbstractFeatureSetLookup* pairLookup = Lookup;
  auto* singles = Sub<TGPOSSingleLookupSub>(lookuptype::SingleAdjustment);
  Single(singles, 1, Value(0, 0, 40, 0));
  TAbstractFeatureSetLookup* singleLookup = Lookup;
  MarkSub(lookuptype::MarkToBase, {Class({1})}, {Class({2})});
  TAbstractFeatureSetLookup* markLookup = Lookup;
  auto form = Window();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  // The scale goes into the file name, so the run at 1.5 does not overwrite the pictures of the
  // plain run.
  const QString suffix = scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
  const struct {
    const char* name;
    TAbstractFeatureSetLookup* lookup;
    int page;
  } cases[] = {{"single", singleLookup, depSingle}, {"pair", pairLookup, depPair}, {"mark", markLookup, depMarkToBase}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form->LookupChanged(nullptr, c.lookup);
    ASSERT_EQ(form->pcEditor->currentIndex(), c.page);
    form->EditArea()->ResetZoom();
    // Lets pending layout and paint events run, so the grab shows the page that was just switched
    // to.
    QApplication::processEvents();
    QWidget* page = form->pcEditor->currentWidget();
    const QString shot = qmtest::SaveScreenshot(page, QStringLiteral("gpospage-%1-").arg(c.name) + suffix);
    ASSERT_FALSE(shot.isEmpty());
    const QImage image(shot);
    // The picture is in device pixels: at a factor of 1.5, a page 800 wide has to give an image
    // 1200 wide.
    EXPECT_EQ(image.width(), qRound(page->width() * page->devicePixelRatioF()));
    // A page that was not painted has one colour or hardly more, so this tells a drawn page from a
    // blank one.
    EXPECT_GT(qmtest::DistinctColors(image), 2);
  }
  form->hide();
}

TEST_F(GPOSPages, ThePagesAreGrabbedAtOneAndAHalf) {
  // Qt reads the scale factor when the application starts, so a running test cannot change it for
  // itself. With the variable set this already is a scaled run, and going on would start another
  // one.
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  // The test is named by a string, so renaming ThePagesAreGrabbed means changing it here as well.
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("GPOSPages.ThePagesAreGrabbed")));
}

TEST_F(GPOSPages, AddingOffersTheGlyphTypeOfEachSideAndMakesDefaultMasterRules) {
  const struct {
    const char* name;
    int kind;
    TFilterGlyphType first, second;
  } cases[] = {
      {"mark to base", lookuptype::MarkToBase, TFilterGlyphType::fgtBase, TFilterGlyphType::fgtMark},
      {"mark to mark", lookuptype::MarkToMark, TFilterGlyphType::fgtMark, TFilterGlyphType::fgtMark},
      {"mark to ligature", lookuptype::MarkToLigature, TFilterGlyphType::fgtLigature, TFilterGlyphType::fgtMark},
      {"cursive", lookuptype::CursiveAttachment, TFilterGlyphType::fgtBase, TFilterGlyphType::fgtBase},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TGPOSXXXLookupSub* sub = MarkSub(c.kind, {Class({1})}, {Class({2})});
    auto form = Window();
    TMarkAttachmentPage& page = *form->tsMarkToBase;
    std::vector<TFilterGlyphType> offered;
    // Writes down which glyph type the picker came up with and returns false, as Cancel does, so
    // no class is added. The box's index is read as the enum's value, so the entries have to keep
    // the enum's order.
    page.RunNewSingle = [&offered](TKerningNewSingleForm& aForm) {
      offered.push_back(TFilterGlyphType(aForm.Column().GlyphType->currentIndex()));
      return false;
    };
    // One press on each list: the first list is asked before the second, which is the order of the
    // expected types.
    QTest::keyClick(page.lbKerningMarkLeft, Qt::Key_Insert);
    QTest::keyClick(page.lbKerningMarkRight, Qt::Key_Insert);
    EXPECT_EQ(offered, (std::vector<TFilterGlyphType>{c.first, c.second}));
    EXPECT_EQ(sub->Base().Count(), 1) << "cancelled";
    EXPECT_EQ(sub->Mark().Count(), 1);
  }

  // A picked glyph becomes its one-glyph class; a second pick of it is refused by the picker.
  TGPOSXXXLookupSub* sub = MarkSub(lookuptype::MarkToBase, {Class({1})}, {Class({2})});
  auto form = Window();
  TMarkAttachmentPage& page = *form->tsMarkToBase;
  // Declared before the picks, so that it catches the message of the refused second pick.
  qmtest::TMessages messages;
  // Makes a picker run for a given glyph name. The type is set to all first, so the type offered
  // for the list cannot hide the glyph. done() goes through the form's own check, and result()
  // then tells whether the form accepted the choice or turned it down.
  const auto pick = [](const char* aGlyph) {
    return [aGlyph](TKerningNewSingleForm& aForm) {
      aForm.SetGlyphType(TFilterGlyphType::fgtAll);
      aForm.Column().Kind->setCurrentIndex(int(TFilterClassGlyph::fcgGlyphs));
      aForm.Column().Filter->setText(QString::fromLatin1(aGlyph));
      aForm.Column().SetCurrentRow(0);
      aForm.done(QDialog::Accepted);
      return aForm.result() == QDialog::Accepted;
    };
  };
  page.RunNewSingle = pick("path");
  page.acMarkAddFirst->trigger();
  ASSERT_EQ(sub->Base().Count(), 2);
  // The class is the very object that ForceByGlyphId gives for glyph 4, not a second class with
  // the same content.
  EXPECT_EQ(sub->Base().Items(1), Set().GlyphClasses().ForceByGlyphId(4));
  EXPECT_EQ(page.RowsFirst().size(), 2u);
  EXPECT_TRUE(messages.Seen.isEmpty());
  // The same glyph again: the class list stays at 2 and one message is shown.
  page.acMarkAddFirst->trigger();
  EXPECT_EQ(sub->Base().Count(), 2);
  EXPECT_EQ(messages.Seen.size(), 1);

  // The single page: a new rule with one zero layer for the default master.
  auto* singles = Sub<TGPOSSingleLookupSub>(lookuptype::SingleAdjustment);
  // Assigning the new window destroys the old one, so page and the other references into it are
  // not to be used below this line.
  form = Window();
  TSingleAdjustmentPage& single = *form->tsSingle;
  // An empty subtable has nothing to delete; the action comes on once the new rule is chosen.
  EXPECT_FALSE(single.acSingleDelete->isEnabled());
  single.RunNewSingle = pick("tall");
  single.acSingleAdd->trigger();
  ASSERT_EQ(singles->Items().Count(), 1);
  TGPOSSingle* rule = singles->Items().Items(0);
  EXPECT_EQ(ClassPrimaryGlyph(rule->GlyphClass()), Glyph(2));
  // A rule made on the page must have the same shape as those built by the fixture: one layer, for
  // the default master, with no value in it yet.
  ASSERT_EQ(rule->Layers().Count(), 1);
  EXPECT_EQ(rule->Layers().Items(0)->BaseLayer(), Default);
  EXPECT_TRUE(rule->Layers().Items(0)->Value().Empty());
  EXPECT_EQ(single.Rows(), (std::vector<TGPOSSingle*>{rule}));
  EXPECT_TRUE(single.acSingleDelete->isEnabled());
  EXPECT_EQ(single.cmbSingle->currentText(), QStringLiteral("tall"));
}

TEST_F(GPOSPages, ThePairListsMenuOffersAddAndDeleteOfThePage) {
  auto* sub = Sub<TGPOSPairLookupSub>(lookuptype::PairAdjustment);
  Pair(sub, 1, 2, -10);
  TGPOSPair* second = Pair(sub, 2, 4, -20);
  auto form = Window();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  TPairAdjustmentPage& page = *form->tsPair;
  auto* editor = static_cast<TActiveGPOSPairData*>(form->ActiveData());
  TDesignerListMenu& menu = *form->ListMenu();
  TGlyphPainterListView* list = page.lbKerningPairs;
  const QPoint onSecond = list->visualRect(list->model()->index(1, 0)).center();
  QTest::mousePress(list->viewport(), Qt::RightButton, {}, onSecond);
  QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, onSecond);
  // The platform sends the context menu event after the press.
  QContextMenuEvent request(QContextMenuEvent::Mouse, onSecond, list->viewport()->mapToGlobal(onSecond));
  // QTest's mouse press does not create this event, so it is sent by hand, at the same point as
  // the press.
  QApplication::sendEvent(list->viewport(), &request);
  ASSERT_TRUE(menu.pmContext->isVisible());
  // Closed before the checks. An action's isVisible() is a property of its own and does not depend
  // on the menu being open.
  menu.pmContext->hide();
  EXPECT_EQ(editor->Pair(), second) << "the right click selects the pair";
  EXPECT_EQ(page.seKerning->value(), -20);
  QStringList shown;
  // The menu is shared by several lists. The entries the pair page has no action for must be
  // hidden, which leaves two of these six.
  for (QAction* entry : {menu.miSelectItem, menu.miCodeEditor, menu.miAddItem, menu.miDeleteItem, menu.miMoveItemUp,
                         menu.miMoveItemDown})
    if (entry->isVisible()) shown << entry->text();
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Add..."), QStringLiteral("Delete")}));
  // The entries stand for the page's own actions, so the menu and the keys run the same code and
  // go on and off together.
  EXPECT_EQ(menu.BoundAction(menu.miAddItem), page.acPairAdd);
  EXPECT_EQ(menu.BoundAction(menu.miDeleteItem), page.acPairDelete);
  EXPECT_TRUE(menu.miDeleteItem->isEnabled());
  // Run through the menu's entry and not the page's action, so the connection between the two is
  // part of the test. One of the two pairs is left.
  menu.miDeleteItem->trigger();
  ASSERT_EQ(sub->Items().Count(), 1);
  EXPECT_EQ(page.Rows().size(), 1u);

  // Below the last item: nothing stays selected in the list.
  const QPoint below(10, list->visualRect(list->model()->index(0, 0)).bottom() + 30);
  QTest::mousePress(list->viewport(), Qt::RightButton, {}, below);
  QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, below);
  menu.pmContext->hide();
  EXPECT_FALSE(list->currentIndex().isValid());
  form->hide();
}

TEST_F(GPOSPages, PairPosFormat1FollowsTheSubtableAndWritesOnlyWhenClicked) {
  auto* first = Sub<TGPOSPairLookupSub>(lookuptype::PairAdjustment);
  Pair(first, 1, 2, -10);
  // Set on the subtable before a window exists, so the ticked box below can have come from nowhere
  // but the data.
  first->SetPairPosFormat1(true);
  TAbstractFeatureSetLookup* firstLookup = Lookup;
  auto* second = Sub<TGPOSPairLookupSub>(lookuptype::PairAdjustment);
  Pair(second, 2, 4, -20);
  TAbstractFeatureSetLookup* secondLookup = Lookup;
  auto* singles = Sub<TGPOSSingleLookupSub>(lookuptype::SingleAdjustment);
  Single(singles, 1, Value(0, 0, 5, 0));
  auto form = Window();
  // The window opens on the lookup made last, the single adjustment one, where this format has no
  // meaning.
  EXPECT_FALSE(form->cbPairPosFormat1->isEnabled()) << "a single adjustment page";
  form->LookupChanged(nullptr, firstLookup);
  EXPECT_TRUE(form->cbPairPosFormat1->isEnabled());
  EXPECT_TRUE(form->cbPairPosFormat1->isChecked());
  // Showing the other subtable unticks the box without writing it anywhere.
  form->LookupChanged(nullptr, secondLookup);
  EXPECT_FALSE(form->cbPairPosFormat1->isChecked());
  // The box went from ticked to clear on this switch. Had that been taken for a click, one of the
  // two subtables would have been written; both still have their own value.
  EXPECT_TRUE(first->PairPosFormat1());
  EXPECT_FALSE(second->PairPosFormat1());
  // A real click, unlike the change above, goes into the subtable being shown.
  QTest::mouseClick(form->cbPairPosFormat1, Qt::LeftButton);
  EXPECT_TRUE(second->PairPosFormat1());
  EXPECT_TRUE(first->PairPosFormat1());
}

TEST_F(GPOSPages, AJumpMovesTheSecondListOnlyWithARebuiltComponentIndex) {
  // The pointers are kept because the second class is later set from outside the list, by class
  // and not by row.
  TGlyphClass* marks[] = {Class({2}), Class({4})};
  MarkSub(lookuptype::MarkToBase, {Class({1}), Class({3})}, {marks[0], marks[1]});
  auto form = Window();
  TMarkAttachmentPage& page = *form->tsMarkToBase;
  auto* editor = static_cast<TActiveGPOSMarkData*>(form->ActiveData());
  ASSERT_EQ(page.lbKerningMarkRight->currentIndex().row(), 0);
  // A second class chosen from outside the list: the list stays.
  Bracket(*form, [&] { editor->SetGroupRight(marks[1]); });
  // The editor and the glyph box already show the new class while the list's current row is still
  // 0. The two are meant to differ here.
  EXPECT_EQ(editor->GroupRight(), marks[1]);
  EXPECT_EQ(page.cmbMarkRight->currentText(), Glyph(4)->Name());
  EXPECT_EQ(page.lbKerningMarkRight->currentIndex().row(), 0);
  // With another first glyph the component index is rebuilt: now it follows.
  Bracket(*form, [&] {
    editor->SetGroupRight(marks[0]);
    editor->SetGroupLeft(page.RowsFirst()[1]);
  });
  // The changes collected by the editor have been handled and cleared when the bracket closed, so
  // the next bracket starts without leftovers.
  ASSERT_TRUE(editor->RequiredAdditionalUpdatesUI() == TMarkDataChanges{});
  EXPECT_EQ(page.lbKerningMarkLeft->currentIndex().row(), 1);
  EXPECT_EQ(page.lbKerningMarkRight->currentIndex().row(), 0);
  Bracket(*form, [&] {
    editor->SetGroupRight(marks[1]);
    editor->SetGroupLeft(page.RowsFirst()[0]);
  });
  // Both sides changed in one bracket. The other first glyph caused the rebuild, and with it the
  // second list moved from row 0 to row 1, the row of marks[1].
  EXPECT_EQ(page.lbKerningMarkRight->currentIndex().row(), 1);
}

// Reset goes back to the values the shown pair had when it was chosen: never
// to those of another pair, and not at all when one side had no anchor then.
TEST_F(GPOSPages, ResetOnTheMarkPageNeverWritesAnotherPairsAnchors) {
  MarkSub(lookuptype::MarkToBase, {Class({1, 3})}, {Class({2, 4})});
  const auto place = [this](int aGlyph, bool aMark, int16_t aX, int16_t aY) {
    TOTGPOSAnchor* anchor = Set().Anchors().ForceAnchor(Glyph(aGlyph), Top, aMark, 0, Default);
    anchor->XCoord = aX;
    anchor->YCoord = aY;
  };
  // Three of the four glyphs get an anchor; glyph 4 stays without one, which makes a pair that
  // Reset must not touch. The two bases differ in both coordinates, so mixing them up would be
  // noticed.
  place(1, false, 100, 500);
  place(3, false, 300, 700);
  place(2, true, 50, 0);
  const auto stored = [this](int aGlyph, bool aMark) {
    const TOTGPOSAnchor* anchor = Set().Anchors().FindAnchor(Glyph(aGlyph), Top, aMark, 0, Default);
    // A missing anchor comes back as -1, -1, a position that no anchor in this test has.
    return anchor ? std::make_pair(int(anchor->XCoord), int(anchor->YCoord)) : std::make_pair(-1, -1);
  };
  auto form = Window();
  TMarkAttachmentPage& page = *form->tsMarkToBase;
  auto* editor = static_cast<TActiveGPOSMarkData*>(form->ActiveData());
  ASSERT_EQ(editor->GlyphLeft(), Glyph(1));
  ASSERT_EQ(editor->GlyphRight(), Glyph(2));
  EXPECT_TRUE(page.btnMarkReset->isEnabled());
  // The mark without an anchor, then the other base: no pair had both.
  page.cmbMarkRight->setCurrentIndex(page.cmbMarkRight->findText(Glyph(4)->Name()));
  page.cmbMarkLeft->setCurrentIndex(page.cmbMarkLeft->findText(Glyph(3)->Name()));
  // Each box changed one side: 1 with 2, then 1 with 4, then 3 with 4. The values remembered for
  // the first pair must be gone by now.
  ASSERT_EQ(editor->GlyphLeft(), Glyph(3));
  ASSERT_EQ(editor->GlyphRight(), Glyph(4));
  EXPECT_FALSE(page.btnMarkReset->isEnabled());
  // Unticking NULL makes the mark's anchor: both sides are shown now, but
  // there is nothing to go back to.
  page.cbAnchorSecondNULL->setChecked(false);
  ASSERT_NE(editor->ValueRight(), nullptr);
  EXPECT_FALSE(page.btnMarkReset->isEnabled());
  // Called on the editor directly, past the disabled button. Had the values of the first pair been
  // kept, glyph 3 would now stand at 100, 500.
  Bracket(*form, [&] { editor->ResetValues(); });
  EXPECT_EQ(stored(3, false), std::make_pair(300, 700));
  // A pair chosen with both anchors goes back to them.
  page.cmbMarkRight->setCurrentIndex(page.cmbMarkRight->findText(Glyph(2)->Name()));
  // Glyph 3 with glyph 2: both had their anchors at the moment the pair was chosen, so there is
  // something to go back to.
  ASSERT_TRUE(page.btnMarkReset->isEnabled());
  page.seMarkLeftX->setValue(333);
  page.seMarkRightY->setValue(-20);
  EXPECT_EQ(stored(3, false), std::make_pair(333, 700));
  // One click restores both sides: x from 333 to 300 on the base, and y from -20 to 0 on the mark.
  page.btnMarkReset->click();
  EXPECT_EQ(stored(3, false), std::make_pair(300, 700));
  EXPECT_EQ(stored(2, true), std::make_pair(50, 0));
  EXPECT_EQ(page.seMarkLeftX->value(), 300);
}

// Another subtable whose lists are empty leaves nothing of the last one in
// the page's boxes.
TEST_F(GPOSPages, AnEmptyMarkSubtableEmptiesTheGlyphAndComponentBoxes) {
  TGlyphContainer* ligature = Glyph(1);
  H.Doc().BeginUpdate();
  ligature->SetOTType(TGlyphOpenTypeType::gotLigature);
  ligature->SetLigaCompCount(3);
  H.Doc().EndUpdate(true);
  for (const int kind : {lookuptype::MarkToLigature, lookuptype::CursiveAttachment}) {
    SCOPED_TRACE(kind);
    MarkSub(kind, {Class({1, 3})}, {Class({2, 4})});
    TAbstractFeatureSetLookup* full = Lookup;
    // A subtable with no classes on either side, in a lookup of its own.
    Sub<TGPOSXXXLookupSub>(kind);
    TAbstractFeatureSetLookup* empty = Lookup;
    // Sub() has just pointed Lookup at the empty one; the window has to open on the full one
    // first, so that there is something to clear.
    Lookup = full;
    auto form = Window();
    TMarkAttachmentPage& page = *form->tsMarkToBase;
    auto* editor = static_cast<TActiveGPOSMarkData*>(form->ActiveData());
    ASSERT_EQ(editor->GlyphLeft(), ligature);
    EXPECT_EQ(page.cmbMarkLeft->count(), 2);
    // The glyph has three components in both passes, but a cursive subtable offers one index all
    // the same: the kind decides, not the glyph.
    EXPECT_EQ(page.cmbMarkCompIndex->count(), kind == lookuptype::MarkToLigature ? 3 : 1);
    form->LookupChanged(nullptr, empty);
    // The same editor object serves both subtables, which is how leftovers of the first could have
    // stayed behind.
    ASSERT_EQ(form->ActiveData(), editor);
    EXPECT_EQ(editor->GroupLeft(), nullptr);
    EXPECT_EQ(page.cmbMarkLeft->count(), 0);
    EXPECT_EQ(page.cmbMarkRight->count(), 0);
    // Not even the single index 1 remains, since no glyph is chosen whose component it could be.
    EXPECT_EQ(page.cmbMarkCompIndex->count(), 0);
    // A cursive subtable keeps its entry/exit class with no class shown.
    if (kind == lookuptype::CursiveAttachment) {
      EXPECT_EQ(editor->AnchorClass(), &Set().AnchorClasses().EntryExitClass());
    }
  }
}

// Return in a value box commits that box; the window closes by its buttons only.
TEST_F(GPOSPages, ReturnInAValueBoxCommitsItAndTheWindowStays) {
  auto* pairs = Sub<TGPOSPairLookupSub>(lookuptype::PairAdjustment);
  TGPOSPair* pair = Pair(pairs, 1, 2, -20);
  TAbstractFeatureSetLookup* pairLookup = Lookup;
  auto* singles = Sub<TGPOSSingleLookupSub>(lookuptype::SingleAdjustment);
  TGPOSSingle* single = Single(singles, 1, Value(0, 0, 40, 0));
  // Shown, because the test needs the keyboard focus and compares the focused widget.
  auto form = ShownWindow();
  const struct {
    const char* name;
    TAbstractFeatureSetLookup* lookup;
    QSpinBox* box;
    // A function and not a value: the number has to be read after the typing, not when the table
    // is built.
    std::function<int16_t()> stored;
  } cases[] = {
      {"kerning", pairLookup, form->tsPair->seKerning,
       [&] { return DefaultValue(pair->LayersFirst(), Default).XAdvance; }},
      {"single x advance", Lookup, form->tsSingle->seSingleXAdvance,
       [&] { return DefaultValue(single->Layers(), Default).XAdvance; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form->LookupChanged(nullptr, c.lookup);
    QApplication::processEvents();
    ASSERT_TRUE(c.box->isEnabled());
    c.box->setFocus();
    // Selects the old number, so that the typed text replaces it instead of being added to it.
    c.box->selectAll();
    QTest::keyClicks(c.box, QStringLiteral("-75"));
    QTest::keyClick(c.box, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(c.stored(), -75);
    EXPECT_TRUE(form->isVisible());
    // In a Qt dialog, Return that a child widget leaves unhandled presses the default button. The
    // box has to use the key up, or the window would close with its result set to accepted.
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_EQ(QApplication::focusWidget(), c.box);
  }
  // The OK button still closes it, from the keyboard too.
  form->btnOK->setFocus();
  QTest::keyClick(form->btnOK, Qt::Key_Return);
  EXPECT_EQ(form->result(), QDialog::Accepted);
}

// A lookup chosen before the window is shown stays; without one the tree's
// first lookup is shown.
TEST_F(GPOSPages, ShowingTheWindowKeepsTheLookupItsOpenerChose) {
  // The two lookups are of different kinds, so the page in front also tells which of them is
  // shown.
  Sub<TGPOSPairLookupSub>(lookuptype::PairAdjustment);
  TAbstractFeatureSetLookup* first = Lookup;
  Sub<TGPOSSingleLookupSub>(lookuptype::SingleAdjustment);
  TAbstractFeatureSetLookup* chosen = Lookup;
  for (const bool choose : {true, false}) {
    SCOPED_TRACE(choose ? "chosen" : "none chosen");
    auto form = std::make_unique<TOpenTypeDesignerForm>(nullptr, &H.Manager, &Set());
    form->Initialize();
    // Chosen before show(), as an opener would do it. Showing the window may pick the tree's first
    // lookup only when there is none yet.
    if (choose) form->LookupChanged(nullptr, chosen);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QApplication::processEvents();
    ASSERT_TRUE(form->ReadyToRock());
    EXPECT_EQ(form->ActiveLookup(), choose ? chosen : first);
    EXPECT_EQ(form->pcEditor->currentIndex(), choose ? depSingle : depPair);
  }
}

// The lists draw their glyphs at the master the designer shows.
TEST_F(GPOSPages, TheListsDrawTheMasterTheWindowShows) {
  auto* pairs = Sub<TGPOSPairLookupSub>(lookuptype::PairAdjustment);
  TGPOSPair* pair = Pair(pairs, 1, 2, -20);
  auto form = ShownWindow();
  TGlyphPainterListView& list = *form->tsPair->lbKerningPairs;
  // A painter of the same rows at a given master, for comparison.
  auto rowAt = [&](TFontMaster* aMaster) {
    // The list is needed for the painter to be built on and is never shown. It is declared first,
    // so the painter is destroyed before it.
    TGlyphPainterListView other;
    TListBoxGlyphPainterPairGroup painter(&other, &H.Doc(), aMaster);
    painter.OnGetPairGroup = [pair](int aIndex, TGPOSPair*& aPair, bool& aRTL) {
      aPair = pair;
      aRTL = false;
      return aIndex == 0;
    };
    // Size and the other arguments are the same as in the calls on the page's own painter;
    // otherwise the images could differ for reasons other than the master.
    return painter.PaintRow(0, QSize(180, 40), 1, 0);
  };
  const QImage atDefault = rowAt(Default);
  // The two masters must draw this pair differently, or the comparisons below would hold for the
  // wrong master too.
  ASSERT_NE(atDefault, rowAt(Other));
  EXPECT_EQ(list.Painter()->PaintRow(0, QSize(180, 40), 1, 0), atDefault);
  bool chosen = false;
  for (int i = 0; i < form->vstMasters->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = form->vstMasters->topLevelItem(i);
    // Rows are found by the master's name in this column, since their order is not assumed.
    if (item->text(2) != Other->Name()) continue;
    QTest::mouseClick(form->vstMasters->viewport(), Qt::LeftButton, {},
                      form->vstMasters->visualItemRect(item).center());
    chosen = true;
  }
  // Without a matching row the loop ends with no click at all; this reports it here and not as a
  // wrong picture later.
  ASSERT_TRUE(chosen);
  ASSERT_EQ(form->BaseLayerInstance().Layer(), Other);
  EXPECT_EQ(list.Painter()->PaintRow(0, QSize(180, 40), 1, 0), rowAt(Other));
  // Every list of every page.
  for (TGlyphPainterListView* any : form->findChildren<TGlyphPainterListView*>()) {
    // Lists without a painter have no master to compare and are passed over.
    if (any->Painter()) {
      EXPECT_EQ(any->Painter()->Layer(), Other) << any->objectName().toStdString();
    }
  }
}

// The tree counts a lookup's items: what it shows follows every edit.
TEST_F(GPOSPages, TheTreesCountsFollowAnEdit) {
  auto* pairs = Sub<TGPOSPairLookupSub>(lookuptype::PairAdjustment);
  Pair(pairs, 1, 2, -20);
  Pair(pairs, 2, 4, -30);
  // The name is what the search below looks for, with the blank that separates it from the counts.
  Lookup->SetName(QStringLiteral("kerning"));
  auto form = ShownWindow();
  QTreeView& tree = form->FeaturesFrame()->Tree();
  QAbstractItemModel& model = *tree.model();
  // The lookup's row in the tree, and what the screen shows of it.
  std::function<QModelIndex(const QModelIndex&)> find = [&](const QModelIndex& aParent) -> QModelIndex {
    for (int r = 0; r < model.rowCount(aParent); ++r) {
      const QModelIndex index = model.index(r, 0, aParent);
      if (index.data().toString().startsWith(QStringLiteral("kerning "))) return index;
      if (const QModelIndex below = find(index); below.isValid()) return below;
    }
    return {};
  };
  const QModelIndex row = find({});
  ASSERT_TRUE(row.isValid());
  // A row under a closed parent has no rectangle, and the pictures below are cut out by that
  // rectangle.
  for (QModelIndex parent = row.parent(); parent.isValid(); parent = parent.parent()) tree.expand(parent);
  tree.scrollTo(row);
  QApplication::processEvents();
  EXPECT_TRUE(row.data().toString().startsWith(QStringLiteral("kerning (2/2)"))) << row.data().toString().toStdString();
  // Copies what the window system has on the screen now, without asking the tree to paint. A row
  // that was not repainted after an edit shows its old text here.
  auto onScreen = [&] {
    QWidget* window = tree.window();
    const QRect rect = tree.visualRect(row);
    const QPoint at = tree.viewport()->mapTo(window, rect.topLeft());
    return window->screen()->grabWindow(window->winId(), at.x(), at.y(), rect.width(), rect.height()).toImage();
  };
  auto fresh = [&] {
    // grab() paints the widget anew, so this is how the row ought to look with the data of this
    // moment.
    const QImage image = tree.viewport()->grab(tree.visualRect(row)).toImage();
    // QImage's comparison also looks at the pixel format, and the two ways of grabbing need not
    // give the same one.
    return image.convertToFormat(onScreen().format());
  };
  // The two pictures have to agree before the edit; if they already differed here, the same
  // comparison at the end would say nothing about the repaint.
  ASSERT_TRUE(onScreen() == fresh());
  TPairAdjustmentPage& page = *form->tsPair;
  page.RunNewPair = [](TKerningNewPairForm& aForm) {
    aForm.Left().Kind->setCurrentIndex(int(TFilterClassGlyph::fcgGlyphs));
    aForm.Right().Kind->setCurrentIndex(int(TFilterClassGlyph::fcgGlyphs));
    aForm.Left().Filter->setText(QStringLiteral("path"));
    aForm.Right().Filter->setText(QStringLiteral("composite"));
    aForm.Left().SetCurrentRow(0);
    aForm.Right().SetCurrentRow(0);
    return true;
  };
  page.acPairAdd->trigger();
  // Gives the repaint asked for by the edit its chance to reach the screen; the test sends no
  // repaint of its own.
  QApplication::processEvents();
  ASSERT_EQ(pairs->Items().Count(), 3);
  EXPECT_TRUE(row.data().toString().startsWith(QStringLiteral("kerning (3/3)"))) << row.data().toString().toStdString();
  EXPECT_TRUE(onScreen() == fresh()) << "the screen shows the row as it was";
}

// The list pane of each page sits in a splitter that snaps it to at least
// 120 pixels or collapses it, as the content splitter does; its width comes
// from the settings when the window is shown and goes back when it closes.
TEST_F(GPOSPages, TheListPanesSnapAndKeepTheirStoredWidths) {
  TAppSettings& s = AppSettings();
  // The members are references to the settings themselves, so assigning to widths.Pair sets the
  // stored width, and reading it later sees what the window wrote.
  struct TWidths {
    int32_t& Pair;
    int32_t& Single;
    int32_t& Mark;
    int32_t& Simple;
  } widths{s.OpenTypeDesignerPairWidth, s.OpenTypeDesignerSingleWidth, s.OpenTypeDesignerMarkWidth,
           s.OpenTypeDesignerSimpleWidth};
  const std::vector<int32_t> saved{widths.Pair, widths.Single, widths.Mark, widths.Simple};
  // Four different widths, so a page that read another page's setting would be noticed. All lie
  // between the limits of 120 and 466, so none is changed by snapping.
  widths.Pair = 150;
  widths.Single = 160;
  widths.Mark = 250;
  widths.Simple = 170;
  // This setting is put back by the fixture; the four widths are not part of its snapshot and are
  // restored at the end of the test.
  s.OpenTypeDesignerPreviewHeight = 120;
  Sub<TGPOSPairLookupSub>(lookuptype::PairAdjustment);
  TAbstractFeatureSetLookup* pair = Lookup;
  Sub<TGPOSSingleLookupSub>(lookuptype::SingleAdjustment);
  TAbstractFeatureSetLookup* single = Lookup;
  MarkSub(lookuptype::MarkToBase, {Class({1})}, {Class({2})});
  TAbstractFeatureSetLookup* mark = Lookup;
  Sub<TGSUBSingleLookupSub>(lookuptype::SingleSubstitution);
  TAbstractFeatureSetLookup* simple = Lookup;
  {
    auto form = std::make_unique<TOpenTypeDesignerForm>(nullptr, &H.Manager, &Set());
    form->Initialize();
    // The width matters here: the largest pane size expected below is a third of it.
    form->resize(1400, 800);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const struct {
      const char* name;
      TAbstractFeatureSetLookup* lookup;
      TSnappingSplitter* splitter;
      int width;
    } cases[] = {
        {"spPairVisual", pair, form->tsPair->spPairVisual, 150},
        {"spSingleVisual", single, form->tsSingle->spSingleVisual, 160},
        {"spMarkVisual", mark, form->tsMarkToBase->spMarkVisual, 250},
        {"spSimpleVisual", simple, form->tsSimple->spSimpleVisual, 170},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      form->LookupChanged(nullptr, c.lookup);
      QApplication::processEvents();
      TSnappingSplitter& splitter = *c.splitter;
      EXPECT_EQ(splitter.objectName(), QString::fromLatin1(c.name));
      ASSERT_TRUE(splitter.isVisible());
      // The first of the splitter's sizes is the list pane.
      EXPECT_EQ(splitter.sizes().value(0), c.width);
      EXPECT_EQ(splitter.PaneSize(), c.width);
      // At most a third of the window (1400 / 3 = 466); below 60 the pane goes.
      for (const auto& [proposed, size] :
           std::vector<std::pair<int, int>>{{59, 0}, {60, 120}, {119, 120}, {200, 200}, {600, 466}})
        EXPECT_EQ(splitter.LimitPaneSize(proposed), size) << proposed;
    }
    // Dragged with the mouse: the pair page's pane.
    form->LookupChanged(nullptr, pair);
    QApplication::processEvents();
    TSnappingSplitter& splitter = *form->tsPair->spPairVisual;
    // Handle 0 of a QSplitter is never visible; handle 1 sits between the first two panes.
    QSplitterHandle* handle = splitter.handle(1);
    const auto drag = [&](int aPaneSize) {
      const int x = splitter.PositionOfPaneSize(aPaneSize);
      const QPoint grip(handle->width() / 2, handle->height() / 2);
      QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
      // x is where the handle's left edge has to go, in the splitter's coordinates. The grip
      // offset turns that into the pointer's position, and since mouse events carry positions
      // relative to the widget that gets them, it is converted to the handle's own.
      const QPoint target = handle->mapFromGlobal(splitter.mapToGlobal(QPoint(x + grip.x(), grip.y())));
      QMouseEvent move(QEvent::MouseMove, QPointF(target), QPointF(handle->mapToGlobal(target)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(handle, &move);
      QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, target);
      return splitter.sizes()[0];
    };
    // The drags run in sequence on one pane: 59 collapses it, 90 brings it back at the smallest
    // width of 120, and 210 is taken as it is. The last size is the one stored on closing.
    EXPECT_EQ(drag(59), 0);
    EXPECT_EQ(drag(90), 120);
    EXPECT_EQ(drag(210), 210);
    // Closed with the cancel route: the pane widths are stored on this way out too.
    form->reject();
  }
  // The window is destroyed by now. The pair page's width went from 150 to the 210 of the last
  // drag; the pages nobody dragged give back the widths they were given.
  EXPECT_EQ((std::vector<int32_t>{widths.Pair, widths.Single, widths.Mark, widths.Simple}),
            (std::vector<int32_t>{210, 160, 250, 170}));
  widths.Pair = saved[0];
  widths.Single = saved[1];
  widths.Mark = saved[2];
  widths.Simple = saved[3];
}
