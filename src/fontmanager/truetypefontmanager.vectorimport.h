#pragma once
// Outlines from outside into the active layer of the selected glyphs: vector
// artwork pasted from drawing programs (SVG, then EPS or Illustrator data,
// then PDF), pictures pasted or drawn with the free-draw tool (traced into
// contours), and image files chosen in an open dialog. Each import that
// finds nothing usable shows one message and changes nothing; what it finds
// becomes one undoable add-contours step.
#include <QImage>
#include <QString>

#include "fontdata/fontdata.geometry.h"

namespace qm {

class Exception;
class TBitmapToContours;
class TMemoryStream;
class TStream;
class TTrueTypeFontManager;

class TVectorImportCommands {
 public:
  explicit TVectorImportCommands(TTrueTypeFontManager& aManager) : fManager(aManager) {}

  // The first kind the clipboard offers: SVG, EPS, PDF, then a picture.
  void ImportGlyphOutlineFromClipBoard();
  void ImportSVGFromClipBoard();
  void ImportEPSFromClipBoard();
  void ImportPDFFromClipBoard();
  void ImportImageFromClipBoard();
  // Traces the free drawing (threshold 192, no erosion, no smoothing); true
  // when contours were added under aTitle.
  bool ImportFromFreeDraw(const QImage& aBitmap, double aMultiplier, const TPoint& aPosition, const QString& aTitle);
  void ImportImage();

  // The first SVG format present into the stream; the caller opens the
  // clipboard.
  void GetSVGFromClipboard(TMemoryStream& aStream);
  void ImportSVGStream(TStream& aStream);
  void ImportEPSStream(TStream& aStream);
  void ImportVectorContents(TStream& aContents, const TDoubleRect& aBoundingBox, bool aRelativeCurves);
  bool TraceImportedBitmap(const QImage& aBitmap);

 private:
  bool ClipboardHasAny(const QStringList& aFormats);
  // The first of the formats present, read with the clipboard opened here.
  void ReadFirstFormat(const QStringList& aFormats, TMemoryStream& aStream);
  bool RunTrace(TBitmapToContours& aThread, const QString& aCaption);
  void NoVectorData();
  void InvalidVectorData(const Exception& aError);

  TTrueTypeFontManager& fManager;
};

}  // namespace qm
