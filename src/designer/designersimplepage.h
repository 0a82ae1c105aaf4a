#pragma once
// The designer's page for single, multiple, alternate and ligature
// substitutions: the subtable's rules in a list, the selected rule's input
// and output typed as glyph or class names (taken when a box is left), the
// output choices, and the rule's drawing with an arrow from input to output.
// Changes go through the editor inside the window's update brackets; a box
// filled by a refresh never writes back.
#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QDialog;
class QImage;
class QLabel;
class QLineEdit;
class QToolBar;

namespace qm {

class TActiveGSUBSimpleData;
class TDesignerCanvas;
class TGlyphClass;
class TGlyphContainer;
class TGlyphPainterListView;
class TListBoxGlyphPainterSubSingle;
class TOpenTypeDesignerForm;
class TSnappingSplitter;

// One glyph of a drawn sequence, in font units: its left side bearing,
// advance width and ink left edge.
struct TSequenceGlyph {
  double Lsb = 0;
  double Advance = 0;
  double InkLeft = 0;
};

// Where the edit area puts a substitution: the origin of every input and
// output glyph (in list order), the bands' start and the arrow, in font units.
struct TSimpleEditAreaLayout {
  double InputStart = 0;
  double OutputStart = 0;
  std::vector<double> InputOrigins;
  std::vector<double> OutputOrigins;
  // Each glyph's advance band starts here and is its advance wide; bands of
  // even glyph numbers (in drawing order) go at the top, odd ones at the bottom.
  std::vector<double> InputBands;
  std::vector<double> OutputBands;
  std::vector<double> InputAdvances;
  std::vector<double> OutputAdvances;
  bool Reversed = false;  // right to left: each sequence is drawn from its last glyph
  // The glyphs at those places (set by the page; empty for a bare layout).
  std::vector<TGlyphContainer*> InputGlyphs;
  std::vector<TGlyphContainer*> OutputGlyphs;
  double ArrowX = 0;
  bool ArrowLeft = false;
  std::vector<QPointF> Arrow;  // seven points
};

// aScale is the screen's PPI / 96.
TSimpleEditAreaLayout LayoutSimpleEditArea(const std::vector<TSequenceGlyph>& aInput,
                                           const std::vector<TSequenceGlyph>& aOutput, int aUnitsPerEm,
                                           double aScale, bool aRightToLeft);
// The arrow's seven points at x, with c = round(upem / 100) times the scale.
std::vector<QPointF> SubstitutionArrow(double aX, double aC, bool aRightToLeft);

class TSimpleSubstPage : public QWidget {
  Q_OBJECT
 public:
  TSimpleSubstPage(TOpenTypeDesignerForm& aForm, TActiveGSUBSimpleData& aEditor);
  ~TSimpleSubstPage() override;

  // Runs a prepared dialog modally; true on OK (tests replace it).
  std::function<bool(QDialog& aDialog)> RunDialog;

  void UpdateViewSimple();
  // The glyph lists and layout the edit area draws for the selected rule.
  TSimpleEditAreaLayout EditAreaLayout(double aScale) const;
  // The edit area's painter for this page: grid, advance bands, base line,
  // arrow and glyphs on the canvas image.
  void PaintSimpleEditArea(TDesignerCanvas& aCanvas, QImage& aImage, double aRatio) const;

  // Handlers.
  void edSubInputExit();
  void edSubOutputExit();
  void cbSubSingleOutputChange();
  void cbSubSingleInputChange();
  void lbSubSingleClick();
  void AddSubSingleItem();
  void DeleteSubSingleItem();
  // The glyph-or-class picker of the input and output tools.
  bool PickSubstitutionClass(TGlyphClass*& aClass);

  TGlyphPainterListView* lbSubSingle = nullptr;
  QToolBar* tbSimple = nullptr;
  QLabel* lblSubInput2 = nullptr;
  QLineEdit* edSubInput = nullptr;
  QLabel* lblSubOutput2 = nullptr;
  QLineEdit* edSubOutput = nullptr;
  QLabel* lblSimpleHintInput = nullptr;
  QLabel* lblSimpleHintOutput = nullptr;
  QLabel* lblSubOutput = nullptr;
  QComboBox* cbSubSingleOutput = nullptr;
  QLabel* lblSubInput = nullptr;
  QComboBox* cbSubSingleInput = nullptr;
  QWidget* pnlSimpleVisualArea = nullptr;
  // The rule list's pane, in a splitter with the edit side.
  QWidget* pnlSimpleVisualLeft = nullptr;
  TSnappingSplitter* spSimpleVisual = nullptr;
  QAction* acSubSingleAdd = nullptr;
  QAction* acSubSingleDelete = nullptr;
  QAction* acSubSingleInputReplace = nullptr;
  QAction* acSubSingleInputAdd = nullptr;
  QAction* acSubSingleOutputReplace = nullptr;
  QAction* acSubSingleOutputAdd = nullptr;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  void Build();
  void RebuildSimpleList();
  void FillSubSingleOutput();
  int Kind() const;
  bool Quiet() const;
  void Edit(bool aHasChanged, const std::function<void()>& aEdit);
  // Resolves the box's names; false (and the message shown) when refused.
  bool TakeNames(QLineEdit* aBox, QLabel* aLabel, QLabel* aHint, bool aSingleLastOnly, std::vector<TGlyphClass*>& aClasses);
  void ChangeList(bool aInput, bool aReplace);
  void SetHint(QLabel* aHint, const QString& aText);

  TOpenTypeDesignerForm& fForm;
  TActiveGSUBSimpleData& fEditor;
  std::unique_ptr<TListBoxGlyphPainterSubSingle> fSubSinglePainter;
};

}  // namespace qm
