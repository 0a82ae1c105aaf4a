#pragma once
// PDF page contents, the PostScript body of an EPS file and Illustrator's
// native data are runs of operands and operators. The scanner steps from one
// operator to the next, collecting number operands; the interpreter keeps the
// transformation and the path under construction and appends every finished
// path of more than two points as a cubic contour. Coordinates stay in the
// artwork's own units (y up), transformed only by what the content sets.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

#include "fontdata/fontdata.geometry.h"
#include "foundation/classes.streams.h"
#include "geometry/geometry.contourlist.h"

namespace qm {

enum class TOperatorType : uint8_t {
  otUnknown,
  otNotSupported,
  otBeginTextObject,
  otEndTextObject,
  otDo,
  otsh,
  otClip,
  otGraphicsStateSave,
  otGraphicsStateRestore,
  otGraphicsStateOther,
  otColorOther,
  otMarkedContentOther,
  otTranslate,
  otScale,
  otRotate,
  otConcat,
  otRectangle,
  otMove,
  otLine,
  otCurve,
  otRCurve,
  otCurveV,
  otCurveY,
  otClosePath,
  otFillPath,
  otPathPaintingOther
};

class TContentStack {
 public:
  static constexpr int kMaxItems = 48;

  // The bytes are read in place; they must outlive the scanner.
  void SetStream(const QByteArray& aBytes);
  // Empties the stack and scans to the next operator; false at the end of
  // the data with none found.
  bool GoToNextOperator();

  // The 49th value in a row empties the stack and is dropped.
  void Push(double aValue);
  // 0 when empty.
  double Pop();
  void Clear() { NumberOfItems = 0; }

  bool EndOfStream() const { return Offset >= fSize; }
  uint8_t GetNextChar() { return EndOfStream() ? 0 : fData[Offset++]; }
  uint8_t PeekNextChar() const { return EndOfStream() ? 0 : fData[Offset]; }
  // Skips LF, CR and space only.
  void LeftTrim();
  // Reads up to and including the next CR or LF; the text before it.
  QString GoToEOL();
  // After an inline image's "ID": passes its bytes up to and including the
  // "EI" that stands between white space (or ends the data).
  void SkipInlineImageData();

  int64_t Offset = 0;
  int NumberOfItems = 0;
  std::array<double, kMaxItems> Items{};
  QString TheOperator;
  TOperatorType TheOperatorType = TOperatorType::otUnknown;
  // The token "C" is a relative curve (set by the caller).
  bool ProcessRelativeCurve = false;

 private:
  void ProcessToken(QByteArray& aToken);
  void SkipString();
  void SkipName();
  void SkipAngle();
  void SkipComment();

  const uint8_t* fData = nullptr;
  int64_t fSize = 0;
};

// Runs the whole stream from its first byte and appends the drawn paths to
// aContours. Raises nothing of its own.
void ContentStreamToContours(TStream& aContents, TOutlineContours& aContours, const TDoubleRect& aBoundingBox,
                             bool aRelativeCurves);
void ContentBytesToContours(const QByteArray& aContents, TOutlineContours& aContours, bool aRelativeCurves);

}  // namespace qm
