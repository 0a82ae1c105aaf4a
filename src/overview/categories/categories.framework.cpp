/*
 * Keeps a tree of filters over a document's glyphs and characters, and recounts them only when
 * their inputs seem to have changed. RecalculateCategories opens a pass with a new token and walks
 * the tree from the root, each parent before its children. A category that takes part compares its
 * fingerprint with the one stored at its last successful recount. The manager's document hashes
 * are cached under the pass token, so categories asking for the same hash in one pass share one
 * computation. Executing is a separate path: it sets the caption and adds one row per match,
 * through the same match methods that the count uses.
 */
#include "overview/categories/categories.framework.h"

#include <algorithm>

#include "document/characterlist.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.charactermapedits.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphedits.h"
#include "overview/categories/categories.resultset.h"
#include "platform/localization.h"

namespace qm {

// ---- the list

bool TCategoryList::Visible() const {
  return std::any_of(fItems.begin(), fItems.end(), [](const auto& c) { return c->Visible(); });
}

// Categories with equal display names keep the order they were added in. DisplayName is worked out
// anew for each comparison, so the order follows the texts in force at the time of the call.
void TCategoryList::SortByDisplayName() {
  std::stable_sort(fItems.begin(), fItems.end(),
                   [](const auto& a, const auto& b) { return a->DisplayName() < b->DisplayName(); });
}

// Looks only at this list's own members, not at their children, and compares addresses. A category
// that is not found gives null and leaves the list as it was. The parent pointer of an extracted
// category is not reset.
std::unique_ptr<TAbstractCategory> TCategoryList::Extract(TAbstractCategory* aCategory) {
  auto it = std::find_if(fItems.begin(), fItems.end(), [&](const auto& c) { return c.get() == aCategory; });
  if (it == fItems.end()) return nullptr;
  // Ownership moves out before the erase, which would otherwise destroy the category.
  std::unique_ptr<TAbstractCategory> result = std::move(*it);
  fItems.erase(it);
  return result;
}

// ---- the base

TAbstractCategory::TAbstractCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : fParent(aParent), fManager(aManager) {}

TAbstractCategory::~TAbstractCategory() = default;

// Progress is tested before the counter because executable categories carry cfCounter from their
// constructor. With progress 3, undefined 2 and max 10 the text is "3(2!)/10"; with undefined 0 it
// is "3/10".
QString TAbstractCategory::DisplayProgress() const {
  if (!Has(TCategoryFlag::cfExecutable)) return QString();
  if (Has(TCategoryFlag::cfShowProgress)) {
    int32_t progress = 0, undefined = 0, max = 0;
    GetProgress(progress, undefined, max);
    if (undefined != 0) return QStringLiteral("%1(%2!)/%3").arg(progress).arg(undefined).arg(max);
    return QStringLiteral("%1/%2").arg(progress).arg(max);
  }
  if (Has(TCategoryFlag::cfCounter)) return QString::number(Count());
  return QString();
}

void TAbstractCategory::DoExecute(TResultSet&, TFontContainer&) {}
void TAbstractCategory::Calculate(TFontContainer&) {}

// Runs OnChange directly, before returning. Nothing is recounted or executed here.
void TAbstractCategory::NeedExecute() {
  if (fManager) fManager->Changed(this);
}

void TAbstractCategory::GetProgress(int32_t& aProgress, int32_t& aUndefined, int32_t& aMax) const {
  aProgress = 0;
  aUndefined = 0;
  aMax = 0;
}

void TAbstractCategory::GetMissingMembers(TFontContainer&, TMissingMembers&) const {}

uint64_t TAbstractCategory::GetInputFingerprint(TFontContainer&) { return 0; }

// Does not recount by itself; DoExecute decides that from cfExplicitCalculate.
void TAbstractCategory::Execute(TResultSet& aResultSet, TFontContainer& aFontContainer) {
  aResultSet.SetCaption(DisplayName());
  DoExecute(aResultSet, aFontContainer);
}

void TAbstractCategory::Recalculate(TFontContainer& aFontContainer) { Calculate(aFontContainer); }

// Compares Name, the unlocalised text, with exact case. The category the search starts from is not
// tested itself.
TAbstractCategory* TAbstractCategory::FindByName(const QString& aName) const {
  for (const auto& child : fSubCategories) {
    if (child->Name() == aName) return child.get();
    if (TAbstractCategory* found = child->FindByName(aName)) return found;
  }
  return nullptr;
}

// Builds the lookup key from the ancestors' names and the category's own. "Old Style" below
// "Serif" below the root gives "FontCategories.Serif.Old.Style".
QString TAbstractCategory::DisplayName() const {
  const QString name = Name();
  if (Has(TCategoryFlag::cfDoNotLocalize)) return name;
  QStringList path;
  // Stops before the topmost category, whose name is not part of a key. Walking upwards meets the
  // nearest ancestor first, hence the prepend.
  for (const TAbstractCategory* up = fParent; up && up->fParent; up = up->fParent)
    if (!up->Has(TCategoryFlag::cfVirtual) && !up->Name().isEmpty()) path.prepend(up->Name());
  QString key = QStringLiteral("FontCategories");
  if (!path.isEmpty()) key += QLatin1Char('.') + path.join(QLatin1Char('.'));
  key += QLatin1Char('.') + name;
  // Works on the joined key, so spaces and equals signs in ancestor names become dots too.
  key.replace(QLatin1Char(' '), QLatin1Char('.')).replace(QLatin1Char('='), QLatin1Char('.'));
  return TLocalizationManager::Instance().Text(key, name);
}

// ---- the kinds

TVirtualCategory::TVirtualCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TAbstractCategory(aParent, aManager) {
  Include(TCategoryFlag::cfVirtual);
}

// By default an executable category is recounted in full passes only; it joins the other passes
// once cfImplicitCalculateOutline is included.
TExecutableCategory::TExecutableCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TAbstractCategory(aParent, aManager) {
  Include(TCategoryFlag::cfExecutable);
  Include(TCategoryFlag::cfImplicitCalculateFull);
  Include(TCategoryFlag::cfCounter);
}

// Refuses the glyph and ends the pass at once, so a category that filters only characters pays for
// one call instead of one per glyph. MatchesCharacter does the same for glyph filters. An override
// can leave aStop alone, since the callers start it at false.
bool TExecutableCategory::MatchesGlyph(TGlyphContainer&, bool& aStop) {
  aStop = true;
  return false;
}

bool TExecutableCategory::MatchesCharacter(TCharacterContainer&, bool& aStop) {
  aStop = true;
  return false;
}

void TExecutableCategory::DoExecute(TResultSet& aResultSet, TFontContainer& aFontContainer) {
  // Such a category is brought up to date here, just before its rows are made.
  if (Has(TCategoryFlag::cfExplicitCalculate)) Recalculate(aFontContainer);
  bool stop = false;
  for (int32_t i = 0; i < aFontContainer.Count() && !stop; ++i) {
    TGlyphContainer* glyph = aFontContainer.Items(i);
    // The row is added before the loop tests stop, so a glyph that matches and also sets aStop is
    // still included.
    if (MatchesGlyph(*glyph, stop)) TRow::Create(aResultSet, glyph);
  }
  // Needed because the default MatchesGlyph leaves stop true, which would skip every character.
  stop = false;
  TCharacterList& characters = aFontContainer.Characters();
  for (int32_t i = 0; i < characters.Count() && !stop; ++i) {
    TCharacterContainer* character = characters[i];
    if (MatchesCharacter(*character, stop)) TRow::Create(aResultSet, character);
  }
}

// Must walk in the same way as DoExecute, or the count shown would differ from the number of rows.
// If both mode flags are set, the Unicode one decides, as it is applied last.
void TExecutableCategory::CountMatches(TFontContainer& aFontContainer) {
  if (Has(TCategoryFlag::cfSymbolMode)) SetVisible(aFontContainer.IsSymbol());
  if (Has(TCategoryFlag::cfUnicodeMode)) SetVisible(!aFontContainer.IsSymbol());
  // Counted aside, so a pass that raises keeps the previous count.
  int32_t count = 0;
  bool stop = false;
  for (int32_t i = 0; i < aFontContainer.Count() && !stop; ++i)
    if (MatchesGlyph(*aFontContainer.Items(i), stop)) ++count;
  stop = false;
  TCharacterList& characters = aFontContainer.Characters();
  for (int32_t i = 0; i < characters.Count() && !stop; ++i)
    if (MatchesCharacter(*characters[i], stop)) ++count;
  fCount = count;
}

void TExecutableCategory::Calculate(TFontContainer& aFontContainer) { CountMatches(aFontContainer); }

TDynamicParentCategory::TDynamicParentCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TExecutableCategory(aParent, aManager) {
  Include(TCategoryFlag::cfDynamicParent);
}

TDynamicChildCategory::TDynamicChildCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TExecutableCategory(aParent, aManager) {
  // The base constructor has already included this flag, so it has to be taken out here. Full
  // passes then skip the child's own recount but still visit the categories below it.
  Exclude(TCategoryFlag::cfImplicitCalculateFull);
  Include(TCategoryFlag::cfDynamicChild);
}

// ---- hashing

namespace {

// Rotates left. k must lie between 1 and 31, since a shift by 32 is undefined for a 32-bit value.
// Rot(0x80000001, 4) gives 0x18: the top bit comes back in as 8.
constexpr uint32_t Rot(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// Stirs one 12-byte block into the state. The sequence and the rotation counts define the hash, so
// a change to either changes the resulting values. Unsigned arithmetic wraps by design.
void Mix(uint32_t& a, uint32_t& b, uint32_t& c) {
  a -= c; a ^= Rot(c, 4);  c += b;
  b -= a; b ^= Rot(a, 6);  a += c;
  c -= b; c ^= Rot(b, 8);  b += a;
  a -= c; a ^= Rot(c, 16); c += b;
  b -= a; b ^= Rot(a, 19); a += c;
  c -= b; c ^= Rot(b, 4);  b += a;
}

// Closes the hash after the last block; only c is returned by the caller.
void Final(uint32_t& a, uint32_t& b, uint32_t& c) {
  c ^= b; c -= Rot(b, 14);
  a ^= c; a -= Rot(c, 11);
  b ^= a; b -= Rot(a, 25);
  c ^= b; c -= Rot(b, 16);
  a ^= c; a -= Rot(c, 4);
  b ^= a; b -= Rot(a, 14);
  c ^= b; c -= Rot(b, 24);
}

}  // namespace

// The byte-wise form of lookup3's hashlittle: the same value as its aligned
// word reads on a little-endian machine.
uint32_t HashLittle(const void* aKey, size_t aLength, uint32_t aInit) {
  const auto* k = static_cast<const uint8_t*>(aKey);
  uint32_t a, b, c;
  // The length is part of the start state, so keys that differ only in trailing zero bytes start
  // from different states.
  a = b = c = 0xdeadbeef + uint32_t(aLength) + aInit;
  // Shifts put the bytes together, so neither the alignment of the key nor the byte order of the
  // machine matters.
  auto word = [&](size_t at) {
    return uint32_t(k[at]) | uint32_t(k[at + 1]) << 8 | uint32_t(k[at + 2]) << 16 | uint32_t(k[at + 3]) << 24;
  };
  // Strictly greater, so a key that is not empty always leaves 1 to 12 bytes for the switch and
  // Final. 24 bytes take one round and leave 12; 25 take two and leave 1.
  while (aLength > 12) {
    a += word(0);
    b += word(4);
    c += word(8);
    Mix(a, b, c);
    aLength -= 12;
    k += 12;
  }
  // Enters at the number of bytes left and falls through to the first. With 5 left, k[4] goes into
  // b and k[3] to k[0] into a, without reading past the key.
  switch (aLength) {
    case 12: c += uint32_t(k[11]) << 24; [[fallthrough]];
    case 11: c += uint32_t(k[10]) << 16; [[fallthrough]];
    case 10: c += uint32_t(k[9]) << 8; [[fallthrough]];
    case 9: c += k[8]; [[fallthrough]];
    case 8: b += uint32_t(k[7]) << 24; [[fallthrough]];
    case 7: b += uint32_t(k[6]) << 16; [[fallthrough]];
    case 6: b += uint32_t(k[5]) << 8; [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += uint32_t(k[3]) << 24; [[fallthrough]];
    case 3: a += uint32_t(k[2]) << 16; [[fallthrough]];
    case 2: a += uint32_t(k[1]) << 8; [[fallthrough]];
    case 1: a += k[0]; break;
    case 0: return c;
  }
  Final(a, b, c);
  return c;
}

// The low byte is written first on any machine: U+0141 becomes 41 01. Case counts, and no Unicode
// normalisation takes place.
uint32_t StringHash(const QString& aText) {
  QByteArray bytes(aText.size() * 2, Qt::Uninitialized);
  for (int i = 0; i < aText.size(); ++i) {
    const char16_t unit = aText[i].unicode();
    bytes[2 * i] = char(unit & 0xFF);
    bytes[2 * i + 1] = char(unit >> 8);
  }
  return HashLittle(bytes.constData(), size_t(bytes.size()), 0);
}

// Letters fold to upper case, which places the characters between Z and a after them: "_" (95)
// sorts behind "b" (folded to 66). When one text begins with the other, the shorter comes first.
// Only the sign of the result has a meaning.
int CompareTextAscii(const QString& a, const QString& b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    char16_t ca = a[i].unicode(), cb = b[i].unicode();
    if (ca >= 'a' && ca <= 'z') ca = char16_t(ca - 32);
    if (cb >= 'a' && cb <= 'z') cb = char16_t(cb - 32);
    if (ca != cb) return int(ca) - int(cb);
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// ---- the manager

TCategoryManager::TCategoryManager() : fRootItem(std::make_unique<TRootCategory>(nullptr, this)) {}

TCategoryManager::~TCategoryManager() = default;

// The token is the only key, so one pass must stay with one font container. Token 0 means never
// filled; before the first pass each call therefore computes afresh. If aCompute raises, the cache
// is left unchanged.
uint64_t TCategoryManager::Cached(TCachedHash& aCache, const std::function<uint64_t()>& aCompute) {
  if (aCache.Token == fCurrentPassToken && aCache.Token != 0) return aCache.Hash;
  const uint64_t hash = FingerprintNonZero(aCompute());
  aCache.Hash = hash;
  aCache.Token = fCurrentPassToken;
  return hash;
}

namespace {
uint64_t Widened(int64_t aCount) { return uint64_t(aCount); }
}  // namespace

uint64_t TCategoryManager::GetGlyphNamesFingerprint(TFontContainer& aFontContainer) {
  return Cached(fGlyphNames, [&] {
    uint64_t h = 0;
    for (int32_t i = 0; i < aFontContainer.Count(); ++i) h = FingerprintMix(h, StringHash(aFontContainer.Items(i)->Name()));
    // Mixing 0 into 0 gives 0, so leading zero values leave no trace in h; the count at the end
    // still tells such lists apart.
    return FingerprintMix(h, Widened(aFontContainer.Count()));
  });
}

uint64_t TCategoryManager::GetAnchorClassesFingerprint(TFontContainer& aFontContainer) {
  return Cached(fAnchorClasses, [&] {
    const TAnchorClassList& classes = aFontContainer.FeatureSet().AnchorClasses();
    uint64_t h = 0;
    int64_t count = 0;
    for (TAnchorClass* anchorClass : classes) {
      // The address is mixed in beside the name, so replacing a class by another of the same name
      // shows.
      h = FingerprintMix(FingerprintMix(h, StringHash(anchorClass->Name())), FingerprintIdentity(anchorClass));
      ++count;
    }
    h = FingerprintMix(h, Widened(count));
    return FingerprintMix(h, FingerprintIdentity(&classes.EntryExitClass()));
  });
}

// Covers which glyphs have anchors, the class of each set, its used anchor count and its mark
// flag. Anchor positions are not mixed in, so a category that depends on them needs more than this
// value.
uint64_t TCategoryManager::GetAnchorsDataFingerprint(TFontContainer& aFontContainer) {
  return Cached(fAnchorsData, [&] {
    const TGlyphAnchors& anchors = aFontContainer.FeatureSet().Anchors();
    uint64_t h = 0;
    int64_t containers = 0, sets = 0;
    for (int32_t i = 0; i < anchors.Count(); ++i) {
      TAnchorContainer* container = anchors.Items(i);
      h = FingerprintMix(h, FingerprintIdentity(container->Glyph()));
      ++containers;
      for (const auto& set : container->VarAnchorSetList()) {
        h = FingerprintMix(h, FingerprintIdentity(set->AnchorClass));
        h = FingerprintMix(h, Widened(set->UsedAnchorCount()));
        h = FingerprintMix(h, set->Mark ? 1 : 0);
        ++sets;
      }
    }
    return FingerprintMix(FingerprintMix(h, Widened(containers)), Widened(sets));
  });
}

uint64_t TCategoryManager::GetScriptEnumsFingerprint(TFontContainer& aFontContainer) {
  return Cached(fScriptEnums, [&] {
    uint64_t h = 0;
    for (int32_t i = 0; i < aFontContainer.Count(); ++i)
      h = FingerprintMix(h, GlyphScript(*aFontContainer.Items(i)).Signature);
    return FingerprintMix(h, Widened(aFontContainer.Count()));
  });
}

uint64_t TCategoryManager::GetDocumentFingerprint(TFontContainer& aFontContainer) {
  return Cached(fDocument, [&] {
    uint64_t h = FingerprintMix(aFontContainer.FontId(), uint64_t(aFontContainer.ChangeSerial()));
    // The two edit counters take no font container, unlike the other values mixed in here.
    h = FingerprintMix(h, GlyphEditCount());
    h = FingerprintMix(h, CharacterMapEditCount());
    h = FingerprintMix(h, aFontContainer.IsSymbol() ? 1 : 0);
    return FingerprintMix(h, Widened(aFontContainer.Count()));
  });
}

namespace {
// Clears the given category as well as its descendants. Counts stay; only the stored fingerprint
// stops being valid.
void ForgetBelow(TAbstractCategory* aCategory) {
  aCategory->ClearFingerprint();
  for (const auto& child : aCategory->SubCategories()) ForgetBelow(child.get());
}
}  // namespace

void TCategoryManager::ForgetFingerprints() {
  if (fRootItem) ForgetBelow(fRootItem.get());
}

void TCategoryManager::RecalculateCategories(TFontContainer& aFontContainer, bool aFull) {
  // Makes the cached hashes of the previous pass stale. The first pass gets token 1, apart from
  // the 0 of an unfilled cache.
  ++fCurrentPassToken;
  fLastPassStopped = false;
  Visit(fRootItem.get(), aFontContainer, aFull);
}

void TCategoryManager::Visit(TAbstractCategory* aCategory, TFontContainer& aFontContainer, bool aFull) {
  // Once stopped, the flag is tested first, so StopRequested is not asked again while the
  // recursion unwinds.
  if (fLastPassStopped || (StopRequested && StopRequested())) {
    fLastPassStopped = true;
    return;
  }
  // A pass that is not full recounts only the outline categories; a full pass takes both kinds.
  const bool takesPart = (aFull && aCategory->Has(TCategoryFlag::cfImplicitCalculateFull)) ||
                         aCategory->Has(TCategoryFlag::cfImplicitCalculateOutline);
  if (takesPart) {
    try {
      uint64_t fp = aCategory->GetInputFingerprint(aFontContainer);
      // The category's own fingerprint has precedence. If this step leaves 0 as well, the category
      // is recounted in every pass.
      if (fp == 0 && aCategory->CountsFromDocumentOnly()) fp = GetDocumentFingerprint(aFontContainer);
      if (fp == 0 || !aCategory->HasFingerprint() || fp != aCategory->LastFingerprint()) {
        aCategory->Recalculate(aFontContainer);
        // Stored only after the recount succeeded, so a value never stands for counts that were
        // not made.
        aCategory->SetFingerprint(fp);
      }
    } catch (const std::exception& e) {
      // The category keeps its counts and recounts in the next pass.
      aCategory->ClearFingerprint();
      // An exception raised by the handler itself is not caught here and ends the pass.
      if (OnFailure) OnFailure(aCategory, QString::fromUtf8(e.what()));
    }
  }
  // Runs even when the category took no part, which is how the walk gets past the root. Children
  // added or removed by the recount above are already taken into account. A child must not change
  // its parent's list during its own recount, because this loop is iterating over it.
  for (const auto& child : aCategory->SubCategories()) Visit(child.get(), aFontContainer, aFull);
}

}  // namespace qm
