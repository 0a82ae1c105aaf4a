/*
 * Keeps a list of titled sample texts with one current title and text, and stores them as a
 * big-endian binary file. Loading reads the whole file into memory and parses it field by field,
 * keeping the samples read before an error; saving checks the length of each string first and only
 * then writes. LinesText and SplitLines are each other's inverse between a list of lines and the
 * stored CR LF text. The current title and text are copies, so editing them does not change the
 * sample they came from.
 */
#include "dialogs/textsamples.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.safefile.h"

namespace qm {

namespace {

// Each line gets its own CR LF, the last one too: "a" and "b" become a, CR LF, b, CR LF, and an
// empty list becomes an empty string.
QString LinesText(const QStringList& aLines) {
  QString text;
  for (const QString& line : aLines) text += line + QStringLiteral("\r\n");
  return text;
}

// Both ends are included, so 0x41 to 0x5A gives the 26 capitals; a code unit listed in aSkip is
// left out.
QString Range(char16_t aFrom, char16_t aTo, std::initializer_list<char16_t> aSkip = {}) {
  QString text;
  for (char16_t c = aFrom; c <= aTo; ++c)
    if (std::find(aSkip.begin(), aSkip.end(), c) == aSkip.end()) text += QChar(c);
  return text;
}

QString Chars(std::initializer_list<char16_t> aChars) {
  QString text;
  for (char16_t c : aChars) text += QChar(c);
  return text;
}

// The length counts bytes, not characters: 6 means three code units. An odd length, or one
// reaching past the end of the stream, raises before the string is allocated, so a damaged length
// cannot lead to a partly filled text.
QString ReadString(TStream& aStream) {
  const uint16_t bytes = ReadUInt16BE(aStream);
  if (bytes % 2 != 0 || aStream.Position() + bytes > aStream.Size())
    throw EReadError(QStringLiteral("Sample text string at %1 runs past the end").arg(aStream.Position()));
  QString text(bytes / 2, Qt::Uninitialized);
  for (int i = 0; i < bytes / 2; ++i) text[i] = QChar(ReadUInt16BE(aStream));
  return text;
}

// The byte length is cut to 16 bits here, so the caller must have checked the text against
// kMaxStringLength; SaveToStream does that for each string it writes.
void WriteString(TStream& aStream, const QString& aText) {
  WriteUInt16BE(aStream, uint16_t(aText.size() * 2));
  for (const QChar c : aText) WriteUInt16BE(aStream, c.unicode());
}

}  // namespace

TTextSample& TTextSamples::Add(const QString& aTitle, const QStringList& aText) {
  fItems.push_back(std::make_unique<TTextSample>(TTextSample{aTitle, aText}));
  return *fItems.back();
}

void TTextSamples::Delete(int aIndex) { fItems.erase(fItems.begin() + aIndex); }

// aTo is the position after the move, because the item is taken out before it is put back: with A
// B C D, a move from 0 to 2 gives B C A D. The item index is not adjusted.
void TTextSamples::Move(int aFrom, int aTo) {
  auto item = std::move(fItems[size_t(aFrom)]);
  fItems.erase(fItems.begin() + aFrom);
  fItems.insert(fItems.begin() + aTo, std::move(item));
}

// The current title and text stay; only the samples and the index go.
void TTextSamples::Clear() {
  fItems.clear();
  fItemIndex = -1;
}

// Each sample is copied into an object of its own, so later edits in one list do not reach the
// other.
void TTextSamples::Assign(const TTextSamples& aSource) {
  fItems.clear();
  for (const auto& item : aSource.fItems) Add(item->Title, item->Text);
  fItemIndex = aSource.fItemIndex;
  fCurrentTitle = aSource.fCurrentTitle;
  fCurrentText = aSource.fCurrentText;
}

void TTextSamples::SetItemIndex(int aValue) {
  if (aValue >= 0 && aValue < Count()) {
    fItemIndex = aValue;
    fCurrentTitle = fItems[size_t(aValue)]->Title;
    fCurrentText = fItems[size_t(aValue)]->Text;
  } else {
    fItemIndex = -1;
  }
}

QStringList TTextSamples::SplitLines(const QString& aText) {
  // CR LF stands first in the pattern, so that it counts as one break and not as two.
  static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
  QStringList lines = aText.split(breaks);
  // A text that ends in a break leaves one empty piece behind it, which is no line. Only one is
  // dropped: "a", LF, LF gives "a" and an empty line, and an empty text gives no lines.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void TTextSamples::RebuildTextSamples() {
  Clear();
  const QString crlf = QStringLiteral("\r\n");
  Add(QStringLiteral("Default"),
      {Range(0x41, 0x5A), Range(0x61, 0x7A),
       Range(0x30, 0x39) + Chars({0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0xA9, 0xAE}),
       Chars({0x2A, 0x2B, 0x2D, 0x7E, 0x3A, 0x3B, 0x5B, 0x5D, 0x2C, 0x2E, 0x27, 0x5E, 0x5F, 0x60, 0x28, 0x29, 0x7B,
              0x7D, 0x2F, 0x7C, 0x5C}),
       Range(0xC0, 0xDF), Range(0xE0, 0xFF), Range(0xA1, 0xBF, {0xA9, 0xAD, 0xAE}),
       Chars({0x2C6, 0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2020, 0x2021, 0x2022, 0x2026,
              0x2039, 0x203A, 0x20AC, 0x2122})});
  Add(QStringLiteral("Lorem Ipsum"),
      {QStringLiteral(
          "Lorem ipsum dolor sit amet, consectetur adipisicing elit, sed do eiusmod tempor incididunt ut labore et "
          "dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip ex "
          "ea commodo consequat. Duis aute irure dolor in reprehenderit in voluptate velit esse cillum dolore eu "
          "fugiat nulla pariatur. Excepteur sint occaecat cupidatat non proident, sunt in culpa qui officia deserunt "
          "mollit anim id est laborum.")});
  Add(QStringLiteral("Pangrams"),
      {QStringLiteral("The quick brown fox jumps over the lazy dog."),
       QStringLiteral("Jackdaws love my big sphinx of quartz."),
       QStringLiteral("Cozy lummox gives smart squid who asks for job pen."),
       QStringLiteral("How razorback-jumping frogs can level six piqued gymnasts!"),
       QStringLiteral("Pack my box with five dozen liquor jugs.")});
  Add(QStringLiteral("From Any to Zanily"),
      {QStringLiteral("Any Bloke Can Define Eternity Formally Given a Humongous Identity Juxtaposed with Klutzy  "
                      "Libations Meritoriously Notarized Openly in Portentous yet Quizzically Rambunctious Stupefying "
                      "Tantrums Undulating Visually While Xylophones Yammer Zanily.")});
  // The Greek sample starts with 0x37E, skips three code points without a character and breaks
  // after 0x393, 0x3A3, 0x3B3 and 0x3C3, which gives five lines.
  QString greek = QChar(0x37E);
  for (char16_t c = 0x384; c <= 0x3CE; ++c) {
    if (c == 0x38B || c == 0x38D || c == 0x3A2) continue;
    greek += QChar(c);
    if (c == 0x393 || c == 0x3A3 || c == 0x3B3 || c == 0x3C3) greek += crlf;
  }
  Add(QStringLiteral("Greek"), SplitLines(greek));
  Add(QStringLiteral("Geometric Shapes"), {Range(0x25A0, 0x25E6)});
  SetItemIndex(0);
}

void TTextSamples::LoadFromStream(TStream& aStream) {
  Clear();
  ReadUInt16BE(aStream);  // the version
  // The cast to int16_t brings back the sign, so that 0xFFFF reads as -1.
  fItemIndex = int16_t(ReadUInt16BE(aStream));
  fCurrentTitle = ReadString(aStream);
  fCurrentText = SplitLines(ReadString(aStream));
  const uint16_t count = ReadUInt16BE(aStream);
  // An index that names no sample means none, whatever the file says.
  const auto checkIndex = [this] {
    if (fItemIndex < -1 || fItemIndex >= Count()) fItemIndex = -1;
  };
  try {
    for (int i = 0; i < count; ++i) {
      if (aStream.Position() >= aStream.Size()) break;
      // The title is read before Add runs, so a title that fails leaves no half-made sample. The
      // reference stays valid because the list holds pointers.
      TTextSample& sample = Add(ReadString(aStream), {});
      if (aStream.Position() >= aStream.Size()) break;
      sample.Text = SplitLines(ReadString(aStream));
    }
  } catch (...) {
    checkIndex();
    throw;
  }
  checkIndex();
}

void TTextSamples::SaveToStream(TStream& aStream) const {
  auto check = [](const QString& aText, const QString& aTitle) {
    if (aText.size() > kMaxStringLength)
      throw ETextSamplesError(QStringLiteral("The sample text \"%1\" has %2 characters; a sample holds at most %3.")
                                  .arg(aTitle.left(40))
                                  .arg(aText.size())
                                  .arg(kMaxStringLength));
  };
  check(fCurrentTitle, fCurrentTitle);
  // The text is measured as it will be written, with two more characters for each line's CR LF.
  check(LinesText(fCurrentText), fCurrentTitle);
  for (const auto& item : fItems) {
    check(item->Title, item->Title);
    check(LinesText(item->Text), item->Title);
  }
  if (fItems.size() > 0xFFFF) throw ETextSamplesError(QStringLiteral("Too many sample texts"));
  WriteUInt16BE(aStream, 1);
  WriteUInt16BE(aStream, uint16_t(int16_t(fItemIndex)));
  WriteString(aStream, fCurrentTitle);
  WriteString(aStream, LinesText(fCurrentText));
  WriteUInt16BE(aStream, uint16_t(fItems.size()));
  for (const auto& item : fItems) {
    WriteString(aStream, item->Title);
    WriteString(aStream, LinesText(item->Text));
  }
}

void TTextSamples::LoadFromFile(const QString& aFileName) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) return;
  try {
    TMemoryStream stream(file.readAll());
    LoadFromStream(stream);
  } catch (const std::exception&) {
    // What was read stays; the window rebuilds the built-in samples when
    // nothing was.
  }
}

bool TTextSamples::SaveToFile(const QString& aFileName, QString* aError) const {
  try {
    TMemoryStream stream;
    // The data is built in memory first, so a string that is too long raises before the file is
    // touched.
    SaveToStream(stream);
    SaveFileSafely(aFileName, [&](TStream& aStream) { aStream.WriteBuffer(stream.Memory(), stream.Size()); });
    return true;
  } catch (const Exception& e) {
    if (aError) *aError = e.Message();
  } catch (const std::exception& e) {
    if (aError) *aError = QString::fromLocal8Bit(e.what());
  }
  return false;
}

}  // namespace qm
