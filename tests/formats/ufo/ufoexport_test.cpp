// The UFO export: the exact forms of numbers, names and files; font info of
// a small document; real fonts exported and checked by the UFO peers
// (ufoLib2, fontTools' reader, fontmake with ots-sanitize and hb-shape)
// against the program's own font export; read back through the import; a
// re-export over an older UFO; kerning UFO groups cannot hold; lib.plist
// and the glyph lib; the thread.
#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "export/exportoptions.h"
#include "export/opentypeexporter.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/tagsettings.h"
#include "formats/ufo/plistwriter.h"
#include "formats/ufo/ufoexporter.h"
#include "formats/ufo/ufoexportthreads.h"
#include "formats/ufo/ufoimporter.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.safefolder.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.gpos.pair.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.core.h"
#include "metrics/stems.font.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "support/documentedit.h"
#include "support/fontdatasuite.h"
#include "support/recordingui.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.instances.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

const char* const kNoto = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
const char* const kCantarell = "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf";

QByteArray ReadBytes(const QString& aPath) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The root dict of a plist: key to value element.
std::map<QString, QDomElement> PlistDict(const QString& aPath) {
  QDomDocument document;
  document.setContent(ReadBytes(aPath));
  std::map<QString, QDomElement> result;
  const QDomElement dict = document.documentElement().firstChildElement(QStringLiteral("dict"));
  for (QDomElement key = dict.firstChildElement(QStringLiteral("key")); !key.isNull();
       key = key.nextSiblingElement(QStringLiteral("key")))
    result[key.text()] = key.nextSiblingElement();
  return result;
}

// The texts of an array's items, joined by commas.
QString ArrayText(const QDomElement& aArray) {
  QStringList items;
  for (QDomElement item = aArray.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
    items << item.tagName() + QLatin1Char(':') + item.text();
  return items.join(QLatin1Char(','));
}

std::vector<int32_t> Codes(const TGlyphContainer& aGlyph) {
  return std::vector<int32_t>(aGlyph.CodePoints().begin(), aGlyph.CodePoints().end());
}

QString ExportFolder(const QString& aName) {
  const QString folder = qmtest::TestOutputPath(aName);
  QDir(folder).removeRecursively();
  return folder;
}

// The font a document gives the program's own export.
// aAsUfoHolds: without instructions (a UFO has none), with COLR and CPAL.
void ExportFont(TFontContainer& aDoc, const QString& aPath, bool aAsUfoHolds = false) {
  TCustomTTFExportOptions options;
  options.ExportOption = TGlyphExportOption::eoDesktop;
  if (aAsUfoHolds) {
    options.IncludeHinting = TTTFETriStateValue::tsvNever;
    options.ColorFormat = TColorFormat::cfCOLR;
  }
  TOpenTypeExporter exporter(aDoc, options);
  TMemoryStream out;
  exporter.ExportToStream(out);
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(out.Bytes());
}

class UfoExport : public qmtest::FontDataSuite {
 protected:
  // A new two-glyph document (.notdef and space).
  static void InitDocument(TFontContainer& aDoc) { aDoc.Init(false, 0); }
  static QStringList Export(TFontContainer& aDoc, const QString& aFolder) {
    TUFOExporter exporter;
    exporter.ExportToFolder(aDoc, aDoc.FontMasters().DefaultMaster(), aFolder);
    return exporter.Warnings();
  }
};

}  // namespace

// The kept layout's digest follows what the files say, not how a tool lays
// them out: property lists by content, anchors in any order; a changed
// value, name or feature file byte changes it.
TEST(UfoExportForms, TheLayoutDigestFollowsContent) {
  const auto plist = [](const char* aBody) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">") + aBody + "</plist>";
  };
  const TLayoutSources base{
      "feature kern {} kern;\r\n",
      plist("<dict>\r\n  <key>public.kern1.A</key>\r\n  <array>\r\n    <string>A</string>\r\n  </array>\r\n"
            "  <key>public.kern2.V</key>\r\n  <array>\r\n    <string>V</string>\r\n  </array>\r\n</dict>"),
      plist("<dict><key>public.kern1.A</key><dict><key>public.kern2.V</key><integer>-50</integer></dict></dict>"),
      {QStringLiteral("A"), QStringLiteral("V")},
      {LayoutAnchorLine(QStringLiteral("A"), QStringLiteral("top"), 300, 700),
       LayoutAnchorLine(QStringLiteral("V"), QStringLiteral("top"), 310, 700)}};
  struct TCase {
    const char* Name;
    std::function<void(TLayoutSources&)> Edit;
    bool Same;
  };
  const TCase cases[] = {
      {"groups laid out with tabs, keys in another order",
       [&](TLayoutSources& a) {
         a.Groups = plist("<dict>\n\t<key>public.kern2.V</key>\n\t<array>\n\t\t<string>V</string>\n\t</array>\n"
                          "\t<key>public.kern1.A</key>\n\t<array>\n\t\t<string>A</string>\n\t</array>\n</dict>\n");
       },
       true},
      {"a kerning value as a real", [&](TLayoutSources& a) {
         a.Kerning = plist("<dict><key>public.kern1.A</key><dict><key>public.kern2.V</key><real>-50.0</real></dict></dict>");
       }, true},
      {"anchors in another order", [](TLayoutSources& a) { std::swap(a.Anchors[0], a.Anchors[1]); }, true},
      {"a kerning value changed", [&](TLayoutSources& a) {
         a.Kerning = plist("<dict><key>public.kern1.A</key><dict><key>public.kern2.V</key><integer>-40</integer></dict></dict>");
       }, false},
      {"a group member renamed", [](TLayoutSources& a) { a.Groups.replace("<string>V</string>", "<string>W</string>"); }, false},
      {"the feature file's line ends", [](TLayoutSources& a) { a.Features.replace("\r\n", "\n"); }, false},
      // Each export stamps its time in a comment line.
      {"a comment line added", [](TLayoutSources& a) { a.Features.prepend("  # Generated on: 2026-12-30 21:58\r\n"); },
       true},
      {"a statement commented out", [](TLayoutSources& a) { a.Features.prepend("# "); }, false},
      {"an anchor moved",
       [](TLayoutSources& a) { a.Anchors[1] = LayoutAnchorLine(QStringLiteral("V"), QStringLiteral("top"), 311, 700); },
       false},
      {"the glyph order", [](TLayoutSources& a) { std::swap(a.GlyphNames[0], a.GlyphNames[1]); }, false},
      {"kerning.plist gone", [](TLayoutSources& a) { a.Kerning.clear(); }, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLayoutSources edited = base;
    c.Edit(edited);
    EXPECT_EQ(LayoutSourceDigest(edited) == LayoutSourceDigest(base), c.Same);
  }
}

