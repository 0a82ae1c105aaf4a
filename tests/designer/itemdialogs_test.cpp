// The designer's item dialogs on small feature sets: what the add-item
// wizard, the change-tag, rename and delete dialogs refuse (with their
// messages, the dialog staying open) and what they change when they close.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "designer/changetagfrm.h"
#include "designer/deletefeaturelookupfrm.h"
#include "designer/opentypeitemaddfrm.h"
#include "designer/otlfrenamefrm.h"
#include "designertestsupport.h"
#include "fontdata/otspec.features.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.lookuptypes.h"
#include "support/messagerecorder.h"

using namespace qm;
using designertest::TSetDocument;

namespace {

// OK on a shown dialog: true when it closed with OK.
bool PressOk(QDialog& aDialog, QPushButton* aButton) {
  // The dialog is shown without exec(), so the click is handled before mouseClick returns and the
  // outcome can be read at once. A refusal leaves the dialog visible. The result is checked as
  // well, because a cancelled dialog is hidden too.
  aDialog.show();
  QTest::mouseClick(aButton, Qt::LeftButton);
  return !aDialog.isVisible() && aDialog.result() == QDialog::Accepted;
}

// The tag stays a uint32_t inside the variant so that it compares with the items' data. findData
// gives -1 for an absent tag, and the assertion then leaves this helper only: the calling test
// goes on with the failure recorded.
void ChooseData(QComboBox* aBox, uint32_t aTag) {
  const int index = aBox->findData(QVariant::fromValue(aTag));
  ASSERT_GE(index, 0);
  aBox->setCurrentIndex(index);
}

}  // namespace

// Walks the wizard from the script page (0) to the language page (1). Three refused tags keep it
// on page 0, "ab" moves it on, and a second Next on the default language ends it with Accepted.
TEST(ItemAddWizard, AddScriptRefusesAnExistingTagAndPadsATwoLetterOne) {
  qmtest::TMessages messages;
  TSetDocument d;
  // The language brings its script along: the single script counted further down comes from this
  // call.
  d.Language("DFLT", "dflt");
  TOpenTypeItemAddFrm wizard;
  wizard.Initialize(&d.Set());
  EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Add Script"));
  EXPECT_EQ(wizard.CurrentPage(), 0);
  // A DFLT script is there: its choice is off and a known script offered.
  EXPECT_FALSE(wizard.rbDefaultScript->isEnabled());
  EXPECT_TRUE(wizard.rbKnownScript->isChecked());
  EXPECT_EQ(wizard.edCustomScript->maxLength(), 4);
  wizard.show();

  wizard.rbCustomScript->setChecked(true);
  // One tag that is taken, one that is blank, and one with a letter outside ASCII. The bytes C3 A9
  // become the single character é, so the last text is two characters long and is refused for its
  // letter, not for its length, as "ab" below passes.
  for (const auto& [text, message] :
       std::vector<std::pair<QString, QString>>{{"DFLT", "This script already exists. Please provide another script."},
                                                {"   ", "Please provide a valid script."},
                                                {QString::fromUtf8("\xC3\xA9t"), "Please provide a valid script."}}) {
    // Seen collects messages, so it is emptied for each text. The comparison below then also
    // proves that no second message came.
    messages.Seen.clear();
    wizard.edCustomScript->setText(text);
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    EXPECT_EQ(messages.Seen, QStringList{message}) << text.toStdString();
    EXPECT_EQ(wizard.CurrentPage(), 0);
    EXPECT_TRUE(wizard.isVisible());
  }
  EXPECT_EQ(d.Set().Scripts().Count(), 1);

  messages.Seen.clear();
  // Two letters are enough: the tag is filled up with spaces behind, so "ab" becomes "ab  ", while
  // the progress label keeps the short form.
  wizard.edCustomScript->setText(QStringLiteral("ab"));
  QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
  ASSERT_EQ(wizard.CurrentPage(), 1);
  EXPECT_EQ(wizard.lblProgress->text(), QStringLiteral("ab"));
  EXPECT_TRUE(wizard.btnBack->isVisible());
  // Nothing is added before the last step.
  EXPECT_EQ(d.Set().Scripts().Count(), 1);
  EXPECT_TRUE(wizard.rbDefaultLanguage->isChecked());
  // The language page is the last step when a script is added. This Next finishes the wizard,
  // which leaves the new objects in fScript and fLanguage.
  QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
  EXPECT_TRUE(messages.Seen.isEmpty());
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
  ASSERT_NE(wizard.fScript, nullptr);
  EXPECT_EQ(wizard.fScript->Tag(), ScriptTag("ab  "));
  ASSERT_NE(wizard.fLanguage, nullptr);
  EXPECT_TRUE(wizard.fLanguage->IsDefault());
  EXPECT_EQ(wizard.fScript->DefaultLanguage(), wizard.fLanguage);
  EXPECT_EQ(d.Set().Scripts().Count(), 2);
}

