/*
 * Reads a CFF table into a font entry and writes one back, name-keyed or CID-keyed. Loading goes
 * from the header and leading INDEXes to the first Top DICT; TCFFDictReader fills the entry from
 * it and notes the offsets by which the entry then loads charstrings, font DICTs and glyph names.
 * Outlines are interpreted on request. Saving prepares the charstrings first, since block sizes
 * must be known before the Top DICT can hold offsets. Strings gather in NonStdStrings on the way,
 * so SIDs must be assigned before that INDEX is written.
 */
#include "tables/cff.fontset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <QSet>

#include "document/fontcontainer.h"
#include "fontdata/fontdata.text.h"
#include "foundation/utils.format.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/geometry.curves.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"
#include "tables/streams.devnull.h"

namespace qm {

// Outside the file-local namespace: TCFFDictReader, the header's friend, holds one.
enum class TDictKind { Top, FontDict, Private };

namespace {

const char* DictName(TDictKind aKind) {
  switch (aKind) {
    case TDictKind::Top: return "Top DICT";
    case TDictKind::FontDict: return "Font DICT";
    default: return "Private DICT";
  }
}

// Turns the deltas on the stack into absolute values and empties it: -20 20 480 10 becomes -20 0
// 480 490.
QVector<int32_t> SummedRounded(TCFFOperandStack& S) {
  QVector<int32_t> result;
  // Summed wide and kept in range: a damaged delta array must not overflow.
  int64_t sum = 0;
  while (S.Top > 0) {
    sum = std::clamp<int64_t>(sum + RoundToInt(S.Shift()), INT32_MIN, INT32_MAX);
    result.append(int32_t(sum));
  }
  return result;
}

QVector<double> Summed(TCFFOperandStack& S) {
  QVector<double> result;
  double sum = 0;
  while (S.Top > 0) {
    sum += S.Shift();
    result.append(sum);
  }
  return result;
}

// The tolerance is 1e-12, growing with the value above 1, so a whole number with a trace of
// floating-point noise is still stored as an integer.
bool IsIntegral(double v) {
  const double r = std::nearbyint(v);
  return std::abs(v - r) <= std::max(1e-12 * std::min(std::abs(v), std::abs(r)), 1e-12);
}

// The bound keeps the rounded value within 32 bits; fractions and larger values are stored as
// reals.
void WriteNumber(TStream& s, double v) {
  if (IsIntegral(v) && std::abs(v) < 2147483647.0) CFFWriteDictInteger(s, RoundToInt(v));
  else CFFWriteDictReal(s, v);
}

// Escaped operators are held as 0x0C00 plus their second byte: 0x0C1E goes out as 12 and 30.
void WriteOp(TStream& s, int aCode) {
  if (aCode >= 0x0C00) {
    WriteUInt8(s, 12);
    WriteUInt8(s, uint8_t(aCode & 0xFF));
  } else {
    WriteUInt8(s, uint8_t(aCode));
  }
}

}  // namespace

// Parses one DICT from a window of the font stream.
class TCFFDictReader {
 public:
  TCFFDictReader(TCFFFontEntry& aEntry, TStream& aFontStream, TDictKind aKind)
      : fEntry(aEntry), fFont(aFontStream), fKind(aKind) {}

  // The DICT is copied before parsing because some operators move the font stream: a Private DICT
  // and its subroutines are loaded while the enclosing DICT is still being read. Errors gain the
  // DICT's kind and place; one from a Private DICT is wrapped again by the enclosing DICT, so the
  // message shows both.
  void Parse(int64_t aPosition, int64_t aSize) {
    if (aPosition < 0 || aSize < 0 || aPosition + aSize > fFont.Size())
      RaiseFontException(Format("The %s at offset %d with %d bytes lies outside the table of %d bytes",
                                {QString(DictName(fKind)), aPosition, aSize, fFont.Size()}));
    fFont.SetPosition(aPosition);
    QByteArray bytes(int(aSize), Qt::Uninitialized);
    fFont.ReadBuffer(bytes.data(), aSize);
    TBytesViewStream dict(bytes.constData(), bytes.size());
    try {
      while (dict.Position() < dict.Size()) {
        const int op = ReadOperator(dict);
        if (op < 0) break;
        Process(op);
      }
    } catch (const FontException& e) {
      RaiseFontException(Format("%s (%s at offset %d, byte %d)",
                                {e.Message(), QString(DictName(fKind)), aPosition, dict.Position()}));
    } catch (const EReadError& e) {
      RaiseFontException(Format("%s (%s at offset %d, byte %d)",
                                {e.Message(), QString(DictName(fKind)), aPosition, dict.Position()}));
    }
  }

  // Offsets are noted, not followed, during parsing, because reading the tables behind them
  // depends on values other operators set, such as IsCIDFont. An offset left at 0 leaves its table
  // unread.
  int64_t OffsetCharSet = 0;
  int64_t OffsetCharStrings = 0;
  int64_t OffsetFDArray = 0;
  int64_t OffsetFDSelect = 0;

 private:
  // Answers the operator code (escapes as 0x0C00 | x), or -1 when a Private
  // DICT ends with 48 operands waiting.
  int ReadOperator(TStream& d) {
    // Operands belong to the operator that follows them, so what the previous operator left over
    // is discarded here.
    fStack.ClearStack();
    while (d.Position() < d.Size()) {
      if (fKind == TDictKind::Private && fStack.Top >= kCFFStackCapacity) return -1;
      const uint8_t b = ReadUInt8(d);
      if (b == 28 || b == 29 || (b >= 32 && b <= 254)) {
        fStack.Push(CFFReadDictInteger(d, b));
      } else if (b == 30) {
        fStack.Push(CFFReadDictReal(d));
      } else if (b == 12) {
        return 0x0C00 | ReadUInt8(d);
      } else if (fKind != TDictKind::Private && !IsTopOperator(b)) {
        continue;  // skipped as if absent; its operands stay
      } else {
        return b;
      }
    }
    return -1;  // operands without an operator end the DICT
  }

  static bool IsTopOperator(uint8_t b) { return b <= 5 || (b >= 13 && b <= 18); }

  int32_t Int() { return RoundToInt(fStack.Shift()); }

