#pragma once
// The glyph property table: the chosen glyphs with index, code point,
// character, name, Unicode block and script and default metrics as delimited
// text, or their code points as a list of ranges; to the clipboard or to a
// UTF-8 file with a byte-order mark.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class IUIService;
class TGlyphContainer;

enum class TExportScope : uint8_t { esSelection, esEntireFont, esMarkedForExportDesktop, esMarkedForExportWeb };
enum class TExportFormat : uint8_t { efFlatList, efCondensedRanges };
enum class TExportOrdering : uint8_t { eoByCodePoint, eoByGlyphOrder };
enum class TExportFileFormat : uint8_t { ffClipboard, ffFile };
enum class TGlyphColumn : uint8_t {
  gcGlyphIndex, gcCodePoint, gcCharacter, gcGlyphName, gcUnicodeBlock, gcScript, gcLSB, gcRSB, gcAW
};
QM_ENUM_LAST(TGlyphColumn, gcAW)
using TGlyphColumns = TEnumSet<TGlyphColumn>;
enum class TExportFieldEnclosure : uint8_t { feNone, feDoubleQuote, feSingleQuote };

struct TExportOptions {
  TExportScope Scope = TExportScope::esEntireFont;
  TExportFormat FormatKind = TExportFormat::efFlatList;
  TExportOrdering Ordering = TExportOrdering::eoByCodePoint;
  TExportFileFormat FileFormat = TExportFileFormat::ffClipboard;
  TGlyphColumns Columns;
  bool ExcludePUA = false;
  bool ExcludeUnencoded = false;
  bool IncludeColumnNames = true;
  QChar Delimiter = QLatin1Char(',');
  TExportFieldEnclosure Enclosure = TExportFieldEnclosure::feNone;
  QString OutputPath;
};

// The header text of a column.
QString GlyphColumnName(TGlyphColumn aColumn);
// U+E000..U+F8FF, U+F0000..U+FFFFD, U+100000..U+10FFFD.
bool IsPrivateUseCodePoint(int64_t aCodePoint);

namespace glyphproperties {

// The row builder: fields with a delimiter between them, each enclosed when
// an enclosure is chosen (its own quote doubled inside); without one a
// field is written unchanged, also when it holds the delimiter.
class TStringBuilderEx {
 public:
  TStringBuilderEx(QChar aDelimiter, TExportFieldEnclosure aEnclosure, qsizetype aCapacity);
  void Emit(const QString& aText);
  void ResetEmit() { fEmitCounter = 0; }
  void Append(const QString& aText) { fText += aText; }
  const QString& Text() const { return fText; }

 private:
  QString fText;
  int32_t fEmitCounter = 0;
  QChar fDelimiter;
  TExportFieldEnclosure fEnclosure;
};

}  // namespace glyphproperties

using TBlockNameFunc = std::function<QString(int32_t aCodePoint)>;
using TScriptNameFunc = std::function<QString(int32_t aCodePoint)>;

class TGlyphPropertiesExporter : public TObjectEx {
  QM_OBJECTEX(TGlyphPropertiesExporter, EArgumentException)

 public:
  struct TGlyphRow {
    int32_t GID = 0;
    int64_t CodePoint = -1;  // -1: the glyph has no code point
    QString GlyphName;
    QString BlockName;
    QString ScriptName;
    int32_t LSB = 0;
    int32_t RSB = 0;
    int32_t AW = 0;
  };

  explicit TGlyphPropertiesExporter(const TExportOptions& aOptions);

  TBlockNameFunc OnGetBlockName;
  TScriptNameFunc OnGetScriptName;

  // Once per glyph in scope, in glyph order.
  void ConsiderGlyph(TGlyphContainer& aGlyph);
  // Builds the text and delivers it: to the clipboard through aUI, or to the
  // options' file. Raises "OutputPath is required for file export." for a
  // file without a path; file errors pass to the caller.
  void Finish(IUIService& aUI);
  // Builds the text without delivering it.
  void BuildText();
  const QString& AsText() const { return fText; }

  int32_t ExportedRowCount() const { return fExportedRows; }
  int32_t ExportedCodePointCount() const { return fExportedCPs; }
  int32_t RangeCount() const { return fRangeCount; }

 private:
  void BuildFlatList();
  void BuildRanges();

  TExportOptions fOpts;
  std::vector<TGlyphRow> fRows;
  std::vector<uint32_t> fCodePoints;
  QString fText;
  int32_t fExportedRows = 0;
  int32_t fExportedCPs = 0;
  int32_t fRangeCount = 0;
};

}  // namespace qm
