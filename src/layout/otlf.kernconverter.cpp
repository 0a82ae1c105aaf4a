/*
 * Replaces groups of glyph-level positioning rules that share the same values by class rules.
 * Convert visits the lookups and hands each single or pair subtable to its converter. Single rules
 * are simply grouped by equal value keys. For pairs, the glyphs are first split by side bearing,
 * and each combination of a left and a right group becomes a grid of cells looked up in a search
 * tree over the rules. The most frequent value pair is then marked, lines are hidden until a fully
 * marked block remains, and that block becomes one class rule; this repeats until no value pair is
 * frequent enough. Grid, tree and lookup refer to the same rules by plain pointers, so a rule that
 * goes must leave all three.
 */
#include "layout/otlf.kernconverter.h"

#include <algorithm>

#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.gpos.values.h"
#include "outline/fontcore.h"
#include "outline/glyphcore.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Single and pair rules grouped by four or more equal values.
constexpr int32_t kMinGroup = 4;

// Adds five numbers, the first telling whether a value exists. A missing value gives 0,0,0,0,0 and
// a present value of zeros gives 1,0,0,0,0, so the two do not compare equal.
void AppendValue(TKernValueKey& aKey, const TOTGPOSValue* aValue) {
  aKey.push_back(aValue ? 1 : 0);
  aKey.push_back(aValue ? aValue->XPlacement : 0);
  aKey.push_back(aValue ? aValue->YPlacement : 0);
  aKey.push_back(aValue ? aValue->XAdvance : 0);
  aKey.push_back(aValue ? aValue->YAdvance : 0);
}

int32_t FirstCodePoint(const TGlyphCore* aGlyph) { return aGlyph ? aGlyph->FirstCodePoint() : -1; }

// A glyph without metrics counts as having bearing 0 and is grouped with glyphs that really have
// 0.
int32_t SideBearing(const TGlyphCore* aGlyph, bool aRight) {
  const TOutlineMetrics* metrics = aGlyph ? aGlyph->DefaultMetrics() : nullptr;
  if (!metrics) return 0;
  return aRight ? metrics->IntValueRSB() : metrics->IntValueLSB();
}

// A class of the glyphs: an equal class of the list when there is one,
// else a new one named from the prefix.
TGlyphClass* SharedAutoClass(TOpenTypeFeatureSet* aSet, std::unique_ptr<TGlyphClass> aClass, const QString& aPrefix) {
  TGlyphClassList& classes = aSet->GlyphClasses();
  TGlyphClass* found = nullptr;
  // On a match the new class is still owned by aClass and is freed on return; the caller gets the
  // class already in the list.
  if (classes.FindByClass(aClass.get(), found) && found) return found;
  TGlyphClass* added = aClass.release();
  classes.Add(added);
  classes.CreateUniqueAutoClassName(added, aPrefix);
  return added;
}

}  // namespace

// The key lists the values of each master in master order, so two keys are equal only if the rules
// agree in every master. Two masters give ten numbers, with a layer missing for a master still
// filling its five. Without masters the first layer alone is used. Keys are comparable only within
// one feature set.
TKernValueKey KernValueKey(const TGPOSValueLayers& aLayers) {
  TKernValueKey key;
  const TFontMasters* masters = aLayers.FeatureSet() ? aLayers.FeatureSet()->FontMasters() : nullptr;
  if (!masters || masters->Count() == 0) {
    const TGPOSValueLayerMasterPrimary* layer = aLayers.Count() > 0 ? aLayers.Items(0) : nullptr;
    AppendValue(key, layer ? &layer->Value() : nullptr);
    return key;
  }
  for (int32_t m = 0; m < masters->Count(); ++m) {
    const TGPOSValueLayerMasterPrimary* layer = aLayers.FindByLayer(masters->Items(m));
    AppendValue(key, layer ? &layer->Value() : nullptr);
  }
  return key;
}

// ---- the base