  void Process(int op) {
    TCFFOperandStack& S = fStack;
    if (fKind == TDictKind::Private) {
      switch (op) {
        case 6: fEntry.BlueValues = SummedRounded(S); return;
        case 7: fEntry.OtherBlues = SummedRounded(S); return;
        case 8: fEntry.FamilyBlues = SummedRounded(S); return;
        case 9: fEntry.FamilyOtherBlues = SummedRounded(S); return;
        case 10: fEntry.StdHW = S.Shift(); fEntry.HasStdHW = true; return;
        case 11: fEntry.StdVW = S.Shift(); fEntry.HasStdVW = true; return;
        case 0x0C0C: fEntry.StemSnapH = Summed(S); return;
        case 0x0C0D: fEntry.StemSnapV = Summed(S); return;
        case 0x0C09: fEntry.BlueScale = S.Shift(); return;
        case 0x0C0A: fEntry.BlueShift = S.Shift(); return;
        case 0x0C0B: fEntry.BlueFuzz = S.Shift(); return;
        case 20: fEntry.DefaultWidthX = Int(); return;
        case 21: fEntry.NominalWidthX = Int(); return;
        case 0x0C0E: fEntry.ForceBold = S.Shift() == 1; return;
        case 19: {
          // Subrs counts from the start of its Private DICT, whereas the other offsets count from
          // the start of the table: a DICT at 2000 with operand 60 has its subroutines at 2060.
          const int64_t offset = fPrivateStart + Int();
          if (offset < 0 || offset >= fFont.Size())
            RaiseFontException(Format("Subrs offset %d lies outside the table", {offset}));
          fFont.SetPosition(offset);
          fEntry.SubRoutines.SetName("local Subr INDEX");
          fEntry.SubRoutines.LoadFromStream(fFont);
          // The bias depends on the number of subroutines, so it is set after loading;
          // CallSubroutine adds it to the operand.
          fEntry.SubRoutines.CalculateBias(fEntry.CharStringType);
          return;
        }
        case 0x0C11: fEntry.LanguageGroup = Int(); return;
        case 0x0C12: fEntry.ExpansionFactor = S.Shift(); return;
        // Known operators whose values are not kept; without this case they would raise as wrong
        // bytes.
        case 0x0C0F: case 0x0C13: return;
        default:
          if (op >= 0x0C00) RaiseFontExceptionFmt("Wrong DICT bytes %d %d", {12, op & 0xFF});
          RaiseFontExceptionFmt("Wrong DICT byte %d", {op});
      }
    }
    switch (op) {
      case 0: fEntry.Version = fEntry.Parent()->GetStringBySID(Int()); return;
      case 2: fEntry.FullFontName = fEntry.Parent()->GetStringBySID(Int()); return;
      case 3: fEntry.FamilyName = fEntry.Parent()->GetStringBySID(Int()); return;
      case 4: fEntry.Weight = fEntry.Parent()->GetStringBySID(Int()); return;
      case 1: case 5: case 13: case 14: case 16: return;
      case 0x0C00: return;
      case 0x0C01: fEntry.IsFixedPitch = S.Shift() == 1; return;
      case 0x0C02: fEntry.ItalicAngle = S.Shift(); return;
      case 0x0C03: fEntry.UnderlinePosition = Int(); return;
      case 0x0C04: fEntry.UnderlineThickness = Int(); return;
      case 0x0C05: return;
      case 0x0C06: fEntry.CharStringType = Int(); return;
      case 0x0C07: {
        double v[6];
        for (double& d : v) d = S.Shift();
        // The whole matrix, translation included, goes to font units.
        const double u = fEntry.Parent()->UnitsPerEm;
        // The operands a b c d tx ty go into two rows, a c tx and b d ty. With 1000 units per em
        // the usual scale of 0.001 becomes 1, so the default font matrix turns into the identity.
        fEntry.Matrix2 = {v[0] * u, v[2] * u, v[4] * u, v[1] * u, v[3] * u, v[5] * u, 0, 0, 1};
        MatrixRoundEntries(fEntry.Matrix2);
        return;
      }
      case 0x0C08: return;
      case 15: OffsetCharSet = Int(); return;
      case 17:
        if (fKind == TDictKind::FontDict) RaiseFontException("A Font DICT cannot hold CharStrings");
        OffsetCharStrings = Int();
        return;
      case 18: {
        // The size stands before the offset, and a size of 0 means there is no Private DICT. The
        // values go into the same entry; fPrivateStart is set before parsing because the Subrs
        // operator needs it.
        const int64_t size = Int();
        const int64_t offset = Int();
        if (size != 0) {
          TCFFDictReader priv(fEntry, fFont, TDictKind::Private);
          priv.fPrivateStart = offset;
          priv.Parse(offset, size);
        }
        return;
      }
      case 0x0C14: case 0x0C15: case 0x0C16: case 0x0C17: return;
      case 0x0C1E: {
        fEntry.IsCIDFont = true;
        const int registry = Int();
        const int ordering = Int();
        fEntry.Registry = fEntry.Parent()->GetStringBySID(registry);
        fEntry.Ordering = fEntry.Parent()->GetStringBySID(ordering);
        fEntry.Supplement = Int();
        return;
      }
      case 0x0C22: fEntry.CIDCount = Int(); return;
      case 0x0C1F: case 0x0C20: case 0x0C21: case 0x0C23: return;
      case 0x0C24: case 0x0C25:
        // LoadFDArray loads font DICTs through the same LoadFromStream as the Top DICT, so an
        // FDArray inside a font DICT would let damaged data recurse.
        if (fKind == TDictKind::FontDict) RaiseFontException("A Font DICT cannot hold an FDArray or FDSelect");
        // IsCIDFont is set by the ROS operator, which the format puts first in a CID-keyed Top
        // DICT, so it must have been met by now.
        if (!fEntry.IsCIDFont)
          RaiseFontException("CFF font not marked containing CID data, yet an FDSelect operator exists");
        (op == 0x0C24 ? OffsetFDArray : OffsetFDSelect) = Int();
        return;
      case 0x0C26: fEntry.Name = fEntry.Parent()->GetStringBySID(Int()); return;
      default:
        if (op >= 0x0C00) RaiseFontExceptionFmt("Wrong DICT bytes %d %d", {12, op & 0xFF});
        return;
    }
  }

