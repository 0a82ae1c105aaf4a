// The feature-file writer's notation (names, classes, value records,
// anchors, named locations) and its usage analysis.
#include "featurecode/decompiler/decompiler.fea.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/utils.loop.h"
#include "featurecode/fea/fea.tokenizer.h"
#include "foundation/utils.common.h"
#include "foundation/utils.numbers.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.gpos.values.h"
#include "layout/otlf.gsub.revchaincontext.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.gpos.anchors.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

namespace qm {

// ---------------------------------------------------------------- locations

void TFontLocations::AddLocation(const QString& aName, const QString& aLocation, TFontMaster* aMaster) {
  // Names are not checked here. AddMasterLocation passes them through ForceUnique first, which
  // keeps ByName unambiguous.
  fItems.push_back(std::make_unique<TFontLocation>(aName, aLocation, aMaster));
}

// A master that was given no location, for example because the font has no used axis, comes out as
// "UNKNOWN".
QString TFontLocations::ByMaster(const TFontMaster* aMaster) const {
  for (const auto& item : fItems)
    if (item->Master() == aMaster) return item->Name();
  return QStringLiteral("UNKNOWN");
}

TFontMaster* TFontLocations::ByName(const QString& aName) const {
  for (const auto& item : fItems)
    if (item->Name() == aName) return item->Master();
  return nullptr;
}

// Numbers are tried from 1 upwards: with "Bold" and "Bold1" taken, "Bold" becomes "Bold2". The
// comparison is case-sensitive, so "bold" would still be free.
QString TFontLocations::ForceUnique(const QString& aName) const {
  auto taken = [&](const QString& aText) {
    return std::any_of(fItems.begin(), fItems.end(), [&](const auto& item) { return item->Name() == aText; });
  };
  if (!taken(aName)) return aName;
  for (int32_t i = 1;; ++i) {
    const QString name = aName + QString::number(i);
    if (!taken(name)) return name;
  }
}

// Orders by the number of coordinates, then axis by axis. Each location must have a master,
// because its coordinates are read without a test.
void TFontLocations::PrettySort() {
  std::stable_sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) {
    const TVarCoordinates& x = a->Master()->Coordinates();
    const TVarCoordinates& y = b->Master()->Coordinates();
    if (x.Count() != y.Count()) return x.Count() < y.Count();
    for (int i = 0; i < x.Count(); ++i) {
      // Scaling before rounding ignores tiny differences: 0.5 against 0.500001 gives -0.1, which
      // rounds to 0, so the next axis decides. Locations equal on all axes keep their order, as
      // the sort is stable.
      const double diff = std::nearbyint((double(x[i]) - double(y[i])) * 100000.0);
      if (diff != 0) return diff < 0;
    }
    return false;
  });
}

// Tells BuildGlobalLookups that some language repeats the feature's mutual lookups, which it can
// do only by name. Default languages do not count, since they have no default to leave out.
bool TFeatureUsage::HasExcludingLanguage() const {
  for (const auto& pair : UsageList)
    if (!pair->IsDefault && !pair->IncludeDefault) return true;
  return false;
}

// ---------------------------------------------------------------- writer

TFEADecompiler::TFEADecompiler(TOpenTypeFeatureSet* aFeatureSet, const QString& aFontName,
                               const QString& aCopyright)
    : TAbstractOpenTypeDecompiler(aFeatureSet, aFontName, aCopyright) {
  SetIndentChar(QLatin1Char(' '));
  SetIndentSize(4);
}

TFEADecompiler::~TFEADecompiler() = default;

QString TFEADecompiler::EscapeName(const QString& aName) {
  // Keywords are at most 14 letters and underscores: most names are no
  // keyword at a glance.
  bool candidate = aName.size() <= 14;
  for (int i = 0; candidate && i < aName.size(); ++i) candidate = aName[i].isLetter() || aName[i] == QLatin1Char('_');
  // The keyword test sees the name as given, before trimming. A keyword is returned at once with
  // its backslash; other names go on to have spaces replaced, so " a b " becomes "a_b", and "-x"
  // becomes "\-x".
  if (candidate && IsFEAKeyword(aName)) return QLatin1Char('\\') + aName;
  QString name = aName.trimmed();
  name.replace(QLatin1Char(' '), QLatin1Char('_'));
  if (!name.isEmpty() && (name[0] == QLatin1Char('-') || name[0] == QLatin1Char('/') || name[0] == QLatin1Char(':')))
    name.prepend(QLatin1Char('\\'));
  return name;
}

// Takes the name as EscapeName returns it. A leading backslash is not part of the name: it does
// not count towards the 63 characters, but it does permit a first "-" or "/".
bool TFEADecompiler::IsSpelledName(const QString& aWritten) {
  const QStringView name = aWritten.startsWith(QLatin1Char('\\')) ? QStringView(aWritten).mid(1) : QStringView(aWritten);
  if (name.isEmpty() || name.size() > 63) return false;
  // Equal sizes mean that no backslash was stripped, so a leading "-" or "/" stands bare and is
  // refused.
  if (aWritten.size() == name.size() && (name[0] == QLatin1Char('-') || name[0] == QLatin1Char('/'))) return false;
  if (name[0].unicode() >= '0' && name[0].unicode() <= '9') return false;
  for (QChar c : name) {
    const char16_t u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) continue;
    switch (u) {
      case '_': case '.': case '+': case '*': case ':': case '^': case '~': case '!': case '/': case '-':
        continue;
      default:
        return false;
    }
  }
  return true;
}

// The name is worked out once per glyph and then read from a cache, so its warning is raised once
// too. Glyphs with an index use a vector, those with a negative index a hash. The result refers
// into that cache, and a later call may grow it, so copy the name before asking for another.
const QString& TFEADecompiler::GlyphName(const TGlyphCore* aGlyph) const {
  const auto escaped = [&] {
    const QString& own = aGlyph->Name();
    QString name = EscapeName(own);
    if (IsSpelledName(name)) {
      // A name that differs only by the added backslash still denotes the same glyph, so no
      // warning is given.
      if (name != own && name != QLatin1Char('\\') + own)
        AddWarning(QStringLiteral("Glyph \"%1\" is written as %2").arg(own, name));
    } else {
      // Reported, not renamed: another name would reach another glyph or none.
      if (++fUnspelledNames <= 10)
        AddWarning(QStringLiteral("Glyph \"%1\" has a name a feature file cannot spell (letters, digits and "
                                  "_.+*:^~!/- only, not led by a digit, at most 63 characters); rename it before "
                                  "compiling the file")
                       .arg(own));
      else if (fUnspelledNames == 11)
        AddWarning(QStringLiteral("More glyphs have names a feature file cannot spell"));
    }
    return name;
  };
  const int32_t index = aGlyph->GlyphIndex();
  if (index < 0) {
    auto found = fGlyphNames.find(AsGlyphContainer(aGlyph));
    if (found == fGlyphNames.end()) found = fGlyphNames.insert(AsGlyphContainer(aGlyph), escaped());
    return *found;
  }
  // Both vectors grow together, to one more than the index: index 5 gives six entries. The flags
  // tell an entry not yet worked out from a finished one.
  if (size_t(index) >= fGlyphNameByIndex.size()) {
    fGlyphNameByIndex.resize(size_t(index) + 1);
    fGlyphNameKnown.resize(size_t(index) + 1, false);
  }
  if (!fGlyphNameKnown[size_t(index)]) {
    fGlyphNameByIndex[size_t(index)] = escaped();
    fGlyphNameKnown[size_t(index)] = true;
  }
  return fGlyphNameByIndex[size_t(index)];
}

