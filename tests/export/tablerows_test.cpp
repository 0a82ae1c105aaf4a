// The tables an export writes come from the table list's rows: each output
// of a TrueType, a CFF and a CFF2 fixture has exactly the tables its kind
// calls for, and between them they write every row that has an export step,
// so a row whose table the export leaves out fails here.
#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include "document/fontcontainer.h"
#include "export/exportoptions.h"
#include "export/exporttestsupport.h"
#include "layout/tablerwtestsupport.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "tables/tablelist.h"

using namespace qm;

namespace {

struct TRowsCase {
  const char* Name;
  const char* Fixture;
  TExportVar Var;
  bool CFF;
  QStringList Tables;  // the tables written, in tag order
};

// The tables of every output kind: the base tables, then the conditional
// ones and the later steps'.
const QStringList kBase = {"OS/2", "cmap", "head", "hhea", "hmtx", "maxp", "name", "post"};

QStringList Sorted(QStringList aTags) {
  aTags.sort();
  return aTags;
}

QStringList WithBase(const QStringList& aTags) { return Sorted(kBase + aTags); }

const TRowsCase kCases[] = {
    {"TrueType variable", "tablerows/tablerows.ttf", TExportVar::evVariable, false,
     WithBase({"glyf", "loca", "COLR", "CPAL", "SVG ", "gasp", "vhea", "vmtx", "meta", "fpgm", "prep", "cvt ", "GSUB",
               "GPOS", "GDEF", "DSIG", "STAT", "avar", "fvar", "gvar", "HVAR", "MVAR"})},
    // The static instance keeps STAT; the variable tables go.
    {"TrueType static instance", "tablerows/tablerows.ttf", TExportVar::evSingleInstance, false,
     WithBase({"glyf", "loca", "COLR", "CPAL", "SVG ", "gasp", "vhea", "vmtx", "meta", "fpgm", "prep", "cvt ", "GSUB",
               "GPOS", "GDEF", "DSIG", "STAT"})},
    // PostScript outlines: no gasp and no instructions, no gvar.
    {"CFF2 from TrueType", "tablerows/tablerows.ttf", TExportVar::evVariable, true,
     WithBase({"CFF2", "COLR", "CPAL", "SVG ", "vhea", "vmtx", "meta", "GSUB", "GPOS", "GDEF", "DSIG", "STAT", "avar",
               "fvar", "HVAR", "MVAR"})},
    // A PostScript font's vertical origins come back in VORG.
    {"CFF2 variable", "cffexport/vertical2.otf", TExportVar::evVariable, true,
     WithBase({"CFF2", "vhea", "vmtx", "VORG", "STAT", "fvar", "HVAR"})},
    {"CFF static instance", "cffexport/vertical2.otf", TExportVar::evSingleInstance, true,
     WithBase({"CFF ", "vhea", "vmtx", "VORG", "STAT"})},
};

}  // namespace

TEST(TableRows, EachOutputWritesTheRowsItsKindCallsFor) {
  qmtest::TReferenceData data;
  QSet<QString> written;
  for (const TRowsCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    TFontContainer doc;
    qmtest::ImportWithSourceNames(doc, qmtest::FixturePath(QString::fromLatin1(c.Fixture)));
    TCustomTTFExportOptions options;
    options.ExportAsCFF = c.CFF;
    options.ExportVar = c.Var;
    options.ColorFormat = TColorFormat::cfBoth;
    // With the legacy data, the signature beside the layout tables.
    options.ExcludeLegacyFontData = false;
    const QByteArray font = qmtest::ExportToBytes(doc, options);
    const QStringList tags = Sorted(qmtest::TableTags(font));
    EXPECT_EQ(tags, c.Tables) << tags.join(QLatin1Char(',')).toStdString();
    for (const QString& tag : tags) written << tag;
    if (qmtest::HavePythonAndOts()) {
      const QString path = tablerwtest::SaveFile(qmtest::OutputPath(QStringLiteral("rows-%1.%2").arg(
                                                     QString::fromLatin1(c.Name).replace(QLatin1Char(' '), '-'),
                                                     c.CFF ? QStringLiteral("otf") : QStringLiteral("ttf"))),
                                                 font);
      const tablerwtest::TToolRun ots = tablerwtest::RunTool(qmtest::kOts, {path});
      EXPECT_EQ(ots.ExitCode, 0) << ots.Output.toStdString();
    }
  }
  // Every row the export has a step for is written by one of the outputs.
  for (const TTableRow& row : TableRows())
    EXPECT_TRUE(row.Export == TExportStep::None || written.contains(QString::fromLatin1(row.Tag)))
        << row.Tag << " is written by none of the outputs";
}
