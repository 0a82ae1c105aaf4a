// The desktop export: the sfnt assembly and its checksums, the table order,
// the private copy with its glyph selection, the existing-file rules, abort,
// and real fonts written back as fontTools and ots-sanitize read them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <iostream>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/tableunknown.h"
#include "document/sourcefontfacts.h"
#include "document/utils.meminifileex.h"
#include "export/exportthreads.h"
#include "export/exporttestsupport.h"
#include "export/opentypeexporter.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "support/documentedit.h"
#include "tables/importtestsupport.h"
#include "tables/installedfonts.files.h"
#include "tables/opentypeimporter.h"
#include "support/testsupport.h"
#include "support/fontfiles.h"

using namespace qm;
using qmtest::InstalledTool;
using qmtest::ReadFile;
using qmtest::RunProgram;
using qmtest::WriteFile;

namespace {

uint32_t Word32(const QByteArray& aData, int aAt) {
  const auto* p = reinterpret_cast<const uint8_t*>(aData.constData()) + aAt;
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint32_t Word16(const QByteArray& aData, int aAt) { return Word32(aData, aAt) >> 16; }

uint32_t SumOfWords(const QByteArray& aData) {
  uint32_t sum = 0;
  QByteArray padded = aData;
  while (padded.size() % 4) padded.append('\0');
  for (int i = 0; i < padded.size(); i += 4) sum += Word32(padded, i);
  return sum;
}

std::unique_ptr<TFontTable> Raw(const char* aTag, const QByteArray& aData) {
  auto table = std::make_unique<TStreamTable>(TTag(aTag));
  table->Stream().WriteBuffer(aData.constData(), aData.size());
  return table;
}

struct DirEntry {
  QByteArray Tag;
  uint32_t Checksum, Offset, Length;
};
std::vector<DirEntry> DirectoryEntries(const QByteArray& aFont) {
  std::vector<DirEntry> entries;
  for (uint32_t i = 0; i < Word16(aFont, 4); ++i) {
    const int at = 12 + 16 * int(i);
    entries.push_back({aFont.mid(at, 4), Word32(aFont, at + 4), Word32(aFont, at + 8), Word32(aFont, at + 12)});
  }
  return entries;
}

QByteArray HeadBytes() {
  QByteArray head(54, '\0');
  head[3] = 1;  // version 1.0
  return head;
}

std::vector<qmtest::MiniGlyph> Glyphs() {
  return {{".notdef", 500, {{{0, 0, true}, {400, 0, true}, {400, 700, true}}}, {}},
          {"A", 600, {{{10, 0, true}, {300, 700, true}, {590, 0, true}}}, {0x41}},
          {"B", 620, {{{50, 0, true}, {50, 700, true}, {400, 350, false}}}, {0x42}},
          {"space", 250, {}, {0x20}}};
}

void Import(TFontContainer& aDoc, const QByteArray& aFont) {
  TMemoryStream stream(aFont);
  TOpenTypeImporter importer(aDoc);
  importer.ImportFromStream(stream);
}

}  // namespace

TEST(SfntAssembly, ThirteenTablesSumToTheMagicWithSortedDirectoryAndOrderedData) {
  TFontTables tables;
  const char* tags[] = {"cmap", "glyf", "GSUB", "OS/2", "head", "loca", "GPOS", "name", "post", "hmtx",
                        "maxp", "hhea", "GDEF"};
  int n = 0;
  for (const char* tag : tags) {
    if (QByteArray(tag) == "head")
      tables.Add(Raw(tag, HeadBytes()));
    else
      tables.Add(Raw(tag, QByteArray(5 + n, char('a' + n))));  // lengths not multiples of 4
    ++n;
  }
  TMemoryStream out;
  const char prefix[6] = {1, 2, 3, 4, 5, 6};
  out.WriteBuffer(prefix, 6);  // the font does not start at 0
  const QStringList order{"head", "hhea", "maxp", "OS/2", "hmtx", "cmap", "loca", "glyf", "name", "post"};
  const int64_t length = TOpenTypeExporter::WriteSfnt(tables, order, 0x00010000, out);
  EXPECT_EQ(out.Position(), 6 + length);
  const QByteArray font = out.Bytes().mid(6, int(length));

  EXPECT_EQ(Word16(font, 4), 13u);
  EXPECT_EQ(Word16(font, 6), 128u);
  EXPECT_EQ(Word16(font, 8), 3u);
  EXPECT_EQ(Word16(font, 10), 80u);
  EXPECT_EQ(SumOfWords(font), 0xB1B0AFBAu);

  const std::vector<DirEntry> dir = DirectoryEntries(font);
  for (size_t i = 1; i < dir.size(); ++i) EXPECT_LT(dir[i - 1].Tag, dir[i].Tag) << i;
  EXPECT_EQ(dir.front().Tag, "GDEF");
  // Data in the order list, then the unlisted tables in tag order.
  std::vector<std::pair<uint32_t, QByteArray>> byOffset;
  for (const DirEntry& e : dir) byOffset.push_back({e.Offset, e.Tag});
  std::sort(byOffset.begin(), byOffset.end());
  QStringList physical;
  for (auto& p : byOffset) physical << QString::fromLatin1(p.second);
  EXPECT_EQ(physical, (QStringList{"head", "hhea", "maxp", "OS/2", "hmtx", "cmap", "loca", "glyf", "name", "post",
                                   "GDEF", "GPOS", "GSUB"}));
  for (const DirEntry& e : dir) {
    EXPECT_EQ(e.Offset % 4, 0u) << e.Tag.constData();
    QByteArray data = font.mid(int(e.Offset), int(e.Length));
    if (e.Tag == "head") data.replace(8, 4, QByteArray(4, '\0'));  // taken with the adjustment at 0
    EXPECT_EQ(SumOfWords(data), e.Checksum) << e.Tag.constData();
    if (e.Tag != "head") {
      EXPECT_EQ(data, QByteArray(int(e.Length), data.isEmpty() ? 0 : data[0]));
    }
  }
}

// A font in memory is summed where it stands, one in any other stream from
// what is read back: both give the same bytes behind what the stream held.
TEST(SfntAssembly, AFileStreamGetsTheBytesAndSumsOfAMemoryStream) {
  auto build = [](TFontTables& aTables) {
    aTables.Add(Raw("head", HeadBytes()));
    aTables.Add(Raw("glyf", QByteArray(7, 'g')));
    aTables.Add(Raw("cmap", QByteArray(10, 'c')));
  };
  const char prefix[3] = {9, 8, 7};
  TFontTables inMemory;
  build(inMemory);
  TMemoryStream memory;
  memory.WriteBuffer(prefix, 3);
  const int64_t length = TOpenTypeExporter::WriteSfnt(inMemory, {}, 0x00010000, memory);

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("font.ttf"));
  TFontTables inFile;
  build(inFile);
  {
    TFileStream file(path, TFileMode::fmCreate);
    file.WriteBuffer(prefix, 3);
    EXPECT_EQ(TOpenTypeExporter::WriteSfnt(inFile, {}, 0x00010000, file), length);
  }
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray bytes = written.readAll();
  EXPECT_EQ(bytes, memory.Bytes());
  EXPECT_EQ(SumOfWords(bytes.mid(3)), 0xB1B0AFBAu);
}

