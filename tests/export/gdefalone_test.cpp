// A font without GSUB and GPOS still gets the GDEF of what it states:
// glyph classes a font or the user chose and ligature carets. A font whose
// classes are all automatic and that has no carets gets none, as before.
#include <gtest/gtest.h>

#include <functional>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "export/exportoptions.h"
#include "export/exporttestsupport.h"
#include "layout/featureset.h"
#include "layout/otlf.gdef.caretlist.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "tables/importtestsupport.h"

using namespace qm;

namespace {

QByteArray TableOf(const QByteArray& aFont, const char* aTag) {
  for (const auto& table : qmtest::ReadSfntTables(aFont))
    if (table.Tag == aTag) return table.Data;
  return {};
}

uint16_t Word(const QByteArray& aTable, int aAt) { return uint16_t((uint8_t(aTable[aAt]) << 8) | uint8_t(aTable[aAt + 1])); }

// A new font with a ligature glyph "f_i" on U+FB01; aEdit adds what the case states.
QByteArray ExportNewFont(const std::function<void(TFontContainer&, TGlyphContainer*)>& aEdit) {
  TFontContainer doc;
  doc.Init(false, 0);
  doc.BeginUpdate();
  TGlyphContainer* ligature = doc.AddGlyph();
  ligature->SetName(QStringLiteral("f_i"));
  doc.AddCharacter(0xFB01, ligature->GlyphIndex());  // kept by the export as a mapped glyph
  aEdit(doc, ligature);
  doc.EndUpdate();
  TCustomTTFExportOptions options;
  return qmtest::ExportToBytes(doc, options);
}

}  // namespace

// Each case: what the font states, and the GDEF subtables its export points
// at (glyph classes, ligature carets), or no GDEF at all.
TEST(GDEFWithoutLayout, TheExportWritesWhatTheFontStates) {
  qmtest::TReferenceData data;
  struct TCase {
    const char* Name;
    std::function<void(TFontContainer&, TGlyphContainer*)> Edit;
    bool HasGDEF, Classes, Carets;
  };
  const TCase cases[] = {
      {"automatic classes only", [](TFontContainer&, TGlyphContainer*) {}, false, false, false},
      {"a chosen class",
       [](TFontContainer&, TGlyphContainer* aLigature) { aLigature->SetOTType(TGlyphOpenTypeType::gotLigature); },
       true, true, false},
      {"a ligature caret",
       [](TFontContainer& aDoc, TGlyphContainer* aLigature) {
         TOpenTypeFeatureSet& set = aDoc.FeatureSet();
         TAnchorClass* caret = set.AnchorClasses().ForceClass(kCaretAnchorClassName);
         set.Anchors().ForceAnchor(aLigature, caret, false, 0, nullptr)->XCoord = 300;
       },
       true, true, true},  // the automatic classes come along, as in every GDEF written
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QByteArray font = ExportNewFont(c.Edit);
    ASSERT_FALSE(font.isEmpty());
    EXPECT_TRUE(TableOf(font, "GSUB").isEmpty());
    EXPECT_TRUE(TableOf(font, "GPOS").isEmpty());
    const QByteArray gdef = TableOf(font, "GDEF");
    EXPECT_EQ(!gdef.isEmpty(), c.HasGDEF);
    if (gdef.size() < 12) continue;
    EXPECT_EQ(Word(gdef, 4) != 0, c.Classes);
    EXPECT_EQ(Word(gdef, 8) != 0, c.Carets);
  }
}
