#pragma once
// What the layers panel's toolbar and context menu do: which commands are
// enabled and shown for the focused row, and what each does to the
// document, mostly as one undo step of the font manager, reference artwork
// and layer properties by a direct change without one. The unit owns no
// widget; the panel hands it the tree's focused node, the model and the
// font manager, and answers, through TLayersPanelHost, what only the panel
// and the glyph window know (rebuilding the tree, the editor's focus,
// files, the clipboard, tracing). A command whose needs are not met does
// nothing and says nothing. Main thread only.
#include <QImage>
#include <QObject>
#include <QString>

#include <vector>

#include "fontdata/fontdata.types.h"

class QAction;
class QWidget;

namespace qm {

class TBaseGlyphLayer;
class TFontMaster;
class TGlyphContainer;
class TLayerNode;
class TLayersPanelModel;
class TTrueTypeFontManager;
enum class TReferenceArtworkFormat : uint8_t;

class TLayersPanelHost {
 public:
  virtual ~TLayersPanelHost() = default;
  virtual void RebuildLayerTree() {}
  virtual void RepaintEditor() {}
  // One row drawn anew, the tree kept.
  virtual void RepaintRow(TLayerNode* /*aNode*/) {}
  virtual void RepaintFontGlyphWindows() {}
  virtual void PushFocusToEditor() {}
  virtual void DeriveFocusFromEditor() {}
  // The glyph's colour-member selection from the selected colour rows.
  virtual void PushColorMemberSelection() {}
  virtual void ClearAuxiliaryLayer() {}
  virtual bool HasGlyphWindow() const { return false; }
  // The glyph window controller's active layer, null without a window.
  virtual TBaseGlyphLayer* ActiveLayer() const { return nullptr; }
  // The file chosen in a picture open dialog, empty on Cancel.
  virtual QString ChoosePictureFile(const QString& aTitle);
  // A null image when the clipboard offers no bitmap.
  virtual QImage ClipboardImage() const;
  // An error box with an OK button.
  virtual void ShowError(const QString& aMessage);
  // Traces aImage into the glyph window's layer at aPosition (font units).
  virtual void ImportFromBackground(const QImage& /*aImage*/, int /*aX*/, int /*aY*/) {}
  // Inverts the option of the project (the main window's rules).
  virtual void ToggleCompatibility(TCompatibilityOption /*aOption*/) {}
  // Every glyph window redrawn after the setting changed.
  virtual void EditAcrossLayersChanged() {}
  virtual void EditSVG() {}
  virtual void SyncGlyphWindow() {}
  // The glyph window takes its glyph again, and with it the selection mode
  // its colour members ask for.
  virtual void ReselectGlyph() {}
};

// What the panel hands over before asking.
struct TLayersPanelState {
  TTrueTypeFontManager* FontManager = nullptr;
  TLayersPanelModel* Model = nullptr;  // its glyph is the panel's glyph
  TLayerNode* FocusedNode = nullptr;   // the tree's focused row
  int SelectedRowCount = 0;
  bool TrackerHasGlyph = false;
  QWidget* DialogParent = nullptr;
};

// The toolbar's enabled states.
struct TLayersPanelActionStates {
  bool Interpolate = false;
  bool AddLayer = false;
  bool Delete = false;
  bool MakeCompatible = false;
  bool FixKinks = false;
  bool BringToFront = false;
  bool BringForward = false;
  bool SendBackward = false;
  bool SendToBack = false;
  // Only where the row offers it and the font manager has its glyph picker.
  bool AddColorMember = false;
  // Check marks.
  bool EditAcrossLayersChecked = false;
  bool ShowCompatibilityChecked = false;
  bool CompOffsetChecked = false;
  bool CompShowAllMastersChecked = false;
  bool CompShowIncompatibleChecked = false;
  bool CompShowAllConnectionsChecked = false;
};

struct TLayersPanelMenuItem {
  QString Name;  // the item's object name
  QString Caption;
  bool Visible = false;
  bool Enabled = false;
};

class TLayersPanelCommands {
 public:
  explicit TLayersPanelCommands(TLayersPanelHost& aHost) : fHost(aHost) {}

  TLayersPanelState& State() { return fState; }