TAbstractKernConverter::TAbstractKernConverter(TOpenTypeFeatureSet* aFeatureSet)
    : fFontContainer(aFeatureSet ? aFeatureSet->FontContainer() : nullptr), fFeatureSet(aFeatureSet) {}

TAbstractKernConverter::~TAbstractKernConverter() = default;

void TAbstractKernConverter::Convert() {
  ConvertLookups();
  AfterConvert();
}

// Lookups that are neither single nor pair positioning are left as they are. Sorting follows the
// conversion because merged rules are simply added to the list.
void TAbstractKernConverter::ConvertLookups() {
  for (TAbstractFeatureSetLookup* lookup : fFeatureSet->Lookups()) {
    if (auto* single = dynamic_cast<TGPOSSingleLookup*>(lookup)) {
      ConvertSingleLookup(single);
      lookup->SortItems();
    } else if (auto* pair = dynamic_cast<TGPOSPairLookup*>(lookup)) {
      ConvertPairLookup(pair);
      lookup->SortItems();
    }
  }
}

void TAbstractKernConverter::ConvertPairLookup(TGPOSPairLookup* aLookup) {
  for (int32_t i = 0; i < aLookup->SubTables().Count(); ++i)
    if (auto* sub = dynamic_cast<TGPOSPairLookupSub*>(aLookup->SubTables().Items(i))) ConvertPairLookupSub(sub);
}

void TAbstractKernConverter::ConvertSingleLookup(TGPOSSingleLookup* aLookup) {
  for (int32_t i = 0; i < aLookup->SubTables().Count(); ++i)
    if (auto* sub = dynamic_cast<TGPOSSingleLookupSub*>(aLookup->SubTables().Items(i))) ConvertSingleLookupSub(sub);
}

// ---- single adjustment

void TAdvancedSingleToClassKernConverter::ConvertSingleLookupSub(TGPOSSingleLookupSub* aLookupSub) {
  // Rules with one common value key, in the order they were met.
  struct TRow {
    TKernValueKey Value;
    std::vector<TGPOSSingle*> Entries;
  };
  std::vector<TRow> rows;
  for (TGPOSSingle* rule : aLookupSub->Items()) {
    const TKernValueKey key = KernValueKey(rule->Layers());
    auto row = std::find_if(rows.begin(), rows.end(), [&key](const TRow& r) { return r.Value == key; });
    if (row == rows.end()) {
      rows.push_back(TRow{key, {}});
      row = rows.end() - 1;
    }
    row->Entries.push_back(rule);
  }
  // Grouping is complete before this point, because the loop above walks the very list that is
  // changed from here on.
  TGPOSSingleList& items = aLookupSub->Items();
  for (const TRow& row : rows) {
    // Three rules of equal value stay as they are; four become one class rule.
    if (int32_t(row.Entries.size()) < kMinGroup) continue;
    auto c = std::make_unique<TGlyphClass>(fFeatureSet, TGlyphClassSource::gcsAuto);
    auto merged = std::make_unique<TGPOSSingle>(fFeatureSet, nullptr);
    // Every master's values go with the class rule.
    merged->Layers().Assign(row.Entries.front()->Layers());
    // The glyph is read before its rule leaves the list, and the values were copied from the first
    // entry before any removal.
    for (TGPOSSingle* entry : row.Entries) {
      TGlyphCore* glyph = nullptr;
      if (entry->GlyphClass() && entry->GlyphClass()->TryGetPrimaryGlyph(glyph)) c->AddGlyph(glyph);
      items.Remove(entry);
    }
    merged->SetGlyphClass(SharedAutoClass(fFeatureSet, std::move(c), QStringLiteral("SingleClass")));
    items.Add(merged.release());
  }
}

// ---- the search tree

