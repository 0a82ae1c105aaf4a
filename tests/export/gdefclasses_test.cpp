// The glyph classes a font's GDEF states come out of an export as they went
// in: a glyph the GlyphClassDef leaves out stays unassigned (HarfBuzz would
// take the advance of a glyph newly classed as a mark), a stated class is
// written as it is, and the mark attachment classes and mark glyph sets stay.
// A font without a GlyphClassDef keeps the calculated classes, and the
// attachment points stay with their glyphs.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include <algorithm>

#include "document/fontcontainer.h"
#include "document/fontcontainer.sidedata.h"
#include "document/glyphcontainer.h"
#include "export/exportthreads.h"
#include "export/exporttestsupport.h"
#include "export/exportoptions.h"
#include "export/opentypeexporter.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "support/fontfiles.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"

using namespace qm;

namespace {

using qmtest::kPython;

bool HaveShapingOracles() {
  return QFileInfo::exists(kPython) && !qmtest::InstalledTool(QStringLiteral("hb-shape")).isEmpty();
}

// The oracle's verdict on the export of aSource: "OK" or its differences.
QString CompareWithOracle(const QString& aSource, const QByteArray& aExport, const QString& aName) {
  const QString exported = qmtest::TestOutputPath(aName);
  qmtest::WriteFile(exported, aExport);
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(kPython, {qmtest::FixturePath(QStringLiteral("gdef_classes_oracle.py")), aSource, exported});
  if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return QStringLiteral("the oracle failed: ") + QString::fromUtf8(process.readAll());
  return QString::fromUtf8(process.readAll()).trimmed();
}

TGlyphOpenTypeType ClassOf(TFontContainer& aDoc, const char* aName) {
  const int32_t index = aDoc.GlyphIndexByName(QString::fromLatin1(aName));
  EXPECT_GE(index, 0) << "no glyph " << aName;
  return index < 0 ? TGlyphOpenTypeType::gotAuto : aDoc.Items(index)->OTType();
}

QString GDEFFixture() { return qmtest::FixturePath(QStringLiteral("gdef/classes.ttf")); }

}  // namespace

// The fixture states the classes of a, acutecomb, dieresiscomb (a base, where
// its code point would make it a mark) and dotbelowcomb; x, f_i and
// gravecomb, which a calculation would class, are left out.
TEST(GDEFClasses, StatedClassesAndUnclassedGlyphsAreKeptOnImport) {
  qmtest::TReferenceData data;
  TFontContainer doc;
  qmtest::ImportWithSourceNames(doc, GDEFFixture());
  const struct {
    const char* Glyph;
    TGlyphOpenTypeType Class;
  } cases[] = {
      {"a", TGlyphOpenTypeType::gotBase},
      {"acutecomb", TGlyphOpenTypeType::gotMark},
      {"dieresiscomb", TGlyphOpenTypeType::gotBase},
      {"dotbelowcomb", TGlyphOpenTypeType::gotMark},
      {"x", TGlyphOpenTypeType::gotUnassigned},
      {"f_i", TGlyphOpenTypeType::gotUnassigned},
      {"gravecomb", TGlyphOpenTypeType::gotUnassigned},
      {".notdef", TGlyphOpenTypeType::gotUnassigned},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassOf(doc, c.Glyph), c.Class) << c.Glyph;
    const int32_t index = doc.GlyphIndexByName(QString::fromLatin1(c.Glyph));
    if (index >= 0) {
      EXPECT_EQ(doc.Items(index)->OTTypeUsed(), c.Class) << c.Glyph;
    }
  }

  // The project's FONT block carries them: a saved and reopened project
  // states the same classes.
  TFontContainer reopened;
  qmtest::LoadFontBlock(reopened, qmtest::FontBlockBytes(doc));
  for (const auto& c : cases) EXPECT_EQ(ClassOf(reopened, c.Glyph), c.Class) << c.Glyph;
}

// Written by the exporter itself, as TrueType and as CFF, and by the export
// thread from its snapshot of the document.
TEST(GDEFClasses, TheExportWritesTheClassesTheFontStates) {
  if (!HaveShapingOracles()) GTEST_SKIP() << "python3 or hb-shape is missing";
  qmtest::TReferenceData data;
  for (const bool cff : {false, true}) {
    SCOPED_TRACE(cff ? "CFF" : "TrueType");
    TFontContainer doc;
    TCustomTTFExportOptions options;
    options.ExportAsCFF = cff;
    const QByteArray font = qmtest::ImportAndExport(doc, GDEFFixture(), options);
    EXPECT_EQ(CompareWithOracle(GDEFFixture(), font, QStringLiteral("classes") + options.FileExtension()),
              QStringLiteral("OK"));
  }
  TFontContainer doc;
  qmtest::ImportWithSourceNames(doc, GDEFFixture());
  TTrueTypeFontExportThread thread(doc, nullptr);
  thread.SetExportToStream(true);
  thread.Start();
  ASSERT_TRUE(thread.WaitFor(600000));
  ASSERT_EQ(thread.FinishedState(), TProgressThreadState::tfCompleted) << thread.FinishedText().toStdString();
  EXPECT_EQ(CompareWithOracle(GDEFFixture(), thread.Stream().Bytes(), QStringLiteral("thread.ttf")), QStringLiteral("OK"));
}