TEST(SfntAssembly, SearchFieldsOfSixteenOneAndNoTables) {
  struct Case {
    int Count;
    uint32_t Range, Selector, Shift;
  };
  for (const Case& c : {Case{16, 256, 4, 0}, Case{1, 16, 0, 0}, Case{0, 0, 0, 0}, Case{5, 64, 2, 16}}) {
    TFontTables tables;
    for (int i = 0; i < c.Count; ++i) tables.Add(Raw(QByteArray("t") .append(char('a' + i)).append("xx").constData(), "abcd"));
    TMemoryStream out;
    TOpenTypeExporter::WriteSfnt(tables, {}, 0x00010000, out);
    const QByteArray font = out.Bytes();
    EXPECT_EQ(Word16(font, 6), c.Range) << c.Count;
    EXPECT_EQ(Word16(font, 8), c.Selector) << c.Count;
    EXPECT_EQ(Word16(font, 10), c.Shift) << c.Count;
  }
}

TEST(SfntAssembly, OrderFileLinesArePaddedAndCommentsSkipped) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("TableOffsetOrder.txt"));
  WriteFile(path, "; data order\ncvt\nGLYF\nhead\r\nOS/2\n");
  EXPECT_EQ(TOpenTypeExporter::ReadTableOrderFile(path, {"x"}), (QStringList{"cvt ", "GLYF", "head", "OS/2"}));
  EXPECT_EQ(TOpenTypeExporter::ReadTableOrderFile(dir.filePath("missing.txt"), {"x"}), QStringList{"x"});

  TFontTables tables;
  for (const char* tag : {"cvt ", "glyf", "head", "OS/2"}) tables.Add(Raw(tag, QByteArray(tag) == "head" ? HeadBytes() : "1234"));
  TMemoryStream out;
  TOpenTypeExporter::WriteSfnt(tables, TOpenTypeExporter::ReadTableOrderFile(path, {}), 0x00010000, out);
  std::vector<DirEntry> entries = DirectoryEntries(out.Bytes());
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.Offset < b.Offset; });
  // "GLYF" matches nothing, so glyf follows the listed tables.
  EXPECT_EQ(entries[0].Tag, "cvt ");
  EXPECT_EQ(entries[1].Tag, "head");
  EXPECT_EQ(entries[2].Tag, "OS/2");
  EXPECT_EQ(entries[3].Tag, "glyf");
}

class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    AppSettings().FontExportForceNotdef = true;
    // These fonts keep glyphs nothing uses.
    AppSettings().FontExportExcludeUnusedGlyphs = false;
    Import(doc, qmtest::MiniFont(Glyphs()));
    ASSERT_EQ(doc.Count(), 4);
  }
  void TearDown() override { AppSettings().FontExportExcludeUnusedGlyphs = fExcludeUnused; }
  TFontContainer doc;
  TCustomTTFExportOptions options;

 private:
  const bool fExcludeUnused = AppSettings().FontExportExcludeUnusedGlyphs;
};