void TKernPairSearchTree::BuildFromLookup(TGPOSPairLookupSub* aLookup) {
  Clear();
  // The tree depends on this order: rules with the same left glyph must be neighbours to share one
  // node, and both levels must rise by glyph index for the binary search in FindPair.
  aLookup->SortItems();
  TLevel1Node* current = nullptr;
  for (TGPOSPair* pair : aLookup->Items()) {
    const TGlyphClass* first = pair->ClassFirst();
    const TGlyphClass* second = pair->ClassSecond();
    // Only rules of one glyph against one glyph enter the tree; existing class rules take no part
    // in the conversion.
    if (!first || !second || first->GlyphCount() != 1 || second->GlyphCount() != 1) continue;
    TGlyphCore* left = first->Glyph(0);
    if (!current || current->Glyph != left) {
      fLevel1.push_back(std::make_unique<TLevel1Node>());
      current = fLevel1.back().get();
      current->Glyph = left;
    }
    auto node = std::make_unique<TLevel2Node>();
    node->Glyph = second->Glyph(0);
    node->Pair = pair;
    current->Level2.push_back(std::move(node));
  }
}

// Searches the left glyph first and then the right glyph among its partners, each by halving the
// range. aNode is null whenever the result is false. The tree keeps ownership of the node, which
// stays valid until RemoveMarked or Clear.
bool TKernPairSearchTree::FindPair(const TGlyphCore* aLeftGlyph, const TGlyphCore* aRightGlyph,
                                   TLevel2Node*& aNode) const {
  aNode = nullptr;
  auto search = [](const auto& aNodes, const TGlyphCore* aGlyph) -> int32_t {
    int32_t low = 0, high = int32_t(aNodes.size()) - 1;
    while (low <= high) {
      const int32_t middle = low + (high - low) / 2;
      const int32_t at = aNodes[size_t(middle)]->Glyph->GlyphIndex();
      if (at < aGlyph->GlyphIndex())
        low = middle + 1;
      else if (at > aGlyph->GlyphIndex())
        high = middle - 1;
      else
        return middle;
    }
    return -1;
  };
  if (!aLeftGlyph || !aRightGlyph) return false;
  const int32_t l1 = search(fLevel1, aLeftGlyph);
  if (l1 < 0) return false;
  const auto& level2 = fLevel1[size_t(l1)]->Level2;
  const int32_t l2 = search(level2, aRightGlyph);
  if (l2 < 0) return false;
  aNode = level2[size_t(l2)].get();
  return true;
}

// Drops marked nodes and then left glyphs that have no partner left. Going backwards keeps the
// remaining indexes valid, and erasing preserves the order FindPair needs. Pointers to marked
// nodes dangle afterwards, so grid cells must have let go of them.
void TKernPairSearchTree::RemoveMarked() {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    auto& level2 = fLevel1[size_t(i)]->Level2;
    std::erase_if(level2, [](const std::unique_ptr<TLevel2Node>& aNode) { return aNode->Marked; });
    if (level2.empty()) fLevel1.erase(fLevel1.begin() + i);
  }
}

// ---- the grid

TKernGridColumn* TKernGrid::AddRow(TFontKerningClass* aClass, TGlyphCore* aGlyph) {
  // The grid owns its lines one by one, so the returned pointer survives growth of the vector.
  // fRowCount is the number of visible rows, which come first in the vector; hidden ones follow.
  // Lines are therefore added while nothing is hidden.
  fRows.push_back(std::make_unique<TKernGridColumn>(aClass, aGlyph));
  ++fRowCount;
  return fRows.back().get();
}

TKernGridColumn* TKernGrid::AddColumn(TFontKerningClass* aClass, TGlyphCore* aGlyph) {
  fColumns.push_back(std::make_unique<TKernGridColumn>(aClass, aGlyph));
  ++fColumnCount;
  return fColumns.back().get();
}

// The cell is appended to both lines, so the order of calls sets the indexes: a row's cells are
// indexed by column and a column's cells by row. BuildGrid fills row after row to make that hold.
TKernGridCell* TKernGrid::AddCell(TKernGridColumn* aRow, TKernGridColumn* aCol) {
  fCells.push_back(std::make_unique<TKernGridCell>());
  TKernGridCell* cell = fCells.back().get();
  cell->Row = aRow;
  cell->Col = aCol;
  aRow->Cells.push_back(cell);
  aCol->Cells.push_back(cell);
  return cell;
}

