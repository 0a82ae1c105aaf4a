/*
 * Carries the glyph criteria of a scope between a TGlyphScope and a set of edit controls, and
 * supplies number boxes and a button row for the dialogs around them. FillScriptCombo has to run
 * before Show, since Show looks up the scope's tag in the list that it builds. UpdateState then
 * enables or locks the controls, and WriteTo reads them back into the scope. The script combo and
 * ScriptTags run parallel, row for row, while the case and category combos use the item index as
 * the enum value.
 */
#include "dialogs/glyphscopecontrols.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "fontdata/fontdata.scripttags.h"
#include "foundation/gui/forms.bvbase.h"
#include "foundation/gui/forms.help.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.format.h"
#include "metrics/alignmentmetrics.font.h"
#include "platform/widgets/messagedialog.h"

namespace qm {

// Show and WriteTo convert between combo index and enum with a plain cast, so the items of the
// case and category combos must keep the order of TGlyphCaseFilter and TGlyphCategoryFilter. The
// script combo stays empty until FillScriptCombo runs.
TGlyphScopeControls::TGlyphScopeControls(QWidget* aParent, QFormLayout* aLayout) {
  cbScript = new QComboBox(aParent);
  cbScript->setObjectName(QStringLiteral("cbScript"));
  cbScript->setMaxVisibleItems(15);
  cbCase = new QComboBox(aParent);
  cbCase->setObjectName(QStringLiteral("cbCase"));
  cbCase->addItems({QStringLiteral("(any)"), QStringLiteral("Uppercase"), QStringLiteral("Lowercase"),
                    QStringLiteral("Small caps")});
  cbCategory = new QComboBox(aParent);
  cbCategory->setObjectName(QStringLiteral("cbCategory"));
  cbCategory->addItems({QStringLiteral("(any)"), QStringLiteral("Letter"), QStringLiteral("Figure"),
                        QStringLiteral("Mark"), QStringLiteral("Punctuation"), QStringLiteral("Other")});
  edSuffix = new QLineEdit(aParent);
  edSuffix->setObjectName(QStringLiteral("edSuffix"));
  edSuffix->setPlaceholderText(QStringLiteral(".sc"));
  edGlyphNames = new QLineEdit(aParent);
  edGlyphNames->setObjectName(QStringLiteral("edGlyphNames"));
  edGlyphNames->setPlaceholderText(QStringLiteral("alef-hb, bet-hb"));
  lblPredicate = new QLabel(QStringLiteral("Imported filter:"), aParent);
  lblPredicate->setObjectName(QStringLiteral("lblPredicate"));
  // The filter row is part of the layout from the start, but appears only when UpdateState gets an
  // external scope.
  lblPredicate->setVisible(false);
  btnReplaceFilter = new QPushButton(QStringLiteral("Replace Imported Filter..."), aParent);
  btnReplaceFilter->setObjectName(QStringLiteral("btnReplaceFilter"));
  btnReplaceFilter->setVisible(false);
  aLayout->addRow(QStringLiteral("Scope - s&cript:"), cbScript);
  aLayout->addRow(QStringLiteral("Scope - c&ase:"), cbCase);
  aLayout->addRow(QStringLiteral("Scope - ca&tegory:"), cbCategory);
  aLayout->addRow(QStringLiteral("Scope - s&uffix:"), edSuffix);
  aLayout->addRow(QStringLiteral("Scope - &glyphs:"), edGlyphNames);
  aLayout->addRow(lblPredicate, btnReplaceFilter);
}

void TGlyphScopeControls::FillScriptCombo(const QString& aAnyText) {
  std::vector<std::pair<QString, QString>> rows;
  for (int i = 0; i < OpenTypeScriptCount; ++i) {
    const TOpenTypeScriptDesc& desc = OpenTypeScript(i);
    // A script whose upgraded form differs from itself is left out. So is one whose tag trims to
    // nothing, because an empty tag means the first row.
    if (!(TAlignmentMetricsFont::UpgradedScript(desc.Script) == desc.Script)) continue;
    const QString tag = Trim(ScriptTagText(desc.Script));
    if (tag.isEmpty()) continue;
    rows.emplace_back(desc.Description + QStringLiteral(" (") + tag + QLatin1Char(')'), tag);
  }
  // Rows with the same text apart from case keep the order of the script table.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
  });
  // Both lists are rebuilt together from row 0, so a second call replaces the rows instead of
  // adding to them.
  cbScript->clear();
  ScriptTags.clear();
  cbScript->addItem(aAnyText);
  ScriptTags << QString();
  for (const auto& [text, tag] : rows) {
    cbScript->addItem(text);
    ScriptTags << tag;
  }
}

void TGlyphScopeControls::Show(const TGlyphScope& aScope) {
  // A scope without a script has an empty tag and matches row 0 at once; a tag that is not in the
  // list ends up there too.
  int row = 0;
  for (int i = 0; i < ScriptTags.size(); ++i)
    if (ScriptTags[i].compare(aScope.ScriptTag, Qt::CaseInsensitive) == 0) {
      row = i;
      break;
    }
  cbScript->setCurrentIndex(row);
  cbCase->setCurrentIndex(int(aScope.CaseFilter));
  cbCategory->setCurrentIndex(int(aScope.Category));
  edSuffix->setText(aScope.Suffix);
  edGlyphNames->setText(aScope.GlyphNames.join(QStringLiteral(", ")));
}

