/*
 * Tests the axis value records of a style attributes table and the fallback name kept beside them.
 * A record has a format, flags, names and one or more pairs of axis and value, and the pairs point
 * into the TVariationAxes that the table was built with. The fixture supplies three axes, one of
 * them not in use, and a helper that appends records. The tests then follow the records through
 * range lookups, subsetting, naming, project and undo streams and selection.
 */
#include <gtest/gtest.h>

#include "fontdata/combinedproperties.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/namelist.h"
#include "foundation/lists.integerlist.h"
#include "support/testsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.stat.h"

using namespace qm;
using qmtest::Hex;

namespace {

// Range ends are held as TFixedRec, so plain numbers have to be converted before they are
// assigned.
TFixedRec Fixed(double v) {
  TFixedRec f;
  DoubleToFixedRec(f, v);
  return f;
}

class StatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tag : {"wght", "wdth", "ital"}) {
      TVariationAxis* axis = axes.AddVariationAxis();
      axis->InitByTag(tag);
      axis->maxValue = 1000;
    }
    // Switching the third axis off lets the tests tell records on an unused axis from the others.
    // It also means that subset limits need just two values.
    axes[2]->axisUsed = false;
    axes.RebuildIds();
  }
  // Appends the record to the fixture's style, which keeps it, and returns it for further changes.
  // The format is taken unchecked, so tests can also make records of unknown formats; the pairs
  // name their axes by index.
  TStatAxisValue* Record(uint16_t aFormat, std::initializer_list<std::pair<int, double>> aPairs) {
    TStatAxisValue* record = style.StatAxisValues.AddStatAxisValue();
    record->format = aFormat;
    for (auto [axis, value] : aPairs) record->AddAxisValue(axes[axis], value);
    return record;
  }
  // Declared before style, which is bound to these axes and must be destroyed first.
  TVariationAxes axes;
  TStyleAttributes style{axes};
};

}  // namespace

TEST_F(StatTest, FlagsAndTexts) {
  TStatAxisValue* record = Record(2, {{0, 400}});
  EXPECT_EQ(record->Flags(), 0);
  // Only the two lowest bits are kept: 0xFFFE has bit 0 clear and bit 1 set, so the stored value
  // is 2, which means elidable but not older sibling.
  record->SetFlags(0xFFFE);
  EXPECT_TRUE(record->Elidable());
  EXPECT_FALSE(record->OlderSiblingFont());
  EXPECT_EQ(record->Flags(), 2);
  EXPECT_EQ(record->FlagsToString(), "Elided");
  record->SetFlags(3);
  EXPECT_EQ(record->FlagsToString(), "Older sibling & Elided");
  // An open lower end is a marked value, not an ordinary number, and prints as -INF.
  record->rangeMinValue.SetIsMin();
  record->rangeMaxValue = Fixed(450.5);
  EXPECT_EQ(record->FormatToString(), "Range");
  EXPECT_EQ(record->ValuesToString(), "wght 400 [-INF - 450.5]");
  // This record has format 2, so there is no linked value to show and the text is empty.
  EXPECT_EQ(record->LinkedToString(), "");
  TStatAxisValue* linked = Record(3, {{1, 100}});
  linked->linkedValue = 125.25;
  EXPECT_EQ(linked->LinkedToString(), "125.25");
  EXPECT_EQ(Record(9, {})->FormatToString(), "Unknown");
  EXPECT_EQ(Record(4, {{0, 700}, {1, 75}})->ValuesToString(), "wght 700 wdth 75");
}

