/*
 * Decides which characters and glyphs belong to the character, script and Unicode block
 * categories. The general-category filters look a code point up in the Unicode name database and
 * pass the result to a test from a table, while the script filters compare a glyph's script with
 * their own tag. The Unicode branch counts differently: the parent refreshes the undefined
 * characters and each block itself, adds up their counts, and later asks the blocks for their
 * rows. Its Calculate therefore has to run before its rows are requested.
 */
#include "overview/categories/category.chars.h"

#include <algorithm>

#include "document/characterlist.h"
#include "document/fontcontainer.h"
#include "document/fontcontainer.properties.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/utils.unicode.blocks.h"
#include "fontdata/utils.unicode.names.h"
#include "overview/categories/categories.resultset.h"
#include "shaping/shaping.unicodescripts.h"

namespace qm {

namespace {

using GC = TGeneralCategory;

// The character's general category; aListed false when the database lacks it.
GC CategoryOf(int64_t aCodepoint, bool& aListed) {
  // The range is tested on the 64-bit value before the cast, since a larger number would be cut
  // down and could name another character. Without the database nothing is listed, and every code
  // point from U+0020 up lands in "Other".
  const TUnicodeMapping* mapping =
      UnicodeNames && aCodepoint >= 0 && aCodepoint <= 0x10FFFF ? UnicodeNames->GetUnicodeCodePointInfo(int32_t(aCodepoint)) : nullptr;
  aListed = mapping != nullptr;
  return mapping ? mapping->GeneralCategory : GC::gcUnassigned;
}

bool In(GC c, std::initializer_list<GC> aSet) { return std::find(aSet.begin(), aSet.end(), c) != aSet.end(); }

struct TSubCategory {
  const char* Name;
  TCharacterSubCategory::TCategoryTest Test;
};

// Each general category appears in exactly one entry, so a character belongs to one sub-category
// only; a category added or moved must keep it that way. The lambdas capture nothing, which is
// what lets them convert to the plain function pointer in Test.
const TSubCategory kSubCategories[] = {
    {"Uppercase Letters", [](GC c, bool l) { return l && c == GC::gcUppercaseLetter; }},
    {"Lowercase Letters", [](GC c, bool l) { return l && c == GC::gcLowercaseLetter; }},
    {"Other Letters",
     [](GC c, bool l) { return l && In(c, {GC::gcTitlecaseLetter, GC::gcModifierLetter, GC::gcOtherLetter}); }},
    {"Numbers", [](GC c, bool l) { return l && In(c, {GC::gcDecimalNumber, GC::gcLetterNumber, GC::gcOtherNumber}); }},
    {"Currency Signs", [](GC c, bool l) { return l && c == GC::gcCurrencySymbol; }},
    {"Punctuation",
     [](GC c, bool l) {
       return l && In(c, {GC::gcConnectorPunctuation, GC::gcDashPunctuation, GC::gcOpenPunctuation,
                          GC::gcClosePunctuation, GC::gcInitialPunctuation, GC::gcFinalPunctuation,
                          GC::gcOtherPunctuation});
     }},
    {"Marks", [](GC c, bool l) { return l && In(c, {GC::gcNonspacingMark, GC::gcSpacingMark, GC::gcEnclosingMark}); }},
    {"Symbols", [](GC c, bool l) { return l && In(c, {GC::gcMathSymbol, GC::gcModifierSymbol, GC::gcOtherSymbol}); }},
    {"Separators",
     [](GC c, bool l) { return l && In(c, {GC::gcSpaceSeparator, GC::gcLineSeparator, GC::gcParagraphSeparator}); }},
    {"Other",
     [](GC c, bool l) {
       // The other tests demand a listed character, so without the first half an unlisted one
       // would appear in no sub-category.
       return !l || In(c, {GC::gcControl, GC::gcFormat, GC::gcSurrogate, GC::gcPrivateUse, GC::gcUnassigned});
     }},
};

}  // namespace

TAllCharacterCategory::TAllCharacterCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TExecutableCategory(aParent, aManager) {
  Include(TCategoryFlag::cfUnicodeMode);
}

// U+0020 is the first code point that counts, so a space is a member and a control code such as
// U+000D is not.
bool TAllCharacterCategory::MatchesCharacter(TCharacterContainer& aChar, bool&) { return aChar.Codepoint() >= 32; }

void TCharacterSubCategory::GetProgress(int32_t& aProgress, int32_t& aUndefined, int32_t& aMax) const {
  aProgress = Count();
  aUndefined = 0;
  aMax = GetMaxCount();
}

bool TCharacterSubCategory::MatchesCharacter(TCharacterContainer& aChar, bool&) {
  // Has to come before the test: listed control characters would otherwise pass as "Other", and
  // the sub-categories would hold more than "Characters" does.
  if (aChar.Codepoint() < 32) return false;
  bool listed = false;
  const GC category = CategoryOf(aChar.Codepoint(), listed);
  return fTest(category, listed);
}

void CreateCharacterSubCategories(TAbstractCategory* aParent) {
  for (const TSubCategory& sub : kSubCategories)
    TAbstractCategory::CreateChild<TCharacterSubCategory>(aParent, QString::fromLatin1(sub.Name), sub.Test);
}

TSymbolCategory::TSymbolCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TExecutableCategory(aParent, aManager) {
  Include(TCategoryFlag::cfSymbolMode);
}

// ---- scripts

TScriptsCategory::TScriptsCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TExecutableCategory(aParent, aManager) {
  // Calculate below sets no count for this node, so it goes without the counter.
  Exclude(TCategoryFlag::cfCounter);
  // The children are made once, here, and without the script table there are none. Later only
  // their visibility follows the font.
  if (UnicodeScripts)
    for (TOpenTypeScriptTag script : UnicodeScripts->ScriptValues()) CreateChild<TScriptCategory>(this, script);
}

void TScriptsCategory::Calculate(TFontContainer& aFontContainer) {
  SetVisible(!aFontContainer.IsSymbol());
  // Brings every glyph's cached script up to date in one fast-search bracket,
  // so the fingerprint and the children read fresh values cheaply.
  aFontContainer.BeginFastGlyphNameSearch();
  try {
    for (int32_t i = 0; i < aFontContainer.Count(); ++i) GlyphScript(*aFontContainer.Items(i));
  } catch (...) {
    // The bracket must be closed on this path too before the exception travels on.
    aFontContainer.EndFastGlyphNameSearch();
    throw;
  }
  aFontContainer.EndFastGlyphNameSearch();
}

TScriptCategory::TScriptCategory(TAbstractCategory* aParent, TCategoryManager* aManager, TOpenTypeScriptTag aScript)
    : TExecutableCategory(aParent, aManager),
      fScript(aScript),
      fDisplayName(ScriptNameOfTag(aScript)),
      fValid(IsKnownScriptTag(aScript)) {}

bool TScriptCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) { return GlyphScript(aGlyph) == fScript; }

