/*
 * Reads a CFF2 table into the font container's glyph layers, alignment zones and stems.
 * LoadFromCFF2Table drives it: the header and Top DICT give the offsets, then the INDEXes, the
 * variation store and the Private DICTs are loaded, and only then are the charstrings run. One
 * TCharString interprets each glyph once per master, resolving blends at that master's location,
 * so a master's outline is a plain result with no deltas left in it. Zones and stems come last,
 * from the first Private DICT, for the masters that exist by then. DICTs and charstrings share one
 * operand stack design, in which operators take their operands from the top.
 */
#include "tables/cff2importer.h"

#include <algorithm>
#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/unitwarningcollector.h"
#include "foundation/utils.numbers.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.font.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "tables/cff.primitives.h"
#include "tables/tablecff.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

[[noreturn]] void Raise(const QString& aMessage) { throw Exception(aMessage); }
[[noreturn]] void RaiseFmt(const QString& aFormat, std::initializer_list<TFormatArg> aArgs) {
  throw Exception(Format(aFormat, aArgs));
}

// A charstring's or subroutine's bytes, for the parsers.
struct TBytes {
  const char* Data;
  int64_t Size;
};

// A DICT number whose first byte is b0 (32 … 254, 28, 29); 30 is a real.
double ReadDictNumber(TStream& aStream, uint8_t b0, bool& aIsReal) {
  // The one-byte form covers -107 to 107 (byte 139 is 0). The two-byte forms go on from there: 247
  // followed by 0 is 108, 251 followed by 0 is -108, and 254 followed by 255 is -1131. Charstrings
  // use this function too, for bytes 32 to 254.
  aIsReal = false;
  if (b0 >= 32 && b0 <= 246) return int32_t(b0) - 139;
  if (b0 >= 247 && b0 <= 250) return (int32_t(b0) - 247) * 256 + ReadUInt8(aStream) + 108;
  if (b0 >= 251 && b0 <= 254) return -(int32_t(b0) - 251) * 256 - ReadUInt8(aStream) - 108;
  if (b0 == 28) return ReadInt16BE(aStream);
  if (b0 == 29) return ReadInt32BE(aStream);
  // 30: a real.
  aIsReal = true;
  // The real's nibbles are first turned into text, so text that is not a number is refused here
  // instead of becoming 0.
  const QString text = QString::fromLatin1(CFFReadDictRealText(aStream));
  double value = 0;
  if (!TryStrToFloatInvariant(text, value)) RaiseFontException(QStringLiteral("Invalid CFFReal ") + text);
  return value;
}

// Operators that take a variable number of operands read through this, so a list cut short in the
// middle of a group fails the index check and does not read past the vector.
double Operand(const std::vector<double>& aArgs, size_t aIndex) {
  CheckListIndex(int64_t(aIndex), int64_t(aArgs.size()));
  return aArgs[aIndex];
}

}  // namespace

