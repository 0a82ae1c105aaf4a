// The designspace export: master folder names; the fixture family (axes
// with maps, a discrete axis, labels, rules, instances, a variable font)
// read by the import, written, and read by designspaceLib as it read the
// source, then read back by the import; the two-master document built by
// fontmake into a variable font with the document's axes; the thread.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.geometry.h"
#include "formats/ufo/designspaceexporter.h"
#include "formats/ufo/designspaceimporter.h"
#include "formats/ufo/ufodatatypes.h"
#include "formats/ufo/ufoexportthreads.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.lookupsub.h"
#include "layout/featureset.variations.h"
#include "support/fontdatasuite.h"
#include "support/recordingui.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"
#include "outline/glyphlayers.h"

using namespace qm;

namespace {

// A file that cannot be opened gives an empty string, so the text checks that follow fail instead
// of crashing. It is opened without the Text flag, which would turn "\r\n" into "\n" on reading;
// the check on the exported file's line ends needs the raw bytes.
QString ReadText(const QString& aPath) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// Whatever an earlier run left is deleted before the folder is made again. Tests that count the
// folders under masters depend on this, since a leftover UFO would be counted too.
QString CleanFolder(const QString& aName) {
  const QString folder = qmtest::TestOutputPath(aName);
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  return folder;
}

// The document's axes as the check script reads them.
QString WriteAxes(TFontContainer& aDoc, const QString& aPath) {
  QJsonArray axes;
  for (int i = 0; i < aDoc.VariationAxes().Count(); ++i) {
    const TVariationAxis& axis = *aDoc.VariationAxes().Items(i);
    // Axes not marked used stay out of the expected list, so the script compares only the axes the
    // document really varies over.
    if (!axis.axisUsed) continue;
    QJsonArray maps;
    // Each map becomes a pair with the user value first: a map from 600 to 500 is written [600,
    // 500].
    for (const TAxisValueMap& map : axis.AxisValueMaps.Values()) maps.append(QJsonArray{map.fromCoordinate, map.toCoordinate});
    // The tag is trimmed because OpenType pads tags shorter than four letters with spaces.
    axes.append(QJsonObject{{"tag", TagToString(axis.AxisTag).trimmed()},
                            {"min", axis.minValue},
                            {"default", axis.defaultValue},
                            {"max", axis.maxValue},
                            {"maps", maps}});
  }
  QFile file(aPath);
  file.open(QIODevice::WriteOnly);
  file.write(QJsonDocument(axes).toJson());
  // Returning the path lets a caller put the call straight into an argument list: the file is then
  // written before the script that reads it starts.
  return aPath;
}

// Returns the script's exit code, 0 when everything agrees, and leaves its messages in aOutput.
// The arguments go by position: the designspace, the expected facts, the expected axes, a working
// folder, then optionally --build. A "-" holds the place of an expectation the caller does not
// have.
int RunCheck(const QStringList& aArguments, QString& aOutput) {
  return qmtest::RunProgram(QStringLiteral("/usr/bin/python3"),
                            QStringList{qmtest::FixturePath(QStringLiteral("ufo/check_designspace_export.py"))} + aArguments,
                            &aOutput);
}

// What the import made of a designspace, as comparable text.
QStringList DescribeDocument(TFontContainer& aDoc) {
  // Two documents count as equal when these lines are equal, so only what is put into a line is
  // compared. Axes and rules keep their order; master names, glyphs and the substitutions of a
  // rule are not covered and need checks of their own.
  QStringList lines;
  TVariationAxes& axes = aDoc.VariationAxes();
  for (int i = 0; i < axes.Count(); ++i) {
    const TVariationAxis& a = *axes.Items(i);
    QStringList maps;
    for (const TAxisValueMap& m : a.AxisValueMaps.Values()) maps << QStringLiteral("%1>%2").arg(m.fromCoordinate).arg(m.toCoordinate);
    lines << QStringLiteral("axis %1 %2 %3 %4 %5 %6 %7%8")
                 .arg(TagToString(a.AxisTag), TDesignSpaceExporter::AxisName(a))
                 .arg(a.minValue)
                 .arg(a.defaultValue)
                 .arg(a.maxValue)
                 .arg(a.axisDiscrete)
                 .arg(maps.join(QLatin1Char(',')), a.axisHidden ? QStringLiteral(" hidden") : QString());
  }
  TFontMasters& masters = aDoc.FontMasters();
  // Masters are described by location alone and sorted as text, so a round trip may list them in
  // another order, but a lost, added or moved master still changes the result.
  QStringList locations;
  for (int i = 0; i < masters.Count(); ++i) {
    QStringList values;
    for (int k = 0; k < masters.Items(i)->Coordinates().Count(); ++k) values << QString::number(masters.Items(i)->Coordinates()[k]);
    locations << QStringLiteral("master %1").arg(values.join(QLatin1Char(' ')));
  }
  locations.sort();
  lines << locations;
  // Condition limits are cut to three decimals, so 549.1234 and 549.1231 both read 549.123 and
  // tiny rounding in the written numbers does not fail the comparison.
  for (const TOpenTypeFeatureVariation* v : aDoc.FeatureSet().Variations().List()) {
    QStringList conditions;
    for (const TVarCondition* c : v->Conditions().List())
      conditions << QStringLiteral("%1 %2..%3").arg(TagToString(c->Axis->AxisTag)).arg(c->MinValue, 0, 'f', 3).arg(c->MaxValue, 0, 'f', 3);
    lines << QStringLiteral("rule ") + conditions.join(QStringLiteral(", "));
  }
  return lines;
}

// Tests derived from this class call ImportFamily first and return when it gives false. The
// failure is already recorded by then, so they need not report it again.
class DesignspaceExport : public qmtest::FontDataSuite {
 protected:
  // The fixture family of the import tests, imported.
  bool ImportFamily(TFontContainer& aDoc, QString& aFixtures) {
    aFixtures = CleanFolder(QStringLiteral("fixtures"));
    QString skip;
    qmtest::RunFixtureScript(QStringLiteral("ufo/make_ufo_fixtures.py"), {aFixtures}, skip);
    // EXPECT and not ASSERT: a fatal gtest assertion returns without a value and does not compile
    // in a function returning bool. The plain return below does the stopping.
    EXPECT_TRUE(skip.isEmpty()) << skip.toStdString();
    if (!skip.isEmpty()) return false;
    TDesignSpaceImporter importer(&aDoc, aFixtures + QStringLiteral("/family/Family.designspace"));
    importer.Import();
    return true;
  }
};

}  // namespace