TEST_F(StatTest, RangeTests) {
  TStatAxisValue* value = Record(1, {{0, 400}});
  // A single value matches with a small tolerance, which absorbs rounding but not a difference of
  // 1.
  EXPECT_TRUE(value->InRange(400.00000001));
  EXPECT_FALSE(value->InRange(401));
  TStatAxisValue* range = Record(2, {{0, 400}});
  range->rangeMinValue.SetIsMin();
  range->rangeMaxValue.SetIsMax();
  for (double v : {-30000.0, 0.0, 30000.0}) EXPECT_TRUE(range->InRange(v));
  range->rangeMaxValue = Fixed(500);
  // The upper end belongs to the range, and so does the lower end of 300 tested further down.
  EXPECT_TRUE(range->InRange(500));
  EXPECT_FALSE(range->InRange(500.5));
  range->rangeMinValue = Fixed(300);
  range->rangeMaxValue.SetIsMax();
  EXPECT_FALSE(range->InRange(299));
  EXPECT_TRUE(range->InRange(9999));
  // The record's own value of 400 now lies outside 300 to 350, yet 300 still matches: the two ends
  // decide, not the value.
  range->rangeMaxValue = Fixed(350);
  EXPECT_TRUE(range->InRange(300));
  EXPECT_FALSE(range->InRange(351));
  // A record that combines axes cannot be matched by one number, even by its own 400. An unknown
  // format matches nothing either.
  EXPECT_FALSE(Record(4, {{0, 400}, {1, 100}})->InRange(400));
  EXPECT_FALSE(Record(5, {{0, 400}})->InRange(400));
}

TEST_F(StatTest, SubsettingTrimsAndDropsRecords) {
  TStatAxisValue* unbounded = Record(2, {{0, 400}});
  unbounded->rangeMinValue.SetIsMin();
  unbounded->rangeMaxValue.SetIsMax();
  TStatAxisValue* trimmed = Record(2, {{0, 300}});
  trimmed->rangeMinValue = Fixed(200);
  trimmed->rangeMaxValue = Fixed(350);
  // This record has value 800 and the range 750 to 900, wholly above the limit of 700, so it is
  // dropped. The next line reaches the same record through its index 2.
  Record(2, {{0, 800}})->rangeMinValue = Fixed(750);
  style.StatAxisValues[2]->rangeMaxValue = Fixed(900);
  Record(1, {{0, 900}});                  // outside: dropped
  Record(1, {{2, 5000}});                 // an axis not in use: kept
  Record(4, {{0, 500}});                  // one pair of format 4: kept
  Record(4, {{0, 500}, {1, 900}});        // a value outside: dropped
  Record(4, {{0, 500}, {1, 50}, {2, 0}}); // the unused axis is ignored
  // Width 100 equals the upper limit, and the limits are inclusive, so this record stays.
  Record(3, {{1, 100}});
  // One value for each axis in use, weight and then width; the unused third axis has no entry.
  const TVarCoordinates lo{300, 0}, hi{700, 100};
  style.StatAxisValues.SubSet(lo, hi);
  ASSERT_EQ(style.StatAxisValues.Count(), 6);
  // Kept records are the same objects, changed in place, so pointers to them remain valid.
  EXPECT_EQ(style.StatAxisValues[0], unbounded);
  EXPECT_EQ(style.StatAxisValues[1], trimmed);
  // The range 200 to 350 is cut to what the new weight limits of 300 to 700 leave of it.
  EXPECT_DOUBLE_EQ(FixedRecToDouble(trimmed->rangeMinValue), 300);
  EXPECT_DOUBLE_EQ(FixedRecToDouble(trimmed->rangeMaxValue), 350);
  EXPECT_EQ(style.StatAxisValues[2]->axisCombinations[0]->axis, axes[2]);
  EXPECT_EQ(style.StatAxisValues[3]->axisCombinations.Count(), 1);
  EXPECT_EQ(style.StatAxisValues[4]->axisCombinations.Count(), 3);
  EXPECT_EQ(style.StatAxisValues[5]->format, 3);
}

TEST_F(StatTest, BestValueAmongSinglePairRecords) {
  Record(4, {{0, 600}, {1, 100}});
  TStatAxisValue* light = Record(1, {{0, 300}});
  TStatAxisValue* medium = Record(2, {{0, 500}});
  Record(1, {{1, 590}});
  // The exact 600 belongs to a record with two pairs and is passed over, and 590 is on another
  // axis. Of the rest, 500 is 100 away and 300 is 300 away.
  EXPECT_EQ(style.StatAxisValues.GetBestValue(axes[0], 600), medium);
  // Both 300 and 500 are 100 away from 400, so the order of the records decides.
  EXPECT_EQ(style.StatAxisValues.GetBestValue(axes[0], 400), light);  // the first of equals
  EXPECT_EQ(style.StatAxisValues.GetBestValue(axes[2], 400), nullptr);
}

