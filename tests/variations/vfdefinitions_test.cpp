/*
 * Checks how subsets and variable fonts keep their values through streams, and how a font's
 * subsets narrow the range of an axis. The stream tests write to memory, rewind and load into
 * fresh objects; the axis test changes the same font step by step, so its order matters.
 */
#include <gtest/gtest.h>

#include "fontdata/fontdata.streams.h"
#include "support/testsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.vfdefinitions.h"

using namespace qm;
using qmtest::Hex;

TEST(VFSubset, WritingAValueIncludesIt) {
  TVFSubset subset;
  EXPECT_TRUE(subset.Includes().IsEmpty());
  subset.SetUserMinimum(200);
  subset.SetUserMinimum(250);
  EXPECT_EQ(subset.Includes(), TVFSubsetIncludes{TVFSubsetInclude::siUserMinimum});
  subset.SetUserDefault(400);
  // Replacing the include set leaves the stored numbers alone: 250 and 400 are still there, but no
  // longer flagged.
  subset.SetIncludes({});
  EXPECT_DOUBLE_EQ(subset.UserMinimum(), 250);
  TMemoryStream stream;
  subset.SaveToStream(stream);
  EXPECT_EQ(Hex(stream.Bytes().right(4)), "00 00 00 00");
  EXPECT_EQ(stream.Size(), 4 + 32 + 4);
  stream.SetPosition(0);
  TVFSubset back;
  back.LoadFromStream(stream);
  EXPECT_DOUBLE_EQ(back.UserMinimum(), 250);  // written although not included
  EXPECT_DOUBLE_EQ(back.UserDefault(), 400);
}

TEST(VFVariableFonts, StreamRoundTripsAndLaterVersionsLoadNothing) {
  TVFVariableFonts fonts;
  TVFVariableFont* font = fonts.Add(std::make_unique<TVFVariableFont>());
  font->SetName(QStringLiteral("Font Upright"));
  font->SetFileName(QStringLiteral("Font-Upright.ttf"));
  TVFSubset* weight = font->AddSubset();
  weight->SetName(QStringLiteral("Weight"));
  weight->SetUserMinimum(300);
  weight->SetUserMaximum(700);
  TVFSubset* italic = font->AddSubset();
  italic->SetName(QStringLiteral("Italic"));
  italic->SetUserValue(0);
  TMemoryStream stream;
  fonts.SaveToStream(stream);
  EXPECT_EQ(Hex(stream.Bytes().left(8)), "01 00 00 00 01 00 00 00");
  stream.SetPosition(0);
  TVFVariableFonts back;
  // Loading must not clear the list: this font stays at index 0 and the loaded one lands at index
  // 1.
  back.Add(std::make_unique<TVFVariableFont>())->SetName(QStringLiteral("kept"));
  back.LoadFromStream(stream);  // appends
  EXPECT_EQ(stream.Position(), stream.Size());
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back[1]->FileName(), "Font-Upright.ttf");
  ASSERT_EQ(back[1]->Count(), 2);
  EXPECT_EQ(back[1]->Items(0)->Includes(),
            (TVFSubsetIncludes{TVFSubsetInclude::siUserMinimum, TVFSubsetInclude::siUserMaximum}));
  TVFVariableFonts copy;
  copy.Assign(back);
  // With the extra font gone, the copy holds just the loaded one, so equal bytes check loading,
  // Assign and saving together.
  copy.Delete(0);
  TMemoryStream again;
  copy.SaveToStream(again);
  EXPECT_EQ(Hex(again.Bytes()), Hex(stream.Bytes()));

  // The leading number is 2 where saving writes 1. Loading stops right after it, at position 4,
  // without an exception and with the two fonts untouched.
  TMemoryStream later(qmtest::Bytes({2, 0, 0, 0, 1, 0, 0, 0, 9, 9}));
  back.LoadFromStream(later);
  EXPECT_EQ(back.Count(), 2);
  EXPECT_EQ(later.Position(), 4);

  // A count of 2147483647 with no data behind it must end in a read error.
  TMemoryStream huge(qmtest::Bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_THROW(back.LoadFromStream(huge), EReadError);
  // Losing the last 6 bytes leaves the leading number and the count intact, so the error has to
  // arise while the font itself is read.
  TMemoryStream cut(stream.Bytes().left(stream.Size() - 6));
  TVFVariableFonts part;
  EXPECT_THROW(part.LoadFromStream(cut), EReadError);
}

TEST(VFVariableFont, AxisLimits) {
  TVariationAxis weight;
  weight.InitByTag("wght");
  weight.minValue = 100;
  weight.defaultValue = 400;
  weight.maxValue = 900;
  TVFVariableFont font;
  double lo = 0, def = 0, hi = 0;
  font.AxisLimits(weight, lo, def, hi);  // no subset: pinned at the default
  EXPECT_EQ((std::vector<double>{lo, def, hi}), (std::vector<double>{400, 400, 400}));

  TVFSubset* first = font.AddSubset();
  first->SetName(QStringLiteral("Weight"));
  first->SetUserMinimum(200);
  // Two subsets share a name and the later one wins outright, without merging. The first one's
  // minimum of 200 is ignored, so the low end falls back to the axis minimum of 100, while 700
  // replaces 900.
  TVFSubset* last = font.AddSubset();
  last->SetName(QStringLiteral("Weight"));
  last->SetUserMaximum(700);
  EXPECT_EQ(font.FindSubset(QStringLiteral("Weight")), last);
  EXPECT_EQ(font.FindSubset(QStringLiteral("weight")), nullptr);
  font.AxisLimits(weight, lo, def, hi);
  EXPECT_EQ((std::vector<double>{lo, def, hi}), (std::vector<double>{100, 400, 700}));

  last->SetUserMinimum(300);
  last->SetUserValue(600);  // a pinned value wins over the range
  font.AxisLimits(weight, lo, def, hi);
  EXPECT_EQ((std::vector<double>{lo, def, hi}), (std::vector<double>{600, 600, 600}));

  // The stored 700 and 600 no longer count, leaving a minimum of 300. On a discrete axis even that
  // opens no range: all three results are the default, 400.
  last->SetIncludes({TVFSubsetInclude::siUserMinimum});
  weight.axisDiscrete = true;
  font.AxisLimits(weight, lo, def, hi);
  EXPECT_EQ((std::vector<double>{lo, def, hi}), (std::vector<double>{400, 400, 400}));
}
