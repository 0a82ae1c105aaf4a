// The context panel on a real glyph window: smart-component sliders and the
// stroke boxes preview on the layer and commit one undo step from the state
// before the edit; a refresh never overwrites what is being typed.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

#include "frameharness.h"
#include "geometry/geometry.composites.h"
#include "glyphedit/frames.glyph.panels.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "variations/variations.locations.h"

using namespace qm;
using qmtest::FrameTest;

namespace {

// The active layer's master as saved bytes. Comparing two of these checks the whole saved state at
// once, so a test of undo or Esc also notices a change in a value it does not name.
QByteArray MasterStream(TControllerGlyph& aController) {
  TMemoryStream s;
  aController.ActiveLayerMaster()->SaveToStreamQM14(s);
  return s.Bytes();
}

// Drives the context panel in two ways: ShowSmart and ShowStroke put a panel up directly, while
// Refresh lets the window choose one from the selection. Edits are then judged by the layer's
// values, the saved bytes and the number of undo steps.
class Panels : public FrameTest {
 protected:
  // The axis belongs to the glyph the component refers to, not to the composite. The tests add
  // their axes before Open, so the window finds them in place when the panel is filled.
  void AddAxis(const char* aGlyph, const char* aName, double aMin, double aDefault, double aMax) {
    auto axis = std::make_unique<TSmartAxis>();
    axis->Name = QString::fromLatin1(aName);
    axis->MinValue = aMin;
    axis->DefaultValue = aDefault;
    axis->MaxValue = aMax;
    h.Glyph(QString::fromLatin1(aGlyph))->EditSmartAxes().Add(std::move(axis));
  }
  // Looks the component up again in the layer now shown. After a change of glyph it would look in
  // the other glyph, so a test that needs the old member must take the reference first.
  TCompositeMember& Member() {
    TOutlineComponent* component = nullptr;
    EXPECT_TRUE(Layer().Outline().Elements().ElementAsComponent(0, component));
    return component->Component();
  }
  TContextInfoPanel& P() { return F().ContextInfo(); }
  // A paint and the panel choice that follows it.
  void Refresh() {
    // repaint() paints at once, but the panel is chosen after the paint, so the pending events
    // have to run before a test looks at the panel.
    Canvas().repaint();
    QApplication::processEvents();
  }
  // The smart panel for the composite's one component.
  void ShowSmart() {
    // The number picks the panel: 1 is decoration, 2 anchor, 3 smart component, 4 stroke, and 0
    // hides it. The kind is set first, then its contents.
    F().ShowContextInfoPanel(3);
    F().ShowSmartComponentInfo(Member(), 0);
  }
  void ShowStroke(const std::vector<int32_t>& aIndices) {
    F().ShowContextInfoPanel(4);
    F().ShowStrokeInfo(aIndices);
  }
  // Finds a panel widget by its Qt object name. An unknown name or a wrong widget type gives null,
  // so renaming a widget in the panel means changing the tests too.
  template <class T>
  T* Child(const char* aName) {
    return P().findChild<T*>(QString::fromLatin1(aName));
  }
  // Writes the attributes straight to the element, which adds no undo step, so the tests can count
  // the panel's own steps from zero. Height follows the width; attributes not set here take the
  // defaults of TStrokeAttrs.
  void SetStroke(int aElement, double aWidth, TCapKind aStart = TCapKind::ckButt) {
    TStrokeAttrs a;
    a.Width = aWidth;
    a.Height = aWidth;
    a.CapStart = aStart;
    Layer().Outline().Elements().Items(aElement)->SetStrokeAttrs(a);
  }
};

}  // namespace

// The factor turns an axis value into a whole slider position. For 0 to 10, factors 1 and 10 give
// 10 and 100 steps, too few, and 100 gives 1000. The limit lies between 255 and 256 steps: 0 to
// 256 keeps factor 1, while 0 to 255 goes on to 10. The search ends at 1000, which is what 0.25 to
// 0.75 gets with its 500 steps, and the empty range 5 to 5 as well.
TEST(SmartSliderFactor, TheFirstPowerOfTenGivingEnoughSteps) {
  struct Case {
    double Min, Max, Factor;
  } cases[] = {{0, 1, 1000}, {0, 1000, 1}, {0, 10, 100}, {0.25, 0.75, 1000}, {0, 255, 10}, {0, 256, 1}, {5, 5, 1000}};
  for (const Case& c : cases) EXPECT_EQ(SmartSliderFactor(c.Min, c.Max), c.Factor) << c.Min << ".." << c.Max;
}

