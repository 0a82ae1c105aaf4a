/*
 * Drives TFontMasters, the list of font masters that lie in the design space of a TVariationAxes,
 * through its public calls and compares the results. The fixture builds two axes and an empty
 * master list bound to them, so each test starts by adding a default master or loading a stream. A
 * master's place exists twice, as a normalized tuple (-1 to 1 around the default) and as user
 * coordinates, and the tests compare both to show that they stay in step. Later tests write
 * masters to project and undo streams, read them back and compare fields, stream positions and
 * bytes.
 */
#include <gtest/gtest.h>

#include "fontdata/combinedproperties.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/lists.integerlist.h"
#include "support/testsupport.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.axes.h"
#include "variations/variations.locations.h"
#include "variations/variations.masters.h"

using namespace qm;
using qmtest::Hex;

namespace {

// Weight 100..400..900 and width 75..100..100.
class MastersTest : public ::testing::Test {
 protected:
  // Width has its maximum at its default, so the axis has no room upwards. Several expectations
  // depend on this: a width of +0.5 is neutral, and a grid over minimum, default and maximum has
  // two widths, not three.
  void SetUp() override {
    Add("wght", 100, 400, 900);
    Add("wdth", 75, 100, 100);
  }
  // The axis is already in the list when its limits are set, and RebuildIds runs after each
  // addition so that the list is consistent before a master uses it.
  TVariationAxis* Add(const char* aTag, double aMin, double aDef, double aMax) {
    TVariationAxis* axis = axes.AddVariationAxis();
    axis->InitByTag(aTag);
    axis->minValue = aMin;
    axis->defaultValue = aDef;
    axis->maxValue = aMax;
    axes.RebuildIds();
    return axis;
  }
  std::vector<float> CoordinatesOf(int aIndex) { return masters[aIndex]->Coordinates().Values(); }

  // Must stay declared before masters, which is bound to it on construction. Members are built in
  // declaration order and destroyed in reverse, so the axes outlive the masters.
  TVariationAxes axes;
  TFontMasters masters{axes};
};

}  // namespace

TEST_F(MastersTest, AddDefaultMakesTheSelectedDefaultAtTheDefaultLocation) {
  // Masters that start from the default master need one.
  EXPECT_THROW(masters.AddMaster(), EFontMasters);
  EXPECT_THROW(masters.InsertMaster(0), EFontMasters);
  TDSLocation nowhere;
  EXPECT_THROW(masters.ForceByLocation(nowhere, false), EFontMasters);
  // The three refused calls must not leave a half-made master behind.
  EXPECT_EQ(masters.Count(), 0);
  TFontMaster* master = masters.AddDefault();
  EXPECT_EQ(masters.DefaultMaster(), master);
  EXPECT_TRUE(master->IsDefault());
  EXPECT_TRUE(master->IsPrimary());
  EXPECT_TRUE(master->Selected());
  EXPECT_TRUE(master->Expanded());
  EXPECT_TRUE(master->Name().isEmpty());
  // The tuple holds normalized values, so the default place is 0 on both axes, while the
  // coordinates hold the axis defaults 400 and 100.
  EXPECT_EQ(master->GetTuple().Values(), (std::vector<double>{0, 0}));
  EXPECT_EQ(CoordinatesOf(0), (std::vector<float>{400, 100}));
  EXPECT_EQ(masters.SingleSelected(), master);
}

TEST_F(MastersTest, ForceMasterFindsOrAddsByKind) {
  masters.AddDefault();
  // A half of the way from 400 to 900 gives 650. Only one axis is off its default, which makes the
  // new master a primary one.
  TVarTuple onAxis{0.5, 0};
  TFontMaster* primary = masters.ForceMaster(onAxis, false);
  EXPECT_TRUE(primary->IsPrimary());
  EXPECT_EQ(CoordinatesOf(1), (std::vector<float>{650, 100}));
  // Two axes are off their defaults here, so the same call makes an intermediate master.
  TVarTuple inside{0.5, -0.5};
  TFontMaster* intermediate = masters.ForceMaster(inside, false);
  EXPECT_EQ(intermediate->GetLayerType(), TLayerType::ltIntermediateMaster);
  // Places are compared with a tolerance: 0.00003 on width still counts as 0, so the earlier
  // master is returned and nothing is added.
  TVarTuple again{0.5, 0.00003};
  EXPECT_EQ(masters.ForceMaster(again, false), primary);
  TVarTuple neutral{0.5, 0.5};  // width does not extend above its default
  // With true as second argument, the call also writes to the tuple it is given. The neutral 0.5
  // on width becomes 0 in the caller's variable, and the search then finds the primary master at
  // 650.
  EXPECT_EQ(masters.ForceMaster(neutral, true), primary);
  EXPECT_EQ(neutral.Values(), (std::vector<double>{0.5, 0}));
  // Four calls after AddDefault added just two masters, because the last two found an existing
  // one.
  EXPECT_EQ(masters.Count(), 3);
  EXPECT_EQ(masters[2]->ItemIndex(), 2);
}

