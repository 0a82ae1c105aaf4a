#pragma once
// The font document: the in-memory font every editor, importer, exporter and
// tool works on. It is the owning, ordered list of its glyphs (the position
// is the glyph index), owns the character map and the font-wide data, and
// tells its listeners what changed when the outermost update bracket closes.
//
// Used on the main thread only; the mutation depth (its TFontCore) is its
// one atomic state.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "document/additionalmetrics.h"
#include "document/characterlist.h"
#include "document/colorglyphs.h"
#include "document/fontcontainer.events.h"
#include "document/gaspranges.h"
#include "document/glyphcontainer.h"
#include "document/glyphlists.h"
#include "document/sourcefontfacts.h"
#include "document/tablehinting.h"
#include "document/tableunknown.h"
#include "document/univarsequences.h"
#include "fontdata/fontdata.records.h"
#include "fontdata/fontdata.types.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/tagsettings.h"
#include "foundation/fontoptions.h"
#include "foundation/lists.integerlist.h"
#include "foundation/lists.probetable.h"
#include "outline/fontcore.h"
#include "outline/outlinebase.h"
#include "shaping/shaping.font.h"
#include "variations/variations.axes.h"
#include "variations/variations.glyphs.h"
#include "variations/variations.instances.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"
#include "variations/variations.stat.h"
#include "variations/variations.vfdefinitions.h"

namespace qm {

class TAnchorsOwner;
class TOpenTypeFeatureSet;
class TAlignmentMetricsFont;
class TAnchorClassList;
class TGlyphAnchors;
class TBaseGlyphLayer;
class TComponentBoundCheck;
class TResolvedMetrics;
class TStemsFont;
class IZonesAndStems;
class TFontMasterReferenceList;
struct TOutlineDrawOptions;

QM_DECLARE_EXCEPTION(EFontContainerException, Exception)

// aSender, aActivity, aPercentage, aForced.
using TOnExtendedProgress = std::function<void(void*, const QString&, int32_t, bool)>;

// Glyph names compare code unit by code unit; the hash folds the UTF-16 code
// units in eight bytes at a time, in memory order.
struct TNameEqComp {
  size_t operator()(const QString& aName) const noexcept;
};

// The glyph names of a fast name search: one flat table probed slot after
// slot, each name kept with its hash, where a node per name cost an
// allocation (the table is filled for every search bracket, twice an open).
// The first glyph of a name wins. The names are copies: a glyph renamed
// inside a search is still found under the name it had when it was filed.
class TGlyphNameTable {
 public:
  void Clear();
  void Reserve(size_t aCount);
  // False when the name is filed already; its first glyph stays.
  bool Insert(const QString& aName, TGlyphContainer* aGlyph);
  TGlyphContainer* Find(const QString& aName) const;
  // Drops the names filed for these glyphs.
  void Forget(const std::vector<TGlyphContainer*>& aGone);
  size_t Count() const { return fTable.Count(); }

 private:
  struct TSlot {
    size_t NameHash = 0;
    TGlyphContainer* Glyph = nullptr;  // null: a free slot
    QString Name;
    bool Filled() const { return Glyph != nullptr; }
    size_t Hash() const { return NameHash; }
  };

  TProbeTable<TSlot> fTable;
};

enum class TGNCase : uint8_t { gncUndefined, gncUpper, gncLower, gncMixed };
QM_ENUM_LAST(TGNCase, gncMixed)

struct TGlyphNameExtendedInfo {
  QString GlyphName;
  TGNCase GNCase = TGNCase::gncUndefined;
  // Each component replaced by its other-case glyph's name where one exists.
  QString GNOtherCase;
  int32_t Members = 0;
};

class TFontContainer final : public TGlyphListEx, public TFontCore, public IShapingFont, public IVariationFont {
  QM_OBJECTEX(TFontContainer, EFontContainerException)

 public:
  TFontContainer();
  ~TFontContainer() override;

  // The glyph list as the core hands it out (the list's own functions).
  int32_t Count() const override { return TGlyphListEx::Count(); }
  TGlyphContainer* Items(int32_t aIndex) const override { return TGlyphListEx::Items(aIndex); }

