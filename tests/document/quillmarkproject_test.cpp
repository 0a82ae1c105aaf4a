// The project object: a new project saved and reloaded block by block, the
// export settings' stored form, dirty flags and names, save progress, the
// load errors and the older formats, failed saves that leave everything as it
// was, backups, and a save killed at any moment that never loses the file.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/quillmarkprojectfile.h"
#include "documenttest.h"
#include "foundation/utils.safefile.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"
#include "tables/opentypeimporter.h"
#include "outline/outlineelements.h"
#include "support/testsupport.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Gives empty bytes both for a file that cannot be opened and for an empty one, so a test that
// must tell a real file from a missing one checks for emptiness first.
QByteArray Read(const QString& aPath) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

// Replaces whatever the file held, since WriteOnly truncates. The ASSERT leaves only this helper:
// the calling test is marked failed but goes on with its next statement.
void Write(const QString& aPath, const QByteArray& aBytes) {
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(aBytes);
}

using qmtest::LE32;

struct TEntry {
  QString tag;
  int flags;
  uint32_t size;
};

// The container's directory as stored.
std::vector<TEntry> Directory(const QByteArray& aFile) {
  // The directory starts at byte 20, after the block count at byte 16, and takes 17 bytes an
  // entry: the tag at 0, the flags byte at 8, the size at 9 and the block's offset at 13. For the
  // second entry (i = 1) that gives 20 + 17 = 37 for the tag, 45 for the flags, 46 for the size
  // and 50 for the offset.
  std::vector<TEntry> entries;
  const uint32_t count = LE32(aFile, 16);
  for (uint32_t i = 0; i < count; ++i) {
    const qsizetype at = 20 + 17 * qsizetype(i);
    entries.push_back({QString::fromLatin1(aFile.mid(at, 4)), uint8_t(aFile[at + 8]), LE32(aFile, at + 9)});
  }
  return entries;
}

QByteArray Utf16LE(const QString& aText) {
  // The text starts with the byte-order mark FF FE, and each UTF-16 unit follows with its low byte
  // first: U+20AC becomes AC 20. The comma in the loop keeps both appends in its one-statement
  // body.
  QByteArray bytes("\xFF\xFE", 2);
  for (QChar c : aText) bytes += char(c.unicode() & 0xFF), bytes += char(c.unicode() >> 8);
  return bytes;
}

using qmtest::AddSquare;

// A new font with aGlyphs more glyphs named "<aPrefix><n>", each with a
// square and a character from U+4E00 on.
void MakeFont(TFontContainer& aDoc, int aGlyphs, const QString& aPrefix) {
  // Init leaves two glyphs in the document, so the glyphs added here start at index 2 and a font
  // made with aGlyphs = 5000 counts 5002. The kill test relies on both numbers.
  aDoc.Init(false, 0);
  aDoc.BeginUpdate();
  for (int i = 0; i < aGlyphs; ++i) {
    TGlyphContainer* g = aDoc.AddGlyph();
    g->SetName(aPrefix + QString::number(i));
    aDoc.AddCharacter(0x4E00 + i, g->GlyphIndex());
    // The two varying arguments run through cycles of 50 and 13, so the same pair comes back only
    // after 650 glyphs and neighbouring outlines differ.
    AddSquare(g->MainOutline()->Elements(), 10 + i % 50, 0, 500, 700 + i % 13);
  }
  aDoc.EndUpdate();
}

struct TProgressStep {
  QString text;
  int value;
};

// A project with its own document.
struct TOpenProject {
  // The document stands before the project because members are destroyed in reverse order: the
  // project, which was given a pointer to it, goes first.
  TFontContainer doc;
  TQuillmarkProject project;
  TOpenProject() { project.SetFontContainer(&doc); }
};

// Loads a file on the load thread, as the font manager does.
struct TLoadResult {
  TProgressThreadState state;
  QString text;
};
// A failed load comes back as a state and a text instead of an exception, which lets tests compare
// both. Running past the two minutes is recorded as a failure, but the state at that moment is
// still returned.
TLoadResult LoadOnThread(TQuillmarkProject& aProject) {
  TProjectLoadThread thread(aProject);
  thread.Start();
  EXPECT_TRUE(thread.WaitFor(120000));
  return {thread.FinishedState(), thread.FinishedText()};
}

// A project file's blocks, tag and content, in file order.
using TBlocks = std::vector<std::pair<QByteArray, QByteArray>>;
// Returns copies of the contents, so they outlive the container they came from. A file the
// container declines gives an empty list, which callers must check before they build on it.
TBlocks BlocksOf(const QString& aPath) {
  TBlocks blocks;
  TQuillmarkProjectFile file;
  if (!file.LoadFromFile(aPath)) return blocks;
  for (int i = 0; i < file.BlockCount(); ++i)
    blocks.emplace_back(file.Block(i)->BlockTag().ToString().toLatin1(), file.Block(i)->GetStream()->ReadAll());
  return blocks;
}
// Together with BlocksOf this makes altered projects: read the blocks, change, cut or add one, and
// write them back. The container writes its own directory for the new contents, so the file around
// a cut block is whole and the error comes from that block's reader.
void WriteBlocks(const QString& aPath, const TBlocks& aBlocks) {
  TQuillmarkProjectFile file;
  // The streams are kept until SaveToFile has run. Holding them by pointer keeps each at its
  // address while the vector grows, which matters as the container is handed references to them.
  std::vector<std::unique_ptr<TMemoryStream>> contents;
  for (const auto& [tag, bytes] : aBlocks) {
    contents.push_back(std::make_unique<TMemoryStream>(bytes));
    file.AddFileFromStream(TBlockTagRec(tag.constData()), *contents.back());
  }
  file.SaveToFile(aPath);
}

// Every test gets a folder of its own, removed with the fixture, so a listing of the folder shows
// exactly what the test's saves left there.
class Project : public qmtest::WithReferenceData {
 protected:
  QTemporaryDir dir;
  QString Path(const QString& aName) const { return dir.filePath(aName); }
  // Hidden files are listed too, so no leftover escapes the comparison, and the order by name lets
  // tests compare the result with a fixed list.
  QStringList Files() const {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
};

// What an untouched project stores as its export settings. It is 123 characters long, 61 for the
// first section and 62 for the second, including the empty line that ends each.
const QString cDefaultExportText = QStringLiteral(
    "[options.ttf]\r\ninstances=0\r\npsnames=1\r\nhinting=2\r\nfiles=0\r\n\r\n"
    "[options.woff]\r\ninstances=0\r\npsnames=0\r\nhinting=2\r\nfiles=0\r\n\r\n");

}  // namespace

