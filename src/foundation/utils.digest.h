#pragma once
// A 64-bit digest of bytes, numbers and texts, the same in every run on
// machines of one byte order: for knowing content again (a cache's key, its
// check against damage), not for holding off someone who forges it. Eight
// bytes are mixed at a time; each Add ends with a word of the bytes left
// over and their count, so "ab" then "c" and "a" then "bc" differ.
#include <QByteArrayView>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qm {

class TContentDigest {
 public:
  void Add(const void* aData, size_t aSize) {
    const auto* bytes = static_cast<const unsigned char*>(aData);
    fLength += aSize;
    for (; aSize >= 8; bytes += 8, aSize -= 8) {
      uint64_t word;
      std::memcpy(&word, bytes, 8);
      Mix(word);
    }
    uint64_t word = 0;
    if (aSize > 0) std::memcpy(&word, bytes, aSize);
    Mix(word ^ (uint64_t(aSize + 1) << 56));
  }
  void Add(QByteArrayView aBytes) { Add(aBytes.data(), size_t(aBytes.size())); }
  // Its UTF-16 units, after their count.
  void Add(QStringView aText) {
    AddNumber(uint64_t(aText.size()));
    Add(aText.utf16(), size_t(aText.size()) * sizeof(char16_t));
  }
  void AddNumber(uint64_t aValue) {
    fLength += 8;
    Mix(aValue);
  }

  uint64_t Value() const {
    uint64_t h = fState ^ (fLength * kPrime1);
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    return h ^ (h >> 32);
  }

  static uint64_t Of(const void* aData, size_t aSize) {
    TContentDigest digest;
    digest.Add(aData, aSize);
    return digest.Value();
  }

 private:
  static constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
  static constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
  static constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;
  static uint64_t RotateLeft(uint64_t aValue, int aBits) { return (aValue << aBits) | (aValue >> (64 - aBits)); }
  void Mix(uint64_t aWord) {
    const uint64_t k = RotateLeft(aWord * kPrime2, 31) * kPrime1;
    fState = RotateLeft(fState ^ k, 27) * kPrime1 + 0x85EBCA77C2B2AE63ull;
  }

  uint64_t fState = 0x27D4EB2F165667C5ull;
  uint64_t fLength = 0;
};

}  // namespace qm