TEST(UfoExportForms, PlistEntries) {
  struct TCase {
    const char* Name;
    std::function<void(TUFOFontInfoList&)> Fill;
    QStringList Lines;
  };
  using K = TKeyFontInfo;
  const TCase cases[] = {
      {"a Double 0 is a real", [](TUFOFontInfoList& l) { l.AddPair(K::kfi_italicAngle, 0.0); },
       {"  <key>italicAngle</key>", "  <real>0</real>"}},
      {"numbers whole or not",
       [](TUFOFontInfoList& l) { l.AddNumbers(K::kfi_postscriptStemSnapH, {80, 80.5}); },
       {"  <key>postscriptStemSnapH</key>", "  <array>", "    <integer>80</integer>", "    <real>80.5</real>",
        "  </array>"}},
      {"bit numbers over four masks",
       [](TUFOFontInfoList& l) { l.AddBitNumbers(K::kfi_openTypeOS2UnicodeRanges, 0x80000001u, 1, 0, 0); },
       {"  <key>openTypeOS2UnicodeRanges</key>", "  <array>", "    <integer>0</integer>", "    <integer>31</integer>",
        "    <integer>32</integer>", "  </array>"}},
      {"keys in code-unit order",
       [](TUFOFontInfoList& l) {
         l.AddPair(K::kfi_familyName, QStringLiteral("F"));
         l.AddPair(K::kfi_ascender, int64_t(800));
         l.AddPair(K::kfi_openTypeOS2Panose, QStringLiteral("x"));
       },
       {"  <key>ascender</key>", "  <integer>800</integer>", "  <key>familyName</key>", "  <string>F</string>",
        "  <key>openTypeOS2Panose</key>", "  <string>x</string>"}},
      {"an empty text is left out, blanks are kept",
       [](TUFOFontInfoList& l) {
         l.AddPair(K::kfi_copyright, QString());
         l.AddPair(K::kfi_trademark, QStringLiteral("  "));
       },
       {"  <key>trademark</key>", "  <string>  </string>"}},
      {"entities and characters XML cannot hold",
       [](TUFOFontInfoList& l) { l.AddPair(K::kfi_note, QStringLiteral("a&b <c> \"d\" 'e'\x01\t") + QChar(0xFFFE) + QChar(0xD800)); },
       {"  <key>note</key>", "  <string>a&amp;b &lt;c&gt; &quot;d&quot; &apos;e&apos;\t</string>"}},
      {"a family class", [](TUFOFontInfoList& l) { l.AddFamilyClass(K::kfi_openTypeOS2FamilyClass, 8, 5); },
       {"  <key>openTypeOS2FamilyClass</key>", "  <array>", "    <integer>8</integer>", "    <integer>5</integer>",
        "  </array>"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TUFOFontInfoList list;
    c.Fill(list);
    QStringList lines, warnings;
    list.Export(lines, &warnings);
    EXPECT_EQ(lines, c.Lines);
  }
  QStringList warnings;
  XmlText(QStringLiteral("x\x01y"), &warnings);
  EXPECT_EQ(warnings.size(), 1);
}

TEST(UfoExportForms, GlyphFileNames) {
  struct TCase {
    QStringList Names;
    QStringList Files;
  };
  const QString longName(300, QLatin1Char('x'));
  const TCase cases[] = {
      {{"a", "A", "A_"}, {"a", "A_", "A__"}},
      {{"a:b", "a?b"}, {"a_b", "a_b000000000000001"}},
      {{".notdef", "con.alt", "Aacute"}, {"_notdef", "_con.alt", "A_acute"}},
      // Names that differ only in case never share a file.
      {{"A", "a_"}, {"A_", "a_000000000000001"}},
      {{longName, longName + QStringLiteral("y")}, {QString(248, QLatin1Char('x')), QString(235, QLatin1Char('x')) + QStringLiteral("000000000000001")}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Names.join(QLatin1Char(' ')).left(40).toStdString());
    QSet<QString> taken;
    QStringList files;
    for (const QString& name : c.Names) files << TUFOExporter::MakeUniqueFileName(taken, MakeSafeFileName(name));
    EXPECT_EQ(files, c.Files);
  }
}

TEST(UfoExportForms, ColoursGroupsAndStyleWords) {
  EXPECT_EQ(TUFOExporter::MarkColorText(0xFFFF0000), QStringLiteral("1,0,0,1"));
  EXPECT_EQ(TUFOExporter::MarkColorText(0x80336699), QStringLiteral("0.2,0.4,0.6,0.501960784313725"));
  const std::pair<const char*, const char*> kern1[] = {
      {"kern1.A", "public.kern1.A"}, {"public.kern1.A", "public.kern1.A"}, {"A", "public.kern1.A"}, {"Kern1.A", "public.kern1.Kern1.A"}};
  for (const auto& [name, group] : kern1) EXPECT_EQ(TUFOExporter::Kern1GroupName(QLatin1String(name)), QLatin1String(group));
  EXPECT_EQ(TUFOExporter::Kern2GroupName(QStringLiteral("kern2.V")), QStringLiteral("public.kern2.V"));
  const std::pair<const char*, const char*> words[] = {
      {"Italic", "italic"}, {"Bold", "bold"}, {"Bold Italic", "bold italic"}, {"Regular", "regular"}, {"italic", "regular"}};
  for (const auto& [word, map] : words) EXPECT_EQ(TUFOExporter::StyleMapStyleNameOf(QLatin1String(word)), QLatin1String(map));
}

TEST_F(UfoExport, FontInfoOfADocument) {
  struct TCase {
    const char* Name;
    std::function<void(TFontContainer&)> Edit;
    std::vector<std::pair<const char*, const char*>> Values;  // key, array text or value text; "" absent
    const char* Warning;
  };
  const auto instance = [](TFontContainer& d) -> TVarInstance& { return d.GetDefaultVarInstance(); };
  const TCase cases[] = {
      {"bold italic at weight 700",
       [&](TFontContainer& d) {
         d.GlobalMetrics().fFontName.SetDefaultName(QStringLiteral("Test Sans"));
         instance(d).StyleName.SetDefaultName(QStringLiteral("Bold Italic"));
         instance(d).WeightClass = 700;
       },
       {{"styleMapFamilyName", "Test Sans"}, {"styleMapStyleName", "bold italic"}}, nullptr},
      {"bold italic at weight 400",
       [&](TFontContainer& d) {
         d.GlobalMetrics().fFontName.SetDefaultName(QStringLiteral("Test Sans"));
         instance(d).StyleName.SetDefaultName(QStringLiteral("Bold Italic"));
         instance(d).WeightClass = 400;
       },
       {{"styleMapFamilyName", "Test Sans Bold"}, {"styleMapStyleName", "italic"}}, nullptr},
      {"light", [&](TFontContainer& d) {
         d.GlobalMetrics().fFontName.SetDefaultName(QStringLiteral("Test Sans"));
         instance(d).StyleName.SetDefaultName(QStringLiteral("Light"));
       },
       {{"styleMapFamilyName", "Test Sans Light"}, {"styleMapStyleName", "regular"}}, nullptr},
      {"revision 1.5", [](TFontContainer& d) { d.GlobalMetrics().fFontRevision = TFixedRec::FromValue(0x00018000); },
       {{"versionMajor", "1"}, {"versionMinor", "500"}}, nullptr},
      {"family class 2053", [&](TFontContainer& d) { instance(d).FamilyClass = 2053; },
       {{"openTypeOS2FamilyClass", "integer:8,integer:5"}}, nullptr},
      {"family class -1", [&](TFontContainer& d) { instance(d).FamilyClass = -1; },
       {{"openTypeOS2FamilyClass", "integer:0,integer:0"}}, "openTypeOS2FamilyClass"},
      {"selection bits as a font stated them",
       [&](TFontContainer& d) {
         instance(d).Selection = 0xE1;
         instance(d).StyleFlagsStated = true;
         d.GlobalMetrics().fUseTypoMetrics = true;
       },
       {{"openTypeOS2Selection", "integer:7"}}, nullptr},
      // Bit 7 is the typo-metrics flag, whatever the selection holds; bit 8
      // (WWS) is set as the font export sets it for a family without WWS names.
      {"selection bits of a new font",
       [&](TFontContainer& d) {
         instance(d).Selection = 0x80;
         d.GlobalMetrics().fUseTypoMetrics = false;
       },
       {{"openTypeOS2Selection", "integer:8"}}, nullptr},
      // The style map says the bits a font states, whatever its words.
      {"an oblique a font stated italic",
       [&](TFontContainer& d) {
         instance(d).NameFontFamily.SetDefaultName(QStringLiteral("Test Sans Condensed"));
         instance(d).NameFontSubfamily.SetDefaultName(QStringLiteral("Oblique"));
         instance(d).Selection = 0x01;
         instance(d).StyleFlagsStated = true;
       },
       {{"styleMapFamilyName", "Test Sans Condensed"}, {"styleMapStyleName", "italic"}}, nullptr},
      {"the legacy family name an opened font gave",
       [&](TFontContainer& d) {
         d.GlobalMetrics().fFontName.SetDefaultName(QStringLiteral("Test Sans"));
         instance(d).StyleName.SetDefaultName(QStringLiteral("Book"));
         d.SourceFacts().FamilyNameRead = QStringLiteral("Test Sans");
       },
       {{"styleMapFamilyName", "Test Sans"}, {"styleMapStyleName", "regular"}}, nullptr},
      {"win descent", [](TFontContainer& d) { d.FontMasters().DefaultMaster()->Metrics().WinDescent = -250; },
       {{"openTypeOS2WinDescent", "250"}}, nullptr},
      {"win descent above the baseline", [](TFontContainer& d) { d.FontMasters().DefaultMaster()->Metrics().WinDescent = 20; },
       {{"openTypeOS2WinDescent", "0"}}, "openTypeOS2WinDescent"},
      {"width class 12", [&](TFontContainer& d) { instance(d).WidthClass = 12; },
       {{"openTypeOS2WidthClass", "9"}}, "openTypeOS2WidthClass"},
      {"default blue values",
       [](TFontContainer& d) {
         d.AlignmentMetrics().BlueFuzz = 1;
         d.AlignmentMetrics().BlueShift = 7;
         d.AlignmentMetrics().BlueScale = 0.039625;
       },
       {{"postscriptBlueFuzz", ""}, {"postscriptBlueShift", ""}, {"postscriptBlueScale", ""}}, nullptr},
      {"blue fuzz 0", [](TFontContainer& d) { d.AlignmentMetrics().BlueFuzz = 0; }, {{"postscriptBlueFuzz", "0"}}, nullptr},
      {"a standard stem first",
       [](TFontContainer& d) {
         TFontMaster* master = d.FontMasters().DefaultMaster();
         TStemDef* standard = nullptr;
         for (double width : {78.0, 80.0, 84.0}) {
           TStemDef* def = d.Stems().Defs().AddNew(TStemOrientation::soHorizontal, QStringLiteral("h%1").arg(width));
           d.Stems().SetValue(def, master, width);
           if (width == 80) standard = def;
         }
         d.Stems().SetStandard(standard);
       },
       {{"postscriptStemSnapH", "integer:80,integer:78,integer:84"}, {"postscriptStemSnapV", ""}}, nullptr},
      {"no vertical metrics", [](TFontContainer&) {}, {{"openTypeVheaVertTypoAscender", ""}, {"openTypeVheaCaretOffset", ""}}, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFontContainer doc;
    InitDocument(doc);
    c.Edit(doc);
    const QString folder = ExportFolder(QStringLiteral("fontinfo"));
    const QStringList warnings = Export(doc, folder);
    const auto info = PlistDict(folder + QStringLiteral("/fontinfo.plist"));
    for (const auto& [key, value] : c.Values) {
      const auto found = info.find(QLatin1String(key));
      if (!*value) {
        EXPECT_TRUE(found == info.end()) << key;
        continue;
      }
      ASSERT_TRUE(found != info.end()) << key;
      const QString text = found->second.tagName() == QLatin1String("array") ? ArrayText(found->second) : found->second.text();
      EXPECT_EQ(text, QLatin1String(value)) << key;
    }
    if (c.Warning) {
      EXPECT_TRUE(warnings.join(QLatin1Char('\n')).contains(QLatin1String(c.Warning)))
          << warnings.join(QLatin1Char('\n')).toStdString();
    }
  }
}

TEST_F(UfoExport, SmallFilesByteForByte) {
  TFontContainer doc;
  qmtest::MiniGlyph notdef{QStringLiteral(".notdef"), 500, {}, {}};
  qmtest::MiniGlyph glyph{QStringLiteral("a&b"), 600, {{{0, 0, true}, {0, 700, true}, {300, 700, false}, {300, 0, true}}}, {0xE9}};
  TMemoryStream stream;
  const QByteArray bytes = qmtest::MiniFont({notdef, glyph});
  stream.WriteBuffer(bytes.constData(), bytes.size());
  stream.SetPosition(0);
  TOpenTypeImporter importer(doc);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromStream(stream);
  const QString folder = ExportFolder(QStringLiteral("bytes"));
  Export(doc, folder);
  EXPECT_EQ(ReadBytes(folder + QStringLiteral("/metainfo.plist")),
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                       "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\r\n"
                       "<plist version=\"1.0\">\r\n"
                       "<dict>\r\n"
                       "  <key>creator</key>\r\n"
                       "  <string>com.quillmark.editor</string>\r\n"
                       "  <key>formatVersion</key>\r\n"
                       "  <integer>3</integer>\r\n"
                       "</dict>\r\n"
                       "</plist>"));
  EXPECT_EQ(ReadBytes(folder + QStringLiteral("/glyphs/a&b.glif")),
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                       "<glyph name=\"a&amp;b\" format=\"2\">\r\n"
                       "  <advance width=\"600\"/>\r\n"
                       "  <unicode hex=\"00E9\"/>\r\n"
                       "  <outline>\r\n"
                       "    <contour>\r\n"
                       "      <point x=\"0\" y=\"0\" type=\"line\"/>\r\n"
                       "      <point x=\"0\" y=\"700\" type=\"line\"/>\r\n"
                       "      <point x=\"300\" y=\"700\"/>\r\n"
                       "      <point x=\"300\" y=\"0\" type=\"qcurve\"/>\r\n"
                       "    </contour>\r\n"
                       "  </outline>\r\n"
                       "</glyph>"));
  const QByteArray contents = ReadBytes(folder + QStringLiteral("/glyphs/contents.plist"));
  EXPECT_TRUE(contents.contains("  <key>.notdef</key>\r\n  <string>_notdef.glif</string>\r\n"
                                "  <key>a&amp;b</key>\r\n  <string>a&amp;b.glif</string>\r\n</dict>"))
      << contents.toStdString();
}

// NotoSans, Cantarell and the two-master document: what the UFO peers make
// of the export agrees with the program's own font of the same document.
TEST_F(UfoExport, PeersReadAndBuildTheExport) {
  if (qmtest::InstalledTool(QStringLiteral("fontmake")).isEmpty()) GTEST_SKIP() << "fontmake is not installed";
  struct TCase {
    const char* Name;
    const char* Font;  // empty: the two-master document
    bool Points;
  };
  for (const TCase& c : {TCase{"NotoSans", kNoto, true}, TCase{"Cantarell", kCantarell, false}, TCase{"TwoMasters", "", true}}) {
    SCOPED_TRACE(c.Name);
    TFontContainer doc;
    QString path = QString::fromLatin1(c.Font);
    if (path.isEmpty()) {
      QString skip;
      path = qmtest::TestOutputPath(QStringLiteral("two_masters.ttf"));
      qmtest::RunFixtureScript(QStringLiteral("make_two_master_font.py"), {path}, skip);
      ASSERT_TRUE(skip.isEmpty()) << skip.toStdString();
    }
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    TOpenTypeImporter(doc).ImportFromFile(path);
    const QString folder = ExportFolder(QString::fromLatin1(c.Name) + QStringLiteral(".ufo"));
    Export(doc, folder);
    const QString font = qmtest::TestOutputPath(QString::fromLatin1(c.Name) + QStringLiteral("-project.ttf"));
    ExportFont(doc, font);
    const QString work = ExportFolder(QString::fromLatin1(c.Name) + QStringLiteral("-build"));
    const QString codes = qmtest::TestOutputPath(QString::fromLatin1(c.Name) + QStringLiteral("-codepoints.txt"));
    {
      QFile file(codes);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      for (TGlyphContainer* glyph : doc)
        for (int32_t code : glyph->CodePoints()) file.write(QByteArray::number(code, 16) + '\n');
    }
    QStringList arguments{qmtest::FixturePath(QStringLiteral("ufo/check_ufo_export.py")), folder, font, codes, work};
    if (c.Points) arguments << QStringLiteral("--ttf-points");
    QString output;
    EXPECT_EQ(qmtest::RunProgram(QStringLiteral("/usr/bin/python3"), arguments, &output), 0) << output.toStdString();
  }
}

TEST_F(UfoExport, ReadBackThroughTheImport) {
  TFontContainer doc;
  TOpenTypeImporter(doc).ImportFromFile(QString::fromLatin1(kNoto));
  const QString folder = ExportFolder(QStringLiteral("noto-roundtrip.ufo"));
  Export(doc, folder);
  TFontContainer back;
  TUFOImporter importer(&back, folder);
  importer.Import(false, false);
  ASSERT_EQ(back.Count(), doc.Count());
  int differing = 0;
  for (int32_t i = 0; i < doc.Count() && differing < 5; ++i) {
    TGlyphContainer* a = doc.Items(i);
    TGlyphContainer* b = back.Items(i);
    const TGlyphLayerNew* la = a->Layers().DefaultMaster();
    const TGlyphLayerNew* lb = b->Layers().DefaultMaster();
    const bool same = a->Name() == b->Name() && Codes(*a) == Codes(*b) &&
                      la->Metrics().IntValueAW() == lb->Metrics().IntValueAW() &&
                      la->Outline().Elements().Count() == lb->Outline().Elements().Count();
    if (!same) {
      ++differing;
      ADD_FAILURE() << "glyph " << i << " " << a->Name().toStdString();
    }
  }
  EXPECT_EQ(back.GlobalMetrics().fFontName.DefaultName(), doc.GlobalMetrics().fFontName.DefaultName());
  EXPECT_EQ(back.GlobalMetrics().fUnitsPerEm, doc.GlobalMetrics().fUnitsPerEm);
  EXPECT_EQ(FixedMinorToDecimal(back.GlobalMetrics().fFontRevision), FixedMinorToDecimal(doc.GlobalMetrics().fFontRevision));
}

// head's modification date, the whole 16.16 revision and macStyle (a
// condensed bit here) come back through the lib; the revision and macStyle
// only while fontinfo.plist's version and style map still say them, so what
// another tool set wins. Line breaks of a name (CR LF, a bare CR) stay.
TEST_F(UfoExport, HeadDatesTheRevisionAndMacStyleGoThroughTheLib) {
  TFontContainer doc;
  InitDocument(doc);
  const QString copyright = QStringLiteral("Copyright 2026\r\n\r\nAll rights\rreserved\n.");
  doc.BeginUpdate();
  doc.GlobalMetrics().fCreated = 3000000000;
  doc.GlobalMetrics().fModified = 3100000123;
  doc.GlobalMetrics().fFontRevision = TFixedRec::FromValue(0x00021999);  // 2.09999, written as 2.100
  doc.GlobalMetrics().fNameCopyright.SetDefaultName(copyright);
  TVarInstance& instance = doc.GetDefaultVarInstance();
  instance.StyleFlagsStated = true;
  instance.Selection = 1 << 6;
  instance.MacStyle = 1 << 5;
  doc.EndUpdate();
  const QString folder = ExportFolder(QStringLiteral("head.ufo"));
  Export(doc, folder);
  {
    TFontContainer back;
    TUFOImporter(&back, folder).Import(false, false);
    EXPECT_EQ(back.GlobalMetrics().fCreated, 3000000000);
    EXPECT_EQ(back.GlobalMetrics().fModified, 3100000123);
    EXPECT_EQ(back.GlobalMetrics().fFontRevision.Value(), 0x00021999);
    EXPECT_EQ(back.GetDefaultVarInstance().MacStyle, 1 << 5);
    EXPECT_EQ(back.GlobalMetrics().fNameCopyright.DefaultName(), copyright);
  }
  // ufoLib2 reads the same copyright.
  QString output;
  ASSERT_EQ(qmtest::RunProgram(QStringLiteral("/usr/bin/python3"),
                               {QStringLiteral("-c"),
                                QStringLiteral("import sys, ufoLib2; print(repr(ufoLib2.Font.open(sys.argv[1]).info.copyright))"),
                                folder},
                               &output),
            0)
      << output.toStdString();
  EXPECT_EQ(output.trimmed(), QStringLiteral("'Copyright 2026\\r\\n\\r\\nAll rights\\rreserved\\n.'"));
  // versionMinor 101: 2.101 as fontinfo.plist says, not the kept value; a
  // bold style map: macStyle bold alone, as ufo2ft makes it.
  const QString fontinfo = folder + QStringLiteral("/fontinfo.plist");
  QString text = QString::fromUtf8(qmtest::ReadFile(fontinfo));
  const QString minor = QStringLiteral("<key>versionMinor</key>\r\n  <integer>100</integer>");
  const QString styleMap = QStringLiteral("<key>styleMapStyleName</key>\r\n  <string>regular</string>");
  ASSERT_TRUE(text.contains(minor)) << text.toStdString();
  ASSERT_TRUE(text.contains(styleMap)) << text.toStdString();
  text.replace(minor, QStringLiteral("<key>versionMinor</key>\r\n  <integer>101</integer>"));
  text.replace(styleMap, QStringLiteral("<key>styleMapStyleName</key>\r\n  <string>bold</string>"));
  qmtest::WriteFile(fontinfo, text.toUtf8());
  TFontContainer edited;
  TUFOImporter(&edited, folder).Import(false, false);
  EXPECT_EQ(edited.GlobalMetrics().fFontRevision.Major, 2);
  EXPECT_EQ(FixedMinorToDecimal(edited.GlobalMetrics().fFontRevision), 101);
  EXPECT_EQ(edited.GetDefaultVarInstance().MacStyle, 1);
}

// A UFO with class kerning (made by the import tests' script) read, written
// and read again; then a document without kerning written over it.
TEST_F(UfoExport, KerningRoundTripAndAReExportThatDropsIt) {
  QString skip;
  const QString fixtures = qmtest::OutputPath(QStringLiteral("ufoexportfixtures"));
  if (!QFileInfo::exists(fixtures + QStringLiteral("/done"))) {
    QDir(fixtures).removeRecursively();
    qmtest::RunFixtureScript(QStringLiteral("ufo/make_ufo_fixtures.py"), {fixtures}, skip);
    ASSERT_TRUE(skip.isEmpty()) << skip.toStdString();
  }
  TFontContainer doc;
  {
    TUFOImporter importer(&doc, fixtures + QStringLiteral("/NotoSans.ufo"));
    importer.Import(false, false);
  }
  // A later subtable pairing T and a again: the first pair wins, as in the font.
  {
    doc.BeginUpdate();
    TGPOSPairLookup* kerning = nullptr;
    for (int32_t i = 0; i < doc.FeatureSet().Lookups().Count(); ++i)
      if (auto* pair = dynamic_cast<TGPOSPairLookup*>(doc.FeatureSet().Lookups().Items(i))) kerning = pair;
    ASSERT_NE(kerning, nullptr);
    const TGPOSPair* first = nullptr;
    for (int32_t s = 0; s < kerning->SubTables().Count() && !first; ++s)
      for (const TGPOSPair* pair : static_cast<TGPOSPairLookupSub*>(kerning->SubTables().Items(s))->Items().List())
        if (pair->ClassFirst()->Name().endsWith(QLatin1String("T")) && pair->ClassSecond()->Name().endsWith(QLatin1String("a")))
          first = pair;
    ASSERT_NE(first, nullptr);
    auto* later = static_cast<TGPOSPairLookupSub*>(kerning->AddSubTable());
    auto* again = new TGPOSPair(&doc.FeatureSet(), first->ClassFirst(), first->ClassSecond());
    again->LayersFirst().ForceMaster(doc.FontMasters().DefaultMaster())->Value().XAdvance = -10;
    later->Items().Add(again);
    doc.EndUpdate();
  }
  const QString folder = ExportFolder(QStringLiteral("kerning.ufo"));
  Export(doc, folder);
  const auto source = PlistDict(fixtures + QStringLiteral("/NotoSans.ufo/kerning.plist"));
  const auto written = PlistDict(folder + QStringLiteral("/kerning.plist"));
  const auto groups = PlistDict(folder + QStringLiteral("/groups.plist"));
  ASSERT_TRUE(groups.count(QStringLiteral("public.kern1.T"))) << ReadBytes(folder + QStringLiteral("/groups.plist")).toStdString();
  const auto t = written.find(QStringLiteral("public.kern1.T"));
  ASSERT_TRUE(t != written.end());
  EXPECT_TRUE(ArrayText(t->second).contains(QStringLiteral("key:public.kern2.a,integer:-74"))) << ArrayText(t->second).toStdString();
  EXPECT_EQ(ArrayText(t->second).count(QStringLiteral("key:public.kern2.a,")), 1) << ArrayText(t->second).toStdString();
  EXPECT_EQ(ArrayText(groups.at(QStringLiteral("public.kern1.T"))), ArrayText(PlistDict(fixtures + QStringLiteral("/NotoSans.ufo/groups.plist")).at(QStringLiteral("public.kern1.T"))));

  // Base and mark anchors come back as the source named them ("_" before a mark's).
  for (const char* file : {"A_.glif", "acutecomb.glif"}) {
    const auto anchors = [](const QByteArray& aText) {
      QList<QByteArray> lines;
      for (const QByteArray& line : aText.split('\n'))
        if (line.contains("<anchor ")) lines << line.trimmed();
      return lines;
    };
    const QList<QByteArray> want = anchors(ReadBytes(fixtures + QStringLiteral("/NotoSans.ufo/glyphs/") + QLatin1String(file)));
    EXPECT_FALSE(want.isEmpty()) << file;
    EXPECT_EQ(anchors(ReadBytes(folder + QStringLiteral("/glyphs/") + QLatin1String(file))), want) << file;
  }

  QFile own(folder + QStringLiteral("/notes.txt"));
  ASSERT_TRUE(own.open(QIODevice::WriteOnly));
  own.write("mine");
  own.close();
  TFontContainer plain;
  InitDocument(plain);
  Export(plain, folder);
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/kerning.plist")));
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/groups.plist")));
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/glyphs/A_.glif")));
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/glyphs/space.glif")));
  EXPECT_EQ(ReadBytes(folder + QStringLiteral("/notes.txt")), QByteArray("mine"));
}

// A glyph in two first-side classes: UFO groups cannot hold that lookup, so
// the kerning stays in features.fea only and the UFO still validates.
TEST_F(UfoExport, OverlappingKerningClassesStayInTheFeatureFile) {
  const QString source = ExportFolder(QStringLiteral("overlap-source.ufo"));
  QDir().mkpath(source + QStringLiteral("/glyphs"));
  const auto write = [](const QString& aPath, const QString& aText) {
    QFile file(aPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aText.toUtf8());
  };
  const QString plist = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">%1</plist>");
  write(source + QStringLiteral("/metainfo.plist"),
        plist.arg(QStringLiteral("<dict><key>creator</key><string>t</string><key>formatVersion</key><integer>2</integer></dict>")));
  QString contents;
  for (const char* name : {"A", "B", "V"}) {
    contents += QStringLiteral("<key>%1</key><string>%1_.glif</string>").arg(QLatin1String(name));
    write(source + QStringLiteral("/glyphs/%1_.glif").arg(QLatin1String(name)),
          QStringLiteral("<glyph name=\"%1\" format=\"2\"><advance width=\"500\"/></glyph>").arg(QLatin1String(name)));
  }
  write(source + QStringLiteral("/glyphs/contents.plist"), plist.arg(QStringLiteral("<dict>%1</dict>").arg(contents)));
  write(source + QStringLiteral("/groups.plist"),
        plist.arg(QStringLiteral("<dict><key>public.kern1.AB</key><array><string>A</string><string>B</string></array>"
                                 "<key>public.kern1.B</key><array><string>B</string></array>"
                                 "<key>public.kern2.V</key><array><string>V</string></array></dict>")));
  write(source + QStringLiteral("/kerning.plist"),
        plist.arg(QStringLiteral("<dict><key>public.kern1.AB</key><dict><key>public.kern2.V</key><integer>-40</integer></dict>"
                                 "<key>public.kern1.B</key><dict><key>public.kern2.V</key><integer>-60</integer></dict></dict>")));
  TFontContainer doc;
  TUFOImporter importer(&doc, source);
  importer.Import(false, false);
  const QString folder = ExportFolder(QStringLiteral("overlap.ufo"));
  const QStringList warnings = Export(doc, folder);
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/kerning.plist")));
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/groups.plist")));
  EXPECT_TRUE(warnings.join(QLatin1Char('\n')).contains(QStringLiteral("two kerning classes"))) << warnings.join(QLatin1Char('\n')).toStdString();
  const QByteArray features = ReadBytes(folder + QStringLiteral("/features.fea"));
  EXPECT_TRUE(features.contains("pos")) << features.toStdString();
  QString output;
  EXPECT_EQ(qmtest::RunProgram(QStringLiteral("/usr/bin/python3"),
                               {QStringLiteral("-c"),
                                QStringLiteral("import sys, ufoLib2; f = ufoLib2.Font.open(sys.argv[1], validate=True); "
                                               "print(len(f.groups), len(f.kerning), len(f.features.text))"),
                                folder},
                               &output),
            0)
      << output.toStdString();
}

