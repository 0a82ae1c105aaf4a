// What a CFF font's own tables say survives its open and CFF export: its
// glyph names, its Top DICT names and fixed-pitch flag, and a CID-keyed
// font's ROS, font DICTs and CIDs. fontTools reads the source and the
// export and says what each holds; ots-sanitize must accept the export.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "document/fontcontainer.h"
#include "export/exportoptions.h"
#include "export/exporttestsupport.h"
#include "metrics/stems.core.h"
#include "metrics/stems.font.h"
#include "support/documentedit.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "tables/truetypecollection.h"
#include "variations/variations.instances.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

const QString kCFFDump = QStringLiteral(R"(
import json, sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
cff = font['CFF '].cff
top = cff[cff.fontNames[0]]
out = {'glyphs': font.getGlyphOrder(), 'fixed': font['post'].isFixedPitch}
for key in ('FullName', 'FamilyName', 'Weight', 'isFixedPitch', 'ROS', 'CIDCount'):
    out[key] = top.rawDict.get(key)
print(json.dumps(out))
)");

// fontTools' reading of a font's CFF Top DICT names, its glyph order and post's fixed-pitch flag.
QJsonObject CFFDump(const QString& aPath) {
  QString output;
  const int code = qmtest::RunProgram(qmtest::kPython, {QStringLiteral("-c"), kCFFDump, aPath}, &output);
  EXPECT_EQ(code, 0) << output.toStdString();
  return QJsonDocument::fromJson(output.trimmed().toUtf8()).object();
}

// The font opened with the given naming and exported as CFF; the names the
// document held after the open come along.
QByteArray OpenAndExportAsCFF(const QString& aPath, TFixGlyphNames aNames, QStringList* aOpenedNames = nullptr) {
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.FixGlyphNames = aNames;
  importer.ImportFromFile(aPath);
  if (aOpenedNames) *aOpenedNames = qmtest::GlyphNamesOf(doc);
  TCustomTTFExportOptions options;
  options.ExportAsCFF = true;
  return qmtest::ExportToBytes(doc, options);
}

QStringList Strings(const QJsonValue& aValue) {
  QStringList result;
  for (const QJsonValue& v : aValue.toArray()) result << v.toString();
  return result;
}

const QString kCantarell = QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf");

}  // namespace

