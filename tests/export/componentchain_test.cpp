// A chain of components as long as a font can hold, each glyph a component
// of the next: the export's walks over components (release names among
// them) keep their own stacks and visit each glyph once, so the chain
// neither runs the call stack out nor takes time that grows with its square.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/glyphcontainer.releasename.h"
#include "export/exportoptions.h"
#include "export/exporttestsupport.h"
#include "foundation/applicationsettings.h"
#include "foundation/utils.exceptions.h"
#include "geometry/outlinecontours.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"

using namespace qm;

namespace {

// After the new font's own glyphs, "chain.000000" a square and every
// "chain.N" after it a component of the one before, none mapped: each one's
// release name comes from its component's, "chain.alt", shorter than its own.
// The last link. With aLinks negative, as many links as make the font
// 65,535 glyphs, the most a font holds.
TGlyphContainer* BuildChain(TFontContainer& aDoc, int32_t aLinks) {
  aDoc.Init(false, 0);
  if (aLinks < 0) aLinks = 65535 - aDoc.Count() - 1;
  aDoc.BeginUpdate();
  TGlyphContainer* previous = nullptr;
  for (int32_t i = 0; i <= aLinks; ++i) {
    TGlyphContainer* glyph = aDoc.AddGlyph();
    glyph->SetName(QStringLiteral("chain.%1").arg(i, 6, 10, QLatin1Char('0')));
    TOutlineElements& elements = glyph->MainOutline()->Elements();
    if (previous) {
      TOutlineComponent* component = elements.AddComponent();
      component->Component().SetGlyphAndIndex(previous);
      component->Component().offsetY = (i % 2) ? 1 : -1;
    } else {
      auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
      for (const auto& [x, y] : {std::pair{0, 0}, {0, 100}, {100, 100}, {100, 0}}) contour->AddNewPointDouble(x, y, true);
      contour->SetClosed(true);
      elements.AddPath(std::move(contour));
    }
    previous = glyph;
  }
  aDoc.EndUpdate();
  return previous;
}

template <class TBase>
class TComponentChainBase : public TBase {
 protected:
  void SetUp() override {
    AppSettings().FontExportForceNotdef = true;
    AppSettings().FontExportFlattenComponents = false;
    AppSettings().FontExportExcludeUnusedGlyphs = false;
    options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
  }
  void TearDown() override {
    AppSettings().FontExportForceNotdef = fForceNotdef;
    AppSettings().FontExportFlattenComponents = fFlattenComponents;
    AppSettings().FontExportExcludeUnusedGlyphs = fExcludeUnused;
  }

  TFontContainer doc;
  TCustomTTFExportOptions options;

 private:
  const bool fForceNotdef = AppSettings().FontExportForceNotdef;
  const bool fFlattenComponents = AppSettings().FontExportFlattenComponents;
  const bool fExcludeUnused = AppSettings().FontExportExcludeUnusedGlyphs;
};

using ComponentChain = TComponentChainBase<::testing::Test>;
using ComponentChainExport = TComponentChainBase<::testing::TestWithParam<bool>>;

}  // namespace

// Each release name is its component's, "chain.alt", but the square's; a
// ring of two components ends with each glyph's own name.
TEST_F(ComponentChain, ReleaseNamesOfAHundredThousandLinks) {
  TGlyphContainer* last = BuildChain(doc, 100000);
  TGlyphContainer* first = nullptr;
  ASSERT_TRUE(doc.GlyphByName(QStringLiteral("chain.000000"), first));
  TGlyphContainer* middle = doc.Items(last->GlyphIndex() - 50000);
  {
    TReleaseNames names;
    EXPECT_EQ(names.Of(*last), QStringLiteral("chain.alt"));
    EXPECT_EQ(names.Of(*first), QStringLiteral("chain.000000"));
    EXPECT_EQ(names.Of(*middle), QStringLiteral("chain.alt"));
  }
  EXPECT_EQ(middle->ReleaseName(), QStringLiteral("chain.alt"));

  doc.BeginUpdate();
  TGlyphContainer* one = doc.AddGlyph();
  TGlyphContainer* two = doc.AddGlyph();
  one->SetName(QStringLiteral("ring.one"));
  two->SetName(QStringLiteral("ring.two"));
  one->MainOutline()->Elements().AddComponent()->Component().SetGlyphAndIndex(two);
  two->MainOutline()->Elements().AddComponent()->Component().SetGlyphAndIndex(one);
  doc.EndUpdate();
  TReleaseNames names;
  EXPECT_EQ(names.Of(*one), QStringLiteral("ring.one"));
  EXPECT_EQ(names.Of(*two), QStringLiteral("ring.two"));
}