TEST(DesignspaceForms, MasterFileNames) {
  struct TCase {
    QStringList Masters;
    QStringList Files;
  };
  // In "a:b?c" the colon and the question mark each turn into an underscore, which gives a_b_c.
  // When a name is already taken the later master gets _2 and keeps its own case, so "bold" after
  // "Bold" becomes bold_2. A name of one space counts as empty and falls back to "master".
  const TCase cases[] = {
      {{"Bold/Condensed", "Regular"}, {"masters/Bold_Condensed.ufo", "masters/Regular.ufo"}},
      {{"a:b?c", "x*y|z\"", "back\\slash"}, {"masters/a_b_c.ufo", "masters/x_y_z_.ufo", "masters/back_slash.ufo"}},
      // Equal without case and empty names get folders of their own.
      {{"Bold", "bold", "", " "}, {"masters/Bold.ufo", "masters/bold_2.ufo", "masters/master.ufo", "masters/master_2.ufo"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Masters.join(QLatin1Char(' ')).toStdString());
    TFontContainer doc;
    doc.Init(false, 0);
    doc.FontMasters().DefaultMaster()->SetName(c.Masters[0]);
    // The document already holds its default master, which took the first name, so masters are
    // added from the second name on. The result is expected in this same order.
    for (int i = 1; i < c.Masters.size(); ++i) doc.FontMasters().AddMaster()->SetName(c.Masters[i]);
    EXPECT_EQ(TDesignSpaceExporter::MasterFileNames(doc), c.Files);
  }
}

TEST_F(DesignspaceExport, TheFamilyReadsAsItsSourceAndBackThroughTheImport) {
  TFontContainer doc;
  QString fixtures;
  if (!ImportFamily(doc, fixtures)) return;
  const QString folder = CleanFolder(QStringLiteral("export"));
  const QString file = folder + QStringLiteral("/Family.designspace");
  TDesignSpaceExporter exporter;
  exporter.ExportToFile(doc, file);
  const QString text = ReadText(file);
  // Forms the peers read the same whatever the order: spot them in the text.
  for (const char* line : {"<map input=\"100\" output=\"20\"/>", "values=\"0 1\"",
                           "<label userminimum=\"650\" uservalue=\"700\" usermaximum=\"900\" name=\"Bold\"/>",
                           "<label uservalue=\"400\" linkeduservalue=\"700\" name=\"Book\"/>",
                           // The maximum is the axis's: left out.
                           "<condition name=\"Weight\" minimum=\"120\"/>",
                           "<dimension name=\"Weight\" uservalue=\"700\"/>",
                           "<sub name=\"dollar\" with=\"dollar.alt\"/>",
                           "<axis-subset name=\"Width\" uservalue=\"100\"/>"})
    EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();
  // The header is compared with its "\r\n" line ends, and the next check wants no line end after
  // the closing tag. Both pin the exact bytes, which an XML reader would not notice.
  EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<designspace format=\"5.0\">\r\n")));
  EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
  QString output;
  // Here the expectation is the facts file made together with the source family, so the script
  // judges the export by what was read from the original. The axes slot stays "-".
  EXPECT_EQ(RunCheck({file, fixtures + QStringLiteral("/family.json"), QStringLiteral("-"), folder}, output), 0)
      << output.toStdString();

  TFontContainer back;
  TDesignSpaceImporter importer(&back, file);
  importer.Import();
  // The second document has seen only the exported files, so equal descriptions mean that axes,
  // master locations and rule conditions survived the trip through disk.
  EXPECT_EQ(DescribeDocument(back), DescribeDocument(doc));
}

