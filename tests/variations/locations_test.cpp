/*
 * Checks the small data types that describe places on axes: named locations, smart axes with their
 * normalization, and variation index records. The stream tests write an object, read it into
 * another one and compare, then feed in damaged data that must raise a read error. Name lookup
 * differs between the types: locations match case exactly, while smart axes ignore case for ASCII
 * letters.
 */
#include <gtest/gtest.h>

#include "fontdata/fontdata.streams.h"
#include "support/testsupport.h"
#include "variations/variations.locations.h"

using namespace qm;
using qmtest::Hex;

TEST(DSLocation, StreamKeepsNamesTagsValuesAndUnits) {
  TDSLocation location;
  location.SetName(QStringLiteral("Bold"));
  location.AddAxisValue("wght", 700, TLocationUnit::luUser, TPositionSpecifier::psPlus);
  location.AddAxisValue("wdth", 0.5, TLocationUnit::luNormalized, TPositionSpecifier::psMinus);
  location.AddAxisValue("wdth", 80, TLocationUnit::luDesign, TPositionSpecifier::psNone);
  EXPECT_EQ(location.FindAxis("wdth"), location[1]);
  EXPECT_EQ(location.FindAxis("opsz"), nullptr);
  TMemoryStream stream;
  location.SaveToStream(stream);
  // The range skips the name and runs up to byte 28, the unit of the first axis value. The same
  // byte is overwritten further down.
  EXPECT_EQ(Hex(stream.Bytes().mid(12, 17)), "03 00 00 00 77 67 68 74 00 00 00 00 00 E0 85 40 00");
  stream.SetPosition(0);
  TDSLocation back;
  back.LoadFromStream(stream);
  // Loading must consume exactly what was saved, or data following it in a stream would be read
  // from the wrong place.
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(back.Name(), "Bold");
  ASSERT_EQ(back.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back[i]->Tag, location[i]->Tag);
    EXPECT_EQ(back[i]->Value, location[i]->Value);
    EXPECT_EQ(back[i]->UnitType, location[i]->UnitType);
    // The position specifier is not stored, so even the values saved with psPlus and psMinus come
    // back as psNone.
    EXPECT_EQ(back[i]->PositionSpecifier, TPositionSpecifier::psNone);
  }

  TMemoryStream bad(stream.Bytes());
  bad.MutableBytes()[28] = 7;  // no such unit
  TDSLocation refused;
  EXPECT_THROW(refused.LoadFromStream(bad), EReadError);
  // An empty name followed by a count that the data can't hold must be refused.
  TMemoryStream huge(qmtest::Bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_THROW(refused.LoadFromStream(huge), EReadError);

  TDSLocations locations;
  locations.Add(std::make_unique<TDSLocation>())->SetName(QStringLiteral("a"));
  locations.Add(std::make_unique<TDSLocation>())->SetName(QStringLiteral("A"));
  // The second entry is found and not the first, although they differ only in case.
  EXPECT_EQ(locations.FindByName(QStringLiteral("A")), locations[1]);
  EXPECT_EQ(locations.FindByName(QStringLiteral("b")), nullptr);
}

TEST(SmartAxis, NormalizesEachSideAndOutsideTheRange) {
  TSmartAxis axis;
  EXPECT_DOUBLE_EQ(axis.NormalizeValue(0), -1);
  EXPECT_DOUBLE_EQ(axis.NormalizeValue(50), 0);
  EXPECT_DOUBLE_EQ(axis.NormalizeValue(100), 1);
  // Values outside the range are not clamped: (150 - 50) / 50 = 2.
  EXPECT_DOUBLE_EQ(axis.NormalizeValue(150), 2);
  EXPECT_DOUBLE_EQ(axis.NormalizeValue(25), -0.5);
  axis.MinValue = 50;
  // With the minimum equal to the default that side has no length, so the result is 0 and there is
  // no division by zero. The same holds for the maximum below.
  EXPECT_DOUBLE_EQ(axis.NormalizeValue(-30), 0);
  axis.MaxValue = 50;
  EXPECT_DOUBLE_EQ(axis.NormalizeValue(80), 0);
}

TEST(SmartAxes, TuplesDefaultsNamesAndStream) {
  TSmartAxes axes;
  TSmartAxis* width = axes.Add(std::make_unique<TSmartAxis>());
  width->Name = QStringLiteral("width");
  width->Tag = "wdth";
  width->BottomName = QStringLiteral("narrow");
  width->TopName = QStringLiteral("wide");
  TSmartAxis* height = axes.Add(std::make_unique<TSmartAxis>());
  height->Name = QStringLiteral("Höhe");
  height->DefaultValue = 0;
  height->MinValue = 0;

  EXPECT_EQ(axes.FindByName(QStringLiteral("Width")), width);
  EXPECT_EQ(axes.FindByName(QStringLiteral("HÖHE")), nullptr);  // ASCII case only
  EXPECT_EQ(axes.FindByName(QStringLiteral("Höhe")), height);

  // One coordinate for two axes: the missing one counts as that axis's default and normalizes to
  // 0.
  TVarTuple tuple = axes.NormalizeTuple(TVarCoordinates{100});
  EXPECT_EQ(tuple.Values(), (std::vector<double>{1, 0}));
  TVarCoordinates defaults;
  axes.DefaultCoordinates(defaults);
  EXPECT_EQ(defaults.Values(), (std::vector<float>{50, 0}));
  EXPECT_TRUE(axes.IsDefault(defaults));
  EXPECT_TRUE(axes.IsDefault(TVarCoordinates{50}));
  // Coordinates beyond the last axis are ignored, so the 7 does not matter.
  EXPECT_TRUE(axes.IsDefault(TVarCoordinates{50, 0, 7}));
  EXPECT_FALSE(axes.IsDefault(TVarCoordinates{50, 1}));

  TMemoryStream stream;
  axes.SaveToStream(stream);
  stream.SetPosition(0);
  TSmartAxes back;
  back.Add(std::make_unique<TSmartAxis>());  // cleared by loading
  back.LoadFromStream(stream);
  EXPECT_EQ(stream.Position(), stream.Size());
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back[0]->TopName, "wide");
  EXPECT_EQ(back[0]->Tag, TTag("wdth"));
  EXPECT_EQ(back[1]->Name, "Höhe");
  EXPECT_DOUBLE_EQ(back[1]->MaxValue, 100);
  TMemoryStream again;
  back.SaveToStream(again);
  // Saving the loaded axes again gives identical bytes, so no stored field was lost or altered on
  // the way.
  EXPECT_EQ(again.Bytes(), stream.Bytes());

  TSmartAxes copy;
  copy.Assign(axes);
  EXPECT_EQ(copy[0]->BottomName, "narrow");
  // Assign makes new axis objects, so changing the copy leaves the source alone.
  EXPECT_NE(copy[0], axes[0]);

  TMemoryStream huge(qmtest::Bytes({0xFF, 0xFF, 0xFF, 0x0F}));
  EXPECT_THROW(back.LoadFromStream(huge), EReadError);
}

TEST(VarValueRecord, AssignAndCompare) {
  TVarValueRecord a, b;
  a.deltaSetOuterIndex = 3;
  a.deltaSetInnerIndex = 9;
  // The records differ in both indexes until Assign copies them over.
  EXPECT_FALSE(a.EqualIndexes(b));
  b.Assign(a);
  EXPECT_TRUE(a.EqualIndexes(b));
}
