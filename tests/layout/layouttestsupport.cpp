/*
 * Builds the documents, glyph runs and probes that the layout tests work on. A TLayoutDocument
 * fills its font with named glyphs, puts a feature set over that font and registers the test
 * lookups, after which classes and lookups can be added. The segment helpers find glyphs by name,
 * so the font has to be filled before a segment is made. The last two helpers run a reference
 * script and inspect the table packer; what they find wrong becomes a test failure, not an
 * exception.
 */
#include "layouttestsupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include <algorithm>

#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "layout/otlf.tableoptimizer.h"
#include "shaping/shaping.glyphrun.h"
#include "support/testsupport.h"

namespace layouttest {

// Puts one class per glyph where the broken class stood, so rule order is kept: {A, B} with A
// holding glyphs 1 and 2 becomes {class of 1, class of 2, B}. A class without glyphs simply drops
// out. The result grows in a second vector because inserting into Rules would invalidate the
// running loop.
void TTestSubTable::BreakClass(TGlyphClass* aClass) {
  std::vector<TGlyphClass*> rules;
  for (TGlyphClass* c : Rules) {
    if (c != aClass) {
      rules.push_back(c);
      continue;
    }
    for (TGlyphCore* glyph : c->Glyphs()) rules.push_back(FeatureSet()->GlyphClasses().ForceByGlyph(glyph));
  }
  Rules = std::move(rules);
}

void TTestSubTable::PrepareForSave() {
  if (Journal) Journal->push_back(Name() + QStringLiteral(" prepare"));
  // Both halves must keep at least one rule. With three rules, SplitAt 1 gives one and two, while
  // 0 or 3 leaves the subtable whole.
  if (SplitAt <= 0 || SplitAt >= int32_t(Rules.size())) return;
  auto* rest = static_cast<TTestSubTable*>(Parent()->CreateSubTable());
  rest->SetName(Name() + QStringLiteral("+"));
  rest->Journal = Journal;
  // The tail has to be copied before the resize below cuts it off.
  rest->Rules.assign(Rules.begin() + SplitAt, Rules.end());
  Rules.resize(size_t(SplitAt));
  TFeatureSetLookupSubList& list = Parent()->SubTables();
  // Standing directly behind this subtable, the new one is next in line when the lookup goes on
  // preparing.
  list.Insert(list.IndexOf(this) + 1, rest);
}

void RegisterTestLookups(TOpenTypeFeatureSet& aSet) {
  // The type is captured by value, since the factory runs long after the loop variable is gone.
  // Types 9 and 10 stay unregistered.
  for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17})
    aSet.RegisterLookupClass(type, [type](TOpenTypeFeatureSet* s) { return new TTestLookup(s, uint8_t(type)); });
}

TLayoutDocument::TLayoutDocument(int32_t aGlyphCount) {
  // Glyphs change state as they are named: that belongs inside an update.
  Font.BeginUpdate();
  for (int32_t i = 0; i < aGlyphCount; ++i) Font.AddGlyph()->SetName(QStringLiteral("g%1").arg(i));
  Font.EndUpdate(false);
  Set = std::make_unique<TOpenTypeFeatureSet>(&Font);
  RegisterTestLookups(*Set);
}

// The set was built on a pointer to Font, so it goes first, whatever order the members are
// declared in.
TLayoutDocument::~TLayoutDocument() { Set.reset(); }

TGlyphClass* TLayoutDocument::AddClass(const QString& aName, std::initializer_list<int> aGlyphIds,
                                       TGlyphClassSource aSource) {
  auto* c = new TGlyphClass(Set.get(), aSource);
  c->SetName(aName);
  for (int id : aGlyphIds) c->AddGlyphByID(id);
  Classes().Add(c);
  return c;
}

TTestLookup* TLayoutDocument::AddLookup(uint8_t aType, const QString& aName) {
  // The cast relies on RegisterTestLookups, whose factories make nothing but TTestLookup.
  auto* lookup = static_cast<TTestLookup*>(Set->AddLookup(aType));
  lookup->SetName(aName);
  return lookup;
}

TLayoutDocument::TPendingDeletion::TPendingDeletion(TLayoutDocument& aDocument, std::initializer_list<int> aGlyphIds)
    : fDocument(aDocument), fGlyphIds(aGlyphIds) {
  fDocument.Font.BeginUpdate();
  for (int id : fGlyphIds) fDocument.Glyph(id)->ChangeStates({TGlyphContainerState::gsDeletePending}, {});
}

// Undoes the constructor in reverse: the marks come off while the update is still open, so closing
// it finds none of these glyphs pending.
TLayoutDocument::TPendingDeletion::~TPendingDeletion() {
  for (int id : fGlyphIds) fDocument.Glyph(id)->ChangeStates({}, {TGlyphContainerState::gsDeletePending});
  fDocument.Font.EndUpdate(false);
}

