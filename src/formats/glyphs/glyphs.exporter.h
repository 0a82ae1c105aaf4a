#pragma once
// Saving the document as a .glyphs file (format 3): a private copy with
// valid glyph names and without empty lookups is written as one tree, and
// the tree's text goes to the file through the safe save, so the user's file
// is replaced only by a complete one. The thread runs it behind the progress
// dialog; a cancelled save ends cancelled and writes nothing.
#include <QString>
#include <QStringList>

#include <memory>

#include "export/exportthreads.h"
#include "export/snapshotexportthread.h"

namespace qm {

class TFontContainer;
class TMemIniFile;

class TGlyphsDecompiler : public TBaseExporter {
  QM_OBJECTEX(TGlyphsDecompiler, Exception)

 public:
  // Copies aFontContainer and writes the copy; the document is not changed.
  void ExportToFile(TFontContainer& aFontContainer, const QString& aFileName);
  // Writes a copy the caller hands over (made on the document's thread).
  void ExportCopyToFile(std::unique_ptr<TFontContainer> aCopy, const QString& aFileName);
  // The whole file's text for a prepared copy; empty when aborted.
  QString GlyphsText(TFontContainer& aCopy);
  // Warnings of the last run (skewed components), also in the log.
  const QStringList& Warnings() const { return fWarnings; }

 private:
  static void FillMasterLayers(TFontContainer& aCopy);
  QStringList fWarnings;
};

class TGlyphsExportThread : public TSnapshotExportThread<TGlyphsDecompiler> {
  QM_OBJECTEX(TGlyphsExportThread, EThreadExException)

 public:
  // The copy is made here, on the document's thread. The export settings are
  // accepted for the callers' sake: the .glyphs save has no options.
  TGlyphsExportThread(TFontContainer& aFontContainer, const TMemIniFile* aExportSettings, const QString& aFile);
  ~TGlyphsExportThread() override;

 protected:
  void Write() override;

 private:
  QString fFile;
};

}  // namespace qm
