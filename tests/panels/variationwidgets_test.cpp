// The design-space slider box and the axis-location fields: slider scales,
// one event per user change carrying every used axis, nothing while they
// fill, rows kept and hidden, and the fields' mixed, empty and Enter cases.
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "fontdata/fontdata.records.h"
#include "fontdata/fontdata.tuples.h"
#include "panels/axislocation.h"
#include "uicommon/variationaxis.h"
#include "variations/variations.axes.h"
#include "variations/variations.locations.h"

using namespace qm;

namespace {

struct TAxisRange {
  const char* Name;
  double Min, Def, Max;
};

// Clears the container first, so it holds exactly the given ranges in the given order. The tests
// rely on that order: coordinate i, axis i and row i belong together.
void MakeAxes(TVariationAxes& aAxes, std::initializer_list<TAxisRange> aRanges) {
  aAxes.Clear();
  for (const TAxisRange& range : aRanges) {
    TVariationAxis* axis = aAxes.AddVariationAxis();
    axis->Names.SetDefaultName(QString::fromLatin1(range.Name));
    axis->minValue = range.Min;
    axis->defaultValue = range.Def;
    axis->maxValue = range.Max;
  }
}

std::vector<float> Values(const TVarCoordinates& aCoordinates) { return aCoordinates.Values(); }

}  // namespace

TEST(VariationBox, TheSliderScaleFollowsTheAxisRange) {
  TVariationAxes axes;
  MakeAxes(axes, {{"Optical", 0, 0.25, 0.5}, {"Weight", 100, 400, 400}, {"Slant", -1, 0, 2}});
  // Declared after the axes it is given by address, so it is destroyed before them.
  TVariationBox box;
  // One coordinate per axis, in axis order. A slider holds only integers, so its position is the
  // value times the row's factor: 0.3 * 1000 = 300, 250 * 1 = 250 and 1.5 * 100 = 150.
  TVarCoordinates coordinates{0.3f, 250, 1.5f};
  box.SetCoordinates(coordinates, &axes);
  ASSERT_EQ(box.Rows().size(), 3u);
  // 0.5 * 100 < 256 gives 1000; 300 gives 1; 3 * 10 < 256 gives 100.
  const struct {
    int Factor, Minimum, Maximum, Position;
    const char* Label;
  } expected[] = {{1000, 0, 500, 300, "Optical [0 - 0.5] (0.25)"},
                  {1, 100, 400, 250, "Weight [100 - 400] (400)"},
                  {100, -100, 200, 150, "Slant [-1 - 2] (0)"}};
  for (int i = 0; i < 3; ++i) {
    const TVariationPanel& row = *box.Rows()[i];
    EXPECT_EQ(row.Factor(), expected[i].Factor) << i;
    EXPECT_EQ(row.Trackbar().minimum(), expected[i].Minimum) << i;
    EXPECT_EQ(row.Trackbar().maximum(), expected[i].Maximum) << i;
    EXPECT_EQ(row.Trackbar().value(), expected[i].Position) << i;
    // The label reads name, [minimum - maximum], then the default in parentheses. The current
    // value is not part of it, so Optical shows 0.25 while its slider stands at 0.3.
    EXPECT_EQ(row.Label().text(), QString::fromLatin1(expected[i].Label)) << i;
  }
}

TEST(VariationBox, EachUserChangeFiresOnceWithEveryAxisAndFillingFiresNothing) {
  TVariationAxes axes;
  MakeAxes(axes, {{"Weight", 100, 400, 900}, {"Width", 75, 100, 125}});
  TVariationBox box;
  box.resize(400, 200);
  std::vector<std::vector<float>> events;
  // Set before the box is filled, so a report made during filling would land in events and fail
  // the emptiness check below.
  box.OnCoordinatesChanged = [&](TVariationBox&, const TVarCoordinates& aCoordinates) {
    events.push_back(Values(aCoordinates));
  };
  TVarCoordinates coordinates{400, 100};
  box.SetCoordinates(coordinates, &axes);
  // A tuple carries normalized positions, not axis values. Weight 0.5 lies halfway from the
  // default 400 to the maximum 900, which is 650; width -1 is the minimum, 75.
  box.SetData(TVarTuple{0.5, -1}, &axes);
  EXPECT_TRUE(events.empty()) << "filling reports nothing";
  EXPECT_EQ(box.Rows()[0]->Edit().value(), 650);
  EXPECT_EQ(box.Rows()[1]->Edit().value(), 75);
  // Only a visible widget can take the focus, which the typing below needs.
  box.show();
  QApplication::processEvents();
  // A slider move (width: 10 steps a unit): one event, the other axis at
  // the value its row shows.
  EXPECT_EQ(box.Rows()[1]->Factor(), 10);
  // QSlider emits its change signal for setValue too, so this stands in for a drag. The range of
  // 50 has factor 10, and 1100 / 10 = 110.
  box.Rows()[1]->Trackbar().setValue(1100);
  ASSERT_EQ(events.size(), 1u);
  // Weight was not touched, yet its 650 from the tuple goes along: the event carries the whole
  // location, not just the moved axis.
  EXPECT_EQ(events[0], (std::vector<float>{650, 110}));
  EXPECT_EQ(box.Rows()[1]->Edit().value(), 110);
  // Typing "400" and pressing Enter: one event, not one per key.
  QDoubleSpinBox& edit = box.Rows()[0]->Edit();
  edit.setFocus();
  // With the old number selected, the typed digits replace it instead of being added to it.
  edit.selectAll();
  QTest::keyClicks(&edit, QStringLiteral("400"));
  EXPECT_EQ(events.size(), 1u);
  QTest::keyClick(&edit, Qt::Key_Return);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1], (std::vector<float>{400, 110}));
  // The slider follows the typed value. Weight spans 800 units, which gives factor 1, so the
  // position equals the value.
  EXPECT_EQ(box.Rows()[0]->Trackbar().value(), 400);
}

