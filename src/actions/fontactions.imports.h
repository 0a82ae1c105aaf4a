#pragma once
// Importing artwork files into layers: UFO glyph files, SVG, PDF and
// Illustrator, EPS and PostScript, and raster images traced into contours.
// The record is the added-elements record of the add base.
#include <QString>
#include <QStringList>

#include <map>

#include "actions/fontactions.elements.h"
#include "glyphtools/tracing/bitmaptracing.h"

namespace qm {

class TActionOutlineImportFromFiles : public TActionOutlineAddElementsBase {
  QM_OBJECTEX(TActionOutlineImportFromFiles, Exception)

 public:
  using TActionOutlineAddElementsBase::TActionOutlineAddElementsBase;

  QStringList Files;
  // Each layer the action visits takes the next file.
  bool OnePerLayer = false;
  // Raster images are placed through the "Import Raster Image" dialog.
  bool ShowUI = false;

  // The raster dialog is asked for before the undo step opens.
  void Prepare() override;
  void SkipLayer() override;
  void PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) override;

 private:
  // False when the file could not be imported (the user is told).
  bool ImportFile(const QString& aFileName, TOutlineElements& aElements, int32_t aGlyphIndex);
  void AddContentStreamContours(TOutlineElements& aElements, TStream& aContents, const TDoubleRect& aBox,
                                bool aRelativeCurves);
  void TraceImage(const QString& aFileName, TOutlineElements& aElements, bool& aDone);
  void Unsupported();

  int fIndex = 0;
  bool fQuiet = false;
  // The dialog's answers per image file; a file the dialog was cancelled for
  // has none.
  std::map<QString, TBitmapTraceSettings> fTraceSettings;
};

}  // namespace qm
