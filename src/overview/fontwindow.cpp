#include "overview/fontwindow.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPen>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/gui/utils.dialogs.h"
#include "outline/bitmappool.h"
#include "outline/drawitdirect.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"

namespace qm {

namespace {
constexpr int kMinZoom = 12;
constexpr int kMaxZoom = 128;
constexpr TAlphaColor kCellBackground = 0xFFFFFFFFu;
constexpr TAlphaColor kCellInk = 0xFF202020u;
}  // namespace

TGlyphGrid::TGlyphGrid(QWidget* aParent) : QWidget(aParent) {
  setObjectName(QStringLiteral("GlyphGrid"));
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGlyphGrid::SetFontManager(TTrueTypeFontManager* aManager) {
  fManager = aManager;
  Invalidate();
}

void TGlyphGrid::SetZoom(int aZoom) {
  const int zoom = std::clamp(aZoom, kMinZoom, kMaxZoom);
  if (zoom == fZoom) return;
  fZoom = zoom;
  Invalidate();
}

int TGlyphGrid::CellDevicePixels(int aZoom, double aDevicePixelRatio) {
  // A point size at 96 pixels per inch in device pixels.
  const double ppi = 96.0 * aDevicePixelRatio;
  return std::max(1, static_cast<int>(std::nearbyint(std::clamp(aZoom, kMinZoom, kMaxZoom) * ppi / 72.0)));
}

int TGlyphGrid::CellLogicalPixels() const {
  return std::max(1, static_cast<int>(std::nearbyint(fZoom * 96.0 / 72.0)));
}

void TGlyphGrid::Invalidate() {
  fCache.clear();
  fCacheSerial = -1;
  UpdateHeight();
  update();
}

int TGlyphGrid::Columns() const { return std::max(1, width() / CellLogicalPixels()); }

void TGlyphGrid::UpdateHeight() {
  const int count = fManager ? fManager->FontContainer().Count() : 0;
  const int rows = (count + Columns() - 1) / Columns();
  setMinimumHeight(rows * CellLogicalPixels());
}

QImage TGlyphGrid::CellImage(int aGlyphIndex) {
  const double ratio = devicePixelRatioF();
  if (!fManager) return {};
  TFontContainer& font = fManager->FontContainer();
  if (fCacheSerial != font.ChangeSerial() || fCacheRatio != ratio) {
    fCache.clear();
    fCacheSerial = font.ChangeSerial();
    fCacheRatio = ratio;
  }
  if (auto it = fCache.constFind(aGlyphIndex); it != fCache.constEnd()) return *it;
  const int side = CellDevicePixels(fZoom, ratio);
  QImage image(side, side, kDrawImageFormat);
  image.fill(kCellBackground);
  if (aGlyphIndex >= 0 && aGlyphIndex < font.Count()) {
    TGlyphContainer* glyph = font.Items(aGlyphIndex);
    TGlyphLayerMaster* layer = glyph ? glyph->Layers().DefaultMaster() : nullptr;
    const int upm = font.GlobalMetrics().fUnitsPerEm > 0 ? font.GlobalMetrics().fUnitsPerEm : 1000;
    if (layer) {
      TOutlineDrawOptions o;
      o.GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
      o.GlyphOutlineMode = TGlyphOutlineMode::gomFMX_Winding;
      o.FillOutline = true;
      o.FillColor = kCellInk;
      o.LineColor = kCellInk;
      o.FillBackground = true;
      o.BackgroundColor = kCellBackground;
      TOutlinePositionScaleTransformData d;
      d.Layer = layer->BaseLayer();
      // The em fills 80 % of the cell; the advance is centred.
      d.Scale = side * 0.8 / upm;
      const double advance = layer->Metrics().ValueAW() * d.Scale;
      d.Origin = TPointF{static_cast<float>((side - advance) / 2), static_cast<float>(side * 0.78)};
      try {
        DrawLayerOnBitmap(image, *layer, o, d);
      } catch (const std::exception&) {
        // A glyph that cannot be drawn stays an empty cell.
      }
    }
  }
  image.setDevicePixelRatio(ratio);
  fCache.insert(aGlyphIndex, image);
  return image;
}

void TGlyphGrid::paintEvent(QPaintEvent* aEvent) {
  QPainter painter(this);
  painter.fillRect(aEvent->rect(), palette().window());
  if (!fManager) return;
  const int cell = CellLogicalPixels();
  const int columns = Columns();
  const int count = fManager->FontContainer().Count();
  const QRect r = aEvent->rect();
  const int firstRow = std::max(0, r.top() / cell), lastRow = r.bottom() / cell;
  TSelectedGlyphList& selection = fManager->SelectedGlyphList();
  for (int row = firstRow; row <= lastRow; ++row)
    for (int column = 0; column < columns; ++column) {
      const int index = row * columns + column;
      if (index >= count) return;
      const QRect cellRect(column * cell, row * cell, cell, cell);
      painter.drawImage(cellRect.topLeft(), CellImage(index));
      const bool selected = selection.GetSelected(index);
      painter.setPen(selected ? QPen(palette().highlight(), 2) : QPen(palette().mid(), 1));
      painter.drawRect(cellRect.adjusted(0, 0, -1, -1));
    }
}

void TGlyphGrid::resizeEvent(QResizeEvent* aEvent) {
  QWidget::resizeEvent(aEvent);
  UpdateHeight();
}

void TGlyphGrid::mousePressEvent(QMouseEvent* aEvent) {
  if (!fManager || aEvent->button() != Qt::LeftButton) return;
  const int cell = CellLogicalPixels();
  const QPoint p = aEvent->position().toPoint();
  const int column = p.x() / cell;
  if (column >= Columns()) return;
  const int index = (p.y() / cell) * Columns() + column;
  TFontContainer& font = fManager->FontContainer();
  if (index < 0 || index >= font.Count()) return;
  TSelectedGlyphList& selection = fManager->SelectedGlyphList();
  if (aEvent->modifiers() & Qt::ControlModifier)
    selection.SetSelected(index, !selection.GetSelected(index));
  else
    fManager->SetSelectedGlyph(font.Items(index));
  update();
  if (OnSelectionChanged) OnSelectionChanged();
}

TFrameFont::TFrameFont(QWidget* aParent) : QWidget(aParent) {
  setObjectName(QStringLiteral("FrameFont"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  fScroll = new QScrollArea(this);
  fScroll->setWidgetResizable(true);
  fGrid = new TGlyphGrid;
  fScroll->setWidget(fGrid);
  layout->addWidget(fScroll);
  fGrid->OnSelectionChanged = [this] {
    if (fGlyphSelectionChanged) fGlyphSelectionChanged();
    if (fUpdateStatusBar) fUpdateStatusBar();
  };
}

TFrameFont::~TFrameFont() {
  // The grid must not paint a manager that is gone.
  fGrid->SetFontManager(nullptr);
}

void TFrameFont::SetFontManager(std::unique_ptr<TTrueTypeFontManager> aManager) {
  fManager = std::move(aManager);
  fGrid->SetFontManager(fManager.get());
  MarkSaved();
}

bool TFrameFont::Modified() const { return fManager && fManager->UndoRedoRepeat().Modified(); }

void TFrameFont::MarkSaved() {
  if (fManager) fManager->UndoRedoRepeat().ClearModifiedProperty();
}

QString TFrameFont::TabCaption() const {
  if (!fManager) return {};
  QString caption = fManager->Project().Name();
  if (caption.isEmpty()) caption = QFileInfo(fManager->Filename()).completeBaseName();
  return Modified() ? caption + QLatin1Char('*') : caption;
}

bool TFrameFont::CheckFormClose(bool aForce) {
  if (aForce || !Modified()) return true;
  const QString name = fManager->Project().Name();
  const TModalResult answer =
      LocalizedMessageDlg(QStringLiteral("Do you want to save the changes to %1?").arg(name),
                          TMsgDlgType::mtConfirmation,
                          Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}), 0);
  if (answer == TModalResult::mrNo) return true;
  if (answer != TModalResult::mrYes) return false;
  if (!fManager->SaveFontToProject(false)) return false;
  MarkSaved();
  return true;
}

void TFrameFont::FontChanged() {
  fGrid->Invalidate();
  if (fOnFontChanged) fOnFontChanged();
}

TDockPanelFont::TDockPanelFont(QWidget* aParent) : QWidget(aParent) {
  setObjectName(QStringLiteral("DockPanelFont"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  fFrame = new TFrameFont(this);
  layout->addWidget(fFrame);
}

}  // namespace qm