// Turns any text into a name not yet in aTaken and records it there. "1st class" becomes
// "_1st_class", and "_1st_class_2" if that is taken. aFallback must not be empty, because the
// first character is read right after it is put in.
QString TFEADecompiler::UniqueName(const QString& aName, QSet<QString>& aTaken, const QString& aFallback,
                                   bool aAvoidKeywords) {
  // Letters, digits, "_" and "." stay; anything else becomes "_".
  QString name;
  for (QChar c : aName) {
    const ushort u = c.unicode();
    const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '.';
    name += ok ? c : QLatin1Char('_');
  }
  if (name.isEmpty()) name = aFallback;
  if (name[0].isDigit()) name.prepend(QLatin1Char('_'));
  // Cutting at 56 leaves seven characters below the 63 that IsSpelledName accepts, room for the
  // keyword underscore and a number suffix.
  name.truncate(56);
  if (aAvoidKeywords && IsFEAKeyword(name)) name += QLatin1Char('_');
  QString result = name;
  // Names are compared in lower case, so "Caps" after "caps" becomes "Caps_2" although the
  // spellings differ. The set holds the lower-case forms, the result keeps its case.
  for (int32_t i = 2; aTaken.contains(result.toLower()); ++i) result = name + QLatin1Char('_') + QString::number(i);
  aTaken.insert(result.toLower());
  return result;
}

// The first call for a class fixes its name, and later calls return the same one. The cache is
// keyed by address and shared with LookupName, while the sets of taken names are separate, so a
// class and a lookup may have equal names.
QString TFEADecompiler::ClassName(const TGlyphClass* aClass) {
  auto found = fNames.constFind(aClass);
  if (found != fNames.constEnd()) return *found;
  // Once the mark classes are collected, a class with the name and the glyphs of one of them takes
  // over that name instead of a numbered one. Its glyphs are sorted by index and freed of
  // duplicates first, because they are compared with Marks element by element; Marks must be in
  // the same order for a match.
  if (fMarkClassesCollected && !aClass->IsSingleClass()) {
    std::vector<TGlyphContainer*> glyphs;
    for (TGlyphContainer* glyph : AsGlyphContainers(aClass->Glyphs())) glyphs.push_back(glyph);
    std::sort(glyphs.begin(), glyphs.end(),
              [](const TGlyphContainer* a, const TGlyphContainer* b) { return a->GlyphIndex() < b->GlyphIndex(); });
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
    for (const auto& def : fMarkClasses)
      if (def->Name == aClass->Name() && def->Marks == glyphs) {
        // IsMarkClassGlyphs answers from this set, so the class has to be entered before its name
        // is cached and returned early.
        fMarkClassGlyphs.insert(aClass);
        fNames.insert(aClass, def->Name);
        return def->Name;
      }
  }
  const QString name = UniqueName(aClass->Name(), fClassNamesTaken, QStringLiteral("class"));
  if (name != aClass->Name())
    AddWarning(QStringLiteral("Glyph class \"%1\" is written as @%2").arg(aClass->Name(), name));
  fNames.insert(aClass, name);
  return name;
}

bool TFEADecompiler::IsMarkClassGlyphs(const TGlyphClass* aClass) {
  // Called for its side effect: naming the class is what enters it in fMarkClassGlyphs. Without it
  // the answer would depend on whether the class had been named before.
  ClassName(aClass);
  return fMarkClassGlyphs.count(aClass) > 0;
}

// Unlike a class name, which is written after "@", a lookup name stands bare, so a keyword gets an
// underscore added. AnalyseUsage names the set's lookups in order, which settles who gets the
// number when two names clash.
QString TFEADecompiler::LookupName(const TAbstractFeatureSetLookup* aLookup) {
  auto found = fNames.constFind(aLookup);
  if (found != fNames.constEnd()) return *found;
  const QString name = UniqueName(aLookup->Name(), fLookupNamesTaken, QStringLiteral("lookup"), true);
  if (name != aLookup->Name())
    AddWarning(QStringLiteral("Lookup \"%1\" is written as %2").arg(aLookup->Name(), name));
  fNames.insert(aLookup, name);
  return name;
}

// Gives the text a rule uses for the class: the glyph's own name for a single-glyph class, "[]"
// for the set's Class0, otherwise "@" and the class name. aForceName turns off the first of these,
// so that a definition has a class name on its left side.
QString TFEADecompiler::ClassReference(const TGlyphClass* aClass, bool aForceName) {
  if (!aForceName && aClass->IsSingleClass()) {
    TGlyphCore* glyph = nullptr;
    if (aClass->TryGetPrimaryGlyph(glyph)) return GlyphName(glyph);
  }
  if (aClass == fFeatureSet->GlyphClasses().Class0()) return QStringLiteral("[]");
  auto found = fClassRefs.constFind(aClass);
  if (found != fClassRefs.constEnd()) return *found;
  return *fClassRefs.insert(aClass, QLatin1Char('@') + ClassName(aClass));
}