void TGlyphScopeControls::UpdateState(const TGlyphScope& aScope, bool aEditable, const QString& aExternalText) {
  const bool enabled = aEditable && !aScope.IsExternal;
  for (QWidget* w : std::initializer_list<QWidget*>{cbScript, cbCase, cbCategory, edSuffix, edGlyphNames})
    w->setEnabled(enabled);
  lblPredicate->setVisible(aScope.IsExternal);
  btnReplaceFilter->setVisible(aScope.IsExternal);
  if (aScope.IsExternal) {
    lblPredicate->setText(SafeFormat(aExternalText, {aScope.ExternalPredicate}));
    lblPredicate->setToolTip(aScope.ExternalPredicate);
  }
}

void TGlyphScopeControls::WriteTo(TGlyphScope& aScope) const {
  if (aScope.IsExternal) return;
  const int row = cbScript->currentIndex();
  // Row 0 sets no restriction and gives a null tag, as does -1, the index of a combo with no
  // current item.
  aScope.ScriptTag = row <= 0 || row >= ScriptTags.size() ? QString() : ScriptTags[row];
  // The index is -1 when nothing is selected; the clamp turns that into the first item, "(any)".
  aScope.CaseFilter = TGlyphCaseFilter(std::max(0, cbCase->currentIndex()));
  aScope.Category = TGlyphCategoryFilter(std::max(0, cbCategory->currentIndex()));
  aScope.Suffix = Trim(edSuffix->text());
  aScope.GlyphNames = SplitNames(edGlyphNames->text());
}

// Order and duplicates are kept: "bet-hb, alef-hb,, bet-hb" gives bet-hb, alef-hb, bet-hb.
QStringList TGlyphScopeControls::SplitNames(const QString& aText) {
  QStringList result;
  for (const QString& part : aText.split(QLatin1Char(','))) {
    const QString name = Trim(part);
    if (!name.isEmpty()) result << name;
  }
  return result;
}

QLineEdit* NewNumberBox(QWidget* aParent, const QString& aName, bool aDecimals, double aMin, double aMax) {
  auto* box = new QLineEdit(aParent);
  box->setObjectName(aName);
  box->setAlignment(Qt::AlignRight);
  if (aDecimals) {
    auto* validator = new QDoubleValidator(aMin, aMax, 2, box);
    validator->setNotation(QDoubleValidator::StandardNotation);
    // The C locale makes the point the decimal separator whatever the user's locale is.
    // NumberBoxValue parses with the same locale, so the two must change together.
    validator->setLocale(QLocale::c());
    box->setValidator(validator);
  } else {
    // The bounds lose any fraction in the cast: 0.5 becomes 0.
    box->setValidator(new QIntValidator(int(aMin), int(aMax), box));
  }
  return box;
}

// An empty box leaves aValue as it was, while text that does not parse sets it to 0, so callers
// must look at the result before they use the value.
bool NumberBoxValue(const QLineEdit* aBox, double& aValue) {
  const QString text = Trim(aBox->text());
  if (text.isEmpty()) return false;
  bool ok = false;
  aValue = QLocale::c().toDouble(text, &ok);
  return ok;
}

// aOnHelp is kept as a pointer and followed at each click, so the function object it points to
// must live as long as the Help button can be clicked.
TScopeDialogButtons LayOutScopeDialog(QDialog* aDialog, QFormLayout* aForm, int aWidth, int aHeight,
                                      int aHelpContext, const std::function<void(int)>* aOnHelp) {
  TScopeDialogButtons result;
  auto button = [aDialog](const QString& aCaption, const QString& aName) {
    auto* b = new QPushButton(aCaption, aDialog);
    b->setObjectName(aName);
    return b;
  };
  result.OK = button(QStringLiteral("OK"), QStringLiteral("btnOK"));
  result.OK->setDefault(true);
  result.Cancel = button(QStringLiteral("Cancel"), QStringLiteral("btnCancel"));
  result.Help = button(QStringLiteral("&Help"), QStringLiteral("btnHelp"));
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(result.Help);
  buttons->addStretch(1);
  buttons->addWidget(result.OK);
  buttons->addWidget(result.Cancel);
  auto* layout = new QVBoxLayout(aDialog);
  layout->addLayout(aForm);
  layout->addStretch(1);
  layout->addLayout(buttons);

  SetupFormFontAndColor(aDialog);
  aDialog->setFixedSize(ScaleByPPI(aWidth, FormPPI(aDialog)), ScaleByPPI(aHeight, FormPPI(aDialog)));
  // The dialog closes with a TModalResult value, and that is what exec returns.
  QObject::connect(result.OK, &QPushButton::clicked, aDialog, [aDialog] { aDialog->done(int(TModalResult::mrOk)); });
  QObject::connect(result.Cancel, &QPushButton::clicked, aDialog,
                   [aDialog] { aDialog->done(int(TModalResult::mrCancel)); });
  // The handler is read when Help is clicked: the caller sets it after construction.
  QObject::connect(result.Help, &QPushButton::clicked, aDialog, [aHelpContext, aOnHelp] {
    // A null pointer and an empty function both lead to the help topic.
    if (aOnHelp && *aOnHelp)
      (*aOnHelp)(aHelpContext);
    else
      OpenHelpTopic(aHelpContext);
  });
  return result;
}

}  // namespace qm
