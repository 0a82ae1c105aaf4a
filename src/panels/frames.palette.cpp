/*
 * Shows a font's colour palettes and edits the entries, foreground and background of the active
 * one. SetData or SetState supplies the font manager; RebuildPalettes then fills the list,
 * SelectPalette hands the palette to the grid, SyncSelection restores the selected entry and
 * RefreshEditor brings the controls in line. The palette and entry indices are stored in the font
 * container, so the panel reads them back from there, while fWorkingColor holds a colour being
 * edited until Apply writes it to the palette. The handlers of the controls return at once while
 * fRebuilding is above zero, so code that sets controls itself has to raise it through the guard.
 */
#include "panels/frames.palette.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.palettes.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "panels/colorgrid.h"
#include "uicommon/activeforminfo.h"
#include "uicommon/colorbutton.h"
#include "uicommon/colordialog.h"
#include "uicommon/controlgroups.h"

namespace qm {

namespace {

// Drops the alpha byte, so swatches and the colour dialog show an entry as opaque, whatever its
// alpha is.
QColor PaletteQColor(TAlphaColor aColor) {
  uint8_t a, r, g, b;
  SplitARGB(aColor, a, r, g, b);
  return QColor(r, g, b);
}

// Guards a rebuild: change events of the panel's own controls do nothing
// while it is raised; the first level also holds the grid's repaints.
class TPaletteRebuildGuard {
 public:
  // Guards nest: SelectPalette raises a second one inside AddColor's, the counter goes 1, 2, 1, 0,
  // and the grid gets one BeginUpdate and one EndUpdate.
  TPaletteRebuildGuard(int& aCounter, TColorGrid& aGrid) : fCounter(aCounter), fGrid(aGrid) {
    if (fCounter++ == 0) fGrid.BeginUpdate();
  }
  ~TPaletteRebuildGuard() {
    if (--fCounter == 0) fGrid.EndUpdate();
  }
  // A copied guard would lower the counter a second time on destruction, so copying is ruled out.
  TPaletteRebuildGuard(const TPaletteRebuildGuard&) = delete;
  TPaletteRebuildGuard& operator=(const TPaletteRebuildGuard&) = delete;

 private:
  int& fCounter;
  TColorGrid& fGrid;
};

QToolButton* PaletteButton(QWidget* aParent, const char* aName, const QString& aText) {
  auto* button = new QToolButton(aParent);
  button->setObjectName(QString::fromLatin1(aName));
  button->setText(aText);
  return button;
}

}  // namespace

// Reads six hexadecimal digits, in either case, after an optional "#", "$" or "0x". "#ff8000"
// becomes FF8000 and gives 255, 128, 0. On false the three outputs are left untouched, so callers
// may read them only after true.
bool ParseHexColor(const QString& aText, uint8_t& aRed, uint8_t& aGreen, uint8_t& aBlue) {
  QString text = aText.toUpper();
  if (text.startsWith(QLatin1Char('#')) || text.startsWith(QLatin1Char('$')))
    text.remove(0, 1);
  else if (text.startsWith(QLatin1String("0X")))
    text.remove(0, 2);
  // Short forms such as "#fff" and texts with an alpha pair are refused here, as is an empty text.
  if (text.size() != 6) return false;
  for (const QChar c : text)
    if (!c.isDigit() && (c < QLatin1Char('A') || c > QLatin1Char('F'))) return false;
  // isDigit also accepts digits of other scripts, which toUInt does not convert, so its result
  // still has to be checked.
  bool ok = false;
  const uint value = text.toUInt(&ok, 16);
  if (!ok) return false;
  aRed = static_cast<uint8_t>(value >> 16);
  aGreen = static_cast<uint8_t>(value >> 8);
  aBlue = static_cast<uint8_t>(value);
  return true;
}

// Fills the whole area with Pen and then all but a one pixel margin with Brush, which leaves a
// frame. With equal colours the frame disappears.
void TPaletteSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Pen);
  painter.fillRect(rect().adjusted(1, 1, -1, -1), Brush);
}

