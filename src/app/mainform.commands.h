#pragma once
// What the main window's command units share: the state of the focus
// commit, the panels' frames, the zoom box and the tool buttons.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "fontdata/fontdata.types.h"

class QAction;
class QComboBox;
class QMenu;
class QToolButton;

namespace qm {

class TGlyphPropertiesFrame;
class TFontPropertiesFrame;
class TTransformPanel;
class TFrameValidation;
class TFramePalette;
class TAnchorManagerFrame;
class TFrameLayers;
class TTrueTypeFontManager;
class TVariationBox;

// The kind the "Complete Composites" button runs for its setting (1 automatic,
// 2 anchor based, 3 repositioning, 4 composite data; any other automatic).
TCompleteCompositesAction CompleteCompositesKind(int32_t aSetting);

struct TCommandState {
  // The field that had the focus at the last focus change, its font and
  // the document's change serial then.
  struct {
    TTrueTypeFontManager* FontManager = nullptr;
    QPointer<QWidget> Control;
    int64_t Serial = 0;
  } ActiveControlInfo;
  bool UpdatingPanels = false;
  // Repaints of glyph windows asked by the view commands (tests watch it).
  int GlyphRepaints = 0;
  // Refused zoom texts (each beeped).
  int Beeps = 0;
  TGlyphPropertiesFrame* GlyphProperties = nullptr;
  TFontPropertiesFrame* FontProperties = nullptr;
  TTransformPanel* Transform = nullptr;
  TFrameValidation* Validation = nullptr;
  TFramePalette* Palette = nullptr;
  TAnchorManagerFrame* Anchors = nullptr;
  TFrameLayers* Layers = nullptr;
  TVariationBox* Variations = nullptr;
  // The height of the most axis rows the Variations panel was sized to show.
  int VariationRowsFitted = 0;
  QComboBox* ZoomBox = nullptr;
  bool ZoomBoxForGlyph = false;
  bool TransformRefreshPending = false;
  bool GlyphRefreshPending = false;
  QMenu* FillMenu = nullptr;
  QMenu* DrawModeMenu = nullptr;
  QMenu* SortMenu = nullptr;
  std::map<QString, QToolButton*> Buttons;
  // The focused text field's selection signal, which re-runs the Cut and
  // Copy states.
  QMetaObject::Connection FieldSelectionWatch;
};

}  // namespace qm
