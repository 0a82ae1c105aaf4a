#pragma once
// The glyph-level edits that the glyph editor and the font window ask a font
// manager for: a layer metric as text, the colour forms, automatic
// attachment, turning elements into a component and completing composites.
// Each makes its action with its kind and target and hands it to the
// manager's engine as one undo step.
#include <QString>

#include <functional>

#include "fontdata/fontdata.types.h"

namespace qm {

class TActionBase;
class TOutlineMetrics;
class TTrueTypeFontManager;
enum class TExpressionDestination : uint8_t;

// A metric as the glyph panel shows it: the expression in force, else the
// value in whole units.
QString MetricText(const TOutlineMetrics& aMetrics, TExpressionDestination aMetric);

class TGlyphCommands {
 public:
  explicit TGlyphCommands(TTrueTypeFontManager& aManager) : fManager(aManager) {}

  // Called with every action made here just before it runs.
  std::function<void(TActionBase&)> BeforePerform;

  // Nothing for an empty text, nor for a metric whose expression in force on
  // every selected glyph's edited layer is that text already.
  void ActionLayerPropertyChange(TGlyphProperty aGlyphProperty, const QString& aValue);
  void ActionGlyphColorize();
  void ActionGlyphDecolorize();
  void ActionGlyphCOLRtoSVG();
  void CompositesAutoAttach(bool aActivate);
  void ActionTurnIntoComponent(const QString& aGlyphName);
  void CompleteComposites(TCompleteCompositesAction aAction);

 private:
  bool Run(TActionBase& aAction);
  TTrueTypeFontManager& fManager;
};

}  // namespace qm
