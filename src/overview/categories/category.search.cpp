/*
 * Prepares a query once and then tests glyphs against it, for two users. The search category runs
 * the test while it recalculates, collects the matching glyphs and answers from that list
 * afterwards. The find helper either hands the query to that category or walks the grid's cells
 * from the selection to the next match. PrepareQuery has to run before IncludeGlyph, because it
 * narrows the fields, strips the wildcard and sorts the code points that the test relies on.
 */
#include "overview/categories/category.search.h"

#include <QLocale>

#include <algorithm>

#include "document/characterlist.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/utils.unicode.names.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "foundation/utils.uiservice.h"

namespace qm {

namespace {

// Works on code points rather than UTF-16 units, so a character above U+FFFF, which takes two
// QChars, still counts as a single-character query.
std::vector<uint32_t> CodePointsOf(const QString& aText) {
  std::vector<uint32_t> result;
  for (char32_t c : aText.toUcs4()) result.push_back(uint32_t(c));
  return result;
}

}  // namespace

// ---- the query

void TPreparedQuery::PrepareQuery(TFontContainer* aFontContainer, const QString& aQuery, TSearchFields aFields,
                                  TSearchFlags aFlags) {
  fFontContainer = aFontContainer;
  fProcessFields = aFields;
  fProcessFlags = aFlags;
  fProcessQuery = aQuery;
  fUnicodeRange.Clear();
  const std::vector<uint32_t> codepoints = CodePointsOf(aQuery);

  // A query of exactly one code point overrides the other fields. A longer one drops this field
  // and goes on to the rest.
  if (fProcessFields.Contains(TSearchField::sfiCharacter)) {
    if (codepoints.size() == 1) {
      fProcessFields = TSearchFields{TSearchField::sfiCharacter};
      fProcessChar = codepoints[0];
      const int32_t index = fFontContainer ? fFontContainer->GlyphIndexByCodepoint(fProcessChar) : -1;
      // When the character leads to a named glyph, the test becomes a case-sensitive prefix of
      // that name: a glyph named "a" also brings in "a.sc" and "aacute". Otherwise the character
      // itself is compared.
      if (index >= 0 && !fFontContainer->Items(index)->Name().isEmpty()) {
        fProcessFields = TSearchFields{TSearchField::sfiGlyphName};
        fProcessFlags = TSearchFlags{TSearchFlag::sflCaseSensitive, TSearchFlag::sflBeginsWith};
        fProcessQuery = fFontContainer->Items(index)->Name();
      }
      // Leaves before the wildcard step, so a glyph name taken from the font is never shortened.
      return;
    }
    fProcessFields.Exclude(TSearchField::sfiCharacter);
  }
  if (fProcessFields.Contains(TSearchField::sfiGlyphIndex)) {
    bool ok = false;
    // "#12" asks for glyph index 12 and nothing else. A bare "#" is too short to count and stays
    // ordinary text.
    const int number = aQuery.size() > 1 && aQuery.startsWith(QLatin1Char('#')) ? aQuery.mid(1).toInt(&ok, 10) : -1;
    // toInt accepts a leading plus sign, so "#+12" has to be turned away separately; "#-1" fails
    // the range test.
    if (ok && number >= 0 && !aQuery.mid(1).startsWith(QLatin1Char('+'))) {
      fGlyphIndex = number;
      fProcessFields = TSearchFields{TSearchField::sfiGlyphIndex};
      return;
    }
    fProcessFields.Exclude(TSearchField::sfiGlyphIndex);
  }
  if (fProcessFields.Contains(TSearchField::sfiUnicode)) {
    // IncludeGlyph looks these values up with a binary search, which needs them sorted.
    if (fUnicodeRange.TryAssignCharactersEx(aQuery))
      fUnicodeRange.SortAndRemoveDuplicates();
    else
      fProcessFields.Exclude(TSearchField::sfiUnicode);
  }
  // "abc*" becomes the prefix "abc" and "*abc" the ending "abc". The length test keeps a lone "*"
  // as text, since stripping it would leave an empty query.
  if (fProcessQuery.size() > 1) {
    if (fProcessQuery.endsWith(QLatin1Char('*'))) {
      fProcessFlags.Include(TSearchFlag::sflBeginsWith);
      fProcessQuery.chop(1);
    } else if (fProcessQuery.startsWith(QLatin1Char('*'))) {
      fProcessFlags.Include(TSearchFlag::sflEndsWith);
      fProcessQuery.remove(0, 1);
    }
  }
}

// The flags have a fixed precedence: prefix, then ending, then whole text, and containment when
// none of them is set. An empty text never matches, whatever the query.
bool TPreparedQuery::TextMatches(const QString& aText) const {
  if (aText.isEmpty()) return false;
  const bool exact = fProcessFlags.Contains(TSearchFlag::sflCaseSensitive);
  if (!exact && fProcessFlags.Contains(TSearchFlag::sflWholeWords) &&
      !fProcessFlags.Contains(TSearchFlag::sflBeginsWith) && !fProcessFlags.Contains(TSearchFlag::sflEndsWith))
    return CompareTextAscii(aText, fProcessQuery) == 0;
  // Both sides are lowered with the same locale, so language-specific case rules apply equally to
  // name and query.
  const QLocale locale = QLocale::system();
  const QString text = exact ? aText : locale.toLower(aText);
  const QString query = exact ? fProcessQuery : locale.toLower(fProcessQuery);
  if (fProcessFlags.Contains(TSearchFlag::sflBeginsWith)) return text.startsWith(query);
  if (fProcessFlags.Contains(TSearchFlag::sflEndsWith)) return text.endsWith(query);
  if (fProcessFlags.Contains(TSearchFlag::sflWholeWords)) return text == query;
  return text.contains(query);
}

// The fields are alternatives: the first one that hits decides, and a glyph fails only after each
// field tested here has missed.
bool TPreparedQuery::IncludeGlyph(TGlyphContainer& aGlyph) const {
  const TCharacterSelection& codepoints = aGlyph.CodePoints();
  if (fProcessFields.Contains(TSearchField::sfiCharacter))
    for (int i = 0; i < codepoints.Count(); ++i)
      if (uint32_t(codepoints[i]) == fProcessChar) return true;
  if (fProcessFields.Contains(TSearchField::sfiGlyphIndex) && aGlyph.GlyphIndex() == fGlyphIndex) return true;
  if (fProcessFields.Contains(TSearchField::sfiUnicode)) {
    const std::vector<int32_t>& range = fUnicodeRange.Values();
    for (int i = 0; i < codepoints.Count(); ++i)
      if (std::binary_search(range.begin(), range.end(), codepoints[i])) return true;
  }
  if (fProcessFields.Contains(TSearchField::sfiGlyphName) && TextMatches(aGlyph.Name())) return true;
  // Only the first code point's Unicode name is compared, and unmapped glyphs have none to offer.
  if (fProcessFields.Contains(TSearchField::sfiPostcriptName) && aGlyph.IsMapped() && UnicodeNames &&
      TextMatches(UnicodeNames->GetUnicode(aGlyph.FirstCodePoint())))
    return true;
  return false;
}

// ---- the category

TSearchCategory::TSearchCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TExecutableCategory(aParent, aManager) {
  Include(TCategoryFlag::cfExplicitCalculate);
  Include(TCategoryFlag::cfDoNotLocalize);
  // Hidden until SetQuery supplies something to list.
  SetVisible(false);
}

QString TSearchCategory::Name() const {
  QString name = QStringLiteral("Search \"") + fActiveQuery + QLatin1Char('"');
  const std::vector<uint32_t> codepoints = CodePointsOf(fActiveQuery);
  // Up to three characters are also spelled out as code points, which tells lookalikes apart. The
  // left-to-right mark keeps the bracket in place after right-to-left text.
  if (codepoints.size() <= 3) {
    QStringList parts;
    for (uint32_t cp : codepoints) parts << FormatIntegerAsCodePoint(int32_t(cp));
    name += QChar(0x200E) + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
  }
  return name;
}

// Only stores and prepares the query; the result list keeps its former glyphs until the next
// Calculate. The active fields and flags stay as passed in, because PrepareQuery narrows its own
// copies.
void TSearchCategory::SetQuery(TFontContainer* aFontContainer, const QString& aQuery, TSearchFields aFields,
                               TSearchFlags aFlags) {
  fActiveFields = aFields;
  fActiveFlags = aFlags;
  fActiveQuery = aQuery;
  SetVisible(true);
  fPreparedQuery.PrepareQuery(aFontContainer, aQuery, aFields, aFlags);
}

// While fCalculating is set, Matches tests glyphs and records the hits; at other times it only
// looks them up. The flag must therefore be cleared on an exception too, or later lookups would
// keep adding to the list.
void TSearchCategory::Calculate(TFontContainer& aFontContainer) {
  fResult.Clear();
  fCalculating = true;
  try {
    TExecutableCategory::Calculate(aFontContainer);
  } catch (...) {
    fCalculating = false;
    throw;
  }
  fCalculating = false;
}

// Outside a calculation the answer comes from the stored list, so it agrees with Count even if a
// glyph has been renamed since.
bool TSearchCategory::Matches(TGlyphContainer& aGlyph) {
  if (!fCalculating) return fResult.IndexOf(&aGlyph) >= 0;
  if (!fPreparedQuery.IncludeGlyph(aGlyph)) return false;
  fResult.Add(&aGlyph);
  return true;
}

bool TSearchCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) {
  // Mapped glyphs are found through their characters.
  if (aGlyph.IsMapped()) return false;
  return Matches(aGlyph);
}

