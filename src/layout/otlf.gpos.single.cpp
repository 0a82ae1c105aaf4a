/*
 * Implements GPOS single adjustment, where a rule ties one glyph class to a value per font master.
 * Rules point at classes of the feature set's list; a rule list holds the rules, and a subtable
 * reads, writes, edits and applies that list. Rules come in from project, undo or font streams, or
 * from another lookup through ImportMaster. Before a font is written, PrepareForFontSave breaks
 * classes, sorts by glyph and drops repeats, and PrepareForSave moves rules that exceed the size
 * limit into a new subtable. Item index -1 is the shared deletion mark: SortByGlyphIndex sets it
 * and DeleteMarkedItems acts on it.
 */
#include "layout/otlf.gpos.single.h"

#include <algorithm>

#include "fontdata/fontdata.streams.h"
#include "layout/featureset.editserial.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/otlf.common.coverage.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.explorer.h"
#include "layout/otlf.gsub.readhelpers.h"
#include "layout/otlf.kernconverter.h"
#include "layout/otlf.readbudget.h"
#include "layout/otlf.tableoptimizer.h"
#include "outline/fontcore.h"
#include "outline/glyphcore.h"
#include "shaping/shaping.glyphrun.h"
#include "variations/variations.masters.h"

namespace qm {

// The class may be null: the loaders and AssignQM14 of the list make a blank rule first and fill
// it afterwards.
TGPOSSingle::TGPOSSingle(TOpenTypeFeatureSet* aFeatureSet, TGlyphClass* aGlyphClass)
    : TAbstractFeatureSetObject(aFeatureSet),
      fGlyphClass(aGlyphClass),
      fLayers(aFeatureSet) {}

// Reads the first layer without a test, so the rule must hold at least one.
const TOTGPOSValue& TGPOSSingle::ValueNoMoreUse() const { return fLayers.Items(0)->Value(); }

uint16_t TGPOSSingle::GetValueFormats() const { return ValueFormatsToWord(fLayers.GetValueFormats()); }

// A rule without a class matches nothing, not even another rule without one.
bool TGPOSSingle::Matches(const TGPOSSingle* aOther) const {
  if (!aOther || !fGlyphClass || !aOther->fGlyphClass) return false;
  return fGlyphClass->Matches(aOther->fGlyphClass) && fLayers.Matches(aOther->fLayers);
}

bool TGPOSSingle::IsEmpty() const { return !fGlyphClass || fGlyphClass->GlyphCount() == 0; }

void TGPOSSingle::AssignQM14(const TAbstractFeatureSetObject* aSource) {
  TAbstractFeatureSetObject::AssignQM14(aSource);
  const auto* source = dynamic_cast<const TGPOSSingle*>(aSource);
  if (!source) throw EFeatureSetException(QStringLiteral("Invalid class typecast"));
  // The class is looked up in this rule's own feature set, because the source rule may belong to
  // another font and its pointer would then refer to that font's class.
  SetGlyphClass(source->fGlyphClass ? fFeatureSet->GlyphClasses().GetClass(source->fGlyphClass) : nullptr);
  fLayers.Assign(source->fLayers);
}

// Changing the class changes which glyphs the rule reaches, so the edit is announced for anything
// that was built from the layout earlier.
void TGPOSSingle::SetGlyphClass(TGlyphClass* aClass) {
  fGlyphClass = aClass;
  LayoutEdited(FeatureSet());
}

void TGPOSSingle::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
  SetGlyphClass(fFeatureSet->GlyphClasses().GetItem(ReadInt32(aStream)));
  // The stream does not say which layer form it holds; the version alone decides. The undo loaders
  // pass 12 to get this newer form, which is the one SaveToProjectStreamQM14 writes.
  if (aVersion >= 11)
    fLayers.LoadFromStreamQM14(aStream);
  else
    fLayers.LoadFromStreamQM13(aStream);
}

