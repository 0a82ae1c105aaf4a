#pragma once
// The anchor commands of a font manager: adding, editing, moving and
// deleting anchors of master, helper and smart layers. Master-layer anchors
// are the font's glyph anchors and get undo steps of their own; helper and
// smart layers keep their anchors themselves and change through actions.
// The add and edit dialogs are asked for through IAnchorDialogs.
//
// Steps (little-endian; Boolean one byte), each after the Int32 glyph and
// Int32 master index:
//   modify: Int32 class id, Boolean mark, Int32 component, Int32 X, Y;
//   add: class, mark, component, Byte calculated OpenType class;
//   re-add: class, mark, component, Int32 X, Y, Byte class;
//   delete: the anchor selection, then per selected anchor Int32 X, Y,
//   UInt32 flags and Int32 contour point (-1: none); re-delete: the
//   selection only.
#include <QString>
#include <QStringList>

#include <cstdint>

#include "fontdata/fontdata.geometry.h"

namespace qm {

class TAnchorClass;
class TBaseLayer;
class TFontMaster;
class TGlyphContainer;
class TGlyphLayerNew;
class TMemoryStream;
class TOpenTypeFeatureSet;
class TTrueTypeFontManager;
class TVarAnchorSetList;
enum class TSAPlanMode;

// What the add dialog answers.
struct TAddAnchorChoice {
  TAnchorClass* SelectedClass = nullptr;
  bool IsMark = false;
  int32_t ValueX = 0, ValueY = 0;
  int32_t ComponentIndex = 0;
};

class IAnchorDialogs {
 public:
  virtual ~IAnchorDialogs() = default;
  // The "Add Anchor" dialog; false on Cancel.
  virtual bool AddAnchor(TOpenTypeFeatureSet& aFeatureSet, TGlyphContainer* aGlyph, TFontMaster* aMaster,
                         const TPoint& aPosition, TVarAnchorSetList* aSmartAnchors, TAddAnchorChoice& aChoice) = 0;
  // The "Edit Anchor" dialog with the position; false on Cancel.
  virtual bool EditAnchor(int32_t& aX, int32_t& aY) = 0;
};

class TAnchorCommands {
 public:
  explicit TAnchorCommands(TTrueTypeFontManager& aManager);

  // Not owned; without it no dialog opens and the dialog commands do nothing.
  IAnchorDialogs* Dialogs = nullptr;

  // ---- dialog commands
  void ShowAddAnchor(TGlyphContainer* aGlyph, TBaseLayer* aLayer, const TPoint& aPos);
  void EditAnchor(TGlyphContainer* aGlyph, TFontMaster* aFontMaster, int32_t aAnchorClassIndex, bool aMark,
                  int32_t aComponentIndex, int32_t aX, int32_t aY);
  void EditSmartAnchor(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex, int32_t aX, int32_t aY);
  // Nothing for an anchor the layer does not define or one attached
  // automatically.
  void EditAnchorDialogEx(TGlyphContainer* aGlyph, TGlyphLayerNew* aLayer, int32_t aAnchorClassIndex, bool aMark,
                          int32_t aComponentIndex);

  // ---- by the kind of layer
  bool ModifyAnchorEx(TGlyphContainer* aGlyph, TGlyphLayerNew* aLayer, int32_t aAnchorClassIndex, bool aMark,
                      int32_t aComponentIndex, int32_t aX, int32_t aY);
  bool CanDeleteSelectedAnchorsEx(TGlyphContainer* aGlyph, TGlyphLayerNew* aLayer);
  void DeleteSelectedAnchorsEx(TGlyphContainer* aGlyph, TGlyphLayerNew* aLayer);

  // ---- helper and smart layers (the auxiliary layer), through actions
  void ActionModifyHelperAnchor(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex, int32_t aX, int32_t aY);
  void ActionMoveHelperAnchors(int32_t aDiffX, int32_t aDiffY);
  void AddHelperLayerAnchor(TAnchorClass* aAnchorClass, bool aMark, int32_t aComponentIndex, int32_t aX, int32_t aY);
  void DeleteHelperLayerAnchors();
  void ActionModifySmartAnchor(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex, int32_t aX, int32_t aY);
  void ActionAddSmartAnchor(TAnchorClass* aAnchorClass, bool aMark, int32_t aComponentIndex, int32_t aX, int32_t aY);
  void DeleteSmartLayerAnchors();

  // ---- master layers, with steps of their own. A position outside the
  // 16 bits an anchor holds is refused with a message and records nothing.
  void ModifyAnchor(TGlyphContainer* aGlyph, TFontMaster* aFontMaster, int32_t aAnchorClassIndex, bool aMark,
                    int32_t aComponentIndex, int32_t aX, int32_t aY);
  void AddAnchor(TGlyphContainer* aGlyph, TFontMaster* aFontMaster, TAnchorClass* aClass, bool aMark,
                 int32_t aComponentIndex, int32_t aX, int32_t aY);
  // False when the user declined or nothing was selected.
  bool DeleteAnchors(TGlyphContainer* aGlyph, TFontMaster* aFontMaster);
  // True when the deletion may go on (asked only while the warning is on).
  bool ConfirmDeleteAnchor();

  // ---- automatic anchors: the Set Anchors action; its report and trace
  // lines are appended to the lists given (either may be null).
  void SetAnchors(TSAPlanMode aMode, QStringList* aOut, QStringList* aTrace);

  // ---- replays
  static void RestoreModifyAnchor(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void RestoreAddedAnchor(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void RedoAddAnchor(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void RestoreDeletedAnchors(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void RedoDeleteAnchors(TTrueTypeFontManager& aManager, TMemoryStream& aStream);

 private:
  bool CheckPosition(int64_t aX, int64_t aY);

  TTrueTypeFontManager& fManager;
};

// The font manager's translatable texts with their English defaults,
// registered once per process.
void RegisterFontManagerTexts();
// One of those texts by its key, as the translation has it.
QString FontManagerText(const char* aKey);

}  // namespace qm
