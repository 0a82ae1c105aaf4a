// Glyph lookups of the document: by name (a hash probe inside a fast-name-
// search bracket, a scan outside), by an equivalent code-point spelling, by
// code point, by a written definition and by stable id.
#include "document/fontcontainer.h"

#include <cstring>
#include <unordered_set>

#include "document/glyphnameanalysis.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/utils.unicode.names.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"

namespace qm {

// Eight bytes of the name at a time, each folded in by a multiply: every
// open hashes each glyph's name and each name it looks up several times, and
// a byte at a time (or Qt's keyed string hash) cost more than the lookups.
size_t TNameEqComp::operator()(const QString& aName) const noexcept {
  const auto* bytes = reinterpret_cast<const unsigned char*>(aName.constData());
  size_t length = static_cast<size_t>(aName.size()) * sizeof(QChar);
  uint64_t hash = 0x9E3779B97F4A7C15ull ^ length;
  for (; length >= 8; bytes += 8, length -= 8) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
  }
  uint64_t tail = 0;
  for (size_t i = 0; i < length; ++i) tail |= uint64_t(bytes[i]) << (8 * i);
  hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ull;
  return static_cast<size_t>(hash ^ (hash >> 29));
}

// ---- the table of a fast name search ----------------------------------------------------

void TGlyphNameTable::Clear() { fTable.Clear(); }

void TGlyphNameTable::Reserve(size_t aCount) { fTable.Reserve(aCount); }

bool TGlyphNameTable::Insert(const QString& aName, TGlyphContainer* aGlyph) {
  if (!aGlyph) return false;
  const size_t hash = TNameEqComp()(aName);
  bool added = false;
  TSlot& slot =
      fTable.FindOrAdd(hash, [&](const TSlot& s) { return s.NameHash == hash && s.Name == aName; }, added);
  if (!added) return false;
  slot.NameHash = hash;
  slot.Glyph = aGlyph;
  slot.Name = aName;
  return true;
}

TGlyphContainer* TGlyphNameTable::Find(const QString& aName) const {
  if (fTable.Empty()) return nullptr;
  const size_t hash = TNameEqComp()(aName);
  const TSlot* slot = fTable.Find(hash, [&](const TSlot& s) { return s.NameHash == hash && s.Name == aName; });
  return slot ? slot->Glyph : nullptr;
}

void TGlyphNameTable::Forget(const std::vector<TGlyphContainer*>& aGone) {
  if (fTable.Empty() || aGone.empty()) return;
  const std::unordered_set<const TGlyphContainer*> gone(aGone.begin(), aGone.end());
  fTable.EraseIf([&](const TSlot& s) { return gone.count(s.Glyph) > 0; });
}

// ---- fast name search -------------------------------------------------------------------

void TFontContainer::FillGlyphNameDictionary() {
  fGlyphNameSearcher2.Clear();
  fGlyphNameSearcher2.Reserve(static_cast<size_t>(Count()));
  for (TGlyphContainer* glyph : *this) fGlyphNameSearcher2.Insert(glyph->Name(), glyph);  // the first one wins
}

void TFontContainer::BeginFastGlyphNameSearch() {
  if (fFastGlyphNameSearchCount == 0) {
    FillGlyphNameDictionary();
    fGlyphNameKeyMapValid = false;
  }
  ++fFastGlyphNameSearchCount;
}

void TFontContainer::EndFastGlyphNameSearch() {
  if (fFastGlyphNameSearchCount > 0) --fFastGlyphNameSearchCount;
  if (fFastGlyphNameSearchCount == 0) {
    fGlyphNameSearcher2.Clear();
    fGlyphNameKeyMap.clear();
    fGlyphNameKeyMapValid = false;
  }
}

// ---- by name ----------------------------------------------------------------------------

