#pragma once
// The one message channel of the feature and source compilers: a level, the
// text and its 1-based source position (0, 0 for none), and the line a
// message becomes where it is shown.
#include <QString>

#include <cstdint>
#include <functional>

namespace qm {

// Stored as one byte; the order never changes.
enum class TCompilerMessageLevel : uint8_t {
  cmlInfo, cmlHint, cmlWarning, cmlError, cmlStatus, cmlCustom1, cmlCustom2, cmlCustom3, cmlCustom4
};

using TOnCompilerMessage =
    std::function<void(TCompilerMessageLevel aLevel, const QString& aMessage, int32_t aLine, int32_t aCol)>;

// "[Hint]", "[Warning]", "[Error]"; empty for the other levels.
QString CompilerMessageLevelName(TCompilerMessageLevel aLevel);
// Info and status: the text alone; without a position "<level> : <text>";
// else "<level> (<line>: <column>): <text>".
QString FormatCompilerMessage(TCompilerMessageLevel aLevel, const QString& aMessage, int32_t aLine, int32_t aCol);

}  // namespace qm
