// The compiler and its thread: files and packages, the progress it reports,
// its messages and status in order, refused text, and cancelling.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include "formats/glyphs/glyphs.compiler.h"
#include "glyphstestsupport.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"
#include "variations/variations.masters.h"

using namespace qm;
using qmtest::ErrorOf;

namespace {

// Writes small .glyphs sources to disk, loads them through the compiler, directly or on its
// thread, and checks the progress, messages, end state and font that result. This document is the
// base text: tests cut entries out of it by exact wording, so a changed line here could turn those
// replacements into no-ops. The fixture's font is loaded into repeatedly within a test, while its
// message list grows until a test clears it. A thread's status and finished text are read once Run
// has waited for its end.
const QByteArray kDocument =
    "{\n.formatVersion = 3;\nunitsPerEm = 1000;\nversionMajor = 1;\nversionMinor = 0;\nfamilyName = \"T\xC3\xA9st\";\n"
    "fontMaster = ({ id = m1; name = Regular; });\nglyphs = ();\n}\n";

class GlyphsCompiler : public qmtest::FontDataSuite {
 protected:
  // Creates the folders named in aName, so a whole package can be written file by file. A name
  // used again, such as case.glyphs, replaces the text of the last case.
  QString Write(const QString& aName, const QByteArray& aBytes) {
    const QString path = qmtest::TestOutputPath(aName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    qmtest::WriteFile(path, aBytes);
    return path;
  }
  // Runs the thread to its end, keeping the messages as the user sees them.
  void Run(TGlyphsCompilerThread& aThread) {
    // Hooked up before Start so that no early message is missed.
    aThread.OnMessage = [this](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
      messages << FormatCompilerMessage(aLevel, aText, aLine, aCol);
    };
    aThread.Start();
    // ASSERT returns from this helper only; after a timeout the calling test goes on with its own
    // checks.
    ASSERT_TRUE(aThread.WaitFor(60000));
    // The elapsed time differs from run to run.
    messages.replaceInStrings(QRegularExpression(QStringLiteral("^Elapsed time: \\d\\d:\\d\\d:\\d\\d\\.\\d+$")),
                              QStringLiteral("Elapsed time"));
  }

  // Compilers and threads get the address of this container. They are locals of the tests, so the
  // fixture outlives them.
  TFontContainer font;
  QStringList messages;
};

}  // namespace

TEST_F(GlyphsCompiler, FileAndPackageReportTheirProgressInOrder) {
  const QString file = Write(QStringLiteral("progress/font.glyphs"), kDocument);
  // The package is the same document cut in two: fontinfo.plist holds all but the glyphs entry,
  // and order.plist an empty list. Both forms must therefore give the same font and the same
  // reports.
  const QString package = QFileInfo(Write(QStringLiteral("progress/Font.glyphspackage/fontinfo.plist"),
                                          QByteArray(kDocument).replace("glyphs = ();\n", "")))
                              .absolutePath();
  Write(QStringLiteral("progress/Font.glyphspackage/order.plist"), "(\n)\n");
  for (bool asPackage : {false, true}) {
    SCOPED_TRACE(asPackage ? "package" : "file");
    TGlyphsCompiler compiler(&font);
    QStringList reports;
    compiler.OnUpdateProgress = [&](TObjectEx*, const QString& aTitle, int32_t aPercentage) {
      reports << QStringLiteral("%1 %2").arg(aTitle).arg(aPercentage);
    };
    if (asPackage)
      compiler.CompileFontPackage(package);
    else
      compiler.CompileFont(file);
    EXPECT_EQ(compiler.CompileStatus(), TCompileStatus::csSucceeded);
    // For a file the path is the folder that holds it; for a package it is the package folder
    // itself.
    EXPECT_EQ(compiler.Path(), QFileInfo(file).absolutePath() + (asPackage ? "/Font.glyphspackage" : ""));
    // The whole list is compared, so a parsing step that is added, dropped or moved shows up here.
    EXPECT_EQ(reports, (QStringList{"Loading glyphs file... 4", "Processing font data... 6", "Parsing 10", "Parsing 15",
                                    "Parsing 20", "Parsing 35", "Parsing 40", "Parsing 45", "Parsing 55", "Parsing 65",
                                    "Parsing 75", "Parsing 80", "Parsing 85", "Parsing 95", "Parsing 99"}));
    EXPECT_EQ(font.GlobalMetrics().fFontName.DefaultName(), QString::fromUtf8("T\xC3\xA9st"));
    EXPECT_EQ(font.FontMasters().Count(), 1);
  }
}

TEST_F(GlyphsCompiler, ThreadEndsWithElapsedTimeAndStatus) {
  // Failures come in two kinds. Text that is not valid UTF-8 is refused before compiling starts,
  // so the status stays csInit and not even the elapsed time is reported. Errors found later give
  // csFailed and the two closing messages. Positions count from 1, so the closing brace in "{ a =
  // b }" is at 9, but byte offsets count from 0, so $E9 is at 13. The bytes ED A0 80 would encode
  // a surrogate, which UTF-8 forbids. A byte order mark is skipped, and alone it leaves an empty
  // text.
  const struct {
    QByteArray Text;
    TCompileStatus Status;
    TProgressThreadState State;
    QString FinishedText;
    QStringList Messages;
  } cases[] = {
      {kDocument,
       TCompileStatus::csSucceeded,
       TProgressThreadState::tfCompleted,
       QString(),
       {"Elapsed time", "Succeeded"}},
      {"\xEF\xBB\xBF" + kDocument,
       TCompileStatus::csSucceeded,
       TProgressThreadState::tfCompleted,
       QString(),
       {"Elapsed time", "Succeeded"}},
      {"{ a = b }",
       TCompileStatus::csFailed,
       TProgressThreadState::tfError,
       QStringLiteral("TParserErrorHandler.Syntax error line 1 at position 9 \";\" expected but \"}\" found"),
       {"[Error] (1: 9): Syntax error: \";\" expected but \"}\" found", "Elapsed time", "Failed"}},
      {"\xEF\xBB\xBF",
       TCompileStatus::csFailed,
       TProgressThreadState::tfError,
       QStringLiteral("TGlyphsTokenWalker.Unexpected EOF"),
       {"Elapsed time", "Failed"}},
      {QByteArray(kDocument).replace("unitsPerEm = 1000;\n", ""),
       TCompileStatus::csFailed,
       TProgressThreadState::tfError,
       QStringLiteral("Key unitsPerEm not found."),
       {"Elapsed time", "Failed"}},
      {"{ name = \"caf\xE9\"; }",
       TCompileStatus::csInit,
       TProgressThreadState::tfError,
       QStringLiteral("\"%1\" is not a valid UTF-8 .glyphs file. Re-export it from its editor or restore from a "
                      "backup. (byte $E9 at offset 13 starts no UTF-8 character)"),
       {}},
      {"{ a = \"\xED\xA0\x80\"; }",
       TCompileStatus::csInit,
       TProgressThreadState::tfError,
       QStringLiteral("\"%1\" is not a valid UTF-8 .glyphs file. Re-export it from its editor or restore from a "
                      "backup. (byte $ED at offset 7 starts no UTF-8 character)"),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text.left(30).toStdString());
    // The list belongs to the fixture, so the messages of the last case must go before the next
    // run.
    messages.clear();
    TGlyphsCompilerThread thread(&font);
    thread.Source = Write(QStringLiteral("case.glyphs"), c.Text);
    Run(thread);
    EXPECT_EQ(thread.CompilerStatus(), c.Status);
    EXPECT_EQ(thread.FinishedState(), c.State);
    // The refusal names the file without its folder. replace works in place, so it is given a copy
    // of the constant case text.
    EXPECT_EQ(thread.FinishedText(),
              QString(c.FinishedText).replace(QStringLiteral("%1"), QFileInfo(thread.Source).fileName()));
    EXPECT_EQ(messages, c.Messages);
  }
}

TEST_F(GlyphsCompiler, MissingFileFailsWithTheFileSystemError) {
  TGlyphsCompilerThread thread(&font);
  thread.Source = qmtest::TestOutputPath(QStringLiteral("nowhere/none.glyphs"));
  Run(thread);
  EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfError);
  // Only the start is compared, since what follows is the file system's own wording.
  EXPECT_TRUE(thread.FinishedText().startsWith(QStringLiteral("Cannot open file \"") + thread.Source))
      << thread.FinishedText().toStdString();
}

