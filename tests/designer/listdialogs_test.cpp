// The anchor and subtable managers, the feature-parameter name dialogs and
// the variation dialogs: what each refuses (message, dialog left open) and
// what it hands back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <deque>

#include "designer/anchormanagerfrm.h"
#include "designer/featureparamnamefrms.h"
#include "designer/variationconditionfrms.h"
#include "designertestsupport.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/namedatatypes.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/anchorclasses.h"
#include "support/messagerecorder.h"
#include "variations/variations.axes.h"

using namespace qm;
using designertest::TSetDocument;

namespace {

// The names typed into the input boxes, in order; an empty optional cancels.
template <class TForm>
class TScriptedNames : public TForm {
 public:
  using TForm::TForm;
  // An input box takes one entry off the front, and once the queue is empty a box counts as
  // cancelled. An empty string is still an answer, which the blank-name tests rely on.
  std::deque<QString> Typed;
  // What the form offered in each box before it was answered, recorded for cancelled boxes too.
  QStringList Proposed;

 protected:
  // Replaces the modal input box. The offered text has to be recorded first, as aValue is
  // overwritten by the answer; on a cancel aValue stays as it was.
  bool InputQuery(const QString&, const QString&, QString& aValue) override {
    Proposed << aValue;
    if (Typed.empty()) return false;
    aValue = Typed.front();
    Typed.pop_front();
    return true;
  }
};

// The dialog is shown without a modal loop, so a refused click simply leaves it visible and the
// test goes on. True needs both a hidden dialog and the result Accepted; a refusal gives false.
bool ClosesWithOk(QDialog& aDialog, QPushButton* aButton) {
  aDialog.show();
  QTest::mouseClick(aButton, Qt::LeftButton);
  return !aDialog.isVisible() && aDialog.result() == QDialog::Accepted;
}

QStringList ComboTexts(const QComboBox* aBox) {
  QStringList texts;
  for (int i = 0; i < aBox->count(); ++i) texts << aBox->itemText(i);
  return texts;
}

}  // namespace

TEST(AnchorManager, SortsWithoutRegardToCaseAndKeepsTheSelectedClass) {
  TSetDocument d;
  TAnchorClassList& classes = d.Set().AnchorClasses();
  // The mix of cases matters: a sort by character code would put "Base" first, since capitals come
  // before small letters.
  for (const char* name : {"mark", "Base", "above"}) classes.CreateClass(QString::fromLatin1(name));
  TScriptedNames<TAnchorManagerForm> form;
  form.Initialize(&d.Set());
  // Initialize selects the first row, so moving up is off and moving down is on.
  EXPECT_EQ(form.lbClasses->currentRow(), 0);
  EXPECT_FALSE(form.acMoveUp->isEnabled());
  EXPECT_TRUE(form.acMoveDown->isEnabled());
  form.acSortByName->trigger();
  EXPECT_EQ(form.Names(), (QStringList{"above", "Base", "mark"}));
  // Read from the set's own list: the sort reorders the classes themselves and not just the rows
  // shown.
  EXPECT_EQ(classes.Items(2)->Name(), QStringLiteral("mark"));
  // "mark" was selected and still is.
  EXPECT_EQ(form.lbClasses->currentItem()->text(), QStringLiteral("mark"));
  // The selection went with "mark" from row 0 to row 2, the last one, so it can no longer move
  // down.
  EXPECT_FALSE(form.acMoveDown->isEnabled());
  form.acMoveUp->trigger();
  EXPECT_EQ(form.Names(), (QStringList{"above", "mark", "Base"}));
  // Moving up swaps "mark" with "Base", and the selection follows it from row 2 to row 1.
  EXPECT_EQ(form.lbClasses->currentRow(), 1);
}

