#pragma once
// A glyph's outline variations: tuple variation headers, each a region with
// one delta per outline point, per component and per phantom point, read
// from and written as the GlyphVariationData of a 'gvar' table.
//
// The deltas are indexed like the default master's outline: every point of
// every contour, then one entry per component, then four phantom entries
// (horizontal offset, advance width, vertical offset, advance height). In the
// font the phantom entries are the four phantom points; the advance deltas
// are the differences of their positions (pp2.x - pp1.x, pp3.y - pp4.y).
// The horizontal offset entry moves the outline against its origin (the
// layer's origin stays at 0), so it is the opposite of pp1's x delta: a
// renderer that moves the origin right by d shows the outline d further left.
//
// What the headers need of the default master's outline (point positions
// for inference, the number of points and components) is kept as a
// TTupleReferenceOutline: a snapshot of the glyph's default master layer
// taken when the list is made over the glyph's layers (headers are rebuilt,
// never updated), or handed in by a reader that has no layers.
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "foundation/classes.streams.h"
#include "variations/variations.headerlists.h"
#include "variations/variations.tuples.h"

namespace qm {

class IVarGlyphLayer;
class IVarGlyphLayers;
class TFontMaster;

// The default master's outline as the variation data refers to it.
struct TTupleReferenceOutline {
  std::vector<std::vector<TCoordinatePoint>> Contours;
  int32_t ComponentCount = 0;
  int32_t GlyphIndex = 0;  // named in errors

  int32_t PointCount() const;
  TGlyphType GlyphType() const;
  // The deltas a font stores for the glyph before the four phantom points:
  // its components for a composite glyph, its points otherwise.
  int32_t StoredPointCount() const;
  // Every contour point taken to whole numbers, as the font holds it: what
  // a reader infers the deltas of untouched points from. Worked out once,
  // on first request, for all the glyph's headers; the contours must not
  // change after.
  const std::vector<TCoordinatePoint>& RoundedPoints() const;

 private:
  mutable std::once_flag fRoundedOnce;
  mutable std::vector<TCoordinatePoint> fRounded;
};

// The snapshot of the default master layer of aLayers (an empty outline
// when there is none): its contours' points, its components, the glyph index.
std::shared_ptr<TTupleReferenceOutline> MakeReferenceOutline(const IVarGlyphLayers* aLayers);

struct TVarDelta {
  bool available = false;
  TCoordinatePoint delta;

  void ProcessDelta(double aDiffX, double aDiffY) {
    available = true;
    delta.X += aDiffX;
    delta.Y += aDiffY;
  }
  void ProcessInferredDelta(double aDiffX, double aDiffY) {
    available = true;
    delta = {aDiffX, aDiffY};
  }
  bool Active() const { return delta.X != 0 || delta.Y != 0; }
  void DumpToLog() const {}
};

class TDeltaList {
 public:
  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  TVarDelta& Items(int32_t aIndex) {
    CheckListIndex(aIndex, Count());
    return fItems[static_cast<size_t>(aIndex)];
  }
  const TVarDelta& Items(int32_t aIndex) const {
    CheckListIndex(aIndex, Count());
    return fItems[static_cast<size_t>(aIndex)];
  }
  TVarDelta& operator[](int32_t aIndex) { return Items(aIndex); }
  const TVarDelta& operator[](int32_t aIndex) const { return Items(aIndex); }

  void Init(int32_t aCount);
  void Reserve(int32_t aCount) { fItems.reserve(size_t(std::max(aCount, 0))); }
  void AddDelta(double aX, double aY);
  void Clear() { fItems.clear(); }
  // Active deltas among aCount entries from aIndex.
  int32_t Active(int32_t aIndex, int32_t aCount) const;
  bool Same(const TDeltaList& aOther) const;
  // At most one entry, or every entry of the range equal to the first.
  bool Same(int32_t aIndex, int32_t aCount) const;
  void DumpToLog() const {}

 private:
  std::vector<TVarDelta> fItems;
};

struct TVarCompMatrix {
  double DeltaxScale = 0;
  double DeltayScale = 0;
  double Deltascale01 = 0;
  double Deltascale10 = 0;
};
using TVarCompMatrixList = std::vector<TVarCompMatrix>;

// For one coordinate: the delta of a point between two references c1, c2
// with deltas d1, d2 (t the point's coordinate), not rounded.
double InterpolateDelta(double aC1, double aC2, double aT, double aD1, double aD2);

class TTupleVariationHeader : public TVarBaseHeader {
  QM_OBJECTEX(TTupleVariationHeader, EVariationDataError)

 public:
  explicit TTupleVariationHeader(std::shared_ptr<const TTupleReferenceOutline> aReference);
  TTupleVariationHeader(std::shared_ptr<const TTupleReferenceOutline> aReference, const TVarTuple& aStartTuple,
                        const TVarTuple& aPeakTuple, const TVarTuple& aEndTuple,
                        const TVariationAxes* aVariationAxes = nullptr);