// Cantarell's charset holds production names (uni1EAE, not Abreveacute):
// told to keep names, or left to decide for a CFF font, the import keeps
// every one of them, and the export writes each glyph it keeps by that name
// (the 26 glyphs nothing reaches leave).
TEST(CFFSourceNames, GlyphNamesStayAsTheFontGivesThem) {
  if (!qmtest::HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  if (!QFileInfo::exists(kCantarell)) GTEST_SKIP() << "fonts-cantarell is not installed";
  qmtest::TReferenceData data;
  const QStringList source = Strings(CFFDump(kCantarell).value(QStringLiteral("glyphs")));
  ASSERT_EQ(source.size(), 1322);
  for (const TFixGlyphNames names : {TFixGlyphNames::fgnNever, TFixGlyphNames::fgnAuto}) {
    SCOPED_TRACE(int(names));
    QStringList opened;
    const QString out = qmtest::TestOutputPath(QStringLiteral("cantarell-names-%1.otf").arg(int(names)));
    qmtest::WriteFile(out, OpenAndExportAsCFF(kCantarell, names, &opened));
    EXPECT_EQ(opened, source);
    const QStringList exported = Strings(CFFDump(out).value(QStringLiteral("glyphs")));
    EXPECT_GT(exported.size(), 1290);
    QStringList renamed;
    for (const QString& name : exported)
      if (!source.contains(name)) renamed << name;
    EXPECT_TRUE(renamed.isEmpty()) << renamed.size() << " renamed, first " << renamed.mid(0, 10).join(' ').toStdString();
  }
}

namespace {

const QString kURW = QStringLiteral("/usr/share/fonts/opentype/urw-base35/");

}  // namespace

// The Top DICT's names and post's fixed-pitch flag as fontTools reads them
// in the source come back in the export: C059's FullName differs from its
// Windows name 4, the URW Weight from the subfamily, Cantarell-Thin's and
// -Light's FamilyName from their name 1, and NimbusMonoPS's PANOSE does not
// say monospaced.
TEST(CFFSourceNames, TopDictNamesAndFixedPitchAreKept) {
  if (!qmtest::HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  qmtest::TReferenceData data;
  const QStringList fonts = {kURW + QStringLiteral("C059-BdIta.otf"), kURW + QStringLiteral("NimbusMonoPS-Regular.otf"),
                             kURW + QStringLiteral("NimbusSans-Bold.otf"),
                             QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-Thin.otf"),
                             QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-Light.otf"),
                             QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-ExtraBold.otf")};
  for (const QString& path : fonts) {
    SCOPED_TRACE(path.toStdString());
    if (!QFileInfo::exists(path)) continue;
    const QJsonObject source = CFFDump(path);
    const QString out = qmtest::TestOutputPath(QFileInfo(path).completeBaseName() + QStringLiteral(".names.otf"));
    qmtest::WriteFile(out, OpenAndExportAsCFF(path, TFixGlyphNames::fgnAuto));
    const QJsonObject exported = CFFDump(out);
    for (const char* key : {"FullName", "FamilyName", "Weight", "fixed"})
      EXPECT_EQ(exported.value(QLatin1String(key)).toVariant().toString().toStdString(),
                source.value(QLatin1String(key)).toVariant().toString().toStdString())
          << key;
    EXPECT_EQ(exported.value(QStringLiteral("isFixedPitch")).toInt(), source.value(QStringLiteral("fixed")).toInt() != 0);
  }
}

// A name the user changes is the one the Top DICT follows.
TEST(CFFSourceNames, AChangedNameIsFollowed) {
  const QString path = kURW + QStringLiteral("C059-BdIta.otf");
  if (!qmtest::HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "fonts-urw-base35 is not installed";
  qmtest::TReferenceData data;
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.FixGlyphNames = TFixGlyphNames::fgnAuto;
  importer.ImportFromFile(path);
  TVarInstance& instance = doc.GetDefaultVarInstance();
  instance.NameFontFamily.SetDefaultName(QStringLiteral("Ceeoh"));
  instance.NameFullFontName.SetDefaultName(QStringLiteral("Ceeoh Bold Italic"));
  TCustomTTFExportOptions options;
  options.ExportAsCFF = true;
  const QString out = qmtest::TestOutputPath(QStringLiteral("C059-renamed.otf"));
  qmtest::WriteFile(out, qmtest::ExportToBytes(doc, options));
  const QJsonObject exported = CFFDump(out);
  EXPECT_EQ(exported.value(QStringLiteral("FamilyName")).toString(), QStringLiteral("Ceeoh"));
  EXPECT_EQ(exported.value(QStringLiteral("FullName")).toString(), QStringLiteral("Ceeoh Bold Italic"));
  EXPECT_EQ(exported.value(QStringLiteral("Weight")).toString(), QStringLiteral("Bold"));
}

namespace {

const QString kCFFRoundTrip = QStringLiteral(R"(
import json, sys, tempfile
from fontTools.ttLib import TTFont
def keying(path):
    font = TTFont(path)
    cff = font['CFF '].cff
    top = cff.topDictIndex[0]
    order = font.getGlyphOrder()
    return {'ROS': list(top.ROS) if hasattr(top, 'ROS') else None,
            'fds': [fd.Private.rawDict.get('BlueValues') for fd in top.FDArray] if hasattr(top, 'FDArray') else None,
            'cids': sorted(int(n[3:]) for n in order if n.startswith('cid')),
            'strings': len(cff.strings.strings)}
out = {'source': keying(sys.argv[1]), 'export': keying(sys.argv[2])}
again = TTFont(sys.argv[2])
for name in again.getGlyphOrder()[:50]:
    again.getGlyphSet()[name].draw(__import__('fontTools.pens.recordingPen', fromlist=['x']).RecordingPen())
with tempfile.NamedTemporaryFile(suffix='.otf') as f:
    again.save(f.name)
    out['saved'] = len(TTFont(f.name).getGlyphOrder())
print(json.dumps(out))
)");

}  // namespace

// The first font of Noto Sans CJK's collection is CID-keyed, 65,535 glyphs:
// exported, it stays CID-keyed with its ROS, its font DICTs and its CIDs,
// keeps its VORG and its side bearings, ots-sanitize accepts it, fontTools
// reads it and saves it again, and hb-shape sets vertical text in it as in
// the source. About a minute: run before a release, ctest -L fontsweep.
TEST(CFFSourceKeying, ACIDKeyedFontStaysCIDKeyed) {
  if (qEnvironmentVariableIsEmpty("QM_FONT_SWEEP")) GTEST_SKIP() << "set QM_FONT_SWEEP=1 to run";
  const QString collection = QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  if (!qmtest::HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  if (!QFileInfo::exists(collection)) GTEST_SKIP() << "fonts-noto-cjk is not installed";
  qmtest::TReferenceData data;
  TTrueTypeCollection fonts;
  fonts.ExtractFontInfoFromFile(collection);
  ASSERT_GT(fonts.TheGeneralFontInfoList.Count(), 0);
  fonts.TheGeneralFontInfoList.GetGeneralFontInfo(0)->Selected = true;
  const QString folder = qmtest::TestOutputPath(QStringLiteral("cjk"));
  QDir().mkpath(folder);
  fonts.SaveExtractedTrueTypeFontsToFileFromFile(collection, folder, QStringLiteral("member"));
  const QString member = folder + QStringLiteral("/member0.ttf");
  const QString out = folder + QStringLiteral("/export.otf");
  qmtest::WriteFile(out, OpenAndExportAsCFF(member, TFixGlyphNames::fgnAuto));
  QString output;
  EXPECT_EQ(qmtest::RunProgram(qmtest::kOts, {out}, &output), 0) << output.toStdString();
  ASSERT_EQ(qmtest::RunProgram(qmtest::kPython, {QStringLiteral("-c"), kCFFRoundTrip, member, out}, &output), 0)
      << output.toStdString();
  const QJsonObject result = QJsonDocument::fromJson(output.trimmed().toUtf8()).object();
  const QJsonObject source = result.value(QStringLiteral("source")).toObject();
  const QJsonObject exported = result.value(QStringLiteral("export")).toObject();
  ASSERT_FALSE(source.value(QStringLiteral("ROS")).isNull());
  EXPECT_EQ(exported.value(QStringLiteral("ROS")), source.value(QStringLiteral("ROS")));
  EXPECT_EQ(exported.value(QStringLiteral("fds")), source.value(QStringLiteral("fds")));
  EXPECT_EQ(exported.value(QStringLiteral("cids")), source.value(QStringLiteral("cids")));
  EXPECT_LT(exported.value(QStringLiteral("strings")).toInt(), 100);
  EXPECT_EQ(result.value(QStringLiteral("saved")).toInt(), 65535);
  // Its vertical origins, vertical and horizontal metrics stay as the font
  // has them, and hb-shape lays out vertical text as in the source.
  const QString metrics = QStringLiteral(
      "import sys\nfrom fontTools.ttLib import TTFont\n"
      "a, b = TTFont(sys.argv[1], lazy=True), TTFont(sys.argv[2], lazy=True)\n"
      "print(a['VORG'].defaultVertOriginY == b['VORG'].defaultVertOriginY, "
      "a['VORG'].VOriginRecords == b['VORG'].VOriginRecords)\n"
      "for tag in ('vmtx', 'hmtx'):\n"
      "    print(tag, [n for n, v in a[tag].metrics.items() if b[tag].metrics.get(n) != v][:10])\n");
  ASSERT_EQ(qmtest::RunProgram(qmtest::kPython, {QStringLiteral("-c"), metrics, member, out}, &output), 0)
      << output.toStdString();
  EXPECT_EQ(output.trimmed(), QStringLiteral("True True\nvmtx []\nhmtx []"));
  const QString hbShape = QStringLiteral("/usr/bin/hb-shape");
  if (!QFileInfo::exists(hbShape)) return;
  const auto vertical = [&](const QString& aPath) {
    QString laidOut;
    EXPECT_EQ(qmtest::RunProgram(hbShape, {QStringLiteral("--direction=ttb"), aPath,
                                           QStringLiteral("\u4E00\u300C\u3042\u300D\u30FC")},
                                 &laidOut),
              0);
    return laidOut.trimmed();
  };
  EXPECT_EQ(vertical(out), vertical(member));
}

// A CFF2 source whose Top DICT gives ItalicAngle 8224.125 and
// UnderlineThickness 8224 (make_damaged_cff2.py): its static CFF export is
// one ots-sanitize accepts, and fontTools reads those values from its Top
// DICT as they were.
TEST(CFFSourceDamage, ADamagedTopDictMakesAValidExport) {
  if (!qmtest::HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  const QString source = qmtest::TestOutputPath(QStringLiteral("damaged_cff2.otf"));
  QString skip;
  qmtest::RunFixtureScript(QStringLiteral("make_damaged_cff2.py"), {source}, skip);
  if (!QFileInfo::exists(source)) GTEST_SKIP() << skip.toStdString();
  TFontContainer doc;
  qmtest::ImportWithSourceNames(doc, source);
  TCustomTTFExportOptions options;
  options.ExportAsCFF = true;
  options.ExportVar = TExportVar::evSingleInstance;
  QByteArray font;
  const QString error = qmtest::ErrorOf([&] { font = qmtest::ExportToBytes(doc, options); });
  ASSERT_FALSE(font.isEmpty()) << error.toStdString();
  const QString out = qmtest::TestOutputPath(QStringLiteral("damaged_cff2.export.otf"));
  qmtest::WriteFile(out, font);
  QString output;
  EXPECT_EQ(qmtest::RunProgram(qmtest::kOts, {out}, &output), 0) << output.toStdString();
  const QString dump = QStringLiteral(
      "import sys\nfrom fontTools.ttLib import TTFont\ntop = TTFont(sys.argv[1])['CFF '].cff.topDictIndex[0]\n"
      "print(top.rawDict.get('ItalicAngle'), top.rawDict.get('UnderlineThickness'))");
  ASSERT_EQ(qmtest::RunProgram(qmtest::kPython, {QStringLiteral("-c"), dump, out}, &output), 0) << output.toStdString();
  EXPECT_EQ(output.trimmed(), QStringLiteral("8224.125 8224"));
}

namespace {

const QString kKeyingDump = QStringLiteral(R"(
import json, sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
top = font['CFF '].cff.topDictIndex[0]
order = font.getGlyphOrder()
print(json.dumps({'ROS': list(top.ROS) if hasattr(top, 'ROS') else None, 'glyphs': len(order),
                  'first': order[:3], 'last': order[-1]}))
)");

}  // namespace

// A name-keyed font whose glyph names need more custom strings than a CFF
// String INDEX holds (64,608 with the five Top DICT strings) is written
// CID-keyed (Adobe-Identity-0, CID = glyph index), with a message; one name
// fewer stays name-keyed. ots-sanitize accepts both, fontTools reads each.
TEST(CFFSourceKeying, TooManyCustomNamesAreWrittenCIDKeyed) {
  if (!qmtest::HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  qmtest::TReferenceData data;
  qmtest::TFreshUserSettings settings;
  AppSettings().FontExportExcludeUnusedGlyphs = false;
  // .notdef and A are standard strings: 64,603 custom names fill the index.
  for (const int custom : {64603, 64604}) {
    SCOPED_TRACE(custom);
    TFontContainer doc;
    doc.GlobalMetrics().fUnitsPerEm = 1000;
    doc.ForceDefaultInstance();
    doc.BeginUpdate();
    doc.AddGlyph()->SetName(QStringLiteral(".notdef"));
    doc.AddGlyph()->SetName(QStringLiteral("A"));
    for (int i = 0; i < custom; ++i) doc.AddGlyph()->SetName(QStringLiteral("g%1").arg(i, 5, 10, QLatin1Char('0')));
    doc.EndUpdate();
    QStringList warnings;
    TCustomTTFExportOptions options;
    options.ExportAsCFF = true;
    const QString out = qmtest::TestOutputPath(QStringLiteral("custom-names-%1.otf").arg(custom));
    qmtest::WriteFile(out, qmtest::ExportToBytes(doc, options, &warnings));
    QString output;
    EXPECT_EQ(qmtest::RunProgram(qmtest::kOts, {out}, &output), 0) << output.toStdString();
    ASSERT_EQ(qmtest::RunProgram(qmtest::kPython, {QStringLiteral("-c"), kKeyingDump, out}, &output), 0)
        << output.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(output.trimmed().toUtf8()).object();
    EXPECT_EQ(result.value(QStringLiteral("glyphs")).toInt(), custom + 2);
    const QString message = QStringLiteral(
        "The 64606 glyph names need more strings than a CFF table can hold: the font is written CID-keyed "
        "(Adobe-Identity-0), each glyph's CID its glyph index, without glyph names.");
    if (custom == 64603) {
      EXPECT_TRUE(result.value(QStringLiteral("ROS")).isNull());
      EXPECT_EQ(Strings(result.value(QStringLiteral("first"))),
                (QStringList{QStringLiteral(".notdef"), QStringLiteral("A"), QStringLiteral("g00000")}));
      EXPECT_EQ(result.value(QStringLiteral("last")).toString(), QStringLiteral("g64602"));
      EXPECT_FALSE(warnings.join(u'\n').contains(QStringLiteral("CID-keyed")));
    } else {
      EXPECT_EQ(result.value(QStringLiteral("ROS")).toArray(),
                (QJsonArray{QStringLiteral("Adobe"), QStringLiteral("Identity"), 0}));
      EXPECT_EQ(Strings(result.value(QStringLiteral("first"))),
                (QStringList{QStringLiteral(".notdef"), QStringLiteral("cid00001"), QStringLiteral("cid00002")}));
      EXPECT_EQ(result.value(QStringLiteral("last")).toString(), QStringLiteral("cid64605"));
      EXPECT_TRUE(warnings.contains(message)) << warnings.join(u'\n').toStdString();
    }
  }
}

// A CFF font whose only glyph in use is .notdef (a is mapped to nothing):
// the default export leaves a out. Readers refuse a CFF table of one glyph
// (ots-sanitize: "Failed to parse Top DICT Data"), so the PostScript export
// is refused with a message, where it wrote such a file and said nothing;
// the TrueType export of .notdef alone passes ots-sanitize.
TEST(CFFSourceNotdef, AFontOfNotdefAloneIsWrittenValidOrNotAtAll) {
  if (!qmtest::HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  qmtest::TReferenceData data;
  qmtest::TFreshUserSettings settings;
  AppSettings().FontExportExcludeUnusedGlyphs = true;
  for (const bool postScript : {true, false}) {
    SCOPED_TRACE(postScript ? "CFF" : "TrueType");
    TFontContainer doc;
    qmtest::ImportWithSourceNames(doc, qmtest::FixturePath(QStringLiteral("cffexport/notdefonly.otf")));
    ASSERT_EQ(doc.Count(), 2);
    TCustomTTFExportOptions options;
    options.ExportAsCFF = postScript;
    QByteArray font;
    const QString error = qmtest::ErrorOf([&] { font = qmtest::ExportToBytes(doc, options); });
    if (postScript) {
      EXPECT_TRUE(font.isEmpty());
      EXPECT_EQ(error, QStringLiteral("Only .notdef is included for this export: a font of PostScript outlines needs "
                                      "another glyph, as readers refuse a CFF table of one glyph. Include a glyph "
                                      "(unused glyphs are left out) or export TrueType outlines."));
      continue;
    }
    ASSERT_FALSE(font.isEmpty()) << error.toStdString();
    const QString out = qmtest::TestOutputPath(QStringLiteral("notdefonly.ttf"));
    qmtest::WriteFile(out, font);
    QString output;
    EXPECT_EQ(qmtest::RunProgram(qmtest::kOts, {out}, &output), 0) << output.toStdString();
    const QString dump =
        QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\nprint(TTFont(sys.argv[1]).getGlyphOrder())");
    ASSERT_EQ(qmtest::RunProgram(qmtest::kPython, {QStringLiteral("-c"), dump, out}, &output), 0)
        << output.toStdString();
    EXPECT_EQ(output.trimmed(), QStringLiteral("['.notdef']"));
  }
  // With the unused glyph kept, the PostScript export is valid.
  AppSettings().FontExportExcludeUnusedGlyphs = false;
  TFontContainer doc;
  qmtest::ImportWithSourceNames(doc, qmtest::FixturePath(QStringLiteral("cffexport/notdefonly.otf")));
  TCustomTTFExportOptions options;
  options.ExportAsCFF = true;
  const QString out = qmtest::TestOutputPath(QStringLiteral("notdefonly.otf"));
  qmtest::WriteFile(out, qmtest::ExportToBytes(doc, options));
  QString output;
  EXPECT_EQ(qmtest::RunProgram(qmtest::kOts, {out}, &output), 0) << output.toStdString();
}

namespace {

const QString kPrivateDump = QStringLiteral(R"(
import json, sys
from fontTools.ttLib import TTFont
keys = ('BlueValues', 'OtherBlues', 'FamilyBlues', 'FamilyOtherBlues', 'BlueScale', 'BlueShift', 'BlueFuzz',
        'StdHW', 'StdVW', 'StemSnapH', 'StemSnapV', 'ForceBold', 'LanguageGroup', 'ExpansionFactor')
private = TTFont(sys.argv[1])['CFF '].cff.topDictIndex[0].Private
print(json.dumps({k: getattr(private, k, None) for k in keys}, sort_keys=True))
)");

// fontTools' reading of the Private DICT of a font's first CFF font, every
// value it knows (its default where the DICT leaves one out, null for a
// value without a default).
QJsonObject PrivateDump(const QString& aPath) {
  QString output;
  const int code = qmtest::RunProgram(qmtest::kPython, {QStringLiteral("-c"), kPrivateDump, aPath}, &output);
  EXPECT_EQ(code, 0) << output.toStdString();
  return QJsonDocument::fromJson(output.trimmed().toUtf8()).object();
}

QString Shown(const QJsonObject& aObject) {
  return QString::fromUtf8(QJsonDocument(aObject).toJson(QJsonDocument::Compact));
}

// The font opened and exported as CFF, written to the test output folder.
QString ExportedAsCFF(TFontContainer& aDoc, const QString& aName) {
  TCustomTTFExportOptions options;
  options.ExportAsCFF = true;
  const QString out = qmtest::TestOutputPath(aName);
  qmtest::WriteFile(out, qmtest::ExportToBytes(aDoc, options));
  return out;
}

}  // namespace

// A CFF font's Private DICT comes back as the font has it, where the export
// once wrote what it worked out from the document: ForceBold from the weight
// (a regular font's stated true went out false, a bold font's false true),
// BlueValues sorted (Nimbus Sans lists its cap zone before its ascender
// zone), a standard stem the snap list lacks added to it, and a symbol
// font's flat zones and stated zero stems lost (D050000L).
TEST(CFFSourcePrivate, ThePrivateDictStaysAsTheFontHasIt) {
  if (!qmtest::HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  qmtest::TReferenceData data;
  qmtest::TFreshUserSettings settings;
  AppSettings().FontExportExcludeUnusedGlyphs = false;
  const QString fonts[] = {
      qmtest::FixturePath(QStringLiteral("cffexport/privateregular.otf")),
      qmtest::FixturePath(QStringLiteral("cffexport/privatebold.otf")),
      QStringLiteral("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"),
      QStringLiteral("/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf"),
      QStringLiteral("/usr/share/fonts/opentype/urw-base35/D050000L.otf"),
  };
  for (const QString& path : fonts) {
    SCOPED_TRACE(path.toStdString());
    if (!QFileInfo::exists(path)) continue;
    TFontContainer doc;
    qmtest::ImportWithSourceNames(doc, path);
    const QString out = ExportedAsCFF(doc, QFileInfo(path).completeBaseName() + QStringLiteral(".private.otf"));
    QString output;
    EXPECT_EQ(qmtest::RunProgram(qmtest::kOts, {out}, &output), 0) << output.toStdString();
    const QJsonObject source = PrivateDump(path), exported = PrivateDump(out);
    EXPECT_EQ(Shown(exported), Shown(source));
  }
}

// An edited stem is the document's: the export writes the stems it works
// out (the new standard width, the snap list with it), and the zones, the
// vertical stems and ForceBold nobody touched stay the font's.
TEST(CFFSourcePrivate, AnEditedStemIsWrittenAsTheDocumentHasIt) {
  if (!qmtest::HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  qmtest::TReferenceData data;
  qmtest::TFreshUserSettings settings;
  AppSettings().FontExportExcludeUnusedGlyphs = false;
  const QString path = qmtest::FixturePath(QStringLiteral("cffexport/privateregular.otf"));
  TFontContainer doc;
  qmtest::ImportWithSourceNames(doc, path);
  TStemsFont& stems = doc.Stems();
  const QString standard = stems.GetStandardID(TStemOrientation::soHorizontal);
  ASSERT_FALSE(standard.isEmpty());
  qmtest::Edit(doc, [&] { stems.StoredValuesOf(doc.FontMasters().DefaultMaster()).SetValue(standard, 85); });
  const QJsonObject source = PrivateDump(path);
  const QJsonObject exported = PrivateDump(ExportedAsCFF(doc, QStringLiteral("privateregular.editedstem.otf")));
  EXPECT_EQ(exported.value(QStringLiteral("StdHW")).toDouble(), 85);
  EXPECT_EQ(exported.value(QStringLiteral("StemSnapH")).toArray(), (QJsonArray{60, 70, 85, 90}));
  for (const char* key : {"BlueValues", "OtherBlues", "ForceBold", "StdVW", "StemSnapV"})
    EXPECT_EQ(exported.value(QLatin1String(key)), source.value(QLatin1String(key))) << key;
}

// post holds the italic angle as a 16.16 number (-15.300003051757812 for
// -15.3): the CFF export's Top DICT gives the shortest decimal of that
// number, which is what the font's own Top DICT said, and post keeps its
// number. The fixture, and URW's italics where installed.
TEST(CFFSourceTopDict, TheItalicAngleIsTheShortestDecimalOfPosts) {
  if (!qmtest::HavePythonAndOts()) GTEST_SKIP() << "python3 is missing";
  const QString dump = QStringLiteral(
      "import sys\nfrom fontTools.ttLib import TTFont\nfont = TTFont(sys.argv[1])\n"
      "top = font['CFF '].cff.topDictIndex[0]\n"
      "print(repr(top.rawDict.get('ItalicAngle', 0)), repr(font['post'].italicAngle))");
  const auto angles = [&](const QString& aPath) {
    QString output;
    EXPECT_EQ(qmtest::RunProgram(qmtest::kPython, {QStringLiteral("-c"), dump, aPath}, &output), 0)
        << output.toStdString();
    return output.trimmed();
  };
  const QString urw = QStringLiteral("/usr/share/fonts/opentype/urw-base35/");
  const QStringList fonts = {qmtest::FixturePath(QStringLiteral("cffexport/italicangle.otf")),
                             urw + QStringLiteral("NimbusRoman-BoldItalic.otf"),
                             urw + QStringLiteral("P052-BoldItalic.otf"),
                             urw + QStringLiteral("URWBookman-LightItalic.otf")};
  for (const QString& path : fonts) {
    if (!QFileInfo::exists(path)) continue;
    SCOPED_TRACE(path.toStdString());
    const QString written =
        qmtest::TestOutputPath(QStringLiteral("italic_") + QFileInfo(path).fileName());
    QFile out(written);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(OpenAndExportAsCFF(path, TFixGlyphNames::fgnNever));
    out.close();
    EXPECT_EQ(angles(written), angles(path));
  }
  EXPECT_EQ(angles(fonts[0]), QStringLiteral("-15.3 -15.300003051757812"));
}