TEST(AnchorManager, RenamesAndAddsRefuseATakenNameCaseSensitively) {
  // Seen gathers the message texts in order, so an unchanged list shows that a step raised no
  // message.
  qmtest::TMessages messages;
  TSetDocument d;
  TAnchorClassList& classes = d.Set().AnchorClasses();
  classes.CreateClass(QStringLiteral("anchor"));
  classes.CreateClass(QStringLiteral("top"));
  TScriptedNames<TAnchorManagerForm> form;
  form.Initialize(&d.Set());
  const QString taken = "This anchor name already exists.";

  // One answer for each of the three renames below, used from left to right.
  form.Typed = {"top", "anchor", "Top"};
  form.acRename->trigger();  // "anchor" -> "top": taken
  EXPECT_EQ(messages.Seen, QStringList{taken});
  form.acRename->trigger();  // its own name: nothing happens
  EXPECT_EQ(messages.Seen, QStringList{taken});
  form.acRename->trigger();  // "Top" differs from "top"
  EXPECT_EQ(messages.Seen, QStringList{taken});
  EXPECT_EQ(form.Names(), (QStringList{"Top", "top"}));
  // The box opens with the current name. It is still "anchor" the third time, since neither the
  // refused name nor the unchanged one altered it.
  EXPECT_EQ(form.Proposed, (QStringList{"anchor", "anchor", "anchor"}));

  // The first answer is taken and brings the same message again; the second is free, is appended
  // as the third row and becomes the selected one.
  form.Typed = {"top", "bottom"};
  form.acAdd->trigger();
  EXPECT_EQ(messages.Seen, (QStringList{taken, taken}));
  form.acAdd->trigger();
  EXPECT_EQ(form.Names(), (QStringList{"Top", "top", "bottom"}));
  EXPECT_EQ(form.lbClasses->currentRow(), 2);
}

TEST(AnchorManager, DeletingTheLastRowAsksAndSelectsTheNewLastRow) {
  qmtest::TMessages messages;
  TSetDocument d;
  TAnchorClassList& classes = d.Set().AnchorClasses();
  for (const char* name : {"a", "b", "c"}) classes.CreateClass(QString::fromLatin1(name));
  TScriptedNames<TAnchorManagerForm> form;
  form.Initialize(&d.Set());
  // The last row is chosen because after its deletion row 2 no longer exists, and the selection
  // has to fall back to row 1.
  form.lbClasses->setCurrentRow(2);
  // One scripted answer for two deletions: the first is refused by it and keeps all three classes,
  // the second goes ahead.
  messages.Answers = {TModalResult::mrNo};
  form.acDelete->trigger();
  EXPECT_EQ(classes.Count(), 3);
  form.acDelete->trigger();
  // QStringList(2, text) holds the text twice: the question came for the refused deletion and for
  // the one carried out.
  EXPECT_EQ(messages.Seen,
            QStringList(2, "This will also remove all references from mark to base, mark to mark, and mark to ligature "
                           "lookups. Do you want to continue? "));
  EXPECT_EQ(form.Names(), (QStringList{"a", "b"}));
  EXPECT_EQ(classes.Count(), 2);
  EXPECT_EQ(form.lbClasses->currentRow(), 1);
}

