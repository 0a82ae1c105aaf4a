#pragma once
// The "Insert Characters" dialog: every code point of every Unicode block in
// one grid, drawn in an installed font of the user's choice, the characters
// the document maps already marked; navigation by plane, block, code point or
// name; the chosen code points and ranges collect in a text box, parsed on OK.
#include <QString>

#include <vector>

#include "dialogs/utils.rtf.h"
#include "fontdata/characterunit.h"
#include "fontdata/unicodeunit4ic.h"
#include "foundation/gui/forms.bvbase.h"
#include "platform/localization.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;

namespace qm {

class TTrueTypeFontManager;
class TUnicodeBlock;
class TCharacterGridModel;

// The installed font families and their styles.
class TEnumFonts {
 public:
  struct TEnumFont {
    QString FaceName;
    QString Style;
  };
  // Enumerates now.
  TEnumFonts();
  int FontCount() const { return static_cast<int>(fFonts.size()); }
  const TEnumFont& GetEnumFont(int aIndex) const { return fFonts.at(static_cast<size_t>(aIndex)); }
  void Add(const QString& aFaceName, const QString& aStyle) { fFonts.push_back({aFaceName, aStyle}); }
  void Clear() { fFonts.clear(); }
  // Case-insensitive; a face of 32 characters or more is cut to 31 first.
  bool Exists(const QString& aFaceName) const;
  bool Exists(const QString& aFaceName, const QString& aStyle) const;

 private:
  std::vector<TEnumFont> fFonts;
};

class TAddCharactersForm : public TBVBaseForm {
 public:
  static constexpr int HelpContext = 185;
  static constexpr int cColumns = 16;
  static constexpr int cVisibleRows = 10;

  explicit TAddCharactersForm(QWidget* aOwner = nullptr);
  ~TAddCharactersForm() override;

  TTrueTypeFontManager* TheFontManager = nullptr;
  void Initialize(int32_t aStartCodepoint);
  void Finalize() {}
  // The parsed result, each code point once.
  const TCharacterSelection& TheCharacterSelection() const { return fCharacterSelection; }

  int32_t SelectedCharacter() const { return fSelectedCharacter; }
  void SetSelectedCharacter(int32_t aValue);
  int32_t LastKnownCorrectSelectedCharacter() const { return fLastKnownCorrectSelectedCharacter; }
  int32_t CurrentGlyphIndex() const { return fCurrentGlyphIndex; }

  int32_t TotalCells() const { return fTotalCells; }
  int32_t CellToCodePoint(int32_t aCell) const;
  int32_t CodePointToCell(int32_t aCodepoint) const;
  bool GoToCharacter(int32_t aCodepoint);
  void GoToCharacterOrReport(int32_t aCodepoint);
  void GoToCodePoint();
  void FindNext();
  void AppendSelectedCharacter(bool aRange);
  // A double-click on the selected cell (with Shift: as the end of a range).
  void CellDoubleClicked(bool aShift);
  void CopyToClipboard();
  // OK: the box parsed; false, with the message shown, when it stays open.
  bool TryAccept();
  // The display font's glyph of the code point, -1 when it lacks it, -2 when
  // its mappings cannot be read (the character is drawn as text).
  int32_t SystemGlyphIndex(int32_t aCodepoint);

  QString DisplayFontName() const;
  TRtfStyle DisplayStyle() const;

  QTableView* Grid() const { return dgCharacters; }
  QComboBox* FontsCombo() const { return cbFonts; }
  QComboBox* BlocksCombo() const { return cbUnicodeBlocks; }
  QComboBox* NameBox() const { return cbPartOfCharacterName; }
  QLineEdit* IndexEdit() const { return edIndex; }
  QLineEdit* AddCharactersEdit() const { return edAddCharacters; }
  QPushButton* AddButton() const { return btnAddCharacter; }
  QAction* PopupAdd() const { return miCharactersAdd; }
  QLabel* CharacterNameLabel() const { return lblCharacterName; }
  QGroupBox* GridGroup() const { return gbGrid; }
  QLabel* RowLabel(int aIndex) const { return fRowLabels[size_t(aIndex)]; }
  QToolButton* BoldButton() const { return btnBold; }
  QToolButton* ItalicButton() const { return btnItalic; }
  QToolButton* SortButton() const { return btnUnicodeBlockSort; }
  QPushButton* PreviousPlaneButton() const { return btnPreviousPlane; }
  QPushButton* NextPlaneButton() const { return btnNextPlane; }
  QPushButton* PreviousBlockButton() const { return btnPreviousBlock; }
  QPushButton* NextBlockButton() const { return btnNextBlock; }
  QLabel* Preview() const { return imPreview; }

  // Cell colours (unselected): mapped by the document, lacking in the display font.
  static QColor MappedColor() { return QColor(220, 255, 220); }
  static QColor MissingColor() { return QColor(240, 245, 240); }
  // Draws a cell as the grid does.
  void DrawCell(QPainter& aPainter, int32_t aCell, const QRect& aRect, bool aSelected);

 protected:
  void resizeEvent(QResizeEvent* aEvent) override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  friend class TCharacterGridModel;
  const TUnicodeBlock* CurrentBlock() const;
  int CurrentBlockIndex() const;
  void FillBlockCombo();
  void FillFontCombo();
  void UpdateBlockInfo();
  void UpdateCharacterInfo();
  void UpdateNavigationButtons();
  void UpdateGridScaling();
  void DisplayFontChanged();
  void ApplyDisplayFont();
  void DrawCharacterPreview();
  void DrawCharacter(QPainter& aPainter, int32_t aCodepoint, int32_t aSystemIndex, const QRect& aRect, int aHeight,
                     const QColor& aColor);
  void CellChanged();
  void GoToPlane(int aStep);
  void GoToBlock(int aStep);
  void Message(const QString& aText, TMsgDlgType aType);

  int32_t fSelectedCharacter = -1;
  int32_t fLastKnownCorrectSelectedCharacter = -1;
  int32_t fCurrentGlyphIndex = -1;
  int32_t fTotalCells = 0;
  // Where each block's cells start, in list order.
  std::vector<int32_t> fBlockStarts;
  TCharacterSelection fCharacterSelection;
  TFontCharacterMappings fFontCharacterMappings;
  QString fMappingsKey;  // the display font the mappings were read for
  bool fMappingsRead = false;
  bool fMappingsFound = false;
  TEnumFonts fEnumFonts;
  bool fMoving = false;
  // The modifiers of the grid's last double-click.
  Qt::KeyboardModifiers fDoubleClickModifiers;

  QComboBox* cbFonts;
  QToolButton* btnBold;
  QToolButton* btnItalic;
  QComboBox* cbUnicodeBlocks;
  QToolButton* btnUnicodeBlockSort;
  QGroupBox* gbGrid;
  QTableView* dgCharacters;
  TCharacterGridModel* fModel;
  std::vector<QLabel*> fRowLabels;
  QPushButton* btnPreviousPlane;
  QPushButton* btnPreviousBlock;
  QPushButton* btnNextPlane;
  QPushButton* btnNextBlock;
  QComboBox* cbPartOfCharacterName;
  QPushButton* btnFindNext;
  QLineEdit* edIndex;
  QPushButton* btnGo;
  QLabel* lblCharacterName;
  QPushButton* btnAddCharacter;
  QLabel* imPreview;
  QLineEdit* edAddCharacters;
  QMenu* pmCharacters;
  QAction* miCharactersAdd;
  QAction* miCopyToClipboard;
  QPushButton* btnHelp;
  QPushButton* btnOK;
  QPushButton* btnCancel;
};

}  // namespace qm
