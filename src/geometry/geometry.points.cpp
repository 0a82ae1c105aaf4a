#include "geometry/geometry.points.h"

#include <algorithm>
#include <atomic>
#include <iterator>

#include <QString>

#include "fontdata/fontdata.streams.h"

namespace qm {

namespace {

// The ids handed out so far; starts at 1, so the first point gets 2.
std::atomic<int64_t> gNodeIdCounter{1};

// An open or an export copy makes its points by the hundred thousand: each
// thread takes its ids a block at a time from the shared counter and numbers
// its points from the block, so a point costs no step on the shared counter.
// Ids stay unique across threads and documents and rise within a thread;
// between threads they follow no order (callers only compare them).
constexpr int64_t kNodeIdBlock = 1024;

// Trivially destructible, so it stays usable while a thread ends.
struct TNodeIdBlock {
  int64_t Next = 0;
  int64_t End = 0;
};
thread_local TNodeIdBlock tNodeIds;

// The block that starts after aTaken ids, counted from the start again once
// the ids a point holds run out.
int64_t BlockStart(int64_t aTaken) { return aTaken % (kMaxNodeId - 1 - kNodeIdBlock) + 2; }

}  // namespace

int64_t NewNodeId() {
  TNodeIdBlock& block = tNodeIds;
  int64_t id = block.Next;
  if (id == block.End) [[unlikely]] {
    id = BlockStart(gNodeIdCounter.fetch_add(kNodeIdBlock, std::memory_order_relaxed) - 1);
    block.End = id + kNodeIdBlock;
  }
  block.Next = id + 1;
  return id;
}

void RaisePointIndexError(int64_t aIndex, int64_t /*aCount*/) { RaiseListIndexError(aIndex); }

void TTrueTypePoint::SetNodeId(int64_t aNodeId) {
  if (aNodeId < 0 || aNodeId > kMaxNodeId)
    throw EArgumentException(QStringLiteral("Node id %1 is out of range").arg(aNodeId));
  StoreNodeId(aNodeId);
}

void TTrueTypePoint::Assign(const TTrueTypePoint& aPoint) {
  Coordinate = aPoint.Coordinate;
  OnCurve = aPoint.OnCurve;
  Flags.fWord = aPoint.Flags.fWord;
  std::copy(std::begin(aPoint.fNodeIdHigh), std::end(aPoint.fNodeIdHigh), fNodeIdHigh);
}

void TTrueTypePoint::AssignAsCopy(const TTrueTypePoint& aPoint) {
  Coordinate = aPoint.Coordinate;
  OnCurve = aPoint.OnCurve;
  Flags = TTrueTypePointFlags(aPoint.Flags);
  StoreNodeId(NewNodeId());
}

bool TTrueTypePoint::IsEqual(const TTrueTypePoint& aPoint) const {
  return OnCurve == aPoint.OnCurve && Coordinate.IsEqual(aPoint.Coordinate);
}

void TTrueTypePoint::Transform(double CompOffsetX, double CompOffsetY, double Compxscale, double Compyscale,
                               double Compscale01, double Compscale10, bool /*CompIs2By2*/) {
  const double x = Coordinate.X;
  const double y = Coordinate.Y;
  Coordinate.X = Compxscale * x + Compscale10 * y + CompOffsetX;
  Coordinate.Y = Compyscale * y + Compscale01 * x + CompOffsetY;
}

void TTrueTypePoint::TransMatrix(const TCM& aTransformationMatrix) {
  Coordinate = TransformCoordinateAffine(aTransformationMatrix, Coordinate);
}

void TTrueTypePoint::SaveToStream(TStream& StreamData) const {
  WriteDouble(StreamData, Coordinate.X);
  WriteDouble(StreamData, Coordinate.Y);
  WriteBoolean(StreamData, OnCurve);
}

void TTrueTypePoint::LoadFromStream(TStream& StreamData) {
  StreamData.RequireRemaining(kStreamSize, "outline point");
  const double x = ReadDouble(StreamData);
  const double y = ReadDouble(StreamData);
  Coordinate = {x, y};
  OnCurve = ReadBoolean(StreamData);
}

void TTrueTypePoint::SaveToProjectStream(TStream& StreamData) const {
  WriteUInt16BE(StreamData, OnCurve ? 1 : 0);
  WriteDouble(StreamData, Coordinate.X);
  WriteDouble(StreamData, Coordinate.Y);
}

void TTrueTypePoint::LoadFromProjectStream(TStream& StreamData) {
  StreamData.RequireRemaining(kProjectStreamSize, "outline point");
  OnCurve = ReadUInt16BE(StreamData) == 1;
  const double x = ReadDouble(StreamData);
  const double y = ReadDouble(StreamData);
  Coordinate = {x, y};
}

}  // namespace qm
