/*
 * Drives the glyph controller as a user's mouse would, with a plain object in place of the window.
 * The test fixture opens a generated font and builds one window on its manager; a test then shows
 * a glyph, which has to come before anything that reads the active layer. Press, move and release
 * take font units, turn them into pixels through the frame and hand them to the controller. The
 * controller calls back into that same frame for conversions, scrolling and panels, so changing
 * the frame's zoom or offsets changes both sides alike.
 */
#pragma once
// A glyph window without widgets for the controller's tests: a real document
// in a font manager (tests/support/actionharness.h), a frame that converts
// with the view formulas (zoom 1, font x -100 at the left edge, font y 900 at
// the top: font (x, y) is pixel (x + 100, 900 - y)) and records what the
// controller asks of it, and a font window that counts its refreshes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "document/fontcontainer.h"
#include "document/quillmarkproject.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayerselection.h"
#include "support/actionharness.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qmtest {

inline constexpr double kDegree = M_PI / 180;

// Calls with nothing to observe are empty or return a neutral value. Of the view, only
// ScrollByFloat moves it; zoom and whole-step scroll requests are just logged, so a test changes
// Zoom by setting the field itself.
class TTestFrame : public qm::IControllerGlyphActions {
 public:
  double Zoom = 1;
  double H = -100;  // font x at the left edge
  // The sign is flipped so that both axes scroll by adding to the offset. Font y 700 lands at
  // -(700 - 900) * 1 = pixel 200, and ScreenToFontY(200) gives -200 + 900 = 700 again.
  double V = -900;  // minus the font y at the top edge
  int32_t Width = 1200, Height = 1200;
  int RefreshCount = 0, InvalidateCount = 0, CaptionCount = 0;
  // Filled by both ZoomAtPoint and SetActualZoomFactor, in call order; Zoom stays as it was.
  std::vector<double> ZoomRequests;
  std::vector<qm::TPoint> ScrollSteps;
  std::vector<qm::TGlyphMode> ModeChanges;
  qm::TEditorCursor Cursor = qm::TEditorCursor::ecDefault;
  QString StatusText1;

  // Rounds to whole pixels, as mouse positions are: at zoom 1, (600, 500) becomes (700, 400), and
  // a fraction of a font unit is lost on the way back.
  qm::TPoint Pixel(double aX, double aY) {
    return {qm::RoundToInt(FontToScreenX(static_cast<float>(aX))), qm::RoundToInt(FontToScreenY(static_cast<float>(aY)))};
  }