namespace cff2 {

// ---------------------------------------------------------------------------
// TIndex

void TIndex::LoadFromStream(TStream& aStream) {
  // The old contents go first because an empty INDEX returns early: it consists of the count
  // alone, with no offset size or offsets after it.
  fOffsets.clear();
  fData.clear();
  fBias = 0;
  const int64_t at = aStream.Position();
  const uint32_t count = ReadUInt32BE(aStream);
  if (count == 0) return;
  const int offSize = ReadUInt8(aStream);
  if (offSize == 0 || offSize > 4) Raise(QStringLiteral("Invalid INDEX OffsetSize"));
  // A count from a damaged table must not allocate what the table cannot hold.
  if ((int64_t(count) + 1) * offSize > aStream.Remaining())
    RaiseFmt(QStringLiteral("The INDEX at %d of %d entries runs past the table"), {at, int64_t(count)});
  // Subroutine numbers are stored with this bias taken off, so that small operands reach more
  // entries: with 107, operand -107 means entry 0 and operand 0 means entry 107.
  fBias = count < 1240 ? 107 : count < 33900 ? 1131 : 32768;
  fOffsets.reserve(size_t(count) + 1);
  // There is one offset more than there are entries, as the last one marks the end of the data.
  // Offsets 1, 4, 4, 9 describe three items of 3, 0 and 5 bytes.
  for (int64_t i = 0; i <= int64_t(count); ++i) {
    const uint32_t offset = ReadUIntNBE(aStream, offSize);
    // Offsets count from 1 and may not go down, which keeps item lengths from being negative. Two
    // equal neighbours are allowed and make an empty item.
    if (offset < 1 || (!fOffsets.empty() && offset < fOffsets.back()))
      RaiseFmt(QStringLiteral("Invalid INDEX offset %d at entry %d"), {int64_t(offset), i});
    fOffsets.push_back(offset);
  }
  if (fOffsets.front() != 1) RaiseFmt(QStringLiteral("Invalid INDEX offset %d at entry %d"), {int64_t(fOffsets.front()), 0});
  // The last offset is one past the data, so with offsets 1, 4, 4, 9 the data is 8 bytes long. The
  // size is checked against the stream before memory is taken.
  const int64_t size = int64_t(fOffsets.back()) - 1;
  if (size > aStream.Remaining())
    RaiseFmt(QStringLiteral("The INDEX at %d of %d entries runs past the table"), {at, int64_t(count)});
  fData.resize(qsizetype(size));
  aStream.ReadBuffer(fData.data(), size);
}

// The position is relative to Data(), not to the table. An item needs its own offset and the next
// one, so both are checked; the closing offset is therefore not accepted as an item.
TIndexItemInfo TIndex::GetItemInfo(int32_t aIndex) const {
  CheckListIndex(aIndex, int64_t(fOffsets.size()));
  CheckListIndex(int64_t(aIndex) + 1, int64_t(fOffsets.size()));
  return {int32_t(fOffsets[size_t(aIndex)] - 1), int32_t(fOffsets[size_t(aIndex) + 1] - fOffsets[size_t(aIndex)])};
}

// ---------------------------------------------------------------------------
// TDictStack

void TDictStack::CheckIndex(int32_t aIndex) const {
  if (aIndex < 0 || aIndex >= kCapacity) RaiseFmt(QStringLiteral("Stack index out of bounds (%d)"), {aIndex});
}

// The slot is checked before it is written, so a full stack raises and keeps its contents. The
// value is held as a double as well, which lets PopFloat take integers and reals alike.
void TDictStack::Push(int32_t aValue) {
  CheckIndex(fNumberOfItems);
  fItems[size_t(fNumberOfItems++)] = {false, aValue, double(aValue)};
}

// An entry pushed this way counts as real even when its value is whole, and PopInteger will refuse
// it.
void TDictStack::Push(double aValue) {
  CheckIndex(fNumberOfItems);
  fItems[size_t(fNumberOfItems++)] = {true, 0, aValue};
}

double TDictStack::PopFloat() {
  --fNumberOfItems;
  // The count is put back to 0 before the error is raised, so a caught underflow does not leave a
  // negative count behind.
  if (fNumberOfItems < 0) {
    fNumberOfItems = 0;
    CheckIndex(-1);
  }
  return fItems[size_t(fNumberOfItems)].Value;
}

int32_t TDictStack::PopInteger() {
  --fNumberOfItems;
  if (fNumberOfItems < 0) {
    fNumberOfItems = 0;
    CheckIndex(-1);
  }
  const TEntry& entry = fItems[size_t(fNumberOfItems)];
  // Offsets, sizes and counts are read through here, so a real number in their place is an error
  // and is not cut to an integer.
  if (entry.IsReal) Raise(QStringLiteral("Stack contains float, expect Integer"));
  return entry.Integer;
}

// ---------------------------------------------------------------------------
// TDataBlock and the DICTs

std::vector<double> TDataBlock::MoveOperands(int32_t aCount) {
  // A negative count takes the whole stack. Values are popped from the top into the vector's end,
  // so they come out in the order they were pushed; with a smaller count, what lies below stays on
  // the stack.
  const int32_t count = aCount < 0 ? fStack.Count() : aCount;
  std::vector<double> values(size_t(std::max(count, 0)));
  for (int32_t i = count - 1; i >= 0; --i) values[size_t(i)] = fStack.PopFloat();
  return values;
}

void TDICT::LoadFromStream(TStream& aStream, int64_t aSize) {
  fStack.Clear();
  const int64_t end = aStream.Position() + aSize;
  // The end is checked once here; a nested read may still run up to the end of the stream, but the
  // loop starts no new item past the DICT's end.
  if (aSize < 0 || end > aStream.Size()) Raise(QStringLiteral("A DICT runs past the table"));
  while (aStream.Position() < end) {
    const uint8_t b0 = ReadUInt8(aStream);
    // Bytes 31 and 255 are not numbers in a DICT. They take the operator path, where no handler
    // knows them and the stack is cleared.
    if ((b0 >= 32 && b0 != 255) || b0 == 28 || b0 == 29 || b0 == 30) {
      bool real = false;
      const double value = ReadDictNumber(aStream, b0, real);
      if (real)
        fStack.Push(value);
      else
        fStack.Push(int32_t(value));
      continue;
    }
    // Two-byte operators start with 12 and are mapped above the single-byte ones: 12 followed by 7
    // becomes 3072 + 7, the form the handlers' case labels use.
    const int32_t op = b0 == 12 ? 3072 + ReadUInt8(aStream) : b0;
    // A handler that returns true has taken its operands itself, and what it leaves stays for the
    // next operator, which is how blend hands on its results. False drops the whole stack.
    if (!HandleOperator(aStream, op)) fStack.Clear();
  }
}

bool TTopDICT::HandleOperator(TStream&, int32_t aOperator) {
  switch (aOperator) {
    case 17: fCharStringINDEXOffset = fStack.PopInteger(); return true;
    case 24: fVariationStoreOffset = fStack.PopInteger(); return true;
    case 3072 + 36: fFontDICTINDEXOffset = fStack.PopInteger(); return true;
    case 3072 + 37: fFontDICTSelectOffset = fStack.PopInteger(); return true;
    case 3072 + 7: {
      // Coordinates stay in font units: only a uniform scale is accepted.
      const std::vector<double> m = MoveOperands(6);
      // A matrix such as 0.001 0 0 0.001 0 0 passes; a slant, a shift or unequal scales raise. The
      // scale itself is not kept.
      if (!(m[0] > 0 && m[1] == 0 && m[2] == 0 && m[3] == m[0] && m[4] == 0 && m[5] == 0))
        Raise(QStringLiteral("Invalid matrix"));
      return true;
    }
    default: return false;
  }
}

bool TFontDICT::HandleOperator(TStream&, int32_t aOperator) {
  if (aOperator != 18) return false;
  // The operands are written as size, then offset, so the offset is on top and has to be popped
  // first.
  fPrivateDICTOffset = fStack.PopInteger();
  fPrivateDICTSize = fStack.PopInteger();
  return true;
}

// Pending deltas belong to blended values still on the stack, and fSettled counts those values.
// The two must be reset together, or the next blend would misjudge which operands are its own.
void TPrivateDICT::DropPending() {
  fPendingDeltas.clear();
  fSettled = 0;
}

// Takes the whole stack as one array and pairs it with the deltas collected by the blends before
// it. If four values arrive and only two were blended, the deltas cannot be matched by index and
// the array keeps its defaults alone.
void TPrivateDICT::TakeArray(QVector<double>& aValues, std::vector<TDeltaSet>& aDeltas) {
  aValues.clear();
  for (const double v : MoveOperands(-1)) aValues.append(v);
  aDeltas.clear();
  // Deltas only when every value of the array was blended.
  if (size_t(aValues.size()) == fPendingDeltas.size()) aDeltas = std::move(fPendingDeltas);
  DropPending();
}

bool TPrivateDICT::HandleOperator(TStream&, int32_t aOperator) {
  switch (aOperator) {
    case 19: fLocalSubrINDEXOffset = fStack.PopInteger(); return true;
    // Later blends in this DICT ask RegionCount with this index, so it takes effect only for the
    // blends that follow it.
    case 22: fVariationStoreIndex = fStack.PopInteger(); return true;
    case 6: TakeArray(fBlueValues, fBlueValueDeltas); return true;
    case 7: TakeArray(fOtherBlues, fOtherBlueDeltas); return true;
    case 10: TakeArray(fStdHW, fStdHWDeltas); return true;
    case 11: TakeArray(fStdVW, fStdVWDeltas); return true;
    case 3072 + 12: TakeArray(fStemSnapH, fStemSnapHDeltas); return true;
    case 3072 + 13: TakeArray(fStemSnapV, fStemSnapVDeltas); return true;
    case 3072 + 9:
    case 3072 + 10:
    case 3072 + 11: {
      // A blended value keeps its default and loses its deltas.
      if (fStack.Count() > 0) {
        // Without an operand the field keeps the value it already had.
        const double value = fStack.PopFloat();
        (aOperator == 3072 + 9 ? fBlueScale : aOperator == 3072 + 10 ? fBlueShift : fBlueFuzz) = value;
      }
      DropPending();
      return true;
    }
    case 23: {
      const int32_t n = fStack.PopInteger();
      // Results of earlier blends lie below the new operands on the same stack and must not be
      // counted as defaults or deltas of this one.
      const int32_t unsettled = fStack.Count() - fSettled;
      const int32_t regions = RegionCount ? RegionCount(fVariationStoreIndex) : -1;
      // With a known region count, n values need n * (regions + 1) operands. Without one the count
      // is worked out from the stack: 6 unsettled operands and n = 2 leave 4 deltas, so 2 regions.
      // That only works when the deltas divide evenly among the values.
      const bool applies = regions >= 0 ? n > 0 && int64_t(n) * (regions + 1) <= unsettled
                                        : n > 0 && unsettled >= n && (unsettled - n) % n == 0;
      if (!applies) {
        DropPending();
        // Returning false makes the DICT loop clear the stack, so operands of a blend that does
        // not fit are not taken for the values of the next operator.
        return false;
      }
      const int32_t k = regions >= 0 ? regions : (unsettled - n) / n;
      std::vector<TDeltaSet> sets(static_cast<size_t>(n));
      // The stack holds n defaults, then the deltas of value 0, then those of value 1 and so on.
      // Popping meets them in reverse, so both loops run backwards and the deltas are added to the
      // set in region order afterwards. For 500 -10 20 with n = 1 and two regions, the set is -10,
      // 20 and the default is 500.
      for (int32_t i = n - 1; i >= 0; --i) {
        std::vector<int32_t> deltas(static_cast<size_t>(k));
        for (int32_t j = k - 1; j >= 0; --j) deltas[size_t(j)] = RoundToInt(fStack.PopFloat());
        for (const int32_t d : deltas) sets[size_t(i)].Add(d);
      }
      const std::vector<double> defaults = MoveOperands(n);
      // The defaults go back as reals, so an operator that wants an integer will not accept a
      // blended value.
      for (const double v : defaults) fStack.Push(v);
      fSettled += n;
      // Sets are appended in the order of their values, so the set at index i belongs to the value
      // at index i when TakeArray pairs them.
      for (TDeltaSet& set : sets) fPendingDeltas.push_back(std::move(set));
      return true;
    }
    default: DropPending(); return false;
  }
}

// ---------------------------------------------------------------------------
// TFontDICTSelect

void TFontDICTSelect::LoadFromStream(TStream& aStream) {
  fFormat = ReadUInt8(aStream);
  fMappings.clear();
  fRanges.clear();
  if (fFormat == 0) {
    // Format 0 has one byte per glyph and no count of its own; the glyph count was given to the
    // constructor.
    aStream.RequireRemaining(fNumGlyphs, "FDSelect");
    fMappings.resize(size_t(fNumGlyphs));
    if (fNumGlyphs > 0) aStream.ReadBuffer(fMappings.data(), fNumGlyphs);
  } else if (fFormat == 3 || fFormat == 4) {
    const bool wide = fFormat == 4;
    const uint32_t count = wide ? ReadUInt32BE(aStream) : ReadUInt16BE(aStream);
    // A range takes 6 bytes in format 4 (a 4-byte first glyph and a 2-byte index) and 3 bytes in
    // format 3. Checking the product first keeps a bad count from reserving memory.
    aStream.RequireRemaining(int64_t(count) * (wide ? 6 : 3), "FDSelect ranges");
    fRanges.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      TRange range;
      range.First = wide ? int64_t(ReadUInt32BE(aStream)) : int64_t(ReadUInt16BE(aStream));
      range.FontDICTID = wide ? ReadUInt16BE(aStream) : ReadUInt8(aStream);
      fRanges.push_back(range);
    }
    // The sentinel is the glyph index just past the last range, which has no other end of its own.
    fSentinel = wide ? int64_t(ReadUInt32BE(aStream)) : int64_t(ReadUInt16BE(aStream));
  } else {
    Raise(QStringLiteral("Invalid FontDICTSelect Format"));
  }
}