TEST(ItemAddWizard, TheDefaultScriptTakesOnlyItsDefaultLanguage) {
  qmtest::TMessages messages;
  TSetDocument d;
  TOpenTypeFeatureScript* script = d.Script("DFLT");
  d.Language("DFLT", "dflt");
  TOpenTypeItemAddFrm wizard;
  // The preset fields must be set before Initialize, which picks the start page from them: nothing
  // preset starts at page 0, a script at page 1, and a script, language, feature and lookup
  // together at page 3.
  wizard.fScript = script;
  wizard.Initialize(&d.Set());
  EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Add Language"));
  EXPECT_EQ(wizard.CurrentPage(), 1);
  // The default language exists already, so its choice is off and only other languages remain,
  // which this script refuses.
  EXPECT_FALSE(wizard.rbDefaultLanguage->isEnabled());
  EXPECT_TRUE(wizard.rbKnownLanguage->isChecked());
  EXPECT_FALSE(wizard.btnBack->isVisible());
  // The items of the list carry the tag's numeric signature as data, not its text.
  ChooseData(wizard.cmbKnownLanguage, LanguageTag("DEU ").Signature);
  wizard.show();
  QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
  EXPECT_EQ(messages.Seen, QStringList{"The default script is only allowed in combination with a default language. "
                                       "No other languages are allowed."});
  EXPECT_TRUE(wizard.isVisible());
  // The default language is not counted here, as it stands apart from the list. Zero therefore
  // means that DEU was not added.
  EXPECT_EQ(script->Languages().Count(), 0);
}

// Both passes build the same set and differ only in the script, so the right-to-left flag can only
// come from that. The new lookup takes two positions: behind the selected one in the set, but last
// in the feature.
TEST(ItemAddWizard, ANewLookupFollowsTheSelectedOneAndIsRightToLeftUnderARightToLeftScript) {
  for (const auto& [scriptTag, rtl] : std::vector<std::pair<const char*, bool>>{{"arab", true}, {"latn", false}}) {
    SCOPED_TRACE(scriptTag);
    qmtest::TMessages messages;
    TSetDocument d;
    // First is at index 0 of the set's list. Spare belongs to no feature, which makes it the one
    // lookup that can still be offered to kern.
    TAbstractFeatureSetLookup* first = d.Lookup(lookuptype::PairAdjustment, "First");
    TAbstractFeatureSetLookup* last = d.Lookup(lookuptype::PairAdjustment, "Last");
    TAbstractFeatureSetLookup* spare = d.Lookup(lookuptype::SingleAdjustment, "Spare");
    TOpenTypeFeature* kern = d.Feature("kern", "Kerning", {first, last}, d.Language(scriptTag, "dflt"));
    TOpenTypeItemAddFrm wizard;
    wizard.fScript = d.Script(scriptTag);
    wizard.fLanguage = d.Language(scriptTag, "dflt");
    wizard.fFeature = kern;
    wizard.fLookup = first;
    wizard.Initialize(&d.Set());
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Add Lookup"));
    EXPECT_EQ(wizard.CurrentPage(), 3);
    EXPECT_EQ(wizard.btnNext->text(), QStringLiteral("&Finish"));
    // Only the lookup the feature lacks is offered, and it wins over the
    // preselected pair adjustment until a type is clicked.
    ASSERT_EQ(wizard.cmbExistingLookup->count(), 1);
    EXPECT_EQ(wizard.cmbExistingLookup->itemText(0), QStringLiteral("Spare"));
    EXPECT_TRUE(wizard.rbExistingLookup->isChecked());
    // fTypeButtons runs parallel to fTypeKinds, so the index of a kind finds its button. The
    // assertion keeps a -1 from being used as an index.
    const int pair = int(wizard.fTypeKinds.indexOf(lookuptype::PairAdjustment));
    ASSERT_GE(pair, 0);
    EXPECT_TRUE(wizard.fTypeButtons[pair]->isChecked());
    // The button is checked already, so setChecked(true) would emit nothing. Only a real click
    // reports the choice and takes the selection away from the existing lookup.
    wizard.fTypeButtons[pair]->click();
    EXPECT_FALSE(wizard.rbExistingLookup->isChecked());
    wizard.show();
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    ASSERT_EQ(wizard.result(), QDialog::Accepted);
    // fLookup goes in as the selected lookup and comes out as the added one, so it has to be read
    // again after the wizard closes.
    TAbstractFeatureSetLookup* added = wizard.fLookup;
    ASSERT_NE(added, nullptr);
    EXPECT_NE(added, spare);
    EXPECT_EQ(added->GetInternalLookupType(), lookuptype::PairAdjustment);
    // Right behind First at index 0, ahead of Last, although the feature below lists it after
    // Last.
    EXPECT_EQ(d.Set().Lookups().IndexOf(added), 1);
    EXPECT_EQ(kern->Lookups().List().back(), added);
    EXPECT_EQ((added->Flags() & lookupflag::RightToLeft) != 0, rtl);
    // A new lookup comes with one subtable, ready to take items.
    EXPECT_EQ(added->SubTables().Count(), 1);
  }
}