// Checked against the visible count, so a hidden row is out of range although it still exists.
TKernGridColumn* TKernGrid::GetRow(int32_t aIndex) const {
  if (aIndex < 0 || aIndex >= fRowCount) RaiseError(QStringLiteral("Row index out of bounds (%d)"), {aIndex});
  return fRows[size_t(aIndex)].get();
}

TKernGridColumn* TKernGrid::GetColumn(int32_t aIndex) const {
  if (aIndex < 0 || aIndex >= fColumnCount) RaiseError(QStringLiteral("Column index out of bounds (%d)"), {aIndex});
  return fColumns[size_t(aIndex)].get();
}

// A line's weight is its number of marked cells among the visible crossing lines. Both totals
// count the same cells from two directions: three rows by two columns with five marked cells give
// 5 and 5.
void TKernGrid::CalculateWeights() {
  fColumnWeight = 0;
  for (int32_t c = 0; c < fColumnCount; ++c) {
    TKernGridColumn* col = fColumns[size_t(c)].get();
    col->Weight = 0;
    for (int32_t r = 0; r < fRowCount; ++r) col->Weight += col->Cells[size_t(r)]->Marked ? 1 : 0;
    fColumnWeight += col->Weight;
  }
  fRowWeight = 0;
  for (int32_t r = 0; r < fRowCount; ++r) {
    TKernGridColumn* row = fRows[size_t(r)].get();
    row->Weight = 0;
    for (int32_t c = 0; c < fColumnCount; ++c) row->Weight += row->Cells[size_t(c)]->Marked ? 1 : 0;
    fRowWeight += row->Weight;
  }
}

// Swaps the column with the last visible one and shortens the visible range. Hiding index 1 of A B
// C D leaves A D C visible with B behind them. Nothing is destroyed, so Reset can bring it back.
void TKernGrid::HideColumn(int32_t aIndex) {
  // Called just for its range check, before the index is used.
  GetColumn(aIndex);
  const int32_t last = fColumnCount - 1;
  std::swap(fColumns[size_t(aIndex)], fColumns[size_t(last)]);
  // Hidden rows are swapped too; otherwise their cells would no longer match the column order once
  // Reset shows them again.
  for (const auto& row : fRows) std::swap(row->Cells[size_t(aIndex)], row->Cells[size_t(last)]);
  --fColumnCount;
}

// Mirror of HideColumn: here the cells of all columns, hidden ones included, follow the swap.
void TKernGrid::HideRow(int32_t aIndex) {
  GetRow(aIndex);
  const int32_t last = fRowCount - 1;
  std::swap(fRows[size_t(aIndex)], fRows[size_t(last)]);
  for (const auto& col : fColumns) std::swap(col->Cells[size_t(aIndex)], col->Cells[size_t(last)]);
  --fRowCount;
}

// Searches the visible columns only, so hiding the same column twice raises the error.
void TKernGrid::HideColumn(const TKernGridColumn* aCol) {
  for (int32_t i = 0; i < fColumnCount; ++i)
    if (fColumns[size_t(i)].get() == aCol) return HideColumn(i);
  RaiseError(QStringLiteral("DeleteColumn failed, column not in columnlist!!"));
}

void TKernGrid::HideRow(const TKernGridColumn* aRow) {
  for (int32_t i = 0; i < fRowCount; ++i)
    if (fRows[size_t(i)].get() == aRow) return HideRow(i);
  RaiseError(QStringLiteral("DeleteRow failed, row not in rowlist!!"));
}