// The controls have to exist before RefreshEditor, which uses them without null checks. With no
// manager set yet, that first refresh leaves the panel disabled.
TFramePalette::TFramePalette(QWidget* aOwner) : TBVBaseFrame(aOwner) {
  setObjectName(QStringLiteral("FramePalette"));
  CreateControls();
  OnWarning = [this](const QString& aText) { QMessageBox::warning(this, QApplication::applicationName(), aText); };
  RefreshEditor();
}

TFramePalette::~TFramePalette() = default;

void TFramePalette::CreateControls() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);

  pnlPreviewTop = new QWidget(this);
  pnlPreviewTop->setObjectName(QStringLiteral("pnlPreviewTop"));
  auto* top = new QHBoxLayout(pnlPreviewTop);
  top->setContentsMargins(0, 0, 0, 0);
  cmbPalettes = new QComboBox(pnlPreviewTop);
  cmbPalettes->setObjectName(QStringLiteral("cmbPalettes"));
  btnAddPalette = PaletteButton(pnlPreviewTop, "btnAddPalette", QStringLiteral("+"));
  btnDeletePalette = PaletteButton(pnlPreviewTop, "btnDeletePalette", QStringLiteral("-"));
  btnColorBackground = new TSpTBXColorButton(pnlPreviewTop);
  btnColorBackground->setObjectName(QStringLiteral("btnColorBackground"));
  btnColorBackground->setToolTip(QStringLiteral("Background"));
  btnColorBackground->SetColorDefault(clWhite);
  btnColorForeground = new TSpTBXColorButton(pnlPreviewTop);
  btnColorForeground->setObjectName(QStringLiteral("btnColorForeground"));
  btnColorForeground->setToolTip(QStringLiteral("Foreground"));
  btnColorForeground->SetColorDefault(clBlack);
  sbLoad = PaletteButton(pnlPreviewTop, "sbLoad", QString());
  sbLoad->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  sbLoad->setToolTip(QStringLiteral("Open complete set of palettes"));
  sbSave = PaletteButton(pnlPreviewTop, "sbSave", QString());
  sbSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  sbSave->setToolTip(QStringLiteral("Save complete set of palettes"));
  top->addWidget(cmbPalettes, 1);
  for (QWidget* w : std::initializer_list<QWidget*>{btnAddPalette, btnDeletePalette, btnColorBackground,
                                                    btnColorForeground, sbLoad, sbSave})
    top->addWidget(w);
  column->addWidget(pnlPreviewTop);

  gbColor = new QGroupBox(QStringLiteral(" Color "), this);
  gbColor->setObjectName(QStringLiteral("gbColor"));
  auto* colorColumn = new QVBoxLayout(gbColor);
  Panel1 = new QWidget(gbColor);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* grid = new QGridLayout(Panel1);
  grid->setContentsMargins(0, 0, 0, 0);
  Shape1 = new TPaletteSwatch(Panel1);
  Shape1->setObjectName(QStringLiteral("Shape1"));
  Shape1->setFixedSize(40, 40);
  grid->addWidget(Shape1, 0, 0, 4, 1, Qt::AlignTop);
  const char* const names[4][3] = {
      {"R", "trbRed", "seRed"}, {"G", "trbGreen", "seGreen"}, {"B", "trbBlue", "seBlue"}, {"A", "trbAlpha", "seAlpha"}};
  // The addresses of the member pointers let one loop create the four channel rows and still fill
  // the named members, in the order red, green, blue, alpha.
  QSlider** sliders[4] = {&trbRed, &trbGreen, &trbBlue, &trbAlpha};
  QSpinBox** boxes[4] = {&seRed, &seGreen, &seBlue, &seAlpha};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(QString::fromLatin1(names[i][0]), Panel1);
    auto* slider = new QSlider(Qt::Horizontal, Panel1);
    slider->setObjectName(QString::fromLatin1(names[i][1]));
    slider->setRange(0, 255);
    auto* box = new QSpinBox(Panel1);
    box->setObjectName(QString::fromLatin1(names[i][2]));
    box->setRange(0, 255);
    grid->addWidget(label, i, 1);
    grid->addWidget(slider, i, 2);
    grid->addWidget(box, i, 3);
    *sliders[i] = slider;
    *boxes[i] = box;
    // The lambda captures its own control, as ColorValueChanged tells the channel by comparing
    // that pointer with the members.
    connect(slider, &QSlider::valueChanged, this, [this, slider] { ColorValueChanged(slider); });
    connect(box, &QSpinBox::valueChanged, this, [this, box] { ColorValueChanged(box); });
    connect(box, &QSpinBox::editingFinished, this, [this, box] { ColorValueChanged(box); });
  }
  auto* hexLabel = new QLabel(QStringLiteral("Hex"), Panel1);
  edHexColor = new QLineEdit(Panel1);
  edHexColor->setObjectName(QStringLiteral("edHexColor"));
  btnSelectColor = PaletteButton(Panel1, "btnSelectColor", QStringLiteral("..."));
  btnApply = new QPushButton(QStringLiteral("Apply"), Panel1);
  btnApply->setObjectName(QStringLiteral("btnApply"));
  auto* hexRow = new QHBoxLayout;
  hexRow->addWidget(edHexColor, 1);
  hexRow->addWidget(btnSelectColor);
  hexRow->addWidget(btnApply);
  grid->addWidget(hexLabel, 4, 1);
  grid->addLayout(hexRow, 4, 2, 1, 2);
  grid->setColumnStretch(2, 1);
  colorColumn->addWidget(Panel1);
  Panel2 = new QWidget(gbColor);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  auto* info = new QVBoxLayout(Panel2);
  info->setContentsMargins(0, 0, 0, 0);
  lblForegroundInfo = new QLabel(
      QStringLiteral("The foreground color is a special color that is determined by the host application."), Panel2);
  lblForegroundInfo->setObjectName(QStringLiteral("lblForegroundInfo"));
  lblForegroundInfo->setWordWrap(true);
  info->addWidget(lblForegroundInfo);
  colorColumn->addWidget(Panel2);
  // Panel1 and Panel2 take turns: RefreshEditor shows the information text in place of the channel
  // controls while the foreground entry is selected.
  Panel2->hide();
  column->addWidget(gbColor);

  gbEntries = new QGroupBox(QStringLiteral(" Palette Entries "), this);
  gbEntries->setObjectName(QStringLiteral("gbEntries"));
  auto* entries = new QVBoxLayout(gbEntries);
  fColorGrid = new TColorGrid(gbEntries);
  // Leaves room for at least two rows of cells.
  fColorGrid->setMinimumHeight(fColorGrid->CellSize() * 2 + 2);
  entries->addWidget(fColorGrid, 1);
  auto* bottom = new QHBoxLayout;
  shpForeground = new QWidget(gbEntries);
  shpForeground->setObjectName(QStringLiteral("shpForeground"));
  auto* fgLayout = new QHBoxLayout(shpForeground);
  fgLayout->setContentsMargins(0, 0, 0, 0);
  shpForegroundInner = new TPaletteSwatch(shpForeground);
  shpForegroundInner->setObjectName(QStringLiteral("shpForegroundInner"));
  auto* innerLayout = new QHBoxLayout(shpForegroundInner);
  innerLayout->setContentsMargins(2, 2, 2, 2);
  pnlForeground = new QLabel(QStringLiteral("Foreground"), shpForegroundInner);
  pnlForeground->setObjectName(QStringLiteral("pnlForeground"));
  pnlForeground->setAlignment(Qt::AlignCenter);
  pnlForeground->setAutoFillBackground(true);
  innerLayout->addWidget(pnlForeground);
  fgLayout->addWidget(shpForegroundInner);
  // The label lies on top of the two widgets around it, and a press goes to whichever is under the
  // mouse, so all three are watched to make the whole area clickable.
  for (QWidget* w : std::initializer_list<QWidget*>{shpForeground, shpForegroundInner, pnlForeground})
    w->installEventFilter(this);
  btnAddColor = PaletteButton(gbEntries, "btnAddColor", QStringLiteral("+"));
  btnDeleteColor = PaletteButton(gbEntries, "btnDeleteColor", QStringLiteral("-"));
  bottom->addWidget(shpForeground, 1);
  bottom->addWidget(btnAddColor);
  bottom->addWidget(btnDeleteColor);
  entries->addLayout(bottom);
  column->addWidget(gbEntries, 1);

  ColorDialog1 = new QColorDialog(this);
  ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
  ColorDialog1->setOption(QColorDialog::DontUseNativeDialog);

  fColorGrid->OnSelectionChanged = [this] { GridSelectionChanged(); };
  connect(edHexColor, &QLineEdit::textChanged, this, [this] { HexChanged(); });
  connect(btnApply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(btnSelectColor, &QToolButton::clicked, this, [this] { SelectColor(); });
  connect(btnAddColor, &QToolButton::clicked, this, [this] { AddColor(); });
  connect(btnDeleteColor, &QToolButton::clicked, this, [this] { DeleteColor(); });
  connect(btnAddPalette, &QToolButton::clicked, this, [this] { AddPalette(); });
  connect(btnDeletePalette, &QToolButton::clicked, this, [this] { DeletePalette(); });
  connect(sbLoad, &QToolButton::clicked, this, [this] { LoadPalettes(); });
  connect(sbSave, &QToolButton::clicked, this, [this] { SavePalettes(); });
  // Switching the palette here raises the guard around the whole of SelectPalette, so the grid is
  // repainted once, after the selection has been restored too.
  connect(cmbPalettes, &QComboBox::currentIndexChanged, this, [this] {
    if (fRebuilding > 0) return;
    TPaletteRebuildGuard guard(fRebuilding, *fColorGrid);
    SelectPalette();
  });
  btnColorBackground->OnChange = [this] { PaletteColorChanged(true); };
  btnColorForeground->OnChange = [this] { PaletteColorChanged(false); };
}