  // ---- lifecycle and document-wide operations
  // Empties every owned part and removes every glyph; inside a bracket the
  // glyphs are reported deleted and freed after the listeners heard of it.
  void ClearAll();
  // Empties the layout, the palettes, the character map and the variation
  // sequences; glyphs, masters and metrics stay.
  void Empty();
  // A new two-glyph font (.notdef and space) with one master and one
  // instance, in a dispatching bracket.
  void Init(bool aIsSymbol, int32_t aFontEmbedding);
  // Makes this document a copy of aSource with fresh stable ids; the
  // bracket closes without dispatch, so no listener hears of it.
  void AssignQM14(TFontContainer& aSource);
  // The same copy with the glyphs' master and helper layers copied directly,
  // not through their stream forms: what the export's private copy uses.
  // Its components also keep the TrueType flags the font stated. With
  // coShare the masters' outlines share their elements with aSource's until
  // one side changes them (TOutlineBase::CloneFrom): either side may then
  // change, or go, on its own thread.
  void CloneFrom(TFontContainer& aSource, TCloneOutlines aOutlines = TCloneOutlines::coCopy);
  // Draw options for this font's glyphs at aCurrentPPI.
  void InitOutlineDrawOptions(TOutlineDrawOptions& aOutlineDrawOptions, int32_t aCurrentPPI,
                              TGlyphDrawMode aGlyphDrawMode, TGlyphOutlineMode aGlyphOutlineMode,
                              bool aFilledOutline, bool aInEditor);
  // Each glyph takes the calculated class of the source's glyph at its index
  // (EListError when the source is shorter).
  void AssignOtherFields(const TFontContainer& aSource);
  // Owned by the caller; takes a stable id, is not in the list, not new.
  std::unique_ptr<TGlyphContainer> CreateTempGlyph();
  int64_t NextStableGlyphId() { return ++fNextStableGlyphId; }
  static TGlyphOutlineMode OutlineMode(TOpenContours aOpenContours, int32_t aGlyphOutlineFillMode);
  void DoProgress(const QString& aActivity, int32_t aPercentage);

  bool IsReadOnly() const override { return fIsReadOnly; }
  void SetIsReadOnly(bool aValue) { fIsReadOnly = aValue; }

  // ---- calculated metrics (fontcontainer.metrics.cpp): measured on the ink
  // boxes of the glyphs at a master or location; a glyph without outlines
  // there adds nothing.
  // The line height text is laid out with: the clipping extent, or the em
  // when that is below a tenth of it.
  int32_t GetSafeLineHeight(const TVariationMetrics& aActiveMetrics) const;
  // 1.2 times the vertical extent (or the em when that is below a tenth of it).
  int32_t GetSafeLineWidth(const TVariationMetrics& aActiveMetrics) const;
  // All glyphs but .notdef; all zeros without outlines.
  TDoubleRect CalculateMetricsBoundingBoxAll(const TBaseLayer* aLayer);
  // The glyphs of the characters U+0014..U+007F and U+00A0..U+00FF (all
  // glyphs in a symbol font).
  TDoubleRect CalculateMetricsBoundingBox(const TBaseLayer* aLayer);
  // Typographic, clipping and header line metrics of the primary masters
  // from the boxes over all masters; an empty font keeps its metrics.
  void PerformMetricsHorizontal();
  // Cap height and x-height of the primary masters from H and x.
  void PerformMetricsCapx();
  int32_t SuggestedAdditionalMetricsCapHeight(const TBaseLayer* aLayer);
  int32_t SuggestedAdditionalMetricsxHeight(const TBaseLayer* aLayer);
  int32_t CalcCapHeightAverage(const TBaseLayer* aLayer);
  int32_t CalcxHeightAverage(const TBaseLayer* aLayer);
  // Sub- and superscript, strikeout and underline values of the primary
  // masters (the list up to the first other one); the measured subscript
  // offset is stored positive below the baseline, as OS/2 wants it. The
  // fields in aKeep stay as they are.
  void AutoCalcAdditionalMetrics(TAdditionalMetrics aKeep = {});
  // The caret offset of an italic primary master from the glyph's slanted bearings.
  void CalcCaretOffset(TFontMaster* aMaster, TGlyphContainer* aGlyph);
  // From the glyph of U+0049, when the default master has no offset yet.
  void CalcCaretOffsets();
  // The caret offset and the italic angle (a used slnt axis wins), clamped
  // to +-60 degrees.
  TSlantData SlantData(const TBaseLayer* aLayer);
  double ItalicAngle(const TBaseLayer* aLayer);
  // Every layer outline recomputes what it cached.
  void ItalicAngleChanged();
  // Reference heights for a glyph whose name has suffixes (H.sc, x.sups ...).
  TGlyphMetrics GetMetricsByGlyphName(const TBaseGlyphLayer* aLayer);
  // The same, with the master's heights when no suffixed reference exists.
  TGlyphMetrics GetMetricsByGlyphNameEx(const TBaseGlyphLayer* aLayer);
  // The alignment zones that apply to the layer's glyph at its master location.
  void ResolveAlignmentMetrics(const TBaseGlyphLayer* aLayer, TResolvedMetrics& aResult);

  TCharacterList& Characters() { return *fCharacters; }
  // The design-space location glyphs are shown and edited at.
  TVarInstances& VarInstances() { return *fVarInstances; }
  TStyleAttributes& StyleAttributes() { return *fStyleAttributes; }
  TVFVariableFonts& VariableFonts() { return *fVariableFonts; }

