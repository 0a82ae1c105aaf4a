// The component flags of an imported TrueType font come out of a default
// export as the font states them (rounding to the grid, use-my-metrics,
// overlap, scaled or unscaled offsets), and a composite of an empty glyph
// stays a composite. fontTools compares source and export flag for flag.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <memory>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "export/exportoptions.h"
#include "export/exporttestsupport.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"

using namespace qm;
using qmtest::InstalledTool;
using qmtest::RunProgram;

namespace {

class CompositeFlagsExport : public qmtest::FontDataSuite {
 protected:
  void SetUp() override {
    if (InstalledTool(QStringLiteral("python3")).isEmpty() || InstalledTool(QStringLiteral("ots-sanitize")).isEmpty())
      GTEST_SKIP() << "python3 or ots-sanitize is missing";
    settings = std::make_unique<qmtest::TFreshUserSettings>();
  }
  void TearDown() override { settings.reset(); }

  // The font at aSource imported with its own names and exported with
  // plain options; the path of the export, empty after a failure.
  QString Export(const QString& aSource, TFontContainer& aDoc) {
    // Plain options but for the glyph names, by which the oracle finds the
    // members that have no code point.
    TCustomTTFExportOptions options;
    const QByteArray font = qmtest::ImportAndExport(aDoc, aSource, options);
    const QString path = qmtest::TestOutputPath(QStringLiteral("export.ttf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(font) != font.size()) {
      ADD_FAILURE() << "can't write " << path.toStdString();
      return {};
    }
    file.close();
    QString output;
    EXPECT_EQ(RunProgram(InstalledTool(QStringLiteral("ots-sanitize")), {path}, &output), 0) << output.toStdString();
    return path;
  }

  // What the oracle says of the composites aGlyphs (all the export kept
  // when empty).
  static QString Compare(const QString& aSource, const QString& aExport, const QStringList& aGlyphs = {}) {
    QString output;
    RunProgram(InstalledTool(QStringLiteral("python3")),
               QStringList{qmtest::FixturePath(QStringLiteral("composite_flags_oracle.py")), aSource, aExport} +
                   aGlyphs,
               &output);
    return output.trimmed();
  }

  // The settings of a fresh user, whatever other tests set.
  std::unique_ptr<qmtest::TFreshUserSettings> settings;
};

const TCompositeMember& FirstMember(TFontContainer& aDoc, const char* aGlyph) {
  TGlyphContainer* glyph = aDoc.Items(aDoc.GlyphIndexByName(QString::fromLatin1(aGlyph)));
  return *glyph->Layers().DefaultMaster()->Outline().Elements().OutlineComponents()[0];
}

}  // namespace

// Every combination of the flags on the first member of a composite, the
// opposite rounding on its second, use-my-metrics stated where the editor's
// rule would not give it (and left off where it would), and composites of
// the empty space glyph: alone, nested and beside a drawn member.
TEST_F(CompositeFlagsExport, TheFixtureKeepsEveryFlagItStates) {
  const QString source = qmtest::TestOutputPath(QStringLiteral("composite_flags.ttf"));
  QString output;
  ASSERT_EQ(RunProgram(InstalledTool(QStringLiteral("python3")),
                       {qmtest::FixturePath(QStringLiteral("make_composite_flags.py")), source}, &output),
            0)
      << output.toStdString();
  TFontContainer doc;
  const QString exported = Export(source, doc);
  ASSERT_FALSE(exported.isEmpty());
  // The document holds what the font states, and the export left it so.
  const TCompositeMember& all = FirstMember(doc, "flags_1604");
  EXPECT_TRUE(all.FlagsStated);
  EXPECT_TRUE(all.UseRound && all.UseMetrics && all.OverlapCompound && all.UnscaledComponentOffset);
  EXPECT_FALSE(FirstMember(doc, "flags_0004").UseMetrics);

  QStringList composites;
  for (TGlyphContainer* glyph : doc)
    if (glyph->Layers().DefaultMaster()->Outline().Elements().HasComponents()) composites << glyph->Name();
  ASSERT_EQ(composites.size(), 29);
  EXPECT_EQ(Compare(source, exported, composites), QStringLiteral("OK"));
}

// DejaVu Sans Bold rounds every member to the grid and places them
// unscaled; "Agrave" takes its metrics from "A", "onequarter" from none.
TEST_F(CompositeFlagsExport, DejaVuSansBoldKeepsItsFlags) {
  const QString source = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  if (!QFileInfo::exists(source)) GTEST_SKIP() << "not installed";
  TFontContainer doc;
  const QString exported = Export(source, doc);
  ASSERT_FALSE(exported.isEmpty());
  EXPECT_EQ(Compare(source, exported, {QStringLiteral("Agrave"), QStringLiteral("onequarter")}), QStringLiteral("OK"));
  EXPECT_EQ(Compare(source, exported), QStringLiteral("OK"));
}