TEST_F(Export, StreamReadsBackWithTheSameGlyphsCharactersAndWidthsAndLeavesTheDocument) {
  const QByteArray before = qmtest::FontBlockBytes(doc);
  options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
  const QByteArray font = qmtest::ExportToBytes(doc, options);
  EXPECT_EQ(SumOfWords(font), 0xB1B0AFBAu);
  EXPECT_EQ(qmtest::FontBlockBytes(doc), before);

  TFontContainer back;
  Import(back, font);
  EXPECT_EQ(qmtest::GlyphNamesOf(back), qmtest::GlyphNamesOf(doc));
  for (int64_t cp : {0x20, 0x41, 0x42}) EXPECT_EQ(back.GlyphIndexByCodepoint(cp), doc.GlyphIndexByCodepoint(cp));
  for (int g = 0; g < doc.Count(); ++g)
    EXPECT_EQ(back.Items(g)->Layers().DefaultMaster()->Metrics().IntValueAW(),
              doc.Items(g)->Layers().DefaultMaster()->Metrics().IntValueAW());
  EXPECT_EQ(back.Items(1)->Layers().DefaultMaster()->Outline().NumberOfPoints(), 3);
  // A font without layout has no signature table.
  for (const auto& t : qmtest::ReadSfntTables(font)) EXPECT_NE(t.Tag, "DSIG");
}

TEST_F(Export, GlyphsOfTheOtherDestinationAreLeftOut) {
  qmtest::Edit(doc, [&] { doc.Items(2)->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoWeb}); });
  options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
  options.ExportOption = TGlyphExportOption::eoDesktop;
  TFontContainer desktop;
  Import(desktop, qmtest::ExportToBytes(doc, options));
  EXPECT_EQ(qmtest::GlyphNamesOf(desktop), (QStringList{".notdef", "A", "space"}));
  EXPECT_EQ(desktop.GlyphIndexByCodepoint(0x42), -1);
  EXPECT_EQ(desktop.GlyphIndexByCodepoint(0x20), 2);

  options.ExportOption = TGlyphExportOption::eoWeb;
  TFontContainer web;
  Import(web, qmtest::ExportToBytes(doc, options));
  EXPECT_EQ(web.Count(), 4);
}

TEST_F(Export, NoExportedGlyphFailsWithItsMessage) {
  qmtest::Edit(doc, [&] {
    for (TGlyphContainer* g : doc) g->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoNone});
  });
  AppSettings().FontExportForceNotdef = false;
  TOpenTypeExporter exporter(doc, options);
  TMemoryStream out;
  try {
    exporter.ExportToStream(out);
    FAIL() << "exported";
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("There are no glyphs included for this export. Can't save font files without glyphs."));
  }
}

namespace {

// The box a new .notdef is drawn with at 1000 units per em and a cap
// height of 0 (700 units high, 525 wide, 90 thick): its two contours, its
// box from the left side bearing and its advance.
void ExpectNotdefBox(TFontContainer& aFont) {
  ASSERT_EQ(aFont.Items(0)->Name(), QStringLiteral(".notdef"));
  TGlyphLayerMaster& layer = *aFont.Items(0)->Layers().DefaultMaster();
  EXPECT_EQ(layer.Outline().NumberOfContours(), 2);
  const TDoubleRect box = layer.Outline().BoundingBox();
  EXPECT_EQ((std::vector<double>{box.Left, box.Top, box.Right, box.Bottom}), (std::vector<double>{90, 0, 615, 700}));
  EXPECT_EQ(layer.Metrics().IntValueAW(), 705);
}

}  // namespace

// In a UFO, designspace or .glyphs source only a glyph of that name is
// .notdef: a first glyph of another name keeps its name and outline behind
// a new one, as ufo2ft builds it.
TEST_F(Export, NotdefIsMadeBeforeAFirstGlyphOfAnotherName) {
  options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
  qmtest::Edit(doc, [&] { doc.SourceFacts().FromSource = true; });
  {  // an unencoded first glyph keeps its place behind a new .notdef
    qmtest::Edit(doc, [&] { doc.Items(0)->SetName(QStringLiteral("first")); });
    TFontContainer back;
    Import(back, qmtest::ExportToBytes(doc, options));
    EXPECT_EQ(qmtest::GlyphNamesOf(back), (QStringList{".notdef", "first", "A", "B", "space"}));
    EXPECT_EQ(back.Items(1)->Layers().DefaultMaster()->Outline().Elements().Count(),
              doc.Items(0)->Layers().DefaultMaster()->Outline().Elements().Count());
    ExpectNotdefBox(back);
  }
  {  // an encoded first glyph keeps its place behind a new .notdef
    doc.BeginUpdate();
    doc.MoveGlyph(1, 0);
    doc.UpdateIndexes();
    doc.EndUpdate();
    ASSERT_EQ(doc.Items(0)->Name(), QStringLiteral("A"));
    TFontContainer back;
    Import(back, qmtest::ExportToBytes(doc, options));
    EXPECT_EQ(qmtest::GlyphNamesOf(back), (QStringList{".notdef", "A", "first", "B", "space"}));
    EXPECT_EQ(back.GlyphIndexByCodepoint(0x41), 1);
  }
}

