#pragma once
// Helpers of the export tests.
#include <QByteArray>
#include <QStringList>

namespace qm {
class TAbstractTTFExportOptions;
class TFontContainer;
}  // namespace qm

namespace qmtest {

// The document exported with the options as one font in memory.
QByteArray ExportToBytes(qm::TFontContainer& aDoc, qm::TAbstractTTFExportOptions& aOptions);

// The document's glyph names in glyph order.
QStringList GlyphNamesOf(qm::TFontContainer& aDoc);

}  // namespace qmtest
