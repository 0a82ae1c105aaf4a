#pragma once
// The process-wide pool of off-screen images and the pixel moves between a
// picture and a drawing image: a plain copy either way, and the integer up-
// and downsampling of supersampled drawing. Every image is 32-bit
// premultiplied ARGB (BGRA bytes on little-endian), so rows move as bytes.
#include <QImage>

#include <memory>
#include <mutex>
#include <vector>

#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(EBitmapPool, Exception)

inline constexpr QImage::Format kDrawImageFormat = QImage::Format_ARGB32_Premultiplied;

class TBitmapPoolObject : public TObjectEx {
  QM_OBJECTEX(TBitmapPoolObject, EBitmapPool)

 public:
  TBitmapPoolObject(int aWidth, int aHeight);

  bool Locked() const { return fLocked; }
  bool Flush() const { return fFlush; }
  void SetFlush(bool aValue) { fFlush = aValue; }
  bool Available() const { return !fLocked && !fFlush; }
  QImage* Bitmap() { return &fBitmap; }

  void SetSize(int aWidth, int aHeight);
  bool HasSize(int aWidth, int aHeight) const;
  QImage* LockBitmap();
  // False for another image.
  bool UnlockBitmap(const QImage* aBitmap);

 private:
  bool fLocked = false;
  bool fFlush = false;
  QImage fBitmap;
};

// Most recently used first. Images are reused by exact size; below the
// pool size a new one is made, beyond it the least recently used free one
// is resized. An image is lent to one caller at a time.
class TBitmapPool : public TObjectEx {
  QM_OBJECTEX(TBitmapPool, EBitmapPool)

 public:
  static constexpr int kMaxPoolSize = 16;

  TBitmapPool() = default;
  TBitmapPool(const TBitmapPool&) = delete;
  TBitmapPool& operator=(const TBitmapPool&) = delete;

  // The image stays the caller's until UnlockBitmap; its pixels are
  // whatever the last user left.
  QImage* LockBitmapBySize(int aWidth, int aHeight);
  // An image the pool does not hold is ignored.
  void UnlockBitmap(const QImage* aBitmap);
  int Count() const;

 private:
  TBitmapPoolObject* FindAvailable(int aWidth, int aHeight);

  mutable std::mutex fLock;
  std::vector<std::unique_ptr<TBitmapPoolObject>> fList;
};

// The one pool of the process.
TBitmapPool& BitmapPool();

// Lends a pooled image for one scope and returns it whatever happens.
class TPooledBitmap {
 public:
  TPooledBitmap(int aWidth, int aHeight, TBitmapPool& aPool = BitmapPool())
      : fPool(aPool), fBitmap(aPool.LockBitmapBySize(aWidth, aHeight)) {}
  ~TPooledBitmap() { fPool.UnlockBitmap(fBitmap); }
  TPooledBitmap(const TPooledBitmap&) = delete;
  TPooledBitmap& operator=(const TPooledBitmap&) = delete;
  QImage& operator*() const { return *fBitmap; }
  QImage* operator->() const { return fBitmap; }

 private:
  TBitmapPool& fPool;
  QImage* fBitmap;
};

// Makes the picture 32-bit premultiplied (keeping its pixels) when it is not.
void ForceDrawFormat(QImage& aBitmap);

// Copies every row of the source (aPicture when aToDrawing, else aDrawing)
// into the other image, resized to the source's size. False, and nothing
// copied, for an empty source.
bool CopyBitmapPixels(QImage& aPicture, QImage& aDrawing, bool aToDrawing);
// aDrawing takes aFactor × aFactor opaque copies of every pixel of aPicture.
void UpsampleBitmap(const QImage& aPicture, QImage& aDrawing, int aFactor);
// Each pixel of aPicture becomes the rounded mean of the blue, green and red
// of its aFactor × aFactor block of aDrawing, opaque; the source alpha does
// not count. aDrawing must be aFactor times aPicture's size.
void DownsampleBitmap(const QImage& aDrawing, QImage& aPicture, int aFactor);

}  // namespace qm
