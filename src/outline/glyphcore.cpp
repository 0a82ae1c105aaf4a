/*
 * Answers questions about one glyph from its own data and routes its edits into transient states.
 * A setter that finds a new value calls TypePropertyChanged, which hands a state to the virtual
 * ChangeStates of the derived class. The code points feed the mark and usage tests, while outline
 * questions go to the layers. Two walks over component glyphs keep their answers in the states, so
 * a later call returns at once for as long as those states stand.
 */
#include "outline/glyphcore.h"

#include <vector>

#include "fontdata/utils.unicode.names.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm {

using GS = TGlyphContainerState;
using GF = TGlyphContainerFlag;

namespace {

// Without the name table or an entry for the code point the answer is gcUnassigned, so IsMark then
// says no.
TGeneralCategory CategoryOf(int32_t aCodepoint) {
  const TUnicodeMapping* info = UnicodeNames ? UnicodeNames->GetUnicodeCodePointInfo(aCodepoint) : nullptr;
  return info ? info->GeneralCategory : TGeneralCategory::gcUnassigned;
}

}  // namespace

// The hook keeps this object's address, which holds because copying is deleted. It ends in
// ChangeStates, pure virtual in this class, so the tag must not change before the derived part is
// constructed.
TGlyphCore::TGlyphCore(TFontCore* aFont, TTagSettings* aTagSettings) : fFontCore(aFont), fTagObject(aTagSettings) {
  fTagObject.OnChange = TChangeHook<TTagObject>::Bind<&TGlyphCore::TagPropertyChanged>(this);
}

// Defined here because the header only forward-declares TGlyphLayers, and the unique_ptr needs the
// complete type to delete it.
TGlyphCore::~TGlyphCore() = default;

void TGlyphCore::SetName(const QString& aValue) {
  fNameChanged = true;
  // The name ends at its first NUL or line break; one pass over the code
  // units finds it (every glyph is named two or three times in an open).
  QString value = aValue;
  const char16_t* units = reinterpret_cast<const char16_t*>(aValue.constData());
  for (qsizetype i = 0, n = aValue.size(); i < n; ++i)
    if (units[i] == u'\0' || units[i] == u'\n' || units[i] == u'\r') {
      // Truncating detaches value from the buffer it shares with aValue, so the caller's string
      // stays whole.
      value.truncate(i);
      break;
    }
  // Counted in UTF-16 units after the cut: 40000 units with a line break at position 10 pass as a
  // name of 10. A refused name leaves fName as it was, but NameChanged already answers true.
  if (value.size() > kMaxGlyphTextLength)
    throw EGlyphContainerException(QStringLiteral("Glyph name too long (%1 characters, at most %2)").arg(value.size()).arg(kMaxGlyphTextLength));
  if (value == fName) return;
  // Called before the assignment, so ChangeStates still sees the old name; the other setters here
  // store first.
  TypePropertyChanged();
  fName = value;
}

QString TGlyphCore::DisplayName() const {
  QString result = fGlyphIndex >= 0 ? QStringLiteral("#") + QString::number(fGlyphIndex) : QString();
  if (!fName.isEmpty()) result += QLatin1Char(' ') + fName;
  return result;
}

int32_t TGlyphCore::FirstCodePoint() const {
  int32_t result = -1;
  // Scans them all, since only PreferredCodePoint sorts the list. Code point 0 is a valid result,
  // hence the test for a negative one.
  for (int32_t cp : fCodepoints)
    if (result < 0 || cp < result) result = cp;
  return result;
}

int32_t TGlyphCore::PreferredCodePoint() {
  fCodepoints.SortByValue();
  int32_t result = -1;
  for (int32_t cp : fCodepoints) {
    if (cp >= 32) {
      result = cp;
      // A private use code point is only kept as a fallback: E001 and E002 give E002, while E001
      // and 1F600 give 1F600.
      if (cp < 0xE000 || cp > 0xF8FF) return cp;
    } else if (result != 0 && result != 9 && result != 10 && result != 13) {
      result = cp;
    }
  }
  return result;
}

void TGlyphCore::SetOTType(TGlyphOpenTypeType aValue) {
  if (aValue == fOTType) return;
  fOTType = aValue;
  TypePropertyChanged();
}