// In a font glyph 0 is the missing glyph: renamed by the user, it is still
// written as .notdef where it stands, with its outline; only an encoded
// first glyph, which keeps its characters, gets a new .notdef before it,
// drawn as the missing glyph.
TEST_F(Export, AFontsGlyphZeroOfAnotherNameIsItsNotdef) {
  options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
  ASSERT_FALSE(doc.SourceFacts().FromSource);
  {
    qmtest::Edit(doc, [&] { doc.Items(0)->SetName(QStringLiteral("first")); });
    TFontContainer back;
    Import(back, qmtest::ExportToBytes(doc, options));
    EXPECT_EQ(qmtest::GlyphNamesOf(back), (QStringList{".notdef", "A", "B", "space"}));
    EXPECT_EQ(back.Items(0)->Layers().DefaultMaster()->Outline().NumberOfPoints(), 3);
    EXPECT_EQ(back.Items(0)->Layers().DefaultMaster()->Metrics().IntValueAW(), 500);
  }
  {
    doc.BeginUpdate();
    doc.MoveGlyph(1, 0);
    doc.UpdateIndexes();
    doc.EndUpdate();
    TFontContainer back;
    Import(back, qmtest::ExportToBytes(doc, options));
    EXPECT_EQ(qmtest::GlyphNamesOf(back), (QStringList{".notdef", "A", "first", "B", "space"}));
    ExpectNotdefBox(back);
  }
  {  // the font's own .notdef, empty, is written as it is
    qmtest::Edit(doc, [&] {
      doc.MoveGlyph(1, 0);
      doc.UpdateIndexes();
      doc.Items(0)->SetName(QStringLiteral(".notdef"));
      doc.Items(0)->Layers().DefaultMaster()->Outline().Clear();
    });
    TFontContainer back;
    Import(back, qmtest::ExportToBytes(doc, options));
    EXPECT_EQ(qmtest::GlyphNamesOf(back), (QStringList{".notdef", "A", "B", "space"}));
    EXPECT_EQ(back.Items(0)->Layers().DefaultMaster()->Outline().NumberOfContours(), 0);
    EXPECT_EQ(back.Items(0)->Layers().DefaultMaster()->Metrics().IntValueAW(), 500);
  }
}

TEST_F(Export, GlyphCountLimit) {
  AppSettings().FontExportForceNotdef = false;
  TFontContainer big;
  big.Init(false, 0);
  big.BeginUpdate();
  big.SetGlyphCount(65536);
  big.EndUpdate();
  TOpenTypeExporter failing(big, options);
  TMemoryStream out;
  try {
    failing.ExportToStream(out);
    FAIL() << "exported";
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Can't save font files with more than 65535 glyphs."));
  }
  big.BeginUpdate();
  big.Items(65535)->MarkForDeletion();
  big.PrepareForGlyphDeletion();
  big.DeleteMarkedGlyphs();
  big.EndUpdate();
  ASSERT_EQ(big.Count(), 65535);
  TOpenTypeExporter passing(big, options);
  TMemoryStream ok;
  passing.ExportToStream(ok);
  EXPECT_EQ(SumOfWords(ok.Bytes()), 0xB1B0AFBAu);
}

TEST_F(Export, AKeptTableWithABuiltTagGivesWayWithAWarning) {
  TTableUnknown* stale = doc.UnknownTables().AddTable(TTag("OS/2"));
  stale->Stream().WriteBuffer("stale", 5);
  TTableUnknown* kept = doc.UnknownTables().AddTable(TTag("Zapf"));
  kept->Stream().WriteBuffer("kept", 4);
  TOpenTypeExporter exporter(doc, options);
  TMemoryStream out;
  exporter.ExportToStream(out);
  ASSERT_EQ(exporter.Warnings().size(), 1);
  EXPECT_TRUE(exporter.Warnings()[0].contains(QStringLiteral("OS/2")));
  for (const auto& t : qmtest::ReadSfntTables(out.Bytes())) {
    if (t.Tag == "OS/2") {
      EXPECT_GT(t.Data.size(), 5);
    }
    if (t.Tag == "Zapf") {
      EXPECT_EQ(t.Data, QByteArray("kept"));
    }
  }
}

TEST_F(Export, AbortBeforeTheRunRaises) {
  TOpenTypeExporter exporter(doc, options);
  exporter.Abort();
  TMemoryStream out;
  EXPECT_THROW(exporter.ExportToStream(out), ETTFExportAborted);
}

// An exporter that owns a snapshot exports it as its only output's copy:
// the bytes of an export of the document. A second run has no source left
// and says so, where it would read the freed copy.
TEST_F(Export, AnOwnedSnapshotServesOneRun) {
  const QByteArray direct = qmtest::ExportToBytes(doc, options);
  TOpenTypeExporter exporter(TOpenTypeExporter::Snapshot(doc), options);
  TMemoryStream out;
  exporter.ExportToStream(out);
  EXPECT_TRUE(out.Bytes() == direct);
  TMemoryStream again;
  try {
    exporter.ExportToStream(again);
    FAIL() << "exported twice";
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The export ran already: its font snapshot was used up."));
  }
  EXPECT_EQ(again.Size(), 0);
}