// A font without a GlyphClassDef leaves the classes to the calculation: its
// export gains a GDEF that classes the combining marks as marks.
TEST(GDEFClasses, AFontWithoutGlyphClassesKeepsTheCalculatedOnes) {
  const QString path = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf");
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "not installed";
  qmtest::TReferenceData data;
  TFontContainer doc;
  TCustomTTFExportOptions options;
  const QByteArray font = qmtest::ImportAndExport(doc, path, options);
  for (TGlyphContainer* glyph : doc)
    ASSERT_EQ(glyph->OTType(), TGlyphOpenTypeType::gotAuto) << glyph->Name().toStdString();
  TFontContainer exported;
  qmtest::ImportWithSourceNames(exported, font);
  const int32_t overline = exported.GlyphIndexByCodepoint(0x0305);
  ASSERT_GE(overline, 0);
  EXPECT_EQ(exported.Items(overline)->OTType(), TGlyphOpenTypeType::gotMark);
  const int32_t letter = exported.GlyphIndexByCodepoint('A');
  ASSERT_GE(letter, 0);
  EXPECT_EQ(exported.Items(letter)->OTType(), TGlyphOpenTypeType::gotBase);
}

class GDEFClassesOfRealFonts : public ::testing::TestWithParam<const char*> {};

// GlyphClassDef, MarkAttachClassDef and the mark glyph sets of source and
// export by fontTools, and every character shaped alone by HarfBuzz.
TEST_P(GDEFClassesOfRealFonts, ExportKeepsTheSourceClasses) {
  const QString path = QString::fromLatin1(GetParam());
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "not installed";
  if (!HaveShapingOracles()) GTEST_SKIP() << "python3 or hb-shape is missing";
  qmtest::TReferenceData data;
  TFontContainer doc;
  TCustomTTFExportOptions options;
  options.ExportAsCFF = path.endsWith(QLatin1String(".otf"));
  const QByteArray font = qmtest::ImportAndExport(doc, path, options);
  EXPECT_EQ(CompareWithOracle(path, font, QFileInfo(path).completeBaseName() + options.FileExtension()),
            QStringLiteral("OK"));
}

INSTANTIATE_TEST_SUITE_P(Fonts, GDEFClassesOfRealFonts,
                         ::testing::Values("/usr/share/fonts/truetype/annapurna/AnnapurnaSIL-Regular.ttf",
                                           "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
                                           "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansSignWriting-Regular.ttf"),
                         qmtest::FontFileTestName);

