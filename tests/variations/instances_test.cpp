/*
 * Exercises the named instances of a variable font: finding, sorting and selecting them, following
 * changes to the axes, exchanging name IDs with the name table, deriving axis mappings and saving
 * to the project stream. The fixture sets up a weight and a width axis, and each test adds
 * instances whose coordinates follow that axis order. The stream tests build older records by
 * hand, because saving writes only the current version.
 */
#include <gtest/gtest.h>

#include "fontdata/combinedproperties.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/namelist.h"
#include "foundation/lists.integerlist.h"
#include "support/testsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"

using namespace qm;
using qmtest::Hex;

namespace {

class InstancesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Add("wght", 100, 400, 900);
    Add("wdth", 75, 100, 125);
  }
  // The range is set after InitByTag so that the values given here are the ones that stand.
  TVariationAxis* Add(const char* aTag, double aMin, double aDef, double aMax) {
    TVariationAxis* axis = axes.AddVariationAxis();
    axis->InitByTag(aTag);
    axis->minValue = aMin;
    axis->defaultValue = aDef;
    axis->maxValue = aMax;
    axes.RebuildIds();
    return axis;
  }
  // The weight goes in first and the width second, matching the order in which SetUp adds the
  // axes.
  TVarInstance* Instance(float aWeight, float aWidth, const QString& aStyle) {
    TVarInstance* instance = instances.AddInstance();
    instance->Coordinates.Add(aWeight);
    instance->Coordinates.Add(aWidth);
    instance->StyleName.SetDefaultName(aStyle);
    return instance;
  }
  // Has to be declared ahead of instances, which is constructed with it: members are built in
  // order of declaration and destroyed in reverse.
  TVariationAxes axes;
  TVarInstances instances{axes};
};

// Writes a name list in the older layout: a skipped word before each text.
void WriteOldNames(TStream& s, const QString& aText) {
  // One entry: a count of 1, the language, the skipped word, the length in UTF-16 units and then
  // the units without a terminator. "Bold" takes 16 + 8 = 24 bytes.
  WriteUInt32(s, 1);
  WriteUInt32(s, 1033);
  WriteUInt32(s, 0);
  WriteUInt32(s, static_cast<uint32_t>(aText.size()));
  for (QChar c : aText) WriteUInt16(s, c.unicode());
}

}  // namespace

TEST_F(InstancesTest, NewInstanceDefaults) {
  TVarInstance instance;
  EXPECT_FALSE(instance.Include());
  // -1 stands for an ID that hasn't been assigned yet.
  EXPECT_EQ(instance.SubfamilyNameID, -1);
  EXPECT_EQ(instance.PostScriptNameID, -1);
  EXPECT_EQ(instance.WeightClass, 400);
  EXPECT_EQ(instance.WidthClass, 5);
  EXPECT_EQ(instances.Dummy().WeightClass, 400);
  EXPECT_EQ(instances.Count(), 0);
}

TEST_F(InstancesTest, LocationLookupsUseTheLooseTolerance) {
  Instance(400, 100, QStringLiteral("Regular"));
  TVarInstance* bold = Instance(700, 100, QStringLiteral("Bold"));
  EXPECT_EQ(instances.FindByCoordinates(TVarCoordinates{700.00005f, 100}), 1);
  // A location with fewer coordinates than the instance is no match, even though the one it has
  // agrees.
  EXPECT_EQ(instances.FindByCoordinates(TVarCoordinates{700}), -1);
  // Both coordinates are slightly off and still hit the existing instance, so nothing is added;
  // the count reaches 3 only with the next call.
  EXPECT_EQ(instances.ForceInstance(TVarCoordinates{700.00005f, 99.99995f}), bold);
  TVarInstance* added = instances.ForceInstance(TVarCoordinates{900, 125});
  EXPECT_EQ(instances.Count(), 3);
  EXPECT_EQ(added->Coordinates.Values(), (std::vector<float>{900, 125}));
  EXPECT_EQ(instances.FindBySubfamilyName(QStringLiteral("Bold")), bold);
  EXPECT_EQ(instances.FindBySubfamilyName(QStringLiteral("bold")), nullptr);

  instances.SetFirst(TVarCoordinates{400, 100});  // already first
  instances.SetFirst(TVarCoordinates{1, 1});      // none
  EXPECT_EQ(instances[1], bold);
  instances.SetFirst(TVarCoordinates{700, 100.00001f});
  EXPECT_EQ(instances[0], bold);
}