  TCFFFontEntry& fEntry;
  TStream& fFont;
  TDictKind fKind;
  TCFFOperandStack fStack;
  int64_t fPrivateStart = 0;
};

// ---------------------------------------------------------------------------

TCFFFontEntry::TCFFFontEntry(TCFFFont* aParent) : fParent(aParent) {
  CharStrings.SetName("CharStrings INDEX");
  SubRoutines.SetName("local Subr INDEX");
}

// Parses the DICT, then follows the noted offsets. The charstrings come before FDSelect and
// charset, which store no glyph count of their own and are read by GetGlyphCount.
void TCFFFontEntry::LoadFromStream(TStream& aFontStream, int64_t aDictPosition, int64_t aDictSize,
                                   bool aIsFontDict) {
  TCFFDictReader reader(*this, aFontStream, aIsFontDict ? TDictKind::FontDict : TDictKind::Top);
  reader.Parse(aDictPosition, aDictSize);
  auto seek = [&](int64_t aOffset, const char* aWhat) {
    if (aOffset >= aFontStream.Size())
      RaiseFontException(Format("The %s offset %d lies outside the table of %d bytes",
                                {QString(aWhat), aOffset, aFontStream.Size()}));
    aFontStream.SetPosition(aOffset);
  };
  if (reader.OffsetCharStrings > 0) {
    seek(reader.OffsetCharStrings, "CharStrings");
    CharStrings.LoadFromStream(aFontStream);
  }
  if (reader.OffsetFDArray > 0) {
    seek(reader.OffsetFDArray, "FDArray");
    LoadFDArray(aFontStream, reader.OffsetFDArray);
  }
  if (reader.OffsetFDSelect > 0) {
    seek(reader.OffsetFDSelect, "FDSelect");
    LoadFDSelect(aFontStream, reader.OffsetFDSelect);
  }
  // In the CFF format the values 0 to 2 name predefined charsets, not positions, so they are not
  // followed and CharSet stays as it is.
  if (reader.OffsetCharSet > 2) {
    seek(reader.OffsetCharSet, "charset");
    LoadCharset(aFontStream, reader.OffsetCharSet);
  }
}

// Glyph 0 is not stored in the table and is added as .notdef. The ids are SIDs of glyph names, or
// CIDs in a CID-keyed font, where id 34 gives the name cid34.
void TCFFFontEntry::LoadCharset(TStream& s, int64_t aOffset) {
  CharSet.clear();
  CharSet.append(".notdef");
  const int n = GetGlyphCount();
  auto name = [&](int aId) {
    return IsCIDFont ? "cid" + QString::number(aId) : fParent->GetStringBySID(aId);
  };
  const uint8_t format = ReadUInt8(s);
  if (format == 0) {
    if (n > 1) s.RequireRemaining(int64_t(n - 1) * 2, "charset");
    for (int i = 1; i < n; ++i) CharSet.append(name(ReadUInt16BE(s)));
  } else if (format == 1 || format == 2) {
    // A range holds a first id and the number of ids after it: first 10 with left 2 names 10, 11
    // and 12. Format 2 differs in having a 16-bit left, for long runs.
    while (CharSet.size() < n) {
      const int first = ReadUInt16BE(s);
      const int left = format == 1 ? ReadUInt8(s) : ReadUInt16BE(s);
      for (int k = 0; k <= left; ++k) CharSet.append(name(first + k));
    }
  }
  Q_UNUSED(aOffset);
}

void TCFFFontEntry::LoadFDSelect(TStream& s, int64_t aOffset) {
  const int n = GetGlyphCount();
  FDSelect.clear();
  const uint8_t format = ReadUInt8(s);
  if (format == 0) {
    s.RequireRemaining(n, "FDSelect");
    for (int i = 0; i < n; ++i) FDSelect.append(ReadUInt8(s));
  } else if (format == 3) {
    const int ranges = ReadUInt16BE(s);
    s.RequireRemaining(int64_t(ranges) * 3 + 2, "FDSelect");
    // Glyphs that no range covers keep font DICT 0.
    FDSelect.fill(0, n);
    // A range ends where the next one starts, so the table closes with one extra glyph number.
    // Starts 0 for DICT 0 and 5 for DICT 1 with the end 9 give glyphs 0 to 4 DICT 0 and 5 to 8
    // DICT 1. Numbers past the glyph count are ignored.
    int first = ReadUInt16BE(s);
    for (int r = 0; r < ranges; ++r) {
      const int fd = ReadUInt8(s);
      const int next = ReadUInt16BE(s);
      if (next < first)
        RaiseFontException(Format("FDSelect at offset %d: range %d ends before it starts", {aOffset, r}));
      for (int g = first; g < next && g < n; ++g) FDSelect[g] = fd;
      first = next;
    }
  } else {
    RaiseFontException("Unsupported FDSelect format!");
  }
}

// The charstring type stands in the Top DICT but is needed for the bias of a font DICT's local
// subroutines, so it is copied before the font DICT loads. ItemPosition gives the place in the
// font stream, where the DICT is read again.
void TCFFFontEntry::LoadFDArray(TStream& s, int64_t aOffset) {
  TCFFIndex index;
  index.SetName("FDArray");
  index.LoadFromStream(s);
  FDArray.clear();
  for (int i = 0; i < index.Count(); ++i) {
    auto fd = std::make_unique<TCFFFontEntry>(fParent);
    fd->CharStringType = CharStringType;
    fd->IsCIDFont = true;
    fd->LoadFromStream(s, index.ItemPosition(i), index.ItemView(i).size(), true);
    FDArray.push_back(std::move(fd));
  }
  Q_UNUSED(aOffset);
}

// In a CID-keyed font the local subroutines belong to the glyph's font DICT. A glyph without an
// FDSelect entry uses DICT 0, while a number outside FDArray raises.
const TCFFSubroutines& TCFFFontEntry::GetGlyphSubroutines(int aGlyph) const {
  if (!IsCIDFont || FDArray.empty()) return SubRoutines;
  const int fd = FDSelect.value(aGlyph, 0);
  if (fd < 0 || fd >= int(FDArray.size()))
    RaiseFontException(Format("Glyph %d refers to Font DICT %d of %d", {aGlyph, fd, int(FDArray.size())}));
  return FDArray[size_t(fd)]->SubRoutines;
}

// A failed glyph is charged like a finished one; otherwise a font of many failing glyphs could run
// on without nearing its limit. With a null budget just the per-glyph limits apply.
TCFFGlyphOutline TCFFFontEntry::GetGlyphOutline(int aGlyph, TCFFFontBudget* aBudget) const {
  TCFFCharStringInterpreter interpreter(fParent->SubrsGlobal, GetGlyphSubroutines(aGlyph), Matrix2);
  TCFFGlyphOutline result;
  try {
    result = interpreter.Interpret(CharStrings.ItemView(aGlyph));
  } catch (const Exception&) {
    // The font's budget spent by this run says so in place of the glyph's error.
    if (aBudget) aBudget->Spend(aGlyph, interpreter.OperationsDone(), interpreter.PointsDone());
    throw;
  }
  if (aBudget) aBudget->Spend(aGlyph, interpreter.OperationsDone(), interpreter.PointsDone());
  return result;
}

// Writes format 0: one SID per glyph, without .notdef, which the format implies. SetStringBySID
// adds missing strings, so this must run before NonStdStrings is measured or saved.
void TCFFFontEntry::SaveCharsetToStream(TStream& aStream) {
  // The glyph names are nearly all the strings; the Top DICT's few follow.
  fParent->NonStdStrings.Reserve(fParent->NonStdStrings.Count() + int(CharSet.size()) + 8);
  WriteUInt8(aStream, 0);
  for (int i = 1; i < CharSet.size(); ++i) WriteUInt16BE(aStream, uint16_t(fParent->SetStringBySID(CharSet[i])));
}

// Leaves out values equal to the format's defaults, which a reader assumes when an operator is
// missing. Arrays go out as deltas, the reverse of SummedRounded: -20 0 480 490 becomes -20 20 480
// 10.
void TCFFFontEntry::SavePrivateDict(TStream& s) const {
  auto deltas = [&](const auto& aValues, int aCode) {
    if (aValues.isEmpty()) return;
    double previous = 0;
    for (const auto v : aValues) {
      WriteNumber(s, double(v) - previous);
      previous = double(v);
    }
    WriteOp(s, aCode);
  };
  deltas(BlueValues, 6);
  deltas(OtherBlues, 7);
  deltas(FamilyBlues, 8);
  deltas(FamilyOtherBlues, 9);
  // A standard stem width has no default in the format, so HasStdHW keeps an explicit 0 apart from
  // an absent value.
  if (StdHW != 0 || HasStdHW) { WriteNumber(s, StdHW); WriteOp(s, 10); }
  if (StdVW != 0 || HasStdVW) { WriteNumber(s, StdVW); WriteOp(s, 11); }
  deltas(StemSnapH, 0x0C0C);
  deltas(StemSnapV, 0x0C0D);
  if (BlueScale != 0.039625) { CFFWriteDictReal(s, BlueScale); WriteOp(s, 0x0C09); }
  if (BlueShift != 7) { CFFWriteDictReal(s, BlueShift); WriteOp(s, 0x0C0A); }
  if (BlueFuzz != 1) { CFFWriteDictReal(s, BlueFuzz); WriteOp(s, 0x0C0B); }
  if (LanguageGroup != 0) { CFFWriteDictInteger(s, LanguageGroup); WriteOp(s, 0x0C11); }
  if (ExpansionFactor != 0.06) { CFFWriteDictReal(s, ExpansionFactor); WriteOp(s, 0x0C12); }
  if (DefaultWidthX != 0) { CFFWriteDictInteger(s, DefaultWidthX); WriteOp(s, 20); }
  if (NominalWidthX != 0) { CFFWriteDictInteger(s, NominalWidthX); WriteOp(s, 21); }
  if (ForceBold) { CFFWriteDictInteger(s, 1); WriteOp(s, 0x0C0E); }
}

// Breaks a circle: the offsets depend on the Top DICT's size, which depends on how many bytes the
// offsets take. An operand takes one byte up to 107, two up to 1131 and five at most, plus the
// operator byte. The sizes are chosen from estimates that lie above the offsets answered.
TCFFTopDictOffsets CFFComputeTopDictOffsets(int64_t aAssumedOffset, int64_t aStringIndexSize,
                                            int64_t aGlobalSubrSize, int64_t aDictBytes, int64_t aCharsetSize,
                                            int64_t aCharStringsSize, int64_t aPrivateSize) {
  // Five bytes of a one-item Top DICT INDEX with offSize 1.
  const int64_t b = aAssumedOffset + aStringIndexSize + aGlobalSubrSize + 5;
  // The three operators take at most 6 + 6 + 11 = 23 bytes, so adding 25 keeps the estimate above
  // the result. A real operand may then be shorter than planned, and SaveToStream fills the gap
  // with zeros.
  const int64_t g1 = b + aDictBytes + 25;
  const int64_t e1 = g1 > 1131 ? 6 : 3;
  const int64_t g2 = g1 + aCharsetSize;
  const int64_t e2 = g2 > 1131 ? 6 : 3;
  const int64_t g3 = g2 + aCharStringsSize;
  const int64_t e3 = (g3 > 1131 ? 6 : 3) + (aPrivateSize <= 107 ? 1 : aPrivateSize <= 1131 ? 2 : 5);
  TCFFTopDictOffsets result;
  // With an assumed offset of 20, strings 30, global subroutines 2, values 40, charset 100,
  // charstrings 500 and Private 30, b is 57. The estimates 122, 222 and 722 take 3, 3 and 4 bytes,
  // so the blocks start at 107, 207 and 707.
  result.Charset = b + aDictBytes + e1 + e2 + e3;
  result.CharStrings = result.Charset + aCharsetSize;
  result.Private = result.CharStrings + aCharStringsSize;
  return result;
}

// Runs twice in a save: PrepareForSave calls it with zeros to assign the SIDs, then
// TCFFFont::SaveToStream with the real sizes. The values are written first because their length
// enters the offsets.
TCFFTopDictOffsets TCFFFontEntry::SaveTopDict(TStream& aStream, int64_t aAssumedOffset, int64_t aStringIndexSize,
                                              int64_t aGlobalSubrSize, int64_t aCharsetSize,
                                              int64_t aCharStringsSize, int64_t aPrivateSize) {
  TMemoryStream d;
  SaveTopDictValues(d);
  const TCFFTopDictOffsets o = CFFComputeTopDictOffsets(aAssumedOffset, aStringIndexSize, aGlobalSubrSize, d.Size(),
                                                        aCharsetSize, aCharStringsSize, aPrivateSize);
  CFFWriteDictInteger(d, int32_t(o.Charset));
  WriteOp(d, 15);
  CFFWriteDictInteger(d, int32_t(o.CharStrings));
  WriteOp(d, 17);
  CFFWriteDictInteger(d, int32_t(aPrivateSize));
  CFFWriteDictInteger(d, int32_t(o.Private));
  WriteOp(d, 18);
  aStream.WriteBuffer(d.Memory(), d.Size());
  return o;
}

// Shared by the name-keyed and CID-keyed writers. Although const, it adds strings to the parent's
// NonStdStrings, so it must run before these are saved.
void TCFFFontEntry::SaveTopDictValues(TStream& d) const {
  auto text = [&](const QString& aText, int aCode) {
    const QString clean = CollapseWhitespace(aText);
    if (clean.isEmpty()) return;
    CFFWriteDictInteger(d, fParent->SetStringBySID(clean));
    WriteOp(d, aCode);
  };
  text(Version, 0);
  text(Copyright, 0x0C00);
  text(FullFontName, 2);
  text(FamilyName, 3);
  text(Weight, 4);
  if (IsFixedPitch) { CFFWriteDictInteger(d, 1); WriteOp(d, 0x0C01); }
  if (ItalicAngle != 0) { CFFWriteDictReal(d, ItalicAngle); WriteOp(d, 0x0C02); }
  if (UnderlinePosition != -100) { CFFWriteDictInteger(d, UnderlinePosition); WriteOp(d, 0x0C03); }
  if (UnderlineThickness != 50) { CFFWriteDictInteger(d, UnderlineThickness); WriteOp(d, 0x0C04); }
  if (FontBBox.Right > FontBBox.Left && FontBBox.Bottom > FontBBox.Top) {
    for (int32_t v : {FontBBox.Left, FontBBox.Top, FontBBox.Right, FontBBox.Bottom}) CFFWriteDictInteger(d, v);
    WriteOp(d, 5);
  }
  if (!MatrixIsDefaultFontMatrix(Matrix2)) {
    for (int i : {0, 3, 1, 4, 2, 5}) CFFWriteDictReal(d, Matrix2[size_t(i)]);
    WriteOp(d, 0x0C07);
  }
}

// ---------------------------------------------------------------------------

void TCFFFont::LoadFromStream(TStream& s) {
  Clear();
  const int64_t base = s.Position();
  // DICT offsets are used directly as stream positions, so the table has to begin at 0.
  if (base != 0) RaiseFontException("The CFF font set must start its own stream");
  const uint8_t major = ReadUInt8(s);
  ReadUInt8(s);
  const uint8_t hdrSize = ReadUInt8(s);
  const uint8_t offSize = ReadUInt8(s);
  if (major > 1 || hdrSize < 4 || offSize > 4) RaiseFontException("Invalid CFF header");
  // A header may be longer than the four bytes read; its size field tells how much to skip.
  s.RequireRemaining(hdrSize - 4, "CFF header");
  s.Seek(hdrSize - 4, TSeekOrigin::soCurrent);
  // Name, Top DICT, String and global Subr INDEX follow one another without offsets to find them
  // by, so they must be read in this order.
  TCFFIndex names;
  names.SetName("Name INDEX");
  names.LoadFromStream(s);
  TCFFIndex topDicts;
  topDicts.SetName("Top DICT INDEX");
  topDicts.LoadFromStream(s);
  NonStdStrings.LoadFromStream(s);
  SubrsGlobal.SetName("global Subr INDEX");
  SubrsGlobal.LoadFromStream(s);
  if (names.Count() != topDicts.Count())
    RaiseFontException("Invalid CFF data, name index count does not match top dictionary count");
  if (names.Count() == 0) return;
  // Just the first font of the set is loaded. The strings must be in place by now, because the
  // DICT refers to them by SID.
  TCFFFontEntry* entry = AddEntry();
  entry->Name = QString::fromLatin1(names.ItemView(0));
  entry->LoadFromStream(s, topDicts.ItemPosition(0), topDicts.ItemView(0).size());
  // Comes after the entry, because the charstring type that the bias depends on is read from its
  // Top DICT.
  SubrsGlobal.CalculateBias(entry->CharStringType);
}

TCFFFontEntry* TCFFFont::GetItem(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) throw EListError(Format("Font entry index out of bounds (%d)", {aIndex}));
  return fFonts[size_t(aIndex)].get();
}

