// A font whose TSIV table holds a VOLT project opens with that project
// compiled: its lookups and features replace the binary layout, and its
// glyph types reach the glyphs.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.lookuptypes.h"
#include "tables/opentypeimporter.h"

using namespace qm;

// A Python script writes a font into a temporary directory from a fixture font and a VOLT project,
// the importer reads that font into an empty container, and the checks then look at the
// container's lookups and glyphs. Each stage needs the result of the one before it, so a missing
// file or lookup ends the test at an ASSERT.
TEST(VOLTImport, TheTSIVProjectIsCompiledOnOpening) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString font = dir.filePath(QStringLiteral("tsiv.ttf"));
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/volt/add_tsiv.py"),
                 QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/decompiler/latin.ttf"),
                 QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/volt/own.vtp"), font});
  ASSERT_TRUE(process.waitForStarted(30000));
  process.waitForFinished(60000);
  // The script is judged by the file it leaves, not by its exit code; what it wrote to its error
  // stream is shown when there is no file.
  ASSERT_TRUE(QFileInfo::exists(font)) << process.readAllStandardError().toStdString();

  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(font);
  TFeatureSetLookupList& lookups = doc.FeatureSet().Lookups();
  ASSERT_NE(lookups.FindByName(QStringLiteral("alternates")), nullptr) << "the project's lookups replace GSUB's";
  EXPECT_EQ(lookups.FindByName(QStringLiteral("alternates"))->GetInternalLookupType(), lookuptype::Alternate);
  EXPECT_NE(lookups.FindByName(QStringLiteral("tonA_ref")), nullptr);
  EXPECT_NE(lookups.FindByName(QStringLiteral("kern")), nullptr);
  TGlyphContainer* glyph = nullptr;
  ASSERT_TRUE(doc.GlyphByName(QStringLiteral("dotbelowcomb"), glyph));
  // The type is read from the glyph itself, so this also shows that the import applied the glyph
  // data and did not stop at the lookups.
  EXPECT_EQ(glyph->OTType(), TGlyphOpenTypeType::gotMark);
  ASSERT_TRUE(doc.GlyphByName(QStringLiteral("fi"), glyph));
  EXPECT_EQ(glyph->OTType(), TGlyphOpenTypeType::gotLigature);
  EXPECT_EQ(glyph->LigaCompCount(), 2);
}
