#pragma once
// A splitter whose handle limits one pane while it is dragged: the pane is at
// most a third of the window's width; below its minimum it snaps to the
// minimum, below half the minimum it collapses (sizes at 96 PPI, scaled).
#include <QSplitter>

namespace qm {

class TSnappingSplitter : public QSplitter {
 public:
  TSnappingSplitter(Qt::Orientation aOrientation, QWidget* aParent);

  // aPane: the index of the pane limited; aMinimum in pixels at 96 PPI.
  void SetSnap(int aPane, int aMinimum);
  int SnapPane() const { return fPane; }
  // The size the pane gets for a proposed size.
  int LimitPaneSize(int aProposed) const;
  // The handle's position that gives the pane aSize (two panes).
  int PositionOfPaneSize(int aSize) const;
  int PaneSizeAt(int aPosition) const;

 protected:
  QSplitterHandle* createHandle() override;

 private:
  int fPane = 0;
  int fMinimum = 0;
};

}  // namespace qm