TCFFFontEntry* TCFFFont::AddEntry() {
  fFonts.push_back(std::make_unique<TCFFFontEntry>(this));
  return fFonts.back().get();
}

// The format's 391 standard strings take the first SIDs and the font's own follow, counted from 0:
// SID 400 is own string 9. A negative SID gives an empty text.
QString TCFFFont::GetStringBySID(int aSID) const {
  if (aSID < 0) return {};
  if (aSID < kCFFStandardStringCount) return QString::fromLatin1(CFFStandardString(aSID));
  return NonStdStrings.GetString(aSID - kCFFStandardStringCount);
}

// A text stored before gets its earlier SID again; the second SaveTopDict pass relies on this to
// add nothing new.
int TCFFFont::SetStringBySID(const QString& aText) {
  const int standard = CFFStandardStringSID(aText);
  if (standard >= 0) return standard;
  return kCFFStandardStringCount + NonStdStrings.AddUnique(aText);
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// A quadratic contour as the cubic contour of the same shape: each control
// point (with the on-curve points implied between two of them) becomes a
// cubic curve; a curve that ends at the start wraps to it.
TCFFContour QuadraticToCubicContour(const TContour& aContour) {
  TCFFContour result;
  const int n = aContour.Count();
  if (n == 0) return result;
  // Wraps in both directions: at(-1) is the last point and at(n) the first.
  auto at = [&](int i) -> const TTrueTypePoint& { return *aContour.Items(((i % n) + n) % n); };
  auto mid = [](const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return TCoordinatePoint{(a.X + b.X) / 2, (a.Y + b.Y) / 2};
  };
  int first = -1;
  for (int i = 0; i < n && first < 0; ++i)
    if (at(i).OnCurve) first = i;
  // Without an on-curve point the start is implied between the last point and the first.
  const TCoordinatePoint start = first >= 0 ? at(first).Coordinate : mid(at(n - 1).Coordinate, at(0).Coordinate);
  const int begin = first >= 0 ? first + 1 : 0;
  result.append({start.X, start.Y, true});
  TCoordinatePoint current = start;
  const int count = first >= 0 ? n - 1 : n;  // the points after the start
  for (int k = 0; k < count; ++k) {
    const TTrueTypePoint& p = at(begin + k);
    if (p.OnCurve) {
      result.append({p.Coordinate.X, p.Coordinate.Y, true});
      current = p.Coordinate;
      continue;
    }
    const bool last = k == count - 1;
    const TTrueTypePoint& next = at(begin + k + 1);
    TCoordinatePoint end;
    bool consumesNext = false;
    // The curve that closes the contour ends at the start, which already stands in the result and
    // is not added a second time.
    if (last)
      end = start;
    else if (next.OnCurve) {
      end = next.Coordinate;
      consumesNext = true;
    } else {
      // TrueType leaves out an on-curve point halfway between two off-curve ones: controls at
      // 100,0 and 100,100 end this curve at 100,50. The next point is not consumed, as it controls
      // the following curve.
      end = mid(p.Coordinate, next.Coordinate);
    }
    const TBezierCubic cubic = QuadraticToCubic(current, p.Coordinate, end);
    result.append({cubic.PointB.X, cubic.PointB.Y, false});
    result.append({cubic.PointC.X, cubic.PointC.Y, false});
    if (!last) result.append({end.X, end.Y, true});
    current = end;
    if (consumesNext) ++k;
  }
  return result;
}

}  // namespace

