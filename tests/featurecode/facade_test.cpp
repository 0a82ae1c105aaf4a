// The compiler facade and its thread: progress and messages on the main
// thread in source order, cancelling a long compile, syntax checks that
// change nothing, the VOLT branch without a compiler, and the document
// change list.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include "feafixture.h"
#include "featurecode/otlf/otlf.parser.base.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.common.basecontext.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "support/fontfiles.h"

using namespace qm;
using namespace qmtest;

namespace {

// Runs the feature compiler through its thread object, in the background or directly, and through
// the facade, and applies document changes to a font. A feature set compile hands back a new set,
// while a lookup compile works inside the set it is given; runs that are only checked, fail or are
// dropped are therefore held against a snapshot taken before them. The messages are collected
// through a callback that must be set before the run starts. This helper compares the current
// thread with the one that owns the application object, so that object must exist.
bool OnMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// The four decimal digits of n choose the four glyphs, lowest digit first: 1234 gives e d c b. The
// inputs are thus distinct up to a count of 10000; after that they repeat, as 10000 picks the same
// glyphs as 0.
QString ManyLigatures(int aCount) {
  // Distinct three-glyph inputs, one a line, so the parse reports progress.
  const char* glyphs[] = {"a", "b", "c", "d", "e", "f", "i", "x", "y", "z"};
  QString source = QStringLiteral("feature liga {\n");
  for (int n = 0; n < aCount; ++n)
    source += QStringLiteral("  sub %1 %2 %3 %4 by fi;\n")
                  .arg(QLatin1String(glyphs[n % 10]), QLatin1String(glyphs[(n / 10) % 10]),
                       QLatin1String(glyphs[(n / 100) % 10]), QLatin1String(glyphs[(n / 1000) % 10]));
  return source + QStringLiteral("} liga;\n");
}

}  // namespace

TEST(CompilerThread, ReportsProgressAndHandsMessagesToTheMainThreadInOrder) {
  TFeaFont f;
  TOpenTypeCompilerThread thread(&f.Font.FeatureSet(), &f.Font);
  thread.Script = QStringLiteral("feature liga {\n  sub a by a;\n  sub b by c;\n  sub b by d;\n} liga;\n");
  std::vector<QString> titles;
  thread.OnProgress = [&](TProgressThreadEx*, const QString& aTitle, int32_t) { titles.push_back(aTitle); };
  std::vector<std::string> lines;
  bool allOnMain = true;
  thread.OnMessage = [&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
    // The results are joined with "and", so a single message on another thread is enough to fail
    // the test.
    allOnMain = allOnMain && OnMainThread();
    // Messages of other levels arrive here too; they count for the thread check but are kept out
    // of the compared list.
    if (aLevel == TCompilerMessageLevel::cmlWarning)
      lines.push_back(FormatCompilerMessage(aLevel, aText, aLine, aCol).toStdString());
  };
  thread.Start();
  // The main thread is held in this call while the compile runs, and the messages must come on
  // that same thread, so the wait has to deliver them. The lists are complete when it returns.
  ASSERT_TRUE(thread.WaitFor(60000));
  EXPECT_TRUE(allOnMain);
  // Calling front or back on an empty vector is undefined, so the test stops here if no progress
  // came.
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.front(), QStringLiteral("Compiling script..."));
  EXPECT_EQ(titles.back(), QStringLiteral("Done."));
  EXPECT_EQ(lines,
            (std::vector<std::string>{"[Warning] (2: 3): Possible useless entry as input and output are the same: a",
                                      "[Warning] (4: 3): Unreachable entry due to duplicate input: b"}));
  EXPECT_EQ(thread.CompilerStatus(), TCompileStatus::csSucceeded);
  EXPECT_TRUE(thread.FeatureSetOutput());
}

TEST(CompilerThread, CancelDuringALongCompileLeavesNoOutput) {
  TFeaFont f;
  TOpenTypeCompilerThread thread(&f.Font.FeatureSet(), &f.Font);
  // The source must be long enough for the parser to report progress while there is still work
  // left to cancel.
  thread.Script = ManyLigatures(10000);
  bool aborted = false;
  thread.OnProgress = [&](TProgressThreadEx*, const QString& aTitle, int32_t) {
    // Progress may be reported again after the request; the flag keeps Abort to one call and later
    // proves that the handler got that far.
    if (aTitle == QStringLiteral("Parsing") && !aborted) {
      aborted = true;
      thread.Abort();
    }
  };
  thread.Start();
  ASSERT_TRUE(thread.WaitFor(300000));
  EXPECT_TRUE(aborted);
  EXPECT_EQ(thread.CompilerStatus(), TCompileStatus::csCancelled);
  // A cancelled compile hands out nothing, not even the rules parsed before the request.
  EXPECT_FALSE(thread.FeatureSetOutput());
  EXPECT_EQ(thread.ProgressTitle(), QStringLiteral("Aborting..."));
  EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfAbortedByUser);
}