void TGPOSSingle::SaveToProjectStreamQM14(TStream& aStream) {
  // A rule without a class is stored with id -1.
  WriteInt32(aStream, fGlyphClass ? fGlyphClass->Id234() : -1);
  fLayers.SaveToStreamQM14(aStream);
}

void TGPOSSingleList::AssignQM14(const TGPOSSingleList& aSource) {
  Clear();
  fItems.reserve(aSource.fItems.size());
  for (const TGPOSSingle* source : aSource) {
    // The rule stays in a unique_ptr until it is filled, so it is freed if the assignment throws;
    // Add then receives the raw pointer.
    auto rule = std::make_unique<TGPOSSingle>(FeatureSet(), nullptr);
    rule->AssignQM14(source);
    Add(rule.release());
  }
}

// Compares with Matches and not by pointer, so a different class object can find the rule. On
// failure aRule is set to null.
bool TGPOSSingleList::FindSingle(const TGlyphClass* aClass, TGPOSSingle*& aRule) const {
  for (TGPOSSingle* rule : *this)
    if (rule->GlyphClass() && aClass && rule->GlyphClass()->Matches(aClass)) {
      aRule = rule;
      return true;
    }
  aRule = nullptr;
  return false;
}

// Every rule is compared with the first one. The result chooses between SinglePos format 1, with
// one shared value, and format 2, with a value per glyph.
bool TGPOSSingleList::AllValuesEqual() const {
  const TGPOSSingle* first = First();
  for (const TGPOSSingle* rule : *this)
    if (rule != first && !rule->Layers().Matches(first->Layers())) return false;
  return true;
}

// The union of the fields any rule needs, since a subtable has one value format for all its
// records. For example, one rule with 0x0001 and another with 0x0004 give 0x0005, so both records
// are written with two fields.
uint16_t TGPOSSingleList::GetValueFormats() const {
  uint16_t formats = 0;
  for (const TGPOSSingle* rule : *this) formats |= rule->GetValueFormats();
  return formats;
}

// Glyphs are added in rule order. Rules without a class add nothing, so the coverage count can
// differ from the rule count.
void TGPOSSingleList::FillCoverage(TOpenTypeCoverageTable& aCoverage) const {
  aCoverage.Clear();
  for (const TGPOSSingle* rule : *this)
    if (rule->GlyphClass())
      for (const TGlyphCore* glyph : rule->GlyphClass()->Glyphs()) aCoverage.Add(uint16_t(glyph->GlyphIndex()));
}

// Besides numbering the rules, this wipes any -1 left by an earlier sort. Run it before
// SortByGlyphIndex, or stale marks would get rules deleted.
void TGPOSSingleList::RebuildItemIndexes() {
  for (int32_t i = 0; i < Count(); ++i) Items(i)->SetItemIndex(i);
}

// Orders the rules by primary glyph and marks repeats without removing them; DeleteMarkedItems
// does that. Rules without a class get key -1, so they come first and count as repeats of each
// other.
void TGPOSSingleList::SortByGlyphIndex() {
  auto key = [](const TGPOSSingle* aRule) {
    return aRule->GlyphClass() ? aRule->GlyphClass()->PrimaryGlyphIndex() : -1;
  };
  std::vector<TGPOSSingle*> rules = List();
  std::stable_sort(rules.begin(), rules.end(),
                   [&](const TGPOSSingle* a, const TGPOSSingle* b) { return key(a) < key(b); });
  // The sort is stable, so of a run of rules for the same first glyph the
  // earliest comes first; it is kept and the others are marked. Their order
  // stays, so sorting again keeps the same rule.
  for (size_t i = 1; i < rules.size(); ++i)
    if (key(rules[i]) == key(rules[i - 1])) rules[i]->SetItemIndex(-1);
  // The entries are replaced directly, past Add and Delete, so the list has to report the change
  // itself.
  fItems = std::move(rules);
  ItemsChanged(nullptr);
}