  // ---- palettes and colour layers
  TPalettesList& Palettes() { return *fPalettes; }
  // The first palette's entry count; 0 without palettes.
  int32_t PaletteColorsCount() const { return fPalettes->IsEmpty() ? 0 : fPalettes->Items(0)->Count(); }
  // Reset to 0 when no longer valid.
  int32_t ColorPaletteIndex();
  // A different value is stored in a dispatching bracket as a settings change.
  void SetColorPaletteIndex(int32_t aValue);
  int32_t ColorPaletteEntryIndex();
  void SetColorPaletteEntryIndex(int32_t aValue);
  // Palette 0 and the first palette's entry nearest to opaque blue; without
  // a palette the selection is left at none (0, -1).
  int32_t ResetColorPaletteSelection();
  void AddDefaultPalette();
  // The default palette when there is none, then ResetColorPaletteSelection.
  void InitPalette();
  TFontPalette* InsertPalette(int32_t aIndex);
  void DeletePalette(int32_t aIndex);
  // Every palette gets (or loses) the entry; the colour layers' indexes
  // follow, the foreground entry stays.
  void InsertPaletteColor(int32_t aIndex, TAlphaColor aColor);
  void DeletePaletteColor(int32_t aIndex);
  bool ValidPaletteId(int32_t aIndex) const {
    return (aIndex >= 0 && aIndex < PaletteColorsCount()) || aIndex == kForegroundPaletteEntry;
  }
  // Appends the glyphs whose colour layers use the entry; whether it found any.
  bool ColorInUse(int32_t aIndex, TGlyphContainerList& aGlyphs);
  // The entry of the first colour layer naming the glyph, else the entry
  // nearest to opaque blue (EListError without palettes).
  int32_t GetBestColorIndex(int32_t aGlyphIndex);
  void AddColorLayer(int32_t aBaseGlyphIndex, int32_t aLayerGlyphIndex, int32_t aPaletteEntryIndex);
  void ClearColorGlyphs();
  void RemoveDeletedGlyphsFromColor();
  // Each glyph without an SVG document gets one from its colour layers.
  void ConvertCOLRtoSVG(bool aIncludePalette, bool aSingleLine);

  // ---- axes, masters and instances
  TVariationAxis* AddVariationAxis(int32_t aIndex, bool aIsGlobal);
  void DeleteVariationAxis(int32_t aIndex);
  void MoveVariationAxis(int32_t aIndexFrom, int32_t aIndexTo);
  void ForceGlobalAxes();
  TVarInstance* AddVarInstance();
  void DeleteInstance(int32_t aIndex);
  // A default master and instance for a document without masters.
  void ForceDefaultInstance();
  // The named instance at the default master's coordinates, added when there
  // is none (included in a static design), selected.
  TVarInstance& ForceDefaultVarInstance(TFontMaster& aDefaultMaster);
  void DeleteMaster(int32_t aIndex);
  void ForceDefault(TFontMaster* aMaster);
  void ForceSingleInstance();
  // A static design: the default master, at most its instance, no used axis.
  void RemoveVar();
  // aSource as a master at aCoordinates (the whole font into an empty one).
  void ImportMaster(TFontContainer& aSource, const TVarCoordinates& aCoordinates);
  // Fills the empty layers of matching glyphs at aDstMaster from aSrcMaster.
  void ImportMasterData(TFontMaster* aDstMaster, TFontContainer& aSrcContainer, TFontMaster* aSrcMaster);
  void ApplyVariations(const TBaseLayer* aLayer);
  void InvalidateVariations();
  void AxesChanged();
  void MastersChanged();
  void MastersLocationChanged();
  void OpenTypeFeaturesChanged();
  QString GetLayerName(const TBaseLayer* aLayer);
  // Every glyph's masters, once each.
  void CollectMasters(TFontMasterReferenceList& aFontMasters) const;

  // ---- axis bounds
  void UpdateAxesBounds();
  void UpdateAxesValues();
  void UpdateAxisValues(TVarInstance& aVarInstance);
  void TruncateVariableFont();
  // Cuts the design down to one export set (raises when no master is left).
  void SubSet(const TVFVariableFont& aVariableFont);
  // The OpenType layout: scripts, features, lookups, glyph classes.
  // The font as the variation model reaches it.
  TFontContainer* VariationFontContainer() override { return this; }
  TOpenTypeFeatureSet& VariationFeatureSet() override { return *fFeatureSet; }
  TGlyphAnchors& VariationGlyphAnchors() override { return GlyphAnchors(); }
  // The feature set's anchor lists and the set as their owner, for the glyph
  // code, which reads no layout header.
  TGlyphAnchors& GlyphAnchors() override;
  TAnchorClassList& AnchorClasses() override;
  TAnchorsOwner& AnchorsOwner() override;
  // Alignment zones and stems per master, with their hinting values; they
  // raise an error in a program that does not link metrics/.
  TAlignmentMetricsFont& AlignmentMetrics() {
    if (!fAlignmentMetrics) RaiseNoZonesAndStems();
    return *fAlignmentMetrics;
  }
  TStemsFont& Stems() {
    if (!fStems) RaiseNoZonesAndStems();
    return *fStems;
  }
  // The named instance at the default master's coordinates, else the
  // instance list's stand-by instance (also without a default master).
  TVarInstance& GetDefaultVarInstance();
  // The family name, with the default instance's style name unless the font
  // is variable or the style is "Regular"; "Font" when empty.
  QString GetDisplayName();
  TUniVarSequences& UniVarSequences() { return *fUniVarSequences; }
  TGaspRanges& GaspRanges() { return *fGaspRanges; }
  // What the opened font said that an export would otherwise derive.
  TSourceFontFacts& SourceFacts() { return fSourceFacts; }
  const TSourceFontFacts& SourceFacts() const { return fSourceFacts; }
  TUnknownTables& UnknownTables() { return *fUnknownTables; }
  THintingTables& HintingTables() { return *fHintingTables; }
  // The tags of the source font's tables that the import did not keep
  // (Graphite's, FFTM, PCLT, ...), in directory order: the export names them.
  QStringList& DroppedTables() { return fDroppedTables; }
  // Replaces the sequences by the stream's (their big-endian form); entries
  // whose glyph index is not in the document are skipped.
  void LoadUVSFromStream(TStream& aStream);