// Cubic points are copied as they are. Without conversion, the first quadratic control point ends
// the work: HasQuadraticCurves is set and Contours holds just the contours before it, so a caller
// must test the flag before using them.
TCFFLayerOutline CFFLayerOutline(TGlyphContainer& aGlyph, const TBaseLayer* aLayer, bool aConvertQuadratic) {
  TLayerInstance instance(aGlyph.Layers(), aLayer);
  TOutlineContours contours;
  instance.ConvertToSimple(contours, MatrixIdentity(), false);
  TCFFLayerOutline outline;
  outline.AdvanceWidth = instance.Layer().Metrics().ValueAW();
  for (int c = 0; c < contours.Count(); ++c) {
    const TContour& contour = contours.Items(c);
    const bool quadratic = contour.BezierCurve() == TBezierCurve::bcQuadraticTTF;
    TCFFContour points;
    if (quadratic && aConvertQuadratic) {
      points = QuadraticToCubicContour(contour);
    } else {
      for (const TTrueTypePoint* p : contour) {
        if (quadratic && !p->OnCurve) {
          outline.HasQuadraticCurves = true;
          return outline;
        }
        points.append({p->Coordinate.X, p->Coordinate.Y, p->OnCurve});
      }
    }
    if (!points.isEmpty()) outline.Contours.append(points);
  }
  return outline;
}

// Fills the streams that SaveToStream places later. The order matters: PrepareCharStrings may
// rebuild CharSet, the charset then assigns SIDs to the glyph names, and the sizing pass adds the
// Top DICT's strings, after which NonStdStrings is complete.
void TCFFFontEntry::PrepareForSave(TStream* aCharStringsAt) {
  ClearSaveStreams();
  PrepareCharStrings(aCharStringsAt);
  if (CharSet.size() > 65535) RaiseFontException(QStringLiteral("Too many items to store"));
  SaveCharsetToStream(fCharSetStream);
  TCFFIndex().SaveToStream(fSubroutineStream);
  // Only for the SIDs of the Top DICT's strings, after the glyph names.
  TDevNullStream sizing;
  SaveTopDict(sizing, 0, 0, 0, 0, 0, 0);
  SavePrivateDict(fPrivateDictStream);
}