// More glyphs than a font holds: the export walks the chain as far as it
// must and then refuses it, with the reason.
TEST_F(ComponentChain, AHundredThousandLinksAreRefusedWithTheReason) {
  BuildChain(doc, 100000);
  try {
    qmtest::ExportToBytes(doc, options);
    FAIL() << "the export took more glyphs than a font holds";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("more than 65535 glyphs"))) << e.Message().toStdString();
  }
}

// The longest chain a font holds is written whole, as TrueType composites
// and as CFF outlines (decomposed): fontTools reads the last link back where
// the chain places it, a composite of the one before at the chain's depth.
TEST_P(ComponentChainExport, TheLongestChainAFontHoldsIsWritten) {
  if (!QFileInfo::exists(qmtest::kPython)) GTEST_SKIP() << "python3 is missing";
  const bool asCFF = GetParam();
  TGlyphContainer* last = BuildChain(doc, -1);
  TGlyphContainer* first = nullptr;
  ASSERT_TRUE(doc.GlyphByName(QStringLiteral("chain.000000"), first));
  const int32_t links = last->GlyphIndex() - first->GlyphIndex();
  options.ExportAsCFF = asCFF;
  const QString path = qmtest::TestOutputPath(asCFF ? QStringLiteral("component_chain.otf") : QStringLiteral("component_chain.ttf"));
  qmtest::WriteFile(path, qmtest::ExportToBytes(doc, options));
  QString output;
  // Stored values only: fontTools' own sums over the chain would recurse.
  const QString script = QStringLiteral(
      "import sys\n"
      "from fontTools.pens.boundsPen import BoundsPen\n"
      "from fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1], recalcBBoxes=False)\n"
      "order = f.getGlyphOrder()\n"
      "last = order[-1]\n"
      "if 'glyf' in f:\n"
      "    g = f['glyf'][last]\n"
      "    m = f['maxp']\n"
      "    print(len(order), g.yMin, g.yMax, f.getGlyphID(g.components[0].glyphName), m.maxComponentDepth,\n"
      "          m.maxCompositePoints, m.maxCompositeContours)\n"
      "else:\n"
      "    pen = BoundsPen(None)\n"
      "    f['CFF '].cff.topDictIndex[0].CharStrings[last].draw(pen)\n"
      "    print(len(order), pen.bounds[1], pen.bounds[3])\n");
  ASSERT_EQ(qmtest::RunProgram(qmtest::kPython, {QStringLiteral("-c"), script, path}, &output), 0)
      << output.toStdString();
  // Each link moves the one before it by -1 or 1 in turn.
  const int shift = links % 2;
  const QString placed = QStringLiteral("65535 %1 %2").arg(shift).arg(100 + shift);
  EXPECT_EQ(output.trimmed(), asCFF ? placed : placed + QStringLiteral(" 65533 %1 4 1").arg(links));
}