// Walks from the end so that a deletion does not shift the rules still to be visited; the other
// deleting loops here do the same.
void TGPOSSingleList::DeleteMarkedGlyphs() {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    const TGlyphClass* c = Items(i)->GlyphClass();
    if (c && c->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion)) Delete(i);
  }
}

void TGPOSSingleList::DeleteMarkedItems() {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (Items(i)->ItemIndex() == -1) Delete(i);
}

void TGPOSSingleList::RemoveEmpty() {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (Items(i)->IsEmpty()) Delete(i);
}

// Compares pointers, so only rules using this very class object go; a class with equal glyphs is
// left alone.
void TGPOSSingleList::RemoveClass(const TGlyphClass* aClass) {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (Items(i)->GlyphClass() == aClass) Delete(i);
}

// Classes holding a single glyph are counted as referenced only when aIncludeSingle asks for it.
void TGPOSSingleList::ReferenceClasses(bool aIncludeSingle) {
  for (TGPOSSingle* rule : *this)
    if (TGlyphClass* c = rule->GlyphClass(); c && (aIncludeSingle || !c->IsSingleClass())) c->Reference();
}

void TGPOSSingleList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
  Clear();
  const int32_t count = ReadCheckedCount(aStream, 8, "single adjustment");
  for (int32_t i = 0; i < count; ++i) {
    auto rule = std::make_unique<TGPOSSingle>(FeatureSet(), nullptr);
    rule->LoadFromProjectStreamQM13(aStream, aVersion);
    Add(rule.release());
  }
}

void TGPOSSingleList::SaveToProjectStream(TStream& aStream) {
  WriteInt32(aStream, Count());
  for (TGPOSSingle* rule : *this) rule->SaveToProjectStreamQM14(aStream);
}

TGPOSSingleLookupSub::TGPOSSingleLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent)
    : TAbstractGPOSLookupSub(aFeatureSet, aParent), fItems(std::make_unique<TGPOSSingleList>(aFeatureSet, true)) {}

TGPOSSingleLookupSub::~TGPOSSingleLookupSub() = default;

void TGPOSSingleLookupSub::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
  TAbstractGPOSLookupSub::LoadFromProjectStreamQM13(aStream, aVersion);
  fItems->LoadFromProjectStream(aStream, aVersion);
}

void TGPOSSingleLookupSub::SaveToProjectStreamQM14(TStream& aStream) {
  TAbstractGPOSLookupSub::SaveToProjectStreamQM14(aStream);
  fItems->SaveToProjectStream(aStream);
}

// Stores only the rules whose class is marked for deletion, each with its position in the full
// list. It has to run before DeleteMarkedGlyphs, while those rules and positions still exist.
void TGPOSSingleLookupSub::SaveToUndoStream(TStream& aStream) {
  const int64_t countAt = aStream.Position();
  // A placeholder for the number of records, which is known only after the loop; the code below
  // goes back, fills it in and returns to the end.
  WriteInt32(aStream, 0);
  int32_t records = 0;
  for (int32_t i = 0; i < fItems->Count(); ++i) {
    TGPOSSingle* rule = fItems->Items(i);
    if (!rule->GlyphClass() || !rule->GlyphClass()->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion)) continue;
    WriteInt32(aStream, i);
    rule->SaveToProjectStreamQM14(aStream);
    ++records;
  }
  const int64_t end = aStream.Position();
  aStream.SetPosition(countAt);
  WriteInt32(aStream, records);
  aStream.SetPosition(end);
}

