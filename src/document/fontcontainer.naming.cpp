// Glyph naming of the document: basic names from characters and
// components, the three ways of making names unique, the validation passes
// run before export, clearing all names and the code-point/name pairs file.
// Every rename goes through the glyph's name setter inside an update
// bracket, so the name-changed mark, lookups and listeners all follow.
#include "document/fontcontainer.naming.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.releasename.h"
#include "document/glyphnameanalysis.h"
#include "fontdata/fontdata.text.h"
#include "foundation/utils.format.h"
#include "foundation/utils.safefile.h"
#include "layout/featureset.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"

namespace qm {

// ---- TUniqueNameList ---------------------------------------------------------------------

TUniqueNameList::TSlot& TUniqueNameList::Force(const QString& aName, bool& aAdded) {
  const size_t hash = TNameEqComp()(aName);
  TSlot& slot = fNames.FindOrAdd(
      hash, [&](const TSlot& s) { return s.NameHash == hash && s.Name == aName; }, aAdded);
  if (aAdded) {
    slot.NameHash = hash;
    slot.Used = true;
    slot.Name = aName;
  }
  return slot;
}

bool TUniqueNameList::Contains(const QString& aName) const {
  if (fNames.Empty()) return false;
  const size_t hash = TNameEqComp()(aName);
  return fNames.Find(hash, [&](const TSlot& s) { return s.NameHash == hash && s.Name == aName; }) != nullptr;
}

void TUniqueNameList::Add(const QString& aName) {
  bool added = false;
  Force(aName, added).Counter = 0;
}

QString TUniqueNameList::ForceUniqueName(const QString& aName) {
  bool added = false;
  int32_t counter = Force(aName, added).Counter;
  if (added) return aName;
  QString base = aName;
  QString candidate;
  do {
    ++counter;
    const QString ending = QLatin1Char('.') + QString::number(counter);
    if (base.size() + ending.size() >= 64) base.truncate(std::max<qsizetype>(0, 63 - ending.size()));
    candidate = base + ending;
  } while (Contains(candidate));
  // Filing the candidate may move the slots: the name's slot is found again.
  Force(aName, added).Counter = counter;
  Force(candidate, added).Counter = 0;
  return candidate;
}

QString UniqueNameInList(const QStringList& aTaken, const QString& aName) {
  return UniqueNameInList(aName, [&](const QString& aCandidate) { return aTaken.contains(aCandidate); });
}

// ---- basic names -------------------------------------------------------------------------

namespace {

QString GlyphDotIndex(int32_t aIndex) { return Format(QStringLiteral("Glyph.%.3d"), {aIndex}); }

bool TooLongOrEmpty(const QString& aName) { return aName.isEmpty() || aName.size() > kMaxBasicGlyphNameLength; }

// Name lookups through the document's dictionary while it lives.
class TFastGlyphNameSearch {
 public:
  explicit TFastGlyphNameSearch(TFontContainer& aDocument) : fDocument(aDocument) {
    fDocument.BeginFastGlyphNameSearch();
  }
  ~TFastGlyphNameSearch() { fDocument.EndFastGlyphNameSearch(); }
  TFastGlyphNameSearch(const TFastGlyphNameSearch&) = delete;
  TFastGlyphNameSearch& operator=(const TFastGlyphNameSearch&) = delete;

 private:
  TFontContainer& fDocument;
};

// Renames inside a bracket of the document's own.
class TRenameBracket {
 public:
  explicit TRenameBracket(TFontContainer& aDocument) : fDocument(aDocument) { fDocument.BeginUpdate(); }
  ~TRenameBracket() {
    try {
      fDocument.EndUpdate(true);
    } catch (...) {
      // A listener's failure must not leave the destructor; the change
      // flags stay for the next dispatching end.
    }
  }
  TRenameBracket(const TRenameBracket&) = delete;
  TRenameBracket& operator=(const TRenameBracket&) = delete;

