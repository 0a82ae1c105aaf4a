#pragma once
// A table's bytes and back, for the byte-layout tests of the tables.
#include <QByteArray>

#include <initializer_list>

#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"

namespace qmtest {

template <class T>
QByteArray Written(const T& aTable) {
  qm::TMemoryStream out;
  aTable.SaveToStream(out);
  return out.Bytes();
}

template <class T>
void Read(T& aTable, const QByteArray& aBytes) {
  qm::TMemoryStream in(aBytes);
  aTable.LoadFromStream(in);
}

// Big-endian 16-bit words.
inline QByteArray BE16(std::initializer_list<int> aValues) {
  qm::TMemoryStream out;
  for (int v : aValues) qm::WriteUInt16BE(out, uint16_t(v));
  return out.Bytes();
}

}  // namespace qmtest