// Records were written in rising position, so inserting them in that order puts each one back in
// its old place. With rules 2 and 5 deleted, 2 goes in first, and 5 is then again the right index.
void TGPOSSingleLookupSub::LoadFromUndoStream(TStream& aStream) {
  const int32_t records = ReadCheckedCount(aStream, 12, "single adjustment undo record");
  for (int32_t r = 0; r < records; ++r) {
    const int32_t position = ReadInt32(aStream);
    // A position equal to the count is valid: it appends the rule.
    if (position < 0 || position > fItems->Count())
      RaiseError(QStringLiteral("Undo/Redo stream error: Single index out of bounds (%d)"), {position});
    auto rule = std::make_unique<TGPOSSingle>(fFeatureSet, nullptr);
    rule->LoadFromProjectStreamQM13(aStream, 12);
    fItems->Insert(position, rule.release());
  }
}

void TGPOSSingleLookupSub::SaveToUndoStreamMasters(TStream& aStream) {
  SaveMasterDeletionUndo(aStream, *fItems,
                         [](TGPOSSingle& aRule) { return aRule.Layers().ContainsMasterMarkedForDeletion(); });
}

// Each record is a flag byte, a position and a full rule. A set flag means the rule has to be
// inserted anew, as after DeleteMaster removed it with its last layer; otherwise the rule at that
// position is overwritten.
void TGPOSSingleLookupSub::LoadFromUndoStreamMasters(TStream& aStream) {
  const int32_t records = ReadCheckedCount(aStream, 13, "single adjustment master undo record");
  for (int32_t r = 0; r < records; ++r) {
    const bool recreate = ReadUInt8(aStream) != 0;
    const int32_t position = ReadInt32(aStream);
    TGPOSSingle* rule;
    if (recreate) {
      if (position < 0 || position > fItems->Count())
        RaiseError(QStringLiteral("Undo/Redo stream error: Single index out of bounds (%d)"), {position});
      rule = new TGPOSSingle(fFeatureSet, nullptr);
      // Inserted before it is loaded, so the list already holds the rule if reading raises.
      fItems->Insert(position, rule);
    } else {
      rule = fItems->Items(position);
    }
    rule->LoadFromProjectStreamQM13(aStream, 12);
  }
}

void TGPOSSingleLookupSub::Clear() {
  TAbstractGPOSLookupSub::Clear();
  fItems->Clear();
}

void TGPOSSingleLookupSub::AssignQM14(const TAbstractFeatureSetObject* aSource) {
  TAbstractGPOSLookupSub::AssignQM14(aSource);
  const auto* source = dynamic_cast<const TGPOSSingleLookupSub*>(aSource);
  if (!source) throw EFeatureSetException(QStringLiteral("Invalid class typecast"));
  fItems->AssignQM14(*source->fItems);
}

void TGPOSSingleLookupSub::LoadFromFontStream(TStream& aStream) {
  const int64_t start = aStream.Position();
  const uint16_t format = ReadUInt16BE(aStream);
  // Any other format leaves the subtable without rules.
  if (format != 1 && format != 2) return;
  const uint16_t coverageOffset = ReadUInt16BE(aStream);
  const uint16_t valueFormat = ReadUInt16BE(aStream);
  const TValueFormats fields = WordToValueFormats(valueFormat);
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  TOpenTypeCoverageTable coverage;
  if (format == 1) {
    TGPOSValueLayers value(fFeatureSet);
    // The value has to be read before the coverage, because reading the coverage moves the stream
    // away from it.
    value.ReadValueRecord(aStream, start, fields);
    gsubread::CoverageAt(aStream, start, coverageOffset, coverage);
    // Charged before any rule is made, since a few bytes of coverage can name a great many glyphs.
    // Format 2 does the same below.
    TLayoutReadBudget::ChargeObjects(coverage.Count(), "SinglePos subtable", start);
    // Format 1 stores one value for all covered glyphs; here each glyph gets its own rule with a
    // copy, so both formats load into the same shape.
    for (uint16_t g : coverage.Items()) {
      auto rule = std::make_unique<TGPOSSingle>(fFeatureSet, classes.ForceByGlyphId(g));
      rule->Layers().Assign(value);
      fItems->Add(rule.release());
    }
    return;
  }
  const uint16_t valueCount = ReadUInt16BE(aStream);
  gsubread::CoverageAt(aStream, start, coverageOffset, coverage);
  if (valueCount != coverage.Count())
    LogWarning(QStringLiteral("Coverage count does not match valuecount!! Ignoring missing values!"));
  // Back to the first value record after the coverage was read elsewhere. The format 2 header is
  // four 16-bit words: format, coverage offset, value format and value count.
  aStream.SetPosition(start + 8);
  // Record k belongs to coverage glyph k, so only indexes present in both are used. With 10 glyphs
  // and 8 values, the last two glyphs get no rule.
  const int32_t count = std::min<int32_t>(coverage.Count(), valueCount);
  TLayoutReadBudget::RequireRecords(aStream, count, ValueRecordSize(valueFormat), "SinglePos value records");
  TLayoutReadBudget::ChargeObjects(count, "SinglePos subtable", start);
  for (int32_t k = 0; k < count; ++k) {
    auto rule = std::make_unique<TGPOSSingle>(fFeatureSet, classes.ForceByGlyphId(coverage[k]));
    rule->Layers().ReadValueRecord(aStream, start, fields);
    fItems->Add(rule.release());
  }
}

