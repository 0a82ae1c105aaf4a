/*
 * Reads kerning classes from a text of semicolon-separated lines and manages the list that holds
 * them. The bytes are decoded and split into lines, and each line gives at most one class with a
 * name, a direction and members that are glyphs or earlier classes. Members are resolved while
 * reading, so a class must stand above the lines that refer to it. Errors throw in strict mode;
 * otherwise the faulty line or member is skipped.
 */
#include "layout/kerningclasses.h"

#include <QStringList>

#include "foundation/classes.streams.h"
#include "foundation/utils.ansi.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "layout/cardinallist.h"
#include "outline/fontcore.h"

namespace qm {

namespace {

constexpr int32_t kColumns = 4;

// UTF-8 or UTF-16 by the byte-order mark, else the system code page.
QString DecodeText(const QByteArray& aBytes) {
  if (aBytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(aBytes.mid(3));
  const bool le = aBytes.startsWith("\xFF\xFE"), be = aBytes.startsWith("\xFE\xFF");
  if (le || be) {
    QString text;
    text.reserve(int((aBytes.size() - 2) / 2));
    // Joins byte pairs into UTF-16 units, so 41 00 in little-endian order gives U+0041. A single
    // byte left at the end is dropped.
    for (qsizetype i = 2; i + 1 < aBytes.size(); i += 2) {
      const uint8_t a = uint8_t(aBytes[i]), b = uint8_t(aBytes[i + 1]);
      text += QChar(char16_t(le ? (b << 8) | a : (a << 8) | b));
    }
    return text;
  }
  return AnsiToString(aBytes);
}

// Lines end at CR, LF or CR LF.
QStringList SplitLines(const QString& aText) {
  QStringList lines;
  QString line;
  for (qsizetype i = 0; i < aText.size(); ++i) {
    const QChar c = aText[i];
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      // Blank lines are kept, so that positions in the list match the line numbers in error
      // messages.
      lines << line;
      line.clear();
      if (c == QLatin1Char('\r') && i + 1 < aText.size() && aText[i + 1] == QLatin1Char('\n')) ++i;
      continue;
    }
    line += c;
  }
  // Adds a last line that has no line end; a text ending in a line break gets no extra empty line.
  if (!line.isEmpty()) lines << line;
  return lines;
}

}  // namespace

TFontKerningClass::TFontKerningClass() : fSubClasses(std::make_unique<TFontKerningClasses>(nullptr)) {}

TFontKerningClass::~TFontKerningClass() = default;

TFontKerningClasses::TFontKerningClasses(TFontCore* aFontContainer) : fFontContainer(aFontContainer) {}

TFontKerningClasses::~TFontKerningClasses() { Clear(); }

void TFontKerningClasses::Delete(int32_t aIndex) {
  // The checked access throws on a bad index before anything is erased.
  TFontKerningClass* c = fItems.at(size_t(aIndex));
  fItems.erase(fItems.begin() + aIndex);
  if (OwnsObjects()) delete c;
}

void TFontKerningClasses::Clear() {
  if (OwnsObjects())
    for (TFontKerningClass* c : fItems) delete c;
  fItems.clear();
}

// Case-sensitive; of several classes with one name the first is found.
TFontKerningClass* TFontKerningClasses::FindByName(const QString& aName) const {
  for (TFontKerningClass* c : fItems)
    if (c->Name() == aName) return c;
  return nullptr;
}

// Returns normally when not strict, so each caller must itself skip what it reported.
void TFontKerningClasses::ReportError(const QString& aFormat, std::initializer_list<TFormatArg> aArgs) {
  if (fStrict) throw Exception(Format(aFormat, aArgs));
}

void TFontKerningClasses::LoadFromFile(const QString& aFileName) {
  TMemoryStream stream;
  stream.LoadFromFile(aFileName);
  // LoadFromStream reads from the current position to the end, so the stream has to stand at its
  // start.
  stream.SetPosition(0);
  LoadFromStream(stream);
}

void TFontKerningClasses::SaveToFile(const QString& aFileName) {
  TMemoryStream stream;
  SaveToStream(stream);
  stream.SaveToFile(aFileName);
}

// Does not clear the list: a second load adds to the first, and its lines can refer to classes
// loaded before.
void TFontKerningClasses::LoadFromStream(TStream& aStream) {
  const int64_t size = aStream.Size() - aStream.Position();
  QByteArray bytes(qsizetype(std::max<int64_t>(size, 0)), Qt::Uninitialized);
  if (size > 0) aStream.ReadBuffer(bytes.data(), size);
  const QStringList lines = SplitLines(DecodeText(bytes));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    fLineNumber = int32_t(i + 1);
    ReadLine(lines[i]);
  }
}