TEST(SubtableManager, BlankNamesBecomeSubtableNAndDeletingAllLeavesDeleteOff) {
  TSetDocument d;
  TAbstractFeatureSetLookup* lookup = d.Lookup(lookuptype::PairAdjustment, "Pairs");  // one subtable
  // A name of its own lets the test tell the existing subtable from the numbered names given
  // below.
  lookup->SubTables().Items(0)->SetName(QStringLiteral("First"));
  TScriptedNames<TSubLookupMgr> form(nullptr, lookup);
  form.Initialize();
  // An empty answer accepts the box, whereas an empty queue would cancel it. The new subtable then
  // gets the proposed name.
  form.Typed = {""};
  form.acNewLookup->trigger();
  // The number is the count plus one: one subtable exists, so the proposal is 2.
  EXPECT_EQ(form.Proposed, QStringList{"Subtable 2"});
  // Display names carry the item counts.
  EXPECT_EQ(form.Names(), (QStringList{"First (0/0)", "Subtable 2 (0/0)"}));
  EXPECT_EQ(form.lbLookups->currentRow(), 1);

  form.lbLookups->setCurrentRow(0);
  // Spaces alone count as blank. The name then follows the row, not the count: row 0 becomes
  // "Subtable 1", although two subtables exist and a new one would be number 3.
  form.Typed = {"   "};
  form.acRename->trigger();
  EXPECT_EQ(lookup->SubTables().Items(0)->Name(), QStringLiteral("Subtable 1"));

  form.acEditSelectAll->trigger();
  // The enabled states are brought up to date by hand before they are read. With two rows
  // selected, renaming is off.
  form.UpdateActions();
  EXPECT_FALSE(form.acRename->isEnabled());
  form.acDelete->trigger();
  // Both selected subtables go in one step, and the lookup is allowed to end up with none.
  EXPECT_EQ(lookup->SubTables().Count(), 0);
  EXPECT_TRUE(form.Names().isEmpty());
  form.UpdateActions();
  EXPECT_FALSE(form.acDelete->isEnabled());
}

TEST(ParameterNameDialogs, TheLanguageIsChosenOrTypedAsANumber) {
  qmtest::TMessages messages;
  TNameInfoList names;
  TAddFPSizeNameForm form;
  // The form holds a pointer to the list, so the entry added further down is seen by its duplicate
  // check without another Initialize.
  form.Names = &names;
  form.Initialize();
  EXPECT_EQ(form.LanguageID(), 1033);
  form.cmbLanguage->setEditText(QStringLiteral("1031"));
  EXPECT_EQ(form.LanguageID(), 1031);
  // Text that is not a number gives -1, and OK then refuses with the message about a valid id
  // instead of closing.
  form.cmbLanguage->setEditText(QStringLiteral("German"));
  EXPECT_EQ(form.LanguageID(), -1);
  EXPECT_FALSE(ClosesWithOk(form, form.btnOK));
  EXPECT_EQ(messages.Seen, QStringList{"Please provide a valid language id."});

  // The same 1031 that was read as a valid id above is now in use, so OK refuses it as a
  // duplicate.
  names.AddName(1031, 0, QStringLiteral("Fett"));
  messages.Seen.clear();
  form.cmbLanguage->setEditText(QStringLiteral("1031"));
  EXPECT_FALSE(ClosesWithOk(form, form.btnOK));
  EXPECT_EQ(messages.Seen, QStringList{"This field already exists. Please provide a unique language id."});
  // Empty content passes.
  form.cmbLanguage->setEditText(QStringLiteral("1036"));
  EXPECT_TRUE(ClosesWithOk(form, form.btnOK));
  EXPECT_EQ(form.Content(), QString());
}

TEST(ParameterNameDialogs, StylisticSetsAreOfferedOncePerNumberInOrder) {
  qmtest::TMessages messages;
  TSetDocument d;
  // The tags come out of order, with ss01 twice and one that is no stylistic set. The box should
  // list set 1 and set 3, in that order and once each.
  for (const char* tag : {"ss03", "ss01", "ss01", "liga"}) d.Feature(tag, tag, {});
  TNameInfoList names;
  names.AddName(1033, 3, QStringLiteral("Alternate a"));
  TAddFPStylisticSetNameForm form;
  form.Names = &names;
  form.Features = &d.Set().Features();
  form.Initialize();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Add Stylistic Set Description"));
  EXPECT_EQ(ComboTexts(form.cmbSet), (QStringList{"Stylistic Set 1", "Stylistic Set 3"}));
  // The id is the number in the tag, not the row: row 0 gives 1 and row 1 gives 3.
  EXPECT_EQ(form.NameID(), 1);
  form.cmbSet->setCurrentIndex(1);
  EXPECT_EQ(form.NameID(), 3);
  // Set 3 already has a name for 1033, the language of the entry above. The pair of set and
  // language has to be new, not the set alone.
  EXPECT_FALSE(ClosesWithOk(form, form.btnOK));
  EXPECT_EQ(messages.Seen, QStringList{"This field already exists. Please provide a unique combination of stylistic "
                                       "set and language id."});

  // No stylistic set at all.
  messages.Seen.clear();
  // A second set without features leaves the box empty. With no row chosen NameID is -1, and OK
  // refuses because of the missing set.
  TSetDocument empty;
  TAddFPStylisticSetNameForm none;
  none.Names = &names;
  none.Features = &empty.Set().Features();
  none.Initialize();
  EXPECT_EQ(none.cmbSet->count(), 0);
  EXPECT_EQ(none.NameID(), -1);
  EXPECT_FALSE(ClosesWithOk(none, none.btnOK));
  EXPECT_EQ(messages.Seen, QStringList{"Please provide a valid stylistic set."});
}