QString TFEADecompiler::ClassGlyphsText(const TGlyphClass* aClass) const {
  const TGlyphCoreList& glyphs = aClass->Glyphs();
  // A run of one-character names with a common suffix (a.sc b.sc c.sc):
  // the next name differs in its first character only, by one.
  auto startsRun = [&](int32_t aIndex) {
    // A run needs at least three glyphs from here on, so two neighbours such as "a b" are written
    // out. This cheap test spares most positions the call to FindGlyphNameRangeEnd.
    if (aIndex + 2 >= glyphs.Count()) return false;
    const QString& a = glyphs.Items(aIndex)->Name();
    const QString& b = glyphs.Items(aIndex + 1)->Name();
    return !a.isEmpty() && a.size() == b.size() && b[0].unicode() == a[0].unicode() + 1 &&
           QStringView(a).mid(1) == QStringView(b).mid(1);
  };
  QString text;
  text.reserve(glyphs.Count() * 8);
  for (int32_t i = 0; i < glyphs.Count(); ++i) {
    if (i > 0) text += QLatin1Char(' ');
    int end = i;
    // Only a loop over a character becomes a range; other kinds of loop are written name by name.
    // For a.sc b.sc c.sc the text is "a.sc-c.sc", and i moves to the last glyph so that the loop
    // goes on after it.
    if (startsRun(i) && FindGlyphNameRangeEnd(glyphs, i, end) == TLoopType::ltChar && end > i) {
      // Copies: the second name may move the first's cache.
      const QString first = GlyphName(glyphs.Items(i));
      const QString last = GlyphName(glyphs.Items(end));
      // Between names that hold a hyphen the range's own is set apart.
      const bool apart = first.contains(QLatin1Char('-')) || last.contains(QLatin1Char('-'));
      text += first;
      text += apart ? QStringLiteral(" - ") : QStringLiteral("-");
      text += last;
      i = end;
      continue;
    }
    text += GlyphName(glyphs.Items(i));
  }
  return text;
}

void TFEADecompiler::WriteClassDefinition(const TGlyphClass* aClass) {
  // The name is forced because a class of one glyph would otherwise give "a = [a];", which defines
  // no class.
  AddLine(ClassReference(aClass, true) + QStringLiteral(" = [") + ClassGlyphsText(aClass) + QStringLiteral("];"));
}

namespace {

// Fields are numbered in the order in which a value record is written: x placement, y placement, x
// advance, y advance. Other numbers read the y advance, so callers must handle -1, the whole
// record, themselves.
int32_t FieldOf(const TOTGPOSValue& aValue, int32_t aField) {
  switch (aField) {
    case 0: return aValue.XPlacement;
    case 1: return aValue.YPlacement;
    case 2: return aValue.XAdvance;
    default: return aValue.YAdvance;
  }
}

// What one field does across the masters. Zero implies Constant, and Value is the first layer's,
// so it speaks for all of them only while Constant holds.
struct TFieldState {
  bool Constant = false;
  bool Zero = false;
  int32_t Value = 0;
};

// Compares each layer with the first: 10, 10, 12 gives Value 10 and Constant false. With no layers
// nothing is constant or zero.
TFieldState FieldState(const TGPOSValueLayers& aLayers, int32_t aField) {
  TFieldState state;
  if (aLayers.Count() == 0) return state;
  state.Value = FieldOf(aLayers.Items(0)->Value(), aField);
  state.Constant = true;
  for (int32_t i = 1; i < aLayers.Count(); ++i)
    if (FieldOf(aLayers.Items(i)->Value(), aField) != state.Value) state.Constant = false;
  state.Zero = state.Constant && state.Value == 0;
  return state;
}

bool IsDefaultMaster(const TFontMaster* aMaster) { return aMaster && aMaster->IsDefault(); }

}  // namespace

// aVariable asks for the per-master form even where the layers agree; without it a constant field
// is written as a plain number.
QString TFEADecompiler::ValueText(const TGPOSValueLayers& aLayers, int32_t aField, bool aVariable) const {
  const TFieldState state = FieldState(aLayers, aField);
  if (state.Constant && !aVariable) return QString::number(state.Value);
  return VariableValueText(aLayers, aField);
}

// Chooses the shortest form that keeps the values. When only the advance along the writing
// direction is set, one number is enough: 0 0 -40 0 in horizontal text gives "-40". The same
// record in vertical text needs all four fields, since a single number there means the y advance.
QString TFEADecompiler::ValueRecordText(const TGPOSValueLayers& aLayers) const {
  if (aLayers.Count() == 1) {
    // One master: every field is constant.
    const TOTGPOSValue& v = aLayers.Items(0)->Value();
    if (!fIsVertical && v.XPlacement == 0 && v.YPlacement == 0 && v.YAdvance == 0) return QString::number(v.XAdvance);
    if (fIsVertical && v.XPlacement == 0 && v.YPlacement == 0 && v.XAdvance == 0) return QString::number(v.YAdvance);
    return QLatin1Char('<') + QString::number(v.XPlacement) + QLatin1Char(' ') + QString::number(v.YPlacement) +
           QLatin1Char(' ') + QString::number(v.XAdvance) + QLatin1Char(' ') + QString::number(v.YAdvance) +
           QLatin1Char('>');
  }
  TFieldState s[4];
  for (int32_t f = 0; f < 4; ++f) s[f] = FieldState(aLayers, f);
  if (!fIsVertical && s[0].Zero && s[1].Zero && s[3].Zero) return ValueText(aLayers, 2, false);
  if (fIsVertical && s[0].Zero && s[1].Zero && s[2].Zero) return ValueText(aLayers, 3, false);
  // Adds the four flags as 0 or 1. With three or four constant fields just the varying one is
  // spelled per master, as in "<0 5 (10 @Bold:20) 0>". With fewer, a whole record per master reads
  // better: "(<0 5 10 0> @Bold:<2 7 20 0>)".
  const int32_t constant = s[0].Constant + s[1].Constant + s[2].Constant + s[3].Constant;
  if (constant < 3) return VariableValueText(aLayers, -1);
  QStringList parts;
  for (int32_t f = 0; f < 4; ++f) parts << ValueText(aLayers, f, false);
  return QLatin1Char('<') + parts.join(QLatin1Char(' ')) + QLatin1Char('>');
}

// Switches varying values from named locations to "$" tokens. The order of aMasters is the order
// of the numbers in each stored list, and clearing the lists restarts the names at value1. The
// masters are kept as plain pointers and must outlive the writing.
void TFEADecompiler::UseNumberValues(const std::vector<const TFontMaster*>& aMasters) {
  fUseNumbers = true;
  fNumberMasters = aMasters;
  fNumberValues.clear();
  fNumberIndex.clear();
  fNumbersDropped = false;
}

// Equal lists share one token. {10, 10} gives "10", a first {10, 20} gives "$value1", the same
// list later "$value1" again, and {10, 30} then "$value2". An empty list, from no masters, gives
// "0".
QString TFEADecompiler::NumberToken(const std::vector<int32_t>& aValues) const {
  if (aValues.empty()) return QStringLiteral("0");
  if (std::all_of(aValues.begin(), aValues.end(), [&](int32_t aValue) { return aValue == aValues.front(); }))
    return QString::number(aValues.front());
  // The size before the push is the index of the entry about to be added, so index and list agree.
  // If the values are already known, emplace changes nothing and returns the earlier index.
  auto [place, added] = fNumberIndex.emplace(aValues, fNumberValues.size());
  if (added) fNumberValues.push_back({QStringLiteral("value%1").arg(fNumberValues.size() + 1), aValues});
  return QLatin1Char('$') + fNumberValues[place->second].Name;
}