TEST_F(MastersTest, ForceIntersectionsCompletesTheGridInOrder) {
  masters.AddDefault();
  TVarCoordinates lo, def, hi;
  axes.SetDSMin(lo);
  axes.DefaultCoordinates(def);
  axes.SetDSMax(hi);
  // Three weights (100, 400, 900) and two widths (75, 100) make six places. The width values of
  // def and hi are both 100 and must count once, or masters would be doubled.
  masters.ForceIntersections(lo, def, hi);
  ASSERT_EQ(masters.Count(), 6);
  // The existing default keeps index 0. The five new masters follow by weight and then width, with
  // the place already taken, 400 and 100, left out.
  const std::vector<std::vector<float>> expected = {{400, 100}, {100, 75}, {100, 100}, {400, 75}, {900, 75}, {900, 100}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(CoordinatesOf(i), expected[static_cast<size_t>(i)]) << i;
    // Masters made for the grid are primary even at a corner such as -1, -1, where ForceMaster
    // would make an intermediate one.
    EXPECT_TRUE(masters[i]->IsPrimary()) << i;
    EXPECT_EQ(masters[i]->ItemIndex(), i);
    EXPECT_TRUE(masters[i]->Name().isEmpty());
  }
  EXPECT_TRUE(masters[1]->GetTuple().Equals(TVarTuple{-1, -1}));
  // A complete grid gains nothing.
  masters.ForceIntersections(lo, def, hi);
  EXPECT_EQ(masters.Count(), 6);
}

TEST_F(MastersTest, ForceIntersectionsTakesTheMastersOwnValues) {
  masters.AddDefault();
  TVarTuple medium{0.5, 0};
  masters.ForceMaster(medium, false);  // wght 650
  TVarCoordinates lo, def, hi;
  axes.DefaultCoordinates(def);
  // With the three places equal, the limits add no value of their own, so any new master must come
  // from values that the masters already have.
  lo.Assign(def);
  hi.Assign(def);
  masters.ForceIntersections(lo, def, hi);
  // The masters supply the weights 400 and 650 and the single width 100. Both combinations exist,
  // so nothing is added.
  EXPECT_EQ(masters.Count(), 2);
  // The narrow master at 400, 75 brings in a second width. The grid is now two by two, and the one
  // missing place is 650, 75, which is appended at index 3.
  TVarTuple narrow{0, -1};
  masters.ForceMaster(narrow, false);
  masters.ForceIntersections(lo, def, hi);
  ASSERT_EQ(masters.Count(), 4);
  EXPECT_EQ(CoordinatesOf(3), (std::vector<float>{650, 75}));
}

TEST_F(MastersTest, UniqueNames) {
  masters.AddDefault()->SetName(QStringLiteral("Bold"));
  masters.AddMaster()->SetName(QStringLiteral("Bold"));
  masters.AddMaster()->SetName(QStringLiteral("Bold"));
  // The first holder of a name keeps it and later ones get a number in brackets, counted from 1 in
  // list order.
  masters.ForceUniqueNames();
  EXPECT_EQ(masters[0]->Name(), "Bold");
  EXPECT_EQ(masters[1]->Name(), "Bold (1)");
  EXPECT_EQ(masters[2]->Name(), "Bold (2)");

  TFontMaster* fourth = masters.AddMaster();
  // Sets the proposed name on the given master or, if others have it, the first free numbered
  // form. Bold, Bold (1) and Bold (2) are taken, so it becomes Bold (3), while Light is free and
  // stays as it is.
  masters.ForceUniqueName(fourth, QStringLiteral("Bold"));
  EXPECT_EQ(fourth->Name(), "Bold (3)");
  masters.ForceUniqueName(fourth, QStringLiteral("Light"));
  EXPECT_EQ(fourth->Name(), "Light");
}

