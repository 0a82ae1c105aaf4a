/*
 * Compares glyph sets with a font and turns the result into counts, rows and lists of missing
 * members. CreateRoot builds the tree of folders and sets, and each set adds its sections as
 * children. Calculate walks that tree, has each set recount itself and sums the counts upwards;
 * DoExecute on a folder walks it again and adds rows, with one group per set. The categories keep
 * plain pointers to the sets and sections, so that data must outlive the tree. Name lookups run
 * inside a TFastNameSearch opened by the method that starts the pass.
 */
#include "overview/categories/category.glyphsets.h"

#include <algorithm>

#include "document/characterlist.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/glyphnameanalysis.h"
#include "fontdata/fontdata.charactermapedits.h"
#include "fontdata/glyphsets.h"
#include "overview/categories/categories.resultset.h"

namespace qm {

namespace {

// The font's fast name lookups for the life of one pass.
class TFastNameSearch {
 public:
  // Begin and End are tied to the scope, so an early return, as in TGlyphSetCategory::DoExecute,
  // still ends the search. A folder calculated from its parent's Calculate opens its own inside
  // the parent's, so the pairs nest.
  explicit TFastNameSearch(TFontContainer& aFont) : fFont(aFont) { fFont.BeginFastGlyphNameSearch(); }
  ~TFastNameSearch() { fFont.EndFastGlyphNameSearch(); }
  // A copy would call End a second time for a single Begin.
  TFastNameSearch(const TFastNameSearch&) = delete;
  TFastNameSearch& operator=(const TFastNameSearch&) = delete;

