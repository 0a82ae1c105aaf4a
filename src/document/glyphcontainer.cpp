#include "document/glyphcontainer.h"

#include "document/characterlist.h"
#include "document/documentassert.h"
#include "document/fontcontainer.h"
#include "fontdata/utils.unicode.names.h"
#include "outline/glyphlayers.h"

namespace qm {

using GS = TGlyphContainerState;
using GF = TGlyphContainerFlag;

TGlyphContainer::TGlyphContainer(TFontContainer* aFontContainer, bool aTemp)
    : fFontContainer(aFontContainer), fLayers(std::make_unique<TGlyphLayers>(this)) {
  fStableId = fFontContainer->NextStableGlyphId();
  if (!aTemp) ChangeStates({GS::gsNew}, {});
}

TGlyphContainer::~TGlyphContainer() {
  // Only the glyph's own data: this may run on the deferred-freeing thread.
  DocumentAssert(fCodepoints.IsEmpty(), "At this point fCodepoints should be empty!");
}

// ---- name -------------------------------------------------------------------------------

void TGlyphContainer::SetName(const QString& aValue) {
  fNameChanged = true;
  QString value = aValue;
  for (QChar stop : {QChar(u'\0'), QChar(u'\n'), QChar(u'\r')}) {
    const qsizetype at = value.indexOf(stop);
    if (at >= 0) value.truncate(at);
  }
  if (value == fName) return;
  TypePropertyChanged();
  fName = value;
}

QString TGlyphContainer::DisplayName() const {
  QString result = fGlyphIndex >= 0 ? QStringLiteral("#") + QString::number(fGlyphIndex) : QString();
  if (!fName.isEmpty()) result += QLatin1Char(' ') + fName;
  return result;
}

// ---- code points ------------------------------------------------------------------------

int32_t TGlyphContainer::FirstCodePoint() const {
  int32_t result = -1;
  for (int32_t cp : fCodepoints)
    if (result < 0 || cp < result) result = cp;
  return result;
}

int32_t TGlyphContainer::PreferredCodePoint() {
  fCodepoints.SortByValue();
  int32_t result = -1;
  for (int32_t cp : fCodepoints) {
    if (cp >= 32) {
      result = cp;
      if (cp < 0xE000 || cp > 0xF8FF) return cp;
    } else if (result != 0 && result != 9 && result != 10 && result != 13) {
      result = cp;
    }
  }
  return result;
}

TGeneralCategory TGlyphContainer::GeneralCategory() {
  const int32_t cp = PreferredCodePoint();
  const TUnicodeMapping* info = UnicodeNames ? UnicodeNames->GetUnicodeCodePointInfo(cp) : nullptr;
  return info ? info->GeneralCategory : TGeneralCategory::gcUnassigned;
}

void TGlyphContainer::ClearCodePoints() { fFontContainer->DeleteByGlyph(this); }

void TGlyphContainer::AddCharactersToRange(std::vector<TCharacterContainer*>& aList) const {
  for (int32_t cp : fCodepoints)
    if (TCharacterContainer* c = fFontContainer->CharacterByCodepoint(cp)) aList.push_back(c);
}

// ---- class and counts -------------------------------------------------------------------

void TGlyphContainer::SetOTType(TGlyphOpenTypeType aValue) {
  if (aValue == fOTType) return;
  fOTType = aValue;
  TypePropertyChanged();
}

TGlyphOpenTypeType TGlyphContainer::OTTypeUsed() const {
  return fOTType == TGlyphOpenTypeType::gotAuto ? fOTTypeCalc : fOTType;
}

void TGlyphContainer::SetLigaCompCount(int32_t aValue) {
  if (aValue == fLigaCompCount) return;
  fLigaCompCount = aValue;
  TypePropertyChanged();
}

int32_t TGlyphContainer::LigaCompCountUsed() const {
  if (fOTType == TGlyphOpenTypeType::gotLigature) return fLigaCompCount > 0 ? fLigaCompCount : 1;
  if (fOTType == TGlyphOpenTypeType::gotAuto && fOTTypeCalc == TGlyphOpenTypeType::gotLigature &&
      fLigaCompCountCalc > 0)
    return fLigaCompCountCalc;
  return 1;
}

void TGlyphContainer::SetAutoAttach(bool aValue) {
  if (aValue == fAutoAttach) return;
  fAutoAttach = aValue;
  TypePropertyChanged();
}

// ---- questions --------------------------------------------------------------------------

static TGeneralCategory CategoryOf(int32_t aCodepoint) {
  const TUnicodeMapping* info = UnicodeNames ? UnicodeNames->GetUnicodeCodePointInfo(aCodepoint) : nullptr;
  return info ? info->GeneralCategory : TGeneralCategory::gcUnassigned;
}

bool TGlyphContainer::IsMark() {
  const int32_t first = FirstCodePoint();
  return first > 0 && CategoryOf(first) == TGeneralCategory::gcNonspacingMark;
}

bool TGlyphContainer::IsMarkEx() { return OTTypeUsed() == TGlyphOpenTypeType::gotMark || IsMark(); }

bool TGlyphContainer::IsMarkOrModifer() {
  if (OTTypeUsed() == TGlyphOpenTypeType::gotMark) return true;
  const TGeneralCategory category = GeneralCategory();
  return category == TGeneralCategory::gcNonspacingMark || category == TGeneralCategory::gcModifierSymbol;
}

bool TGlyphContainer::IsUsed() const {
  if (fFlags.Intersects({GF::gfOTLFGSUB, GF::gfIsCompositeGlyphMember, GF::gfIsColorGlyphMember, GF::gfUVS}))
    return true;
  if (IsMapped()) {
    for (int32_t cp : fCodepoints)
      if (cp > 0) return true;
    return false;
  }
  if (fGlyphIndex == 0) return fName == QLatin1String(".notdef") || fName.isEmpty();
  return false;
}

bool TGlyphContainer::IsAccessible() const {
  return IsMapped() || fFlags.Contains(GF::gfUVS) || fFlags.Contains(GF::gfOTLFGSUB);
}

// ---- states -----------------------------------------------------------------------------

void TGlyphContainer::ChangeStates(TGlyphContainerStates aEnter, TGlyphContainerStates aLeave) {
  DocumentAssert(fFontContainer->UpdateCount() != 0, "Do not change the state outside begin-end-updates!");
  fStates = (fStates + aEnter) - aLeave;
}

void TGlyphContainer::MarkChanging() { ChangeStates({GS::gsChanging}, {}); }
void TGlyphContainer::MarkChanged() { ChangeStates({GS::gsChanged}, {GS::gsChanging}); }
void TGlyphContainer::MarkForDeletion() { ChangeStates({GS::gsDeletePending, GS::gsStoreDataForUndo}, {}); }
void TGlyphContainer::MarkAnchors() { ChangeStates({GS::gsProcessedAnchors}, {}); }
void TGlyphContainer::MarkPending() { ChangeStates({GS::gdPending}, {}); }

bool TGlyphContainer::ConsumePending() {
  const bool result = fStates.Contains(GS::gdPending);
  ChangeStates({}, {GS::gdPending});
  return result;
}

void TGlyphContainer::AnchorsChanged() { ChangeStates({GS::gsAnchorChanged}, {}); }
void TGlyphContainer::AnchorSelectionChanged() { ChangeStates({GS::gsAnchorSelectionChanged}, {}); }
void TGlyphContainer::SelectionChanged(void*) { AnchorSelectionChanged(); }
void TGlyphContainer::TypePropertyChanged() { ChangeStates({GS::gsPropertyChanged}, {}); }
void TGlyphContainer::ColorPropertyChanged() { ChangeStates({GS::gsPropertyChanged}, {}); }
void TGlyphContainer::TagPropertyChanged() { ChangeStates({GS::gsTagChanged}, {}); }

void TGlyphContainer::DoFlagChange(TGlyphContainerFlags aEnter, TGlyphContainerFlags aLeave) {
  fFlags = (fFlags + aEnter) - aLeave;
}

bool TGlyphContainer::UsesGlyph(int32_t aGlyphIndex) const {
  return aGlyphIndex == fGlyphIndex || fLayers->UsesGlyph(aGlyphIndex);
}

TOutlineBase* TGlyphContainer::MainOutline() const { return fLayers->MainOutline(); }

std::unique_ptr<IMemberGlyph::TOutlineLayer> TGlyphContainer::InstanceNeededEx(const TBaseLayer* aBaseLayer) {
  return fLayers->InstanceNeededEx(aBaseLayer);
}

std::unique_ptr<IMemberGlyph::TOutlineLayer> TGlyphContainer::SmartInstanceFromBase(
    const TOutlineLayer& /*aBase*/, const TVarCoordinates& /*aSmartCoordinates*/) {
  return nullptr;
}

}  // namespace qm