TEST_F(Panels, SmartRowsShowTheAxesWithTheirFactorsAndLimits) {
  AddAxis("square", "Weight", 0, 0.5, 1);
  AddAxis("square", "Width", 0.25, 0.5, 0.75);
  Open("composite");
  ShowSmart();
  ASSERT_EQ(P().SmartRowCount(), 2);
  EXPECT_TRUE(P().isVisible());
  EXPECT_EQ(P().SmartLabel(0)->text(), QStringLiteral("Weight [0 - 1] (1)"));
  EXPECT_EQ(P().SmartFactor(0), 1000);
  EXPECT_EQ(P().SmartSlider(0)->minimum(), 0);
  EXPECT_EQ(P().SmartSlider(0)->maximum(), 1000);
  // The limits are scaled like the values: 0.25 * 1000 = 250 and 0.75 * 1000 = 750.
  EXPECT_EQ(P().SmartSlider(1)->minimum(), 250);
  EXPECT_EQ(P().SmartSlider(1)->maximum(), 750);
  // No coordinates yet: the axis defaults.
  EXPECT_EQ(P().SmartSlider(0)->value(), 500);
  EXPECT_DOUBLE_EQ(P().SmartEdit(1)->value(), 0.5);
  // 24 + 52 per axis, 8 above the canvas's bottom, centred.
  EXPECT_EQ(P().height(), 24 + 2 * 52);
  // QRect::bottom() is top + height - 1, hence the + 1 to get the true lower edge.
  EXPECT_EQ(P().geometry().bottom() + 1, Canvas().height() - 8);
  EXPECT_EQ(P().x(), (Canvas().width() - P().width()) / 2);
}

TEST_F(Panels, ASliderDragIsOneUndoStepWithTheFinalCoordinates) {
  // A range of 1000 gives factor 1, so slider positions and coordinates are the same numbers in
  // this test.
  AddAxis("square", "Weight", 0, 0, 1000);
  Open("composite");
  const QByteArray before = MasterStream(C());
  ShowSmart();
  QSlider& slider = *P().SmartSlider(0);
  // Setting the slider down makes Qt report a press, as a mouse would; the values that follow then
  // count as one drag until it is let go.
  slider.setSliderDown(true);
  slider.setValue(300);
  slider.setValue(700);
  // The drag previews on the layer and records nothing.
  EXPECT_TRUE(P().SmartDragging());
  ASSERT_EQ(Member().SmartCoordinates().Count(), 1);
  EXPECT_FLOAT_EQ(Member().SmartCoordinates().Items(0), 700);
  EXPECT_EQ(Undos(), 0);
  // Selected in the middle of the drag, to see that the commit on release does not clear the
  // selection.
  Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
  Sel().AddElementSelection(0);
  slider.setSliderDown(false);
  EXPECT_FALSE(P().SmartDragging());
  EXPECT_EQ(Undos(), 1);
  // The component stays selected, so the panel stays; drawing the resolved
  // smart component leaves the selection too.
  EXPECT_EQ(Sel().ElementSelection().Count(), 1);
  Canvas().repaint();
  EXPECT_EQ(Sel().ElementSelection().Count(), 1);
  EXPECT_FLOAT_EQ(Member().SmartCoordinates().Items(0), 700);
  EXPECT_DOUBLE_EQ(P().SmartEdit(0)->value(), 700);
  // One undo takes back the whole drag, 300 and 700 alike. The member again has no coordinates at
  // all, which is not the same as a coordinate of 0.
  h.Manager.PerformUndo();
  EXPECT_TRUE(MasterStream(C()) == before);
  EXPECT_EQ(Member().SmartCoordinates().Count(), 0);
}

TEST_F(Panels, EscInASliderDragRestoresTheLayerWithoutAStep) {
  AddAxis("square", "Weight", 0, 0, 1000);
  Open("composite");
  const QByteArray before = MasterStream(C());
  ShowSmart();
  QSlider& slider = *P().SmartSlider(0);
  slider.setSliderDown(true);
  slider.setValue(400);
  // Sent while the slider is still down, so the drag is cancelled rather than released.
  QTest::keyClick(&slider, Qt::Key_Escape);
  EXPECT_FALSE(P().SmartDragging());
  EXPECT_EQ(Undos(), 0);
  EXPECT_TRUE(MasterStream(C()) == before);
  // With the layer restored there is no coordinate, and the row shows the axis default, 0.
  EXPECT_EQ(P().SmartSlider(0)->value(), 0);
}

