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

int32_t RoundClamp16(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0));
}

bool Same(double a, double b) { return std::abs(a - b) <= 1e-7; }

void WriteBoxHeader(TStream& aStream, int16_t aContours, const TDoubleRect& aBox) {
  WriteInt16BE(aStream, aContours);
  WriteInt16BE(aStream, Clamp16(std::floor(aBox.Left)));
  WriteInt16BE(aStream, Clamp16(std::floor(aBox.Top)));
  WriteInt16BE(aStream, Clamp16(std::ceil(aBox.Right)));
  WriteInt16BE(aStream, Clamp16(std::ceil(aBox.Bottom)));
}

QString ListGlyphName(const TOutlineElements& aElements) {
  if (IMemberGlyph* g = outlineglyphs::AsMemberGlyph(aElements.Glyph())) return g->GlyphName();
  return QStringLiteral("(no glyph)");
}

void ClearOutline(TOutlineElements& aElements, TMemoryStream& aInstructions) {
  aElements.Clear();
  aInstructions.Clear();
}

// The whole record is made in memory and written at once: every point adds
// a flag and up to four coordinate bytes.
void WriteSimple(TOutlineElements& aElements, const TMemoryStream& aInstructions, const TDoubleRect& aBox,
                 TStream& aStream, bool aHasOverlap, bool aIncludeHinting) {
  const TOutlineContours& contours = aElements.OutlineContours();
  const QByteArray& code = aInstructions.Bytes();
  const bool withCode = aIncludeHinting && !code.isEmpty();
  int total = 0;
  for (int c = 0; c < contours.Count(); ++c) total += contours[c].Count();

  std::vector<uint8_t> record;
  record.reserve(size_t(12 + 2 * contours.Count() + (withCode ? code.size() : 0) + 5 * total));
  auto word = [&record](uint16_t aValue) {
    record.push_back(uint8_t(aValue >> 8));
    record.push_back(uint8_t(aValue & 0xFF));
  };
  word(uint16_t(contours.Count()));
  word(uint16_t(Clamp16(std::floor(aBox.Left))));
  word(uint16_t(Clamp16(std::floor(aBox.Top))));
  word(uint16_t(Clamp16(std::ceil(aBox.Right))));
  word(uint16_t(Clamp16(std::ceil(aBox.Bottom))));
  int end = 0;
  for (int c = 0; c < contours.Count(); ++c) {
    end += contours[c].Count();
    word(uint16_t(end - 1));
  }
  word(withCode ? uint16_t(code.size()) : 0);
  if (withCode) record.insert(record.end(), code.constData(), code.constData() + code.size());

  std::vector<uint8_t> flags, xData, yData;
  flags.reserve(size_t(total));
  xData.reserve(2 * size_t(total));
  yData.reserve(2 * size_t(total));
  int16_t prevX = 0, prevY = 0;
  auto encode = [](int16_t d, uint8_t shortBit, uint8_t sameBit, uint8_t& flag, std::vector<uint8_t>& data) {
    if (d == 0) {
      flag |= sameBit;
    } else if (d > -256 && d < 256) {
      flag |= shortBit;
      if (d > 0) flag |= sameBit;
      data.push_back(static_cast<uint8_t>(std::abs(d)));
    } else {
      data.push_back(static_cast<uint8_t>((static_cast<uint16_t>(d) >> 8) & 0xFF));
      data.push_back(static_cast<uint8_t>(static_cast<uint16_t>(d) & 0xFF));
    }
  };
  for (int c = 0; c < contours.Count(); ++c) {
    for (const TTrueTypePoint* p : contours[c]) {
      const auto x = static_cast<int16_t>(RoundClamp16(p->Coordinate.X));
      const auto y = static_cast<int16_t>(RoundClamp16(p->Coordinate.Y));
      const auto dx = static_cast<int16_t>(static_cast<uint16_t>(x) - static_cast<uint16_t>(prevX));
      const auto dy = static_cast<int16_t>(static_cast<uint16_t>(y) - static_cast<uint16_t>(prevY));
      uint8_t flag = (flags.empty() && aHasOverlap) ? kOverlapSimple : 0;
      if (p->OnCurve) flag |= kOnCurve;
      encode(dx, kXShort, kXSame, flag, xData);
      encode(dy, kYShort, kYSame, flag, yData);
      flags.push_back(flag);
      prevX = x;
      prevY = y;
    }
  }
  for (size_t i = 0; i < flags.size();) {
    size_t run = 1;
    while (i + run < flags.size() && run < 256 && flags[i + run] == flags[i]) ++run;
    if (run == 1) {
      record.push_back(flags[i]);
    } else {
      record.push_back(flags[i] | kRepeat);
      record.push_back(static_cast<uint8_t>(run - 1));
    }
    i += run;
  }
  record.insert(record.end(), xData.begin(), xData.end());
  record.insert(record.end(), yData.begin(), yData.end());
  aStream.WriteBuffer(record.data(), int64_t(record.size()));
}