// A composite that reaches one base by three roads, two of them through
// composites of their own: the maximum profile counts the base's points and
// contours on every road and the longest road's depth, as fontTools works
// them out from the glyphs.
TEST_F(ComponentChain, MaximumProfileAsFontToolsWorksItOut) {
  if (!QFileInfo::exists(qmtest::kPython)) GTEST_SKIP() << "python3 is missing";
  BuildChain(doc, 0);
  TGlyphContainer* base = nullptr;
  ASSERT_TRUE(doc.GlyphByName(QStringLiteral("chain.000000"), base));
  doc.BeginUpdate();
  auto composite = [&](const char* aName, std::initializer_list<TGlyphContainer*> aMembers) {
    TGlyphContainer* glyph = doc.AddGlyph();
    glyph->SetName(QString::fromLatin1(aName));
    double offset = 0;
    for (TGlyphContainer* member : aMembers) {
      TOutlineComponent* component = glyph->MainOutline()->Elements().AddComponent();
      component->Component().SetGlyphAndIndex(member);
      component->Component().offsetX = offset;
      offset += 200;
    }
    return glyph;
  };
  TGlyphContainer* left = composite("left", {base});
  TGlyphContainer* right = composite("right", {composite("inner", {base})});
  composite("all", {left, right, base});
  doc.EndUpdate();
  const QString path = qmtest::TestOutputPath(QStringLiteral("roads.ttf"));
  qmtest::WriteFile(path, qmtest::ExportToBytes(doc, options));
  QString output;
  const QString script = QStringLiteral(
      "import sys\nfrom fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1])\n"
      "m = f['maxp']\n"
      "fields = ('maxCompositePoints', 'maxCompositeContours', 'maxComponentDepth', 'maxComponentElements')\n"
      "stored = [getattr(m, n) for n in fields]\n"
      "m.recalc(f)\n"
      "print(stored, [getattr(m, n) for n in fields])\n");
  ASSERT_EQ(qmtest::RunProgram(qmtest::kPython, {QStringLiteral("-c"), script, path}, &output), 0)
      << output.toStdString();
  EXPECT_EQ(output.trimmed(), QStringLiteral("[12, 3, 3, 3] [12, 3, 3, 3]"));
}

INSTANTIATE_TEST_SUITE_P(Outlines, ComponentChainExport, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& aInfo) {
                           return std::string(aInfo.param ? "CFF" : "TrueType");
                         });

// A glyph whose outline needs a charstring longer than CFF's 65,535 bytes
// keeps its width and is written empty, and the export names it: a reader
// refuses the whole font over one such charstring. In the committed font
// of doubling components (cut at 49,152 points) g13 draws 8,192 triangles
// and fits, g14 and the 26 glyphs above it draw 16,384 and do not.
TEST_F(ComponentChain, ACharstringPastWhatCFFHoldsIsWrittenEmptyAndNamed) {
  if (!qmtest::HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is not installed";
  qmtest::ImportWithSourceNames(doc, qmtest::FixturePath(QStringLiteral("componentchain/doubling40.ttf")));
  options.ExportAsCFF = true;
  QStringList warnings;
  const QString path = qmtest::TestOutputPath(QStringLiteral("doubling.otf"));
  qmtest::WriteFile(path, qmtest::ExportToBytes(doc, options, &warnings));
  QStringList named;
  for (int i = 14; i <= 33; ++i) named << QStringLiteral("g%1").arg(i);
  EXPECT_TRUE(warnings.contains(QStringLiteral("The outlines of these glyphs need more than the 65535 bytes a CFF "
                                               "charstring holds and are written empty: %1 and 7 more.")
                                    .arg(named.join(QStringLiteral(", ")))))
      << warnings.join(u'\n').toStdString();
  QString output;
  EXPECT_EQ(qmtest::RunProgram(qmtest::kOts, {path, qmtest::TestOutputPath(QStringLiteral("doubling.sanitized"))}, &output), 0)
      << output.toStdString();
  // The glyphs whose charstrings draw nothing.
  const QString script = QStringLiteral(
      "import sys\n"
      "from fontTools.pens.recordingPen import RecordingPen\n"
      "from fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1])\n"
      "glyphs = f.getGlyphSet()\n"
      "def drawn(name):\n"
      "    pen = RecordingPen()\n"
      "    glyphs[name].draw(pen)\n"
      "    return bool(pen.value)\n"
      "print(' '.join(n for n in f.getGlyphOrder() if n.startswith('g') and not drawn(n)))\n");
  ASSERT_EQ(qmtest::RunProgram(qmtest::kPython, {QStringLiteral("-c"), script, path}, &output), 0)
      << output.toStdString();
  QStringList empty;
  for (int i = 14; i <= 40; ++i) empty << QStringLiteral("g%1").arg(i);
  EXPECT_EQ(output.trimmed(), empty.join(u' '));
}