// The glyph is passed on only when the active window is a glyph window with a valid glyph in
// colour edit mode. Otherwise it stays null and the grid gets no highlights, while the palettes
// can still be edited.
void TFramePalette::SetData(TActiveFormInfo* aActiveFormInfo) {
  TTrueTypeFontManager* manager = aActiveFormInfo != nullptr ? aActiveFormInfo->FontManager() : nullptr;
  TGlyphContainer* glyph = nullptr;
  IDocumentWindow* window = nullptr;
  TFrameGlyph* frame = manager != nullptr && aActiveFormInfo->IfGlyph(window) ? AsFrameGlyph(window) : nullptr;
  if (frame != nullptr && frame->ValidGlyph() && frame->ControllerGlyph().InColorEditMode())
    glyph = aActiveFormInfo->SelectedGlyph();
  SetState(manager, glyph);
}

// The order matters: RebuildPalettes replaces fPalette, which may belong to the previous manager,
// before the other two use it. RefreshEditor is needed for a null manager, since SetSelectedIndex
// then returns before its own refresh and the controls would stay enabled.
void TFramePalette::SetState(TTrueTypeFontManager* aManager, TGlyphContainer* aHighlightGlyph) {
  fManager = aManager;
  RebuildPalettes();
  RefreshEditor();
  UpdateHighlights(aHighlightGlyph);
}

