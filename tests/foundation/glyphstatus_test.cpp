/*
 * Checks the status texts of the glyph view in three stages: the built-in defaults, their
 * announcement to the localization manager, and their replacement by translations. Texts that
 * depend on a number exist in several forms, and the count picks the form before Format fills it
 * in. The manager is a singleton, so translations set here last until they are replaced.
 */
#include <gtest/gtest.h>

#include "foundation/texts.glyphstatus.h"
#include "foundation/utils.format.h"
#include "platform/localization.h"

using namespace qm;

TEST(GlyphStatusTexts, DefaultsAndCountedForms) {
  EXPECT_EQ(GlyphStatusText("GlyphStatus.NoLayers"), "No Layers");
  EXPECT_EQ(Format(GlyphStatusText("GlyphStatus.Resizing"), {12.5, 100.0}, InvariantFormatSettings()),
            "Resizing: H:12.50% V:100.00%");
  EXPECT_EQ(GlyphStatusCountText("GlyphStatus.NodesNumber", 1), "%d node");
  // Zero takes the plural form, as 2 does; 1 alone gives the singular here.
  EXPECT_EQ(GlyphStatusCountText("GlyphStatus.NodesNumber", 0), "%d nodes");
  EXPECT_EQ(GlyphStatusCountText("GlyphStatus.NodesNumber", 2), "%d nodes");
  // The 3 is given twice: once to choose the form and once as an argument to be printed.
  EXPECT_EQ(Format(GlyphStatusCountText("GlyphStatus.ContourSelectedClockwise", 3), {"Cubic contour", 0, 3}),
            "Cubic contour [0] with 3 nodes and clockwise direction selected");
}

TEST(GlyphStatusTexts, AnnouncedAsPlainAndCountedRecords) {
  RegisterGlyphStatusTexts();
  int plain = 0, one = 0, other = 0;
  for (const TAnnouncedSnippet& s : TLocalizationManager::Instance().AnnouncedSnippets()) {
    if (!s.Key.startsWith("GlyphStatus.")) continue;
    // A plain text is announced once with plural index -1. A counted text is announced twice, at
    // index 1 for one and index 5 for the rest, which is why both counts must be 11.
    if (s.Kind == 0 && s.PluralIndex == -1) ++plain;
    if (s.Kind == 1 && s.PluralIndex == 1) ++one;
    if (s.Kind == 1 && s.PluralIndex == 5) ++other;
  }
  EXPECT_EQ(plain, 35);
  EXPECT_EQ(one, 11);
  EXPECT_EQ(other, 11);
}

TEST(GlyphStatusTexts, TranslationsReplaceDefaultsAndEmptyFormsFallBack) {
  auto& m = TLocalizationManager::Instance();
  // The list has six places, one for each plural index, and index 1 alone is filled. A count of 5
  // falls on an empty form and has to use that one.
  m.SetTranslations("ru", {{"GlyphStatus.NoLayers", "Нет слоёв"}},
                    {{"GlyphStatus.NodesNumber", {"", "%d узел", "", "", "", ""}}});
  EXPECT_EQ(GlyphStatusText("GlyphStatus.NoLayers"), "Нет слоёв");
  EXPECT_EQ(GlyphStatusText("GlyphStatus.Interpolating"), "Interpolating");
  EXPECT_EQ(GlyphStatusCountText("GlyphStatus.NodesNumber", 5), "%d узел");  // only form given
  // Goes back to English without translations, so that later tests see the defaults again.
  m.SetTranslations("en", {}, {});
}