// Writes format 1 when all rules share one value, else format 2. Format 2 records go out in rule
// order and are matched to glyphs by coverage index, so the rules must already be sorted by glyph.
void TGPOSSingleLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
  TAbstractGPOSLookupSub::SaveToFontStream(aStream);
  if (fItems->Count() == 0)
    throw EOTLFTableWriterException(QStringLiteral("A single adjustment subtable without rules cannot be written"));
  const bool format1 = fItems->AllValuesEqual();
  const uint16_t valueFormat = fItems->GetValueFormats();
  TOpenTypeCoverageTable coverage;
  fItems->FillCoverage(coverage);
  // Format 2 needs exactly one value per covered glyph. Format 1 is exempt, since its single value
  // also serves classes of several glyphs.
  if (!format1 && coverage.Count() != fItems->Count())
    throw EOTLFTableWriterException(QStringLiteral("Single adjustment rules must each hold one glyph to be written"));
  if (coverage.Count() > 65535)
    throw EOTLFTableWriterException(
        QStringLiteral("Too many glyphs in a single adjustment subtable (%1)").arg(coverage.Count()));
  WriteUInt16BE(aStream, format1 ? 1 : 2);
  WriteUInt16BE(aStream,
                uint16_t(aOptimizer->OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16, coverage)));
  WriteUInt16BE(aStream, valueFormat);
  if (format1) {
    // All rules are equal here, so the first one speaks for the whole subtable.
    WriteValueRecord(aStream, valueFormat, fItems->First()->Layers(), aOptimizer);
    return;
  }
  WriteUInt16BE(aStream, uint16_t(fItems->Count()));
  for (const TGPOSSingle* rule : *fItems) WriteValueRecord(aStream, valueFormat, rule->Layers(), aOptimizer);
}

void TGPOSSingleLookupSub::DeleteVarLayers() {
  for (TGPOSSingle* rule : *fItems) rule->Layers().DeleteVarLayers();
}

void TGPOSSingleLookupSub::ForceDefault(TFontMaster* aMaster) {
  for (TGPOSSingle* rule : *fItems) rule->Layers().ForceDefault(aMaster);
}

void TGPOSSingleLookupSub::ForceIntersections() {
  for (TGPOSSingle* rule : *fItems) rule->Layers().ForceIntersections();
}

void TGPOSSingleLookupSub::Reinterpolate(TFontMaster* aMaster) {
  for (TGPOSSingle* rule : *fItems) rule->Layers().Reinterpolate(aMaster);
}

// A rule that loses its last layer has no value left and is deleted as well.
void TGPOSSingleLookupSub::DeleteMaster(TFontMaster* aMaster) {
  for (int32_t i = fItems->Count() - 1; i >= 0; --i) {
    TGPOSValueLayers& layers = fItems->Items(i)->Layers();
    layers.DeleteMaster(aMaster);
    if (layers.Count() == 0) fItems->Delete(i);
  }
}

