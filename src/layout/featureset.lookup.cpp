/*
 * Holds what all lookup classes share: the flag word, a filter class pointer that is not owned,
 * and the owned subtable list, to which most operations are passed on. Subclasses supply the type
 * number and NewSubTable, and the rest builds on those two. The filter class and the
 * UseMarkFilteringSet bit describe one fact, so edits go through SetFilterClass. Streams store the
 * class as its id, which means ids have to be current before a save and the glyph classes present
 * before a load.
 */
#include "layout/featureset.lookup.h"

#include "fontdata/fontdata.streams.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/otlf.lookuptypes.h"
#include "shaping/shaping.glyphrun.h"

namespace qm {

TAbstractFeatureSetLookup::TAbstractFeatureSetLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractFeatureSetObject(aFeatureSet), fSubTables(std::make_unique<TFeatureSetLookupSubList>(aFeatureSet, this)) {}

TAbstractFeatureSetLookup::~TAbstractFeatureSetLookup() = default;

// Reads the filter class without a null test: matchers get this object from MarkFilter(), which
// answers nullptr while the lookup has no class.
bool TLookupMarkFilter::HoldsGlyph(const TGlyphCore* aGlyph) const {
  return fLookup.FilterClass()->HoldsGlyph(aGlyph);
}

void TAbstractFeatureSetLookup::SetFilterClass(TGlyphClass* aValue) {
  fFilterClass = aValue;
  UpdateFlags();
}

// Touches only the one bit: flags 0x0008 become 0x0018 once a class is set and 0x0008 again when
// it goes.
void TAbstractFeatureSetLookup::UpdateFlags() {
  if (fFilterClass)
    fFlags |= lookupflag::UseMarkFilteringSet;
  else
    fFlags &= uint16_t(~lookupflag::UseMarkFilteringSet);
}

// A negative count means that there is nothing to show: items below 0 leave the bare name, full
// below 0 gives "Name (3)", and both together give "Name (3/12)". The "not used" mark is only as
// current as the last reference count.
QString TAbstractFeatureSetLookup::GetDisplayNameEx() const {
  const int32_t items = ItemCount();
  const int32_t full = FullItemCount();
  QString text = fName;
  if (items >= 0) {
    if (full < 0)
      text += QStringLiteral(" (%1)").arg(items);
    else
      text += QStringLiteral(" (%1/%2)").arg(items).arg(full);
  }
  if (fRefCount == 0) text += QStringLiteral(" <- not used!");
  return text;
}

void TAbstractFeatureSetLookup::AssignContent(const TAbstractFeatureSetObject* aSource) {
  TAbstractFeatureSetObject::AssignContent(aSource);
  const auto* source = dynamic_cast<const TAbstractFeatureSetLookup*>(aSource);
  if (!source) return;
  fFlags = source->fFlags;
  // The source's class belongs to the source's feature set, so its counterpart in this set is
  // looked up instead of sharing the pointer.
  if (source->fFilterClass) fFilterClass = fFeatureSet->GlyphClasses().GetClass(source->fFilterClass);
  fSubTables->Assign(*source->fSubTables);
}

void TAbstractFeatureSetLookup::AssignContentByRef(const TAbstractFeatureSetObject* aSource) {
  TAbstractFeatureSetObject::AssignContentByRef(aSource);
  // By reference, only the flag word is taken over here; subtables and filter class stay as they
  // are.
  if (const auto* source = dynamic_cast<const TAbstractFeatureSetLookup*>(aSource)) fFlags = source->fFlags;
}

void TAbstractFeatureSetLookup::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
  TAbstractFeatureSetObject::LoadFromProjectStreamQM13(aStream, aVersion);
  // Older streams lack these fields: the flag word is read from version 3 on, the filter class
  // from version 7 on. The flags must come first, because LoadFilterClass ends in NormalizeMarks,
  // which tests them.
  if (aVersion > 2) fFlags = ReadUInt16(aStream);
  if (aVersion > 6) LoadFilterClass(aStream);
  fSubTables->LoadFromProjectStream(aStream, aVersion);
}

void TAbstractFeatureSetLookup::SaveToProjectStreamQM14(TStream& aStream) {
  TAbstractFeatureSetObject::SaveToProjectStreamQM14(aStream);
  WriteUInt16(aStream, fFlags);
  SaveFilterClass(aStream);
  fSubTables->SaveToProjectStream(aStream);
}

void TAbstractFeatureSetLookup::SaveToUndoStream(TStream& aStream) {
  // The flag word is not part of this record, and LoadFromUndoStream reads the two parts back in
  // the same order.
  SaveFilterClass(aStream);
  fSubTables->SaveToUndoStream(aStream);
}