TEST_F(InstancesTest, SortByCoordinatesAndSelection) {
  Instance(700, 100, QStringLiteral("Bold"));
  Instance(400, 125, QStringLiteral("Wide"));
  Instance(400, 100, QStringLiteral("Regular"));
  // The selection belongs to the instance and not to its position: Bold is selected at 0 and
  // reported at 2 after the sort.
  instances[0]->SetSelected(true);
  // Weight decides first and width breaks the tie: (400, 100), (400, 125), (700, 100).
  instances.SortByTags();
  EXPECT_EQ(instances[0]->StyleName.DefaultName(), "Regular");
  EXPECT_EQ(instances[1]->StyleName.DefaultName(), "Wide");
  EXPECT_EQ(instances[2]->StyleName.DefaultName(), "Bold");
  TIntegerList selection;
  // With true the list is filled from the instances' flags; with false, as below, the flags are
  // set from the list.
  instances.SyncSelection(selection, true);  // positions after the sort
  EXPECT_EQ(selection.Values(), (std::vector<int32_t>{2}));
  EXPECT_EQ(instances.SingleSelected(), instances[2]);
  TIntegerList two{0, 1};
  instances.SyncSelection(two, false);
  EXPECT_EQ(instances.SingleSelected(), nullptr);
  TCombinedInstanceProperties combined = instances.CalcCombinedProperties();
  // The two selected instances share weight 400 but have widths 100 and 125, so only the first
  // axis has a common value.
  EXPECT_EQ(combined.fAxesLocation[0].fCombined, TCombinedProperty::cpSame);
  EXPECT_EQ(combined.fAxesLocation[1].fCombined, TCombinedProperty::cpMultiple);
  EXPECT_EQ(combined.fName.fCombined, TCombinedProperty::cpMultiple);
  // Three instances make 2 the last valid index.
  TIntegerList bad{3};
  EXPECT_THROW(instances.SyncSelection(bad, false), EListError);

  // Coordinate lists of different lengths sort without reading past the shorter.
  TVarInstances uneven(axes);
  uneven.AddInstance()->Coordinates.Assign(TVarCoordinates{400, 100});
  uneven.AddInstance()->Coordinates.Assign(TVarCoordinates{400});
  uneven.SortByTags();
  // Both lists agree on 400, and the shorter one sorts first.
  EXPECT_EQ(uneven[0]->Coordinates.Count(), 1);
}

TEST_F(InstancesTest, AxisChangesAndTheirUndo) {
  Instance(400, 100, QStringLiteral("Regular"));
  Instance(700, 75, QStringLiteral("Bold"));
  TMemoryStream undo;
  instances.SaveToUndoStreamAxis(undo);
  // On the Bold instance, inserting at 1 gives {700, 0, 75} and -1 then appends, giving {700, 0,
  // 75, 0}. New coordinates start at 0.
  instances.AddVariationAxis(1);
  instances.AddVariationAxis(-1);
  EXPECT_EQ(instances[1]->Coordinates.Values(), (std::vector<float>{700, 0, 75, 0}));
  // The first coordinate moves to index 3, giving {0, 75, 0, 700}; deleting index 0 then leaves
  // {75, 0, 700}.
  instances.MoveVariationAxis(0, 3);
  instances.DeleteVariationAxis(0);
  EXPECT_EQ(instances[1]->Coordinates.Values(), (std::vector<float>{75, 0, 700}));
  // Saving left the position at the end of the data, so it has to go back before loading.
  undo.SetPosition(0);
  instances.LoadFromUndoStreamAxis(undo);
  EXPECT_EQ(instances[1]->Coordinates.Values(), (std::vector<float>{700, 75}));
}

