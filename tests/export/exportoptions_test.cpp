// The export options as the project's export settings give them, and the
// export threads around the exporter.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "document/fontcontainer.h"
#include "document/utils.meminifileex.h"
#include "export/exportoptions.h"
#include "export/exportthreads.h"
#include "foundation/applicationsettings.h"
#include "support/makerlinks.h"
#include "support/recordingui.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"

using namespace qm;

// Every row goes through the ini constructor with a single key set. The rows include numbers that
// lead to the same member as no key at all: instances 9 gives evVariable and components 99 gives
// comDecomposeScaled, as the empty ini does in the next test.
TEST(ExportOptions, IniValuesMapToTheirMembers) {
  struct Case {
    const char* Key;
    int Value;
    // The check takes the abstract base, so a row can look at an inherited option and needs
    // nothing of the ini class.
    std::function<bool(const TAbstractTTFExportOptions&)> Check;
  };
  const std::vector<Case> cases{
      {"instances", 3, [](auto& o) { return o.ExportVar == TExportVar::evSingleInstance; }},
      {"instances", 4, [](auto& o) { return o.ExportVar == TExportVar::evFromAxisValues; }},
      {"instances", 1, [](auto& o) { return o.ExportVar == TExportVar::evAllMasters; }},
      {"instances", 9, [](auto& o) { return o.ExportVar == TExportVar::evVariable; }},
      {"hinting", 2, [](auto& o) { return o.IncludeHinting == TTTFETriStateValue::tsvDefault; }},
      {"hinting", 0, [](auto& o) { return o.IncludeHinting == TTTFETriStateValue::tsvNever; }},
      {"hinting", 1, [](auto& o) { return o.IncludeHinting == TTTFETriStateValue::tsvAlways; }},
      {"hinting", 3, [](auto& o) { return o.IncludeHinting == TTTFETriStateValue::tsvHVF; }},
      {"color", 4, [](auto& o) { return o.ColorFormat == TColorFormat::cfBoth; }},
      {"color", 2, [](auto& o) { return o.ColorFormat == TColorFormat::cfSVG; }},
      {"color", 3, [](auto& o) { return o.ColorFormat == TColorFormat::cfSVGCPAL; }},
      {"color", 7, [](auto& o) { return o.ColorFormat == TColorFormat::cfNone; }},
      {"outlinefmt", 1, [](auto& o) { return o.ExportAsCFF; }},
      {"outlinefmt", 2, [](auto& o) { return !o.ExportAsCFF; }},
      {"components", 4, [](auto& o) { return o.ComponentAction == TComponentAction::comDecomposeAll; }},
      {"components", 99, [](auto& o) { return o.ComponentAction == TComponentAction::comDecomposeScaled; }},
      {"psnames", 2, [](auto& o) { return o.IncludeGlyphNames == TGlyphNameStyle::gnsProduction; }},
      {"opencontours", 3, [](auto& o) { return o.OpenContours == TOpenContours::ocDoubleStroke; }},
      {"files", 3, [](auto& o) { return o.ExistingFiles == TExistingFileAction::efaForceUnique; }},
      {"versions", 2, [](auto& o) { return o.WOFFVersions == 2; }},
  };
  for (const Case& c : cases) {
    // A new ini for each row keeps the key of an earlier row from reaching a later one.
    TMemIniFile ini;
    ini.WriteInteger(QStringLiteral("options.ttf"), QString::fromLatin1(c.Key), c.Value);
    TIniFileTTFExportOptions options(ini, QStringLiteral("options.ttf"));
    EXPECT_TRUE(c.Check(options)) << c.Key << "=" << c.Value;
    // Another section's keys are not this destination's.
    TIniFileTTFExportOptions web(ini, QStringLiteral("options.woff"));
    // The rows for "instances" give this line its weight: with instances=3 under options.ttf, the
    // web options must still say evVariable, since their own section is empty.
    EXPECT_EQ(web.ExportVar, TExportVar::evVariable);
  }
}