void TAbstractFeatureSetLookup::Clear() {
  fFlags = 0;
  fFilterClass = nullptr;
  fSubTables->Clear();
}

void TAbstractFeatureSetLookup::LoadFromUndoStream(TStream& aStream) {
  LoadFilterClass(aStream);
  fSubTables->LoadFromUndoStream(aStream);
}

int32_t TAbstractFeatureSetLookup::GetContextInputCount() const {
  // The first subtable answers for the whole lookup; without subtables the input is taken as one
  // glyph.
  return fSubTables->Count() == 0 ? 1 : fSubTables->First()->GetContextInputCount();
}

TAbstractFeatureSetLookupSub* TAbstractFeatureSetLookup::NewSubTable() {
  Check(false, QStringLiteral("Implement me in ancestor, and DO NOT call inherited!! \"%s\""),
        {QString::fromLatin1(GetClassName())});
  return nullptr;
}

void TAbstractFeatureSetLookup::DeleteMarkedGlyphs() {
  fSubTables->DeleteMarkedGlyphs();
  if (fFilterClass && fFilterClass->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion)) fFilterClass = nullptr;
}

void TAbstractFeatureSetLookup::Clone(TAbstractFeatureSetLookup* aLookup) {
  // Compared before Clear, so that a mismatch leaves this lookup untouched.
  if (aLookup->GetInternalLookupType() != GetInternalLookupType())
    TOpenTypeFeatureSet::RaiseError(QStringLiteral("Lookup type mismatch"));
  Clear();
  fName = aLookup->fName;
  SetFlags(aLookup->fFlags);
  SetFilterClass(aLookup->fFilterClass);
  // The subtables are copied through a memory stream in which objects stand as ids. Stale ids
  // would read back as other objects, hence the renumbering before the save; lookup references are
  // resolved once the subtables are loaded.
  fFeatureSet->RebuildIds();
  TMemoryStream stream;
  aLookup->fSubTables->SaveToProjectStream(stream);
  stream.SetPosition(0);
  fSubTables->LoadFromProjectStream(stream, 12);
  ResolveLookupReferences(nullptr);
}

bool TAbstractFeatureSetLookup::IsGPOS() const { return IsGPOSLookupType(GetInternalLookupType()); }
bool TAbstractFeatureSetLookup::IsGSUB() const { return IsGSUBLookupType(GetInternalLookupType()); }

void TAbstractFeatureSetLookup::CreatePrettySubTableNames(bool aForce) {
  for (int32_t i = 0; i < fSubTables->Count(); ++i) {
    TAbstractFeatureSetLookupSub* sub = fSubTables->Items(i);
    if (aForce || sub->Name().trimmed().isEmpty()) sub->SetName(QStringLiteral("Subtable %1").arg(i + 1));
  }
}

TAbstractFeatureSetLookupSub* TAbstractFeatureSetLookup::AddSubTable() {
  // The number comes from the count before the new one is added: with two subtables present, the
  // third is named "Subtable 3".
  return AddSubTable(QStringLiteral("Subtable %1").arg(fSubTables->Count() + 1));
}

TAbstractFeatureSetLookupSub* TAbstractFeatureSetLookup::AddSubTable(const QString& aName) {
  TAbstractFeatureSetLookupSub* sub = CreateSubTable();
  sub->SetName(aName);
  fSubTables->Add(sub);
  return sub;
}

TAbstractFeatureSetLookupSub* TAbstractFeatureSetLookup::CreateSubTable() {
  TAbstractFeatureSetLookupSub* sub = NewSubTable();
  if (!sub)
    RaiseError(QStringLiteral("The lookup class \"%s\" has no subtable class"), {QString::fromLatin1(GetClassName())});
  // The parent is set before the subtable enters a list, so callers that add it themselves get a
  // complete object too.
  sub->fParent = this;
  return sub;
}

bool TAbstractFeatureSetLookup::IsChainedContext() const {
  return IsContextOrReverseLookupType(GetInternalLookupType());
}

QString TAbstractFeatureSetLookup::LookupTypeDescription() const { return LookupTypeName(GetInternalLookupType()); }

int32_t TAbstractFeatureSetLookup::TraceLookupIcon() const { return LookupTypeImageIndex(GetInternalLookupType()); }

bool TAbstractFeatureSetLookup::Matches(const TAbstractFeatureSetLookup* aLookup) const {
  // Filter classes are compared as pointers, so equal looking classes of two feature sets do not
  // match. The cheap tests run ahead of the subtable comparison.
  return aLookup && aLookup->GetInternalLookupType() == GetInternalLookupType() && aLookup->fFlags == fFlags &&
         aLookup->fFilterClass == fFilterClass && fSubTables->Matches(*aLookup->fSubTables);
}