void WriteComponents(TOutlineElements& aElements, const TMemoryStream& aInstructions, TStream& aStream,
                     bool aHasOverlap, bool aIncludeHinting) {
  const TOutlineComponents& members = aElements.OutlineComponents();
  const bool withCode = aIncludeHinting && !aInstructions.Bytes().isEmpty();
  // Every member is checked before anything is written.
  for (int i = 0; i < members.Count(); ++i) {
    const TCompositeMember& m = *members[i];
    const double x = std::nearbyint(m.offsetX), y = std::nearbyint(m.offsetY);
    if (!(x >= -32768 && x <= 32767 && y >= -32768 && y <= 32767))
      RaiseFontExceptionFmt(QStringLiteral("Component offset (%.0f, %.0f) of glyph %s does not fit in 16 bits"),
                            {m.offsetX, m.offsetY, ListGlyphName(aElements)});
  }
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
    if (last && withCode) flags |= kHaveInstructions;
    if (m.UseMetrics) flags |= kUseMyMetrics;
    if (i == 0 && aHasOverlap) flags |= kOverlapCompound;
    if (m.ScaledComponentOffset) flags |= kScaledComponentOffset;
    if (m.UnscaledComponentOffset) flags |= kUnscaledComponentOffset;
    WriteUInt16BE(aStream, flags);
    const uint16_t index = m.Glyph() ? static_cast<uint16_t>(m.Glyph()->GlyphIndex()) : m.GlyphIndexOrg;
    WriteUInt16BE(aStream, index);
    if (!m.AreXYValues) {
      WriteUInt8(aStream, static_cast<uint8_t>(m.Match1));
      WriteUInt8(aStream, static_cast<uint8_t>(m.Match2));
    } else if (flags & kArgsAreWords) {
      WriteInt16BE(aStream, x);
      WriteInt16BE(aStream, y);
    } else {
      WriteInt8(aStream, static_cast<int8_t>(x));
      WriteInt8(aStream, static_cast<int8_t>(y));
    }
    if (flags & kHaveTwoByTwo) {
      WriteF2Dot14(aStream, m.xScale);
      WriteF2Dot14(aStream, m.scale01);
      WriteF2Dot14(aStream, m.scale10);
      WriteF2Dot14(aStream, m.yScale);
    } else if (flags & kHaveXYScale) {
      WriteF2Dot14(aStream, m.xScale);
      WriteF2Dot14(aStream, m.yScale);
    } else if (flags & kHaveScale) {
      WriteF2Dot14(aStream, m.xScale);
    }
  }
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
  std::vector<uint16_t> endPts(static_cast<size_t>(aContours));
  for (uint16_t& e : endPts) e = aBytes.U16();
  const auto pointCount = static_cast<uint16_t>(endPts.back() + 1);
  if (pointCount == 0) RaiseFontExceptionFmt(QStringLiteral("Simple Glyph with %d number of points"), {0});
  const uint16_t codeLength = aBytes.U16();
  if (codeLength != 0 && aBytes.Remaining() >= codeLength) aInstructions.SetBytes(aBytes.Take(codeLength));
  aBytes.SetPosition(aStart + 12 + 2 * int64_t(aContours) + codeLength);

  // The flags, one per point, expanded.
  std::vector<uint8_t> flags(pointCount);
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
}

TGlyphRecordKind GlyphRecordKind(const TOutlineElements& aElements) {
  bool paths = false, components = false;
  for (const TOutlineElement* e : aElements) {
    if (e->ElementType() == TElementType::etPath)
      paths = true;
    else
      components = true;
  }
  if (paths && components) return TGlyphRecordKind::gtHybrid;
  if (components) return TGlyphRecordKind::gtComposite;
  return paths ? TGlyphRecordKind::gtSimple : TGlyphRecordKind::gtEmpty;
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

void SaveGlyphRecord(TOutlineElements& aElements, const TMemoryStream& aInstructions, const TDoubleRect& aPointBox,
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
      // Built apart so that a refused member leaves the stream untouched.
      TMemoryStream body;
      WriteBoxHeader(body, -1, aPointBox);
      WriteComponents(aElements, aInstructions, body, aHasOverlap, aIncludeHinting);
      const QByteArray& code = aInstructions.Bytes();
      if (aIncludeHinting && !code.isEmpty()) {
        WriteUInt16BE(body, static_cast<uint16_t>(code.size()));
        body.WriteBuffer(code.constData(), code.size());
      }
      aStream.WriteBuffer(body.Bytes().constData(), body.Size());
      return;
    }
  }
}

void SaveWoffCompositeRecords(TOutlineElements& aElements, const TMemoryStream& aInstructions, TStream& aStream) {
  TMemoryStream body;
  WriteComponents(aElements, aInstructions, body, false, true);
  aStream.WriteBuffer(body.Bytes().constData(), body.Size());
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