TEST(VariationBox, FewerAxesHideTheRowsBeyondThemAndHideDataEmptiesThePanel) {
  TVariationAxes three, one;
  MakeAxes(three, {{"Weight", 100, 400, 900}, {"Width", 75, 100, 125}, {"Slant", -10, 0, 0}});
  MakeAxes(one, {{"Weight", 100, 400, 900}});
  TVariationBox box;
  box.SetCoordinates(TVarCoordinates{400, 100, 0}, &three);
  // Each visible row takes 52 pixels, and 3 * 52 = 156.
  EXPECT_EQ(box.MainPanel().height(), 156);
  // Kept to show by address that the next, shorter fill reuses the same row object.
  TVariationPanel* second = box.Rows()[1];
  box.SetCoordinates(TVarCoordinates{400}, &one);
  // Rows() also counts the hidden rows, so its size can exceed the number of axes on show.
  ASSERT_EQ(box.Rows().size(), 3u);
  EXPECT_EQ(box.Rows()[1], second) << "rows are kept";
  // The box is never shown in this test, so isVisible() would be false for every row; isHidden()
  // tells which rows were hidden themselves.
  EXPECT_TRUE(box.Rows()[1]->isHidden());
  EXPECT_TRUE(box.Rows()[2]->isHidden());
  EXPECT_FALSE(box.Rows()[0]->isHidden());
  EXPECT_EQ(box.MainPanel().height(), 52);
  box.HideData();
  EXPECT_EQ(box.MainPanel().height(), 0);
  // The axes may be gone with their font: a row that still moves reports nothing.
  int events = 0;
  // Set only after the fills and HideData, so it counts nothing but the move below. That move goes
  // from 400 to 500, a real change for which the slider does emit its signal.
  box.OnCoordinatesChanged = [&events](TVariationBox&, const TVarCoordinates&) { ++events; };
  box.Rows()[0]->Trackbar().setValue(500);
  EXPECT_EQ(events, 0);
}

// The smart part below the axes: a row per smart axis, one event per user
// change with every smart axis, nothing while it fills; hiding it leaves the
// axes' rows where they are.
TEST(VariationBox, TheSmartPartShowsASmartComponentsAxesAndReportsItsOwnEvent) {
  TVariationAxes axes;
  MakeAxes(axes, {{"Weight", 100, 400, 900}});
  TSmartAxes smart;
  for (const auto& [name, minimum, maximum] : {std::tuple{"Height", 0.0, 100.0}, std::tuple{"Width", -1.0, 1.0}}) {
    auto axis = std::make_unique<TSmartAxis>();
    axis->Name = QString::fromLatin1(name);
    axis->MinValue = minimum;
    axis->DefaultValue = 0;
    axis->MaxValue = maximum;
    // The container takes over the axis; the local pointer is empty afterwards.
    smart.Add(std::move(axis));
  }
  TVariationBox box;
  box.resize(400, 300);
  std::vector<std::vector<float>> axisEvents, smartEvents;
  box.OnCoordinatesChanged = [&](TVariationBox&, const TVarCoordinates& aCoordinates) {
    axisEvents.push_back(Values(aCoordinates));
  };
  box.OnSmartCoordinatesChanged = [&](TVariationBox&, const TVarCoordinates& aCoordinates) {
    smartEvents.push_back(Values(aCoordinates));
  };
  box.SetCoordinates(TVarCoordinates{400}, &axes);
  // One coordinate short: the second axis shows its default.
  box.SetSmartData(smart, TVarCoordinates{25});
  EXPECT_TRUE(smartEvents.empty()) << "filling reports nothing";
  ASSERT_EQ(box.SmartRows().size(), 2u);
  // Two smart rows of 52 pixels each, placed directly under the single axis row, hence y = 52
  // below.
  EXPECT_EQ(box.SmartPanel().height(), 104);
  EXPECT_EQ(box.SmartPanel().y(), 52) << "below the axes";
  EXPECT_EQ(box.SmartRows()[0]->Label().text(), QStringLiteral("Height [0 - 100] (0)"));
  EXPECT_EQ(box.SmartRows()[0]->Edit().value(), 25);
  EXPECT_EQ(box.SmartRows()[1]->Edit().value(), 0);
  box.show();
  QApplication::processEvents();
  // The range is 2, and 2 * 100 = 200 is still under 256, so the finest factor applies. A range of
  // 3 would give 300 and drop to 100.
  EXPECT_EQ(box.SmartRows()[1]->Factor(), 1000);
  box.SmartRows()[1]->Trackbar().setValue(-500);
  ASSERT_EQ(smartEvents.size(), 1u);
  // -500 / 1000 = -0.5, a value a float holds exactly, so comparing for equality is sound. The
  // untouched Height goes along with its 25.
  EXPECT_EQ(smartEvents[0], (std::vector<float>{25, -0.5f}));
  // The two parts report through separate handlers; a smart change must not look like a move of
  // the font's own axes.
  EXPECT_TRUE(axisEvents.empty());
  box.HideSmartData();
  EXPECT_EQ(box.SmartPanel().height(), 0);
  EXPECT_EQ(box.MainPanel().height(), 52);
  EXPECT_FALSE(box.Rows()[0]->isHidden());
}