  TDeltaList& Deltas() { return fDeltas; }
  const TDeltaList& Deltas() const { return fDeltas; }
  bool Empty() const { return fEmpty; }
  bool HasPrivatePointNumbers() const { return fHasPrivatePointNumbers; }
  const TPackedPointNumbers& PrivatePointNumbers() const { return fPrivatePointNumbers; }
  uint16_t VariationDataSize() const { return fVariationDataSize; }
  const TTupleReferenceOutline& Reference() const { return *fReference; }

  // The header record: data size, tuple index, the region.
  void LoadFromStream(TStream& aStream, int32_t aAxisCount, const TVarTuples& aSharedTuples);
  // The header's data: point numbers, packed deltas, inferred deltas. A data
  // size that differs from the declared one is logged and reading goes on
  // at the declared end.
  void LoadVariationData(TStream& aStream, const TPackedPointNumbers& aSharedPointNumbers);
  // Fills the deltas of untouched contour points from their available neighbours.
  void InferDeltas();
  // Adds the deltas, scaled by the region's scalar at the layer's location,
  // to the layer's points, components and metrics; false for an
  // incompatible header whose scalar there is not 0.
  bool Apply(IVarGlyphLayer& aGlyphOutlineLayer, bool aAllowExtrapolation) const;

  // Chooses among three point sets (all, every changed point, the points
  // that bound inferable spans) the one whose decoded deltas come closest to
  // the header's, the cheapest of those.
  void PrepareForSave();
  void SaveToStreams(TStream& aStreamHeaders, TStream& aStreamData, TVarTuples& aSharedTuples,
                     const TPackedPointNumbers& aSharedPointNumbers);
  // The two halves of SaveToStreams: the header's data appended to aOut
  // (its size kept), and its record, which takes the peak's shared index.
  void EncodeData(const TPackedPointNumbers& aSharedPointNumbers, QByteArray& aOut);
  void SaveRecord(TStream& aStreamHeaders, TVarTuples& aSharedTuples) const;
  // A header record: data size, the peak's shared index with the flags, the
  // region when it is intermediate. More than 4095 shared tuples raise.
  static void WriteHeaderRecord(TStream& aStream, TVarTuples& aSharedTuples, uint16_t aDataSize,
                                bool aPrivatePointNumbers, bool aIntermediate, const TVarTuple& aStart,
                                const TVarTuple& aPeak, const TVarTuple& aEnd);
  // The region differs from the one its peak implies.
  bool NeedsIntermediateRegion() const;
  bool Useless() const override;

  // Candidates of PrepareForSave and their sizes, for the shared-point choice.
  TPackedPointNumbers fPPN0, fPPN1, fPPN2;
  int32_t fVarSize0 = 0, fVarSize1 = 0, fVarSize2 = 0;
  int32_t fTotalSize0 = 0, fTotalSize1 = 0, fTotalSize2 = 0;
  int32_t fTotalSizeMin = 0;
  // How far a reader's deltas from each candidate lie from the header's at
  // worst (the rounding of the points written, the inference of the rest),
  // and that of the chosen one.
  double fError0 = 0, fError1 = 0, fError2 = 0;
  double fErrorMin = 0;
  bool fHasPrivatePointNumbers = false;
  // A candidate of aError gives the points the deltas the chosen one gives.
  bool Faithful(double aError) const;

  TVarCompMatrixList fTransform;             // per component, filled by the interpolator
  std::vector<TVarCoordinates> fSmartDeltas;  // per component, smart-coordinate deltas

 private:
  void CalcPointNumbers(TPackedPointNumbers& aNumbers, bool aUseInference);
  // The deltas as the font stores them: rounded, phantom points in place.
  void BuildFileDeltas();
  int32_t PackedDeltaSize(const TPackedPointNumbers& aNumbers) const;
  // The largest difference between the header's deltas of the contour
  // points and those a reader gets from aNumbers and the rounded deltas.
  double DecodedError(const TPackedPointNumbers& aNumbers) const;
  const std::vector<int32_t>& GatherPackedDeltas(const TPackedPointNumbers& aNumbers) const;
  void EncodePackedDeltas(const TPackedPointNumbers& aNumbers, QByteArray& aOut) const;
  void AddInferenceSpans(TPackedPointNumbers& aNumbers, int32_t aFirstPoint, int32_t aCount);

