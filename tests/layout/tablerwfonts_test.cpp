// Real fonts read and written back: the written GSUB, GPOS and GDEF spliced
// into a copy pass ots-sanitize, fontTools decodes the same lookups
// (otl_roundtrip.py's canonical form), hb-shape gives the same glyphs and
// positions, and a second round trip writes the same bytes.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <utility>

#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/tablename.h"
#include "fontdata/unitwarningcollector.h"
#include "layout/featureset.featureparams.h"
#include "layout/featureset.glyphclass.h"
#include "support/testsupport.h"
#include "tablerwtestsupport.h"
#include "variations/variations.axes.h"

using namespace qm;
using tablerwtest::RunTool;
using tablerwtest::SaveFile;
using tablerwtest::TTableDocument;
using tablerwtest::TToolRun;

namespace {

struct TWritten {
  QByteArray GSUB;
  QByteArray GPOS;
  QByteArray GDEF;
};

void AddAxes(TTableDocument& aDocument, const QByteArray& aFvar) {
  if (aFvar.size() < 16) return;
  TMemoryStream stream(aFvar);
  stream.SetPosition(4);
  const uint16_t axesOffset = ReadUInt16BE(stream);
  ReadUInt16BE(stream);
  const uint16_t count = ReadUInt16BE(stream);
  const uint16_t size = ReadUInt16BE(stream);
  for (uint16_t i = 0; i < count; ++i) {
    stream.SetPosition(axesOffset + int64_t(i) * size);
    TVariationAxis* axis = aDocument.Font.VariationAxes().AddVariationAxis();
    axis->AxisTag = ReadTag(stream);
    axis->minValue = int32_t(ReadUInt32BE(stream)) / 65536.0;
    axis->defaultValue = int32_t(ReadUInt32BE(stream)) / 65536.0;
    axis->maxValue = int32_t(ReadUInt32BE(stream)) / 65536.0;
  }
  aDocument.Font.VariationAxes().RebuildIds();
}

// As the export does before writing: the feature parameters become the
// features' FeatureParams, their texts name records.
QByteArray Write(TTableDocument& aDocument) {
  TNameList names;
  aDocument.Set().FeatureParams().AddToName(names, aDocument.Set().Features());
  return aDocument.Write();
}

// Each table from a set of its own; the GPOS set numbers its mark filtering
// sets as the GSUB writer left them, so GDEF, written last, fits both.
TWritten Rewrite(const QMap<QByteArray, QByteArray>& aTables) {
  const int32_t glyphs = tablerwtest::GlyphCountOf(aTables);
  TTableDocument gsub(glyphs);
  TTableDocument gpos(glyphs);
  TWritten written;
  for (TTableDocument* doc : {&gsub, &gpos}) {
    AddAxes(*doc, aTables.value("fvar"));
    tablerwtest::ImportGDEF(*doc, aTables.value("GDEF"));
  }
  if (aTables.contains("GSUB")) {
    tablerwtest::ReadTable(gsub.Set(), aTables.value("GSUB"), false);
    written.GSUB = Write(gsub);
  }
  for (const TGlyphClass* c : gsub.Set().FilterClasses().List()) {
    std::vector<int> ids;
    for (const TGlyphContainer* glyph : c->Glyphs()) ids.push_back(glyph->GlyphIndex());
    gpos.Set().FilterClasses().AddUnique(gpos.ClassOf(ids.size() == 1 ? std::vector<int>{ids[0]} : ids));
  }
  if (aTables.contains("GPOS")) {
    tablerwtest::ReadTable(gpos.Set(), aTables.value("GPOS"), true);
    written.GPOS = Write(gpos);
  }
  written.GDEF = gpos.WriteGDEF();
  return written;
}

const QStringList kLatinSamples = {QStringLiteral("The quick brown fox"), QStringLiteral("AVATAR Tofu office fifl"),
                                   QStringLiteral("ÅÉÎõü ñ ǅ")};

// Reads, writes, splices and checks one font, shaping the cmap characters
// and the samples; answers false when a tool is missing.
bool CheckFont(const QString& aFont, const QStringList& aSamples = kLatinSamples) {
  const QString python = QStringLiteral("/usr/bin/python3");
  const QString script = qmtest::FixturePath(QStringLiteral("otl_roundtrip.py"));
  const QString ots = QStringLiteral("/usr/bin/ots-sanitize");
  const QString shaper = QStringLiteral("/usr/bin/hb-shape");
  for (const QString& tool : {python, script, ots, shaper})
    if (!QFileInfo::exists(tool)) return false;
  const QMap<QByteArray, QByteArray> tables = tablerwtest::ReadFontTables(aFont);
  EXPECT_GT(tablerwtest::GlyphCountOf(tables), 0) << aFont.toStdString();

  TWarningCollector::TListener old =
      TWarningCollector::SetListener([](const QString& aMsg) { ADD_FAILURE() << "warning: " << aMsg.toStdString(); });
  const TWritten written = Rewrite(tables);
  TWarningCollector::SetListener(old);

  QTemporaryDir dir;
  const QString copy = dir.filePath(QStringLiteral("copy.ttf"));
  QStringList splice{script, QStringLiteral("splice"), aFont, copy};
  if (tables.contains("GSUB"))
    splice << QStringLiteral("GSUB=") + SaveFile(dir.filePath(QStringLiteral("GSUB.bin")), written.GSUB);
  if (tables.contains("GPOS"))
    splice << QStringLiteral("GPOS=") + SaveFile(dir.filePath(QStringLiteral("GPOS.bin")), written.GPOS);
  splice << QStringLiteral("GDEF=") + SaveFile(dir.filePath(QStringLiteral("GDEF.bin")), written.GDEF);
  const TToolRun spliced = RunTool(python, splice);
  EXPECT_EQ(spliced.ExitCode, 0) << spliced.Output.toStdString();

  const TToolRun sanitized = RunTool(ots, {copy, dir.filePath(QStringLiteral("sanitized.ttf"))});
  EXPECT_EQ(sanitized.ExitCode, 0) << sanitized.Output.toStdString();
  const TToolRun compared = RunTool(python, {script, QStringLiteral("compare"), aFont, copy});
  EXPECT_EQ(compared.ExitCode, 0) << compared.Output.toStdString();
  const TToolRun shaped = RunTool(python, QStringList{script, QStringLiteral("shape"), aFont, copy} + aSamples);
  EXPECT_EQ(shaped.ExitCode, 0) << shaped.Output.toStdString();

  // The copy read again writes the same bytes.
  const TWritten again = Rewrite(tablerwtest::ReadFontTables(copy));
  EXPECT_TRUE(again.GSUB == written.GSUB) << "GSUB differs after a second round trip";
  EXPECT_TRUE(again.GPOS == written.GPOS) << "GPOS differs after a second round trip";
  EXPECT_TRUE(again.GDEF == written.GDEF) << "GDEF differs after a second round trip";
  return true;
}

}  // namespace

