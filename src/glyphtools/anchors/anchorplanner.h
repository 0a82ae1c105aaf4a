#pragma once
// What Set Anchors does with one glyph's anchors before any position is
// computed: the anchors its data record and the mark-side map want, each to
// be added, reset or kept, and the glyph's other anchors sorted into known
// and unsupported names.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "glyphtools/anchors/anchordata.h"

namespace qm {

enum class TSAPlanMode { pmAddMissing, pmRecalculate };

enum class TSAPlanAction { paAdd, paReset, paKeepExisting };

struct TSAPlanItem {
  QString AnchorClass;  // as the glyph carries it: "top" or "_top"
  bool IsMarkSide = false;
  TSAPlanAction Action = TSAPlanAction::paAdd;
  int MarkCount = 0;  // base side: the marks the record lists for the class

  QString ActionName() const;
};

struct TSAAnchorPlan {
  bool Matched = false;
  TSAMatchMethod MatchMethod = TSAMatchMethod::mmNone;
  QString MatchPath;
  bool Ambiguous = false;
  QString AmbiguityNote;
  QString RecordName;
  std::vector<TSAPlanItem> Items;  // base side in record order, then mark side
  QStringList Preserved;
  QStringList Unsupported;
  QString MarkSideVia;

  int ItemCount() const { return int(Items.size()); }
  int AddCount() const;
  int ResetCount() const;
  QString Describe() const;
};

class TSAAnchorPlanner {
 public:
  TSAAnchorPlanner() = delete;
  // aCodePoint 0 or less: none. aExistingAnchors: the glyph's anchor names,
  // mark-side ones with their "_".
  static TSAAnchorPlan PlanForGlyph(const TSAAnchorData* aData, int32_t aCodePoint, const QString& aGlyphName,
                                    const QStringList& aExistingAnchors, TSAPlanMode aMode);
};

}  // namespace qm