// Returns one number per entry of fNumberMasters, in that order. aValueOf may give nothing for a
// layer, which then leaves its master open. With masters Light, Regular and Bold and layers 10 for
// Light and 30 for Bold, the middle number comes from aInterpolated.
template <class TLayers, class TValueOf, class TInterpolated>
std::vector<int32_t> TFEADecompiler::ValuesByMaster(const TLayers& aLayers, TValueOf aValueOf,
                                                    TInterpolated aInterpolated) const {
  std::vector<std::optional<int32_t>> values(fNumberMasters.size());
  for (int32_t i = 0; i < aLayers.Count(); ++i) {
    const std::optional<int32_t> value = aValueOf(i);
    if (!value) continue;
    // A layer whose master is not among the chosen ones has no place in the list; its value is
    // left out and fNumbersDropped records the loss.
    const auto place = std::find(fNumberMasters.begin(), fNumberMasters.end(), aLayers.Items(i)->Master);
    if (place == fNumberMasters.end())
      fNumbersDropped = true;
    else
      values[size_t(place - fNumberMasters.begin())] = value;
  }
  // A master without a value of its own has the one the masters that have
  // one give there, as the program's export varies it.
  std::vector<int32_t> result;
  for (size_t m = 0; m < values.size(); ++m) result.push_back(values[m] ? *values[m] : aInterpolated(fNumberMasters[m]));
  return result;
}

// aField picks one field, and a negative one the whole record. In number mode each field gets its
// own token, so a field equal in all masters stays a plain number, as in "<0 0 $value1 0>".
QString TFEADecompiler::VariableValueText(const TGPOSValueLayers& aLayers, int32_t aField) const {
  if (fUseNumbers) {
    const auto field = [&](int32_t aWhich) {
      return NumberToken(ValuesByMaster(
          aLayers, [&](int32_t aIndex) -> std::optional<int32_t> { return FieldOf(aLayers.Items(aIndex)->Value(), aWhich); },
          [&](const TFontMaster* aMaster) {
            // Works out the value at a master that has no layer of its own; without a resulting
            // layer it counts as 0.
            TGPOSLayerInstance instance(const_cast<TGPOSValueLayers&>(aLayers), aMaster);
            return instance.Layer() ? FieldOf(instance.Layer()->Value(), aWhich) : 0;
          }));
    };
    if (aField >= 0) return field(aField);
    return QStringLiteral("<%1 %2 %3 %4>").arg(field(0), field(1), field(2), field(3));
  }
  QString text;
  for (int32_t i = 0; i < aLayers.Count(); ++i) {
    const TGPOSValueLayerMasterPrimary* layer = aLayers.Items(i);
    const TOTGPOSValue& v = layer->Value();
    const QString value = aField < 0 ? QStringLiteral("<%1 %2 %3 %4>")
                                           .arg(v.XPlacement)
                                           .arg(v.YPlacement)
                                           .arg(v.XAdvance)
                                           .arg(v.YAdvance)
                                     : QString::number(FieldOf(v, aField));
    // The default master's value goes to the front without a location, wherever its layer stands
    // in the list. If Bold comes first, "@Bold:20" then turns into "10 @Bold:20".
    if (IsDefaultMaster(layer->Master))
      text = value + QLatin1Char(' ') + text;
    else
      text += QStringLiteral(" @") + LocationName(layer->Master) + QLatin1Char(':') + value;
    // Drops the blank that a first non-default value leaves in front, or that a first default
    // value leaves behind.
    text = text.trimmed();
  }
  return QLatin1Char('(') + text + QLatin1Char(')');
}

// Writes coordinates on which the layers agree as plain numbers and spells out only what varies. A
// fixed x gives "<anchor 100 (500 @Bold:520)>"; when both vary, pairs are written: "<anchor (<100
// 500> @Bold:<110 520>)>". Without layers, or without this component in them, the anchor is NULL.
QString TFEADecompiler::AnchorText(const TVarAnchorLayers* aLayers, int32_t aComponent) const {
  if (!aLayers || !aLayers->ContainsAnchor(aComponent)) return QStringLiteral("<anchor NULL>");
  int32_t x = 0, y = 0;
  const bool sameX = aLayers->SameX(aComponent, x);
  const bool sameY = aLayers->SameY(aComponent, y);
  if (sameX && sameY)
    return QLatin1StringView("<anchor ") + QString::number(x) + QLatin1Char(' ') + QString::number(y) +
           QLatin1Char('>');
  if (sameX) return QStringLiteral("<anchor %1 %2>").arg(x).arg(VariableAnchorText(*aLayers, aComponent, 1));
  if (sameY) return QStringLiteral("<anchor %1 %2>").arg(VariableAnchorText(*aLayers, aComponent, 0)).arg(y);
  return QStringLiteral("<anchor %1>").arg(VariableAnchorText(*aLayers, aComponent, 2));
}

// aWhat is 0 for x, 1 for y and 2 for both. In number mode, both means two tokens side by side,
// "$value1 $value2", with no brackets, so the caller's "<anchor ...>" around them fits either
// mode.
QString TFEADecompiler::VariableAnchorText(const TVarAnchorLayers& aLayers, int32_t aComponent,
                                           int32_t aWhat) const {
  if (fUseNumbers) {
    const auto coordinate = [&](int32_t aWhich) {
      return NumberToken(ValuesByMaster(
          aLayers,
          [&](int32_t aIndex) -> std::optional<int32_t> {
            TOTGPOSAnchor* anchor = nullptr;
            // A layer without a valid anchor for this component gives no number, so its master
            // gets the interpolated one instead of a false 0.
            if (!aLayers.Items(aIndex)->Anchors().ValidAnchor(aComponent, anchor)) return std::nullopt;
            return aWhich == 0 ? anchor->XCoord : anchor->YCoord;
          },
          [&](const TFontMaster* aMaster) {
            const std::unique_ptr<TVarAnchorLayerInstance> instance =
                const_cast<TVarAnchorLayers&>(aLayers).InstanceNeededEx(aMaster);
            const TOTGPOSAnchor* anchor = instance ? instance->ValidAnchor(aComponent) : nullptr;
            return anchor ? (aWhich == 0 ? anchor->XCoord : anchor->YCoord) : 0;
          }));
    };
    if (aWhat < 2) return coordinate(aWhat);
    return coordinate(0) + QLatin1Char(' ') + coordinate(1);
  }
  QString text;
  for (int32_t i = 0; i < aLayers.Count(); ++i) {
    const TVarAnchorLayerPrimary* layer = aLayers.Items(i);
    TOTGPOSAnchor* anchor = nullptr;
    // Here a master without this anchor is simply not named in the text.
    if (!layer->Anchors().ValidAnchor(aComponent, anchor)) continue;
    const QString value = aWhat == 0   ? QString::number(anchor->XCoord)
                          : aWhat == 1 ? QString::number(anchor->YCoord)
                                       : QStringLiteral("<%1 %2>").arg(anchor->XCoord).arg(anchor->YCoord);
    if (IsDefaultMaster(layer->Master))
      text = value + QLatin1Char(' ') + text;
    else
      text += QStringLiteral(" @") + LocationName(layer->Master) + QLatin1Char(':') + value;
    text = text.trimmed();
  }
  return QLatin1Char('(') + text + QLatin1Char(')');
}

