#pragma once
// The 'CFF ' table object: for the import the glyph count, names and outlines
// of the first font of its font set; for the export the whole table written
// from a font set the exporter has filled.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "fontdata/tablebase.h"
#include "tables/cff.fontset.h"

namespace qm {

class TBaseGlyphLayer;
class TOutlineElements;

// Maps a Standard Encoding code to a glyph index, negative when the font has
// no glyph for it (the character map answers it).
using TCFFStandardCodeToGlyph = std::function<int32_t(int32_t aCode)>;

class TTableCFF : public TFontTable {
 public:
  explicit TTableCFF(const TTag& aTableTag);
  ~TTableCFF() override;

  TCFFFont& CFFFont() const { return *fCFFFont; }
  TCFFFontEntry* FirstFont() const { return fFirstFont; }
  int32_t UnitsPerEm() const { return fUnitsPerEm; }
  void SetUnitsPerEm(int32_t aValue) { fUnitsPerEm = aValue; }

  void LoadFromStream(TStream& aStream) override;
  // The font set written into a stream of its own (its offsets count from
  // the table's first byte), then appended.
  void SaveToStream(TStream& aStream) const override;
  bool IsEmpty() const override { return !fFirstFont; }
  void Clear() {}

  int GetGlyphCount() const { return fFirstFont ? fFirstFont->GetGlyphCount() : 0; }
  // Empty outside the charset or without a first font.
  QString GetGlyphName(int aGlyph) const;
  // The glyph's contours as cubic paths of the layer's outline; an accented
  // endchar becomes two components, the base glyph's and the accent's,
  // found through aCodeToGlyph. Raises for bad charstrings; the layer's
  // outline is left as it was then.
  void GetGlyphOutlines(int aGlyph, const TCFFStandardCodeToGlyph& aCodeToGlyph, TBaseGlyphLayer& aLayer,
                        TCFFFontBudget* aBudget = nullptr) const;

 private:
  std::unique_ptr<TCFFFont> fCFFFont;
  TCFFFontEntry* fFirstFont = nullptr;
  int32_t fUnitsPerEm = 1000;
};

// Adds a read charstring outline to an outline's elements (see GetGlyphOutlines).
void CFFOutlineToElements(const TCFFGlyphOutline& aOutline, const TCFFStandardCodeToGlyph& aCodeToGlyph,
                          TOutlineElements& aElements);

}  // namespace qm
