#pragma once
// A small feature set on a document of ten glyphs for the designer tests:
// scripts, language systems, features and lookups made by name, the answer
// to the next modal dialog, the pickers' settings and the designer's stored
// placement kept as they were.
#include <QApplication>
#include <QTimer>

#include <functional>
#include <initializer_list>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.placement.h"
#include "platform/registry.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"

namespace designertest {

struct TSetDocument {
  TSetDocument() {
    Doc.BeginUpdate();
    for (int i = 0; i < 10; ++i) Doc.AddGlyph()->SetName(QStringLiteral("g%1").arg(i));
    Doc.EndUpdate(true);
  }
  qm::TOpenTypeFeatureSet& Set() { return Doc.FeatureSet(); }
  qm::TOpenTypeFeatureScript* Script(const char* aTag) {
    qm::TOpenTypeFeatureScript* script = Set().Scripts().FindByTag(qm::ScriptTag(aTag));
    return script ? script : Set().AddScript(qm::ScriptTag(aTag));
  }
  // "dflt" is the default language system.
  qm::TOpenTypeFeatureLanguage* Language(const char* aScript, const char* aLanguage) {
    const qm::TOpenTypeLanguageTag tag =
        QByteArray(aLanguage) == "dflt" ? qm::DefaultLanguageTag : qm::LanguageTag(aLanguage);
    return Script(aScript)->ForceLanguage(tag);
  }
  qm::TAbstractFeatureSetLookup* Lookup(int aType, const char* aName) {
    qm::TAbstractFeatureSetLookup* lookup = Set().AddLookup(aType);
    lookup->SetName(QString::fromLatin1(aName));
    lookup->AddSubTable();
    return lookup;
  }
  qm::TOpenTypeFeature* Feature(const char* aTag, const char* aName,
                                std::initializer_list<qm::TAbstractFeatureSetLookup*> aLookups,
                                qm::TOpenTypeFeatureLanguage* aLanguage = nullptr) {
    qm::TOpenTypeFeature* feature = Set().AddFeature(qm::FeatureTag(aTag));
    feature->SetName(QString::fromLatin1(aName));
    for (qm::TAbstractFeatureSetLookup* lookup : aLookups) feature->Lookups().Add(lookup);
    if (aLanguage) aLanguage->Features().Add(feature);
    return feature;
  }
  qm::TFontContainer Doc;
};

// Runs aAnswer on the modal dialog that opens next (of type T).
template <class T>
void AnswerNextDialog(std::function<void(T&)> aAnswer) {
  QTimer::singleShot(0, [aAnswer] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) aAnswer(*dialog);
  });
}

// The glyph pickers store their kind and filter on OK, and the next picker
// opens with them: a test that picks starts from the defaults and leaves the
// six settings as they were.
struct TPickerSettings {
  qm::TAppSettings& s = qm::AppSettings();
  int kindFirst = s.OpenTypeDesignerPairKindFirst, kindSecond = s.OpenTypeDesignerPairKindSecond,
      kindSingle = s.OpenTypeDesignerSingleKind;
  QString filterFirst = s.OpenTypeDesignerPairFilterFirst, filterSecond = s.OpenTypeDesignerPairFilterSecond,
          filterSingle = s.OpenTypeDesignerSingleFilter;
  TPickerSettings() {
    s.OpenTypeDesignerPairKindFirst = s.OpenTypeDesignerPairKindSecond = s.OpenTypeDesignerSingleKind = 0;
    s.OpenTypeDesignerPairFilterFirst = s.OpenTypeDesignerPairFilterSecond = s.OpenTypeDesignerSingleFilter = QString();
  }
  ~TPickerSettings() {
    s.OpenTypeDesignerPairKindFirst = kindFirst;
    s.OpenTypeDesignerPairKindSecond = kindSecond;
    s.OpenTypeDesignerSingleKind = kindSingle;
    s.OpenTypeDesignerPairFilterFirst = filterFirst;
    s.OpenTypeDesignerPairFilterSecond = filterSecond;
    s.OpenTypeDesignerSingleFilter = filterSingle;
  }
  TPickerSettings(const TPickerSettings&) = delete;
  TPickerSettings& operator=(const TPickerSettings&) = delete;
};

// A shown designer window stores its placement when it closes and the next
// one opens there: a test that shows it starts with none stored and leaves
// the stored value as it was.
struct TDesignerPlacement {
  // The key path as the window's placement calls build it from its name.
  const QString Key = qm::PositionKeyPath(qm::PositionKeyPath(QStringLiteral("OTLD")));
  const QString Value = QStringLiteral("Position");
  QString Saved;
  bool Had = qm::ReadRegistryString(Key, Value, Saved);
  TDesignerPlacement() { qm::DeleteRegistryValue(Key, Value); }
  ~TDesignerPlacement() {
    if (Had)
      qm::WriteRegistryString(Key, Value, Saved);
    else
      qm::DeleteRegistryValue(Key, Value);
  }
  TDesignerPlacement(const TDesignerPlacement&) = delete;
  TDesignerPlacement& operator=(const TDesignerPlacement&) = delete;
};

}  // namespace designertest