void TGlyphCore::SetLigaCompCount(int32_t aValue) {
  if (aValue == fLigaCompCount) return;
  fLigaCompCount = aValue;
  TypePropertyChanged();
}

int32_t TGlyphCore::LigaCompCountUsed() const {
  // A chosen ligature never consults the calculated count: a chosen count of 0 gives 1 even when 3
  // was calculated.
  if (fOTType == TGlyphOpenTypeType::gotLigature) return fLigaCompCount > 0 ? fLigaCompCount : 1;
  if (fOTType == TGlyphOpenTypeType::gotAuto && fOTTypeCalc == TGlyphOpenTypeType::gotLigature &&
      fLigaCompCountCalc > 0)
    return fLigaCompCountCalc;
  return 1;
}

void TGlyphCore::SetAutoAttach(bool aValue) {
  if (aValue == fAutoAttach) return;
  fAutoAttach = aValue;
  TypePropertyChanged();
}

bool TGlyphCore::IsMark() {
  const int32_t first = FirstCodePoint();
  // The test above 0 leaves out both U+0000 and the -1 of an unmapped glyph.
  return first > 0 && CategoryOf(first) == TGeneralCategory::gcNonspacingMark;
}

bool TGlyphCore::IsMarkEx() { return OTTypeUsed() == TGlyphOpenTypeType::gotMark || IsMark(); }

bool TGlyphCore::IsUsed() const {
  // gfMatch does not count as use either.
  return fFlags.Intersects({GF::gfIsCompositeGlyphMember, GF::gfIsColorGlyphMember}) || IsUsedOnItsOwn();
}

bool TGlyphCore::IsUsedOnItsOwn() const {
  if (fFlags.Intersects({GF::gfOTLFGSUB, GF::gfUVS})) return true;
  // Past the flags, a mapped glyph is judged by its code points alone: mapped only to U+0000 it is
  // unused, even at index 0.
  if (IsMapped()) {
    for (int32_t cp : fCodepoints)
      if (cp > 0) return true;
    return false;
  }
  if (fGlyphIndex == 0) return fName == QLatin1String(".notdef") || fName.isEmpty();
  return false;
}

bool TGlyphCore::IsAccessible() const {
  // Any mapping is enough here, U+0000 included, unlike in IsUsedOnItsOwn.
  return IsMapped() || fFlags.Contains(GF::gfUVS) || fFlags.Contains(GF::gfOTLFGSUB);
}

bool TGlyphCore::UsesGlyph(int32_t aGlyphIndex) const {
  return aGlyphIndex == fGlyphIndex || fLayers->UsesGlyph(aGlyphIndex);
}

TOutlineBase* TGlyphCore::MainOutline() const { return fLayers->MainOutline(); }

TOutlineMetrics* TGlyphCore::DefaultMetrics() const {
  TGlyphLayerMaster* main = fLayers->DefaultMaster();
  return main ? &main->Metrics() : nullptr;
}

TDoubleRect TGlyphCore::BoundingBoxInk(const TBaseLayer* aLayer) const {
  std::unique_ptr<TLayerInstance> instance = fLayers->InstanceNeededEx(aLayer);
  return instance->Layer().Outline().BoundingBoxInk();
}

namespace {

// The glyphs the layers' components name, in layer and element order.
void MemberGlyphs(const TGlyphLayers& aLayers, std::vector<TGlyphCore*>& aMembers) {
  // A glyph named by several components is listed as often; the walks below skip the repeats by
  // their processed states.
  aMembers.clear();
  for (const auto& layer : aLayers) {
    const TOutlineElements& elements = layer->Outline().Elements();
    if (elements.ComponentCount() == 0) continue;
    for (const TOutlineElement* e : elements)
      if (const TOutlineComponent* c = e->AsComponent())
        if (TGlyphCore* glyph = GlyphCoreOf(c->Component().Glyph())) aMembers.push_back(glyph);
  }
}

}  // namespace

