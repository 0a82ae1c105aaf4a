// Automatic naming of every glyph of the document: names from characters,
// from the characters a former name spells, from the glyphs single and
// ligature substitutions produce a glyph from (single ones first, rounds
// until no round names a glyph), and finally the former name.
#include "document/fontcontainer.autonaming.h"

#include <QHash>
#include <QPair>

#include <algorithm>

#include "document/fontcontainer.h"
#include "fontdata/fontdata.text.h"
#include "foundation/utils.format.h"
#include "foundation/utils.garbagecollector.h"
#include "layout/featureset.h"

namespace qm {

int32_t PreferredFeatureRank(const QString& aTag) {
  if (aTag == QLatin1String("aalt")) return 10000;
  for (size_t i = 0; i < PreferredFeatureTags.size(); ++i)
    if (aTag == QLatin1String(PreferredFeatureTags[i])) return static_cast<int32_t>(i);
  return 100;
}

// ---- TNewName, TNewNames -----------------------------------------------------------------

TNewName::TNewName(TNewNames* aParent, TGlyphContainer* aGlyph)
    : fParent(aParent),
      fGlyph(aGlyph),
      fOriginalName(aGlyph->Name()),
      fOriginal(TGlyphNameBaseSuffix::FromGlyphName(aGlyph->Name())) {}

QString TNewName::NewName() const { return fGlyph->Name(); }

void TNewName::SetNewName(const QString& aValue) {
  QString name = aValue;
  const int32_t codepoint = fGlyph->PreferredCodePoint();
  if (name.isEmpty() && codepoint != -1) name = DefaultGlyphNameOfCodepointEx(codepoint);
  if (name.isEmpty()) name = Format(QStringLiteral("%s%d"), {QStringLiteral("glyph"), fGlyph->GlyphIndex()});
  fGlyph->SetName(fParent->UniqueNames().ForceUniqueName(name));
}

void TNewNames::AddFromGlyph(TGlyphContainer* aGlyph) { fItems.push_back(std::make_unique<TNewName>(this, aGlyph)); }

void TNewNames::DoSetNewName(int32_t aIndex, const QString& aGlyphName, bool aSmart) {
  TNewName* entry = Items(aIndex);
  if (!entry->Glyph()->Name().isEmpty()) return;
  entry->SetNewName(aGlyphName);
  entry->Smart = aSmart;
}

namespace {

// The entries a new base can rename: those whose former name has a suffix,
// by the base and script of that name, each list in the entries' order.
using TSuffixedEntries = QHash<QPair<QString, QString>, std::vector<TNewName*>>;

TSuffixedEntries SuffixedEntries(const std::vector<std::unique_ptr<TNewName>>& aItems) {
  TSuffixedEntries result;
  for (const auto& entry : aItems) {
    const TGlyphNameBaseSuffix& original = entry->Original();
    if (!original.SuffixHa.isEmpty()) result[{original.Base, original.Script}].push_back(entry.get());
  }
  return result;
}

// Every still unnamed entry of aEntries whose former name is aOld's base
// with a suffix takes aNew's base with that suffix; aBefore is aOld taken
// apart.
void RenameSuffixed(const QString& aOld, const TGlyphNameBaseSuffix& aBefore, const QString& aNew,
                    const TSuffixedEntries& aEntries) {
  if (aOld.isEmpty() || aOld == aNew || !aBefore.SuffixHa.isEmpty()) return;
  const auto found = aEntries.constFind({aBefore.Base, aBefore.Script});
  if (found == aEntries.constEnd()) return;
  const TGlyphNameBaseSuffix after = TGlyphNameBaseSuffix::FromGlyphName(aNew);
  if (!after.SuffixHa.isEmpty()) return;
  for (TNewName* entry : *found)
    if (entry->Glyph()->Name().isEmpty())
      entry->SetNewName(TGlyphNameBaseSuffix::ToGlyphName(after.Base, after.Script, entry->Original().SuffixHa));
}

}  // namespace

// The entries are looked up by base, not scanned for each smart one: a
// font of thousands of glyphs named from their characters made this pass
// quadratic (a third of opening NotoSans).
void TNewNames::ProcessSmartOnes() {
  const TSuffixedEntries entries = SuffixedEntries(fItems);
  if (entries.isEmpty()) return;
  for (const auto& entry : fItems)
    if (entry->Smart) RenameSuffixed(entry->OriginalName(), entry->Original(), entry->NewName(), entries);
}

void TNewNames::SetBase(const QString& aOld, const QString& aNew) {
  RenameSuffixed(aOld, TGlyphNameBaseSuffix::FromGlyphName(aOld), aNew, SuffixedEntries(fItems));
}

void TNewNames::SetNewAsOriginal(int32_t aIndex) {
  QString name = Items(aIndex)->OriginalName();
  if (name.isEmpty()) return;
  const QString current = NewGlyphNameFromLegacy(name);
  if (!current.isEmpty()) name = current;
  TComplexGlyphName complex(name);
  if (complex.ExpandLigatures()) DoSetNewName(aIndex, complex.GlyphName(), false);
}

// ---- TGNDSubst ---------------------------------------------------------------------------

namespace {

// "init", "medi" or "fina" among a name's dot-separated suffixes.
bool HasPositionalSuffix(const QString& aName, const char* aForm) {
  const QStringList parts = aName.split(QLatin1Char('.'));
  for (int i = 1; i < parts.size(); ++i)
    if (parts[i].compare(QLatin1String(aForm), Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

TGlyphNameInfo TGNDSubst::NameFromSingle(TNewNames& /*aNewNames*/) const {
  TGlyphNameInfo info;
  if (Glyphs.Count() != 1) return info;
  const TGlyphNameBaseSuffix source = TGlyphNameBaseSuffix::FromGlyphName(Glyphs[0]->Name());
  if (source.Base.isEmpty()) return info;
  info.Suffix = source.SuffixHa.isEmpty() ? Suffix : source.SuffixHa;
  info.Base = source.Script.isEmpty() ? source.Base : source.Base + QLatin1Char('-') + source.Script;
  info.Valid = true;
  return info;
}

TGlyphNameInfo TGNDSubst::NameFromLigature(TNewNames& /*aNewNames*/) const {
  TGlyphNameInfo info;
  if (Glyphs.Count() < 2) return info;
  const QString& firstName = Glyphs[0]->Name();
  const QString& lastName = Glyphs[Glyphs.Count() - 1]->Name();
  const char* firstForm = HasPositionalSuffix(firstName, "init")   ? "init"
                          : HasPositionalSuffix(firstName, "medi") ? "medi"
                                                                   : "";
  const char* lastForm = HasPositionalSuffix(lastName, "fina")   ? "fina"
                         : HasPositionalSuffix(lastName, "medi") ? "medi"
                                                                 : "";
  QStringList bases;
  QString script;
  QString suffix;
  for (TGlyphContainer* glyph : Glyphs) {
    const TGlyphNameBaseSuffix part = TGlyphNameBaseSuffix::FromGlyphName(glyph->Name());
    if (part.Base.isEmpty()) return info;
    if (script.isEmpty()) script = part.Script;
    if (suffix.isEmpty()) suffix = part.SuffixHa;
    bases.append(part.Base);
  }
  info.Base = bases.join(QLatin1Char('_'));
  if (!script.isEmpty()) info.Base += QLatin1Char('-') + script;
  const QString first = QLatin1String(firstForm);
  const QString last = QLatin1String(lastForm);
  if (first == QLatin1String("init") && last == QLatin1String("medi"))
    suffix = QStringLiteral("init");
  else if (first == QLatin1String("init") && last == QLatin1String("fina"))
    suffix = QStringLiteral("isol");
  else if (first == QLatin1String("medi") && last == QLatin1String("fina"))
    suffix = QStringLiteral("fina");
  info.Suffix = suffix.isEmpty() ? Suffix : suffix;
  info.Valid = true;
  return info;
}

// ---- TGlyphNameData ----------------------------------------------------------------------

TGNDSubst* TGlyphNameData::Add() {
  fList.push_back(std::make_unique<TGNDSubst>());
  return fList.back().get();
}

void TGlyphNameData::SetSuffix(const QString& aSuffix) {
  for (size_t i = static_cast<size_t>(fLastSuffixIndex + 1); i < fList.size(); ++i) fList[i]->Suffix = aSuffix;
  fLastSuffixIndex = Count() - 1;
}

void TGlyphNameData::SortByPreferredPrefix() {
  std::stable_sort(fList.begin(), fList.end(), [](const auto& a, const auto& b) {
    const int32_t rankA = PreferredFeatureRank(a->Suffix);
    const int32_t rankB = PreferredFeatureRank(b->Suffix);
    if (rankA != rankB) return rankA < rankB;
    return a->Suffix < b->Suffix;
  });
}

bool TGlyphNameData::AllowNameFrom() const {
  return ReboundStatus == TReboundStatus::rsRebound || (Glyph->Name().isEmpty() && GeneratedBase.isEmpty());
}

bool TGlyphNameData::NameFrom(bool aLigature) {
  if (!AllowNameFrom()) return false;
  for (const auto& source : fList) {
    const TGlyphNameInfo info = aLigature ? source->NameFromLigature(*fNewNames) : source->NameFromSingle(*fNewNames);
    if (!info.Valid) continue;
    ReboundStatus = ReboundStatus == TReboundStatus::rsRebound ? TReboundStatus::rsReboundFound : TReboundStatus::rsFound;
    SetGenerated(info.Base, info.Suffix);
    return true;
  }
  return false;
}

bool TGlyphNameData::NameFromSubstitute() { return NameFrom(false); }
bool TGlyphNameData::NameFromLigature() { return NameFrom(true); }

// ---- the run -----------------------------------------------------------------------------

namespace {

using TGlyphNameDataList = std::vector<std::unique_ptr<TGlyphNameData>>;

// Everything one run built, handed to the deferred freeing as one object.
struct TAutoNamingGarbage {
  std::unique_ptr<TNewNames> NewNames;
  TGlyphNameDataList Data;
};

QString ComposeGeneratedName(TFontContainer& aDocument, const TGlyphNameData& aData) {
  if (aData.GeneratedSuffix.isEmpty()) return aData.GeneratedBase;
  QString base = aData.GeneratedBase;
  if (aData.GeneratedSuffix == QLatin1String("c2sc") || aData.GeneratedSuffix == QLatin1String("c2pc")) {
    const TGlyphNameExtendedInfo info = aDocument.GetGlyphNameInfo(base);
    if ((info.GNCase == TGNCase::gncUndefined || info.GNCase == TGNCase::gncUpper) && !info.GNOtherCase.isEmpty())
      base = info.GNOtherCase;
  }
  return base + QLatin1Char('.') + aData.GeneratedSuffix;
}

bool ApplyFoundNames(TFontContainer& aDocument, TGlyphNameDataList& aList, TNewNames& aNewNames) {
  bool named = false;
  for (const auto& data : aList) {
    if (data->ReboundStatus == TReboundStatus::rsFound)
      data->ReboundStatus = TReboundStatus::rsDone;
    else if (data->ReboundStatus == TReboundStatus::rsReboundFound)
      data->ReboundStatus = TReboundStatus::rsReboundDone;
    else
      continue;
    aNewNames.SetNewNameSmart(data->Glyph->GlyphIndex(), ComposeGeneratedName(aDocument, *data));
    named = true;
  }
  return named;
}

template <class TAsk>
void AskUntilNothingNew(TGlyphNameDataList& aList, TAsk aAsk) {
  bool found = true;
  while (found) {
    found = false;
    for (const auto& data : aList)
      if (aAsk(*data)) found = true;
  }
}

}  // namespace

void TFontContainer::AutoNameGlyphs() {
  BeginUpdate();
  auto garbage = std::make_unique<TAutoNamingGarbage>();
  try {
    UpdateIndexes();
    garbage->NewNames = std::make_unique<TNewNames>();
    TNewNames& names = *garbage->NewNames;
    names.UniqueNames().Reserve(Count());
    for (TGlyphContainer* glyph : *this) names.AddFromGlyph(glyph);
    for (TGlyphContainer* glyph : *this) glyph->SetName(QString());

    for (int32_t i = 0; i < Count(); ++i) {
      const QString name = GenerateGlyphNameBasic(i);
      if (!name.isEmpty()) names.SetNewNameSmart(i, name);
    }
    names.ProcessSmartOnes();
    for (int32_t i = 0; i < Count(); ++i)
      if (Items(i)->Name().isEmpty()) names.SetNewAsOriginal(i);

    TGlyphNameDataList& data = garbage->Data;
    std::vector<TGlyphNameData*> asked;
    for (int32_t i = 0; i < names.Count(); ++i) {
      TGlyphContainer* glyph = names.Items(i)->Glyph();
      if (!glyph->Name().isEmpty()) continue;
      data.push_back(std::make_unique<TGlyphNameData>(&names, glyph));
      asked.push_back(data.back().get());
    }
    fFeatureSet->GetSuggestedGlyphNameInfo(asked);

    // Single sources win: ligatures are asked only in a round where no
    // single source gave a name; chains resolve over the rounds.
    bool named = true;
    while (named) {
      AskUntilNothingNew(data, [](TGlyphNameData& d) { return d.NameFromSubstitute(); });
      named = ApplyFoundNames(*this, data, names);
      if (!named) {
        AskUntilNothingNew(data, [](TGlyphNameData& d) { return d.NameFromLigature(); });
        named = ApplyFoundNames(*this, data, names);
      }
    }

    for (const auto& d : data) {
      if (!d->Glyph->Name().isEmpty()) continue;
      d->ReboundStatus = TReboundStatus::rsRebound;
      TNewName* entry = names.Items(d->Glyph->GlyphIndex());
      entry->SetNewName(entry->OriginalName());
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  TGarbageCollector::Collect(std::move(garbage));
  EndUpdate();
}

}  // namespace qm