namespace {
// Picks the visible line with the fewest marked cells, and on equal weight the one with the higher
// first code point. Weights 2, 1, 1 with code points 65, 66, 86 give the last line. The result is
// null when no line is visible.
TKernGridColumn* Lowest(const std::vector<std::unique_ptr<TKernGridColumn>>& aLines, int32_t aCount) {
  TKernGridColumn* best = nullptr;
  for (int32_t i = 0; i < aCount; ++i) {
    TKernGridColumn* line = aLines[size_t(i)].get();
    if (!best || line->Weight < best->Weight ||
        (line->Weight == best->Weight && FirstCodePoint(line->Glyph) > FirstCodePoint(best->Glyph)))
      best = line;
  }
  return best;
}
}  // namespace

TKernGridColumn* TKernGrid::LowestWeightCol() const { return Lowest(fColumns, fColumnCount); }
TKernGridColumn* TKernGrid::LowestWeightRow() const { return Lowest(fRows, fRowCount); }

// Shows all lines again, in whatever order the swaps left them. That is harmless because the cells
// moved along with their lines.
void TKernGrid::Reset() {
  fColumnCount = int32_t(fColumns.size());
  fRowCount = int32_t(fRows.size());
}

void TKernGrid::Clear() {
  fCells.clear();
  fColumns.clear();
  fRows.clear();
  fColumnCount = fRowCount = fColumnWeight = fRowWeight = 0;
}

// ---- value pairs

void TValuePairList::Reference(const TKernValueKey& aValue1, const TKernValueKey& aValue2, TGPOSPair* aSource) {
  // The first pair seen with these values stays as the source from which the class rule later
  // copies its layers.
  for (TValuePair& item : fItems)
    if (item.Value1 == aValue1 && item.Value2 == aValue2) {
      ++item.Count;
      return;
    }
  fItems.push_back(TValuePair{aValue1, aValue2, aSource, 1});
}

void TValuePairList::SortByCountHighToLow() {
  // A stable sort, so among equally frequent values the one met first stays in front and the
  // result is repeatable.
  std::stable_sort(fItems.begin(), fItems.end(), [](const TValuePair& a, const TValuePair& b) { return a.Count > b.Count; });
}

// ---- pair adjustment

TAdvancedPairToClassKernConverter::TAdvancedPairToClassKernConverter(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractKernConverter(aFeatureSet),
      fClassesLeft(std::make_unique<TFontKerningClasses>(aFeatureSet ? aFeatureSet->FontContainer() : nullptr)),
      fClassesRight(std::make_unique<TFontKerningClasses>(aFeatureSet ? aFeatureSet->FontContainer() : nullptr)) {}

TAdvancedPairToClassKernConverter::~TAdvancedPairToClassKernConverter() = default;

// Collects each glyph used alone on the left or right side once, then splits each side by bearing.
// A glyph lands in exactly one group per side.
void TAdvancedPairToClassKernConverter::BuildGroups() {
  fClassesLeft->Clear();
  fClassesRight->Clear();
  std::vector<TGlyphCore*> firsts, seconds;
  for (const TGPOSPair* pair : fLookup->Items()) {
    const TGlyphClass* first = pair->ClassFirst();
    const TGlyphClass* second = pair->ClassSecond();
    if (first && first->GlyphCount() == 1 && std::find(firsts.begin(), firsts.end(), first->Glyph(0)) == firsts.end())
      firsts.push_back(first->Glyph(0));
    if (second && second->GlyphCount() == 1 &&
        std::find(seconds.begin(), seconds.end(), second->Glyph(0)) == seconds.end())
      seconds.push_back(second->Glyph(0));
  }
  auto group = [](std::vector<TGlyphCore*>& aGlyphs, bool aRight, TFontKerningClasses& aGroups) {
    std::vector<std::pair<int32_t, TGlyphCore*>> keyed;
    for (TGlyphCore* g : aGlyphs) keyed.emplace_back(SideBearing(g, aRight), g);
    // The glyph index settles equal bearings, so the groups do not depend on the order of the
    // rules.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : a.second->GlyphIndex() < b.second->GlyphIndex();
    });
    TFontKerningClass* current = nullptr;
    int32_t previous = 0;
    for (const auto& [bearing, glyph] : keyed) {
      // The test for a missing group is needed because previous starts at 0, which can also be the
      // first bearing. Bearings 20, 20, 35 give two groups.
      if (!current || bearing != previous) {
        current = new TFontKerningClass();
        aGroups.Add(current);
      }
      current->Glyphs().Add(glyph);
      previous = bearing;
    }
  };
  // Left glyphs are grouped by their right bearing and right glyphs by their left one, the two
  // sides that face each other in a pair.
  group(firsts, true, *fClassesLeft);
  group(seconds, false, *fClassesRight);
}

