// A font's TSIV source reaches the installed VOLT compiler; its result
// replaces the layout read from GSUB and GPOS only when the compile
// succeeded with at least one script, and without a compiler the binary
// layout stays.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "document/fontcontainer.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.h"
#include "layout/featureset.scripts.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "tables/voltcompiler.interface.h"

using namespace qm;
using qmtest::kDejaVuSansPath;

namespace {

// Compiles "ok <script>" into a set with that one script; anything else fails.
class FakeCompiler : public IVOLTCompiler {
 public:
  FakeCompiler(TOpenTypeFeatureSet& aTarget, QString& aSeen, TVOLTParserOptions& aOptions)
      : fTarget(aTarget), fSeen(aSeen), fOptions(aOptions) {}
  std::unique_ptr<TOpenTypeFeatureSet> CompileFeatureSet(const QString& aSource) override {
    fSeen = aSource;
    fOptions = fVOLTOptions;
    auto set = std::make_unique<TOpenTypeFeatureSet>(fTarget.FontContainer());
    const QStringList words = aSource.split(QLatin1Char(' '));
    if (words.size() == 2 && words[0] == QLatin1String("ok")) {
      set->Scripts().ForceByEnum(TOpenTypeScriptTag::FromText(words[1].toLatin1().constData()));
      fStatus = TCompileStatus::csSucceeded;
    } else {
      fStatus = TCompileStatus::csFailed;
    }
    return set;
  }
  TCompileStatus Status() const override { return fStatus; }

 private:
  TOpenTypeFeatureSet& fTarget;
  QString& fSeen;
  TVOLTParserOptions& fOptions;
  TCompileStatus fStatus = TCompileStatus::csInit;
};

// A test's compiler in place of the installed one, for the life of the scope.
struct MakerScope {
  explicit MakerScope(TVOLTCompilerMaker aMaker) : Saved(SetVOLTCompilerMaker(std::move(aMaker))) {}
  ~MakerScope() { SetVOLTCompilerMaker(std::move(Saved)); }
  TVOLTCompilerMaker Saved;
};

TEST(VOLTImport, TheCompiledLayoutReplacesTheBinaryOneOnlyOnSuccess) {
  if (!QFileInfo::exists(kDejaVuSansPath)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  QFile file(kDejaVuSansPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::vector<qmtest::SfntTable> tables = qmtest::ReadSfntTables(file.readAll());
  const auto withSource = [&](const QByteArray& aSource) {
    std::vector<qmtest::SfntTable> copy = tables;
    copy.push_back({"TSIV", aSource});
    return qmtest::BuildSfnt(copy);
  };
  const auto scriptsAfter = [&](const QByteArray& aFont) {
    TMemoryStream stream(aFont);
    TFontContainer font;
    TOpenTypeImporter importer(font);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    importer.ImportFromStream(stream);
    QStringList scripts;
    for (int32_t i = 0; i < font.FeatureSet().Scripts().Count(); ++i)
      scripts << ScriptTagText(font.FeatureSet().Scripts().Items(i)->Tag());
    return scripts;
  };
  const QStringList binary = scriptsAfter(qmtest::BuildSfnt(tables));
  ASSERT_GT(binary.size(), 1);
  // Without a compiler the source is left aside.
  EXPECT_EQ(scriptsAfter(withSource("ok cyrl")), binary);

  QString seen;
  TVOLTParserOptions options;
  MakerScope scope([&](TOpenTypeFeatureSet& aTarget) { return std::make_unique<FakeCompiler>(aTarget, seen, options); });
  // The font's legacy kern table then comes back under latn.
  EXPECT_EQ(scriptsAfter(withSource("ok hebr")), (QStringList{QStringLiteral("hebr"), QStringLiteral("latn")}));
  EXPECT_EQ(seen, QStringLiteral("ok hebr"));
  EXPECT_EQ(options, (TVOLTParserOptions{TVOLTParserOption::vpoUseGlyphIds, TVOLTParserOption::vpoCopyGlyphNames}));
  // A failed compile keeps the binary layout.
  EXPECT_EQ(scriptsAfter(withSource("broken")), binary);
}

}  // namespace
