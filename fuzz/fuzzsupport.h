#pragma once
// What every fuzz target shares: the process set-up, the one rule for the
// errors a damaged input may raise, and a reader that cuts the input into the
// pieces a target needs.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>

#include "foundation/utils.exceptions.h"

namespace qm {
class TFontContainer;
}

namespace qmfuzz {

// Once per process: a Qt application object and the model's hooks; per input:
// an empty warning list.
void Begin();

// A fault the target found itself (a broken invariant): printed, then abort().
[[noreturn]] void Fail(const char* aWhat);

// Runs aBody. The program's own exceptions and the standard library's errors
// of a damaged input are the expected end of a bad input; running out of
// memory is not (a reader allocated from an unchecked count) and aborts.
template <class F>
bool Guarded(F&& aBody) {
  try {
    aBody();
    return true;
  } catch (const std::bad_alloc&) {
    Fail("allocation failed: a reader allocated more than the input can justify");
  } catch (const std::exception&) {
    return false;
  }
}

// The input as a sequence of pieces: numbers first, then length-prefixed blocks.
class Input {
 public:
  Input(const uint8_t* aData, size_t aSize) : fData(aData), fSize(aSize) {}
  uint8_t Byte() { return fPos < fSize ? fData[fPos++] : 0; }
  uint16_t Word() { return uint16_t((Byte() << 8) | Byte()); }
  // A block of at most aMax bytes, its length taken from the next two bytes.
  QByteArray Block(size_t aMax = 0xFFFF);
  // Everything not read yet.
  QByteArray Rest();
  size_t Left() const { return fSize - fPos; }

 private:
  const uint8_t* fData;
  size_t fSize;
  size_t fPos = 0;
};

// A document of a few glyphs cut from the input, as a font's outline step
// leaves it: one default master, each glyph with its master layer, an advance
// and at most one quadratic contour of up to 15 points (a glyph count byte,
// then per glyph a point count byte, an advance word and the points' words).
// The glyph variation readers need glyphs with points to move.
void MakeGlyphs(qm::TFontContainer& aFont, Input& aInput);

inline QByteArray Bytes(const uint8_t* aData, size_t aSize) {
  return QByteArray(reinterpret_cast<const char*>(aData), qsizetype(aSize));
}

}  // namespace qmfuzz