  void RefreshGlyph() override { ++RefreshCount; }
  void InvalidatePaintBox() override { ++InvalidateCount; }
  void InvalidateIfActive() override {}
  bool StatusFails = false;  // UpdateStatus throws, as a failing status text would
  void UpdateStatus() override {
    if (StatusFails) throw std::runtime_error("status failed");
  }
  void DoUpdateStatusBar(const QString& aText1, const QString&, int32_t) override { StatusText1 = aText1; }
  void AutoScrollToCursor() override {}
  int32_t GetPaintBoxWidth() override { return Width; }
  int32_t GetPaintBoxHeight() override { return Height; }
  void GlyphModeChanged(qm::TGlyphMode, qm::TGlyphMode aNew) override { ModeChanges.push_back(aNew); }
  void SetMeasureLabels(const QString&, const QString&, const QString&, const QString&) override {}
  void FreeDrawGlobalInc() override {}
  void FreeDrawGlobalDec() override {}
  void DoTextToolChange() override {}
  void DoResetToolBar() override {}
  void UpdateCaption() override { ++CaptionCount; }
  int32_t ScaleForPPI(int32_t aValue) override { return aValue; }
  qm::TGuideline* EditGuideline(qm::TGuideLineSettings&, qm::TGuideline*) override { return nullptr; }
  qm::TPointF ScreenToFontPoint(const qm::TPointF& p) override { return {ScreenToFontX(p.X), ScreenToFontY(p.Y)}; }
  float ScreenToFontX(float aX) override { return static_cast<float>(aX / Zoom + H); }
  float ScreenToFontY(float aY) override { return static_cast<float>(-aY / Zoom - V); }
  float FontToScreenX(float aX) override { return static_cast<float>((aX - H) * Zoom); }
  float FontToScreenY(float aY) override { return static_cast<float>(-(aY + V) * Zoom); }
  void ZoomAtPoint(double aValue, const qm::TPoint&) override { ZoomRequests.push_back(aValue); }
  void SetActualZoomFactor(double aValue, bool) override { ZoomRequests.push_back(aValue); }
  void CenterCoordinate(const qm::TPointF&) override {}
  double ActualZoomFactor() override { return Zoom; }
  // The deltas are font units, not pixels, because they are added straight to the offsets. With V
  // at -900, a aDY of 100 gives -800, so font y 800 is then at the top edge. Steps of 1e-7 or less
  // are ignored.
  void ScrollByFloat(float aDX, float aDY) override {
    if (std::abs(aDX) > 1e-7) H += aDX;
    if (std::abs(aDY) > 1e-7) V += aDY;
  }
  void ScrollByInteger(int32_t aDX, int32_t aDY) override { ScrollSteps.push_back({aDX, aDY}); }
  qm::TCoordinatePoint GetScrollPosition() override { return {H, V}; }
  void SetEditorCursor(qm::TEditorCursor aCursor, bool) override { Cursor = aCursor; }
  void RefreshMouseCursor() override {}
  int32_t PaletteIndex = -1;  // the palette panel's chosen entry
  int32_t GetSelectedPaletteIndex() override { return PaletteIndex; }
  void ApplyGuidelineSettings() override {}
  // The context panel as last asked: its kind (0 hidden) and what it was given.
  int32_t ContextKind = 0;
  QString ContextText;
  std::vector<int32_t> ContextIndices;
  void ShowContextInfoPanel(int32_t aKind) override { ContextKind = aKind; }
  // Clears text and indices too, so a later check can't read what an earlier panel left behind.
  void HideContextInfoPanel() override {
    ContextKind = 0;
    ContextText.clear();
    ContextIndices.clear();
  }
  void ShowDecorationInfo(const QString& aName, qm::TPathDecorationType, double, double, int32_t, int32_t aContour,
                          int32_t aNode) override {
    ContextText = aName;
    ContextIndices = {aContour, aNode};
  }
  // What ContextIndices holds depends on the last Show call: contour and node, one element, an
  // anchor's coordinates or a list of strokes. This one leaves ContextText untouched.
  void ShowSmartComponentInfo(const qm::TCompositeMember&, int32_t aElement) override { ContextIndices = {aElement}; }
  void ShowAnchorInfo(const QString& aName, bool, int32_t aX, int32_t aY) override {
    ContextText = aName;
    ContextIndices = {aX, aY};
  }
  void ShowStrokeInfo(const std::vector<int32_t>& aIndices) override { ContextIndices = aIndices; }
};

class TTestFontWindow : public qm::IControllerFontActions {
 public:
  int UpdateAllCount = 0;
  void UpdateAllGlyphForms() override { ++UpdateAllCount; }
  void GetScriptLanguageInfo(QString&, QString&) override {}
  int32_t AlternateIndex() override { return 0; }
  void ToggleShowBackgroundNodes() override {}
};

// One window: helper, controller, frame and font window on one document.
struct TGlyphWindow {
  TGlyphWindow(qm::TTrueTypeFontManager& aManager)
      : Helper(aManager), Controller(&FontWindow, &Frame, aManager, Helper, &Painter) {
    Controller.BaseLayerInstance().SetLayer(aManager.FontContainer().FontMasters().DefaultMaster());
  }
  void Show(qm::TGlyphContainer* aGlyph) {
    Controller.SetAvailable(true);
    Controller.SetGlyphContainer(aGlyph);
  }
  // Declaration order matters: the controller is given pointers to the frame, font window and
  // painter and a reference to the helper, so it stands last, to be built after them and destroyed
  // before them.
  TTestFrame Frame;
  TTestFontWindow FontWindow;
  qm::TGlyphEditPainterBase Painter;
  qm::TGlyphSelectionHelper Helper;
  qm::TControllerGlyph Controller;
};

