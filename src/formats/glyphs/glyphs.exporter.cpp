#include "formats/glyphs/glyphs.exporter.h"

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "formats/glyphs/glyphs.writer.h"
#include "foundation/debug.logging.h"
#include "foundation/utils.safefile.h"
#include "layout/featureset.h"
#include "outline/glyphlayers.h"
#include "variations/variations.masters.h"

namespace qm {

void TGlyphsDecompiler::ExportToFile(TFontContainer& aFontContainer, const QString& aFileName) {
  if (Aborting()) return;
  auto copy = std::make_unique<TFontContainer>();
  copy->CloneFrom(aFontContainer);
  ExportCopyToFile(std::move(copy), aFileName);
}

void TGlyphsDecompiler::ExportCopyToFile(std::unique_ptr<TFontContainer> aCopy, const QString& aFileName) {
  if (Aborting()) return;
  TFontContainer& copy = *aCopy;
  copy.BeginUpdate();
  try {
    copy.ForceValidNames();
    copy.FeatureSet().RemoveEmptyLookups();
    FillMasterLayers(copy);
  } catch (...) {
    copy.EndUpdate(false);
    throw;
  }
  copy.EndUpdate(true);
  const QString text = GlyphsText(copy);
  if (Aborting()) return;
  const QByteArray bytes = text.toUtf8();
  SaveFileSafely(aFileName, [&](TStream& aStream) { aStream.WriteBuffer(bytes.constData(), bytes.size()); });
}

// A master of the file holds every glyph: the format's builds make one font
// source of each master, and a glyph missing from one is missing from the
// feature code's glyph set there, which stops the build. A glyph without a
// layer at a master gets the one the program interpolates there.
void TGlyphsDecompiler::FillMasterLayers(TFontContainer& aCopy) {
  TFontMasters& masters = aCopy.FontMasters();
  if (masters.Count() < 2) return;
  for (int32_t g = 0; g < aCopy.Count(); ++g) {
    TGlyphLayers& layers = aCopy.Items(g)->Layers();
    if (layers.IsEmpty()) continue;
    for (int m = 0; m < masters.Count(); ++m)
      if (masters.Items(m)->IsPrimary()) layers.ForceMaster(masters.Items(m), true);
  }
}

QString TGlyphsDecompiler::GlyphsText(TFontContainer& aCopy) {
  fWarnings.clear();
  DoProgress(QStringLiteral("Exporting glyphs file"), 26);
  TGlyphsWriteContext context(aCopy);
  aCopy.BeginUpdate();
  try {
    context.Brackets = TakeBracketLayers(aCopy);
  } catch (...) {
    aCopy.EndUpdate(false);
    throw;
  }
  aCopy.EndUpdate(true);
  TGlyphsDictionaryRoot root;
  root.AddFontKeys(context);
  if (Aborting()) return QString();
  root.AddMasters(context);
  if (Aborting()) return QString();
  root.AddInstances(context);
  if (Aborting()) return QString();
  root.AddGlyphs(context);
  root.AddFeatureData(context);
  fWarnings = context.Warnings;
  for (const QString& warning : fWarnings) TLogCollector::LogString(warning);
  if (Aborting()) return QString();
  return ExportGlyphsText(root);
}

TGlyphsExportThread::TGlyphsExportThread(TFontContainer& aFontContainer, const TMemIniFile*, const QString& aFile)
    : TSnapshotExportThread(QStringLiteral("TGlyphsExportThread"), aFontContainer), fFile(aFile) {}

TGlyphsExportThread::~TGlyphsExportThread() { TerminateAndWait(); }

// The exporter takes the copy over; a cancelled save stops at the
// exporter's next check and ends cancelled, not completed.
void TGlyphsExportThread::Write() {
  if (fSnapshot) fExporter->ExportCopyToFile(std::move(fSnapshot), fFile);
}

}  // namespace qm