// ---- a new project ----------------------------------------------------------

TEST_F(Project, ANewProjectSavesItsFiveBlocksAndReloads) {
  TOpenProject p;
  p.doc.Init(false, 0);
  EXPECT_EQ(p.project.State(), TQMProjectState::psNewProject);
  EXPECT_FALSE(p.project.IsDirty());
  QStringList names;
  p.project.OnNameChange = [&](TQuillmarkProject*, const QString& aName) { names << aName; };
  p.project.SetFileName(Path("Sans.qmp"));
  p.project.SetFileName(Path("Sans.qmp"));  // the same name tells nobody
  EXPECT_EQ(names, QStringList{Path("Sans.qmp")});
  EXPECT_TRUE(p.project.SaveToFile());

  const QByteArray file = Read(Path("Sans.qmp"));
  const std::vector<TEntry> entries = Directory(file);
  // An ASSERT, because the loop below indexes five entries.
  ASSERT_EQ(entries.size(), 5u);
  const char* tags[] = {"META", "FONT", "XPRT", "PSET", "FEXT"};
  const int flags[] = {1, 1, 0, 0, 1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(entries[size_t(i)].tag, QString::fromLatin1(tags[i]));
    EXPECT_EQ(entries[size_t(i)].flags, flags[i]) << tags[i];
  }
  // The stored size is the plain length of the text: 123 characters of two bytes make 246, plus 2
  // for the byte-order mark. A change to the default settings changes this number along with
  // cDefaultExportText.
  EXPECT_EQ(entries[2].size, 248u);
  EXPECT_EQ(entries[3].size, 98u);
  TQuillmarkProjectFile container;
  ASSERT_TRUE(container.LoadFromFile(Path("Sans.qmp")));
  EXPECT_EQ(container.GetStream(TBlockTagRec("XPRT"))->ReadAll(), Utf16LE(cDefaultExportText));
  container.Close();

  EXPECT_EQ(p.project.State(), TQMProjectState::psSavedProject);
  EXPECT_FALSE(p.project.IsDirty());
  EXPECT_EQ(p.project.Name(), QStringLiteral("Sans"));
  // The temporary the save wrote through is gone once it has succeeded.
  EXPECT_EQ(Files(), QStringList{"Sans.qmp"});

  TOpenProject q;
  q.project.SetFileName(Path("Sans.qmp"));
  q.project.LoadFromFile();
  EXPECT_EQ(q.project.State(), TQMProjectState::psSavedProject);
  EXPECT_FALSE(q.project.ProjectIsLoading());
  EXPECT_EQ(qmtest::GlyphNames(q.doc), qmtest::GlyphNames(p.doc));
  // The fallback values here, -1 and the empty string, differ from the expected ones, so a key
  // that did not come back from the file fails the test instead of passing as a default.
  EXPECT_EQ(q.project.ExportSettings().ReadInteger("options.ttf", "psnames", -1), 1);
  EXPECT_EQ(q.project.Meta().Data().ReadString("current", "metaversion", ""), QStringLiteral("1"));
  // The load has closed each update it opened on the document; a count left above zero would mean
  // a BeginUpdate without its EndUpdate.
  EXPECT_EQ(q.doc.UpdateCount(), 0u);
}

// Raises the three dirty flags one by one, for export settings, project settings and font, then
// checks that a single save lowers them all and that the changed values are in the file.
TEST_F(Project, SettingsAndDocumentChangesAndTheirDirtyFlags) {
  TOpenProject p;
  p.doc.Init(false, 0);
  p.project.SetFileName(Path("Dirty.qmp"));
  int cleared = 0;
  p.project.OnFontModifiedClearNeeded = [&](TQuillmarkProject*) { ++cleared; };

  p.project.ExportSettings().WriteString("temp", "scratch", "1");
  EXPECT_FALSE(p.project.IsDirty()) << "the temp section is no change";
  p.project.ExportSettings().WriteInteger("options.ttf", "outlinefmt", 1);
  EXPECT_TRUE(p.project.ExportSettingsDirty());
  EXPECT_TRUE(p.project.IsDirty());
  // Toggles the value instead of setting a fixed one, so this is a change whatever the grid's
  // default is.
  p.project.Grid().SetVisible(!p.project.Grid().Visible());
  EXPECT_TRUE(p.project.SettingsDirty());
  p.project.FontDirtyChanged(true);
  EXPECT_TRUE(p.project.FontDirty());

  p.project.SaveToFile();
  EXPECT_FALSE(p.project.IsDirty());
  EXPECT_FALSE(p.project.FontDirty() || p.project.SettingsDirty() || p.project.ExportSettingsDirty());
  // The font's own modified state lies outside the project, so a successful save asks for it to be
  // cleared through this callback, once per save.
  EXPECT_EQ(cleared, 1);
  p.project.FontDirtyChanged(false);
  EXPECT_FALSE(p.project.IsDirty());

  TOpenProject q;
  q.project.SetFileName(Path("Dirty.qmp"));
  q.project.LoadFromFile();
  EXPECT_EQ(q.project.ExportSettings().ReadInteger("options.ttf", "outlinefmt", 0), 1);
  EXPECT_EQ(q.project.Grid().Visible(), p.project.Grid().Visible());
  // Reading the blocks changed the settings objects; the caller clears that.
  q.project.ClearDirtyAfterLoad();
  EXPECT_FALSE(q.project.IsDirty());
}