int32_t TFontDICTSelect::GetFontDICTIndex(int32_t aGlyphIndex) const {
  if (fFormat == 0) {
    if (aGlyphIndex < 0 || size_t(aGlyphIndex) >= fMappings.size())
      RaiseFmt(QStringLiteral("Glyph index %d out of bounds"), {aGlyphIndex});
    return fMappings[size_t(aGlyphIndex)];
  }
  if (aGlyphIndex < 0 || aGlyphIndex >= fSentinel) RaiseFmt(QStringLiteral("Glyph index %d out of bounds"), {aGlyphIndex});
  // A range reaches up to the start of the next, so the last one that starts at or before the
  // glyph wins. With starts 0, 10 and 25 and a sentinel of 40, glyph 12 falls in the second range
  // and glyph 40 is refused. The early break relies on ascending starts.
  int32_t found = -1;
  for (const TRange& range : fRanges) {
    if (range.First > aGlyphIndex) break;
    found = range.FontDICTID;
  }
  if (found < 0) Raise(QStringLiteral("TFontDICTSelect.GetFontDICTIndex failed"));
  return found;
}

// ---------------------------------------------------------------------------
// TCharString

TCFFGlyphOutline TCharString::LoadFromStream(TStream& aStream, int64_t aSize) {
  // One object runs many charstrings, and an error can leave it in the middle of a contour or a
  // subroutine, so every piece of running state is reset here and not at the end.
  fOutline = {};
  fContour.clear();
  fContourOpen = false;
  fX = fY = 0;
  fSubrDepth = 0;
  fNumStems = 0;
  fOperations = 0;
  fPoints = 0;
  // The Private DICT's index is the starting value; operator 15 can replace it for this charstring
  // alone.
  fVariationStoreIndex = PrivateDICT ? PrivateDICT->fVariationStoreIndex : 0;
  fStack.Clear();
  aStream.RequireRemaining(aSize, "charstring");
  QByteArray bytes(qsizetype(aSize), Qt::Uninitialized);
  aStream.ReadBuffer(bytes.data(), aSize);
  // The interpreter gets a stream of exactly this charstring's bytes, so its size is a real limit:
  // operands and hint masks cannot reach into the next glyph.
  TBytesViewStream stream(bytes.constData(), bytes.size());
  Parse(stream, bytes.size());
  // No operator ends a CFF2 charstring, so the last contour is still open when the bytes run out.
  CloseContour();
  return std::move(fOutline);
}

