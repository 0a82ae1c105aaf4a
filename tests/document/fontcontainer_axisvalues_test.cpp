// STAT axis values generated from instance names and for the registered
// axes, instances generated from the values, and names for unnamed masters.
#include <gtest/gtest.h>

#include "document/fontcontainer.axisvalues.h"
#include "document/fontcontainer.h"
#include "documenttest.h"
#include "fontdata/fontdata.streams.h"

using namespace qm;

namespace {

// Each test fills an in-memory document with axes, then adds instances, axis values or masters,
// runs the container's generators and compares the result with literal lists. Values() flattens
// the STAT values to strings in list order, so a changed order fails a test just as a changed
// value does. Coordinates go by position, in the order the axes were added, so the Axis() calls
// fix what the numbers in later Instance() calls mean.
class AxisValues : public ::testing::Test {
 protected:
  // Appends the axis, so call order decides its place in coordinates; aOrdering only sets
  // axisOrdering. The two can differ: with "ital" added first and "wght" second, {1, 100} means
  // ital 1, wght 100, whatever their orderings.
  TVariationAxis* Axis(const char* aTag, double aMin, double aDefault, double aMax, int aOrdering) {
    TVariationAxis* axis = doc.AddVariationAxis(doc.VariationAxes().Count(), false);
    axis->AxisTag = TTag(aTag);
    axis->minValue = aMin;
    axis->defaultValue = aDefault;
    axis->maxValue = aMax;
    axis->axisOrdering = static_cast<uint16_t>(aOrdering);
    doc.VariationAxes().RebuildIds();
    return axis;
  }
  TVarInstance* Instance(const char* aName, TVarCoordinates aCoordinates, bool aInclude = true) {
    TVarInstance* instance = doc.VarInstances().AddInstance();
    instance->StyleName.SetDefaultName(QString::fromLatin1(aName));
    instance->Coordinates.Assign(aCoordinates);
    instance->SetInclude(aInclude);
    return instance;
  }
  // "tag value name" per value, with "linked v", "range lo..hi" and "elided".
  QStringList Values() {
    QStringList result;
    const TStatAxisValues& values = doc.StyleAttributes().StatAxisValues;
    for (int i = 0; i < values.Count(); ++i) {
      const TStatAxisValue& v = *values[i];
      QStringList parts;
      // A value that combines several axes joins them with '+', as in "slnt 0+CRSV 0.5 Upright".
      for (int j = 0; j < v.axisCombinations.Count(); ++j)
        parts << TagToString(v.axisCombinations[j]->axis->AxisTag) + QLatin1Char(' ') +
                     QString::number(v.axisCombinations[j]->value);
      QString text = parts.join(QLatin1Char('+')) + QLatin1Char(' ') + v.ValueNames.DefaultName();
      if (v.format == 3) text += QStringLiteral(" linked ") + QString::number(v.linkedValue);
      // The largest 16.16 number stands for a range without an upper end and is printed as "max".
      if (v.format == 2)
        text += QStringLiteral(" range ") + QString::number(FixedRecToDouble(v.rangeMinValue)) + QStringLiteral("..") +
                (v.rangeMaxValue == TFixedRec{65535, 32767} ? QStringLiteral("max")
                                                           : QString::number(FixedRecToDouble(v.rangeMaxValue)));
      if (v.Elidable()) text += QStringLiteral(" elided");
      result << text;
    }
    return result;
  }
  TFontContainer doc;
};

}  // namespace

TEST_F(AxisValues, FromInstanceNamesOnWeightAndItalic) {
  Axis("wght", 100, 400, 700, 0);
  Axis("ital", 0, 0, 1, 1);
  // Only the first entry spells out std::tuple; the other braces convert to the type deduced from
  // it.
  for (auto [name, w, i] : {std::tuple{"Thin", 100, 0}, {"Regular", 400, 0}, {"Bold", 700, 0}, {"Thin Italic", 100, 1},
                            {"Italic", 400, 1}, {"Bold Italic", 700, 1}})
    Instance(name, TVarCoordinates{float(w), float(i)});
  // Not included, so neither its name nor weight 550 may appear among the values.
  Instance("Ignored Name", TVarCoordinates{550, 0}, false);
  doc.GenerateAxisValuesFromInstances();
  // "Roman" occurs in no instance name: the upright names leave nothing for ital 0, which gets
  // this word and is elided.
  EXPECT_EQ(Values(), (QStringList{"wght 100 Thin", "wght 400 Regular linked 700 elided", "wght 700 Bold",
                                   "ital 0 Roman linked 1 elided", "ital 1 Italic"}));
}