  // ---- the FONT block (fontcontainer.projectstream.cpp). Readers check every
  // count and offset against the block and raise EQuillmarkProjectException
  // naming the block, the section or glyph and the offset.
  static constexpr uint32_t kProjectStreamVersion = 31;
  static constexpr uint32_t kGlyphOutlinesVersion = 24;
  void SaveToProjectStreamEx(TStream& aStream);
  // Into an empty document inside the caller's update bracket; a later
  // version is read as the current one.
  void LoadFromProjectStreamEx(TStream& aStream);
  void SaveGlyphOutlinesToProjectStream(TStream& aStream);
  void LoadGlyphOutlinesFromStreamQM14(TStream& aStream);
  void SaveHelperLayersToStream(TStream& aStream);
  void LoadHelperLayersFromStream(TStream& aStream, int aVersion, int aLayerVersion = int(kGlyphOutlinesVersion));
  void SaveBackgroundAnchorsToStream(TStream& aStream);
  void LoadBackgroundAnchorsFromStream(TStream& aStream);
  void SaveSmartAnchorsToStream(TStream& aStream);
  void LoadSmartAnchorsFromStream(TStream& aStream);
  void SaveLayerAnchorsSection(TStream& aStream, TLayerAnchorSectionKind aKind);
  void LoadLayerAnchorsSection(TStream& aStream, TLayerAnchorSectionKind aKind);
  // The legacy font-name record into the default instance (made when missing).
  void LoadFontNamesFromStream(TStream& aStream);
  // The "LUTL" and "GLYF" blocks of older projects, onto existing glyphs.
  void LoadGlyphOutlinesFromStreamQM13(TStream& aStream, bool aDispatch);
  void LoadGlyphPropsFromStreamQM13(TStream& aStream, int32_t aGlyphCount);
  // Components to glyphs by stored index, self-references cleared, the
  // nesting bound kept, loading ended.
  void InitCompositeConnections();
  // What loading the project stream changed that the reader tells the user
  // (components cut at the nesting bound); the list is emptied.
  QStringList TakeLoadMessages();

  // ---- undo streams (fontcontainer.undostreams.cpp): no version; each
  // reader expects what its writer wrote for the same glyphs and raises the
  // project exception when the stream ends early.
  void SaveCharactersToStream(TStream& aStream);
  void LoadChararactersFromStream(TStream& aStream);
  void LoadChararactersUndo(TStream& aStream);
  void SaveCharactersMarkedForDeletion(TStream& aStream);
  void SaveOTLFMarkedForDeletion(TStream& aStream);
  void LoadKerningPairsUndo(TStream& aStream);
  void SaveUVSMarkedForDeletion(TStream& aStream);
  void LoadUVSUndo(TStream& aStream);
  void SaveGlyphNamesToStream(TStream& aStream);
  void LoadGlyphNamesFromStream(TStream& aStream);
  void SaveGlyphOrderToStream(TStream& aStream);
  void RestoreGlyphOrderFromStream(TStream& aStream);
  void SavePalettesToStream(TStream& aStream);
  void LoadPalettesFromStream(TStream& aStream, int32_t aFormatVersion);
  void SaveToUndoStreamAxis(TStream& aStream);
  void LoadFromUndoStreamAxis(TStream& aStream);
  void SaveToUndoStreamMasters(TStream& aStream);
  void LoadFromUndoStreamMasters(TStream& aStream);
  void SaveGlyphColorToStream(TStream& aStream);
  void LoadGlyphColorFromStream(TStream& aStream, int32_t aGlyphCount);
  void SaveGlyphColorSVGToStream(TStream& aStream);
  void LoadGlyphColorSVGFromStream(TStream& aStream, int32_t aGlyphCount);