// Keeps the button colour in fGridBackground, because RefreshEditor has to apply it again on each
// refresh.
void TFramePalette::StyleChanged() {
  fGridBackground = QApplication::palette(this).color(QPalette::Button);
  ApplyGridBackground();
}

void TFramePalette::ApplyGridBackground() {
  // Until StyleChanged has run once there is no colour to apply, and the grid keeps its own.
  if (!fGridBackground.isValid()) return;
  QPalette palette = fColorGrid->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window}) palette.setColor(group, role, fGridBackground);
  fColorGrid->setPalette(palette);
}

// Is -1 while the list is empty, so callers check the index before they use it.
int TFramePalette::PaletteIndex() const { return cmbPalettes->currentIndex(); }

// The selected entry is read from the font container, not kept in the panel. A result of 0 or more
// implies that both fManager and fPalette are set, which SyncSelection relies on when it uses
// fPalette unchecked.
int32_t TFramePalette::SelectedIndex() const {
  if (fManager == nullptr || fPalette == nullptr) return -1;
  return fManager->FontContainer().ColorPaletteEntryIndex();
}

// Stores the index in the font and loads the entry's colour into fWorkingColor, which discards
// channel edits not yet applied. For -1 the working colour is kept, but the refresh shows zeros.
void TFramePalette::SetSelectedIndex(int32_t aValue) {
  if (fManager == nullptr) return;
  fManager->FontContainer().SetColorPaletteEntryIndex(aValue);
  if (aValue != -1 && fPalette != nullptr) fWorkingColor = fPalette->GetColor(aValue);
  RefreshEditor();
}