TEST(ParameterNameDialogs, CharacterVariantsOfferAThousandKeysFromOneHundred) {
  TNameInfoList names;
  TAddFPStylisticSetNameForm form;
  form.Names = &names;
  // Has to be set before Initialize, which fills the box and sets title and label according to it.
  // Features stays unset here, as the variants do not come from the font's tags.
  form.FeatureParamType = TFeatureParamNameType::fptCharacterVariant;
  form.Initialize();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Add Variant Description"));
  EXPECT_EQ(form.lblSet->text(), QStringLiteral("Variant"));
  ASSERT_EQ(form.cmbSet->count(), 1000);
  EXPECT_EQ(form.cmbSet->itemText(0), QStringLiteral("Variant 1"));
  // The id is the row plus 100, while the label shows the row plus 1: row 0 is "Variant 1" with id
  // 100, and row 999 is "Variant 1000" with id 1099.
  EXPECT_EQ(form.NameID(), 100);
  form.cmbSet->setCurrentIndex(999);
  EXPECT_EQ(form.cmbSet->currentText(), QStringLiteral("Variant 1000"));
  EXPECT_EQ(form.NameID(), 1099);
}

TEST(ParameterNameDialogs, LabelTooltipAndSampleNeedOneFieldAndANewLanguage) {
  qmtest::TMessages messages;
  TNameInfoList names;
  names.AddName(1033, 1, QStringLiteral("Seven"));
  TAddFPCVLTSForm form;
  form.Names = &names;
  form.Initialize();
  // With a field filled in, the refusal can only be about the language, which names already has an
  // entry for.
  form.edSample->setText(QStringLiteral("7"));
  EXPECT_FALSE(ClosesWithOk(form, form.btnOK));
  EXPECT_EQ(messages.Seen, QStringList{"These fields already exist. Please provide a unique language id."});
  messages.Seen.clear();
  // The other way round: the language is free now, but all fields are empty, so the refusal is
  // about the content.
  form.cmbLanguage->setEditText(QStringLiteral("1031"));
  form.edSample->clear();
  EXPECT_FALSE(ClosesWithOk(form, form.btnOK));
  EXPECT_EQ(messages.Seen, QStringList{"Please make sure at least one field is provided."});
  // One field of the three is enough.
  form.edSample->setText(QStringLiteral("7"));
  EXPECT_TRUE(ClosesWithOk(form, form.btnOK));

  // In edit mode the language is the opener's: 1033 passes.
  TAddFPCVLTSForm edit;
  edit.Names = &names;
  edit.EditMode = true;
  // Set before Initialize on purpose: the text must still be there afterwards, or OK would refuse
  // for want of a field.
  edit.edLabel->setText(QStringLiteral("Seven"));
  edit.Initialize();
  // The form has not been shown yet, so isVisible() would be false in any case. isVisibleTo tells
  // whether the box would appear once the form does.
  EXPECT_FALSE(edit.cmbLanguage->isVisibleTo(&edit));
  EXPECT_TRUE(ClosesWithOk(edit, edit.btnOK));
}