  // ---- font naming records (fontcontainer.fontnames.cpp)
  // The list of a name ID (0 to 25 but 15), else null.
  TSingleNameList* GetSingleNameListByNameID(int32_t aNameID);
  void ForceNamingRecord(int32_t aLanguageID, int32_t aNameID, const QString& aContent);
  void AssignNameValuesByID(TSingleNameList& aSingleNameList, int32_t aNameID);
  // The record's text with "<Year>", "<Family>" ... replaced, case-blind;
  // the instance variables only with an instance. "<Year>" is aToday's
  // year, today's (local time) without a date.
  QString GetSingleNameOutput(TVarInstance* aVarInstance, const TSingleName& aSingleName,
                              const QDate& aToday = QDate());
  void ReplaceNameVariables(const QDate& aToday = QDate());
  void AutoCalcNaming(bool aAsVariable, bool aFamilyNames, bool aExtendedNames);
  void FixFontNames();
  void SetFontTestName(const QString& aFontName);
  QString CalcFileName();
  static bool ExcludeSubfamily(const QString& aSubfamily, bool aAsVariable);
  TFontContainerEventManager& Events() { return *fEvents; }
  const TOnExtendedProgress& OnProgress() const { return fOnProgress; }
  void SetOnProgress(TOnExtendedProgress aValue) { fOnProgress = std::move(aValue); }
  // Unique within the process.
  uint32_t FontId() const { return fFontId; }
  int64_t ChangeSerial() const { return fChangeSerial; }
  bool IncludesVertical() const { return fIncludesVertical; }
  void SetIncludesVertical(bool aValue) { fIncludesVertical = aValue; }
  bool IsSymbol() const { return fIsSymbol; }
  // Converts every character to the other encoding (inside a bracket).
  void SetIsSymbol(bool aValue);
  bool SyncCoordinates() const { return fSyncCoordinates; }
  void SetSyncCoordinates(bool aValue) { fSyncCoordinates = aValue; }
  bool AutoUpdateLinkedMetrics() const { return fAutoUpdateLinkedMetrics; }
  // Switching it on marks every glyph as changing in a dispatching bracket.
  void SetAutoUpdateLinkedMetrics(bool aValue);

  // ---- glyph list
  TGlyphContainer* AddGlyph() { return InsertGlyph(Count()); }
  // 0 <= aGlyphIndex <= Count (EListError otherwise, nothing changed).
  TGlyphContainer* InsertGlyph(int32_t aGlyphIndex);
  // InsertGlyph, named "_<index>".
  TGlyphContainer* InsertGlyphEx(int32_t aGlyphIndex);
  // Fills an empty document with aCount new glyphs numbered 0 .. aCount - 1;
  // a longer list is cut first (as ClearAll removes glyphs), a shorter one
  // grown, every glyph renumbered.
  void SetGlyphCount(int32_t aCount);
  // No change flag; the indexes are renumbered before the next lookup.
  void MoveGlyph(int32_t aCurIndex, int32_t aNewIndex);
  void UpdateIndexes();
  bool ValidGlyphId(int32_t aGlyphIndex) const { return aGlyphIndex >= 0 && aGlyphIndex < Count(); }
  void ClearReferences();
  bool DirtyGlyphIndexes() const override { return fDirtyGlyphIndexes; }

  // ---- sort orders (fontcontainer.sorting.cpp)
  // Reorders the whole font in a dispatching bracket of its own; every order
  // falls back to the former index, so a document always sorts the same way.
  void SortGlyphs(TGlyphSortBy aSortBy);
  // Every reorder index becomes the glyph index plus 1008197300, so glyphs
  // given small indexes lead a gsbGlyphReorderIndex sort and the others keep
  // their order.
  void InitGlyphReordering();

  // ---- font-wide glyph operations (fontcontainer.glyphoperations.cpp): each
  // visits the glyphs in list order inside the caller's bracket and stops at
  // the first error, leaving the glyphs visited so far changed.
  void ClearAnchorSelections();
  // Glyphs whose component matrices differ between masters are decomposed.
  void ConvertVariableComposites();
  // The default master layer alone, of every glyph that uses the glyph,
  // directly or through nested components.
  void DecomposeCompositesThatUseGlyph(int32_t aGlyphIndex);
  void DecomposeHybrids();
  // Empty components removed, those a TrueType composite cannot hold decomposed.
  void ForceSupportedComponents();
  // Every glyph meeting the action's condition is decomposed in all layers.
  void ProcessComponentAction(TComponentAction aComponentAction);
  void DeleteOpenContours();
  bool HasOpenContours() const;
  // The older format's stored left side bearing applied to the default
  // master's outline, the composites using the glyph moved back.
  void FixLSB();
  // Components nested two levels or more become components of the innermost glyphs.
  void FlattenComponents();
  void FlattenMasks();
  // The longest corner leg that may go: 8% of the em, at least 60.
  double OpenCornerMaxLeg() const;
  void RemoveOpenCornerLoops();
  // The stroked paths of each glyph's master layers, expanded together so
  // that the masters stay compatible.
  void ExpandStrokes();
  void ForceCubicBezierCurves();
  void ForceQuadraticBezierCurves();
  void ProcessElementsOutOfBounds();
  void RemoveAllGlyphOutlines();
  void SetUseMetricsExpressions();
  void PerformSingleStroke();
  void PerformDoubleStroke();
  // The missing-glyph frame for every master when the glyph's main outline
  // is empty (all its layers are replaced); sized from the cap height.
  void ForceNotdefOutline(TGlyphContainer* aGlyph);
  // Components of aMember in every default master outline move by aDiffX.
  void MoveCompositeMembers(TGlyphContainer* aMember, double aDiffX);
  // Keeps the glyphs with a layer for aLayer and those they use; a complete
  // update of its own, closed without dispatch.
  void RemoveGlyphsWithoutLayer(const TBaseLayer* aLayer);
  // The encoding switched, with the instances' family class and PANOSE; the
  // Unicode-range and code-page bits are recomputed (AutoCalcCharRanges).
  void ConvertToSymbolEx();
  void ConvertToUnicodeEx();
  // Kept in the interface; kerning follows glyphs through the layout model.
  void AdjustKerningPairs(int32_t aGlyphIndex, int32_t aLeftAdjustment, int32_t aRightAdjustment);

