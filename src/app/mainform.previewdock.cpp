// The preview pane in the main window: its dock, the font it follows, what
// the overview and the glyph windows ask of it.
#include <QDockWidget>
#include <QTabWidget>

#include "app/mainform.h"
#include "app/mainform.preview.h"
#include "app/optionsfrm.h"
#include <QComboBox>
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "glyphedit/frames.glyph.h"
#include "layout/featureset.h"
#include "layout/featureset.scripts.h"
#include "overview/fontwindow.h"
#include "uicommon/previewchoice.h"

namespace qm {

// Puts the preview pane into its dock and ties it to the main window through callbacks, so the
// pane asks for the active font when it needs it instead of keeping one. Tab changes and the dock
// becoming visible push refreshes into the pane, while clicks on its picture come back as a glyph
// and layer selection. The other methods forward to fPreview, and do nothing or give a neutral
// value while it is null.
void TMainFormQuillmark::CreatePreviewPane() {
  QDockWidget* dock = Panel(QStringLiteral("dpPreview"));
  if (!dock) return;
  fPreview = new TPreviewPane(dock);
  delete dock->widget();
  dock->setWidget(fPreview);
  fPreview->fActiveFrame = [this] {
    TFrameFont* frame = ActiveFrame();
    // A frame whose font is not available counts as no frame, so the pane sees null.
    return frame && frame->Available() ? frame : nullptr;
  };
  fPreview->fSelectGlyphLayer = [this](TGlyphContainer* aGlyph, TBaseLayer* aLayer) {
    const TActiveWindow window = ActiveWindow();
    if (window.Glyph != nullptr) {
      // The layer as the font window's hand-off moves it (the panels told),
      // then the glyph, which the glyph panels show at once.
      LayerChanged(aLayer);
      if (aGlyph != nullptr && aGlyph != window.Glyph->GlyphContainer()) {
        window.Glyph->SelectGlyph(aGlyph->GlyphIndex());
        UpdateMenuAndToolWindows({TModelChange::mcGlyph});
      }
    } else if (window.Font != nullptr) {
      window.Font->SelectGlyphLayer(aGlyph, aLayer);
    }
  };
  fPreview->fRepaintGlyphWindows = [this] {
    if (TFrameFont* frame = ActiveFrame()) frame->RepaintGlyphWindows();
  };
  fPreview->fEditPreviewTexts = [this] { return ExecuteOptionsForm(this, 2); };
  connect(fTabs, &QTabWidget::currentChanged, fPreview, [this] {
    // The controls are refilled before the text is shaped, because shaping depends on the scripts
    // and features chosen for the new font.
    if (!fAvailable) return;
    fPreview->UpdatePreviewPanel({TModelChange::mcAny});
    fPreview->RequestPreviewUpdate({TModelChange::mcAny});
  });
  connect(dock, &QDockWidget::visibilityChanged, fPreview, [this](bool aVisible) {
    if (aVisible && fAvailable) fPreview->RequestPreviewUpdate({TModelChange::mcAny});
  });
  // The provider is kept outside the pane and may be called after it is destroyed; QPointer then
  // turns null and the default choice is returned.
  SetPreviewChoiceProvider([pane = QPointer<TPreviewPane>(fPreview)] {
    TPreviewChoice choice;
    if (!pane) return choice;
    choice.Alternate = pane->AlternateIndex();
    // Index 0 and an empty list (-1) both leave script and language at their defaults.
    if (pane->cbOTLFScripts->currentIndex() > 0) {
      choice.Script = pane->cbOTLFScripts->currentText();
      choice.Language = pane->cbOTLFLanguages->currentText();
    }
    return choice;
  });
  fPreview->LoadPreviewSettings();
  fPreview->UpdatePreviewPanel({TModelChange::mcAny});
}

TScriptLanguageInfo TMainFormQuillmark::GetScriptLanguageInfo(TOpenTypeFeatureSet& aFeatureSet) const {
  return fPreview ? fPreview->GetScriptLanguageInfo(aFeatureSet) : TScriptLanguageInfo{};
}

int TMainFormQuillmark::AlternateIndex() const { return fPreview ? fPreview->AlternateIndex() : 0; }

void TMainFormQuillmark::SetPreviewText(const QString& aText, bool aAppend) {
  if (!fPreview) return;
  QDockWidget* dock = Panel(QStringLiteral("dpPreview"));
  if (dock && dock->isHidden()) {
    ShowOrClosePanel(dock, true);
    UpdateMenuAndToolWindows({TModelChange::mcMenu});
  }
  fPreview->SetPreviewText(aText, aAppend);
}

void TMainFormQuillmark::RequestPreviewUpdate(TModelChanges aChanges) {
  if (fPreview) fPreview->RequestPreviewUpdate(aChanges);
}

}  // namespace qm