TEST(TableRoundTrip, RealFonts) {
  // Class kerning with class 0 rows, large mark sets, CFF outlines, and the
  // context lookups of the Indic fonts (format 2 with class 0 input).
  const QStringList devanagari = {QStringLiteral("हिन्दी नमस्ते क्षत्रिय श्रीमान"),
                                  QStringLiteral("प्रधानमंत्री राष्ट्र संस्कृत ज्ञान हृदय ऋषि"),
                                  QStringLiteral("र्कि द्द्ध ट्ट क्ष्म्य")};
  const QStringList gujarati = {QStringLiteral("ગુજરાતી નમસ્તે ક્ષત્રિય શ્રીમાન"),
                                QStringLiteral("પ્રધાનમંત્રી રાષ્ટ્ર સંસ્કૃત જ્ઞાન હૃદય ઋષિ"), QStringLiteral("ર્કિ દ્દ્ધ ટ્ટ ક્ષ્મ્ય")};
  const std::pair<const char*, QStringList> fonts[] = {
      {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", kLatinSamples},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", kLatinSamples},
      {"/usr/share/fonts/truetype/noto/NotoSansSyriac-Regular.ttf", kLatinSamples},
      {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", kLatinSamples},
      {"/usr/share/fonts/truetype/charis/CharisSIL-Regular.ttf", kLatinSamples},
      {"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", kLatinSamples},
      {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf", devanagari},
      {"/usr/share/fonts/truetype/noto/NotoSansGujarati-Regular.ttf", gujarati},
  };
  int checked = 0;
  for (const auto& [name, samples] : fonts) {
    const QString font = QString::fromLatin1(name);
    if (!QFileInfo::exists(font)) continue;
    SCOPED_TRACE(font.toStdString());
    if (!CheckFont(font, samples)) GTEST_SKIP() << "fontTools, ots-sanitize or hb-shape is not available";
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no real fonts installed";
}

TEST(TableRoundTrip, TheFeaLibFixture) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("layout.ttf"));
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"), {qmtest::FixturePath(QStringLiteral("make_otl_fixture.py")), path});
  if (!process.waitForFinished(120000) || process.exitCode() != 0) GTEST_SKIP() << "fontTools is not available";
  if (!CheckFont(path)) GTEST_SKIP() << "fontTools, ots-sanitize or hb-shape is not available";
}