  // Deleting glyphs: mark them (TGlyphContainer::MarkForDeletion) inside a
  // bracket, store undo data, PrepareForGlyphDeletion, DeleteMarkedGlyphs;
  // the end of the outermost bracket takes them out and reports them.
  void PrepareForGlyphDeletion();
  void DeleteMarkedGlyphs();
  void DataForUndoStored();
  // Moves the marked glyphs to the end, in reverse order of their positions.
  void MoveGlyphsMarkedForDeletion();

  // ---- characters
  // EListError for a glyph index outside the list.
  TCharacterContainer* AddCharacter(int64_t aCodepoint, int32_t aGlyphIndex);
  void AddCharacters(const TIntegerList& aCodepoints, int32_t aGlyphIndex) override;
  // A new glyph named after the code point, with its class from the Unicode data.
  TGlyphContainer* AddCharacterEx(int64_t aCodepoint);
  // Inside a bracket: the character leaves the map and is freed with the bracket.
  void RemoveCharacter(TCharacterContainer* aCharacterContainer);
  void DeleteCharactersByCodepoint(const TIntegerList& aCodepoints);
  // Frees every character of the glyph at once.
  void DeleteByGlyph(TGlyphContainer* aGlyph);
  TCharacterContainer* CharacterByCodepoint(int64_t aCodepoint);
  // Defined characters from max(start, 32) to end; 0 in a symbol font.
  int32_t CharacterRangeCount(int64_t aCodepointStart, int64_t aCodepointEnd);

  // ---- update brackets and events
  void BeginUpdate();
  // The outermost end takes the pending glyphs out, renumbers, and with
  // aDispatch reports every change; without it the change flags wait for the
  // next dispatching end. Glyph states are reset in every case, also when a
  // listener raises (the exception then leaves EndUpdate).
  void EndUpdate(bool aDispatch = true);
  bool IsUpdating() const { return fIsUpdating; }
  uint32_t UpdateCount() const { return fUpdateCount; }

  void GlyphIndexesChanged();
  void AnchorsChanged() { fHaveOpenTypeFeaturesChanged = true; }
  void EncodingChanged() { fHaveEncodingChanged = true; }
  void FontOptionsChanged() { fHaveOptionsChanged = true; }
  void FontSettingsChanged() { fHaveSettingsChanged = true; }
  void ForceSyncSelection() { fHaveGlyphSelectionChanged = true; }
  void ClearValidationIssues();
  // Empty: every flag of every glyph; otherwise exactly those.
  void ClearFlags(TGlyphContainerFlags aFlags) override;
  // The composite, colour and variation-sequence member flags, then the
  // glyphs the layout reaches from them (recalculating the glyph classes
  // with aRecalcOTType).
  void UpdateUsageFlags(bool aRecalcOTType);

  void AddListener(IFontContainerEventListener* aListener) { fEvents->AddListener(aListener); }
  void RemoveListener(IFontContainerEventListener* aListener) { fEvents->RemoveListener(aListener); }

  // ---- lookups
  // Nestable. The dictionary holds the names as the outermost bracket found
  // them: renamed glyphs answer to their old names, added ones not at all.
  void BeginFastGlyphNameSearch();
  void EndFastGlyphNameSearch();
  bool IsFastGlyphNameSearch() const { return fFastGlyphNameSearchCount > 0; }
  // The name trimmed, compared exactly.
  bool GlyphByName(const QString& aName, TGlyphContainer*& aGlyph) { return GlyphByNameEx(aName, nullptr, aGlyph); }
  bool GlyphByName(const QString& aName, TGlyphCore*& aGlyph) override;
  // Outside a fast bracket aCurrentGlyph is skipped.
  bool GlyphByNameEx(const QString& aName, const TGlyphContainer* aCurrentGlyph, TGlyphContainer*& aGlyph);
  int32_t GlyphIndexByName(const QString& aName);
  // The exact name, else an unencoded glyph whose name encodes the same code
  // points and suffixes.
  bool GlyphByNameOrEquivalent(const QString& aName, TGlyphContainer*& aGlyph);
  bool GlyphByCodepoint(int64_t aCodePoint, TGlyphContainer*& aGlyph);
  bool GlyphByCodepoint(int64_t aCodePoint, TGlyphCore*& aGlyph) override;
  int32_t GlyphIndexByCodepoint(int64_t aCodepoint);
  // A name, else a code point written as a name, number or "uni"/"u" form.
  bool GlyphFromDefinition(const QString& aText, TGlyphContainer*& aGlyph);
  bool GlyphFromDefinition(const QString& aText, TGlyphCore*& aGlyph) override;
  bool GlyphFromStableId(int64_t aStableId, TGlyphContainer*& aGlyph);
  bool GlyphFromStableId(int64_t aStableId, TGlyphCore*& aGlyph);
  bool GetGlyphNameByStableId(int64_t aStableId, QString& aName);
  bool GetStableIdByGlyphName(const QString& aName, int64_t& aStableId);
  TGlyphNameExtendedInfo GetGlyphNameInfo(const QString& aName);