void TGPOSSingleLookupSub::ClearValues() {
  for (TGPOSSingle* rule : *fItems) rule->Layers().ClearValues();
}

// Replaces each rule of the class by one rule per glyph, all with the same values, at the same
// place in the list. An empty class leaves no rule behind.
void TGPOSSingleLookupSub::BreakClass(TGlyphClass* aClass) {
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  for (int32_t i = fItems->Count() - 1; i >= 0; --i) {
    if (fItems->Items(i)->GlyphClass() != aClass) continue;
    // Extract takes the rule out of the list without freeing it, so its layers can still be copied
    // below; it is freed at the end of this pass.
    std::unique_ptr<TGPOSSingle> old(fItems->Extract(i));
    // Each insert at i pushes the earlier ones back, so the glyphs are taken last to first. For A,
    // B, C at index 4, the inserts are C, B, A and the list ends with A, B, C at 4 to 6.
    for (int32_t k = aClass->GlyphCount() - 1; k >= 0; --k) {
      auto rule = std::make_unique<TGPOSSingle>(fFeatureSet, classes.ForceByGlyph(aClass->Glyph(k)));
      rule->Layers().Assign(old->Layers());
      fItems->Insert(i, rule.release());
    }
  }
}

int32_t TGPOSSingleLookupSub::GetFullItemCount() const {
  int32_t count = 0;
  for (const TGPOSSingle* rule : *fItems)
    if (rule->GlyphClass()) count += rule->GlyphClass()->GlyphCount();
  return count;
}

// This callback mixes in only the glyphs, with 0 for a missing class, and not the values. Equal
// hashes therefore do not prove equal subtables; Matches compares the layers too.
uint64_t TGPOSSingleLookupSub::ContentHash() const {
  return RuleListContentHash(*fItems, [](uint64_t aHash, const TGPOSSingle* aRule) {
    const TGlyphClass* c = aRule->GlyphClass();
    return MixContentHash(aHash, c ? GlyphListContentKey(c->Glyphs()) : 0);
  });
}

bool TGPOSSingleLookupSub::Matches(const TAbstractFeatureSetLookupSub* aSubTable) const {
  const TGPOSSingleLookupSub* other = MatchCandidate(this, aSubTable);
  return other && RuleListsMatch(*fItems, *other->fItems);
}

// The index is ignored because a single adjustment has just one input position. Glyphs are added
// to whatever aClass already holds.
bool TGPOSSingleLookupSub::GetInputClass(int32_t, TGlyphClass* aClass) {
  for (const TGPOSSingle* rule : *fItems)
    if (rule->GlyphClass()) aClass->AddByClass(rule->GlyphClass());
  return true;
}

// Splits a subtable whose value records would pass the 16-bit size limit. Equal values need no
// split, as format 1 writes them once.
void TGPOSSingleLookupSub::PrepareForSave() {
  if (fItems->Count() == 0 || fItems->AllValuesEqual()) return;
  const int32_t size = ValueRecordSize(fItems->GetValueFormats());
  // Without any value field the records take no space, and the division below would be by zero.
  if (size == 0) return;
  // With two fields a record takes 4 bytes, so 65515 / 4 gives 16378 rules. Of 20000 rules, 16378
  // stay and 3622 move to the new subtable.
  const int32_t most = (65535 - 20) / size;
  if (fItems->Count() <= most) return;
  TFeatureSetLookupSubList& subTables = Parent()->SubTables();
  auto* next = new TGPOSSingleLookupSub(fFeatureSet, Parent());
  // The new subtable goes directly after this one, which keeps the order in which the lookup tries
  // its rules.
  subTables.Insert(subTables.IndexOf(this) + 1, next);
  MoveItemsTo(next, most);
  next->PrepareForFontSave();
}

