/*
 * Turns one paint of a glyph window into records a test can query. Paint calls Prepare, which
 * copies the controller's present state into the painter's fields, then paints on an emptied
 * recording surface; In and Texts pick from what that paint left in Rec. Painter fields that
 * Prepare does not assign, such as the glyph mode, keep what a test gave them from one paint to
 * the next.
 */
#pragma once
// The painter's test fixture: the edit font's "square" shown in a glyph
// window, the painter's fields set as the controller sets them, frames
// recorded.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "editorharness.h"
#include "foundation/applicationsettings.h"
#include "glyphedit/glyphedit.painter.h"

namespace qmtest {

using namespace qm;

// Keeps the settings a test changes and puts them back.
class SettingsGuard {
 public:
  SettingsGuard() : fSaved(AppSettings().GlyphFillAlpha), fLight(AppSettings().ForceLightGlyphBackground),
                    fFilled(AppSettings().FilledOutline), fBackground(AppSettings().ShowBackground),
                    fDirection(AppSettings().ShowContourDirection), fComb(AppSettings().ShowCurvatureComb) {
    // Besides saving, the guard forces the light background, so recorded colours do not hang on
    // the setting found at the start.
    AppSettings().ForceLightGlyphBackground = true;
  }
  ~SettingsGuard() {
    AppSettings().GlyphFillAlpha = fSaved;
    AppSettings().ForceLightGlyphBackground = fLight;
    AppSettings().FilledOutline = fFilled;
    AppSettings().ShowBackground = fBackground;
    AppSettings().ShowContourDirection = fDirection;
    AppSettings().ShowCurvatureComb = fComb;
  }

 private:
  int32_t fSaved;
  bool fLight, fFilled, fBackground, fDirection, fComb;
};

class PainterTest : public EditorTest {
 public:
  void SetUp() override {
    EditorTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be asked for here
    // before a glyph is shown.
    if (IsSkipped()) return;
    glyph = Show("square");
  }
  void Prepare() {
    C().UpdateActiveLayer();
    P.fQuillmarkProject = &h.Manager.Project();
    P.fLayer = C().BaseLayerInstance().Layer();
    P.fActiveMetrics = C().ActiveMetrics();
    P.fActiveLayer = C().ActiveLayer();
    P.fGlyph = C().GlyphContainer();
    P.fScaleFactor = F().Zoom;
    P.fScrollPos = F().GetScrollPosition();
    P.fDragData = &Drag;
    P.fShowRulers = true;
    if (P.fActiveLayer) {
      P.fMetricsLeft = P.fActiveLayer->Metrics().PosLSB();
      P.fMetricsRight = P.fActiveLayer->Metrics().PosRSB();
    }
  }
  TRecordingPaintSurface& Paint(int aWidth = 1200, int aHeight = 1200, int aPPI = 96) {
    Prepare();
    // Drops the records of the earlier paint. The returned reference is to Rec itself, so the next
    // Paint changes what it shows.
    Rec = TRecordingPaintSurface();
    P.Paint(Rec, aWidth, aHeight, aPPI);
    return Rec;
  }
  std::vector<TPaintRecord> In(char aSection, TPaintKind aKind) const {
    std::vector<TPaintRecord> out;
    for (const TPaintRecord& r : Rec.Records)
      if (r.Section == aSection && r.Kind == aKind) out.push_back(r);
    return out;
  }
  std::vector<QString> Texts(char aSection) const {
    std::vector<QString> out;
    for (const TPaintRecord& r : In(aSection, TPaintKind::Text)) out.push_back(r.Text);
    return out;
  }

  SettingsGuard Settings;
  TGlyphEditPainter P;
  TDragData Drag;
  TRecordingPaintSurface Rec;
  TGlyphContainer* glyph = nullptr;
};

}  // namespace qmtest