uint64_t TScriptCategory::GetInputFingerprint(TFontContainer& aFontContainer) {
  // The manager's script fingerprint is shared by all script categories; mixing in the tag's
  // signature tells one script from another.
  return FingerprintNonZero(FingerprintMix(Manager()->GetScriptEnumsFingerprint(aFontContainer), fScript.Signature));
}

// ---- Unicode blocks

TUnicodeCategory::TUnicodeCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TDynamicParentCategory(aParent, aManager) {
  CreateChild<TInvalidCharactersCategory>(this);
  // A block's position in the table becomes its id. Each child keeps the address of its table
  // entry, so the table must outlive the tree and leave its entries where they are.
  if (UnicodeBlocks)
    for (int i = 0; i < UnicodeBlocks->Count(); ++i)
      CreateChild<TUnicodeBlockCategory>(this, &UnicodeBlocks->Items(i), i);
}

void TUnicodeCategory::Calculate(TFontContainer& aFontContainer) {
  SetVisible(!aFontContainer.IsSymbol());
  int32_t count = 0;
  // Each child is refreshed before its Count is read, because a block's Count only repeats the
  // result of its last Recount.
  for (const auto& child : SubCategories()) {
    if (auto* invalid = dynamic_cast<TInvalidCharactersCategory*>(child.get()))
      invalid->Calculate(aFontContainer);
    else if (auto* block = dynamic_cast<TUnicodeBlockCategory*>(child.get()))
      block->Recount(aFontContainer);
    count += child->Count();
  }
  fCount = count;
}

