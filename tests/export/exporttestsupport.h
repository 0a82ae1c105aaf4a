#pragma once
// Helpers of the export tests.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include "document/globaldatamodulenon.h"
#include "foundation/applicationsettings.h"

namespace qm {
class TAbstractTTFExportOptions;
class TFontContainer;
}  // namespace qm

namespace qmtest {

// The document exported with the options as one font in memory.
// The export's messages go to aWarnings when given.
QByteArray ExportToBytes(qm::TFontContainer& aDoc, qm::TAbstractTTFExportOptions& aOptions,
                         QStringList* aWarnings = nullptr);

// The font opened with its own glyph names, not renamed on import: the
// names the oracles compare the export with.
void ImportWithSourceNames(qm::TFontContainer& aDoc, const QString& aPath);
void ImportWithSourceNames(qm::TFontContainer& aDoc, const QByteArray& aFont);

// The font at aPath opened with its own glyph names and exported with the
// options, which are set to write those names. aBlockBefore, when given,
// receives the document's FONT block between the import and the export.
QByteArray ImportAndExport(qm::TFontContainer& aDoc, const QString& aPath, qm::TAbstractTTFExportOptions& aOptions,
                           QByteArray* aBlockBefore = nullptr);

// The document's glyph names in glyph order.
QStringList GlyphNamesOf(qm::TFontContainer& aDoc);

// The files of aFolder by name, with their bytes.
QMap<QString, QByteArray> FilesIn(const QString& aFolder);

// Moves every outline of the document and every point of its paths, as an
// edit would while an export reads its copy.
void EditEveryOutline(qm::TFontContainer& aDoc);

// The reference data the program loads at start-up, while it lives: the
// friendly renaming and PostScript outputs take glyph names from the glyph
// list.
class TReferenceData {
 public:
  TReferenceData() { fModule.InitFontData(); }

 private:
  qm::TdmGlobalNon fModule;
};

// The application settings of a fresh user while it lives; those before
// come back after.
class TFreshUserSettings {
 public:
  TFreshUserSettings();
  ~TFreshUserSettings();
  TFreshUserSettings(const TFreshUserSettings&) = delete;
  TFreshUserSettings& operator=(const TFreshUserSettings&) = delete;

 private:
  qm::TAppSettings fSaved;
};

}  // namespace qmtest