// The two ways a drag can be cut short end differently: hiding the panel keeps the change as one
// undo step, closing the window puts the layer back and adds none.
TEST_F(Panels, HidingThePanelCommitsAPendingSliderAndClosingRestoresIt) {
  AddAxis("square", "Weight", 0, 0, 1000);
  Open("composite");
  ShowSmart();
  P().SmartSlider(0)->setSliderDown(true);
  P().SmartSlider(0)->setValue(250);
  F().HideContextInfoPanel();
  EXPECT_EQ(Undos(), 1);
  EXPECT_FLOAT_EQ(Member().SmartCoordinates().Items(0), 250);

  // A window that closes during a drag leaves the document as it was.
  const QByteArray committed = MasterStream(C());
  ShowSmart();
  P().SmartSlider(0)->setSliderDown(true);
  P().SmartSlider(0)->setValue(900);
  // Taken before the window goes, because the controller can't be asked afterwards; the glyph
  // belongs to the document and outlives the window.
  TGlyphContainer* glyph = C().GlyphContainer();
  panel.reset();
  TMemoryStream s;
  glyph->Layers().Items(0)->SaveToStreamQM14(s);
  EXPECT_TRUE(s.Bytes() == committed);
  EXPECT_EQ(Undos(), 1);
}

TEST_F(Panels, TypingInASmartBoxMovesTheSliderAndLeavingItCommits) {
  AddAxis("square", "Weight", 0, 0, 10);
  Open("composite");
  ShowSmart();
  QDoubleSpinBox& box = *P().SmartEdit(0);
  box.setFocus();
  // With factor 100 this would be position 1250, past the slider's maximum of 1000.
  box.setValue(12.5);
  // Outside the axis: the box keeps the value, the slider stays at its end.
  EXPECT_EQ(P().SmartSlider(0)->value(), 1000);
  // A refresh while typing leaves the box alone.
  F().ShowSmartComponentInfo(Member(), 0);
  EXPECT_DOUBLE_EQ(box.value(), 12.5);
  EXPECT_EQ(Undos(), 0);
  // Emitted by hand to stand for leaving the box. The value is committed as typed, 12.5, and not
  // cut to the axis maximum of 10.
  emit box.editingFinished();
  EXPECT_EQ(Undos(), 1);
  EXPECT_FLOAT_EQ(Member().SmartCoordinates().Items(0), 12.5);
}

TEST_F(Panels, StrokePanelShowsMultipleAndAChosenCapKeepsEachWidth) {
  Open("twosquares");
  SetStroke(0, 20);
  SetStroke(1, 30);
  const QByteArray before = MasterStream(C());
  ShowStroke({0, 1});
  QLineEdit* width = Child<QLineEdit>("edStrokeWidth");
  // Widths 20 and 30 differ, so the box stays empty and the word is only a placeholder, not text
  // that could be read back as a width. Both caps are butt, so that box can show its value.
  EXPECT_TRUE(width->text().isEmpty());
  EXPECT_EQ(width->placeholderText(), QStringLiteral("Multiple"));
  EXPECT_EQ(Child<QCheckBox>("chkStroked")->checkState(), Qt::Checked);
  EXPECT_EQ(Child<QLineEdit>("edStrokeHeight")->placeholderText(), QStringLiteral("Multiple"));
  EXPECT_EQ(Child<QComboBox>("cbStrokeCapStart")->currentText(), QStringLiteral("Butt"));
  EXPECT_EQ(P().height(), 56);

  QComboBox* cap = Child<QComboBox>("cbStrokeCapStart");
  cap->setCurrentIndex(1);
  // setCurrentIndex alone does not emit activated, which Qt keeps for a choice by the user, so the
  // test emits it.
  emit cap->activated(1);
  EXPECT_EQ(Undos(), 1);
  TOutlineElements& e = Layer().Outline().Elements();
  EXPECT_EQ(e.Items(0)->StrokeAttrs().CapStart, TCapKind::ckRound);
  EXPECT_EQ(e.Items(1)->StrokeAttrs().CapStart, TCapKind::ckRound);
  // Only the changed attribute goes to the paths; writing one full set of attributes to both would
  // make these widths equal.
  EXPECT_EQ(e.Items(0)->StrokeAttrs().Width, 20);
  EXPECT_EQ(e.Items(1)->StrokeAttrs().Width, 30);
  h.Manager.PerformUndo();
  EXPECT_TRUE(MasterStream(C()) == before);
}

