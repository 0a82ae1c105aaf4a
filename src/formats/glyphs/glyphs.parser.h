#pragma once
// The reader of a .glyphs document: the token list becomes a value tree,
// which is then walked top-level key by top-level key into the document, in
// one update bracket. Every failure raises; the first one ends the load.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "featurecode/framework/parser.errors.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "formats/glyphs/glyphs.items.h"
#include "formats/glyphs/glyphs.tokens.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"

namespace qm {

class TAbstractFeatureSetLookup;
class TAnchorClass;
class TContour;
class TFontContainer;
class TFontMaster;
class TGlyphClass;
class TGlyphContainer;
class TGlyphLayerNew;
class TGSUBSimpleList;
class TCompositeMember;
class TVarAnchorSetList;
class TOutlineElements;
class TTagObject;
class TSingleNameList;
class TVarInstance;

// The whole file as text: an optional byte-order mark, then strict UTF-8.
// Raises EParserException naming the file (without its folder) otherwise.
QString ReadGlyphsTextFile(const QString& aFileName);

// The negative magnitude of a descent, whichever sign it was written with.
int32_t BelowBaseline(int32_t aValue);

using TOnGlyphsCheckAbort = std::function<void()>;
using TOnGlyphsProgress = std::function<void(TObjectEx* aSender, const QString& aTitle, int32_t aPercentage)>;

class TGlyphsParser : public TAbstractTokenParser<TGlyphsToken> {
  QM_OBJECTEX(TGlyphsParser, EParserException)

 public:
  // Dictionaries and lists nest at most this deep.
  static constexpr int32_t kMaxNesting = 512;

  TGlyphsParser(TGlyphsTokenList* aTokens, TCompilerOutput* aOutput);
  ~TGlyphsParser() override;

  QString Path;
  bool AsPackage = false;
  TOnGlyphsCheckAbort OnCheckAbort;
  TOnGlyphsProgress OnUpdateProgress;

  // Clears and fills the document; raises on every failure, leaving the
  // document empty.
  bool ParseFont(TFontContainer& aFontContainer);

  int32_t FormatVersion() const { return fFormatVersion; }
  TGlyphsItem& Root() const { return *fRoot; }
  const QStringList& TokenIssues() const { return fTokenIssues; }

  // The value tree of the token list alone, for tools and tests.
  void ParseTree();
  // One file of a package into aItem: its keys become the item's children.
  void ParseFile(TGlyphsItem& aItem, const QString& aFileName);

  // The lookup the font, master and instance readers share: the "value" of
  // the first entry named aName, unless that entry is disabled.
  static bool FindCustomParameter(const TGlyphsItem* aParameters, const QString& aName, TGlyphsItem*& aValue);

 private:
  // ---- the value tree
  void ParseRoot();
  void ParseDictionary(TGlyphsItem& aItem);
  void ParseKeyValue(TGlyphsItem& aItem, const TGlyphsToken* aKeyToken, const QString& aKey);
  void ParseScalarTail(TGlyphsItem& aItem);
  void ParseArray(TGlyphsItem& aItem);
  void SkipData();
  void EnterNesting();
  TGlyphsToken* Step();

  // ---- the walk
  void ParseDocument();
  void CheckAbort();
  void UpdateProgress(int32_t aPercentage);
  [[noreturn]] void Fail(const TGlyphsItem* aItem, const QString& aMessage);
  void Warn(const TGlyphsItem* aItem, const QString& aMessage);
  bool IsVersion2() const { return fFormatVersion == 2; }
  void ReadUnitsPerEm(const TGlyphsItem& aItem);
  void ReadRevision();
  // The steps of the glyph, layer, kerning and feature readers.
  void ReadPackageGlyphs(TGlyphsItem& aGlyphs);
  void ReadGlyphList(const TGlyphsItem& aGlyphs);
  void ReadGlyphLayers(const TGlyphsItem& aGlyphs);
  void CollectFeatureCode();
  void CompileFeatureCode();
  void ReadKerning();
  void AddAutomaticFeatures();

