/*
 * Checks the lookups from an outline or its elements to the owning glyph and font, from a font to
 * its feature set, and the link between a path decoration and a glyph. Null stands for a missing
 * owner throughout.
 */
#include <gtest/gtest.h>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/layertesthelpers.h"
#include "outline/outlineaccessors.h"
#include "outline/outlinebase.h"
#include "outline/pathdecorations.h"
#include "support/documentedit.h"
#include "variations/variations.accessors.h"

using namespace qm;

TEST(Accessors, OutlinesAndFontsReachTheirGlyphAndFeatureSet) {
  qmtest::TLayerFont f;
  TFontContainer& font = f.Font;
  TGlyphContainer* glyph = f.AddGlyph(QStringLiteral("a"));
  TOutlineBase* outline = &f.Layer(glyph)->Outline();
  EXPECT_EQ(GlyphOfOutline(*outline), glyph);
  EXPECT_EQ(GlyphOfElements(outline->Elements()), glyph);
  EXPECT_EQ(FontOfElements(outline->Elements()), &font);
  // An outline of no layer belongs to no glyph.
  TOutlineBase free(nullptr);
  EXPECT_EQ(GlyphOfOutline(free), nullptr);
  EXPECT_EQ(FontOfElements(free.Elements()), nullptr);

  EXPECT_EQ(FeatureSetOfFont(&font), &font.FeatureSet());
  EXPECT_EQ(FeatureSetOfFont(nullptr), nullptr);
}

TEST(Accessors, ADecorationTakesItsGlyphAndName) {
  TFontContainer font;
  TGlyphContainer* glyph = nullptr;
  // Changes to the font's glyphs are wrapped in Edit, both here and for the later rename.
  qmtest::Edit(font, [&] {
    glyph = font.AddGlyph();
    glyph->SetName(QStringLiteral("corner.round"));
  });
  TPathDecoration decoration;
  // Linking stores the glyph pointer and also a copy of its current name.
  SetDecorationGlyph(decoration, glyph);
  EXPECT_EQ(GlyphOfDecoration(decoration), glyph);
  EXPECT_EQ(decoration.GlyphName(), QStringLiteral("corner.round"));
  // Unlinked, the stored name of the time of the link stays.
  qmtest::Edit(font, [&] { glyph->SetName(QStringLiteral("corner.sharp")); });
  // Setting the field directly drops only the pointer, so the name copied at link time shows
  // again; SetDecorationGlyph with null clears the name as well.
  decoration.Glyph = nullptr;
  EXPECT_EQ(decoration.GlyphName(), QStringLiteral("corner.round"));
  SetDecorationGlyph(decoration, nullptr);
  EXPECT_EQ(GlyphOfDecoration(decoration), nullptr);
  EXPECT_EQ(decoration.GlyphName(), QString());
}
