// Opening fonts, collections, backups, web fonts and folders in a font
// manager: the kind of each path, the failures with their messages, the
// export defaults written after a load, and the new-project road.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/globaldatamodulenon.h"
#include "document/quillmarkproject.h"
#include "export/woffexporter.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/classes.streams.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "support/fontdatasuite.h"
#include "support/recordingui.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
const QString kNoto = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
const QString kCantarell = QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf");
const QString kColrV1 = qmtest::FixturePath(QStringLiteral("keptglyphids/colrv1.ttf"));

class FontOpen : public qmtest::FontDataSuite {
 protected:
  // The manager gets the recording service before any load, so progress and messages are logged
  // instead of shown.
  void SetUp() override { manager.SetUIService(&ui); }

  // Creates the folders on the way and returns the full path, so a call can stand directly in a
  // table of cases. A name such as Real.ufo/metainfo.plist thus makes the folder font as well.
  QString Write(const QString& aName, const QByteArray& aData) {
    const QString path = dir.filePath(aName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    qmtest::WriteFile(path, aData);
    return path;
  }
  QString Setting(const char* aSection, const char* aKey) {
    return manager.Project().ExportSettings().ReadString(QString::fromLatin1(aSection), QString::fromLatin1(aKey),
                                                         QStringLiteral("-"));
  }

  // The order of these members matters: they are destroyed from the last to the first, so the
  // manager goes while the service it points to still exists.
  QTemporaryDir dir;
  qmtest::TRecordingUIService ui;
  TTrueTypeFontManager manager;
};

// The font moved to aOffset in a file of its own: its table offsets are
// file positions, so each grows by the shift.
QByteArray ShiftedFont(const QByteArray& aFont, int32_t aOffset) {
  QByteArray font = aFont;
  // The table count stands at byte 4 of the font. The directory follows at 12 with 16 bytes per
  // table, and the offset is 8 bytes into each entry, so the first one to change is at byte 20.
  const int count = qmtest::Be16(font, 4);
  for (int i = 0; i < count; ++i) {
    const qsizetype at = 12 + 16 * i + 8;
    const uint32_t offset = qmtest::Be32(font, at) + uint32_t(aOffset);
    // Written back high byte first, as the font format has it: the shift goes 24, 16, 8, 0. A
    // table at 300 in a font moved by 64 is listed at 364.
    for (int b = 0; b < 4; ++b) font[at + b] = char(offset >> (24 - 8 * b));
  }
  // The bytes ahead of the font are zero but for the mark and the position of the font, four bytes
  // each, so aOffset has to be at least 8. The replacement has the length of what it replaces and
  // leaves the size as it is.
  QByteArray file(aOffset, '\0');
  file.replace(0, 4, "QMBK");
  for (int b = 0; b < 4; ++b) file[4 + b] = char(uint32_t(aOffset) >> (8 * b));  // little-endian
  return file + font;
}

// A collection header with aCount fonts whose offsets are all 0. It is enough for checks of the
// header and the index but holds no font: Collection(2) is 12 + 2 * 4 = 20 bytes.
QByteArray Collection(uint32_t aCount) {
  TMemoryStream stream;
  stream.WriteBuffer("ttcf", 4);
  WriteUInt32BE(stream, 0x00010000);
  WriteUInt32BE(stream, aCount);
  for (uint32_t i = 0; i < aCount; ++i) WriteUInt32BE(stream, 0);
  return stream.Bytes();
}

}  // namespace