// Works on the object alone, with no document and no file on disk: the paths are just text from
// which the names are derived.
TEST_F(Project, NamesOpenContoursAndTheUpgradeOfOldExportSettings) {
  TQuillmarkProject project;
  project.SetFileName("/fonts/work/Sans.ttf");
  project.SetState(TQMProjectState::psProjectFromFont);
  // The state decides how the name is formed. A project made from a font keeps the whole file
  // name, one from IGES ignores the file name, and a saved one drops the extension.
  EXPECT_EQ(project.GetName(), QStringLiteral("Sans.ttf"));
  project.SetState(TQMProjectState::psProjectFromIges);
  EXPECT_EQ(project.GetName(), QStringLiteral("New Font Project"));
  project.SetFileName("/fonts/work/Sans.Bold.qmp");
  project.SetState(TQMProjectState::psSavedProject);
  // Only the last extension goes, so "Sans.Bold.qmp" gives "Sans.Bold" and not "Sans". The backup
  // name follows the same rule and puts .bck in its place.
  EXPECT_EQ(project.GetName(), QStringLiteral("Sans.Bold"));
  EXPECT_EQ(TQuillmarkProject::BackupFileName("/fonts/work/Sans.Bold.qmp"), QStringLiteral("/fonts/work/Sans.Bold.bck"));
  // The default settings hold no opencontours key, so this 1 is the fallback; once the key is
  // written, its value counts.
  EXPECT_EQ(project.GetOpenContours(), 1);
  project.ExportSettings().WriteInteger("options.ttf", "opencontours", 3);
  EXPECT_EQ(project.GetOpenContours(), 3);

  TMemIniFileEx& ini = project.ExportSettings();
  // The old settings stored the path of a file, the upgraded ones store its folder. The second
  // path lies directly in the root, where cutting off the file name must leave "/" and not an
  // empty path.
  ini.WriteString("options.ttf", "path", "/out/fonts/Sans.ttf");
  ini.WriteString("options.woff", "path", "/Sans.woff");
  ini.WriteInteger("options.ttf", "components", 4);
  ini.WriteInteger("options.woff", "files", 3);
  project.UpgradeExportSettings();
  EXPECT_EQ(ini.ReadString("options.ttf", "path", ""), QStringLiteral("/out/fonts"));
  EXPECT_EQ(ini.ReadString("options.woff", "path", ""), QStringLiteral("/"));
  // Both sections end with the same values whether the key was there before or not: components was
  // 4 in one section and unset in the other, and both become 2. The fallback of -1 shows that the
  // key is really written.
  for (const char* section : {"options.ttf", "options.woff"}) {
    EXPECT_EQ(ini.ReadInteger(section, "components", -1), 2);
    EXPECT_EQ(ini.ReadInteger(section, "contours", -1), 0);
    EXPECT_EQ(ini.ReadInteger(section, "files", -1), 0);
  }
  // 0x0A is 8 + 2, two separate bits set at once.
  EXPECT_EQ(project.ShowCompatibilityBits(), 0x0Au) << "copOffset and copIncompatible";
}

// The expected course is "Save" at 0, then "Processing" rising to 45 while the font block is
// written, then 50, 55 and 60 for what follows, and "Done" at 100.
TEST_F(Project, SaveProgressGoesThroughTheFontBlockToOneHundred) {
  TOpenProject p;
  MakeFont(p.doc, 300, "g");
  p.project.SetFileName(Path("Progress.qmp"));
  std::vector<TProgressStep> steps;
  p.project.OnProgress = [&](TQuillmarkProject*, const QString& aText, int32_t aValue, bool) {
    steps.push_back({aText, aValue});
  };
  p.project.SaveToFile();
  // At least six steps keep the indexes counted from the end in range and give the loop below
  // something to check: with n = 6 it looks at step 1 alone.
  ASSERT_GE(steps.size(), 6u);
  EXPECT_EQ(steps.front().text, QStringLiteral("Save"));
  EXPECT_EQ(steps.front().value, 0);
  // The number of steps in the font block depends on the glyphs, so the four closing steps are
  // found from the end of the list.
  const size_t n = steps.size();
  EXPECT_EQ(steps[n - 4].value, 50);
  EXPECT_EQ(steps[n - 3].value, 55);
  EXPECT_EQ(steps[n - 2].value, 60);
  EXPECT_EQ(steps[n - 1].text, QStringLiteral("Done"));
  EXPECT_EQ(steps[n - 1].value, 100);
  // Steps 1 to n - 5 belong to the font block. They may repeat a value but not fall back, and the
  // last of them must reach 45 exactly.
  int last = 0;
  for (size_t i = 1; i < n - 4; ++i) {
    EXPECT_EQ(steps[i].text, QStringLiteral("Processing"));
    EXPECT_GE(steps[i].value, last);
    EXPECT_LE(steps[i].value, 45);
    last = steps[i].value;
  }
  EXPECT_EQ(last, 45);
  EXPECT_GT(n, 20u) << "the document's glyphs report their progress";
  EXPECT_EQ(p.project.Progress(), 100);
}

TEST_F(Project, TheSaveThreadReportsProgressAndCompletes) {
  TOpenProject p;
  MakeFont(p.doc, 50, "g");
  p.project.SetFileName(Path("Thread.qmp"));
  TProjectSaveThread thread(p.project);
  std::vector<TProgressStep> seen;
  thread.OnProgress = [&](TProgressThreadEx*, const QString& aTitle, int32_t aValue) { seen.push_back({aTitle, aValue}); };
  thread.Start();
  // An ASSERT, because the handler fills seen during the save; the list is read only once the
  // thread has finished.
  ASSERT_TRUE(thread.WaitFor(60000));
  EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfCompleted) << thread.FinishedText().toStdString();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().value, 100);
  EXPECT_EQ(seen.back().text, QStringLiteral("Done"));
  EXPECT_TRUE(QFileInfo::exists(Path("Thread.qmp")));
}

// ---- loading ----------------------------------------------------------------

