#pragma once
// The glyph scope controls the zone and stem dialogs share: script, case,
// category, suffix and glyph names, with the label and button of an imported
// filter, which locks the other five until it is replaced.
#include <QString>
#include <QStringList>

#include <functional>

#include "metrics/glyphscope.core.h"

class QComboBox;
class QDialog;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qm {

class TGlyphScopeControls {
 public:
  // Adds the rows to aLayout; the widgets belong to aParent.
  TGlyphScopeControls(QWidget* aParent, QFormLayout* aLayout);

  // "(any)" and then each script whose tag is its own upgraded form, as
  // "Latin (latn)", sorted by text ignoring case; ScriptTags follows.
  void FillScriptCombo(const QString& aAnyText);
  void Show(const TGlyphScope& aScope);
  // aEditable: not a built-in definition. aExternalText formats the filter.
  void UpdateState(const TGlyphScope& aScope, bool aEditable, const QString& aExternalText);
  // The criteria back into the scope; an imported filter is left alone.
  void WriteTo(TGlyphScope& aScope) const;
  // The items of a comma-separated list, trimmed, empty ones dropped.
  static QStringList SplitNames(const QString& aText);

  QStringList ScriptTags;  // one per cbScript row; the first is empty
  QComboBox* cbScript = nullptr;
  QComboBox* cbCase = nullptr;
  QComboBox* cbCategory = nullptr;
  QLineEdit* edSuffix = nullptr;
  QLineEdit* edGlyphNames = nullptr;
  QLabel* lblPredicate = nullptr;
  QPushButton* btnReplaceFilter = nullptr;
};

struct TScopeDialogButtons {
  QPushButton* OK = nullptr;
  QPushButton* Cancel = nullptr;
  QPushButton* Help = nullptr;
};
// The zone and stem dialogs' frame: aForm above, the Help, OK and Cancel row
// below, the form's font and colours, a fixed size of aWidth x aHeight at the
// dialog's pixels per inch; OK and Cancel close it, Help runs the handler
// *aOnHelp holds when clicked (with aHelpContext), or opens that help page.
TScopeDialogButtons LayOutScopeDialog(QDialog* aDialog, QFormLayout* aForm, int aWidth, int aHeight,
                                      int aHelpContext, const std::function<void(int)>* aOnHelp);

// A number box that may be empty: a right-aligned edit with a validator.
QLineEdit* NewNumberBox(QWidget* aParent, const QString& aName, bool aDecimals, double aMin, double aMax);
// False for an empty box or text that is no number.
bool NumberBoxValue(const QLineEdit* aBox, double& aValue);

}  // namespace qm