TEST_F(UfoExport, AMasterTheDocumentLacksIsAnError) {
  TFontContainer doc;
  InitDocument(doc);
  TFontContainer other;
  InitDocument(other);
  other.FontMasters().DefaultMaster()->SetName(QStringLiteral("Elsewhere"));
  TUFOExporter exporter;
  const QString folder = ExportFolder(QStringLiteral("nomaster"));
  try {
    exporter.ExportToFolder(doc, other.FontMasters().DefaultMaster(), folder);
    FAIL() << "no error";
  } catch (const EUFOException& e) {
    EXPECT_TRUE(QString::fromStdString(e.what()).contains(QStringLiteral("Elsewhere"))) << e.what();
  }
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/metainfo.plist")));
}

namespace {

// Every file of a folder by its path inside it; the feature file without
// its "# Generated on:" minute, which two exports a minute apart differ in.
std::map<QString, QByteArray> UfoFolderFiles(const QString& aFolder) {
  std::map<QString, QByteArray> files;
  QDirIterator it(aFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QByteArray bytes = ReadBytes(path);
    if (path.endsWith(QLatin1String("/features.fea"))) {
      QList<QByteArray> lines = bytes.split('\n');
      lines.removeIf([](const QByteArray& aLine) { return aLine.startsWith("# Generated on:"); });
      bytes = lines.join('\n');
    }
    files[QDir(aFolder).relativeFilePath(path)] = bytes;
  }
  return files;
}

// The files of two folders that differ, or that only one holds, for a
// failure message.
std::string UfoFolderDifference(const std::map<QString, QByteArray>& aGot, const std::map<QString, QByteArray>& aWanted) {
  QStringList lines;
  for (const auto& [name, bytes] : aGot) {
    const auto it = aWanted.find(name);
    if (it == aWanted.end())
      lines << name + QStringLiteral(": extra");
    else if (it->second != bytes) {
      lines << name + QStringLiteral(": %1 bytes, wanted %2").arg(bytes.size()).arg(it->second.size());
      // The first line that differs, for the text files.
      const QList<QByteArray> got = bytes.split('\n'), wanted = it->second.split('\n');
      for (qsizetype l = 0; l < std::min(got.size(), wanted.size()); ++l)
        if (got[l] != wanted[l]) {
          lines << QStringLiteral("  line %1: %2\n  wanted:  %3")
                       .arg(l + 1)
                       .arg(QString::fromUtf8(got[l].left(200)), QString::fromUtf8(wanted[l].left(200)));
          break;
        }
    }
  }
  for (const auto& [name, bytes] : aWanted)
    if (!aGot.count(name)) lines << name + QStringLiteral(": missing");
  return lines.mid(0, 12).join(QLatin1Char('\n')).toStdString();
}

// What a folder holds once the old content of earlier exports, which goes
// on a thread of its own, is gone.
QStringList UfoFolderNames(const QString& aFolder) {
  WaitForSafeFolderRemovals();
  return QDir(aFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

struct TUfoFolderHookGuard {
  ~TUfoFolderHookGuard() { SetSafeFolderHook(nullptr); }
};

// The new content of the kill and failure tests: every advance 3 units wider.
void WidenUfoAdvances(TFontContainer& aDoc) {
  aDoc.BeginUpdate();
  for (TGlyphContainer* glyph : aDoc) {
    TGlyphLayerMaster* layer = glyph->Layers().DefaultMaster();
    layer->Metrics().InitAW(layer->Metrics().ValueAW() + 3);
  }
  aDoc.EndUpdate();
}

}  // namespace

TEST_F(UfoExport, ACancelledOrFailedExportLeavesTheOldUFOWhole) {
  if (!QFileInfo::exists(QString::fromLatin1(kNoto))) GTEST_SKIP() << "not installed";
  TFontContainer doc;
  TOpenTypeImporter(doc).ImportFromFile(QString::fromLatin1(kNoto));
  qmtest::TRecordingUIService ui;
  const QString parent = ExportFolder(QStringLiteral("whole"));
  const QString folder = parent + QStringLiteral("/font.ufo");
  {
    TUFOExportThread thread(doc, doc.FontMasters().DefaultMaster(), nullptr, folder);
    const TActionStatus status = ui.RunWithProgress(thread, QStringLiteral("Exporting font as UFO"));
    EXPECT_EQ(status.fResult, TActionResult::arSucceeded);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/features.fea")));
  }
  const std::map<QString, QByteArray> old = UfoFolderFiles(folder);
  WidenUfoAdvances(doc);
  // Cancelled while the glyphs are written.
  {
    TUFOExportThread thread(doc, doc.FontMasters().DefaultMaster(), nullptr, folder);
    thread.Exporter().OnProgress = [&, forward = thread.Exporter().OnProgress](const QString& aText, int32_t aPercent) {
      forward(aText, aPercent);
      if (aPercent >= 40) thread.Abort();
    };
    const TActionStatus status = ui.RunWithProgress(thread, QStringLiteral("Exporting font as UFO"));
    EXPECT_EQ(status.fResult, TActionResult::arCancelled);
    EXPECT_TRUE(UfoFolderFiles(folder) == old);
    EXPECT_EQ(UfoFolderNames(parent), QStringList{"font.ufo"});
  }
  // Failed with every file written and synced, before the swap.
  {
    TUfoFolderHookGuard guard;
    SetSafeFolderHook([](TSafeFolderPoint aPoint, const QString&) {
      if (aPoint == TSafeFolderPoint::sfpSynced) throw EFileStreamError(QStringLiteral("disk gone"));
    });
    EXPECT_THROW(Export(doc, folder), EFileStreamError);
    EXPECT_TRUE(UfoFolderFiles(folder) == old);
    EXPECT_EQ(UfoFolderNames(parent), QStringList{"font.ufo"});
  }
  // A cancelled export to a new folder leaves none.
  const QString fresh = parent + QStringLiteral("/fresh.ufo");
  TUFOExportThread thread(doc, doc.FontMasters().DefaultMaster(), nullptr, fresh);
  thread.Exporter().OnProgress = [&, forward = thread.Exporter().OnProgress](const QString& aText, int32_t aPercent) {
    forward(aText, aPercent);
    if (aPercent >= 40) thread.Abort();
  };
  EXPECT_EQ(ui.RunWithProgress(thread, QStringLiteral("Exporting font as UFO")).fResult, TActionResult::arCancelled);
  EXPECT_EQ(UfoFolderNames(parent), QStringList{"font.ufo"});
}

// The body of the child the kill test kills; skipped in a normal run.
TEST_F(UfoExport, KillChild) {
  const QString target = qEnvironmentVariable("QM_UFO_KILL_TARGET");
  if (target.isEmpty()) GTEST_SKIP() << "runs only as the child of the kill test";
  const QString point = qEnvironmentVariable("QM_UFO_KILL_POINT");
  const auto wait = [&](const char* aName) {
    if (point != QLatin1String(aName)) return;
    std::fprintf(stdout, "PAUSED %s\n", aName);
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  };
  TFontContainer doc;
  TOpenTypeImporter(doc).ImportFromFile(QString::fromLatin1(kNoto));
  WidenUfoAdvances(doc);
  SetSafeFolderHook([&](TSafeFolderPoint aPoint, const QString&) {
    wait(aPoint == TSafeFolderPoint::sfpSynced ? "synced" : "swapped");
  });
  TUFOExporter exporter;
  exporter.OnProgress = [&](const QString&, int32_t aPercent) {
    if (aPercent >= 60 && aPercent <= 85) wait("writing");
  };
  exporter.ExportToFolder(doc, doc.FontMasters().DefaultMaster(), target);
  wait("done");
}

// Killed while it writes the glyphs, once all is synced, or right after the
// swap, the export leaves the whole old UFO or the whole new one under the
// target's name; what else it left is a staging folder, which the next
// export removes.
TEST_F(UfoExport, AKilledExportLeavesTheOldUFOOrTheNewOneWhole) {
  if (!QFileInfo::exists(QString::fromLatin1(kNoto))) GTEST_SKIP() << "not installed";
  TFontContainer doc;
  TOpenTypeImporter(doc).ImportFromFile(QString::fromLatin1(kNoto));
  const QString parent = ExportFolder(QStringLiteral("killed"));
  const QString folder = parent + QStringLiteral("/font.ufo");
  Export(doc, folder);
  const std::map<QString, QByteArray> old = UfoFolderFiles(folder);
  TFontContainer wider;
  TOpenTypeImporter(wider).ImportFromFile(QString::fromLatin1(kNoto));
  WidenUfoAdvances(wider);
  const QString reference = ExportFolder(QStringLiteral("killed-reference.ufo"));
  Export(wider, reference);
  const std::map<QString, QByteArray> fresh = UfoFolderFiles(reference);
  ASSERT_FALSE(fresh == old);

  for (const char* point : {"writing", "synced", "swapped"}) {
    SCOPED_TRACE(point);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QM_UFO_KILL_TARGET", folder);
    env.insert("QM_UFO_KILL_POINT", QString::fromLatin1(point));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=UfoExport.KillChild"});
    ASSERT_TRUE(child.waitForStarted(30000));
    const QByteArray wanted = QByteArray("PAUSED ") + point;
    QByteArray out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!out.contains(wanted) && std::chrono::steady_clock::now() < deadline &&
           child.state() == QProcess::Running) {
      child.waitForReadyRead(200);
      out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains(wanted)) << out.toStdString();
    child.kill();  // SIGKILL
    child.waitForFinished(30000);
    const bool swapped = QByteArray(point) == "swapped";
    const std::map<QString, QByteArray> left = UfoFolderFiles(folder);
    EXPECT_TRUE(left == (swapped ? fresh : old)) << UfoFolderDifference(left, swapped ? fresh : old);
    for (const QString& name : UfoFolderNames(parent))
      if (name != QLatin1String("font.ufo")) {
        EXPECT_TRUE(IsSafeFolderStaging(name)) << name.toStdString();
      }
    EXPECT_GT(UfoFolderNames(parent).size(), 1);
    // The next export of the target clears what the killed one left.
    Export(doc, folder);
    const std::map<QString, QByteArray> again = UfoFolderFiles(folder);
    EXPECT_TRUE(again == old) << UfoFolderDifference(again, old);
    EXPECT_EQ(UfoFolderNames(parent), QStringList{"font.ufo"});
  }
}

// The thread exports its snapshot, which its exporter takes over as its
// copy: the folder holds the bytes of a direct export of the document as it
// stood when the thread was made, whatever the document's thread changed
// after that (outlines moved, an advance, a name).
TEST_F(UfoExport, TheThreadWritesTheDocumentAsItStoodWhenMade) {
  if (!QFileInfo::exists(QString::fromLatin1(kNoto))) GTEST_SKIP() << "not installed";
  TFontContainer doc;
  TOpenTypeImporter(doc).ImportFromFile(QString::fromLatin1(kNoto));
  const QString direct = ExportFolder(QStringLiteral("direct.ufo"));
  TUFOExporter().ExportToFolder(doc, doc.FontMasters().DefaultMaster(), direct);
  const QString threaded = ExportFolder(QStringLiteral("threaded.ufo"));
  TUFOExportThread thread(doc, doc.FontMasters().DefaultMaster(), nullptr, threaded);
  doc.BeginUpdate();
  for (TGlyphContainer* glyph : doc) {
    TGlyphLayerMaster* layer = glyph->Layers().DefaultMaster();
    layer->Outline().MoveOutline(5, 5);
    layer->Metrics().InitAW(layer->Metrics().ValueAW() + 3);
  }
  doc.Items(3)->SetName(QStringLiteral("renamed"));
  doc.EndUpdate();
  qmtest::TRecordingUIService ui;
  EXPECT_EQ(ui.RunWithProgress(thread, QStringLiteral("Exporting font as UFO")).fResult, TActionResult::arSucceeded);
  QStringList files;
  for (QDirIterator it(direct, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
    files << QDir(direct).relativeFilePath(it.next());
  ASSERT_GT(files.size(), 100);
  QStringList written;
  for (QDirIterator it(threaded, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
    written << QDir(threaded).relativeFilePath(it.next());
  files.sort();
  written.sort();
  EXPECT_EQ(written, files);
  // The feature file's header names the minute it was written.
  auto content = [](const QString& aPath) {
    QByteArray bytes = ReadBytes(aPath);
    const qsizetype at = bytes.indexOf("# Generated on: ");
    if (at >= 0) bytes.remove(at, bytes.indexOf('\n', at) - at);
    return bytes;
  };
  for (const QString& file : files)
    EXPECT_TRUE(content(direct + QLatin1Char('/') + file) == content(threaded + QLatin1Char('/') + file))
        << file.toStdString();
}

TEST_F(UfoExport, LibAndGlyphLib) {
  struct TCase {
    const char* Name;
    std::function<void(TFontContainer&)> Edit;
    QStringList Keys;
  };
  // The document's outlines are quadratic; head's date and revision go
  // with every export.
  const char* const kCurves = kCurveTypeLibKey;
  const char* const kHead = kHeadLibKey;
  const TCase cases[] = {
      {"nothing but the order", [](TFontContainer&) {}, {kCurves, kHead, "public.glyphOrder"}},
      {"a glyph not exported",
       [](TFontContainer& d) { d.Items(1)->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoNone}); },
       {kCurves, kHead, "public.glyphOrder", "public.skipExportGlyphs"}},
      {"meta and a variation sequence",
       [](TFontContainer& d) {
         d.GlobalMetrics().fDataDlng = QStringLiteral("Latn");
         d.GlobalMetrics().fDataSlng = QStringLiteral("Latn,Grek");
         d.UniVarSequences().AddSequence(0x20, 0xFE00, d.Items(1));
       },
       {kCurves, kHead, "public.glyphOrder", "public.openTypeMeta", "public.unicodeVariationSequences"}},
      {"meta needs both texts", [](TFontContainer& d) { d.GlobalMetrics().fDataDlng = QStringLiteral("Latn"); },
       {kCurves, kHead, "public.glyphOrder"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFontContainer doc;
    InitDocument(doc);
    doc.BeginUpdate();
    c.Edit(doc);
    doc.EndUpdate();
    const QString folder = ExportFolder(QStringLiteral("lib"));
    Export(doc, folder);
    QStringList keys;
    for (const auto& [key, value] : PlistDict(folder + QStringLiteral("/lib.plist"))) keys << key;
    EXPECT_EQ(keys, c.Keys);
  }
  TFontContainer doc;
  InitDocument(doc);
  doc.BeginUpdate();
  doc.Items(1)->TagObject().SetTagColor(0xFFFF0000);
  doc.UniVarSequences().AddSequence(0x20, 0xFE01, doc.Items(1));
  doc.UniVarSequences().AddSequence(0x21, 0xFE00, doc.Items(0));
  // A two-part ligature's anchors, the first part missing in one class;
  // a mark anchor whose class ends in "_<digits>".
  TOpenTypeFeatureSet& features = doc.FeatureSet();
  doc.Items(1)->SetOTType(TGlyphOpenTypeType::gotLigature);
  doc.Items(1)->SetLigaCompCount(2);
  TAnchorClass* top = features.AnchorClasses().ForceClass(QStringLiteral("top"));
  TAnchorClass* bottom = features.AnchorClasses().ForceClass(QStringLiteral("bottom"));
  for (int part : {0, 1}) {
    TOTGPOSAnchor* anchor = features.Anchors().ForceAnchor(doc.Items(1), top, false, part, nullptr);
    anchor->XCoord = int16_t(100 + 200 * part);
    anchor->YCoord = 700;
  }
  features.Anchors().ForceAnchor(doc.Items(1), bottom, false, 1, nullptr)->XCoord = 50;
  TAnchorClass* numbered = features.AnchorClasses().ForceClass(QStringLiteral("Anchor_6"));
  features.Anchors().ForceAnchor(doc.Items(0), numbered, true, 0, nullptr)->YCoord = -20;
  doc.EndUpdate();
  const QString folder = ExportFolder(QStringLiteral("glyphlib"));
  Export(doc, folder);
  const QByteArray space = ReadBytes(folder + QStringLiteral("/glyphs/space.glif"));
  EXPECT_TRUE(space.contains("  <lib>\r\n    <dict>\r\n      <key>public.markColor</key>\r\n      <string>1,0,0,1</string>\r\n"
                             "    </dict>\r\n  </lib>\r\n</glyph>"))
      << space.toStdString();
  EXPECT_TRUE(space.contains("  <anchor x=\"100\" y=\"700\" name=\"top_1\"/>\r\n"
                             "  <anchor x=\"300\" y=\"700\" name=\"top_2\"/>\r\n"
                             "  <anchor x=\"50\" y=\"0\" name=\"bottom_2\"/>\r\n"))
      << space.toStdString();
  const QByteArray notdef = ReadBytes(folder + QStringLiteral("/glyphs/_notdef.glif"));
  EXPECT_TRUE(notdef.contains("<anchor x=\"0\" y=\"-20\" name=\"_Anchor.6\"/>")) << notdef.toStdString();
  EXPECT_FALSE(notdef.contains("<lib>"));
  // Selectors in ascending order, each with its bases.
  EXPECT_EQ(ArrayText(PlistDict(folder + QStringLiteral("/lib.plist")).at(QStringLiteral("public.unicodeVariationSequences"))),
            QStringLiteral("key:FE00,dict:0021.notdef,key:FE01,dict:0020space"));
}

// The components' TrueType flags go through the glyph lib: round to grid and
// use-my-metrics of Noto's Aacute (0x204 on A, 0x4 on acute), -1 for a member
// whose flags no font stated. ufoLib2 reads the list; the import restores it.
TEST_F(UfoExport, ComponentFlagsGoThroughTheGlyphLib) {
  ASSERT_TRUE(QFileInfo::exists(QLatin1String(kNoto)));
  const auto members = [](TFontContainer& aDoc, const QString& aGlyph) {
    std::vector<TCompositeMember*> result;
    TGlyphContainer* glyph = nullptr;
    if (!aDoc.GlyphByName(aGlyph, glyph) || !glyph) return result;
    for (TOutlineElement* e : glyph->Layers().DefaultMaster()->Outline().Elements())
      if (TOutlineComponent* c = e->AsComponent()) result.push_back(&c->Component());
    return result;
  };
  const auto state = [](const std::vector<TCompositeMember*>& aMembers) {
    QStringList items;
    for (const TCompositeMember* m : aMembers)
      items << (m->FlagsStated ? QStringLiteral("%1%2").arg(m->UseRound ? "R" : "-", m->UseMetrics ? "M" : "-")
                               : QStringLiteral("unstated"));
    return items.join(QLatin1Char(' '));
  };
  struct TCase {
    const char* Name;
    bool SecondStated;
    QString Lib;      // the glif's lib entries
    QString UfoLib2;  // the list as ufoLib2 reads it
    QString Back;     // the members after the import
  };
  const TCase cases[] = {
      {"as the font states them", true, QStringLiteral("<integer>516</integer>\r\n        <integer>4</integer>"),
       QStringLiteral("[516, 4]"), QStringLiteral("RM R-")},
      {"a member without stated flags", false,
       QStringLiteral("<integer>516</integer>\r\n        <integer>-1</integer>"), QStringLiteral("[516, -1]"),
       QStringLiteral("RM unstated")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFontContainer doc;
    TOpenTypeImporter(doc).ImportFromFile(QLatin1String(kNoto));
    const std::vector<TCompositeMember*> source = members(doc, QStringLiteral("Aacute"));
    ASSERT_EQ(source.size(), 2u);
    source[1]->FlagsStated = c.SecondStated;
    const QString folder = ExportFolder(QStringLiteral("flags.ufo"));
    Export(doc, folder);
    const auto glifOf = [&folder](const char* aGlyph) {
      return folder + QStringLiteral("/glyphs/") +
             PlistDict(folder + QStringLiteral("/glyphs/contents.plist")).at(QLatin1String(aGlyph)).text();
    };
    const QString glif = glifOf("Aacute");
    EXPECT_TRUE(ReadBytes(glif).contains(
        (QStringLiteral("  <lib>\r\n    <dict>\r\n      <key>com.quillmark.editor.componentFlags</key>\r\n"
                        "      <array>\r\n        ") +
         c.Lib + QStringLiteral("\r\n      </array>\r\n    </dict>\r\n  </lib>\r\n"))
            .toUtf8()))
        << ReadBytes(glif).toStdString();
    // A glyph without components keeps its glif without a lib.
    EXPECT_FALSE(ReadBytes(glifOf("A")).contains("<lib>"));
    QString output;
    EXPECT_EQ(qmtest::RunProgram(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral("-c"),
                                  QStringLiteral("import sys, ufoLib2; f = ufoLib2.Font.open(sys.argv[1]); "
                                                 "print(f['Aacute'].lib['com.quillmark.editor.componentFlags'], "
                                                 "'com.quillmark.editor.componentFlags' in f['A'].lib)"),
                                  folder},
                                 &output),
              0)
        << output.toStdString();
    EXPECT_EQ(output.trimmed(), c.UfoLib2 + QStringLiteral(" False"));
    TFontContainer back;
    TUFOImporter(&back, folder).Import(false, false);
    EXPECT_EQ(state(members(back, QStringLiteral("Aacute"))), c.Back);
  }
}

// The font lib says "quadratic" when every path written is quadratic, as
// cu2qu marks the UFOs it converts: ufo2ft, called in place as fontmake
// calls it, then builds the TrueType outlines as they stand, and the import
// reads paths without curves as quadratic. The colour fixture's triangles
// have lines only: turned into cubic and back, they would come out turned
// round, (100,0) (500,700) (100,700). A cubic font says nothing: its UFO is
// converted, as any cubic UFO.
TEST_F(UfoExport, TheCurveKindGoesThroughTheFontLib) {
  const QString colr = qmtest::TestOutputPath(QStringLiteral("COLR.ttf"));
  QString skip;
  qmtest::RunFixtureScript(QStringLiteral("make_color_fonts.py"), {colr, qmtest::TestOutputPath(QStringLiteral("SVG.ttf"))}, skip);
  ASSERT_TRUE(skip.isEmpty()) << skip.toStdString();
  struct TCase {
    const char* Name;
    QString Font;
    QString Key;       // the lib's value, empty without the key
    QString Points;    // glyph A of ufo2ft's TrueType build, empty: not built
    TBezierCurve Back;  // the kind of A's paths after the import
  };
  const TCase cases[] = {
      {"lines only, quadratic", colr, QStringLiteral("quadratic"), QStringLiteral("[(100, 0), (100, 700), (500, 700)]"),
       TBezierCurve::bcQuadraticTTF},
      {"cubic", QLatin1String(kCantarell), QString(), QString(), TBezierCurve::bcCubicCFF},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(QFileInfo::exists(c.Font)) << c.Font.toStdString();
    TFontContainer doc;
    TOpenTypeImporter(doc).ImportFromFile(c.Font);
    const QString folder = ExportFolder(QStringLiteral("curves.ufo"));
    Export(doc, folder);
    const auto lib = PlistDict(folder + QStringLiteral("/lib.plist"));
    const auto key = lib.find(QLatin1String(kCurveTypeLibKey));
    EXPECT_EQ(key == lib.end() ? QString() : key->second.tagName() + QLatin1Char(':') + key->second.text(),
              c.Key.isEmpty() ? QString() : QStringLiteral("string:") + c.Key);
    if (!c.Points.isEmpty()) {
      QString output;
      EXPECT_EQ(qmtest::RunProgram(QStringLiteral("/usr/bin/python3"),
                                   {QStringLiteral("-c"),
                                    QStringLiteral("import sys, ufoLib2, ufo2ft; f = ufo2ft.compileTTF(ufoLib2.Font.open(sys.argv[1]), inplace=True); "
                                                   "print(list(f['glyf']['A'].coordinates))"),
                                    folder},
                                   &output),
                0)
          << output.toStdString();
      EXPECT_EQ(output.trimmed(), c.Points);
    }
    TFontContainer back;
    TUFOImporter(&back, folder).Import(false, false);
    TGlyphContainer* a = nullptr;
    ASSERT_TRUE(back.GlyphByName(QStringLiteral("A"), a) && a);
    QStringList kinds;
    for (const TOutlineElement* e : a->Layers().DefaultMaster()->Outline().Elements())
      if (const TOutlinePath* path = e->AsPath()) kinds << QString::number(int(path->Contour().BezierCurve()));
    ASSERT_FALSE(kinds.isEmpty());
    EXPECT_EQ(kinds.join(QLatin1Char(' ')), QStringList(kinds.size(), QString::number(int(c.Back))).join(QLatin1Char(' ')));
  }
}

// lib.plist keeps the layout features.fea was written from, which a feature
// file cannot say (NotoSans's chain lookups come before the lookups they
// call), and the import takes it only while the files it stands for are as
// written: an edit by another tool to features.fea, an anchor of a .glif or
// the glyph order leaves the features as the file compiles them, the same
// as a lib without the key. A damaged key or a stream that cannot be read
// says so and is left aside. ufoLib2 saving the UFO again keeps it.
TEST_F(UfoExport, TheKeptLayoutComesBackOnlyWhileItsSourcesAreUnchanged) {
  ASSERT_TRUE(QFileInfo::exists(QLatin1String(kNoto)));
  const auto lookupNames = [](TFontContainer& aDoc) {
    QStringList names;
    TFeatureSetLookupList& lookups = aDoc.FeatureSet().Lookups();
    for (int32_t i = 0; i < lookups.Count(); ++i) names << lookups.Items(i)->Name();
    return names;
  };
  TFontContainer doc;
  TOpenTypeImporter(doc).ImportFromFile(QLatin1String(kNoto));
  const QStringList source = lookupNames(doc);
  const QString folder = ExportFolder(QStringLiteral("kept.ufo"));
  Export(doc, folder);
  const QString lib = folder + QStringLiteral("/lib.plist");
  const QByteArray libBytes = qmtest::ReadFile(lib);
  const auto import = [&folder](QStringList* aWarnings = nullptr) {
    auto back = std::make_unique<TFontContainer>();
    TUFOImporter importer(back.get(), folder);
    importer.Import(false, false);
    if (aWarnings) *aWarnings = importer.Warnings();
    return back;
  };
  EXPECT_EQ(lookupNames(*import()), source);
  // The key's own value, and the file's order without it.
  const int keyAt = int(libBytes.indexOf("<key>com.quillmark.editor.layout</key>"));
  ASSERT_GE(keyAt, 0);
  const int dataAt = int(libBytes.indexOf("<data>", keyAt));
  ASSERT_GE(dataAt, 0);
  QByteArray withoutKey = libBytes;
  withoutKey.remove(keyAt, int(libBytes.indexOf("</dict>", keyAt)) + 7 - keyAt);
  qmtest::WriteFile(lib, withoutKey);
  const QStringList fileOrder = lookupNames(*import());
  qmtest::WriteFile(lib, libBytes);
  EXPECT_EQ(fileOrder.size(), source.size());
  EXPECT_NE(fileOrder, source);

  const QString glifA = folder + QStringLiteral("/glyphs/A_.glif");
  struct TCase {
    const char* Name;
    QString File;
    std::function<QByteArray(QByteArray)> Edit;
    QString Warning;  // empty: none about the key
  };
  const TCase cases[] = {
      {"features.fea edited", folder + QStringLiteral("/features.fea"),
       [](QByteArray a) { return a + "\r\n# edited elsewhere"; }, QString()},
      {"an anchor moved", glifA,
       [](QByteArray a) { return a.replace("<anchor x=\"324\" y=\"0\" name=\"bottom\"/>", "<anchor x=\"325\" y=\"0\" name=\"bottom\"/>"); },
       QString()},
      {"the glyph order changed", lib,
       [](QByteArray a) {
         const int first = int(a.indexOf("<string>", a.indexOf("public.glyphOrder")));
         const int second = int(a.indexOf("<string>", first + 1));
         const QByteArray one = a.mid(first, second - first);
         const int end = int(a.indexOf("\n", second)) + 1;
         const QByteArray two = a.mid(second, end - second);
         return a.left(first) + two + one + a.mid(end);
       },
       QString()},
      {"a damaged key", lib, [dataAt](QByteArray a) { return a.insert(dataAt + 6, "!"); },
       QStringLiteral("lib.plist: com.quillmark.editor.layout is damaged and left aside")},
      // The files still match: the stream itself is refused (version 99).
      {"a stream of an unknown version", lib,
       [dataAt](QByteArray a) {
         const int end = int(a.indexOf("</data>", dataAt));
         return a.replace(dataAt + 6, end - dataAt - 6, "YwAAAA==");
       },
       QStringLiteral("lib.plist: com.quillmark.editor.layout cannot be read (Unsupported OpenType feature format "
                      "00000063); the features come from features.fea")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QByteArray before = qmtest::ReadFile(c.File);
    const QByteArray edited = c.Edit(before);
    ASSERT_NE(edited, before);
    qmtest::WriteFile(c.File, edited);
    QStringList warnings;
    std::unique_ptr<TFontContainer> back = import(&warnings);
    qmtest::WriteFile(c.File, before);
    EXPECT_EQ(lookupNames(*back), fileOrder);
    EXPECT_EQ(warnings.filter(QStringLiteral("com.quillmark")), c.Warning.isEmpty() ? QStringList() : QStringList{c.Warning});
  }
  // ufoLib2 opening and saving the UFO changes none of it: the layout stays.
  const QString resaved = ExportFolder(QStringLiteral("kept-resaved.ufo"));
  QString output;
  ASSERT_EQ(qmtest::RunProgram(QStringLiteral("/usr/bin/python3"),
                               {QStringLiteral("-c"),
                                QStringLiteral("import sys, ufoLib2; ufoLib2.Font.open(sys.argv[1]).save(sys.argv[2])"),
                                folder, resaved},
                               &output),
            0)
      << output.toStdString();
  TFontContainer back;
  TUFOImporter(&back, resaved).Import(false, false);
  EXPECT_EQ(lookupNames(back), source);
}

// A vertical font's glyphs keep their vertical origins: one at the typo
// ascender writes no public.verticalOrigin (ufo2ft and the import give it
// that one), another writes its own, 0 among them.
TEST_F(UfoExport, VerticalOriginsComeBackWhole) {
  TFontContainer doc;
  InitDocument(doc);
  int32_t ascender = 0;
  qmtest::Edit(doc, [&] {
    doc.SetIncludesVertical(true);
    TVariationMetrics& m = doc.FontMasters().DefaultMaster()->Metrics();
    m.VertTypoAscender = 500;
    m.VertTypoDescender = -500;
    m.TypoAscender = ascender = 800;
    doc.Items(0)->Layers().DefaultMaster()->Metrics().SetVerticalOffset(ascender);
    doc.Items(1)->Layers().DefaultMaster()->Metrics().SetVerticalOffset(0);
  });
  const QString folder = ExportFolder(QStringLiteral("vertical.ufo"));
  Export(doc, folder);
  EXPECT_FALSE(ReadBytes(folder + QStringLiteral("/glyphs/_notdef.glif")).contains("public.verticalOrigin"));
  EXPECT_TRUE(ReadBytes(folder + QStringLiteral("/glyphs/space.glif")).contains("<key>public.verticalOrigin</key>"));
  TFontContainer back;
  TUFOImporter(&back, folder).Import(false, false);
  ASSERT_EQ(back.Count(), doc.Count());
  EXPECT_TRUE(back.IncludesVertical());
  EXPECT_EQ(back.Items(0)->Layers().DefaultMaster()->Metrics().VerticalOffset(), ascender);
  EXPECT_EQ(back.Items(1)->Layers().DefaultMaster()->Metrics().VerticalOffset(), 0);
}

// GDEF's attachment points (NotoNastaliqUrdu's dots have them) have no place
// in a feature file: they come back through the kept layout, in a font
// without lookups too.
TEST_F(UfoExport, AttachmentPointsComeBackThroughTheKeptLayout) {
  TFontContainer doc;
  InitDocument(doc);
  qmtest::Edit(doc, [&] { doc.Items(1)->SetAttachPoints({0, 3}); });
  const QString folder = ExportFolder(QStringLiteral("attach.ufo"));
  Export(doc, folder);
  TFontContainer back;
  TUFOImporter(&back, folder).Import(false, false);
  ASSERT_EQ(back.Count(), doc.Count());
  EXPECT_EQ(back.Items(1)->AttachPoints(), (std::vector<uint16_t>{0, 3}));
  EXPECT_TRUE(back.Items(0)->AttachPoints().empty());
}

// A font opened, written as UFO and opened again exports as the font opened
// directly does, table by table (fontTools compares the two dumps): OS/2's
// fsSelection with its typo-metrics and WWS bits, head's flags and macStyle,
// the legacy family name, COLR and CPAL (through ufo2ft's lib keys), and
// GDEF's glyph classes (from the feature file's GlyphClassDef, compared on
// their own). What a UFO has no place for is left out of both exports or set
// alike: TrueType instructions and the MATH table (and so the glyphs only it
// uses). head's modification date and the revision's 16.16 fraction (where
// versionMinor holds three decimals) come back through the lib. The name table comes
// back whole: multi-line texts keep their line ends (LF stays LF, a final one
// too), a legacy subfamily the style map cannot say (DejaVu's "Book") goes
// through an explicit name record, and the full name through
// postscriptFullName; glyf with the components' TrueType flags, through the
// glyph lib. GDEF, GSUB and GPOS come back whole through the layout the
// lib keeps (lookup order and subtables, required features, mark attachment
// classes no lookup uses, anchors at contour points).
TEST_F(UfoExport, AReopenedUfoExportsAsItsSource) {
  struct TCase {
    const char* Name;
    QString Font;
  };
  // A COLR version 0 font: two palettes, layers with the foreground entry.
  const QString colr = qmtest::TestOutputPath(QStringLiteral("COLR.ttf"));
  const QString svg = qmtest::TestOutputPath(QStringLiteral("SVG.ttf"));
  QString skip;
  qmtest::RunFixtureScript(QStringLiteral("make_color_fonts.py"), {colr, svg}, skip);
  ASSERT_TRUE(skip.isEmpty()) << skip.toStdString();
  for (const TCase& c : {TCase{"NotoSans", QLatin1String(kNoto)},
                         TCase{"DejaVuSans", QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")},
                         TCase{"LiberationSerif", QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf")},
                         TCase{"COLR", colr}, TCase{"Cantarell", QLatin1String(kCantarell)},
                         TCase{"NimbusSans", QStringLiteral("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf")}}) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(QFileInfo::exists(c.Font)) << c.Font.toStdString();
    TFontContainer doc;
    TOpenTypeImporter(doc).ImportFromFile(c.Font);
    doc.UnknownTables().RemoveTable(TTag("MATH"));
    // The fixture's fsSelection has no style bit at all, which a UFO cannot
    // say: its style map gives one of italic, bold and regular.
    // Nor has it a PostScript name, which a UFO without one gets from its
    // family and style, as ufo2ft makes it.
    if (c.Font == colr) {
      doc.BeginUpdate();
      doc.GetDefaultVarInstance().Selection |= 1 << 6;
      doc.GetDefaultVarInstance().NamePostScript.SetDefaultName(QStringLiteral("QuillColourTest-Regular"));
      doc.EndUpdate();
    }
    const QString direct = qmtest::TestOutputPath(QString::fromLatin1(c.Name) + QStringLiteral("-direct.ttf"));
    ExportFont(doc, direct, true);
    const QString folder = ExportFolder(QString::fromLatin1(c.Name) + QStringLiteral("-reopen.ufo"));
    Export(doc, folder);
    if (c.Font.contains(QLatin1String("DejaVu"))) {
      // ufo2ft builds the legacy subfamily and full name from the records.
      QString names;
      EXPECT_EQ(qmtest::RunProgram(QStringLiteral("/usr/bin/python3"),
                                   {QStringLiteral("-c"),
                                    QStringLiteral("import sys, ufoLib2; from fontTools.ttLib import TTFont; "
                                                   "from ufo2ft.outlineCompiler import OutlineTTFCompiler; "
                                                   "c = OutlineTTFCompiler(ufoLib2.Font.open(sys.argv[1])); "
                                                   "c.otf = TTFont(); c.setupTable_name(); "
                                                   "print([c.otf['name'].getDebugName(i) for i in (1, 2, 4)])"),
                                    folder},
                                   &names),
                0)
          << names.toStdString();
      EXPECT_EQ(names.trimmed(), QStringLiteral("['DejaVu Sans', 'Book', 'DejaVu Sans']"));
    }
    TFontContainer back;
    TUFOImporter(&back, folder).Import(false, false);
    const QString reopened = qmtest::TestOutputPath(QString::fromLatin1(c.Name) + QStringLiteral("-reopened.ttf"));
    ExportFont(back, reopened, true);
    QString output;
    EXPECT_EQ(qmtest::RunProgram(QStringLiteral("/usr/bin/python3"),
                                 {qmtest::FixturePath(QStringLiteral("ufo/compare_fonts.py")), direct, reopened}, &output),
              0)
        << output.toStdString();
    if (c.Font == colr) {
      // The compared tables hold the colour glyphs: both exports have them.
      for (const QString& font : {direct, reopened})
        EXPECT_EQ(qmtest::RunProgram(QStringLiteral("/usr/bin/python3"),
                                     {QStringLiteral("-c"),
                                      QStringLiteral("import sys; from fontTools.ttLib import TTFont; f = TTFont(sys.argv[1]); "
                                                     "sys.exit(sorted((k, [(l.name, l.colorID) for l in v]) for k, v in "
                                                     "f['COLR'].ColorLayers.items()) != [('A', [('B', 0), ('C', 2), ('D', 65535)]), "
                                                     "('B', [('D', 1)])])"),
                                      font},
                                     &output),
                  0)
            << font.toStdString() << output.toStdString();
      continue;
    }
    EXPECT_EQ(qmtest::RunProgram(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral("-c"),
                                  QStringLiteral("import sys; from fontTools.ttLib import TTFont; "
                                                 "f = [TTFont(p) for p in sys.argv[1:]]; "
                                                 "a, b = (x['GDEF'].table.GlyphClassDef.classDefs if 'GDEF' in x else {} for x in f); "
                                                 "print(sorted(set(a.items()) ^ set(b.items()))[:8]); sys.exit(a != b)"),
                                  direct, reopened},
                                 &output),
              0)
        << output.toStdString();
  }
}
