#pragma once
// Reading UFO sources: the importer's spine and its glyph files (.glif,
// formats 1 and 2) read into glyph outlines.
//
// Every file is first read into an intermediate outline of contour and
// component parts; the contours are then analysed for their curve kinds,
// the kind of the contours without curves is chosen for the whole import,
// and the outlines are written into the glyphs in passes, a component only
// after the glyph it references. The single-glyph import appends the
// outline of one file to an element list instead.
#include <QDomElement>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "document/additionalmetrics.h"
#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.types.h"
#include "formats/ufo/ufodatatypes.h"
#include "formats/ufo/ufoimporter.plist.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/threading.progressthread.h"
#include "foundation/utils.exceptions.h"

class QXmlStreamReader;

namespace qm {

class TFontContainer;
class TGlyphContainer;
class TOutlineElements;
class TGlyphLayerNew;
class TUFOGlyphOutline;
class TUFOGlyphOutlines;
class TUFOImporter;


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
  int ElementIndex = 0;  // among the outline's <component> elements, those left out counted
  int32_t Flags = -1;    // the glyph lib's TrueType flags entry; -1: none stated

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
  int ComponentElements = 0;
  // The glyph lib's component flags, when it has them: one per element.
  std::optional<QVector<int32_t>> ComponentFlags;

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
  // Indexed on first use after Init, once the outlines' glyphs and names are
  // set: a font's components would otherwise each scan every outline.
  int IndexByName(const QString& aName) const;
  void PreProcess();
  void CheckRecursion() {}
  void AddGlyphAnchor(int32_t aGlyphIndex, const QString& aName, double aX, double aY);
  // The carets AddGlyphAnchor collected, as anchors of the caret class.
  void ApplyCarets();
  // Every anchor added, as LayoutAnchorLine, for the kept layout's digest.
  QStringList AnchorLines;
  // The glyph's default master layer, or its background in the background pass.
  TGlyphLayerNew* TargetLayer(int32_t aGlyphIndex) const;

 private:
  TFontContainer* fFontContainer;
  TUFOImporter* fImporter;
  // Each glyph's carets, x and y: ufo2ft reads only the x, and the y goes
  // back into the UFO an export writes.
  std::map<TGlyphContainer*, std::vector<std::pair<int32_t, int32_t>>> fCarets;
  // The glyphs with numbered ligature anchors ("top_1"): their anchors give
  // their component count, as ufo2ft counts them, whatever their carets say.
  std::set<const TGlyphContainer*> fLigatureAnchored;
  mutable QHash<QString, int> fIndexByName;
  mutable bool fIndexed = false;
};

class TGPOSPairLookup;
class TGPOSPairLookupSub;
class TGlyphClass;
class TFontMaster;
class TGlobalMetrics;
class TVariationMetrics;
class TMetricsExtended;
class TGlyphContainer;

struct TUFOGlyphMapping {
  QString GlyphName;
  QString FileName;
};

// Reads a UFO folder (formats 2 and 3) into an empty document: the glyphs of
// the default layer in contents.plist order with their background layer,
// font info, features, groups, kerning and lib. The first error raises
// EUFOException (or the readers' conversion error) and ends the import; what
// was written until then stays in the document.
class TUFOImporter : public TBaseXML {
  QM_OBJECTEX(TUFOImporter, EUFOException)

 public:
  // aFileName: a UFO folder; a plist file for the reordering; empty for the
  // single-glyph import.
  TUFOImporter(TFontContainer* aFontContainer, const QString& aFileName);
  ~TUFOImporter() override;

  TFontContainer* FontContainer() const { return fFontContainer; }
  TUFOGlyphOutlines& Outlines() { return fOutlines; }
  // The object's warning log.
  const QStringList& Warnings() const { return fWarnings; }
  void Warn(const QString& aText) { fWarnings << aText; }
  bool FontWasCFF() const { return fFontWasCFF; }
  // The additional metrics the font info gave, after the import.
  TAdditionalMetrics StatedAdditionalMetrics() const;
  TBezierCurve PreferredBezierCurve() const { return fOutlines.PreferredBezierCurve; }
  // Fixes the curve kind for contours without curves.
  void SetPreferredBezierCurve(TBezierCurve aValue) {
    fOutlines.PreferredBezierCurve = aValue;
    fOutlines.BezierCurveIsKnown = true;
  }
  // Asked at fixed points; unassigned, the import never stops early.
  TOnCheckAbortEx OnCheckAbortEx;
  bool CheckAbort();