TEST_F(Project, LoadErrorsNameTheirCause) {
  // No FONT block.
  {
    TQuillmarkProjectFile file;
    TMemoryStream meta(QByteArray("\xFF\xFE[x]\r\n", 7));
    file.AddFileFromStream(TBlockTagRec("META"), meta);
    file.SaveToFile(Path("NoFont.qmp"));
  }
  TOpenProject p;
  p.project.SetFileName(Path("NoFont.qmp"));
  // Written with try and catch instead of EXPECT_THROW to look at the message. Catching by
  // reference also takes derived classes, hence the check of the class name: this error is a plain
  // Exception.
  try {
    p.project.LoadFromFile();
    ADD_FAILURE() << "loaded";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Project does not contain a valid font!"));
    EXPECT_STREQ(e.ClassName(), "Exception");
  }
  EXPECT_FALSE(p.project.ProjectIsLoading());

  // The container declines a file with a damaged chunked block; the reason follows.
  TOpenProject good;
  MakeFont(good.doc, 20, "g");
  good.project.SetFileName(Path("Damaged.qmp"));
  good.project.SaveToFile();
  QByteArray bytes = Read(Path("Damaged.qmp"));
  // Byte 20 + 17 + 13 = 50 is the offset field of the second directory entry. FONT is the second
  // block a save writes, after META.
  const uint32_t fontOffset = LE32(bytes, 20 + 17 + 13);
  // 0x03 has two bits set, so whatever the other bytes of the size hold, the whole cannot be a
  // power of 2.
  bytes[qsizetype(fontOffset + 4)] = char(0x03);  // the chunk size is no power of 2
  Write(Path("Damaged.qmp"), bytes);
  TOpenProject q;
  q.project.SetFileName(Path("Damaged.qmp"));
  try {
    q.project.LoadFromFile();
    ADD_FAILURE() << "loaded";
  } catch (const Exception& e) {
    const QStringList lines = e.Message().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[0], QStringLiteral("Could not open font project ") + Path("Damaged.qmp"));
    // An ASSERT, because the next line reads the second element. The first message line names the
    // file, the second gives the block and the offset inside it, which is the 4 added above.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Block FONT, offset 4: "))) << lines[1].toStdString();
  }
  EXPECT_TRUE(q.project.HasWarnings());
  EXPECT_EQ(q.doc.UpdateCount(), 0u);

  // A file that is no project; a missing file.
  Write(Path("Foreign.qmp"), QByteArray(64, 'x'));
  q.project.SetFileName(Path("Foreign.qmp"));
  // On the load thread the exception becomes the state tfError, with the exception's message as
  // the text.
  const TLoadResult foreign = LoadOnThread(q.project);
  EXPECT_EQ(foreign.state, TProgressThreadState::tfError);
  EXPECT_EQ(foreign.text, QStringLiteral("File is not a Quillmark Project File"));
  q.project.SetFileName(Path("Missing.qmp"));
  EXPECT_EQ(LoadOnThread(q.project).state, TProgressThreadState::tfError);

  // The same project object loads a good file afterwards.
  good.project.SaveToFile();
  // The good project still has the name Damaged.qmp, so its save just above has replaced the
  // damaged file with a whole one. The fresh document keeps the count free of anything the failed
  // loads left behind.
  TFontContainer fresh;
  q.project.SetFontContainer(&fresh);
  q.project.SetFileName(Path("Damaged.qmp"));
  const TLoadResult again = LoadOnThread(q.project);
  EXPECT_EQ(again.state, TProgressThreadState::tfCompleted) << again.text.toStdString();
  EXPECT_EQ(fresh.Count(), good.doc.Count());
}

TEST_F(Project, OlderFormatMajors) {
  TOpenProject p;
  MakeFont(p.doc, 5, "g");
  p.project.ExportSettings().WriteString("options.ttf", "path", "/out/fonts/Sans.ttf");
  p.project.SetFileName(Path("Old.qmp"));
  p.project.SaveToFile();
  const QByteArray current = Read(Path("Old.qmp"));
  // Byte 12 of the file holds the format's major number. The cases below change this one byte and
  // leave the blocks as the current format wrote them.
  ASSERT_EQ(uint8_t(current[12]), 21);
  struct TCase {
    int major;
    TQMProjectState state;
  };
  // The current major loads as a saved project, and 20 and 15 as older ones, the state that tells
  // the caller the file is not in the current format.
  for (TCase c : {TCase{21, TQMProjectState::psSavedProject}, TCase{20, TQMProjectState::psOlderProject},
                  TCase{15, TQMProjectState::psOlderProject}}) {
    SCOPED_TRACE(c.major);
    QByteArray bytes = current;
    bytes[12] = char(c.major);
    Write(Path("Major.qmp"), bytes);
    TOpenProject q;
    q.project.SetFileName(Path("Major.qmp"));
    q.project.LoadFromFile();
    EXPECT_EQ(q.project.State(), c.state);
    EXPECT_EQ(q.doc.Count(), p.doc.Count());
    // Only the binary-font formats get their export settings upgraded.
    EXPECT_EQ(q.project.ExportSettings().ReadString("options.ttf", "path", ""), QStringLiteral("/out/fonts/Sans.ttf"));
  }
}

// Builds a file of the old kind by hand, with a font file as its FONT block and a plain text note,
// and compares the loaded document with a direct import of the same font.
TEST_F(Project, AMajor14ProjectHoldsABinaryFont) {
  const QString font = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!QFileInfo::exists(font)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  {
    // This project has no document; it serves just to produce an export settings block with values
    // the upgrade must change.
    TQuillmarkProject settings;
    settings.ExportSettings().WriteString("options.ttf", "path", "/out/fonts/DejaVuSans.ttf");
    settings.ExportSettings().WriteInteger("options.ttf", "components", 0);
    TMemoryStream xprt;
    settings.SaveExportSettingsToStream(xprt);
    TMemoryStream note(QByteArray("first line\r\nsecond line\r\n"));
    TQuillmarkProjectFile file;
    file.AddFileFromFile(TBlockTagRec("FONT"), font);
    file.AddFileFromStream(TBlockTagRec("XPRT"), xprt);
    file.AddFileFromStream(TBlockTagRec("NOTE"), note);
    // Saved to memory first, so that the major number can be set to 14 before the file reaches the
    // disk. With that number the FONT block is read as a binary font.
    TMemoryStream all;
    file.SaveToStream(all);
    QByteArray bytes = all.Bytes();
    bytes[12] = 14;
    Write(Path("V14.qmp"), bytes);
  }
  TOpenProject q;
  q.project.SetFileName(Path("V14.qmp"));
  const TLoadResult result = LoadOnThread(q.project);
  ASSERT_EQ(result.state, TProgressThreadState::tfCompleted) << result.text.toStdString();
  EXPECT_EQ(q.project.State(), TQMProjectState::psOlderProject);
  EXPECT_GT(q.doc.Count(), 1000);
  EXPECT_GE(q.doc.GlyphIndexByCodepoint(0x41), 0);
  TMemIniFileEx& ini = q.project.ExportSettings();
  // Here the upgrade has run, unlike for majors 15 and 20: the file name is cut from the path and
  // components goes from 0 to 2.
  EXPECT_EQ(ini.ReadString("options.ttf", "path", ""), QStringLiteral("/out/fonts"));
  EXPECT_EQ(ini.ReadInteger("options.ttf", "components", -1), 2);
  // The line break at the end of the block adds no third, empty line, and the same text without
  // that break becomes the default master's note.
  EXPECT_EQ(q.project.UserNotesLegacy(), (QStringList{"first line", "second line"}));
  ASSERT_NE(q.doc.FontMasters().DefaultMaster(), nullptr);
  EXPECT_EQ(q.doc.FontMasters().DefaultMaster()->Note(), QStringLiteral("first line\r\nsecond line"));
  // The same glyphs and metrics as the font imported by itself.
  TFontContainer direct;
  TOpenTypeImporter importer(direct);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(font);
  // An ASSERT, because the loop uses one index for both documents. It then samples every 97th
  // glyph, 0, 97, 194 and so on, instead of comparing them all.
  ASSERT_EQ(q.doc.Count(), direct.Count());
  for (int i = 0; i < direct.Count(); i += 97) {
    SCOPED_TRACE(i);
    TGlyphContainer* mine = q.doc.Items(i);
    TGlyphContainer* theirs = direct.Items(i);
    EXPECT_EQ(mine->Name(), theirs->Name());
    EXPECT_EQ(mine->Layers().DefaultMaster()->Metrics().IntValueAW(), theirs->Layers().DefaultMaster()->Metrics().IntValueAW());
    // Older projects kept the side bearing apart: the ink starts where the
    // stored bearing says (the point box of the font's outline).
    if (theirs->MainOutline()->HasOutlines()) {
      EXPECT_NEAR(mine->MainOutline()->BoundingBoxInk().Left, theirs->MainOutline()->BoundingBox().Left, 0.5);
    }
  }
}