TEST_F(FontOpen, KindsOfPaths) {
  QDir().mkpath(dir.filePath("plain"));
  // A folder with the right suffix but no metainfo.plist is not taken for a font; the file inside
  // decides together with the name.
  QDir().mkpath(dir.filePath("Empty.ufo"));
  Write("My Font.ufo/metainfo.plist", "<plist/>");
  Write("Pack.glyphspackage/fontinfo.plist", "<plist/>");
  // The signature and 200 zero bytes, 204 in all. At that length the file is a web font even under
  // the name web.otf. Cut to 99 bytes it is treated as a plain font file, although both its
  // signature and its suffix say otherwise.
  const QByteArray woff2Head = QByteArray("wOF2") + QByteArray(200, '\0');
  const struct {
    QString Path;
    TFontSourceKind Kind;
    QString PathAfter;  // empty: unchanged
  } cases[] = {
      {dir.filePath("none.ttf"), TFontSourceKind::fskMissing, {}},
      {dir.filePath("plain"), TFontSourceKind::fskOtherFolder, {}},
      {dir.filePath("Empty.ufo"), TFontSourceKind::fskOtherFolder, {}},
      {dir.filePath("My Font.ufo"), TFontSourceKind::fskUfo, {}},
      {dir.filePath("My Font.ufo/metainfo.plist"), TFontSourceKind::fskUfo, dir.filePath("My Font.ufo")},
      {dir.filePath("Pack.glyphspackage"), TFontSourceKind::fskGlyphsPackage, {}},
      {dir.filePath("Pack.glyphspackage/fontinfo.plist"), TFontSourceKind::fskGlyphsPackage,
       dir.filePath("Pack.glyphspackage")},
      {Write("a.QMP", "x"), TFontSourceKind::fskProject, {}},
      {Write("a.bck", "x"), TFontSourceKind::fskProject, {}},
      {Write("a.glyphs", "x"), TFontSourceKind::fskGlyphs, {}},
      {Write("a.designspace", "x"), TFontSourceKind::fskDesignspace, {}},
      {Write("a.BAK", "x"), TFontSourceKind::fskBackup, {}},
      {Write("web.otf", woff2Head), TFontSourceKind::fskWebFont, {}},
      {Write("short.woff2", woff2Head.left(99)), TFontSourceKind::fskFont, {}},
      {Write("plain.ttf", QByteArray(200, 'x')), TFontSourceKind::fskFont, {}},
  };
  for (const auto& c : cases) {
    // The path is passed by reference and may be changed: a plist inside a font folder becomes the
    // folder itself. The copy keeps the case's own path for the comparison.
    QString path = c.Path;
    EXPECT_EQ(TTrueTypeFontManager::DetectSourceKind(path), c.Kind) << c.Path.toStdString();
    EXPECT_EQ(path, c.PathAfter.isEmpty() ? c.Path : c.PathAfter);
  }
}

TEST_F(FontOpen, FailuresNameThePathAndLeaveTheDocumentEmpty) {
  QDir().mkpath(dir.filePath("plain"));
  Write("Real.ufo/metainfo.plist", "<plist/>");
  // The copy is sound at first; then the position stored at byte 4 is overwritten with 2 to the
  // power 30. Low byte first that is 00 00 00 40, about a thousand million bytes into a much
  // smaller file.
  QByteArray backup = ShiftedFont(qmtest::ReadFile(kDejaVu), 64);
  for (int b = 0; b < 4; ++b) backup[4 + b] = char(uint32_t(1) << 30 >> (8 * b));  // far beyond the file
  const QString missing = QStringLiteral("relative/none.ttf");
  const struct {
    QString Path;
    TActionResult Result;
    QString Message;  // empty: not compared
  } cases[] = {
      {missing, TActionResult::arError, QStringLiteral("File not found: relative/none.ttf")},
      {dir.filePath("plain"), TActionResult::arError, dir.filePath("plain") + " cannot be identified as a font folder."},
      // Its metainfo.plist holds no dict: the import's own message.
      {dir.filePath("Real.ufo"), TActionResult::arFailed, QStringLiteral("dict not found")},
      {Write("bad.bak", backup), TActionResult::arError,
       "Cannot read font data from file " + dir.filePath("bad.bak") + "."},
      {Write("short.woff2", QByteArray("wOF2") + QByteArray(95, '\0')), TActionResult::arFailed, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path.toStdString());
    // A new manager for each row, so an empty document afterwards is the result of this failure
    // and not of an earlier one.
    TTrueTypeFontManager m;
    m.SetUIService(&ui);
    const TActionStatus status = m.LoadFontFromFileEx(c.Path);
    EXPECT_EQ(status.fResult, c.Result) << status.fInfo.toStdString();
    if (!c.Message.isEmpty()) {
      EXPECT_EQ(status.fInfo, c.Message);
    }
    EXPECT_EQ(m.FontContainer().Count(), 0);
    // The project keeps the name of what was to be opened even though the load failed. The name
    // goes through the same detection first, as the loader may exchange a file for its folder.
    QString expanded = c.Path;
    TTrueTypeFontManager::DetectSourceKind(expanded);
    EXPECT_EQ(m.Project().FileName(), expanded);
  }
}