// The same source as in the cancelling test, run to its end on the calling thread: no Start and no
// wait are needed.
TEST(CompilerThread, DirectRunCompilesTheWholeSource) {
  TFeaFont f;
  TOpenTypeCompilerThread thread(&f.Font.FeatureSet(), &f.Font);
  thread.Script = ManyLigatures(10000);
  thread.ExecuteDirect();
  ASSERT_EQ(thread.CompilerStatus(), TCompileStatus::csSucceeded);
  ASSERT_TRUE(thread.FeatureSetOutput());
  ASSERT_EQ(thread.FeatureSetOutput()->Lookups().Count(), 1);
  // All 10000 inputs differ, so no rule is dropped as a duplicate and all share one lookup.
  EXPECT_EQ(thread.FeatureSetOutput()->Lookups()[0]->FullItemCount(), 10000);
}

TEST(CompilerThread, SyntaxChecksChangeNeitherTheFeatureSetNorTheDocument) {
  TFeaFont f;
  // A lookup of the document's own set, as the lookup editor has one.
  f.Font.BeginUpdate();
  // The pointer is used after the compiling thread object is gone. That works because the lookup
  // was made in the font's set, which keeps it.
  TAbstractFeatureSetLookup* existing = nullptr;
  {
    TOpenTypeCompilerThread compile(&f.Font.FeatureSet(), &f.Font);
    compile.CompilerAction = TCompilerAction::caCompileLookup;
    compile.Script = QStringLiteral("lookup L { sub a by b; } L;");
    compile.ExecuteDirect();
    ASSERT_EQ(compile.CompilerStatus(), TCompileStatus::csSucceeded);
    existing = compile.LookupOutput();
  }
  f.Font.EndUpdate();
  ASSERT_TRUE(existing);
  // The snapshot is taken after the update is closed and with L in place, so it holds the state
  // both checks must leave behind.
  const QByteArray before = FontBlockBytes(f.Font);
  for (const TCompilerAction action : {TCompilerAction::caSyntaxCheckScript, TCompilerAction::caSyntaxCheckLookup}) {
    f.Font.BeginUpdate();
    TOpenTypeCompilerThread check(&f.Font.FeatureSet(), &f.Font);
    check.CompilerAction = action;
    check.LookupInput = existing;
    // The lookup source maps a to c where the existing L maps it to b, so a check that kept its
    // result would alter the font's bytes.
    check.Script = action == TCompilerAction::caSyntaxCheckScript
                       ? QStringLiteral("feature liga { sub f i by fi; } liga;")
                       : QStringLiteral("lookup L { sub a by c; } L;");
    std::vector<std::string> lines;
    check.OnMessage = [&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
      lines.push_back(FormatCompilerMessage(aLevel, aText, aLine, aCol).toStdString());
    };
    check.ExecuteDirect();
    f.Font.EndUpdate();
    EXPECT_EQ(check.CompilerStatus(), TCompileStatus::csSucceeded);
    // Success is reported through the status and messages alone; a check has no output of either
    // kind to hand over.
    EXPECT_FALSE(check.FeatureSetOutput());
    EXPECT_FALSE(check.LookupOutput());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(),
              action == TCompilerAction::caSyntaxCheckScript ? "Syntax check script" : "Syntax check lookup");
    EXPECT_EQ(lines.back(), "Succeeded");
    // Just L is left: neither the ligature lookup of the script check nor a second L has stayed in
    // the set.
    EXPECT_EQ(f.Font.FeatureSet().Lookups().Count(), 1);
    EXPECT_TRUE(FontBlockBytes(f.Font) == before);
  }
}