  // The full import, inside one update bracket of the document that closes
  // also on failure. aDesignSpace: the UFO is a designspace source.
  void Import(bool aAutoNameGlyphs, bool aDesignSpace);
  // Appends the outline of one .glif file to aElements; nothing else of the
  // file reaches the document.
  void ProcessSingleGlyph(TOutlineElements& aElements, int32_t aGlyphIndex, const QString& aFileName);
  // The glyph order of the plist file given as aFileName.
  void ReorderGlyphsFromFile();

  void ReadGlifFile(int aOutlineIndex, const QString& aPath);
  // Writes the outlines in passes until a pass writes none.
  void ProcessOutlines();
  // The anchors read, after the features exist.
  void ApplyGlyphAnchors();
  // Reads the glyphs of this layer in place of the default layer, without a
  // background; a UFO that lacks the layer fails the import.
  void SetSourceLayer(const QString& aLayer) { fSourceLayer = aLayer; }

  // Shared with the dict readers.
  TFontMaster* Master() const { return fMaster; }
  // A glyph whose lib gives its vertical origin.
  void NoteVerticalOrigin(const TGlyphContainer& aGlyph) { fVerticalOrigins.insert(&aGlyph); }
  void ReadDictArray(const QDomElement& aNode, const std::function<std::unique_ptr<TBaseDict>()>& aMake);

 private:
  struct TGlyphAnchor {
    int32_t GlyphIndex;
    double X, Y;
    QString Name;
  };
  enum TPlistKind { pkMetaInfo, pkFontInfo, pkLib, pkLayerContents, pkContents, pkBackgroundContents, pkGroups,
                    pkKerning };

  void DoImport();
  void ReadPlist(TPlistKind aKind);
  void ReadDictPairs(TPlistKind aKind, const QDomElement& aDict);
  void ReadPair(TPlistKind aKind, const QDomElement& aKey, const QDomElement& aValue);
  void ReadMetaInfoPair(const QString& aKey, const QDomElement& aValue);
  void ReadLayerContents(const QDomElement& aArray);
  void ReadContentsPair(const QString& aKey, const QDomElement& aValue);
  void ProcessGlyphs();
  void ProcessBackground();
  void ApplyMetricDefaults();
  void ApplyFontInfoFallbacks();
  void ApplyStyleFlags();
  void ReadColorPalettes(const QDomElement& aValue);
  void ReadColorLayers(const QDomElement& aValue);
  void ApplyColorLayers();
  void ImportStemSnap(bool aHorizontal, const QVector<double>& aSnap);
  void ReadFontInfoPair(const QDomElement& aKey, const QDomElement& aValue);
  void ReadLibPair(const QString& aKey, const QDomElement& aValue);
  void ReadEarlyLibPair(const QString& aKey, const QDomElement& aValue);
  void ReadKeptLayout(const QDomElement& aValue);
  void ReadKeptHead(const QDomElement& aValue);
  // The kept layout in place of the one features.fea compiled to, while its
  // digest matches the files and glyphs read.
  void ApplyKeptLayout();
  void ReadGlyphOrder(const QDomElement& aValue);
  void ReadGroupsPair(const QString& aKey, const QDomElement& aValue);
  void ReadKerningPair(const QString& aKey, const QDomElement& aValue);
  void ImportFeatures();
  void CompileFeatures();
  void ImportKerning();
  void OrderKerningExceptions();
  void BuildAnchorFeatures();
  bool HasFeature(const char* aTag) const;
  void ForceKerningLookup();
  void RegisterKerning();
  void StripPublicPrefixes();
  // Refuses a layer folder that is absolute or lies outside the UFO.
  void CheckLayerFolder(const QString& aLayer, const QString& aFolder) const;

  // Each with the reader on the element's start; each leaves it on its end.
  void ReadGlyphElement(QXmlStreamReader& aReader, TUFOGlyphOutline& aOutline);
  void ReadOutlineElement(QXmlStreamReader& aReader, TUFOGlyphOutline& aOutline);
  void ReadComponentElement(QXmlStreamReader& aReader, TUFOGlyphOutline& aOutline);
  void ReadContourElement(QXmlStreamReader& aReader, TUFOGlyphOutline& aOutline);
  void ReadAnchorElement(QXmlStreamReader& aReader, TUFOGlyphOutline& aOutline);
  QString OutlineName(const TUFOGlyphOutline& aOutline) const;

