#pragma once
// The glyph problem report: a tree of nodes that name a glyph, a layer, a
// group of one kind of problem and its lines (an element, a point or a
// position), and the builder that walks a glyph's layers, turns what their
// issue caches and the compatibility analysis found into such nodes, and
// applies the automatic fixes. The validation panel and the font validation
// run use it; the captions are fixed English texts.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"

namespace qm {

class TBaseLayer;
class TFontContainer;
class TGlyphContainer;
class TGlyphLayerNew;
class TValidationDetails;

enum class TValidationReportType : uint8_t {
  vrtNone,
  vrtGlyph,
  vrtLayer,
  vrtDuplicateContour,
  vrtContourFewPoints,
  vrtScaled,
  vrtMissingExtremes,
  vrtRedundantPoints,
  vrtDuplicateKnots,
  vrtIntersecting,
  vrtIncorrectContourDirection,
  vrtIncompatibleLayer,
  vrtKinks,
  vrtNoProblems
};

// The position of the kind's icon in the shared icon lists; -1 for none.
int ValidationReportImageIndex(TValidationReportType aType);

// One node of the report and its subtree, which it owns.
class TRecurReportList {
 public:
  TRecurReportList() = default;
  TRecurReportList(const TRecurReportList&) = delete;
  TRecurReportList& operator=(const TRecurReportList&) = delete;

  std::vector<std::unique_ptr<TRecurReportList>> TheList;
  QString fCaption;
  TValidationReportType fValidationReportType = TValidationReportType::vrtNone;
  int GlyphIndex = -1;
  TCoordinatePoint Coordinate;
  int ElementIndex = 0;
  int PointIndex = 0;
  TValidationDetailType HasValidData = TValidationDetailType::dtUnknown;
  const TBaseLayer* InterpolationLayer1 = nullptr;  // not owned
  const TBaseLayer* InterpolationLayer2 = nullptr;  // not owned

  // Each form appends a child that takes this node's two layers.
  TRecurReportList* Add(int aGlyphIndex, const QString& aCaption, TValidationReportType aType);
  TRecurReportList* Add(int aGlyphIndex, const QString& aCaption, TValidationReportType aType,
                        const TCoordinatePoint& aCoordinate);
  TRecurReportList* Add(int aGlyphIndex, const QString& aCaption, TValidationReportType aType, int aElementIndex,
                        int aPointIndex);
  TRecurReportList* Add(int aGlyphIndex, const QString& aCaption, TValidationReportType aType, int aElementIndex);
  // The child's layers are these two.
  TRecurReportList* Add(int aGlyphIndex, const QString& aCaption, TValidationReportType aType,
                        const TBaseLayer* aInterpolationLayer1, const TBaseLayer* aInterpolationLayer2);
  // One plain line per detail that names a point, else a position, else an
  // element; a detail naming none is left out.
  void AddValidationDetails(const TValidationDetails& aValidationDetails);
  void Clear() { TheList.clear(); }
  TRecurReportList* Get(int aIndex) const;  // raises EListError outside the list
  int Count() const { return static_cast<int>(TheList.size()); }
  TValidationReportType ValidationReportType() const { return fValidationReportType; }
  // Groups show their number of lines after the caption.
  QString DisplayString() const;
  int ImageIndex() const { return ValidationReportImageIndex(fValidationReportType); }
};

class TProblemReportBuilder {
 public:
  TProblemReportBuilder() = default;
  TProblemReportBuilder(const TProblemReportBuilder&) = delete;
  TProblemReportBuilder& operator=(const TProblemReportBuilder&) = delete;

