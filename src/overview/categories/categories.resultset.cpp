/*
 * Supplies the rows a category puts into a result set, the texts and figures each row shows, and
 * the handling of the sets themselves. TRow::Create wraps a glyph or a character in row data and
 * adds the row to the set, which deletes it later if it owns its rows. Row data reads most values
 * from the glyph container when asked, so that container must outlive the row. A virtual set
 * borrows the rows of another set to order them differently.
 */
#include "overview/categories/categories.resultset.h"

#include <algorithm>

#include "document/characterlist.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.completeness.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/glyphcontainer.h"
#include "fontdata/characterunit.h"
#include "fontdata/characterunit.text.h"
#include "foundation/texts.glyphstatus.h"
#include "foundation/utils.garbagecollector.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"

namespace qm {

namespace {
// Inclusive limit: 2500 code points are still listed, while 2501 give the text "2501 code-points".
constexpr int32_t kMaxCodePointsAsText = 2500;
}

// ---- row data

int32_t TAbstractRowData::GlyphIndex() const { return fGlyphContainer->GlyphIndex(); }
QString TAbstractRowData::Name() const { return fGlyphContainer->Name(); }
TTagType TAbstractRowData::GlyphTagType() const { return fGlyphContainer->TagObject().TagType(); }

// -1 stands for a tag of another kind; the index is read only when the tag holds one.
int32_t TAbstractRowData::GlyphTagData() const {
  const TTagObject& tag = fGlyphContainer->TagObject();
  return tag.TagType() == TTagType::ttIndex ? tag.TagIndex() : -1;
}

// A glyph without a default master layer reports gtEmpty, so callers cannot tell it from an
// outline of that type.
TGlyphType TAbstractRowData::MasterOutlineType() const {
  TGlyphLayerMaster* layer = fGlyphContainer->Layers().DefaultMaster();
  return layer ? layer->Outline().GlyphType() : TGlyphType::gtEmpty;
}

bool TAbstractRowData::HasColor() const { return fGlyphContainer->HasColor(); }

// 0 can be a real bearing or mean that there is no default master layer. RSB and Width answer in
// the same way.
int32_t TAbstractRowData::LSB() const {
  TGlyphLayerMaster* layer = fGlyphContainer->Layers().DefaultMaster();
  return layer ? layer->Metrics().IntValueLSBSlanted() : 0;
}

int32_t TAbstractRowData::RSB() const {
  TGlyphLayerMaster* layer = fGlyphContainer->Layers().DefaultMaster();
  return layer ? layer->Metrics().IntValueRSBSlanted() : 0;
}

int32_t TAbstractRowData::Width() const {
  TGlyphLayerMaster* layer = fGlyphContainer->Layers().DefaultMaster();
  return layer ? layer->Metrics().IntValueAW() : 0;
}

// The code point comes from the concrete row: a character row gives its own, a glyph row the first
// one of its glyph.
QString TAbstractRowData::CodePointsAsChar(bool aSymbol) const { return CodepointToDisplayText(CodePoint(), aSymbol); }

// The layer part has three cases: the outline type when the glyph has this layer, one text when it
// has no layers at all, and another when it has only other layers.
QString TAbstractRowData::GetHint(const TBaseLayer* aLayer) const {
  QString layerText;
  if (TGlyphLayerMaster* layer = fGlyphContainer->Layers().FindByLayer(aLayer))
    layerText = GlyphTypeStatusText(int(layer->Outline().GlyphType()));
  else if (fGlyphContainer->Layers().IsEmpty())
    layerText = GlyphStatusText(QStringLiteral("GlyphStatus.NoLayers"));
  else
    layerText = GlyphStatusText(QStringLiteral("GlyphStatus.Interpolating"));
  const int32_t index = fGlyphContainer->GlyphIndex();
  // A negative index shows as empty text. The index is passed as text, which is why the fallback
  // pattern below uses %s for it.
  const QString indexText = index < 0 ? QString() : QString::number(index);
  try {
    return Format(GlyphStatusText(QStringLiteral("GlyphStatus.GlyphHint")), {indexText, layerText, fGlyphContainer->Name()});
  } catch (const EConvertError&) {
    // A translation whose format does not fit the arguments.
    return SafeFormat(QStringLiteral("Glyph #%s - %s - %s"), {indexText, layerText, fGlyphContainer->Name()});
  }
}

// The qm:: is required: inside the class the plain name finds this member, which hides the free
// function. The same holds for IsIncomplete.
bool TRowGlyphData::MissingOutlines() const { return qm::MissingOutlines(*fGlyphContainer); }
// Glyph rows are identified by glyph index and character rows by code point. The two ranges
// overlap: glyph 65 and character U+0041 both give 65, so an Id is only meaningful together with
// the kind of row.
int32_t TRowGlyphData::Id() const { return fGlyphContainer->GlyphIndex(); }
int32_t TRowGlyphData::CodePoint() const { return fGlyphContainer->FirstCodePoint(); }

QString TRowGlyphData::CodePointsAsString() const {
  const TCharacterSelection& codepoints = fGlyphContainer->CodePoints();
  if (codepoints.Count() <= kMaxCodePointsAsText) return codepoints.ToStringEx(false);
  return QStringLiteral("%1 code-points").arg(codepoints.Count());
}

QString TRowGlyphData::CodePointsAsString(int aMaxLength) const {
  const TCharacterSelection& codepoints = fGlyphContainer->CodePoints();
  if (codepoints.Count() <= kMaxCodePointsAsText) return CodePointRangeText(codepoints, false, aMaxLength);
  // The summary is simply cut, so with aMaxLength 4 "2501 code-points" becomes "2501".
  return CodePointsAsString().left(aMaxLength);
}

bool TRowGlyphData::IsIncomplete() const { return qm::IsIncomplete(*fGlyphContainer); }

// The glyph is read from the character once, at construction.
TRowCharacterData::TRowCharacterData(TCharacterContainer* aChar)
    : TAbstractRowData(aChar->Glyph()), fCharacterContainer(aChar) {}

bool TRowCharacterData::MissingOutlines() const { return fCharacterContainer->MissingOutlines(); }
int32_t TRowCharacterData::Id() const { return int32_t(fCharacterContainer->Codepoint()); }
int32_t TRowCharacterData::CodePoint() const { return int32_t(fCharacterContainer->Codepoint()); }
QString TRowCharacterData::CodePointsAsString() const {
  return FormatIntegerAsCodePoint(int32_t(fCharacterContainer->Codepoint()));
}
bool TRowCharacterData::IsIncomplete() const { return qm::IsIncomplete(*fCharacterContainer); }

// ---- rows

TRow* TRow::Create(TResultSet& aResultSet, TCharacterContainer* aChar) {
  // The row gets the set's address for its later group lookup, then Add hands it to the set.
  // Callers must not delete the returned pointer when the set owns its rows.
  auto* row = new TRow(&aResultSet, std::make_unique<TRowCharacterData>(aChar));
  aResultSet.Add(row);
  return row;
}

TRow* TRow::Create(TResultSet& aResultSet, TGlyphContainer* aGlyph) {
  auto* row = new TRow(&aResultSet, std::make_unique<TRowGlyphData>(aGlyph));
  aResultSet.Add(row);
  return row;
}

TRow* TRow::Create(TResultSet& aResultSet, TGlyphContainer* aGlyph, int32_t aPaletteEntryIndex) {
  auto* row = new TRow(&aResultSet, std::make_unique<TRowColorGlyphData>(aGlyph, aPaletteEntryIndex));
  aResultSet.Add(row);
  return row;
}

// Looked up at each call, so a changed caption shows at once. A row without a set, or with an id
// the groups do not know, gives an empty text.
QString TRow::GroupName() const { return fResultSet ? fResultSet->Groups().GetGroupCaption(fGroupId) : QString(); }

// ---- groups and sets

QString TResultSetGroups::GetGroupCaption(int32_t aIndex) const {
  // Searches by the entry's Index value, not its position; with duplicates the first entry wins.
  for (const TEntry& entry : fGroups)
    if (entry.Index == aIndex) return entry.Caption;
  return QString();
}

TResultSet::~TResultSet() {
  // A set that borrows rows must have this flag off, or the same rows would be deleted twice.
  if (fOwnsObjects)
    for (TRow* row : fRows) delete row;
}

TRow* TResultSet::Items(int aIndex) const {
  // Tested before the cast, which would turn a negative index into a huge one.
  if (!ValidIndex(aIndex))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(aIndex));
  return fRows[size_t(aIndex)];
}