// With a FontContainer the glyphs are encoded anew from a layer; without one the stored
// charstrings are saved as they are. Given aCharStringsAt, the encoded data go straight into that
// stream, which spares a second copy of a large block.
void TCFFFontEntry::PrepareCharStrings(TStream* aCharStringsAt) {
  if (FontContainer) {
    const TBaseLayer* layer = fParent->LayerInstance;
    if (!layer) layer = FontContainer->FontMasters().DefaultMaster();
    const int32_t count = FontContainer->Count();
    if (count > 65535) RaiseFontException(QStringLiteral("Too many items to store"));
    CharSet.clear();
    CharStrings.Clear();
    TooLongCharStrings.clear();
    TCFFCharStringEncoder encoder;
    encoder.DefaultWidthX = DefaultWidthX;
    encoder.NominalWidthX = NominalWidthX;
    // The INDEX's offsets depend on the total, known only at the end: the
    // charstrings go into their stream one after another, the ends noted.
    std::vector<uint32_t> ends;
    ends.reserve(size_t(count));
    TStream& data = aCharStringsAt ? *aCharStringsAt : fCharStringStream;
    const int64_t start = data.Position();
    for (int32_t i = 0; i < count; ++i) {
      TGlyphContainer* glyph = FontContainer->Items(i);
      // A charset name is never empty: such a glyph is named by its index.
      CharSet << (i == 0                     ? QStringLiteral(".notdef")
                  : glyph->Name().isEmpty() ? QStringLiteral("glyph%1").arg(i)
                                            : glyph->Name());
      const TCFFLayerOutline outline = CFFLayerOutline(*glyph, layer, true);
      QByteArray charString = encoder.Encode(outline.Contours, RoundToInt(outline.AdvanceWidth));
      // Past what a charstring may hold, readers refuse the whole font: the
      // glyph keeps its width and loses its outline, and is told.
      if (charString.size() > kMaxCFFCharStringBytes) {
        TooLongCharStrings << CharSet.back();
        // An empty contour list encodes to the width, if it is not the default, and endchar.
        charString = encoder.Encode({}, RoundToInt(outline.AdvanceWidth));
      }
      data.WriteBuffer(charString.constData(), charString.size());
      ends.push_back(uint32_t(data.Position() - start));
    }
    const int64_t total = data.Position() - start;
    // A value of 0 or more tells the save code that the data lie in the caller's stream and still
    // have to be moved to their place.
    if (aCharStringsAt) fCharStringsInPlace = total;
    WriteUInt16BE(fCharStringHead, uint16_t(count));
    // An INDEX without items consists of its zero count alone, with neither offset size nor
    // offsets.
    if (count > 0) {
      const int offSize = CFFIndexOffSize(total, count);
      WriteUInt8(fCharStringHead, uint8_t(offSize));
      // INDEX offsets count from the byte before the data, so the first is 1, and there is one
      // more offset than items: lengths of 10 and 20 give 1, 11 and 31.
      CFFWriteOffset(fCharStringHead, 1, offSize);
      for (const uint32_t end : ends) CFFWriteOffset(fCharStringHead, end + 1, offSize);
    }
  } else {
    if (CharStrings.Count() > 65535 || CharSet.size() > 65535)
      RaiseFontException(QStringLiteral("Too many items to store"));
    // Here the complete INDEX goes into one stream and fCharStringHead stays empty, so the code
    // that places and adds up head and data works for both cases.
    CharStrings.SaveToStream(fCharStringStream);
  }
}

// Needs fOffsets set and the stream standing at or before the charset offset, with the blocks
// ahead of it written.
void TCFFFontEntry::SaveToStream(TStream& aTableStream) const {
  // The blocks follow one another; a gap before one is zero bytes. Written
  // at the stream's position, so the table may lie inside a larger stream.
  auto place = [&](int64_t aOffset, const TMemoryStream& aData) {
    const int64_t at = aTableStream.Position();
    if (at > aOffset) RaiseFontException(QStringLiteral("The CFF blocks overlap at offset %1").arg(aOffset));
    if (at < aOffset) {
      const QByteArray zeros(qsizetype(aOffset - at), '\0');
      aTableStream.WriteBuffer(zeros.constData(), zeros.size());
    }
    aTableStream.WriteBuffer(aData.Memory(), aData.Bytes().size());
  };
  place(fOffsets.Charset, fCharSetStream);
  place(fOffsets.CharStrings, fCharStringHead);
  const int64_t data = fOffsets.CharStrings + fCharStringHead.Bytes().size();
  // Charstrings already moved into place are stepped over. They must start right where the head
  // ends, because the INDEX offsets are counted from there.
  if (fCharStringsInPlace >= 0) {
    if (aTableStream.Position() != data)
      RaiseFontException(QStringLiteral("The CFF charstrings do not stand at offset %1").arg(data));
    aTableStream.SetPosition(data + fCharStringsInPlace);
  } else {
    place(data, fCharStringStream);
  }
  place(fOffsets.Private, fPrivateDictStream);
}

void TCFFFontEntry::ClearSaveStreams() {
  fCharStringsInPlace = -1;
  fCharSetStream.Clear();
  fCharStringHead.Clear();
  fCharStringStream.Clear();
  fSubroutineStream.Clear();
  fPrivateDictStream.Clear();
}

namespace {

// aCount bytes at aFrom moved to aTo (not before aFrom) in the same stream,
// last chunk first, so the source is read before it is overwritten.
void MoveBytesUp(TStream& aStream, int64_t aFrom, int64_t aTo, int64_t aCount) {
  if (aTo == aFrom || aCount <= 0) return;
  QByteArray chunk(qsizetype(std::min<int64_t>(aCount, 1 << 20)), Qt::Uninitialized);
  // For 2,500,000 bytes the first pass moves the last 1,048,576, the second the same amount before
  // them, and the third the remaining 402,848 at the front.
  for (int64_t left = aCount; left > 0;) {
    const int64_t n = std::min<int64_t>(left, chunk.size());
    left -= n;
    aStream.SetPosition(aFrom + left);
    aStream.ReadBuffer(chunk.data(), n);
    aStream.SetPosition(aTo + left);
    aStream.WriteBuffer(chunk.constData(), n);
  }
}

}  // namespace

namespace {

// An offset operand of fixed size, so a DICT's size does not depend on the
// offsets it holds.
void WriteFixedInteger(TStream& aStream, int64_t aValue) {
  if (aValue < 0 || aValue > INT32_MAX) RaiseFontException(QStringLiteral("The CFF table grows past 2 GB"));
  // Prefix 29 and four bytes: five bytes whatever the value, where the shortest form would vary in
  // length.
  WriteUInt8(aStream, 29);
  WriteUInt32BE(aStream, uint32_t(aValue));
}

void WriteBytes(TStream& aStream, const TMemoryStream& aData) { aStream.WriteBuffer(aData.Memory(), aData.Bytes().size()); }

}  // namespace

