/*
 * Splits a result set into groups for display, by group id or by ranges of a metric, and words the
 * caption of each group. GroupBy remembers the column and rebuilds the groups; GetGroupCaption
 * later reads that column and the group's first row. Both grouping paths sort first and then cut
 * the sequence wherever the key changes.
 */
#include "overview/categories/glyphlistview.grouping.h"

#include <algorithm>

#include "foundation/utils.format.h"
#include "platform/localization.h"

namespace qm {

namespace {

// Built on first use and shared by all callers. The item text has separate forms for one and for
// several.
TTextTable& Table() {
  static TTextTable table(
      {
          {"GlyphList.GroupWidth", "Width %d - %d"},
          {"GlyphList.GroupLeftSideBearing", "Left side bearing %d - %d"},
          {"GlyphList.GroupRightSideBearing", "Right side bearing %d - %d"},
      },
      {TTextTable::OneOther("GlyphList.GroupItems", "%s, %d item", "%s, %d items")});
  return table;
}

// Compares instead of subtracting, which could overflow for values far apart.
int Compare(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

// A translation that does not fit its arguments falls back to the English text.
QString FormatOr(const QString& aFormat, const QString& aDefault, std::initializer_list<TFormatArg> aArgs) {
  try {
    return Format(aFormat, aArgs);
  } catch (const EConvertError&) {
    return SafeFormat(aDefault, aArgs);
  }
}

}  // namespace

QString TGroupedVirtualResultSet::ItemsCaption(const QString& aCaption, int aCount) {
  const QString format = Table().CountText(QStringLiteral("GlyphList.GroupItems"), aCount);
  return FormatOr(format, aCount == 1 ? QStringLiteral("%s, %d item") : QStringLiteral("%s, %d items"),
                  {aCaption, aCount});
}

// Discards the former groups first. An empty result set leaves no groups at all, so there is then
// no valid index for GetGroupCaption.
void TGroupedVirtualResultSet::GroupBy(TGroupColumn aColumn) {
  fGroupColumn = aColumn;
  fGroups.clear();
  if (fResultSet->Count() == 0) return;
  switch (aColumn) {
    case TGroupColumn::gcNone:
      fGroups.push_back(TVirtualResultSet::CreateFrom(*fResultSet));
      break;
    case TGroupColumn::gcDefaultGroup: {
      // Sorts a copy, so the order of the result set itself is left alone.
      auto copy = TVirtualResultSet::CreateFrom(*fResultSet);
      copy->SortByGroupId();
      TVirtualResultSet* current = nullptr;
      int currentId = 0;
      for (TRow* row : *copy) {
        // The null test opens the first group even when its id is 0, the starting value of
        // currentId.
        if (!current || row->GroupId() != currentId) {
          fGroups.push_back(std::make_unique<TVirtualResultSet>());
          current = fGroups.back().get();
          currentId = row->GroupId();
        }
        current->Add(row);
      }
      break;
    }
    case TGroupColumn::gcAdvanceWidth:
      GroupByValue(&TRow::Width);
      break;
    case TGroupColumn::gcLeftSideBearing:
      GroupByValue(&TRow::LSB);
      break;
    case TGroupColumn::gcRightSideBearing:
      GroupByValue(&TRow::RSB);
      break;
  }
}

// Sorting by value brings rows of the same range together, so comparing with the previous key is
// enough to find the borders.
void TGroupedVirtualResultSet::GroupByValue(int (TRow::*aValue)() const) {
  std::vector<TRow*> rows(fResultSet->begin(), fResultSet->end());
  std::sort(rows.begin(), rows.end(), [&](TRow* a, TRow* b) {
    int c = Compare((a->*aValue)(), (b->*aValue)());
    // Equal values are ordered by glyph index, as std::sort does not keep the order of ties.
    if (c == 0) c = Compare(a->GlyphIndex(), b->GlyphIndex());
    return c < 0;
  });
  TVirtualResultSet* current = nullptr;
  int key = 0;
  for (TRow* row : rows) {
    const int rowKey = BucketKey((row->*aValue)());
    if (!current || rowKey != key) {
      // A group is created only when a row is about to go into it, so none is empty and captions
      // may read row 0.
      fGroups.push_back(std::make_unique<TVirtualResultSet>());
      current = fGroups.back().get();
      key = rowKey;
    }
    current->Add(row);
  }
}

QString TGroupedVirtualResultSet::GetGroupCaption(int aGroupIndex) const {
  TVirtualResultSet* group = Items(aGroupIndex);
  auto bucket = [&](const char* aKey, const char* aDefault, int (TRow::*aValue)() const) {
    // Any row of the group gives the same key. Key 52 reads "Width 520 - 529", and key -1 covers
    // -10 to -1.
    const int k = BucketKey((group->Items(0)->*aValue)());
    return FormatOr(Table().Text(QString::fromLatin1(aKey)), QString::fromLatin1(aDefault), {k * 10, k * 10 + 9});
  };
  switch (fGroupColumn) {
    case TGroupColumn::gcNone:
      // The single group takes the caption of the whole result plus its number of rows.
      return ItemsCaption(fResultSet->Caption(), Items(0)->Count());
    case TGroupColumn::gcDefaultGroup:
      return group->Items(0)->GroupName();
    case TGroupColumn::gcAdvanceWidth:
      return bucket("GlyphList.GroupWidth", "Width %d - %d", &TRow::Width);
    case TGroupColumn::gcLeftSideBearing:
      return bucket("GlyphList.GroupLeftSideBearing", "Left side bearing %d - %d", &TRow::LSB);
    case TGroupColumn::gcRightSideBearing:
      return bucket("GlyphList.GroupRightSideBearing", "Right side bearing %d - %d", &TRow::RSB);
  }
  return QString();
}

}  // namespace qm
