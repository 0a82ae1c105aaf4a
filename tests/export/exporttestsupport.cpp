/*
 * Carries fonts into documents and back out as bytes, so that tests can compare exports in memory
 * or by folder. The import helpers fill a document the caller owns, and ImportAndExport chains one
 * of them with ExportToBytes. Settings are process-wide state, which TFreshUserSettings swaps for
 * its lifetime.
 */
#include "export/exporttestsupport.h"

#include <QDir>
#include <QFile>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "export/exportoptions.h"
#include "export/opentypeexporter.h"
#include "foundation/classes.streams.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "support/fontfiles.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace qmtest {

QByteArray ExportToBytes(TFontContainer& aDoc, TAbstractTTFExportOptions& aOptions, QStringList* aWarnings) {
  TOpenTypeExporter exporter(aDoc, aOptions);
  TMemoryStream out;
  exporter.ExportToStream(out);
  // Read after the export has run; the assignment replaces whatever the caller's list held.
  if (aWarnings) *aWarnings = exporter.Warnings();
  return out.Bytes();
}

void ImportWithSourceNames(TFontContainer& aDoc, const QString& aPath) {
  TOpenTypeImporter importer(aDoc);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(aPath);
}

void ImportWithSourceNames(TFontContainer& aDoc, const QByteArray& aFont) {
  TOpenTypeImporter importer(aDoc);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  TMemoryStream stream(aFont);
  importer.ImportFromStream(stream);
}

QByteArray ImportAndExport(TFontContainer& aDoc, const QString& aPath, TAbstractTTFExportOptions& aOptions,
                           QByteArray* aBlockBefore) {
  ImportWithSourceNames(aDoc, aPath);
  if (aBlockBefore) *aBlockBefore = FontBlockBytes(aDoc);
  // Written into the caller's own options, so the choice stays set for later exports with the same
  // object.
  aOptions.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
  return ExportToBytes(aDoc, aOptions);
}

QMap<QString, QByteArray> FilesIn(const QString& aFolder) {
  QMap<QString, QByteArray> files;
  for (const QString& name : QDir(aFolder).entryList(QDir::Files)) {
    QFile file(QDir(aFolder).filePath(name));
    // A file that cannot be opened is left out, so it looks the same as a missing one. The map
    // sorts by name, so comparing two folders does not depend on listing order.
    if (file.open(QIODevice::ReadOnly)) files.insert(name, file.readAll());
  }
  return files;
}

QStringList GlyphNamesOf(TFontContainer& aDoc) {
  QStringList names;
  for (TGlyphContainer* glyph : aDoc) names << glyph->Name();
  return names;
}

namespace {

void CopySettings(const TAppSettings& aFrom, TAppSettings& aTo) {
// Expands to one assignment per entry of the settings list; a member outside that list is not
// copied.
#define QM_COPY_SETTING(Type, Name, Default) aTo.Name = aFrom.Name;
  QM_APP_SETTINGS_MEMBERS(QM_COPY_SETTING)
#undef QM_COPY_SETTING
}

}  // namespace

TFreshUserSettings::TFreshUserSettings() {
  // Save first: the next line overwrites the live settings with those of a default-constructed
  // object.
  CopySettings(AppSettings(), fSaved);
  CopySettings(TAppSettings(), AppSettings());
}

TFreshUserSettings::~TFreshUserSettings() { CopySettings(fSaved, AppSettings()); }

void EditEveryOutline(qm::TFontContainer& aDoc) {
  aDoc.BeginUpdate();
  for (qm::TGlyphContainer* glyph : aDoc)
    for (const auto& layer : glyph->Layers()) {
      qm::TOutlineBase& outline = layer->Outline();
      outline.MoveOutline(3, -2);
      // These edits go through the point pointers, past the outline's own methods, after
      // MoveOutline has had its turn.
      for (const qm::TOutlineElement* e : outline.Elements())
        if (const qm::TOutlinePath* path = e->AsPath())
          for (qm::TTrueTypePoint* point : path->Contour()) point->Coordinate.X += 1;
      outline.BoundingBox();
    }
  aDoc.EndUpdate();
}

}  // namespace qmtest
