/*
 * Lookup and ownership for composite definitions: a store owns its composites, and a composite
 * owns its members and alignments. The Add methods take ownership and return a plain pointer,
 * which stays valid while the lists grow, because they hold pointers to the objects, and ends with
 * the entry's removal or a Clear. Index getters raise EListError outside their range, while
 * searches by id, code point or name report a miss with -1 or null.
 */
#include "glyphtools/composites/compositedefinitions.h"

#include <algorithm>

#include "fontdata/adobeglyphlistunit.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/utils.unicode.names.h"
#include "foundation/utils.format.h"

namespace qm {

namespace {

[[noreturn]] void IndexError(const char* aWhat, int32_t aIndex, size_t aCount) {
  throw EListError(QStringLiteral("%1 index out of bounds (%2 of %3)").arg(QLatin1String(aWhat)).arg(aIndex).arg(aCount));
}

// The part before the first aWord (the whole rest when it does not occur);
// aRest keeps what follows the word.
QString CutAt(QString& aRest, const QString& aWord) {
  // The word itself is dropped from both parts. An empty aRest after the call tells FriendlyName's
  // loop that nothing is left.
  const qsizetype at = aRest.indexOf(aWord);
  if (at < 0) {
    QString all = aRest;
    aRest.clear();
    return all;
  }
  QString part = aRest.left(at);
  aRest = aRest.mid(at + aWord.size());
  return part;
}

}  // namespace

// ---- members

int32_t TCommonCompositeMember::GetGlyphMappings(int32_t aIndex) const {
  if (aIndex < 0 || size_t(aIndex) >= fCodePoints.size()) IndexError("Glyph mapping", aIndex, fCodePoints.size());
  return fCodePoints[size_t(aIndex)];
}

void TCommonCompositeMember::SetObjectId(const QString& aValue) { fObjectId = Trim(aValue); }

int32_t TCommonCompositeMember::MasterCodePoint() const {
  // -2 means not computed yet, while -1 is a kept answer of "none". Code points or names added
  // after the first call therefore no longer change the result.
  if (fMasterCodePoint != -2) return fMasterCodePoint;
  int32_t result = FirstCodePoint();
  if (result < 0) {
    result = -1;
    if (DefaultGlyphNames)
      for (const QString& name : GlyphNames) {
        // A suffixed name is looked up by its stem: "a.sc" is searched as "a".
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        const int32_t value = DefaultGlyphNames->GetUnicodeValue(Trim(dot < 0 ? name : name.left(dot)));
        if (value >= 0) {
          result = value;
          break;
        }
      }
  }
  fMasterCodePoint = result;
  return result;
}

// ---- definitions

TCommonCompositeMember* TCommonComposite::Add(std::unique_ptr<TCommonCompositeMember> aMember) {
  fMembers.push_back(std::move(aMember));
  return fMembers.back().get();
}

TCommonCompositeMember* TCommonComposite::Get(int32_t aIndex) const {
  if (aIndex < 0 || size_t(aIndex) >= fMembers.size()) IndexError("Member", aIndex, fMembers.size());
  return fMembers[size_t(aIndex)].get();
}

void TCommonComposite::Remove(TCommonCompositeMember* aMember) {
  // Matching is by address, and a pointer that is not in the list is ignored. Erasing frees the
  // member, so aMember dangles afterwards, and later members move down one index.
  auto it = std::find_if(fMembers.begin(), fMembers.end(), [aMember](const auto& m) { return m.get() == aMember; });
  if (it != fMembers.end()) fMembers.erase(it);
}

TCommonCompositeAlign* TCommonComposite::AddAlignment(std::unique_ptr<TCommonCompositeAlign> aAlign) {
  fAlignments.push_back(std::move(aAlign));
  return fAlignments.back().get();
}

TCommonCompositeAlign* TCommonComposite::GetAlignmentItem(int32_t aIndex) const {
  if (aIndex < 0 || size_t(aIndex) >= fAlignments.size()) IndexError("Alignment", aIndex, fAlignments.size());
  return fAlignments[size_t(aIndex)].get();
}

int32_t TCommonComposite::GetMemberCompositeGlyphMemberIndex(const QString& aId) const {
  const QString id = Trim(aId);
  if (id.isEmpty()) return -1;
  int32_t result = -1;
  for (size_t i = 0; i < fMembers.size(); ++i)
    if (fMembers[i]->ObjectId().compare(id, Qt::CaseInsensitive) == 0) result = int32_t(i);
  return result;
}

QString TCommonComposite::FriendlyName() const {
  // Code point 0 counts as unmapped here, like the default -1.
  if (CodePoint <= 0) return GlyphName;
  const QString name = UnicodeNames ? UnicodeNames->GetUnicode(CodePoint) : QString();
  QString result;
  if (!name.isEmpty()) {
    QString rest = name;
    // "LATIN CAPITAL LETTER U WITH DIAERESIS AND MACRON" splits into script "LATIN CAPITAL",
    // letter "U" and rest " DIAERESIS AND MACRON"; the loop below then builds "Udiaeresismacron".
    // With "SMALL" the letter is lowered first.
    const QString script = Trim(CutAt(rest, QStringLiteral("LETTER")));
    const QString letter = Trim(CutAt(rest, QStringLiteral("WITH")));
    if (script == QLatin1String("LATIN")) {
      result = ToTitleCaseName(letter.toLower());
    } else if (script == QLatin1String("LATIN CAPITAL")) {
      result = letter;
    } else if (script == QLatin1String("LATIN SMALL")) {
      result = letter.toLower();
    }
    if (!result.isEmpty()) {
      while (!rest.isEmpty()) result += Trim(CutAt(rest, QStringLiteral("AND"))).toLower();
      result.remove(QLatin1Char(' '));
    }
    // Names of other scripts, such as "CYRILLIC SMALL LETTER A", match none of the three prefixes
    // and are used whole in title case.
    if (result.isEmpty()) result = ToTitleCaseName(name.toLower());
  }
  return DefaultGlyphNameOfCodepointEx(CodePoint, result);
}

// ---- stores

TCommonComposite* TCommonCompositesInstance::Add(std::unique_ptr<TCommonComposite> aComposite) {
  fItems.push_back(std::move(aComposite));
  return fItems.back().get();
}

TCommonComposite* TCommonCompositesInstance::Get(int32_t aIndex) const {
  if (aIndex < 0 || size_t(aIndex) >= fItems.size()) IndexError("Composite", aIndex, fItems.size());
  return fItems[size_t(aIndex)].get();
}

void TCommonCompositesInstance::Remove(TCommonComposite* aComposite) {
  auto it = std::find_if(fItems.begin(), fItems.end(), [aComposite](const auto& c) { return c.get() == aComposite; });
  if (it != fItems.end()) fItems.erase(it);
}

TCommonComposite* TCommonCompositesInstance::GetByGlyphCodePoint(int32_t aCodePoint) const {
  // Composites without a code point hold -1, so a search for it would match one of those.
  if (aCodePoint < 0) return nullptr;
  TCommonComposite* result = nullptr;
  // The loop runs to the end on purpose: a definition added later takes precedence over an earlier
  // one with the same code point.
  for (const auto& item : fItems)
    if (item->CodePoint == aCodePoint) result = item.get();
  return result;
}

TCommonComposite* TCommonCompositesInstance::GetByGlyphName(const QString& aName) const {
  // Composites defined by code point alone have an empty name and would otherwise match.
  if (aName.isEmpty()) return nullptr;
  TCommonComposite* result = nullptr;
  for (const auto& item : fItems)
    if (item->GlyphName == aName) result = item.get();
  return result;
}

}  // namespace qm
