// The kerning step of a composite's base components: the font's own kern
// feature between two member glyphs.
#include <gtest/gtest.h>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/globaldatamodulenon.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"
#include "shaping/shaping.memberkerning.h"
#include "support/fontdatasuite.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// A three-glyph font built in memory, new for each test: A (500 wide) and B (300) for Latin, alef
// (200) for Arabic. Its single kerning pair hangs on a lookup that the kern feature lists, and the
// feature hangs on the default language of latn.
class MemberKerning : public qmtest::FontDataSuite {
 protected:
  // The order matters: the glyph widths are stored per master, so the master comes first, and the
  // pair's classes are made from glyph indices, so the glyphs come before the pair.
  void SetUp() override {
    master = doc.FontMasters().AddDefault();
    doc.LayerInstance().SetLayer(master);
    doc.BeginUpdate();
    doc.AddGlyph()->SetName(QStringLiteral(".notdef"));
    A = Glyph("A", 'A', 500);
    B = Glyph("B", 'B', 300);
    alef = Glyph("alef", 0x0627, 200);
    // kern: A B -20
    TOpenTypeFeatureSet& set = doc.FeatureSet();
    TAbstractFeatureSetLookup* lookup = set.AddLookup(lookuptype::PairAdjustment);
    // The cast relies on the lookup having been added as PairAdjustment just above.
    auto* sub = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
    auto* pair = new TGPOSPair(&set, set.GlyphClasses().ForceByGlyphId(A->GlyphIndex()),
                               set.GlyphClasses().ForceByGlyphId(B->GlyphIndex()));
    // Only the first glyph's advance changes, and only in this master: A then takes 500 - 20 = 480
    // units.
    pair->LayersFirst().ForceMaster(master)->Value().XAdvance = -20;
    sub->Items().Add(pair);
    TOpenTypeFeatureScript* script = set.AddScript(ScriptTag("latn"));
    TOpenTypeFeature* kern = set.AddFeature(FeatureTag("kern"));
    kern->Lookups().Add(lookup);
    script->ForceLanguage(DefaultLanguageTag)->Features().Add(kern);
    doc.EndUpdate(false);
  }

  // Adds a base glyph mapped from one code point, with its advance set in the default master. It
  // needs master to be set already.
  TGlyphContainer* Glyph(const char* aName, int32_t aCodePoint, int aWidth) {
    TGlyphContainer* g = doc.AddGlyph();
    g->SetName(QString::fromLatin1(aName));
    g->SetOTType(TGlyphOpenTypeType::gotBase);
    doc.AddCharacter(aCodePoint, g->GlyphIndex());
    g->Layers().ForceMaster(master, false)->Metrics().InitAW(aWidth);
    return g;
  }

  TFontContainer doc;
  TFontMaster* master = nullptr;
  TGlyphContainer *A = nullptr, *B = nullptr, *alef = nullptr;
};

}  // namespace

TEST_F(MemberKerning, TheFontsKernFeatureBetweenTwoMembers) {
  // B then sits at 500 - 20 and the composite is 780 wide.
  TMemberKerning k = MemberPairKerning(doc, A, B, master);
  EXPECT_EQ(k.XAdvance, -20);
  EXPECT_EQ(k.XPlacement, 0);
  // The pair is ordered.
  EXPECT_EQ(MemberPairKerning(doc, B, A, master).XAdvance, 0);
  // Members of two scripts make two segments: no kerning.
  EXPECT_EQ(MemberPairKerning(doc, A, alef, master).XAdvance, 0);
  // A missing member gives a zero adjustment, so a caller may ask before it knows both neighbours.
  EXPECT_EQ(MemberPairKerning(doc, nullptr, B, master).XAdvance, 0);
}