// An older project's note block is plain text: its byte-order mark says the
// encoding; without one it is UTF-8 when it reads as such, else the system
// code page the older program wrote.
TEST_F(Project, AnOlderNoteBlockKeepsItsAccents) {
  TOpenProject p;
  MakeFont(p.doc, 2, "g");
  p.project.SetFileName(Path("Good.qmp"));
  p.project.SaveToFile();
  const TBlocks blocks = BlocksOf(Path("Good.qmp"));
  ASSERT_FALSE(blocks.empty());
  // The accents are picked for the guess between encodings. In code page 1252 the last two
  // characters of the first line are the bytes C4 80, which read as valid UTF-8 for U+0100. The FC
  // of the earlier word is not valid UTF-8, so the decision has to be made over the whole block,
  // not character by character.
  const QString expected = QStringLiteral("Entwurf f\u00FCr \u00C4\u20AC\r\nzweite Zeile");
  QByteArray utf16be("\xFE\xFF");
  // The high byte goes first here, the reverse of Utf16LE. Some of the cases end with a line break
  // and some do not, and all must give the same two lines.
  for (QChar c : expected + QStringLiteral("\r\n")) utf16be += char(c.unicode() >> 8), utf16be += char(c.unicode() & 0xFF);
  const std::pair<const char*, QByteArray> cases[] = {
      {"code page 1252", QByteArray("Entwurf f\xFCr \xC4\x80\r\nzweite Zeile\r\n")},
      {"UTF-8", expected.toUtf8() + "\r\n"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + expected.toUtf8()},
      {"UTF-16 LE", Utf16LE(expected)},
      {"UTF-16 BE", utf16be},
  };
  for (const auto& [name, note] : cases) {
    SCOPED_TRACE(name);
    TBlocks withNote = blocks;
    // The note goes after the blocks of a current project, so the note is read from a file of
    // today's format number as well.
    withNote.emplace_back("NOTE", note);
    WriteBlocks(Path("Note.qmp"), withNote);
    TOpenProject q;
    q.project.SetFileName(Path("Note.qmp"));
    const TLoadResult result = LoadOnThread(q.project);
    ASSERT_EQ(result.state, TProgressThreadState::tfCompleted) << result.text.toStdString();
    EXPECT_EQ(q.project.UserNotesLegacy(), expected.split(QStringLiteral("\r\n")));
    EXPECT_EQ(q.doc.FontMasters().DefaultMaster()->Note(), expected);
  }
}

// The abort is asked for before the load begins, so it is already pending at the first place that
// looks at it. The font block is still read in full, as a document with half its glyphs would be
// of no use.
TEST_F(Project, AnAbortedLoadKeepsWhatWasRead) {
  TOpenProject p;
  MakeFont(p.doc, 10, "g");
  // A value that differs from the default, so that finding it after the load would prove the
  // settings block was read.
  p.project.Grid().SetMinGridUnits(77);
  p.project.SetFileName(Path("Abort.qmp"));
  p.project.SaveToFile();
  TOpenProject q;
  q.project.SetFileName(Path("Abort.qmp"));
  q.project.LoadAbort();
  TProjectLoadThread thread(q.project);
  thread.Start();
  ASSERT_TRUE(thread.WaitFor(60000));
  EXPECT_EQ(q.doc.Count(), p.doc.Count()) << "the FONT block was read";
  EXPECT_NE(q.project.Grid().MinGridUnits(), 77) << "the blocks after it were not";
  EXPECT_FALSE(q.project.ProjectIsLoading());
  EXPECT_EQ(q.doc.UpdateCount(), 0u);
}

TEST_F(Project, DamagedFilesFailThroughTheLoadThread) {
  TOpenProject p;
  MakeFont(p.doc, 40, "g");
  p.project.SetFileName(Path("Good.qmp"));
  p.project.SaveToFile();
  const QByteArray good = Read(Path("Good.qmp"));
  // The fixed seed gives the same sequence of random numbers in every run, so a failing round can
  // be repeated.
  std::mt19937 random(34);
  TOpenProject q;
  // Even rounds cut the file, odd ones overwrite four random bytes. The remainder lies between 0
  // and size - 1, so a cut removes at least one byte and must fail. One project object serves all
  // rounds, so anything a failed load left in it would show in a later one.
  for (int round = 0; round < 60; ++round) {
    QByteArray damaged = good;
    const bool cut = round % 2 == 0;
    if (cut)
      damaged.truncate(qsizetype(random() % uint32_t(good.size())));
    else
      for (int i = 0; i < 4; ++i) damaged[qsizetype(random() % uint32_t(good.size()))] = char(random());
    Write(Path("Bad.qmp"), damaged);
    TFontContainer doc;
    q.project.SetFontContainer(&doc);
    q.project.SetFileName(Path("Bad.qmp"));
    const TLoadResult result = LoadOnThread(q.project);
    SCOPED_TRACE(round);
    if (cut) {
      EXPECT_EQ(result.state, TProgressThreadState::tfError);
      EXPECT_FALSE(result.text.isEmpty());
    } else {
      // A flipped byte may fall where nothing checks it; it never crashes or hangs.
      EXPECT_NE(result.state, TProgressThreadState::tfBusy);
      if (result.state == TProgressThreadState::tfError) { EXPECT_FALSE(result.text.isEmpty()); }
    }
    EXPECT_FALSE(q.project.ProjectIsLoading());
    EXPECT_EQ(doc.UpdateCount(), 0u);
    // The document ends with this round while the project lives on, so the project must let go of
    // it first.
    q.project.SetFontContainer(nullptr);
  }
}