TEST_F(GlyphsCompiler, CancelledLoadEndsCancelledAndEmpty) {
  TGlyphsCompilerThread thread(&font);
  thread.Source = Write(QStringLiteral("cancel.glyphs"), kDocument);
  bool aborted = false;
  // Aborts from inside the first "Parsing" report, when the load has begun but is not done. The
  // flag keeps later reports from calling Abort again.
  thread.OnProgress = [&](TProgressThreadEx*, const QString& aTitle, int32_t) {
    if (aTitle == QStringLiteral("Parsing") && !aborted) {
      aborted = true;
      thread.Abort();
    }
  };
  Run(thread);
  EXPECT_TRUE(aborted);
  EXPECT_EQ(thread.CompilerStatus(), TCompileStatus::csCancelled);
  EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfAbortedByUser);
  EXPECT_EQ(thread.ProgressTitle(), QStringLiteral("Aborting..."));
  EXPECT_EQ(thread.ProgressPercentage(), 100);
  EXPECT_EQ(messages, (QStringList{"Elapsed time", "Cancelled"}));
  // A cancelled load must leave no half-read font behind, and its update count must be back at
  // zero.
  EXPECT_EQ(font.FontMasters().Count(), 0);
  EXPECT_EQ(font.UpdateCount(), 0u);
}