// Counts the references to named locations even though it is const. DropUnusedLocations reads the
// count, so location names in values must be fetched through here, or the definitions they need
// could be removed.
QString TFEADecompiler::LocationName(const TFontMaster* aMaster) const {
  if (IsDefaultMaster(aMaster)) return QString();
  ++fLocationReferences;
  return fLocations.ByMaster(aMaster);
}

// Joins the master's position on the used axes into one text such as "wght=700d, wdth=100d". An
// axis beyond the master's coordinates counts as 0. With no used axis the master gets no location
// at all.
void TFEADecompiler::AddMasterLocation(TFontMaster* aMaster) {
  TFontContainer* font = AsFontContainer(fFeatureSet->FontContainer());
  if (!font) return;
  TVariationAxes& axes = font->VariationAxes();
  QStringList parts;
  for (int i = 0; i < axes.Count(); ++i) {
    const TVariationAxis* axis = axes.Items(i);
    if (!axis->axisUsed) continue;
    const TVarCoordinates& coordinates = aMaster->Coordinates();
    const double value = axis->LocationIndex() < coordinates.Count() ? coordinates[axis->LocationIndex()] : 0.0;
    parts << TagToString(axis->AxisTag) + QLatin1Char('=') + FloatToStrInvariant(value) + QLatin1Char('d');
  }
  if (parts.isEmpty()) return;
  // Only ASCII letters of the master's name are kept, so "Bold 2" and "Bold 3" both give "Bold";
  // ForceUnique then names the second "Bold1".
  QString letters;
  for (QChar c : aMaster->Name())
    if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
      letters += c;
  // A name of no letters ("700", a script of its own) would leave the
  // location without a name the reader takes.
  if (letters.isEmpty()) letters = QStringLiteral("Master") + QString::number(font->FontMasters().IndexOf(aMaster) + 1);
  fLocations.AddLocation(fLocations.ForceUnique(letters), parts.join(QStringLiteral(", ")), aMaster);
}

// Defines a location for each master up front, before it is known whether a value will refer to
// one. It therefore records where the text begins and ends, so that DropUnusedLocations can take
// it out later. A font that is not variable gets no lines and an empty record.
void TFEADecompiler::WriteLocations(bool aWithHeader) {
  fLocationLines = TLocationLines();
  TFontContainer* font = AsFontContainer(fFeatureSet->FontContainer());
  if (!font || !font->IsVariable()) return;
  // Taken before the first line is added, since writing changes all three: the length, the pending
  // empty line and, later on, the count of references.
  const TLocationLines before{Output().size(), -1, EmptyLinePending(), fLocationReferences};
  if (aWithHeader) {
    AddEmptyLine();
    AddLine(QStringLiteral("#"));
    AddLine(QStringLiteral("# Named locations"));
    AddLine(QStringLiteral("#"));
    AddEmptyLine();
  }
  TFontMasters& masters = font->FontMasters();
  const int32_t first = fLocations.Count();
  for (int i = 0; i < masters.Count(); ++i) AddMasterLocation(masters.Items(i));
  fLocations.PrettySort();
  for (int32_t i = 0; i < fLocations.Count(); ++i) {
    const TFontLocation& location = fLocations.Items(i);
    if (i < first) continue;
    AddLine(QStringLiteral("locationDef %1 @%2;%3")
                .arg(location.Location(), location.Name(),
                     IsDefaultMaster(location.Master()) ? QStringLiteral(" # Default") : QString()));
  }
  if (Output().size() > before.Start) {
    fLocationLines = before;
    fLocationLines.End = Output().size();
  }
  AddEmptyLine();
}

// Call it once the text that may refer to locations is written: the lines stay if the reference
// count has risen since WriteLocations. The positions are offsets into the output, so nothing
// before or inside the lines may have been inserted or removed meanwhile. Taking the record out
// with exchange keeps a second call from removing other text.
void TFEADecompiler::DropUnusedLocations() {
  const TLocationLines lines = std::exchange(fLocationLines, TLocationLines());
  if (lines.Start < 0 || fLocationReferences > lines.References) return;
  // The removed part begins with the break that ended the text before it and ends without one.
  // What follows may thus start with two breaks, one for the line and one for the empty line
  // WriteLocations asked for.
  RemoveOutput(lines.Start, lines.End - lines.Start);
  // The lines left an empty line behind them that the text before them did not ask for.
  if (!lines.EmptyLinePending && QStringView(Output()).mid(lines.Start, 4) == u"\r\n\r\n")
    RemoveOutput(lines.Start, 2);
}

// ---------------------------------------------------------------- usage

int32_t TFEADecompiler::LookupId(const TAbstractFeatureSetLookup* aLookup) const {
  // Gives the lookup's position in the set, or -1 if it is not there. The positions are filled in
  // by AnalyseUsage, so it must have run far enough before this is asked.
  return fLookupIds.value(aLookup, -1);
}

// Finds the feature's record or adds one. The pointer stays valid while the list grows or is
// sorted, because the list holds the records through unique_ptr.
TFeatureUsage* TFEADecompiler::ForceFeature(TOpenTypeFeatureTagRec aTag) {
  for (auto& usage : fFeaturesAll)
    if (usage->Feature == aTag) return usage.get();
  fFeaturesAll.push_back(std::make_unique<TFeatureUsage>());
  fFeaturesAll.back()->Feature = aTag;
  return fFeaturesAll.back().get();
}

