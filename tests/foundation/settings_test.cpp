/*
 * Checks the application settings and the recent-file lists through real files in temporary
 * folders and through memory streams. The file tests share one path: bytes are put at the settings
 * path, a TAppSettings loads them, and its members, its ToJson form or the file it saves are
 * compared. Loading does more than parse, for an after-load step raises SessionCount and fills in
 * dialog folders, and expected values have to allow for that. Recent files exist both as lists and
 * as the text in Recents64B; EncodeRecents and DecodeRecents carry them from one form to the
 * other.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>

#include "foundation/applicationsettings.h"
#include "foundation/ravl.recentfiles.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::ReadFile;
using qmtest::WriteFile;

namespace {

// Text that does not parse, or whose top level is not an object, gives an empty object here
// instead of an error, so a damaged file shows up in a test as missing keys.
QJsonObject ReadJson(const QString& aPath) {
  QByteArray data = ReadFile(aPath);
  if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
  return QJsonDocument::fromJson(data).object();
}

// googletest builds a new fixture for each test, so each one starts with an empty folder and no
// settings file.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test works with paths below
    // a folder that does not exist.
    ASSERT_TRUE(fDir.isValid());
    fFileName = fDir.filePath("settings.json");
    // The default dialog folders are created below the documents folder.
    fDocuments = std::make_unique<qmtest::ScopedEnv>("XDG_DOCUMENTS_DIR", fDir.filePath("documents"));
  }
  // A settings object on the test's own file.
  std::unique_ptr<TAppSettings> Make() {
    // Sets the path but loads nothing: the object holds its defaults until LoadFromFile is called.
    // Two objects made here share only the file, which is what lets a test save with one and check
    // with the other.
    auto settings = std::make_unique<TAppSettings>();
    settings->SetFileName(fFileName);
    return settings;
  }
  // Hidden files are listed so that a leftover dot-named temporary file would be noticed. Folders
  // are not, so the documents folder below the same directory does not disturb the comparison.
  QStringList FilesInDir() const { return QDir(fDir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

  QTemporaryDir fDir;
  QString fFileName;
  // Declared after fDir and therefore destroyed before it: the variable's guard goes while the
  // folder it points into still exists.
  std::unique_ptr<qmtest::ScopedEnv> fDocuments;
};

// An enumeration the settings class knows nothing of, used to show that an ordinal member converts
// to and from such a type. Its values count from 0, so dmC is 2.
enum class TDemoMode : uint8_t { dmA, dmB, dmC };

}  // namespace

// ---- Defaults ---------------------------------------------------------------

TEST_F(SettingsFile, WritesEveryMemberWithItsDefault) {
  auto settings = Make();
  ASSERT_TRUE(settings->SaveToFile()) << settings->SaveError().toStdString();

  const QByteArray raw = ReadFile(fFileName);
  EXPECT_TRUE(raw.startsWith("\xEF\xBB\xBF")) << "UTF-8 with a byte-order mark";
  const QJsonObject json = ReadJson(fFileName);

  // The equal counts matter as much as the names: with each name present and the sizes the same,
  // the file cannot hold an additional key.
  const QStringList names = TAppSettings::MemberNames();
  EXPECT_EQ(json.size(), names.size());
  for (const QString& name : names) EXPECT_TRUE(json.contains(name)) << name.toStdString();

  // Defaults that are neither zero, false nor empty, and the written forms
  // of colours, ordinals and the character member.
  const std::vector<std::pair<const char*, QJsonValue>> expected = {
      {"ActiveChannel", "stable"},
      {"UpdateCheckInterval", 7},
      {"LastUpdateCheck", 0},
      {"FactoryDefaults", false},
      {"ThemeIndex", 3},
      {"SessionCount", 0},
      {"OnStartupShowWelcome", true},
      {"ExchangeOutlineFormat", 1},
      {"CodePointNotation", 1},
      {"PreviewFontSize", 24},
      {"PreviewSampleText", "The quick brown fox."},
      {"InstalledFontsPreviewHeight", -1},
      {"InstalledFontsPreviewText", "The quick brown fox jumps..."},
      {"GlyphFillAlpha", 26},
      {"GlyphDrawMode", 2},
      {"TransformWorkingPoint", 8},
      {"RoundCornersMaxAngle", 170},
      {"OverviewSampleFont", "Arial"},
      {"OverviewGridZoom", 1.0},
      {"OverviewCategoryWidth", -250},
      {"GlyphCaptionType", 0},
      {"VectorImageEPSPixelsPerEm", 512.0},
      {"VectorImageEPSOriginY", 600.0},
      {"ImportImageThreshold", 192},
      {"ImportImageMultiplier", 4.0},
      {"ImportImageBitmapPositionOrigin", 6},
      {"ImportImageBitmapPositionType", 1},
      {"PasteSpecialMetricsOption", 45},
      {"DefaultNamingCopyrightText", QString::fromUtf8("Typeface \u00A9 (your company). <year>. All Rights Reserved")},
      {"DefaultNamingTrademarkText", QString::fromUtf8("<font family>\u2122 Trademark of (your company).")},
      {"DefaultPersVendorIDText", "BV  "},
      {"DefaultPersFontEmbeddingItemIndex", 1},
      {"ValidationMaxNumberOfPoints", 1000},
      {"MaximumRedundantOnCurvePointsDistance", 0.8},
      {"MaximumRedundantOffCurvePointsDistance", 0.2},
      {"ExportGlyphPropertiesColumns", 11},
      {"ExportGlyphPropertiesDelimiter", "\t"},
      {"KerningColorGridLines", -4144960},
      {"KerningColorBackground", -1},
      {"KerningColorBaseLine", -65536},
      {"KerningColorAnchorCloud", -8343312},
      {"OTDGlyphFillColor", -16777216},
      {"OpenTypeDesignerTreeWidth", 320},
      {"OpenTypeDesignerMarkWidth", 240},
      {"OpenTypeGeneratorCPSPPerc", 5.0},
      {"OpenTypeGeneratorIncludeFractionsAdv", false},
      {"OpenTypeGeneratorIncludeIsol", true},
      // Two empty lists: two 64-bit zero counts.
      {"Recents64B", "AAAAAAAAAAAAAAAAAAAAAA=="},
  };
  // Colours are written as signed 32-bit numbers: 0xFFC0C0C0 appears as -4144960 and 0xFFFFFFFF as
  // -1. A key missing from the file yields an undefined value, which equals none of the expected
  // ones, so it fails here as well.
  for (const auto& [name, value] : expected)
    EXPECT_EQ(json.value(QLatin1StringView(name)), value) << name;
}

TEST_F(SettingsFile, EveryMemberRoundTrips) {
  // Give every member a value other than its default, load it, save it, load
  // it again: each member must come back.
  auto source = Make();
  source->Recents().Projects().Force("/p/one.qmp", -1);
  source->Recents().Fonts().Force("/f/a.ttc", 2);
  // The lists have to be encoded before ToJson is called, so that Recents64B carries the two
  // entries into the changed file.
  source->EncodeRecents();
  QJsonObject changed = source->ToJson();
  for (auto it = changed.begin(); it != changed.end(); ++it) {
    const QString name = it.key();
    // Text added to Recents64B would make it undecodable and empty both lists. FactoryDefaults is
    // written as false whatever its value, so a change to it could not come back.
    if (name == "Recents64B" || name == "FactoryDefaults") continue;
    const QJsonValue value = it.value();
    if (value.isBool()) {
      it.value() = !value.toBool();
    } else if (value.isString()) {
      // A one-character string has to stay one character, because the delimiter member refuses
      // two. The other strings gain a non-ASCII letter, which also puts the UTF-8 encoding to the
      // test.
      it.value() = value.toString().size() == 1 ? QStringLiteral(";") : value.toString() + QStringLiteral("/x\u00E9");
    } else if (name == "ActiveTheme" || name == "GlyphCaptionType" || name == "SelectCompositeGlyphCaptionType" ||
               name == "GlyphDrawMode" || name == "TransformWorkingPoint" ||
               name == "ImportImageBitmapPositionOrigin" || name == "ImportImageBitmapPositionType") {
      // Ordinals are checked against a range when loaded, and adding 3 might leave it. Switching
      // between 0 and 1 still changes the value: a default of 6 becomes 0, a default of 0 becomes
      // 1.
      it.value() = value.toInt() == 0 ? 1 : 0;
    } else {
      const double number = value.toDouble();
      // A whole number stays whole because an integer member refuses a fraction: 24 becomes 27.
      // Only values that already have a fraction get one, so 0.8 becomes 1.05.
      it.value() = std::trunc(number) == number ? number + 3 : number + 0.25;
    }
  }
  WriteFile(fFileName, QJsonDocument(changed).toJson());

  auto first = Make();
  first->LoadFromFile();
  ASSERT_FALSE(first->HasLoadProblem()) << first->TakeLoadProblem().toStdString();
  ASSERT_TRUE(first->SaveToFile());
  auto second = Make();
  second->LoadFromFile();
  ASSERT_FALSE(second->HasLoadProblem());

  const QJsonObject result = second->ToJson();
  for (auto it = changed.constBegin(); it != changed.constEnd(); ++it) {
    const QString name = it.key();
    // The changed file holds 0 + 3 = 3. The first load makes it 4, which is saved, and the second
    // makes it 5, hence the 2 added here.
    if (name == "SessionCount") {
      EXPECT_EQ(result.value(name).toInt(), it.value().toInt() + 2) << "one per load";
    } else if (name == "FactoryDefaults") {
      EXPECT_EQ(result.value(name), QJsonValue(false));
    } else {
      EXPECT_EQ(result.value(name), it.value()) << name.toStdString();
    }
  }
  // No DecodeRecents call is needed in this test: LoadFromFile has already filled the lists from
  // Recents64B.
  ASSERT_EQ(second->Recents().Fonts().Count(), 1);
  EXPECT_EQ(second->Recents().Fonts().Items(0).FileName, "/f/a.ttc");
  EXPECT_EQ(second->Recents().Fonts().Items(0).FontIndex, 2);
  EXPECT_EQ(second->Recents().Projects().Items(0).FileName, "/p/one.qmp");
  // The member is unsigned while the JSON number is signed, yet adding 3 agrees in both: -65536 +
  // 3 = -65533, whose bits are 0xFFFF0003.
  EXPECT_EQ(second->KerningColorBaseLine, source->KerningColorBaseLine + 3);
}

TEST_F(SettingsFile, FileWithOneMemberGivesDefaultsForTheRest) {
  // The brace also ends the last hex escape. A hex digit directly after \xBF would be taken as
  // part of that escape.
  WriteFile(fFileName, "\xEF\xBB\xBF{ \"ShowRulers\": false }");
  auto settings = Make();
  settings->LoadFromFile();
  EXPECT_FALSE(settings->HasLoadProblem());
  EXPECT_FALSE(settings->ShowRulers);
  EXPECT_EQ(settings->SessionCount, 1);
  EXPECT_EQ(settings->Recents().Fonts().Count(), 0);
  EXPECT_EQ(settings->Recents().Projects().Count(), 0);
  // These members are filled by the load, not by the constructor, and the folders they name must
  // exist on disk afterwards.
  for (const QString* folder : {&settings->SaveDialogInitialDirNew, &settings->OpenDialogInitialDir,
                                &settings->OpenDialogInitialDirUVS}) {
    EXPECT_FALSE(folder->isEmpty());
    EXPECT_TRUE(QFileInfo(*folder).isDir()) << folder->toStdString();
  }
  EXPECT_TRUE(settings->OpenDialogInitialDirTransform.isEmpty() ||
              settings->OpenDialogInitialDirTransform.endsWith("Transform"));

  // Apart from those, the object equals a fresh one.
  QJsonObject loaded = settings->ToJson();
  // This object was never loaded, so it lacks the after-load changes. The keys removed below are
  // the one the file sets, ShowRulers, and those the load itself may alter.
  QJsonObject fresh = TAppSettings().ToJson();
  for (const char* name : {"ShowRulers", "SessionCount", "SaveDialogInitialDirNew", "OpenDialogInitialDir",
                           "OpenDialogInitialDirTransform", "OpenDialogInitialDirUVS"}) {
    loaded.remove(QLatin1StringView(name));
    fresh.remove(QLatin1StringView(name));
  }
  EXPECT_EQ(loaded, fresh);
}

TEST_F(SettingsFile, MissingFileMeansDefaultsAndAfterLoad) {
  auto settings = Make();
  settings->LoadFromFile();
  EXPECT_FALSE(settings->HasLoadProblem());
  // The count goes from 0 to 1 although there was nothing to read, which shows that the after-load
  // step runs without a file too.
  EXPECT_EQ(settings->SessionCount, 1);
  EXPECT_TRUE(settings->ShowRulers);
  EXPECT_FALSE(QFileInfo::exists(fFileName)) << "loading writes nothing";
}

TEST_F(SettingsFile, ColoursAcceptTheUnsignedSpellingOfTheSameBits) {
  // 4294901760 is 2^32 - 65536, or 0xFFFF0000, so it names the same colour as -65536. Saving turns
  // it back into the signed spelling.
  WriteFile(fFileName, "{ \"KerningColorBaseLine\": 4294901760, \"KerningColorBackground\": -1 }");
  auto settings = Make();
  settings->LoadFromFile();
  EXPECT_EQ(settings->KerningColorBaseLine, 0xFFFF0000u);
  EXPECT_EQ(settings->KerningColorBackground, 0xFFFFFFFFu);
  EXPECT_EQ(settings->ToJson().value("KerningColorBaseLine"), QJsonValue(-65536));
}

TEST_F(SettingsFile, FactoryDefaultsIsAlwaysWrittenFalse) {
  auto settings = Make();
  settings->FactoryDefaults = true;
  ASSERT_TRUE(settings->SaveToFile());
  EXPECT_EQ(ReadJson(fFileName).value("FactoryDefaults"), QJsonValue(false));
}

// ---- Damaged files ----------------------------------------------------------

TEST_F(SettingsFile, DamagedFileIsKeptAsideAndNotOverwritten) {
  // The cases fail at different stages: text that does not parse, a top level that is no object,
  // and single members of the wrong type or range. 3000000000, for one, is above 2147483647, the
  // largest signed 32-bit integer.
  const std::vector<std::pair<const char*, QByteArray>> cases = {
      {"not JSON", "{ \"ShowRulers\": fal"},
      {"truncated after the mark", "\xEF\xBB\xBF"},
      {"an array", "[1, 2, 3]"},
      {"a string for a Boolean", "{ \"ShowRulers\": \"no\" }"},
      {"a fraction for an integer", "{ \"ThemeIndex\": 2.5 }"},
      {"an integer out of range", "{ \"PreviewFontSize\": 3000000000 }"},
      {"an ordinal out of range", "{ \"GlyphDrawMode\": 6 }"},
      {"two characters for a character", "{ \"ExportGlyphPropertiesDelimiter\": \";;\" }"},
      {"a string for a colour", "{ \"OTDGlyphFillColor\": \"black\" }"},
  };
  for (const auto& [what, content] : cases) {
    SCOPED_TRACE(what);
    // Each case needs a folder of its own. In a shared one the second damaged file would find
    // settings.damaged.json taken and get a numbered name instead.
    QTemporaryDir dir;
    const QString fileName = dir.filePath("settings.json");
    WriteFile(fileName, content);

    TAppSettings settings;
    settings.SetFileName(fileName);
    settings.LoadFromFile();
    ASSERT_TRUE(settings.HasLoadProblem());
    // Taking the message also clears it, so it has to be kept in a variable for the checks below.
    // DamagedFileName stays available afterwards.
    const QString problem = settings.TakeLoadProblem();
    EXPECT_TRUE(problem.contains(fileName)) << problem.toStdString();
    EXPECT_TRUE(problem.contains(settings.DamagedFileName())) << problem.toStdString();
    EXPECT_TRUE(settings.TakeLoadProblem().isEmpty()) << "said once";
    EXPECT_EQ(settings.SessionCount, 1) << "defaults go through the after-load step, as with no file";

    // The user's file survives byte for byte under the new name.
    EXPECT_FALSE(QFileInfo::exists(fileName));
    EXPECT_EQ(settings.DamagedFileName(), dir.filePath("settings.damaged.json"));
    EXPECT_EQ(ReadFile(settings.DamagedFileName()), content);

    // Saving at exit writes a new file and leaves the damaged one alone.
    ASSERT_TRUE(settings.SaveToFile()) << settings.SaveError().toStdString();
    EXPECT_TRUE(ReadJson(fileName).contains("ShowRulers"));
    EXPECT_EQ(ReadFile(dir.filePath("settings.damaged.json")), content);
  }
}

TEST_F(SettingsFile, FailedLoadKeepsNoValueOfTheFile) {
  // Members before the bad one were already read when the load failed.
  const std::vector<QByteArray> cases = {
      "{\"Language\":\"de\",\"ActiveTheme\":\"x\"}",
      "{\"Language\":\"de\",\"GlyphCaptionType\":9}",
  };
  // In both files a valid Language precedes a bad ordinal: a string for ActiveTheme, or 9 for
  // GlyphCaptionType. A load that merely stopped at the error would leave "de" in the object.
  for (const QByteArray& content : cases) {
    SCOPED_TRACE(content.constData());
    QTemporaryDir dir;
    const QString fileName = dir.filePath("settings.json");
    WriteFile(fileName, content);
    // The reference object loads from a path with no file so that it passes through the after-load
    // step as well. A merely constructed one would have SessionCount 0 instead of 1 and would not
    // compare equal.
    TAppSettings defaults;
    defaults.SetFileName(dir.filePath("none.json"));
    defaults.LoadFromFile();

    TAppSettings settings;
    settings.SetFileName(fileName);
    settings.LoadFromFile();
    ASSERT_TRUE(settings.HasLoadProblem());
    EXPECT_EQ(settings.Language, defaults.Language);
    EXPECT_EQ(settings.ToJson(), defaults.ToJson()) << "every member at its default, after-load step included";

    ASSERT_TRUE(settings.SaveToFile());
    EXPECT_EQ(ReadJson(fileName).value("Language"), defaults.ToJson().value("Language"));
  }
}

TEST_F(SettingsFile, SecondDamagedFileDoesNotReplaceTheFirst) {
  WriteFile(fFileName, "first {");
  auto settings = Make();
  settings->LoadFromFile();
  // The first load moved the damaged file away, so this creates a new one at the same path. The
  // same object then loads again, and DamagedFileName follows the latest file.
  WriteFile(fFileName, "second {");
  settings->LoadFromFile();
  EXPECT_EQ(ReadFile(fDir.filePath("settings.damaged.json")), "first {");
  EXPECT_EQ(ReadFile(fDir.filePath("settings.damaged(1).json")), "second {");
  EXPECT_EQ(settings->DamagedFileName(), fDir.filePath("settings.damaged(1).json"));
}

TEST_F(SettingsFile, FailedSaveIsReported) {
  // The settings "folder" is a plain file, so nothing can be written below it.
  const QString blocker = fDir.filePath("blocker");
  WriteFile(blocker, "x");
  TAppSettings settings;
  // A path below a plain file fails for every user, the super-user included, which folder
  // permissions would not ensure.
  settings.SetFileName(blocker + "/settings.json");
  EXPECT_FALSE(settings.SaveToFile());
  EXPECT_TRUE(settings.SaveError().contains("settings")) << settings.SaveError().toStdString();
  EXPECT_EQ(ReadFile(blocker), "x");
}

TEST_F(SettingsFile, SaveReplacesTheOldFileWholeAndLeavesNoTemporaryFile) {
  // Leading spaces are valid JSON, so this loads without a problem. Being long, it would betray a
  // save that wrote over the old file without cutting it: the remains after the new object would
  // make ReadJson return an empty one.
  WriteFile(fFileName, QByteArray(100000, ' ') + "{}");
  auto settings = Make();
  settings->LoadFromFile();
  settings->Language = "de";
  ASSERT_TRUE(settings->SaveToFile());
  EXPECT_EQ(ReadJson(fFileName).value("Language"), QJsonValue("de"));
  EXPECT_EQ(FilesInDir(), QStringList{"settings.json"});
}

// ---- Update check -----------------------------------------------------------

TEST_F(SettingsFile, UpdateCheck) {
  auto settings = Make();
  // The call does more than answer. When it returns true it has also set LastUpdateCheck and saved
  // the settings, which is why the same question three lines on gets false.
  EXPECT_TRUE(settings->NeedsUpdateCheck()) << "a fresh object has never checked";
  EXPECT_GT(settings->LastUpdateCheck, 40000.0);
  EXPECT_EQ(ReadJson(fFileName).value("LastUpdateCheck").toDouble(), settings->LastUpdateCheck) << "saved";
  EXPECT_FALSE(settings->NeedsUpdateCheck());

  // 7 is the default UpdateCheckInterval, so a check is due as soon as the full interval has
  // passed, not only after it.
  settings->LastUpdateCheck -= 7;
  EXPECT_TRUE(settings->NeedsUpdateCheck());

  // A negative stamp does not count as due, but it is replaced by the current time, so the
  // interval starts to run from this call.
  settings->LastUpdateCheck = -1;
  EXPECT_FALSE(settings->NeedsUpdateCheck());
  EXPECT_GT(settings->LastUpdateCheck, 40000.0);

  // An interval of 0 switches the check off: even a stamp of 0, which was due for the fresh object
  // above, gives false, and the stamp is left untouched.
  settings->UpdateCheckInterval = 0;
  settings->LastUpdateCheck = 0;
  EXPECT_FALSE(settings->NeedsUpdateCheck());
  EXPECT_EQ(settings->LastUpdateCheck, 0.0);
}

TEST(SettingsOrdinal, ConvertsToAndFromEnumerations) {
  TAppSettings settings;
  settings.GlyphDrawMode = TDemoMode::dmC;
  EXPECT_EQ(settings.GlyphDrawMode.Ordinal(), 2);
  const TDemoMode mode = settings.GlyphDrawMode;
  EXPECT_EQ(mode, TDemoMode::dmC);
  EXPECT_TRUE(settings.GlyphDrawMode == TDemoMode::dmC);
  // Nothing has been assigned to this member, so this ties its default, written as 8 in the file,
  // to the named constant.
  EXPECT_EQ(settings.TransformWorkingPoint.Ordinal(), kWorkingPointCenter);
}

// ---- Recent files -----------------------------------------------------------

TEST(RecentFiles, ForceKeepsNewestFirstWithinMax) {
  TRecentFiles recents;
  for (int i = 1; i <= 27; ++i) recents.Fonts().Force(QStringLiteral("/f/%1.ttf").arg(i), 0);
  // The font list holds 26 entries. After 27 insertions index i holds file 27 - i, so index 25 is
  // file 2 and file 1 has dropped out.
  ASSERT_EQ(recents.Fonts().Count(), 26);
  EXPECT_EQ(recents.Fonts().Items(0).FileName, "/f/27.ttf");
  EXPECT_EQ(recents.Fonts().Items(25).FileName, "/f/2.ttf") << "the oldest went";

  for (int i = 1; i <= 11; ++i) recents.Projects().Force(QStringLiteral("/p/%1.qmp").arg(i), -1);
  // The project list has a smaller limit of its own, 10, so the first of the 11 entries is gone
  // and IndexOf answers -1.
  ASSERT_EQ(recents.Projects().Count(), 10);
  EXPECT_EQ(recents.Projects().IndexOf("/p/1.qmp", -1), -1);

  // An existing entry moves to the top without growing the list.
  TRecentFile& top = recents.Fonts().Force("/f/10.ttf", 0);
  EXPECT_EQ(top.FileName, "/f/10.ttf");
  EXPECT_EQ(recents.Fonts().Count(), 26);
  EXPECT_EQ(recents.Fonts().Items(1).FileName, "/f/27.ttf");

  // Face index and case make different entries.
  recents.Fonts().Force("/f/10.ttf", 1);
  recents.Fonts().Force("/F/10.ttf", 0);
  // The two new entries went in above the old one: /F/10.ttf is at 0, face 1 of /f/10.ttf at 1,
  // and face 0 at 2.
  EXPECT_EQ(recents.Fonts().IndexOf("/f/10.ttf", 0), 2);
  EXPECT_EQ(recents.Fonts().IndexOf("/f/10.ttf", 1), 1);

  recents.Fonts().Remove("/f/10.ttf", 1);
  EXPECT_EQ(recents.Fonts().IndexOf("/f/10.ttf", 1), -1);
  // Lowering the maximum trims the list at once, without waiting for the next Force.
  recents.Fonts().SetMax(3);
  EXPECT_EQ(recents.Fonts().Count(), 3);
}

TEST(RecentFiles, StreamFormIsExact) {
  TRecentFiles recents;
  recents.Projects().Force("a", -1);
  const QString longName = QString(200, QChar(0x00E9));  // 400 UTF-8 bytes: a two-byte length
  recents.Fonts().Force(longName, 3);
  TMemoryStream stream;
  recents.SaveToStream(stream);

  // Projects come before fonts. Each list is a 64-bit little-endian count, then for each entry a
  // length, the UTF-8 name and a 32-bit face index, where four 0xFF bytes are -1.
  QByteArray expected = qmtest::Bytes({1, 0, 0, 0, 0, 0, 0, 0, 1, 'a', 0xFF, 0xFF, 0xFF, 0xFF});
  // The length is stored in groups of seven bits, lowest first, with the high bit set when another
  // group follows: 400 = 3 * 128 + 16 gives 0x90, 0x03.
  expected += qmtest::Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0x90, 0x03});
  expected += longName.toUtf8();
  expected += qmtest::Bytes({3, 0, 0, 0});
  EXPECT_EQ(qmtest::Hex(stream.Bytes()), qmtest::Hex(expected));

  TRecentFiles back;
  // Writing left the position at the end, so the stream must be rewound before it can be read.
  stream.SetPosition(0);
  back.LoadFromStream(stream);
  ASSERT_EQ(back.Fonts().Count(), 1);
  EXPECT_EQ(back.Fonts().Items(0).FileName, longName);
  EXPECT_EQ(back.Fonts().Items(0).FontIndex, 3);
  EXPECT_EQ(back.Projects().Items(0).FontIndex, -1);
}

TEST(RecentFiles, DamagedStreamsRaiseWithoutAllocating) {
  // The sizes claimed here are far beyond the data: FF FF 7F is a name length of 2097151 with four
  // bytes left. Six length groups are refused because five already cover 32 bits.
  const std::vector<std::pair<const char*, QByteArray>> cases = {
      {"empty", QByteArray()},
      {"count larger than the data", qmtest::Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 1, 'a'})},
      {"negative count", qmtest::Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 'a', 0, 0, 0, 0})},
      {"name longer than the data", qmtest::Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0})},
      {"length of six groups", qmtest::Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01, 0})},
      {"face index cut short", qmtest::Bytes({1, 0, 0, 0, 0, 0, 0, 0, 1, 'a', 0, 0, 0})},
  };
  for (const auto& [what, data] : cases) {
    SCOPED_TRACE(what);
    TBytesViewStream stream(data.constData(), data.size());
    TRecentFileList list;
    EXPECT_THROW(list.LoadFromStream(stream), EReadError);
    // The last case has read a complete name before it fails, so a count of 0 also shows that no
    // half-read entry stays in the list.
    EXPECT_EQ(list.Count(), 0);
  }
}

TEST(RecentFiles, Base64FormInTheSettings) {
  TAppSettings settings;
  for (int i = 0; i < 5; ++i) settings.Recents().Fonts().Force(QStringLiteral("/fonts/file%1.otf").arg(i), i);
  settings.EncodeRecents();
  // The stream is 16 bytes of counts plus five entries of 1 + 16 + 4 bytes, 121 in all. That makes
  // 164 Base64 characters, in lines of 76, 76 and 12, with no line break after the last.
  const QStringList lines = settings.Recents64B.split("\r\n");
  ASSERT_GT(lines.size(), 1);
  for (int i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 76);
  EXPECT_LE(lines.last().size(), 76);
  EXPECT_FALSE(lines.last().isEmpty());

  TAppSettings back;
  back.Recents64B = settings.Recents64B;
  back.DecodeRecents();
  ASSERT_EQ(back.Recents().Fonts().Count(), 5);
  EXPECT_EQ(back.Recents().Fonts().Items(0).FileName, "/fonts/file4.otf");

  // Anything undecodable empties both lists, without an error.
  for (const QString& damaged : {QStringLiteral("not base64!"), settings.Recents64B.left(30),
                                 QStringLiteral("AAAA"), QStringLiteral("\u00E9\u00E9\u00E9\u00E9")}) {
    // An entry is put back before each round, since the previous one emptied both lists and the
    // checks below would otherwise pass without any clearing.
    back.Recents().Projects().Force("/p.qmp", -1);
    // The samples break at different points. "AAAA" is valid Base64 but gives 3 bytes, too few for
    // a count; the 30-character cut gives 22 bytes, which end inside the first font name.
    back.Recents64B = damaged;
    back.DecodeRecents();
    EXPECT_EQ(back.Recents().Fonts().Count(), 0) << damaged.toStdString();
    EXPECT_EQ(back.Recents().Projects().Count(), 0) << damaged.toStdString();
  }
}