// Runs the bytes up to aEnd; CallSubroutine calls it again for a subroutine's body. Stack, pen
// position, stem count and open contour are members, so a subroutine carries on where its caller
// was.
void TCharString::Parse(TStream& aStream, int64_t aEnd) {
  while (aStream.Position() < aEnd) {
    const uint8_t b0 = ReadUInt8(aStream);
    if (b0 == 28) {
      fStack.Push(int32_t(ReadInt16BE(aStream)));
      continue;
    }
    if (b0 == 255) {
      // 16.16 fixed.
      fStack.Push(double(ReadInt32BE(aStream)) / 65536.0);
      continue;
    }
    if (b0 >= 32) {
      bool real = false;
      fStack.Push(int32_t(ReadDictNumber(aStream, b0, real)));
      continue;
    }
    const int32_t op = b0 == 12 ? 3072 + ReadUInt8(aStream) : b0;
    // The count runs on through subroutines, because nested calls can multiply a few bytes into a
    // very large amount of work.
    if (++fOperations > kCFFOperationBudget)
      RaiseFontExceptionFmt(QStringLiteral("Charstring operation budget of %d spent"), {kCFFOperationBudget});
    const bool used = HandleOperator(aStream, op);
    // Operands never carry over, except what subroutines and blends leave.
    if (!used || (op != 10 && op != 29 && op != 16)) fStack.Clear();
  }
}

void TCharString::AddPoint(double x, double y, bool aOnCurve) {
  if (++fPoints > kCFFPointBudget)
    RaiseFontExceptionFmt(QStringLiteral("Charstring point budget of %d spent"), {kCFFPointBudget});
  fContour.append({x, y, aOnCurve});
}

// Segments store their starting point only, so the pen's last position is not yet in the contour.
void TCharString::CloseContour() {
  if (!fContourOpen) return;
  fContourOpen = false;
  // After lines from (0,0) to (100,0), (100,100) and (0,100), the last corner is added here. If a
  // fourth line went back to (0,0), the pen is at the first point again and adding it would double
  // that point. The tolerance absorbs rounding in summed fractional steps.
  const bool back = !fContour.isEmpty() && std::fabs(fContour.first().X - fX) <= 1e-7 &&
                    std::fabs(fContour.first().Y - fY) <= 1e-7;
  // A moveto with no drawing after it ends here as a contour of a single point.
  if (!back) AddPoint(fX, fY, true);
  fOutline.Contours.append(std::move(fContour));
  fContour.clear();
}

// The previous contour must be closed before the pen moves, since closing reads the pen's
// position. The new starting point is stored by the first segment drawn from it.
void TCharString::MoveTo(double dx, double dy) {
  CloseContour();
  fContourOpen = true;
  fContour.clear();
  fX += dx;
  fY += dy;
}

void TCharString::LineTo(double dx, double dy) {
  // Drawing without a moveto starts at the current point.
  if (!fContourOpen) fContourOpen = true;
  AddPoint(fX, fY, true);
  fX += dx;
  fY += dy;
}

// Each pair of deltas is relative to the point before it. The start and both control points are
// stored; the end only becomes the pen position and is stored by the next segment or by
// CloseContour.
void TCharString::CurveTo(double dxa, double dya, double dxb, double dyb, double dxc, double dyc) {
  if (!fContourOpen) fContourOpen = true;
  AddPoint(fX, fY, true);
  const double x1 = fX + dxa, y1 = fY + dya;
  const double x2 = x1 + dxb, y2 = y1 + dyb;
  AddPoint(x1, y1, false);
  AddPoint(x2, y2, false);
  fX = x2 + dxc;
  fY = y2 + dyc;
}

void TCharString::CallSubroutine(const TIndex& aIndex) {
  const TIndexItemInfo info = aIndex.GetSubrInfo(fStack.PopInteger());
  if (info.Length <= 0) return;
  // The limit stops a subroutine that calls itself. An error skips the decrement below, which does
  // no harm because LoadFromStream resets the depth.
  if (fSubrDepth >= 10) RaiseFmt(QStringLiteral("Subroutine stack limit exceeded %d"), {fSubrDepth});
  ++fSubrDepth;
  TBytesViewStream body(aIndex.Data().constData() + info.Position, info.Length);
  Parse(body, info.Length);
  --fSubrDepth;
}