// Both weight groups end in "Italic", the word of the italic axis, so weight keeps only "Thin" and
// "Bold". No instance lies at ital 0, hence no value for it.
TEST_F(AxisValues, ACommonTailIsLeftForTheNextAxis) {
  Axis("ital", 0, 0, 1, 1);
  Axis("wght", 100, 100, 700, 0);
  Instance("Thin Italic", TVarCoordinates{1, 100});
  Instance("Bold Italic", TVarCoordinates{1, 700});
  doc.GenerateAxisValuesFromInstances();
  EXPECT_EQ(Values(), (QStringList{"wght 100 Thin", "wght 700 Bold", "ital 1 Italic"}));
}

TEST_F(AxisValues, AnAxisThatFailsIsTriedAgainAndTheAnalysisEnds) {
  // Width first: its groups share no words until weight has taken its own.
  Axis("wdth", 50, 100, 100, 0);
  // Weight can be split at once: "Regular Condensed" and "Regular" share "Regular". With the
  // weight words gone, width 50 is left with "Condensed" and width 100 with nothing, which becomes
  // the elided "Normal".
  Axis("wght", 400, 400, 700, 1);
  Instance("Bold Condensed", TVarCoordinates{50, 700});
  Instance("Bold", TVarCoordinates{100, 700});
  Instance("Regular Condensed", TVarCoordinates{50, 400});
  Instance("Regular", TVarCoordinates{100, 400});
  doc.GenerateAxisValuesFromInstances();
  // Weight is listed first despite its higher ordering, because it was solved first. "Regular" is
  // not elided here, where "Regular Condensed" spells it out; in the first test "Italic" at weight
  // 400 drops it.
  EXPECT_EQ(Values(), (QStringList{"wght 400 Regular linked 700", "wght 700 Bold", "wdth 50 Condensed",
                                   "wdth 100 Normal elided"}));

  // Names no axis can split: every axis fails and the loop ends with nothing.
  doc.StyleAttributes().StatAxisValues.Clear();
  doc.VarInstances().Clear();
  Instance("Alpha", TVarCoordinates{50, 700});
  Instance("Beta", TVarCoordinates{100, 700});
  Instance("Gamma", TVarCoordinates{50, 400});
  Instance("Delta", TVarCoordinates{100, 400});
  // If the retries did not stop, this call would hang rather than fail an expectation.
  doc.GenerateAxisValuesFromInstances();
  EXPECT_TRUE(Values().isEmpty());
}

TEST_F(AxisValues, OpticalSizeRanges) {
  Axis("opsz", 6, 10, 72, 0);
  Instance("Caption", TVarCoordinates{10});
  Instance("Text", TVarCoordinates{18});
  Instance("Display", TVarCoordinates{36});
  doc.GenerateAxisValuesFromInstances();
  // Neighbouring ranges meet halfway between their sizes: (10 + 18) / 2 = 14 and (18 + 36) / 2 =
  // 27. The outer ranges are open, starting at 0 and ending at "max" rather than at the axis
  // limits 6 and 72.
  EXPECT_EQ(Values(), (QStringList{"opsz 10 Caption range 0..14", "opsz 18 Text range 14..27",
                                   "opsz 36 Display range 27..max"}));
}

TEST_F(AxisValues, DefaultValuesOfTheRegisteredAxes) {
  Axis("wght", 100, 400, 900, 0);
  doc.GenerateDefaultAxisValues();
  EXPECT_EQ(Values(), (QStringList{"wght 100 Thin", "wght 200 ExtraLight", "wght 300 Light",
                                   "wght 400 Regular linked 700 elided", "wght 500 Medium", "wght 600 SemiBold",
                                   "wght 700 Bold", "wght 800 ExtraBold", "wght 900 Black"}));
  doc.StyleAttributes().StatAxisValues.Clear();
  // A minimum below 100 shifts the light names: "Thin" moves to 50, "ExtraLight" to 100 and
  // "Light" to 200, and "SemiLight" fills 300. Regular stays at 400.
  doc.VariationAxes()[0]->minValue = 50;
  doc.GenerateDefaultAxisValues();
  EXPECT_EQ(Values().mid(0, 5), (QStringList{"wght 50 Thin", "wght 100 ExtraLight", "wght 200 Light",
                                             "wght 300 SemiLight", "wght 400 Regular linked 700 elided"}));
}

