// Automatic naming of every glyph of the document: names from characters,
// from the characters a former name spells, from the glyphs single and
// ligature substitutions produce a glyph from (single ones first, rounds
// until no round names a glyph), and finally the former name.
#include "document/fontcontainer.autonaming.h"


#include <algorithm>

#include "document/fontcontainer.h"
#include "fontdata/fontdata.text.h"
#include "foundation/lists.integerlist.h"
#include "foundation/lists.probetable.h"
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
    : fParent(aParent), fGlyph(aGlyph), fOriginalName(aGlyph->Name()) {
  TGlyphNameBaseSuffix parts = TGlyphNameBaseSuffix::FromGlyphName(fOriginalName);
  if (!parts.SuffixHa.isEmpty()) fSuffixed = std::make_unique<const TGlyphNameBaseSuffix>(std::move(parts));
}

TGlyphNameBaseSuffix TNewName::Original() const {
  return fSuffixed ? *fSuffixed : TGlyphNameBaseSuffix::FromGlyphName(fOriginalName);
}

QString TNewName::NewName() const { return fGlyph->Name(); }

void TNewName::SetNewName(const QString& aValue) {
  QString name = aValue;
  const int32_t codepoint = fGlyph->PreferredCodePoint();
  if (name.isEmpty() && codepoint != -1) name = DefaultGlyphNameOfCodepointEx(codepoint);
  if (name.isEmpty()) name = Format(QStringLiteral("%s%d"), {QStringLiteral("glyph"), fGlyph->GlyphIndex()});
  fGlyph->SetName(fParent->UniqueNames().ForceUniqueName(name));
}

void TNewNames::AddFromGlyph(TGlyphContainer* aGlyph) { fItems.emplace_back(this, aGlyph); }

void TNewNames::DoSetNewName(int32_t aIndex, const QString& aGlyphName, bool aSmart) {
  TNewName* entry = Items(aIndex);
  if (!entry->Glyph()->Name().isEmpty()) return;
  entry->SetNewName(aGlyphName);
  entry->Smart = aSmart;
}

namespace {

// The entries a new base can rename: those whose former name has a suffix,
// by the base and script of that name, each list in the entries' order. A
// flat table with the glyph names' own hash: every entry named from its
// character asks it, and Qt's hash of two strings cost more than the rest.
class TSuffixedEntries {
 private:
  struct TSlot {
    size_t KeyHash = 0;
    const QString* Base = nullptr;  // null: a free slot; the strings are the entries'
    const QString* Script = nullptr;
    std::vector<TNewName*> Entries;
    bool Filled() const { return Base != nullptr; }
    size_t Hash() const { return KeyHash; }
  };
  static size_t HashOf(const QString& aBase, const QString& aScript) {
    const TNameEqComp hash;
    return hash(aBase) ^ (hash(aScript) * 0x9E3779B97F4A7C15ull);
  }
  struct TMatch {
    size_t KeyHash;
    const QString& Base;
    const QString& Script;
    bool operator()(const TSlot& aSlot) const {
      return aSlot.KeyHash == KeyHash && *aSlot.Base == Base && *aSlot.Script == Script;
    }
  };

 public:
  explicit TSuffixedEntries(std::vector<TNewName>& aItems) {
    for (TNewName& entry : aItems) {
      const TGlyphNameBaseSuffix* original = entry.Suffixed();
      if (!original) continue;
      const size_t hash = HashOf(original->Base, original->Script);
      bool added = false;
      TSlot& slot = fTable.FindOrAdd(hash, TMatch{hash, original->Base, original->Script}, added);
      if (added) {
        slot.KeyHash = hash;
        slot.Base = &original->Base;
        slot.Script = &original->Script;
      }
      slot.Entries.push_back(&entry);
    }
  }
  bool IsEmpty() const { return fTable.Empty(); }
  // Null when no entry has that base and script.
  const std::vector<TNewName*>* Find(const QString& aBase, const QString& aScript) const {
    const size_t hash = HashOf(aBase, aScript);
    const TSlot* slot = fTable.Find(hash, TMatch{hash, aBase, aScript});
    return slot ? &slot->Entries : nullptr;
  }

 private:
  TProbeTable<TSlot> fTable;
};

// Every still unnamed entry of aEntries whose former name is aOld's base
// with a suffix takes aNew's base with that suffix; aBefore is aOld taken
// apart.
void RenameSuffixed(const QString& aOld, const TGlyphNameBaseSuffix& aBefore, const QString& aNew,
                    const TSuffixedEntries& aEntries) {
  if (aOld.isEmpty() || aOld == aNew || !aBefore.SuffixHa.isEmpty()) return;
  const std::vector<TNewName*>* found = aEntries.Find(aBefore.Base, aBefore.Script);
  if (!found) return;
  const TGlyphNameBaseSuffix after = TGlyphNameBaseSuffix::FromGlyphName(aNew);
  if (!after.SuffixHa.isEmpty()) return;
  for (TNewName* entry : *found)
    if (entry->Glyph()->Name().isEmpty())
      entry->SetNewName(TGlyphNameBaseSuffix::ToGlyphName(after.Base, after.Script, entry->Suffixed()->SuffixHa));
}

}  // namespace

// The entries are looked up by base, not scanned for each smart one: a
// font of thousands of glyphs named from their characters made this pass
// quadratic (a third of opening NotoSans).
void TNewNames::ProcessSmartOnes() {
  const TSuffixedEntries entries(fItems);
  if (entries.IsEmpty()) return;
  for (const TNewName& entry : fItems)
    if (entry.Smart) RenameSuffixed(entry.OriginalName(), entry.Original(), entry.NewName(), entries);
}