// VOLT sources compile only as a whole project: a lookup compile fails with
// its message, and a cut-off project with the end-of-file error.
TEST(CompilerFacade, VOLTCompilesWholeProjectsOnly) {
  TFeaFont f;
  // The loop covers both entry points: first a project cut off after its first keyword, then a
  // single lookup, which is refused whatever its source says.
  for (const bool lookup : {false, true}) {
    TOpenTypeCompiler compiler(&f.Font.FeatureSet());
    std::vector<std::string> lines;
    compiler.Output().SetOnMessage(
        [&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
          lines.push_back(FormatCompilerMessage(aLevel, aText, aLine, aCol).toStdString());
        });
    std::unique_ptr<TOpenTypeFeatureSet> result;
    if (lookup)
      EXPECT_FALSE(compiler.CompileLookup(TOpenTypeCompilerType::dcVOLT, nullptr, QStringLiteral("DEF_LOOKUP")));
    else
      compiler.CompileFeatureSet(TOpenTypeCompilerType::dcVOLT, QStringLiteral("DEF_GLYPH"), result);
    EXPECT_EQ(compiler.Status(), TCompileStatus::csFailed);
    EXPECT_FALSE(result);
    const char* expected = lookup ? "[Error] : Compiling single lookups is not supported for VOLT scripts"
                                  : "[Error] (1: 10): Syntax error: Declaration expected but end of file found";
    // The error may stand among other messages, so it is searched for and its place in the list
    // left open.
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << testing::PrintToString(lines);
  }
}

namespace {

// Renames a glyph: a change of the kind a later compile records.
class TRenameGlyph : public TDocumentChange {
 public:
  TRenameGlyph(QString aFrom, QString aTo) : fFrom(std::move(aFrom)), fTo(std::move(aTo)) {}
  // The glyph is looked up when the change is applied, not when it is created, so a change can
  // rely on a name given by an earlier one. If no glyph has the name, nothing happens.
  void Apply(TFontContainer& aFont) const override {
    TGlyphContainer* glyph = nullptr;
    if (aFont.GlyphByName(fFrom, glyph)) glyph->SetName(fTo);
  }
  QString Description() const override { return fFrom + QStringLiteral(" to ") + fTo; }

 private:
  QString fFrom, fTo;
};

}  // namespace

TEST(DocumentChangeList, AppliesInOrderInsideOneUpdate) {
  TFeaFont f;
  TDocumentChangeList changes;
  // The second change finds its glyph only after the first has made the name tmp. Applied the
  // other way round, the list would leave the glyph called tmp and x.alt would not exist.
  changes.Add(std::make_unique<TRenameGlyph>(QStringLiteral("x"), QStringLiteral("tmp")));
  changes.Add(std::make_unique<TRenameGlyph>(QStringLiteral("tmp"), QStringLiteral("x.alt")));
  changes.Apply(f.Font);
  EXPECT_FALSE(f.G("x"));
  EXPECT_TRUE(f.G("x.alt"));
  // The list closes the update it opens, so the font is not left in an updating state.
  EXPECT_FALSE(f.Font.IsUpdating());
  // A compile of this statements records no edit.
  TOpenTypeCompiler compiler(&f.Font.FeatureSet());
  std::unique_ptr<TOpenTypeFeatureSet> result;
  compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, QStringLiteral("feature liga { sub f i by fi; } liga;"),
                             result);
  EXPECT_EQ(compiler.Status(), TCompileStatus::csSucceeded);
  // The source changes no glyph, so the compiler has no document change to hand over.
  EXPECT_TRUE(compiler.TakeDocumentChanges().IsEmpty());
}

TEST(CompilerThread, FailedLookupCompileReturnsNoLookupAndLeavesTheSet) {
  TFeaFont f;
  // The update stays open around the whole run, and the snapshot is taken inside it, before the
  // compiler gets to touch the set.
  f.Font.BeginUpdate();
  const QByteArray before = FontBlockBytes(f.Font);
  TOpenTypeCompilerThread thread(&f.Font.FeatureSet(), &f.Font);
  thread.CompilerAction = TCompilerAction::caCompileLookup;
  // The font has no glyph x.sc, so the rule fails after the lookup block has been opened.
  thread.Script = QStringLiteral("lookup L { sub a by x.sc; } L;");
  thread.ExecuteDirect();
  f.Font.EndUpdate();
  EXPECT_EQ(thread.CompilerStatus(), TCompileStatus::csFailed);
  EXPECT_FALSE(thread.LookupOutput());
  // The count shows that a lookup begun by the failed run was not left behind in the set.
  EXPECT_EQ(f.Font.FeatureSet().Lookups().Count(), 0);
  EXPECT_TRUE(FontBlockBytes(f.Font) == before);
}