TEST(ChangeTagDialog, TheDefaultScriptTagNeedsOnlyADefaultLanguage) {
  qmtest::TMessages messages;
  TSetDocument d;
  d.Language("latn", "dflt");
  d.Language("arab", "dflt");
  d.Language("arab", "URD ");
  // The refused script goes first, while no script is tagged DFLT. After latn has taken that tag,
  // a refusal of arab could also come from the duplicate. arab fails because of URD, while latn
  // has only its default language.
  for (const auto& [tag, accepted] : std::vector<std::pair<const char*, bool>>{{"arab", false}, {"latn", true}}) {
    messages.Seen.clear();
    TChangeTagForm form;
    form.fFeatureSet = &d.Set();
    form.fScript = d.Set().Scripts().FindByTag(ScriptTag(tag));
    form.Initialize();
    EXPECT_TRUE(form.rbPredefined->isChecked());
    form.rbDefault->setChecked(true);
    EXPECT_EQ(PressOk(form, form.btnOK), accepted) << tag;
    EXPECT_EQ(messages.Seen, accepted ? QStringList{}
                                      : QStringList{"The default script is only allowed in combination with a default "
                                                    "language. No other languages are allowed, so please first ensure "
                                                    "the language requirement is fixed."});
    // The form works on the script itself, so after a refusal the old tag must still be there.
    EXPECT_EQ(form.fScript->Tag() == ScriptTag("DFLT"), accepted);
  }
}

// The form opens on the feature's present tag. Pressing OK at once leaves nothing to apply, and
// the dialog then neither closes nor complains.
TEST(ChangeTagDialog, OkWithoutAChangeKeepsTheDialogOpenWithoutAMessage) {
  qmtest::TMessages messages;
  TSetDocument d;
  TOpenTypeFeature* kern = d.Feature("kern", "Kerning", {}, d.Language("latn", "dflt"));
  TChangeTagForm form;
  form.fFeatureSet = &d.Set();
  form.fFeature = kern;
  form.Initialize();
  // The form is not shown yet, so isVisible() would be false for every child. isVisibleTo tells
  // whether the choice would appear along with the form.
  EXPECT_FALSE(form.rbDefault->isVisibleTo(&form));
  EXPECT_FALSE(PressOk(form, form.btnOK));
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(messages.Seen.isEmpty());
}

