#pragma once
// Reference artwork as the glyph edit painter shows it: decoding with a size
// check, the single-colour reduction and the halving of pictures drawn far
// below their own resolution.
#include <QByteArray>
#include <QImage>

#include <vector>

#include "fontdata/utils.colors.h"

namespace qm {

class TReferenceArtworkItem;

// The item's picture as 32-bit ARGB (not premultiplied); a null image when it
// has no data, is SVG, fails to decode or would need more memory than the
// image allocation limit allows (checked on the header before decoding;
// logged).
QImage DecodeArtworkImage(const TReferenceArtworkItem& aItem);
// Decoded pictures kept across frames: an entry holds the encoded bytes it
// was made from (sharing them, so a changed stream never matches it).
class TArtworkImageCache {
 public:
  // The decoded picture (null when it fails), decoded on first use.
  const QImage& Image(const TReferenceArtworkItem& aItem);
  void Clear() { fEntries.clear(); }

 private:
  struct TEntry {
    QByteArray Data;
    QImage Image;
  };
  std::vector<TEntry> fEntries;  // most recent last
  static constexpr size_t kMaxEntries = 8;
};

// Dark pixels become aColor and light ones transparent, the threshold found
// by Otsu's method over the opaque pixels' luminance; a picture of one
// narrow tone range becomes aColor wherever it is not transparent.
void RecolorArtwork(QImage& aImage, TAlphaColor aColor);

// While a picture pixel covers at most half a device pixel (aPixelScale) and
// the picture is over 3 pixels each way, it is halved; the matrix columns
// (a, d) and (b, e) grow to match. Answers how often it was halved.
int ReduceArtwork(QImage& aImage, double& aA, double& aB, double& aD, double& aE, double aPixelScale);

}  // namespace qm
