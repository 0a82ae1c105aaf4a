#pragma once
// Exceptions of the layout model: the feature set's own class, and the
// failures of reading and writing binary layout tables, which carry the place
// so that the table reader can name it when it drops a subtable.
#include <cstdint>

#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(EFeatureSetException, Exception)

// A binary layout table could not be read: aFormat is the format word met
// (-1 when no format is involved), aOffset the stream position of the table.
class EOTLFTableReaderException : public Exception {
 public:
  explicit EOTLFTableReaderException(QString aMessage, int32_t aFormat = -1, int64_t aOffset = -1)
      : Exception(std::move(aMessage)), fFormat(aFormat), fOffset(aOffset) {}
  const char* ClassName() const noexcept override { return "EOTLFTableReaderException"; }
  int32_t Format() const { return fFormat; }
  int64_t Offset() const { return fOffset; }

 private:
  int32_t fFormat;
  int64_t fOffset;
};

// Content that no binary layout table can express (unsorted coverage, too
// many glyphs for a 16-bit count).
QM_DECLARE_EXCEPTION(EOTLFTableWriterException, Exception)

}  // namespace qm

namespace qm {

// A glyph id that names no glyph of the document.
QM_DECLARE_EXCEPTION(EInvalidGlyphId, Exception)

}  // namespace qm