// Builds the blocks in memory, derives the offsets from their sizes, builds the DICTs that hold
// offsets again with the real values, and writes the blocks in the order the offsets assume.
void TCFFFont::SaveCIDKeyedToStream(TStream& aStream, TCFFFontEntry& aEntry) {
  aEntry.ClearSaveStreams();
  aEntry.PrepareCharStrings(nullptr);
  const int32_t glyphs = aEntry.FontContainer ? aEntry.FontContainer->Count() : aEntry.CharStrings.Count();
  if (glyphs == 0) RaiseFontException(QStringLiteral("A CID-keyed CFF font needs at least one glyph"));
  // Each glyph's CID and font DICT; .notdef is CID 0.
  QVector<int32_t> cids(glyphs), fds(glyphs);
  QSet<int32_t> taken;
  // Keeps CIDs that are in range and not yet used; the next loop gives the others the lowest free
  // numbers. CIDs 0, 5, 5 and none become 0, 5, 1 and 2. One pass would not do: a filled-in number
  // could take the CID of a later glyph.
  for (int32_t g = 0; g < glyphs; ++g) {
    cids[g] = g == 0 ? 0 : aEntry.CIDs.value(g, -1);
    if (cids[g] < 0 || cids[g] > 65535 || taken.contains(cids[g])) cids[g] = -1;
    else taken.insert(cids[g]);
    fds[g] = aEntry.FDSelect.value(g, 0);
  }
  int32_t next = 1;
  for (int32_t g = 0; g < glyphs; ++g) {
    if (cids[g] >= 0) continue;
    while (taken.contains(next)) ++next;
    if (next > 65535) RaiseFontException(QStringLiteral("A CID-keyed CFF font has room for 65,536 CIDs"));
    cids[g] = next;
    taken.insert(next);
  }
  int32_t maxCID = 0;
  for (const int32_t cid : cids) maxCID = std::max(maxCID, cid);
  // Font DICTs: the entry's own values when it has none.
  std::vector<const TCFFFontEntry*> dicts;
  for (const auto& fd : aEntry.FDArray) dicts.push_back(fd.get());
  if (dicts.empty()) dicts.push_back(&aEntry);
  // A font DICT number without a DICT falls back to 0, so FDSelect refers to DICTs that are
  // written.
  for (int32_t& fd : fds)
    if (fd < 0 || fd >= int32_t(dicts.size())) fd = 0;
  // FDSelect stores the DICT number in one byte.
  if (dicts.size() > 255) RaiseFontException(QStringLiteral("A CID-keyed CFF font has room for 255 font DICTs"));

  // Strings: the ROS, the Top DICT's, the font DICTs' names.
  NonStdStrings.Clear();
  // The strings must have their SIDs before the String INDEX is saved below: its size enters the
  // offsets, and a string added later would be missing from it.
  const int registry = SetStringBySID(aEntry.Registry.isEmpty() ? QStringLiteral("Adobe") : aEntry.Registry);
  const int ordering = SetStringBySID(aEntry.Ordering.isEmpty() ? QStringLiteral("Identity") : aEntry.Ordering);
  TMemoryStream values;
  aEntry.SaveTopDictValues(values);
  std::vector<int> fdNames;
  for (size_t i = 0; i < dicts.size(); ++i) {
    const QString name = FilterNameCharacters(dicts[i]->Name);
    fdNames.push_back(SetStringBySID(name.isEmpty() ? FilterNameCharacters(aEntry.Name) + QLatin1Char('-') + QString::number(i) : name));
  }

  // charset format 2: ranges of consecutive CIDs after .notdef.
  TMemoryStream charset;
  WriteUInt8(charset, 2);
  for (int32_t g = 1; g < glyphs;) {
    // Extends the range while the CIDs count up by one. CIDs 0, 1, 2, 3, 10, 11 give two ranges, 1
    // with 2 more and 10 with 1 more. The limit keeps the count within its 16 bits.
    int32_t last = g;
    while (last + 1 < glyphs && cids[last + 1] == cids[last] + 1 && last + 1 - g < 65535) ++last;
    WriteUInt16BE(charset, uint16_t(cids[g]));
    WriteUInt16BE(charset, uint16_t(last - g));
    g = last + 1;
  }
  // FDSelect format 3.
  TMemoryStream fdSelect;
  QVector<QPair<int32_t, int32_t>> ranges;  // first glyph, font DICT
  // A range starts where the font DICT changes: DICTs 0, 0, 1, 1, 0 give ranges at glyphs 0, 2 and
  // 4.
  for (int32_t g = 0; g < glyphs; ++g)
    if (ranges.isEmpty() || ranges.last().second != fds[g]) ranges.append({g, fds[g]});
  WriteUInt8(fdSelect, 3);
  WriteUInt16BE(fdSelect, uint16_t(ranges.size()));
  for (const auto& range : ranges) {
    WriteUInt16BE(fdSelect, uint16_t(range.first));
    WriteUInt8(fdSelect, uint8_t(range.second));
  }
  // The closing glyph number, which ends the last range; LoadFDSelect reads it as that range's
  // next.
  WriteUInt16BE(fdSelect, uint16_t(glyphs));
  // The Private DICTs take the widths the charstrings were encoded with.
  std::vector<TMemoryStream> privates(dicts.size());
  for (size_t i = 0; i < dicts.size(); ++i) {
    // A temporary entry lets SavePrivateDict write the font DICT's hints with the widths of
    // aEntry. A value newly added to SavePrivateDict must be copied in this list too, or it is
    // lost in CID-keyed fonts.
    TCFFFontEntry dict(this);
    const TCFFFontEntry& from = *dicts[i];
    dict.BlueValues = from.BlueValues;
    dict.OtherBlues = from.OtherBlues;
    dict.FamilyBlues = from.FamilyBlues;
    dict.FamilyOtherBlues = from.FamilyOtherBlues;
    dict.BlueScale = from.BlueScale;
    dict.BlueShift = from.BlueShift;
    dict.BlueFuzz = from.BlueFuzz;
    dict.StdHW = from.StdHW;
    dict.StdVW = from.StdVW;
    dict.HasStdHW = from.HasStdHW;
    dict.HasStdVW = from.HasStdVW;
    dict.StemSnapH = from.StemSnapH;
    dict.StemSnapV = from.StemSnapV;
    dict.ForceBold = from.ForceBold;
    dict.LanguageGroup = from.LanguageGroup;
    dict.ExpansionFactor = from.ExpansionFactor;
    dict.DefaultWidthX = aEntry.DefaultWidthX;
    dict.NominalWidthX = aEntry.NominalWidthX;
    dict.SavePrivateDict(privates[i]);
  }
  const auto fontDict = [&](size_t i, int64_t aPrivateAt) {
    TMemoryStream d;
    CFFWriteDictInteger(d, fdNames[i]);
    WriteOp(d, 0x0C26);
    // Size before offset, as the Private operator expects. The fixed width gives the DICT its
    // final length even while the offset is still 0.
    WriteFixedInteger(d, privates[i].Size());
    WriteFixedInteger(d, aPrivateAt);
    WriteOp(d, 18);
    return d.Bytes();
  };
  const auto fdArray = [&](const std::vector<int64_t>& aPrivateAt) {
    TCFFIndex index;
    for (size_t i = 0; i < dicts.size(); ++i) index.Add(fontDict(i, aPrivateAt[i]));
    TMemoryStream out;
    index.SaveToStream(out);
    return out.Bytes();
  };
  struct TOffsets {
    int64_t Charset = 0, FDSelect = 0, CharStrings = 0, FDArray = 0;
  };
  const auto topDict = [&](const TOffsets& o) {
    TMemoryStream d;
    // Registry, ordering and supplement go first, as the format demands of a CID-keyed Top DICT;
    // TCFFDictReader refuses FDArray and FDSelect unless it has met them.
    CFFWriteDictInteger(d, registry);
    CFFWriteDictInteger(d, ordering);
    CFFWriteDictInteger(d, aEntry.Supplement);
    WriteOp(d, 0x0C1E);
    WriteBytes(d, values);
    // The count must exceed the highest CID in use, including those filled in above: a highest CID
    // of 5 needs at least 6.
    CFFWriteDictInteger(d, std::max(aEntry.CIDCount, maxCID + 1));
    WriteOp(d, 0x0C22);
    WriteFixedInteger(d, o.Charset);
    WriteOp(d, 15);
    WriteFixedInteger(d, o.FDSelect);
    WriteOp(d, 0x0C25);
    WriteFixedInteger(d, o.CharStrings);
    WriteOp(d, 17);
    WriteFixedInteger(d, o.FDArray);
    WriteOp(d, 0x0C24);
    TCFFIndex index;
    index.Add(d.Bytes());
    TMemoryStream out;
    index.SaveToStream(out);
    return out.Bytes();
  };
  TCFFStringIndex names;
  names.AddUnique(FilterNameCharacters(aEntry.Name));
  TMemoryStream head;
  // Major version 1, minor version 0, header size 4, offset size 4, in the order LoadFromStream
  // reads them.
  const uint8_t header[4] = {1, 0, 4, 4};
  head.WriteBuffer(header, 4);
  names.SaveToStream(head);
  TMemoryStream strings;
  NonStdStrings.SaveToStream(strings);
  TMemoryStream globalSubrs;
  TCFFIndex().SaveToStream(globalSubrs);
  // Every offset operand has its fixed size: the sizes are known before the offsets.
  const int64_t topSize = topDict(TOffsets()).size();
  TOffsets o;
  // Offsets count from the start of the table, not of aStream. These sums follow the order of the
  // writes below, so one cannot change without the other.
  o.Charset = head.Size() + topSize + strings.Size() + globalSubrs.Size();
  o.FDSelect = o.Charset + charset.Size();
  o.CharStrings = o.FDSelect + fdSelect.Size();
  o.FDArray = o.CharStrings + aEntry.fCharStringHead.Size() + aEntry.fCharStringStream.Size();
  std::vector<int64_t> privateAt(dicts.size(), 0);
  // The FDArray is measured with zero offsets; the Private DICTs follow it back to back, and at
  // ends as the size of the whole table.
  int64_t at = o.FDArray + fdArray(privateAt).size();
  for (size_t i = 0; i < dicts.size(); ++i) {
    privateAt[i] = at;
    at += privates[i].Size();
  }
  const QByteArray top = topDict(o);
  const QByteArray array = fdArray(privateAt);
  const int64_t base = aStream.Position();
  WriteBytes(aStream, head);
  aStream.WriteBuffer(top.constData(), top.size());
  WriteBytes(aStream, strings);
  WriteBytes(aStream, globalSubrs);
  WriteBytes(aStream, charset);
  WriteBytes(aStream, fdSelect);
  WriteBytes(aStream, aEntry.fCharStringHead);
  WriteBytes(aStream, aEntry.fCharStringStream);
  aStream.WriteBuffer(array.constData(), array.size());
  for (const TMemoryStream& p : privates) WriteBytes(aStream, p);
  // Compares the size added up in advance with the bytes written. A difference would mean that
  // offsets point to wrong places.
  if (aStream.Position() - base != at) RaiseFontException(QStringLiteral("The CID-keyed CFF blocks do not meet"));
  aEntry.ClearSaveStreams();
}