// The two classes start from different defaults. With nothing set, the ini options say tsvNever,
// comDecomposeScaled and four automatic calculations, while the plain options say tsvDefault,
// comNoChange and none. Replacing one class with the other in a caller therefore changes the
// exported font.
TEST(ExportOptions, DefaultsOfTheEmptyIniDifferFromThePlainOptions) {
  TMemIniFile ini;
  TIniFileTTFExportOptions fromIni(ini, QStringLiteral("options.ttf"));
  EXPECT_EQ(fromIni.ExportVar, TExportVar::evVariable);
  EXPECT_FALSE(fromIni.ExportAsCFF);
  EXPECT_EQ(fromIni.ComponentAction, TComponentAction::comDecomposeScaled);
  EXPECT_EQ(fromIni.IncludeHinting, TTTFETriStateValue::tsvNever);
  EXPECT_EQ(fromIni.OpenContours, TOpenContours::ocExclude);
  EXPECT_EQ(fromIni.ExistingFiles, TExistingFileAction::efaRenameExisting);
  EXPECT_EQ(fromIni.WOFFVersions, 0);
  // The whole set is compared, so a calculation that is newly switched on by default fails here
  // too; eacMetrics is not among the four.
  EXPECT_EQ(fromIni.AutoCalcs, (TExportAutoCalcs{TExportAutoCalc::eacModified, TExportAutoCalc::eacCharRanges,
                                                 TExportAutoCalc::eacFamilyNames, TExportAutoCalc::eacExtendedNames}));

  TCustomTTFExportOptions plain;
  EXPECT_EQ(plain.IncludeHinting, TTTFETriStateValue::tsvDefault);
  EXPECT_EQ(plain.ComponentAction, TComponentAction::comNoChange);
  EXPECT_TRUE(plain.AutoCalcs.IsEmpty());
  EXPECT_EQ(plain.ExportOption, TGlyphExportOption::eoAll);
  // This default follows the application setting, so it is compared with the setting's present
  // value and not with a constant.
  EXPECT_EQ(plain.ExcludeLegacyFontData, AppSettings().FontExportExcludeLegacy);
}

// Keys in the plain "options" section reach an options object built for a destination's own
// section, here options.woff.
TEST(ExportOptions, SharedSectionKeysAndTheExtension) {
  TMemIniFile ini;
  ini.WriteBool(QStringLiteral("options"), QStringLiteral("autocalcnaming"), false);
  ini.WriteBool(QStringLiteral("options"), QStringLiteral("autometrics"), true);
  TIniFileTTFExportOptions options(ini, QStringLiteral("options.woff"));
  // autocalcnaming=false takes out eacExtendedNames alone and leaves eacFamilyNames, while
  // autometrics=true adds eacMetrics, which the empty ini leaves out.
  EXPECT_FALSE(options.AutoCalcs.Contains(TExportAutoCalc::eacExtendedNames));
  EXPECT_TRUE(options.AutoCalcs.Contains(TExportAutoCalc::eacFamilyNames));
  EXPECT_TRUE(options.AutoCalcs.Contains(TExportAutoCalc::eacMetrics));
  // The extension follows the outline format, not the section: options made for options.woff still
  // answer ".ttf" until ExportAsCFF is set.
  EXPECT_EQ(options.FileExtension(), QStringLiteral(".ttf"));
  options.ExportAsCFF = true;
  options.ExportVar = TExportVar::evVariable;  // CFF2 is ".otf" too
  EXPECT_EQ(options.FileExtension(), QStringLiteral(".otf"));
  // Flag 1 or flag 4 is enough by itself; 2 and 8 together, a mask of 10, share no bit with either
  // and do not count.
  EXPECT_TRUE(TAbstractTTFExportOptions::GlyphFlagsExported(1));
  EXPECT_TRUE(TAbstractTTFExportOptions::GlyphFlagsExported(4));
  EXPECT_FALSE(TAbstractTTFExportOptions::GlyphFlagsExported(2 | 8));
}

