#pragma once
// The designer's single adjustment, pair adjustment and mark attachment
// pages: the rule lists with their filters, the glyph boxes, the value boxes
// and buttons, adding and deleting rules and classes, and what a drag on the
// edit area writes. Every edit runs inside the window's update brackets;
// controls filled by a view update never write back (the window's
// IsUpdatingView and its update count guard every handler). Each page has a
// visual area panel that the window's one edit area moves into; the page's
// boxes tell the edit area what it may drag.
#include <QFrame>

#include <functional>
#include <memory>
#include <vector>

#include "designer/designercanvas.h"
#include "designer/snappingsplitter.h"
#include "layout/otlf.gpos.values.h"

class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolBar;
class QWidget;

namespace qm {

class TActiveData;
class TActiveGPOSMarkData;
class TActiveGPOSPairData;
class TActiveGPOSSingleData;
class TFontContainer;
class TFontMaster;
class TGPOSPair;
class TGPOSSingle;
class TGlyphClass;
class TGlyphContainer;
class TGlyphPainterListView;
class TKerningNewPairForm;
class TKerningNewSingleForm;
class TListBoxGlyphPainterPairGroup;
class TListBoxGlyphPainterSingle;
class TListBoxGlyphPainterSingleGroup;
class TOpenTypeDesignerForm;
class TOpenTypeFeatureSet;

// The code point when aText is exactly one character (one UCS-4 code
// point), else -1.
int64_t SingleCodePointOf(const QString& aText);
// The glyph a list filter names: by name, else, for one character, by code
// point. aActive is false for an empty (trimmed) filter, which lists all.
TGlyphContainer* FilterGlyph(TFontContainer& aFont, const QString& aText, bool& aActive);

// A master's value layer added to (removed from) the values of the shown
// page's editor. Refused (false) when the shown layer is not a master, or,
// for a removal, when it is the default master.
bool ChangeMasterLayer(TOpenTypeDesignerForm& aForm, TActiveData* aEditor, TFontMaster* aMaster, bool aAdd);

// The pieces the three pages share.
class TGPOSPageBase : public QFrame {
  Q_OBJECT
 public:
  TGPOSPageBase(TOpenTypeDesignerForm* aForm, TFontContainer* aFont, TOpenTypeFeatureSet* aSet);
  ~TGPOSPageBase() override;

  // The panel the edit area goes into (empty until the canvas is placed).
  QWidget* VisualArea() const { return fVisualArea; }

  // Runs the dialog modally (tests replace them); true on OK.
  std::function<bool(TKerningNewSingleForm&)> RunNewSingle;
  std::function<bool(TKerningNewPairForm&)> RunNewPair;

 protected:
  // aBody inside BeginUpdate ... EndUpdate (true).
  void Edit(const std::function<void()>& aBody);
  // A control event the page itself caused, or one inside a bracket.
  bool Quiet() const;
  bool ExecNewSingle(TKerningNewSingleForm& aForm);
  QSpinBox* NewValueBox(QWidget* aParent, const char* aName);
  TGlyphPainterListView* NewList(QWidget* aParent, const char* aName, int aRowHeight);
  QAction* NewAction(const char* aName, const char* aCaption, const std::function<void()>& aRun);
  // The list pane and the edit side in a splitter that snaps the list pane
  // (at least 120 pixels or collapsed); aWidth its width until one is restored.
  TSnappingSplitter* VisualSplitter(QBoxLayout* aColumns, const char* aName, QWidget* aList, QWidget* aEdit,
                                    int aWidth);
  // The item of aBox whose object is aObject; no selection without one.
  static void SelectComboObject(QComboBox* aBox, const void* aObject);
  static void* ComboObject(const QComboBox* aBox);
  // The glyphs of a class into aBox, each with its glyph as object.
  static void FillGlyphCombo(QComboBox* aBox, const TGlyphClass* aClass);
  // The row under aList's current index, -1 for none.
  static int CurrentRow(const TGlyphPainterListView* aList);
  static void SetCurrentRow(TGlyphPainterListView* aList, int aRow);
  // The window's list menu on aList (right click and context menu); Delete
  // and Insert run aDelete and aAdd, and aKeys answers other keys.
  void AttachList(TGlyphPainterListView* aList, const std::function<void()>& aClick, QAction* aAdd, QAction* aDelete,
                  const std::function<bool(int aKey, Qt::KeyboardModifiers)>& aKeys = nullptr);
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

  TOpenTypeDesignerForm* fForm;
  TFontContainer* fFont;
  TOpenTypeFeatureSet* fSet;
  QWidget* fVisualArea = nullptr;

