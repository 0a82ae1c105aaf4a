/*
 * Reads and writes the 'post' table and moves its italic angle, underline and fixed-pitch values
 * to and from the font model. Glyph names live in one list indexed by glyph number, and that list
 * decides the format on saving: 2.0 when it has entries, otherwise 3.0. In format 2.0 a glyph
 * stores an index, which means a standard Macintosh name below MacGlyphCount and a custom string
 * after the index array from there on. ReadNames and SaveToStream must agree on that numbering.
 */
#include "tables/tablepost.h"

#include <QHash>

#include "fontdata/fontdata.text.h"
#include "fontdata/unitwarningcollector.h"
#include "foundation/utils.ansi.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

// A stored name has a one-byte length in front, so 255 is the most it can hold.
constexpr int32_t kMaxNameLength = 255;

// The index isn't checked; callers keep it from 0 to MacGlyphCount - 1.
QString MacName(int32_t aIndex) { return QString::fromLatin1(MacGlyphTable[size_t(aIndex)].PostScriptName); }

// Reverse lookup for saving, built once on first use.
const QHash<QString, int32_t>& MacNameIndexes() {
  static const QHash<QString, int32_t> kIndexes = [] {
    QHash<QString, int32_t> result;
    // Counts down because insert replaces an existing key: if a name occurred twice, its lowest
    // index would win.
    for (int32_t i = MacGlyphCount - 1; i >= 0; --i) result.insert(MacName(i), i);
    return result;
  }();
  return kIndexes;
}

}  // namespace

TTablePost::TTablePost(const TTag& aTableTag) : TFontTable(aTableTag) {
  CheckTableTag("TTablePost", aTableTag, "post");
  fFormatType = TFixedRec::FromValue(0x00030000);
}

QString TTablePost::GetPostScriptName(int32_t aIndex) const {
  return aIndex >= 0 && aIndex < fNames.size() ? fNames[aIndex] : QString();
}

void TTablePost::SetPostScriptName(int32_t aIndex, const QString& aValue) {
  if (aIndex < 0 || aIndex >= fNames.size())
    RaiseFontExceptionFmt(QStringLiteral("SetPostScriptName Index %d, Value %s, while count is %d"),
                          {aIndex, aValue, int(fNames.size())});
  fNames[aIndex] = aValue.left(kMaxNameLength);
}

void TTablePost::AddPostScriptName(const QString& aValue) { fNames.append(aValue.left(kMaxNameLength)); }

// Replaces the names and header values. Formats that can't be kept are relabelled 2.0 without
// reading their names, so the glyph list stays empty and a later save gives 3.0.
void TTablePost::LoadFromStream(TStream& aStream) {
  fNames.clear();
  fFormatType = ReadFixedRecBE(aStream);
  fItalicAngle = ReadFixedRecBE(aStream);
  fUnderlinePosition = ReadFWordBE(aStream);
  fUnderlineThickness = ReadFWordBE(aStream);
  fIsFixedPitch = ReadUInt32BE(aStream);
  fMinMemType42 = ReadUInt32BE(aStream);
  fMaxMemType42 = ReadUInt32BE(aStream);
  fMinMemType1 = ReadUInt32BE(aStream);
  fMaxMemType1 = ReadUInt32BE(aStream);
  // The memory fields are read to move the stream on to the names, then zeroed.
  fMinMemType42 = fMaxMemType42 = fMinMemType1 = fMaxMemType1 = 0;
  const int major = fFormatType.Major;
  const int minor = fFormatType.Minor;
  const TFixedRec version2 = TFixedRec::FromValue(0x00020000);
  // Format 2.5 is stored as 0x00025000, so its minor part is 0x5000. It must be tested before the
  // general check for a nonzero minor, which would catch it too.
  if (major == 2 && minor == 0x5000) {
    TWarningCollector::AddFmt(QStringLiteral("Unsupported Post Space Saving Table FormatType %d.%d"), {major, minor});
    fFormatType = version2;
  } else if (minor != 0) {
    TWarningCollector::AddFmt(QStringLiteral("Unknown Post FormatType %d.%d"), {major, minor});
    fFormatType = version2;
  } else if (major == 1) {
    // Format 1.0 stores no names because its glyphs follow the standard order; they are filled in
    // here so that the table can be held as 2.0.
    for (int32_t i = 0; i < MacGlyphCount; ++i) fNames.append(MacName(i));
    fFormatType = version2;
  } else if (major == 2) {
    ReadNames(aStream);
  } else if (major == 3) {
  } else if (major == 4) {
    TWarningCollector::AddFmt(QStringLiteral("[Apple for use with QuickDraw GX] Unsupported Post FormatType %d.%d"),
                              {major, minor});
    fFormatType = version2;
  } else {
    TWarningCollector::AddFmt(QStringLiteral("Unknown Post FormatType %d.%d"), {major, minor});
    fFormatType = version2;
  }
}

