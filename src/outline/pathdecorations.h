#pragma once
// Path decorations: a decoration glyph (corner, cap, segment or brush)
// attached to one node of a path of a layer's outline. A decoration names its
// node by node id, so it stays on it while points come and go; streams store
// element and point positions, bound again to the outline read just before.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.types.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TContour;
class TFontCore;
class TGlyphCore;
class TOutlineElements;

class TPathDecoration : public TObjectEx {
  QM_OBJECTEX(TPathDecoration, Exception)

 public:
  TPathDecoration() = default;

  TPathDecorationType DecorationType = TPathDecorationType::pdCorner;
  TGlyphCore* Glyph = nullptr;  // not owned
  int64_t NodeId = 0;                // 0: unattached
  double ScaleX = 1;
  double ScaleY = 1;
  // Bits 0..2 the alignment, bit 3 the fit flag; kept unchanged here.
  int32_t Options = 0;
  int64_t TargetNodeId = 0;
  int32_t Stem = 0;

  // The linked glyph's current name, else the stored one.
  QString GlyphName() const;
  void SetGlyphName(const QString& aName) { fGlyphName = aName; }

  void Assign(const TPathDecoration& aSource);
  // One record with the given element, node and target positions.
  void SaveToStream(TStream& aStream, int32_t aContourIndex, int32_t aNodeIndex, int32_t aTargetNodeIndex) const;

  static constexpr int32_t kTargetVersion = 23;

 private:
  QString fGlyphName;
};

class TPathDecorations : public TObjectEx {
  QM_OBJECTEX(TPathDecorations, Exception)

 public:
  TPathDecorations() = default;
  TPathDecorations(const TPathDecorations&) = delete;
  TPathDecorations& operator=(const TPathDecorations&) = delete;

  int32_t Count() const { return int32_t(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  TPathDecoration* Items(int32_t aIndex) const;
  TPathDecoration* Add();
  void Delete(int32_t aIndex);
  void Clear() { fItems.clear(); }
  void Assign(const TPathDecorations& aSource);

  // The path element and point of the decoration's node in aElements.
  static bool Resolve(const TPathDecoration* aDecoration, const TOutlineElements* aElements, TContour*& aContour,
                      int32_t& aContourIndex, int32_t& aNodeIndex);
  // The first decoration that resolves to exactly that element and point.
  TPathDecoration* FindAt(const TOutlineElements* aElements, int32_t aContourIndex, int32_t aNodeIndex) const;

  // Only decorations that resolve are written.
  void SaveToStream(TStream& aStream, const TOutlineElements* aElements) const;
  // Decorations of the selected elements, element indexes mapped by aRemap.
  void SaveSelectedToStream(TStream& aStream, const TOutlineElements* aElements,
                            const std::vector<int32_t>& aSelectedElementIndices,
                            const std::vector<int32_t>& aRemap) const;
  void SaveSliceToStream(TStream& aStream, const TOutlineElements* aElements, int32_t aFromIndex,
                         int32_t aCount) const;
  // Nodes are bound in aElements (read just before), glyphs linked in aFont;
  // either may be null. Element indexes inside aIndexRemap are mapped.
  void LoadFromStream(TStream& aStream, TFontCore* aFont, const TOutlineElements* aElements,
                      const std::vector<int32_t>& aIndexRemap, int32_t aVersion);
  int32_t LoadAppendFromStream(TStream& aStream, TFontCore* aFont, const TOutlineElements* aElements,
                               const std::vector<int32_t>& aIndexRemap, int32_t aVersion);

 private:
  struct TResolved {
    const TPathDecoration* Decoration;
    int32_t Element, Node, Target;
  };
  static bool ResolveForWriting(const TPathDecoration* aDecoration, const TOutlineElements* aElements,
                                TResolved& aResolved);
  static void WriteResolved(TStream& aStream, const std::vector<TResolved>& aList);

  std::vector<std::unique_ptr<TPathDecoration>> fItems;
};

}  // namespace qm