TEST(ParameterNameDialogs, EditNamingFieldReturnsTheTextOnlyAfterOk) {
  QString text = QStringLiteral("Bold");
  // The answer has to be set up before the call, because EditNamingField returns only after its
  // dialog has closed. Escape discards the typed "Black", so text keeps "Bold".
  designertest::AnswerNextDialog<TBasicEditForm>([](TBasicEditForm& aForm) {
    aForm.edContent->setText(QStringLiteral("Black"));
    QTest::keyClick(&aForm, Qt::Key_Escape);
  });
  EXPECT_FALSE(EditNamingField(QStringLiteral("Optical Size - Edit Subfamily Name"), text));
  EXPECT_EQ(text, QStringLiteral("Bold"));
  // The title is copied out while the dialog is open, to be compared after the call has returned.
  QString caption;
  designertest::AnswerNextDialog<TBasicEditForm>([&caption](TBasicEditForm& aForm) {
    caption = aForm.windowTitle();
    // The dialog starts from the caller's text, which the cancelled round before left unchanged.
    EXPECT_EQ(aForm.edContent->text(), QStringLiteral("Bold"));
    aForm.edContent->setText(QStringLiteral("Black"));
    QTest::mouseClick(aForm.btnOK, Qt::LeftButton);
  });
  EXPECT_TRUE(EditNamingField(QStringLiteral("Stylistic Set 2 - Edit Description"), text));
  EXPECT_EQ(caption, QStringLiteral("Stylistic Set 2 - Edit Description"));
  EXPECT_EQ(text, QStringLiteral("Black"));
}

TEST(VariationDialogs, ConditionListsAxesInUseAndClampsTheMinimum) {
  qmtest::TMessages messages;
  TVariationAxes axes;
  TVariationAxis* weight = axes.AddVariationAxis();
  weight->InitByTag(MakeTag(QStringLiteral("wght")));
  // An axis that is not in use gets no row. The rows therefore differ from the axis indexes: slant
  // is the third axis but has row 1.
  weight->axisUsed = false;
  TVariationAxis* width = axes.AddVariationAxis();
  width->InitByTag(MakeTag(QStringLiteral("wdth")));
  width->minValue = 50;
  // The fraction shows how limits are written: 200.5 keeps its decimal, while 50 appears without
  // one.
  width->maxValue = 200.5;
  TVariationAxis* slant = axes.AddVariationAxis();
  slant->InitByTag(MakeTag(QStringLiteral("slnt")));
  slant->minValue = -12;
  slant->maxValue = 0;

  TAddVariationConditionForm form;
  form.VariationAxes = &axes;
  form.Axis = slant;
  // The minimum lies above the maximum on purpose. OK lowers it to the maximum, 0.2, and closes
  // without a message.
  form.MinValue = 0.8;
  form.MaxValue = 0.2;
  form.Initialize();
  EXPECT_EQ(ComboTexts(form.cmbAxis),
            (QStringList{"wdth (Width) range [50, 200.5]", "slnt (Slant) range [-12, 0]"}));
  EXPECT_EQ(form.cmbAxis->currentIndex(), 1);
  EXPECT_TRUE(ClosesWithOk(form, form.btnOK));
  EXPECT_EQ(form.Axis, slant);
  EXPECT_DOUBLE_EQ(form.MinValue, 0.2);
  EXPECT_DOUBLE_EQ(form.MaxValue, 0.2);
  EXPECT_TRUE(messages.Seen.isEmpty());

  // With all three axes out of use a new form has an empty box, and OK refuses for want of an
  // axis.
  width->axisUsed = slant->axisUsed = false;
  TAddVariationConditionForm unused;
  unused.VariationAxes = &axes;
  unused.Initialize();
  EXPECT_EQ(unused.cmbAxis->count(), 0);
  EXPECT_FALSE(ClosesWithOk(unused, unused.btnOK));
  EXPECT_EQ(messages.Seen, QStringList{"Please provide a valid axis."});
}

