/*
 * Turns plain text into a rich-text document and puts both forms on the clipboard. TextToRtf
 * splits the text into lines, gathers the escaped characters into blocks and then writes the font
 * table followed by the blocks. A block refers to its font by FontInfoId, so that number must
 * match an entry of the table.
 */
#include "dialogs/utils.rtf.h"

#include "foundation/gui/utils.clipboard.h"

namespace qm {

TRtfFontInfoItem& TRtfFontInfoList::ForceFont(int32_t aCharset) {
  for (auto it = fItems.rbegin(); it != fItems.rend(); ++it)
    if ((*it)->Charset == aCharset) return **it;
  auto item = std::make_unique<TRtfFontInfoItem>();
  // Taken before the item is added, so the first entry gets 0, the next 1.
  item->FontInfoId = Count();
  item->Charset = aCharset;
  fItems.push_back(std::move(item));
  return *fItems.back();
}

QString TRtfFontInfoList::ToRtfCode(const QString& aFontName) const {
  // The name is escaped: a brace or backslash in it would end the table early.
  QString name;
  for (QChar c : aFontName) name += RtfEscapeChar(c.unicode());
  QString code;
  for (const auto& item : fItems)
    code += QStringLiteral("{\\f%1\\fnil\\fcharset%2 %3;}").arg(item->FontInfoId).arg(item->Charset).arg(name);
  return code;
}

// The block is allocated on its own, so the reference stays valid while more are added; TextToRtf
// keeps a pointer to it.
TRtfTextBlock& TRtfTextBlocks::Add() {
  fItems.push_back(std::make_unique<TRtfTextBlock>());
  return *fItems.back();
}

QString TRtfTextBlocks::ToRtfCode(TRtfStyle aStyle, int32_t aSize) const {
  QString prefix;
  if (aStyle.Bold) prefix += QStringLiteral("\\b");
  if (aStyle.Italic) prefix += QStringLiteral("\\i");
  QString code;
  // Font sizes are written in half points: bold text Hi in font 0 at size 12 becomes \b\f0\fs24
  // Hi, where the space only ends the control word. The text is inserted last, so a percent sign
  // in it is not taken for a placeholder.
  for (const auto& block : fItems) {
    if (block->NewLine)
      code += QStringLiteral("\\par\r\n");
    else if (block->Text.isEmpty())
      continue;
    else if (block->FontInfoId == -1)
      code += QStringLiteral("%1\\fs%2 %3").arg(prefix).arg(aSize * 2).arg(block->Text);
    else
      code += QStringLiteral("%1\\f%2\\fs%3 %4").arg(prefix).arg(block->FontInfoId).arg(aSize * 2).arg(block->Text);
  }
  return code;
}

QString RtfEscapeChar(char16_t aCodeUnit) {
  const uint16_t u = aCodeUnit;
  if (u >= 256) return QStringLiteral("\\u%1\\'3f").arg(static_cast<int16_t>(u));
  if (u == u'\\' || u == u'{' || u == u'}') return QStringLiteral("\\") + QChar(u);
  if (u <= 31 || u >= 127) return QStringLiteral("\\'%1").arg(u, 2, 16, QLatin1Char('0'));
  return QString(QChar(u));
}

QByteArray TextToRtf(const QString& aText, const QString& aFontName, TRtfStyle aStyle, int32_t aSize) {
  TRtfFontInfoList fonts;
  TRtfTextBlocks blocks;
  QStringList lines;
  // CR LF, LF or CR end a line.
  QString line;
  for (qsizetype i = 0; i < aText.size(); ++i) {
    const QChar c = aText[i];
    if (c == u'\r' || c == u'\n') {
      lines << line;
      line.clear();
      // CR LF counts as one line end.
      if (c == u'\r' && i + 1 < aText.size() && aText[i + 1] == u'\n') ++i;
    } else {
      line += c;
    }
  }
  // The rest after the last break is a line even when empty, so n breaks give n + 1 lines and n
  // paragraph marks.
  lines << line;
  TRtfTextBlock* run = nullptr;
  for (qsizetype l = 0; l < lines.size(); ++l) {
    for (QChar c : lines[l]) {
      const TRtfFontInfoItem& font = fonts.ForceFont(0);
      if (!run || run->FontInfoId != font.FontInfoId) {
        run = &blocks.Add();
        run->FontInfoId = font.FontInfoId;
      }
      run->Text += RtfEscapeChar(c.unicode());
    }
    if (l + 1 < lines.size()) {
      blocks.Add().NewLine = true;
      // The next line must open a new block, or its text would join the block before the break.
      run = nullptr;
    }
  }
  // Both values are filled in by one call, so percent signs in the text are not replaced.
  const QString document = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl%1}\r\n\\pard%2}")
                               .arg(fonts.ToRtfCode(aFontName), blocks.ToRtfCode(aStyle, aSize));
  return document.toLatin1();
}

QString RtfClipboardFormat() { return QStringLiteral("text/rtf"); }

void CopyTextToClipboard(const QString& aText, bool aIncludeRtf, const QString& aFontName, TRtfStyle aStyle,
                         int32_t aSize) {
  // One open around both, so that the formats replace the clipboard together.
  OpenClipboardWithRetry();
  try {
    if (aIncludeRtf) {
      TMemoryStream rtf;
      const QByteArray bytes = TextToRtf(aText, aFontName, aStyle, aSize);
      rtf.WriteBuffer(bytes.constData(), bytes.size());
      PutStreamOnClipboard(rtf, RtfClipboardFormat());
    }
    CopyTextToClipboard(aText);
  } catch (...) {
    CloseClipboardQuietly();
    throw;
  }
  CloseClipboardQuietly();
}

}  // namespace qm