void TFramePalette::RebuildPalettes() {
  // Without the guard the first addItem would make row 0 current, and the handler would store 0 as
  // the font's palette index before it is read below. A font on its third palette would fall back
  // to the first.
  TPaletteRebuildGuard guard(fRebuilding, *fColorGrid);
  cmbPalettes->clear();
  if (fManager != nullptr) {
    TFontContainer& font = fManager->FontContainer();
    for (int i = 1; i <= font.Palettes().Count(); ++i) cmbPalettes->addItem(QStringLiteral("Palette %1").arg(i));
    if (font.Palettes().Count() > 0) cmbPalettes->setCurrentIndex(font.ColorPaletteIndex());
  }
  // The list's change signal was held back by the guard, so the palette is selected explicitly.
  // With an empty list this sets fPalette to null.
  SelectPalette();
}

// Makes the list's current row the font's active palette and passes it to the grid and the colour
// buttons. It also serves as the reload after an entry was added or deleted, when the row itself
// has not changed.
void TFramePalette::SelectPalette() {
  fPalette = nullptr;
  const int index = PaletteIndex();
  if (fManager != nullptr && fManager->FontContainer().Palettes().ValidIndex(index)) {
    TFontContainer& font = fManager->FontContainer();
    font.SetColorPaletteIndex(index);
    fPalette = font.Palettes().Items(index);
  }
  {
    // A selection change reported by the grid while it takes the palette would otherwise reach
    // GridSelectionChanged and could overwrite the stored entry index. Likewise a change reported
    // by the colour buttons would be written back to the palette.
    TPaletteRebuildGuard guard(fRebuilding, *fColorGrid);
    fColorGrid->SetPalette(fPalette);
    if (fPalette != nullptr) {
      const TAlphaColor foreground = fPalette->ForegroundColor();
      QPalette colors = pnlForeground->palette();
      colors.setColor(QPalette::Window, PaletteQColor(foreground));
      colors.setColor(QPalette::WindowText, PaletteQColor(ContrastAlphaColor(foreground)));
      pnlForeground->setPalette(colors);
      // The button's colour type holds red and blue in the opposite order to the palette's, hence
      // the swap.
      btnColorForeground->SetColorActive(static_cast<TColor>(SwapRedBlue(foreground)));
      btnColorBackground->SetColorActive(static_cast<TColor>(SwapRedBlue(fPalette->BackgroundColor())));
    }
  }
  SyncSelection();
}

// Brings the grid in line with the stored entry index. With entry 5 stored and a palette of 4
// entries, the index becomes 3 before the grid selects it.
void TFramePalette::SyncSelection() {
  if (SelectedIndex() == kForegroundPaletteEntry && fPalette != nullptr) {
    shpForegroundInner->Set(shpForegroundInner->Brush, PaletteQColor(ContrastAlphaColor(fPalette->ForegroundColor())));
  } else if (SelectedIndex() >= 0) {
    // An index past the entries after a deletion: the last one.
    if (SelectedIndex() >= fPalette->Count()) SetSelectedIndex(fPalette->Count() - 1);
    TPaletteRebuildGuard guard(fRebuilding, *fColorGrid);
    fColorGrid->SelectEntry(SelectedIndex());
  }
  // Setting the same index again is not idle: it reloads fWorkingColor from the palette just
  // selected, where the entry may have another colour, and refreshes the editor.
  SetSelectedIndex(SelectedIndex());
}

