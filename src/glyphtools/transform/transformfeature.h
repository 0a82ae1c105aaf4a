#pragma once
// The base of the transformation steps a transform script is made of: how a
// step is applied to a glyph on the layers a target names, what it keeps
// during one run over a range (the glyphs it refused, and the matrices it
// applied to base glyphs, which composites later in the run follow), and the
// text routines of the script's setting elements.
//
// A step changes the document directly and knows nothing of undo; its
// caller holds the document's update and mutation brackets, saves each
// glyph's state before its first change and visits the glyphs in the order
// of a dependency plan. A step object is used by one thread at a time.
#include <QDomElement>
#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "foundation/utils.exceptions.h"
#include "outline/outlineelements.h"

namespace qm {

class TBaseLayer;
class TCompositeMember;
class TFontContainer;
class TGlyphContainer;
class TGlyphLayerMaster;
class TMetricsInstance;
class TTransformDependencyPlan;

QM_DECLARE_EXCEPTION(ETransformFeature, Exception)

// The step kinds; the values are those stored nowhere but in the order of
// the catalogue, so they never change.
enum class TFeature : uint8_t {
  fNone,
  fGlyphOverrideRangeByCodepoints,
  fGlyphOverrideRangeByGlyphNames,
  fGlyphInsertGlyphs,
  fGlyphInsertCharacters,
  fGlyphCompleteComposites,
  fGlyphDecomposeComposites,
  fOutlinePosition,
  fOutlineMove,
  fOutlineRotate,
  fOutlineScale,
  fOutlineMirror,
  fOutlineSkew,
  fOutlineOnOffCurve,
  fOutlineOptimize,
  fOutlineFixContourDirection,
  fOutlineRound,
  fOutlineRoundCorners,
  fOutlineJoinContours,
  fMetricsLeftSideBearing,
  fMetricsWidth,
  fMetricsBearings,
  fMetricsCenterGlyph,
  fEffectsItalic,
  fEffectsBold,
  fEffectsThin,
  fEffectsHollow,
  fEffectsInverse,
  fEffectsRandomPointMovement,
  fEffectsRandomOnOffCurve,
  fOtherComments
};
QM_ENUM_LAST(TFeature, fOtherComments)

enum class TTransformSkipReason : uint8_t {
  tsrBaseOutsideRange,
  tsrStrokedPath,
  // The step would have put a coordinate outside -32768..32767; the glyph
  // was put back as it was.
  tsrCoordinatesOutOfRange,
  // The step would have given a master an advance width outside 0..65535,
  // which no font stores; the glyph was put back as it was.
  tsrAdvanceOutOfRange
};
QM_ENUM_LAST(TTransformSkipReason, tsrAdvanceOutOfRange)

struct TSkippedGlyph {
  int32_t GlyphIndex = 0;
  TTransformSkipReason Reason = TTransformSkipReason::tsrBaseOutsideRange;
};

// The localised caption of a kind; empty for fNone and values beyond the table.
QString GetFeatureCaption(TFeature aFeature);
// The caption of a category of the step tree, 1 to 5; empty otherwise.
QString GetCategoryCaption(int aCategory);

class TBaseTransformFeature {
 public:
  TBaseTransformFeature(const TBaseTransformFeature&) = delete;
  TBaseTransformFeature& operator=(const TBaseTransformFeature&) = delete;
  virtual ~TBaseTransformFeature();

  TFeature Feature() const { return fFeature; }
  QString Caption() const { return GetFeatureCaption(fFeature); }
  // The element name of the step in a script.
  virtual QString GetName() const = 0;

  // ---- settings
  // Every child element of the step's element, in order; text and other
  // nodes are ignored.
  void ReadXMLProperties(const QDomElement& aElement);
  virtual void ReadXMLProperty(const QDomElement& aChild) = 0;
  // aXML with the step's setting lines appended.
  virtual QString AddToXMLString(const QString& aXML) const = 0;
  virtual QString ToFullString() const = 0;
  // ToFullString cut to 200 UTF-16 units.
  QString ToShortString() const;

  // ---- running
  // Every master layer of the glyph; a glyph index outside the font raises.
  void Perform(TFontContainer& aFont, int32_t aGlyphIndex);
  // The layers aTarget names: the glyph's layer of aLayer, all master
  // layers or the visible ones; the font-wide targets do nothing.
  virtual void Perform(TFontContainer& aFont, int32_t aGlyphIndex, const TBaseLayer* aLayer,
                       TSelectionTarget aTarget);
  // Empties Skipped and the base maps before a run.
  virtual void ResetRun();
  const std::vector<TSkippedGlyph>& Skipped() const { return fSkipped; }
  void AddSkipped(int32_t aGlyphIndex, TTransformSkipReason aReason);
  TTransformDependencyPlan* DependencyPlan() const { return fDependencyPlan; }
  // Before the run changes anything: the steps that reset side bearings
  // note the bearings and ink boxes of the plan's glyphs here, so that a
  // composite is measured as it was, not as its already transformed bases
  // make it look.
  void SetDependencyPlan(TTransformDependencyPlan* aPlan);
  // Answers, for a component, the matrix its base glyph was transformed
  // with earlier in this run; handed to the outline's transforms.
  const TBaseTransformLookup* BaseLookup() const { return &fLookup; }
  bool TryGetBaseMap(const TCompositeMember& aMember, TCM& aMatrix) const;
  // A glyph put back as it was: its composites no longer follow it.
  void ForgetBaseMaps(int32_t aGlyphIndex);

