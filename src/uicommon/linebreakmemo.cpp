#include "uicommon/linebreakmemo.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace qm {

namespace {

// The break that ends a block, kept as the block's user state; a block
// without one (typed with Enter) ends with CR LF.
enum : int { kCrLf = 0, kLf = 1, kCr = 2 };

const char* BreakText(int aState) {
  switch (aState) {
    case kLf:
      return "\n";
    case kCr:
      return "\r";
    default:
      return "\r\n";
  }
}

// The lines of a text with the break after each (the last line has none).
std::vector<std::pair<QString, int>> SplitLines(const QString& aText) {
  std::vector<std::pair<QString, int>> lines;
  QString line;
  for (qsizetype i = 0; i < aText.size(); ++i) {
    const QChar c = aText[i];
    if (c == QLatin1Char('\r')) {
      const bool crlf = i + 1 < aText.size() && aText[i + 1] == QLatin1Char('\n');
      lines.emplace_back(line, crlf ? kCrLf : kCr);
      if (crlf) ++i;
      line.clear();
    } else if (c == QLatin1Char('\n')) {
      lines.emplace_back(line, kLf);
      line.clear();
    } else {
      line += c;
    }
  }
  lines.emplace_back(line, -1);
  return lines;
}

}  // namespace

TLineBreakMemo::TLineBreakMemo(QWidget* aParent) : TPlainTextBox(aParent) {}

void TLineBreakMemo::InsertRaw(const QString& aText) {
  QTextCursor cursor = textCursor();
  cursor.beginEditBlock();
  const auto lines = SplitLines(aText);
  for (const auto& [line, kind] : lines) {
    cursor.insertText(line);
    if (kind < 0) break;
    cursor.block().setUserState(kind);
    cursor.insertBlock();
    // The new block ends with whatever ended the block it was split from.
    cursor.block().setUserState(-1);
  }
  cursor.endEditBlock();
  setTextCursor(cursor);
}

void TLineBreakMemo::SetRawText(const QString& aText) {
  const bool blocked = blockSignals(true);
  clear();
  InsertRaw(aText);
  moveCursor(QTextCursor::Start);
  blockSignals(blocked);
  emit textChanged();
}

QString TLineBreakMemo::RawText() const {
  QString result;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    result += block.text();
    if (block.next().isValid()) result += QLatin1String(BreakText(block.userState()));
  }
  return result;
}

bool TLineBreakMemo::HasMixedLineBreaks() const {
  for (QTextBlock block = document()->begin(); block.isValid() && block.next().isValid(); block = block.next())
    if (block.userState() == kLf || block.userState() == kCr) return true;
  return false;
}

void TLineBreakMemo::FixLineBreaks() {
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) block.setUserState(kCrLf);
  emit textChanged();
}

void TLineBreakMemo::insertFromMimeData(const QMimeData* aSource) {
  if (!HasPasteContent(aSource) || !aSource->hasText() || isReadOnly()) return;
  InsertRaw(aSource->text());
}

}  // namespace qm
