#pragma once
// SVG artwork into cubic contours: the element walk (groups, definitions
// reached by `use`, transforms) and the final flip from SVG's downward y axis
// by the root's viewBox or height, or the box Inkscape puts on the clipboard.
// Styles, strokes, clipping, text and images are not read: every shape
// becomes a filled outline.
#include <QDomElement>

#include <memory>
#include <vector>

#include "formats/artwork/artworkreaders.h"

namespace qm {

enum class TInitialCoordinateSystem : uint8_t {
  icsNone,
  icsBasedOnViewBox,
  icsBasedOnHeight,
  icsBasedOnInkscapeClipboard
};

class TSVGArtworkConverter : public TSVGConverter {
 public:
  void LoadFromFile(const QString& aFileName) override;
  void LoadFromStream(TStream& aStream) override;
  void LoadFromBytes(const QByteArray& aData);

  TOutlineContours& Contours() { return fContours; }
  TInitialCoordinateSystem InitialCoordinateSystem() const { return fInitialCoordinateSystem; }

  // The path reader's state and operations.
  void NewContour();
  void EnsureContour();
  TCoordinatePoint CurrentPoint() const;
  void CloseContour();
  void MultiplyTransformation(const TCM& aMatrix);
  TContour* CurrentContour() const { return fCurrentContour; }
  bool CurrentContourClosed() const { return fCurrentContourClosed; }
  void ForgetCurrentContour() { fCurrentContour = nullptr; }

  QChar fPrevCommand = QLatin1Char('-');
  // The control point of the last quadratic segment (for T and t).
  TCoordinatePoint fLastQuadraticControl{0, 0};

 private:
  void SetCoordinateSystem(const QDomElement& aRoot);
  void ConvertGroup(const QDomElement& aGroup);
  void ConvertElement(const QDomElement& aElement);
  void ConvertUse(const QDomElement& aElement);
  void ApplyTransformList(const QString& aText);
  QDomElement FindReference(const QDomElement& aParent, const QString& aReference) const;

  // Nesting below the root that is still converted.
  static constexpr int kMaxDepth = 16;
  // Elements converted per document: `use` chains that fan out end here.
  static constexpr int64_t kMaxConversions = 250000;

  QDomElement fRoot;
  TInitialCoordinateSystem fInitialCoordinateSystem = TInitialCoordinateSystem::icsNone;
  TCM fTransformationMatrix = MatrixIdentity();
  TContour* fCurrentContour = nullptr;
  bool fCurrentContourClosed = false;
  std::vector<TCM> fTransformationMatrixList;
  TCM fRepositionMatrix = MatrixIdentity();
  int fDepth = 0;
  int64_t fConversions = 0;
};

// Reads the SVG number at aPosition as text (sign, digits, one point, an
// exponent with its sign); spaces before it are skipped, and spaces after it
// when aSkipTrailing is set. Empty at the end of the text.
QString ReadNumberToken(const QString& aText, int& aPosition, bool aSkipTrailing);
// Two numbers with spaces or commas around them; (0, 0) at the end of the text.
TCoordinatePoint ReadCoordinatePair(const QString& aText, int& aPosition);
bool MoreNumbersFollow(const QString& aText, int aPosition);
// Executes one `d` value on the converter's current contour.
void ReadPathData(TSVGArtworkConverter& aConverter, const QString& aText);
void AddArc(TSVGArtworkConverter& aConverter, const TCoordinatePoint& aFrom, double aRX, double aRY,
            double aRotation, bool aLargeArc, bool aSweep, const TCoordinatePoint& aTo);

}  // namespace qm
