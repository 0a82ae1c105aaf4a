#pragma once
// A plain text as a small rich-text document naming one font, one size and a
// bold/italic style, and the copy of a text to the clipboard with it, so that
// a word processor pasting it keeps the font.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

struct TRtfStyle {
  bool Bold = false;
  bool Italic = false;
};

class TRtfFontInfoItem {
 public:
  int32_t FontInfoId = 0;  // its place in the font table
  int32_t Charset = 1;
};

class TRtfFontInfoList {
 public:
  // The entry of the character set (the last such when several), added and
  // numbered with the count when there is none.
  TRtfFontInfoItem& ForceFont(int32_t aCharset);
  int Count() const { return static_cast<int>(fItems.size()); }
  // The font table's entries, each naming aFontName (escaped like the text).
  QString ToRtfCode(const QString& aFontName) const;

 private:
  std::vector<std::unique_ptr<TRtfFontInfoItem>> fItems;
};

class TRtfTextBlock {
 public:
  int32_t FontInfoId = -1;
  QString Text;  // rich-text code
  bool NewLine = false;
};

class TRtfTextBlocks {
 public:
  TRtfTextBlock& Add();
  TRtfTextBlock* Last() { return fItems.empty() ? nullptr : fItems.back().get(); }
  int Count() const { return static_cast<int>(fItems.size()); }
  QString ToRtfCode(TRtfStyle aStyle, int32_t aSize) const;

 private:
  std::vector<std::unique_ptr<TRtfTextBlock>> fItems;
};

// One UTF-16 code unit as rich-text code.
QString RtfEscapeChar(char16_t aCodeUnit);
// The whole document, ASCII bytes (every other character is escaped).
QByteArray TextToRtf(const QString& aText, const QString& aFontName, TRtfStyle aStyle, int32_t aSize);
// The clipboard's format of the rich text.
QString RtfClipboardFormat();
// Replaces the clipboard's content by the text and, when asked, its rich
// text, both at once.
void CopyTextToClipboard(const QString& aText, bool aIncludeRtf, const QString& aFontName, TRtfStyle aStyle,
                         int32_t aSize);

}  // namespace qm