TEST_F(InstancesTest, NameIDsOnExportAndNamesOnImport) {
  TVarInstance* regular = Instance(400, 100, QStringLiteral("Regular"));
  regular->SetInclude(true);
  TVarInstance* bold = Instance(700, 100, QStringLiteral("Bold"));
  bold->SetInclude(true);
  bold->NamePostScript.SetDefaultName(QStringLiteral("Font-Bold"));
  TVarInstance* skipped = Instance(900, 100, QStringLiteral("Black"));
  TNameList names;
  // Puts the text "Regular" under ID 2 beforehand, which the instance of the same name then picks
  // up.
  names.SetNameString(3, 1, 1033, 2, QStringLiteral("Regular"));
  instances.AddToName(names);
  EXPECT_EQ(regular->SubfamilyNameID, 2);  // an existing subfamily ID is reused
  // It is included but has no PostScript name, while Bold has one, so it gets the marker value and
  // not -1.
  EXPECT_EQ(regular->PostScriptNameID, TVarInstance::NoPostScriptNameID);
  // New IDs start at 256 here, the style name taking the first and the PostScript name the next.
  EXPECT_EQ(bold->SubfamilyNameID, 256);
  EXPECT_EQ(bold->PostScriptNameID, 257);
  // An instance that isn't included gets no IDs at all.
  EXPECT_EQ(skipped->SubfamilyNameID, -1);
  EXPECT_TRUE(instances.IncludesPostScriptNames());
  EXPECT_EQ(instances.IncludesCount(), 2);
  // One included instance with an ID of 6, or with none assigned, is enough to turn the answer to
  // false.
  bold->PostScriptNameID = 6;
  EXPECT_FALSE(instances.IncludesPostScriptNames());
  bold->PostScriptNameID = -1;  // not assigned
  EXPECT_FALSE(instances.IncludesPostScriptNames());

  // Every instance is asked; each stores under the record's language.
  bold->PostScriptNameID = 256;
  // Both IDs of Bold are 256 at this point, so the one record fills its style name and its
  // PostScript name.
  EXPECT_TRUE(instances.ProcessNaming(1036, 256, QStringLiteral("Gras")));
  EXPECT_EQ(bold->StyleName.NameByLanguage(1036), "Gras");
  EXPECT_EQ(bold->NamePostScript.NameByLanguage(1036), "Gras");
  EXPECT_EQ(bold->StyleName.DefaultName(), "Bold");
  // Language 1033 is the one behind the default name, so this record replaces "Regular", whereas
  // the French one above left "Bold" in place.
  EXPECT_TRUE(instances.ProcessNaming(1033, 2, QStringLiteral("Book")));
  EXPECT_EQ(regular->StyleName.DefaultName(), "Book");
  // No instance uses ID 300, so nobody takes the record.
  EXPECT_FALSE(instances.ProcessNaming(1033, 300, QStringLiteral("x")));
}

TEST_F(InstancesTest, AxisMappingsFromWeightAndWidthClasses) {
  TVarInstance* light = Instance(100, 75, QStringLiteral("Light Condensed"));
  light->WeightClass = 300;
  light->WidthClass = 3;
  TVarInstance* regular = Instance(400, 100, QStringLiteral("Regular"));
  regular->WeightClass = 400;
  regular->WidthClass = 5;
  TVarInstance* bold = Instance(900, 125, QStringLiteral("Bold Expanded"));
  bold->WeightClass = 700;
  bold->WidthClass = 7;
  axes[0]->AddMap(100, 100);
  // Not an identity pair, so this is a real map. The weight classes 300, 400 and 700 would give
  // other pairs, which shows that an existing map isn't overwritten.
  axes[0]->AddMap(400, 500);
  axes[0]->AddMap(900, 900);
  instances.ForceAxisMappings();
  EXPECT_EQ(axes[0]->GetMappingsString(), "100 100 | 400 500 | 900 900");  // left alone
  // Width classes 3, 5 and 7 stand for 75, 100 and 125 percent, exactly the coordinates of the
  // three instances.
  EXPECT_EQ(axes[1]->GetMappingsString(), "");  // identity pairs are no map
  // Class 9 stands for 200 percent, while the coordinate stays 125. That gives the pair "200 125",
  // and with it the whole map is written, identity pairs included.
  bold->WidthClass = 9;
  instances.ForceAxisMappings();
  EXPECT_EQ(axes[1]->GetMappingsString(), "75 75 | 100 100 | 200 125");
}

TEST_F(InstancesTest, ProjectStreamRoundTripsByteExact) {
  TVarInstance* bold = Instance(700, 100, QStringLiteral("Bold"));
  bold->flags = 0x1234;
  bold->SetInclude(true);
  bold->NamePostScript.SetDefaultName(QStringLiteral("Font-Bold"));
  bold->NameTypographicFamily.SetDefaultName(QStringLiteral("Font"));
  bold->NameWWSSubfamily.ForceName(1031, QStringLiteral("Fett"));
  bold->WeightClass = 700;
  bold->WidthClass = 6;
  bold->FamilyClass = 0x0801;
  bold->Panose.Weight = 8;
  Instance(400, 100, QStringLiteral("Regular"));
  TMemoryStream stream;
  instances.SaveToProjectStream(stream);
  // Version 4 and the count 2 are little-endian, but the flags that follow are big-endian: 0x1234
  // is stored as 12 34.
  EXPECT_EQ(Hex(stream.Bytes().left(10)), "04 00 00 00 02 00 00 00 12 34");
  stream.SetPosition(0);
  TVarInstances back(axes);
  back.AddInstance();  // cleared by loading
  back.LoadFromProjectStream(stream);
  // Loading has to use up the block exactly, or whatever follows it in the project would be read
  // from the wrong place.
  EXPECT_EQ(stream.Position(), stream.Size());
  ASSERT_EQ(back.Count(), 2);
  EXPECT_TRUE(back[0]->Include());
  EXPECT_EQ(back[0]->NameWWSSubfamily.NameByLanguage(1031), "Fett");
  EXPECT_EQ(back[0]->FamilyClass, 0x0801);
  EXPECT_EQ(back[0]->Panose.Weight, 8);
  EXPECT_EQ(back[1]->ItemIndex(), 1);
  TMemoryStream again;
  back.SaveToProjectStream(again);
  // Comparing the bytes also covers the fields that aren't checked one by one above.
  EXPECT_EQ(Hex(again.Bytes()), Hex(stream.Bytes()));

  TVarInstances copy(axes);
  copy.Assign(back);
  TMemoryStream copied;
  copy.SaveToProjectStream(copied);
  EXPECT_EQ(copied.Bytes(), stream.Bytes());
}