TEST(CompilerThread, IgnoringUnknownGlyphsMakesThemWarnings) {
  for (const bool ignore : {false, true}) {
    TFeaFont f;
    TOpenTypeCompilerThread thread(&f.Font.FeatureSet(), &f.Font);
    // The first rule names a glyph the font lacks and the second is sound, so with the option on
    // there is still a substitution to compile.
    thread.Script = QStringLiteral("feature liga { sub a by x.sc; sub b by c; } liga;");
    thread.IgnoreUnknownGlyphs = ignore;
    thread.ExecuteDirect();
    EXPECT_EQ(thread.CompilerStatus(), ignore ? TCompileStatus::csSucceeded : TCompileStatus::csFailed);
    // Output and success go together: there is a set exactly when unknown glyphs are ignored.
    EXPECT_EQ(thread.FeatureSetOutput() != nullptr, ignore);
  }
}

namespace {

// The lookups of a set, by name and kind, in list order.
std::vector<std::pair<QString, int32_t>> LookupKinds(TOpenTypeFeatureSet& aSet) {
  std::vector<std::pair<QString, int32_t>> kinds;
  // Name and kind in list order reveal a lookup that was added, lost, renamed or moved. A change
  // inside a lookup would not show.
  for (TAbstractFeatureSetLookup* lookup : aSet.Lookups()) kinds.emplace_back(lookup->Name(), lookup->GetInternalLookupType());
  return kinds;
}

}  // namespace

// A lookup compiled alone whose contextual rule has an in-line replacement:
// the replacement is a lookup of its own, made in the set. A run that keeps
// the new lookup keeps it resolved and named; a check, or a run that fails
// after it was made, takes it out again.
TEST(CompilerFacade, ALookupsInlineReplacementComesAndGoesWithIt) {
  const char* gsub =
      "lookup M { sub a by b; } M;\n"
      "lookup L { sub a' lookup M c; } L;\n"
      "feature calt { lookup L; } calt;\n";
  const char* gpos = "lookup L { pos a' 10 b; } L;\nfeature kern { lookup L; } kern;\n";
  // The second row fails because a substitution lookup is replaced by a positioning one. The third
  // fails at its second statement, when the in-line lookup of the first already exists and has to
  // be taken out again. In the kept rows, 11 and 1 are the kinds expected for the in-line
  // substitution and the in-line positioning.
  const struct {
    const char* Base;
    const char* Source;
    bool Check;
    TCompileStatus Status;
    // Zero marks a run of which nothing may remain; the loop uses it to choose between the two
    // groups of checks.
    int32_t InlineKind;  // of the in-line lookup kept
  } runs[] = {
      {gsub, "lookup L { sub [a b]' c by d; } L;", true, TCompileStatus::csSucceeded, 0},
      {gsub, "lookup L { pos [a b]' 10 c; } L;", false, TCompileStatus::csFailed, 0},  // GSUB into GPOS
      {gsub, "lookup L { sub [a b]' c by d; sub x by nosuch; } L;", false, TCompileStatus::csFailed, 0},
      {gsub, "lookup L { sub [a b]' c by d; } L;", false, TCompileStatus::csSucceeded, 11},
      {gpos, "lookup L { pos [a b]' 20 c; } L;", false, TCompileStatus::csSucceeded, 1},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.Source);
    TFeaFont f;
    TFeaRun whole = CompileFea(f.Font, QString::fromLatin1(r.Base));
    ASSERT_EQ(whole.Status, TCompileStatus::csSucceeded) << whole.All();
    TOpenTypeFeatureSet& set = f.Font.FeatureSet();
    set.AssignQM14(*whole.Set);
    // Taken once the base is in the font's set, so in-line lookups that belong to the base itself
    // are already counted.
    const auto before = LookupKinds(set);
    TAbstractFeatureSetLookup* replaced = set.Lookups().FindByName(QStringLiteral("L"));
    TOpenTypeCompiler compiler(&set);
    compiler.SetFontContainer(&f.Font);
    TAbstractFeatureSetLookup* lookup = nullptr;
    if (r.Check)
      compiler.SyntaxCheckLookup(TOpenTypeCompilerType::dcFEA, replaced, QString::fromLatin1(r.Source));
    else
      lookup = compiler.CompileLookup(TOpenTypeCompilerType::dcFEA, replaced, QString::fromLatin1(r.Source));
    EXPECT_EQ(compiler.Status(), r.Status);
    if (!r.InlineKind) {
      EXPECT_EQ(LookupKinds(set), before);
      // The list of additions has to be emptied too, as it would otherwise point to lookups that
      // were removed.
      EXPECT_TRUE(compiler.LookupAdditions().Lookups.empty());
      continue;
    }
    ASSERT_NE(lookup, nullptr);
    ASSERT_EQ(compiler.LookupAdditions().Lookups.size(), 1u);
    TAbstractFeatureSetLookup* replacement = compiler.LookupAdditions().Lookups.front();
    EXPECT_EQ(replacement->GetInternalLookupType(), r.InlineKind);
    // An in-line lookup carries a temporary name while it is being compiled; a kept one must have
    // received a lasting name that is unique in the set.
    EXPECT_FALSE(replacement->Name().startsWith(QLatin1String(kTempLookupPrefix))) << replacement->Name().toStdString();
    EXPECT_TRUE(set.Lookups().HasUniqueName(replacement));
    // Two more than before: the compiled lookup and its in-line replacement. The replaced L is
    // still in the list, as the compile does not remove it.
    EXPECT_EQ(set.Lookups().Count(), int32_t(before.size()) + 2);
    // The checked cast yields null for a subtable that is not contextual, and the next line then
    // ends the test.
    auto* sub = dynamic_cast<TAbstractContextBaseLookupSub*>(lookup->SubTables().Items(0));
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->Rules().Count(), 1);
    ASSERT_EQ(sub->Rules().Items(0)->SubstTables().Count(), 1);
    // The record must point at the very lookup listed as an addition, which shows that the call
    // was resolved.
    EXPECT_EQ(sub->Rules().Items(0)->SubstTables().Items(0)->Table, replacement);
  }
}

