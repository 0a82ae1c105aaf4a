/*
 * Appends numbers, INDEX structures and blended operands to a byte array in the encodings a CFF2
 * table uses. Charstring integers take the shortest form that holds them, while DICT integers have
 * a fixed size so that offsets can be worked out before they are written. TCFF2OperandBatch
 * collects the operands of one operator, and Flush picks the blend layout and writes it through
 * the checked charstring integer writer.
 */
#include "tables/cff2.writing.h"

#include <QLocale>
#include <cmath>

namespace qm {

// 0 gives the byte 139; 500 gives v = 392 and the bytes 248, 136; -500 gives 252, 136. The last
// form keeps just the low 16 bits, so the caller must have the value in range: 40000 would read
// back as -25536.
void CFF2WriteCharStringIntegerUnchecked(QByteArray& aOut, int32_t aValue) {
  if (aValue >= -107 && aValue <= 107) {
    aOut.append(char(aValue + 139));
  } else if (aValue >= 108 && aValue <= 1131) {
    const int32_t v = aValue - 108;
    aOut.append(char(247 + (v >> 8)));
    aOut.append(char(v & 0xFF));
  } else if (aValue >= -1131 && aValue <= -108) {
    const int32_t v = -aValue - 108;
    aOut.append(char(251 + (v >> 8)));
    aOut.append(char(v & 0xFF));
  } else {
    aOut.append(char(28));
    aOut.append(char((aValue >> 8) & 0xFF));
    aOut.append(char(aValue & 0xFF));
  }
}

void CFF2WriteCharStringInteger(QByteArray& aOut, int32_t aValue) {
  if (aValue < -32768 || aValue > 32767)
    throw ECFF2Exception(QStringLiteral("CFF2: charstring value out of range: %1").arg(aValue));
  CFF2WriteCharStringIntegerUnchecked(aOut, aValue);
}

// Five bytes whatever the value; the exporter's offset sums count on that.
void CFF2WriteDictInteger(QByteArray& aOut, int32_t aValue) {
  aOut.append(char(29));
  for (int shift = 24; shift >= 0; shift -= 8) aOut.append(char((uint32_t(aValue) >> shift) & 0xFF));
}

void CFF2WriteDictNumber(QByteArray& aOut, double aValue) {
  const double rounded = std::nearbyint(aValue);
  // The tolerance grows with the value but not below 1e-12, so arithmetic noise such as
  // 50.0000000000001 still takes the integer form.
  const double tolerance = std::max(1e-12, 1e-12 * std::fabs(aValue));
  if (std::fabs(aValue - rounded) <= tolerance && std::fabs(rounded) < 2147483648.0) {
    CFF2WriteDictInteger(aOut, int32_t(rounded));
    return;
  }
  // At most eight decimals, trailing zeros dropped, never an exponent.
  QString text = QString::number(aValue, 'f', 8);
  // Zeros are dropped only behind a decimal point, where they carry no value; a tiny value such as
  // 1e-9 ends as "0".
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  std::vector<uint8_t> nibbles;
  for (QChar c : text) {
    if (c.isDigit())
      nibbles.push_back(uint8_t(c.unicode() - '0'));
    else if (c == QLatin1Char('.'))
      nibbles.push_back(0xA);
    else if (c == QLatin1Char('-'))
      nibbles.push_back(0xE);
  }
  // The nibble F ends the number, and a second one fills the last byte: 12.5 gives 1, 2, A, 5, F,
  // F and so the bytes 12 A5 FF in hex after the 30.
  nibbles.push_back(0xF);
  if (nibbles.size() % 2 != 0) nibbles.push_back(0xF);
  aOut.append(char(30));
  for (size_t i = 0; i < nibbles.size(); i += 2) aOut.append(char((nibbles[i] << 4) | nibbles[i + 1]));
}

// The largest offset is aSum + 1, which is no more than the sums tested here once there is an
// item, so it fits the size chosen.
int CFF2IndexOffSize(int64_t aSum, int64_t aCount) {
  if (aSum + aCount < 256) return 1;
  if (aSum + 2 * aCount < 65536) return 2;
  if (aSum + 3 * aCount < 16777216) return 3;
  return 4;
}

void CFF2WriteIndex(QByteArray& aOut, const std::vector<QByteArray>& aItems) {
  const uint32_t count = uint32_t(aItems.size());
  for (int shift = 24; shift >= 0; shift -= 8) aOut.append(char((count >> shift) & 0xFF));
  if (count == 0) return;
  int64_t sum = 0;
  for (const QByteArray& item : aItems) sum += item.size();
  const int offSize = CFF2IndexOffSize(sum, count);
  aOut.append(char(offSize));
  // Offsets count from the byte before the data, hence the 1. Items of 3 and 5 bytes give the
  // offsets 1, 4, 9: one more than there are items, the last marking the end.
  uint32_t offset = 1;
  auto putOffset = [&](uint32_t aValue) {
    for (int i = offSize - 1; i >= 0; --i) aOut.append(char((aValue >> (8 * i)) & 0xFF));
  };
  putOffset(offset);
  for (const QByteArray& item : aItems) {
    offset += uint32_t(item.size());
    putOffset(offset);
  }
  for (const QByteArray& item : aItems) aOut.append(item);
}

// The limits follow the integer forms: of 1239 subroutines the last is called as 1238 - 107 =
// 1131, the top of the two-byte form, and of 33899 the last as 32767.
int32_t CFF2SubrBias(int32_t aCount) {
  if (aCount < 1240) return 107;
  if (aCount < 33900) return 1131;
  return 32768;
}

void TCFF2OperandBatch::Flush(QByteArray& aOut) const {
  const int32_t n = Count();
  auto number = [&](int32_t aValue) { CFF2WriteCharStringInteger(aOut, aValue); };
  // The first operand sets the region count for the whole batch, so the operands must carry
  // equally many deltas.
  const int32_t k = n == 0 ? 0 : int32_t(fDeltas[0].size());
  std::vector<bool> varies(size_t(n), false);
  int32_t m = 0, runs = 0;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t d : fDeltas[size_t(i)])
      if (d != 0) varies[size_t(i)] = true;
    if (varies[size_t(i)]) {
      ++m;
      if (i == 0 || !varies[size_t(i - 1)]) ++runs;
    }
  }
  if (k == 0 || m == 0) {
    for (int32_t v : fDefaults) number(v);
    return;
  }
  // The blends as ranges of operands.
  std::vector<std::pair<int32_t, int32_t>> blends;
  // Both sides count numbers and operators, not bytes. With one region and three operands of which
  // the outer two vary, separate runs cost 3 + 2 + 4 = 9 and one blend 3 + 3 + 2 = 8, so one blend
  // is taken.
  if (m < n && n + k * m + 2 * runs < n + k * n + 2) {
    for (int32_t i = 0; i < n;) {
      if (!varies[size_t(i)]) {
        ++i;
        continue;
      }
      int32_t j = i;
      while (j < n && varies[size_t(j)]) ++j;
      blends.push_back({i, j});
      i = j;
    }
  } else {
    blends.push_back({0, n});
  }
  int32_t next = 0;  // the first operand not yet written
  for (const auto& [first, last] : blends) {
    for (; next < first; ++next) number(fDefaults[size_t(next)]);
    // Everything before a blend stays on the stack beneath its arguments.
    for (int32_t start = first; start < last;) {
      // An operand needs a place for its default and one per region, one more place holds the
      // count, and start operands already lie beneath. With 4 regions the first chunk holds 512 /
      // 5 = 102 operands and the next (512 - 102) / 5 = 82.
      const int32_t room = (kCFF2MaxStack - 1 - start) / (k + 1);
      if (room < 1)
        throw ECFF2Exception(
            QStringLiteral("CFF2: a blend of %1 regions does not fit the argument stack of %2").arg(k).arg(kCFF2MaxStack));
      const int32_t end = std::min(last, start + room);
      for (int32_t i = start; i < end; ++i) number(fDefaults[size_t(i)]);
      // The blend operator expects the defaults together first, then the deltas operand by
      // operand. It leaves one result per operand, so the stack is end deep afterwards.
      for (int32_t i = start; i < end; ++i)
        for (int32_t d : fDeltas[size_t(i)]) number(d);
      number(end - start);
      aOut.append(char(16));
      start = end;
    }
    next = last;
  }
  for (; next < n; ++next) number(fDefaults[size_t(next)]);
}

}  // namespace qm
