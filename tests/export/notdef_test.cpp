// A font's glyph 0 is its missing glyph whatever its name: the export writes
// it as .notdef where it stands, drawn as it is, and no glyph index moves,
// however the names were read (tests/fixtures/notdef/make_notdef_fixtures.py).
#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "export/exportoptions.h"
#include "export/exporttestsupport.h"
#include "fontdata/fontdata.geometry.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

void ImportNamed(TFontContainer& aDoc, const QString& aPath, TFixGlyphNames aNames) {
  TOpenTypeImporter importer(aDoc);
  importer.FixGlyphNames = aNames;
  importer.ImportFromFile(aPath);
}

TGlyphLayerMaster& MainLayer(TFontContainer& aDoc, int aGlyph) { return *aDoc.Items(aGlyph)->Layers().DefaultMaster(); }

}  // namespace

// box.ttf names its glyph 0 "box": read with its names as they are (the
// friendly names off, or an older project's FONT block) or renamed on
// opening, its TrueType and CFF exports have three glyphs, the first
// ".notdef" with the frame of the source.
TEST(NotdefOfAFont, GlyphZeroOfAnotherNameIsWrittenAsNotdefInItsPlace) {
  const qmtest::TFreshUserSettings fresh;
  const qmtest::TReferenceData data;
  const QString path = qmtest::FixturePath(QStringLiteral("notdef/box.ttf"));
  const struct {
    TFixGlyphNames Names;
    const char* FirstRead;
  } reads[] = {{TFixGlyphNames::fgnAuto, "box"}, {TFixGlyphNames::fgnNever, "box"}, {TFixGlyphNames::fgnAlways, ".notdef"}};
  for (const auto& read : reads)
    for (const bool cff : {false, true}) {
      SCOPED_TRACE(QStringLiteral("%1 names, %2").arg(int(read.Names)).arg(cff ? "CFF" : "TrueType").toStdString());
      TFontContainer doc;
      ImportNamed(doc, path, read.Names);
      ASSERT_EQ(doc.Count(), 3);
      EXPECT_EQ(doc.Items(0)->Name(), QLatin1String(read.FirstRead));
      TCustomTTFExportOptions options;
      options.ExportAsCFF = cff;
      options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
      TFontContainer back;
      qmtest::ImportWithSourceNames(back, qmtest::ExportToBytes(doc, options));
      EXPECT_EQ(qmtest::GlyphNamesOf(back), (QStringList{".notdef", "A", "space"}));
      EXPECT_EQ(back.GlyphIndexByCodepoint(0x41), 1);
      TGlyphLayerMaster& notdef = MainLayer(back, 0);
      EXPECT_EQ(notdef.Outline().NumberOfContours(), 2);
      const TDoubleRect box = notdef.Outline().BoundingBox();
      EXPECT_EQ((std::vector<double>{box.Left, box.Top, box.Right, box.Bottom}),
                (std::vector<double>{50, 0, 550, 700}));
      EXPECT_EQ(notdef.Metrics().IntValueAW(), 600);
    }
}

// nonames.ttf has no PostScript names (post format 3). Read with its names
// as they are, its export keeps every glyph where it was: hb-shape gives the
// same glyph ids and advances on the export as on the source.
TEST(NotdefOfAFont, AFontWithoutGlyphNamesKeepsEveryGlyphId) {
  const qmtest::TFreshUserSettings fresh;
  const qmtest::TReferenceData data;
  const QString hbShape = qmtest::InstalledTool(QStringLiteral("hb-shape"));
  if (hbShape.isEmpty()) GTEST_SKIP() << "hb-shape is not installed";
  const QString source = qmtest::FixturePath(QStringLiteral("notdef/nonames.ttf"));
  TFontContainer doc;
  ImportNamed(doc, source, TFixGlyphNames::fgnNever);
  ASSERT_EQ(doc.Count(), 4);
  ASSERT_NE(doc.Items(0)->Name(), QStringLiteral(".notdef"));
  TCustomTTFExportOptions options;
  const QString exported = qmtest::TestOutputPath(QStringLiteral("nonames-exported.ttf"));
  {
    const QByteArray font = qmtest::ExportToBytes(doc, options);
    TFontContainer back;
    qmtest::ImportWithSourceNames(back, font);
    EXPECT_EQ(back.Count(), 4);
    qmtest::WriteFile(exported, font);
  }
  QStringList shaped;
  for (const QString& font : {source, exported}) {
    QString output;
    // U+0043 is not in the font: glyph 0 stands for it.
    ASSERT_EQ(qmtest::RunProgram(hbShape, {QStringLiteral("--no-glyph-names"), font, QStringLiteral("AB CA")}, &output),
              0)
        << output.toStdString();
    shaped << output.trimmed();
  }
  EXPECT_EQ(shaped[1].toStdString(), shaped[0].toStdString());
  EXPECT_EQ(shaped[0], QStringLiteral("[1=0+600|2=1+600|3=2+250|0=3+600|1=4+600]"));
}