namespace {

// Records are matched by script and language tag, not by object, so two language objects with the
// same tags share one record. The language must be attached to its script, as the script is
// reached through two parents.
TScriptLanguageUsage* ForceScriptLanguage(TFeatureUsage& aUsage, const TOpenTypeFeatureLanguage* aLanguage) {
  const TOpenTypeScriptTag script = aLanguage->Parent()->Parent()->Tag();
  for (auto& pair : aUsage.UsageList)
    if (pair->Script == script && pair->Language == aLanguage->Tag()) return pair.get();
  aUsage.UsageList.push_back(std::make_unique<TScriptLanguageUsage>());
  TScriptLanguageUsage* pair = aUsage.UsageList.back().get();
  pair->Script = script;
  pair->Language = aLanguage->Tag();
  pair->IsDefault = aLanguage->IsDefault();
  return pair;
}

// DFLT first, latn second, then by tag; the default language first.
bool ScriptBefore(TOpenTypeScriptTag a, TOpenTypeScriptTag b) {
  auto rank = [](TOpenTypeScriptTag t) {
    return t == ScriptTag("DFLT") ? 0 : t == ScriptTag("latn") ? 1 : 2;
  };
  if (rank(a) != rank(b)) return rank(a) < rank(b);
  return TOpenTypeFeatureTagRec{a.Signature}.SortKey() < TOpenTypeFeatureTagRec{b.Signature}.SortKey();
}

bool LanguagePairBefore(TOpenTypeScriptTag aScriptA, TOpenTypeLanguageTag aA, TOpenTypeScriptTag aScriptB,
                        TOpenTypeLanguageTag aB) {
  if (!(aScriptA == aScriptB)) return ScriptBefore(aScriptA, aScriptB);
  if (aA.IsDefault() != aB.IsDefault()) return aA.IsDefault();
  return aA.SortKey() < aB.SortKey();
}

bool Holds(const std::vector<TAbstractFeatureSetLookup*>& aList, const TAbstractFeatureSetLookup* aLookup) {
  return std::find(aList.begin(), aList.end(), aLookup) != aList.end();
}

// Keeps the order of first insertion, which UsedLookups relies on to have called lookups ahead of
// their callers.
void AddUnique(std::vector<TAbstractFeatureSetLookup*>& aList, TAbstractFeatureSetLookup* aLookup) {
  if (!Holds(aList, aLookup)) aList.push_back(aLookup);
}

void AddUniqueTag(std::vector<TOpenTypeFeatureTagRec>& aList, TOpenTypeFeatureTagRec aTag) {
  if (std::find(aList.begin(), aList.end(), aTag) == aList.end()) aList.push_back(aTag);
}

}  // namespace

void TFEADecompiler::CollectLanguageSystem(TOpenTypeFeatureLanguage* aLanguage) {
  fLanguageSystems.push_back(aLanguage);
  for (TOpenTypeFeature* feature : aLanguage->Features()) {
    TFeatureUsage* usage = ForceFeature(feature->Tag());
    // Enters the pair before the lookups are looked at, so a required feature is marked even if it
    // lists none.
    if (aLanguage->RequiredFeature() == feature) ForceScriptLanguage(*usage, aLanguage)->Required = true;
    for (TAbstractFeatureSetLookup* lookup : feature->Lookups()) {
      const int32_t id = LookupId(lookup);
      // -1 stands for no lookup so far, hence the separate test: as the smaller number it would
      // otherwise win for good. AnalyseUsage orders the features by this value.
      if (usage->LowestLookupId == -1 || usage->LowestLookupId > id) usage->LowestLookupId = id;
      AddUnique(ForceScriptLanguage(*usage, aLanguage)->Lookups, lookup);
    }
  }
}

// Splits a feature's lookups into those shared by all declared language systems and those a system
// adds. With latn default {1, 2} and latn TRK {1, 2, 3} as the only declared systems, {1, 2}
// becomes mutual and TRK keeps {3}.
void TFEADecompiler::CalcUsage(TFeatureUsage& aUsage) {
  // Systems that lack the feature get an empty record as well. Without it the shared lookups would
  // be judged only among the systems that have the feature, and written so that they reached the
  // others too.
  for (TOpenTypeFeatureLanguage* language : fLanguageSystems)
    ForceScriptLanguage(aUsage, language)->Declared = !fUndeclared.count(language);
  std::stable_sort(aUsage.UsageList.begin(), aUsage.UsageList.end(), [](const auto& a, const auto& b) {
    return LanguagePairBefore(a->Script, a->Language, b->Script, b->Language);
  });
  if (aUsage.UsageList.empty()) return;
  if (aUsage.Feature == FeatureTag("aalt")) {
    // A feature file's aalt gathers its rules for every language system:
    // all the lookups any of them names.
    bool same = true;
    for (const auto& pair : aUsage.UsageList) {
      same = same && (pair->Lookups == aUsage.UsageList.front()->Lookups || pair->Lookups.empty());
      for (TAbstractFeatureSetLookup* lookup : pair->Lookups) AddUnique(aUsage.MutualLookups, lookup);
    }
    if (!same)
      AddWarning(QStringLiteral("Feature aalt names other lookups in some language systems; the feature file's aalt "
                                "holds them all for every language system"));
    // The merged list replaces the separate ones, so the lookups are not written again under a
    // language.
    for (auto& pair : aUsage.UsageList) pair->Lookups.clear();
    return;
  }
  // The block's own lookups reach the declared language systems only: an
  // undeclared one lists all of its lookups, and takes none from its
  // script's default.
  const TScriptLanguageUsage* first = nullptr;
  for (const auto& pair : aUsage.UsageList)
    if (pair->Declared && !first) first = pair.get();
  if (first)
    for (TAbstractFeatureSetLookup* lookup : first->Lookups) {
      // One declared system without the lookup is enough to keep it out of the mutual list, which
      // follows the order of the first declared system.
      bool everywhere = true;
      for (const auto& pair : aUsage.UsageList)
        everywhere = everywhere && (!pair->Declared || Holds(pair->Lookups, lookup));
      if (everywhere) aUsage.MutualLookups.push_back(lookup);
    }
  // Afterwards a declared system's list holds just what it adds to the mutual lookups. An
  // undeclared one keeps its full list, and if it is not a default it is marked as taking nothing
  // from the default.
  for (auto& pair : aUsage.UsageList)
    if (pair->Declared)
      std::erase_if(pair->Lookups, [&](TAbstractFeatureSetLookup* l) { return Holds(aUsage.MutualLookups, l); });
    else if (!pair->IsDefault)
      pair->IncludeDefault = false;
  // Runs after the mutual lookups are gone, so it compares what is left. With default {5}, a
  // language with {5, 7} includes the default and keeps {7}, while one with {7} has to exclude it.
  // The default lists are not changed here, so the order of the languages does not matter.
  for (const auto& defaults : aUsage.UsageList) {
    if (!defaults->IsDefault) continue;
    for (auto& pair : aUsage.UsageList) {
      if (pair->IsDefault || !(pair->Script == defaults->Script) || !pair->Declared) continue;
      // The default of an undeclared script still holds its whole list and not just additions, so
      // a declared language is not built on it.
      if (!defaults->Declared) {
        pair->IncludeDefault = false;
        continue;
      }
      bool all = true;
      for (TAbstractFeatureSetLookup* lookup : defaults->Lookups) all = all && Holds(pair->Lookups, lookup);
      pair->IncludeDefault = all;
      if (all)
        std::erase_if(pair->Lookups, [&](TAbstractFeatureSetLookup* l) { return Holds(defaults->Lookups, l); });
    }
  }
}