TEST_F(MastersTest, DeletingTheDefaultPromotesTheFirstAndTheLastMasterStays) {
  masters.AddDefault()->SetName(QStringLiteral("Regular"));
  TVarTuple inside{0.5, -0.5};
  TFontMaster* intermediate = masters.ForceMaster(inside, false);
  // Puts the intermediate master first and the default at index 1. RebuildIds must follow a bare
  // Move so that the stored indexes match the new order before the deletion.
  masters.Move(1, 0);
  masters.RebuildIds();
  // Removing the default hands its role to the first master left. That master also turns primary,
  // although its place is off the default on both axes.
  masters.DeleteMaster(1);
  EXPECT_EQ(masters.Count(), 1);
  EXPECT_EQ(masters.DefaultMaster(), intermediate);
  EXPECT_TRUE(intermediate->IsPrimary());
  EXPECT_EQ(intermediate->ItemIndex(), 0);
  // The list may not lose its last master, and the refusal leaves the default as it was.
  EXPECT_THROW(masters.DeleteMaster(0), EFontMasters);
  EXPECT_EQ(masters.DefaultMaster(), intermediate);
  // An index out of range raises the list error even with one master left, so the two refusals can
  // be told apart by type.
  EXPECT_THROW(masters.DeleteMaster(5), EListError);
}

TEST_F(MastersTest, NextPreviousAndLookups) {
  TFontMaster* a = masters.AddDefault();
  a->SetName(QStringLiteral("A"));
  a->SetID(QStringLiteral("id-a"));
  TVarTuple bt{1, 0};
  TFontMaster* b = masters.ForceMaster(bt, false);
  b->SetName(QStringLiteral("B"));
  // Both directions wrap around: after the last master comes the first, and before the first comes
  // the last.
  EXPECT_EQ(masters.FindNextLayer(b), a);
  EXPECT_EQ(masters.FindPreviousLayer(a), b);
  EXPECT_EQ(masters.FindNextLayer(a), b);
  // A layer that is not in the list leads to the first master in both directions; going back does
  // not wrap to the last.
  TLayerInterpolated other(TVarTuple{0, 0});
  EXPECT_EQ(masters.FindNextLayer(&other), a);
  EXPECT_EQ(masters.FindPreviousLayer(&other), a);

  TFontMaster* found = nullptr;
  EXPECT_TRUE(masters.FindByName(QStringLiteral("B"), found));
  EXPECT_EQ(found, b);
  // Names are compared with case. A failed search also sets the result to null, so the pointer
  // from the previous hit does not linger.
  EXPECT_FALSE(masters.FindByName(QStringLiteral("b"), found));
  EXPECT_EQ(found, nullptr);
  EXPECT_TRUE(masters.FindByID(QStringLiteral("id-a"), found));
  // Near 900 neighbouring floats lie about 0.00006 apart, so this literal is the next float above
  // 900. The search must tolerate that much.
  EXPECT_TRUE(masters.FindByCoordinates(TVarCoordinates{900.00005f, 100}, found));
  EXPECT_EQ(found, b);
  EXPECT_FALSE(masters.FindByLayer(&other, found));
  EXPECT_TRUE(masters.FindByLayer(b, found));

  TFontMasters empty(axes);
  // An empty list has no master to fall back on, so the call raises an error and does not return
  // null.
  EXPECT_THROW(empty.FindNextLayer(a), EListError);
}