 private:
  struct TListKeys {
    QAction* Add;
    QAction* Delete;
    std::function<bool(int, Qt::KeyboardModifiers)> Other;
  };
  std::vector<std::pair<QObject*, TListKeys>> fListKeys;
};

class TSingleAdjustmentPage : public TGPOSPageBase {
  Q_OBJECT
 public:
  TSingleAdjustmentPage(TOpenTypeDesignerForm* aForm, TFontContainer* aFont, TOpenTypeFeatureSet* aSet,
                        TActiveGPOSSingleData* aEditor);
  ~TSingleAdjustmentPage() override;

  // The page's part of the view update, inside the window's frame.
  void UpdateView(bool aRepaint);
  // The listed rules, in list order.
  const std::vector<TGPOSSingle*>& Rows() const { return fRows; }

  void AddKerningSingle();
  void DeleteSingle();
  void ApplyKerningSingleValues();

  bool RightToLeft() const;
  // What the value boxes let the edit area drag.
  TCanvasBoxes CanvasBoxes() const;

  QLineEdit* edFilterSingle = nullptr;
  QToolBar* tbSingle = nullptr;
  QAction* acSingleAdd = nullptr;
  QAction* acSingleDelete = nullptr;
  TGlyphPainterListView* lbKerningSingle = nullptr;
  QComboBox* cmbSingle = nullptr;
  QWidget* pnlSingleVisualArea = nullptr;
  QSpinBox* seSingleXAdvance = nullptr;
  QSpinBox* seSingleYAdvance = nullptr;
  QSpinBox* seSingleXPlacement = nullptr;
  QSpinBox* seSingleYPlacement = nullptr;
  QPushButton* btnSingleReset = nullptr;
  QPushButton* btnSingleClear = nullptr;
  QCheckBox* cbSingleHideUnused = nullptr;
  // Between the list and the edit area.
  TSnappingSplitter* spSingleVisual = nullptr;

 private:
  void RebuildSingleList();
  void FilterChanged();
  void ListClicked();

  TActiveGPOSSingleData* fEditor;
  std::unique_ptr<TListBoxGlyphPainterSingle> fSinglePainter;
  std::vector<TGPOSSingle*> fRows;
};

class TPairAdjustmentPage : public TGPOSPageBase {
  Q_OBJECT
 public:
  TPairAdjustmentPage(TOpenTypeDesignerForm* aForm, TFontContainer* aFont, TOpenTypeFeatureSet* aSet,
                      TActiveGPOSPairData* aEditor);
  ~TPairAdjustmentPage() override;

  void UpdateView(bool aRepaint);
  const std::vector<TGPOSPair*>& Rows() const { return fRows; }
  bool AdvancedMode() const;

  void AddKerningPair();
  void DeletePair();
  void ApplyKerningPairValues();
  void ApplyKerningPairValuesBasic();
  // Left and Right nudge the first glyph's advance.
  bool NudgeKey(int aKey, Qt::KeyboardModifiers aModifiers);

  bool RightToLeft() const;
  TCanvasBoxes CanvasBoxes() const;
  // The lookup bar's "Pair Pos Format 1" box, which this page drives.
  void SetPairPosFormatBox(QCheckBox* aBox);

  QToolBar* tbPair = nullptr;
  QAction* acPairAdd = nullptr;
  QAction* acPairDelete = nullptr;
  QLineEdit* edFilterPair = nullptr;
  TGlyphPainterListView* lbKerningPairs = nullptr;
  QLabel* lblFirstGlyph = nullptr;
  QLabel* lblSecondGlyph = nullptr;
  QComboBox* cmbPairLeft = nullptr;
  QComboBox* cmbPairRight = nullptr;
  QWidget* pnlPairVisualArea = nullptr;
  QWidget* pnlPairValues = nullptr;
  QLabel* lblWarnPairBehaviour = nullptr;
  QPushButton* btnPairReset = nullptr;
  QPushButton* btnPairClear = nullptr;
  QCheckBox* cbPairShowAdvanced = nullptr;
  QWidget* pnlPairValuesAdvanced = nullptr;
  QLabel* lblPairValuesLeft = nullptr;
  QLabel* lblPairValuesRight = nullptr;
  QSpinBox* seLeftXAdvance = nullptr;
  QSpinBox* seLeftXPlacement = nullptr;
  QSpinBox* seLeftYAdvance = nullptr;
  QSpinBox* seLeftYPlacement = nullptr;
  QSpinBox* seRightXAdvance = nullptr;
  QSpinBox* seRightXPlacement = nullptr;
  QSpinBox* seRightYAdvance = nullptr;
  QSpinBox* seRightYPlacement = nullptr;
  QWidget* pnlPairValuesBasic = nullptr;
  QSpinBox* seKerning = nullptr;
  TSnappingSplitter* spPairVisual = nullptr;