void TNewNames::SetBase(const QString& aOld, const QString& aNew) {
  RenameSuffixed(aOld, TGlyphNameBaseSuffix::FromGlyphName(aOld), aNew, TSuffixedEntries(fItems));
}

namespace {

// The base, script and suffix text of a name, cut as TGlyphNameBaseSuffix cuts it.
struct TNameCut {
  QStringView Base;
  QStringView Script;
  QStringView Suffix;
  // The first dot, and the first hyphen before it, in one pass.
  explicit TNameCut(QStringView aName) {
    qsizetype dot = -1, hyphen = -1;
    for (qsizetype i = 0; i < aName.size(); ++i) {
      const char16_t unit = aName[i].unicode();
      if (unit == u'.') {
        dot = i;
        break;
      }
      if (hyphen < 0 && unit == u'-') hyphen = i;
    }
    QStringView front = aName;
    if (dot >= 0) {
      Suffix = aName.mid(dot + 1);
      front = aName.left(dot);
    }
    if (hyphen >= 0) {
      Script = front.mid(hyphen + 1);
      front = front.left(hyphen);
    }
    Base = front;
  }
};

// TComplexGlyphName's ExpandLigatures and GlyphName for a name it cuts at
// its dots, hyphen and underscores alone (no blanks, controls or quotes, no
// leading "_"), worked on views of the name: each part, with the script, is
// read as characters and each character's production name taken apart;
// their bases joined by "_", the first script among them, the name's
// suffixes followed by theirs. False when a part spells no characters or a
// character has no name.
bool ExpandPlainName(const QString& aName, QString& aResult) {
  const TNameCut cut(aName);
  QString spelled;
  TIntegerList codepoints;
  QString bases;
  QStringView script;
  QString suffixes = cut.Suffix.toString();
  std::vector<QString> names;  // the views below point into them
  bool first = true;
  for (qsizetype start = 0; !cut.Base.isEmpty();) {
    qsizetype end = start;
    while (end < cut.Base.size() && cut.Base[end] != u'_') ++end;
    if (end == cut.Base.size()) end = -1;
    spelled.resize(0);
    spelled.append(cut.Base.mid(start, end < 0 ? cut.Base.size() - start : end - start));
    if (!cut.Script.isEmpty()) {
      spelled.append(u'-');
      spelled.append(cut.Script);
    }
    if (!ParseGlyphNameCodepoints(spelled, codepoints)) return false;
    for (int32_t cp : codepoints) {
      names.push_back(DefaultGlyphNameOfCodepoint(cp));
      if (names.back().isEmpty()) return false;
    }
    if (end < 0) break;
    start = end + 1;
  }
  for (const QString& name : names) {
    const TNameCut part(name);
    if (!first) bases.append(u'_');
    first = false;
    bases.append(part.Base);
    if (script.isEmpty()) script = part.Script;
    if (!part.Suffix.isEmpty()) {
      if (!suffixes.isEmpty()) suffixes.append(u'.');
      suffixes.append(part.Suffix);
    }
  }
  aResult = bases;
  if (!script.isEmpty()) {
    aResult.append(u'-');
    aResult.append(script);
  }
  if (!suffixes.isEmpty()) {
    aResult.append(u'.');
    aResult.append(suffixes);
  }
  return true;
}

bool IsPlainName(const QString& aName) {
  if (aName.startsWith(u'_')) return false;
  for (const QChar c : aName)
    if (c.unicode() <= 32 || c == u'"') return false;
  return true;
}

}  // namespace

void TNewNames::SetNewAsOriginal(int32_t aIndex) {
  QString name = Items(aIndex)->OriginalName();
  if (name.isEmpty()) return;
  const QString current = NewGlyphNameFromLegacy(name);
  if (!current.isEmpty()) name = current;
  // Nearly every former name is plain: it is expanded without the lists of a
  // full analysis, a third of the whole run.
  if (IsPlainName(name)) {
    QString expanded;
    if (ExpandPlainName(name, expanded)) DoSetNewName(aIndex, expanded, false);
    return;
  }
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
    names.Reserve(Count());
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
    GetSuggestedGlyphNameInfo(*fFeatureSet, asked);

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

// ---- the layout's sources --------------------------------------------------------------

bool GetSuggestedGlyphNameInfo(TOpenTypeFeatureSet& aFeatureSet, TGlyphNameData* aGlyphNameData) {
  const int32_t before = aGlyphNameData->Count();
  GetSuggestedGlyphNameInfo(aFeatureSet, std::vector<TGlyphNameData*>{aGlyphNameData});
  return aGlyphNameData->Count() > before;
}

void GetSuggestedGlyphNameInfo(TOpenTypeFeatureSet& aFeatureSet, const std::vector<TGlyphNameData*>& aList) {
  std::vector<const TGlyphCore*> asked;
  asked.reserve(aList.size());
  for (const TGlyphNameData* data : aList) asked.push_back(data->Glyph);
  aFeatureSet.CollectNameSources(
      asked,
      [&aList](size_t aAsked, const std::vector<TGlyphCore*>& aSources) {
        TGNDSubst* source = aList[aAsked]->AddFromSingle();
        for (TGlyphCore* glyph : aSources) source->Glyphs.Add(AsGlyphContainer(glyph));
      },
      [&aList](size_t aAsked, const QString& aSuffix) { aList[aAsked]->SetSuffix(aSuffix); });
  for (TGlyphNameData* data : aList) data->SortByPreferredPrefix();
}

}  // namespace qm