// Works in this order: Name INDEX, charstring data, sizes of the other blocks, offsets, shift of
// the data, then the blocks around them. The stream must therefore allow seeking and, for the
// shift, reading back what was written.
void TCFFFont::SaveToStream(TStream& aStream) {
  if (Count() != 1) throw Exception(QStringLiteral("OpenType fonts with CFF based outlines require exactly one font!"));
  TCFFFontEntry& entry = *fFonts[0];
  if (entry.IsCIDFont) return SaveCIDKeyedToStream(aStream, entry);
  const uint8_t header[4] = {1, 0, 4, 4};
  aStream.WriteBuffer(header, 4);
  TCFFStringIndex names;
  names.AddUnique(FilterNameCharacters(entry.Name));
  names.SaveToStream(aStream);
  // A set written again starts its strings anew.
  NonStdStrings.Clear();
  // Charstrings made from a document are written once, here, and moved
  // behind the blocks that precede them when their sizes are known.
  const int64_t dataAt = aStream.Position();
  entry.PrepareForSave(&aStream);
  // The strings are complete after PrepareForSave; SaveTopDict below finds its texts already
  // stored, so the size taken here still holds.
  TMemoryStream stringStream;
  NonStdStrings.SaveToStream(stringStream);
  TMemoryStream globalSubrStream;
  TCFFIndex().SaveToStream(globalSubrStream);
  TMemoryStream topDict;
  const int64_t inPlace = entry.InPlaceCharStringsSize();
  const int64_t charStrings = entry.fCharStringHead.Size() + (inPlace >= 0 ? inPlace : entry.fCharStringStream.Size());
  entry.fOffsets = entry.SaveTopDict(topDict, dataAt, stringStream.Size(), globalSubrStream.Size(),
                                     entry.fCharSetStream.Size(), charStrings, entry.fPrivateDictStream.Size());
  if (inPlace >= 0) {
    const int64_t to = entry.fOffsets.CharStrings + entry.fCharStringHead.Size();
    // MoveBytesUp copies from the end backwards, which fits a target at or behind the source but
    // not one before it.
    if (to < dataAt) RaiseFontException(QStringLiteral("The CFF charstrings cannot move to offset %1").arg(to));
    MoveBytesUp(aStream, dataAt, to, inPlace);
  }
  // Returns to the space the move opened, where the Top DICT, strings and global subroutines go.
  aStream.SetPosition(dataAt);
  TCFFIndex topDicts;
  topDicts.Add(topDict.Bytes());
  topDicts.SaveToStream(aStream);
  aStream.WriteBuffer(stringStream.Memory(), stringStream.Size());
  aStream.WriteBuffer(globalSubrStream.Memory(), globalSubrStream.Size());
  // The Top DICT's length was planned, not measured. Ending before the charset is allowed, as the
  // gap is filled with zeros; running past it would make the offsets wrong and reach into the
  // blocks behind.
  if (aStream.Position() > entry.fOffsets.Charset)
    RaiseFontException(QStringLiteral("The CFF Top DICT overruns the charset offset"));
  entry.SaveToStream(aStream);
  // The table is written: its parts would only double the charstrings.
  entry.ClearSaveStreams();
}

}  // namespace qm