// The order matters. Breaking a class can give a glyph a second rule, which only the sort can find
// and mark, and the deletion needs those marks. With rules {A, B} and then A, the value from the
// class is kept for A.
void TGPOSSingleLookupSub::PrepareForFontSave() {
  BreakReferencedClasses();
  SortItems();
  DeleteMarkedItems();
}

void TGPOSSingleLookupSub::BuildExplorer(TObjectEx* aGroup, TGlyphCore* aGlyph, TGlyphClass* aGlyphClass) {
  auto* group = dynamic_cast<TOTLFExplorerGroup*>(aGroup);
  if (!group) return;
  for (TGPOSSingle* rule : *fItems) {
    // A glyph lists every rule whose class holds it, while a class lists only the rules that use
    // that same object.
    if (aGlyph && rule->GlyphClass() && rule->GlyphClass()->HoldsGlyph(aGlyph))
      group->Items().Add(std::make_unique<TOTLFExplorerGPOSSingle>(group, rule));
    if (aGlyphClass && rule->GlyphClass() == aGlyphClass)
      group->Items().Add(std::make_unique<TOTLFExplorerGPOSSingle>(group, rule));
  }
}

void TGPOSSingleLookupSub::SortItems() {
  fItems->RebuildItemIndexes();
  fItems->SortByGlyphIndex();
}

// The converter is given sorted glyph rules without repeats, so breaking, sorting and deleting
// come first. The rules are sorted again afterwards because the conversion changes them.
void TGPOSSingleLookupSub::AutoClass() {
  BreakReferencedClasses();
  fItems->RebuildItemIndexes();
  fItems->SortByGlyphIndex();
  fItems->DeleteMarkedItems();
  TAdvancedSingleToClassKernConverter(FeatureSet()).ConvertSingleLookupSub(this);
  fItems->SortByGlyphIndex();
}

bool TGPOSSingleLookupSub::ItemExists(const TGlyphClass* aClass) const {
  TGPOSSingle* rule;
  return fItems->FindSingle(aClass, rule);
}

// Moves the rules from aFirst onward, in order, and hands over their ownership. Extraction is
// always at aFirst because the rest close up: with five rules and aFirst 3, old rules 3 and 4 both
// leave from index 3.
void TGPOSSingleLookupSub::MoveItemsTo(TGPOSSingleLookupSub* aSubTable, int32_t aFirst) {
  while (fItems->Count() > aFirst) aSubTable->fItems->Add(fItems->Extract(aFirst));
}

void TGPOSSingleLookup::Optimize() {
  for (TAbstractFeatureSetLookupSub* sub : SubTables()) static_cast<TGPOSSingleLookupSub*>(sub)->Items().RemoveEmpty();
}

