#pragma once
// Anchor labels and their de-overlapping, apart from the painter so the rule
// can be checked on its own.
#include <QPointF>
#include <QString>

#include <vector>

namespace qm {

struct TAnchorLabel {
  QPointF vPointOrg;  // as computed
  QPointF vPointUse;  // after de-overlapping
  QString vAnchorName;
  double vTextWidth = 0;  // text width in the canvas font plus a margin
};

// Sorted by y then x; a label closer than aLineHeight in y to the one before
// it, and closer in x than the wider of the two, moves down by 1.25 lines
// (rounded). One pass, each against its neighbour's new place.
void RepositionLabels(std::vector<TAnchorLabel>& aLabels, double aLineHeight);

}  // namespace qm
