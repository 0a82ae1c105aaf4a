#pragma once
// Reading UFO glyph files (.glif, formats 1 and 2) into glyph outlines.
//
// Every file is first read into an intermediate outline of contour and
// component parts; the contours are then analysed for their curve kinds,
// the kind of the contours without curves is chosen for the whole import,
// and the outlines are written into the glyphs in passes, a component only
// after the glyph it references. The single-glyph import appends the
// outline of one file to an element list instead.
#include <QDomElement>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.types.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TFontContainer;
class TOutlineElements;
class TGlyphLayerNew;
class TUFOGlyphOutline;
class TUFOGlyphOutlines;
class TUFOImporter;

QM_DECLARE_EXCEPTION(EUFOImportError, Exception)

enum class UFOPointType : uint8_t { ufo_pt_move, ufo_pt_line, ufo_pt_offcurve, ufo_pt_curve, ufo_pt_qcurve };
QM_ENUM_LAST(UFOPointType, ufo_pt_qcurve)

using TBezierCurves = TEnumSet<TBezierCurve>;

struct TUFOPoint {
  double x = 0;
  double y = 0;
  UFOPointType tp = UFOPointType::ufo_pt_offcurve;
  bool smooth = false;
  QString name;

  // Raise "Unknown point type: %s" / "Unknown point smooth: %s".
  static UFOPointType TypeFromString(const QString& aValue);
  static bool SmoothFromString(const QString& aValue);
};

class TUFOPointList : public std::vector<TUFOPoint> {
 public:
  // The off-curve points right before point aIndex, wrapping, at most Count.
  int OffCurveSequenceBefore(int aIndex) const;
};

class TUFOGlyphPart {
 public:
  explicit TUFOGlyphPart(TUFOGlyphOutlines* aRoot) : Root(aRoot) {}
  virtual ~TUFOGlyphPart() = default;

  TUFOGlyphOutlines* Root;
  TBezierCurves BezierCurves;

  // Into the glyph's target layer (the default master, or its background).
  virtual void AddToGlyph(int32_t aGlyphIndex) = 0;
  virtual void AddToElements(TOutlineElements& aElements) = 0;
  virtual void Analyse() = 0;
  virtual bool IsReady() const = 0;
};

class TUFOGlyphContour : public TUFOGlyphPart {
 public:
  using TUFOGlyphPart::TUFOGlyphPart;

  TUFOPointList Points;
  bool Malformed = false;

  TUFOPoint& AddPoint() { return Points.emplace_back(); }
  void AddToGlyph(int32_t aGlyphIndex) override;
  void AddToElements(TOutlineElements& aElements) override;
  void Analyse() override;
  bool IsReady() const override { return true; }

 private:
  bool TryAsAnchor(int32_t aGlyphIndex);
  void AddAsCubic(TOutlineElements& aElements);
};

class TUFOGlyphComponent : public TUFOGlyphPart {
 public:
  using TUFOGlyphPart::TUFOGlyphPart;

  TUFOGlyphOutline* GlyphOutline = nullptr;  // not owned
  double xScale = 1, yScale = 1, xyScale = 0, yxScale = 0, xOffset = 0, yOffset = 0;

  void AddToGlyph(int32_t aGlyphIndex) override;
  void AddToElements(TOutlineElements& aElements) override;
  void Analyse() override {}
  bool IsReady() const override;
};

class TUFOGlyphOutline {
 public:
  explicit TUFOGlyphOutline(TUFOGlyphOutlines* aParent) : Parent(aParent) {}

  TUFOGlyphOutlines* Parent;
  int32_t GlyphIndex = -1;
  TBezierCurves BezierCurves;
  bool Processed = false;
  int32_t AdvanceWidth = 0;
  int32_t AdvanceHeight = 0;
  std::vector<std::unique_ptr<TUFOGlyphPart>> Parts;

  TUFOGlyphContour* AddContour();
  TUFOGlyphComponent* AddComponent();
  void PreProcess();
  // True when the outline was written.
  bool TryProcessing();
  void AddToContours(TOutlineElements& aElements);
  // The outlines its components reach, itself among them when they cycle.
  bool Reaches(const TUFOGlyphOutline* aTarget) const;
};

class TUFOGlyphOutlines {
 public:
  TUFOGlyphOutlines(TFontContainer* aFontContainer, TUFOImporter* aImporter)
      : fFontContainer(aFontContainer), fImporter(aImporter) {}

  std::vector<std::unique_ptr<TUFOGlyphOutline>> Items;
  bool BezierCurveIsKnown = false;
  TBezierCurve PreferredBezierCurve = TBezierCurve::bcCubicCFF;
  bool IsBackground = false;

  TFontContainer* FontContainer() const { return fFontContainer; }
  TUFOImporter* Importer() const { return fImporter; }
  void Init(int aCount);
  int IndexByName(const QString& aName) const;
  void PreProcess();
  void CheckRecursion() {}
  void AddGlyphAnchor(int32_t aGlyphIndex, const QString& aName, double aX, double aY);
  // The glyph's default master layer, or its background in the background pass.
  TGlyphLayerNew* TargetLayer(int32_t aGlyphIndex) const;

 private:
  TFontContainer* fFontContainer;
  TUFOImporter* fImporter;
};

class TUFOImporter {
 public:
  // aFileName: a UFO folder, or empty for the single-glyph import.
  TUFOImporter(TFontContainer* aFontContainer, const QString& aFileName);

  TFontContainer* FontContainer() const { return fFontContainer; }
  TUFOGlyphOutlines& Outlines() { return fOutlines; }
  // The object's warning log.
  const QStringList& Warnings() const { return fWarnings; }
  void Warn(const QString& aText) { fWarnings << aText; }
  bool FontWasCFF() const { return fFontWasCFF; }

  // Appends the outline of one .glif file to aElements; nothing else of the
  // file reaches the document.
  void ProcessSingleGlyph(TOutlineElements& aElements, int32_t aGlyphIndex, const QString& aFileName);
  void ReadGlifFile(int aOutlineIndex, const QString& aPath);
  // Writes the outlines in passes until a pass writes none.
  void ProcessOutlines();
  // The anchors read, after the features exist.
  void ApplyGlyphAnchors();
  void SetFullImport(bool aValue) { fFullImport = aValue; }

 private:
  struct TGlyphAnchor {
    int32_t GlyphIndex;
    double X, Y;
    QString Name;
  };

  void ReadGlyphElement(const QDomElement& aElement, TUFOGlyphOutline& aOutline);
  void ReadOutlineElement(const QDomElement& aElement, TUFOGlyphOutline& aOutline);
  void ReadComponentElement(const QDomElement& aElement, TUFOGlyphOutline& aOutline);
  void ReadContourElement(const QDomElement& aElement, TUFOGlyphOutline& aOutline);
  void ReadAnchorElement(const QDomElement& aElement, TUFOGlyphOutline& aOutline);
  QString OutlineName(const TUFOGlyphOutline& aOutline) const;

  TFontContainer* fFontContainer;
  QString fFileName;
  TUFOGlyphOutlines fOutlines;
  bool fFullImport = true;
  bool fFontWasCFF = false;
  std::vector<TGlyphAnchor> fAnchors;
  QStringList fWarnings;
};

}  // namespace qm