// A block cut short inside: the load thread's error names the block and
// where its reader stopped (the settings' own readers say neither).
TEST_F(Project, ACutSettingsBlockNamesItsBlockAndOffset) {
  TOpenProject p;
  MakeFont(p.doc, 3, "g");
  p.project.Settings().GuideLines().GuidelinesHorizontal().Add(10);
  p.project.SetFileName(Path("Good.qmp"));
  p.project.SaveToFile();
  const TBlocks blocks = BlocksOf(Path("Good.qmp"));
  ASSERT_FALSE(blocks.empty());
  struct TCase {
    int cut;  // the PSET block's first bytes kept
    const char* message;
  };
  // The block holds the version, the count, then the GUID section's tag and size.
  const TCase cases[] = {
      {2, "Block PSET, offset 0: Stream index out of bounds"},
      {6, "Block PSET, offset 4: Stream index out of bounds"},
      {10, "Block PSET, offset 8: Stream index out of bounds"},
      {20, "Block PSET, offset 16: Substream offset is out of range"},
  };
  // With 2 bytes the version at 0 does not fit. With 6 the version is read and the count at 4
  // fails; with 10 the section's tag at 8 fails. With 20 the tag and the size are read up to byte
  // 16, but the 4 bytes left are fewer than the section's stated size, so the error is that of a
  // substream and not of a plain read.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.cut);
    TBlocks cut = blocks;
    for (auto& [tag, bytes] : cut)
      if (tag == "PSET") bytes.truncate(c.cut);
    WriteBlocks(Path("Cut.qmp"), cut);
    TFontContainer doc;
    TQuillmarkProject project;
    project.SetFontContainer(&doc);
    project.SetFileName(Path("Cut.qmp"));
    const TLoadResult result = LoadOnThread(project);
    EXPECT_EQ(result.state, TProgressThreadState::tfError);
    EXPECT_EQ(result.text, QLatin1String(c.message));
    EXPECT_FALSE(project.ProjectIsLoading());
    EXPECT_EQ(doc.UpdateCount(), 0u);
  }
}

// ---- failed saves -----------------------------------------------------------

TEST_F(Project, AWriteFailureChangesNothing) {
  TOpenProject p;
  MakeFont(p.doc, 400, "g");
  p.project.SetFileName(Path("Full.qmp"));
  p.project.SaveToFile();
  const QByteArray before = Read(Path("Full.qmp"));
  // The time stamp in META is set anew by a save, so a failed one has to put the old value back,
  // or the object would claim a save that did not happen.
  const QString stampBefore = p.project.Meta().Data().ReadString("current", "saved", "");
  p.project.FontDirtyChanged(true);
  p.project.ExportSettings().WriteInteger("options.ttf", "outlinefmt", 1);
  int cleared = 0;
  p.project.OnFontModifiedClearNeeded = [&](TQuillmarkProject*) { ++cleared; };
  // The write is stopped at the first byte, inside the directory (five entries end at 20 + 5 × 17
  // = 105), in the middle of the contents and shortly before the end.
  for (int64_t limit : {int64_t(0), int64_t(30), int64_t(before.size() / 3), int64_t(before.size() - 10)}) {
    SCOPED_TRACE(limit);
    try {
      // The limit lives inside the try block, so it is lifted before the checks below and does not
      // disturb them.
      qmtest::FileSizeLimit full(limit);
      p.project.SaveToFile();
      ADD_FAILURE() << "saved";
    } catch (const EFileStreamError& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot write file \""))) << e.Message().toStdString();
    }
    // A failed save leaves the old bytes, no temporary beside them, the flags still raised and the
    // owner of the font untold, so the user can simply save again.
    EXPECT_EQ(Read(Path("Full.qmp")), before);
    EXPECT_EQ(Files(), QStringList{"Full.qmp"});
    EXPECT_TRUE(p.project.FontDirty());
    EXPECT_TRUE(p.project.ExportSettingsDirty());
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(p.project.Meta().Data().ReadString("current", "saved", ""), stampBefore);
  }
  // The save thread reports the failure as an error.
  {
    qmtest::FileSizeLimit full(100);
    TProjectSaveThread thread(p.project);
    thread.Start();
    ASSERT_TRUE(thread.WaitFor(60000));
    EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfError);
    EXPECT_TRUE(thread.FinishedText().startsWith(QStringLiteral("Cannot write file")));
  }
  EXPECT_EQ(Read(Path("Full.qmp")), before);
  EXPECT_TRUE(p.project.IsDirty());
}

TEST_F(Project, AFailingBlockCallbackChangesNothing) {
  TOpenProject p;
  MakeFont(p.doc, 10, "g");
  p.project.SetFileName(Path("Callback.qmp"));
  p.project.SaveToFile();
  const QByteArray before = Read(Path("Callback.qmp"));
  p.project.FontDirtyChanged(true);
  // The hook runs in the middle of the save, so the exception comes from inside it and not from
  // the disk. The hook is global and must be taken out again before any other save.
  project::SetSaveTestHook([](project::TSaveTestPoint) { throw EStreamError(QStringLiteral("hook failed")); });
  EXPECT_THROW(p.project.SaveToFile(), EStreamError);
  project::SetSaveTestHook(nullptr);
  EXPECT_EQ(Read(Path("Callback.qmp")), before);
  EXPECT_EQ(Files(), QStringList{"Callback.qmp"});
  EXPECT_TRUE(p.project.IsDirty());
  // The document's progress handler is its own again.
  EXPECT_FALSE(bool(p.doc.OnProgress()));
}

TEST_F(Project, NoTemporaryFileMeansTheTargetIsUntouched) {
  if (::geteuid() == 0) GTEST_SKIP() << "the folder's mode does not bind the super-user";
  TOpenProject p;
  MakeFont(p.doc, 10, "g");
  p.project.SetFileName(Path("ReadOnly.qmp"));
  p.project.SaveToFile();
  const QByteArray before = Read(Path("ReadOnly.qmp"));
  p.project.FontDirtyChanged(true);
  ::chmod(QFile::encodeName(dir.path()).constData(), 0555);
  // The folder's mode forbids new files, but the project file itself could still be written. The
  // exception thus also shows that the save does not fall back to overwriting the target in place.
  EXPECT_THROW(p.project.SaveToFile(), EFileStreamError);
  ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
  // The mode has been restored just above; without that the fixture could not empty and remove its
  // folder.
  EXPECT_EQ(Read(Path("ReadOnly.qmp")), before);
  EXPECT_TRUE(p.project.IsDirty());
}

