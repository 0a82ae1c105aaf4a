// Calculated OpenType classes: from the Unicode decomposition, from the
// glyphs a name's ligature parts name, for one new glyph, and the class a
// composite takes from its components.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "documenttest.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "variations/variations.masters.h"
#include "foundation/threading.parallel.h"
#include "support/fontfiles.h"
#include "outline/outlinebase.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

class OTClasses : public qmtest::WithOpenDocument {};

QString Calc(const TGlyphContainer* aGlyph) {
  static const char* const names[] = {"unassigned", "base", "ligature", "mark", "component", "auto"};
  return QStringLiteral("%1 %2").arg(QLatin1String(names[static_cast<int>(aGlyph->OTTypeCalc())])).arg(aGlyph->LigaCompCountCalc());
}

}  // namespace

TEST_F(OTClasses, DocumentWideFromDecompositionsAndLigatureParts) {
  const struct {
    const char* name;
    int64_t codepoint;
    const char* expected;
  } cases[] = {
      {"A", 0x41, "base 1"},
      {"fi", 0xFB01, "ligature 2"},          // a compatibility ligature of two letters
      {"DZcaron", 0x01C4, "ligature 2"},     // counted through the nested decomposition
      {"Aacute", 0xC1, "base 1"},            // a letter with a mark stays a base
      {"acutecomb", 0x301, "mark 0"},
      {"f", 0x66, "base 1"},
      {"i", 0x69, "base 1"},
      {"A.sc", -1, "base 1"},                // a suffixed variant follows its base
      {"f_i", -1, "ligature 2"},
      {"f_i_A.sc", -1, "ligature 3"},
      {"f_f_i", -1, "ligature 3"},           // each part counts, the same glyph twice too
      {"ffi", 0xFB03, "ligature 3"},         // the same by decomposition
      {"eacute", 0xE9, "base 1"},
      {"acute", 0xB4, "unassigned 0"},       // a spacing accent is no letter
      {"acute.case", -1, "mark 0"},          // its variant is a mark by the spacing-accent rule
      {"A_acutecomb", -1, "base 1"},
      {"acutecomb.alt", -1, "mark 0"},
      {"grave_acutecomb", -1, "mark 0"},     // U+0060 counts as a mark
      {"grave", 0x60, "unassigned 0"},
      {"nothing", -1, "unassigned 0"},
      {"A", -1, "unassigned 0"},             // a second glyph of a name: its own name names no part
      {" A", -1, "base 1"},                  // a blank is trimmed away from the part's name
      {"A-latn.ss01", -1, "base 1"},         // with a script and suffixes, the bare part
      {"f_i-deva", -1, "ligature 2"},
      {"f_i.", -1, "ligature 2"},            // no suffix after the dot
      {"A..sc", -1, "base 1"},
      {"f_i.liga-x", -1, "ligature 2"},      // a hyphen after the dot belongs to the suffixes
      {"_A", -1, "unassigned 0"},            // a name beginning with "_" is not taken apart
  };
  for (const auto& c : cases) Add(QString::fromLatin1(c.name), c.codepoint >= 0 ? std::initializer_list<int64_t>{c.codepoint} : std::initializer_list<int64_t>{});
  doc.InitOTTypeCalc(false);
  EXPECT_EQ(Calc(doc[7]), "unassigned 0");  // nothing happens without recalculation
  doc.InitOTTypeCalc(true);
  for (int i = 0; i < doc.Count(); ++i) EXPECT_EQ(Calc(doc[i]), cases[i].expected) << cases[i].name;
}

// A mark anchor classes a glyph only when nothing else does: no code point,
// and no class from its name's parts.
TEST_F(OTClasses, AMarkAnchorMakesAnOtherwiseUnclassedGlyphAMark) {
  TFontMaster* master = doc.FontMasters().DefaultMaster();
  ASSERT_NE(master, nullptr);
  TAnchorClass* top = doc.FeatureSet().AnchorClasses().ForceClass(QStringLiteral("top"));
  Add(QStringLiteral("A"), {0x41});
  const struct {
    const char* name;
    int64_t codepoint;
    bool markAnchor, baseAnchor;
    const char* expected;
  } cases[] = {
      {"sketch.alt", -1, false, false, "mark 0"},         // a variant follows its base, listed before or after
      {"sketch", -1, true, false, "mark 0"},
      {"other", -1, false, true, "unassigned 0"},         // a base anchor says nothing
      {"other.both", -1, true, true, "mark 0"},
      {"a", 0x61, true, false, "base 1"},                 // the code point wins
      {"acute", 0xB4, true, false, "unassigned 0"},       // so does a code point of no class
      {"A.alt", -1, true, false, "base 1"},               // and the name's parts
      {"nothing", -1, false, false, "unassigned 0"},
  };
  TGlyphAnchors& anchors = doc.FeatureSet().Anchors();
  for (const auto& c : cases) {
    TGlyphContainer* glyph = Add(QString::fromLatin1(c.name), c.codepoint >= 0 ? std::initializer_list<int64_t>{c.codepoint}
                                                                                : std::initializer_list<int64_t>{});
    for (const bool mark : {true, false})
      if (mark ? c.markAnchor : c.baseAnchor) anchors.ForceAnchor(glyph, top, mark, 0, master)->XCoord = 10;
  }
  doc.InitOTTypeCalc(true);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Calc(doc[int(i) + 1]), cases[i].expected) << cases[i].name;
  // The class of one new glyph follows the same rule.
  for (size_t i = 0; i < std::size(cases); ++i) {
    doc[int(i) + 1]->SetOTTypeCalc(TGlyphOpenTypeType::gotComponent);
    doc[int(i) + 1]->InitOTTypeCalc(true);
    EXPECT_EQ(doc[int(i) + 1]->OTTypeCalc() == TGlyphOpenTypeType::gotMark, QString::fromLatin1(cases[i].expected).startsWith(QLatin1String("mark"))) << cases[i].name;
  }
}

