#pragma once
// The shaping test runner: corpora of ".tests" files, each line a font,
// options, code points and the glyph run a reference shaper gave. Each line
// is shaped with the font's features at its default master, printed in the
// same notation and compared; a result table per file and a summary per run.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "devtools/devtools.common.h"
#include "fontdata/fontdata.scripttags.h"
#include "fontdata/otspec.features.h"

namespace qm {

class TFontContainer;
class TTrueTypeFontManager;

namespace devtools {

struct TShapingTestSet {
  char16_t Letter;
  const char* Folder;
  bool DefaultShaper;
  const char* Caption;
};
// The seven sets in menu order.
const std::array<TShapingTestSet, 7>& ShapingTestSets();
// Position of a letter in the set table; -1 when absent.
int SetIndex(QChar aLetter);

struct TShapingTally {
  int32_t Lines = 0, Pass = 0, Fail = 0, Skip = 0, Error = 0;
  void Clear() { *this = TShapingTally{}; }
  void Add(const TShapingTally& aOther);
  QString ToString() const;
};

// Tabs, carriage returns and line feeds to blanks.
QString CleanField(const QString& aText);
QString RemoveSpaces(const QString& aText);
// One glyph of the result notation: aText, "@x,y" when an offset is not 0, "+advance".
QString FormatGlyph(const QString& aText, double aX, double aY, double aAdvance);
// The tag's text, or "$" and its eight hexadecimal digits when that is not plain ASCII.
QString ScriptTagLabel(TOpenTypeScriptTag aTag);
// The options field: true when every option is understood (features go into aTags).
bool ParseOptions(const QString& aOptions, TOpenTypeFeatureTagRecList& aTags, QString& aReason);
bool ParseCodepoints(const QString& aField, std::vector<int32_t>& aCodepoints);

class TShapingTest {
 public:
  TShapingTest(const QString& aCorpusFolder, const QString& aRunFolder);
  ~TShapingTest();
  TShapingTest(const TShapingTest&) = delete;
  TShapingTest& operator=(const TShapingTest&) = delete;

  // Runs the sets named by their letters in that order, then writes
  // "summary.txt"; an abort passes on after the summary is written.
  void Execute(const QString& aLetters);

  const QStringList& Summary() const { return fSummary; }
  const QStringList& Verdict() const { return fVerdict; }

  TCheckAbort CheckAbort;
  // The main window's caption while the run shows its progress.
  std::function<QString()> GetCaption;
  std::function<void(const QString&)> SetCaption;

  struct TShapeResult {
    QString Result, Names, Drawn, Scripts;
    bool TimedOut = false;
  };
  TShapeResult ShapeLine(TFontContainer& aFont, const std::vector<int32_t>& aCodepoints,
                         TOpenTypeFeatureTagRecList& aTags) const;

 private:
  TFontContainer* GetFont(const QString& aPath, QString& aReason);
  void RunSet(QChar aLetter, TShapingTally& aRunTally);
  void RunFile(QChar aLetter, const QString& aFileName, TShapingTally& aSetTally);
  void ShowProgress(const QString& aText);

  QString fCorpusFolder;
  QString fRunFolder;
  std::map<QString, std::unique_ptr<TTrueTypeFontManager>> fFonts;
  // Keyed by canonical path; the failures in the order they happened.
  std::vector<std::pair<QString, QString>> fFontErrors;
  TOpenTypeFeatureTagRecList fDefaultTags;
  QStringList fSummary;
  QStringList fVerdict;
  QString fCaption;
  bool fDefaultShaper = false;
};

}  // namespace devtools
}  // namespace qm
