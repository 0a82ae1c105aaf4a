#pragma once
// What the layers panel and the glyph editor ask a font manager for to
// change a glyph's layer structure: helper layers and the smart design run
// as one undo step each; duplicating and reordering reference artwork change
// the glyph directly and record nothing (the caller refreshes its views).
#include <QString>

#include <functional>
#include <memory>

#include "actions/fontactions.layerstructure.h"
#include "fontdata/fontdata.types.h"

namespace qm {

class TFontMaster;
class TGlyphContainer;
class TGlyphLayerSmart;
class TMemoryStream;
class TReferenceArtworkItem;
class TSmartAxis;
class TTrueTypeFontManager;
class TVarCoordinates;

class TLayerCommands {
 public:
  explicit TLayerCommands(TTrueTypeFontManager& aManager) : fManager(aManager) {}

  // Called with every action made here just before it runs.
  std::function<void(TActionBase&)> BeforePerform;

  // ---- helper layers
  void ActionGlyphLayerAddHelper(int32_t aGlyphIndex, TFontMaster* aMaster, const QString& aName);
  void ActionGlyphLayerCopyToNewHelper(int32_t aGlyphIndex, TFontMaster* aMaster, const QString& aName);
  void ActionGlyphLayerCopyToHelper(int32_t aGlyphIndex, int32_t aHelperIndex);
  void ActionGlyphLayerSwapWithHelper(int32_t aGlyphIndex, int32_t aHelperIndex);
  void ActionGlyphLayerClearHelper(int32_t aGlyphIndex, int32_t aHelperIndex);
  void ActionGlyphLayerRenameHelper(int32_t aGlyphIndex, int32_t aHelperIndex, const QString& aNewName);
  void ActionGlyphLayerDuplicateHelper(int32_t aGlyphIndex, int32_t aHelperIndex, const QString& aName);
  void ActionGlyphLayerDeleteHelper(int32_t aGlyphIndex, int32_t aHelperIndex);

  // ---- smart structure; the axis and the layer passed in are taken over
  void ActionSmartAddAxis(int32_t aGlyphIndex, std::unique_ptr<TSmartAxis> aAxis);
  void ActionSmartDeleteAxis(int32_t aGlyphIndex, int32_t aAxisIndex);
  void ActionSmartAddLayer(int32_t aGlyphIndex, std::unique_ptr<TGlyphLayerSmart> aLayer);
  void ActionSmartDeleteLayer(int32_t aGlyphIndex, TGlyphLayerSmart* aLayer);
  // aBeforeState: the glyph's smart state saved before its properties changed.
  void ActionSmartEditProperties(int32_t aGlyphIndex, std::unique_ptr<TMemoryStream> aBeforeState);
  void ActionSmartCoordinates(int32_t aElementIndex, const TVarCoordinates& aCoordinates);
  // A copy named "<name> copy" ("Copy" for an unnamed source), added as a layer.
  void ActionSmartDuplicateLayer(int32_t aGlyphIndex, TGlyphLayerSmart* aSourceLayer);

  // ---- reference artwork, no undo step
  void ActionDuplicateReferenceArtwork(TGlyphContainer* aGlyph, TReferenceArtworkItem* aSource);
  void ReferenceArtworkOrder(TGlyphContainer* aGlyph, TReferenceArtworkItem* aItem, TOrderAction aOrderAction);

 private:
  void Run(TActionBase& aAction);
  void LayerStructure(int32_t aGlyphIndex, TGlyphLayerStructureChangeKind aKind, TFontMaster* aMaster,
                      int32_t aHelperIndex, const QString& aName);
  std::unique_ptr<TActionSmartStructure> Smart(int32_t aGlyphIndex, TSmartStructureChangeKind aKind,
                                               const QString& aCaption);

  TTrueTypeFontManager& fManager;
};

}  // namespace qm