void TAdvancedPairToClassKernConverter::ConvertPairLookupSub(TGPOSPairLookupSub* aLookupSub) {
  fLookup = aLookupSub;
  BuildGroups();
  fSearchTree.BuildFromLookup(fLookup);
  // As groups on one side do not overlap, a glyph pair belongs to one grid only, and the order of
  // the grids does not change which cells compete.
  for (TFontKerningClass* left : *fClassesLeft)
    for (TFontKerningClass* right : *fClassesRight) {
      BuildGrid(left, right);
      ProcessGrid();
    }
  // Grid and tree hold plain pointers to rules of this subtable, so they are emptied before it is
  // left.
  fGrid.Clear();
  fSearchTree.Clear();
}

// Builds the full product of both groups. A combination without a rule still gets a cell, with a
// null Pair, which can never be marked and so keeps the class rule from covering a pair that had
// no value.
void TAdvancedPairToClassKernConverter::BuildGrid(TFontKerningClass* aLeft, TFontKerningClass* aRight) {
  fGrid.Clear();
  for (int32_t r = 0; r < aLeft->Glyphs().Count(); ++r) {
    TGlyphCore* a = aLeft->Glyphs().Items(r);
    TKernGridColumn* row = fGrid.AddRow(aLeft, a);
    for (int32_t c = 0; c < aRight->Glyphs().Count(); ++c) {
      TGlyphCore* b = aRight->Glyphs().Items(c);
      // Columns are created while the first row is filled; later rows reuse them by index.
      TKernGridColumn* col = r == 0 ? fGrid.AddColumn(aRight, b) : fGrid.GetColumn(c);
      TKernGridCell* cell = fGrid.AddCell(row, col);
      TKernPairSearchTree::TLevel2Node* node = nullptr;
      if (fSearchTree.FindPair(a, b, node)) {
        cell->Pair = node->Pair;
        cell->Data = node;
      }
    }
  }
}

// Counts how often each combination of first and second values occurs in the grid. Cells already
// taken by an earlier round have a null Pair and no longer count.
void TAdvancedPairToClassKernConverter::CalculateReferences(TValuePairList& aList) {
  aList.Clear();
  for (const auto& cell : fGrid.Cells())
    if (cell->Pair)
      aList.Reference(KernValueKey(cell->Pair->LayersFirst()), KernValueKey(cell->Pair->LayersSecond()), cell->Pair);
  aList.SortByCountHighToLow();
}

void TAdvancedPairToClassKernConverter::MarkGrid(const TValuePair& aValue) {
  for (const auto& cell : fGrid.Cells())
    cell->Marked = cell->Pair && KernValueKey(cell->Pair->LayersFirst()) == aValue.Value1 &&
                   KernValueKey(cell->Pair->LayersSecond()) == aValue.Value2;
}

