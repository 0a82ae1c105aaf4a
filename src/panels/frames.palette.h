#pragma once
// The "Palette" panel: the colour palettes of the active font. It chooses
// the current palette, shows its entries as a grid of swatches, edits one
// entry's red, green, blue and alpha (stored only by Apply) and each
// palette's foreground and background colours. Palette contents change
// through the font manager, one undo step each; the current palette and
// entry live in the document, so the glyph editor's paint bucket uses the
// entry picked here. In a glyph window's colour mode the entries of the
// glyph's colour layers are framed.
#include <QWidget>

#include <functional>
#include <memory>

#include "fontdata/utils.colors.h"
#include "foundation/gui/forms.bvbase.h"

class QColorDialog;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace qm {

class TActiveFormInfo;
class TColorGrid;
class TFontPalette;
class TGlyphContainer;
class TSpTBXColorButton;
class TTrueTypeFontManager;

// A swatch: filled with Brush and framed with Pen.
class TPaletteSwatch : public QWidget {
 public:
  explicit TPaletteSwatch(QWidget* aParent = nullptr) : QWidget(aParent) {}
  QColor Brush = Qt::white;
  QColor Pen = Qt::black;
  void Set(const QColor& aBrush, const QColor& aPen) {
    Brush = aBrush;
    Pen = aPen;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* aEvent) override;
};

// The red, green and blue of "#rrggbb", "$rrggbb", "0xrrggbb" or "rrggbb"
// in either case; false for anything else.
bool ParseHexColor(const QString& aText, uint8_t& aRed, uint8_t& aGreen, uint8_t& aBlue);

class TFramePalette : public TBVBaseFrame {
  Q_OBJECT
 public:
  explicit TFramePalette(QWidget* aOwner = nullptr);
  ~TFramePalette() override;

  void SetData(TActiveFormInfo* aActiveFormInfo);
  // The same with the state given: the font manager (or none) and the glyph
  // whose colour layers are framed (or none).
  void SetState(TTrueTypeFontManager* aManager, TGlyphContainer* aHighlightGlyph);
  void StyleChanged();

  // The document's current entry (0xFFFF the foreground); -1 without a
  // font or palette.
  int32_t SelectedIndex() const;
  void SetSelectedIndex(int32_t aValue);
  TAlphaColor WorkingColor() const { return fWorkingColor; }
  TFontPalette* Palette() const { return fPalette; }
  TTrueTypeFontManager* Manager() const { return fManager; }

  // A slider or number box changed: its component of the working colour.
  void ColorValueChanged(QObject* aSender);

  // Raised after the user picks an entry or the foreground.
  std::function<void(int32_t aIndex)> OnPaletteColorIndexChanged;
  // The warning of equal foreground and background (tests replace it).
  std::function<void(const QString&)> OnWarning;

  // ---- controls
  QWidget* pnlPreviewTop = nullptr;
  QComboBox* cmbPalettes = nullptr;
  QToolButton* btnAddPalette = nullptr;
  QToolButton* btnDeletePalette = nullptr;
  TSpTBXColorButton* btnColorBackground = nullptr;
  TSpTBXColorButton* btnColorForeground = nullptr;
  QToolButton* sbLoad = nullptr;
  QToolButton* sbSave = nullptr;
  QGroupBox* gbColor = nullptr;
  QWidget* Panel1 = nullptr;
  TPaletteSwatch* Shape1 = nullptr;
  QSlider* trbRed = nullptr;
  QSlider* trbGreen = nullptr;
  QSlider* trbBlue = nullptr;
  QSlider* trbAlpha = nullptr;
  QSpinBox* seRed = nullptr;
  QSpinBox* seGreen = nullptr;
  QSpinBox* seBlue = nullptr;
  QSpinBox* seAlpha = nullptr;
  QLineEdit* edHexColor = nullptr;
  QToolButton* btnSelectColor = nullptr;
  QPushButton* btnApply = nullptr;
  QWidget* Panel2 = nullptr;
  QLabel* lblForegroundInfo = nullptr;
  QGroupBox* gbEntries = nullptr;
  TColorGrid* fColorGrid = nullptr;
  QWidget* shpForeground = nullptr;
  TPaletteSwatch* shpForegroundInner = nullptr;
  QLabel* pnlForeground = nullptr;
  QToolButton* btnAddColor = nullptr;
  QToolButton* btnDeleteColor = nullptr;
  QColorDialog* ColorDialog1 = nullptr;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  void CreateControls();
  void RebuildPalettes();
  void SelectPalette();
  void SyncSelection();
  void RefreshEditor();
  void UpdateHighlights(TGlyphContainer* aGlyph);
  void GridSelectionChanged();
  void HexChanged();
  void Apply();
  void SelectColor();
  void AddColor();
  void DeleteColor();
  void AddPalette();
  void DeletePalette();
  void LoadPalettes();
  void SavePalettes();
  void PaletteColorChanged(bool aBackground);
  void SelectForeground();
  int PaletteIndex() const;
  void ApplyGridBackground();

  TTrueTypeFontManager* fManager = nullptr;  // not owned
  TFontPalette* fPalette = nullptr;          // the document's, not owned
  TAlphaColor fWorkingColor = 0;
  int fRebuilding = 0;
  // The style's button face once told (none before the first style change).
  QColor fGridBackground;
};

}  // namespace qm