  // ---- options
  bool FixValidations = false;
  bool TestDuplicateComponents = true;
  bool TestEmptyComponents = true;
  bool TestDuplicateContours = true;
  bool TestContoursWithIncorrectDirection = true;
  bool TestIntersectingContours = true;
  bool TestOffCurveExtremeCoordinates = true;
  bool TestContoursWithOneOrTwoPoints = true;
  bool TestRedundantPoints = true;
  bool TestSuspiciousPoints = true;
  bool TestDuplicateKnots = true;
  bool AllowOffCurveDiagonals = false;
  double TheMaximumRedundantOffCurvePointDistance = 0;
  bool AllowOnCurveDiagonals = false;
  double TheMaximumRedundantOnCurvePointDistance = 0;
  bool TestIntersectingComponents = true;
  // The compatibility fix and HasFixableIssuesOnLayer; the report itself
  // always lists incompatible masters.
  bool TestIncompatibleLayers = true;
  bool LocalExtremeCoordinatesDetection = false;
  bool TestScaledComponents = true;
  // Differing component transformations count as incompatible.
  bool TestUnbalancedComponents = false;
  // For the font run, which decides whether to call FixKinks.
  bool TestInterpolationKinks = false;

  // The document: its master count and layer names. Set before any report.
  TFontContainer* FontContainer = nullptr;

  // The whole report of one glyph under aReportList: nothing for a glyph
  // without problems.
  void AddGlyphReport(TGlyphContainer* aGlyphContainer, TRecurReportList* aReportList);
  // The outline checks of one layer under a glyph header (a fresh builder).
  void AddLayerReport(TGlyphLayerNew* aLayer, TRecurReportList* aReportList);
  // Incompatible masters and kinks between adjacent masters.
  void AddGlyphInterpolationReport(TGlyphContainer* aGlyphContainer, TRecurReportList* aReportList);
  void AddSmartComponentReport(TGlyphContainer* aGlyphContainer, TRecurReportList* aReportList);

  bool HasFixableIssuesOnLayer(TGlyphLayerNew* aLayer);
  // Runs every enabled fix on the layer; true when one changed it. Nothing
  // without FixValidations.
  bool FixLayer(TGlyphLayerNew* aLayer);
  // Moves smooth nodes so that instances between adjacent masters no longer
  // bend there; true when one moved.
  bool FixKinks(TGlyphContainer* aGlyphContainer);

 private:
  bool IsMultiMaster() const;
  void EnsureGlyphHeader(TGlyphContainer* aGlyphContainer, TRecurReportList* aList);
  void EnsureGlyphHeaderForLayer(TGlyphLayerNew* aLayer, TRecurReportList* aList);
  void EnsureLayerHeader(TGlyphLayerNew* aLayer, TRecurReportList* aList);
  TRecurReportList* EnsureInterpolationItem(TGlyphContainer* aGlyphContainer, TRecurReportList* aList);
  // The parent of "Compatibility issues" and "Kinks": the "Interpolation"
  // node when one is made or due, else the list itself.
  TRecurReportList* InterpolationParent(TGlyphContainer* aGlyphContainer, TRecurReportList* aList);
  bool HasReportableCompatibilityIssues(TGlyphLayerNew* aLayer);
  void AddCompatibilityIssues(TGlyphLayerNew* aLayer, TRecurReportList* aParent);
  void AddLayerIssues(TGlyphLayerNew* aLayer, TRecurReportList* aList);
  void AddKinkReport(TGlyphContainer* aGlyphContainer, TRecurReportList* aReportList);
  QString LayerName(const TGlyphLayerNew* aLayer) const;
  void AddGroup(TGlyphLayerNew* aLayer, TRecurReportList* aList, const QString& aCaption,
                TValidationReportType aType, const TValidationDetails& aDetails);

  bool fNeedsHeaderGlyph = false;
  bool fNeedsHeaderLayer = false;
  bool fNeedsInterpolation = false;
  TRecurReportList* fReportItemGlyph = nullptr;          // not owned
  TRecurReportList* fReportItemActive = nullptr;         // not owned
  TRecurReportList* fReportItemInterpolation = nullptr;  // not owned
};

// The report as text: one line per node below aRoot, depth first, two
// blanks per level before its DisplayString.
QStringList ValidationReportLines(const TRecurReportList& aRoot);
// Those lines written as UTF-16 LE with a byte-order mark and CR LF; false
// with aError set when the file cannot be written.
bool SaveValidationReport(const TRecurReportList& aRoot, const QString& aPath, QString& aError);

}  // namespace qm