  // ---- glyph records and layers
  void ReadGlyph(const TGlyphsItem& aItem, TGlyphContainer* aGlyph);
  void ReadColorTag(const TGlyphsItem& aItem, TTagObject& aTag);
  void AddKerningGroup(const QString& aPrefix, const QString& aGroup, TGlyphContainer* aGlyph);
  void ScanCurveKinds(const TGlyphsItem& aNodes, bool& aCubic, bool& aQuadratic) const;
  TBezierCurve PathCurveKind(const TGlyphsItem& aNodes);
  void DetectFallbackCurveKind(const TGlyphsItem& aGlyphs);
  void ParseLayers(const TGlyphsItem& aLayers, TGlyphContainer* aGlyph);
  void ReadLayer(const TGlyphsItem& aLayer, TGlyphContainer* aGlyph);
  void ReadHelperLayer(const TGlyphsItem& aLayer, TGlyphContainer* aGlyph, TFontMaster* aMaster);
  void ReadColorLayer(const TGlyphsItem& aLayer, TGlyphContainer* aGlyph, TFontMaster* aMaster, int32_t aEntry);
  void ReadIntermediateLayer(const TGlyphsItem& aLayer, const TGlyphsItem& aCoordinates, TGlyphContainer* aGlyph);
  void ReadHints(const TGlyphsItem& aHints, TGlyphLayerNew& aLayer);
  void ReadBackgroundMarks(const TGlyphsItems& aBackground, TGlyphLayerNew& aLayer, TFontMaster* aMaster);
  void ReadBracketLayer(const TGlyphsItem& aLayer, const TGlyphsItem& aRules, TGlyphContainer* aGlyph,
                        TFontMaster* aMaster);
  void RegisterBracketFeatures();
  TGSUBSimpleList& ReadAxisRules(const TGlyphsItem& aRules);
  TGlyphsItem* PartSelectionOf(const TGlyphsItem& aLayer) const;
  void ReadSmartLayer(const TGlyphsItem& aLayer, TGlyphContainer* aGlyph, TFontMaster* aMaster,
                      const TGlyphsItem* aCoordinates, const TGlyphsItem* aSelection);
  void ReadPartSelectionDefaults(const TGlyphsItem& aSelection, TGlyphContainer* aGlyph);
  void ReadLayerAnchors(const TGlyphsItem& aAnchors, TVarAnchorSetList* aList, TFontMaster* aMaster);
  void DeferComponentPiece(TCompositeMember& aMember, TGlyphContainer* aBase, const TGlyphsItem* aPiece);
  void ResolveDeferredPieces();
  static int64_t NodeIdAt(const TGlyphLayerNew& aLayer, int32_t aElement, int32_t aNode);
  void ReadShapesOf(const TGlyphsItem& aLayer, TGlyphContainer* aGlyph, TOutlineElements& aElements);
  void ParseMasterLayer(const TGlyphsItem& aLayer, TGlyphContainer* aGlyph, TFontMaster* aMaster);
  void ParseShapes(const TGlyphsItem& aShapes, TGlyphContainer* aGlyph, TOutlineElements& aElements);
  void ParsePath(const TGlyphsItem& aShape, TOutlineElements& aElements);
  struct TNodePoint {
    double X, Y;
    bool OnCurve;
  };
  // Appends the nodes to the contour and checks their runs. A closed cubic
  // path of off-curve nodes only is a quadratic spline, as the UFO of the
  // same path reads: it is written as its exact cubic.
  void AddNodes(TContour& aContour, const std::vector<TNodePoint>& aNodes, const TGlyphsItem& aItem);
  void CheckNodeRuns(const TContour& aContour, const TGlyphsItem& aNodes);
  void ParseComponent(const TGlyphsItem& aShape, TGlyphContainer* aGlyph, TOutlineElements& aElements);
  void ParsePathsV2(const TGlyphsItem& aPaths, TOutlineElements& aElements);
  void ParseComponentsV2(const TGlyphsItem& aComponents, TGlyphContainer* aGlyph, TOutlineElements& aElements);
  // A component's "transform" string: "{xx, xy, yx, yy, dx, dy}".
  TCM ParseTransform(const TGlyphsItem& aItem);
  // aPlace: where the name stands, for the warning about a component past
  // the last one (kLastAnchorComponent); none for a name made here.
  void ParseAnchorName(const QString& aName, const TGlyphsItem* aPlace, TAnchorClass*& aClass, bool& aMark,
                       int32_t& aComponent);
  void ReadMasterAnchors(const TGlyphsItem& aAnchors, TGlyphContainer* aGlyph, TFontMaster* aMaster);
  void FixStartPoints(TOutlineElements& aElements);
  // The glyph of that name, as the document's GlyphByName finds it.
  TGlyphContainer* GlyphNamed(const QString& aName);
  void DropUnsoundComponents();
  // The anchors composites take from their components, after the layers.
  void InheritComponentAnchors();
  void InheritComponentAnchors(TGlyphContainer* aGlyph);