// Adds exactly one entry per glyph, even where no name is found, because the position in the list
// is the glyph number.
void TTablePost::ReadNames(TStream& aStream) {
  const uint16_t numGlyphs = ReadUInt16BE(aStream);
  if (numGlyphs == 0) return;
  // Checked before the arrays are allocated and read, so a glyph count larger than the table can
  // back raises at once.
  aStream.RequireRemaining(int64_t(numGlyphs) * 2, "post glyph name indexes");
  // The index array in one read, not a stream call per glyph.
  std::vector<uint8_t> indexBytes(size_t(numGlyphs) * 2);
  aStream.ReadBuffer(indexBytes.data(), int64_t(indexBytes.size()));
  std::vector<uint16_t> indexes(numGlyphs);
  for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = uint16_t(indexBytes[2 * i] << 8 | indexBytes[2 * i + 1]);
  // The custom names follow the index array; they are read as far as the
  // highest index asks and the table holds them, from one copy of the rest
  // of the table (thousands of names each went through the stream).
  const int64_t start = aStream.Position();
  const int64_t size = std::max<int64_t>(aStream.Remaining(), 0);
  QByteArray rest(size, Qt::Uninitialized);
  if (size > 0) aStream.ReadBuffer(rest.data(), size);
  int64_t at = 0;
  QStringList custom;
  bool warned = false;
  fNames.reserve(numGlyphs);
  for (int32_t i = 0; i < numGlyphs; ++i) {
    const int32_t index = indexes[size_t(i)];
    if (index < MacGlyphCount) {
      fNames.append(MacName(index));
      continue;
    }
    const int32_t wanted = index - MacGlyphCount;
    // Custom strings have no offsets and must be walked in order. With 258 standard names, index
    // 260 means custom name 2, so strings 0, 1 and 2 are decoded; a later glyph with index 259
    // finds its string already there.
    while (custom.size() <= wanted && at < size) {
      const uint8_t length = uint8_t(rest.constData()[at++]);
      if (length > size - at) break;
      custom.append(AnsiToString(rest.constData() + at, length));
      at += length;
    }
    if (wanted < custom.size()) {
      fNames.append(custom[wanted]);
    } else {
      // One warning per table is enough, as a cut table may lack thousands of names.
      if (!warned)
        TWarningCollector::AddFmt(QStringLiteral("post: glyph %d refers to custom name %d, the table holds %d names"),
                                  {i, wanted, int(custom.size())});
      warned = true;
      fNames.append(QString());
    }
  }
  // The bulk read left the stream at the table's end; this puts it right after the last byte used
  // for names.
  aStream.SetPosition(start + at);
}

// The format written comes from the name list, not from fFormatType.
void TTablePost::SaveToStream(TStream& aStream) const {
  const bool withNames = !fNames.isEmpty();
  WriteFixedRecBE(aStream, TFixedRec::FromValue(withNames ? 0x00020000 : 0x00030000));
  WriteFixedRecBE(aStream, fItalicAngle);
  WriteFWordBE(aStream, fUnderlinePosition);
  WriteFWordBE(aStream, fUnderlineThickness);
  WriteUInt32BE(aStream, fIsFixedPitch);
  WriteUInt32BE(aStream, fMinMemType42);
  WriteUInt32BE(aStream, fMaxMemType42);
  WriteUInt32BE(aStream, fMinMemType1);
  WriteUInt32BE(aStream, fMaxMemType1);
  if (!withNames) return;
  // The glyph count field has 16 bits, so names past 65535 glyphs are left out.
  const int32_t count = std::min<int32_t>(int32_t(fNames.size()), 65535);
  WriteUInt16BE(aStream, uint16_t(count));
  QStringList custom;
  int32_t next = MacGlyphCount;
  for (int32_t i = 0; i < count; ++i) {
    const auto it = MacNameIndexes().constFind(fNames[i]);
    if (it != MacNameIndexes().constEnd()) {
      WriteUInt16BE(aStream, uint16_t(*it));
    } else if (next > 65535) {
      // Indexes end at 65535; further custom names fall back to index 0, the standard .notdef.
      WriteUInt16BE(aStream, 0);
    } else {
      // Indexes are handed out in the order the strings are appended, which lets the reader find
      // them by counting. Equal custom names aren't shared; each glyph gets its own string.
      WriteUInt16BE(aStream, uint16_t(next++));
      custom.append(fNames[i]);
    }
  }
  for (const QString& name : custom) WriteShortAnsiString(aStream, name);
}

void TTablePost::GlobalMetricsImport(TMetricsExtended& aMetricsExtended) const {
  aMetricsExtended.ItalicAngle = FixedToDouble(fItalicAngle.Value());
}

void TTablePost::VariationMetricsImport(TVariationMetrics& aVariationMetrics) const {
  aVariationMetrics.UnderlineThickness = fUnderlineThickness;
  aVariationMetrics.UnderlinePosition = fUnderlinePosition;
}

// Sets the header values alone; the glyph names are supplied through AddPostScriptName or
// SetPostScriptName.
void TTablePost::ExportData(const TVariationMetrics& aVariationMetrics, const TMetricsExtended& aMetricsExtended,
                            const TVarInstance& aVarInstance, bool aIsFixedPitch) {
  Q_UNUSED(aVarInstance);
  // The angle is stored as 16.16 fixed point: -12.5 degrees becomes -819200, or 0xFFF38000.
  fItalicAngle = TFixedRec::FromValue(DoubleToFixed(aMetricsExtended.ItalicAngle));
  fIsFixedPitch = aIsFixedPitch ? 1 : 0;
  fUnderlineThickness = ToSmallInt(aVariationMetrics.UnderlineThickness);
  fUnderlinePosition = ToSmallInt(aVariationMetrics.UnderlinePosition);
}

}  // namespace qm
