#pragma once
// The designer's step-by-step shaping debugger, a tool window above the
// designer. It shows the trace of the designer's preview text shaped
// completely, lets the user put the break point on any node or step from
// lookup to lookup and from action to action, and draws the text as it
// stood at the break point. It never shapes: the designer answers a break
// point request by shaping both runs again with that break point and hands
// them back (UpdateGlyphRunComplete, then UpdateGlyphRunBreakPoint).
//
// The runs are the designer's. The tree refers to the complete run's trace
// and the filter list to the break-point run's glyphs: give a run again
// after shaping it anew, before anything else reads the form.
#include <QImage>
#include <QModelIndex>
#include <QPoint>

#include <functional>
#include <vector>

#include "foundation/gui/forms.bvbase.h"
#include "shaping/shaping.glyphrun.h"

class QAction;
class QLineEdit;
class QSpinBox;
class QSplitter;
class QToolBar;
class QTreeView;

namespace qm {

class TBaseLayerInstance;
class TOTLFDebugBase;
class TOpenTypeDesignerProofingForm;
class TReferenceTreeModel;
class TTrueTypeFontManager;

using TDebugDataOnSelectItem =
    std::function<void(TOpenTypeDesignerProofingForm* aSender, TOTLFDebugBase* aNode, int aColumn)>;
// aNode nil: shape the text completely.
using TDebugDataOnSetBreakPoint = std::function<void(TOpenTypeDesignerProofingForm* aSender, TOTLFDebugBase* aNode)>;
// Whether a trace node is of the class a step looks for.
using TDebugNodeTest = bool (*)(const TOTLFDebugBase* aNode);

class TOpenTypeDesignerProofingForm : public TBVBaseForm {
  Q_OBJECT
 public:
  TOpenTypeDesignerProofingForm(QWidget* aOwner, TTrueTypeFontManager& aFontManager,
                                TBaseLayerInstance* aBaseLayerInstance);
  ~TOpenTypeDesignerProofingForm() override;

  // Each empties the filter list: it held the break-point run's old glyphs.
  void UpdateGlyphRunComplete(TGlyphRun* aGlyphRunComplete);
  void UpdateGlyphRunBreakPoint(TGlyphRun* aGlyphRunBreakpoint);
  void UpdatePreviewSettings(int aFontSize) { fFontSize = aFontSize; }
  int FontSize() const { return fFontSize; }
  // Both only while the window is shown; a hidden window lets go of the
  // trace and builds its tree again when shown.
  void FillProofing();
  void UpdatePreview();
  // The next or previous visible node of the class after or before the
  // break point gets it; past the last one the next step asks for the
  // complete shaping, the previous step does nothing.
  void TreeNext(TDebugNodeTest aClass);
  void TreePrevious(TDebugNodeTest aClass);
  template <class T>
  static bool IsNodeOf(const TOTLFDebugBase* aNode) {
    return dynamic_cast<const T*>(aNode) != nullptr;
  }

  TDebugDataOnSelectItem fDebugDataOnSelectItem;
  TDebugDataOnSetBreakPoint fDebugDataOnSetBreakPoint;

  // ---- read by the designer and by tests
  const TGlyphPositioningList& FilterList() const { return fFilterList; }
  bool FilterOn() const;
  bool CompactOn() const;
  bool SpecialFillOn() const;
  // The trace node of a row of the tree.
  TOTLFDebugBase* NodeAt(const QModelIndex& aIndex) const;
  // The trace nodes of the rows shown, in order.
  std::vector<TOTLFDebugBase*> VisibleNodes() const;
  const QImage& PreviewImage() const { return fPreviewImage; }

  QAction* acBreakpoint = nullptr;
  QAction* acRestart = nullptr;
  QAction* acPreviousLookup = nullptr;
  QAction* acPreviousMatch = nullptr;
  QAction* acNextMatch = nullptr;
  QAction* acNextLookup = nullptr;
  QAction* acComplete = nullptr;
  QAction* acFilter = nullptr;
  QAction* acCompact = nullptr;
  QAction* acSpecialFill = nullptr;
  QTreeView* vstProofing = nullptr;
  QSplitter* splitter = nullptr;
  QWidget* pnlPreview = nullptr;
  QSpinBox* seFontSize = nullptr;
  QWidget* imPreview = nullptr;
  QLineEdit* edPreviewOutput = nullptr;

 protected:
  void showEvent(QShowEvent* aEvent) override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
  bool event(QEvent* aEvent) override;

 private:
  class TPreview;
  friend class TPreview;

  void BuildControls();
  void ReadSettings();
  void PlacePreviewPanel();
  void WriteSettings();
  void ScaleForPPI();
  void UpdateActions();
  void DoSetBreakPointAt(TOTLFDebugBase* aNode);
  void DoFilter();
  void Step(TDebugNodeTest aClass, bool aForward);
  // The first selected row's trace node, nil when none.
  TOTLFDebugBase* SelectedNode() const;
  void FocusChanged(const QModelIndex& aCurrent);
  // Picking in the preview (widget positions).
  TGlyphPositioning* GlyphAt(const QPoint& aPos) const;
  void PreviewMouseDown(Qt::MouseButton aButton, const QPoint& aPos);
  void PreviewMouseMove(Qt::MouseButtons aButtons, const QPoint& aPos);
  void PreviewMouseUp(Qt::MouseButtons aButtons, Qt::KeyboardModifiers aModifiers, const QPoint& aPos);
  QVariant TraceData(void* aData, int aRole) const;

  TTrueTypeFontManager& fFontManager;
  TBaseLayerInstance* fBaseLayerInstance;    // not owned
  TGlyphRun* fGlyphRunComplete = nullptr;    // not owned
  TGlyphRun* fGlyphRunBreakpoint = nullptr;  // not owned
  int fFontSize = 0;
  TGlyphPositioningList fFilterList;
  TReferenceTreeModel* fModel = nullptr;
  QPoint fPreviewRectStart;
  bool fPreviewRectStarted = false;
  bool fPickStarted = false;
  QPoint fFilterPosStart;
  QPoint fFilterPosEnd;
  int fDragDist = 3;
  int fPPI = 96;
  bool fCreating = true;
  bool fShownOnce = false;
  QImage fPreviewImage;
};

}  // namespace qm