// A hidden axis is written hidden="1": designspaceLib and the import read it
// hidden again, the other axes stay shown.
TEST_F(DesignspaceExport, AHiddenAxisStaysHidden) {
  TFontContainer doc;
  QString fixtures;
  if (!ImportFamily(doc, fixtures)) return;
  TVariationAxis* width = nullptr;
  for (int i = 0; i < doc.VariationAxes().Count(); ++i)
    if (TagToString(doc.VariationAxes().Items(i)->AxisTag) == QLatin1String("wdth")) width = doc.VariationAxes().Items(i);
  // The loop leaves the pointer null when no axis has the tag; stopping here keeps the next line
  // from dereferencing it.
  ASSERT_NE(width, nullptr);
  width->axisHidden = true;
  const QString folder = CleanFolder(QStringLiteral("hidden"));
  const QString file = folder + QStringLiteral("/Family.designspace");
  TDesignSpaceExporter().ExportToFile(doc, file);
  QString output;
  // The %d in the script prints Python's True and False as 1 and 0, one "tag=flag" pair for each
  // axis in document order.
  ASSERT_EQ(qmtest::RunProgram(QStringLiteral("/usr/bin/python3"),
                               {QStringLiteral("-c"),
                                QStringLiteral("import sys; from fontTools.designspaceLib import DesignSpaceDocument as D; "
                                               "print(' '.join('%s=%d' % (a.tag, a.hidden) for a in D.fromfile(sys.argv[1]).axes))"),
                                file},
                               &output),
            0)
      << output.toStdString();
  EXPECT_EQ(output.trimmed(), QStringLiteral("wght=0 wdth=1 ital=0"));
  TFontContainer back;
  TDesignSpaceImporter(&back, file).Import();
  // The flag was set on the source document before the export, so its axis line ends in "hidden"
  // and a lost flag shows up here as a difference.
  EXPECT_EQ(DescribeDocument(back), DescribeDocument(doc));
}

