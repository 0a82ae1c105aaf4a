#pragma once
// The "Anchors" panel: the anchors in force for the glyph of the active
// window at the layer being edited (authored there, inherited from the
// master or interpolated), with the glyph's anchor selection, X and Y
// edited in place, and add, edit, delete through the font manager. The view
// is valid while the tracker's counter is the one it was filled at; cells of
// a stale view stay empty.
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/gui/forms.bvbase.h"

class QAction;
class QMenu;
class QToolBar;
class QTreeView;

namespace qm {

class IAnchorDialogs;
class TActiveFormInfo;
class TAnchorViewModel;
class TGlyphContainer;

// One listed anchor.
struct TAnchorViewEntry {
  int32_t AnchorClassIndex = 0;
  bool Mark = false;  // for the entry/exit class: entry
  int32_t ComponentIndex = 0;
};

// The pending in-place edit.
struct TChangeAnchor {
  TGlyphContainer* Glyph = nullptr;
  int32_t AnchorClassIndex = 0;
  bool Mark = false;
  int32_t ComponentIndex = 0;
  int32_t X = 0, Y = 0;
};

class TAnchorManagerFrame : public TBVBaseFrame {
 public:
  explicit TAnchorManagerFrame(QWidget* aOwner = nullptr);
  ~TAnchorManagerFrame() override;

  // The tracker to show; with a layer the list is filled again (or only
  // reselected for an element-selection change), else emptied.
  void SetData(TActiveFormInfo* aActiveFormInfo, bool aSelectionChangeOnly);
  // The tool bar takes the style's button face.
  void StyleChanged();
  void UpdateActions();
  void LanguageChanged(QObject* aSender) override;

  const std::vector<TAnchorViewEntry>& View() const { return fView; }
  int ViewCounter() const { return fViewCounter; }
  // Commits the pending in-place edit (queued after the edit ends).
  void CommitChangeAnchor();

  // Not owned; the add and edit dialogs (the program's by default).
  IAnchorDialogs* AnchorDialogs = nullptr;
  // The main window's Show Anchors and Lock Anchors; the actions are
  // enabled only while set.
  std::function<void()> OnShowAnchors;
  std::function<void()> OnLockAnchors;

  QToolBar* tbMain = nullptr;
  QTreeView* vstAnchors = nullptr;
  QMenu* pmPopupmenu = nullptr;
  QAction* acAddAnchor = nullptr;
  QAction* acDeleteAnchor = nullptr;
  QAction* acEdit = nullptr;
  QAction* acAnchorManager = nullptr;
  QAction* acAnchorsShow = nullptr;
  QAction* acAnchorsLock = nullptr;

 protected:
  bool event(QEvent* aEvent) override;

 private:
  friend class TAnchorViewModel;
  void Rebuild(bool aSelectionChangeOnly);
  void Reselect();
  void TreeSelectionChanged();
  void EditFocused();
  void SetColumnCaptions();
  void SetColumnWidths();
  bool Updating() const { return fAnchorUpdateCount > 0; }

  TActiveFormInfo* fActiveFormInfo = nullptr;
  std::vector<TAnchorViewEntry> fView;
  int fViewCounter = -1;
  int fAnchorUpdateCount = 0;
  TChangeAnchor fChangeAnchor;
  TAnchorViewModel* fModel = nullptr;
};

}  // namespace qm