TEST_F(MastersTest, LocationsMatchFindAndForceMasters) {
  TFontMaster* regular = masters.AddDefault();
  regular->SetName(QStringLiteral("Regular"));
  regular->Metrics().TypoAscender = 720;
  TDSLocation bold;
  bold.SetName(QStringLiteral("Bold"));
  // Weight 700 normalizes to (700 - 400) / (900 - 400) = 0.6. Width is not named in the location
  // and therefore takes its default of 100.
  bold.AddAxisValue("wght", 700, TLocationUnit::luUser, TPositionSpecifier::psNone);
  bold.AddAxisValue("zzzz", 5, TLocationUnit::luUser, TPositionSpecifier::psNone);  // no such axis
  // Finding does not create. The following force call with the same location does, and takes over
  // the location's name.
  EXPECT_EQ(masters.FindByLocation(bold, false), nullptr);
  TFontMaster* made = masters.ForceByLocation(bold, false);
  EXPECT_EQ(made->Name(), "Bold");
  EXPECT_EQ(CoordinatesOf(1), (std::vector<float>{700, 100}));
  EXPECT_TRUE(made->GetTuple().Equals(TVarTuple{0.6, 0}));
  EXPECT_EQ(made->Metrics().TypoAscender, 720);  // from the default master
  // With true the name has to match as well. It does, so the existing master is returned and not a
  // second one.
  EXPECT_EQ(masters.ForceByLocation(bold, true), made);

  // A second master at the same place: the name decides, or the first wins.
  masters.AddMaster(made->GetTuple())->SetName(QStringLiteral("Bold 2"));
  bold.SetName(QStringLiteral("Bold 2"));
  // Both masters lie at weight 700, and the matching name picks the later one.
  EXPECT_EQ(masters.FindByLocation(bold, true), masters[2]);
  bold.SetName(QStringLiteral("Heavy"));
  // No master is called Heavy. With false the place is enough and the first master there is
  // returned; with true the same search gives null.
  EXPECT_EQ(masters.FindByLocation(bold, false), made);
  EXPECT_EQ(masters.FindByLocation(bold, true), nullptr);

  TDSLocation empty;  // every axis at its default
  EXPECT_TRUE(regular->MatchLocation(empty));
  EXPECT_FALSE(made->MatchLocation(empty));
}

TEST_F(MastersTest, AxisChangesFollowInEveryMaster) {
  masters.AddDefault();
  TVarTuple t{0.5, -1};
  masters.ForceMaster(t, false);
  // Inserts a 0 at position 1 of each master's tuple and coordinates. The fixture's axes are left
  // alone, as these calls change the masters' side only.
  masters.AddVariationAxis(1);
  EXPECT_EQ(masters[1]->GetTuple().Values(), (std::vector<double>{0.5, 0, -1}));
  EXPECT_EQ(CoordinatesOf(1), (std::vector<float>{650, 0, 75}));
  // Position -1 appends, giving 0.5, 0, -1, 0. Moving entry 0 to position 3 then yields 0, -1, 0,
  // 0.5.
  masters.AddVariationAxis(-1);
  masters.MoveVariationAxis(0, 3);
  EXPECT_EQ(masters[1]->GetTuple().Values(), (std::vector<double>{0, -1, 0, 0.5}));
  masters.DeleteVariationAxis(0);
  // Positions refer to the already shortened tuple: after the first deletion it is -1, 0, 0.5, so
  // position 1 is the remaining added axis. What is left is width 75 before weight 650.
  masters.DeleteVariationAxis(1);
  EXPECT_EQ(CoordinatesOf(1), (std::vector<float>{75, 650}));
}

TEST_F(MastersTest, AssignPicksTheFirstMasterOfTheDefaultsName) {
  masters.AddDefault()->SetName(QStringLiteral("Regular"));
  TVarTuple t{1, 0};
  TFontMaster* second = masters.ForceMaster(t, false);
  second->SetName(QStringLiteral("Bold"));
  second->SetNote(QStringLiteral("note"));
  second->Metrics().CapHeight = 700;
  masters.SetDefaultMaster(second);
  // A second Bold makes the default's name ambiguous. The copy must settle on the earlier one,
  // index 1, which is also the default in the source.
  masters.AddMaster()->SetName(QStringLiteral("Bold"));
  TFontMasters copy(axes);
  copy.Assign(masters);
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.DefaultMaster(), copy[1]);
  EXPECT_EQ(copy[1]->Metrics().CapHeight, 700);
  EXPECT_EQ(copy[1]->Note(), "note");
  // Copied masters must belong to the new list and not point back to the source.
  EXPECT_EQ(copy[1]->Owner(), &copy);
  TMemoryStream a, b;
  masters.SaveToProjectStream(a);
  copy.SaveToProjectStream(b);
  // Equal bytes also cover the streamed fields that are not compared one by one above.
  EXPECT_EQ(Hex(a.Bytes()), Hex(b.Bytes()));
}