  friend class TDictKerning;
 public:
  void AddNameRecord(int32_t aNameID, int32_t aLanguageID, const QString& aText) {
    fNameRecords.push_back({aNameID, aLanguageID, aText});
  }

 private:

  TFontContainer* fFontContainer;
  TFontMaster* fMaster = nullptr;
  TGlobalMetrics* fGlobalMetrics = nullptr;
  TVariationMetrics* fMetrics = nullptr;
  TMetricsExtended* fMetricsEx = nullptr;
  QVector<int32_t> fBlueValues, fOtherBlues;
  QVector<double> fStemSnapH, fStemSnapV;
  std::vector<TUFOGlyphMapping> fGlyphMapping;
  QHash<QString, size_t> fMappingByName;  // each glyph name's entry
  QString fFileName;
  TUFOGlyphOutlines fOutlines;
  bool fFullImport = true;
  // Set while lib.plist is read for the keys the glyphs and features need.
  bool fEarlyLib = false;
  std::optional<QHash<QString, TGlyphOpenTypeType>> fCategories;  // public.openTypeCategories, when present
  QString fKeptLayoutDigest;
  QSet<const TGlyphContainer*> fVerticalOrigins;
  QByteArray fKeptLayout, fKeptLayoutSide;
  bool fAutoNameGlyphs = false;
  bool fDesignSpace = false;
  TKeyFontInfos fProcessedKeys;
  QString fStyleMapStyle;  // styleMapStyleName as read
  struct TNameRecord {
    int32_t NameID, LanguageID;
    QString Text;
  };
  std::vector<TNameRecord> fNameRecords;  // openTypeNameRecords, applied after the other keys
  struct TPendingColorGlyph {
    QString Glyph;
    std::vector<std::pair<QString, int32_t>> Layers;
  };
  std::vector<TPendingColorGlyph> fPendingColorGlyphs;
  QString fCreator;
  int32_t fUFOVersion = 0;
  int32_t fVersionMajor = 0, fVersionMinor = 0;
  int32_t fAscender = 0, fDescender = 0;
  int32_t fVheaCaretSlopeRise = 0, fVheaCaretSlopeRun = 0;
  QString fDirNameGlyphs = QStringLiteral("glyphs");
  QString fDirNameMasks;
  QString fSourceLayer;
  QString fSourceLayerFolder;
  TGPOSPairLookup* fKerning = nullptr;
  TGPOSPairLookupSub* fKerningSub1 = nullptr;
  TGPOSPairLookupSub* fKerningSub2 = nullptr;
  TGlyphClass* fKerningClassLeft = nullptr;
  bool fFontWasCFF = false;
  std::vector<TGlyphAnchor> fAnchors;
  QStringList fWarnings;
};

// Marks the glyphs a "public.skipExportGlyphs" array names as not exported.
class TSkipExportGlyphs : public TBaseXML {
 public:
  explicit TSkipExportGlyphs(TFontContainer* aFontContainer) : fFontContainer(aFontContainer) {}
  void Process(const QDomElement& aArray);

 private:
  TFontContainer* fFontContainer;
};

// The lib dict of one .glif: mark colour, vertical origin and the
// components' TrueType flags.
class TDictGlyphLib : public TBaseDict {
 public:
  TDictGlyphLib(TUFOImporter* aImporter, TGlyphContainer* aGlyph, TUFOGlyphOutline* aOutline)
      : fImporter(aImporter), fGlyph(aGlyph), fOutline(aOutline) {}

 protected:
  void EndDict() override {}
  void ReadPair(const QDomElement& aKey, const QDomElement& aValue) override;

 private:
  TUFOImporter* fImporter;
  TGlyphContainer* fGlyph;
  TUFOGlyphOutline* fOutline;
};

// Whether the file name ends in ".glyphs", ".plist" or ".designspace",
// ASCII letters compared without case.
bool IsGlyphsFileName(const QString& aFileName);
bool IsPlistFileName(const QString& aFileName);
bool IsDesignSpaceFileName(const QString& aFileName);

// The font revision of versionMajor and versionMinor, the minor read as
// decimal places: up to 999 thousandths, longer values rounded to three
// places (1 and 32768 give 1.328).
TFixedRec UFOFontRevision(int32_t aMajor, int32_t aMinor);

}  // namespace qm