bool TFontContainer::GlyphByNameEx(const QString& aName, const TGlyphContainer* aCurrentGlyph,
                                   TGlyphContainer*& aGlyph) {
  aGlyph = nullptr;
  if (aName.isEmpty()) return false;
  // A name without blanks at its ends is asked as it is, with no copy.
  QString trimmed;
  const bool clean = aName.front().unicode() > 0x20 && aName.back().unicode() > 0x20;
  const QString& name = clean ? aName : (trimmed = Trim(aName));
  if (name.isEmpty()) return false;
  UpdateIndexes();
  if (fFastGlyphNameSearchCount > 0) {
    TGlyphContainer* found = fGlyphNameSearcher2.Find(name);
    if (!found) return false;
    // The dictionary keeps the first glyph of a name; when that is the glyph
    // to skip, another of the name can only be found by the scan.
    if (found != aCurrentGlyph || !aCurrentGlyph) {
      aGlyph = found;
      return true;
    }
  }
  for (TGlyphContainer* glyph : *this)
    if (glyph != aCurrentGlyph && glyph->Name() == name) {
      aGlyph = glyph;
      return true;
    }
  return false;
}

int32_t TFontContainer::GlyphIndexByName(const QString& aName) {
  TGlyphContainer* glyph;
  return GlyphByName(aName, glyph) ? glyph->GlyphIndex() : -1;
}

bool TFontContainer::GlyphByNameOrEquivalent(const QString& aName, TGlyphContainer*& aGlyph) {
  if (fFastGlyphNameSearchCount == 0) {
    BeginFastGlyphNameSearch();
    try {
      const bool result = GlyphByNameOrEquivalent(aName, aGlyph);
      EndFastGlyphNameSearch();
      return result;
    } catch (...) {
      EndFastGlyphNameSearch();
      throw;
    }
  }
  if (GlyphByName(aName, aGlyph)) return true;
  const QString key = TComplexGlyphName::CanonicalKey(aName);
  if (key.isEmpty()) return false;
  if (!fGlyphNameKeyMapValid) {
    fGlyphNameKeyMap.clear();
    for (TGlyphContainer* glyph : *this) {
      if (glyph->IsMapped() || glyph->Name().isEmpty()) continue;
      const QString own = TComplexGlyphName::CanonicalKey(glyph->Name());
      if (!own.isEmpty() && !fGlyphNameKeyMap.contains(own)) fGlyphNameKeyMap.insert(own, glyph);
    }
    fGlyphNameKeyMapValid = true;
  }
  aGlyph = fGlyphNameKeyMap.value(key, nullptr);
  return aGlyph != nullptr;
}

// ---- by code point, definition and stable id --------------------------------------------

bool TFontContainer::GlyphByCodepoint(int64_t aCodePoint, TGlyphContainer*& aGlyph) {
  aGlyph = nullptr;
  UpdateIndexes();
  int32_t index;
  if (!fCharacters->Find(aCodePoint, index)) return false;
  aGlyph = fCharacters->GetItem(index)->Glyph();
  return true;
}

int32_t TFontContainer::GlyphIndexByCodepoint(int64_t aCodepoint) {
  TGlyphContainer* glyph;
  return GlyphByCodepoint(aCodepoint, glyph) ? glyph->GlyphIndex() : -1;
}

bool TFontContainer::GlyphFromDefinition(const QString& aText, TGlyphContainer*& aGlyph) {
  aGlyph = nullptr;
  const QString text = Trim(aText);
  if (text.isEmpty()) return false;
  if (GlyphByName(text, aGlyph)) return true;
  // The shared glyph-name reader knows the published names and the "uni"
  // and "u" forms; a plain number is the one form it leaves.
  int32_t cp = CodepointFromGlyphNameText(text);
  if (cp < 0 && !TryParseIntegerLiteral(text, cp)) cp = -1;
  if (!IsUnicodeScalarValue(cp)) return false;
  return GlyphByCodepoint(cp, aGlyph);
}

bool TFontContainer::GlyphFromStableId(int64_t aStableId, TGlyphContainer*& aGlyph) {
  for (TGlyphContainer* glyph : *this)
    if (glyph->StableId() == aStableId) {
      aGlyph = glyph;
      return true;
    }
  aGlyph = nullptr;
  return false;
}