TEST_F(MastersTest, KindsAndSorting) {
  TFontMaster* def = masters.AddDefault();
  def->Metrics().TypoAscender = 800;
  TVarTuple t{-1, -1};
  TFontMaster* corner = masters.ForceMaster(t, false);
  TVarTuple u{-1, 0};
  masters.ForceMaster(u, false);
  // The corner lies off the default on both axes and so starts as intermediate. The kind can then
  // be changed by hand without moving the master.
  EXPECT_FALSE(corner->IsPrimary());
  masters.ForcePrimary(corner);
  EXPECT_TRUE(corner->IsPrimary());
  // Reinterpolating a primary master must not turn it back into an intermediate one.
  masters.Reinterpolate(corner);
  EXPECT_TRUE(corner->IsPrimary());
  masters.ForceIntermediate(corner);
  EXPECT_FALSE(corner->IsPrimary());

  // Sorts by weight and then width. The default moves from index 0 to 2, so indexes are
  // renumbered, while the default stays the same object.
  masters.SortByTags();
  EXPECT_EQ(CoordinatesOf(0), (std::vector<float>{100, 75}));
  EXPECT_EQ(CoordinatesOf(1), (std::vector<float>{100, 100}));
  EXPECT_EQ(CoordinatesOf(2), (std::vector<float>{400, 100}));
  EXPECT_EQ(masters[2]->ItemIndex(), 2);
  EXPECT_EQ(masters.DefaultMaster(), def);

  // Colours are given out by position in the sorted list. Palette index 12 yields the same colour
  // as the first master, and an index as high as 23 is accepted.
  masters.ForceColors();
  EXPECT_EQ(masters[0]->Color(), 0xFFB94030u);
  EXPECT_EQ(masters[2]->Color(), 0xFF2A3BABu);
  EXPECT_EQ(TFontMaster::PaletteColor(23), 0xFF5083DEu);
  EXPECT_EQ(TFontMaster::PaletteColor(12), 0xFFB94030u);

  def->Metrics().CaretOffset = 12;
  // The caret offset is dropped while the caret is upright. Once the slope run is 1 the caret
  // leans, and the offset of 12 is kept.
  masters.NormalizeCaret();
  EXPECT_EQ(def->Metrics().CaretOffset, 0);
  def->Metrics().CaretOffset = 12;
  def->Metrics().CaretSlopeRun = 1;
  masters.NormalizeCaret();
  EXPECT_EQ(def->Metrics().CaretOffset, 12);
}

TEST_F(MastersTest, SelectionAndCombinedProperties) {
  TFontMaster* def = masters.AddDefault();
  def->Metrics().CaretSlopeRise = 1000;
  def->Metrics().CaretSlopeRun = 0;
  TVarTuple t{1, 0};
  TFontMaster* bold = masters.AddMaster(t);
  bold->SetSelected(true);
  // Bold is now at index 0 and the default at 1. AddDefault already selected the default, so both
  // are selected.
  masters.Move(1, 0);
  TIntegerList selection;
  // True reads the masters' selection into the list; false, further down, applies the list to the
  // masters.
  masters.SyncSelection(selection, true);
  EXPECT_EQ(selection.Values(), (std::vector<int32_t>{0, 1}));
  TCombinedMasterProperties combined = masters.CalcCombinedProperties();
  EXPECT_EQ(combined.fIncludeMetrics.fCombined, TCombinedProperty::cpSame);
  EXPECT_EQ(combined.fAxesLocation.size(), 2u);
  // The selected masters differ in weight, 900 against 400, but share width 100, so the first
  // entry is mixed and the second is not.
  EXPECT_EQ(combined.fAxesLocation[0].fCombined, TCombinedProperty::cpMultiple);
  EXPECT_EQ(combined.fAxesLocation[1].fCombined, TCombinedProperty::cpSame);
  // A caret with rise 1000 and run 0 is vertical, which shows as a slope of 0.
  EXPECT_DOUBLE_EQ(combined.fCaretSlope.fValue, 0);
  // Selecting index 1 alone must also deselect index 0, or SingleSelected would not return the
  // default.
  TIntegerList one{1};
  masters.SyncSelection(one, false);
  EXPECT_EQ(masters.SingleSelected(), def);
}

