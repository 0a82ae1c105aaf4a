#pragma once
// The compilers' message path: TCompilerOutput filters each message by the
// compiler's options and passes it at once to the one handler;
// TParserErrorHandler words syntax errors, warnings and hints and raises the
// exception that ends the parse.
#include <QString>
#include <functional>
#include <cstdint>
#include <initializer_list>

#include "featurecode/framework/compiler.messages.h"
#include "featurecode/framework/tokenizer.h"
#include "fontdata/fontdata.enumset.h"

namespace qm {

QM_DECLARE_EXCEPTION(EParserException, Exception)
// Not a syntax error: a fault of the parser itself, which the compilers pass on.
QM_DECLARE_EXCEPTION(EInternalParserError, Exception)

enum class TBaseCompilerOption : uint8_t {
  bcoOutputHints,
  bcoOutputInfo,
  bcoOutputStatus,
  bcoHintIsWarning,
  bcoWarningIsError
};
QM_ENUM_LAST(TBaseCompilerOption, bcoWarningIsError)
using TBaseCompilerOptions = TEnumSet<TBaseCompilerOption>;

// Stores nothing: a message that is not passed on is gone.
class TCompilerOutput : public TObjectEx {
  QM_OBJECTEX(TCompilerOutput, Exception)

 public:
  // The options are the compiler's, read at every message.
  explicit TCompilerOutput(const TBaseCompilerOptions* aOptions) : fOptions(aOptions) {}

  const TOnCompilerMessage& OnMessage() const { return fOnMessage; }
  void SetOnMessage(TOnCompilerMessage aHandler) { fOnMessage = std::move(aHandler); }
  // Words added to a message at a token of another file than the one its
  // line and column are read in (an included file): empty for the main one.
  using TTokenPlace = std::function<QString(const TAbstractToken*)>;
  void SetTokenPlace(TTokenPlace aPlace) { fTokenPlace = std::move(aPlace); }

  void AddError(const TAbstractToken* aToken, const QString& aMessage);
  void AddError(const TAbstractToken* aToken, const QString& aFormat, std::initializer_list<TFormatArg> aArgs);
  // False when the options refuse warnings.
  bool AddWarning(const TAbstractToken* aToken, const QString& aMessage);
  bool AddWarning(const TAbstractToken* aToken, const QString& aFormat, std::initializer_list<TFormatArg> aArgs);
  void AddHint(const TAbstractToken* aToken, const QString& aMessage);
  void AddHint(const TAbstractToken* aToken, const QString& aFormat, std::initializer_list<TFormatArg> aArgs);
  void AddInfo(const QString& aMessage);
  void AddInfo(const QString& aFormat, std::initializer_list<TFormatArg> aArgs);
  void AddStatus(const QString& aMessage);
  void AddStatus(const QString& aFormat, std::initializer_list<TFormatArg> aArgs);

 private:
  bool Has(TBaseCompilerOption aOption) const { return fOptions && fOptions->Contains(aOption); }
  void Emit(TCompilerMessageLevel aLevel, const QString& aMessage, const TAbstractToken* aToken);
  TOnCompilerMessage fOnMessage;
  TTokenPlace fTokenPlace;
  const TBaseCompilerOptions* fOptions;
};

// The output the compiler facade owns.
class TCompilerOutputDing : public TCompilerOutput {
 public:
  using TCompilerOutput::TCompilerOutput;
};

class TParserErrorHandler : public TObjectEx {
  QM_OBJECTEX(TParserErrorHandler, EParserException)

 public:
  explicit TParserErrorHandler(TCompilerOutput* aOutput) : fOutput(aOutput) {}
  TCompilerOutput* Output() const { return fOutput; }

  [[noreturn]] void RaiseSyntaxError(const TAbstractToken* aToken, const QString& aMessage);
  [[noreturn]] void RaiseSyntaxError(const TAbstractToken* aToken, const QString& aFormat,
                                     std::initializer_list<TFormatArg> aArgs);
  [[noreturn]] void RaiseExpectError(const TAbstractToken* aToken, const QString& aExpected);
  [[noreturn]] void RaiseExpectError(const TAbstractToken* aToken, const QString& aFormat,
                                     std::initializer_list<TFormatArg> aArgs);
  [[noreturn]] void RaiseUnExpectError(const TAbstractToken* aToken);
  [[noreturn]] void RaiseEOFError(const TAbstractToken* aToken);
  [[noreturn]] void RaiseInternalError(const QString& aMessage);
  [[noreturn]] void RaiseInternalError(const QString& aFormat, std::initializer_list<TFormatArg> aArgs);
  // A syntax error instead when the output refuses warnings.
  void RaiseWarning(const TAbstractToken* aToken, const QString& aMessage);
  void RaiseWarning(const TAbstractToken* aToken, const QString& aFormat, std::initializer_list<TFormatArg> aArgs);
  void RaiseHint(const TAbstractToken* aToken, const QString& aMessage);
  void RaiseHint(const TAbstractToken* aToken, const QString& aFormat, std::initializer_list<TFormatArg> aArgs);

 private:
  TCompilerOutput* fOutput;
};

// The common base of the framework's parsers.
template <class T>
class TAbstractTokenParser : public TObjectEx {
 public:
  TAbstractTokenParser() = default;
  ~TAbstractTokenParser() override = default;
};

}  // namespace qm
