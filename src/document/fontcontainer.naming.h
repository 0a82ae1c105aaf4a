#pragma once
// Glyph-naming primitives shared by the document's naming passes: a sorted
// list of names in use that hands out unique names with ".1", ".2" endings
// (each entry remembers the last number it gave), and the plain "name.N"
// search over a list of names. The document's own naming members are in
// fontcontainer.h and fontcontainer.naming.cpp.
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace qm {

class TUniqueNameList {
 public:
  // A name not yet in the list, which is added to it. A taken name gets the
  // next ".N" after the last one handed out for it; with the ending the
  // result is at most 63 characters (the base is cut to make room).
  QString ForceUniqueName(const QString& aName);
  bool Contains(const QString& aName) const { return fNames.contains(aName); }
  void Add(const QString& aName) { fNames.insert(aName, 0); }
  int32_t Count() const { return static_cast<int32_t>(fNames.size()); }
  void Clear() { fNames.clear(); }
  // Room for aCount names, so that naming a font's glyphs rehashes nothing.
  void Reserve(int32_t aCount) { fNames.reserve(aCount); }

 private:
  // Name -> the last number used to derive a name from it; compared exactly.
  // Only looked up, never walked: a hash, as every glyph of a font asks it.
  QHash<QString, int32_t> fNames;
};

// aName when aTaken lacks it, else the first of aName.1, aName.2, ... it lacks.
template <class TContains>
QString UniqueNameInList(const QString& aName, TContains aContains) {
  if (!aContains(aName)) return aName;
  for (int32_t n = 1;; ++n) {
    const QString candidate = aName + QLatin1Char('.') + QString::number(n);
    if (!aContains(candidate)) return candidate;
  }
}
QString UniqueNameInList(const QStringList& aTaken, const QString& aName);

// The longest name ForceBasicUniqueGlyphNames keeps; longer ones count as missing.
inline constexpr int kMaxBasicGlyphNameLength = 512;

}  // namespace qm