TEST_F(OTClasses, ASingleNewGlyphAndAComposite) {
  TGlyphContainer* a = Add(QStringLiteral("A"), {0x41});
  TGlyphContainer* b = Add(QStringLiteral("B"), {0x42});
  TGlyphContainer* acute = Add(QStringLiteral("acutecomb"), {0x301});
  TGlyphContainer* sc = Add(QStringLiteral("A.sc"));
  a->InitOTTypeCalc(true);
  sc->InitOTTypeCalc(true);
  EXPECT_EQ(sc->OTTypeCalc(), TGlyphOpenTypeType::gotBase);

  TGlyphContainer* composite = Add(QStringLiteral("AB"));
  composite->MainOutline()->AddGlyphMember(a);
  composite->MainOutline()->AddGlyphMember(acute);
  composite->MainOutline()->AddGlyphMember(b);
  composite->SetOTType2BasedOnCompositeMembers();
  EXPECT_EQ(composite->OTType(), TGlyphOpenTypeType::gotLigature);
  EXPECT_EQ(composite->LigaCompCount(), 2);

  TGlyphContainer* markFirst = Add(QStringLiteral("x"));
  markFirst->MainOutline()->AddGlyphMember(acute);
  markFirst->MainOutline()->AddGlyphMember(a);
  markFirst->SetOTType2BasedOnCompositeMembers();
  EXPECT_EQ(markFirst->OTType(), TGlyphOpenTypeType::gotAuto);  // the first component is no base
}

// The class of a composite from its components: only bases count, and only
// from the first position on.
TEST_F(OTClasses, CompositesFromTheirComponents) {
  TGlyphContainer* a = Add(QStringLiteral("A"), {0x41});
  TGlyphContainer* b = Add(QStringLiteral("B"), {0x42});
  TGlyphContainer* acute = Add(QStringLiteral("acutecomb"), {0x301});
  TGlyphContainer* fi = Add(QStringLiteral("fi"), {0xFB01});
  TGlyphContainer* setLigature = Add(QStringLiteral("AB.liga"));
  setLigature->SetOTType(TGlyphOpenTypeType::gotLigature);
  setLigature->SetLigaCompCount(2);
  doc.InitOTTypeCalc(true);
  ASSERT_EQ(fi->OTType(), TGlyphOpenTypeType::gotAuto);
  ASSERT_EQ(fi->LigaCompCountUsed(), 2);

  const struct {
    const char* what;
    std::vector<TGlyphContainer*> members;
    TGlyphOpenTypeType type;
    int32_t count;
  } cases[] = {
      {"base and mark", {a, acute}, TGlyphOpenTypeType::gotBase, 0},
      {"base and base", {a, b}, TGlyphOpenTypeType::gotLigature, 2},
      {"base, base and an automatic ligature of two", {a, b, fi}, TGlyphOpenTypeType::gotLigature, 4},
      {"a set ligature first", {setLigature, a, b}, TGlyphOpenTypeType::gotAuto, 0},
      {"a mark first", {acute, a}, TGlyphOpenTypeType::gotAuto, 0},
  };
  for (const auto& c : cases) {
    TGlyphContainer* composite = Add(QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('_')));
    for (TGlyphContainer* member : c.members) composite->MainOutline()->AddGlyphMember(member);
    composite->SetOTType2BasedOnCompositeMembers();
    EXPECT_EQ(composite->OTType(), c.type) << c.what;
    EXPECT_EQ(composite->LigaCompCount(), c.count) << c.what;
  }
}

// The code-point step of the class pass runs on several threads; the classes
// a real font gets (code points, ligature names, marks, unencoded glyphs
// named after others) are those of a pass made on one thread (inside a
// parallel body every step runs inline).
TEST(OTClassesOfRealFonts, SeveralThreadsGiveTheClassesOfOneThread) {
  int ligatures = 0, marks = 0;
  const auto check = [&](TFontContainer& doc) {
    ASSERT_GT(doc.Count(), 200);
    const auto classes = [&doc] {
      std::vector<QString> result;
      for (const TGlyphContainer* glyph : doc) result.push_back(glyph->Name() + QLatin1Char(' ') + Calc(glyph));
      return result;
    };
    doc.BeginUpdate();
    doc.InitOTTypeCalc(true);
    const std::vector<QString> spread = classes();
    qmtest::OnOneThread([&doc] { doc.InitOTTypeCalc(true); });
    const std::vector<QString> inTurn = classes();
    doc.EndUpdate(false);
    EXPECT_EQ(spread, inTurn);
    for (const TGlyphContainer* glyph : doc) {
      ligatures += glyph->OTTypeCalc() == TGlyphOpenTypeType::gotLigature;
      marks += glyph->OTTypeCalc() == TGlyphOpenTypeType::gotMark;
    }
  };
  const int read = qmtest::ForEachInstalledFont({"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                                 "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf"},
                                                check);
  if (read == 0) GTEST_SKIP() << "none of the fonts is installed";
  // The fonts hold glyphs of every kind the step tells apart.
  EXPECT_GT(ligatures, 0);
  EXPECT_GT(marks, 0);
  if (ParallelWorkerCount() == 0) GTEST_SKIP() << "no worker threads: the step ran on one thread";
}