void TFEADecompiler::UsedLookups(TAbstractFeatureSetLookup* aLookup,
                                 std::vector<TAbstractFeatureSetLookup*>& aList) const {
  // Depth first, so every lookup comes after the lookups it calls.
  std::function<void(TAbstractFeatureSetLookup*, int32_t)> visit = [&](TAbstractFeatureSetLookup* aCaller,
                                                                        int32_t aDepth) {
    auto* context = dynamic_cast<TAbstractContextBaseLookup*>(aCaller);
    if (!context || aDepth <= 0) return;
    for (int32_t s = 0; s < context->SubTables().Count(); ++s)
      for (const TContextRule* rule : context->Sub(s)->Rules())
        for (const TContextSubstTable* record : rule->SubstTables()) {
          // Records without a lookup, calls back to the starting lookup and lookups already in the
          // list are passed over.
          if (!record->Table || record->Table == aLookup || Holds(aList, record->Table)) continue;
          visit(record->Table, aDepth - 1);
          // Added after the visit, which puts callees first: if A calls B and B calls C, the list
          // is C, B. The visit itself may already have added this lookup when calls form a loop,
          // hence the unique add.
          AddUnique(aList, record->Table);
        }
  };
  // The depth of 5 makes the walk end even if lookups call each other in a loop. Calls nested
  // deeper than five levels are not followed.
  visit(aLookup, 5);
}

// The called lookups come along because a standalone lookup is written ahead of the features and
// its rules refer to them by name.
void TFEADecompiler::AddGlobal(TAbstractFeatureSetLookup* aLookup,
                               std::set<const TAbstractFeatureSetLookup*>& aStandalone) {
  aStandalone.insert(aLookup);
  std::vector<TAbstractFeatureSetLookup*> called;
  UsedLookups(aLookup, called);
  for (TAbstractFeatureSetLookup* lookup : called) aStandalone.insert(lookup);
}

bool TFEADecompiler::KeepsLookupOrder(std::set<const TAbstractFeatureSetLookup*>& aStandalone) {
  // The order in which the file defines the lookups, per table, must be
  // the set's: the standalone ones come first, then the features' own. A
  // lookup that a feature's own one calls is defined before it in any case:
  // it gives no reason to make its caller standalone, which would not move
  // the two apart and would change the text once it is read back.
  std::vector<const TAbstractFeatureSetLookup*> standalone[2];
  for (const TAbstractFeatureSetLookup* lookup : fFeatureSet->Lookups())
    if (aStandalone.count(lookup)) standalone[lookup->IsGPOS()].push_back(lookup);
  // The highest position placed so far, for GSUB at 0 and GPOS at 1, as IsGPOS gives the index.
  // The two tables have separate orders, so a GPOS lookup does not hold back a GSUB one.
  int32_t placed[2] = {-1, -1};
  bool kept = true;
  for (const auto& usage : fFeaturesAll) {
    if (usage->Feature == FeatureTag("aalt")) continue;
    auto walk = [&](const std::vector<TAbstractFeatureSetLookup*>& aLookups) {
      for (TAbstractFeatureSetLookup* lookup : aLookups) {
        if (aStandalone.count(lookup)) continue;
        const bool gpos = lookup->IsGPOS();
        int32_t last = placed[gpos];
        std::vector<TAbstractFeatureSetLookup*> called;
        UsedLookups(lookup, called);
        // The last standalone one of the table it does not call.
        for (auto it = standalone[gpos].rbegin(); it != standalone[gpos].rend(); ++it)
          if (!Holds(called, *it)) {
            last = std::max(last, LookupId(*it));
            break;
          }
        // If lookup 3 is standalone and a feature owns lookup 1, the file would define 3 before 1.
        // Making 1 standalone too puts both in the set's order. The list of standalone ones was
        // built before this walk, so the result has to be checked by another pass.
        if (LookupId(lookup) < last) {
          AddGlobal(lookup, aStandalone);
          kept = false;
        } else {
          placed[gpos] = LookupId(lookup);
        }
      }
    };
    walk(usage->MutualLookups);
    for (const auto& pair : usage->UsageList) walk(pair->Lookups);
  }
  return kept;
}

