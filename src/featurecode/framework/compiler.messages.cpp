#include "featurecode/framework/compiler.messages.h"

namespace qm {

QString CompilerMessageLevelName(TCompilerMessageLevel aLevel) {
  switch (aLevel) {
    case TCompilerMessageLevel::cmlHint: return QStringLiteral("[Hint]");
    case TCompilerMessageLevel::cmlWarning: return QStringLiteral("[Warning]");
    case TCompilerMessageLevel::cmlError: return QStringLiteral("[Error]");
    default: return QString();
  }
}

QString FormatCompilerMessage(TCompilerMessageLevel aLevel, const QString& aMessage, int32_t aLine, int32_t aCol) {
  if (aLevel == TCompilerMessageLevel::cmlInfo || aLevel == TCompilerMessageLevel::cmlStatus) return aMessage;
  const QString level = CompilerMessageLevelName(aLevel);
  if (aLine <= 0 || aCol <= 0) return QStringLiteral("%1 : %2").arg(level, aMessage);
  return QStringLiteral("%1 (%2: %3): %4").arg(level).arg(uint32_t(aLine)).arg(uint32_t(aCol)).arg(aMessage);
}

}  // namespace qm
