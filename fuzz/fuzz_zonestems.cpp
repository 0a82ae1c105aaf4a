// The alignment-zone and stem streams of the project file and undo steps:
// the first byte chooses the stream; what is read is saved, read back and
// saved again, and both saves must be equal. With the first byte's high bit
// set, the input is not the stream itself but byte changes (two-byte place,
// new byte) to the stream a fresh object saves, so that mutations start from
// a well-formed stream.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "document/fontcontainer.h"
#include "foundation/classes.streams.h"
#include "fuzzsupport.h"
#include "metrics/alignmentmetrics.core.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.core.h"
#include "metrics/stems.font.h"

using namespace qm;

namespace {

// Reads the bytes (none: keeps the fresh object) and answers what is saved.
using TRoundTrip = std::function<QByteArray(const QByteArray* aBytes)>;

QByteArray Patched(QByteArray aBase, qmfuzz::Input& aInput) {
  if (aBase.isEmpty()) return aBase;
  while (aInput.Left() >= 3) {
    const uint16_t at = aInput.Word();
    aBase[at % aBase.size()] = char(aInput.Byte());
  }
  return aBase;
}

template <class T>
TRoundTrip Plain() {
  return [](const QByteArray* aBytes) {
    T object;
    TMemoryStream in(aBytes ? *aBytes : QByteArray());
    if (aBytes) object.LoadFromStream(in);
    TMemoryStream out;
    object.SaveToStream(out);
    return out.Bytes();
  };
}

TRoundTrip FontZones(bool aUndo) {
  return [aUndo](const QByteArray* aBytes) {
    TFontContainer font;
    TMemoryStream in(aBytes ? *aBytes : QByteArray());
    TMemoryStream out;
    if (aUndo) {
      if (aBytes) font.AlignmentMetrics().LoadFromUndoStream(in);
      font.AlignmentMetrics().SaveToUndoStream(out);
    } else {
      if (aBytes) font.AlignmentMetrics().LoadFromProjectStream(in);
      font.AlignmentMetrics().SaveToProjectStream(out);
    }
    return out.Bytes();
  };
}

TRoundTrip FontStems() {
  return [](const QByteArray* aBytes) {
    TFontContainer font;
    TMemoryStream in(aBytes ? *aBytes : QByteArray());
    if (aBytes) font.Stems().LoadFromProjectStream(in);
    TMemoryStream out;
    font.Stems().SaveToProjectStream(out);
    return out.Bytes();
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  qmfuzz::Begin();
  qmfuzz::Input input(aData, aSize);
  const TRoundTrip trips[] = {Plain<TAlignmentMetricDefs>(), Plain<TAlignmentMetricValues>(), Plain<TStemDefs>(),
                              Plain<TStemValues>(),          FontZones(false),                FontZones(true),
                              FontStems()};
  const uint8_t selector = input.Byte();
  const TRoundTrip& trip = trips[(selector & 0x7F) % std::size(trips)];
  QByteArray bytes;
  if (selector & 0x80) {
    QByteArray base;
    if (!qmfuzz::Guarded([&] { base = trip(nullptr); })) return 0;
    bytes = Patched(base, input);
  } else {
    bytes = input.Rest();
  }
  QByteArray first;
  if (!qmfuzz::Guarded([&] { first = trip(&bytes); })) return 0;
  qmfuzz::Guarded([&] {
    if (trip(&first) != first) qmfuzz::Fail("a stream read from its own save saves differently");
  });
  return 0;
}
