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
  cmlInfo,
  cmlHint,
  cmlWarning,
  cmlError,
  cmlStatus,
  cmlCustom1,
  cmlCustom2,
  cmlCustom3,
  cmlCustom4
};

using TOnCompilerMessage =
    std::function<void(TCompilerMessageLevel aLevel, const QString& aMessage, int32_t aLine, int32_t aCol)>;

// "[Hint]", "[Warning]", "[Error]"; empty for the other levels.
QString CompilerMessageLevelName(TCompilerMessageLevel aLevel);
// Info and status: the text alone; without a position "<level> : <text>";
// else "<level> (<line>: <column>): <text>".
QString FormatCompilerMessage(TCompilerMessageLevel aLevel, const QString& aMessage, int32_t aLine, int32_t aCol);

// Fills a duration pattern: "%MS" total and "%ms" remaining milliseconds,
// "%SS"/"%ss"/"%S"/"%s" seconds, "%MM"/"%mm"/"%M"/"%m" minutes, then hours
// ("%HH", "%hh", ...), days ("%DD", "%dd", ...) and years ("%YY", "%yy", ...);
// doubled letters take two digits at least. The compilers report
// "%hh:%mm:%ss.%ms".
QString FormatDuration(const QString& aPattern, int64_t aMilliseconds);

// The source position kept beside a message line, to jump to it.
class TLineColItem {
 public:
  TLineColItem(int32_t aLine, int32_t aCol) : fLine(aLine), fCol(aCol) {}
  int32_t Line() const { return fLine; }
  int32_t Col() const { return fCol; }

 private:
  int32_t fLine;
  int32_t fCol;
};

}  // namespace qm