  // ---- classes, prefixes and features
  void AppendFeatureBlock(const QString& aLabel, const QString& aText);
  QString FeatureNamesBlock(const TGlyphsItem& aLabels);
  bool ExpandTokensReported(const QString& aLabel, QString& aCode, const TGlyphsItem* aPlace);
  bool GetMasterNumberValue(const TGlyphsItem& aMaster, int aIndex, QString& aValue) const;

 public:
  // The $-tokens of aCode expanded; false, with one message in TokenIssues
  // and aCode unchanged, when one cannot be.
  bool ExpandTokens(const QString& aLabel, QString& aCode);
  bool ExpandNumberValue(const QString& aName, QString& aValue);
  const QString& FeatureScript() const { return fFeatureScript; }

 private:
  // ---- kerning
  TGlyphClass* ResolveKerningSide(const QString& aKey);
  void ParseKerning(const TGlyphsItem& aKerning, bool aRightToLeft);
  // After the automatic features: the kerning also reaches the scripts they
  // made; a direction without a script of its own gets DFLT.
  void AttachKerning();

 public:
  // The last node of a closed contour becomes its first point, on the curve
  // or not: the file lists the start node last.
  static void FixStartPoint(TContour& aContour);

 private:

  // ---- masters, zones and stems
  void InitDefaultMetrics(int32_t aUnitsPerEm);
  void ReadMasters(const TGlyphsItem& aMasters);
  void ReadMaster(const TGlyphsItem& aMaster);
  void ReadMasterCustomParameters(const TGlyphsItem& aParameters, TFontMaster& aMaster);
  void ReadMasterMetricValues(const TGlyphsItem& aValues, TFontMaster& aMaster);
  void ReadAxisLocations(const TGlyphsItem& aMasters);
  void ReadAlignmentZones(const TGlyphsItem& aMasters);
  void ReadMetrics(const TGlyphsItem& aMetrics, const TGlyphsItem& aMasters);
  void ReadLegacyAlignmentZones(const TGlyphsItem& aMasters);
  void ReadStems(const TGlyphsItem& aMasters);
  void ReadStemDefinitions(const TGlyphsItem& aStems, const TGlyphsItem& aMasters);
  void ReadLegacyStems(const TGlyphsItem& aMasters);

  // ---- axes and font custom parameters
  void ReadAxes(const TGlyphsItem& aAxes);
  void ReadCustomParameters(const TGlyphsItem& aParameters);
  void ReadAxesParameter(const TGlyphsItem& aValue);
  void AddDefaultAxes(const TGlyphsItem& aMasters);
  void ReadAxisMappings(const TGlyphsItem& aValue);
  void ReadUnicodeRanges(const TGlyphsItem& aValue);
  void ReadCodePageRanges(const TGlyphsItem& aValue);
  void ReadColorPalettes(const TGlyphsItem& aValue);
  void ReadGaspTable(const TGlyphsItem&) {}
  int32_t FieldInteger(const TGlyphsItem& aValue, const QString& aName, int32_t aMin, int32_t aMax);

