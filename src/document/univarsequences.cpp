/*
 * Keeps an ordered list of base, selector and glyph entries and carries it between memory, a
 * big-endian stream and a text file. Entries enter through AddSequence, which appends, and lookups
 * scan from the front, so among duplicates the earliest match decides. The glyph pointers belong
 * to the font container, which also turns names and indexes into glyphs when a list is read or
 * copied. Because nothing here keeps a glyph alive, DeleteMarkedGlyphs has to run while the marked
 * glyphs still exist.
 */
#include "document/univarsequences.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

#include "document/fontcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/unicodeunit4ic.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"

namespace qm {

TUniVarSequence* TUniVarSequences::Get(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)].get();
}

void TUniVarSequences::Delete(int32_t aIndex) {
  CheckListIndex(aIndex, Count());
  fItems.erase(fItems.begin() + aIndex);
}

TUniVarSequence* TUniVarSequences::AddSequence(int32_t aBase, int32_t aSelector, TGlyphContainer* aGlyph) {
  fItems.push_back(std::make_unique<TUniVarSequence>(aBase, aSelector, aGlyph));
  return fItems.back().get();
}

bool TUniVarSequences::Exists(int32_t aBase, int32_t aSelector) const {
  return std::any_of(fItems.begin(), fItems.end(), [&](const auto& s) { return s->IsSame(aBase, aSelector); });
}

TGlyphContainer* TUniVarSequences::VariationGlyph(int32_t aBase, int32_t aSelector) const {
  for (const auto& s : fItems)
    if (s->IsSame(aBase, aSelector) && s->Glyph) return s->Glyph;
  return nullptr;
}

void TUniVarSequences::DeleteMarkedGlyphs() {
  // Runs backwards so that an erase moves only entries already looked at. Entries without a glyph
  // stay.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    const TGlyphContainer* glyph = fItems[size_t(i)]->Glyph;
    if (glyph && glyph->HasState(TGlyphContainerState::gsDeletePending)) fItems.erase(fItems.begin() + i);
  }
}

void TUniVarSequences::Assign(const TUniVarSequences& aSource) {
  // Clear would otherwise empty the source before it is copied.
  if (&aSource == this) return;
  Clear();
  for (const auto& s : aSource.fItems) {
    // The source's pointers belong to another container, so the index is what carries over; an
    // entry without a glyph stays without one.
    TGlyphContainer* glyph = s->Glyph ? fFontContainer->Items(s->Glyph->GlyphIndex()) : nullptr;
    AddSequence(s->Base, s->Selector, glyph);
  }
}

void TUniVarSequences::SortByBase() {
  // The stable sort keeps duplicates of a pair in their order, so VariationGlyph gives the same
  // answer before and after.
  std::stable_sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) {
    return a->Base != b->Base ? a->Base < b->Base : a->Selector < b->Selector;
  });
}

void TUniVarSequences::SaveToStream(TStream& aStream) const {
  // The records hold glyph indexes, so stale ones are renumbered before the first is written, even
  // though this method is const.
  if (fFontContainer && fFontContainer->DirtyGlyphIndexes()) fFontContainer->UpdateIndexes();
  WriteUInt32BE(aStream, uint32_t(fItems.size()));
  for (const auto& s : fItems) {
    WriteUInt32BE(aStream, uint32_t(s->Base));
    WriteUInt32BE(aStream, uint32_t(s->Selector));
    // An entry without a glyph gets index 0, which keeps each record at twelve bytes: two entries
    // make 4 + 2 * 12 = 28 bytes.
    WriteUInt32BE(aStream, s->Glyph ? uint32_t(s->Glyph->GlyphIndex()) : 0u);
  }
}

bool TUniVarSequences::EqualsBinary(const TUniVarSequences& aOther) const {
  // Comparing indexes rather than pointers lets lists of two different documents be equal.
  TMemoryStream mine, theirs;
  SaveToStream(mine);
  aOther.SaveToStream(theirs);
  return mine.Bytes() == theirs.Bytes();
}