  // ---- OpenType classes (glyphcontainer.otclass.cpp)
  // Every glyph's calculated class and ligature component count from its
  // first code point's decomposition, then from the glyphs its name's
  // ligature parts name; nothing without aRecalcOTType.
  void InitOTTypeCalc(bool aRecalcOTType) override;

  // ---- glyph naming (fontcontainer.naming.cpp, fontcontainer.autonaming.cpp)
  // Each renaming pass runs in an update bracket of its own (nested in the
  // caller's when one is open) and renames through TGlyphContainer::SetName.
  // ".notdef", ".null", "nonmarkingreturn" for the first three unencoded
  // glyphs, else the default name of the preferred code point; may be empty.
  QString GenerateGlyphNameBasic(int32_t aIndex);
  // An unencoded glyph's name from its default master's components.
  QString GenerateGlyphNameBasicCo(int32_t aIndex);
  QString GenerateGlyphNameUnencoded(int32_t aIndex, const QString& aCurrentName);
  // A name no other glyph has ("Glyph.007" for an empty one, then ".001"...).
  QString ForceUniqueGlyphName(TGlyphContainer* aGlyph, const QString& aName);
  // Every glyph a non-empty unique name, claimed in glyph order.
  void ForceBasicUniqueGlyphNames();
  // Printable ASCII without PostScript delimiters, at most 63 characters,
  // unique (encoded glyphs first); the layout's own names follow.
  void ForceValidNames();
  // Every glyph a valid, unique PostScript name: its release name, or with
  // aReleaseNames false (and in a symbol font) its own name made valid.
  void ForceValidPostScriptNames(bool aAsCFF, bool aReleaseNames = true);
  void ClearGlyphNames();
  // "%04X;name" lines, UTF-8, CRLF; raises when the file cannot be written.
  void StoreCodepointGlyphNamePairs(const QString& aFilename);
  // Renames every glyph from its character, the characters its name spells,
  // the substitutions that produce it and finally its former name.
  void AutoNameGlyphs();

  // ---- STAT axis values and instances (fontcontainer.axisvalues.cpp)
  // Appends the values the included instances' style names give each axis.
  void GenerateAxisValuesFromInstances();
  // Appends the standard values of the registered axes in use.
  void GenerateDefaultAxisValues();
  // Nothing (null) when aValue lies outside the axis.
  TStatAxisValue* AddAxisValue(TVariationAxis* aVariationAxis, double aValue, const QString& aName, bool aElided);
  TStatAxisValue* AddAxisValueLinked(TVariationAxis* aVariationAxis, double aValue, double aLinkedValue,
                                     const QString& aName, bool aElided);
  TStatAxisValue* AddAxisValueRange(TVariationAxis* aVariationAxis, const TFixedRec& aMin, double aValue,
                                    const TFixedRec& aMax, const QString& aName, bool aElided);
  TStatAxisValue* AddAxisValueCombi(TVariationAxis* aVariationAxis1, double aValue1, TVariationAxis* aVariationAxis2,
                                    double aValue2, const QString& aName, bool aElided);
  // Replaces the list's content by one instance per combination of values.
  void GenerateInstancesFromAxisValues(TVarInstances& aVarInstances);
  // Names the unnamed masters, then makes names unique and gives colours.
  void ProcessFontMasters();

  // ---- glyph definitions (fontcontainer.definitions.cpp)
  // The entries of the text that are new (aKeepMissing) or exist already.
  int32_t CheckGlyphDefinitions(QStringList& aStrings, bool aUpdateInput, bool aKeepMissing, bool aRanges);
  // Creates (aNew) or rebuilds the glyph at aIndex from "name=a+b". A
  // component that would nest past the component bound is left out; aBound,
  // when given, is asked and counts it (a run of many definitions shares one).
  void DoAddGlyphByDefinition(const QString& aDefinition, int32_t aIndex, bool aNew,
                              TComponentBoundCheck* aBound = nullptr);

  // ---- what shaping asks of the font (fontcontainer.shaping.cpp)
  uint32_t ShapingFontId() const override { return FontId(); }
  bool ShapingIsSymbol() const override { return IsSymbol(); }
  bool ShapingIncludesVertical() const override { return IncludesVertical(); }
  int32_t ShapingSafeLineHeight(const TVariationMetrics& aActiveMetrics) const override;
  QString ShapingLayerName(const TBaseLayer* aLayer) override { return GetLayerName(aLayer); }
  void ShapingUpdateIndexes() override { UpdateIndexes(); }
  bool ShapingGlyphFromStableId(int64_t aStableId, TGlyphCore*& aGlyph) override;
  TGlyphContainer* ShapingVariationGlyph(int32_t aBase, int32_t aSelector) override;