TEST_F(InstancesTest, OlderRecordsLoad) {
  // Version 1 has names in the old layout, version 2 has name lists, and version 3 adds nine more
  // lists, the two classes, the Panose values and the family class. None of them stores the
  // include flag, so it loads as false.
  for (uint32_t version = 1; version <= 3; ++version) {
    TMemoryStream stream;
    WriteUInt32(stream, version);
    WriteUInt32(stream, 1);
    WriteUInt16BE(stream, 7);
    TVarCoordinates{700, 100}.SaveToStreamQM14(stream);
    if (version < 2) {
      WriteOldNames(stream, QStringLiteral("Bold"));
      WriteOldNames(stream, QStringLiteral("Font-Bold"));
    } else {
      TSingleNameList style, ps;
      style.SetDefaultName(QStringLiteral("Bold"));
      ps.SetDefaultName(QStringLiteral("Font-Bold"));
      style.SaveToStream(stream);
      ps.SaveToStream(stream);
    }
    if (version == 3) {
      TSingleNameList family;
      family.SetDefaultName(QStringLiteral("Font"));
      // Only the first of the nine lists has a name. It has to arrive as NameFontFamily, while
      // NameTypographicFamily stays empty.
      for (int i = 0; i < 9; ++i) (i == 0 ? family : TSingleNameList()).SaveToStream(stream);
      WriteUInt32(stream, 700);
      WriteUInt32(stream, 5);
      WritePanose(stream, TPanose{2, 0, 8, 0, 0, 0, 0, 0, 0, 0});
      WriteUInt32(stream, 0x0102);
    }
    stream.SetPosition(0);
    TVarInstances back(axes);
    back.LoadFromProjectStream(stream);
    EXPECT_EQ(stream.Position(), stream.Size()) << version;
    ASSERT_EQ(back.Count(), 1);
    const TVarInstance* instance = back[0];
    EXPECT_EQ(instance->flags, 7);
    EXPECT_EQ(instance->StyleName.DefaultName(), "Bold") << version;
    EXPECT_EQ(instance->NamePostScript.DefaultName(), "Font-Bold") << version;
    EXPECT_FALSE(instance->Include());
    EXPECT_EQ(instance->NameTypographicFamily.Count(), 0);
    EXPECT_EQ(instance->NameFontFamily.DefaultName(), version == 3 ? QStringLiteral("Font") : QString());
    // Versions without the field keep the default of a new instance.
    EXPECT_EQ(instance->WeightClass, version == 3 ? 700 : 400);
    EXPECT_EQ(instance->FamilyClass, version == 3 ? 0x0102 : 0);
  }
}

TEST_F(InstancesTest, DamagedBlocksAreRefused) {
  // The version is valid, but the count is 0x7FFFFFFF with no data behind it. Loading has to end
  // in a read error, not in an attempt to create that many instances.
  TMemoryStream huge(qmtest::Bytes({4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_THROW(instances.LoadFromProjectStream(huge), EReadError);
  // Version 5 is one above what saving writes, and it is refused even though its count is 0.
  TMemoryStream future(qmtest::Bytes({5, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_THROW(instances.LoadFromProjectStream(future), EReadError);
  Instance(400, 100, QStringLiteral("Regular"));
  TMemoryStream stream;
  instances.SaveToProjectStream(stream);
  // Only the last two bytes are missing, so the error has to come from the end of the record,
  // after nearly all of it has been read.
  TMemoryStream cut(stream.Bytes().left(stream.Size() - 2));
  EXPECT_THROW(instances.LoadFromProjectStream(cut), EReadError);
}
