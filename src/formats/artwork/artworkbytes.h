#pragma once
// Byte scanners over artwork data (EPS and Illustrator text, PDF bytes) and
// the decoders the readers share. Every scan stops at the end of the data;
// offsets advance only on success.
#include <QByteArray>

#include <cstdint>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(EArtworkError, Exception)

// What one inflate may produce; past it the reader fails.
constexpr int64_t kArtworkInflateCap = int64_t(256) << 20;

// The whole of a file, or of a stream from its start, for a reader that
// parses bytes; a memory stream's bytes are shared, not copied.
QByteArray ArtworkFileBytes(const QString& aFileName);
QByteArray ArtworkStreamBytes(TStream& aStream);

// Bytes 0, 9, 10, 13 and 32; true when at least one was skipped.
bool SkipWhiteSpace(const QByteArray& aData, int64_t& aOffset);
// A run of digits and decimal points, a minus allowed first. False for an
// empty run, a lone sign or point, or more than one point.
bool ReadNumber(const QByteArray& aData, int64_t& aOffset, double& aValue);
// The bytes 33 to 126, at most aMaxCount of them (all when negative).
bool ReadPrintable(const QByteArray& aData, int64_t& aOffset, QByteArray& aText, int aMaxCount = -1);
// The offset of aText searching forward from aStart (a negative start counts
// as 0), or backward from aStart (at most size - length); -1 when absent.
int64_t FindInStream(const QByteArray& aData, int64_t aStart, const QByteArray& aText, bool aForward);

// Inflates one zlib stream (header and Adler-32 check) of aCount bytes from
// aStart (to the end when aCount is negative). Damaged or truncated data
// and output beyond aCap raise EArtworkError.
QByteArray InflateRange(const QByteArray& aData, int64_t aStart, int64_t aCount, int64_t aCap = kArtworkInflateCap);

}  // namespace qm