namespace {

// The text of a file with its byte-order mark honoured; without one, UTF-8
// when it decodes as such, else the system code page.
QString DecodeText(const QByteArray& aBytes) {
  if (aBytes.startsWith("\xFF\xFE"))
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(aBytes.constData() + 2), (aBytes.size() - 2) / 2);
  if (aBytes.startsWith("\xFE\xFF")) {
    QString text;
    // The high byte comes first whatever the host's byte order: 00 41 gives U+0041. An odd byte at
    // the end is dropped.
    for (qsizetype i = 2; i + 1 < aBytes.size(); i += 2)
      text.append(QChar(char16_t(uint8_t(aBytes[i]) << 8 | uint8_t(aBytes[i + 1]))));
    return text;
  }
  if (aBytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(aBytes.mid(3));
  const QString utf8 = QString::fromUtf8(aBytes);
  // The decoder puts U+FFFD in place of invalid bytes, so finding one sends the text to code page
  // 1252 instead.
  if (!utf8.contains(QChar::ReplacementCharacter)) return utf8;
  return CodePageBytesToUnicode(aBytes, 1252);
}

// A base or selector field: "$" and "0x" give hexadecimal in every
// notation; without a prefix the digits are hexadecimal under the bare
// notation, decimal under the other three. -1 for anything else.
int32_t ReadUvsNumber(const QString& aField, bool aBareHex) {
  if (aField.isEmpty() || aField[0] == u'-' || aField[0] == u'+') return -1;
  const bool prefixed = aField.startsWith(u'$') || aField.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
  int32_t value = -1;
  // Under the bare notation "FE00" is parsed as "$FE00" and gives 65024; under the others "65024"
  // is passed on unchanged.
  if (!TryParseIntegerLiteral(prefixed || !aBareHex ? aField : QStringLiteral("$") + aField, value)) return -1;
  return value;
}

}  // namespace

void TUniVarSequences::LoadFromFile(const QString& aFileName) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EFileStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(aFileName, file.errorString()));
  // The text is read before the list is cleared, so a file that cannot be opened leaves the
  // entries as they were.
  const QString text = DecodeText(file.readAll());
  Clear();
  const bool bareHex = CurrentCodePointNotation.load() == cpnHexadecimalNoPrefix;
  static const QRegularExpression lineBreaks(QStringLiteral("\\r\\n|\\r|\\n"));
  for (const QString& line : text.split(lineBreaks)) {
    // Fields end at single blanks: a leading blank, or two in a row, leave
    // a field empty and the line is not read.
    if (line.isEmpty() || line[0] == u' ') continue;
    const qsizetype baseEnd = line.indexOf(u' ');
    const QString baseField = Trim(line.left(baseEnd));
    if (baseField.isEmpty() || baseField.startsWith(u'#') || baseEnd < 0) continue;
    const qsizetype selectorEnd = line.indexOf(u' ', baseEnd + 1);
    if (selectorEnd < 0) continue;
    const QString selectorField = Trim(line.mid(baseEnd + 1, selectorEnd - baseEnd - 1));
    const qsizetype nameEnd = line.indexOf(u' ', selectorEnd + 1);
    // In "0041 FE00 A.alt note" the blanks are at 4, 9 and 15, so the name is the 5 characters
    // from 10, "A.alt". Without a third blank it runs to the end of the line.
    const QString name = line.mid(selectorEnd + 1, nameEnd < 0 ? -1 : nameEnd - selectorEnd - 1);
    const int32_t base = ReadUvsNumber(baseField, bareHex);
    const int32_t selector = ReadUvsNumber(selectorField, bareHex);
    if (base < 0 || selector < 0) continue;
    TGlyphContainer* glyph = nullptr;
    if (!fFontContainer->GlyphByName(name, glyph) || !glyph) continue;
    AddSequence(base, selector, glyph);
  }
}

void TUniVarSequences::SaveToFile(const QString& aFileName) const {
  QString text = QStringLiteral("# Unicode Variation Sequences\r\n# Base Selector GlyphName\r\n");
  for (const auto& s : fItems) {
    // Without a glyph there is no name to write, so such entries are left out of the text form,
    // while the binary form keeps them.
    if (!s->Glyph) continue;
    text += FormatIntegerAsCodePoint(s->Base) + u' ' + FormatIntegerAsCodePoint(s->Selector) + u' ' +
            s->Glyph->Name() + QStringLiteral("\r\n");
  }
  SaveBytesToFile(aFileName, text.toUtf8());
}

}  // namespace qm