 private:
  void RebuildPairList();
  void FilterChanged();
  void ListClicked();

  TActiveGPOSPairData* fEditor;
  QCheckBox* cbPairPosFormat1 = nullptr;
  std::unique_ptr<TListBoxGlyphPainterPairGroup> fPairPainter;
  std::vector<TGPOSPair*> fRows;
};

class TMarkAttachmentPage : public TGPOSPageBase {
  Q_OBJECT
 public:
  TMarkAttachmentPage(TOpenTypeDesignerForm* aForm, TFontContainer* aFont, TOpenTypeFeatureSet* aSet,
                      TActiveGPOSMarkData* aEditor);
  ~TMarkAttachmentPage() override;

  void UpdateView(bool aRepaint);
  const std::vector<TGlyphClass*>& RowsFirst() const { return fRowsFirst; }
  const std::vector<TGlyphClass*>& RowsSecond() const { return fRowsSecond; }

  void AddMarkFirst();
  void AddMarkSecond();
  void DeleteMarkFirst();
  void DeleteMarkSecond();
  void ApplyKerningMarkValues();
  void SameFirst();
  void SameSecond();
  void OpenAnchorManager();

  // The class manager on a class; the action is on only when it is set.
  std::function<void(TGlyphClass*)> OnEditClass;
  // Runs the anchor manager (tests replace it); true on OK.
  std::function<bool(QDialog&)> RunAnchorManager;

  // The "Lock" boxes for the edit area's drags.
  TCanvasBoxes CanvasBoxes() const;

  TGlyphPainterListView* lbKerningMarkLeft = nullptr;
  TGlyphPainterListView* lbKerningMarkRight = nullptr;
  QLabel* lblMarkGroupFirst = nullptr;
  QLabel* lblMarkGroupSecond = nullptr;
  QToolBar* tbMarkFirst = nullptr;
  QToolBar* tbMarkSecond = nullptr;
  QAction* acMarkAddFirst = nullptr;
  QAction* acMarkDeleteFirst = nullptr;
  QAction* acMarkClassEditFirst = nullptr;
  QAction* acMarkAddSecond = nullptr;
  QAction* acMarkDeleteSecond = nullptr;
  QAction* acMarkClassEditSecond = nullptr;
  QLabel* lblAnchor = nullptr;
  QComboBox* cmbAnchor = nullptr;
  QPushButton* btnAnchorManager = nullptr;
  QLabel* lblMarkFirst = nullptr;
  QComboBox* cmbMarkLeft = nullptr;
  QLabel* lblMarkSecond = nullptr;
  QComboBox* cmbMarkRight = nullptr;
  QPushButton* btnPrevMark = nullptr;
  QPushButton* btnNextMark = nullptr;
  QLabel* lblMarkValuesFirst = nullptr;
  QLabel* lblMarkValuesSecond = nullptr;
  QSpinBox* seMarkLeftX = nullptr;
  QSpinBox* seMarkLeftY = nullptr;
  QSpinBox* seMarkRightX = nullptr;
  QSpinBox* seMarkRightY = nullptr;
  QLabel* lblCompIndex = nullptr;
  QComboBox* cmbMarkCompIndex = nullptr;
  QCheckBox* cbAnchorFirstLock = nullptr;
  QCheckBox* cbAnchorSecondLock = nullptr;
  QCheckBox* cbAnchorFirstNULL = nullptr;
  QCheckBox* cbAnchorSecondNULL = nullptr;
  QPushButton* btnMarkReset = nullptr;
  QPushButton* btnMarkClear = nullptr;
  QPushButton* btnMarkSameFirst = nullptr;
  QPushButton* btnMarkSecond = nullptr;
  QWidget* pnlMarkVisualArea = nullptr;
  TSnappingSplitter* spMarkVisual = nullptr;

 private:
  void RebuildMarkLists();
  void RebuildAnchorCombo();
  void AddMark(bool aFirst);
  void ShowSide(bool aFirst);
  bool IsMasterShown() const;

  TActiveGPOSMarkData* fEditor;
  std::unique_ptr<TListBoxGlyphPainterSingleGroup> fMarkPainterLeft, fMarkPainterRight;
  std::vector<TGlyphClass*> fRowsFirst, fRowsSecond;
  QWidget* fFirstListPanel = nullptr;
  QWidget* fLeftPanel = nullptr;
};

}  // namespace qm