// Follows the backup through two versions: it holds the first until CreateBackup is called again,
// because SaveToFile by itself does not touch it.
TEST_F(Project, BackupsAreCopiesOfThePreviousFile) {
  TOpenProject p;
  MakeFont(p.doc, 10, "g");
  p.project.SetFileName(Path("Backup.qmp"));
  // With no project file on disk the call does nothing and raises no error.
  p.project.CreateBackup();  // nothing to back up yet
  EXPECT_EQ(Files(), QStringList());
  p.project.SaveToFile();
  const QByteArray first = Read(Path("Backup.qmp"));
  p.project.CreateBackup();
  EXPECT_EQ(Read(Path("Backup.bck")), first);
  EXPECT_EQ(Read(Path("Backup.qmp")), first) << "the project stays where it is";
  p.project.ExportSettings().WriteInteger("options.ttf", "outlinefmt", 1);
  p.project.SaveToFile();
  const QByteArray second = Read(Path("Backup.qmp"));
  EXPECT_NE(second, first);
  EXPECT_EQ(Read(Path("Backup.bck")), first);
  p.project.CreateBackup();
  EXPECT_EQ(Read(Path("Backup.bck")), second);
  EXPECT_EQ(Files(), (QStringList{"Backup.bck", "Backup.qmp"}));
}

// ---- killed saves -----------------------------------------------------------

namespace {

// The old and the new version both have this many glyphs, so the count shows that a file is
// complete, and the glyph names, "old" or "new", show which one it is.
constexpr int cKillGlyphs = 5000;

// How a child save is stopped: at one of the save's moments (where it waits
// to be killed), or after a delay while it runs.
struct TKillPlan {
  const char* point;  // "created", "font", "written", "synced", "renamed", "done", or "" with a delay
  // Counted from the moment the child reports that it is about to save; 0 kills it at once.
  int delayMs;
  bool backup;
};

}  // namespace