TEST_F(Panels, UncheckingStrokedIsOneChangeForAllPaths) {
  Open("twosquares");
  SetStroke(0, 20);
  SetStroke(1, 30);
  ShowStroke({0, 1});
  QCheckBox* stroked = Child<QCheckBox>("chkStroked");
  stroked->click();
  EXPECT_EQ(stroked->checkState(), Qt::Unchecked);
  EXPECT_EQ(Undos(), 1);
  TOutlineElements& e = Layer().Outline().Elements();
  // An unstroked path is stored as one of width 0.
  EXPECT_EQ(e.Items(0)->StrokeAttrs().Width, 0);
  EXPECT_EQ(e.Items(1)->StrokeAttrs().Width, 0);
  EXPECT_FALSE(Child<QLineEdit>("edStrokeWidth")->isEnabled());
}

TEST_F(Panels, MixedStrokedStateIsGreyAndATypedWidthPreviewsUntilLeft) {
  Open("twosquares");
  SetStroke(0, 20);
  ShowStroke({0, 1});
  QCheckBox* stroked = Child<QCheckBox>("chkStroked");
  // One path is stroked and the other is not, so the box shows the third state, and the width
  // stays open for editing.
  EXPECT_EQ(stroked->checkState(), Qt::PartiallyChecked);
  QLineEdit* width = Child<QLineEdit>("edStrokeWidth");
  EXPECT_TRUE(width->isEnabled());
  width->setFocus();
  // Real key presses, so the width changes digit by digit. The layer follows the text, while the
  // undo step waits for the end of editing.
  QTest::keyClicks(width, QStringLiteral("40"));
  EXPECT_TRUE(P().StrokeDragging());
  EXPECT_EQ(Undos(), 0);
  TOutlineElements& e = Layer().Outline().Elements();
  EXPECT_EQ(e.Items(0)->StrokeAttrs().Width, 40);
  // A refresh of the same paths keeps the change going.
  F().ShowStrokeInfo({0, 1});
  EXPECT_EQ(width->text(), QStringLiteral("40"));
  emit width->editingFinished();
  EXPECT_EQ(Undos(), 1);
  // The grey box keeps each path's stroked state: the unstroked one stays so.
  EXPECT_EQ(e.Items(0)->StrokeAttrs().Width, 40);
  EXPECT_EQ(e.Items(1)->StrokeAttrs().Width, 40);
}

TEST_F(Panels, AnAnchorBoxBeingTypedInIsNotOverwrittenByTheSameAnchor) {
  Open("square");
  F().ShowContextInfoPanel(2);
  F().ShowAnchorInfo(QStringLiteral("top"), false, 300, 700);
  QSpinBox* x = Child<QSpinBox>("seAnchorX");
  EXPECT_EQ(Child<QLabel>("lblAnchorType")->text(), QStringLiteral("base"));
  EXPECT_EQ(x->value(), 300);
  EXPECT_EQ(P().height(), 30);
  // The focus marks the box as being typed in; the inner line edit then holds text that differs
  // from the 300 the next refresh brings.
  x->setFocus();
  QLineEdit* typed = x->findChild<QLineEdit*>();
  typed->setText(QStringLiteral("355"));
  F().ShowAnchorInfo(QStringLiteral("top"), false, 300, 700);
  EXPECT_EQ(typed->text(), QStringLiteral("355"));
  // Another anchor replaces the text.
  F().ShowAnchorInfo(QStringLiteral("bottom"), true, 10, 20);
  EXPECT_EQ(x->value(), 10);
  EXPECT_EQ(Child<QLabel>("lblAnchorType")->text(), QStringLiteral("mark"));
}

