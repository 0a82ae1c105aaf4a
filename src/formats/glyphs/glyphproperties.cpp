/*
 * Collects glyph data one glyph at a time and turns it into delimited rows or a list of code point
 * ranges. ConsiderGlyph fills either the rows or the code points, depending on the format, so it
 * has to run for the glyphs before the text is built. Finish checks the output path, builds the
 * text through BuildText and sends it to the clipboard or a file. The filters act while
 * collecting; sorting, column choice and merging wait until the build.
 */
#include "formats/glyphs/glyphproperties.h"

#include <algorithm>

#include "document/glyphcontainer.h"
#include "foundation/utils.numbers.h"
#include "foundation/utils.safefile.h"
#include "foundation/utils.uiservice.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"

namespace qm {

namespace {

const QString kBreak = QStringLiteral("\r\n");

// Surrogates (U+D800 to U+DFFF) lie inside the number range but are not characters on their own.
bool IsScalarValue(int64_t aCodePoint) {
  return aCodePoint >= 0 && aCodePoint <= 0x10FFFF && !(aCodePoint >= 0xD800 && aCodePoint <= 0xDFFF);
}

// The character itself; a blank below U+0020 and for no code point. A value
// that is no Unicode scalar value has no character: the field stays empty.
QString CharacterField(int64_t aCodePoint) {
  if (aCodePoint < 32) return QStringLiteral(" ");
  if (!IsScalarValue(aCodePoint)) return QString();
  const char32_t c = char32_t(aCodePoint);
  return QString::fromUcs4(&c, 1);
}

}  // namespace

QString GlyphColumnName(TGlyphColumn aColumn) {
  // Indexed by the enum's value, so the order here must follow TGlyphColumn.
  static const char* const kNames[] = {"Glyph index",  "Code-point", "Character", "Glyph name", "Unicode block",
                                       "Script",       "LSB",        "RSB",       "AW"};
  return QString::fromLatin1(kNames[size_t(aColumn)]);
}

bool IsPrivateUseCodePoint(int64_t aCodePoint) {
  return (aCodePoint >= 0xE000 && aCodePoint <= 0xF8FF) || (aCodePoint >= 0xF0000 && aCodePoint <= 0xFFFFD) ||
         (aCodePoint >= 0x100000 && aCodePoint <= 0x10FFFD);
}

namespace glyphproperties {

TStringBuilderEx::TStringBuilderEx(QChar aDelimiter, TExportFieldEnclosure aEnclosure, qsizetype aCapacity)
    : fDelimiter(aDelimiter), fEnclosure(aEnclosure) {
  fText.reserve(aCapacity);
}

void TStringBuilderEx::Emit(const QString& aText) {
  // The delimiter goes before each field but the first; the count starts again with ResetEmit,
  // which is therefore due at the start of each row.
  if (fEmitCounter++ > 0) fText += fDelimiter;
  if (fEnclosure == TExportFieldEnclosure::feNone) {
    fText += aText;
    return;
  }
  const QChar quote = fEnclosure == TExportFieldEnclosure::feDoubleQuote ? QLatin1Char('"') : QLatin1Char('\'');
  QString field = aText;
  // Inner quotes are doubled before the outer ones are added: a"b becomes "a""b" with double
  // quotes.
  field.replace(quote, QString(2, quote));
  fText += quote + field + quote;
}

}  // namespace glyphproperties

TGlyphPropertiesExporter::TGlyphPropertiesExporter(const TExportOptions& aOptions) : fOpts(aOptions) {}

// Adds one row per code point, so a glyph with U+0041 and U+0391 gives two rows with the same name
// and metrics.
void TGlyphPropertiesExporter::ConsiderGlyph(TGlyphContainer& aGlyph) {
  const bool ranges = fOpts.FormatKind == TExportFormat::efCondensedRanges;
  TGlyphRow row;
  row.GID = aGlyph.GlyphIndex();
  row.GlyphName = aGlyph.Name();
  // The default master's metrics; a glyph without that layer gets zeros.
  if (const TGlyphLayerMaster* layer = aGlyph.Layers().DefaultMaster()) {
    row.LSB = layer->Metrics().IntValueLSB();
    row.RSB = layer->Metrics().IntValueRSB();
    row.AW = layer->Metrics().IntValueAW();
  }
  const TCharacterSelection& codes = aGlyph.CodePoints();
  if (codes.Count() == 0) {
    // The row keeps code point -1. A list of ranges has no place for a glyph without a code point.
    if (!ranges && !fOpts.ExcludeUnencoded) fRows.push_back(row);
    return;
  }
  for (int i = 0; i < codes.Count(); ++i) {
    const int64_t c = codes.Items(i);
    // Each code point is tested by itself. A glyph whose code points are all private use gives no
    // row, not even one as unencoded.
    if (fOpts.ExcludePUA && IsPrivateUseCodePoint(c)) continue;
    // Ranges need the bare numbers only, so no row is made and the name callbacks are not asked.
    if (ranges) {
      fCodePoints.push_back(uint32_t(c));
      ++fExportedCPs;
      continue;
    }
    TGlyphRow coded = row;
    coded.CodePoint = c;
    // The callbacks are optional; without them the block and script fields stay empty.
    if (OnGetBlockName) coded.BlockName = OnGetBlockName(int32_t(c));
    if (OnGetScriptName) coded.ScriptName = OnGetScriptName(int32_t(c));
    fRows.push_back(coded);
    ++fExportedRows;
  }
}

void TGlyphPropertiesExporter::BuildFlatList() {
  // Code point order puts unencoded glyphs first, as -1 is below every code point, and glyphs that
  // share a code point follow by index. In glyph order the stable sort keeps a glyph's code points
  // in the order they were collected.
  if (fOpts.Ordering == TExportOrdering::eoByCodePoint)
    std::stable_sort(fRows.begin(), fRows.end(), [](const TGlyphRow& a, const TGlyphRow& b) {
      return a.CodePoint != b.CodePoint ? a.CodePoint < b.CodePoint : a.GID < b.GID;
    });
  else
    std::stable_sort(fRows.begin(), fRows.end(), [](const TGlyphRow& a, const TGlyphRow& b) { return a.GID < b.GID; });
  glyphproperties::TStringBuilderEx builder(fOpts.Delimiter, fOpts.Enclosure, 65536);
  // Gathered in enum order, which fixes the order of the columns for the header and the rows
  // alike.
  std::vector<TGlyphColumn> columns;
  for (int c = 0; c < EnumCount<TGlyphColumn>; ++c)
    if (fOpts.Columns.Contains(TGlyphColumn(c))) columns.push_back(TGlyphColumn(c));
  if (fOpts.IncludeColumnNames) {
    builder.ResetEmit();
    for (TGlyphColumn column : columns) builder.Emit(GlyphColumnName(column));
    builder.Append(kBreak);
  }
  for (const TGlyphRow& row : fRows) {
    builder.ResetEmit();
    for (TGlyphColumn column : columns) {
      switch (column) {
        case TGlyphColumn::gcGlyphIndex: builder.Emit(QString::number(row.GID)); break;
        case TGlyphColumn::gcCodePoint:
          // Unencoded rows get a blank instead of a formatted -1.
          builder.Emit(row.CodePoint < 0 ? QStringLiteral(" ") : FormatIntegerAsCodePoint(int32_t(row.CodePoint)));
          break;
        case TGlyphColumn::gcCharacter: builder.Emit(CharacterField(row.CodePoint)); break;
        case TGlyphColumn::gcGlyphName: builder.Emit(row.GlyphName); break;
        case TGlyphColumn::gcUnicodeBlock: builder.Emit(row.BlockName); break;
        case TGlyphColumn::gcScript: builder.Emit(row.ScriptName); break;
        case TGlyphColumn::gcLSB: builder.Emit(QString::number(row.LSB)); break;
        case TGlyphColumn::gcRSB: builder.Emit(QString::number(row.RSB)); break;
        case TGlyphColumn::gcAW: builder.Emit(QString::number(row.AW)); break;
      }
    }
    builder.Append(kBreak);
  }
  fText = builder.Text();
}

// Sorts the code points and joins neighbours into runs: 0x41, 0x42, 0x43 and 0x45 give two ranges,
// 0x41 to 0x43 and 0x45 alone.
void TGlyphPropertiesExporter::BuildRanges() {
  fText.clear();
  fRangeCount = 0;
  // The code below needs a first value and a trailing separator to cut.
  if (fCodePoints.empty()) return;
  std::vector<uint32_t> values = fCodePoints;
  std::sort(values.begin(), values.end());
  // A repeated value is not end + 1 and would split a run in two. The work is done on a copy, so
  // the collected list stays as it was.
  values.erase(std::unique(values.begin(), values.end()), values.end());
  QString text;
  text.reserve(4096);
  const auto write = [&](uint32_t aStart, uint32_t aEnd) {
    text += FormatIntegerAsCodePoint(int32_t(aStart));
    // A run of one is written as a single code point, without the dash.
    if (aEnd != aStart) text += QChar(0x2013) + FormatIntegerAsCodePoint(int32_t(aEnd));
    text += QStringLiteral(", ");
    ++fRangeCount;
  };
  uint32_t start = values[0], end = values[0];
  for (size_t i = 1; i < values.size(); ++i) {
    if (values[i] == end + 1) {
      end = values[i];
      continue;
    }
    write(start, end);
    start = end = values[i];
  }
  // The loop writes a run only when the next one begins, so the last is still open here.
  write(start, end);
  // Removes the comma and space behind the last range.
  text.chop(2);
  fText = text;
}

void TGlyphPropertiesExporter::BuildText() {
  if (fOpts.FormatKind == TExportFormat::efCondensedRanges)
    BuildRanges();
  else
    BuildFlatList();
}

// The path is checked before anything is built, so a missing one fails early.
void TGlyphPropertiesExporter::Finish(IUIService& aUI) {
  if (fOpts.FileFormat == TExportFileFormat::ffFile && fOpts.OutputPath.isEmpty())
    RaiseError(QStringLiteral("OutputPath is required for file export."));
  BuildText();
  if (fOpts.FileFormat == TExportFileFormat::ffClipboard) {
    aUI.CopyTextToClipboard(fText);
    return;
  }
  // The byte-order mark goes into the file only; the clipboard gets the bare text.
  const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + fText.toUtf8();
  SaveFileSafely(fOpts.OutputPath, [&](TStream& aStream) { aStream.WriteBuffer(bytes.constData(), bytes.size()); });
}

}  // namespace qm
