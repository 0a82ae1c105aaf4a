#pragma once
// Masters: named locations of the design space at which the designer draws.
// A primary master owns its font-wide metrics; an intermediate master is
// sparse and takes its metrics from the primary masters by interpolation.
// TFontMasters is the document's owning list with its default master; it
// makes masters at tuples and locations, completes grids, keeps names and
// colours, follows axis changes and stores the masters in the project file.
#include <QString>

#include <cstdint>
#include <memory>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.tuples.h"
#include "fontdata/utils.colors.h"
#include "variations/variations.layers.h"
#include "variations/variations.lists.h"

namespace qm {

class TStream;
class TIntegerList;
class TVariationAxes;
class TDSLocation;
class TFontMasters;
class TMetricsInstance;
struct TCombinedMasterProperties;

QM_DECLARE_EXCEPTION(EFontMasters, Exception)

enum class TMasterState : uint8_t { msProcessed };
QM_ENUM_LAST(TMasterState, msProcessed)
using TMasterStates = TEnumSet<TMasterState>;

class TFontMaster : public TBaseLayer {
  QM_OBJECTEX(TFontMaster, EFontMasters)

 public:
  // The colours masters take by list position, as 0x00BBGGRR.
  static constexpr int kPaletteSize = 12;
  static TAlphaColor PaletteColor(int aIndex);

  explicit TFontMaster(TFontMasters* aOwner);
  ~TFontMaster() override;

  const TVarTuple& GetTuple() const override { return fTuple; }
  TLayerType GetLayerType() const override { return fLayerType; }
  QString GetName() const override { return fName; }

  TFontMasters* Owner() const { return fOwner; }
  const QString& ID() const { return fID; }
  void SetID(const QString& aID) { fID = aID; }
  const QString& Name() const { return fName; }
  void SetName(const QString& aName) { fName = aName; }
  void SetLayerType(TLayerType aLayerType) { fLayerType = aLayerType; }
  bool IsPrimary() const { return fLayerType == TLayerType::ltPrimaryMaster; }
  bool IsDefault() const;
  TVariationMetrics& Metrics() const { return *fMetrics; }
  TMetricsExtended& MetricsEx() const { return *fMetricsEx; }
  const TVarCoordinates& Coordinates() const { return fCoordinates; }
  bool Visible() const { return fVisible; }
  void SetVisible(bool aValue) { fVisible = aValue; }
  bool Expanded() const { return fExpanded; }
  void SetExpanded(bool aValue) { fExpanded = aValue; }
  TAlphaColor Color() const { return fColor; }
  void SetColor(TAlphaColor aValue) { fColor = aValue; }
  bool Selected() const { return fSelected; }
  void SetSelected(bool aValue) { fSelected = aValue; }
  const QString& Note() const { return fNote; }
  void SetNote(const QString& aNote) { fNote = aNote; }
  TMasterStates States() const { return fStates; }
  bool MarkedForDeletion() const { return fMarkedForDeletion; }

  void Assign(const TFontMaster& aSource);
  // By coordinates, then by name.
  int Compare(const TFontMaster& aMaster) const;
  // Each recomputes the other view of the location through the axes.
  void SetTuple(const TVarTuple& aTuple);
  void SetCoordinates(const TVarCoordinates& aCoordinates);
  void RecalcCoordinates();
  void RecalcTuple();
  void SetNameFromCoordinates();
  void ForceColor();
  bool MatchLocation(const TDSLocation& aLocation) const;
  void NormalizeCaret();
  void MarkProcessed() { fStates.Include(TMasterState::msProcessed); }
  void ResetStates() { fStates.Clear(); }
  void MarkForDeletion() { fMarkedForDeletion = true; }

  // One record of the masters block, read with the block's version.
  void SaveToProjectStream(TStream& aStream) const;
  void LoadFromProjectStream(TStream& aStream, uint32_t aVersion);
  // Name, metrics and extended metrics.
  void SaveToUndoStream(TStream& aStream) const;
  void LoadFromUndoStream(TStream& aStream);

 private:
  friend class TFontMasters;
  TVariationAxes& Axes() const;

  TFontMasters* fOwner;  // not owned
  QString fID;
  TLayerType fLayerType = TLayerType::ltPrimaryMaster;
  QString fName;
  std::unique_ptr<TVariationMetrics> fMetrics;
  std::unique_ptr<TMetricsExtended> fMetricsEx;
  TVarTuple fTuple;
  TVarCoordinates fCoordinates;
  bool fVisible = false;
  bool fExpanded = true;
  TAlphaColor fColor = 0;
  bool fSelected = false;
  QString fNote;
  TMasterStates fStates;
  bool fMarkedForDeletion = false;
};

class TFontMasters : public TOwnedList<TFontMaster> {
 public:
  static constexpr uint32_t ProjectStreamVersion = 5;