// ---- threads

namespace {

// A hinter that refuses every font. It calls neither callback, so the thread learns of the failure
// from the return value and the message.
struct FailingHinter : IFontHinter {
  uint32_t Hint(const QString&, const QString&, const QStringList&, const std::function<void(int32_t)>&,
                const std::function<bool()>&, QString& aMessage) override {
    aMessage = QStringLiteral("no luck");
    // The nonzero result is the error code; the thread shows it padded to eight digits in front of
    // the message, as "(00000001) no luck".
    return 1;
  }
};

// Fills the document from a font built in memory: an empty .notdef and an "A" mapped to U+0041.
// The thread tests thus depend on no installed font.
void Load(TFontContainer& aDoc) {
  TMemoryStream stream(qmtest::MiniFont({{".notdef", 500, {}, {}},
                                         {"A", 600, {{{10, 0, true}, {300, 700, true}, {590, 0, true}}}, {0x41}}}));
  TOpenTypeImporter importer(aDoc);
  importer.ImportFromStream(stream);
}

}  // namespace

TEST(ExportThreads, DesktopThreadWritesTheFileAndReportsAFailedHinter) {
  TFontContainer doc;
  Load(doc);
  QTemporaryDir dir;
  TMemIniFile ini;
  ini.WriteInteger(QStringLiteral("options.ttf"), QStringLiteral("hinting"), 1);  // autohint
  ini.WriteString(QStringLiteral("options.ttf"), QStringLiteral("filename"), dir.filePath(QStringLiteral("a.ttf")));
  ini.WriteString(QStringLiteral("options.ttf"), QStringLiteral("path"), dir.path());
  // The thread is given the document and the ini's address; both are declared before it and so are
  // destroyed after it.
  TTrueTypeFontExportThread thread(doc, &ini);
  EXPECT_EQ(thread.Options().ExportOption, TGlyphExportOption::eoDesktop);
  FailingHinter hinter;
  // The hinter has to be in place before Start, because the run may reach hinting at any moment
  // after that.
  thread.Exporter().SetHinter(&hinter);
  thread.Start();
  // The state, the messages and the folder are looked at only after the run has ended; a timeout
  // stops the test here.
  ASSERT_TRUE(thread.WaitFor(60000));
  ASSERT_EQ(thread.FinishedState(), TProgressThreadState::tfCompleted) << thread.FinishedText().toStdString();
  // Both a file and a folder set: the one file only.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.ttf"});
  // A hinter's failure does not fail the export: the state is tfCompleted and a.ttf is there, and
  // the failure is kept apart for CheckStatus to tell.
  EXPECT_TRUE(thread.HinterFailed());
  EXPECT_EQ(thread.HinterFailMsg(), QStringLiteral("(00000001) no luck"));
  // The forum is offered at its configured address; without one the failure is only told.
  {
    // The block ends this object's life before the next one, which has no links, is made.
    qmtest::TMakerLinks links(R"({"support": "https://forum.fonts.test/"})");
    qmtest::TRecordingUIService ui;
    // The recorded question is answered with yes, which is why a "url:" entry follows the "ask:"
    // entry in the log.
    ui.DefaultAnswer = true;
    thread.CheckStatus(ui);
    EXPECT_EQ(ui.Log, (QStringList{"ask: The font file has been exported, but hinting could not be added. Do you want "
                                   "to go to our forum for possible solutions?\r\n\r\nThe error message was: "
                                   "(00000001) no luck",
                                   "url: https://forum.fonts.test/?plt=other&prod=qm&ver=16.0.0.0"}));
  }
  // The same finished thread is asked again, now without a support address. The answer is still
  // set to yes, yet the log holds a plain message, with no question and no link.
  qmtest::TMakerLinks none;
  qmtest::TRecordingUIService ui;
  ui.DefaultAnswer = true;
  thread.CheckStatus(ui);
  EXPECT_EQ(ui.Log, QStringList{"message: The font file has been exported, but hinting could not be added.\r\n\r\n"
                                "The error message was: (00000001) no luck"});
}

TEST(ExportThreads, AbortEndsTheRunAbortedAndStatusStaysQuiet) {
  TFontContainer doc;
  Load(doc);
  // There is no ini here, and the export goes to a stream, so no file name or folder is needed.
  TTrueTypeFontExportThread thread(doc, nullptr);
  thread.SetExportToStream(true);
  // Aborting before Start makes the outcome independent of timing. It also shows that Start does
  // not clear a request made earlier.
  thread.Abort();
  thread.Start();
  ASSERT_TRUE(thread.WaitFor(60000));
  EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfAbortedByUser);
  qmtest::TRecordingUIService ui;
  thread.CheckStatus(ui);
  EXPECT_TRUE(ui.Log.isEmpty());
}

