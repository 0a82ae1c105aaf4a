#pragma once
// The readers of artwork files (SVG, PDF and Illustrator, EPS and
// PostScript) as the outline import uses them. Each reader's unit registers
// its maker here when it is built; a kind without a registered reader
// cannot be read, and the import reports the file as not supported.
#include <QString>

#include <functional>
#include <memory>

#include "fontdata/fontdata.geometry.h"
#include "foundation/classes.streams.h"
#include "geometry/geometry.contourlist.h"

namespace qm {

// SVG artwork into contours.
class TSVGConverter {
 public:
  virtual ~TSVGConverter() = default;
  virtual void LoadFromFile(const QString& aFileName) = 0;
  virtual void LoadFromStream(TStream& aStream) = 0;
  TOutlineContours fContours{true};
};

// What the EPS and PDF readers leave for the content-stream interpreter.
class TArtworkDocument {
 public:
  virtual ~TArtworkDocument() = default;
  virtual void LoadFromFile(const QString& aFileName) = 0;
  virtual void LoadFromStream(TStream& aStream) = 0;
  bool TheBoundingBoxValid = false;
  double TheBoundingBoxLeft = 0;
  double TheBoundingBoxTop = 0;
  double TheBoundingBoxRight = 0;
  double TheBoundingBoxBottom = 0;
  TMemoryStream ContentsStream;
  bool ProcessRelativeCurve = false;
};

// EPS and Illustrator files.
class TEPSDocument : public TArtworkDocument {};

// PDF files; IllustratorStream holds the Illustrator private data.
class TPSDocument : public TArtworkDocument {
 public:
  TMemoryStream IllustratorStream;
};

// Runs a PDF or PostScript content stream and appends the drawn paths.
using TContentStreamToContours = std::function<void(TStream& aContents, TOutlineContours& aContours,
                                                    const TDoubleRect& aBoundingBox, bool aRelativeCurves)>;

struct TArtworkReaders {
  std::function<std::unique_ptr<TSVGConverter>()> MakeSVGConverter;
  std::function<std::unique_ptr<TEPSDocument>()> MakeEPSDocument;
  std::function<std::unique_ptr<TPSDocument>()> MakePSDocument;
  TContentStreamToContours ContentStreamToContours;
};

// The registered readers (main thread); empty members until a reader registers.
TArtworkReaders& ArtworkReaders();

}  // namespace qm
