/*
 * Keeps an ordered list of named anchor classes, finds and creates them by name, and reads and
 * writes them in two stream formats. One ownership flag decides whether removing, clearing and
 * assigning work on the classes themselves or only on pointers to them. A class carries an Id that
 * starts as its list position but does not follow later moves until RebuildIds is called. The
 * cursive entry/exit class lives outside the list, so it is neither counted, searched by name nor
 * saved. Separate helpers choose the classes for a combining mark and rank classes by the words in
 * their names.
 */
#include "outline/anchorclasses.h"

#include <algorithm>

#include "fontdata/fontdata.streams.h"
#include "fontdata/types.mapping.h"
#include "fontdata/utils.unicode.names.h"

namespace qm {

QString AnchorComponentPastLast(const QString& aAnchorName, int64_t aComponent) {
  return QStringLiteral("The anchor \"%1\" names ligature component %2, past the last one an anchor may name (%3); "
                        "it is read as an anchor of that whole name.")
      .arg(aAnchorName)
      .arg(aComponent)
      .arg(kLastAnchorComponent);
}

TAnchorClassList::TAnchorClassList(bool aOwnsObjects)
    : fOwnsObjects(aOwnsObjects), fEntryExitClass(std::make_unique<TAnchorClassCursive>()) {}

// The entry/exit class is held by a unique_ptr and is freed here even when the list does not own
// its items.
TAnchorClassList::~TAnchorClassList() {
  if (fOwnsObjects)
    for (TAnchorClass* c : fItems) delete c;
}

// The list's own counter is raised before use, so its first serial is 1.
uint32_t TAnchorClassList::NextSerial() { return fSerialSource ? fSerialSource() : ++fOwnSerial; }

TAnchorClass* TAnchorClassList::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)];
}

int32_t TAnchorClassList::IndexOf(const TAnchorClass* aClass) const {
  const auto it = std::find(fItems.begin(), fItems.end(), aClass);
  return it == fItems.end() ? -1 : int32_t(it - fItems.begin());
}

void TAnchorClassList::Clear() {
  if (fOwnsObjects)
    for (TAnchorClass* c : fItems) delete c;
  fItems.clear();
}

void TAnchorClassList::Remove(TAnchorClass* aClass) {
  const int32_t index = IndexOf(aClass);
  // A class that is not in the list is left alone and not deleted, even by an owning list.
  if (index < 0) return;
  fItems.erase(fItems.begin() + index);
  if (fOwnsObjects) delete aClass;
}

// The Id stays as it is, and duplicates are not looked for. An owning list must be given each
// pointer once, because Clear deletes every item.
void TAnchorClassList::Add(TAnchorClass* aClass) { fItems.push_back(aClass); }

// Only the positions change; each class takes its Id along until RebuildIds.
void TAnchorClassList::Exchange(int32_t aIndex1, int32_t aIndex2) {
  CheckListIndex(aIndex1, Count());
  CheckListIndex(aIndex2, Count());
  std::swap(fItems[size_t(aIndex1)], fItems[size_t(aIndex2)]);
}

// Names need not be unique, since CreateClass does not check them; the first match in list order
// wins.
TAnchorClass* TAnchorClassList::FindClass(const QString& aName) const {
  for (TAnchorClass* c : fItems)
    if (c->Name() == aName) return c;
  return nullptr;
}

TAnchorClass* TAnchorClassList::FindClassByIndex(int32_t aIndex) const {
  if (aIndex == -1) return fEntryExitClass.get();
  if (aIndex >= 0 && aIndex < Count()) return fItems[size_t(aIndex)];
  return nullptr;
}

TAnchorClass* TAnchorClassList::CreateDefaultClass() {
  auto* c = new TAnchorClass(NextSerial());
  // Taken before the class is appended, so Count() is still its future index: in a list of three
  // the new class gets Id 3.
  c->Id = Count();
  fItems.push_back(c);
  return c;
}

