#pragma once
// The byte forms of a CFF2 table: charstring integers, DICT integers and
// reals, the 32-bit-count INDEX, and the operand batch that turns operands
// with per-region deltas into blends within the argument stack.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(ECFF2Exception, Exception)

// The argument stack of a CFF2 charstring and of a DICT.
constexpr int kCFF2MaxStack = 513;

// One to three bytes, or 28 and 16 bits; outside -32768..32767 raises
// "CFF2: charstring value out of range: %d".
void CFF2WriteCharStringInteger(QByteArray& aOut, int32_t aValue);
// Without the range test (subroutine numbers are always in range).
void CFF2WriteCharStringIntegerUnchecked(QByteArray& aOut, int32_t aValue);
// Always byte 29 and 32 bits.
void CFF2WriteDictInteger(QByteArray& aOut, int32_t aValue);
// The integer form for a whole value, else byte 30 and the nibbles of the
// value with at most eight decimals.
void CFF2WriteDictNumber(QByteArray& aOut, double aValue);

int CFF2IndexOffSize(int64_t aSum, int64_t aCount);
// A 32-bit count; nothing more for no items.
void CFF2WriteIndex(QByteArray& aOut, const std::vector<QByteArray>& aItems);

// Bias of a subroutine INDEX of aCount items.
int32_t CFF2SubrBias(int32_t aCount);

// The operands of one operator, each with one delta per region.
class TCFF2OperandBatch {
 public:
  void Clear() {
    fDefaults.clear();
    fDeltas.clear();
  }
  void Add(int32_t aDefault, std::vector<int32_t> aDeltas = {}) {
    fDefaults.push_back(aDefault);
    fDeltas.push_back(std::move(aDeltas));
  }
  int32_t Count() const { return int32_t(fDefaults.size()); }
  const std::vector<int32_t>& Defaults() const { return fDefaults; }
  const std::vector<int32_t>& Deltas(int32_t aIndex) const { return fDeltas[size_t(aIndex)]; }
  // Writes the operands: plain defaults when nothing varies, else one blend
  // of all or one per run of varying operands, whichever is shorter; a blend
  // that would pass the argument stack is split. Raises ECFF2Exception when
  // even one operand's blend does not fit.
  void Flush(QByteArray& aOut) const;

 private:
  std::vector<int32_t> fDefaults;
  std::vector<std::vector<int32_t>> fDeltas;
};

}  // namespace qm
