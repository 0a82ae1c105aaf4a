#include <gtest/gtest.h>

#include "document/bvcresourcegroupinline.h"
#include "document/glyphcontainer.h"
#include "foundation/classes.streams.h"
#include "support/testsupport.h"

using namespace qm;

TEST(GlyphContainer, PreferredCodePoint) {
  const struct {
    std::vector<int32_t> codepoints;
    int32_t preferred;
  } cases[] = {{{}, -1},
               {{0x42, 0x41}, 0x41},
               {{0xE000, 0x41}, 0x41},
               {{0xE001, 0xE000}, 0xE001},
               {{5, 0}, 0},
               {{9, 13}, 9},
               {{5, 9}, 9},
               {{9, 0xE000}, 0xE000},
               {{31, 0xF8FF, 0xF900}, 0xF900}};
  for (const auto& c : cases) {
    TGlyphContainer glyph;
    for (int32_t cp : c.codepoints) glyph.fCodepoints.Add(cp);
    EXPECT_EQ(glyph.GetPreferredCodePoint(), c.preferred);
    for (int i = 1; i < glyph.fCodepoints.Count(); ++i) EXPECT_LE(glyph.fCodepoints[i - 1], glyph.fCodepoints[i]);
  }
}

TEST(ResourceGroupInline, NamedBlobsRoundTrip) {
  TbvcResourceGroupInline group(QStringLiteral("bvcrgiTest"));
  const QByteArray table(5000, 'x');
  group.AddResource(QStringLiteral("cp936"), table);
  group.AddResource(QStringLiteral("empty"), QByteArray());
  EXPECT_EQ(group.Count(), 2);
  TMemoryStream out;
  group.GetResource(QStringLiteral("cp936"), out);
  EXPECT_EQ(out.Bytes(), table);
  TMemoryStream none;
  group.GetResource(QStringLiteral("empty"), none);
  EXPECT_EQ(none.Size(), 0);
  try {
    group.GetResource(QStringLiteral("cp999"), out);
    FAIL() << "no error for an unknown resource";
  } catch (const EResourceGroupError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Resource cp999 not found."));
  }
}