// The body of the child; skipped in a normal run.
TEST_F(Project, KillChild) {
  // The variable is set by the kill test alone, which starts this same program again with a filter
  // for this one test.
  const QString target = qEnvironmentVariable("QM_PROJECT_KILL_TARGET");
  if (target.isEmpty()) GTEST_SKIP() << "runs only as the child of the kill test";
  const QString point = qEnvironmentVariable("QM_PROJECT_KILL_POINT");
  // Returns at once unless this is the moment the parent asked for. Otherwise it reports the
  // moment and holds the calling thread for good, so the save stands still there until the kill.
  const auto wait = [&](const char* aName) {
    if (point != QLatin1String(aName)) return;
    std::fprintf(stdout, "PAUSED %s\n", aName);
    // Output to a pipe is buffered, so without the flush the parent would wait for a line that
    // never arrives.
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  };
  TOpenProject p;
  MakeFont(p.doc, cKillGlyphs, "new");
  p.project.SetFileName(target);
  // Only the saves into the project's folder: the reference data's own
  // thread may be writing its cache meanwhile.
  const QString folder = QFileInfo(target).absolutePath();
  SetSafeSaveHook([&, folder](TSafeSavePoint aPoint, const QString& aTempFileName) {
    // Indexed by the enum's value, so the order of these names must stay that of TSafeSavePoint.
    static const char* const names[] = {"created", "written", "synced", "renamed"};
    if (QFileInfo(aTempFileName).absolutePath() == folder) wait(names[int(aPoint)]);
  });
  project::SetSaveTestHook([&](project::TSaveTestPoint) { wait("font"); });
  // Done before SAVING is printed, so a kill after a delay also finds the backup finished.
  if (qEnvironmentVariableIntValue("QM_PROJECT_KILL_BACKUP")) p.project.CreateBackup();
  std::fprintf(stdout, "SAVING\n");
  std::fflush(stdout);
  TProjectSaveThread thread(p.project);
  thread.Start();
  thread.WaitFor(600000);
  wait("done");
  std::fprintf(stdout, "SAVED %d\n", int(thread.FinishedState()));
  std::fflush(stdout);
  // The child does not end by itself, even if the save is over before the delay is. Each run
  // therefore ends by the parent's kill, which is what its check of the exit status expects.
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// For each plan: save the old version, let a child save a new one over it, kill the child, then
// check which files are left and open the project again. The order of the checks matters, since
// the open removes the temporaries that are inspected before it.
TEST_F(Project, AKilledSaveNeverLosesTheFile) {
  const QString target = Path("Killed.qmp");
  TOpenProject old;
  MakeFont(old.doc, cKillGlyphs, "old");
  old.project.SetFileName(target);

  const std::vector<TKillPlan> plans = {
      {"created", 0, false}, {"font", 0, false},    {"written", 0, false}, {"synced", 0, false},
      {"renamed", 0, false}, {"done", 0, false},    {"", 0, false},        {"", 40, false},
      {"", 150, false},      {"", 400, false},      {"font", 0, true},     {"synced", 0, true},
      {"renamed", 0, true},  {"", 100, true},
  };
  for (const TKillPlan& plan : plans) {
    SCOPED_TRACE(std::string(plan.point) + " " + std::to_string(plan.delayMs) + (plan.backup ? " backup" : ""));
    for (const QString& name : Files()) QFile::remove(Path(name));
    old.project.SaveToFile();
    const QByteArray previous = Read(target);
    ASSERT_FALSE(previous.isEmpty());

    QProcess child;
    QProcessEnvironment env = qmtest::ChildTestEnvironment();
    env.insert("QM_PROJECT_KILL_TARGET", target);
    env.insert("QM_PROJECT_KILL_POINT", QString::fromLatin1(plan.point));
    env.insert("QM_PROJECT_KILL_BACKUP", plan.backup ? "1" : "0");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Project.KillChild"});
    ASSERT_TRUE(child.waitForStarted(30000));
    // Either the line for the chosen moment, such as "PAUSED font", or SAVING when the plan works
    // with a delay.
    const QByteArray wanted = *plan.point ? QByteArray("PAUSED ") + plan.point : QByteArray("SAVING");
    QByteArray out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    // Ends when the line has come, when the child is gone or after five minutes. The output is
    // collected, so a line split over two reads is still found, and the short waits let the
    // target's existence be checked again and again.
    while (!out.contains(wanted) && std::chrono::steady_clock::now() < deadline &&
           child.state() == QProcess::Running) {
      child.waitForReadyRead(200);
      out += child.readAllStandardOutput();
      // The target is there while the child works.
      EXPECT_TRUE(QFileInfo::exists(target));
    }
    ASSERT_TRUE(out.contains(wanted)) << out.toStdString();
    if (plan.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(plan.delayMs));
    // The signal cannot be caught, so no destructor or clean-up of the child runs and its files
    // stay as they were at that instant.
    child.kill();  // SIGKILL
    child.waitForFinished(30000);
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // Whatever else the child left is a temporary file nobody takes for the project.
    for (const QString& name : Files()) {
      if (name == "Killed.qmp" || name == "Killed.bck") continue;
      EXPECT_TRUE(IsSafeSaveTempFile(name)) << name.toStdString();
      EXPECT_FALSE(name.endsWith(".qmp") || name.endsWith(".bck")) << name.toStdString();
    }
    const QStringList left = Files();
    const bool leftTemporary = std::any_of(left.begin(), left.end(), [](const QString& aName) {
      return aName.startsWith(QStringLiteral("Killed.qmp.~qm"));
    });
    // At this moment the content is written but not yet renamed, so the temporary must still be
    // there. This also shows that the kill really hit the save midway.
    if (QString::fromLatin1(plan.point) == "written") { EXPECT_TRUE(leftTemporary) << "the killed save's content"; }

    // Old or new, never missing or truncated, and it opens.
    const QByteArray now = Read(target);
    ASSERT_FALSE(now.isEmpty());
    TOpenProject check;
    check.project.SetFileName(target);
    const TLoadResult loaded = LoadOnThread(check.project);
    ASSERT_EQ(loaded.state, TProgressThreadState::tfCompleted) << loaded.text.toStdString();
    // The 5000 added glyphs and the two that Init makes. Index 2 below is thus the first added
    // glyph.
    ASSERT_EQ(check.doc.Count(), cKillGlyphs + 2);
    const bool isOld = now == previous;
    if (!isOld) { EXPECT_EQ(check.doc.Items(2)->Name(), QStringLiteral("new0")) << "a complete new version"; }
    const QString point = QString::fromLatin1(plan.point);
    // The rename is the turning point: killed before it the old bytes remain, killed after it the
    // new version is there. A plan with a delay can hit either side, so neither is demanded of it.
    if (point == "created" || point == "font" || point == "written" || point == "synced") { EXPECT_TRUE(isOld); }
    if (point == "renamed" || point == "done") { EXPECT_FALSE(isOld); }
    // The open removed the killed save's temporary.
    for (const QString& name : Files())
      EXPECT_TRUE(name == "Killed.qmp" || name == "Killed.bck") << name.toStdString();
    if (plan.backup && *plan.point) { EXPECT_EQ(Read(Path("Killed.bck")), previous) << "the backup is the previous file"; }
    if (plan.backup && QFileInfo::exists(Path("Killed.bck"))) { EXPECT_EQ(Read(Path("Killed.bck")), previous); }
  }
}

// A save or an open removes the temporaries killed saves of the same project
// left, and nothing else: not another project's, not a name of another
// pattern, not a link, not one a running save still holds.
TEST_F(Project, TheNextSaveOrOpenRemovesStaleTemporariesOfItsOwnName) {
  const QString target = Path("Font.qmp");
  TOpenProject p;
  MakeFont(p.doc, 3, "g");
  p.project.SetFileName(target);
  p.project.SaveToFile();
  // A temporary's name is the project's file name, ".~qm", one or more lower-case letters or
  // digits, and ".tmp". Both names here fit, with one and with nine characters.
  const QStringList stale = {"Font.qmp.~qm0.tmp", "Font.qmp.~qmabc123xyz.tmp"};
  // Capitals, no characters, a hyphen, eleven characters, a further ending and another file's name
  // all break the pattern. The names with "held" and "link" fit it and are kept for another
  // reason: one is locked, the other is a link.
  const QStringList kept = {"Other.qmp.~qmabc.tmp", "Font.qmp.~qmABC.tmp", "Font.qmp.~qm.tmp",
                            "Font.qmp.~qmabc.tmp.keep", "Font.qmp.~qmab-c.tmp", "Font.qmp.~qmabcdefghijk.tmp",
                            "Font.qmp.~qmheld.tmp", "Font.qmp.~qmlink.tmp", "XFont.qmp.~qmabc.tmp"};
  const QString outside = Path("outside.bin");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "save" : "open");
    // The second round puts back what the first removed. The link is left out because writing to
    // it would follow it and overwrite outside.bin.
    for (const QString& name : stale + kept)
      if (name != "Font.qmp.~qmlink.tmp") Write(Path(name), "left behind");
    Write(outside, "not a temporary");
    // Removes the link itself and not its target; QFile::link fails if the name is already taken.
    QFile::remove(Path("Font.qmp.~qmlink.tmp"));
    ASSERT_TRUE(QFile::link(outside, Path("Font.qmp.~qmlink.tmp")));
    // A save in progress keeps its lock on its temporary.
    const int held = ::open(QFile::encodeName(Path("Font.qmp.~qmheld.tmp")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // An flock belongs to the opened file and not to the process, so this lock also holds against
    // the save and the open running in this same process.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    if (round == 0) {
      p.project.SaveToFile();
    } else {
      TOpenProject check;
      check.project.SetFileName(target);
      ASSERT_EQ(LoadOnThread(check.project).state, TProgressThreadState::tfCompleted);
    }
    ::close(held);
    const QStringList files = Files();
    for (const QString& name : stale) EXPECT_FALSE(files.contains(name)) << name.toStdString();
    for (const QString& name : kept) EXPECT_TRUE(files.contains(name)) << name.toStdString();
    // Shows that the link was not followed: a clean-up that went through it would have removed or
    // changed its target.
    EXPECT_EQ(Read(outside), QByteArray("not a temporary"));
  }
  // With nothing held, the next save removes the one the lock kept.
  p.project.SaveToFile();
  EXPECT_FALSE(Files().contains("Font.qmp.~qmheld.tmp"));
}