TEST_F(MastersTest, ProjectStreamRoundTripsByteExact) {
  TFontMaster* regular = masters.AddDefault();
  regular->SetName(QStringLiteral("Regular"));
  regular->SetNote(QStringLiteral("drawn first"));
  regular->SetVisible(true);
  regular->SetColor(0xFF112233);
  regular->Metrics().TypoAscender = 760;
  regular->MetricsEx().ItalicAngle = -8;
  TVarTuple t{0.5, -0.5};
  TFontMaster* medium = masters.ForceMaster(t, false);
  medium->SetName(QStringLiteral("Medium Narrow"));
  medium->SetLocked(true);
  TMemoryStream stream;
  masters.SaveToProjectStream(stream);
  // Two little-endian 32-bit numbers open the stream: version 5, then the number of masters.
  EXPECT_EQ(Hex(stream.Bytes().left(8)), "05 00 00 00 02 00 00 00");

  stream.SetPosition(0);
  TFontMasters back(axes);
  back.LoadFromProjectStream(stream);
  // The reader must end exactly at the end of the data; bytes left over would mean that it and the
  // writer disagree on a field.
  EXPECT_EQ(stream.Position(), stream.Size());
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.DefaultMaster(), back[0]);
  EXPECT_EQ(back[0]->Note(), "drawn first");
  EXPECT_EQ(back[0]->Metrics().TypoAscender, 760);
  EXPECT_DOUBLE_EQ(back[0]->MetricsEx().ItalicAngle, -8);
  EXPECT_FALSE(back[1]->IsPrimary());
  EXPECT_TRUE(back[1]->Locked());
  EXPECT_EQ(back[1]->ItemIndex(), 1);
  TMemoryStream again;
  // Writing the loaded masters again shows that no streamed value was lost or altered, including
  // those not compared above.
  back.SaveToProjectStream(again);
  EXPECT_EQ(Hex(again.Bytes()), Hex(stream.Bytes()));
}

// Writes one master record in the form of an older version.
static void WriteOldMaster(TStream& s, uint32_t aVersion, const QString& aName, bool aPrimary, const TVarTuple& aTuple,
                           bool aDefault) {
  WriteUnicodeString(s, aName);
  WriteBoolean(s, aPrimary);
  // From version 4 the tuple is written by one call. Before that its count goes in front as a
  // separate number.
  if (aVersion >= 4) {
    aTuple.SaveToStreamEx2(s);
  } else {
    WriteUInt32(s, static_cast<uint32_t>(aTuple.Count()));
    aTuple.SaveToStream(s);
  }
  if (aVersion >= 5) WriteUInt32(s, 0);  // no coordinates
  WriteBoolean(s, aDefault);
  // The first of these two fixed flags comes back as Visible().
  WriteBoolean(s, true);
  WriteBoolean(s, false);
  WriteFourBytes(s, 0x7F010203);
  // The record of an intermediate master ends here, without metrics or a note. Writing them would
  // shift the start of the next record.
  if (!aPrimary) return;
  // Metrics are stored as a count followed by tag and value pairs. The single pair here returns as
  // CapHeight 690.
  WriteUInt32(s, 1);
  WriteTag(s, "cpht");
  WriteUInt32(s, 690);
  if (aVersion >= 3) {
    WriteUInt32(s, 900);
    // Negative values travel as their two's complement bit pattern, so the cast keeps -200 intact.
    WriteUInt32(s, static_cast<uint32_t>(-200));
    WriteUInt32(s, 50);
    WriteDouble(s, -4);
  }
  if (aVersion >= 2) WriteUnicodeString(s, QStringLiteral("a note"));
}

TEST_F(MastersTest, EveryOlderVersionLoads) {
  for (uint32_t version = 1; version <= 5; ++version) {
    TMemoryStream stream;
    WriteUInt32(stream, version);
    WriteUInt32(stream, 2);
    // The primary master is deliberately not the default, and the intermediate one after it is.
    WriteOldMaster(stream, version, QStringLiteral("Regular"), true, TVarTuple{0, 0}, false);
    WriteOldMaster(stream, version, QStringLiteral("Bold Narrow"), false, TVarTuple{1, -1}, true);
    stream.SetPosition(0);
    TFontMasters back(axes);
    back.LoadFromProjectStream(stream);
    // Catches a version whose layout is read one field too short or too long, even if the values
    // happen to look right.
    EXPECT_EQ(stream.Position(), stream.Size()) << version;
    ASSERT_EQ(back.Count(), 2) << version;
    // The default flag is taken as it stands; loading does not convert.
    EXPECT_EQ(back.DefaultMaster(), back[1]) << version;
    EXPECT_FALSE(back[1]->IsPrimary());
    EXPECT_TRUE(back[1]->GetTuple().Equals(TVarTuple{1, -1})) << version;
    // Older records derive the coordinates; version 5 stores them (here none).
    const std::vector<float> coordinates =
        version < 5 ? std::vector<float>{900, 75} : std::vector<float>{};
    EXPECT_EQ(back[1]->Coordinates().Values(), coordinates) << version;
    EXPECT_EQ(back[0]->Metrics().CapHeight, 690);
    // Fields that a version did not have yet keep their empty value: no extended metrics before
    // version 3, no note before version 2.
    EXPECT_EQ(back[0]->MetricsEx().Ascender, version >= 3 ? 900 : 0) << version;
    EXPECT_EQ(back[0]->Note(), version >= 2 ? QStringLiteral("a note") : QString()) << version;
    EXPECT_EQ(back[0]->Color(), 0x7F010203u);
    EXPECT_TRUE(back[0]->Visible());
  }
}