TEST_F(AxisValues, DefaultValuesOfSlantWithAndWithoutCursive) {
  Axis("slnt", -12, 0, 0, 0);
  doc.GenerateDefaultAxisValues();
  EXPECT_EQ(Values(), (QStringList{"slnt -12 Slanted", "slnt 0 Upright linked -12 elided"}));
  doc.StyleAttributes().StatAxisValues.Clear();
  // With a cursive axis present, each value covers both axes: the upright one sits at the CRSV
  // default 0.5, the italic one joins the slant minimum with CRSV 1. Neither carries a link.
  Axis("CRSV", 0, 0.5, 1, 1);
  doc.GenerateDefaultAxisValues();
  EXPECT_EQ(Values(), (QStringList{"slnt 0+CRSV 0.5 Upright elided", "slnt -12+CRSV 1 Italic"}));
}

TEST_F(AxisValues, InstancesFromEveryCombinationOfValues) {
  TVariationAxis* wght = Axis("wght", 300, 300, 700, 0);
  TVariationAxis* ital = Axis("ital", 0, 0, 1, 1);
  doc.AddAxisValue(wght, 300, QStringLiteral("Light"), false);
  doc.AddAxisValue(wght, 700, QStringLiteral("Bold"), false);
  // Elidable, so the upright instances are named "Light" and "Bold" without "Roman".
  doc.AddAxisValue(ital, 0, QStringLiteral("Roman"), true);
  doc.AddAxisValue(ital, 1, QStringLiteral("Italic"), false);
  EXPECT_EQ(doc.AddAxisValue(wght, 900, QStringLiteral("Black"), false), nullptr);  // outside the axis
  // A separate list over the document's axes receives the instances.
  TVarInstances instances(doc.VariationAxes());
  doc.GenerateInstancesFromAxisValues(instances);
  QStringList made;
  for (int i = 0; i < instances.Count(); ++i) {
    const TVarInstance& v = *instances[i];
    // The weight class is expected to follow the wght coordinate, 300 or 700.
    made << QStringLiteral("%1 %2 %3,%4").arg(v.StyleName.DefaultName()).arg(v.WeightClass).arg(v.Coordinates[0]).arg(v.Coordinates[1]);
    EXPECT_TRUE(v.Include());
  }
  // Sorted, so the order in which the combinations are made is not checked.
  made.sort();
  EXPECT_EQ(made, (QStringList{"Bold 700 700,0", "Bold Italic 700 700,1", "Light 300 300,0", "Light Italic 300 300,1"}));
}

TEST_F(AxisValues, UnnamedMastersGetNamesFromInstancesValuesOrTheirLocation) {
  Axis("wght", 100, 400, 900, 0);
  doc.FontMasters().AddDefault();
  TFontMaster* first = doc.FontMasters().DefaultMaster();
  first->SetCoordinates(TVarCoordinates{350});
  // An empty name is what makes ProcessFontMasters look for one.
  first->SetName(QString());
  TFontMaster* second = doc.FontMasters().AddMaster();
  second->SetCoordinates(TVarCoordinates{400});
  second->SetName(QString());
  TFontMaster* third = doc.FontMasters().AddMaster();
  third->SetCoordinates(TVarCoordinates{700});
  third->SetName(QString());
  TFontMaster* named = doc.FontMasters().AddMaster();
  named->SetCoordinates(TVarCoordinates{900});
  named->SetName(QStringLiteral("Mine"));
  // Lies at the third master's location, and its name wins over the generated word "Bold" for 700.
  Instance("Heavy", TVarCoordinates{700});
  doc.ProcessFontMasters();
  // No instance or named weight lies at 350, so the location itself becomes the name.
  EXPECT_EQ(first->Name(), "wght=350");
  EXPECT_EQ(third->Name(), "Heavy");
  EXPECT_EQ(named->Name(), "Mine");
  EXPECT_EQ(second->Name(), "");  // the generated word of the default weight is empty

  EXPECT_EQ(GeneratedAxisWord(*doc.VariationAxes()[0], 400), "");
  EXPECT_EQ(GeneratedAxisWord(*doc.VariationAxes()[0], 700), "Bold");
}
