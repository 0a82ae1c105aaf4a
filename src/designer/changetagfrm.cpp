/*
 * Lets the user give a feature, a language system or a script another tag. Initialize lists the
 * registered tags for the object that is set, trying feature, then language, then script, and
 * checks the radio button that fits the present tag. OK passes through done, which closes the
 * dialog only when Apply succeeds. Apply turns the checked button into a 32-bit tag and hands it
 * to the method for that kind of object, which makes its checks before it changes anything, so a
 * refusal leaves the feature set as it was.
 */
#include "designer/changetagfrm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "designer/designer.texts.h"
#include "fontdata/fontdata.scripttags.h"
#include "fontdata/otspec.features.h"
#include "foundation/gui/forms.buttonrow.h"
#include "foundation/utils.format.h"
#include "layout/featureset.h"
#include "layout/featureset.scripts.h"

namespace qm {

namespace {

// Clicking into the edit checks the radio button that goes with it.
class TChangeTagClickFilter : public QObject {
 public:
  // The filter belongs to aParent and goes with it; the button is only borrowed.
  TChangeTagClickFilter(QObject* aParent, QRadioButton* aButton) : QObject(aParent), fButton(aButton) {}
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    // FocusIn also covers reaching the edit with the Tab key. The event is passed on below, so the
    // edit still handles it as usual.
    if (aEvent->type() == QEvent::MouseButtonPress || aEvent->type() == QEvent::FocusIn) fButton->setChecked(true);
    return QObject::eventFilter(aWatched, aEvent);
  }

 private:
  QRadioButton* fButton;
};

}  // namespace

TChangeTagForm::TChangeTagForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TChangeTagForm"));
  setWindowTitle(QStringLiteral("Change Tag"));
  SetupFormFontAndColor(this);
  auto* group = new QGroupBox(QStringLiteral(" &Change Tag"), this);
  rbDefault = new QRadioButton(QStringLiteral("Default (DFLT)"), group);
  rbDefault->setObjectName(QStringLiteral("rbDefault"));
  rbDefault->setChecked(true);
  rbPredefined = new QRadioButton(QStringLiteral("Predefined"), group);
  rbPredefined->setObjectName(QStringLiteral("rbPredefined"));
  rbCustom = new QRadioButton(QStringLiteral("Custom"), group);
  rbCustom->setObjectName(QStringLiteral("rbCustom"));
  lbPredefined = new QComboBox(group);
  lbPredefined->setObjectName(QStringLiteral("lbPredefined"));
  lbPredefined->setMaxVisibleItems(20);
  edCustom = new QLineEdit(group);
  edCustom->setObjectName(QStringLiteral("edCustom"));
  edCustom->setMaxLength(4);
  edCustom->installEventFilter(new TChangeTagClickFilter(this, rbCustom));
  // activated reports only choices made by the user, so the index changes in Initialize leave the
  // radio buttons alone.
  connect(lbPredefined, &QComboBox::activated, this, [this] { rbPredefined->setChecked(true); });
  auto* grid = new QGridLayout(group);
  grid->addWidget(rbDefault, 0, 0, 1, 2);
  grid->addWidget(rbPredefined, 1, 0);
  grid->addWidget(lbPredefined, 1, 1);
  grid->addWidget(rbCustom, 2, 0);
  grid->addWidget(edCustom, 2, 1);
  const TDialogButtonRow row = AddDialogButtonRow(this);
  btnOK = row.OK;
  btnCancel = row.Cancel;
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(row.Box);
  AfterConstruction();
}

void TChangeTagForm::Initialize() {
  lbPredefined->clear();
  uint32_t current = 0;
  if (fFeature) {
    // Features have no default tag, so one of the other two buttons is checked further down,
    // whether or not the tag is found.
    rbDefault->hide();
    current = fFeature->Tag().Signature;
    for (int i = 0; i < OpenTypeFeatureCount; ++i) {
      const TOpenTypeFeatureDesc& desc = OpenTypeFeature(i);
      lbPredefined->addItem(
          Format(QStringLiteral("%s (%s)"), {desc.Description, FeatureTagToString(desc.Feature)}),
          QVariant::fromValue(desc.Feature.Signature));
    }
  } else if (fLanguage) {
    rbDefault->setText(DesignerText("ChangeTag.DefaultLanguage"));
    current = fLanguage->Tag().Signature;
    for (int i = 0; i < OpenTypeLanguageCount; ++i) {
      const TOpenTypeLanguageDesc& desc = OpenTypeLanguage(i);
      lbPredefined->addItem(
          Format(QStringLiteral("%s (%s)"), {desc.Description, LanguageTagToString(desc.Language)}),
          QVariant::fromValue(desc.Language.Signature));
    }
  } else if (fScript) {
    current = fScript->Tag().Signature;
    for (int i = 0; i < OpenTypeScriptCount; ++i) {
      const TOpenTypeScriptDesc& desc = OpenTypeScript(i);
      // DFLT has its own radio button. A script that carries it is therefore not found in the list
      // below and is recognised by isDefault instead.
      if (desc.Script == ScriptTag("DFLT")) continue;
      lbPredefined->addItem(Format(QStringLiteral("%s (%s)"), {desc.Description, ScriptTagText(desc.Script)}),
                            QVariant::fromValue(desc.Script.Signature));
    }
  }
  // The search value is a uint32_t like the stored data, so the two variants compare equal. A tag
  // that is not listed gives -1.
  const int found = lbPredefined->findData(QVariant::fromValue(current));
  lbPredefined->setCurrentIndex(found);
  if (found >= 0) rbPredefined->setChecked(true);
  QString currentText;
  bool isDefault = false;
  if (fFeature) {
    currentText = FeatureTagToString(fFeature->Tag());
  } else if (fLanguage) {
    currentText = LanguageTagToString(fLanguage->Tag());
    isDefault = fLanguage->IsDefault();
  } else if (fScript) {
    currentText = ScriptTagText(fScript->Tag());
    isDefault = fScript->Tag() == ScriptTag("DFLT");
  }
  // Default is tested last and so overrides a match in the list. An unlisted tag such as "ABCD"
  // gives found = -1, which checks Custom and puts its text in the edit.
  if (isDefault) {
    rbDefault->setChecked(true);
  } else if (found < 0) {
    rbCustom->setChecked(true);
    edCustom->setText(currentText);
  }
  // Without a current entry, switching to Predefined would make Apply refuse without a message.
  if (lbPredefined->currentIndex() < 0 && lbPredefined->count() > 0) lbPredefined->setCurrentIndex(0);
}

