#include "outline/outlineencodings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "fontdata/fontdata.glyfflags.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/unitwarningcollector.h"
#include "geometry/geometry.composites.h"
#include "geometry/geometry.contourlist.ops.h"
#include "geometry/outlinecontours.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.glyphs.h"
#include "outline/outlineelements.h"

namespace qm::outlineencoding {

namespace {

using namespace glyfflags;

int16_t Clamp16(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

bool Same(double a, double b) { return std::abs(a - b) <= 1e-7; }

QString ListGlyphName(const TOutlineElements& aElements) {
  if (IMemberGlyph* g = outlineglyphs::AsMemberGlyph(aElements.Glyph())) return g->GlyphName();
  return QStringLiteral("(no glyph)");
}

void ClearOutline(TOutlineElements& aElements, TMemoryStream& aInstructions) {
  aElements.Clear();
  aInstructions.Clear();
}

// v rounded as std::nearbyint rounds it and clamped to 16 bits, without a
// library call per coordinate: clamping first changes nothing (both bounds
// are whole), and adding and taking away 1.5 * 2^52 rounds a double that
// small to a whole number under the same rounding mode.
int16_t RoundClamp16Inline(double v) {
  if (std::isnan(v)) return 0;
  constexpr double kShift = 6755399441055744.0;
  return static_cast<int16_t>((std::clamp(v, -32768.0, 32767.0) + kShift) - kShift);
}

uint8_t* Put16(uint8_t* aAt, uint16_t aValue) {
  aAt[0] = uint8_t(aValue >> 8);
  aAt[1] = uint8_t(aValue & 0xFF);
  return aAt + 2;
}

uint8_t* PutBoxHeader(uint8_t* aAt, int16_t aContours, const TDoubleRect& aBox) {
  aAt = Put16(aAt, uint16_t(aContours));
  aAt = Put16(aAt, uint16_t(Clamp16(std::floor(aBox.Left))));
  aAt = Put16(aAt, uint16_t(Clamp16(std::floor(aBox.Top))));
  aAt = Put16(aAt, uint16_t(Clamp16(std::ceil(aBox.Right))));
  return Put16(aAt, uint16_t(Clamp16(std::ceil(aBox.Bottom))));
}

// The room a record is made in before it is written at once, kept per
// thread so that writing a font's glyphs allocates once.
uint8_t* RecordRoom(size_t aSize) {
  thread_local std::vector<uint8_t> room;
  if (room.size() < aSize) room.resize(std::max(aSize, 2 * room.size()));
  return room.data();
}

// One coordinate's change: nothing with the same bit, a byte and its sign
// with the short bit, else a big-endian word.
uint8_t* PutDelta(uint8_t* aAt, int16_t aDelta, uint8_t aShortBit, uint8_t aSameBit, uint8_t& aFlag) {
  if (aDelta == 0) {
    aFlag |= aSameBit;
  } else if (aDelta > -256 && aDelta < 256) {
    aFlag |= aShortBit;
    if (aDelta > 0) aFlag |= aSameBit;
    *aAt++ = static_cast<uint8_t>(aDelta > 0 ? aDelta : -aDelta);
  } else {
    aAt = Put16(aAt, static_cast<uint16_t>(aDelta));
  }
  return aAt;
}

// The whole record is made in memory and written at once: the header, then
// a flag per point with the x and the y changes each in a room of two bytes
// a point; the flags are packed in place and the changes moved up behind them.
// Without aBox the header's box is that of the points as they are written,
// worked out as TOutlineContours::CalculateContourGlyfBoundings does: each
// contour's box from its first point on, an empty one at the origin, joined
// in contour order.
void WriteSimple(const TOutlineElements& aElements, const TMemoryStream& aInstructions, const TDoubleRect* aBox,
                 TStream& aStream, bool aHasOverlap, bool aIncludeHinting) {
  const TOutlineContours& contours = aElements.OutlineContours();
  const QByteArray& code = aInstructions.Bytes();
  const bool withCode = aIncludeHinting && !code.isEmpty();
  const int count = contours.Count();
  // The points, each in a slot of its own wherever the store had one, in
  // one list: the loop below asks for the line of the point kAhead places
  // on, where each point's coordinates were a wait of their own.
  constexpr size_t kAhead = 8;
  thread_local std::vector<const TTrueTypePoint*> points;
  points.clear();
  for (int c = 0; c < count; ++c) points.insert(points.end(), contours[c].begin(), contours[c].end());
  const size_t total = points.size();
  for (size_t i = 0; i < std::min(kAhead, total); ++i) __builtin_prefetch(points[i]);
  const size_t head = 12 + 2 * size_t(count) + (withCode ? size_t(code.size()) : 0);
  uint8_t* const record = RecordRoom(head + 5 * total);

  uint8_t* at = record + 10;  // the header once the box is known
  int end = 0;
  for (int c = 0; c < count; ++c) {
    end += contours[c].Count();
    at = Put16(at, uint16_t(end - 1));
  }
  at = Put16(at, withCode ? uint16_t(code.size()) : 0);
  if (withCode) {
    std::memcpy(at, code.constData(), size_t(code.size()));
    at += code.size();
  }

  uint8_t* const flags = at;
  uint8_t* const xStart = flags + total;
  uint8_t* const yStart = xStart + 2 * total;
  uint8_t* x = xStart;
  uint8_t* y = yStart;
  size_t n = 0;
  int16_t prevX = 0, prevY = 0;
  const bool boxing = !aBox;
  TDoubleRect box;
  for (int c = 0; c < count; ++c) {
    const TContour& contour = contours[c];
    double left = 0, top = 0, right = 0, bottom = 0;
    if (!contour.IsEmpty()) {
      const TCoordinatePoint& first = points[n]->Coordinate;
      left = right = first.X;
      top = bottom = first.Y;
    }
    for (size_t k = size_t(contour.Count()); k > 0; --k) {
      if (n + kAhead < total) __builtin_prefetch(points[n + kAhead]);
      const TTrueTypePoint* p = points[n];
      const double qx = p->Coordinate.X, qy = p->Coordinate.Y;
      left = std::min(left, qx);
      top = std::min(top, qy);
      right = std::max(right, qx);
      bottom = std::max(bottom, qy);
      const int16_t px = RoundClamp16Inline(qx);
      const int16_t py = RoundClamp16Inline(qy);
      uint8_t flag = (n == 0 && aHasOverlap) ? kOverlapSimple : 0;
      if (p->OnCurve) flag |= kOnCurve;
      x = PutDelta(x, static_cast<int16_t>(static_cast<uint16_t>(px) - static_cast<uint16_t>(prevX)), kXShort, kXSame,
                   flag);
      y = PutDelta(y, static_cast<int16_t>(static_cast<uint16_t>(py) - static_cast<uint16_t>(prevY)), kYShort, kYSame,
                   flag);
      flags[n++] = flag;
      prevX = px;
      prevY = py;
    }
    if (boxing)
      box = c == 0 ? TDoubleRect{left, top, right, bottom}
                   : TDoubleRect{std::min(box.Left, left), std::min(box.Top, top), std::max(box.Right, right),
                                 std::max(box.Bottom, bottom)};
  }
  PutBoxHeader(record, int16_t(uint16_t(count)), aBox ? *aBox : box);
  // A run takes one or two bytes of its own room, so the packed flags never
  // pass the ones still to be read.
  uint8_t* out = flags;
  for (size_t i = 0; i < n;) {
    size_t run = 1;
    while (i + run < n && run < 256 && flags[i + run] == flags[i]) ++run;
    if (run == 1) {
      *out++ = flags[i];
    } else {
      const uint8_t flag = flags[i];
      *out++ = flag | kRepeat;
      *out++ = static_cast<uint8_t>(run - 1);
    }
    i += run;
  }
  std::memmove(out, xStart, size_t(x - xStart));
  out += x - xStart;
  std::memmove(out, yStart, size_t(y - yStart));
  out += y - yStart;
  aStream.WriteBuffer(record, int64_t(out - record));
}

// Every member's offset is checked before anything is written.
void CheckComponentOffsets(const TOutlineElements& aElements) {
  const TOutlineComponents& members = aElements.OutlineComponents();
  for (int i = 0; i < members.Count(); ++i) {
    const TCompositeMember& m = *members[i];
    const double x = std::nearbyint(m.offsetX), y = std::nearbyint(m.offsetY);
    if (!(x >= -32768 && x <= 32767 && y >= -32768 && y <= 32767))
      RaiseFontExceptionFmt(QStringLiteral("Component offset (%.0f, %.0f) of glyph %s does not fit in 16 bits"),
                            {m.offsetX, m.offsetY, ListGlyphName(aElements)});
  }
}

// The most bytes a component record takes: flags, glyph, two words, four scales.
constexpr size_t kComponentRoom = 16;

// The component records from aAt on, after CheckComponentOffsets; returns
// their end.
uint8_t* PutComponents(const TOutlineElements& aElements, bool aWithCode, uint8_t* aAt, bool aHasOverlap) {
  const TOutlineComponents& members = aElements.OutlineComponents();
  for (int i = 0; i < members.Count(); ++i) {
    const TCompositeMember& m = *members[i];
    const auto x = static_cast<int16_t>(std::nearbyint(m.offsetX));
    const auto y = static_cast<int16_t>(std::nearbyint(m.offsetY));
    const bool last = i == members.Count() - 1;
    // A member placed by matching points keeps its point numbers.
    uint16_t flags = m.AreXYValues ? kArgsAreXYValues : 0;
    if (m.AreXYValues && (x < -128 || x > 127 || y < -128 || y > 127)) flags |= kArgsAreWords;
    if (m.UseRound) flags |= kRoundXYToGrid;
    if (!Same(m.scale01, 0) || !Same(m.scale10, 0))
      flags |= kHaveTwoByTwo;
    else if (!(Same(m.xScale, 1) && Same(m.yScale, 1)))
      flags |= Same(m.xScale, m.yScale) ? kHaveScale : kHaveXYScale;
    if (!last) flags |= kMoreComponents;
    if (last && aWithCode) flags |= kHaveInstructions;
    if (m.UseMetrics) flags |= kUseMyMetrics;
    if ((i == 0 && aHasOverlap) || m.OverlapCompound) flags |= kOverlapCompound;
    if (m.ScaledComponentOffset) flags |= kScaledComponentOffset;
    if (m.UnscaledComponentOffset) flags |= kUnscaledComponentOffset;
    aAt = Put16(aAt, flags);
    const uint16_t index = static_cast<uint16_t>(m.Glyph() ? uint32_t(m.Glyph()->GlyphIndex()) : m.GlyphIndexOrg);
    aAt = Put16(aAt, index);
    if (!m.AreXYValues) {
      *aAt++ = static_cast<uint8_t>(m.Match1);
      *aAt++ = static_cast<uint8_t>(m.Match2);
    } else if (flags & kArgsAreWords) {
      aAt = Put16(aAt, static_cast<uint16_t>(x));
      aAt = Put16(aAt, static_cast<uint16_t>(y));
    } else {
      *aAt++ = static_cast<uint8_t>(static_cast<int8_t>(x));
      *aAt++ = static_cast<uint8_t>(static_cast<int8_t>(y));
    }
    if (flags & kHaveTwoByTwo) {
      aAt = Put16(aAt, DoubleToF2Dot14(m.xScale));
      aAt = Put16(aAt, DoubleToF2Dot14(m.scale01));
      aAt = Put16(aAt, DoubleToF2Dot14(m.scale10));
      aAt = Put16(aAt, DoubleToF2Dot14(m.yScale));
    } else if (flags & kHaveXYScale) {
      aAt = Put16(aAt, DoubleToF2Dot14(m.xScale));
      aAt = Put16(aAt, DoubleToF2Dot14(m.yScale));
    } else if (flags & kHaveScale) {
      aAt = Put16(aAt, DoubleToF2Dot14(m.xScale));
    }
  }
  return aAt;
}

// The bytes a glyph record is read from, at the stream's own positions: a
// memory stream is read in place, any other stream is copied once from the
// record on. A field that runs past the end raises EReadError naming it and
// its position, as the stream's own field reads do, and leaves the stream
// there; Finish leaves the stream where the reading ended.
class TRecordBytes {
 public:
  TRecordBytes(TStream& aStream, int64_t aStart) : fStream(aStream), fPosition(aStart) {
    if (const auto* memory = dynamic_cast<const TMemoryStream*>(&aStream)) {
      fData = memory->Memory();
      fSize = memory->Bytes().size();
      return;
    }
    const int64_t size = aStream.Size();
    fBase = aStart;
    fSize = std::max(size, aStart);
    if (aStart < size) {
      aStream.SetPosition(aStart);
      fCopy.resize(size - aStart);
      aStream.ReadBuffer(fCopy.data(), fCopy.size());
    }
    fData = reinterpret_cast<const uint8_t*>(fCopy.constData());
  }

  int64_t Position() const { return fPosition; }
  void SetPosition(int64_t aPosition) { fPosition = aPosition; }
  int64_t Remaining() const { return fSize - fPosition; }
  void Finish() { fStream.SetPosition(fPosition); }

  uint8_t U8() {
    Need(1, "uint8");
    const uint8_t v = Here()[0];
    ++fPosition;
    return v;
  }
  uint16_t U16(const char* aWhat = "uint16") {
    Need(2, aWhat);
    const uint8_t* at = Here();
    fPosition += 2;
    return uint16_t(at[0] << 8 | at[1]);
  }
  int16_t I16() { return int16_t(U16("int16")); }
  // Raises unless aCount bytes are left, as RequireRemaining does.
  void Require(int64_t aCount, const char* aWhat) {
    if (aCount < 0 || aCount > Remaining()) Raise(aCount, Remaining(), aWhat);
  }
  // aCount bytes that Require or Remaining showed to be there.
  QByteArray Take(int64_t aCount) {
    QByteArray bytes(reinterpret_cast<const char*>(fData + (fPosition - fBase)), aCount);
    fPosition += aCount;
    return bytes;
  }
  // The bytes from the position on, for fields whose room was checked.
  const uint8_t* Here() const { return fData + (fPosition - fBase); }

 private:
  void Need(int64_t aCount, const char* aWhat) {
    if (fPosition < fBase || aCount > fSize - fPosition)
      Raise(aCount, std::clamp<int64_t>(fSize - fPosition, 0, aCount), aWhat);
  }
  [[noreturn]] void Raise(int64_t aCount, int64_t aLeft, const char* aWhat) {
    if (fPosition >= 0) fStream.SetPosition(fPosition);
    throw EReadError(QStringLiteral("Stream read error: %1 needs %2 bytes at position %3, %4 left")
                         .arg(QString::fromLatin1(aWhat))
                         .arg(aCount)
                         .arg(fPosition)
                         .arg(aLeft));
  }

  TStream& fStream;
  QByteArray fCopy;
  const uint8_t* fData = nullptr;
  int64_t fBase = 0;  // the stream position of fData's first byte
  int64_t fSize = 0;
  int64_t fPosition;
};

TDoubleRect ReadBoxHeader(TRecordBytes& aBytes) {
  TDoubleRect r;
  r.Left = aBytes.I16();
  r.Top = aBytes.I16();
  r.Right = aBytes.I16();
  r.Bottom = aBytes.I16();
  return r;
}

// The bytes one coordinate takes after its flag: none when the same as the
// last one, one for a short step, two for a word.
int CoordinateBytes(uint8_t aFlag, uint8_t aShort, uint8_t aSame) {
  if (aFlag & aShort) return 1;
  return (aFlag & aSame) ? 0 : 2;
}

// The points are made as they are decoded, each contour reserved once: x
// and y are read side by side from their two runs, whose room is checked
// before the first point is made, so a short record makes no element.
void ReadSimple(TOutlineElements& aElements, TMemoryStream& aInstructions, TDoubleRect& aBox, TRecordBytes& aBytes,
                int64_t aStart, int aContours) {
  aBytes.SetPosition(aStart + 2);
  aBox = ReadBoxHeader(aBytes);
  aBytes.Require(int64_t(aContours) * 2 + 2, "glyph record end points");
  // The end points and the expanded flags live in room the thread keeps,
  // where each record made two lists of its own.
  thread_local std::vector<uint16_t> endPts;
  thread_local std::vector<uint8_t> flags;
  endPts.resize(static_cast<size_t>(aContours));
  for (uint16_t& e : endPts) e = aBytes.U16();
  const auto pointCount = static_cast<uint16_t>(endPts.back() + 1);
  if (pointCount == 0) RaiseFontExceptionFmt(QStringLiteral("Simple Glyph with %d number of points"), {0});
  const uint16_t codeLength = aBytes.U16();
  if (codeLength != 0 && aBytes.Remaining() >= codeLength) aInstructions.SetBytes(aBytes.Take(codeLength));
  aBytes.SetPosition(aStart + 12 + 2 * int64_t(aContours) + codeLength);

  // The flags, one per point, expanded.
  flags.resize(pointCount);
  int64_t xBytes = 0, yBytes = 0;
  for (size_t n = 0; n < pointCount;) {
    const uint8_t flag = aBytes.U8();
    size_t repeat = 0;
    if (flag & kRepeat) repeat = aBytes.U8();
    if (n + 1 + repeat > pointCount)
      TWarningCollector::AddFmt(QStringLiteral("Invalid repeat count in glyf data! Pos %d"), {aBytes.Position()});
    const size_t end = std::min<size_t>(n + 1 + repeat, pointCount);
    xBytes += int64_t(end - n) * CoordinateBytes(flag, kXShort, kXSame);
    yBytes += int64_t(end - n) * CoordinateBytes(flag, kYShort, kYSame);
    // A run of one, the common case, is a store, not a fill.
    flags[n] = flag;
    if (end - n > 1) std::memset(&flags[n + 1], flag, end - n - 1);
    n = end;
  }
  if (xBytes + yBytes > aBytes.Remaining()) {
    // Read as far as the bytes go, to fail at the first field that runs short.
    for (const auto& [isShort, same] : {std::pair{kXShort, kXSame}, std::pair{kYShort, kYSame}})
      for (const uint8_t f : flags)
        if (f & isShort)
          aBytes.U8();
        else if (!(f & same))
          aBytes.I16();
  }
  const uint8_t* xs = xBytes + yBytes > 0 ? aBytes.Here() : nullptr;
  const uint8_t* ys = xs ? xs + xBytes : nullptr;
  int32_t x = 0, y = 0;
  const auto step = [](const uint8_t*& aAt, uint8_t aFlag, uint8_t aShort, uint8_t aSame) -> int32_t {
    if (aFlag & aShort) {
      const uint8_t b = *aAt++;
      return (aFlag & aSame) ? b : -int32_t(b);
    }
    if (aFlag & aSame) return 0;
    const auto v = int16_t(uint16_t(aAt[0] << 8 | aAt[1]));
    aAt += 2;
    return v;
  };

  // Contours in end-point order; one whose end point does not move past the
  // previous one holds no point and makes no path. The last end point gives
  // the point count, so every point lands in one contour.
  size_t point = 0;
  for (int c = 0; c < aContours && point < pointCount; ++c) {
    const size_t last = std::min<size_t>(endPts[static_cast<size_t>(c)], pointCount - 1u);
    if (point > last) continue;
    TContour& contour = aElements.AddPath(TBezierCurve::bcQuadraticTTF)->Contour();
    contour.Reserve(static_cast<int>(last - point + 1));
    for (; point <= last; ++point) {
      const uint8_t f = flags[point];
      x += step(xs, f, kXShort, kXSame);
      y += step(ys, f, kYShort, kYSame);
      contour.AddNewPoint(x, y, (f & kOnCurve) != 0);
    }
  }
  aBytes.SetPosition(aBytes.Position() + xBytes + yBytes);
  aElements.Changed();
}

class TRecordFieldReader : public IComponentFieldReader {
 public:
  explicit TRecordFieldReader(TRecordBytes& aBytes) : fBytes(aBytes) {}
  uint8_t U8() override { return fBytes.U8(); }
  uint16_t U16() override { return fBytes.U16(); }

 private:
  TRecordBytes& fBytes;
};

void ReadComposite(TOutlineElements& aElements, TMemoryStream& aInstructions, TDoubleRect& aBox,
                   TRecordBytes& aBytes) {
  aBox = ReadBoxHeader(aBytes);
  uint16_t flags = 0;
  TRecordFieldReader fields(aBytes);
  do {
    flags = aBytes.U16();
    const uint16_t index = aBytes.U16();
    ReadComponentRecord(fields, flags, index, aElements.AddComponent()->Component(), true);
  } while (flags & kMoreComponents);
  if (flags & kHaveInstructions) {
    const uint16_t length = aBytes.U16();
    if (length != 0) {
      aBytes.Require(length, "composite glyph instructions");
      aInstructions.SetBytes(aBytes.Take(length));
    }
  }
  aElements.Changed();
}

void ReadInstructionsBE16(TMemoryStream& aInstructions, TStream& aStream) {
  const uint16_t length = ReadUInt16BE(aStream);
  aStream.RequireRemaining(length, "instructions");
  QByteArray code(length, Qt::Uninitialized);
  if (length) aStream.ReadBuffer(code.data(), length);
  aInstructions.SetBytes(code);
}

void ReadOldContours(TOutlineElements& aElements, TStream& aStream, int64_t aCount, bool aProject,
                     uint32_t aVersion) {
  if (aCount < 1)
    RaiseFontExceptionFmt(QStringLiteral("Simple Glyph with %d number of contours"), {static_cast<long long>(aCount)});
  // Every contour takes at least its point count.
  aStream.RequireRemaining(aCount, "contours");
  for (int64_t i = 0; i < aCount; ++i) {
    TOutlinePath* path = aElements.AddPath(TBezierCurve::bcQuadraticTTF);
    if (aProject)
      path->Contour().LoadFromProjectStream(aStream, aVersion);
    else
      path->Contour().LoadFromStream(aStream);
  }
  aElements.Changed();
}

void ReadOldMembers(TOutlineElements& aElements, TStream& aStream, int64_t aCount) {
  aStream.RequireRemaining(aCount, "composite members");
  for (int64_t i = 0; i < aCount; ++i) aElements.AddComponent()->Component().LoadFromStream(aStream);
  aElements.Changed();
}

}  // namespace

void ReadComponentRecord(IComponentFieldReader& aReader, uint16_t aFlags, uint16_t aGlyphIndex,
                         TCompositeMember& aMember, bool aWarnings) {
  TCompositeMember& m = aMember;
  const auto s16 = [&] { return int16_t(aReader.U16()); };
  const auto f2dot14 = [&] { return F2Dot14ToDouble(aReader.U16()); };
  m.AreXYValues = false;
  m.UseRound = false;
  m.UseMetrics = false;
  m.xScale = m.yScale = 1;
  m.scale01 = m.scale10 = 0;
  m.offsetX = m.offsetY = 0;
  m.Match1 = m.Match2 = 0;
  m.GlyphIndexOrg = aGlyphIndex;
  const bool words = aFlags & kArgsAreWords;
  if (aFlags & kArgsAreXYValues) {
    m.AreXYValues = true;
    if (words) {
      m.offsetX = s16();
      m.offsetY = s16();
    } else {
      m.offsetX = int8_t(aReader.U8());
      m.offsetY = int8_t(aReader.U8());
    }
  } else {
    if (aWarnings) TWarningCollector::Add(QStringLiteral("no flagXYValues"));
    if (words) {
      m.Match1 = static_cast<int8_t>(aReader.U16() & 0xFF);
      m.Match2 = static_cast<int8_t>(aReader.U16() & 0xFF);
    } else {
      m.Match1 = static_cast<int8_t>(aReader.U8());
      m.Match2 = static_cast<int8_t>(aReader.U8());
    }
  }
  if (aFlags & kHaveScale) {
    m.xScale = m.yScale = f2dot14();
  } else if (aFlags & kHaveXYScale) {
    m.xScale = f2dot14();
    m.yScale = f2dot14();
  } else if (aFlags & kHaveTwoByTwo) {
    m.xScale = f2dot14();
    m.scale01 = f2dot14();
    m.scale10 = f2dot14();
    m.yScale = f2dot14();
    if (aWarnings && !(std::abs(m.scale01) == 1 && std::abs(m.scale10) == 1))
      TWarningCollector::AddFmt(QStringLiteral("Composite glyph member with rare scale (%.2f, %.2f)"),
                                {m.scale01, m.scale10});
  }
  m.UseRound = aFlags & kRoundXYToGrid;
  m.UseMetrics = aFlags & kUseMyMetrics;
  m.OverlapCompound = aFlags & kOverlapCompound;
  m.ScaledComponentOffset = aFlags & kScaledComponentOffset;
  m.UnscaledComponentOffset = aFlags & kUnscaledComponentOffset;
  m.FlagsStated = true;
}

TGlyphRecordKind GlyphRecordKind(const TOutlineElements& aElements) {
  const bool paths = !aElements.OutlineContours().IsEmpty();
  const bool members = !aElements.OutlineComponents().IsEmpty();
  return paths ? (members ? TGlyphRecordKind::gtHybrid : TGlyphRecordKind::gtSimple)
               : (members ? TGlyphRecordKind::gtComposite : TGlyphRecordKind::gtEmpty);
}

TDoubleRect PointBoxOfPaths(const TOutlineElements& aElements) {
  TDoubleRect r;
  bool first = true;
  for (const TOutlineElement* e : aElements) {
    const TOutlinePath* path = e->AsPath();
    if (!path) continue;
    for (const TTrueTypePoint* p : path->Contour()) {
      if (first) {
        r = DoubleRectFromCoordinate(p->Coordinate);
        first = false;
      } else {
        ExtendRectToCoordinate(r, p->Coordinate);
      }
    }
  }
  return r;
}

void SaveGlyphRecord(const TOutlineElements& aElements, const TMemoryStream& aInstructions, const TDoubleRect& aPointBox,
                     TStream& aStream, bool aHasOverlap, bool aIncludeHinting) {
  SaveGlyphRecord(aElements, aInstructions, &aPointBox, aStream, aHasOverlap, aIncludeHinting);
}

void SaveGlyphRecord(const TOutlineElements& aElements, const TMemoryStream& aInstructions, const TDoubleRect* aPointBox,
                     TStream& aStream, bool aHasOverlap, bool aIncludeHinting) {
  switch (GlyphRecordKind(aElements)) {
    case TGlyphRecordKind::gtEmpty:
      return;
    case TGlyphRecordKind::gtHybrid:
      RaiseFontException(QStringLiteral("Glyph with both contours and composite glyph members not supported"));
    case TGlyphRecordKind::gtSimple:
      WriteSimple(aElements, aInstructions, aPointBox, aStream, aHasOverlap, aIncludeHinting);
      return;
    case TGlyphRecordKind::gtComposite: {
      // Made apart so that a refused member leaves the stream untouched.
      CheckComponentOffsets(aElements);
      const TDoubleRect box = aPointBox ? *aPointBox : aElements.CalcPointBounding();
      const QByteArray& code = aInstructions.Bytes();
      const bool withCode = aIncludeHinting && !code.isEmpty();
      const size_t room = 10 + kComponentRoom * size_t(aElements.OutlineComponents().Count()) +
                          (withCode ? 2 + size_t(code.size()) : 0);
      uint8_t* const record = RecordRoom(room);
      uint8_t* at = PutComponents(aElements, withCode, PutBoxHeader(record, -1, box), aHasOverlap);
      if (withCode) {
        at = Put16(at, static_cast<uint16_t>(code.size()));
        std::memcpy(at, code.constData(), size_t(code.size()));
        at += code.size();
      }
      aStream.WriteBuffer(record, int64_t(at - record));
      return;
    }
  }
}

void SaveWoffCompositeRecords(const TOutlineElements& aElements, const TMemoryStream& aInstructions, TStream& aStream) {
  CheckComponentOffsets(aElements);
  uint8_t* const record = RecordRoom(kComponentRoom * size_t(aElements.OutlineComponents().Count()));
  uint8_t* const end = PutComponents(aElements, !aInstructions.Bytes().isEmpty(), record, false);
  aStream.WriteBuffer(record, int64_t(end - record));
}

void LoadGlyphRecord(TOutlineElements& aElements, TMemoryStream& aInstructions, TDoubleRect& aPointBox,
                     TStream& aStream, int aGlyphId, int64_t StartPos, int64_t EndPos) {
  ClearOutline(aElements, aInstructions);
  TRecordBytes bytes(aStream, StartPos);
  const int16_t contours = bytes.I16();
  if (contours > 0) {
    ReadSimple(aElements, aInstructions, aPointBox, bytes, StartPos, contours);
  } else if (contours == -1) {
    ReadComposite(aElements, aInstructions, aPointBox, bytes);
  } else {
    bytes.Finish();
    TWarningCollector::AddFmt(QStringLiteral("Unexpected number of contours %d in glyph %d"),
                              {static_cast<int>(contours), aGlyphId});
    return;
  }
  bytes.Finish();
  const int64_t position = bytes.Position();
  if (position > EndPos) {
    // A record that overran its space cannot be trusted in any part.
    ClearOutline(aElements, aInstructions);
    TWarningCollector::AddFmt(QStringLiteral("Invalid outline data, as it exceeds boundary %d, %d"),
                              {static_cast<long long>(position), static_cast<long long>(EndPos)});
  }
}

void SaveUniversalRecord(const TOutlineElements& aElements, const TMemoryStream& aInstructions, TStream& aStream) {
  aElements.SaveToStreamUniversal(aStream);
  WriteSizedBlock(aStream, aInstructions);
}

void LoadUniversalRecord(TOutlineElements& aElements, TMemoryStream& aInstructions, TStream& aStream, double aScale) {
  ClearOutline(aElements, aInstructions);
  aElements.LoadFromStreamUniversal(aStream);
  if (std::abs(aScale - 1) > 1e-4) {
    TCM m;
    MatrixIdentity(m);
    MatrixScaleUniform(m, aScale);
    aElements.TransMatrixEx(m);
    aElements.Changed();
  }
  ReadSizedBlock(aStream, aInstructions);
}

void SavePreciseRecord(const TOutlineElements& aElements, const TMemoryStream& aInstructions, TStream& aStream) {
  aElements.SaveToStreamEx(aStream);
  WriteSizedBlock(aStream, aInstructions);
}

void LoadPreciseRecord(TOutlineElements& aElements, TMemoryStream& aInstructions, TStream& aStream,
                       uint32_t aVersion, TRecordBoxes& aBoxes) {
  ClearOutline(aElements, aInstructions);
  aBoxes = TRecordBoxes();
  if (aVersion > 8) {
    aElements.LoadFromStreamEx(aStream, aVersion);
    ReadSizedBlock(aStream, aInstructions);
    return;
  }
  const uint8_t kind = ReadUInt8(aStream);
  if (kind == 1) {
    if (aVersion >= 7) {
      aBoxes.HasBoxes = aBoxes.HasPointBox = true;
      aBoxes.PointBox = ReadDoubleRect(aStream);
      aBoxes.InkBox = ReadDoubleRect(aStream);
      aBoxes.OnCurveBox = ReadDoubleRect(aStream);
      aBoxes.SlantedBox = ReadDoubleRect(aStream);
      aBoxes.HasOverlap = ReadUInt8(aStream);
      aBoxes.BoxesOutdated = ReadBoolean(aStream);
      ReadOldContours(aElements, aStream, ReadInt16BE(aStream), false, aVersion);
      aElements.DeleteInvalidElements();
      ReadSizedBlock(aStream, aInstructions);
    } else {
      const int16_t count = ReadInt16BE(aStream);
      if (count < 1) RaiseFontExceptionFmt(QStringLiteral("Simple Glyph with %d number of contours"), {count});
      aBoxes.HasPointBox = true;
      aBoxes.PointBox = ReadDoubleRect(aStream);
      ReadOldContours(aElements, aStream, count, false, aVersion);
      ReadInstructionsBE16(aInstructions, aStream);
    }
  } else if (kind == 2) {
    const int16_t marker = ReadInt16BE(aStream);
    if (marker != -1) RaiseFontExceptionFmt(QStringLiteral("Composite Glyph with %d number of contours"), {marker});
    aBoxes.HasPointBox = true;
    aBoxes.PointBox = ReadDoubleRect(aStream);
    ReadOldMembers(aElements, aStream, ReadUInt16BE(aStream));
    ReadInstructionsBE16(aInstructions, aStream);
  }
}

void LoadProjectRecord(TOutlineElements& aElements, TMemoryStream& aInstructions, TStream& aStream,
                       uint32_t aVersion, TRecordBoxes& aBoxes) {
  ClearOutline(aElements, aInstructions);
  aBoxes = TRecordBoxes();
  const uint8_t kind = ReadUInt16BE(aStream) & 0xFF;
  if (kind == 1) {
    aBoxes.HasPointBox = true;
    aBoxes.PointBox = ReadDoubleRect(aStream);
    const uint32_t count = ReadUInt32BE(aStream);
    ReadOldContours(aElements, aStream, static_cast<int32_t>(count), true, aVersion);
    ReadSizedBlock(aStream, aInstructions);
    if (aVersion >= 4) ReadUInt8(aStream);
  } else if (kind == 2) {
    aBoxes.HasPointBox = true;
    aBoxes.PointBox = ReadDoubleRect(aStream);
    ReadOldMembers(aElements, aStream, ReadUInt32BE(aStream));
    ReadSizedBlock(aStream, aInstructions);
  }
}

void SaveHintingRecord(const TMemoryStream& aInstructions, TStream& aStream) {
  WriteSizedBlock(aStream, aInstructions);
}

void LoadHintingRecord(TMemoryStream& aInstructions, TStream& aStream) {
  TMemoryStream block;
  ReadSizedBlock(aStream, block);
  aInstructions.SetBytes(block.Bytes());
}

QString ToSvgPath(TOutlineBase& aOutline, bool aSingleLine, const QString& aFill) {
  TOutlineContours contours;
  aOutline.ConvertToSimple(contours);
  SetAllBezierCurves(contours, TBezierCurve::bcCubicCFF, 1.0);
  return contours.ToPath(aSingleLine, aFill);
}

}  // namespace qm::outlineencoding
