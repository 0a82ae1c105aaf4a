/*
 * Compares the anchors the data gives for a glyph with those it already has and lists what to do
 * with each, without changing the glyph. PlanForGlyph collects base-side anchors from the matched
 * record, then mark-side anchors, and last sorts the existing anchors that neither step covered.
 * The counts and Describe only read the finished plan.
 */
#include "glyphtools/anchors/anchorplanner.h"

#include <QSet>

#include "foundation/utils.format.h"

namespace qm {

QString TSAPlanItem::ActionName() const {
  switch (Action) {
    case TSAPlanAction::paAdd: return QStringLiteral("add");
    case TSAPlanAction::paReset: return QStringLiteral("reset");
    case TSAPlanAction::paKeepExisting: return QStringLiteral("keep");
  }
  return QStringLiteral("add");
}

int TSAAnchorPlan::AddCount() const {
  int count = 0;
  for (const TSAPlanItem& item : Items) count += item.Action == TSAPlanAction::paAdd ? 1 : 0;
  return count;
}

int TSAAnchorPlan::ResetCount() const {
  int count = 0;
  for (const TSAPlanItem& item : Items) count += item.Action == TSAPlanAction::paReset ? 1 : 0;
  return count;
}

QString TSAAnchorPlan::Describe() const {
  // Without a record the text stops here, even if Items holds mark-side anchors.
  if (!Matched) return QStringLiteral("no data record");
  QStringList items;
  for (const TSAPlanItem& item : Items) items.append(item.ActionName() + QLatin1Char(' ') + item.AnchorClass);
  return Format(QStringLiteral("%s [%s] %s"), {RecordName, MatchPath, items.join(QStringLiteral(", "))},
                InvariantFormatSettings());
}

TSAAnchorPlan TSAAnchorPlanner::PlanForGlyph(const TSAAnchorData* aData, int32_t aCodePoint,
                                             const QString& aGlyphName, const QStringList& aExistingAnchors,
                                             TSAPlanMode aMode) {
  TSAAnchorPlan plan;
  // Without data the plan is returned empty, and the existing anchors are not sorted either.
  if (aData == nullptr) return plan;
  const TSAMatchResult match = aData->FindGlyph(aCodePoint, aGlyphName);
  plan.Matched = match.Found();
  plan.MatchMethod = match.Method;
  plan.MatchPath = match.Path;
  plan.Ambiguous = match.Ambiguous;
  plan.AmbiguityNote = match.AmbiguityNote;

  // An absent anchor is added; a present one is reset in pmRecalculate mode and kept otherwise.
  auto actionFor = [&](const QString& aName) {
    if (!aExistingAnchors.contains(aName)) return TSAPlanAction::paAdd;
    return aMode == TSAPlanMode::pmRecalculate ? TSAPlanAction::paReset : TSAPlanAction::paKeepExisting;
  };
  QSet<QString> planned;
  if (plan.Matched) {
    plan.RecordName = match.Data->CanonicalName();
    for (int i = 0; i < match.Data->AnchorCount(); ++i) {
      const TSAAnchorEntry entry = match.Data->Anchors(i);
      plan.Items.push_back({entry.AnchorClass, false, actionFor(entry.AnchorClass), int(entry.Marks.size())});
      planned.insert(entry.AnchorClass);
    }
  }
  // This lookup runs without a matched record too, so a glyph may get mark-side items alone. The
  // record's name is tried only when the lookup finds nothing.
  QStringList sides = aData->MarkSideAnchorsVia(aCodePoint, aGlyphName, plan.MarkSideVia);
  if (sides.isEmpty() && plan.Matched) sides = aData->MarkSideAnchorsFor(plan.RecordName);
  for (const QString& c : sides) {
    const QString n = TSAAnchorData::MarkSideAnchor(c);
    plan.Items.push_back({n, true, actionFor(n), 0});
    planned.insert(n);
  }
  // Existing anchors outside the plan are only reported. "_top" is tested as "top", so both sides
  // of a known anchor land in Preserved.
  for (const QString& e : aExistingAnchors) {
    if (planned.contains(e)) continue;
    const QString bare = e.startsWith(QLatin1Char('_')) ? e.mid(1) : e;
    if (TSAAnchorData::IsKnownAnchor(bare))
      plan.Preserved.append(e);
    else
      plan.Unsupported.append(e);
  }
  return plan;
}

}  // namespace qm