void TFontKerningClasses::ReadLine(const QString& aLine) {
  const QString line = Trim(aLine);
  if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) return;
  const QStringList fields = SplitDelimitedText(line, QLatin1Char(';'), true);
  if (fields.size() != kColumns) {
    ReportError(QStringLiteral("Line %u does not contain the right amount of columns (%d found %d expected)"),
                {fLineNumber, int32_t(fields.size()), kColumns});
    return;
  }
  // Held by the unique pointer until the class is accepted, so a strict-mode exception or a
  // rejected class frees it.
  auto c = std::make_unique<TFontKerningClass>();
  c->SetName(fields[0]);
  const QString direction = fields[1];
  // Any other text leaves the direction the class was created with.
  if (direction == QLatin1String("l") || direction == QLatin1String("L"))
    c->fDirection = TFontKernDirection::fkdLeft;
  else if (direction == QLatin1String("r") || direction == QLatin1String("R"))
    c->fDirection = TFontKernDirection::fkdRight;
  const bool hadMembers = ReadMembers(c.get(), fields[2]);
  // A class needs two glyphs or one subclass to stay, unless its members column gave no items at
  // all. One with a single glyph is dropped, and later references to it find nothing.
  if (c->Glyphs().Count() >= 2 || c->SubClasses().Count() >= 1 || !hadMembers) fItems.push_back(c.release());
}

// Answers whether the column held any items, not whether they were resolved. Longer items that
// start with neither "$" nor "@" are passed over without an error.
bool TFontKerningClasses::ReadMembers(TFontKerningClass* aClass, const QString& aMembers) {
  const QStringList items = SplitDelimitedText(aMembers, QLatin1Char(','), false);
  for (qsizetype k = 0; k < items.size(); ++k) {
    const QString& item = items[k];
    // A first member the font or the file does not know drops the class.
    bool missing = false;
    if (item.isEmpty()) {
      ReportError(QStringLiteral("Invalid fileformat! Empty item in members on line %d"), {fLineNumber});
      continue;
    }
    // A single character stands for itself, even "$" or "@".
    if (item.size() == 1 || item.startsWith(QLatin1Char('$'))) {
      int64_t codePoint = item.at(0).unicode();
      if (item.size() > 1) {
        codePoint = ParseIntegerLiteralDef(item, -1);
        if (codePoint == -1) {
          ReportError(QStringLiteral("Invalid unicode value \"%s\" on line %d"), {item, fLineNumber});
          continue;
        }
      }
      TGlyphCore* glyph = nullptr;
      // Without a font no code point can be resolved, and each such member counts as missing.
      if (fFontContainer && fFontContainer->GlyphByCodepoint(codePoint, glyph))
        aClass->Glyphs().AddUnique(glyph);
      else
        missing = true;
    } else if (item.startsWith(QLatin1Char('@'))) {
      // The class being read joins the list only after its members, so it cannot find itself here.
      if (TFontKerningClass* sub = FindByName(item.mid(1)))
        aClass->SubClasses().Add(sub);
      else
        missing = true;
    }
    // Stopping at the first item leaves the class empty, and ReadLine then drops it. A missing
    // member further on is just left out.
    if (missing && k == 0) break;
  }
  return !items.isEmpty();
}

}  // namespace qm