void AddNamedGlyphs(TFontContainer& aFont, std::initializer_list<const char*> aNames,
                    std::initializer_list<const char*> aMarks) {
  aFont.BeginUpdate();
  for (const char* name : aNames) {
    TGlyphContainer* g = aFont.AddGlyph();
    g->SetName(QString::fromLatin1(name));
    // Names are compared by text, since equal literals in two lists need not share an address.
    const bool mark = std::any_of(aMarks.begin(), aMarks.end(), [&](const char* m) { return qstrcmp(m, name) == 0; });
    g->SetOTType(mark ? TGlyphOpenTypeType::gotMark : TGlyphOpenTypeType::gotBase);
  }
  aFont.EndUpdate(false);
}

// Takes the first glyph whose name matches exactly, case included. The failure does not stop the
// test, so callers carry on with the null.
TGlyphContainer* GlyphNamed(const TFontContainer& aFont, const QString& aName) {
  for (int32_t i = 0; i < aFont.Count(); ++i)
    if (aFont.Items(i)->Name() == aName) return aFont.Items(i);
  ADD_FAILURE() << "no glyph " << aName.toStdString();
  return nullptr;
}

TScriptSegment* AddSegment(TGlyphRun& aRun, const TFontContainer& aFont, const QString& aNames, const char* aFeature,
                           bool aStaged, TBaseLayer* aLayer) {
  TScriptSegment* s = aRun.AddScriptSegment(ScriptTag("latn"), TBidiClass::bcLeftToRight, aLayer);
  // A doubled space or an empty string yields an empty name, which is looked up like the others.
  for (const QString& n : aNames.split(QLatin1Char(' '))) s->AddGlyph(GlyphNamed(aFont, n), -1);
  s->Start();
  s->DebugData()->StoreFeature(TOTLFDebugRef{nullptr, FeatureTag(aFeature).Signature}, {});
  s->DebugData()->StoreLookup(TOTLFDebugRef{nullptr, 1}, -1);
  s->DebugData()->StoreLookupSub(TOTLFDebugRef{nullptr, 2});
  if (aStaged) {
    TShaperLookupContext context;
    context.Active = true;
    context.Mask.Global = true;
    s->SetShaperLookup(context);
  }
  return s;
}

QString GlyphNames(const TScriptSegment& aSegment) {
  QStringList names;
  for (int i = 0; i < aSegment.Count(); ++i) names << aSegment.Items(i)->GlyphName();
  return names.join(QLatin1Char(' '));
}

// The two empty answers differ: nullopt means the oracle could not be used here, an empty list
// that it failed or printed nothing.
std::optional<QStringList> RunFixtureOracle(const QString& aScript, const QStringList& aArguments,
                                            const QStringList& aInput) {
  const QString python = QStringLiteral("/usr/bin/python3");
  const QString script = qmtest::FixturePath(aScript);
  if (!QFileInfo::exists(python) || !QFileInfo::exists(script)) return std::nullopt;
  QProcess process;
  process.start(python, QStringList{script} + aArguments);
  if (!aInput.isEmpty()) process.write((aInput.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1());
  // Closing the channel signals end of input; a script reading to the end would otherwise wait
  // until the timeout.
  process.closeWriteChannel();
  if (!process.waitForFinished(300000)) return std::nullopt;
  if (process.exitCode() != 0) {
    if (process.readAllStandardError().contains("No module named")) return std::nullopt;
    ADD_FAILURE() << "oracle " << aScript.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return QStringList();
  }
  QStringList lines = QString::fromLatin1(process.readAllStandardOutput()).split(QLatin1Char('\n'));
  // Output ending in a newline splits into one piece too many: "a\nb\n" gives "a", "b" and "".
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QByteArray SharedEntryBytes(const TTableOptimizer& aOptimizer, size_t aFirstChildren) {
  TTableOptimizerRecursive* shared = nullptr;
  // There is no early exit, so with several sharing entries the last one is examined.
  for (int32_t i = 0; i < aOptimizer.Count(); ++i)
    if (aOptimizer.Entry(i)->IsRecursive() && aOptimizer.Entry(i)->Use())
      shared = static_cast<TTableOptimizerRecursive*>(aOptimizer.Entry(i));
  if (shared == nullptr) {
    ADD_FAILURE() << "no entry shares another's bytes";
    return {};
  }
  const auto& first = static_cast<const TTableOptimizerRecursive&>(*shared->Use());
  EXPECT_EQ(first.Children().size(), aFirstChildren);
  EXPECT_TRUE(shared->Children().empty());
  EXPECT_TRUE(shared->SameEx(first));
  EXPECT_TRUE(first.SameEx(*shared));
  TMemoryStream alone;
  shared->WriteContent(alone);
  return alone.Bytes();
}

}  // namespace layouttest