void TFramePalette::RefreshEditor() {
  // The setValue and setText calls below emit change signals; without the guard they would
  // re-enter ColorValueChanged and HexChanged, which call this method again.
  TPaletteRebuildGuard guard(fRebuilding, *fColorGrid);
  const int32_t selected = SelectedIndex();
  const bool entry = selected >= 0;
  const bool available = fManager != nullptr && fPalette != nullptr;
  // The areas are switched as a whole first, and the exceptions follow. In the other order this
  // loop would enable the delete buttons again.
  for (QWidget* area : {pnlPreviewTop, static_cast<QWidget*>(gbColor), static_cast<QWidget*>(gbEntries)})
    SetControlsEnabled(area, available);
  // Switching the group on gives list views the window colour: the grid keeps the style's.
  ApplyGridBackground();
  if (available) {
    const bool foreground = selected == kForegroundPaletteEntry;
    // The last palette cannot be deleted; DeletePalette makes the same test.
    btnDeletePalette->setEnabled(fManager->FontContainer().Palettes().Count() > 1);
    btnDeleteColor->setEnabled(entry && !foreground);
    for (QWidget* w : std::initializer_list<QWidget*>{btnApply, Shape1, trbRed, trbGreen, trbBlue, trbAlpha, seRed,
                                                      seGreen, seBlue, seAlpha, edHexColor, btnSelectColor})
      w->setEnabled(entry);
    Shape1->setVisible(true);
    Shape1->Set(PaletteQColor(fWorkingColor), Qt::black);
    const QColor fg = PaletteQColor(fPalette->ForegroundColor());
    // The foreground box shows its selection by a contrasting frame. Unselected, the frame has the
    // fill's colour and cannot be seen.
    shpForegroundInner->Set(fg, foreground ? PaletteQColor(ContrastAlphaColor(fPalette->ForegroundColor())) : fg);
    Panel1->setVisible(!foreground);
    Panel2->setVisible(foreground);
  } else {
    Shape1->Set(QApplication::palette(this).color(QPalette::Button), Qt::black);
    Panel1->setVisible(true);
    Panel2->setVisible(false);
  }
  // With no entry selected the sliders and boxes go to zero; fWorkingColor itself is not changed.
  uint8_t a = 0, r = 0, g = 0, b = 0;
  if (entry) SplitARGB(fWorkingColor, a, r, g, b);
  const int values[4] = {r, g, b, a};
  QSlider* sliders[4] = {trbRed, trbGreen, trbBlue, trbAlpha};
  QSpinBox* boxes[4] = {seRed, seGreen, seBlue, seAlpha};
  for (int i = 0; i < 4; ++i) {
    sliders[i]->setValue(values[i]);
    boxes[i]->setValue(values[i]);
  }
  // A text being typed stays as it is while it does not parse yet.
  uint8_t pr, pg, pb;
  // The text is left alone only while the field has the focus and already parses to the working
  // colour, so a typed "#FF8000" is not rewritten as "#ff8000" under the cursor. An incomplete
  // text survives typing because HexChanged returns before it refreshes; a refresh from elsewhere
  // replaces it. The parsed bytes are read only after ParseHexColor returned true.
  if (!entry)
    edHexColor->clear();
  else if (!edHexColor->hasFocus() || !ParseHexColor(edHexColor->text(), pr, pg, pb) || pr != r || pg != g || pb != b)
    edHexColor->setText(QString::asprintf("#%.2x%.2x%.2x", r, g, b));
}

// Highlights the entries used by the selected colour layers, or by all layers when none is
// selected. With a selection, the entry of the last selected layer also becomes the panel's
// selected entry, without a call to OnPaletteColorIndexChanged. A null glyph gives an empty list.
void TFramePalette::UpdateHighlights(TGlyphContainer* aGlyph) {
  TIntegerList highlights;
  if (aGlyph != nullptr && aGlyph->ColorGlyphsIfExists() != nullptr) {
    TColorGlyphs& layers = *aGlyph->ColorGlyphsIfExists();
    const TElementSelection& selection = layers.Selection();
    int32_t last = -1;
    for (int i = 0; i < selection.Count(); ++i)
      if (layers.ValidIndex(selection[i].ElementIndex)) {
        last = layers.Items(selection[i].ElementIndex).fPaletteEntryIndex;
        highlights.Add(last);
      }
    if (highlights.IsEmpty())
      for (const TColorGlyph& layer : layers) highlights.Add(layer.fPaletteEntryIndex);
    else if (fPalette != nullptr) {
      SetSelectedIndex(last);
      // The guard keeps this selection from coming back through GridSelectionChanged as if the
      // user had clicked the cell.
      TPaletteRebuildGuard guard(fRebuilding, *fColorGrid);
      fColorGrid->SelectEntry(last);
    }
  }
  fColorGrid->SetHighlights(&highlights);
}