// Copies the pointers, not the rows, so the source set must outlive the result if it owns them.
// Each row still refers to the set it was created in and takes its group caption from there. Rows
// added to the source later do not appear.
std::unique_ptr<TVirtualResultSet> TVirtualResultSet::CreateFrom(const TResultSet& aResultSet) {
  auto result = std::make_unique<TVirtualResultSet>();
  result->fRows = std::vector<TRow*>(aResultSet.begin(), aResultSet.end());
  return result;
}

void TVirtualResultSet::SortByGroupId() {
  // The sort is not stable: rows of one group may change their order among themselves. Only this
  // set's pointers move; the source keeps its order.
  std::sort(fRows.begin(), fRows.end(), [](TRow* a, TRow* b) { return a->GroupId() < b->GroupId(); });
}

void ReplaceResultSet(std::unique_ptr<TResultSet>& aHeld, std::unique_ptr<TResultSet> aNew) {
  // The holder gets the new set before the old one is handed to the collector, so it never refers
  // to a set that is being disposed of. A null aNew leaves the holder empty, and an empty holder
  // has nothing to collect.
  std::unique_ptr<TResultSet> old = std::move(aHeld);
  aHeld = std::move(aNew);
  if (old) TGarbageCollector::Collect(std::move(old));
}

}  // namespace qm