TEST_F(StatTest, NamesOnExportAndImport) {
  TStatAxisValue* bold = Record(1, {{0, 700}});
  bold->ValueNames.SetDefaultName(QStringLiteral("Bold"));
  TNameList names;
  names.SetNameString(3, 1, 1033, 2, QStringLiteral("Regular"));
  // The fallback name ends up with ID 2, whose text is already in the list. The name Bold is not
  // there and gets 256, the first ID open to font-specific names.
  style.AddToName(names);
  EXPECT_EQ(style.ElidedFallbackNames.DefaultName(), "Regular");
  EXPECT_EQ(style.ElidedFallbackNameID, 2);
  EXPECT_EQ(bold->valueNameID, 256);

  // A French record after the English one keeps both.
  style.ElidedFallbackNames.Clear();
  // The numbers are Windows language IDs: 1033 is US English, 1036 French and 1031 German. The
  // name ID decides which names receive the text, and the result tells whether an ID is in use
  // here.
  EXPECT_TRUE(style.ProcessNaming(1033, 2, QStringLiteral("Regular")));
  EXPECT_TRUE(style.ProcessNaming(1036, 2, QStringLiteral("Normal")));
  EXPECT_EQ(style.ElidedFallbackNames.DefaultName(), "Regular");
  EXPECT_EQ(style.ElidedFallbackNames.NameByLanguage(1036), "Normal");
  EXPECT_TRUE(style.ProcessNaming(1031, 256, QStringLiteral("Fett")));
  EXPECT_EQ(bold->ValueNames.NameByLanguage(1031), "Fett");
  // No record and no fallback uses ID 999, so the text is not taken and the caller is told so.
  EXPECT_FALSE(style.ProcessNaming(1033, 999, QStringLiteral("x")));
}