void TUnicodeCategory::DoExecute(TResultSet& aResultSet, TFontContainer& aFontContainer) {
  aResultSet.Groups().SetName(QStringLiteral("Unicode Blocks"));
  for (const auto& child : SubCategories()) {
    auto* block = dynamic_cast<TUnicodeBlockCategory*>(child.get());
    // The cast also filters out the undefined characters, which are no block. Count is the stored
    // number, so without an earlier Calculate every block is skipped and the result stays empty.
    if (!block || block->Count() <= 0) continue;
    // The caption is declared under the same number that the rows carry, which is how a row finds
    // its group name.
    aResultSet.Groups().Add(block->UnicodeBlockId(), block->Name());
    block->AddRows(aResultSet, aFontContainer, block->UnicodeBlockId());
  }
}

TUnicodeBlockCategory::TUnicodeBlockCategory(TAbstractCategory* aParent, TCategoryManager* aManager,
                                             const TUnicodeBlock* aUnicodeBlock, int32_t aUnicodeBlockId)
    : TDynamicChildCategory(aParent, aManager), fUnicodeBlock(aUnicodeBlock), fUnicodeBlockId(aUnicodeBlockId) {
  Include(TCategoryFlag::cfShowProgress);
  Include(TCategoryFlag::cfDoNotLocalize);
}

QString TUnicodeBlockCategory::Name() const { return fUnicodeBlock->BlockName; }

void TUnicodeBlockCategory::GetProgress(int32_t& aProgress, int32_t& aUndefined, int32_t& aMax) const {
  aProgress = fBlockAvailable;
  aUndefined = fBlockUndefined;
  aMax = fUnicodeBlock->CharCount;
}

bool TUnicodeBlockCategory::IsComplete() const { return fBlockAvailable == fUnicodeBlock->CharCount; }

bool TUnicodeBlockCategory::CanComplete() const {
  // Holds only if the whole block lies within U+D800 to U+DFFF. A block from U+DC00 to U+DFFF
  // qualifies and can never be completed.
  const bool surrogates = fUnicodeBlock->StartCode >= 0xD800 && fUnicodeBlock->EndCode <= 0xDFFF;
  return !IsComplete() && !surrogates;
}

// Walks the block in code point order, both ends included, and appends what the font could still
// map. Unassigned code points are passed over, as there is no character to add for them.
void TUnicodeBlockCategory::GetMissingMembers(TFontContainer& aFontContainer, TMissingMembers& aMembers) const {
  // Surrogates are listed as assigned, but a font that maps one maps no
  // character (the troubleshooting lists it as invalid).
  for (int32_t cp = fUnicodeBlock->StartCode; cp <= fUnicodeBlock->EndCode; ++cp)
    if (aFontContainer.GlyphIndexByCodepoint(cp) < 0 && IsUnicodeScalarValue(cp) && !IsUnassignedCodepoint(cp))
      aMembers.push_back(TMissingMember::FromCodepoint(cp));
}

int32_t TUnicodeBlockCategory::AddCharactersStartCodepoint() const { return fUnicodeBlock->StartCode; }

void TUnicodeBlockCategory::Recount(TFontContainer& aFontContainer) {
  // No list is passed, since only the two counts are kept.
  const TCharRangeInfo info =
      GetCharacterRangeEx(aFontContainer, fUnicodeBlock->StartCode, fUnicodeBlock->EndCode, nullptr);
  fBlockAvailable = info.CountDefined;
  fBlockUndefined = info.CountUndefined;
}

void TUnicodeBlockCategory::AddRows(TResultSet& aResultSet, TFontContainer& aFontContainer, int32_t aGroupId) const {
  TCharacterRange characters;
  // A range without characters leaves the result set untouched.
  if (GetCharacterRange(aFontContainer, fUnicodeBlock->StartCode, fUnicodeBlock->EndCode, &characters) == 0) return;
  // Create has already added the row to the result set, so the returned pointer serves only to set
  // the group.
  for (TCharacterContainer* character : characters) TRow::Create(aResultSet, character)->SetGroupId(aGroupId);
}

void TUnicodeBlockCategory::DoExecute(TResultSet& aResultSet, TFontContainer& aFontContainer) {
  // A block shown by itself declares no groups, so its rows stay at 0, the number a new row has
  // anyway.
  AddRows(aResultSet, aFontContainer, 0);
}

TInvalidCharactersCategory::TInvalidCharactersCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TDynamicChildCategory(aParent, aManager) {
  Include(TCategoryFlag::cfDoNotLocalize);
}

bool TInvalidCharactersCategory::MatchesCharacter(TCharacterContainer& aChar, bool&) {
  // Uses the same lower bound as "Characters", so undefined control codes are not reported.
  return aChar.Codepoint() >= 32 && aChar.IsUndefined();
}

}  // namespace qm