// The three blocks build on each other and must keep their order. The script starts with dflt as
// default and DEU in the list, then has no default and both DEU and TRK in the list, and ends with
// DEU as default and only TRK in the list.
TEST(ChangeTagDialog, LanguageRetagsMoveTheDefaultSystemInAndOutOfTheList) {
  qmtest::TMessages messages;
  TSetDocument d;
  TOpenTypeFeatureScript* latn = d.Script("latn");
  TOpenTypeFeatureLanguage* deflt = d.Language("latn", "dflt");
  TOpenTypeFeatureLanguage* deu = d.Language("latn", "DEU ");
  const QString taken = "A language with this tag already exists. Please provide a unique tag.";
  {  // DEU cannot become the default while there is one.
    TChangeTagForm form;
    form.fFeatureSet = &d.Set();
    // With fLanguage set the form retags the language, and fScript only names its owner. With
    // fScript alone, as in the script test above, the script itself is retagged.
    form.fLanguage = deu;
    form.fScript = latn;
    form.Initialize();
    EXPECT_EQ(form.rbDefault->text(), QStringLiteral("Default"));
    form.rbDefault->setChecked(true);
    EXPECT_FALSE(PressOk(form, form.btnOK));
    EXPECT_EQ(messages.Seen, QStringList{taken});
  }
  messages.Seen.clear();
  {  // The default one cannot take DEU's tag ...
    TChangeTagForm form;
    form.fFeatureSet = &d.Set();
    form.fLanguage = deflt;
    form.fScript = latn;
    form.Initialize();
    // The form preselects the choice that fits the current tag.
    EXPECT_TRUE(form.rbDefault->isChecked());
    form.rbCustom->setChecked(true);
    form.edCustom->setText(QStringLiteral("DEU"));
    EXPECT_FALSE(PressOk(form, form.btnOK));
    EXPECT_EQ(messages.Seen, QStringList{taken});
    // ... but another one, and then stands in the list.
    messages.Seen.clear();
    // The form stays usable after a refusal, so the same one is corrected and pressed again. The
    // three letters are padded to "TRK ".
    form.edCustom->setText(QStringLiteral("TRK"));
    EXPECT_TRUE(PressOk(form, form.btnOK));
    EXPECT_TRUE(messages.Seen.isEmpty());
  }
  // A script may be left without a default language: retagging the only one does not create
  // another.
  EXPECT_EQ(latn->DefaultLanguage(), nullptr);
  ASSERT_EQ(latn->Languages().Count(), 2);
  EXPECT_EQ(deflt->Tag(), LanguageTag("TRK "));
  EXPECT_TRUE(latn->Languages().IndexOf(deflt) >= 0);
  {  // Now DEU may become the default, leaving the list.
    TChangeTagForm form;
    form.fFeatureSet = &d.Set();
    form.fLanguage = deu;
    form.fScript = latn;
    form.Initialize();
    form.rbDefault->setChecked(true);
    EXPECT_TRUE(PressOk(form, form.btnOK));
  }
  EXPECT_EQ(latn->DefaultLanguage(), deu);
  EXPECT_EQ(latn->Languages().Count(), 1);
  EXPECT_EQ(latn->Languages().IndexOf(deu), -1);
}

// One feature goes through three retags in a row: kern is refused, xyz is taken with the name
// kept, and smcp is taken with the name replaced.
TEST(ChangeTagDialog, FeatureTagsStayUniqueAndARegisteredTagRenamesTheFeature) {
  qmtest::TMessages messages;
  TSetDocument d;
  d.Feature("kern", "Kerning", {}, d.Language("latn", "dflt"));
  TOpenTypeFeature* liga = d.Feature("liga", "My ligatures", {}, d.Language("arab", "dflt"));
  // Each call opens a fresh form, so Initialize starts from the tag that the previous call left.
  // The answer tells whether OK was accepted.
  const auto retag = [&](const QString& aCustom) {
    TChangeTagForm form;
    form.fFeatureSet = &d.Set();
    form.fFeature = liga;
    form.Initialize();
    form.rbCustom->setChecked(true);
    form.edCustom->setText(aCustom);
    return PressOk(form, form.btnOK);
  };
  // Another language system's feature counts too.
  EXPECT_FALSE(retag(QStringLiteral("kern")));
  EXPECT_EQ(messages.Seen, QStringList{"A feature with this tag already exists. Please provide a unique tag."});
  EXPECT_EQ(liga->Tag(), FeatureTag("liga"));
  messages.Seen.clear();
  EXPECT_TRUE(retag(QStringLiteral("xyz")));
  EXPECT_EQ(liga->Tag(), FeatureTag("xyz "));
  // The tag "xyz " brings no name of its own, so the user's name survives.
  EXPECT_EQ(liga->Name(), QStringLiteral("My ligatures"));
  EXPECT_TRUE(retag(QStringLiteral("smcp")));
  EXPECT_EQ(liga->Tag(), FeatureTag("smcp"));
  // The list numbers the tag's short name.
  EXPECT_EQ(liga->Name(), QStringLiteral("SmallCapitals1"));
  // Seen was last emptied before the xyz retag, so this covers both accepted ones.
  EXPECT_TRUE(messages.Seen.isEmpty());
}

