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
#include <functional>

#include "foundation/lists.probetable.h"

namespace qm {

class TUniqueNameList {
 public:
  // A name not yet in the list, which is added to it. A taken name gets the
  // next ".N" after the last one handed out for it; with the ending the
  // result is at most 63 characters (the base is cut to make room).
  QString ForceUniqueName(const QString& aName);
  bool Contains(const QString& aName) const;
  void Add(const QString& aName);
  int32_t Count() const { return static_cast<int32_t>(fNames.Count()); }
  void Clear() { fNames.Clear(); }
  // Room for aCount names, so that naming a font's glyphs rehashes nothing.
  void Reserve(int32_t aCount) { fNames.Reserve(static_cast<size_t>(aCount)); }

 private:
  // Name -> the last number used to derive a name from it; compared exactly.
  // Only looked up, never walked: a flat table with the glyph names' own
  // hash, as every glyph of a font asks it.
  struct TSlot {
    size_t NameHash = 0;
    bool Used = false;  // false: a free slot
    int32_t Counter = 0;
    QString Name;
    bool Filled() const { return Used; }
    size_t Hash() const { return NameHash; }
  };
  // The slot of aName, made with counter 0 when missing (aAdded).
  TSlot& Force(const QString& aName, bool& aAdded);

  TProbeTable<TSlot> fNames;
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

// The name TFontContainer::ForceUniqueGlyphName gives, against any record of
// names in use: aName ("Glyph.007" of aIndex when empty) when aTaken lacks it,
// else base.001, base.002, ... (a name ending in ".N" counts on from N).
QString UniqueGlyphName(const QString& aName, int32_t aIndex, const std::function<bool(const QString&)>& aTaken);

// The longest name ForceBasicUniqueGlyphNames keeps; longer ones count as missing.
inline constexpr int kMaxBasicGlyphNameLength = 512;

// The longest name ForceValidNames keeps: feature code refuses longer glyph
// names (feaLib, and so every build from a .glyphs file), so longer ones are cut.
inline constexpr int kMaxValidGlyphNameLength = 63;

}  // namespace qm