bool TFontContainer::GetGlyphNameByStableId(int64_t aStableId, QString& aName) {
  TGlyphContainer* glyph;
  const bool found = GlyphFromStableId(aStableId, glyph);
  aName = found ? glyph->Name() : QString();
  return found;
}

bool TFontContainer::GetStableIdByGlyphName(const QString& aName, int64_t& aStableId) {
  TGlyphContainer* glyph;
  const bool found = GlyphByName(aName, glyph);
  aStableId = found ? glyph->StableId() : 0;
  return found;
}

// ---- letter case of a name --------------------------------------------------------------

TGlyphNameExtendedInfo TFontContainer::GetGlyphNameInfo(const QString& aName) {
  TGlyphNameExtendedInfo result;
  result.GlyphName = aName;
  const TGlyphNameAndSuffix parts = TGlyphNameAndSuffix::FromGlyphName(aName);
  const QString suffix = parts.Suffix.mid(1);
  QStringList other;
  for (QString component : SplitDelimitedText(parts.Name, u'_')) {
    TGlyphContainer* glyph;
    if (GlyphByName(component, glyph) && glyph->IsMapped()) {
      const TUnicodeMapping* info = UnicodeNames ? UnicodeNames->GetUnicodeCodePointInfo(glyph->FirstCodePoint())
                                                 : nullptr;
      TGlyphContainer* counterpart = nullptr;
      if (info && info->GeneralCategory == TGeneralCategory::gcUppercaseLetter) {
        result.GNCase = result.GNCase == TGNCase::gncUndefined ? TGNCase::gncUpper
                        : result.GNCase == TGNCase::gncLower   ? TGNCase::gncMixed
                                                               : result.GNCase;
        // A letter without a counterpart has mapping 0, which is no character.
        if (info->LowercaseMapping > 0 && GlyphByCodepoint(info->LowercaseMapping, counterpart)) component = counterpart->Name();
      } else if (info && info->GeneralCategory == TGeneralCategory::gcLowercaseLetter) {
        result.GNCase = result.GNCase == TGNCase::gncUndefined ? TGNCase::gncLower
                        : result.GNCase == TGNCase::gncUpper   ? TGNCase::gncMixed
                                                               : result.GNCase;
        if (info->UppercaseMapping > 0 && GlyphByCodepoint(info->UppercaseMapping, counterpart)) component = counterpart->Name();
      }
    }
    ++result.Members;
    other.append(component);
  }
  result.GNOtherCase = other.join(QLatin1Char('_'));
  if (!suffix.isEmpty()) result.GNOtherCase += QLatin1Char('.') + suffix;
  return result;
}

// The same look-ups as the layers and lookups below ask them.
template <class TLookup>
static bool FoundAsCore(TGlyphCore*& aGlyph, TLookup aLookup) {
  TGlyphContainer* glyph = nullptr;
  const bool found = aLookup(glyph);
  aGlyph = glyph;
  return found;
}

bool TFontContainer::GlyphByName(const QString& aName, TGlyphCore*& aGlyph) {
  return FoundAsCore(aGlyph, [&](TGlyphContainer*& aFound) { return GlyphByName(aName, aFound); });
}

bool TFontContainer::GlyphByCodepoint(int64_t aCodePoint, TGlyphCore*& aGlyph) {
  return FoundAsCore(aGlyph, [&](TGlyphContainer*& aFound) { return GlyphByCodepoint(aCodePoint, aFound); });
}

bool TFontContainer::GlyphFromDefinition(const QString& aText, TGlyphCore*& aGlyph) {
  return FoundAsCore(aGlyph, [&](TGlyphContainer*& aFound) { return GlyphFromDefinition(aText, aFound); });
}

bool TFontContainer::GlyphFromStableId(int64_t aStableId, TGlyphCore*& aGlyph) {
  return FoundAsCore(aGlyph, [&](TGlyphContainer*& aFound) { return GlyphFromStableId(aStableId, aFound); });
}

}  // namespace qm
