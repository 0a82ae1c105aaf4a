#pragma once
// Local subroutines of CFF2 charstrings: byte runs of whole path tokens that
// recur are moved into subroutines and replaced by calls, the most saving
// first. Subroutines never call others; a leading vsindex stays in its
// charstring. The search holds a few integers a token and one record a
// recurring run worth a call, however often the runs recur.
#include <QByteArray>
#include <cstdint>
#include <vector>

namespace qm {

// Offsets where the tokens of a charstring start, the first 0 (or the byte
// after a leading vsindex), the last the end of its last path operator.
std::vector<int32_t> CFF2TokenBoundaries(const QByteArray& aCharString);

// Rewrites the charstrings with calls and answers the subroutine bodies in
// subroutine order (empty when nothing is worth a call).
std::vector<QByteArray> CFF2ExtractSubroutines(std::vector<QByteArray>& aCharStrings);

}  // namespace qm
