#pragma once
// Type 2 charstrings: the interpreter that turns one glyph's charstring into
// contours (hints and the advance width are parsed and dropped) and the
// encoder that turns contours into an unhinted charstring.
#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>

#include "fontdata/fontdata.geometry.h"
#include "tables/cff.primitives.h"

namespace qm {

// In this order; stored by ordinal nowhere, but kept as the format lists them.
enum class TType2Operator : uint8_t {
  tt2hstem, tt2vstem, tt2vmoveto, tt2rlineto, tt2hlineto, tt2vlineto, tt2rrcurveto, tt2callsubr, tt2return,
  tt2endchar, tt2hstemhm, tt2hintmask, tt2cntrmask, tt2rmoveto, tt2hmoveto, tt2vstemhm, tt2rcurveline,
  tt2rlinecurve, tt2vvcurveto, tt2hhcurveto, tt2callgsubr, tt2vhcurveto, tt2hvcurveto, tt2dotsection, tt2and,
  tt2or, tt2not, tt2abs, tt2add, tt2sub, tt2div, tt2neg, tt2eq, tt2drop, tt2put, tt2get, tt2ifelse, tt2random,
  tt2mul, tt2sqrt, tt2dup, tt2exch, tt2index, tt2roll, tt2hflex, tt2flex, tt2hflex1, tt2flex1, tt2NoOperator,
  tt2Reserved
};

struct TCFFPoint {
  double X = 0;
  double Y = 0;
  bool OnCurve = true;
  bool operator==(const TCFFPoint&) const = default;
};
using TCFFContour = QVector<TCFFPoint>;

// What one charstring gives.
struct TCFFGlyphOutline {
  QVector<TCFFContour> Contours;
  bool IsComposite = false;
  int32_t CompositeCharacterCodeA = 0;  // accent, Standard Encoding
  int32_t CompositeCharacterCodeB = 0;  // base
  int32_t CompositeCharacterCodeAOffsetX = 0;
  int32_t CompositeCharacterCodeAOffsetY = 0;
};

// The most bytes a charstring may hold: readers refuse a font with a longer
// one.
constexpr int kMaxCFFCharStringBytes = 65535;

// Per-glyph limits: a charstring whose subroutines fan out, or that emits
// points without end, fails for that glyph instead of running on.
constexpr int64_t kCFFOperationBudget = 200000;
constexpr int64_t kCFFPointBudget = 100000;
// Per-font limits: a file of many glyphs, each just within the glyph limits,
// is bounded too. The heaviest installed fonts (CJK, 65,535 glyphs) spend
// about 7.5 million operations and 10 million points.
constexpr int64_t kCFFFontOperationBudget = 100000000;
constexpr int64_t kCFFFontPointBudget = 50000000;

// The font's budget spent: the whole import stops, where a glyph's own
// failure leaves that glyph empty.
QM_DECLARE_EXCEPTION(ECFFFontBudgetSpent, FontException)

// What the charstrings of one font spend, glyph after glyph (every master of
// a CFF2 font counted).
struct TCFFFontBudget {
  int64_t OperationLimit = kCFFFontOperationBudget;
  int64_t PointLimit = kCFFFontPointBudget;
  int64_t Operations = 0;
  int64_t Points = 0;

  // Adds one glyph's run, also a failed one; raises ECFFFontBudgetSpent,
  // naming the glyph, once a limit is passed.
  void Spend(int32_t aGlyph, int64_t aOperations, int64_t aPoints);
  bool Spent() const { return Operations > OperationLimit || Points > PointLimit; }
};

class TCFFCharStringInterpreter {
 public:
  // aMatrix maps charstring units to font units; it is applied to every
  // finished contour.
  TCFFCharStringInterpreter(const TCFFSubroutines& aGlobalSubrs, const TCFFSubroutines& aLocalSubrs,
                            const TCM& aMatrix);
  // Interprets one charstring from scratch; raises FontException (or
  // EListError for a subroutine index outside its INDEX) on bad data.
  TCFFGlyphOutline Interpret(QByteArrayView aCharString);
  // Operators executed during the last Interpret, subroutines included.
  int64_t OperationsDone() const { return fOperations; }
  int64_t PointsDone() const { return fPoints; }
  const TCFFOperandStack& Stack() const { return fStack; }
  double TransientValue(int aIndex) const { return fTransient[aIndex]; }

 private:
  // Answers true when endchar ended the glyph.
  bool Run(QByteArrayView aBytes);
  TType2Operator ReadOperator(TStream& aStream);
  void EnsureContour();
  void AppendPoint();
  void AppendCurve(const TCoordinatePoint& a, const TCoordinatePoint& b, const TCoordinatePoint& c);
  void FinishContour();
  void Move(double dx, double dy);
  void Line(double dx, double dy);
  // Answers true when endchar ended the glyph inside the subroutine.
  bool CallSubroutine(const TCFFSubroutines& aSubrs, bool aGlobal);

  const TCFFSubroutines& fGlobalSubrs;
  const TCFFSubroutines& fLocalSubrs;
  TCM fMatrix;
  TCFFOperandStack fStack;
  double fTransient[32] = {};
  TCFFGlyphOutline fOutline;
  TCFFContour fContour;
  bool fHaveContour = false;
  TCoordinatePoint fCurrent;
  bool fWidthDecided = false;
  int64_t fOperations = 0;
  int64_t fPoints = 0;
};

// The Type 2 code of an operator: one byte, or 12 and a second byte (as
// 0x0C00 | second). tt2NoOperator and tt2Reserved answer -1.
int Type2OperatorCode(TType2Operator aOperator);

// Encodes contours as an unhinted charstring. Coordinates are rounded (half
// to even); deltas outside 16 bits raise Exception "Can't store this value %d".
class TCFFCharStringEncoder {
 public:
  bool IsCFF2 = false;
  int32_t DefaultWidthX = 0;
  int32_t NominalWidthX = 0;

  QByteArray Encode(const QVector<TCFFContour>& aContours, int32_t aAdvanceWidth);

 private:
  void BeginSaveOperator(TType2Operator aOperator, int aCount);
  void EndSaveOperator();
  void SaveArgument(int32_t aValue);
  void WriteOperator(TType2Operator aOperator);
  void SaveMoveTo(int32_t dx, int32_t dy);
  void SaveLineTo(int32_t dx, int32_t dy);
  void SaveCurve(const int32_t d[6]);
  void SaveWidth();

  TMemoryStream fStream;
  TType2Operator fCurrentOperator = TType2Operator::tt2NoOperator;
  int fArgumentCount = 0;
  int fActualArgumentCount = 0;
  int fSaveCount = 0;
  int fNumberOfProcessedOperators = 0;
  bool fNeedToStoreWidth = false;
  int32_t fAdvanceWidth = 0;
};

// Rotates a closed contour so it starts at an on-curve point when one of its
// first three points is on the curve.
void CFFStartWithOn(TCFFContour& aContour);

}  // namespace qm
