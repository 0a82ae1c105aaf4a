/*
 * Turns glyph-level requests into edit actions and hands them to the font manager. Most commands
 * build an action on the stack, fill in its parameters and pass it to Run, which calls the
 * BeforePerform hook and then the manager; the parameters must be set before Run, since the hook
 * already receives the action. The two colour commands instead ask the manager to perform an
 * action by its type. A layer property change first compares the new value with what the selected
 * glyphs show, through MetricText, and is dropped when it would alter nothing.
 */
#include "fontmanager/truetypefontmanager.glyphcommands.h"

#include <optional>

#include "actions/fontactions.color.h"
#include "actions/fontactions.composites.h"
#include "actions/fontactions.metrics.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.h"
#include "outline/basicexpression.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "variations/variations.layers.h"
#include "outline/outlinemetrics.h"

namespace qm {

namespace {

// Only the six side bearing and advance properties map to a metric; for others the empty result
// makes ActionLayerPropertyChange skip its comparison and always run the action.
std::optional<TExpressionDestination> Destination(TGlyphProperty aProperty) {
  switch (aProperty) {
    case TGlyphProperty::gpLSB: return TExpressionDestination::edLSB;
    case TGlyphProperty::gpRSB: return TExpressionDestination::edRSB;
    case TGlyphProperty::gpAW: return TExpressionDestination::edAW;
    case TGlyphProperty::gpTSB: return TExpressionDestination::edTSB;
    case TGlyphProperty::gpBSB: return TExpressionDestination::edBSB;
    case TGlyphProperty::gpAH: return TExpressionDestination::edAH;
    default: return std::nullopt;
  }
}

}  // namespace

// An expression in effect wins over the number, so a metric driven by an expression compares by
// its text and not by its current value.
QString MetricText(const TOutlineMetrics& aMetrics, TExpressionDestination aMetric) {
  const QString expression = aMetrics.ExpressionInEffect(aMetric);
  if (!expression.isEmpty()) return expression;
  switch (aMetric) {
    case TExpressionDestination::edLSB: return QString::number(aMetrics.IntValueLSB());
    case TExpressionDestination::edRSB: return QString::number(aMetrics.IntValueRSB());
    case TExpressionDestination::edAW: return QString::number(aMetrics.IntValueAW());
    case TExpressionDestination::edTSB: return QString::number(aMetrics.IntValueTSB());
    case TExpressionDestination::edBSB: return QString::number(aMetrics.IntValueBSB());
    case TExpressionDestination::edAH: return QString::number(aMetrics.IntValueAH());
  }
  return QString();
}

bool TGlyphCommands::Run(TActionBase& aAction) {
  if (BeforePerform) BeforePerform(aAction);
  return fManager.PerformSelectionAction(aAction);
}

// An empty value is ignored and does not clear the property.
void TGlyphCommands::ActionLayerPropertyChange(TGlyphProperty aGlyphProperty, const QString& aValue) {
  if (aValue.isEmpty()) return;
  if (const std::optional<TExpressionDestination> metric = Destination(aGlyphProperty)) {
    // The expression shared by every selected glyph's edited layer.
    std::optional<QString> combined;
    bool same = true;
    TSelectedGlyphList& glyphs = fManager.SelectedGlyphList();
    for (int32_t i = 0; i < glyphs.Count() && same; ++i) {
      TGlyphContainer* glyph = fManager.FontContainer().Items(glyphs.GetItems(i));
      // An auxiliary layer, when there is one, stands in for the layer of every selected glyph;
      // otherwise each glyph is searched for the layer of the selected instance. Glyphs without
      // such a layer have no say in the comparison.
      TGlyphLayerNew* layer = fManager.AuxiliaryLayer();
      if (layer == nullptr && glyph != nullptr && fManager.SelectedLayerInstance().Layer() != nullptr)
        layer = glyph->Layers().FindByLayer(fManager.SelectedLayerInstance().Layer());
      if (layer == nullptr) continue;
      const QString text = MetricText(layer->Metrics(), *metric);
      if (!combined)
        combined = text;
      else
        same = *combined == text;
    }
    // The comparison is textual: with left bearings 50 and 50, entering "50" stops here, while
    // "050" goes on. With 50 and 60 the loop ends with same false and the action runs. It also
    // runs when no layer was found, as combined is then unset.
    if (same && combined && *combined == aValue) return;
  }
  TActionLayerPropertyChange action(&fManager.FontContainer(), TActionType::atLayerPropertyChange,
                                    TSelectionTarget::stFontGlyphs);
  action.GlyphProperty = aGlyphProperty;
  action.ValueStr = aValue;
  Run(action);
}

// Does not pass through Run, so BeforePerform is not called from here; the same holds for
// ActionGlyphDecolorize.
void TGlyphCommands::ActionGlyphColorize() {
  fManager.PerformActionByType(TActionType::atGlyphColorize, TSelectionTarget::stGlyphs, QString());
}

void TGlyphCommands::ActionGlyphDecolorize() {
  fManager.PerformActionByType(TActionType::atGlyphDecolorize, TSelectionTarget::stGlyphs, QString());
}

void TGlyphCommands::ActionGlyphCOLRtoSVG() {
  TActionGlyphCOLRtoSVG action(&fManager.FontContainer(), TActionType::atGlyphCOLRtoSVG, TSelectionTarget::stGlyphs);
  const TOpenContours open = fManager.OpenContours();
  // Both the single and the double stroke setting for open contours count as single line; any
  // other setting leaves it false.
  action.SingleLine = open == TOpenContours::ocSingleStroke || open == TOpenContours::ocDoubleStroke;
  Run(action);
}

void TGlyphCommands::CompositesAutoAttach(bool aActivate) {
  TActionGlyphAutoAttach action(&fManager.FontContainer(), TActionType::atGlyphAutoAttach, TSelectionTarget::stGlyphs);
  action.AutoAttach = aActivate;
  Run(action);
}

// Targets the font, not the selected glyphs as the commands above do.
void TGlyphCommands::ActionTurnIntoComponent(const QString& aGlyphName) {
  TActionFontTurnElementsIntoComponent action(&fManager.FontContainer(), TActionType::atFontTurnElementsIntoComponent,
                                              TSelectionTarget::stFont);
  action.GlyphName = aGlyphName;
  Run(action);
}

void TGlyphCommands::CompleteComposites(TCompleteCompositesAction aAction) {
  TActionFontCompleteComposites action(&fManager.FontContainer(), TActionType::atFontCompleteComposites,
                                       TSelectionTarget::stFont);
  action.Action = aAction;
  Run(action);
}

}  // namespace qm
