#pragma once
// The validation panel: the problem report of the glyph and layer the active
// document window shows, rebuilt on every change in real-time mode or on
// Refresh, with a jump from a report line to the glyph window, the one-click
// fixes of the font manager, the glyph editor's issue display switches and
// the report saved as text.
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "foundation/gui/forms.bvbase.h"

class QAction;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm {

class TActiveFormInfo;
class TFrameGlyph;
class TGlyphContainer;
class TGlyphLayerNew;
class TRecurReportList;
class TTrueTypeFontManager;

class TFrameValidation : public TBVBaseFrame {
  Q_OBJECT
 public:
  explicit TFrameValidation(QWidget* aOwner = nullptr);
  ~TFrameValidation() override;

  // Takes the active window's state from the tracker.
  void SetData(TActiveFormInfo* aActiveFormInfo);
  // The same with the state given: the manager, the glyph window (null for
  // a font window), the glyph, its layer and the number of selected glyphs.
  void SetState(TTrueTypeFontManager* aFontManager, TFrameGlyph* aFrameGlyph, TGlyphContainer* aGlyph,
                TGlyphLayerNew* aLayer, int aSelectionCount);
  void StyleChanged();

  // The dock's caption, with the glyph's name when one is shown.
  QString PanelCaption() const;
  // The text the empty tree shows; empty when it shows none.
  QString EmptyTreeText() const;
  bool Validated() const { return fValidated; }
  const TRecurReportList& ProblemReport() const { return *fProblemReport; }
  // The proposed name of the saved report.
  const QString& FileName() const { return fFileName; }
  // One line per node, two spaces per depth level.
  QStringList ReportToStrings() const;
  // UTF-16 LE with a byte-order mark and CR LF; false with aError set when
  // the file cannot be written.
  bool SaveReportTo(const QString& aPath, QString& aError) const;
  // Double-click on a report line: the glyph window moves to its layer
  // and shows its element, point or position.
  void ShowItem(QTreeWidgetItem* aItem);

  // The main window's side: the dock's caption, the repaint of the glyph
  // windows, and the save dialog (answers the chosen path, empty when
  // cancelled) and error display, which tests replace.
  std::function<void(const QString&)> OnCaptionChanged;
  std::function<void()> OnUpdateAllGlyphForms;
  std::function<QString(const QString& aProposedName)> ChooseSaveFile;
  std::function<void(const QString&)> OnError;

  QToolBar* tbValidation = nullptr;
  QAction* acRealTime = nullptr;
  QAction* acRefresh = nullptr;
  QAction* acSave = nullptr;
  QAction* acShowIntersecting = nullptr;
  QAction* acShowWarningPoints = nullptr;
  QAction* acCorrectContourDirection = nullptr;
  QAction* acRemoveDuplicates = nullptr;
  QAction* acRemoveEmptyElements = nullptr;
  QAction* acRemoveRedundantPoints = nullptr;
  QAction* acAddOnCurveExtremes = nullptr;
  QAction* acFixDuplicateKnots = nullptr;
  QTreeWidget* vstGlyphValidation = nullptr;

 private:
  void UpdateActions();
  void BuildReport();
  void ClearReport();
  void FillTree();
  void ShowItemLayer(const TRecurReportList& aNode);
  void ShowInterpolatedLayer(const TRecurReportList& aNode);
  void SetCaption(const QString& aCaption);
  void RunFix(const std::function<void(TTrueTypeFontManager&)>& aFix);
  void Save();
  // A manual report names layers of the document it was built on: it goes
  // when that document changes its glyphs or masters, or another one comes.
  void DropStaleReport();

  bool fValidated = false;
  std::unique_ptr<TRecurReportList> fProblemReport;
  QString fFileName;
  int fSelectionCount = 0;
  QPointer<TFrameGlyph> fFrameGlyph;
  TTrueTypeFontManager* fFontManager = nullptr;  // not owned
  TGlyphContainer* fGlyph = nullptr;             // not owned
  TGlyphLayerNew* fLayer = nullptr;              // not owned
  TActiveFormInfo* fTracker = nullptr;           // not owned
  QString fCaption;
  // What the report was built on.
  TTrueTypeFontManager* fReportManager = nullptr;
  int fReportGlyphCount = 0;
  int fReportMasterCount = 0;
};

}  // namespace qm
