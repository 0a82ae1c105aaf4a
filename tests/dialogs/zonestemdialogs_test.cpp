/*
 * Drives the alignment metric form and the stem form the way their caller would, without a user. A
 * test fills the form's public fields, calls Initialize to load the widgets, works the widgets,
 * then calls Finalize to take the input back. Def points at a definition owned by the test, so
 * scope, name and kind edits land in the test's own variable. The position, overshoot and width
 * stay in the form, with Changed flags telling whether they count as edited. Fields must be set
 * before Initialize, since the widgets' text and enabled state come from them.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "dialogs/alignmentmetricfrm.h"
#include "dialogs/stemfrm.h"
#include "platform/widgets/messagedialog.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// The name stays empty and the proxy is set, which sets these definitions apart from the named
// ones that the other tests construct without touching Proxy.
TAlignmentMetricDef BuiltIn(TAlignmentProxy aProxy, TAlignmentMetricKind aKind) {
  TAlignmentMetricDef def(aKind, QString());
  def.Proxy = aProxy;
  return def;
}

// Sends real key events, so the box sees typing and not an assignment. Clearing first matters
// because key clicks insert into the text already there. Disabled boxes are filled with setText
// instead, which works whatever the enabled state.
void Type(QLineEdit* aBox, const QString& aText) {
  aBox->clear();
  QTest::keyClicks(aBox, aText);
}

TEST(AlignmentMetricDialog, BuiltInsLockKindNameAndScope) {
  TAlignmentMetricDef x = BuiltIn(TAlignmentProxy::apXHeight, TAlignmentMetricKind::amkXHeight);
  TAlignmentMetricForm form;
  form.Def = &x;
  form.Value = TAlignmentMetricValue::Make(500, 12);
  form.MasterName = QStringLiteral("Regular");
  form.Initialize();
  EXPECT_FALSE(form.edName->isEnabled());
  EXPECT_FALSE(form.cbKind->isEnabled());
  // These five widgets make up the scope: script, case, category, suffix and glyph names. They are
  // locked or unlocked together.
  for (QWidget* w : std::initializer_list<QWidget*>{form.cbScript, form.cbCase, form.cbCategory, form.edSuffix,
                                                    form.edGlyphNames})
    EXPECT_FALSE(w->isEnabled());
  EXPECT_TRUE(form.sePosition->isEnabled());
  EXPECT_TRUE(form.seOvershoot->isEnabled());
  EXPECT_TRUE(form.cbUsage->isEnabled());
  EXPECT_EQ(form.cbKind->currentText(), QStringLiteral("x-Height"));
  EXPECT_EQ(form.sePosition->text(), QStringLiteral("500"));
  EXPECT_EQ(form.lblMasterName->text(), QStringLiteral("Regular"));
  qmtest::SaveScreenshot(&form, QStringLiteral("alignmentmetricform"));

  TAlignmentMetricDef base = BuiltIn(TAlignmentProxy::apBaseline, TAlignmentMetricKind::amkBaseline);
  TAlignmentMetricForm baseline;
  baseline.Def = &base;
  baseline.Value = TAlignmentMetricValue::Make(0, -10);
  baseline.Initialize();
  // A baseline locks its position too, unlike the x-height above; only the overshoot can be
  // edited.
  EXPECT_FALSE(baseline.sePosition->isEnabled());
  EXPECT_TRUE(baseline.seOvershoot->isEnabled());
  Type(baseline.seOvershoot, QStringLiteral("-12"));
  baseline.sePosition->setText(QStringLiteral("40"));  // disabled: never taken
  baseline.Finalize();
  // The overshoot goes from -10 to -12, while the position stays 0 although its box now reads 40.
  EXPECT_EQ(baseline.Value, TAlignmentMetricValue::Make(0, -12));
  EXPECT_FALSE(baseline.PositionChanged);
  EXPECT_TRUE(baseline.OvershootChanged);
  EXPECT_TRUE(base.UserEdited);
}

TEST(AlignmentMetricDialog, InterpolatedValuesAreReadOnly) {
  TAlignmentMetricDef def(TAlignmentMetricKind::amkTop, QStringLiteral("Top"));
  TAlignmentMetricForm form;
  form.Def = &def;
  form.Value = TAlignmentMetricValue::Make(800, 10);
  form.MasterName = QStringLiteral("Bold");
  // Locks both number boxes and adds the note to the master name, even for a custom definition
  // that could otherwise be edited.
  form.ValuesReadOnly = true;
  form.Initialize();
  EXPECT_EQ(form.lblMasterName->text(), QStringLiteral("Bold (interpolated, read-only)"));
  EXPECT_FALSE(form.sePosition->isEnabled());
  EXPECT_FALSE(form.seOvershoot->isEnabled());
  // Puts a different number in the locked box to prove that Finalize keeps 800 and doesn't read
  // it.
  form.sePosition->setText(QStringLiteral("1"));
  form.Finalize();
  EXPECT_EQ(form.Value, TAlignmentMetricValue::Make(800, 10));
  EXPECT_FALSE(form.PositionChanged);
  EXPECT_FALSE(form.OvershootChanged);
}

TEST(AlignmentMetricDialog, MultipleValuesChangeOnlyWhenTyped) {
  TAlignmentMetricDef def(TAlignmentMetricKind::amkCustom, QStringLiteral("Zone"));
  for (bool typed : {false, true}) {
    SCOPED_TRACE(typed);
    TAlignmentMetricForm form;
    form.Def = &def;
    form.Value = TAlignmentMetricValue::Make(300, 5);
    // Only the position is marked as differing, so the overshoot box keeps its number and has no
    // placeholder.
    form.PositionMultiple = true;
    form.Initialize();
    EXPECT_TRUE(form.sePosition->text().isEmpty());
    EXPECT_EQ(form.sePosition->placeholderText(), QStringLiteral("Multiple"));
    EXPECT_TRUE(form.seOvershoot->placeholderText().isEmpty());
    EXPECT_FALSE(form.PositionChanged);
    if (typed) Type(form.sePosition, QStringLiteral("300"));
    form.Finalize();
    // Any number typed over "Multiple" counts, even the value shown before.
    EXPECT_EQ(form.PositionChanged, typed);
    EXPECT_FALSE(form.OvershootChanged);  // unchanged overshoot
    // 300 comes out both times: an empty box isn't read as zero, and the typed number equals the
    // old one. PositionChanged is therefore the only sign that the user entered something.
    EXPECT_EQ(form.Value.Position, 300);
  }
}

TEST(AlignmentMetricDialog, ScopeNamesSplitAndTheDefinitionIsMarkedEdited) {
  TAlignmentMetricDef def(TAlignmentMetricKind::amkCustom, QStringLiteral("Zone"));
  // The tag is upper case on purpose: it has to match the list's lower-case entry, and Finalize
  // stores the list's spelling.
  def.Scope.ScriptTag = QStringLiteral("CYRL");
  TAlignmentMetricForm form;
  form.Def = &def;
  form.Initialize();
  EXPECT_EQ(form.cbScript->itemText(0), QStringLiteral("(any)"));
  // ScriptTags runs parallel to the rows of the combo box, so a row index can be used directly to
  // get its tag. Row 0 is the "(any)" choice.
  EXPECT_EQ(form.ScriptTags().at(form.cbScript->currentIndex()), QStringLiteral("cyrl"));
  EXPECT_EQ(form.cbScript->currentText(), QStringLiteral("Cyrillic (cyrl)"));
  // The older Indic tags are left out of the list.
  EXPECT_FALSE(form.ScriptTags().contains(QStringLiteral("deva")));
  EXPECT_TRUE(form.ScriptTags().contains(QStringLiteral("dev2")));
  Type(form.edName, QStringLiteral("  Accents  "));
  // Splitting at the commas gives blank pieces between and after the names. They are dropped and
  // the rest trimmed, which leaves three names.
  Type(form.edGlyphNames, QStringLiteral(" alef-hb , ,bet-hb,,  gimel-hb "));
  Type(form.edSuffix, QStringLiteral(" .sc "));
  form.cbCase->setCurrentIndex(2);
  // The rows of the kind box follow the enum's values, so a kind can be cast to its row.
  // Reordering one without the other would break this.
  form.cbKind->setCurrentIndex(int(TAlignmentMetricKind::amkTop));
  form.cbRole->setCurrentIndex(1);
  form.Finalize();
  EXPECT_EQ(def.Name, QStringLiteral("Accents"));
  EXPECT_EQ(def.Kind, TAlignmentMetricKind::amkTop);
  EXPECT_EQ(def.Scope.GlyphNames, (QStringList{"alef-hb", "bet-hb", "gimel-hb"}));
  EXPECT_EQ(def.Scope.Suffix, QStringLiteral(".sc"));
  EXPECT_EQ(def.Scope.CaseFilter, TGlyphCaseFilter::gcfLower);
  EXPECT_EQ(def.Scope.ScriptTag, QStringLiteral("cyrl"));
  EXPECT_EQ(def.Role, TAlignmentMetricRole::amrAnchorTop);
  EXPECT_TRUE(def.UserEdited);
}

TEST(AlignmentMetricDialog, AnImportedFilterLocksTheScopeUntilReplaced) {
  TAlignmentMetricDef def(TAlignmentMetricKind::amkCustom, QStringLiteral("Zone"));
  def.Scope.IsExternal = true;
  def.Scope.ExternalPredicate = QStringLiteral("script == \"latin\" OR case == 1");
  TAlignmentMetricForm form;
  form.Def = &def;
  form.Initialize();
  // A child widget reports itself visible only while its window is shown, so the isVisible checks
  // below need this call.
  form.show();
  EXPECT_TRUE(form.lblPredicate->isVisible());
  EXPECT_TRUE(form.btnReplaceFilter->isVisible());
  EXPECT_EQ(form.lblPredicate->text(), QStringLiteral("Imported filter: script == \"latin\" OR case == 1"));
  EXPECT_EQ(form.lblPredicate->toolTip(), def.Scope.ExternalPredicate);
  EXPECT_FALSE(form.cbScript->isEnabled());
  EXPECT_TRUE(form.edName->isEnabled());
  // The click changes the definition at once, without waiting for Finalize.
  form.btnReplaceFilter->click();
  EXPECT_FALSE(def.Scope.IsExternal);
  EXPECT_TRUE(def.Scope.ExternalPredicate.isEmpty());
  EXPECT_TRUE(form.cbScript->isEnabled());
  EXPECT_FALSE(form.lblPredicate->isVisible());
  form.btnOK->click();
  EXPECT_EQ(form.result(), int(TModalResult::mrOk));
}

TEST(StemDialog, AScriptNotInTheListShowsAnyAndLosesTheRestriction) {
  TStemDef def(TStemOrientation::soHorizontal, QStringLiteral("Bars"));
  // An unknown tag falls back to row 0, and Finalize then writes an empty tag. The category has to
  // survive the same round trip.
  def.Scope.ScriptTag = QStringLiteral("zzzz");
  def.Scope.Category = TGlyphCategoryFilter::gcaLetter;
  TStemForm form;
  form.Def = &def;
  form.Width = 72.5;
  form.MasterName = QStringLiteral("Regular");
  form.Initialize();
  EXPECT_EQ(form.cbScript->currentIndex(), 0);
  EXPECT_EQ(form.cbScript->currentText(), QStringLiteral("(any)"));
  EXPECT_EQ(form.cbOrientation->currentIndex(), 1);
  EXPECT_EQ(form.cbCategory->currentIndex(), int(TGlyphCategoryFilter::gcaLetter));
  EXPECT_EQ(form.seWidth->text(), QStringLiteral("72.5"));
  qmtest::SaveScreenshot(&form, QStringLiteral("stemform"));
  form.btnOK->click();
  EXPECT_EQ(form.result(), int(TModalResult::mrOk));
  form.Finalize();
  EXPECT_TRUE(def.Scope.ScriptTag.isEmpty());
  EXPECT_EQ(def.Scope.Category, TGlyphCategoryFilter::gcaLetter);
  // Nothing typed: the same width is no change, but the definition is now the user's.
  EXPECT_FALSE(form.WidthChanged);
  EXPECT_TRUE(def.UserEdited);
}

TEST(StemDialog, WidthsNamesAndReadOnlyLayers) {
  TStemDef def(TStemOrientation::soVertical, QStringLiteral("Stem"));
  TStemForm multiple;
  multiple.Def = &def;
  multiple.Width = 80;
  multiple.WidthMultiple = true;
  multiple.Initialize();
  EXPECT_TRUE(multiple.seWidth->text().isEmpty());
  EXPECT_EQ(multiple.seWidth->placeholderText(), QStringLiteral("Multiple"));
  // Finalize runs twice on this form. The first time the width box is empty, which counts as no
  // change and leaves 80 in place.
  multiple.Finalize();
  EXPECT_FALSE(multiple.WidthChanged);
  Type(multiple.seWidth, QStringLiteral("80"));
  // Only commas separate names, so the two spaces inside "c  d" are kept while the outer ones are
  // trimmed.
  Type(multiple.edGlyphNames, QStringLiteral("  a ,, b ,c  d, "));
  Type(multiple.edName, QStringLiteral(" Main "));
  multiple.Finalize();
  EXPECT_TRUE(multiple.WidthChanged);
  EXPECT_EQ(multiple.Width, 80);
  EXPECT_EQ(def.Scope.GlyphNames, (QStringList{"a", "b", "c  d"}));
  EXPECT_EQ(def.Name, QStringLiteral("Main"));

  TStemForm readOnly;
  readOnly.Def = &def;
  readOnly.Width = 90.25;
  readOnly.MasterName = QStringLiteral("Bold");
  readOnly.ValuesReadOnly = true;
  readOnly.Initialize();
  EXPECT_EQ(readOnly.lblMasterName->text(), QStringLiteral("Bold (interpolated, read-only)"));
  EXPECT_FALSE(readOnly.seWidth->isEnabled());
  readOnly.seWidth->setText(QStringLiteral("1"));
  readOnly.Finalize();
  EXPECT_FALSE(readOnly.WidthChanged);
  EXPECT_EQ(readOnly.Width, 90.25);

  // Without WidthMultiple the typed number is compared with the old width: 80.5 over 80.5 is no
  // change, 80.25 is. The form above counted a retyped 80 because its box had started out as
  // "Multiple".
  TStemForm same;
  same.Def = &def;
  same.Width = 80.5;
  same.Initialize();
  Type(same.seWidth, QStringLiteral("80.5"));
  same.Finalize();
  EXPECT_FALSE(same.WidthChanged);
  Type(same.seWidth, QStringLiteral("80.25"));
  same.Finalize();
  EXPECT_TRUE(same.WidthChanged);
  EXPECT_EQ(same.Width, 80.25);
}

TEST(StemDialog, ReplacingAnImportedFilterKeepsTheOtherCriteria) {
  TStemDef def(TStemOrientation::soVertical, QStringLiteral("Stem"));
  def.Scope.IsExternal = true;
  def.Scope.ExternalPredicate = QStringLiteral("(case == 1)");
  def.Scope.Suffix = QStringLiteral(".sc");
  TStemForm form;
  form.Def = &def;
  form.Initialize();
  form.show();
  EXPECT_EQ(form.lblPredicate->text(), QStringLiteral("Imported filter: (case == 1)"));
  EXPECT_FALSE(form.edSuffix->isEnabled());
  // Finalize without a click on the replace button has to leave the imported filter as it is.
  form.Finalize();
  EXPECT_TRUE(def.Scope.IsExternal);  // left unchanged
  form.btnReplaceFilter->click();
  EXPECT_FALSE(def.Scope.IsExternal);
  // Replacing drops only the imported predicate; the suffix set beside it remains and becomes
  // editable.
  EXPECT_EQ(def.Scope.Suffix, QStringLiteral(".sc"));
  for (QWidget* w : std::initializer_list<QWidget*>{form.cbScript, form.cbCase, form.cbCategory, form.edSuffix,
                                                    form.edGlyphNames})
    EXPECT_TRUE(w->isEnabled());
  EXPECT_FALSE(form.btnReplaceFilter->isVisible());
}

}  // namespace
