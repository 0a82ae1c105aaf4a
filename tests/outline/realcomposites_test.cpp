// Composites of real glyphs: every precomposed Latin letter of DejaVu Sans
// built from the base and marks its decomposition names, arbitrated and laid
// out on the font's own mark anchors (tests/fixtures/dejavu_marks.txt).
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QTextStream>

#include "document/globaldatamodulenon.h"
#include "document/glyphcontainer.dependencies.h"
#include "layout/featureset.h"
#include "outline/effectiveanchors.h"
#include "outline/glyphanchors.h"
#include "outline/layertesthelpers.h"
#include "support/testsupport.h"

using namespace qm;
using namespace qmtest;

namespace {

// One C line of the fixture. Members keeps the order of the line, and the test relies on it: the
// first name is the base, the others are its marks. A line such as "C e9 e acute" gives CodePoint
// 0xE9 and the members "e" and "acute".
struct TRealComposite {
  int32_t CodePoint = 0;
  QStringList Members;
};

class RealComposites : public ::testing::Test {
 protected:
  // The module is made once for the whole suite and its font data initialised before a test builds
  // a font.
  static void SetUpTestSuite() {
    sModule = new TdmGlobalNon();
    sModule->InitFontData();
  }
  static void TearDownTestSuite() {
    delete sModule;
    sModule = nullptr;
  }
  static TdmGlobalNon* sModule;

  // The fixture's glyphs with their anchors; the composites it lists.
  void Load(TLayerFont& f, std::vector<TRealComposite>& aComposites) {
    // A failed ASSERT here leaves only Load, not the calling test, which then stops at its own
    // check on the number of composites.
    QFile file(FixturePath(QStringLiteral("dejavu_marks.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    TGlyphAnchors& anchors = f.Font.FeatureSet().Anchors();
    // Lines are handled as they come, so a G line has to precede the A lines that name its glyph:
    // the lookup in Glyphs gives nullptr for a name not yet inserted.
    while (!in.atEnd()) {
      const QStringList p = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
      if (p.isEmpty() || p[0].startsWith(QLatin1Char('#'))) continue;
      if (p[0] == QLatin1String("G")) {
        TGlyphContainer* g = f.AddGlyph(p[1], p[2].toInt(nullptr, 16));
        const int aw = p[3].toInt();
        // A plain box stands in for the drawing, 50 units in from either side: an advance of 600
        // gives x 50 to 550. A glyph without advance stays empty.
        if (aw > 0) AddRect(f.Layer(g)->Outline().Elements(), 50, 0, aw - 50, 1000);
        f.Layer(g)->Metrics().InitAW(aw);
        if (p[4] == QLatin1String("3")) g->SetOTType(TGlyphOpenTypeType::gotMark);
        Glyphs.insert(p[1], g);
      } else if (p[0] == QLatin1String("A")) {
        TAnchorClass* c = f.Font.FeatureSet().AnchorClasses().ForceClass(p[2]);
        TOTGPOSAnchor* a =
            anchors.ForceAnchor(Glyphs.value(p[1]), c, p[3] == QLatin1String("M"), p[4].toInt(), f.Master(0));
        a->XCoord = int16_t(p[5].toInt());
        a->YCoord = int16_t(p[6].toInt());
      } else if (p[0] == QLatin1String("C")) {
        aComposites.push_back({p[1].toInt(nullptr, 16), p.mid(2)});
      }
    }
  }

  QHash<QString, TGlyphContainer*> Glyphs;
};
TdmGlobalNon* RealComposites::sModule = nullptr;

}  // namespace

TEST_F(RealComposites, EveryMarkIsArbitratedAndPlaced) {
  TLayerFont f;
  f.Font.BeginUpdate();
  std::vector<TRealComposite> composites;
  Load(f, composites);
  ASSERT_GT(composites.size(), 400u);
  TGlyphAnchors& anchors = f.Font.FeatureSet().Anchors();
  int placedMarks = 0;
  int marksWithAnchors = 0;
  for (const TRealComposite& k : composites) {
    // The code is padded to four hex digits, so 0xE9 becomes "c00e9".
    TGlyphContainer* c = f.AddGlyph(QStringLiteral("c%1").arg(k.CodePoint, 4, 16, QLatin1Char('0')), k.CodePoint);
    std::vector<TGlyphCore*> marks;
    for (int i = 0; i < k.Members.size(); ++i) {
      TGlyphContainer* g = Glyphs.value(k.Members[i]);
      ASSERT_NE(g, nullptr) << k.Members[i].toStdString();
      // Components go in with the base first, so component i belongs to marks[i - 1]; the count at
      // the end depends on this.
      AddComponent(f.Layer(c)->Outline().Elements(), g);
      if (i > 0) marks.push_back(g);
    }
    std::vector<TMarkArbitration> arbitration;
    ASSERT_TRUE(anchors.ArbitrateCompositeMarks(c, marks, arbitration)) << std::hex << k.CodePoint;
    TGlyphContainer* base = Glyphs.value(k.Members.first());
    for (size_t i = 0; i < marks.size(); ++i) {
      EXPECT_NE(arbitration[i].SlotCp, 0) << std::hex << k.CodePoint;
      // Marks the font gives no attachment anchor (the horn) have no class to find.
      if (!anchors.GlyphHasMarkAnchors(marks[i])) continue;
      TAnchorClass* markClass = nullptr;
      // The arbitrated code point is passed on only when it overrides the attachment; otherwise
      // the lookup gets 0.
      const int32_t eff = arbitration[i].IsAttachOverride() ? arbitration[i].EffCp : 0;
      EXPECT_NE(anchors.GetMarkAttachPair(base, marks[i], eff, markClass), nullptr)
          << std::hex << k.CodePoint << " " << marks[i]->Name().toStdString();
    }
    ASSERT_NO_THROW(DoPositionGlyphMembers(*c)) << std::hex << k.CodePoint;
    const TOutlineComponents& members = f.Layer(c)->Outline().Elements().OutlineComponents();
    // Marks must not widen the composite: its advance has to equal that of the base.
    EXPECT_EQ(f.Layer(c)->Metrics().IntValueAW(), f.Layer(base)->Metrics().IntValueAW()) << std::hex << k.CodePoint;
    // A mark left unplaced keeps its provisional place at the end of the advance.
    for (int i = 1; i < members.Count(); ++i)
      if (anchors.GlyphHasMarkAnchors(marks[size_t(i - 1)])) {
        ++marksWithAnchors;
        // With a base advance of 600, a mark still at offsetX 600 counts as unplaced.
        if (members.Items(i)->offsetX != f.Layer(base)->Metrics().IntValueAW()) ++placedMarks;
      }
  }
  EXPECT_EQ(placedMarks, marksWithAnchors);
  // The equality above would also hold for 0 and 0, so a minimum shows that marks were really
  // placed.
  EXPECT_GT(placedMarks, 400);
  f.Font.EndUpdate();
}