// The import frees the classes its optimizer empties; the mark attachment
// classes and mark glyph sets must not keep naming them, or the export's
// copy reads freed classes. QM_GDEF_SCAN=1 runs every installed font.
TEST(GDEFClasses, TheGDEFListsNameOnlyClassesTheFontHolds) {
  QStringList fonts{QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansChakma-Regular.ttf")};
  if (!qEnvironmentVariableIsEmpty("QM_GDEF_SCAN")) fonts = qmtest::InstalledFontFiles();
  qmtest::TReferenceData data;
  for (const QString& path : fonts) {
    if (!QFileInfo::exists(path)) continue;
    SCOPED_TRACE(path.toStdString());
    TFontContainer doc;
    TOpenTypeImporter importer(doc);
    try {
      importer.ImportFromFile(path);
    } catch (const Exception&) {
      continue;
    }
    TOpenTypeFeatureSet& set = doc.FeatureSet();
    for (const TGlyphClassReferenceList* list : {&set.AttachClasses(), &set.FilterClasses()})
      for (int32_t i = 0; i < list->Count(); ++i)
        if (list->Items(i) && list->Items(i) != set.GlyphClasses().Class0()) {
          EXPECT_TRUE(set.GlyphClasses().Contains(list->Items(i))) << i;
        }
  }
}

namespace {

// fontTools' list of the font's attachment points by glyph name, its count
// first; with aKept, of the glyphs that font has too.
QStringList AttachPointsOf(const QString& aPath, const QString& aKept = {}) {
  QStringList arguments{qmtest::FixturePath(QStringLiteral("attach_points_oracle.py")), aPath};
  if (!aKept.isEmpty()) arguments << aKept;
  QString output;
  EXPECT_EQ(qmtest::RunProgram(kPython, arguments, &output), 0) << output.toStdString();
  return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

// GDEF's attachment points stay with their glyphs: read, kept through a
// project's blocks, and written for the glyph ids of the export, also when a
// glyph left out moves every glyph after it.
TEST(GDEFAttachPoints, StayWithTheirGlyphsThroughTheExport) {
  const QString path = QStringLiteral("/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf");
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "fonts-noto-core is not installed";
  if (!QFileInfo::exists(kPython) || !QFileInfo::exists(qmtest::kOts)) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  const QStringList source = AttachPointsOf(path);
  ASSERT_FALSE(source.isEmpty());
  EXPECT_EQ(source[0], QStringLiteral("823"));
  TFontContainer read;
  qmtest::ImportWithSourceNames(read, path);
  // The first glyph with points, by glyph order: every glyph with points after it moves.
  int32_t first = -1;
  for (int32_t g = 0; g < read.Count() && first < 0; ++g)
    if (!read.Items(g)->AttachPoints().empty()) first = g;
  ASSERT_GE(first, 0);
  const QString firstName = read.Items(first)->Name();
  for (const bool leaveOut : {false, true}) {
    SCOPED_TRACE(leaveOut ? "first glyph with points left out" : "every glyph");
    // Through the project's blocks, as a saved project reopens.
    TFontContainer doc;
    qmtest::LoadFontBlock(doc, qmtest::FontBlockBytes(read));
    TMemoryStream side;
    fontsidedata::SaveToStream(read, side);
    side.SetPosition(0);
    QStringList warnings;
    fontsidedata::LoadFromStream(doc, side, warnings);
    ASSERT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    if (leaveOut) {
      doc.BeginUpdate();
      doc.Items(first)->SetExportOptions(TGlyphExportOptions{});
      doc.EndUpdate();
    }
    TCustomTTFExportOptions options;
    options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
    const QString exported = qmtest::TestOutputPath(QStringLiteral("attachpoints.ttf"));
    qmtest::WriteFile(exported, qmtest::ExportToBytes(doc, options));
    QString output;
    EXPECT_EQ(qmtest::RunProgram(qmtest::kOts, {exported, exported + QStringLiteral(".ots")}, &output), 0)
        << output.toStdString();
    // The glyphs nothing uses leave the export with their points; every
    // other keeps its own, the one left out has none.
    const QStringList written = AttachPointsOf(exported);
    const QStringList expected = AttachPointsOf(path, exported);
    EXPECT_TRUE(written == expected) << "written " << written.value(0).toStdString() << ", of the source "
                                     << expected.value(0).toStdString();
    ASSERT_FALSE(written.isEmpty());
    EXPECT_GT(written[0].toInt(), 800);
    const bool hasFirst = std::any_of(written.begin(), written.end(),
                                      [&](const QString& aLine) { return aLine.startsWith(firstName + QStringLiteral(": ")); });
    EXPECT_EQ(hasFirst, !leaveOut);
  }
}

// A ligature takes the components the font gives it: the most its mark-to-
// ligature records have, else what its ligature rules join, none where
// neither speaks of it (so one in use). A record of fewer components than
// the rule joins stays so (U+FDF0 of Noto Sans Arabic: two, of three letters). The count a new glyph starts with is no such word, and
// a glyph of another class keeps it. The export then writes each record with
// the components it was read with (fontTools reads both fonts).
TEST(GDEFLigatures, TakeTheComponentsTheFontGivesThem) {
  const QString fixture = qmtest::FixturePath(QStringLiteral("gdef/ligatures.ttf"));
  qmtest::TReferenceData data;
  TFontContainer doc;
  qmtest::ImportWithSourceNames(doc, fixture);
  const struct {
    const char* Glyph;
    int32_t Count;
    int32_t Used;
  } cases[] = {
      {"lig1", 1, 1},  // one component in its record
      {"lig3", 3, 3},  // three in its record, its rule joins two
      {"ligR", 3, 3},  // three in its rule
      {"ligX", 0, 1},  // nothing says
      {"lig2", 2, 2},  // two in its record, its rule joins three
      {"a", 2, 1},
      {"acutecomb", 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Glyph);
    const int32_t index = doc.GlyphIndexByName(QString::fromLatin1(c.Glyph));
    ASSERT_GE(index, 0);
    EXPECT_EQ(doc.Items(index)->LigaCompCount(), c.Count);
    EXPECT_EQ(doc.Items(index)->LigaCompCountUsed(), c.Used);
  }
  if (!QFileInfo::exists(kPython)) GTEST_SKIP() << "python3 is missing";
  const QString exported = qmtest::TestOutputPath(QStringLiteral("ligatures.ttf"));
  TCustomTTFExportOptions options;
  options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
  qmtest::WriteFile(exported, qmtest::ExportToBytes(doc, options));
  QString output;
  EXPECT_EQ(qmtest::RunProgram(kPython, {qmtest::FixturePath(QStringLiteral("ligature_components_oracle.py")), fixture,
                                         exported},
                               &output),
            0)
      << output.toStdString();
  EXPECT_EQ(output.trimmed(), QStringLiteral("OK"));
}