 private:
  TFontContainer& fFont;
};

}  // namespace

TGlyphSetFolderCategory::TGlyphSetFolderCategory(TAbstractCategory* aParent, TCategoryManager* aManager,
                                                 const QString& aFolderName)
    : TExecutableCategory(aParent, aManager), fFolderName(aFolderName) {
  // An empty folder name is what marks the root. Nested folders drop the implicit calculation
  // because the root's Calculate already calls theirs.
  if (IsRoot())
    Include(TCategoryFlag::cfInitiallyCollapsed);
  else
    Exclude(TCategoryFlag::cfImplicitCalculateFull);
}

TGlyphSetFolderCategory* TGlyphSetFolderCategory::CreateRoot(TAbstractCategory* aParent, const TGlyphSets* aGlyphSets) {
  auto* root = CreateChild<TGlyphSetFolderCategory>(aParent, QString());
  const TGlyphSets* sets = aGlyphSets ? aGlyphSets : GlyphSets;
  // With neither an argument nor the application's sets, the root comes back without children, and
  // Visible() then keeps it hidden.
  if (!sets) return root;
  for (int i = 0; i < sets->Count(); ++i) {
    const TGlyphSet& set = sets->Items(i);
    TAbstractCategory* parent = root;
    if (!set.Folder.isEmpty()) {
      parent = nullptr;
      // The root's children are folders and sets mixed, hence the cast. The first set naming a
      // folder creates it and later ones join it: sets with folders A, B, A give two folders, the
      // first holding two sets.
      for (const auto& child : root->SubCategories()) {
        auto* folder = dynamic_cast<TGlyphSetFolderCategory*>(child.get());
        if (folder && CompareTextAscii(folder->FolderName(), set.Folder) == 0) {
          parent = folder;
          break;
        }
      }
      // New folders always hang directly under the root, which keeps the tree at one folder level.
      // The name is not empty here, so such a folder cannot be mistaken for a root.
      if (!parent) parent = CreateChild<TGlyphSetFolderCategory>(root, set.Folder);
    }
    // A null section means the whole set; the constructor then creates the section children
    // itself.
    CreateChild<TGlyphSetCategory>(parent, &set, nullptr);
  }
  return root;
}

uint64_t TGlyphSetFolderCategory::GetInputFingerprint(TFontContainer& aFontContainer) {
  // Folders below the root answer 0. FingerprintNonZero keeps the root's own result away from that
  // value.
  if (!IsRoot()) return 0;
  // Mixes what the counts and the visibility depend on: glyph names, character map edits, the
  // number of characters and the symbol flag. Anything new that Calculate or Recount reads belongs
  // in here too, or old counts would be taken as current.
  uint64_t fp = FingerprintMix(Manager()->GetGlyphNamesFingerprint(aFontContainer), CharacterMapEditCount());
  fp = FingerprintMix(fp, uint64_t(aFontContainer.Characters().Count()));
  fp = FingerprintMix(fp, aFontContainer.IsSymbol() ? 1 : 0);
  return FingerprintNonZero(fp);
}

QString TGlyphSetFolderCategory::Name() const { return IsRoot() ? QStringLiteral("Glyph Sets") : fFolderName; }

bool TGlyphSetFolderCategory::Visible() const {
  return TExecutableCategory::Visible() && SubCategories().Count() > 0;
}

void TGlyphSetFolderCategory::Calculate(TFontContainer& aFontContainer) {
  // A symbol font hides the branch, yet the counts below are still worked out.
  SetVisible(!aFontContainer.IsSymbol());
  TFastNameSearch search(aFontContainer);
  int32_t count = 0;
  // Each child is brought up to date before its Count() is added. The total sums the sets and not
  // distinct glyphs: a glyph that belongs to two sets counts twice.
  for (const auto& child : SubCategories()) {
    if (auto* folder = dynamic_cast<TGlyphSetFolderCategory*>(child.get()))
      folder->Calculate(aFontContainer);
    else if (auto* set = dynamic_cast<TGlyphSetCategory*>(child.get()))
      set->Recount(aFontContainer);
    count += child->Count();
  }
  fCount = count;
}

void TGlyphSetFolderCategory::DoExecute(TResultSet& aResultSet, TFontContainer& aFontContainer) {
  aResultSet.SetHasCustomOrder(true);
  aResultSet.Groups().SetName(DisplayName());
  int32_t groupId = 0, order = 0;
  TFastNameSearch search(aFontContainer);
  ExecuteInto(aResultSet, aFontContainer, groupId, order);
}

// Group id and order are references, so numbering runs on through nested folders: a folder with
// two sets uses groups 0 and 1, and the set after it gets 2.
void TGlyphSetFolderCategory::ExecuteInto(TResultSet& aResultSet, TFontContainer& aFontContainer, int32_t& aGroupId,
                                          int32_t& aOrder) {
  for (const auto& child : SubCategories()) {
    if (auto* folder = dynamic_cast<TGlyphSetFolderCategory*>(child.get())) {
      folder->ExecuteInto(aResultSet, aFontContainer, aGroupId, aOrder);
    } else if (auto* set = dynamic_cast<TGlyphSetCategory*>(child.get())) {
      aResultSet.Groups().Add(aGroupId, set->GlyphSet()->Name);
      // Passes the full member range, so sections make no groups here. For an empty set the last
      // index is -1 and no row results, but its group and id are still used up.
      set->AddRows(aResultSet, aFontContainer, 0, int32_t(set->GlyphSet()->Members.size()) - 1, aGroupId, aOrder);
      ++aGroupId;
    }
  }
}

TGlyphSetCategory::TGlyphSetCategory(TAbstractCategory* aParent, TCategoryManager* aManager,
                                     const TGlyphSet* aGlyphSet, const TGlyphSetSection* aSection)
    : TDynamicChildCategory(aParent, aManager), fGlyphSet(aGlyphSet), fSection(aSection) {
  Include(TCategoryFlag::cfShowProgress);
  Include(TCategoryFlag::cfDoNotLocalize);
  // Section children are created with a section, so they skip this block and the recursion ends
  // after one level.
  if (!aSection) {
    for (const auto& section : aGlyphSet->Sections) CreateChild<TGlyphSetCategory>(this, aGlyphSet, section.get());
    if (!aGlyphSet->Sections.empty()) Include(TCategoryFlag::cfInitiallyCollapsed);
  }
}

QString TGlyphSetCategory::Name() const { return fSection ? fSection->Name : fGlyphSet->Name; }

int32_t TGlyphSetCategory::First() const { return fSection ? fSection->StartIndex : 0; }

// The range is inclusive: a section starting at 10 with 5 members ends at 14. An empty set gives
// -1, so loops from First() to Last() do not run.
int32_t TGlyphSetCategory::Last() const {
  return fSection ? fSection->StartIndex + fSection->Count - 1 : int32_t(fGlyphSet->Members.size()) - 1;
}

void TGlyphSetCategory::GetProgress(int32_t& aProgress, int32_t& aUndefined, int32_t& aMax) const {
  aProgress = fAvailable;
  aUndefined = 0;
  // The +1 comes from the inclusive range: 10..14 is 5, and an empty set gives 0.
  aMax = Last() - First() + 1;
}

// Opens no fast name search of its own; TGlyphSetFolderCategory::Calculate holds one around the
// call.
void TGlyphSetCategory::Recount(TFontContainer& aFontContainer) {
  int32_t available = 0, missingCodepoints = 0, missingNames = 0;
  // Section bounds come from the set's data, so they are clamped to the member list before it is
  // indexed.
  const int32_t last = std::min(Last(), int32_t(fGlyphSet->Members.size()) - 1);
  for (int32_t i = std::max(First(), 0); i <= last; ++i) {
    const TGlyphSetMember& member = fGlyphSet->Members[size_t(i)];
    if (member.Kind == TGlyphSetMemberKind::gmkCodepoint) {
      if (aFontContainer.GlyphIndexByCodepoint(member.Codepoint) >= 0)
        ++available;
      else
        ++missingCodepoints;
    } else {
      TGlyphContainer* glyph = nullptr;
      if (aFontContainer.GlyphByNameOrEquivalent(member.GlyphName, glyph))
        ++available;
      else
        ++missingNames;
    }
  }
  fAvailable = available;
  fMissingCodepoints = missingCodepoints;
  fMissingGlyphNames = missingNames;
  // Sections count their own ranges separately. The set's own count is not their sum, so members
  // before the first section are still included in it.
  for (const auto& child : SubCategories())
    if (auto* section = dynamic_cast<TGlyphSetCategory*>(child.get())) section->Recount(aFontContainer);
}

void TGlyphSetCategory::AddRows(TResultSet& aResultSet, TFontContainer& aFontContainer, int32_t aFirst,
                                int32_t aLast, int32_t aGroupId, int32_t& aOrder) const {
  aLast = std::min(aLast, int32_t(fGlyphSet->Members.size()) - 1);
  for (int32_t i = std::max(aFirst, 0); i <= aLast; ++i) {
    const TGlyphSetMember& member = fGlyphSet->Members[size_t(i)];
    TRow* row = nullptr;
    if (member.Kind == TGlyphSetMemberKind::gmkGlyphName) {
      TGlyphContainer* glyph = nullptr;
      if (aFontContainer.GlyphByNameOrEquivalent(member.GlyphName, glyph)) row = TRow::Create(aResultSet, glyph);
    } else if (TCharacterContainer* character = aFontContainer.CharacterByCodepoint(member.Codepoint)) {
      row = TRow::Create(aResultSet, character);
    }
    if (row) {
      row->SetOrder(aOrder);
      row->SetGroupId(aGroupId);
    }
    // Advances for absent members too, so a row's order is its place in the set: with A, B and C
    // where B is missing, the rows get 0 and 2.
    ++aOrder;
  }
}

void TGlyphSetCategory::DoExecute(TResultSet& aResultSet, TFontContainer& aFontContainer) {
  aResultSet.SetHasCustomOrder(true);
  int32_t order = 0;
  TFastNameSearch search(aFontContainer);
  // A section, or a set without sections, is one plain range in group 0, and no groups are named.
  if (fSection || fGlyphSet->Sections.empty()) {
    AddRows(aResultSet, aFontContainer, First(), Last(), 0, order);
    return;
  }
  TResultSetGroups& groups = aResultSet.Groups();
  groups.SetName(fGlyphSet->Name);
  const int32_t firstStart = fGlyphSet->Sections.front()->StartIndex;
  int32_t groupId = 0;
  // Members ahead of the first section get a group under the set's own name. If that section
  // starts at 4, members 0..3 go to group 0 and the sections to 1, 2 and so on; if it starts at 0,
  // the sections begin at group 0.
  if (firstStart > 0) {
    groups.Add(0, fGlyphSet->Name);
    groupId = 1;
  }
  for (size_t s = 0; s < fGlyphSet->Sections.size(); ++s) groups.Add(groupId + int32_t(s), fGlyphSet->Sections[s]->Name);
  // When the first section starts at 0 the range is 0..-1, and nothing is added.
  AddRows(aResultSet, aFontContainer, 0, firstStart - 1, 0, order);
  for (size_t s = 0; s < fGlyphSet->Sections.size(); ++s) {
    const TGlyphSetSection& section = *fGlyphSet->Sections[s];
    AddRows(aResultSet, aFontContainer, section.StartIndex, section.StartIndex + section.Count - 1,
            groupId + int32_t(s), order);
  }
}

// Appends to aMembers without clearing it, so a caller can collect from several categories in one
// list.
void TGlyphSetCategory::GetMissingMembers(TFontContainer& aFontContainer, TMissingMembers& aMembers) const {
  TFastNameSearch search(aFontContainer);
  const int32_t last = std::min(Last(), int32_t(fGlyphSet->Members.size()) - 1);
  for (int32_t i = std::max(First(), 0); i <= last; ++i) {
    const TGlyphSetMember& member = fGlyphSet->Members[size_t(i)];
    if (member.Kind == TGlyphSetMemberKind::gmkCodepoint) {
      if (aFontContainer.GlyphIndexByCodepoint(member.Codepoint) < 0)
        aMembers.push_back(TMissingMember::FromCodepoint(member.Codepoint));
      continue;
    }
    TGlyphContainer* glyph = nullptr;
    if (aFontContainer.GlyphByNameOrEquivalent(member.GlyphName, glyph)) continue;
    QString name = TComplexGlyphName::FriendlySpelling(member.GlyphName);
    // Without a friendly spelling the set's own name is used, so the entry is never blank because
    // of the conversion.
    if (name.isEmpty()) name = member.GlyphName;
    // A negative Codepoint marks an entry made from a name. Comparing the friendly spellings
    // merges two members that end up with the same name, also against entries the caller already
    // had.
    const bool known = std::any_of(aMembers.begin(), aMembers.end(),
                                   [&](const TMissingMember& m) { return m.Codepoint < 0 && m.GlyphName == name; });
    if (!known) aMembers.push_back(TMissingMember::FromGlyphName(name));
  }
}

}  // namespace qm
