/*
 * Keeps an ordered list of colour tags and the small references that glyph data holds to it.
 * TTagSettings owns its entries through unique pointers, and a TTagObject stores a kind plus 32
 * bits of data that is either a colour of its own or a position in that list. An index is resolved
 * through fTags at each TagColor call, so recolouring an entry shows at once, while deleting or
 * moving entries does not renumber the objects that point at them. The list reports through
 * OnChange from Assign; a TTagObject reports each real change of its kind or data.
 */
#include "fontdata/tagsettings.h"

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.numbers.h"

namespace qm {

// The order is part of the contract: Reset fills a new list in this order and DefaultIndex returns
// positions in it.
const std::vector<TTagRecord>& TTagSettings::DefaultTags() {
  static const std::vector<TTagRecord> tags = {
      {0xFFFF6666u, "Important"}, {0xFFFFC066u, "Incomplete"}, {0xFF99FF9Au, "Completed"},
      {0xFFCD99FFu, "Review"},    {0xFF99FEFFu, "Workspace"},
  };
  return tags;
}

const std::vector<TTagRecord>& TTagSettings::GlyphsColorLabels() {
  static const std::vector<TTagRecord> labels = {
      {0xFFE1683Fu, "Red"},         {0xFFFDB149u, "Orange"},     {0xFFB8955Cu, "Brown"},
      {0xFFF9EB33u, "Yellow"},      {0xFFBCF581u, "Light Green"}, {0xFF3BA73Bu, "Dark Green"},
      {0xFF3FADFBu, "Cyan"},        {0xFF335CE6u, "Blue"},       {0xFF9945D4u, "Purple"},
      {0xFFFB7DBCu, "Pink"},        {0xFFCCCCCCu, "Light Gray"}, {0xFF666666u, "Dark Gray"},
  };
  return labels;
}

// All 32 bits must match, alpha included: 0xFFB8955C gives index 2, and the same colour with
// another alpha gives false and -1.
bool TTagSettings::FindTagColorIndex(TAlphaColor aColor, int& aIndex) {
  const auto& labels = GlyphsColorLabels();
  for (size_t i = 0; i < labels.size(); ++i)
    if (labels[i].TagColor == aColor) {
      aIndex = static_cast<int>(i);
      return true;
    }
  aIndex = -1;
  return false;
}

int TTagEntry::DefaultIndex() const {
  int found = -1;
  const auto& defaults = TTagSettings::DefaultTags();
  for (size_t i = 0; i < defaults.size(); ++i)
    if (defaults[i].TagColor == fTagColor) found = static_cast<int>(i);
  return found;
}

TTagSettings::TTagSettings() { Reset(); }

// Appends without clearing. New entries keep an ItemIndex of -1 until RebuildIds runs.
void TTagSettings::AddRecords(const std::vector<TTagRecord>& aRecords) {
  for (const TTagRecord& r : aRecords) {
    TTagEntry* e = AddTag();
    e->fTagColor = r.TagColor;
    e->fTagDescription = r.TagDescription;
  }
}

void TTagSettings::Reset() {
  fItems.clear();
  AddRecords(DefaultTags());
}

void TTagSettings::InitGlyphs() {
  fItems.clear();
  AddRecords(GlyphsColorLabels());
}

// The list owns the entry. The pointer survives later additions because entries live on the heap,
// and dies when the entry is deleted or the list is cleared, reset or reloaded.
TTagEntry* TTagSettings::AddTag() {
  fItems.push_back(std::make_unique<TTagEntry>());
  return fItems.back().get();
}

QString TTagSettings::DefaultTagDescription(TAlphaColor aColor, int aNewIndex) const {
  const QString name = ColorNameOf(aColor);
  return name.isEmpty() ? QStringLiteral("Tag ") + QString::number(aNewIndex) : name;
}

// Finds the first entry with this colour or appends one, so the result is a valid index. With the
// five default tags, an unlisted colour gets 5, and "Tag 5" as its description if it has no name.
int TTagSettings::ForceColor(TAlphaColor aColor) {
  for (int i = 0; i < Count(); ++i)
    if (fItems[static_cast<size_t>(i)]->fTagColor == aColor) return i;
  const int index = Count();
  TTagEntry* e = AddTag();
  e->fTagColor = aColor;
  e->fTagDescription = DefaultTagDescription(aColor, index);
  return index;
}

void TTagSettings::Assign(const TTagSettings& aSettings) {
  // Without this test, assigning a list to itself would clear the source before copying it.
  // OnChange is still called in that case.
  if (&aSettings != this) {
    fItems.clear();
    for (const auto& item : aSettings.fItems) {
      TTagEntry* e = AddTag();
      e->fTagColor = item->fTagColor;
      e->fTagDescription = item->fTagDescription;
    }
  }
  if (OnChange) OnChange(this);
}

TAlphaColor TTagSettings::TagColor(int aTagIndex) const {
  return ValidIndex(aTagIndex) ? fItems[static_cast<size_t>(aTagIndex)]->fTagColor : 0;
}

// ItemIndex is a snapshot of the position. Move and Delete leave it alone, so until the next call
// here it tells where an entry stood before.
void TTagSettings::RebuildIds() {
  for (int i = 0; i < Count(); ++i) fItems[static_cast<size_t>(i)]->fItemIndex = i;
}

void TTagSettings::Delete(int aIndex) {
  if (ValidIndex(aIndex)) fItems.erase(fItems.begin() + aIndex);
}

// aTo is the final position, counted after the entry is taken out: in A B C D, Move(0, 2) leaves B
// C D, then inserts to give B C A D. The entry object keeps its address.
void TTagSettings::Move(int aFrom, int aTo) {
  if (!ValidIndex(aFrom) || !ValidIndex(aTo) || aFrom == aTo) return;
  std::unique_ptr<TTagEntry> entry = std::move(fItems[static_cast<size_t>(aFrom)]);
  fItems.erase(fItems.begin() + aFrom);
  fItems.insert(fItems.begin() + aTo, std::move(entry));
}

int TTagSettings::IndexOf(const TTagEntry* aEntry) const {
  for (int i = 0; i < Count(); ++i)
    if (fItems[static_cast<size_t>(i)].get() == aEntry) return i;
  return -1;
}

void TTagSettings::SaveToStream(TStream& aStream) const {
  StreamWriteInt32(aStream, 1);
  WriteUInt32(aStream, static_cast<uint32_t>(fItems.size()));
  for (const auto& item : fItems) {
    StreamWriteInt32(aStream, static_cast<int32_t>(item->fTagColor));
    StreamWriteString(aStream, item->fTagDescription);
  }
}

// The entries gather in a local list that replaces fItems at the end, so an unknown leading number
// or an exception midway leaves the tags empty, not half filled.
void TTagSettings::LoadFromStream(TStream& aStream) {
  fItems.clear();
  if (StreamReadInt32(aStream) != 1) return;
  const uint32_t count = ReadUInt32(aStream);
  // Each entry takes at least a colour and a length.
  aStream.RequireRemaining(static_cast<int64_t>(count) * 8, "tag list");
  std::vector<std::unique_ptr<TTagEntry>> items;
  items.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    auto e = std::make_unique<TTagEntry>();
    e->fTagColor = static_cast<TAlphaColor>(StreamReadInt32(aStream));
    e->fTagDescription = StreamReadString(aStream);
    items.push_back(std::move(e));
  }
  fItems = std::move(items);
}