TEST_F(Export, ExistingFileRules) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("X.ttf"));
  WriteFile(path, "old");

  options.ExistingFiles = TExistingFileAction::efaSkip;
  {
    TOpenTypeExporter exporter(doc, options);
    EXPECT_THROW(exporter.ExportToFile(path), FontException);  // nothing written is no success
    EXPECT_EQ(exporter.Warnings().size(), 1);
    EXPECT_TRUE(exporter.WrittenFiles().isEmpty());
    EXPECT_EQ(ReadFile(path), "old");
  }
  options.ExistingFiles = TExistingFileAction::efaForceUnique;
  {
    TOpenTypeExporter exporter(doc, options);
    exporter.ExportToFile(path);
    EXPECT_EQ(exporter.WrittenFiles(), QStringList{dir.filePath(QStringLiteral("X(1).ttf"))});
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(SumOfWords(ReadFile(dir.filePath(QStringLiteral("X(1).ttf")))), 0xB1B0AFBAu);
  }
  options.ExistingFiles = TExistingFileAction::efaRenameExisting;
  {
    TOpenTypeExporter exporter(doc, options);
    exporter.ExportToFile(path);
    EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("X(2).ttf"))), "old");
    EXPECT_EQ(SumOfWords(ReadFile(path)), 0xB1B0AFBAu);
  }
  {  // an installed font is never moved aside, whatever path names it
    SetInstalledFontSource(CreateFileListSource({path}));
    for (const QString& named : {path, dir.path() + QStringLiteral("/./X.ttf")}) {
      TOpenTypeExporter exporter(doc, options);
      try {
        exporter.ExportToFile(named);
        ADD_FAILURE() << "moved an installed font";
      } catch (const FontException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("TOpenTypeExporter.You can't rename a font file")))
            << e.Message().toStdString();
      }
    }
    SetInstalledFontSource(nullptr);
    EXPECT_EQ(SumOfWords(ReadFile(path)), 0xB1B0AFBAu);
  }
  options.ExistingFiles = TExistingFileAction::efaOverwrite;
  {
    TOpenTypeExporter exporter(doc, options);
    exporter.ExportToFile(path);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);  // no temporary file left behind
  }
}

TEST_F(Export, AWriteThatFailsRaisesAndLeavesTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("X.ttf"));
  WriteFile(path, "old");
  options.ExistingFiles = TExistingFileAction::efaOverwrite;
  TOpenTypeExporter exporter(doc, options);
  {
    // The disk fills up after 64 bytes of the new font.
    qmtest::FileSizeLimit full(64);
    try {
      exporter.ExportToFile(path);
      ADD_FAILURE() << "a failed write reported success";
    } catch (const FontException& e) {
      EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
    }
  }
  EXPECT_TRUE(exporter.WrittenFiles().isEmpty());
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("X.ttf")});
}

// A file export is written straight into its temporary file: it holds the
// bytes of a stream export, for both outline kinds (the PostScript table
// moves its charstrings within the file), and an abort while the tables are
// written leaves the old file under its name, also when it was to be moved
// aside, with no temporary file behind.
TEST_F(Export, AFileHoldsTheBytesOfAStreamExportAndAnAbortLeavesTheOldFile) {
  for (const bool cff : {false, true}) {
    SCOPED_TRACE(cff ? "CFF" : "TrueType");
    options.ExportAsCFF = cff;
    const QByteArray streamed = qmtest::ExportToBytes(doc, options);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("X.otf"));
    WriteFile(path, "old");
    options.ExistingFiles = TExistingFileAction::efaOverwrite;
    {
      TOpenTypeExporter exporter(doc, options);
      exporter.ExportToFile(path);
      EXPECT_TRUE(ReadFile(path) == streamed);
    }
    WriteFile(path, "old");
    for (const TExistingFileAction action : {TExistingFileAction::efaOverwrite, TExistingFileAction::efaRenameExisting}) {
      options.ExistingFiles = action;
      TOpenTypeExporter exporter(doc, options);
      exporter.OnProgress = [&exporter](void*, const QString& aActivity, int32_t, bool) {
        if (aActivity == QStringLiteral("Export font data")) exporter.Abort();
      };
      EXPECT_THROW(exporter.ExportToFile(path), ETTFExportAborted);
      EXPECT_TRUE(exporter.WrittenFiles().isEmpty());
      EXPECT_EQ(ReadFile(path), "old");
      EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("X.otf")});
    }
  }
}

TEST_F(Export, FolderOutputIsNamedAfterFamilyAndStyle) {
  QTemporaryDir dir;
  TOpenTypeExporter exporter(doc, options);
  exporter.ExportToFolder(dir.path());
  ASSERT_EQ(exporter.WrittenFiles().size(), 1);
  const QString name = QFileInfo(exporter.WrittenFiles().first()).fileName();
  EXPECT_TRUE(name.endsWith(QStringLiteral("-Regular.ttf"))) << name.toStdString();
  EXPECT_FALSE(name.contains(QLatin1Char(' ')));
}

// ---- real fonts