TEST(ExportThreads, WebThreadWritesOnlyTheAskedWebFormsWithoutLegacyData) {
  TFontContainer doc;
  Load(doc);
  QTemporaryDir dir;
  TMemIniFile ini;
  // With versions=2 the folder must end up holding one .woff2 file and nothing else.
  ini.WriteInteger(QStringLiteral("options.woff"), QStringLiteral("versions"), 2);
  ini.WriteString(QStringLiteral("options.woff"), QStringLiteral("path"), dir.path());
  TWoffExportThread thread(doc, &ini);
  // The ini names neither of these options, so the web thread itself sets them.
  EXPECT_TRUE(thread.Options().ExcludeLegacyFontData);
  EXPECT_TRUE(thread.Options().ExcludeDSIG);
  thread.Start();
  ASSERT_TRUE(thread.WaitFor(60000));
  ASSERT_EQ(thread.FinishedState(), TProgressThreadState::tfCompleted) << thread.FinishedText().toStdString();
  const QStringList files = QDir(dir.path()).entryList(QDir::Files);
  // The next lines index files[0], so any other count must stop the test.
  ASSERT_EQ(files.size(), 1);
  ASSERT_TRUE(files[0].endsWith(QStringLiteral(".woff2")));
  // The decompressor is optional; without it the test ends with the check of the file's extension.
  if (QFileInfo::exists(QStringLiteral("/usr/bin/woff2_decompress"))) {
    QProcess decompress;
    decompress.setProcessChannelMode(QProcess::MergedChannels);
    decompress.start(QStringLiteral("/usr/bin/woff2_decompress"), {dir.filePath(files[0])});
    ASSERT_TRUE(decompress.waitForFinished(60000));
    EXPECT_EQ(decompress.exitCode(), 0) << decompress.readAll().toStdString();
    // woff2_decompress writes its result beside the input, with the extension replaced by .ttf.
    QFile decoded(dir.filePath(QFileInfo(files[0]).completeBaseName() + QStringLiteral(".ttf")));
    ASSERT_TRUE(decoded.open(QIODevice::ReadOnly));
    // Looks for the signature table in the written font, so that ExcludeDSIG is proven by the
    // bytes and not just by the option.
    for (const auto& t : qmtest::ReadSfntTables(decoded.readAll())) EXPECT_NE(t.Tag, "DSIG");
  }
}

TEST(BaseExporter, ProgressRangeRoundsAndSkipsEmptyRanges) {
  TBaseExporter exporter;
  std::vector<int32_t> reported;
  exporter.OnProgress = [&](const QString&, int32_t aValue) { reported.push_back(aValue); };
  // One step of three between 10 and 20 is 13.33, reported as 13. The next call has a total of 0
  // and reports nothing, so it neither divides by zero nor adds a value.
  exporter.DoProgressRange(10, 20, 1, 3);
  exporter.DoProgressRange(10, 20, 1, 0);
  exporter.DoProgressRange(0, 5, 1, 2);  // 2.5 rounds to even
  EXPECT_EQ(reported, (std::vector<int32_t>{13, 2}));
}