TEST(VariationDialogs, SubstitutionNeedsTwoDifferentFeatureObjects) {
  qmtest::TMessages messages;
  TSetDocument d;
  TOpenTypeFeature* first = d.Feature("rvrn", "First", {});
  TOpenTypeFeature* second = d.Feature("rvrn", "Second", {});
  // Builds a new form for each case, so no selection carries over, and returns whether OK closed
  // it.
  const auto run = [&](TOpenTypeFeatureList* aFeatures, TOpenTypeFeature* aFrom, TOpenTypeFeature* aTo) {
    TAddVariationSubstitutionForm form;
    form.Features = aFeatures;
    form.FeatureFrom = aFrom;
    form.FeatureTo = aTo;
    form.Initialize();
    return ClosesWithOk(form, form.btnOK);
  };
  EXPECT_FALSE(run(&d.Set().Features(), second, second));
  EXPECT_EQ(messages.Seen, QStringList{"Feature From and Feature To can not be the same."});
  messages.Seen.clear();
  // Same tag, different objects.
  EXPECT_TRUE(run(&d.Set().Features(), first, second));
  EXPECT_TRUE(messages.Seen.isEmpty());
  // Both features are null here and so equal too, yet the message is the one about missing
  // features.
  TSetDocument empty;
  EXPECT_FALSE(run(&empty.Set().Features(), nullptr, nullptr));
  EXPECT_EQ(messages.Seen, QStringList{"Please provide features."});
}

namespace {

// Makes a chaining context lookup with one subtable. The cast is needed to reach Rules(), which
// belongs to the context base type. The rules made with new are handed to that list and not
// deleted here.
TAbstractContextBaseLookupSub* ContextWithRules(TSetDocument& aD, std::initializer_list<const char*> aNames) {
  TAbstractFeatureSetLookup* lookup = aD.Set().AddLookup(lookuptype::ChainingContext);
  auto* sub = dynamic_cast<TAbstractContextBaseLookupSub*>(lookup->AddSubTable());
  for (const char* name : aNames) {
    auto* rule = new TContextRule(&aD.Set());
    rule->SetName(QString::fromLatin1(name));
    sub->Rules().Add(rule);
  }
  return sub;
}

// Reads the rules from the subtable instead of the list box, so a match shows that an edit reached
// the data.
QStringList RuleNames(const TAbstractContextBaseLookupSub* aSub) {
  QStringList names;
  for (const TContextRule* rule : aSub->Rules()) names << rule->Name();
  return names;
}

}  // namespace

TEST(RuleManager, EmptyAndBlankNamesBecomeRuleN) {
  TSetDocument d;
  TAbstractContextBaseLookupSub* sub = ContextWithRules(d, {"first"});
  TScriptedNames<TRuleMgr> form(nullptr, sub);
  form.Initialize();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Rule Manager"));
  form.Typed = {""};
  form.acNewLookup->trigger();
  // One rule exists, so the proposal is number 2, and the empty answer accepts it.
  EXPECT_EQ(form.Proposed, QStringList{"Rule 2"});
  EXPECT_EQ(RuleNames(sub), (QStringList{"first", "Rule 2"}));
  EXPECT_EQ(form.lbRules->currentRow(), 1);
  form.lbRules->setCurrentRow(0);
  // A blank rename numbers the rule by its row: row 0 becomes "Rule 1". The box still offered the
  // old name, as the last check shows.
  form.Typed = {"   "};
  form.acRename->trigger();
  EXPECT_EQ(RuleNames(sub), (QStringList{"Rule 1", "Rule 2"}));
  EXPECT_EQ(form.Proposed.last(), QStringLiteral("first"));
}