// Copies the values of one source master into aDstMaster. Rules are matched by class name over all
// subtables of this lookup, and a missing rule is created only if this font has all of its glyphs.
void TGPOSSingleLookup::ImportMaster(TFontMaster* aDstMaster, TAbstractFeatureSetLookup* aSrcLookup,
                                     TFontMaster* aSrcMaster) {
  if (SubTables().Count() == 0 || !aDstMaster || !aSrcLookup) return;
  TFontCore* font = FeatureSet()->FontContainer();
  TGlyphClassList& classes = FeatureSet()->GlyphClasses();
  TGPOSSingleLookupSub* target = nullptr;
  for (int32_t s = 0; s < aSrcLookup->SubTables().Count(); ++s) {
    // Once the source has more subtables than this lookup, target stays at the last one. With two
    // here and four there, new rules from source subtables 2 and 3 go into subtable 1. The first
    // pass always sets it, as an empty lookup returned above.
    if (s < SubTables().Count()) target = static_cast<TGPOSSingleLookupSub*>(SubTables().Items(s));
    const auto* source = dynamic_cast<const TGPOSSingleLookupSub*>(aSrcLookup->SubTables().Items(s));
    if (!source) continue;
    for (const TGPOSSingle* rule : source->Items()) {
      const TGlyphClass* sourceClass = rule->GlyphClass();
      if (!sourceClass) continue;
      TGPOSSingle* found = FindSingleByName(sourceClass->Name());
      if (!found) {
        TGlyphClass* glyphClass = nullptr;
        if (sourceClass->IsSingleClass()) {
          if (sourceClass->GlyphCount() == 0 || !classes.ForceByGlyphName(sourceClass->Glyph(0)->Name(), glyphClass) ||
              !glyphClass || glyphClass->GlyphCount() == 0)
            continue;
        } else {
          // A class of that name already in this font is used as it is, with its own glyphs; only
          // a missing class is built from the source's glyph names.
          glyphClass = classes.GetClassByName(sourceClass->Name());
          if (!glyphClass) {
            glyphClass = classes.ForceByName(sourceClass->Name());
            bool complete = true;
            for (const TGlyphCore* g : sourceClass->Glyphs()) {
              TGlyphCore* own = nullptr;
              if (font && font->GlyphByName(g->Name(), own) && own)
                glyphClass->AddUniqueByGlyph(own);
              else
                complete = false;
            }
            if (!complete) continue;
          }
        }
        // FindSingleByName compares class names, so the name must equal the source's for later
        // rules and imports to find this one.
        glyphClass->SetName(sourceClass->Name());
        found = new TGPOSSingle(FeatureSet(), glyphClass);
        target->Items().Add(found);
        // A new rule gets a layer for every master of this font, and the imported value then fills
        // the one for aDstMaster.
        if (TFontMasters* masters = FeatureSet()->FontMasters())
          for (int32_t m = 0; m < masters->Count(); ++m) found->Layers().ForceMaster(masters->Items(m));
      }
      // The source master's own value, or one interpolated where the rule
      // holds none for it.
      if (rule->Layers().Count() > 0)
        found->Layers().ForceMaster(aDstMaster)->Value().Assign(
            TAbstractGPOSLookupSub::ValueAtLayer(rule->Layers(), aSrcMaster));
    }
  }
}

TGPOSSingle* TGPOSSingleLookup::FindSingleByName(const QString& aName) const {
  for (TAbstractFeatureSetLookupSub* sub : SubTables())
    for (TGPOSSingle* rule : static_cast<TGPOSSingleLookupSub*>(sub)->Items())
      if (rule->GlyphClass() && rule->GlyphClass()->Name() == aName) return rule;
  return nullptr;
}

// Collects the glyphs at which ApplyAt can succeed, skipping rules without a class just as ApplyAt
// does. They are appended, and a glyph held by two rules appears twice.
bool TGPOSSingleLookupSub::StartGlyphs(std::vector<const TGlyphCore*>& aGlyphs) {
  for (const TGPOSSingle* rule : *fItems)
    if (const TGlyphClass* glyphs = rule->GlyphClass())
      aGlyphs.insert(aGlyphs.end(), glyphs->Glyphs().begin(), glyphs->Glyphs().end());
  return true;
}

// The first rule in list order that holds the glyph wins and ends the search, even if its value is
// zero. This agrees with SortByGlyphIndex, which keeps the earliest of several rules for the same
// glyph.
bool TGPOSSingleLookupSub::ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t) {
  if (aScriptSegment->AtBreakPoint() || !aScriptSegment->ValidIndex(aIndex)) return false;
  TGlyphCore* glyph = aScriptSegment->Items(aIndex)->Glyph();
  for (TGPOSSingle* rule : *fItems) {
    if (!rule->GlyphClass() || !rule->GlyphClass()->HoldsGlyph(glyph)) continue;
    aScriptSegment->StoreSingle(aIndex, rule, glyph, ValueAtSegment(rule->Layers(), aScriptSegment));
    return true;
  }
  return false;
}

}  // namespace qm