TEST_F(DesignspaceExport, TheTwoMasterDocumentBuildsAVariableFont) {
  // The build at the end of each round needs fontmake, so the test is skipped, not failed, on a
  // machine without it.
  if (qmtest::InstalledTool(QStringLiteral("fontmake")).isEmpty()) GTEST_SKIP() << "fontmake is not installed";
  QString skip;
  const QString font = qmtest::TestOutputPath(QStringLiteral("two_masters.ttf"));
  qmtest::RunFixtureScript(QStringLiteral("make_two_master_font.py"), {font}, skip);
  ASSERT_TRUE(skip.isEmpty()) << skip.toStdString();
  // As read, and with a map that bends the weight axis (the masters stay at
  // its ends, so the outlines still fit).
  for (bool mapped : {false, true}) {
    SCOPED_TRACE(mapped ? "mapped" : "linear");
    TFontContainer doc;
    TOpenTypeImporter(doc).ImportFromFile(font);
    // Fatal, because the loop is about a document with two masters: the map set below assumes one
    // at each end of the weight axis.
    ASSERT_EQ(doc.FontMasters().Count(), 2);
    if (mapped) {
      TVariationAxis& axis = *doc.VariationAxes().Items(0);
      axis.AxisValueMaps.Clear();
      // User 600 is moved to design 500. From 400 to 700 that is a third of the way, where the
      // linear axis would be at two thirds. The ends map to themselves, so neither master changes
      // its place.
      for (const auto& [user, design] : {std::pair{400.0, 400.0}, {600.0, 500.0}, {700.0, 700.0}}) axis.AddMap(user, design);
    }
    QStringList names;
    // The names are taken before the export and compared after it: names changed for the UFOs must
    // not stay behind in the caller's document.
    for (TGlyphContainer* glyph : doc) names << glyph->Name();
    const QString folder = CleanFolder(mapped ? QStringLiteral("mapped") : QStringLiteral("linear"));
    const QString file = folder + QStringLiteral("/Two.designspace");
    TDesignSpaceExporter exporter;
    exporter.ExportToFile(doc, file);
    QStringList after;
    for (TGlyphContainer* glyph : doc) after << glyph->Name();
    EXPECT_EQ(after, names);
    QString output;
    // No facts file exists for this font, so the first expectation is "-" and the axes are written
    // from the document itself, including the map set above in the second round.
    EXPECT_EQ(RunCheck({file, QStringLiteral("-"), WriteAxes(doc, folder + QStringLiteral("/axes.json")),
                        folder + QStringLiteral("/build"), QStringLiteral("--build")},
                       output),
              0)
        << output.toStdString();
    TFontContainer back;
    TDesignSpaceImporter importer(&back, file);
    importer.Import();
    EXPECT_EQ(DescribeDocument(back), DescribeDocument(doc));
  }
}

