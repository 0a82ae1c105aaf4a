#include "document/univarsequences.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

#include "document/fontcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/unicodeunit4ic.h"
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
  for (int32_t i = Count() - 1; i >= 0; --i) {
    const TGlyphContainer* glyph = fItems[size_t(i)]->Glyph;
    if (glyph && glyph->HasState(TGlyphContainerState::gsDeletePending)) fItems.erase(fItems.begin() + i);
  }
}

void TUniVarSequences::Assign(const TUniVarSequences& aSource) {
  if (&aSource == this) return;
  Clear();
  for (const auto& s : aSource.fItems) {
    TGlyphContainer* glyph = s->Glyph ? fFontContainer->Items(s->Glyph->GlyphIndex()) : nullptr;
    AddSequence(s->Base, s->Selector, glyph);
  }
}

void TUniVarSequences::SortByBase() {
  std::stable_sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) {
    return a->Base != b->Base ? a->Base < b->Base : a->Selector < b->Selector;
  });
}

void TUniVarSequences::SaveToStream(TStream& aStream) const {
  if (fFontContainer && fFontContainer->DirtyGlyphIndexes()) fFontContainer->UpdateIndexes();
  WriteUInt32BE(aStream, uint32_t(fItems.size()));
  for (const auto& s : fItems) {
    WriteUInt32BE(aStream, uint32_t(s->Base));
    WriteUInt32BE(aStream, uint32_t(s->Selector));
    WriteUInt32BE(aStream, s->Glyph ? uint32_t(s->Glyph->GlyphIndex()) : 0u);
  }
}

bool TUniVarSequences::EqualsBinary(const TUniVarSequences& aOther) const {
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
    for (qsizetype i = 2; i + 1 < aBytes.size(); i += 2)
      text.append(QChar(char16_t(uint8_t(aBytes[i]) << 8 | uint8_t(aBytes[i + 1]))));
    return text;
  }
  if (aBytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(aBytes.mid(3));
  const QString utf8 = QString::fromUtf8(aBytes);
  if (!utf8.contains(QChar::ReplacementCharacter)) return utf8;
  return CodePageBytesToUnicode(aBytes, 1252);
}

}  // namespace

void TUniVarSequences::LoadFromFile(const QString& aFileName) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EFileStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(aFileName, file.errorString()));
  const QString text = DecodeText(file.readAll());
  Clear();
  static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
  for (const QString& rawLine : text.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")))) {
    const QStringList fields = rawLine.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (fields.isEmpty() || fields[0].startsWith(u'#')) continue;
    if (fields.size() < 3) continue;
    const int32_t base = ParseCodePoint(fields[0].trimmed());
    const int32_t selector = ParseCodePoint(fields[1].trimmed());
    if (base < 0 || selector < 0) continue;
    TGlyphContainer* glyph = nullptr;
    if (!fFontContainer->GlyphByName(fields[2], glyph) || !glyph) continue;
    AddSequence(base, selector, glyph);
  }
}

void TUniVarSequences::SaveToFile(const QString& aFileName) const {
  QString text = QStringLiteral("# Unicode Variation Sequences\r\n# base selector glyph\r\n");
  for (const auto& s : fItems) {
    if (!s->Glyph) continue;
    text += FormatIntegerAsCodePoint(s->Base) + u' ' + FormatIntegerAsCodePoint(s->Selector) + u' ' +
            s->Glyph->Name() + QStringLiteral("\r\n");
  }
  SaveBytesToFile(aFileName, text.toUtf8());
}

}  // namespace qm
