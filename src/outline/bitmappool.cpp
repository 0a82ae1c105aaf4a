/*
 * Lends reusable off-screen images under a mutex and moves pixels between a picture and a drawing
 * image. LockBitmapBySize first asks FindAvailable for a free entry and allocates a new one when
 * it gets null; UnlockBitmap finds the entry again by the image's address. The list holds owning
 * pointers, so reordering or growing it never moves a lent QImage. The pixel functions do not use
 * the pool and rely on one 32-bit format to treat rows as arrays of four-byte pixels.
 */
#include "outline/bitmappool.h"

#include <algorithm>
#include <cstring>

namespace qm {

TBitmapPoolObject::TBitmapPoolObject(int aWidth, int aHeight) { SetSize(aWidth, aHeight); }

// Replaces the image, so old pixels and pointers into them are lost. A zero or negative side gives
// a null image, which HasSize never matches.
void TBitmapPoolObject::SetSize(int aWidth, int aHeight) {
  if (HasSize(aWidth, aHeight)) return;
  fBitmap = QImage(std::max(0, aWidth), std::max(0, aHeight), kDrawImageFormat);
}

bool TBitmapPoolObject::HasSize(int aWidth, int aHeight) const {
  return !fBitmap.isNull() && fBitmap.width() == aWidth && fBitmap.height() == aHeight;
}

QImage* TBitmapPoolObject::LockBitmap() {
  fLocked = true;
  return &fBitmap;
}

bool TBitmapPoolObject::UnlockBitmap(const QImage* aBitmap) {
  if (aBitmap != &fBitmap) return false;
  fLocked = false;
  return true;
}

// Call with fLock held. Null means the caller must add an entry: either nothing matches and there
// is room left, or every entry is lent out.
TBitmapPoolObject* TBitmapPool::FindAvailable(int aWidth, int aHeight) {
  // Entries marked for disposal go first, then the least recently used free
  // ones while the pool is over its size.
  for (int i = static_cast<int>(fList.size()) - 1; i >= 0; --i)
    if (fList[i]->Flush() && !fList[i]->Locked()) fList.erase(fList.begin() + i);
  if (static_cast<int>(fList.size()) > kMaxPoolSize) {
    // Trims to 15, one below the limit, so that a new entry fits: with 18 entries and three or
    // more free, three go. Lent entries are skipped, so the list can stay longer.
    for (int i = static_cast<int>(fList.size()) - 1; i >= 0 && static_cast<int>(fList.size()) >= kMaxPoolSize; --i)
      if (!fList[i]->Locked()) fList.erase(fList.begin() + i);
  }
  auto toFront = [this](size_t aIndex) {
    // Moves one entry to the front and shifts those before it back: index 2 of A B C D gives C A B
    // D.
    std::rotate(fList.begin(), fList.begin() + static_cast<std::ptrdiff_t>(aIndex),
                fList.begin() + static_cast<std::ptrdiff_t>(aIndex) + 1);
    return fList.front().get();
  };
  for (size_t i = 0; i < fList.size(); ++i)
    if (fList[i]->Available() && fList[i]->HasSize(aWidth, aHeight)) return toFront(i);
  if (static_cast<int>(fList.size()) < kMaxPoolSize) return nullptr;
  for (size_t i = fList.size(); i-- > 0;)
    if (fList[i]->Available()) {
      fList[i]->SetSize(aWidth, aHeight);
      return toFront(i);
    }
  return nullptr;
}

QImage* TBitmapPool::LockBitmapBySize(int aWidth, int aHeight) {
  {
    std::lock_guard<std::mutex> guard(fLock);
    if (TBitmapPoolObject* found = FindAvailable(aWidth, aHeight)) return found->LockBitmap();
  }
  // The allocation runs outside the lock.
  auto entry = std::make_unique<TBitmapPoolObject>(aWidth, aHeight);
  std::lock_guard<std::mutex> guard(fLock);
  // The entry is locked before it joins the list, so no other thread can be handed it. Threads
  // allocating at once may push the list past kMaxPoolSize.
  QImage* result = entry->LockBitmap();
  fList.insert(fList.begin(), std::move(entry));
  return result;
}

void TBitmapPool::UnlockBitmap(const QImage* aBitmap) {
  if (!aBitmap) return;
  std::lock_guard<std::mutex> guard(fLock);
  for (auto& entry : fList)
    if (entry->UnlockBitmap(aBitmap)) return;
}

int TBitmapPool::Count() const {
  std::lock_guard<std::mutex> guard(fLock);
  return static_cast<int>(fList.size());
}

TBitmapPool& BitmapPool() {
  static TBitmapPool pool;
  return pool;
}

void ForceDrawFormat(QImage& aBitmap) {
  if (!aBitmap.isNull() && aBitmap.format() != kDrawImageFormat) aBitmap.convertTo(kDrawImageFormat);
}

namespace {

void ResizeTo(QImage& aImage, int aWidth, int aHeight) {
  if (aImage.width() != aWidth || aImage.height() != aHeight || aImage.format() != kDrawImageFormat)
    aImage = QImage(aWidth, aHeight, kDrawImageFormat);
}

}  // namespace

bool CopyBitmapPixels(QImage& aPicture, QImage& aDrawing, bool aToDrawing) {
  QImage& source = aToDrawing ? aPicture : aDrawing;
  QImage& target = aToDrawing ? aDrawing : aPicture;
  if (source.width() == 0 || source.height() == 0) return false;
  // Converts the source in place, so the caller's source image may change format.
  ForceDrawFormat(source);
  ResizeTo(target, source.width(), source.height());
  const size_t rowBytes = static_cast<size_t>(source.width()) * 4;
  const QImage& constSource = source;
  for (int y = 0; y < source.height(); ++y) std::memcpy(target.scanLine(y), constSource.constScanLine(y), rowBytes);
  return true;
}

void UpsampleBitmap(const QImage& aPicture, QImage& aDrawing, int aFactor) {
  if (aFactor < 1 || aPicture.isNull()) return;
  const QImage picture = aPicture.format() == kDrawImageFormat ? aPicture : aPicture.convertToFormat(kDrawImageFormat);
  const int w = picture.width();
  const int h = picture.height();
  if (aDrawing.width() != w * aFactor || aDrawing.height() != h * aFactor) return;
  ForceDrawFormat(aDrawing);
  for (int y = 0; y < h; ++y) {
    const auto* src = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
    for (int fy = 0; fy < aFactor; ++fy) {
      auto* dst = reinterpret_cast<uint32_t*>(aDrawing.scanLine(y * aFactor + fy));
      for (int x = 0; x < w; ++x) {
        // Alpha is forced to opaque without touching colour: 0x80400000 becomes 0xFF400000.
        const uint32_t pixel = src[x] | 0xFF000000u;
        for (int fx = 0; fx < aFactor; ++fx) *dst++ = pixel;
      }
    }
  }
}

void DownsampleBitmap(const QImage& aDrawing, QImage& aPicture, int aFactor) {
  if (aFactor < 1 || aPicture.isNull()) return;
  const int w = aPicture.width();
  const int h = aPicture.height();
  if (aDrawing.width() != w * aFactor || aDrawing.height() != h * aFactor ||
      aDrawing.format() != kDrawImageFormat)
    return;
  ForceDrawFormat(aPicture);
  const uint32_t area = static_cast<uint32_t>(aFactor * aFactor);
  // Three running sums per output pixel, gathered one drawing row at a time so that memory is read
  // in order. 32 bits hold them for factors up to about 4000.
  std::vector<uint32_t> sums(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    std::fill(sums.begin(), sums.end(), 0u);
    for (int fy = 0; fy < aFactor; ++fy) {
      const auto* src = reinterpret_cast<const uint32_t*>(aDrawing.constScanLine(y * aFactor + fy));
      for (int x = 0; x < w; ++x) {
        uint32_t* s = &sums[static_cast<size_t>(x) * 3];
        for (int fx = 0; fx < aFactor; ++fx) {
          const uint32_t p = *src++;
          s[0] += p & 0xFF;
          s[1] += (p >> 8) & 0xFF;
          s[2] += (p >> 16) & 0xFF;
        }
      }
    }
    auto* dst = reinterpret_cast<uint32_t*>(aPicture.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const uint32_t* s = &sums[static_cast<size_t>(x) * 3];
      // Adding half the area rounds to nearest: with a factor of 2, a sum of 43 gives (43+2)/4 =
      // 11.
      const uint32_t b = (s[0] + area / 2) / area;
      const uint32_t g = (s[1] + area / 2) / area;
      const uint32_t r = (s[2] + area / 2) / area;
      dst[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  }
}

}  // namespace qm
