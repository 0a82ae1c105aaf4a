#pragma once
// zlib streams for the artwork readers' tests: plain data compressed, and a
// stream that inflates to many MiB of zeros from a few KiB.
#include <QByteArray>

#include <zlib.h>

namespace qmtest {

inline QByteArray Deflate(const QByteArray& aData) {
  uLongf size = compressBound(uLong(aData.size()));
  QByteArray out(qsizetype(size), '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(aData.constData()),
            uLong(aData.size()), 9);
  out.resize(qsizetype(size));
  return out;
}

inline QByteArray DeflateZeros(int aMiB) {
  z_stream z{};
  deflateInit(&z, 9);
  const QByteArray zeros(1 << 20, '\0');
  QByteArray out;
  char buffer[65536];
  for (int i = 0; i <= aMiB; ++i) {
    const bool last = i == aMiB;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    z.avail_in = last ? 0 : uInt(zeros.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

}  // namespace qmtest
