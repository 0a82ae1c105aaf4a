#pragma once
// The groups of the glyph grid: none, the groups a category declared, or
// buckets of ten units of advance width or side bearing. The groups refer to
// the rows of the result set, which keeps owning them.
#include <QString>

#include <memory>
#include <vector>

#include "overview/categories/categories.resultset.h"

namespace qm {

enum class TGroupColumn : uint8_t { gcNone, gcDefaultGroup, gcAdvanceWidth, gcLeftSideBearing, gcRightSideBearing };

class TGroupedVirtualResultSet {
 public:
  explicit TGroupedVirtualResultSet(TResultSet* aResultSet) : fResultSet(aResultSet) {}

  void GroupBy(TGroupColumn aColumn);
  QString GetGroupCaption(int aGroupIndex) const;

  // The groups built, in order; the first row of each stands for it.
  int Count() const { return static_cast<int>(fGroups.size()); }
  TVirtualResultSet* Items(int aIndex) const { return fGroups.at(static_cast<size_t>(aIndex)).get(); }
  TGroupColumn GroupColumn() const { return fGroupColumn; }
  TResultSet* ResultSet() const { return fResultSet; }
  // Of the groups the result set declared, not of those built here.
  int GroupCount() const { return fResultSet->Groups().Count(); }
  bool HasGrouping() const { return fResultSet->Groups().HasGrouping(); }
  QString Name() const { return fResultSet->Groups().Name(); }

  // The caption of the ungrouped listing: the result set's caption and a count.
  static QString ItemsCaption(const QString& aCaption, int aCount);
  // Integer font units by ten, truncated toward zero.
  static int BucketKey(int aValue) { return aValue / 10; }

 private:
  void GroupByValue(int (TRow::*aValue)() const);

  TGroupColumn fGroupColumn = TGroupColumn::gcNone;
  TResultSet* fResultSet;  // not owned
  std::vector<std::unique_ptr<TVirtualResultSet>> fGroups;
};

}  // namespace qm