// Decides which lookups get a definition outside the features and in what order. The reasons are
// collected in a local set first; only when the set no longer grows is it turned into
// fGlobalLookups. It needs the mutual and per-language lists, so CalcUsage must have run for each
// feature.
void TFEADecompiler::BuildGlobalLookups() {
  const TFeatureSetLookupList& lookups = fFeatureSet->Lookups();
  std::set<const TAbstractFeatureSetLookup*> standalone;
  // Called from a contextual rule (a single lookup that only reverse
  // chaining rules call is written inside them), named by a variation, or
  // listed at other than exactly one place.
  std::map<const TAbstractFeatureSetLookup*, int32_t> places;
  // Counts the places after CalcUsage has split the lists: a lookup shared by all declared systems
  // is then one mutual entry, not one per language.
  for (const auto& usage : fFeaturesAll) {
    for (TAbstractFeatureSetLookup* lookup : usage->MutualLookups) ++places[lookup];
    for (const auto& pair : usage->UsageList)
      for (TAbstractFeatureSetLookup* lookup : pair->Lookups) ++places[lookup];
  }
  std::set<const TAbstractFeatureSetLookup*> calledByReverse;
  for (TAbstractFeatureSetLookup* lookup : lookups) {
    std::vector<TAbstractFeatureSetLookup*> called;
    UsedLookups(lookup, called);
    for (TAbstractFeatureSetLookup* c : called) standalone.insert(c);
    if (lookup->GetInternalLookupType() == 17)
      for (int32_t s = 0; s < lookup->SubTables().Count(); ++s)
        if (auto* sub = dynamic_cast<TGSUBRevChainingContextLookupSub*>(lookup->SubTables().Items(s)))
          for (const TContextSubstTable* record : sub->Rule().SubstTables())
            if (record->Table) calledByReverse.insert(record->Table);
  }
  for (const TOpenTypeFeatureVariation* variation : fFeatureSet->Variations())
    for (const TVarFeatureSubstitution* substitution : variation->Substitutions())
      if (substitution->FeatureTo)
        for (TAbstractFeatureSetLookup* lookup : substitution->FeatureTo->Lookups()) AddGlobal(lookup, standalone);
  for (TAbstractFeatureSetLookup* lookup : lookups) {
    const int32_t count = places.count(lookup) ? places[lookup] : 0;
    // Listed once, a lookup can be written inside its feature, unless another rule here made it
    // standalone.
    if (count == 1) continue;
    // A lookup with no place that was neither called nor made standalone goes on to AddGlobal, so
    // that it still appears in the text. The same holds for one listed twice or more, which needs
    // a name to be referred to.
    if (count == 0 && (calledByReverse.count(lookup) || standalone.count(lookup))) continue;
    AddGlobal(lookup, standalone);
  }
  // aalt's lookups are the first of GSUB, or aalt names them.
  for (const auto& usage : fFeaturesAll) {
    if (usage->Feature != FeatureTag("aalt")) continue;
    // Compares as many GSUB lookups from the start as aalt has. If aalt holds 0 and 1, the first
    // two match. If it holds 0 and 2, lookup 1 is met within the first two, and aalt has to refer
    // to its lookups by name.
    size_t position = 0;
    for (const TAbstractFeatureSetLookup* lookup : lookups) {
      if (lookup->IsGPOS()) continue;
      if (position == usage->MutualLookups.size()) break;
      if (!Holds(usage->MutualLookups, lookup)) fAaltByReference = true;
      ++position;
    }
    if (fAaltByReference)
      for (TAbstractFeatureSetLookup* lookup : usage->MutualLookups) AddGlobal(lookup, standalone);
  }
  // A language written with exclude_dflt refers to its feature's mutual
  // lookups again, so they must have names.
  for (const auto& usage : fFeaturesAll)
    if (usage->Feature != FeatureTag("aalt") && usage->HasExcludingLanguage())
      for (TAbstractFeatureSetLookup* lookup : usage->MutualLookups) AddGlobal(lookup, standalone);
  // A pass that returns false has added at least one lookup to the set, so the loop ends at the
  // latest when all are standalone.
  while (!KeepsLookupOrder(standalone)) {
  }
  // In the set's order, every lookup after those it calls.
  for (TAbstractFeatureSetLookup* lookup : lookups) {
    if (!standalone.count(lookup) || fGlobalSet.count(lookup)) continue;
    std::vector<TAbstractFeatureSetLookup*> called;
    UsedLookups(lookup, called);
    // A called lookup moves ahead of its caller even if its position is later: if 2 calls 5, the
    // order is 5, 2. fGlobalSet keeps 5 from being added again when its own turn comes.
    for (TAbstractFeatureSetLookup* c : called)
      if (!fGlobalSet.count(c)) {
        fGlobalLookups.push_back(c);
        fGlobalSet.insert(c);
      }
    fGlobalLookups.push_back(lookup);
    fGlobalSet.insert(lookup);
  }
}

// Prepares all that the writing of a set relies on, once per writer. The order of the steps
// matters: positions before the language systems are collected, which use them for the lowest
// lookup; all systems before CalcUsage, which compares them; and the split lists before
// BuildGlobalLookups.
void TFEADecompiler::AnalyseUsage() {
  if (fAnalysed) return;
  fAnalysed = true;
  // The classes the GDEF block names keep their names: a class of the set
  // of that name stands for its own.
  for (const char* gdef : {"BASE", "LIGA", "MARK", "COMP"}) {
    const QString name = QLatin1String(gdef);
    if (TGlyphClass* c = fFeatureSet->GlyphClasses().GetClassByName(name)) fNames.insert(c, name);
    // Reserved even if the set has no such class. Another class called "Mark" is then written as
    // "Mark_2", as the comparison ignores case.
    fClassNamesTaken.insert(name.toLower());
  }
  const TFeatureSetLookupList& lookups = fFeatureSet->Lookups();
  for (int32_t i = 0; i < lookups.Count(); ++i) fLookupIds.insert(lookups.Items(i), i);
  // Names in the set's order, so a name taken twice gets its number there.
  for (TAbstractFeatureSetLookup* lookup : lookups) LookupName(lookup);
  for (TOpenTypeFeatureScript* script : fFeatureSet->Scripts()) {
    if (script->DefaultLanguage()) CollectLanguageSystem(script->DefaultLanguage());
    for (TOpenTypeFeatureLanguage* language : script->Languages()) CollectLanguageSystem(language);
  }
  std::stable_sort(fLanguageSystems.begin(), fLanguageSystems.end(), [](const auto* a, const auto* b) {
    return LanguagePairBefore(a->Parent()->Parent()->Tag(), a->Tag(), b->Parent()->Parent()->Tag(), b->Tag());
  });
  // Since aalt reaches the declared language systems together, a system without it cannot be
  // declared beside one that has it, or it would gain the feature. If only DFLT has aalt, latn
  // stays undeclared and lists its lookups itself.
  const auto hasAalt = [](const TOpenTypeFeatureLanguage* aLanguage) {
    for (const TOpenTypeFeature* feature : aLanguage->Features())
      if (feature->Tag() == FeatureTag("aalt")) return true;
    return false;
  };
  if (std::any_of(fLanguageSystems.begin(), fLanguageSystems.end(), hasAalt))
    for (const TOpenTypeFeatureLanguage* language : fLanguageSystems)
      if (!hasAalt(language)) fUndeclared.insert(language);
  // Writing features by their lowest lookup keeps the file near the set's order, so
  // KeepsLookupOrder has fewer lookups to move out. Features without lookups come first with -1,
  // and ties keep the order in which they were found.
  std::stable_sort(fFeaturesAll.begin(), fFeaturesAll.end(),
                   [](const auto& a, const auto& b) { return a->LowestLookupId < b->LowestLookupId; });
  for (auto& usage : fFeaturesAll) CalcUsage(*usage);
  std::set<const TAbstractFeatureSetLookup*> gsub, gpos;
  for (const TOpenTypeFeature* feature : fFeatureSet->Features())
    for (const TAbstractFeatureSetLookup* lookup : feature->Lookups()) {
      // Counts listings, not lookups: one that two features name counts twice. The sets below
      // count a lookup once, under its table.
      if (feature->Tag() != FeatureTag("aalt") && feature->Tag() != FeatureTag("size")) ++fLookupUsageCount;
      AddUniqueTag(lookup->IsGPOS() ? fFeaturesGPOS : fFeaturesGSUB, feature->Tag());
    }
  for (const TAbstractFeatureSetLookup* lookup : lookups) (lookup->IsGPOS() ? gpos : gsub).insert(lookup);
  fLookupsGSUB = int32_t(gsub.size());
  fLookupsGPOS = int32_t(gpos.size());
  auto byTag = [](TOpenTypeFeatureTagRec a, TOpenTypeFeatureTagRec b) { return a.SortKey() < b.SortKey(); };
  std::sort(fFeaturesGPOS.begin(), fFeaturesGPOS.end(), byTag);
  std::sort(fFeaturesGSUB.begin(), fFeaturesGSUB.end(), byTag);
  BuildGlobalLookups();
}

}  // namespace qm
