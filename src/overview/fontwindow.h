#pragma once
// The font window: a panel holding the frame that shows one open font's
// glyphs as a grid of cells drawn by the off-screen renderer. The frame owns
// the font's manager; the main window learns of its changes through the
// events below.
#include <QHash>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;

namespace qm {

class TTrueTypeFontManager;

// The glyph grid. Cells are sized from the zoom (a point size, 12 to 128)
// at 96 pixels per inch times the device pixel ratio, painted into images of
// device size that are drawn unscaled.
class TGlyphGrid : public QWidget {
 public:
  explicit TGlyphGrid(QWidget* aParent = nullptr);
  void SetFontManager(TTrueTypeFontManager* aManager);
  int Zoom() const { return fZoom; }
  // Clamped to 12..128.
  void SetZoom(int aZoom);
  // The cell's side in device pixels at a device pixel ratio.
  static int CellDevicePixels(int aZoom, double aDevicePixelRatio);
  int CellLogicalPixels() const;
  // The glyph's picture as the grid draws it (device size).
  QImage CellImage(int aGlyphIndex);
  void Invalidate();
  int Columns() const;

  // Selection by glyph index (plain click sets, Ctrl toggles).
  std::function<void()> OnSelectionChanged;

 protected:
  void paintEvent(QPaintEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;

 private:
  void UpdateHeight();
  TTrueTypeFontManager* fManager = nullptr;
  int fZoom = 36;
  QHash<int, QImage> fCache;
  int64_t fCacheSerial = -1;
  double fCacheRatio = 0;
};

// The frame inside a font window.
class TFrameFont : public QWidget {
 public:
  explicit TFrameFont(QWidget* aParent = nullptr);
  ~TFrameFont() override;
  // Takes the manager over.
  void SetFontManager(std::unique_ptr<TTrueTypeFontManager> aManager);
  TTrueTypeFontManager* FontManager() const { return fManager.get(); }
  TGlyphGrid& Grid() const { return *fGrid; }
  bool IsTemplate() const { return fIsTemplate; }
  void SetIsTemplate(bool aValue) { fIsTemplate = aValue; }

  // Changed since it was opened or last saved.
  bool Modified() const;
  // After a save: the current state is the unmodified one.
  void MarkSaved();
  // The name the tab shows: the project's name, "*" after it while modified.
  QString TabCaption() const;
  // Asks to save a modified font unless forced; false when the user
  // cancels or the save fails.
  bool CheckFormClose(bool aForce);
  // The font changed: redraw and tell the main window.
  void FontChanged();

  std::function<void()> fGlyphSelectionChanged;
  std::function<void()> fOnFontChanged;
  std::function<void()> fUpdateStatusBar;

 private:
  std::unique_ptr<TTrueTypeFontManager> fManager;
  QScrollArea* fScroll = nullptr;
  TGlyphGrid* fGrid = nullptr;
  bool fIsTemplate = false;
};

// The panel the main window docks as a tab.
class TDockPanelFont : public QWidget {
 public:
  explicit TDockPanelFont(QWidget* aParent = nullptr);
  TFrameFont& Frame() const { return *fFrame; }
  bool CanClose(bool aForce) { return fFrame->CheckFormClose(aForce); }

 private:
  TFrameFont* fFrame;
};

}  // namespace qm
