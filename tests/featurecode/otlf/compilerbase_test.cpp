/*
 * Runs a small test compiler over short sources and checks the status, the reported messages and
 * what becomes of the result. Feature set runs deliver a new set and leave the font's own one
 * alone, while lookup runs add to the existing set and must undo that on failure. Messages are
 * compared as whole lines in order, after the elapsed time, which differs from run to run, is
 * replaced by a fixed text.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "featurecode/otlf/otlf.compiler.base.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gsub.single.h"
#include "otlftestgrammar.h"

using namespace qm;
using namespace qm::otlftest;

namespace {

// The message lines with the elapsed time made uniform.
std::vector<std::string> Lines(const std::vector<TMessage>& aMessages) {
  std::vector<std::string> lines;
  // The fraction needs two or more digits because milliseconds are padded to two only: 5 ms prints
  // as .05, 456 ms as .456.
  static const QRegularExpression time(QStringLiteral("^Elapsed time: \\d\\d:\\d\\d:\\d\\d\\.\\d\\d+$"));
  for (const auto& m : aMessages) {
    // Only info messages are normalised, so an elapsed time sent at another level shows up as a
    // mismatch.
    if (m.Level == TCompilerMessageLevel::cmlInfo && time.match(m.Text).hasMatch())
      lines.push_back("Elapsed time: T");
    else
      lines.push_back(m.Line1());
  }
  return lines;
}

}  // namespace

TEST(CompilerBase, FeatureSetRunsReportInOrder) {
  using S = TCompileStatus;
  const struct {
    const char* Name;
    const char* Source;
    S Status;
    bool Result;
    std::vector<std::string> Expected;
  } cases[] = {
      {"success",
       "sub x a by b ;",
       S::csSucceeded,
       true,
       {"[Hint] (1: 5): Unreferenced lookup \"x\"", "Elapsed time: T", "Succeeded"}},
      {"syntax error",
       "sub x a by b ;\nerror ;",
       S::csFailed,
       false,
       {"[Error] (2: 1): Syntax error: boom", "Elapsed time: T", "Failed"}},
      {"no message",
       "fail ;",
       S::csFailed,
       false,
       {"[Error] : Parser failed, but without an error message", "Elapsed time: T", "Failed"}},
      // End of data inside a statement is the end-of-file error at the current token.
      {"eof",
       "sub x a",
       S::csFailed,
       false,
       {"[Error] (1: 8): Syntax error: Declaration expected but end of file found", "Elapsed time: T", "Failed"}},
      // The status text says failed; the status itself reads cancelled.
      {"abort", "sub x a by b ;\nabort ;", S::csCancelled, false, {"Elapsed time: T", "Failed"}},
  };
  for (const auto& c : cases) {
    // Each row gets its own font and compiler, so no lookup, message or status carries over.
    TFontFixture f;
    TTestCompiler compiler(&f.Set);
    compiler.Record();
    // The second statement's abort query stops the run.
    const bool abort = QString::fromLatin1(c.Source).contains(QLatin1String("abort"));
    // Counts the abort queries. The first passes, so the first statement compiles, and the second
    // throws. In rows without "abort" the condition stops early and the count stays 0.
    int calls = 0;
    compiler.SetOnCheckAbort([&] {
      if (abort && ++calls > 1) throw ECompilerAborted(QStringLiteral("aborted"));
    });
    EXPECT_EQ(compiler.CompileStatus(), S::csInit);
    std::unique_ptr<TOpenTypeFeatureSet> result;
    compiler.CompileFeatureSet(QString::fromLatin1(c.Source), result);
    EXPECT_EQ(compiler.CompileStatus(), c.Status) << c.Name;
    EXPECT_EQ(result != nullptr, c.Result) << c.Name;
    EXPECT_EQ(Lines(compiler.Messages), c.Expected) << c.Name;
    // The font's own feature set is never the target.
    EXPECT_EQ(f.Set.Lookups().Count(), 0) << c.Name;
    // A failed or cancelled run leaves the pointer null, so the contents are checked only on
    // success.
    if (result) {
      ASSERT_EQ(result->Lookups().Count(), 1);
      EXPECT_EQ(result->Lookups()[0]->GetInternalLookupType(), 11);
      EXPECT_EQ(result->FontContainer(), &f.Font);
    }
  }
}

// A tokenizer error is no compile result: it leaves the call before the caller's old set is
// replaced, a message is sent or the status moves on from csInit.
TEST(CompilerBase, TokenizerErrorsReachTheCallerUntouched) {
  TFontFixture f;
  TTestCompiler compiler(&f.Set);
  compiler.Record();
  auto previous = std::make_unique<TOpenTypeFeatureSet>(&f.Font);
  TOpenTypeFeatureSet* kept = previous.get();
  EXPECT_THROW(compiler.CompileFeatureSet(QStringLiteral("sub x boom by b ;"), previous), ETokenizerException);
  EXPECT_EQ(previous.get(), kept);
  EXPECT_TRUE(compiler.Messages.empty());
  EXPECT_EQ(compiler.CompileStatus(), TCompileStatus::csInit);
}

TEST(CompilerBase, EmptyBaseOptionsPassNothingOnSuccess) {
  TFontFixture f;
  TTestCompiler compiler(&f.Set);
  compiler.Record();
  // The same source gives a hint, the elapsed time and a status text in the first test; all three
  // depend on these options.
  compiler.SetBaseOptions({});
  std::unique_ptr<TOpenTypeFeatureSet> result;
  compiler.CompileFeatureSet(QStringLiteral("sub x a by b ;"), result);
  EXPECT_EQ(compiler.CompileStatus(), TCompileStatus::csSucceeded);
  EXPECT_TRUE(compiler.Messages.empty());
}

// A lookup compiled to replace another may reuse that one's name, here "old", or take a new one
// such as "fresh", but not the name of a different lookup in the set. A change of type is either
// accepted with a warning or refused with an error.
TEST(CompilerBase, LookupCompileChecksTypeAndName) {
  using S = TCompileStatus;
  const struct {
    const char* Name;
    bool ReplaceMark;  // the replaced lookup is a mark-to-base lookup, else a single substitution
    const char* Source;
    S Status;
    std::vector<std::string> Expected;
  } cases[] = {
      {"same type", false, "sub old a by b ;", S::csSucceeded, {"Elapsed time: T", "Succeeded"}},
      {"allowed change",
       false,
       "sub old a b by c ;",
       S::csSucceeded,
       {"[Warning] : Lookuptype has changed from \"SingleSubstitution\" to \"Ligature\"", "Elapsed time: T",
        "Succeeded"}},
      {"refused change",
       true,
       "sub old a by b ;",
       S::csFailed,
       {"[Error] : Cannot change lookuptype from \"MarkToBase\" to \"SingleSubstitution\"", "Elapsed time: T",
        "Failed"}},
      {"taken name",
       false,
       "sub other a by b ;",
       S::csFailed,
       {"[Error] : Lookup name \"other\" is not unique", "Elapsed time: T", "Failed"}},
      {"new name", false, "sub fresh a by b ;", S::csSucceeded, {"Elapsed time: T", "Succeeded"}},
      {"syntax error",
       false,
       "sub old a by b ;\nerror ;",
       S::csFailed,
       {"[Error] (2: 1): Syntax error: boom", "Elapsed time: T", "Failed"}},
  };
  for (const auto& c : cases) {
    TFontFixture f;
    // The replaced lookup is added first and so sits at index 0, with "other" at index 1. A
    // successful compile makes three lookups, a failed one must get back to two.
    TAbstractFeatureSetLookup* replaced =
        c.ReplaceMark ? f.Set.AddLookup([](TOpenTypeFeatureSet* s) -> TAbstractFeatureSetLookup* {
          return new TGPOSMarkToXXXLookup(s);
        })
                      : f.Set.AddLookup([](TOpenTypeFeatureSet* s) -> TAbstractFeatureSetLookup* {
                          return new TGSUBSingleLookup(s);
                        });
    replaced->SetName(QStringLiteral("old"));
    f.Set.AddLookup([](TOpenTypeFeatureSet* s) -> TAbstractFeatureSetLookup* { return new TGSUBSingleLookup(s); })
        ->SetName(QStringLiteral("other"));
    TTestCompiler compiler(&f.Set);
    compiler.Record();
    TAbstractFeatureSetLookup* lookup = nullptr;
    compiler.CompileLookup(QString::fromLatin1(c.Source), lookup, replaced);
    EXPECT_EQ(compiler.CompileStatus(), c.Status) << c.Name;
    EXPECT_EQ(Lines(compiler.Messages), c.Expected) << c.Name;
    if (c.Status == S::csSucceeded) {
      // Ends the test on null, since the lookup is dereferenced below.
      ASSERT_NE(lookup, nullptr) << c.Name;
      // Beside the replaced lookup, which stays as it was.
      EXPECT_EQ(f.Set.Lookups().Count(), 3) << c.Name;
      EXPECT_TRUE(f.Set.Lookups().Contains(lookup));
      EXPECT_EQ(f.Set.Lookups()[0], replaced);
      EXPECT_NE(lookup->GetInternalLookupType(), 0);
    } else {
      // The new lookup is gone again.
      EXPECT_EQ(lookup, nullptr) << c.Name;
      EXPECT_EQ(f.Set.Lookups().Count(), 2) << c.Name;
    }
  }
}