TEST(RenameDialog, NamesAreUniqueWithoutRegardToCase) {
  qmtest::TMessages messages;
  TSetDocument d;
  // The same lookup serves all passes. The accepted name comes last, because it changes what the
  // form starts from.
  TAbstractFeatureSetLookup* alpha = d.Lookup(lookuptype::PairAdjustment, "Alpha");
  d.Lookup(lookuptype::PairAdjustment, "Other");
  const QString refused = "Please provide a unique name.";
  // "other" meets "Other" once case is ignored, and the blanks leave no name after trimming. "
  // ALPHA " is trimmed to "ALPHA", which matches only the lookup's own old name, so a mere change
  // of case is allowed.
  for (const auto& [typed, accepted, after] :
       std::vector<std::tuple<QString, bool, QString>>{{"other", false, "Alpha"},
                                                       {"   ", false, "Alpha"},
                                                       {"  ALPHA ", true, "ALPHA"}}) {
    messages.Seen.clear();
    TOTLFRenameForm form;
    form.fFeatureSet = &d.Set();
    form.fLookup = alpha;
    form.Initialize();
    EXPECT_EQ(form.edCustom->text(), alpha->Name());
    form.edCustom->setText(typed);
    EXPECT_EQ(PressOk(form, form.btnOK), accepted) << typed.toStdString();
    EXPECT_EQ(messages.Seen, accepted ? QStringList{} : QStringList{refused});
    EXPECT_EQ(alpha->Name(), after);
  }
}

// "Set 2" sorts before "Set 10" because 2 is less than 10. Compared character by character, "Set
// 10" would come first. The renamed feature therefore has to move from the second place to the
// first.
TEST(RenameDialog, ARenamedFeatureIsSortedInNaturalOrder) {
  TSetDocument d;
  d.Feature("ss10", "Set 10", {});
  TOpenTypeFeature* other = d.Feature("ss02", "Zeta", {});
  TOTLFRenameForm form;
  form.fFeatureSet = &d.Set();
  form.fFeature = other;
  form.Initialize();
  form.edCustom->setText(QStringLiteral("Set 2"));
  ASSERT_TRUE(PressOk(form, form.btnOK));
  QStringList names;
  for (const TOpenTypeFeature* feature : d.Set().Features().List()) names << feature->Name();
  // The parentheses keep the macro from taking the comma inside the braces as the end of an
  // argument.
  EXPECT_EQ(names, (QStringList{"Set 2", "Set 10"}));
}

// The answer names the action, not the row. Without the single-reference option the list is one
// shorter, and the answer is shifted so that a caller sees the same number for the same action.
TEST(DeleteDialog, AFeatureOfTheFeaturesCategoryOffersTwoOptionsAndAnswersOneOrMinusOne) {
  TDeleteFeatureLookupForm form;
  form.Initialize(TDeleteConfirmationType::dctFeature, {dcoNoSingleRefDelete});
  EXPECT_EQ(form.windowTitle(), QStringLiteral("How to delete feature?"));
  ASSERT_EQ(form.OptionCount(), 2);
  EXPECT_EQ(form.OptionText(0), QStringLiteral("Delete reference from all languages"));
  EXPECT_EQ(form.OptionText(1), QStringLiteral("Delete feature"));
  EXPECT_EQ(form.ItemIndex(), 1);
  // A second Initialize on the same form replaces the options and the preselection instead of
  // adding to them.
  form.Initialize(TDeleteConfirmationType::dctFeature, {});
  ASSERT_EQ(form.OptionCount(), 3);
  EXPECT_EQ(form.OptionText(0), QStringLiteral("Delete reference from language"));
  EXPECT_EQ(form.ItemIndex(), 0);

  // The confirm call returns only when its dialog is closed, so the answer has to be arranged
  // before it.
  designertest::AnswerNextDialog<TDeleteFeatureLookupForm>([](TDeleteFeatureLookupForm& aForm) {
    aForm.SetItemIndex(0);
    QTest::mouseClick(aForm.btnOK, Qt::LeftButton);
  });
  // Row 0 of the two-row list is "Delete reference from all languages", which is row 1 in the full
  // list: 0 + 1 = 1.
  EXPECT_EQ(ConfirmDeleteFeature({dcoNoSingleRefDelete}), 1);
  designertest::AnswerNextDialog<TDeleteFeatureLookupForm>([](TDeleteFeatureLookupForm& aForm) {
    aForm.SetItemIndex(2);
    QTest::mouseClick(aForm.btnOK, Qt::LeftButton);
  });
  // All three options are there, so row 2 is answered as 2 without a shift.
  EXPECT_EQ(ConfirmDeleteLookup({}), 2);
  designertest::AnswerNextDialog<TDeleteFeatureLookupForm>([](TDeleteFeatureLookupForm& aForm) { aForm.close(); });
  // Closing without OK gives -1, even though the full list has row 0 preselected.
  EXPECT_EQ(ConfirmDeleteFeature({}), -1);
}