// A character without a glyph is never a match.
bool TSearchCategory::MatchesCharacter(TCharacterContainer& aChar, bool&) {
  return aChar.Glyph() && Matches(*aChar.Glyph());
}

// ---- the find

TFontOverViewFrmSearchHelper::TFontOverViewFrmSearchHelper(ISearchHost& aHost) : fHost(aHost) {
  // Looks only at the root's direct children and takes the first search category. Without one,
  // fSearchCat stays null and listing returns false.
  for (const auto& child : aHost.CategoryManager().RootItem()->SubCategories())
    if (auto* search = dynamic_cast<TSearchCategory*>(child.get())) {
      fSearchCat = search;
      break;
    }
}

bool TFontOverViewFrmSearchHelper::Find(const QString& aQuery, TSearchFields aFields, TSearchFlags aFlags,
                                        TSearchScope aScope, TSearchPerformAction aAction) {
  if (aAction == TSearchPerformAction::spaList) {
    if (!fSearchCat) return false;
    fSearchCat->SetQuery(fHost.FontContainer(), aQuery, aFields, aFlags);
    fSearchCat->NeedExecute();
    // The flag comes from the caller and is read back from the category, so the callback fires
    // after the new query is in place.
    if (fSearchCat->ActiveFlags().Contains(TSearchFlag::sflQueryChanged) && OnQueryChanged) OnQueryChanged(this);
    return true;
  }
  if (SearchInGrid(aQuery, aFields, aFlags, aScope, aAction)) return true;
  const QString notFound = SafeFormat(QStringLiteral("Could not find \"%s\"."), {aQuery});
  // Only next and previous offer to start over, as first and last have already covered the whole
  // grid. Declining returns false without a further message.
  if (aAction == TSearchPerformAction::spaFindNext || aAction == TSearchPerformAction::spaFindPrevious) {
    const bool next = aAction == TSearchPerformAction::spaFindNext;
    const QString question =
        next ? SafeFormat(QStringLiteral("Could not find next occurrence of \"%s\". Do you want to restart from the "
                                         "beginning?"),
                          {aQuery})
             : SafeFormat(QStringLiteral("Could not find previous occurrence of \"%s\". Do you want to restart from "
                                         "the end?"),
                          {aQuery});
    if (!fHost.UI().AskYesNo(question, TMsgDlgType::mtConfirmation)) return false;
    if (SearchInGrid(aQuery, aFields, aFlags, aScope,
                     next ? TSearchPerformAction::spaFindFirst : TSearchPerformAction::spaFindLast))
      return true;
  }
  fHost.UI().ShowMessage(notFound, TMsgDlgType::mtInformation);
  return false;
}