void TChangeTagForm::done(int aResult) {
  // Only an accepted result runs Apply, so Cancel leaves the tag alone. Returning before the base
  // call is what keeps the dialog open.
  if (aResult == QDialog::Accepted && !Apply()) return;
  TBVBaseForm::done(aResult);
}

bool TChangeTagForm::Apply() {
  // With a language set, fScript is just the script around it, and Default then means the default
  // language tag, not DFLT.
  const bool scriptMode = !fFeature && !fLanguage && fScript;
  uint32_t tag = 0;
  if (rbDefault->isChecked() && !fFeature) {
    tag = scriptMode ? ScriptTag("DFLT").Signature : DefaultLanguageTag.Signature;
  } else if (rbPredefined->isChecked()) {
    if (lbPredefined->currentIndex() < 0) return false;
    tag = lbPredefined->currentData().value<uint32_t>();
  } else if (!TryStringToTagSignature(edCustom->text(), tag)) {
    DesignerError(DesignerText("ChangeTag.InvalidTag"));
    return false;
  }
  if (fFeature) return ApplyFeature(tag);
  if (fLanguage) return ApplyLanguage(tag);
  if (fScript) return ApplyScript(tag);
  return false;
}

bool TChangeTagForm::ApplyScript(uint32_t aTag) {
  const TOpenTypeScriptTag tag{aTag};
  if (tag == fScript->Tag()) return false;
  TOpenTypeFeatureScript* other = fFeatureSet->Scripts().FindByTag(tag);
  if (other && other != fScript) {
    DesignerError(DesignerText("ChangeTag.DuplicateScript"));
    return false;
  }
  // A script can become DFLT only if it has a default language and no others; one further language
  // system is enough for a refusal.
  if (tag == ScriptTag("DFLT") && !(fScript->DefaultLanguage() && fScript->Languages().Count() == 0)) {
    DesignerError(DesignerText("ChangeTag.DefaultScriptLanguages"));
    return false;
  }
  fScript->SetTag(tag);
  fFeatureSet->Scripts().SortByName();
  return true;
}

bool TChangeTagForm::ApplyLanguage(uint32_t aTag) {
  const TOpenTypeLanguageTag tag{aTag};
  if (tag == fLanguage->Tag()) return false;
  TOpenTypeFeatureScript* script = fScript ? fScript : fLanguage->Parent()->Parent();
  // The default language is held apart from the script's list, so the two cases need different
  // lookups.
  const bool taken = tag.IsDefault() ? script->DefaultLanguage() != nullptr
                                     : script->Languages().FindByEnum(tag) != nullptr;
  if (taken) {
    DesignerError(DesignerText("ChangeTag.DuplicateLanguage"));
    return false;
  }
  TOpenTypeFeatureLanguageList& languages = script->Languages();
  if (tag.IsDefault()) {
    fLanguage->SetTag(tag);
    const int32_t index = languages.IndexOf(fLanguage);
    // Taken out of the list before it becomes the default, so the script holds the language in one
    // place only.
    if (index >= 0) languages.Extract(index);
    script->SetDefaultLanguage(fLanguage);
    return true;
  }
  if (script->Tag() == ScriptTag("DFLT")) {
    DesignerError(DesignerText("ChangeTag.DefaultScriptOnly"));
    return false;
  }
  // A former default has to move from its own slot into the list; a language that is already there
  // just gets its new tag.
  const bool wasDefault = script->DefaultLanguage() == fLanguage;
  fLanguage->SetTag(tag);
  if (wasDefault) {
    languages.Add(script->ReleaseDefaultLanguage());
    languages.SortByName();
  }
  return true;
}

bool TChangeTagForm::ApplyFeature(uint32_t aTag) {
  const TOpenTypeFeatureTagRec tag{aTag};
  if (tag == fFeature->Tag()) return false;
  if (fFeatureSet->Features().FindByTag(tag)) {
    DesignerError(DesignerText("ChangeTag.DuplicateFeature"));
    return false;
  }
  fFeature->SetTag(tag);
  // A registered tag drops the old name and gets the list put in order again. With an unregistered
  // tag, name and position stay.
  if (IsKnownFeatureTag(tag)) {
    fFeature->SetName(QString());
    fFeatureSet->Features().ForceUniqueName(fFeature);
    fFeatureSet->Features().SortByNaturalName();
  }
  return true;
}

}  // namespace qm