TAnchorClass* TAnchorClassList::CreateClass(const QString& aName) {
  TAnchorClass* c = CreateDefaultClass();
  c->SetName(aName);
  return c;
}

// The counter is not reset by Clear, so numbers already tried are not offered again. With a fresh
// counter and "Anchor_1" in the list, the first try is taken and the result is "Anchor_2".
TAnchorClass* TAnchorClassList::CreateUniqueClass() {
  QString name;
  do {
    ++fAnchorCounter;
    name = QStringLiteral("Anchor_%1").arg(fAnchorCounter);
  } while (FindClass(name));
  return CreateClass(name);
}

TAnchorClass* TAnchorClassList::ForceClass(const QString& aName) {
  if (TAnchorClass* c = FindClass(aName)) return c;
  return CreateClass(aName);
}

// Carries over names only: a class already known by name stays as it is, and a new one gets its Id
// from this list.
void TAnchorClassList::Merge(const TAnchorClassList& aSource) {
  for (const TAnchorClass* c : aSource.fItems) ForceClass(c->Name());
}

void TAnchorClassList::Assign(const TAnchorClassList& aSource) {
  // Without this test Clear would empty the source before it is copied.
  if (&aSource == this) return;
  Clear();
  for (TAnchorClass* c : aSource.fItems) {
    // An owning list makes its own classes with the same names and Ids; a non-owning one shares
    // the source's pointers, which stay valid only as long as their owner keeps them.
    if (fOwnsObjects) {
      TAnchorClass* copy = CreateClass(c->Name());
      copy->Id = c->Id;
    } else {
      fItems.push_back(c);
    }
  }
}

bool TAnchorClassList::SameContent(const TAnchorClassList& aOther) const {
  if (Count() != aOther.Count()) return false;
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i]->Id != aOther.fItems[i]->Id || fItems[i]->Name() != aOther.fItems[i]->Name()) return false;
  return true;
}

// Compares pointers, not content: an owning list and its copy pass SameContent but not Matches.
bool TAnchorClassList::Matches(const TAnchorClassList& aOther) const { return fItems == aOther.fItems; }

void TAnchorClassList::RebuildIds() {
  for (size_t i = 0; i < fItems.size(); ++i) fItems[i]->Id = int32_t(i);
}

void TAnchorClassList::ClearReferences() {
  for (TAnchorClass* c : fItems) c->ClearReferences();
}

void TAnchorClassList::ForceValidNames() {
  for (TAnchorClass* c : fItems) c->ForceValidName();
}

// Chooses class names by the mark's canonical combining class. U+0301 has class 230, so both
// fields get the class "top". Both stay null when there is no Unicode data, when the character is
// not a nonspacing mark, or when its combining class is not listed; a field is also null when the
// list has no class of the wanted name.
TMarkAnchorClasses TAnchorClassList::GetMarkAnchorClasses(int32_t aMasterCodePoint) const {
  TMarkAnchorClasses result;
  const TUnicodeMapping* info = UnicodeNames ? UnicodeNames->GetUnicodeCodePointInfo(aMasterCodePoint) : nullptr;
  if (!info || info->GeneralCategory != TGeneralCategory::gcNonspacingMark) return result;
  auto find = [this](const char* aName) { return FindClass(QString::fromLatin1(aName)); };
  switch (info->CanonicalCombiningClass) {
    case 1:
      result.AnchorClassMark = find("center");
      break;
    case 202:
      // Cedilla and ogonek share combining class 202, so the code point has to tell them apart;
      // other marks of the class use "bottom".
      if (aMasterCodePoint == 0x0327) {
        result.AnchorClassMark = find("cedilla");
        result.AnchorClassBase = find("cedilla");
      } else if (aMasterCodePoint == 0x0328) {
        result.AnchorClassMark = find("ogonek");
      } else {
        result.AnchorClassMark = find("bottom");
      }
      break;
    case 216:
      result.AnchorClassMark = find("horn");
      break;
    case 220:
      result.AnchorClassMark = find("bottom");
      result.AnchorClassBase = find("bottom");
      break;
    case 230:
      result.AnchorClassMark = find("top");
      result.AnchorClassBase = find("top");
      break;
    case 232:
      result.AnchorClassMark = find("topright");
      break;
    default:
      break;
  }
  return result;
}

