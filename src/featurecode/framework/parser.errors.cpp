/*
 * Carries messages from the parser to the handler in two layers. The output layer applies the
 * options and hands on what remains through Emit, the single point where the handler is called.
 * The error handler layer words the message, reports it through the output and then throws, so the
 * message is out before the parse unwinds. Overloads with a format build the text first and pass
 * it to the plain overload, which does not format it again.
 */
#include "featurecode/framework/parser.errors.h"

namespace qm {

void TCompilerOutput::Emit(TCompilerMessageLevel aLevel, const QString& aMessage, const TAbstractToken* aToken) {
  // Without a handler the message is dropped and fTokenPlace is not asked either.
  if (!fOnMessage) return;
  const QString place = aToken && fTokenPlace ? fTokenPlace(aToken) : QString();
  // The place is appended without a separator, so it has to bring its own. Without a token the
  // position is 0, 0, which FormatCompilerMessage shows as no position.
  fOnMessage(aLevel, place.isEmpty() ? aMessage : aMessage + place, aToken ? aToken->Line() : 0,
             aToken ? aToken->Col() : 0);
}

void TCompilerOutput::AddError(const TAbstractToken* aToken, const QString& aMessage) {
  // No option is tested here: errors go out whatever the options say.
  Emit(TCompilerMessageLevel::cmlError, aMessage, aToken);
}
void TCompilerOutput::AddError(const TAbstractToken* aToken, const QString& aFormat,
                               std::initializer_list<TFormatArg> aArgs) {
  AddError(aToken, Format(aFormat, aArgs));
}

bool TCompilerOutput::AddWarning(const TAbstractToken* aToken, const QString& aMessage) {
  // A refused warning is not emitted at all; the false result leaves it to the caller, and
  // RaiseWarning turns it into a syntax error.
  if (Has(TBaseCompilerOption::bcoWarningIsError)) return false;
  Emit(TCompilerMessageLevel::cmlWarning, aMessage, aToken);
  return true;
}
bool TCompilerOutput::AddWarning(const TAbstractToken* aToken, const QString& aFormat,
                                 std::initializer_list<TFormatArg> aArgs) {
  return AddWarning(aToken, Format(aFormat, aArgs));
}

void TCompilerOutput::AddHint(const TAbstractToken* aToken, const QString& aMessage) {
  // With null options Has answers false, so hints, info and status are held back while warnings
  // still pass.
  if (Has(TBaseCompilerOption::bcoOutputHints)) Emit(TCompilerMessageLevel::cmlHint, aMessage, aToken);
}
void TCompilerOutput::AddHint(const TAbstractToken* aToken, const QString& aFormat,
                              std::initializer_list<TFormatArg> aArgs) {
  // The text is formatted before the option is tested, so a hint that is held back still costs the
  // formatting.
  AddHint(aToken, Format(aFormat, aArgs));
}

void TCompilerOutput::AddInfo(const QString& aMessage) {
  if (Has(TBaseCompilerOption::bcoOutputInfo)) Emit(TCompilerMessageLevel::cmlInfo, aMessage, nullptr);
}
void TCompilerOutput::AddInfo(const QString& aFormat, std::initializer_list<TFormatArg> aArgs) {
  AddInfo(Format(aFormat, aArgs));
}

void TCompilerOutput::AddStatus(const QString& aMessage) {
  if (Has(TBaseCompilerOption::bcoOutputStatus)) Emit(TCompilerMessageLevel::cmlStatus, aMessage, nullptr);
}
void TCompilerOutput::AddStatus(const QString& aFormat, std::initializer_list<TFormatArg> aArgs) {
  AddStatus(Format(aFormat, aArgs));
}

void TParserErrorHandler::RaiseSyntaxError(const TAbstractToken* aToken, const QString& aMessage) {
  fOutput->AddError(aToken, QStringLiteral("Syntax error: ") + aMessage);
  const QString position =
      aToken ? Format(QStringLiteral("line %d at position %d "), {aToken->Line(), aToken->Col()}) : QString();
  ClassRaiseErrorAs<EParserException>(ClassName(), QStringLiteral("Syntax error ") + position + aMessage);
}
void TParserErrorHandler::RaiseSyntaxError(const TAbstractToken* aToken, const QString& aFormat,
                                           std::initializer_list<TFormatArg> aArgs) {
  RaiseSyntaxError(aToken, Format(aFormat, aArgs));
}

void TParserErrorHandler::RaiseExpectError(const TAbstractToken* aToken, const QString& aExpected) {
  // The description goes in as an argument and not as part of the format, so a percent sign in the
  // source is not read as a placeholder. A null token leaves the description empty.
  RaiseSyntaxError(aToken, QStringLiteral("\"%s\" expected but %s found"),
                   {aExpected, aToken ? aToken->Description() : QString()});
}
void TParserErrorHandler::RaiseExpectError(const TAbstractToken* aToken, const QString& aFormat,
                                           std::initializer_list<TFormatArg> aArgs) {
  RaiseExpectError(aToken, Format(aFormat, aArgs));
}

void TParserErrorHandler::RaiseUnExpectError(const TAbstractToken* aToken) {
  RaiseSyntaxError(aToken, QStringLiteral("Unexpected %s"), {aToken ? aToken->Description() : QString()});
}

void TParserErrorHandler::RaiseEOFError(const TAbstractToken* aToken) {
  RaiseSyntaxError(aToken, QStringLiteral("Declaration expected but end of file found"));
}

void TParserErrorHandler::RaiseInternalError(const QString& aMessage) {
  const QString text = QStringLiteral("Internal error: ") + aMessage;
  fOutput->AddError(nullptr, text);
  // EInternalParserError does not derive from EParserException, so a catch for syntax errors lets
  // it through.
  ClassRaiseErrorAs<EInternalParserError>(ClassName(), text);
}
void TParserErrorHandler::RaiseInternalError(const QString& aFormat, std::initializer_list<TFormatArg> aArgs) {
  RaiseInternalError(Format(aFormat, aArgs));
}

void TParserErrorHandler::RaiseWarning(const TAbstractToken* aToken, const QString& aMessage) {
  // Returns only when the output took the warning; with bcoWarningIsError the same text ends the
  // parse, so code after a call may not run.
  if (!fOutput->AddWarning(aToken, aMessage)) RaiseSyntaxError(aToken, aMessage);
}
void TParserErrorHandler::RaiseWarning(const TAbstractToken* aToken, const QString& aFormat,
                                       std::initializer_list<TFormatArg> aArgs) {
  RaiseWarning(aToken, Format(aFormat, aArgs));
}

void TParserErrorHandler::RaiseHint(const TAbstractToken* aToken, const QString& aMessage) {
  // Unlike a warning, a hint does not become a syntax error under any option.
  fOutput->AddHint(aToken, aMessage);
}
void TParserErrorHandler::RaiseHint(const TAbstractToken* aToken, const QString& aFormat,
                                    std::initializer_list<TFormatArg> aArgs) {
  RaiseHint(aToken, Format(aFormat, aArgs));
}

}  // namespace qm
