#include "tablerwtestsupport.h"

#include "foundation/classes.streams.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.lookuptypes.h"
#include "layout/otlf.reader.h"
#include "variations/variations.masters.h"

namespace tablerwtest {

TTableDocument::TTableDocument(int32_t aGlyphCount) {
  Font.BeginUpdate();
  for (int32_t i = 0; i < aGlyphCount; ++i) Font.AddGlyph()->SetName(QStringLiteral("g%1").arg(i));
  Font.EndUpdate(false);
  if (!Font.FontMasters().DefaultMaster()) Font.FontMasters().AddDefault()->SetName(QStringLiteral("Regular"));
}

TGlyphClass* TTableDocument::ClassOf(std::vector<int> aIds) {
  if (aIds.size() == 1) return Set().GlyphClasses().ForceByGlyphId(aIds[0]);
  auto* c = new TGlyphClass(&Set(), TGlyphClassSource::gcsUser);
  for (int id : aIds) c->AddGlyphByID(id);
  c->SetName(QStringLiteral("c%1").arg(Set().GlyphClasses().Count()));
  Set().GlyphClasses().Add(c);
  return c;
}

TAbstractFeatureSetLookup* TTableDocument::AddLookup(uint8_t aType, const QString& aName) {
  TAbstractFeatureSetLookup* lookup = Set().AddLookup(aType);
  lookup->SetName(aName.isEmpty() ? QStringLiteral("L%1").arg(Set().Lookups().Count()) : aName);
  return lookup;
}

TAbstractFeatureSetLookup* TTableDocument::AddSingleSubst(std::vector<std::pair<int, int>> aPairs,
                                                          const QString& aName) {
  TAbstractFeatureSetLookup* lookup = AddLookup(lookuptype::SingleSubstitution, aName);
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
  for (const auto& [from, to] : aPairs) {
    auto* item = new TGSUBSimpleItem(&Set());
    item->Input().Add(ClassOf({from}));
    item->Output().Add(ClassOf({to}));
    sub->Items().Add(item);
  }
  return lookup;
}

TOpenTypeFeature* TTableDocument::AddFeature(const char* aScript, const char* aLanguage, const char* aFeature,
                                             std::vector<TAbstractFeatureSetLookup*> aLookups) {
  TOpenTypeFeatureScript* script = Set().Scripts().ForceByEnum(ScriptTag(aScript));
  const TOpenTypeLanguageTag tag = QByteArray(aLanguage) == "DFLT" ? DefaultLanguageTag : LanguageTag(aLanguage);
  TOpenTypeFeatureLanguage* language = script->ForceLanguage(tag);
  TOpenTypeFeature* feature = Set().AddFeature(FeatureTag(aFeature));
  for (TAbstractFeatureSetLookup* lookup : aLookups) feature->Lookups().Add(lookup);
  language->Features().Add(feature);
  return feature;
}

QByteArray TTableDocument::Write() {
  TMemoryStream stream;
  Set().SaveToFontStream(stream);
  return stream.Bytes();
}

QByteArray TTableDocument::WriteGDEF() {
  TMemoryStream stream;
  Set().SaveToFontGDEFStream(stream);
  return stream.Bytes();
}

void ReadTable(TOpenTypeFeatureSet& aSet, const QByteArray& aTable, bool aGPOS) {
  TMemoryStream stream(aTable);
  if (aGPOS) {
    TGPOSOpenTypeFeatureSetReader reader(&aSet);
    reader.LoadFromStream(stream);
  } else {
    TGSUBOpenTypeFeatureSetReader reader(&aSet);
    reader.LoadFromStream(stream);
  }
}

namespace {

QString LanguageLine(const TOpenTypeFeatureScript* aScript, const TOpenTypeFeatureLanguage* aLanguage) {
  QStringList features;
  for (const TOpenTypeFeature* feature : aLanguage->Features().List()) {
    QString text = feature->Tag().ToWideString().trimmed();
    if (feature == aLanguage->RequiredFeature()) text += QLatin1Char('!');
    features << text;
  }
  const QString language = aLanguage->IsDefault() ? QStringLiteral("DFLT") : aLanguage->Tag().ToWideString().trimmed();
  return aScript->Tag().ToString().trimmed() + QLatin1Char('/') + language + QStringLiteral(": ") +
         features.join(QLatin1Char(' '));
}

}  // namespace

QStringList DescribeScripts(TOpenTypeFeatureSet& aSet) {
  QStringList lines;
  for (const TOpenTypeFeatureScript* script : aSet.Scripts().List())
    script->ForEachLanguage([&](const TOpenTypeFeatureLanguage* language) { lines << LanguageLine(script, language); });
  return lines;
}

QStringList DescribeFeatures(TOpenTypeFeatureSet& aSet) {
  QStringList lines;
  for (const TOpenTypeFeature* feature : aSet.Features().List()) {
    QStringList lookups;
    for (const TAbstractFeatureSetLookup* lookup : feature->Lookups().List())
      lookups << QString::number(aSet.Lookups().IndexOf(lookup));
    lines << feature->Tag().ToWideString().trimmed() + QStringLiteral(": ") + lookups.join(QLatin1Char(' '));
  }
  return lines;
}

}  // namespace tablerwtest