class EditorTest : public ::testing::Test {
 public:  // the tests' lambdas reach these too
  void SetUp() override {
    const QString path = TestOutputPath(QStringLiteral("edit.ttf"));
    QString skip;
    RunFixtureScript(QStringLiteral("glyphedit/make_edit_font.py"), {path}, skip);
    // GTEST_SKIP returns from here with w still null, so a derived SetUp must check IsSkipped()
    // before using the window.
    if (!h.OpenFont(path, skip)) GTEST_SKIP() << skip.toStdString();
    h.Manager.SelectedLayerInstance().SetLayer(h.Doc().FontMasters().DefaultMaster());
    w = std::make_unique<TGlyphWindow>(h.Manager);
  }
  // The window goes first, while the manager it was built on in h is still alive. After a skipped
  // SetUp this resets a null pointer, which does nothing.
  void TearDown() override { w.reset(); }

  qm::TControllerGlyph& C() { return w->Controller; }
  TTestFrame& F() { return w->Frame; }
  qm::TGlyphContainer* Show(const char* aName) {
    qm::TGlyphContainer* glyph = h.Glyph(QString::fromLatin1(aName));
    // An unknown name is recorded as a failure but doesn't stop the test; the null glyph is still
    // passed on and returned.
    EXPECT_NE(glyph, nullptr) << aName;
    w->Show(glyph);
    return glyph;
  }
  // Looked up anew on each call, so it follows a change of the active layer. It dereferences the
  // pointer, so a glyph must be shown first.
  qm::TBaseGlyphLayer& Layer() { return *C().ActiveLayer(); }
  qm::TGlyphLayerSelection& Sel() { return Layer().Selection(); }
  // The active master layer in its saved form, so two calls can be compared byte for byte to see
  // whether an edit changed it.
  QByteArray LayerStream() {
    qm::TMemoryStream s;
    C().ActiveLayerMaster()->SaveToStreamQM14(s);
    return s.Bytes();
  }

  // Press, held moves and release, in font units.
  void Press(double aX, double aY, qm::TShiftState aShift = {},
             qm::TMouseButton aButton = qm::TMouseButton::mbLeft) {
    const qm::TPoint p = F().Pixel(aX, aY);
    C().MouseDown(aButton, aShift, p.X, p.Y);
  }
  // Takes the pixel as it is, independent of zoom and scroll.
  void PressPixel(int32_t aX, int32_t aY, qm::TShiftState aShift = {},
                  qm::TMouseButton aButton = qm::TMouseButton::mbLeft) {
    C().MouseDown(aButton, aShift, aX, aY);
  }
  // The default counts as a drag with the left button down. A caller passing its own keys replaces
  // that default and must include ssLeft itself to keep the button held.
  void MoveTo(double aX, double aY, qm::TShiftState aShift = {qm::TShiftStateFlag::ssLeft}) {
    const qm::TPoint p = F().Pixel(aX, aY);
    C().MouseMove(aShift, p.X, p.Y);
  }
  void Release(double aX, double aY, qm::TShiftState aShift = {},
               qm::TMouseButton aButton = qm::TMouseButton::mbLeft) {
    // Converted with the view as it is now: if the frame has scrolled since the press, the same
    // font point is a different pixel.
    const qm::TPoint p = F().Pixel(aX, aY);
    C().MouseUp(aButton, aShift, p.X, p.Y);
  }

  TActionHarness h;
  std::unique_ptr<TGlyphWindow> w;
};

}  // namespace qmtest
