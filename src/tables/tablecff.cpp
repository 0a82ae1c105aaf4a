/*
 * Loads a CFF font set, answers names and outlines from its first font, and writes the set back at
 * the current position of a larger stream. An outline passes from the font entry as contours to
 * CFFOutlineToElements, which adds paths and, for an accented glyph, two components. The
 * first-font pointer belongs to the font set and is renewed by each load.
 */
#include "tables/tablecff.h"

#include <algorithm>

#include "fontdata/fontdata.streams.h"
#include "geometry/geometry.composites.h"
#include "geometry/outlinecontours.h"
#include "outline/glyphlayer.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {
const TTag kCFFTag("CFF ");

// The table's part of a larger stream, from its position when made: the
// font set counts its offsets from its own start, and is written in place
// rather than into a buffer of the table's size first.
class TTableWindowStream : public TStream {
 public:
  explicit TTableWindowStream(TStream& aBase) : fBase(aBase), fOrigin(aBase.Position()) {}
  int64_t Read(void* aBuffer, int64_t aCount) override { return fBase.Read(aBuffer, aCount); }
  int64_t Write(const void* aBuffer, int64_t aCount) override { return fBase.Write(aBuffer, aCount); }
  // Only offsets from the beginning need the origin added; moves from the current position or the
  // end mean the same in both streams. The result is always turned back: with the origin at 1000,
  // seeking to 20 moves the base to 1020 and returns 20.
  int64_t Seek(int64_t aOffset, TSeekOrigin aOrigin) override {
    const int64_t offset = aOrigin == TSeekOrigin::soBeginning ? fOrigin + aOffset : aOffset;
    return fBase.Seek(offset, aOrigin) - fOrigin;
  }
  int64_t Size() override { return std::max<int64_t>(0, fBase.Size() - fOrigin); }
  void SetSize(int64_t aSize) override { fBase.SetSize(fOrigin + aSize); }

 private:
  TStream& fBase;
  const int64_t fOrigin;
};
}  // namespace

TTableCFF::TTableCFF(const TTag& aTableTag) : TFontTable(aTableTag) {
  CheckTableTag("TTableCFF", aTableTag, kCFFTag);
  fCFFFont = std::make_unique<TCFFFont>();
}

TTableCFF::~TTableCFF() = default;

void TTableCFF::LoadFromStream(TStream& aStream) {
  // Cleared before the load, so a load that raises leaves no pointer to an entry of the previous
  // font.
  fFirstFont = nullptr;
  // Handed over before the load, so SetUnitsPerEm has to be called earlier; otherwise 1000 is
  // used.
  fCFFFont->UnitsPerEm = fUnitsPerEm;
  fCFFFont->LoadFromStream(aStream);
  fFirstFont = fCFFFont->Count() > 0 ? fCFFFont->GetItem(0) : nullptr;
}

void TTableCFF::SaveToStream(TStream& aStream) const {
  TTableWindowStream table(aStream);
  fCFFFont->SaveToStream(table);
}

QString TTableCFF::GetGlyphName(int aGlyph) const {
  if (!fFirstFont || aGlyph < 0 || aGlyph >= fFirstFont->CharSet.size()) return QString();
  return fFirstFont->GetGlyphName(aGlyph);
}

void TTableCFF::GetGlyphOutlines(int aGlyph, const TCFFStandardCodeToGlyph& aCodeToGlyph, TBaseGlyphLayer& aLayer,
                                 TCFFFontBudget* aBudget) const {
  if (!fFirstFont) RaiseFontException(QStringLiteral("The CFF table holds no font"));
  const TCFFGlyphOutline outline = fFirstFont->GetGlyphOutline(aGlyph, aBudget);
  // Checked before anything is added, so a failing glyph adds nothing.
  CFFOutlineToElements(outline, aCodeToGlyph, aLayer.Outline().Elements());
}

void CFFOutlineToElements(const TCFFGlyphOutline& aOutline, const TCFFStandardCodeToGlyph& aCodeToGlyph,
                          TOutlineElements& aElements) {
  // Negative means no glyph, so a missing lookup function ends in the same exception as a failed
  // lookup.
  int32_t base = -1;
  int32_t accent = -1;
  if (aOutline.IsComposite) {
    if (aCodeToGlyph) {
      accent = aCodeToGlyph(aOutline.CompositeCharacterCodeA);
      base = aCodeToGlyph(aOutline.CompositeCharacterCodeB);
    }
    if (accent < 0 || base < 0)
      RaiseFontExceptionFmt(QStringLiteral("CFF - Can't create composite for encodings %d and %d."),
                            {aOutline.CompositeCharacterCodeA, aOutline.CompositeCharacterCodeB});
  }
  // The list's room made once, where it grew a path at a time.
  aElements.Reserve(aElements.Count() + int(aOutline.Contours.size()) + (aOutline.IsComposite ? 2 : 0));
  for (const TCFFContour& contour : aOutline.Contours) {
    // An empty contour adds no path, so the reserved count is an upper bound.
    if (contour.isEmpty()) continue;
    auto path = std::make_unique<TContour>(TBezierCurve::bcCubicCFF);
    path->Reserve(static_cast<int>(contour.size()));
    for (const TCFFPoint& p : contour) path->AddNewPointDouble(p.X, p.Y, p.OnCurve);
    aElements.AddPath(std::move(path));
  }
  if (aOutline.IsComposite) {
    // Code B is the base and code A the accent. The base comes first and keeps its default offset;
    // only the accent is moved.
    TOutlineComponent* baseComponent = aElements.AddComponent();
    baseComponent->Component().GlyphIndexOrg = uint16_t(base);
    TOutlineComponent* accentComponent = aElements.AddComponent();
    accentComponent->Component().GlyphIndexOrg = uint16_t(accent);
    accentComponent->Component().offsetX = aOutline.CompositeCharacterCodeAOffsetX;
    accentComponent->Component().offsetY = aOutline.CompositeCharacterCodeAOffsetY;
  }
}

}  // namespace qm