  std::shared_ptr<const TTupleReferenceOutline> fReference;
  TPackedPointNumbers fPrivatePointNumbers;
  uint16_t fVariationDataSize = 0;
  TDeltaList fDeltas;
  bool fEmpty = false;
  std::vector<TCoordinatePoint> fFileDeltas;
};

// One glyph's GlyphVariationData as written but for the header records'
// shared-tuple indexes, which the font's shared tuples give in glyph order:
// what is kept of a glyph's headers between working them out and writing
// them, a few bytes a point where the headers hold dozens.
struct TPreparedGlyphVariations {
  struct THeader {
    uint16_t DataSize = 0;
    bool PrivatePointNumbers = false;
    bool Intermediate = false;
  };
  int32_t GlyphIndex = 0;  // named in errors
  int32_t AxisCount = 0;
  std::vector<THeader> Headers;  // none: the glyph writes nothing
  // Per header, its peak and, when intermediate, its start and end, as the
  // 2.14 values the font holds.
  std::vector<uint16_t> Tuples;
  QByteArray Records;  // the header records, once the shared tuples are taken
  QByteArray SharedPointNumbers;
  QByteArray Data;  // every header's data in order

  // The header records: each peak takes its index among the shared tuples
  // (added when new), in header order.
  void TakeSharedTuples(TVarTuples& aSharedTuples);
  // The bytes the glyph writes once its shared tuples are taken.
  int64_t Size() const;
  void SaveTakenToStream(TStream& aStream) const;
  // Both in turn.
  void SaveToStream(TStream& aStream, TVarTuples& aSharedTuples);
};

// A glyph's headers.
class TTupleVariationHeaders : public TObjectVarHeaderList<TTupleVariationHeader> {
 public:
  explicit TTupleVariationHeaders(std::shared_ptr<const TTupleReferenceOutline> aReference,
                                  const TObjectEx* aDefault = nullptr);
  // Over a glyph's layers: the reference is a snapshot of the default master
  // layer, the default values are its master's.
  explicit TTupleVariationHeaders(IVarGlyphLayers* aLayers);

  const std::shared_ptr<const TTupleReferenceOutline>& Reference() const { return fReference; }
  IVarGlyphLayers* Layers() const { return fLayers; }
  const TPackedPointNumbers& SharedPointNumbers() const { return fSharedPointNumbers; }

  // One glyph's GlyphVariationData with aAxisCount axes in use.
  void LoadFromStream(TStream& aStream, int32_t aAxisCount, const TVarTuples& aSharedTuples);
  // Writes nothing for a list with an incompatible header or without a
  // header that changes anything; more than 4095 headers raise FontException
  // before anything is prepared.
  void SaveToStream(TStream& aStream, TVarTuples& aSharedTuples);
  // The part of SaveToStream that reads and writes this list alone (the
  // point numbers and deltas each header will write), so lists of several
  // glyphs may be prepared side by side; the SaveToStream that follows
  // writes what was prepared. An exception leaves the list unprepared.
  void PrepareSave();
  // The glyph's data as SaveToStream writes it, but for the shared tuples:
  // the headers are no longer needed to write it.
  TPreparedGlyphVariations PrepareVariations();
  bool FullyCompatible() const;
  // Point numbers that several headers share where that saves bytes.
  void ChooseSharedPointNumbers(TPackedPointNumbers& aNumbers);
  double DeltaDistance(int32_t aIndexQ, int32_t aIndexP, double aScale) const override;
  void TestInterpolator(const TVariationAxes*) const {}

  // Rebuilds the layer: a copy of the default master's outline and metrics,
  // then every header in order. At the first header that cannot apply the
  // outline is cleared, the metrics are the default master's, and the
  // answer is false.
  bool InterpolateFromDeltas(IVarGlyphLayer& aGlyphOutlineLayer, bool aAllowExtrapolation) const;
  // The glyph's layer of aMaster, made and filled from the headers when the
  // glyph has none; null without layers.
  IVarGlyphLayer* GenerateLayer(TFontMaster* aMaster) const;

 private:
  IVarGlyphLayers* fLayers = nullptr;  // not owned
  std::shared_ptr<const TTupleReferenceOutline> fReference;
  TPackedPointNumbers fSharedPointNumbers;
  // What PrepareSave found: 0 unprepared, 1 write nothing, 2 write.
  int fSavePrepared = 0;
};

// One header list per glyph, in glyph order, as the font importer collects them.
class TGlyphVariations {
 public:
  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  TTupleVariationHeaders& Items(int32_t aIndex) const {
    CheckListIndex(aIndex, Count());
    return *fItems[static_cast<size_t>(aIndex)];
  }
  TTupleVariationHeaders& Add(std::unique_ptr<TTupleVariationHeaders> aHeaders) {
    fItems.push_back(std::move(aHeaders));
    return *fItems.back();
  }
  void Clear() { fItems.clear(); }

 private:
  std::vector<std::unique_ptr<TTupleVariationHeaders>> fItems;
};

}  // namespace qm
