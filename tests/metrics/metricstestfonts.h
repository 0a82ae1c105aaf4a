/*
 * Provides a small set of masters and a byte builder for comparing saved data. The fixture builds
 * one axis and a default master with known heights, and tests then add further masters at chosen
 * positions. The builder's calls chain, each appending to one byte array in little-endian order.
 */
#pragma once
// Masters over one weight axis 100..400..900 for the zone and stem tests.
#include <memory>

#include "foundation/classes.streams.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

namespace qm::testing {

class TMastersFixture {
 public:
  TMastersFixture() {
    TVariationAxis* axis = axes.AddVariationAxis();
    axis->minValue = 100;
    axis->defaultValue = 400;
    axis->maxValue = 900;
    axes.RebuildIds();
    // The masters are built on the finished axis. The axes member is declared before them, so it
    // is also destroyed after them.
    masters = std::make_unique<TFontMasters>(axes);
    masters->AddDefault();
    Default()->Metrics().xHeight = 500;
    Default()->Metrics().CapHeight = 700;
  }
  TFontMaster* Default() const { return masters->DefaultMaster(); }
  TFontMaster* AddMaster(double aTuple, int32_t aXHeight, int32_t aCapHeight) {
    TFontMaster* master = masters->AddMaster(TVarTuple{aTuple});
    master->Metrics().xHeight = aXHeight;
    master->Metrics().CapHeight = aCapHeight;
    // Comes after both heights are set, so that an instance computed earlier is not used with the
    // old masters.
    masters->InvalidateInstance();
    return master;
  }

  TVariationAxes axes;
  std::unique_ptr<TFontMasters> masters;
};

// Little-endian stream building for expected bytes.
class TLEBytes {
 public:
  TLEBytes& I32(int32_t v) {
    // Shifting the unsigned pattern keeps negatives well defined: -2 gives FE FF FF FF.
    for (int i = 0; i < 4; ++i) fBytes.append(char((uint32_t(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  TLEBytes& Bool(bool v) {
    fBytes.append(char(v ? 1 : 0));
    return *this;
  }
  TLEBytes& Str(const QString& s) {
    // The length counts UTF-16 units, not bytes: "ab" is 02 00 00 00 61 00 62 00.
    I32(int32_t(s.size()));
    for (QChar c : s) {
      fBytes.append(char(c.unicode() & 0xFF));
      fBytes.append(char(c.unicode() >> 8));
    }
    return *this;
  }
  TLEBytes& Dbl(double d) {
    uint64_t bits;
    // Copies the IEEE bit pattern, so 1.0 ends in F0 3F after six zero bytes.
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i) fBytes.append(char((bits >> (8 * i)) & 0xFF));
    return *this;
  }
  // An empty string is just its zero length, so the whole scope takes 25 bytes: six numbers of
  // four bytes and one flag.
  TLEBytes& EmptyScope() { return Str(QString()).I32(0).I32(0).Str(QString()).I32(0).Str(QString()).Bool(false); }
  const QByteArray& Bytes() const { return fBytes; }

 private:
  QByteArray fBytes;
};

}  // namespace qm::testing
