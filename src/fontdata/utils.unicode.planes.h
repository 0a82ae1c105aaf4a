#pragma once
// The seventeen planes of the code space, built from the Unicode blocks.
#include <QString>

#include <cstdint>
#include <vector>

namespace qm {

class TUnicodeBlocks;

struct TUnicodePlane {
  int32_t Plane = 0;
  int32_t StartCode = 0;
  int32_t EndCode = 0;
  QString PlaneName;
};

class TUnicodePlanes {
 public:
  void FromBlocks(const TUnicodeBlocks& aBlocks);
  int Count() const { return static_cast<int>(fItems.size()); }
  const TUnicodePlane& Items(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)); }
  void Clear() { fItems.clear(); }
  // The last plane with that number, or -1.
  int GetPlaneIndex(int32_t aPlane) const;
  bool PlaneExists(int32_t aPlane) const { return GetPlaneIndex(aPlane) >= 0; }

  // "Basic Multilingual Plane", ..., "Plane 3".
  static QString GetPlaneName(int32_t aCodepoint);

  int32_t MinPlane = 65535;
  int32_t MaxPlane = -1;

 private:
  std::vector<TUnicodePlane> fItems;
};

extern TUnicodePlanes* UnicodePlanes;

}  // namespace qm