TEST(AxisLocationBox, FieldsShowTheCombinedStatesAndEnterForcesTheCommit) {
  TVariationAxes axes;
  MakeAxes(axes, {{"Weight", 100, 400, 900}, {"Width", 75, 100, 125}, {"Slant", -10, 0, 0}});
  TAxisLocationBox box;
  box.SetAxes(&axes);
  // A margin of 7 pixels plus 26 for each axis, 85 in all.
  EXPECT_EQ(box.height(), 7 + 3 * 26);
  ASSERT_EQ(box.Rows().size(), 3u);
  EXPECT_EQ(box.Rows()[1]->Label().text(), QStringLiteral("Width"));
  TAxesLocation location(3);
  // Only cpSingle carries a number to show. The 0 beside the other two states must not appear in
  // their fields.
  location[0] = {TCombinedProperty::cpSingle, 412.5};
  location[1] = {TCombinedProperty::cpMultiple, 0};
  location[2] = {TCombinedProperty::cpNone, 0};
  box.SetAxesLocation(location);
  const QLineEdit& weight = box.Rows()[0]->Edit();
  const QLineEdit& width = box.Rows()[1]->Edit();
  const QLineEdit& slant = box.Rows()[2]->Edit();
  EXPECT_EQ(weight.text(), QStringLiteral("412.5"));
  EXPECT_TRUE(weight.isEnabled());
  EXPECT_EQ(width.text(), QString());
  // The word is a placeholder, so the field's text stays empty and cannot be taken for an entry.
  // The field stays enabled, and typing a number gives all the mixed values one new value.
  EXPECT_EQ(width.placeholderText(), QStringLiteral("Multiple"));
  EXPECT_TRUE(width.isEnabled());
  // With cpNone there is nothing to edit: the field is disabled and, unlike the mixed one, carries
  // no hint.
  EXPECT_FALSE(slant.isEnabled());
  EXPECT_EQ(slant.placeholderText(), QString());

  // A field holding a number becomes a change of its row; other text none.
  TChangedFontData data;
  // The row is found from the edit's address, and its position becomes data.Index, here 0 for
  // Weight.
  ASSERT_TRUE(box.DetermineChangedFontData(&weight, data));
  EXPECT_EQ(data.PropertyType, TFontPropertyType::fptFloat);
  EXPECT_EQ(data.ValueDouble, 412.5);
  EXPECT_EQ(data.Index, 0);
  EXPECT_FALSE(box.DetermineChangedFontData(&width, data)) << "an untouched mixed field";
  EXPECT_FALSE(box.DetermineChangedFontData(nullptr, data));

  int forced = 0;
  box.OnForceValueChanged = [&](TAxisPanel&) { ++forced; };
  // Fills the fields again with the handler in place. The count of 1 below therefore also shows
  // that filling forces no commit, and the typed text shows that the mixed field was empty.
  box.SetAxes(&axes);
  QLineEdit& edit = box.Rows()[1]->Edit();
  QTest::keyClicks(&edit, QStringLiteral("110"));
  QTest::keyClick(&edit, Qt::Key_Return);
  EXPECT_EQ(forced, 1);
  EXPECT_EQ(edit.text(), QStringLiteral("110")) << "Enter inserts nothing";
  ASSERT_TRUE(box.DetermineChangedFontData(&edit, data));
  // The index follows the edit that was passed in, now the second row.
  EXPECT_EQ(data.Index, 1);
  EXPECT_EQ(data.ValueDouble, 110);
}