// The masters keep the layout beside their feature files, as a UFO of its
// own does: the lookups come back in their order with their subtables,
// which a feature file alone cannot keep (NotoSans has contextual lookups
// before the lookups they call, and rules in subtables of their own).
TEST_F(DesignspaceExport, TheMastersKeepTheirLayout) {
  if (!QFileInfo::exists(qmtest::kNotoSansPath)) GTEST_SKIP() << "not installed";
  TFontContainer doc;
  TOpenTypeImporter(doc).ImportFromFile(qmtest::kNotoSansPath);
  const QString folder = CleanFolder(QStringLiteral("layout"));
  const QString file = folder + QStringLiteral("/Noto.designspace");
  TDesignSpaceExporter().ExportToFile(doc, file);
  const QString mastersFolder = folder + QStringLiteral("/masters");
  const QStringList masters = QDir(mastersFolder).entryList({QStringLiteral("*.ufo")}, QDir::Dirs, QDir::Name);
  // Fatal, because masters[0] is read next. The folder was emptied at the start, so the single
  // entry comes from this export.
  ASSERT_EQ(masters.size(), 1);
  EXPECT_TRUE(ReadText(mastersFolder + QLatin1Char('/') + masters[0] + QStringLiteral("/lib.plist"))
                  .contains(QLatin1String(kKeptLayoutLibKey)));
  // One line for each lookup with its name, type and number of subtables. Comparing the lists
  // catches a changed order as well as subtables that were merged or split.
  const auto lookups = [](TFontContainer& aDoc) {
    QStringList result;
    for (TAbstractFeatureSetLookup* lookup : aDoc.FeatureSet().Lookups())
      result << QStringLiteral("%1 %2/%3").arg(lookup->Name()).arg(lookup->GetInternalLookupType()).arg(lookup->SubTables().Count());
    return result;
  };
  TFontContainer back;
  TDesignSpaceImporter(&back, file).Import();
  EXPECT_EQ(lookups(back), lookups(doc));
}