  explicit TFontMasters(TVariationAxes& aVariationAxes);
  ~TFontMasters() override;

  TVariationAxes& VariationAxes() const { return fVariationAxes; }
  TFontMaster* DefaultMaster() const { return fDefaultMaster; }
  // Makes the master primary first.
  void SetDefaultMaster(TFontMaster* aValue);

  TFontMaster* InsertNewMaster(int aIndex, const TVarTuple& aTuple, bool aInterpolate);
  TFontMaster* AppendNewMaster(const TVarTuple& aTuple, bool aInterpolate);
  // With the default master's metrics; the default master's tuple without one.
  TFontMaster* AddMaster(const TVarTuple& aTuple);
  TFontMaster* AddMaster();
  TFontMaster* InsertMaster(int aIndex);
  TFontMaster* AddDefault();
  void Assign(const TFontMasters& aSource);
  void ClearFull();
  // Raises EFontMasters for the last master: a list keeps its default master.
  void DeleteMaster(int aIndex);
  void DeleteNonDefault();

  bool FindByTuple(const TVarTuple& aTuple, TFontMaster*& aFontMaster) const;
  bool FindByCoordinates(const TVarCoordinates& aCoordinates, TFontMaster*& aFontMaster) const;
  bool FindByName(const QString& aName, TFontMaster*& aFontMaster) const;
  bool FindByID(const QString& aID, TFontMaster*& aFontMaster) const;
  bool FindByLayer(const TBaseLayer* aLayer, TFontMaster*& aFontMaster) const;
  TFontMaster* FindByLocation(const TDSLocation& aLocation, bool aSameName) const;
  // Cyclic; the first master for a layer that is no master of the list.
  TFontMaster* FindNextLayer(const TBaseLayer* aLayer) const;
  TFontMaster* FindPreviousLayer(const TBaseLayer* aLayer) const;
  TFontMaster* SingleSelected() const;

  // aTuple may be neutralised in place.
  TFontMaster* ForceMaster(TVarTuple& aTuple, bool aNeutralize);
  TFontMaster* ForceByLocation(const TDSLocation& aLocation, bool aSameName);
  // Adds every missing corner and crossing of the master grid.
  void ForceIntersections(const TVarCoordinates& aCoordinatesMin, const TVarCoordinates& aCoordinatesDef,
                          const TVarCoordinates& aCoordinatesMax);
  void ForcePrimary(TFontMaster* aFontMaster);
  void ForceIntermediate(TFontMaster* aFontMaster);
  void Reinterpolate(TFontMaster* aFontMaster);
  void ForceUniqueName(TFontMaster* aFontMaster, const QString& aName);
  void ForceUniqueNames();
  void ForceColors();

  // Location indexes; a negative index appends.
  void AddVariationAxis(int aIndex);
  void DeleteVariationAxis(int aIndex);
  void MoveVariationAxis(int aIndexFrom, int aIndexTo);

  // Drops the metric interpolators; they are rebuilt on next use.
  void InvalidateInstance();
  // Builds and prepares the metric interpolators that are missing.
  void EnsureInterpolators();
  TObjectEx* Interpolator() const { return fInterpolator.get(); }
  TObjectEx* InterpolatorEx() const { return fInterpolatorEx.get(); }
  // Some font-wide metric differs between the masters.
  bool HasVariableMetrics();
  // Fills both with what the metric interpolators give at their tuple;
  // without interpolators the metrics stay as they are.
  void InterpolateMetrics(TVariationMetrics& aMetrics, TMetricsExtended& aMetricsEx);
  // The metrics of a layer: a primary master's own, else interpolated.
  std::unique_ptr<TMetricsInstance> MetricsNeeded(const TBaseLayer& aLayer);
  void NormalizeCaret();

  void RebuildIds();
  void SortByTags();
  void ClearSelection();
  void SyncSelection(TIntegerList& aSelection, bool aToList);
  TCombinedMasterProperties CalcCombinedProperties();

  void SaveToProjectStream(TStream& aStream) const;
  // Appends; the record flagged default becomes the default master.
  void LoadFromProjectStream(TStream& aStream);
  // Each master's tuple, no count: the list must hold the same masters.
  void SaveToUndoStreamAxis(TStream& aStream) const;
  void LoadFromUndoStreamAxis(TStream& aStream);

 private:
  friend class TFontMaster;
  TVariationAxes& fVariationAxes;
  TFontMaster* fDefaultMaster = nullptr;
  std::unique_ptr<TObjectEx> fInterpolator;
  std::unique_ptr<TObjectEx> fInterpolatorEx;
};

}  // namespace qm