uint64_t TAbstractFeatureSetLookup::ContentHash() const {
  // Type, flags and count get separate bit ranges: type 5, flags 0x0008 and 2 subtables give
  // 0x0005000800000002. The multiplication in the loop makes subtable order count. Since the class
  // pointer is mixed in, the value holds only within one run of the program and must not be
  // stored.
  uint64_t hash = uint64_t(GetInternalLookupType()) << 48 ^ uint64_t(fFlags) << 32 ^ uint64_t(fSubTables->Count());
  hash ^= uint64_t(reinterpret_cast<uintptr_t>(fFilterClass)) * 0x9E3779B97F4A7C15ull;
  for (int32_t i = 0; i < fSubTables->Count(); ++i) hash = (hash ^ fSubTables->Items(i)->ContentHash()) * 0x100000001b3ull;
  return hash;
}

void TAbstractFeatureSetLookup::MergeWith(TAbstractFeatureSetLookup* aLookup) {
  TFeatureSetLookupSubList& source = *aLookup->fSubTables;
  // Names are given before the move, while the count is still the original one: a single subtable
  // takes the lookup's name, two become "name_1" and "name_2". Merging a lookup with itself stops
  // after this renaming.
  for (int32_t i = 0; i < source.Count(); ++i) {
    TAbstractFeatureSetLookupSub* sub = source.Items(i);
    sub->SetName(source.Count() < 2 ? aLookup->fName : QStringLiteral("%1_%2").arg(aLookup->fName).arg(i + 1));
  }
  if (aLookup == this) return;
  while (source.Count() > 0) {
    // Extract hands over ownership, where Delete would free the subtable. Taking entry 0 until the
    // source is empty keeps the order.
    TAbstractFeatureSetLookupSub* sub = source.Extract(0);
    sub->fParent = this;  // the emptied lookup may be freed right after
    fSubTables->Add(sub);
  }
}

void TAbstractFeatureSetLookup::NormalizeMarks() {
  // IgnoreMarks already skips all marks, which leaves a mark filter nothing to decide.
  if (fFlags & lookupflag::IgnoreMarks) fFilterClass = nullptr;
}

void TAbstractFeatureSetLookup::RemoveClass(TGlyphClass* aClass) {
  fSubTables->RemoveClass(aClass);
  // Goes through SetFilterClass so that the flag bit is cleared together with the pointer.
  if (fFilterClass == aClass) SetFilterClass(nullptr);
}

void TAbstractFeatureSetLookup::ReferenceClasses(bool aIncludeSingle) {
  if (fFilterClass) fFilterClass->Reference();
  fSubTables->ReferenceClasses(aIncludeSingle);
}

void TAbstractFeatureSetLookup::RemoveAnchorClass(TAnchorClass* aAnchorClass) {
  // Walks a copy of the list, so a subtable that changes the list during the call does not
  // invalidate the loop.
  for (TAbstractFeatureSetLookupSub* sub : std::vector<TAbstractFeatureSetLookupSub*>(fSubTables->List()))
    sub->RemoveAnchorClass(aAnchorClass);
}

void TAbstractFeatureSetLookup::Reinterpolate(TFontMaster* aMaster) {
  for (TAbstractFeatureSetLookupSub* sub : std::vector<TAbstractFeatureSetLookupSub*>(fSubTables->List()))
    sub->Reinterpolate(aMaster);
}

void TAbstractFeatureSetLookup::LoadFilterClass(TStream& aStream) {
  fFilterClass = nullptr;
  const TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  // Two ids are read and the last valid one wins: -1 then 3 selects class 3, and so does 3 then
  // -1. Ids outside the class list are passed over, and two such ids leave no filter class.
  for (int step = 0; step < 2; ++step) {
    const int32_t index = ReadInt32(aStream);
    if (classes.ValidIndex(index)) fFilterClass = classes.Items(index);
  }
  NormalizeMarks();
}

void TAbstractFeatureSetLookup::SaveFilterClass(TStream& aStream) const {
  WriteInt32(aStream, -1);
  WriteInt32(aStream, fFilterClass ? fFilterClass->Id234() : -1);
}

bool TAbstractFeatureSetLookup::AttachesCursively() const {
  return GetInternalLookupType() == lookuptype::CursiveAttachment;
}

void TAbstractFeatureSetLookup::ApplyToRunFull(TScriptSegment* aScriptSegment, int32_t aAlternateIndex) {
  // The time budget is tested once per lookup, before any glyph is touched.
  if (aScriptSegment->OutOfTime()) throw EFeatureSetException(QStringLiteral("Shaping engine out of time"));
  fSubTables->ApplyToRunFull(aScriptSegment, aAlternateIndex);
  // A cursive chain hangs from its root, which need not be its first glyph.
  if (AttachesCursively()) aScriptSegment->AlignCursive();
}

}  // namespace qm
