/*
 * Holds tables as raw bytes, text lines or a bare header, leaving their interpretation to other
 * code. The layout tables share one base that copies a whole stream in and writes the same bytes
 * out. The VOLT source is decoded into lines on load and writes nothing on save.
 */
#include "tables/tableotbase.h"

#include <QStringDecoder>

#include "document/streams.substream.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/utils.ansi.h"

namespace qm {

TTableOTBase::TTableOTBase(const TTag& aTableTag) : TFontTable(aTableTag) {}

// Rewinds and takes the whole stream, so the caller must pass one that holds just this table. The
// copy is rewound as well, so that a reader of Data() starts at its first byte.
void TTableOTBase::LoadFromStream(TStream& aStream) {
  fData.Clear();
  aStream.SetPosition(0);
  fData.CopyFrom(aStream, aStream.Size());
  fData.SetPosition(0);
}

void TTableOTBase::SaveToStream(TStream& aStream) const {
  const QByteArray& bytes = fData.Bytes();
  if (!bytes.isEmpty()) aStream.WriteBuffer(bytes.constData(), bytes.size());
}

// The window makes its own start position 0, so the rewind in LoadFromStream lands on the table's
// first byte and not on the start of the font file.
void TTableOTBase::CopyFrom(TStream& aStream, int64_t aLength) {
  TSubStream window(aStream, aStream.Position(), aLength);
  LoadFromStream(window);
}

TTableGSUB::TTableGSUB(const TTag& aTableTag) : TTableOTBase(aTableTag) {
  CheckTableTag("TTableGSUB", aTableTag, "GSUB");
}

TTableGPOS::TTableGPOS(const TTag& aTableTag) : TTableOTBase(aTableTag) {
  CheckTableTag("TTableGPOS", aTableTag, "GPOS");
}

TTableGDEF::TTableGDEF(const TTag& aTableTag) : TTableOTBase(aTableTag) {
  CheckTableTag("TTableGDEF", aTableTag, "GDEF");
}

#define QM_DEFINE_RAW_TABLE(Name, Tag) \
  Name::Name(const TTag& aTableTag) : TStreamTable(aTableTag) { CheckTableTag(#Name, aTableTag, Tag); }
QM_DEFINE_RAW_TABLE(TTableGlyf, "glyf")
#undef QM_DEFINE_RAW_TABLE

TTableTSIV::TTableTSIV(const TTag& aTableTag) : TFontTable(aTableTag) {}

void TTableTSIV::LoadFromStream(TStream& aStream) {
  fData.clear();
  aStream.SetPosition(0);
  const QByteArray bytes = aStream.ReadAll();
  QString text;
  // The byte-order mark is stripped in both Unicode cases, so it doesn't turn up as a character in
  // the first line.
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
  } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    text = decoder.decode(bytes.mid(2));
  } else {
    text = AnsiToString(bytes);
  }
  // Lines end at CR LF, LF or a lone CR; a final line break adds no empty line.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // CR LF has already been reduced to LF, otherwise each pair would count as two breaks here.
  text.replace(QChar(u'\r'), QChar(u'\n'));
  // Splitting an empty text would give one empty line; returning keeps the list empty.
  if (text.isEmpty()) return;
  fData = text.split(QChar(u'\n'));
  // For "A", CR LF, "B", CR the split gives "A", "B" and an empty string, and the last is dropped.
  // Blank lines inside the text stay, which keeps line numbers true.
  if (text.endsWith(QChar(u'\n'))) fData.removeLast();
}

void TTableTSIV::SaveToStream(TStream&) const {}

TTableDSIG::TTableDSIG(const TTag& aTableTag) : TFontTable(aTableTag) {
  CheckTableTag("TTableDSIG", aTableTag, "DSIG");
}

void TTableDSIG::LoadFromStream(TStream& aStream) {
  fTableVersionNumber = ReadUInt32BE(aStream);
  fNumSigs = ReadUInt16BE(aStream);
  fFlag = ReadUInt16BE(aStream);
}

void TTableDSIG::SaveToStream(TStream& aStream) const {
  WriteUInt32BE(aStream, fTableVersionNumber);
  WriteUInt16BE(aStream, fNumSigs);
  WriteUInt16BE(aStream, fFlag);
}

}  // namespace qm