bool TFontOverViewFrmSearchHelper::SearchInGrid(const QString& aQuery, TSearchFields aFields, TSearchFlags aFlags,
                                                TSearchScope aScope, TSearchPerformAction aAction) {
  // A global search first shows all glyphs. The old selection says nothing about a position in the
  // new cells, so next and previous become first and last. This must precede the reading of the
  // cell count and selection.
  if (aScope == TSearchScope::sscGlobal && fHost.SelectedCategory() != fHost.GlyphsCategory()) {
    fHost.ExecuteCategory(fHost.GlyphsCategory());
    if (aAction == TSearchPerformAction::spaFindNext) aAction = TSearchPerformAction::spaFindFirst;
    if (aAction == TSearchPerformAction::spaFindPrevious) aAction = TSearchPerformAction::spaFindLast;
  }
  TPreparedQuery query;
  query.PrepareQuery(fHost.FontContainer(), aQuery, aFields, aFlags);
  const int count = fHost.CellCount();
  if (count == 0) return false;
  const int selected = fHost.FirstSelectedCell();
  int start = 0;
  int step = 1;
  switch (aAction) {
    case TSearchPerformAction::spaFindFirst: start = 0; break;
    case TSearchPerformAction::spaFindLast: start = count - 1; step = -1; break;
    // With ten cells and cell 9 selected, next starts at 10 and the loop ends at once, which leads
    // Find to ask about restarting. With no selection it starts at 0.
    case TSearchPerformAction::spaFindNext: start = selected < 0 ? 0 : selected + 1; break;
    case TSearchPerformAction::spaFindPrevious: start = selected < 0 ? count - 1 : selected - 1; step = -1; break;
    case TSearchPerformAction::spaList: return false;
  }
  for (int i = start; i >= 0 && i < count; i += step) {
    // Cells without a glyph are stepped over.
    TGlyphContainer* glyph = fHost.CellGlyph(i);
    if (glyph && query.IncludeGlyph(*glyph)) {
      fHost.SelectOnly(i);
      return true;
    }
  }
  return false;
}

}  // namespace qm