TEST_F(MastersTest, DamagedStreamsAreRefused) {
  // Version 6 is one above the newest known version and is refused before any master is read.
  TMemoryStream future(qmtest::Bytes({6, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_THROW(masters.LoadFromProjectStream(future), EReadError);
  // The count claims 268,435,455 masters with no data behind it. The load must end in a read error
  // and leave the list empty.
  TMemoryStream huge(qmtest::Bytes({5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F}));
  EXPECT_THROW(masters.LoadFromProjectStream(huge), EReadError);
  EXPECT_EQ(masters.Count(), 0);

  masters.AddDefault()->SetName(QStringLiteral("Regular"));
  TMemoryStream stream;
  masters.SaveToProjectStream(stream);
  // Dropping the last five bytes cuts the stream inside the only master's record.
  TMemoryStream cut(stream.Bytes().left(stream.Size() - 5));
  TFontMasters back(axes);
  EXPECT_THROW(back.LoadFromProjectStream(cut), EReadError);
  // After a failed load the list must not name a default that was never fully read.
  EXPECT_EQ(back.DefaultMaster(), nullptr);
}

TEST_F(MastersTest, UndoStreams) {
  TFontMaster* regular = masters.AddDefault();
  regular->SetName(QStringLiteral("Regular"));
  regular->Metrics().xHeight = 500;
  regular->MetricsEx().LineGap = 90;
  TMemoryStream undo;
  // The snapshot covers one master. Name, metrics and extended metrics are all changed afterwards
  // to show that each part is restored.
  regular->SaveToUndoStream(undo);
  regular->SetName(QStringLiteral("Changed"));
  regular->Metrics().xHeight = 1;
  regular->MetricsEx().LineGap = 1;
  undo.SetPosition(0);
  regular->LoadFromUndoStream(undo);
  EXPECT_EQ(regular->Name(), "Regular");
  EXPECT_EQ(regular->Metrics().xHeight, 500);
  EXPECT_EQ(regular->MetricsEx().LineGap, 90);

  TVarTuple t{0.5, -0.5};
  masters.ForceMaster(t, false);
  TMemoryStream axis;
  // This form stores the places of the masters and is loaded back into the same list, so the
  // masters themselves must still exist.
  masters.SaveToUndoStreamAxis(axis);
  masters[1]->SetTuple(TVarTuple{1, 0});
  axis.SetPosition(0);
  masters.LoadFromUndoStreamAxis(axis);
  EXPECT_TRUE(masters[1]->GetTuple().Equals(TVarTuple{0.5, -0.5}));
  // The coordinates have to return along with the tuple: 400 + 0.5 * 500 = 650 and 100 - 0.5 * 25
  // = 87.5.
  EXPECT_EQ(CoordinatesOf(1), (std::vector<float>{650, 87.5f}));
}

TEST_F(MastersTest, CompareOrdersByCoordinatesThenName) {
  TFontMaster* a = masters.AddDefault();
  TFontMaster* b = masters.AddMaster();
  a->SetName(QStringLiteral("B"));
  b->SetName(QStringLiteral("A"));
  // Both masters lie at the default place, so the names decide, and B sorts after A.
  EXPECT_GT(a->Compare(*b), 0);
  // The qualified name calls the base class comparison directly, without virtual dispatch.
  EXPECT_GT(a->TBaseLayer::Compare(*b), 0);
  b->SetCoordinates(TVarCoordinates{500, 100});
  // Weight 400 against 500 now decides first, although the names alone would give the opposite
  // order.
  EXPECT_LT(a->Compare(*b), 0);
  a->SetNameFromCoordinates();
  EXPECT_EQ(a->Name(), "wght 400 wdth 100");
}
