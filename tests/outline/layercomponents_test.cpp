// Components between the glyphs of a document: their .glif lines and the
// universal form read into a font that lacks a referenced glyph.
#include <gtest/gtest.h>

#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "outline/layertesthelpers.h"

using namespace qm;
using namespace qmtest;

TEST(LayerComponentsTest, GlifLinesRoundTheOffsetsAndOmitIdentityScales) {
  TLayerFont f;
  TGlyphContainer* a = f.AddGlyph(QStringLiteral("a"));
  AddRect(f.Layer(a)->Outline().Elements(), 0, 0, 10, 10);
  TGlyphLayerMaster* layer = f.Layer(f.AddGlyph(QStringLiteral("b")));
  struct TCase {
    double Dx, Dy, XScale;
    const char* Line;
  };
  // Halves go to the even neighbour: 0.5 becomes 0 and its attribute is left out, while 1.5
  // becomes 2. Offsets of 0.4 and -0.4 vanish as well, and a scale within 0.00000005 of 1 counts
  // as identity.
  for (const TCase& c : {TCase{0.4, -0.4, 1, "  <component base=\"a\"/>"},
                         TCase{0.5, 1.5, 1, "  <component base=\"a\" yOffset=\"2\"/>"},
                         TCase{0, 0, 1.00000005, "  <component base=\"a\"/>"}}) {
    // Each case starts from an empty outline, otherwise the export would give more than one line.
    layer->Outline().Clear();
    TOutlineComponent* component = AddComponent(layer->Outline().Elements(), a, c.Dx, c.Dy);
    component->Component().xScale = c.XScale;
    QStringList lines;
    layer->Outline().Elements().ExportToUFO(lines);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QString::fromLatin1(c.Line));
  }
}

TEST(LayerComponentsTest, UniversalFormDropsComponentsOfMissingGlyphsAndKeepsItsPlace) {
  TLayerFont source;
  TGlyphContainer* x = source.AddGlyph(QStringLiteral("x"));
  TGlyphContainer* y = source.AddGlyph(QStringLiteral("y"));
  TOutlineElements& from = source.Layer(source.AddGlyph(QStringLiteral("c")))->Outline().Elements();
  AddComponent(from, x, 10, 0);
  AddComponent(from, y, 20, 0);
  AddRect(from, 0, 0, 5, 5);
  TMemoryStream s;
  from.SaveToStreamUniversal(s);
  // A marker right behind the elements. Reading it back intact proves that the loader consumed the
  // dropped component's data too.
  WriteUInt32(s, 0xDEADBEEF);

  TLayerFont target;
  // Only "y" exists here, and at a different place in the glyph order than in the source, so a
  // match by position would connect the wrong glyphs.
  target.AddGlyph(QStringLiteral("y"));
  TGlyphLayerMaster* layer = target.Layer(target.AddGlyph(QStringLiteral("c")));
  s.SetPosition(0);
  layer->Outline().Elements().LoadFromStreamUniversal(s);
  // Three elements were written; the component of "x" is rejected, while that of "y" and the
  // rectangle remain.
  EXPECT_EQ(layer->Outline().Elements().Count(), 2);
  EXPECT_EQ(layer->Outline().Elements().LastLoadRejectedCount(), 1);
  EXPECT_EQ(ReadUInt32(s), 0xDEADBEEFu);
  const TOutlineComponent* kept = layer->Outline().Elements().Items(0)->AsComponent();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Component().Glyph()->GlyphName(), QStringLiteral("y"));
}
