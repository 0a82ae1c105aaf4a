#include "tables/tablecff.h"

#include "fontdata/fontdata.streams.h"
#include "geometry/geometry.composites.h"
#include "geometry/outlinecontours.h"
#include "outline/glyphlayer.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {
const TTag kCFFTag("CFF ");
}

TTableCFF::TTableCFF(const TTag& aTableTag) : TFontTable(aTableTag) {
  CheckTableTag("TTableCFF", aTableTag, kCFFTag);
  fCFFFont = std::make_unique<TCFFFont>();
}

TTableCFF::~TTableCFF() = default;

void TTableCFF::LoadFromStream(TStream& aStream) {
  fFirstFont = nullptr;
  fCFFFont->UnitsPerEm = fUnitsPerEm;
  fCFFFont->LoadFromStream(aStream);
  fFirstFont = fCFFFont->Count() > 0 ? fCFFFont->GetItem(0) : nullptr;
}

void TTableCFF::SaveToStream(TStream& aStream) const {
  TMemoryStream table;
  fCFFFont->SaveToStream(table);
  aStream.WriteBuffer(table.Memory(), table.Size());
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
  for (const TCFFContour& contour : aOutline.Contours) {
    if (contour.isEmpty()) continue;
    auto path = std::make_unique<TContour>(TBezierCurve::bcCubicCFF);
    path->Reserve(static_cast<int>(contour.size()));
    for (const TCFFPoint& p : contour) path->AddNewPointDouble(p.X, p.Y, p.OnCurve);
    aElements.AddPath(std::move(path));
  }
  if (aOutline.IsComposite) {
    TOutlineComponent* baseComponent = aElements.AddComponent();
    baseComponent->Component().GlyphIndexOrg = uint16_t(base);
    TOutlineComponent* accentComponent = aElements.AddComponent();
    accentComponent->Component().GlyphIndexOrg = uint16_t(accent);
    accentComponent->Component().offsetX = aOutline.CompositeCharacterCodeAOffsetX;
    accentComponent->Component().offsetY = aOutline.CompositeCharacterCodeAOffsetY;
  }
}

}  // namespace qm