TEST(RuleManager, SeveralSelectedRulesAreDeletedTogetherAndOnlyOneMoves) {
  TSetDocument d;
  TAbstractContextBaseLookupSub* sub = ContextWithRules(d, {"a", "b", "c", "d"});
  TScriptedNames<TRuleMgr> form(nullptr, sub);
  form.Initialize();
  // The second-to-last row is the last one that can still move down, so this tests the limit from
  // the inside.
  form.lbRules->setCurrentRow(2);
  form.UpdateActions();
  EXPECT_TRUE(form.acMovedown->isEnabled());
  form.acMovedown->trigger();  // the second-to-last goes to the end
  EXPECT_EQ(RuleNames(sub), (QStringList{"a", "b", "d", "c"}));
  // The selection moves along with "c" to row 3. The checks below find the actions already up to
  // date without another call to UpdateActions.
  EXPECT_EQ(form.lbRules->currentRow(), 3);
  EXPECT_FALSE(form.acMovedown->isEnabled()) << "on the last rule";
  EXPECT_TRUE(form.acMoveUp->isEnabled());

  // The order is now a, b, d, c. Making row 0 current selects "a", and the next two lines add "b"
  // and "d", so deletion must leave "c".
  form.lbRules->setCurrentRow(0);
  form.lbRules->item(1)->setSelected(true);
  form.lbRules->item(2)->setSelected(true);
  form.UpdateActions();
  EXPECT_TRUE(form.acDelete->isEnabled());
  // Renaming and moving need a single rule; with three selected, deletion alone stays on.
  EXPECT_FALSE(form.acRename->isEnabled());
  EXPECT_FALSE(form.acMoveUp->isEnabled());
  EXPECT_FALSE(form.acMovedown->isEnabled());
  form.acDelete->trigger();
  EXPECT_EQ(RuleNames(sub), QStringList{"c"});
  EXPECT_EQ(form.Names().size(), 1);
  form.UpdateActions();
  EXPECT_FALSE(form.acDelete->isEnabled()) << "nothing is current after the refill";
}

TEST(LookupSelection, ContextPositioningAndExcludedLookupsAreNotOfferedAndADoubleClickAccepts) {
  TSetDocument d;
  d.Lookup(lookuptype::ChainedContextPositioning, "Context");
  {
    // The inner scope ends this form before further lookups are added; the second form is then
    // filled from the larger set.
    TSelectLookupTableForm form(nullptr, &d.Set());
    form.Initialize();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Select lookup table"));
    EXPECT_EQ(form.lbLookupTables->count(), 0);
  }
  TAbstractFeatureSetLookup* pairs = d.Lookup(lookuptype::PairAdjustment, "Pairs");
  TAbstractFeatureSetLookup* single = d.Lookup(lookuptype::SingleSubstitution, "Single");
  // The same kind as "Single", so it is the exclude list, not the kind, that keeps this lookup
  // out.
  TAbstractFeatureSetLookup* excluded = d.Lookup(lookuptype::SingleSubstitution, "Excluded");
  TSelectLookupTableForm form(nullptr, &d.Set());
  // Has to happen before Initialize, which fills the list.
  form.ExcludeList().Add(excluded);
  form.Initialize();
  ASSERT_EQ(form.lbLookupTables->count(), 2);
  EXPECT_EQ(form.lbLookupTables->item(0)->text(), pairs->DisplayName());
  form.show();
  // The row's rectangle is used for the clicks below, so the window has to be on screen with its
  // layout done.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QListWidgetItem* item = form.lbLookupTables->item(1);
  const QPoint at = form.lbLookupTables->visualItemRect(item).center();
  // Item views receive the mouse in their viewport, and visualItemRect uses viewport coordinates,
  // so the click goes there and not to the list box itself.
  QTest::mouseClick(form.lbLookupTables->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(form.lbLookupTables->viewport(), Qt::LeftButton, {}, at);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // The double click both chose the row and accepted the dialog, so the result is the lookup of
  // row 1 alone.
  EXPECT_EQ(form.SelectedLookups(), QList<TAbstractFeatureSetLookup*>{single});
}