TEST_F(GlyphsCompiler, PackageFilesReadIntoTheirItem) {
  const QString good = Write(QStringLiteral("files/A_.glyph"), "\xEF\xBB\xBF{\nglyphname = A;\nunicode = 0041;\n}\n");
  const QString plain = Write(QStringLiteral("files/B_.glyph"), "{ glyphname = B; }");
  const QString list = Write(QStringLiteral("files/order.plist"), "(\nA,\nB\n)\n");
  const QString empty = Write(QStringLiteral("files/empty.glyph"), "");
  qmtest::TGlyphsRead read(QString::fromUtf8(kDocument));
  read.Parser->ParseTree();
  TGlyphsItem* glyphs = read.Parser->Root().AddChild(QStringLiteral("glyphs"), nullptr);
  read.Parser->ParseFile(*glyphs->AddChild(QString(), nullptr), good);
  read.Parser->ParseFile(*glyphs->AddChild(QString(), nullptr), plain);
  ASSERT_EQ(glyphs->Children().Count(), 2);
  EXPECT_EQ(glyphs->Children().Items(0)->Children().ValueAsText(QStringLiteral("unicode")), QStringLiteral("0041"));
  EXPECT_EQ(glyphs->Children().Items(0)->Children().Items(0)->Line(), 2);
  EXPECT_EQ(glyphs->Children().Items(1)->Children().ValueAsText(QStringLiteral("glyphname")), QStringLiteral("B"));
  TGlyphsItem other(nullptr);
  // A glyph file must open with a brace, so a list is refused at its first character.
  EXPECT_EQ(ErrorOf([&] { read.Parser->ParseFile(other, list); }),
            QStringLiteral("TParserErrorHandler.Syntax error line 1 at position 1 \"{\" expected but \"(\" found"));
  EXPECT_EQ(ErrorOf([&] { read.Parser->ParseFile(other, empty); }),
            QStringLiteral("TGlyphsTokenWalker.Unexpected EOF"));
  // The document's own tokens are read again afterwards.
  EXPECT_EQ(ErrorOf([&] { read.Parser->ParseFont(font); }), QString());
  EXPECT_EQ(font.FontMasters().Count(), 1);
}

TEST_F(GlyphsCompiler, PackageGlyphFilesFollowTheirOrder) {
  const QByteArray info = QByteArray(kDocument).replace("glyphs = ();\n", "");
  const QString root = QStringLiteral("order/%1.glyphspackage/");
  // The packages hold the same two glyph files and differ in order.plist. A file missing from the
  // list is left out with a message, a listed name without a file fails the load, and a text that
  // is no list loads with no glyphs. The font's glyph order is that of the list, CON before A.
  const struct {
    const char* Name;
    const char* Order;
    bool Loads;
    const char* Message;  // in the messages or the error
    QStringList Glyphs;
  } cases[] = {
      {"listed", "(\n\"CON\",\nA\n)\n", true, "", {"CON", "A"}},
      {"unlisted", "(\nA\n)\n", true, "The glyph file \"_C_O_N_.glyph\" is not listed in order.plist", {"A"}},
      {"missing", "(\nA,\nB\n)\n", false, "B_.glyph", {}},
      {"no list", "A, B", true, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString folder = root.arg(QString::fromLatin1(c.Name).replace(' ', '_'));
    Write(folder + QStringLiteral("fontinfo.plist"), info);
    Write(folder + QStringLiteral("order.plist"), c.Order);
    Write(folder + QStringLiteral("glyphs/A_.glyph"), "{ glyphname = A; layers = (); }");
    Write(folder + QStringLiteral("glyphs/_C_O_N_.glyph"), "{ glyphname = CON; layers = (); }");
    TGlyphsCompiler compiler(&font);
    messages.clear();
    compiler.Output().SetOnMessage([this](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
      messages << FormatCompilerMessage(aLevel, aText, aLine, aCol);
    });
    const QString error = ErrorOf([&] {
      compiler.CompileFontPackage(
          QFileInfo(qmtest::TestOutputPath(folder + QStringLiteral("fontinfo.plist"))).absolutePath());
    });
    // The expected text may be in a message or in the error, so both are searched.
    const QString said = messages.join('\n') + '\n' + error;
    EXPECT_EQ(error.isEmpty() && compiler.CompileStatus() == TCompileStatus::csSucceeded, c.Loads) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromLatin1(c.Message))) << said.toStdString();
    QStringList names;
    for (int i = 0; i < font.Count(); ++i) names << font.Items(i)->Name();
    EXPECT_EQ(names, c.Glyphs);
  }
}