// Mark classes and attachment rules write the set's anchors as they are
// read: a lookup compile that is checked only, or fails, leaves the anchors
// and anchor classes as they were; one that is kept keeps what it wrote.
TEST(CompilerFacade, ALookupCompileNotKeptLeavesTheAnchors) {
  const QString base = QStringLiteral(
      "markClass gravecomb <anchor 0 500> @TOP;\n"
      "lookup L { pos base a <anchor 250 450> mark @TOP; } L;\n"
      "feature mark { lookup L; } mark;\n");
  // The lookup touches the anchors in three ways: it moves the TOP anchor of a from 250 450 to 999
  // 998, gives a an anchor of a new class HIGH, and gives acutecomb a mark anchor. The placeholder
  // takes the statement that makes a run fail after all that.
  const QString source = QStringLiteral(
      "lookup L { markClass acutecomb <anchor 0 600> @HIGH; pos base a <anchor 999 998> mark @TOP"
      " <anchor 260 460> mark @HIGH; %1} L;");
  const struct {
    const char* Tail;
    bool Check;
    bool Kept;
  } runs[] = {{"", true, false}, {"pos base b nosuch; ", false, false}, {"", false, true}};
  for (const auto& r : runs) {
    SCOPED_TRACE(std::string(r.Check ? "check " : "compile ") + r.Tail);
    TFeaFont f;
    TFeaRun whole = CompileFea(f.Font, base);
    ASSERT_EQ(whole.Status, TCompileStatus::csSucceeded) << whole.All();
    TOpenTypeFeatureSet& set = f.Font.FeatureSet();
    set.AssignQM14(*whole.Set);
    // The class object is held across the compile and used to find the anchor afterwards, so it
    // must be the same object whether the run is kept or not.
    TAnchorClass* top = set.AnchorClasses().FindClass(QStringLiteral("TOP"));
    ASSERT_NE(top, nullptr);
    const int32_t containers = set.Anchors().Count();
    TOpenTypeCompiler compiler(&set);
    compiler.SetFontContainer(&f.Font);
    TAbstractFeatureSetLookup* replaced = set.Lookups().FindByName(QStringLiteral("L"));
    const QString text = source.arg(QLatin1String(r.Tail));
    if (r.Check)
      compiler.SyntaxCheckLookup(TOpenTypeCompilerType::dcFEA, replaced, text);
    else
      compiler.CompileLookup(TOpenTypeCompilerType::dcFEA, replaced, text);
    // An empty tail has the terminating zero as its first character, so this reads as "has a
    // failing statement".
    EXPECT_EQ(compiler.Status(), r.Tail[0] ? TCompileStatus::csFailed : TCompileStatus::csSucceeded);
    const TOTGPOSAnchor* anchor = set.Anchors().FindAnchor(f.G("a"), top, false, 0, nullptr);
    ASSERT_NE(anchor, nullptr);
    // The old position has to return after a check or a failure, although the run had read 999 998
    // by then.
    EXPECT_EQ(anchor->XCoord, r.Kept ? 999 : 250);
    EXPECT_EQ(anchor->YCoord, r.Kept ? 998 : 450);
    EXPECT_EQ(set.AnchorClasses().FindClass(QStringLiteral("HIGH")) != nullptr, r.Kept);
    // A kept run adds one container, for acutecomb. The glyph a gains an anchor of class HIGH but
    // already has a container, so it adds none.
    EXPECT_EQ(set.Anchors().Count(), r.Kept ? containers + 1 : containers) << "acutecomb's mark anchor";
  }
}