// One selected cell becomes the stored entry, none clears it. With several cells the stored entry
// stays and nobody is told.
void TFramePalette::GridSelectionChanged() {
  if (fRebuilding > 0) return;
  const int selected = fColorGrid->selectionModel()->selectedIndexes().size();
  if (selected == 1) {
    SetSelectedIndex(fColorGrid->SelectedEntry());
  } else if (selected == 0) {
    // The foreground box lies outside the grid, so an empty grid selection is normal while it is
    // selected and must not clear it.
    if (SelectedIndex() == kForegroundPaletteEntry) return;
    SetSelectedIndex(-1);
  } else {
    return;
  }
  if (OnPaletteColorIndexChanged) OnPaletteColorIndexChanged(SelectedIndex());
}

// Replaces one channel of fWorkingColor and keeps the other three: with red 10, green 20, blue 30,
// alpha 255, moving the green slider to 200 gives 10, 200, 30, 255. The refresh then moves the
// matching spin box and the hex text. The palette is not changed until Apply.
void TFramePalette::ColorValueChanged(QObject* aSender) {
  if (fRebuilding > 0) return;
  uint8_t a, r, g, b;
  SplitARGB(fWorkingColor, a, r, g, b);
  if (aSender == trbRed) r = static_cast<uint8_t>(trbRed->value());
  else if (aSender == trbGreen) g = static_cast<uint8_t>(trbGreen->value());
  else if (aSender == trbBlue) b = static_cast<uint8_t>(trbBlue->value());
  else if (aSender == trbAlpha) a = static_cast<uint8_t>(trbAlpha->value());
  else if (aSender == seRed) r = static_cast<uint8_t>(seRed->value());
  else if (aSender == seGreen) g = static_cast<uint8_t>(seGreen->value());
  else if (aSender == seBlue) b = static_cast<uint8_t>(seBlue->value());
  else if (aSender == seAlpha) a = static_cast<uint8_t>(seAlpha->value());
  else return;
  fWorkingColor = MakeAlphaColor(r, g, b, a);
  RefreshEditor();
}

void TFramePalette::HexChanged() {
  if (fRebuilding > 0) return;
  uint8_t r, g, b;
  // A text that does not parse yet leaves the working colour as it was and causes no refresh, so
  // typing can go on.
  if (!ParseHexColor(edHexColor->text(), r, g, b)) return;
  // The hex text has no alpha digits, so the alpha of the working colour is carried over.
  fWorkingColor = MakeAlphaColor(r, g, b, GetAlphaByte(fWorkingColor));
  RefreshEditor();
}

// Writes the working colour to the selected entry. The foreground entry is left out, as its colour
// is set through the foreground button.
void TFramePalette::Apply() {
  const int32_t selected = SelectedIndex();
  if (fManager == nullptr || selected < 0 || selected == kForegroundPaletteEntry) return;
  TPaletteCommands(*fManager).SetPaletteColor(PaletteIndex(), selected, fWorkingColor);
}

// Unlike the sliders and the hex field, a colour confirmed in the dialog is applied to the palette
// at once. Cancelling changes nothing, and the alpha is kept because the dialog was given an
// opaque colour.
void TFramePalette::SelectColor() {
  QColor color = PaletteQColor(fWorkingColor);
  if (!ExecuteColorDialog(*ColorDialog1, color)) return;
  fWorkingColor = MakeAlphaColor(static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                                 static_cast<uint8_t>(color.blue()), GetAlphaByte(fWorkingColor));
  RefreshEditor();
  Apply();
}

void TFramePalette::AddColor() {
  if (fManager == nullptr) return;
  const int32_t index = TPaletteCommands(*fManager).AddNewPaletteColor();
  // A negative index means that no entry was added, so the selection stays.
  if (index < 0) return;
  // The new index has to be stored first, since SelectPalette ends in SyncSelection, which selects
  // whatever index the font holds.
  SetSelectedIndex(index);
  // The grid's copy of the palette gets the new entry before it is selected.
  TPaletteRebuildGuard guard(fRebuilding, *fColorGrid);
  SelectPalette();
}