TEST_F(FontOpen, BackupAndWebFontsOpenLikeTheFont) {
  const QByteArray font = qmtest::ReadFile(kNoto);
  if (font.isEmpty()) GTEST_SKIP() << "fonts-noto-core is not installed";
  // The same font is packed in three ways: behind 4096 bytes as a backup, as WOFF2 under a
  // misleading .otf name, and as WOFF. The plain file comes last.
  TMemoryStream in(font);
  TWOFFExporter woff;
  woff.LoadTTFFromStream(in);
  const QString paths[] = {Write("Noto.BAK", ShiftedFont(font, 4096)), Write("Noto.otf", woff.SaveWOFF2()),
                           Write("Noto.woff", woff.SaveWOFF()), kNoto};
  int glyphs = -1;
  for (const QString& path : paths) {
    SCOPED_TRACE(path.toStdString());
    TTrueTypeFontManager m;
    m.SetUIService(&ui);
    const TActionStatus status = m.LoadFontFromFileEx(path);
    ASSERT_EQ(status.fResult, TActionResult::arSucceeded) << status.fInfo.toStdString();
    // The first path sets the number of glyphs and the others have to match it. As the plain font
    // is among them, the wrapped forms are held to its count as well.
    if (glyphs < 0) glyphs = m.FontContainer().Count();
    EXPECT_EQ(m.FontContainer().Count(), glyphs);
    EXPECT_EQ(m.Filename(), path);
    // -1 says that the font did not come out of a collection.
    EXPECT_EQ(m.FontIndex(), -1);
    EXPECT_EQ(m.Project().State(), TQMProjectState::psProjectFromFont);
    EXPECT_FALSE(m.Project().IsDirty());
  }
  EXPECT_GT(glyphs, 1000);
  // value(0) gives an empty text when nothing was logged, so a missing progress request fails the
  // comparison instead of reading past the list.
  EXPECT_EQ(ui.Requests(QStringLiteral("progress: ")).value(0), QStringLiteral("progress: Loading font"));
}

TEST_F(FontOpen, CollectionHeaderAndIndex) {
  const struct {
    QByteArray Data;
    int32_t Index;
    QString Message;
  } cases[] = {
      {Collection(2), -1, QStringLiteral("Font collection index out of bounds -1")},
      {Collection(2), 2, QStringLiteral("Font collection index out of bounds 2")},
      {QByteArray("true") + QByteArray(60, '\0'), 0, QStringLiteral("Failed to load font 0 from collection %1.")},
      {Collection(0), 0, QStringLiteral("Failed to load font 0 from collection %1.")},
      {QByteArray("tt"), 0, QStringLiteral("%1 cannot be identified as a font collection file.")},
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString path = Write(QStringLiteral("c%1.ttc").arg(n++), c.Data);
    TTrueTypeFontManager m;
    m.SetUIService(&ui);
    const TActionStatus status = m.LoadFontFromCollection(path, c.Index);
    EXPECT_EQ(status.fResult, TActionResult::arError);
    // The path is filled in only where the message has a place for it, since arg on a text without
    // a marker prints a warning.
    EXPECT_EQ(status.fInfo, c.Message.contains(QStringLiteral("%1")) ? c.Message.arg(path) : c.Message);
    // The index asked for is not kept when the load fails.
    EXPECT_EQ(m.FontIndex(), -1);
  }
}