  TLayersPanelActionStates ActionStates() const;
  // The context menu's items in order, shown and enabled for the focused row.
  std::vector<TLayersPanelMenuItem> ContextMenu() const;

  void Delete();
  void Interpolate();
  void MakeCompatible();
  // Only while a glyph it would repair has a kink a repair takes away.
  void FixKinks();
  void EditAcrossLayers();
  void ToggleCompatibility(TCompatibilityOption aOption);
  // Every master of the document, in list order: the "Add Layer" submenu.
  std::vector<TFontMaster*> AddLayerMasters() const;
  // A submenu item's caption: the master's name without surrounding blanks.
  static QString AddLayerCaption(const TFontMaster& aMaster);
  void AddLayer(TFontMaster* aMaster);

  void AddRefArtworkFromFile();
  void AddRefArtworkFromClipboard();
  void AddRefArtworkFromGlyph();
  void ConvertArtworkToContours();
  void Properties();

  void AddHelperLayer();
  void CopyToBackground();
  void SwapWithBackground();
  void ClearBackground();
  void Duplicate();
  void Order(TOrderAction aOrderAction);
  // Colour members picked for the panel's glyph, one step.
  void AddColorMember();
  void AddSmartAxis();
  void AddSmartLayer();

  void LoadSVG();
  void SaveSVG();
  void EditSVG();
  void ConvertCOLRtoSVG();
  void DeleteSVG();

  // By the extension, ignoring case: ".jpg"/".jpeg", ".bmp", ".svg", else PNG.
  static TReferenceArtworkFormat ArtworkFormatOfFile(const QString& aFileName);
  // The pixels per font unit of artwork made from an outline w × h units:
  // at most 4, the longer side at most 4000 pixels; 0 for an empty box.
  static double ArtworkFromGlyphScale(double aWidth, double aHeight);

 private:
  bool CanAddColorMember() const;
  bool AnyRepairableKink() const;
  TGlyphContainer* Glyph() const;
  TFontMaster* FocusedMaster() const;
  // The helper's position in the glyph's layer list, -1 when not there.
  int HelperIndexOfFocus() const;
  void Rebuilt();

  TLayersPanelHost& fHost;
  TLayersPanelState fState;
};

// The panel's action list over the commands: each action has the object
// name, caption, hint, category ("category" property) and image name
// ("imageName" property) of its command, and runs it when triggered.
// Update sets what ActionStates answers; the actions it does not name stay
// enabled, their commands check their own needs.
class TLayersPanelActions : public QObject {
 public:
  TLayersPanelActions(QObject* aParent, TLayersPanelCommands& aCommands);

  void Update();
  // Null for a name that is not in the list.
  QAction* Action(const QString& aName) const;
  const std::vector<QAction*>& Actions() const { return fActions; }

  QAction* acLayerInterpolate = nullptr;
  QAction* acLayerDeleteLayer = nullptr;
  QAction* acLayerEditAcrossLayers = nullptr;
  QAction* acLayerShowCompatibility = nullptr;
  QAction* acLayerCompShowIncompatible = nullptr;
  QAction* acLayerCompShowAllMasters = nullptr;
  QAction* acLayerCompShowAllConnections = nullptr;
  QAction* acLayerCompOffset = nullptr;
  QAction* acLayerMakeCompatible = nullptr;
  QAction* acLayerFixKinks = nullptr;
  QAction* acAddRefArtworkFromFile = nullptr;
  QAction* acAddRefArtworkFromClipboard = nullptr;
  QAction* acAddRefArtworkFromGlyph = nullptr;
  QAction* acConvertArtworkToContours = nullptr;
  QAction* acArtworkProperties = nullptr;
  QAction* acAddHelperLayer = nullptr;
  QAction* acAddColorMember = nullptr;
  QAction* acCopyToBackground = nullptr;
  QAction* acSwapWithBackground = nullptr;
  QAction* acClearBackground = nullptr;
  QAction* acDuplicate = nullptr;
  QAction* acOrderBringToFront = nullptr;
  QAction* acOrderBringForward = nullptr;
  QAction* acOrderSendBackward = nullptr;
  QAction* acOrderSendToBack = nullptr;

 private:
  TLayersPanelCommands& fCommands;
  std::vector<QAction*> fActions;
};

}  // namespace qm
