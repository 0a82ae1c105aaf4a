#pragma once
// The commands that change the font as a whole, as the property panels and
// the variation panels ask a font manager for them: one property of the
// font, of its selected axes, axis values, masters or instances (a change
// that alters nothing records no step), their localised names, the lists of
// axes, axis values, masters and instances, master layers and calculations,
// gasp ranges, alignment zones and stems. Each runs an edit action through
// the manager's engine as one undo step. Three steps are written here:
//
// Symbol conversion ("Convert to Symbol font", "Convert to Unicode font"):
//   the character map (UInt32 count big-endian, per character Int32 code
//   point and Int32 glyph index big-endian), the global metrics in their
//   stream form, then per instance its PANOSE (10 bytes) and Int32 family
//   class. Undo and redo exchange it with the current state and flip the
//   symbol flag.
// "Delete Tables": one item per deleted kept table: its tag (four bytes,
//   blank padded), the table's sized bytes and its Int32 place in the kept
//   tables (an item without it restores at the end); the inverse holds the tag.
// Palettes: the palette list in its stream form; undo and redo exchange it.
#include <QString>

#include <functional>
#include <vector>

#include "actions/fontactions.h"
#include "fontdata/fontdata.records.h"
#include "fontdata/fontdata.tuples.h"
#include "fontdata/fontdata.types.h"

namespace qm {

class TAlignmentMetricsFont;
class TBaseLayer;
class TCharMetricsObjectList;
class TFontMaster;
class TMemoryStream;
class TSingleNameList;
class TStemsFont;
class TTrueTypeFontManager;
class TVariationAxis;

class TFontCommands {
 public:
  explicit TFontCommands(TTrueTypeFontManager& aManager) : fManager(aManager) {}

  // Called with every action made here just before it runs.
  std::function<void(TActionBase&)> BeforePerform;

  // ---- properties and names
  // By the property's range to the font, axes, axis values, masters or
  // instances; dropped when the value equals the current one (the font) or
  // the common value of the selected items.
  void ActionFontPropertyChange(const TChangedFontData& aChangedFontData);
  // The same ranges, never compared.
  void ActionFontSetSingleName(TUniversalFontProperty aFontProperty, const TSingleNameList& aSingleNameList);
  // Whether the change would alter nothing (what ActionFontPropertyChange drops).
  bool ChangesNothing(const TChangedFontData& aChangedFontData);

  // ---- axes and axis values
  void ActionFontAxesAdd(const TTag& aAxisTag);
  void ActionFontAxesAddGlobal();
  void ActionFontAxesDelete();
  void ActionFontAxisMove(TOrderAction aOrderAction);
  void ActionFontAxisValuesAdd(int32_t aFormat);
  void ActionFontAxisValuesDelete();
  void ActionFontAxisValuesGenerate(bool aFromInstances);
  void ActionFontAxisValuesMultiAdd(int32_t aStatAxisValueIndex, TVariationAxis* aAxis, double aValue);
  void ActionFontAxisValuesMultiChange(int32_t aStatAxisValueIndex, TVariationAxis* aAxis, double aValue);
  void ActionFontAxisValuesMultiDelete(int32_t aStatAxisValueIndex);

  // ---- masters and instances
  void ActionFontMastersAdd(TFontContainer* aFontContainer, TFontMaster* aFontMaster, const TVarTuple* aTuple);
  void ActionFontMastersDelete();
  void ActionFontMastersSetAsDefault();
  void ActionFontMastersCalc(TCalcProperty aCalcProperty);
  void ActionFontMastersAddLayer(TFontMaster* aFontMaster);
  void ActionFontMastersDeleteLayer();
  void ActionFontMastersInterpolate();
  void ActionFontMastersMakeCompatible();
  // Only the selected glyphs with a kink a repair takes away; no step without one.
  void ActionFontMastersFixKinks();
  // At the layer's design-space location.
  void ActionFontInstancesAdd(const TBaseLayer& aLayer);
  void ActionFontInstancesDelete();
  void ActionFontInstancesGenerate();

  // ---- gasp, alignment zones and stems
  void ActionFontGaspRangeAdd(int32_t aRangeMaxPPEM, int32_t aRangeGaspBehavior);
  void ActionFontGaspRangeChange(int32_t aIndex, int32_t aRangeMaxPPEM, int32_t aRangeGaspBehavior);
  void ActionFontGaspRangeDelete();
  void ActionFontGaspRangesGenerate();
  // Side bearings of the glyphs (target stFontGlyphs): by the option's
  // values, or optical ones from the computed list of characters (not owned).
  void ActionFontAutoMetrics(bool aWholeFont, TSelectionTarget aApplyTo, TAutoMetricsOption aAutoMetricsOption,
                             const TAutoMetricsData& aAutoMetricsData);
  void ActionFontOpticalMetrics(TCharMetricsObjectList* aCharMetricsList);
  void ActionAlignmentMetricsChange(const TAlignmentMetricsFont* aNewMetrics, const QString& aCaption);
  void ActionStemsChange(const TStemsFont* aNewStems, const QString& aCaption);

  // ---- steps of their own
  // No step: a setting of the document.
  void ToggleAutoUpdateLinkedMetrics();
  // Nothing for a font that is already of that kind.
  void ConvertToSymbol();
  void ConvertToUnicode();
  static void RestoreSymbolConversion(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  // The kept tables of these tags leave the font as one step (tags it does
  // not keep are skipped; none at all records nothing).
  void DeleteKeptTables(const std::vector<TTag>& aTags);
  static void RestoreDeletedTable(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void DeleteTableAgain(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void RestorePalettes(TTrueTypeFontManager& aManager, TMemoryStream& aStream);

 private:
  bool Run(TActionBase& aAction, const QString& aCaption = QString());
  void ByKind(TActionType aKind, TSelectionTarget aTarget);
  void Gasp(TRangeAction aRangeAction, int32_t aIndex, int32_t aRangeMaxPPEM, int32_t aRangeGaspBehavior);
  void ConvertSymbol(bool aToSymbol);

  TTrueTypeFontManager& fManager;
};

}  // namespace qm