bool TGlyphCore::HasChangedDependancy() {
  if (fStates.Contains(GS::gsChanged)) return true;
  // Processed but not changed is a kept "no".
  if (fStates.Contains(GS::gsProcessedChanged)) return false;
  // A walk with a stack of its own, each glyph looked at once per bracket:
  // a chain of components may be a hundred thousand glyphs long. A glyph
  // met again while its walk is open (a cycle) answers no.
  struct TFrame {
    TGlyphCore* Glyph;
    std::vector<TGlyphCore*> Members;
    size_t Next = 0;
  };
  std::vector<TFrame> open;
  fStates.Include(GS::gsProcessedChanged);
  open.push_back({this, {}});
  MemberGlyphs(*fLayers, open.back().Members);
  while (!open.empty()) {
    TFrame& top = open.back();
    if (top.Next == top.Members.size()) {
      open.pop_back();
      continue;
    }
    TGlyphCore* member = top.Members[top.Next++];
    // With A using B and B using C, a changed C finds A and B open; both are marked, so their next
    // call returns at the first test.
    if (member->fStates.Contains(GS::gsChanged)) {
      // Everything on the walk uses the changed glyph.
      for (TFrame& frame : open) frame.Glyph->fStates.Include(GS::gsChanged);
      return true;
    }
    if (member->fStates.Contains(GS::gsProcessedChanged)) continue;
    member->fStates.Include(GS::gsProcessedChanged);
    // The push may move the frames, so top must not be used after it; the new frame is reached
    // through open.back().
    open.push_back({member, {}});
    MemberGlyphs(*member->fLayers, open.back().Members);
  }
  return false;
}

bool TGlyphCore::HasMemberChanges() {
  if (fStates.Contains(GS::gsOutlineChanged)) return true;
  if (fStates.Contains(GS::gsProcessedOutlineChanged)) return false;
  // The members answer first, on a stack of the walk's own (a chain of
  // components may be very long), so that a glyph's layers, asking their
  // components, find every answer kept. A glyph met again while its walk
  // is open (a cycle) answers no.
  struct TFrame {
    TGlyphCore* Glyph;
    std::vector<TGlyphCore*> Members;
    size_t Next = 0;
  };
  std::vector<TFrame> open;
  fStates.Include(GS::gsProcessedOutlineChanged);
  open.push_back({this, {}});
  MemberGlyphs(*fLayers, open.back().Members);
  while (!open.empty()) {
    TFrame& top = open.back();
    if (top.Next < top.Members.size()) {
      TGlyphCore* member = top.Members[top.Next++];
      // Either state means the member is answered or still open. Unlike HasChangedDependancy, a
      // changed member does not end the walk, as each glyph's own layers decide.
      if (member->fStates.Contains(GS::gsOutlineChanged) || member->fStates.Contains(GS::gsProcessedOutlineChanged))
        continue;
      member->fStates.Include(GS::gsProcessedOutlineChanged);
      open.push_back({member, {}});
      MemberGlyphs(*member->fLayers, open.back().Members);
      continue;
    }
    // The pointer is copied out first because pop_back destroys the frame that top refers to.
    TGlyphCore* glyph = top.Glyph;
    open.pop_back();
    // Reached only when the glyph's members are done: for A using B using C the layers are asked
    // in the order C, B, A.
    if (glyph->fLayers->HasMemberChanges()) glyph->fStates.Include(GS::gsOutlineChanged);
  }
  return fStates.Contains(GS::gsOutlineChanged);
}

bool TGlyphCore::HasTag(int aTagIndex) const {
  // The index counts only while the tag is of type ttIndex.
  return fTagObject.TagType() == TTagType::ttIndex && fTagObject.TagIndex() == aTagIndex;
}

void TGlyphCore::AnchorsChanged() { ChangeStates({GS::gsAnchorChanged}, {}); }

void TGlyphCore::AnchorSelectionChanged() { ChangeStates({GS::gsAnchorSelectionChanged}, {}); }

void TGlyphCore::SelectionChanged(void*) { AnchorSelectionChanged(); }

void TGlyphCore::TypePropertyChanged() { ChangeStates({GS::gsPropertyChanged}, {}); }

void TGlyphCore::TagPropertyChanged() { ChangeStates({GS::gsTagChanged}, {}); }

}  // namespace qm