 private:
  TFontContainer& fDocument;
};

}  // namespace

QString TFontContainer::GenerateGlyphNameBasic(int32_t aIndex) {
  TGlyphContainer* glyph = Items(aIndex);
  const int32_t codepoint = glyph->PreferredCodePoint();
  // The layers are asked only for an unencoded glyph: reaching them is a
  // cache miss for nearly every glyph of an automatic naming.
  TGlyphLayerMaster* master = codepoint == -1 ? glyph->Layers().DefaultMaster() : nullptr;
  QString name;
  if (master) {
    if (aIndex == 0) {
      name = QStringLiteral(".notdef");
    } else if (!master->Outline().HasOutlines()) {
      const int width = master->Metrics().IntValueAW();
      if (aIndex == 1 && width == 0) name = QStringLiteral(".null");
      if (aIndex == 2 && width > 0) name = QStringLiteral("nonmarkingreturn");
    }
  }
  if (name.isEmpty() && codepoint != -1) name = DefaultGlyphNameOfCodepoint(codepoint);
  return name;
}

QString TFontContainer::GenerateGlyphNameBasicCo(int32_t aIndex) {
  TGlyphContainer* glyph = Items(aIndex);
  if (glyph->PreferredCodePoint() != -1) return QString();
  TGlyphLayerMaster* master = glyph->Layers().DefaultMaster();
  return master ? master->Outline().Elements().GenerateGlyphName() : QString();
}

QString TFontContainer::GenerateGlyphNameUnencoded(int32_t aIndex, const QString& aCurrentName) {
  QString name = GenerateGlyphNameBasic(aIndex);
  if (name.isEmpty()) name = GenerateGlyphNameBasicCo(aIndex);
  if (name.isEmpty() && !aCurrentName.isEmpty()) name = TComplexGlyphName::FriendlySpelling(aCurrentName);
  if (name.isEmpty() && !aCurrentName.isEmpty() && FilterNameCharacters(aCurrentName) == aCurrentName)
    name = aCurrentName;
  return name;
}

// ---- unique names ------------------------------------------------------------------------

QString UniqueGlyphName(const QString& aName, int32_t aIndex, const std::function<bool(const QString&)>& aTaken) {
  const QString name = aName.isEmpty() ? GlyphDotIndex(aIndex) : aName;
  if (!aTaken(name)) return name;
  QString base;
  int number = 0;
  if (!SplitNumericExtension(name, base, number)) {
    base = name;
    number = 0;
  }
  QString candidate;
  do {
    ++number;
    candidate = Format(QStringLiteral("%s.%.3d"), {base, number});
  } while (aTaken(candidate));
  return candidate;
}

QString TFontContainer::ForceUniqueGlyphName(TGlyphContainer* aGlyph, const QString& aName) {
  const QString name = aName.isEmpty() ? GlyphDotIndex(aGlyph->GlyphIndex()) : aName;
  TGlyphContainer* other = nullptr;
  // The name asked for may stay the glyph's own; a numbered one is new to all.
  return UniqueGlyphName(name, aGlyph->GlyphIndex(), [&](const QString& aCandidate) {
    return aCandidate == name ? GlyphByNameEx(aCandidate, aGlyph, other) : GlyphByName(aCandidate, other);
  });
}

void TFontContainer::ForceBasicUniqueGlyphNames() {
  TRenameBracket bracket(*this);
  TUniqueNameList names;
  for (int32_t i = 0; i < Count(); ++i) {
    TGlyphContainer* glyph = Items(i);
    QString name = Trim(glyph->Name());
    glyph->SetName(name);
    if (TooLongOrEmpty(name)) name = GenerateGlyphNameBasic(i);
    if (!TooLongOrEmpty(name)) glyph->SetName(names.ForceUniqueName(name));
  }
  for (int32_t i = 0; i < Count(); ++i) {
    TGlyphContainer* glyph = Items(i);
    if (!TooLongOrEmpty(Trim(glyph->Name()))) continue;
    QString name = GenerateGlyphNameBasicCo(i);
    if (TooLongOrEmpty(name)) name = glyph->ReleaseName().left(kMaxBasicGlyphNameLength);
    if (name.isEmpty()) name = Format(QStringLiteral("%s%d"), {QStringLiteral("glyph"), i});
    glyph->SetName(names.ForceUniqueName(name));
  }
}

void TFontContainer::ForceValidNames() {
  TRenameBracket bracket(*this);
  std::vector<QString> names(static_cast<size_t>(Count()));
  for (int32_t i = 0; i < Count(); ++i) {
    QString name = FilterNameCharacters(Items(i)->Name()).left(kMaxValidGlyphNameLength);
    if (name.isEmpty()) name = GlyphDotIndex(i);
    names[static_cast<size_t>(i)] = name;
  }
  // Encoded glyphs claim their names before unencoded ones; a number that
  // makes a name unique fits in the length too, cutting the name before it.
  QSet<QString> taken;
  for (bool encoded : {true, false})
    for (int32_t i = 0; i < Count(); ++i) {
      if (Items(i)->IsMapped() != encoded) continue;
      QString& name = names[static_cast<size_t>(i)];
      if (taken.contains(name)) {
        const QString base = name;
        for (int32_t n = 1; taken.contains(name); ++n) {
          const QString ending = QLatin1Char('.') + QString::number(n);
          name = base.left(kMaxValidGlyphNameLength - ending.size()) + ending;
        }
      }
      taken.insert(name);
    }
  for (int32_t i = 0; i < Count(); ++i) Items(i)->SetName(names[static_cast<size_t>(i)]);
  fFeatureSet->ForceValidNames();
  OpenTypeFeaturesChanged();
}

void TFontContainer::ForceValidPostScriptNames(bool aAsCFF, bool aReleaseNames) {
  TRenameBracket bracket(*this);
  QStringList names;
  names.reserve(Count());
  // Looked up in a set, and each name's numbering goes on from where it
  // stopped (names are only added here): one pass stays linear for a font of
  // 65,535 glyphs, where searching the list made it quadratic.
  QSet<QString> taken;
  taken.reserve(Count());
  QHash<QString, int32_t> nextNumber;
  int32_t nameless = 1;
  bool notdefKept = false;
  // A release name looks the parts of an unencoded glyph's name up by name:
  // in the dictionary, not by a scan of the font for each glyph (quadratic
  // on a font of many ligatures). No name changes until the names are set.
  {
    TFastGlyphNameSearch fast(*this);
    // Each glyph's release name once: a glyph named from its components takes
    // theirs, so a long chain of components costs its length, not its square.
    TReleaseNames releaseNames;
    for (int32_t i = 0; i < Count(); ++i) {
      TGlyphContainer* glyph = Items(i);
      QString candidate;
      if (!notdefKept && glyph->Name() == QLatin1String(".notdef")) {
        candidate = glyph->Name();
        notdefKept = true;
      } else if (fIsSymbol || !aReleaseNames) {
        candidate = MakeValidGlyphName(glyph->Name());
      } else {
        candidate = releaseNames.Of(*glyph);
      }
      if (aAsCFF) candidate = FilterNameCharacters(candidate);
      if (candidate.isEmpty()) candidate = Format(QStringLiteral("_%d"), {nameless++});
      QString name = candidate;
      if (taken.contains(name)) {
        int32_t& n = nextNumber[candidate];
        if (n == 0) n = 1;
        do {
          name = candidate + QLatin1Char('.') + QString::number(n++);
        } while (taken.contains(name));
      }
      // A name that stays is kept as the glyph holds it: an export's copy then
      // shares its names with the document instead of making each again.
      if (name == glyph->Name()) name = glyph->Name();
      taken.insert(name);
      names.append(name);
    }
  }
  for (int32_t i = 0; i < Count(); ++i) Items(i)->SetName(names[i]);
}

void TFontContainer::ClearGlyphNames() {
  TRenameBracket bracket(*this);
  for (TGlyphContainer* glyph : *this) glyph->SetName(QString());
}

void TFontContainer::StoreCodepointGlyphNamePairs(const QString& aFilename) {
  QByteArray bytes;
  for (const auto& character : *fCharacters) {
    TGlyphContainer* glyph = character->Glyph();
    if (!glyph) continue;
    const int64_t codepoint = character->Codepoint();
    const QString& name = glyph->Name();
    if (name.isEmpty() || codepoint < 32 || (codepoint >= 0xE000 && codepoint <= 0xF8FF)) continue;
    if (name == Format(QStringLiteral("uni%.4x"), {static_cast<long long>(codepoint)})) continue;
    bytes += Format(QStringLiteral("%.4x;%s"), {static_cast<long long>(codepoint), name}).toUtf8();
    bytes += "\r\n";
  }
  SaveFileSafely(aFilename, [&](TStream& aStream) { aStream.WriteBuffer(bytes.constData(), bytes.size()); });
}

}  // namespace qm
