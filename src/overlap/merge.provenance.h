#pragma once
// Where every vertex and edge of the flattened (prepared) contours came from:
// source contour, source segment and parameter. The curve rebuild reads
// these records to refit clipped polygons onto the source curves.
#include <QString>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "overlap/merge.types.h"

namespace qm::merge {

enum class TPreparedVertexFlag : uint8_t {
  pvfOriginal,
  pvfStartVertex,
  pvfPreferredStartAnchor,
  pvfInsertedSplitVertex
};
enum class TPreparedEdgeFlag : uint8_t { pefOriginalApprox, pefClosingEdge, pefCurveDerived };

}  // namespace qm::merge

namespace qm {
QM_ENUM_LAST(merge::TPreparedVertexFlag, pvfInsertedSplitVertex)
QM_ENUM_LAST(merge::TPreparedEdgeFlag, pefCurveDerived)
}  // namespace qm

namespace qm::merge {

using TPreparedVertexFlags = TEnumSet<TPreparedVertexFlag>;
using TPreparedEdgeFlags = TEnumSet<TPreparedEdgeFlag>;

struct TPreparedVertexInfo {
  int64_t MetaId = 0;
  // Lookup value for clipped vertices that carry one; the store uses MetaId
  // when it is 0.
  int64_t ZValue = 0;
  int PreparedContourId = 0;
  int PreparedVertexIndex = 0;
  int SourceContourId = 0;
  // The node index at segment ends (split points count as nodes), else -1.
  int SourceVertexIndex = -1;
  int SourceSegmentIndex = 0;
  double SourceT = 0.0;
  TMergePoint Point;
  TPreparedVertexFlags Flags;
};

struct TPreparedEdgeInfo {
  int64_t MetaId = 0;
  int PreparedContourId = 0;
  int PreparedEdgeIndex = 0;
  int SourceContourId = 0;
  int SourceSegmentIndex = 0;
  double SourceT0 = 0.0;
  double SourceT1 = 0.0;
  TMergePoint StartPoint;
  TMergePoint EndPoint;
  TPreparedEdgeFlags Flags;
};

class TPreparedMetaStore {
 public:
  TPreparedMetaStore() = default;
  TPreparedMetaStore(const TPreparedMetaStore&) = delete;
  TPreparedMetaStore& operator=(const TPreparedMetaStore&) = delete;

  // Identities restart at 1.
  void Clear();
  // Vertices and edges share one identity counter from 1.
  int64_t AddVertex(const TPreparedVertexInfo& Info);
  int64_t AddEdge(const TPreparedEdgeInfo& Info);
  int VertexCount() const { return static_cast<int>(FVertices.size()); }
  int EdgeCount() const { return static_cast<int>(FEdges.size()); }
  // Out of range raises EListError.
  TPreparedVertexInfo GetVertexInfo(int Index) const;
  TPreparedEdgeInfo GetEdgeInfo(int Index) const;
  const std::vector<TPreparedVertexInfo>& Vertices() const { return FVertices; }
  const std::vector<TPreparedEdgeInfo>& Edges() const { return FEdges; }
  bool FindVertex(int PreparedContourId, int PreparedVertexIndex, TPreparedVertexInfo& Info) const;
  bool FindVertexByZValue(int64_t ZValue, TPreparedVertexInfo& Info) const;
  bool FindEdge(int PreparedContourId, int PreparedEdgeIndex, TPreparedEdgeInfo& Info) const;
  std::vector<TPreparedVertexInfo> GetVertexInfosForPreparedContour(int PreparedContourId) const;
  std::vector<TPreparedEdgeInfo> GetEdgeInfosForPreparedContour(int PreparedContourId) const;
  // A diagnostic listing of the contour's edges.
  QString DescribePreparedContour(int PreparedContourId) const;

 private:
  int64_t FNextId = 1;
  std::vector<TPreparedVertexInfo> FVertices;
  std::vector<TPreparedEdgeInfo> FEdges;
  std::unordered_map<int64_t, int> FZValueMap;
};

// "original-approx,closing,curve-derived" for the flags present, no final comma.
QString EdgeFlagsToText(TPreparedEdgeFlags Flags);

}  // namespace qm::merge