TEST_F(DesignspaceExport, TheThreadEndsCancelledAfterTheMasterItWrites) {
  TFontContainer doc;
  QString fixtures;
  if (!ImportFamily(doc, fixtures)) return;
  qmtest::TRecordingUIService ui;
  const QString folder = CleanFolder(QStringLiteral("cancel"));
  TDesignspaceExportThread thread(doc, nullptr, folder + QStringLiteral("/Family.designspace"));
  // The capture copies the thread's own handler before the assignment replaces it. Calling the
  // member from inside the lambda instead would call the lambda again without end. The copy is
  // still called, so the thread's own progress handling goes on.
  thread.Exporter().OnProgress = [&, forward = thread.Exporter().OnProgress](const QString& aText, int32_t aPercent) {
    forward(aText, aPercent);
    // The abort is asked for when a master is announced, that is, while the export is at work on
    // it.
    if (aText.startsWith(QStringLiteral("Master: "))) thread.Abort();
  };
  const TActionStatus status = ui.RunWithProgress(thread, QStringLiteral("Exporting font as designspace"));
  EXPECT_EQ(status.fResult, TActionResult::arCancelled);
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Family.designspace")));
  // One UFO out of a family of several masters: the one in hand is finished and no other begun.
  // Without NoDotAndDotDot the entries "." and ".." would be counted as well.
  EXPECT_EQ(QDir(folder + QStringLiteral("/masters")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

// The fixture's sparse source (a master holding one glyph) is written as a
// UFO of that glyph and the component it uses, and reads back sparse; the
// default master's UFO keeps every glyph. Names made unique are those of
// the whole font in every UFO (here "b" renamed "dollar" comes first, so
// the real dollar, kept in the sparse UFO, is the one renamed). Written
// through the thread the font manager runs.
TEST_F(DesignspaceExport, ASparseMasterStaysSparse) {
  TFontContainer doc;
  QString fixtures;
  if (!ImportFamily(doc, fixtures)) return;
  TFontMaster* support = nullptr;
  for (int i = 0; i < doc.FontMasters().Count(); ++i)
    if (doc.FontMasters().Items(i)->Name().startsWith(QLatin1String("Support"))) support = doc.FontMasters().Items(i);
  ASSERT_NE(support, nullptr);
  // Lists, in document order, the glyphs that have a layer at the given master. A sparse master is
  // one where this list is shorter than the font.
  const auto layersAt = [](TFontContainer& aDoc, const TFontMaster* aMaster) {
    QStringList names;
    for (TGlyphContainer* glyph : aDoc)
      if (glyph->Layers().FindByMaster(aMaster)) names << glyph->Name();
    return names;
  };
  ASSERT_EQ(layersAt(doc, support), QStringList{QStringLiteral("a")});
  TGlyphContainer* a = nullptr;
  TGlyphContainer* dollar = nullptr;
  ASSERT_TRUE(doc.GlyphByName(QStringLiteral("a"), a));
  ASSERT_TRUE(doc.GlyphByName(QStringLiteral("dollar"), dollar));
  TGlyphContainer* b = nullptr;
  ASSERT_TRUE(doc.GlyphByName(QStringLiteral("b"), b));
  // All three glyphs were looked up before this point, because after the rename two glyphs are
  // called "dollar" and a search by name could no longer tell them apart.
  doc.BeginUpdate();
  // The component goes into the layer of the sparse master only. Its base glyph has no layer there
  // yet, so the export has to bring that glyph into the sparse UFO itself.
  a->Layers().FindByMaster(support)->Outline().Elements().AddComponent()->Component().SetGlyphAndIndex(dollar);
  b->SetName(QStringLiteral("dollar"));
  doc.EndUpdate(true);

  qmtest::TRecordingUIService ui;
  const QString folder = CleanFolder(QStringLiteral("sparse"));
  const QString file = folder + QStringLiteral("/Family.designspace");
  TDesignspaceExportThread thread(doc, nullptr, file);
  ASSERT_TRUE(ui.RunWithProgress(thread, QStringLiteral("Exporting font as designspace")).IsSuccess());
  QString output;
  // For each source the script opens the UFO with validation on and prints its glyph names sorted.
  // For Regular it also prints which glyph carries U+0024, so the real dollar is found by its code
  // point and the test need not know its new name.
  ASSERT_EQ(qmtest::RunProgram(QStringLiteral("/usr/bin/python3"),
                               {QStringLiteral("-c"),
                                QStringLiteral("import sys, ufoLib2\n"
                                               "from fontTools.designspaceLib import DesignSpaceDocument as D\n"
                                               "for s in D.fromfile(sys.argv[1]).sources:\n"
                                               "  f = ufoLib2.Font.open(s.path, validate=True)\n"
                                               "  print(s.name, ' '.join(sorted(f.keys())))\n"
                                               "  if s.name == 'Regular': print('U+0024', [g.name for g in f if 0x24 in g.unicodes][0])\n"),
                                file},
                               &output),
            0)
      << output.toStdString();
  const QStringList lines = output.trimmed().split(QLatin1Char('\n'));
  QString dollarName;
  // The prefix "U+0024 " is seven characters long, so mid(7) leaves just the glyph name.
  for (const QString& line : lines)
    if (line.startsWith(QLatin1String("U+0024 "))) dollarName = line.mid(7);
  ASSERT_FALSE(dollarName.isEmpty()) << output.toStdString();
  EXPECT_NE(dollarName, QStringLiteral("dollar"));
  // Four glyphs are expected in a full master: "a", the former "b" now called "dollar", the real
  // dollar under its new name, and "dollar.alt". The list is sorted to match the order the script
  // prints.
  QStringList all{QStringLiteral("a"), QStringLiteral("dollar"), dollarName, QStringLiteral("dollar.alt")};
  all.sort();
  QStringList own{QStringLiteral("a"), dollarName};
  own.sort();
  EXPECT_TRUE(lines.contains(QStringLiteral("Support.support ") + own.join(QLatin1Char(' ')))) << output.toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("Regular ") + all.join(QLatin1Char(' ')))) << output.toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("Bold ") + all.join(QLatin1Char(' ')))) << output.toStdString();

  TFontContainer back;
  TDesignSpaceImporter(&back, file).Import();
  const TFontMaster* backSupport = nullptr;
  for (int i = 0; i < back.FontMasters().Count(); ++i)
    if (back.FontMasters().Items(i)->Name().startsWith(QLatin1String("Support"))) backSupport = back.FontMasters().Items(i);
  ASSERT_NE(backSupport, nullptr);
  // After the import the sparse master holds the component's base too, under the name all the UFOs
  // share, and still none of the other glyphs.
  EXPECT_EQ(layersAt(back, backSupport), (QStringList{QStringLiteral("a"), dollarName}));
}