// Hides one line per round until all visible cells are marked. Take three rows by two columns with
// five marked cells, rows weighing 2, 2, 1 and columns 3, 2: the row of weight 1 goes, and the
// remaining two by two block is full.
void TAdvancedPairToClassKernConverter::DoAlgorithm() {
  while (true) {
    // Weights cover visible cells only, so they are recalculated after each hidden line.
    fGrid.CalculateWeights();
    if (fGrid.TotalColWeight() == fGrid.CellCount() && fGrid.TotalRowWeight() == fGrid.CellCount()) return;
    TKernGridColumn* c = fGrid.LowestWeightCol();
    TKernGridColumn* r = fGrid.LowestWeightRow();
    if (!c || !r) return;
    // The line with fewer marked cells goes. On equal weights the higher first code point decides,
    // and if those are equal too, the row goes.
    if (c->Weight < r->Weight)
      fGrid.HideColumn(c);
    else if (c->Weight > r->Weight)
      fGrid.HideRow(r);
    else if (FirstCodePoint(c->Glyph) > FirstCodePoint(r->Glyph))
      fGrid.HideColumn(c);
    else
      fGrid.HideRow(r);
  }
}

void TAdvancedPairToClassKernConverter::ProcessGrid() {
  TValuePairList values;
  while (true) {
    // All lines return for each round, since the next value may fill lines the previous block did
    // not use.
    fGrid.Reset();
    // The list is rebuilt each time, because the rules its sources point to may have been removed
    // in the round before.
    CalculateReferences(values);
    if (values.Count() == 0 || values.Items(0).Count < kMinGroup) return;
    MarkGrid(values.Items(0));
    DoAlgorithm();
    // Each round takes at least one glyph pair out; a block without one
    // would repeat for ever.
    if (fGrid.CellCount() == 0) return;
    BuildGroupsFromGrid(values.Items(0));
  }
}

TGlyphClass* TAdvancedPairToClassKernConverter::ClassOfLines(bool aRows) {
  const int32_t count = aRows ? fGrid.RowCount() : fGrid.ColumnCount();
  auto lineAt = [&](int32_t i) { return aRows ? fGrid.GetRow(i) : fGrid.GetColumn(i); };
  // A single line needs no new class; the class for that one glyph is used instead.
  if (count == 1) return fFeatureSet->GlyphClasses().ForceByGlyph(lineAt(0)->Glyph);
  auto c = std::make_unique<TGlyphClass>(fFeatureSet, TGlyphClassSource::gcsAuto);
  for (int32_t i = 0; i < count; ++i) c->AddGlyph(lineAt(i)->Glyph);
  // Hiding swaps lines out of glyph order, so the glyphs are sorted again before an equal class is
  // looked for.
  c->SortByGlyphId();
  return SharedAutoClass(fFeatureSet, std::move(c), QStringLiteral("PairClass"));
}

// Turns the visible block into one class rule and removes the glyph rules it replaces.
// aValue.Source is one of the rules that may be removed, so it must not be read after the removal.
void TAdvancedPairToClassKernConverter::BuildGroupsFromGrid(const TValuePair& aValue) {
  // The class rule takes the values over before the glyph rules go.
  auto merged = std::make_unique<TGPOSPair>(fFeatureSet, nullptr, nullptr);
  merged->LayersFirst().Assign(aValue.Source->LayersFirst());
  merged->LayersSecond().Assign(aValue.Source->LayersSecond());
  std::vector<TGPOSPair*> extracted;
  for (int32_t r = 0; r < fGrid.RowCount(); ++r)
    for (int32_t c = 0; c < fGrid.ColumnCount(); ++c) {
      TKernGridCell* cell = fGrid.GetRow(r)->Cells[size_t(c)];
      if (cell->Pair) extracted.push_back(cell->Pair);
      // Marks the tree node for RemoveMarked, then both cell pointers are cleared: the rule and
      // node are about to go, and the next round must see the cell as empty.
      if (cell->Data) cell->Data->Mark();
      cell->Pair = nullptr;
      cell->Data = nullptr;
    }
  // Freed at once: nothing of the model refers to them any more.
  TGPOSPairList& items = fLookup->Items();
  for (TGPOSPair* pair : extracted) items.Remove(pair);
  fSearchTree.RemoveMarked();
  // The classes come from the lines still visible, so the grid must not be reset before this
  // point.
  merged->SetClassSecond(ClassOfLines(false));
  merged->SetClassFirst(ClassOfLines(true));
  items.Add(merged.release());
}

}  // namespace qm