void TFramePalette::DeleteColor() {
  const int32_t index = SelectedIndex();
  if (fManager == nullptr || index < 0 || index == kForegroundPaletteEntry) return;
  TFontContainer& font = fManager->FontContainer();
  // The count below is the one after the deletion. Deleting index 4 of 5 leaves 4 entries, so 3 is
  // selected; deleting index 2 leaves the index at 2.
  TPaletteCommands(*fManager).DeletePaletteColor(index);
  // The document reads an entry past the end as entry 0: the last entry's
  // deletion selects the new last one instead.
  if (index >= font.PaletteColorsCount() && font.PaletteColorsCount() > 0)
    font.SetColorPaletteEntryIndex(font.PaletteColorsCount() - 1);
  TPaletteRebuildGuard guard(fRebuilding, *fColorGrid);
  SelectPalette();
}

// The palette list is read again after the font manager changed it, so the
// panel never keeps a deleted palette.
void TFramePalette::AddPalette() {
  if (fManager == nullptr) return;
  TPaletteCommands(*fManager).AddNewPalette();
  RebuildPalettes();
  RefreshEditor();
}

// Keeps at least one palette in the font. RebuildPalettes has to follow the deletion directly,
// because fPalette still points to the deleted palette until SelectPalette sets it anew.
void TFramePalette::DeletePalette() {
  if (fManager == nullptr || fManager->FontContainer().Palettes().Count() <= 1) return;
  TPaletteCommands(*fManager).DeleteActivePalette();
  RebuildPalettes();
  RefreshEditor();
}

void TFramePalette::LoadPalettes() {
  if (fManager == nullptr) return;
  TPaletteCommands(*fManager).LoadPalettesFromFile();
  // The list is rebuilt whatever came of the loading, as the call's result is not looked at here;
  // if nothing was loaded, the same palettes are listed again.
  RebuildPalettes();
  RefreshEditor();
}

void TFramePalette::SavePalettes() {
  if (fManager != nullptr) TPaletteCommands(*fManager).SavePalettesToFile();
}

// Writes the button's colour to the active palette as an opaque colour. The guard test matters
// because SelectPalette sets both buttons itself when the palette changes.
void TFramePalette::PaletteColorChanged(bool aBackground) {
  if (fRebuilding > 0 || fManager == nullptr) return;
  TSpTBXColorButton* button = aBackground ? btnColorBackground : btnColorForeground;
  const TAlphaColor color = ColorToOpaqueAlphaColor(button->ColorActive());
  TPaletteCommands commands(*fManager);
  if (aBackground)
    commands.SetPaletteBackgroundColor(PaletteIndex(), color);
  else
    commands.SetPaletteForegroundColor(PaletteIndex(), color);
  // The warning comes after the colour has been stored and does not take it back. The comparison
  // covers both buttons, so it does not matter which one was changed.
  if (ColorToRGBValue(btnColorBackground->ColorActive()) == ColorToRGBValue(btnColorForeground->ColorActive()) &&
      OnWarning)
    OnWarning(QStringLiteral("Background and foreground color should not be the same."));
}

// Clearing the grid without the guard would run GridSelectionChanged with no cell selected, which
// would store -1 and report it before the foreground entry is set.
void TFramePalette::SelectForeground() {
  if (fManager == nullptr || fPalette == nullptr) return;
  {
    TPaletteRebuildGuard guard(fRebuilding, *fColorGrid);
    fColorGrid->ClearEntrySelection();
  }
  SetSelectedIndex(kForegroundPaletteEntry);
  if (OnPaletteColorIndexChanged) OnPaletteColorIndexChanged(SelectedIndex());
}

// A press on the foreground box selects the foreground entry and goes no further. The filter sees
// events before the widget does, so it has to test itself whether the box is enabled; other events
// take the base class's path.
bool TFramePalette::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() == QEvent::MouseButtonPress &&
      (aWatched == shpForeground || aWatched == shpForegroundInner || aWatched == pnlForeground) &&
      static_cast<QWidget*>(aWatched)->isEnabled()) {
    SelectForeground();
    return true;
  }
  return TBVBaseFrame::eventFilter(aWatched, aEvent);
}

}  // namespace qm