namespace {

bool HaveOracles() {
  return !InstalledTool(QStringLiteral("ots-sanitize")).isEmpty() &&
         !InstalledTool(QStringLiteral("python3")).isEmpty();
}

QString Shorten(QString aText) {
  aText = aText.simplified();
  return aText.size() > 400 ? aText.left(400) + QStringLiteral("...") : aText;
}

// Empty when the exported font keeps the source font's hinting: its TrueType
// programs, gasp ranges and glyph instructions, or its CFF zones and stems.
QString HintingFailure(const QString& aSource, const QString& aExported) {
  QString output;
  if (RunProgram(InstalledTool(QStringLiteral("python3")), {qmtest::FixturePath(QStringLiteral("hinting_oracle.py")), aSource, aExported},
          &output) != 0 ||
      output.trimmed() != QStringLiteral("OK"))
    return Shorten(output);
  return {};
}

// Empty when the web thread's WOFF2 of the document decodes with
// woff2_decompress, and the decoded font passes ots-sanitize and reads back
// as the source font; otherwise what went wrong, in one line. The thread's
// settings keep what the desktop check keeps: outlines, components, hinting
// and production names.
QString WebFontFailure(TFontContainer& aDoc, const QString& aPath, bool aAsCFF) {
  const QString decompress = InstalledTool(QStringLiteral("woff2_decompress"));
  if (decompress.isEmpty()) return {};
  QTemporaryDir dir(qmtest::OutputPath(QFileInfo(aPath).completeBaseName() + QStringLiteral(".web-XXXXXX")));
  if (!dir.isValid()) return QStringLiteral("no folder for the web fonts");
  TMemIniFile ini;
  const QString section = QStringLiteral("options.woff");
  ini.WriteInteger(section, QStringLiteral("versions"), 2);
  ini.WriteString(section, QStringLiteral("path"), dir.path());
  ini.WriteInteger(section, QStringLiteral("outlinefmt"), aAsCFF ? 1 : 0);
  ini.WriteInteger(section, QStringLiteral("components"), int32_t(TComponentAction::comNoChange));
  ini.WriteInteger(section, QStringLiteral("hinting"), 2);  // the font's own
  ini.WriteInteger(section, QStringLiteral("psnames"), int32_t(TGlyphNameStyle::gnsProduction));
  for (const char* key : {"automodified", "autocharranges", "autocalcnaming", "autocalcnaming2"})
    ini.WriteBool(QStringLiteral("options"), QString::fromLatin1(key), false);
  TWoffExportThread thread(aDoc, &ini);
  thread.Start();
  if (!thread.WaitFor(1800000)) return QStringLiteral("the web thread did not end");
  if (thread.FinishedState() != TProgressThreadState::tfCompleted)
    return QStringLiteral("web thread: ") + Shorten(thread.FinishedText());
  const QStringList written = QDir(dir.path()).entryList({QStringLiteral("*.woff2")}, QDir::Files);
  if (written.size() != 1) return QStringLiteral("the web thread wrote %1 WOFF2 files").arg(written.size());
  QString output;
  if (RunProgram(decompress, {dir.filePath(written[0])}, &output) != 0)
    return QStringLiteral("woff2_decompress: ") + Shorten(output);
  const QString decoded = dir.filePath(QFileInfo(written[0]).completeBaseName() + QStringLiteral(".ttf"));
  if (!QFileInfo::exists(decoded)) return QStringLiteral("woff2_decompress wrote no font");
  if (RunProgram(InstalledTool(QStringLiteral("ots-sanitize")), {decoded}, &output) != 0)
    return QStringLiteral("ots-sanitize of the decoded WOFF2: ") + Shorten(output);
  if (RunProgram(InstalledTool(QStringLiteral("python3")), {qmtest::FixturePath(QStringLiteral("export_oracle.py")), aPath, decoded},
          &output) != 0 ||
      output.trimmed() != QStringLiteral("OK"))
    return QStringLiteral("fontTools on the decoded WOFF2: ") + Shorten(output);
  if (const QString hinting = HintingFailure(aPath, decoded); !hinting.isEmpty())
    return QStringLiteral("hinting of the decoded WOFF2: ") + hinting;
  return {};
}

// Empty when the font, imported and exported, reads back as the source
// font and passes ots-sanitize, and so does the web thread's WOFF2 of it;
// otherwise what went wrong, in one line.
QString RoundTripFailure(const QString& aPath, bool aAsCFF) {
  const QString ots = InstalledTool(QStringLiteral("ots-sanitize"));
  const QString python = InstalledTool(QStringLiteral("python3"));
  auto shorten = Shorten;
  // Every glyph of the source, used or not, is compared.
  AppSettings().FontExportExcludeUnusedGlyphs = false;
  try {
    TFontContainer doc;
    TCustomTTFExportOptions options;
    options.ExportAsCFF = aAsCFF;
    QByteArray before;
    const QByteArray font = qmtest::ImportAndExport(doc, aPath, options, &before);
    if (qmtest::FontBlockBytes(doc) != before) return QStringLiteral("the export changed the document");
    const QString out = qmtest::OutputPath(QFileInfo(aPath).completeBaseName() + QStringLiteral(".export") +
                                           options.FileExtension());
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(font) != font.size())
      return QStringLiteral("can't write ") + out;
    file.close();
    QString output;
    if (RunProgram(ots, {out}, &output) != 0) return QStringLiteral("ots-sanitize: ") + shorten(output);
    if (RunProgram(python, {qmtest::FixturePath(QStringLiteral("export_oracle.py")), aPath, out}, &output) != 0 ||
        output.trimmed() != QStringLiteral("OK"))
      return QStringLiteral("fontTools: ") + shorten(output);
    if (const QString hinting = HintingFailure(aPath, out); !hinting.isEmpty())
      return QStringLiteral("hinting: ") + hinting;
    const QString web = WebFontFailure(doc, aPath, aAsCFF);
    if (!web.isEmpty()) return web;
    if (qmtest::FontBlockBytes(doc) != before) return QStringLiteral("the web export changed the document");
  } catch (const Exception& e) {
    return QStringLiteral("raised: ") + shorten(e.Message());
  } catch (const std::exception& e) {
    return QStringLiteral("raised: ") + shorten(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    return QStringLiteral("raised an exception of an unknown type");
  }
  return {};
}

void CheckRoundTrip(const QString& aPath, bool aAsCFF = false) {
  SCOPED_TRACE(aPath.toStdString());
  if (!HaveOracles()) GTEST_SKIP() << "ots-sanitize or python3 is missing";
  qmtest::TReferenceData data;
  const QString failure = RoundTripFailure(aPath, aAsCFF);
  EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

}  // namespace

class RealFontExport : public ::testing::TestWithParam<const char*> {};

TEST_P(RealFontExport, ReadsBackAsTheSourceFont) {
  const QString path = QString::fromLatin1(GetParam());
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "not installed";
  AppSettings().FontExportForceNotdef = true;
  CheckRoundTrip(path);
}

// One font per script and package: what the full sweep checks, in CI.
INSTANTIATE_TEST_SUITE_P(Fonts, RealFontExport,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf",
                                           "/usr/share/fonts/truetype/charis/CharisSIL-Regular.ttf",
                                           "/usr/share/fonts/truetype/awami/AwamiNastaliq-Regular.ttf"),
                         qmtest::FontFileTestName);