 protected:
  explicit TBaseTransformFeature(TFeature aFeature);

  // Applies the step to the current layer (the context fields below).
  virtual void TransformLayer() {}
  // One layer application: hinting removed, a metrics instance of the
  // layer's master for TransformLayer, the selection cleared afterwards.
  void ApplyToLayer(TFontContainer& aFont, TGlyphContainer& aGlyph, TGlyphLayerMaster& aLayer);
  // After transforming the current layer with aMatrix and resetting its
  // bearings: aInkLeft is the ink's left edge before the reset.
  void RecordBaseMap(int32_t aGlyphIndex, TGlyphLayerMaster& aLayer, const TCM& aMatrix, double aInkLeft);
  bool FindBaseLayer(const TCompositeMember& aMember, TGlyphLayerMaster*& aLayer) const;
  // The whole-unit side bearings and the ink box of a layer of the current
  // glyph as they were when the plan was set; the present ones without.
  struct TLayerStart {
    int32_t Left = 0;
    int32_t Right = 0;
    TDoubleRect Ink;
  };
  TLayerStart LayerStart(TGlyphLayerMaster& aLayer) const;
  virtual bool MeasuresBeforeRun() const { return false; }
  static TGlyphContainer* GlyphAt(TFontContainer& aFont, int32_t aGlyphIndex);
  [[noreturn]] void RaiseUnknownAttribute(const QDomElement& aChild) const;

  // The clipping ascender and descender (negative) of the current layer's master.
  int32_t ClippingAscender() const;
  int32_t ClippingDescender() const;

  TFeature fFeature;
  TFontContainer* fFontContainer = nullptr;
  TGlyphContainer* fGlyph = nullptr;
  TGlyphLayerMaster* fGlyphLayer = nullptr;
  std::unique_ptr<TMetricsInstance> fMetricsInstance;
  bool fAcrossLayers = false;

 private:
  class TLookup : public TBaseTransformLookup {
   public:
    explicit TLookup(const TBaseTransformFeature& aOwner) : fOwner(aOwner) {}
    bool Lookup(const TCompositeMember& aMember, TCM& aBaseMatrix) const override {
      return fOwner.TryGetBaseMap(aMember, aBaseMatrix);
    }

   private:
    const TBaseTransformFeature& fOwner;
  };
  static uint64_t BaseMapKey(int32_t aGlyphIndex, const TGlyphLayerMaster& aLayer);

  TTransformDependencyPlan* fDependencyPlan = nullptr;
  std::vector<TSkippedGlyph> fSkipped;
  std::unordered_map<uint64_t, TCM> fBaseMaps;
  std::unordered_map<uint64_t, TLayerStart> fStarts;
  TLookup fLookup{*this};
};

// The reference point of the rotate, scale and skew steps.
class TTransformFeatureAround : public TBaseTransformFeature {
 public:
  int32_t AroundType = 0;
  int32_t AroundCorner = 0;  // TCornerKind's ordinal; other values give (0, 0)
  int32_t AroundXPos = 0;
  int32_t AroundYPos = 0;

  QString AroundString() const;

 protected:
  using TBaseTransformFeature::TBaseTransformFeature;
  QString AddAroundToXMLString(const QString& aXML) const;
  bool ReadAroundProperty(const QDomElement& aChild);
  // The point of the current layer for types 0, 1 and 2, from its bearings
  // and ink as they were before the run; false otherwise.
  bool GetAroundPoint(TGlyphLayerMaster& aLayer, TCoordinatePoint& aPoint) const;
};

// A step without settings: its element has no children.
class TTransformFeatureNoSettings : public TBaseTransformFeature {
 public:
  void ReadXMLProperty(const QDomElement& aChild) override { RaiseUnknownAttribute(aChild); }
  QString AddToXMLString(const QString& aXML) const override { return aXML; }
  QString ToFullString() const override { return Caption(); }

 protected:
  using TBaseTransformFeature::TBaseTransformFeature;
};

// ---- the text of setting elements
// aText, aLine and CR LF.
QString AddXMLLine(const QString& aText, const QString& aLine);
// The element's text with each LF turned into CR LF; empty without children.
QString ReadXMLNodeText(const QDomElement& aElement);
// The same with the line feeds as the parser gives them. The percent-escaped
// lists read this way come back with exactly the line breaks they were saved
// with (their carriage returns are escaped, their line feeds are the file's).
QString ReadXMLNodeRawText(const QDomElement& aElement);
QString BoolToXMLText(bool aValue);
// True exactly for "TRUE" in any case.
bool XMLTextToBool(const QString& aText);
QString EscapeXMLText(const QString& aText);
QString EscapePercentText(const QString& aText);
QString UnescapePercentText(const QString& aText);
// The element's text as a decimal integer with an optional sign, or as a
// finite number with "." decimals; EConvertError otherwise.
int32_t ReadXMLInteger(const QDomElement& aElement);
double ReadXMLDouble(const QDomElement& aElement);
// "%.4f" and the like with "." whatever the locale.
QString FormatInvariant(const QString& aFormat, double aValue);
// Element names compare ignoring ASCII case.
bool SameXMLName(const QString& aName, const char* aExpected);

}  // namespace qm