// A class the lookup defines again takes the name; the font's class of that
// name is renamed. A check, a failed compile or a compile given up leaves
// the font's class its name, and the class the run made goes.
TEST(CompilerFacade, ALookupCompileNotKeptLeavesTheClassNames) {
  // The rows are the four ways a run can end: checked, failed, compiled and then dropped, and
  // kept. Only the last may leave the new class and the changed name behind.
  const struct {
    const char* Tail;
    bool Check;
    bool Cancel;  // the editor drops a kept lookup's additions
  } runs[] = {{"", true, false}, {"sub x by nosuch; ", false, false}, {"", false, true}, {"", false, false}};
  for (const auto& r : runs) {
    SCOPED_TRACE(std::string(r.Check ? "check " : r.Cancel ? "cancel " : "compile ") + r.Tail);
    TFeaFont f;
    TFeaRun whole = CompileFea(f.Font, QStringLiteral("@TOP = [c d];\nlookup L { sub @TOP by b; } L;\n"
                                                      "feature liga { lookup L; } liga;\n"));
    ASSERT_EQ(whole.Status, TCompileStatus::csSucceeded) << whole.All();
    TOpenTypeFeatureSet& set = f.Font.FeatureSet();
    set.AssignQM14(*whole.Set);
    // This pointer follows the font's class whatever it is called later, while a search by name
    // may find the class made by the run.
    TGlyphClass* top = set.GlyphClasses().GetClassByName(QStringLiteral("TOP"));
    ASSERT_NE(top, nullptr);
    TOpenTypeCompiler compiler(&set);
    compiler.SetFontContainer(&f.Font);
    TAbstractFeatureSetLookup* replaced = set.Lookups().FindByName(QStringLiteral("L"));
    const QString text = QStringLiteral("lookup L { @TOP = [a]; sub @TOP by b; %1} L;").arg(QLatin1String(r.Tail));
    TAbstractFeatureSetLookup* lookup = nullptr;
    if (r.Check)
      compiler.SyntaxCheckLookup(TOpenTypeCompilerType::dcFEA, replaced, text);
    else
      lookup = compiler.CompileLookup(TOpenTypeCompilerType::dcFEA, replaced, text);
    EXPECT_EQ(compiler.Status(), r.Tail[0] ? TCompileStatus::csFailed : TCompileStatus::csSucceeded);
    if (r.Cancel) {
      ASSERT_NE(lookup, nullptr);
      // The compile itself succeeded, so undoing it is up to the caller: Discard takes the lookup
      // with what the run added and gives the font's class its name back.
      compiler.LookupAdditions().Discard(set, lookup);
      // The discarded lookup must not be used again; clearing the pointer also makes the row count
      // as not kept below.
      lookup = nullptr;
    }
    // Null covers three endings at once: a check returns no lookup, a failed compile yields none,
    // and a dropped one was cleared above.
    const bool kept = lookup != nullptr;
    EXPECT_EQ(top->Name(), kept ? QStringLiteral("TOP_1") : QStringLiteral("TOP"));
    TGlyphClass* named = set.GlyphClasses().GetClassByName(QStringLiteral("TOP"));
    ASSERT_NE(named, nullptr);
    // The glyph count tells which class owns the name: the run's has just a, the font's has c and
    // d. A kept run gives 1, with the font's class now called TOP_1; otherwise it is 2.
    EXPECT_EQ(named->GlyphCount(), kept ? 1 : 2);
  }
}