// Returns false for an operator it does not know, and Parse then drops the operands. Path
// operators take the values a blend left on the stack just like plain ones.
bool TCharString::HandleOperator(TStream& aStream, int32_t aOperator) {
  switch (aOperator) {
    case 21: {  // rmoveto
      const std::vector<double> a = MoveOperands(2);
      MoveTo(a[0], a[1]);
      return true;
    }
    case 22: MoveTo(MoveOperands(1)[0], 0); return true;  // hmoveto
    case 4: MoveTo(0, MoveOperands(1)[0]); return true;   // vmoveto
    case 5: {  // rlineto
      const std::vector<double> a = MoveOperands(-1);
      for (size_t i = 0; i < a.size(); i += 2) LineTo(a[i], Operand(a, i + 1));
      return true;
    }
    case 6:
    case 7: {  // hlineto, vlineto
      // The operator only sets the direction of the first line; after that the directions
      // alternate.
      bool horizontal = aOperator == 6;
      for (const double d : MoveOperands(-1)) {
        if (horizontal)
          LineTo(d, 0);
        else
          LineTo(0, d);
        horizontal = !horizontal;
      }
      return true;
    }
    case 8: {  // rrcurveto
      const std::vector<double> a = MoveOperands(-1);
      for (size_t i = 0; i < a.size(); i += 6)
        CurveTo(a[i], Operand(a, i + 1), Operand(a, i + 2), Operand(a, i + 3), Operand(a, i + 4), Operand(a, i + 5));
      return true;
    }
    case 27:
    case 26: {  // hhcurveto, vvcurveto
      const std::vector<double> a = MoveOperands(-1);
      size_t i = 0;
      double first = 0;
      // One operand beyond a multiple of four comes first and bends the first curve's start away
      // from the main axis. With 5 operands there is one curve and a[0] is that extra; later
      // curves get 0.
      if (a.size() % 4 == 1) first = a[i++];
      for (; i < a.size(); i += 4) {
        if (aOperator == 27)
          CurveTo(a[i], first, Operand(a, i + 1), Operand(a, i + 2), Operand(a, i + 3), 0);
        else
          CurveTo(first, a[i], Operand(a, i + 1), Operand(a, i + 2), 0, Operand(a, i + 3));
        first = 0;
      }
      return true;
    }
    case 31:
    case 30: {  // hvcurveto, vhcurveto
      std::vector<double> a = MoveOperands(-1);
      // Here the extra operand comes last and belongs to the last curve, whose end then need not
      // be at a right angle to the axis. With 9 operands there are two curves and the ninth goes
      // to the second.
      bool haveLast = a.size() % 4 == 1;
      const double last = haveLast ? a.back() : 0;
      if (haveLast) a.pop_back();
      bool horizontal = aOperator == 31;
      for (size_t i = 0; i < a.size(); i += 4) {
        const double extra = haveLast && i + 4 >= a.size() ? last : 0;
        if (horizontal)
          CurveTo(a[i], 0, Operand(a, i + 1), Operand(a, i + 2), extra, Operand(a, i + 3));
        else
          CurveTo(0, a[i], Operand(a, i + 1), Operand(a, i + 2), Operand(a, i + 3), extra);
        horizontal = !horizontal;
      }
      return true;
    }
    case 24: {  // rcurveline
      const std::vector<double> a = MoveOperands(-1);
      size_t i = 0;
      // Two operands are held back for the closing line: 14 operands give two curves and a line.
      for (; a.size() - i > 2; i += 6)
        CurveTo(a[i], Operand(a, i + 1), Operand(a, i + 2), Operand(a, i + 3), Operand(a, i + 4), Operand(a, i + 5));
      LineTo(Operand(a, i), Operand(a, i + 1));
      return true;
    }
    case 25: {  // rlinecurve
      const std::vector<double> a = MoveOperands(-1);
      size_t i = 0;
      // Six operands are held back for the closing curve: 10 operands give two lines and a curve.
      // The first test keeps the unsigned subtraction from wrapping.
      for (; a.size() >= i + 6 && a.size() - i > 6; i += 2) LineTo(a[i], Operand(a, i + 1));
      CurveTo(Operand(a, i), Operand(a, i + 1), Operand(a, i + 2), Operand(a, i + 3), Operand(a, i + 4),
              Operand(a, i + 5));
      return true;
    }
    case 3072 + 35: {  // flex
      // The thirteenth operand, the flex depth, is taken off but not used: both curves are drawn
      // at any size.
      const std::vector<double> a = MoveOperands(13);
      CurveTo(a[0], a[1], a[2], a[3], a[4], a[5]);
      CurveTo(a[6], a[7], a[8], a[9], a[10], a[11]);
      return true;
    }
    case 3072 + 34: {  // hflex
      const std::vector<double> a = MoveOperands(7);
      CurveTo(a[0], 0, a[1], a[2], a[3], 0);
      // The second curve goes back by a[2], so the flex ends at the height where it started.
      CurveTo(a[4], 0, a[5], -a[2], a[6], 0);
      return true;
    }
    case 3072 + 36: {  // hflex1
      const std::vector<double> a = MoveOperands(9);
      CurveTo(a[0], a[1], a[2], a[3], a[4], 0);
      // The last step cancels the vertical steps before it, which brings the end back to the
      // starting height.
      CurveTo(a[5], 0, a[6], a[7], a[8], -(a[1] + a[3] + a[7]));
      return true;
    }
    case 3072 + 37: {  // flex1
      const std::vector<double> a = MoveOperands(11);
      // The sums cover the five points before the end. The last operand goes to the axis with the
      // larger movement and the other axis returns to its start: with dx = 50 and dy = 3, the last
      // step is (a[10], -3).
      const double dx = a[0] + a[2] + a[4] + a[6] + a[8];
      const double dy = a[1] + a[3] + a[5] + a[7] + a[9];
      CurveTo(a[0], a[1], a[2], a[3], a[4], a[5]);
      if (std::fabs(dx) > std::fabs(dy))
        CurveTo(a[6], a[7], a[8], a[9], a[10], -dy);
      else
        CurveTo(a[6], a[7], a[8], a[9], -dx, a[10]);
      return true;
    }
    case 1:
    case 3:
    case 18:
    case 23:  // hstem, vstem, hstemhm, vstemhm
      // Each stem has two operands. The hints themselves are not kept, but the count is needed to
      // know how long a hint mask is.
      fNumStems += fStack.Count() / 2;
      return true;
    case 19:
    case 20: {  // hintmask, cntrmask: the operands are implied vertical stems
      fNumStems += fStack.Count() / 2;
      // A mask has one bit per stem, rounded up to whole bytes, so 10 stems take 2 bytes. The
      // bytes must be skipped, or they would be read as operators and numbers.
      const int64_t bytes = (int64_t(fNumStems) + 7) / 8;
      if (bytes > aStream.Size() - aStream.Position()) Raise(QStringLiteral("A hint mask runs past its charstring"));
      aStream.Seek(bytes, TSeekOrigin::soCurrent);
      return true;
    }
    case 10: {
      static const TIndex kNone;
      CallSubroutine(PrivateDICT ? PrivateDICT->fLocalSubrINDEX : kNone);
      return true;
    }
    case 29:
      // No index is valid in a list of length 0, so this check fails before the null pointer would
      // be used.
      if (!GlobalSubrINDEX) CheckListIndex(0, 0);
      CallSubroutine(*GlobalSubrINDEX);
      return true;
    case 15: fVariationStoreIndex = fStack.PopInteger(); return true;
    case 16: {  // blend
      if (!ItemVariationStore) CheckListIndex(fVariationStoreIndex, 0);
      const int32_t k =
          ItemVariationStore->ItemVariationDataSubtables().Items(fVariationStoreIndex).RegionIndexes.Count();
      const int32_t n = fStack.PopInteger();
      if (n < 0) RaiseFmt(QStringLiteral("Stack index out of bounds (%d)"), {-1});
      // Worked out in 64 bits, so a large n cannot overflow and slip past the comparison with the
      // stack.
      const int64_t total = int64_t(n) * (k + 1);
      if (total > fStack.Count()) RaiseFmt(QStringLiteral("Stack index out of bounds (%d)"), {-1});
      const std::vector<double> a = MoveOperands(int32_t(total));
      static const TVarTuple kOrigin;
      const TVarTuple& tuple = FontMaster ? FontMaster->GetTuple() : kOrigin;
      for (int32_t i = 0; i < n; ++i) {
        TDeltaSet set;
        // The defaults come first, then k deltas for each value. With n = 2 and k = 2, value 1 has
        // its default at a[1] and its deltas at a[4] and a[5].
        for (int32_t j = 0; j < k; ++j) set.Add(RoundToInt(a[size_t(n + i * k + j)]));
        // Without a master the default values are used, so the result is the default outline.
        const int32_t delta = FontMaster ? ItemVariationStore->GetCFF2Delta(tuple, fVariationStoreIndex, set) : 0;
        fStack.Push(a[size_t(i)] + delta);
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace cff2

// ---------------------------------------------------------------------------
// TCFF2Importer

TCFF2Importer::TCFF2Importer(TFontContainer& aFontContainer) : fFontContainer(aFontContainer) {}

TCFF2Importer::~TCFF2Importer() = default;

// Offsets in the table count from its first byte, which is the stream's position on entry. The
// container must already hold its glyphs, and its axes as well for a variable font, because both
// are used below.
void TCFF2Importer::LoadFromCFF2Table(TStream& aStream) {
  const int64_t start = aStream.Position();
  const uint8_t major = ReadUInt8(aStream);
  ReadUInt8(aStream);  // minor
  const uint8_t headerSize = ReadUInt8(aStream);
  const uint16_t topDictLength = ReadUInt16BE(aStream);
  if (major != 2 || headerSize != 5) RaiseError(QStringLiteral("Invalid CFF2 header"));
  fTopDICT.LoadFromStream(aStream, topDictLength);
  // The global subroutines have no offset of their own; they follow the Top DICT directly. The
  // same value is the lowest offset accepted for the charstrings and Font DICTs, so an offset of 0
  // is refused too.
  const int64_t headerEnd = int64_t(headerSize) + topDictLength;
  aStream.SetPosition(start + headerEnd);
  fGlobalSubrINDEX.LoadFromStream(aStream);

  const auto seekTo = [&](int64_t aOffset) {
    if (start + aOffset >= aStream.Size())
      RaiseError(QStringLiteral("CFF2 offset %d lies outside the table"), {aOffset});
    aStream.SetPosition(start + aOffset);
  };
  if (fTopDICT.fCharStringINDEXOffset < headerEnd) RaiseError(QStringLiteral("Invalid CharStringINDEXOffset"));
  seekTo(fTopDICT.fCharStringINDEXOffset);
  fCharStringINDEX.LoadFromStream(aStream);
  // Charstrings are matched to glyphs by index alone, so the counts must agree before any outline
  // is read.
  if (fCharStringINDEX.GetCount() != fFontContainer.Count()) RaiseError(QStringLiteral("Glyph count mismatch"));
  if (fTopDICT.fFontDICTSelectOffset > 0) {
    fFontDICTSelect = std::make_unique<cff2::TFontDICTSelect>(fCharStringINDEX.GetCount());
    seekTo(fTopDICT.fFontDICTSelectOffset);
    fFontDICTSelect->LoadFromStream(aStream);
  }
  if (fTopDICT.fFontDICTINDEXOffset < headerEnd) RaiseError(QStringLiteral("Invalid CharStringINDEXOffset"));
  seekTo(fTopDICT.fFontDICTINDEXOffset);
  fFontDICTINDEX.LoadFromStream(aStream);
  // The store first: the Private DICTs' blends take their delta counts from it.
  if (fTopDICT.fVariationStoreOffset > 0) {
    seekTo(fTopDICT.fVariationStoreOffset);
    ReadUInt16BE(aStream);  // length
    fItemVariationStore.LoadFromStream(aStream, fFontContainer.VariationAxes().Used());
  }
  // An index without a subtable gives -1, which tells the blend operator to work out the region
  // count from its operands.
  const auto regionCount = [this](int32_t aIndex) {
    const TItemVariationDataSubtables& subtables = fItemVariationStore.ItemVariationDataSubtables();
    return subtables.ValidIndex(aIndex) ? subtables[aIndex].RegionIndexes.Count() : -1;
  };
  for (int32_t i = 0; i < fFontDICTINDEX.GetCount(); ++i) {
    const cff2::TIndexItemInfo info = fFontDICTINDEX.GetItemInfo(i);
    auto privateDICT = std::make_unique<cff2::TPrivateDICT>();
    // Must be set before the DICT is loaded, since blends call it while loading.
    privateDICT->RegionCount = regionCount;
    cff2::TFontDICT fontDICT;
    if (info.Length > 0) {
      TBytesViewStream entry(fFontDICTINDEX.Data().constData() + info.Position, info.Length);
      fontDICT.LoadFromStream(entry, info.Length);
    }
    if (info.Length > 0 && fontDICT.fPrivateDICTSize > 0 && fontDICT.fPrivateDICTOffset > 0) {
      seekTo(fontDICT.fPrivateDICTOffset);
      privateDICT->LoadFromStream(aStream, fontDICT.fPrivateDICTSize);
      if (privateDICT->fLocalSubrINDEXOffset > 0) {
        // The local subroutines' offset counts from the start of the Private DICT, not from the
        // table.
        seekTo(int64_t(fontDICT.fPrivateDICTOffset) + privateDICT->fLocalSubrINDEXOffset);
        privateDICT->fLocalSubrINDEX.LoadFromStream(aStream);
      }
    }
    // A Font DICT without a Private DICT still adds an empty one, so positions in this list stay
    // equal to Font DICT indexes.
    fPrivateDICTs.push_back(std::move(privateDICT));
  }
  // The charstrings go first because that step creates the masters that zones and stems are then
  // resolved for.
  ImportCharStrings();
  ImportPrivateBlueValues();
  ImportPrivateStems();
}

void TCFF2Importer::ImportCharStrings() {
  TFontMasters& masters = fFontContainer.FontMasters();
  TVarTupleRefs tuples;
  fItemVariationStore.AllTuples(tuples);
  // Each location the store uses needs its master before the loops start, since a glyph is read
  // once for every master.
  for (int32_t i = 0; i < tuples.Count(); ++i) {
    TVarTuple tuple = tuples[i];
    masters.ForceMaster(tuple, true);
  }
  cff2::TCharString charString;
  charString.GlobalSubrINDEX = &fGlobalSubrINDEX;
  charString.ItemVariationStore = &fItemVariationStore;
  // Covers all charstrings at once; the positions from GetItemInfo are relative to this data.
  TBytesViewStream data(fCharStringINDEX.Data().constData(), fCharStringINDEX.Data().size());
  // A damaged glyph may fail at each master but is reported once.
  std::vector<bool> failed(size_t(fCharStringINDEX.GetCount()), false);
  for (int32_t m = 0; m < masters.Count(); ++m) {
    TFontMaster* master = masters.Items(m);
    charString.FontMaster = master;
    for (int32_t g = 0; g < fCharStringINDEX.GetCount(); ++g) {
      TGlyphLayerMaster* layer = fFontContainer.Items(g)->Layers().ForceMaster(master, false);
      const cff2::TIndexItemInfo info = fCharStringINDEX.GetItemInfo(g);
      // An empty charstring leaves the layer's outline as it is.
      if (info.Length <= 0 || !layer) continue;
      // Without a selection table all glyphs use Font DICT 0. A bad index raises outside the try
      // block below, so it ends the import and not just this glyph.
      const int32_t fd = fFontDICTSelect ? fFontDICTSelect->GetFontDICTIndex(g) : 0;
      CheckListIndex(fd, int64_t(fPrivateDICTs.size()));
      charString.PrivateDICT = fPrivateDICTs[size_t(fd)].get();
      layer->Outline().Clear();
      try {
        data.SetPosition(info.Position);
        const TCFFGlyphOutline outline = charString.LoadFromStream(data, info.Length);
        CFFOutlineToElements(outline, nullptr, layer->Outline().Elements());
      } catch (const Exception& e) {
        // Elements added before the error are removed, so a glyph is not left with half an outline
        // at this master.
        layer->Outline().Clear();
        if (!failed[size_t(g)])
          TWarningCollector::AddFmt(QStringLiteral("Glyph %d could not be read and stays empty: %s"),
                                    {g, e.Message()});
        failed[size_t(g)] = true;
      }
      // A failed run spends too; past the font's budget the import stops.
      CharStringBudget.Spend(g, charString.OperationsDone(), charString.PointsDone());
    }
  }
}

// The default master comes first when there is one, followed by the other primary masters.
// ImportPrivateStems depends on this order, as it takes its stem IDs from the first entry.
std::vector<TFontMaster*> TCFF2Importer::HintingMasters() const {
  std::vector<TFontMaster*> result;
  TFontMasters& masters = fFontContainer.FontMasters();
  TFontMaster* defaultMaster = masters.DefaultMaster();
  if (defaultMaster) result.push_back(defaultMaster);
  for (int32_t m = 0; m < masters.Count(); ++m) {
    TFontMaster* master = masters.Items(m);
    if (master != defaultMaster && master->IsPrimary()) result.push_back(master);
  }
  return result;
}

namespace {

// An array of the Private DICT at a master: each value with its blend there.
template <typename T, typename TRound>
QVector<T> Resolve(const TItemVariationStore& aStore, const TFontMaster& aMaster, int32_t aVariationStoreIndex,
                   const QVector<double>& aValues, const std::vector<TDeltaSet>& aDeltas, bool aRunningSum,
                   TRound aRound) {
  QVector<T> result;
  // Deltas apply only if there is a set for each value and the index names a subtable; otherwise
  // each master gets the defaults.
  const bool blended = size_t(aValues.size()) == aDeltas.size() &&
                       aStore.ItemVariationDataSubtables().ValidIndex(aVariationStoreIndex);
  T sum = 0;
  for (int i = 0; i < aValues.size(); ++i) {
    double value = aValues[i];
    if (blended) value += aStore.GetCFF2Delta(aMaster.GetTuple(), aVariationStoreIndex, aDeltas[size_t(i)]);
    const T v = aRound(value);
    // Zone and snap arrays are stored as differences from the value before: -15 15 700 15 becomes
    // -15 0 700 715. The delta is added and the difference rounded before summing, so each result
    // builds on rounded ones.
    sum = aRunningSum ? sum + v : v;
    result.append(sum);
  }
  return result;
}

}  // namespace

void TCFF2Importer::ImportPrivateBlueValues() {
  if (fPrivateDICTs.empty()) return;
  // Zones are taken from the first Private DICT even when the font has several.
  const cff2::TPrivateDICT& p = *fPrivateDICTs.front();
  if (p.fBlueValues.isEmpty() && p.fOtherBlues.isEmpty()) return;
  const std::vector<TFontMaster*> masters = HintingMasters();
  if (masters.empty()) return;
  QVector<QVector<int32_t>> blues, others;
  const auto round = [](double v) { return RoundToInt(v); };
  for (TFontMaster* master : masters) {
    blues.append(Resolve<int32_t>(fItemVariationStore, *master, p.fVariationStoreIndex, p.fBlueValues,
                                  p.fBlueValueDeltas, true, round));
    others.append(Resolve<int32_t>(fItemVariationStore, *master, p.fVariationStoreIndex, p.fOtherBlues,
                                   p.fOtherBlueDeltas, true, round));
  }
  TAlignmentMetricsFont& zones = fFontContainer.AlignmentMetrics();
  zones.ImportBlueValuesSet(masters, blues, others);
  // Fuzz and shift are kept as whole units, while the scale is a small fraction that rounding
  // would turn into 0.
  zones.BlueFuzz = RoundToInt(p.fBlueFuzz);
  zones.BlueShift = RoundToInt(p.fBlueShift);
  zones.BlueScale = p.fBlueScale;
}

void TCFF2Importer::ImportPrivateStems() {
  if (fPrivateDICTs.empty()) return;
  const cff2::TPrivateDICT& p = *fPrivateDICTs.front();
  const std::vector<TFontMaster*> masters = HintingMasters();
  if (masters.empty()) return;
  TStemsFont& stems = fFontContainer.Stems();
  const auto same = [](double v) { return v; };
  // Holds references into the Private DICT so that one loop can serve both directions without
  // copying the arrays.
  struct TOrientation {
    TStemOrientation Orientation;
    const QVector<double>& Standard;
    const std::vector<TDeltaSet>& StandardDeltas;
    const QVector<double>& Snap;
    const std::vector<TDeltaSet>& SnapDeltas;
  };
  const TOrientation orientations[] = {
      {TStemOrientation::soHorizontal, p.fStdHW, p.fStdHWDeltas, p.fStemSnapH, p.fStemSnapHDeltas},
      {TStemOrientation::soVertical, p.fStdVW, p.fStdVWDeltas, p.fStemSnapV, p.fStemSnapVDeltas},
  };
  for (const TOrientation& o : orientations) {
    if (o.Standard.isEmpty() && o.Snap.isEmpty()) continue;
    QStringList ids;
    QVector<double> firstSnap;
    QString standardID;
    for (size_t m = 0; m < masters.size(); ++m) {
      TFontMaster* master = masters[m];
      TStemValues& values = stems.StoredValuesOf(master);
      if (!o.Snap.isEmpty()) {
        // Snap widths are stored as differences too: 80 10 means widths of 80 and 90.
        const QVector<double> snap =
            Resolve<double>(fItemVariationStore, *master, p.fVariationStoreIndex, o.Snap, o.SnapDeltas, true, same);
        const QStringList made = TStemsCore::FromStemSnap(stems.Defs(), values, o.Orientation, snap);
        // The IDs and widths of the first master decide which stem is the standard one; later
        // masters only add their values to it.
        if (m == 0) {
          ids = made;
          firstSnap = snap;
        }
      }
      if (o.Standard.isEmpty()) continue;
      // A standard width is a single value, so no running sum is needed. The array is known not to
      // be empty here, which first() requires.
      const double width = Resolve<double>(fItemVariationStore, *master, p.fVariationStoreIndex, o.Standard,
                                           o.StandardDeltas, false, same)
                               .first();
      if (m == 0) {
        // When the standard width is also among the snap widths, that stem is used again: a
        // standard of 80 with snaps 80 and 90 takes the first ID, and no second stem of the same
        // width is made.
        for (int i = 0; i < ids.size() && i < firstSnap.size() && standardID.isEmpty(); ++i)
          if (SameValueDefault(firstSnap[i], width)) standardID = ids[i];
        if (standardID.isEmpty()) {
          TStemDef* def = stems.Defs().AddNew(o.Orientation, QString());
          def->Origin = TStemOrigin::stoImported;
          standardID = def->ID();
        }
        stems.SetStandardID(o.Orientation, standardID);
      }
      // Each master stores its own width under the shared ID. A width of zero or less is left out.
      if (!standardID.isEmpty() && width > 0) values.SetValue(standardID, width);
    }
  }
}

}  // namespace qm