TEST_F(StatTest, ProjectStreamRoundTripsByteExact) {
  TStatAxisValue* range = Record(2, {{1, 100}});
  range->SetFlags(1);
  range->ValueNames.SetDefaultName(QStringLiteral("Normal"));
  range->rangeMinValue.SetIsMin();
  range->rangeMaxValue = Fixed(112.5);
  TStatAxisValue* multi = Record(4, {{0, 700}, {1, 75}});
  multi->linkedValue = 3.5;
  style.ElidedFallbackNames.SetDefaultName(QStringLiteral("Regular"));
  TMemoryStream stream;
  style.SaveToProjectStream(stream);
  // Version, count, flags, then the big-endian format.
  EXPECT_EQ(Hex(stream.Bytes().left(12)), "02 00 00 00 02 00 00 00 01 00 00 02");
  stream.SetPosition(0);
  TStyleAttributes back(axes);
  back.LoadFromProjectStream(stream);
  EXPECT_EQ(stream.Position(), stream.Size());
  ASSERT_EQ(back.StatAxisValues.Count(), 2);
  EXPECT_EQ(back.StatAxisValues[1]->axisCombinations[1]->axis, axes[1]);
  // The open end must come back as the special minimum, not as a plain number near it.
  EXPECT_TRUE(FixedRecIsMin(back.StatAxisValues[0]->rangeMinValue));
  EXPECT_EQ(back.ElidedFallbackNames.DefaultName(), "Regular");
  TMemoryStream again;
  back.SaveToProjectStream(again);
  EXPECT_EQ(Hex(again.Bytes()), Hex(stream.Bytes()));

  TStyleAttributes copy(axes);
  copy.Assign(back);
  TMemoryStream copied;
  copy.SaveToProjectStream(copied);
  EXPECT_EQ(copied.Bytes(), stream.Bytes());

  // An axis position past the axes raises the list error.
  TMemoryStream pairs;
  // Rebuilds the bytes of the second record's pair list, a count of 2, axis 0 and value 700, to
  // find where it starts in the stream.
  WriteUInt32(pairs, 2);
  WriteUInt32(pairs, 0);
  WriteDouble(pairs, 700);
  QByteArray bytes = stream.Bytes();
  const qsizetype pairsAt = bytes.indexOf(pairs.Bytes());
  // A search without a hit gives -1, and the write below would then land on an unrelated byte.
  ASSERT_GT(pairsAt, 0);
  // Skips the four bytes of the count and changes the low byte of the first axis index from 0 to
  // 9, while three axes exist.
  bytes[pairsAt + 4] = 9;
  TMemoryStream bad(bytes);
  TStyleAttributes refused(axes);
  EXPECT_THROW(refused.LoadFromProjectStream(bad), EListError);
  // A count of 2,147,483,647 with no records behind it must end in a read error.
  TMemoryStream huge(qmtest::Bytes({2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_THROW(refused.LoadFromProjectStream(huge), EReadError);
}

TEST_F(StatTest, Version1BlockLoadsTheOlderNameLayout) {
  TMemoryStream stream;
  WriteUInt32(stream, 1);
  WriteUInt32(stream, 1);
  WriteBoolean(stream, false);
  // The second flag comes back as Elidable(). The format after the flags is big-endian, unlike the
  // 32-bit numbers around it.
  WriteBoolean(stream, true);
  WriteUInt16BE(stream, 1);
  // The two rounds share the layout of a name list. The first writes the record's names; the
  // second completes the record with its range, linked value and pair and then writes the fallback
  // names, so this order must not change.
  for (int block = 0; block < 2; ++block) {
    const QString text = block == 0 ? QStringLiteral("Bold") : QString();
    if (block == 1) {
      // The range, the linked value and one pair.
      WriteFixedRecBE(stream, Fixed(0));
      WriteFixedRecBE(stream, Fixed(0));
      WriteDouble(stream, 0);
      WriteUInt32(stream, 1);
      WriteUInt32(stream, 0);
      WriteDouble(stream, 700);
    }
    WriteUInt32(stream, 1);
    WriteUInt32(stream, 1033);
    WriteUInt32(stream, 0);
    const QString name = block == 0 ? text : QStringLiteral("Regular");
    // The length counts 16-bit units, not bytes, and matches the loop that writes one unit per
    // character.
    WriteUInt32(stream, static_cast<uint32_t>(name.size()));
    for (QChar c : name) WriteUInt16(stream, c.unicode());
  }
  stream.SetPosition(0);
  TStyleAttributes back(axes);
  back.LoadFromProjectStream(stream);
  EXPECT_EQ(stream.Position(), stream.Size());
  ASSERT_EQ(back.StatAxisValues.Count(), 1);
  EXPECT_EQ(back.StatAxisValues[0]->ValueNames.DefaultName(), "Bold");
  EXPECT_TRUE(back.StatAxisValues[0]->Elidable());
  EXPECT_EQ(back.ElidedFallbackNames.DefaultName(), "Regular");
}

TEST_F(StatTest, DeletingAnAxisAndItsUndo) {
  Record(1, {{0, 300}});
  Record(4, {{0, 700}, {1, 75}});
  Record(1, {{0, 400}});
  Record(3, {{1, 100}});
  // The mark must be set before the undo data is written, because it tells which records are about
  // to be lost.
  axes[1]->MarkForDeletion();
  TMemoryStream undo;
  style.StatAxisValues.SaveToUndoStreamAxis(undo);
  EXPECT_EQ(undo.Position(), undo.Size());
  // Two records contain the width axis. The stream starts with their count, 2, followed by the
  // position of the first, 1.
  EXPECT_EQ(Hex(undo.Bytes().left(8)), "02 00 00 00 01 00 00 00");
  // Removes the records that use the axis, including the one that also uses weight. The axis
  // itself stays in the list, so the loaded pairs can be bound to it again.
  style.StatAxisValues.DeleteVariationAxis(1);
  ASSERT_EQ(style.StatAxisValues.Count(), 2);
  undo.SetPosition(0);
  style.StatAxisValues.LoadFromUndoStreamAxis(undo);
  ASSERT_EQ(style.StatAxisValues.Count(), 4);
  // The records return to their old positions 1 and 3 among the two that stayed, which restores
  // the order of format 1, 4, 1, 3.
  EXPECT_EQ(style.StatAxisValues[1]->format, 4);
  EXPECT_EQ(style.StatAxisValues[3]->format, 3);
  EXPECT_DOUBLE_EQ(style.StatAxisValues[2]->axisCombinations[0]->value, 400);
}

TEST_F(StatTest, CombinationsAndSelection) {
  TStatAxisValue* record = Record(4, {{0, 700}});
  // Weight already has a pair, so its value is replaced. Width has none, so a pair is added and
  // the count becomes 2.
  record->axisCombinations.ForceAxisValue(axes[0], 800);
  record->axisCombinations.ForceAxisValue(axes[1], 90);
  EXPECT_EQ(record->axisCombinations.Count(), 2);
  EXPECT_DOUBLE_EQ(record->axisCombinations.FindByTag("wght")->value, 800);
  EXPECT_TRUE(record->axisCombinations.IncludesAxis(axes[1]));
  EXPECT_FALSE(record->axisCombinations.IncludesAxis(axes[2]));
  EXPECT_TRUE(record->ContainsAxis(1));
  EXPECT_FALSE(record->ContainsAxisMarkedForDeletion());

  TVariationAxes other;
  other.Assign(axes);
  TStatAxisValues copy(other);
  copy.Assign(style.StatAxisValues);
  EXPECT_EQ(copy[0]->axisCombinations[1]->axis, other[1]);  // bound to its own axes

  Record(1, {{1, 100}})->SetSelected(true);
  record->SetSelected(true);
  TIntegerList selection;
  style.StatAxisValues.SyncSelection(selection, true);
  EXPECT_EQ(selection.Values(), (std::vector<int32_t>{0, 1}));
  TCombinedAxisValueProperties combined = style.StatAxisValues.CalcCombinedProperties();
  // The two selected records have formats 4 and 1 and begin with different axes, so neither
  // property has a common value.
  EXPECT_EQ(combined.fFormat.fCombined, TCombinedProperty::cpMultiple);
  EXPECT_EQ(combined.fAxisIndex.fCombined, TCombinedProperty::cpMultiple);

  // The binary form of a multi-axis record.
  TMemoryStream binary(qmtest::Bytes({0, 1, 0, 0x64, 0x80, 0, 0, 0, 0x01, 0x90, 0, 0}));
  // Each pair takes six big-endian bytes: a 16-bit axis index and a 16.16 fixed-point value. Here
  // 0x0064 and 0x8000 give 100 + 0.5 on axis 1, and 0x0190 gives 400 on axis 0. The two earlier
  // pairs are replaced, not added to.
  record->axisCombinations.LoadFromStream(binary, 2, axes);
  ASSERT_EQ(record->axisCombinations.Count(), 2);
  EXPECT_EQ(record->axisCombinations[0]->axis, axes[1]);
  EXPECT_DOUBLE_EQ(record->axisCombinations[0]->value, 100.5);
  EXPECT_DOUBLE_EQ(record->axisCombinations[1]->value, 400);
  // Four of the six bytes of a pair are present, so the data ends inside the value.
  TMemoryStream shortBinary(qmtest::Bytes({0, 1, 0, 0x64}));
  EXPECT_THROW(record->axisCombinations.LoadFromStream(shortBinary, 1, axes), EReadError);
  // This pair is complete, but axis 7 does not exist among three axes, so the list error is raised
  // and not a read error.
  TMemoryStream badAxis(qmtest::Bytes({0, 7, 0, 0x64, 0, 0}));
  EXPECT_THROW(record->axisCombinations.LoadFromStream(badAxis, 1, axes), EListError);
}