// A glyph record's box comes from the point box alone, which measures
// offset members without decomposing them: on real composites (nested,
// scaled and offset ones) it is the decomposed outline's point box.
TEST(RealFontRecords, PointBoxAloneIsTheDecomposedPointBox) {
  for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"}) {
    SCOPED_TRACE(path);
    if (!QFileInfo::exists(QString::fromLatin1(path))) continue;
    TFontContainer doc;
    TOpenTypeImporter importer(doc);
    importer.ImportFromFile(QString::fromLatin1(path));
    int composites = 0;
    for (TGlyphContainer* glyph : doc) {
      TOutlineElements& elements = glyph->Layers().DefaultMaster()->Outline().Elements();
      if (!elements.OutlineComponents().IsEmpty()) ++composites;
      const TDoubleRect alone = elements.CalcPointBounding();
      const TDoubleRect decomposed = elements.CalcBoundings(0).BoundingBoxPoint;
      EXPECT_TRUE(alone.Left == decomposed.Left && alone.Top == decomposed.Top && alone.Right == decomposed.Right &&
                  alone.Bottom == decomposed.Bottom)
          << glyph->Name().toStdString();
    }
    EXPECT_GT(composites, 100);
  }
}

// The export thread works on a snapshot of the document made with the
// thread: edits made afterwards, before it runs and while it runs, do not
// reach the export, the thread leaves the document as it is, and it writes
// the bytes of an export made straight from the document.
TEST(RealFontThread, ExportsTheDocumentAsItWasWhenTheThreadWasMade) {
  const QString path = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "not installed";
  AppSettings().FontExportForceNotdef = true;
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.ImportFromFile(path);
  TCustomTTFExportOptions options;
  options.ExportOption = TGlyphExportOption::eoDesktop;
  const QByteArray direct = qmtest::ExportToBytes(doc, options);
  const QByteArray before = qmtest::FontBlockBytes(doc);

  TTrueTypeFontExportThread thread(doc, nullptr);
  thread.SetExportToStream(true);
  TGlyphContainer* a = nullptr;
  ASSERT_TRUE(doc.GlyphByName(QStringLiteral("A"), a));
  auto widen = [&] {
    doc.BeginUpdate();
    TOutlineMetrics& metrics = a->Layers().DefaultMaster()->Metrics();
    metrics.InitAW(metrics.IntValueAW() + 100);
    doc.EndUpdate();
  };
  widen();
  thread.Start();
  widen();
  const QByteArray edited = qmtest::FontBlockBytes(doc);
  ASSERT_TRUE(thread.WaitFor(1800000));
  ASSERT_EQ(thread.FinishedState(), TProgressThreadState::tfCompleted) << thread.FinishedText().toStdString();
  EXPECT_TRUE(edited != before);
  EXPECT_TRUE(qmtest::FontBlockBytes(doc) == edited);
  const QByteArray written = thread.Stream().Bytes();
  EXPECT_EQ(written.size(), direct.size());
  EXPECT_TRUE(written == direct);
}

TEST(RealFontSubset, CompositeWhoseBaseIsLeftOutIsWrittenDecomposed) {
  const QString path = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "not installed";
  TFontContainer doc;
  // The source font's own glyph names, which the oracle compares with.
  qmtest::ImportWithSourceNames(doc, path);
  TGlyphContainer* base = nullptr;
  TGlyphContainer* composite = nullptr;
  ASSERT_TRUE(doc.GlyphByName(QStringLiteral("A"), base));
  ASSERT_TRUE(doc.GlyphByName(QStringLiteral("Aacute"), composite));
  ASSERT_TRUE(composite->Layers().DefaultMaster()->Outline().Elements().Items(0)->AsComponent());
  doc.BeginUpdate();
  base->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoNone});
  doc.EndUpdate();
  TCustomTTFExportOptions options;
  options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
  const QByteArray font = qmtest::ExportToBytes(doc, options);
  TFontContainer back;
  Import(back, font);
  TGlyphContainer* written = nullptr;
  ASSERT_TRUE(back.GlyphByName(QStringLiteral("Aacute"), written));
  EXPECT_FALSE(back.GlyphByName(QStringLiteral("A"), base));
  TOutlineElements& elements = written->Layers().DefaultMaster()->Outline().Elements();
  ASSERT_FALSE(elements.IsEmpty());
  for (const TOutlineElement* e : elements) EXPECT_FALSE(e->AsComponent());
  EXPECT_GT(written->Layers().DefaultMaster()->Outline().NumberOfPoints(), 10);
  EXPECT_EQ(written->Layers().DefaultMaster()->Metrics().IntValueAW(),
            composite->Layers().DefaultMaster()->Metrics().IntValueAW());
}

