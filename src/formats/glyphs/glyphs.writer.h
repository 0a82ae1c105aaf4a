#pragma once
// The nodes of the .glyphs writer: the root fills the font-wide keys,
// masters, instances and the feature code; the glyph, layer and shape nodes
// fill one glyph record each. They read only the export copy.
#include <QString>
#include <QStringList>

#include <vector>

#include "formats/glyphs/glyphs.writer.brackets.h"
#include "formats/glyphs/glyphs.writer.tree.h"

namespace qm {

class TCompositeMember;
class TContour;
class TFEADecompiler;
class TFontContainer;
class TFontMaster;
class TGlyphContainer;
class TGlyphLayerDesignHelper;
class TGlyphLayerMaster;
class TGlyphLayerNew;
class TGlyphLayerSmart;
class TOutlineElement;
class TVarInstance;

// What one export run shares: the document copy, the warnings for the
// export's log and the numbers that make helper and smart layer ids unique.
struct TGlyphsWriteContext {
  explicit TGlyphsWriteContext(TFontContainer& aFont) : Font(aFont) {}
  TFontContainer& Font;
  QStringList Warnings;
  int64_t NextLayerNumber = 1;
  // The feature variations written as bracket layers.
  TGlyphsBrackets Brackets;
  // The master's place in the document's master list.
  int32_t MasterIndex(const TFontMaster* aMaster) const;
  int32_t DefaultMasterIndex() const;
  // Every primary master is a master of the file, also one that only some
  // glyphs have layers for (the format's builds read the others as not
  // varying there); the other locations are intermediate layers.
  bool WrittenAsMaster(const TFontMaster* aMaster) const;
};

// The side a metric key belongs to: 0 left, 1 right, 2 advance width, 3 top,
// 4 bottom, 5 advance height.
QString GlyphsMetricKey(const QString& aExpression, int32_t aSide, const QString& aGlyphName);
// The spelling of the metric-type table that equals aName ignoring case.
QString GlyphsMetricTypeFromName(const QString& aName);

class TGlyphsDictionaryShape : public TGlyphsDictionaryBase {
 public:
  void Decompose(TGlyphsWriteContext& aContext, const TGlyphContainer& aGlyph, const TOutlineElement& aElement);

 private:
  void AddPath(const TContour& aContour);
  void AddComponent(const TCompositeMember& aMember);
};

class TGlyphsDictionaryLayer : public TGlyphsDictionaryBase {
 public:
  void Decompose(TGlyphsWriteContext& aContext, TGlyphContainer& aGlyph, TGlyphLayerMaster& aLayer);
  void DecomposeSmartLayer(TGlyphsWriteContext& aContext, TGlyphContainer& aGlyph, TGlyphLayerSmart& aLayer);
  void DecomposeHelperLayer(TGlyphsWriteContext& aContext, TGlyphContainer& aGlyph, TGlyphLayerDesignHelper& aLayer);
  // The alternate's master layer as a bracket layer of the glyph it stands for.
  void DecomposeBracketLayer(TGlyphsWriteContext& aContext, const TGlyphsBracket& aBracket,
                             TGlyphLayerMaster& aLayer);

 private:
  void AddAnchors(TGlyphsWriteContext& aContext, TGlyphContainer& aGlyph, TGlyphLayerMaster& aLayer);
  void AddSmartAnchors(TGlyphLayerSmart& aLayer);
  void AddShapes(TGlyphsWriteContext& aContext, const TGlyphContainer& aGlyph, TGlyphsDictionaryBase& aTarget,
                 const TGlyphLayerNew& aLayer);
  static void AddHints(TGlyphsDictionaryBase& aTarget, const TGlyphLayerNew& aLayer);
  void AddLayerId(TGlyphsWriteContext& aContext, const QString& aName, const TFontMaster* aMaster);
  void AddWidth(const TGlyphLayerNew& aLayer);
};

class TGlyphsDictionaryGlyph : public TGlyphsDictionaryBase {
 public:
  void Decompose(TGlyphsWriteContext& aContext, TGlyphContainer& aGlyph);

 private:
  void AddLayers(TGlyphsWriteContext& aContext, TGlyphContainer& aGlyph);
};

class TGlyphsDictionaryMaster : public TGlyphsDictionaryBase {
 public:
  void Decompose(TGlyphsWriteContext& aContext, TFontMaster& aMaster);

 private:
  void AddCustomParameters(TGlyphsWriteContext& aContext, TFontMaster& aMaster);
  void AddMetricValues(TGlyphsWriteContext& aContext, TFontMaster& aMaster);
  void AddStemValues(TGlyphsWriteContext& aContext, TFontMaster& aMaster);
};

class TGlyphsDictionaryInstance : public TGlyphsDictionaryBase {
 public:
  void Decompose(TGlyphsWriteContext& aContext, const TVarInstance& aInstance);
};

class TGlyphsDictionaryRoot : public TGlyphsDictionaryBase {
 public:
  // The keys before the masters: format, units, date, family, version,
  // note, custom parameters, axes, metrics, stems and properties.
  void AddFontKeys(TGlyphsWriteContext& aContext);
  void CustomParameters(TGlyphsWriteContext& aContext);
  void AddAxes(TGlyphsWriteContext& aContext);
  void AddMetrics(TGlyphsWriteContext& aContext);
  void AddStems(TGlyphsWriteContext& aContext);
  void AddProperties(TGlyphsWriteContext& aContext);
  void AddMasters(TGlyphsWriteContext& aContext);
  void AddInstances(TGlyphsWriteContext& aContext);
  void AddGlyphs(TGlyphsWriteContext& aContext);
  void AddFeatureData(TGlyphsWriteContext& aContext);
  // The font's list of number names and each master's values of them.
  void AddNumberValues(const TFEADecompiler& aWriter, const std::vector<const TFontMaster*>& aMasters);
  // The feature code holds only lookups without rules, which no other code
  // calls: the feature is what a build makes from the anchors.
  static bool MadeFromAnchors(const std::vector<QString>& aCodes, size_t aIndex, const QString& aGlobal);
};

}  // namespace qm