  // ---- instances and properties
  void ParseInstances(const TGlyphsItem& aInstances);
  void ParseInstance(const TGlyphsItem& aInstance);
  void ParseInstanceCustomParameters(const TGlyphsItem& aParameters, TVarInstance& aInstance);
  void ParseInstanceProperties(const TGlyphsItem& aProperties, TVarInstance& aInstance);
  void ParseInstanceProperty(const TGlyphsItem& aProperty, TVarInstance& aInstance);
  void ParseProperties(const TGlyphsItem& aProperties);
  void ParseProperty(const TGlyphsItem& aProperty);
  void ReadPropertyValue(const TGlyphsItem& aProperty, TSingleNameList& aTarget);
  void ReadPropertyValues(const TGlyphsItem& aProperty, TSingleNameList& aTarget);
  int32_t WeightClassOf(const TGlyphsItem& aValue);
  int32_t WidthClassOf(const TGlyphsItem& aValue);

  TFontContainer* fFontContainer = nullptr;
  std::unique_ptr<TParserErrorHandler> fErrors;
  std::unique_ptr<TGlyphsTokenWalker> fWalker;
  int32_t fLastProgress = -1;
  TCompilerOutput* fOutput;
  TGlyphsTokenList* fTokens;
  std::unique_ptr<TGlyphsItem> fRoot;
  int32_t fNesting = 0;
  int32_t fFormatVersion = 2;
  bool fIgnoreAxisLocations = false;
  QString fVariableFontOrigin;
  QString fNote;
  int32_t fHheaAscender = 0, fHheaDescender = 0, fHheaLineGap = 0;
  int32_t fTypoAscender = 0, fTypoDescender = 0, fTypoLineGap = 0, fWinAscent = 0, fWinDescent = 0;
  int32_t fCapHeight = 0, fxHeight = 0;
  int32_t fSubscriptXSize = 0, fSubscriptYSize = 0, fSubscriptXOffset = 0, fSubscriptYOffset = 0;
  int32_t fSuperscriptXSize = 0, fSuperscriptYSize = 0, fSuperscriptXOffset = 0, fSuperscriptYOffset = 0;
  int32_t fUnderlineThickness = 0, fUnderlinePosition = 0, fStrikeoutSize = 0, fStrikeoutPosition = 0;
  TPanose fPanose;
  QString fFeatureScript;
  QStringList fTokenIssues;
  TTag fFeatureEnum;
  TBezierCurve fFallbackCurve = TBezierCurve::bcCubicCFF;
  int32_t fColorIndex = 0;
  int32_t fGlyphBase = 0;
  // The glyphs by name once they are named, the first of a name: each
  // component and kerning side asks, and a scan per question would make a
  // large font's read quadratic.
  QHash<QString, TGlyphContainer*> fGlyphsByName;
  // Components whose smart coordinates are set once every glyph's axes are known.
  struct TDeferredPiece {
    TCompositeMember* Member;
    TGlyphContainer* Glyph;
    const TGlyphsItem* Piece;
  };
  std::vector<TDeferredPiece> fDeferredPieces;
  // The bracket glyphs the current glyph's layers read into.
  std::vector<TGlyphContainer*> fBracketGlyphs;
  // By a bracket glyph's base name, the number its next candidate name
  // takes: the glyphs are only added to while the layers are read, so the
  // names tried before stay taken.
  QHash<QString, int32_t> fBracketNumbers;
  // While the layers are read: the namers of the bracket ranges' lookups
  // and features, which only they add.
  TFeatureSetLookupList::TNamer* fLookupNamer = nullptr;
  TOpenTypeFeatureList::TNamer* fFeatureNamer = nullptr;
  // Where each block of the collected feature code starts (line, 1-based).
  std::vector<std::pair<int32_t, QString>> fFeatureBlocks;
  // Kerning groups by class name, in the order first met, with their glyphs.
  std::vector<std::pair<QString, std::vector<TGlyphContainer*>>> fKernGroups;
  // The pair lookups of the kerning, with their direction (1: right to left).
  std::vector<std::pair<TAbstractFeatureSetLookup*, uint8_t>> fKerningLookups;
};

}  // namespace qm