// Short loca offsets while the glyph data stays below 128 KiB, long ones past it.
TEST(RealFontSubset, LocaFormatFollowsTheSizeOfTheGlyphData) {
  const QString path = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "not installed";
  AppSettings().FontExportForceNotdef = true;
  const struct {
    int Kept;  // glyphs kept, -1 for all
    uint32_t Format;
  } cases[] = {{35, 0}, {-1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kept);
    TFontContainer doc;
    TOpenTypeImporter importer(doc);
    importer.ImportFromFile(path);
    if (c.Kept >= 0) {
      doc.BeginUpdate();
      for (int g = c.Kept; g < doc.Count(); ++g)
        doc.Items(g)->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoNone});
      doc.EndUpdate();
    }
    TCustomTTFExportOptions options;
    const QByteArray font = qmtest::ExportToBytes(doc, options);
    QByteArray head, loca, maxp, glyf;
    for (const auto& t : qmtest::ReadSfntTables(font)) {
      if (t.Tag == "head") head = t.Data;
      if (t.Tag == "loca") loca = t.Data;
      if (t.Tag == "maxp") maxp = t.Data;
      if (t.Tag == "glyf") glyf = t.Data;
    }
    ASSERT_GE(head.size(), 54);
    ASSERT_GE(maxp.size(), 6);
    const int glyphs = int(Word16(maxp, 4));
    if (c.Kept >= 0) {
      EXPECT_EQ(glyphs, c.Kept);
    }
    EXPECT_EQ(Word16(head, 50), c.Format);
    ASSERT_EQ(loca.size(), (glyphs + 1) * (c.Format == 0 ? 2 : 4));
    // The last offset ends the glyph data, halved in the short form.
    const uint32_t last = c.Format == 0 ? 2 * Word16(loca, 2 * glyphs) : Word32(loca, 4 * glyphs);
    EXPECT_EQ(last, uint32_t(glyf.size()));
    if (c.Format == 0) {
      EXPECT_LT(glyf.size(), 0x20000);
    }
    // The offsets rise, even in the short form; ots-sanitize then reads
    // every record where they point.
    uint32_t previous = 0;
    for (int g = 0; g <= glyphs; ++g) {
      const uint32_t at = c.Format == 0 ? 2 * Word16(loca, 2 * g) : Word32(loca, 4 * g);
      ASSERT_GE(at, previous) << g;
      if (c.Format == 0) {
        EXPECT_EQ(at % 2, 0u) << g;
      }
      previous = at;
    }
    if (!InstalledTool(QStringLiteral("ots-sanitize")).isEmpty()) {
      const QString out = qmtest::OutputPath(c.Format == 0 ? QStringLiteral("DejaVuSans.subset35.ttf")
                                                           : QStringLiteral("DejaVuSans.all.ttf"));
      WriteFile(out, font);
      QString output;
      EXPECT_EQ(RunProgram(InstalledTool(QStringLiteral("ots-sanitize")), {out}, &output), 0)
          << output.toStdString();
    }
  }
}

TEST(RealFontExportCFF, CantarellReadsBackAsTheSourceFont) {
  const QString path = QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf");
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "not installed";
  AppSettings().FontExportForceNotdef = true;
  CheckRoundTrip(path, true);
}


// Every installed font through the desktop export, run before a release:
// ctest -L fontsweep (its shards run side by side). A failing font does not
// stop the sweep: each font's result is printed as it comes and the list is
// written to fontsweep-desktop-<shard>.txt in the output folder.
TEST(DesktopFontSweep, EveryInstalledFont) {
  if (qEnvironmentVariableIsEmpty("QM_FONT_SWEEP")) GTEST_SKIP() << "set QM_FONT_SWEEP=1 to run";
  if (!HaveOracles()) GTEST_SKIP() << "ots-sanitize or python3 is missing";
  AppSettings().FontExportForceNotdef = true;
  qmtest::TReferenceData data;
  const qmtest::TSweepShard shard = qmtest::SweepShard(qmtest::InstalledFontFiles());
  ASSERT_FALSE(shard.Fonts.isEmpty());
  QStringList failures, report;
  int checked = 0;
  for (const QString& path : shard.Fonts) {
    const QString failure = RoundTripFailure(path, path.endsWith(QStringLiteral(".otf")));
    ++checked;
    report << path + (failure.isEmpty() ? QStringLiteral(": ok") : QStringLiteral(": FAILED: ") + failure);
    // As it goes, so a sweep cut short still tells what it found.
    std::cout << "[sweep] " << report.last().toStdString() << std::endl;
    if (!failure.isEmpty()) failures << report.last();
  }
  report << QStringLiteral("%1 fonts, %2 failed").arg(checked).arg(failures.size());
  QFile file(qmtest::OutputPath(QStringLiteral("fontsweep-desktop-%1.txt").arg(shard.Index)));
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(report.join(QLatin1Char('\n')).toUtf8() + '\n');
  EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}