void TAnchorClassList::SaveToStreamQM14(TStream& aStream) const {
  WriteUInt32(aStream, uint32_t(Count()));
  for (const TAnchorClass* c : fItems) {
    // The length is stored in bytes in 16 bits: 32767 characters take 65534 bytes, and one more
    // would overflow the field.
    if (c->Name().size() > 32767)
      RaiseError(QStringLiteral("Anchor class name of %d characters cannot be stored"), {static_cast<long long>(c->Name().size())});
    WriteUInt16BE(aStream, uint16_t(c->Name().size() * 2));
    WriteUTF16BEChars(aStream, c->Name());
  }
}

void TAnchorClassList::LoadFromStreamQM14(TStream& aStream) {
  Clear();
  const uint32_t count = ReadUInt32(aStream);
  // Every class takes at least its length field.
  aStream.RequireRemaining(int64_t(count) * 2, "anchor classes");
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t bytes = ReadUInt16BE(aStream);
    // An odd byte count is rounded down to whole UTF-16 units: of 7 bytes, 6 are read as the name
    // and the last is skipped below, so the next record starts at the right place.
    CreateClass(ReadUTF16BEChars(aStream, bytes / 2 * 2));
    if (bytes % 2) ReadUInt8(aStream);
  }
  RebuildIds();
}

void TAnchorClassList::LoadFromStreamQM13(TStream& aStream) {
  Clear();
  const int32_t count = ReadInt32(aStream);
  if (count <= 0) return;
  aStream.RequireRemaining(int64_t(count) * 4, "anchor class table");
  for (int32_t i = 0; i < count; ++i) {
    const int32_t length = ReadInt32(aStream);
    if (length < 0) RaiseError(QStringLiteral("Anchor class name length %d at position %d"), {length, static_cast<long long>(aStream.Position())});
    // The length counts 16-bit units, so it is checked as twice as many bytes before the string is
    // allocated.
    aStream.RequireRemaining(int64_t(length) * 2, "anchor class name");
    QString name(length, Qt::Uninitialized);
    for (int32_t k = 0; k < length; ++k) name[k] = QChar(ReadUInt16(aStream));
    // Skipped only after its name has been read, as the stream must stand at the next record. A
    // count of 3 therefore yields two classes, with Ids 0 and 1.
    if (i == 0) continue;  // the entry/exit class keeps its own name
    TAnchorClass* c = length == 0 ? CreateDefaultClass() : CreateClass(name);
    c->Id = i - 1;
  }
}

// Each text sets a bit of its own, so one higher text outweighs all lower ones together.
// "topright" scores 32768 + 4096 = 36864, above "top" with 32768 and below "stacked" with 1048576.
// The search is case-sensitive, and a name with none of the texts scores 0.
uint32_t TAnchorClassRefs::ImportanceScore(const QString& aName) {
  static const std::pair<const char*, int> kTexts[] = {
      {"stacked", 20}, {"top", 15},  {"bottom", 14}, {"left", 13}, {"right", 12},  {"cedilla", 11},
      {"ogonek", 10},  {"horn", 9},  {"hook", 8},    {"ring", 7},  {"caron", 6},   {"overlay", 5},
  };
  uint32_t score = 0;
  for (const auto& [text, bit] : kTexts)
    if (aName.contains(QLatin1String(text))) score |= 1u << bit;
  return score;
}

// The sort is stable, so classes of equal score keep their order.
void TAnchorClassRefs::SortByImportance() {
  std::stable_sort(begin(), end(), [](const TAnchorClass* a, const TAnchorClass* b) {
    return ImportanceScore(a->Name()) > ImportanceScore(b->Name());
  });
}

}  // namespace qm