 private:
  [[noreturn]] static void RaiseNoZonesAndStems();
  // Raises rather than let zones and stems be lost where there is no support.
  IZonesAndStems& RequiredZonesAndStems();
  // Frees the glyphs from aCount on, or inside a bracket hands them to the
  // deleted-glyph list.
  void DiscardGlyphsFrom(int32_t aCount);
  // aDirect: the glyph layers without their stream forms (CloneFrom).
  void AssignGlyphs(TFontContainer& aSource, bool aDirect, TCloneOutlines aOutlines);
  void AssignSmartLayerAnchors(TFontContainer& aSource);
  // What a whole copy and a master imported into an empty document share:
  // tags, metrics, anchor classes, glyphs, characters, kept tables, gasp,
  // variation sequences, the feature set and the smart layers' anchors.
  void AssignFontContent(TFontContainer& aSource, bool aDirect = false,
                         TCloneOutlines aOutlines = TCloneOutlines::coCopy);
  void AssignFrom(TFontContainer& aSource, bool aDirect, TCloneOutlines aOutlines = TCloneOutlines::coCopy);
  // Cycles cleared and the nesting bound kept over what was loaded; the
  // message goes to the load messages.
  void BoundLoadedComponents();
  void UnuseAxis(TVariationAxis* aAxis);
  void SubSetRange(const TVarCoordinates& aMin, const TVarCoordinates& aDef, const TVarCoordinates& aMax);
  void ExtractGlyphsPendingDeletion();
  void DispatchChanges(TGlyphListEx* aDeleted);
  // Whether a component, colour layer or path decoration of aGlyph changed.
  static bool MembersChanged(TGlyphContainer& aGlyph);
  void ResetGlyphStates();
  void FillGlyphNameDictionary();
  void ForgetFreedGlyphNames(const TGlyphListEx& aDeleted);

  bool fIsUpdating = false;
  uint32_t fFontId = 0;
  int64_t fNextStableGlyphId = 0;
  bool fDirtyGlyphIndexes = false;
  bool fHaveOptionsChanged = false;
  bool fHaveSettingsChanged = false;
  bool fHaveGlyphIndexesChanged = false;
  bool fHaveEncodingChanged = false;
  bool fHaveOpenTypeFeaturesChanged = false;
  bool fHaveMastersChanged = false;
  bool fHaveAxesChanged = false;
  bool fHaveGlyphSelectionChanged = false;
  bool fHaveValidationChanged = false;
  uint32_t fUpdateCount = 0;
  int64_t fChangeSerial = 0;
  uint32_t fFastGlyphNameSearchCount = 0;
  std::unique_ptr<TGlyphListEx> fDeletedGlyphList;
  std::unique_ptr<TPalettesList> fPalettes;
  int32_t fColorPaletteIndex = 0;
  int32_t fColorPaletteEntryIndex = 0;
  std::unique_ptr<TCharacterList> fDeletedCharacters;
  std::unique_ptr<TCharacterList> fCharacters;
  std::unique_ptr<TUniVarSequences> fUniVarSequences;
  std::unique_ptr<TGlobalMetrics> fGlobalMetrics;
  std::unique_ptr<TGaspRanges> fGaspRanges;
  TSourceFontFacts fSourceFacts;
  std::unique_ptr<TUnknownTables> fUnknownTables;
  std::unique_ptr<THintingTables> fHintingTables;
  QStringList fDroppedTables;
  QStringList fLoadMessages;
  std::unique_ptr<TTagSettings> fTags;
  std::unique_ptr<TBaseLayerInstance> fLayerInstance;
  std::unique_ptr<TVariationAxes> fVariationAxes;
  std::unique_ptr<TFontMasters> fFontMasters;
  std::unique_ptr<TOpenTypeFeatureSet> fFeatureSet;
  // Made by metrics/ (document/zonesandstems.h); null without it. The two
  // pointers point into it.
  std::unique_ptr<IZonesAndStems> fZonesAndStems;
  TAlignmentMetricsFont* fAlignmentMetrics = nullptr;
  TStemsFont* fStems = nullptr;
  std::unique_ptr<TVarInstances> fVarInstances;
  std::unique_ptr<TStyleAttributes> fStyleAttributes;
  std::unique_ptr<TItemVariationStore> fItemVariationStore;
  std::unique_ptr<TVFVariableFonts> fVariableFonts;
  std::unique_ptr<TFontContainerEventManager> fEvents;
  bool fIsSymbol = false;
  TOnExtendedProgress fOnProgress;
  TGlyphNameTable fGlyphNameSearcher2;
  QHash<QString, TGlyphContainer*> fGlyphNameKeyMap;
  bool fGlyphNameKeyMapValid = false;
  bool fSyncCoordinates = false;
  bool fIncludesVertical = false;
  bool fAutoUpdateLinkedMetrics = true;
  bool fIsReadOnly = false;
};

// Every font core is a document (TFontContainer is its only kind).
inline TFontContainer* AsFontContainer(TFontCore* aFont) { return static_cast<TFontContainer*>(aFont); }
inline TFontContainer& AsFontContainer(TFontCore& aFont) { return static_cast<TFontContainer&>(aFont); }

}  // namespace qm