TEST_F(FontOpen, ExportDefaultsFollowWhatWasRead) {
  QString skip;
  const QString colr = dir.filePath("colr.ttf"), svgCpal = dir.filePath("svgcpal.ttf"), svg = dir.filePath("svg.ttf");
  qmtest::RunFixtureScript(QStringLiteral("make_color_kind_fonts.py"), {colr, svgCpal, svg}, skip);
  // The last of the three files stands for all of them; without it the script did not finish, and
  // its reason is shown.
  if (!QFileInfo::exists(svg)) GTEST_SKIP() << skip.toStdString();
  const struct {
    QString Path;
    // The value "-" is the fallback of the reads below, so it means that the key was not written
    // at all, which differs from a written 0 as for the contours.
    const char* Color;
    const char* OutlineFormat;
  } cases[] = {
      {colr, "1", "-"}, {svgCpal, "3", "-"}, {svg, "2", "-"}, {kCantarell, "-", "1"}, {kDejaVu, "-", "-"},
      // COLR version 1 alone: the document keeps the table, which COLR output writes.
      {kColrV1, "1", "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path.toStdString());
    // Fonts that are not installed are passed over, so the remaining rows still run.
    if (!QFileInfo::exists(c.Path)) continue;
    TTrueTypeFontManager m;
    m.SetUIService(&ui);
    ASSERT_TRUE(m.LoadFontFromFileEx(c.Path).IsSuccess());
    TMemIniFileEx& settings = m.Project().ExportSettings();
    // The defaults are written for the desktop and the web export alike, and both sections must
    // agree.
    for (const char* section : {"options.ttf", "options.woff"}) {
      const QString s = QString::fromLatin1(section);
      EXPECT_EQ(settings.ReadString(s, QStringLiteral("contours"), QStringLiteral("-")), QStringLiteral("0"));
      EXPECT_EQ(settings.ReadString(s, QStringLiteral("color"), QStringLiteral("-")), QString::fromLatin1(c.Color));
      EXPECT_EQ(settings.ReadString(s, QStringLiteral("outlinefmt"), QStringLiteral("-")),
                QString::fromLatin1(c.OutlineFormat));
    }
    // The settings were written without telling anyone: the load is clean.
    EXPECT_FALSE(m.Project().IsDirty());
  }
}

// A font whose colour is COLR version 1 alone exports, as it was opened,
// with its COLR and CPAL byte for byte, and ots-sanitize passes the file.
TEST_F(FontOpen, AColrVersionOneFontKeepsItsColourAsOpened) {
  const QString ots = qmtest::InstalledTool(QStringLiteral("ots-sanitize"));
  if (ots.isEmpty()) GTEST_SKIP() << "opentype-sanitizer is not installed";
  ASSERT_TRUE(manager.LoadFontFromFileEx(kColrV1).IsSuccess());
  const QString target = dir.filePath(QStringLiteral("colrv1-export.ttf"));
  // The export takes its target from this setting, so it is written before ExportFontDesktop is
  // called.
  manager.Project().ExportSettings().WriteString(QStringLiteral("options.ttf"), QStringLiteral("filename"), target);
  ASSERT_TRUE(manager.ExportFontDesktop());
  const QByteArray source = qmtest::ReadFile(kColrV1), exported = qmtest::ReadFile(target);
  // Returns an empty array for a tag that the font lacks. Two absent tables would compare as
  // equal, which is why the source is first shown to hold a COLR table.
  const auto table = [](const QByteArray& aFont, const char* aTag) {
    for (const auto& t : qmtest::ReadSfntTables(aFont))
      if (t.Tag == aTag) return t.Data;
    return QByteArray();
  };
  ASSERT_FALSE(table(source, "COLR").isEmpty());
  EXPECT_EQ(table(exported, "COLR"), table(source, "COLR"));
  EXPECT_EQ(table(exported, "CPAL"), table(source, "CPAL"));
  QString output;
  EXPECT_EQ(qmtest::RunProgram(ots, {target}, &output), 0) << output.toStdString();
}

TEST_F(FontOpen, NewProjectFromACubicTemplate) {
  const QByteArray font = qmtest::ReadFile(kDejaVu);
  if (font.isEmpty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  TFontContainer reference;
  {
    TTrueTypeFontManager plain;
    TMemoryStream stream(font);
    // Loaded as it is, for the sizes to compare with: the quadratic form keeps the 2048 units of
    // the template and switches hinting on for the web export.
    plain.LoadFontFromStream(stream, TBezierCurve::bcQuadraticTTF, true);
    EXPECT_EQ(plain.FontContainer().GlobalMetrics().fUnitsPerEm, 2048);
    EXPECT_EQ(plain.Project().ExportSettings().ReadInteger(QStringLiteral("options.woff"), QStringLiteral("hinting"), 0), 1);
    TGlyphContainer* h = nullptr;
    ASSERT_TRUE(plain.FontContainer().GlyphByName(QStringLiteral("H"), h));
    const TDoubleRect box = h->Layers().Items(0)->Outline().BoundingBoxInk();
    const double aw = h->Layers().Items(0)->Metrics().ValueAW();
    // Counts layers, not glyphs, that carry instructions. The count must be above 0 in the
    // template, or the 0 expected after the conversion would prove nothing.
    const auto hinted = [](TFontContainer& aDoc) {
      int count = 0;
      for (int i = 0; i < aDoc.Count(); ++i)
        for (const auto& layer : aDoc.Items(i)->Layers()) count += layer->Outline().HasHintingData() ? 1 : 0;
      return count;
    };
    ASSERT_GT(hinted(plain.FontContainer()), 0) << "the template should carry instructions";

    TMemoryStream stream2(font);
    // The cubic form brings the font to 1000 units per em, so all lengths are multiplied by 1000 /
    // 2048; a point at 1024 moves to 500. The vertical metrics are not scaled but set to 750 and
    // -250, which add up to the em.
    manager.LoadFontFromStream(stream2, TBezierCurve::bcCubicCFF, true);
    TFontContainer& doc = manager.FontContainer();
    EXPECT_EQ(doc.GlobalMetrics().fUnitsPerEm, 1000);
    TFontMaster* master = doc.FontMasters().DefaultMaster();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->Metrics().TypoAscender, 750);
    EXPECT_EQ(master->Metrics().TypoDescender, -250);
    EXPECT_EQ(master->MetricsEx().Ascender, 750);
    EXPECT_EQ(master->MetricsEx().Descender, -250);
    EXPECT_EQ(manager.Project().ExportSettings().ReadInteger(QStringLiteral("options.ttf"), QStringLiteral("outlinefmt"), 0), 1);
    TGlyphContainer* scaled = nullptr;
    ASSERT_TRUE(doc.GlyphByName(QStringLiteral("H"), scaled));
    const TDoubleRect after = scaled->Layers().Items(0)->Outline().BoundingBoxInk();
    // Outlines keep their fractions, hence the small tolerance, while the advance width is rounded
    // to a whole unit: 1540 would give 751.95 and be stored as 752.
    const double f = 1000.0 / 2048.0;
    EXPECT_NEAR(after.Left, box.Left * f, 0.01);
    EXPECT_NEAR(after.Right, box.Right * f, 0.01);
    EXPECT_NEAR(after.Top, box.Top * f, 0.01);
    EXPECT_NEAR(after.Bottom, box.Bottom * f, 0.01);
    EXPECT_EQ(scaled->Layers().Items(0)->Metrics().ValueAW(), std::nearbyint(aw * f));
    // Instructions for the quadratic points at 2048 units would hint nothing right.
    EXPECT_EQ(hinted(doc), 0);
  }
  // The file name is made from the family and the style, and both the manager and its project must
  // report it. The project is named but not saved here.
  manager.InitializeNewProjectProperties(QStringLiteral("Sans"), TFontSubfamilyStyle::fsfsItalic);
  EXPECT_EQ(manager.Filename(), QStringLiteral("Sans Italic.qmp"));
  EXPECT_EQ(manager.Project().FileName(), QStringLiteral("Sans Italic.qmp"));
  TGlobalMetrics& metrics = manager.FontContainer().GlobalMetrics();
  EXPECT_EQ(metrics.fFontName.DefaultName(), QStringLiteral("Sans"));
  EXPECT_TRUE(metrics.fNameDescription.DefaultName().startsWith(QStringLiteral("This font was created using ")));
  // The revision is a 16.16 fixed-point number, so 65536 is 1.0.
  EXPECT_EQ(metrics.fFontRevision.Value(), 65536);
  EXPECT_EQ(metrics.fCreated, metrics.fModified);
  // Font dates count seconds from the start of 1904. The bound is beyond the range of a signed
  // 32-bit number, hence the 64-bit type.
  EXPECT_GT(metrics.fCreated, int64_t(3'600'000'000));  // after 2018
}

// A fixed set in CI; every installed font under the release sweep.
TEST_F(FontOpen, InstalledFontsOpen) {
  QStringList fonts;
  // Any non-empty value of the variable switches to the sweep.
  if (qEnvironmentVariableIsEmpty("QM_FONT_SWEEP")) {
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                             "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                             "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf",
                             "/usr/share/fonts/opentype/cantarell/Cantarell-Bold.otf",
                             "/usr/share/fonts/truetype/charis/CharisSIL-Regular.ttf"})
      if (QFileInfo::exists(QString::fromLatin1(path))) fonts << QString::fromLatin1(path);
  } else {
    for (const QString& path : qmtest::InstalledFontFiles())
      for (const char* package : {"/dejavu/", "/noto/", "/liberation2/", "/cantarell/", "/sil", "/charis", "/gentium",
                                  "/andika", "/doulos", "/scheherazade", "/padauk", "/abyssinica", "/awami",
                                  "/annapurna"})
        if (path.contains(QString::fromLatin1(package))) {
          // One path can contain several of the names, and leaving the loop at the first keeps it
          // from being listed twice.
          fonts << path;
          break;
        }
  }
  if (fonts.isEmpty()) GTEST_SKIP() << "no font of the set is installed";
  // Failures are collected and reported together, so one run names each font that does not open,
  // with its message. Full success is required here, not merely a usable result.
  QStringList failed;
  for (const QString& path : fonts) {
    TTrueTypeFontManager m;
    m.SetUIService(&ui);
    const TActionStatus status = m.LoadFontFromFileEx(path);
    if (status.fResult != TActionResult::arSucceeded) failed << path + QStringLiteral(": ") + status.fInfo;
  }
  EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();
  std::printf("opened %d fonts\n", int(fonts.size()));
}
