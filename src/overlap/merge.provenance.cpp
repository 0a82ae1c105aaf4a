/*
 * Keeps the vertex and edge records of the flattened contours in the order they were added, and
 * answers lookups on them. Adding a record stamps its identity from the shared counter; a vertex
 * is also indexed by its Z value, while the other searches scan the lists. The text functions turn
 * a contour's edge records into a readable listing.
 */
#include "overlap/merge.provenance.h"

#include <QStringList>

#include "foundation/utils.exceptions.h"

namespace qm::merge {

// The map holds positions in FVertices, so it has to be emptied together with that list.
void TPreparedMetaStore::Clear() {
  FVertices.clear();
  FEdges.clear();
  FZValueMap.clear();
  FNextId = 1;
}

// Stores a copy and replaces any MetaId the caller set. Adding vertex, vertex, edge, vertex after
// Clear gives identities 1, 2, 3, 4, so an identity is not a list position.
int64_t TPreparedMetaStore::AddVertex(const TPreparedVertexInfo& Info) {
  TPreparedVertexInfo v = Info;
  v.MetaId = FNextId++;
  if (v.ZValue == 0) v.ZValue = v.MetaId;
  // Taken before the push, the size is the position the new vertex will get. A repeated Z value
  // makes the map point to the newer vertex; the older one stays in the list.
  FZValueMap[v.ZValue] = static_cast<int>(FVertices.size());
  FVertices.push_back(v);
  return v.MetaId;
}

int64_t TPreparedMetaStore::AddEdge(const TPreparedEdgeInfo& Info) {
  TPreparedEdgeInfo e = Info;
  e.MetaId = FNextId++;
  FEdges.push_back(e);
  return e.MetaId;
}

TPreparedVertexInfo TPreparedMetaStore::GetVertexInfo(int Index) const {
  CheckListIndex(Index, VertexCount());
  return FVertices[static_cast<size_t>(Index)];
}

TPreparedEdgeInfo TPreparedMetaStore::GetEdgeInfo(int Index) const {
  CheckListIndex(Index, EdgeCount());
  return FEdges[static_cast<size_t>(Index)];
}

// Linear in the number of vertices. The first match wins, and Info is left untouched when there is
// none.
bool TPreparedMetaStore::FindVertex(int PreparedContourId, int PreparedVertexIndex, TPreparedVertexInfo& Info) const {
  for (const TPreparedVertexInfo& v : FVertices)
    if (v.PreparedContourId == PreparedContourId && v.PreparedVertexIndex == PreparedVertexIndex) {
      Info = v;
      return true;
    }
  return false;
}

bool TPreparedMetaStore::FindVertexByZValue(int64_t ZValue, TPreparedVertexInfo& Info) const {
  const auto it = FZValueMap.find(ZValue);
  if (it == FZValueMap.end()) return false;
  Info = FVertices[static_cast<size_t>(it->second)];
  return true;
}

bool TPreparedMetaStore::FindEdge(int PreparedContourId, int PreparedEdgeIndex, TPreparedEdgeInfo& Info) const {
  for (const TPreparedEdgeInfo& e : FEdges)
    if (e.PreparedContourId == PreparedContourId && e.PreparedEdgeIndex == PreparedEdgeIndex) {
      Info = e;
      return true;
    }
  return false;
}

// Returns copies in the order of adding; an unknown Id gives an empty list.
std::vector<TPreparedVertexInfo> TPreparedMetaStore::GetVertexInfosForPreparedContour(int PreparedContourId) const {
  std::vector<TPreparedVertexInfo> result;
  for (const TPreparedVertexInfo& v : FVertices)
    if (v.PreparedContourId == PreparedContourId) result.push_back(v);
  return result;
}

std::vector<TPreparedEdgeInfo> TPreparedMetaStore::GetEdgeInfosForPreparedContour(int PreparedContourId) const {
  std::vector<TPreparedEdgeInfo> result;
  for (const TPreparedEdgeInfo& e : FEdges)
    if (e.PreparedContourId == PreparedContourId) result.push_back(e);
  return result;
}

QString EdgeFlagsToText(TPreparedEdgeFlags Flags) {
  QString text;
  if (Flags.Contains(TPreparedEdgeFlag::pefOriginalApprox)) text += QStringLiteral("original-approx,");
  if (Flags.Contains(TPreparedEdgeFlag::pefClosingEdge)) text += QStringLiteral("closing,");
  if (Flags.Contains(TPreparedEdgeFlag::pefCurveDerived)) text += QStringLiteral("curve-derived,");
  // Each flag text brings its own comma, so one is left over unless no flag was set.
  if (!text.isEmpty()) text.chop(1);
  return text;
}

// An unknown Id still yields the heading, with 0 edges.
QString TPreparedMetaStore::DescribePreparedContour(int PreparedContourId) const {
  const std::vector<TPreparedEdgeInfo> edges = GetEdgeInfosForPreparedContour(PreparedContourId);
  QStringList lines;
  lines << QString::asprintf("Prepared contour %d: %d edge(s)", PreparedContourId, static_cast<int>(edges.size()));
  for (const TPreparedEdgeInfo& e : edges) {
    lines << QString::asprintf("  edge %d -> src contour %d seg %d  t=[%.3f..%.3f]  (%.3f, %.3f) -> (%.3f, %.3f)  flags=",
                               e.PreparedEdgeIndex, e.SourceContourId, e.SourceSegmentIndex, e.SourceT0, e.SourceT1,
                               e.StartPoint.X, e.StartPoint.Y, e.EndPoint.X, e.EndPoint.Y) +
                 EdgeFlagsToText(e.Flags);
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace qm::merge