TEST_F(Panels, DecorationPanelShowsScaleAlignmentAndFitForCaps) {
  Open("square");
  F().ShowContextInfoPanel(1);
  F().ShowDecorationInfo(QStringLiteral("cap.round"), TPathDecorationType::pdCap, 1.5, 0.8, 8 + 1, 0, 2);
  EXPECT_EQ(Child<QLabel>("lblDecoName")->text(), QStringLiteral("cap.round"));
  // Scales come in as factors and are shown in percent: 1.5 as 150 and 0.8 as 80.
  EXPECT_EQ(Child<QSpinBox>("seDecoScaleX")->value(), 150);
  EXPECT_EQ(Child<QSpinBox>("seDecoScaleY")->value(), 80);
  EXPECT_TRUE(Child<QAbstractButton>("btnDecoAlignIn")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>("cbDecoFit")->isChecked());
  // isHidden() reads the widget's own flag, so the answer does not depend on whether its parents
  // are on screen.
  EXPECT_FALSE(Child<QCheckBox>("cbDecoFit")->isHidden());
  F().ShowDecorationInfo(QStringLiteral("corner"), TPathDecorationType::pdCorner, 1, 1, 3, 0, 1);
  EXPECT_TRUE(Child<QAbstractButton>("btnDecoAlignMid")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>("cbDecoFit")->isHidden());
  F().ShowDecorationInfo(QStringLiteral("segment"), TPathDecorationType::pdSegment, 1, 1, 0, 0, 1);
  EXPECT_TRUE(Child<QAbstractButton>("btnDecoAlignOut")->isHidden());
  F().ShowContextInfoPanel(0);
  EXPECT_FALSE(P().isVisible());
}

TEST_F(Panels, SelectingASmartComponentShowsItsSlidersAfterThePaint) {
  AddAxis("square", "Weight", 0, 0, 1000);
  Open("composite");
  Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
  Sel().AddElementSelection(0);
  Refresh();
  ASSERT_EQ(P().Kind(), 3);
  EXPECT_TRUE(P().isVisible());
  ASSERT_EQ(P().SmartRowCount(), 1);
  const QByteArray before = MasterStream(C());
  QSlider& slider = *P().SmartSlider(0);
  slider.setSliderDown(true);
  slider.setValue(200);
  // The panel is chosen again on each paint. The slider reference is used on both sides of this
  // refresh, so the row has to survive it and not be built anew in the middle of a drag.
  Refresh();
  slider.setValue(600);
  Refresh();
  // Still the same panel, still previewing.
  EXPECT_EQ(P().Kind(), 3);
  EXPECT_TRUE(P().SmartDragging());
  slider.setSliderDown(false);
  Refresh();
  EXPECT_EQ(Undos(), 1);
  EXPECT_FLOAT_EQ(Member().SmartCoordinates().Items(0), 600);
  h.Manager.PerformUndo();
  EXPECT_TRUE(MasterStream(C()) == before);
  // Nothing selected: the panel goes.
  Sel().ClearSelections();
  Refresh();
  EXPECT_FALSE(P().isVisible());
}

TEST_F(Panels, SelectedStrokedPathsGetTheStrokePanelAndUncheckingIsOneStep) {
  Open("twosquares");
  SetStroke(0, 20);
  SetStroke(1, 30);
  Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
  Sel().AddElementSelection(0);
  Sel().AddElementSelection(1);
  Refresh();
  ASSERT_EQ(P().Kind(), 4);
  EXPECT_EQ(Child<QLineEdit>("edStrokeWidth")->placeholderText(), QStringLiteral("Multiple"));
  // One click sets both widths to 0, so at the next refresh the selection no longer calls for the
  // stroke panel.
  Child<QCheckBox>("chkStroked")->click();
  Refresh();
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(Layer().Outline().Elements().Items(0)->StrokeAttrs().Width, 0);
  EXPECT_EQ(Layer().Outline().Elements().Items(1)->StrokeAttrs().Width, 0);
  // No stroked path is left selected: the panel goes.
  EXPECT_FALSE(P().isVisible());
}

TEST_F(Panels, GoingToAnotherGlyphCommitsAPendingSliderOnTheOldOne) {
  AddAxis("square", "Weight", 0, 0, 1000);
  Open("composite");
  ShowSmart();
  P().SmartSlider(0)->setSliderDown(true);
  P().SmartSlider(0)->setValue(300);
  // Held from before the switch, since Member() would afterwards look in the square's layer.
  TCompositeMember& member = Member();
  F().SelectGlyph(h.Glyph(QStringLiteral("square"))->GlyphIndex());
  EXPECT_EQ(C().GlyphContainer()->Name(), QStringLiteral("square"));
  EXPECT_FALSE(P().SmartDragging());
  EXPECT_EQ(Undos(), 1);
  EXPECT_FLOAT_EQ(member.SmartCoordinates().Items(0), 300);
  // The undo reaches the composite although the window now shows the square.
  h.Manager.PerformUndo();
  EXPECT_EQ(member.SmartCoordinates().Count(), 0);
}