// ---- TTagObject -------------------------------------------------------------

void TTagObject::SetTagType(TTagType aType) {
  if (aType == fTagType) return;
  fTagType = aType;
  Changed();
}

void TTagObject::SetTagData(uint32_t aData) {
  if (aData == fTagData) return;
  fTagData = aData;
  Changed();
}

TAlphaColor TTagObject::TagColor() const {
  switch (fTagType) {
    case TTagType::ttCustom: return fTagData;
    case TTagType::ttIndex: return fTags ? fTags->TagColor(static_cast<int>(fTagData)) : 0;
    case TTagType::ttNone: return 0;
  }
  return 0;
}

// Kind and data are set in two steps that each notify on a real change, so one call may fire
// OnChange twice, once or not at all.
void TTagObject::SetTagColor(TAlphaColor aColor) {
  SetTagType(TTagType::ttCustom);
  SetTagData(aColor);
}

int TTagObject::TagIndex() const { return fTagType == TTagType::ttIndex ? static_cast<int>(fTagData) : -1; }

void TTagObject::SetTagIndex(int aIndex) {
  // The old data stays behind for ttNone; TagColor, TagIndex and EqualsEx ignore it for that kind.
  if (aIndex < 0) {
    SetTagType(TTagType::ttNone);
    return;
  }
  SetTagType(TTagType::ttIndex);
  SetTagData(static_cast<uint32_t>(aIndex));
}

// Copies kind and data with a single notification. fTags is not copied, so an index now resolves
// in this object's own list.
void TTagObject::Assign(const TTagObject& aSource) {
  if (fTagType == aSource.fTagType && fTagData == aSource.fTagData) return;
  fTagType = aSource.fTagType;
  fTagData = aSource.fTagData;
  Changed();
}

// Compares the references, not the colours they resolve to: a custom colour differs from an index
// whose entry has that colour.
bool TTagObject::EqualsEx(const TTagObject& aOther) const {
  if (fTagType != aOther.fTagType) return false;
  switch (fTagType) {
    case TTagType::ttNone: return true;
    case TTagType::ttIndex: return fTagData == aOther.fTagData;
    // A custom colour equals the same custom colour: a tag equals its own copy.
    case TTagType::ttCustom: return fTagData == aOther.fTagData;
  }
  return false;
}

void TTagObject::SaveToStream(TStream& aStream) const {
  WriteUInt16(aStream, static_cast<uint16_t>(fTagType));
  StreamWriteInt32(aStream, static_cast<int32_t>(fTagData));
}

void TTagObject::LoadFromStream(TStream& aStream) {
  // Taken before the first read so that the error names the start of the record.
  const int64_t at = aStream.Position();
  const uint16_t type = ReadUInt16(aStream);
  if (type > static_cast<uint16_t>(TTagType::ttIndex))
    RaiseError(QStringLiteral("Invalid tag type %1 at stream position %2").arg(type).arg(at));
  // Both values are read before either setter runs, so a failed read leaves the object unchanged.
  const int32_t data = StreamReadInt32(aStream);
  SetTagType(static_cast<TTagType>(type));
  SetTagData(static_cast<uint32_t>(data));
}

}  // namespace qm
