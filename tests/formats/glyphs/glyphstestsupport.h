#pragma once
// Reading .glyphs text in the tests: tokens, the value tree alone, or a
// whole document, with the compiler messages as the lines a user sees.
#include <QString>
#include <QStringList>
#include <memory>

#include "document/fontcontainer.h"
#include "featurecode/framework/compiler.messages.h"
#include "formats/glyphs/glyphs.parser.h"

namespace qmtest {

// The committed .glyphs fixtures.
inline const QString kFixtures = QStringLiteral(QM_TEST_FIXTURES_DIR "/glyphs/");

struct TGlyphsRead {
  qm::TGlyphsTokenList Tokens;
  qm::TBaseCompilerOptions Options{qm::TBaseCompilerOption::bcoOutputHints, qm::TBaseCompilerOption::bcoOutputInfo,
                                   qm::TBaseCompilerOption::bcoOutputStatus};
  qm::TCompilerOutput Output{&Options};
  QStringList Messages;
  std::unique_ptr<qm::TGlyphsParser> Parser;

  explicit TGlyphsRead(const QString& aText) {
    qm::TGlyphsTokenizer tokenizer;
    tokenizer.Tokenize(aText, Tokens);
    Output.SetOnMessage([this](qm::TCompilerMessageLevel aLevel, const QString& aMessage, int32_t aLine, int32_t aCol) {
      Messages << qm::FormatCompilerMessage(aLevel, aMessage, aLine, aCol);
    });
    Parser = std::make_unique<qm::TGlyphsParser>(&Tokens, &Output);
  }
};

// The text of the exception a call raises; empty when it raises none.
template <class F>
QString ErrorOf(F&& aCall) {
  try {
    aCall();
  } catch (const qm::Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  return QString();
}

}  // namespace qmtest
