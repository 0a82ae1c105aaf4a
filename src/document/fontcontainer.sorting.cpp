/*
 * Puts a font's glyphs, or a list of references to them, into one of several orders. For the
 * recommended order each glyph gets a text key, stored as its sort name, and a plain ordinal
 * comparison of the keys does the sorting, so their numeric prefixes decide which group comes
 * first. The other orders compare glyph properties directly. Ties fall back to the stored glyph
 * index, which must therefore describe the old order until the sort is over; SortGlyphs refreshes
 * the indexes first and announces the change last.
 */
#include "document/fontcontainer.sorting.h"

#include <algorithm>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/glyphnameanalysis.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/utils.unicode.names.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "shaping/shaping.unicodescripts.h"

namespace qm {

namespace {

// Padding makes text order equal number order: 9 gives 000009 and 16 gives 000010. A value above
// FFFFFF would take a seventh digit and break this.
QString Hex6(int64_t aValue) { return QString::number(aValue, 16).toUpper().rightJustified(6, QLatin1Char('0')); }

// One code unit, as the keys hold it.
QString CodeUnit(int32_t aCodepoint) { return QString(QChar(char16_t(aCodepoint & 0xFFFF))); }

// The leading number orders the scripts as text: latn gives 20-latn, grek 42-grek, a script not
// listed 70- and its tag. CodepointSortKey uses 25 to 38 for marks, modifiers and numbers, so
// those fall between Latin and Cyrillic; a new group number has to fit in with them.
QString ScriptPart(int32_t aCodepoint) {
  TOpenTypeScriptTag script = ScriptNone;
  if (UnicodeScripts) {
    if (const TUnicodeScript* block = UnicodeScripts->GetScriptBlock(aCodepoint)) script = block->Script;
  }
  // The special values (none, common, inherited, unknown, mixed) are no tags.
  if (script.Signature <= ScriptMixed.Signature) return QStringLiteral("60-dunno");
  const char* group = "70";
  if (script == ScriptTag("latn"))
    group = "20";
  else if (script == ScriptTag("cyrl"))
    group = "40";
  else if (script == ScriptTag("grek"))
    group = "42";
  else if (script == ScriptTag("hebr"))
    group = "44";
  else if (script == ScriptTag("arab"))
    group = "46";
  return QLatin1String(group) + QLatin1Char('-') + script.ToString();
}

// The code follows the script in the key, so capitals (10) precede small letters (11). The default
// adds 30 to the enum's number, so the order of the remaining categories changes if the enum's
// values do.
QString CategoryCode(TGeneralCategory aCategory) {
  switch (aCategory) {
    case TGeneralCategory::gcUppercaseLetter: return QStringLiteral("10");
    case TGeneralCategory::gcLowercaseLetter: return QStringLiteral("11");
    case TGeneralCategory::gcTitlecaseLetter: return QStringLiteral("12");
    case TGeneralCategory::gcModifierLetter: return QStringLiteral("15");
    case TGeneralCategory::gcOtherLetter: return QStringLiteral("13");
    case TGeneralCategory::gcDecimalNumber: return QStringLiteral("20");
    case TGeneralCategory::gcLetterNumber: return QStringLiteral("21");
    case TGeneralCategory::gcOtherNumber: return QStringLiteral("22");
    case TGeneralCategory::gcModifierSymbol: return QStringLiteral("16");
    default: return QString::number(int(aCategory) + 30);
  }
}

bool IsLetter(TGeneralCategory aCategory) {
  return aCategory == TGeneralCategory::gcUppercaseLetter || aCategory == TGeneralCategory::gcLowercaseLetter ||
         aCategory == TGeneralCategory::gcTitlecaseLetter || aCategory == TGeneralCategory::gcOtherLetter;
}

bool IsNumber(TGeneralCategory aCategory) {
  return aCategory == TGeneralCategory::gcDecimalNumber || aCategory == TGeneralCategory::gcLetterNumber ||
         aCategory == TGeneralCategory::gcOtherNumber;
}

// CodepointSortKey puts the suffix text between Group and Tag and the value at the end, so within
// a group the suffix outranks the form and the form outranks the value.
struct TNumberKey {
  const char* Group;
  const char* Tag;
  int64_t Value;
};

// Numbers sort by value within their group: digits, superiors, inferiors,
// fractions, then the circled and parenthesised forms.
TNumberKey NumberKey(int32_t cp) {
  auto in = [cp](int32_t a, int32_t b) { return cp >= a && cp <= b; };
  // With no suffix the digit 5 ends up as 30--0-1-num-10-000035.
  if (in(0x30, 0x39)) return {"30-", "-1-num-10-", cp};
  switch (cp) {
    case 0x2070: return {"31-", "-1-num-20-", 0};
    case 0x00B9: return {"31-", "-1-num-20-", 1};
    case 0x00B2: return {"31-", "-1-num-20-", 2};
    case 0x00B3: return {"31-", "-1-num-20-", 3};
    case 0x215F: return {"35-", "-1-num-30-", 1000};
    // Fractions are valued at a thousand times the denominator plus a small rank: one half is
    // 2000, one third 3001, two thirds 3002, and one tenth (10001) follows one ninth (9001).
    case 0x00BD: return {"35-", "-1-num-30-", 2000};
    case 0x2189: return {"35-", "-1-num-30-", 3000};
    case 0x2153: return {"35-", "-1-num-30-", 3001};
    case 0x2154: return {"35-", "-1-num-30-", 3002};
    case 0x00BC: return {"35-", "-1-num-30-", 4001};
    case 0x00BE: return {"35-", "-1-num-30-", 4003};
    case 0x2159: return {"35-", "-1-num-30-", 6001};
    case 0x215A: return {"35-", "-1-num-30-", 6005};
    case 0x2150: return {"35-", "-1-num-30-", 7001};
    case 0x2151: return {"35-", "-1-num-30-", 9001};
    case 0x2152: return {"35-", "-1-num-30-", 10001};
    case 0x24EA: return {"38-", "-1-num-40-", 0};
    case 0x24FF: return {"38-", "-1-num-42-", 0};
    case 0x1F10B: return {"38-", "-1-num-44-", 0};
    case 0x1F10C: return {"38-", "-1-num-46-", 0};
    default: break;
  }
  if (in(0x2074, 0x2079)) return {"31-", "-1-num-20-", cp - 0x2070};
  if (in(0x2080, 0x2089)) return {"32-", "-1-num-22-", int64_t(cp) + 0x100000};
  // The offset turns the code point into the fraction's value: 0x2155 is 8533, 0x0DCC is 3532,
  // which leaves 5001 for one fifth.
  if (in(0x2155, 0x2158)) return {"35-", "-1-num-30-", cp - 0x0DCC};
  if (in(0x215B, 0x215E)) return {"35-", "-1-num-30-", cp - 0x021A};
  // Circled numbers lie in three ranges that the offsets join into one run: 0x2473 gives 20,
  // 0x3251 gives 21, 0x325F gives 35 and 0x32B1 gives 36.
  if (in(0x2460, 0x2473)) return {"38-", "-1-num-40-", cp - 0x245F};
  if (in(0x3251, 0x325F)) return {"38-", "-1-num-40-", cp - 0x323C};
  if (in(0x32B1, 0x32BF)) return {"38-", "-1-num-40-", cp - 0x328D};
  if (in(0x2776, 0x277F)) return {"38-", "-1-num-42-", cp - 0x2775};
  if (in(0x24EB, 0x24F4)) return {"38-", "-1-num-42-", cp - 0x24E0};
  if (in(0x2780, 0x2789)) return {"38-", "-1-num-44-", cp - 0x277F};
  if (in(0x278A, 0x2793)) return {"38-", "-1-num-46-", cp - 0x2789};
  if (in(0x24F5, 0x24FE)) return {"38-", "-1-num-48-", cp - 0x24F4};
  if (in(0x2474, 0x2487)) return {"38-", "-1-num-50-", cp - 0x2473};
  if (in(0x2488, 0x249B)) return {"38-", "-1-num-52-", cp - 0x2487};
  if (in(0x3248, 0x324F)) return {"38-", "-1-num-54-", int64_t(cp - 0x3247) * 10};
  return {"38-", "-1-num-90-", cp};
}

TGlyphContainer* Named(TFontContainer* aFont, const QString& aName) {
  TGlyphContainer* glyph = nullptr;
  return aFont && aFont->GlyphByName(aName, glyph) ? glyph : nullptr;
}

int Sign(int64_t aValue) { return aValue < 0 ? -1 : (aValue > 0 ? 1 : 0); }

int ByIndex(const TGlyphContainer& a, const TGlyphContainer& b) {
  return Sign(int64_t(a.GlyphIndex()) - int64_t(b.GlyphIndex()));
}

bool IsScalar(int32_t aCodepoint) {
  return aCodepoint >= 0 && aCodepoint <= 0x10FFFF && !(aCodepoint >= 0xD800 && aCodepoint <= 0xDFFF);
}

// Folds only a..z, then compares code units.
int CompareCharsAsciiBlind(int32_t a, int32_t b) {
  // Above U+FFFF this makes a surrogate pair, so U+1F600 (D83D DE00) sorts before U+FB01 although
  // its code point is higher.
  QString x = QString::fromUcs4(reinterpret_cast<const char32_t*>(&a), 1);
  QString y = QString::fromUcs4(reinterpret_cast<const char32_t*>(&b), 1);
  auto fold = [](QString& s) {
    for (QChar& c : s)
      if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 0x20);
  };
  fold(x);
  fold(y);
  return x.compare(y, Qt::CaseSensitive);
}

// Goes by code units and not by locale; the keys rely on this for the order of their digits,
// hyphens and letters.
int OrdinalCompare(const QString& a, const QString& b) { return Sign(a.compare(b, Qt::CaseSensitive)); }

TGlyphType MainGlyphType(const TGlyphContainer& aGlyph) {
  TOutlineBase* outline = aGlyph.MainOutline();
  return outline ? outline->GlyphType() : TGlyphType::gtEmpty;
}

int DefaultMetric(const TGlyphContainer& aGlyph, int aWhich) {
  const TOutlineMetrics* metrics = aGlyph.DefaultMetrics();
  if (!metrics) return 0;
  switch (aWhich) {
    case 0: return metrics->IntValueAW();
    case 1: return metrics->IntValueLSB();
    default: return metrics->IntValueRSB();
  }
}

// A total order: every comparison falls back to the former index.
template <typename TCompare>
void SortTotal(std::vector<TGlyphContainer*>& aItems, TCompare aCompare) {
  // std::sort does not keep equal items in order, so a zero result is settled by the glyph index.
  // That makes the outcome repeatable as long as the indexes are distinct and nothing renumbers
  // them during the sort.
  std::sort(aItems.begin(), aItems.end(), [&](TGlyphContainer* a, TGlyphContainer* b) {
    if (a == b) return false;
    const int c = aCompare(*a, *b);
    return c != 0 ? c < 0 : a->GlyphIndex() < b->GlyphIndex();
  });
}

void SortBySortName(std::vector<TGlyphContainer*>& aItems) {
  SortTotal(aItems, [](TGlyphContainer& a, TGlyphContainer& b) { return OrdinalCompare(a.SortName(), b.SortName()); });
}

}  // namespace

QString SpecialNameSortKey(const TGlyphContainer& aGlyph) {
  const QString& n = aGlyph.Name();
  if (n == QLatin1String(".notdef")) return QStringLiteral("10-1");
  if (n == QLatin1String(".null") || n == QLatin1String("null") || n == QLatin1String("NULL"))
    return QStringLiteral("10-2");
  if (n == QLatin1String("nonmarkingreturn") || n == QLatin1String("CR")) return QStringLiteral("10-3");
  return QString();
}

QString CodepointSortKey(int32_t aCodepoint, TGlyphContainer& aGlyph, const QString& aSuffixes, bool aLigature) {
  // A name without suffixes gets -0; otherwise -1 or -2 keeps single glyphs ahead of ligature
  // parts with the same suffixes. This text stands before the letter in the key, so glyphs are
  // grouped by suffix first.
  const QString s = aSuffixes.isEmpty() ? QStringLiteral("-0") : aSuffixes + (aLigature ? "-2" : "-1");
  // Tested before the name, so a glyph carrying U+0020 gets 10-4 whatever it is called, right
  // behind 10-3.
  if (aCodepoint == 0x20) return QStringLiteral("10-4-") + s;
  const QString special = SpecialNameSortKey(aGlyph);
  if (!special.isEmpty()) return special;
  // Marks leave their script: 25 puts them after Latin (20) and before modifiers (28, 29) and
  // numbers (30 to 38).
  if (aGlyph.OTTypeUsed() == TGlyphOpenTypeType::gotMark)
    return QStringLiteral("25-mark-") + s + QLatin1Char('-') + Hex6(aCodepoint);
  const QString p = ScriptPart(aCodepoint);
  const TUnicodeMapping* info = UnicodeInfoOf(aCodepoint);
  if (!info) return p + QStringLiteral("-85");
  const TGeneralCategory category = info->GeneralCategory;
  QString k = p + QLatin1Char('-') + CategoryCode(category) + QLatin1Char('-') + s;
  if (category == TGeneralCategory::gcModifierLetter)
    return QStringLiteral("28-mod-") + s + QLatin1Char('-') + Hex6(aCodepoint);
  if (category == TGeneralCategory::gcModifierSymbol)
    return QStringLiteral("29-mod-") + s + QLatin1Char('-') + Hex6(aCodepoint);
  if (IsLetter(category)) {
    const bool decomposed = info->DecompositionType == TDecompositionType::dtCanonical &&
                            info->DecompositionMapping1 > 0x20;
    // Accented letters are keyed by their base, found in up to two steps: U+01FA leads to U+00C5
    // and that to A. Their key then goes on with a glyph name, while that of a plain A goes on
    // with the -1- its caller adds; as digits sort before letters, A precedes its accented forms.
    if (decomposed) {
      int32_t base = info->DecompositionMapping1;
      const TUnicodeMapping* second = UnicodeInfoOf(base);
      if (second && second->DecompositionType == TDecompositionType::dtCanonical &&
          second->DecompositionMapping1 > 0x20)
        base = second->DecompositionMapping1;
      k += QLatin1Char('-') + CodeUnit(base) + QLatin1Char('-') + DefaultGlyphNameOfCodepoint(aCodepoint);
    } else if (aCodepoint < 0x10000) {
      k += QLatin1Char('-') + CodeUnit(aCodepoint);
    }
    return k;
  }
  if (IsNumber(category)) {
    const TNumberKey n = NumberKey(aCodepoint);
    return QLatin1String(n.Group) + s + QLatin1String(n.Tag) + Hex6(n.Value);
  }
  return k + QStringLiteral("-2-cp-") + Hex6(aCodepoint);
}

// An encoded glyph is keyed by its preferred code point, an unencoded one by the encoded glyphs
// its name parts refer to. With f and i encoded, an unencoded f_i gets
// 20-latn-11--0-f-2-20-latn-11--0-i. It sorts after f, whose key goes on with -1-, and before the
// accented forms of f, whose keys go on with a name.
QString RecommendedSortKey(TGlyphContainer& aGlyph) {
  const TComplexGlyphName name(aGlyph.Name());
  const QString suffixes = name.GetSuffixes();
  const int32_t preferred = aGlyph.PreferredCodePoint();
  if (preferred >= 0) return CodepointSortKey(preferred, aGlyph, suffixes, false);
  QString key;
  const QString indexKey = QStringLiteral("90-") + Hex6(aGlyph.GlyphIndex());
  if (!aGlyph.Name().startsWith(QLatin1Char('.'))) {
    const int parts = int(name.Ligatures().size());
    for (int i = 0; i < parts; ++i) {
      QString part = name.LigatureWithoutSuffix(i);
      if (part == QLatin1String("idotaccent")) part = QStringLiteral("i");
      TGlyphContainer* glyph = Named(aGlyph.FontContainer(), part);
      if (glyph) {
        int32_t cp = glyph->PreferredCodePoint();
        if (cp >= 0) {
          // A capital suffix keys the part as its uppercase letter, which puts the glyph among the
          // capitals; a character without an uppercase mapping keeps its own code point.
          if (name.HasCapSuffix()) {
            const TUnicodeMapping* info = UnicodeInfoOf(cp);
            if (info && info->UppercaseMapping > 0) cp = info->UppercaseMapping;
          }
          if (i > 0) key += QStringLiteral("-2-");
          key += CodepointSortKey(cp, *glyph, suffixes, parts > 1);
        }
      }
      // If the first part gives no key, the glyph falls into group 90 and later parts are only
      // appended. A later part that gives none is left out.
      if (key.isEmpty()) key = indexKey;
    }
  }
  // Still empty only for a name that begins with a dot or yields no parts. An unencoded .notdef
  // that is no mark gets its 10-1 here.
  if (key.isEmpty()) {
    if (aGlyph.OTTypeUsed() == TGlyphOpenTypeType::gotMark) return QStringLiteral("26-mark-") + Hex6(aGlyph.GlyphIndex());
    key = SpecialNameSortKey(aGlyph);
    if (key.isEmpty()) key = indexKey;
  }
  return key;
}

// The index keeps sort names distinct when two glyphs share a name: A at index 36 gives A-36_.
QString SortNameTail(const TGlyphContainer& aGlyph) {
  return aGlyph.Name() + QLatin1Char('-') + QString::number(aGlyph.GlyphIndex()) + QLatin1Char('_');
}

void CalcSortNames(TFontContainer& aFont) {
  // Brackets the name lookups made by RecommendedSortKey; the search has to be ended on the
  // throwing path too.
  aFont.BeginFastGlyphNameSearch();
  try {
    for (TGlyphContainer* glyph : aFont) glyph->SetSortName(QString());
    for (TGlyphContainer* glyph : aFont)
      glyph->SetSortName(RecommendedSortKey(*glyph) + QStringLiteral("-1-") + SortNameTail(*glyph));
  } catch (...) {
    aFont.EndFastGlyphNameSearch();
    throw;
  }
  aFont.EndFastGlyphNameSearch();
}

void CalcColorMemberSortNames(TFontContainer& aFont) {
  aFont.BeginFastGlyphNameSearch();
  try {
    for (TGlyphContainer* glyph : aFont) {
      if (glyph->ColorGlyphs().IsEmpty()) continue;
      const TComplexGlyphName name(glyph->Name());
      TGlyphContainer* base = name.Ligatures().isEmpty() ? nullptr : Named(&aFont, name.LigatureWithoutSuffix(0));
      if (!base) base = glyph;
      if (base->ColorGlyphs().IsEmpty()) continue;
      // The -3- puts layers behind the base glyph itself (-1-) and behind ligatures that begin
      // with it (-2-).
      const QString key = RecommendedSortKey(*base) + QStringLiteral("-3-");
      for (const TColorGlyph& layer : glyph->ColorGlyphs()) {
        TGlyphContainer* member = layer.fGlyph;
        // An encoded glyph keeps its own place even when it serves as a layer. A member shared by
        // several glyphs ends with the key of the last one visited, as each pass replaces its sort
        // name.
        if (!member || member == glyph || member->IsMapped()) continue;
        member->SetSortName(key + SortNameTail(*member));
      }
    }
  } catch (...) {
    aFont.EndFastGlyphNameSearch();
    throw;
  }
  aFont.EndFastGlyphNameSearch();
}

int SpecialGlyphRank(TGlyphContainer& aGlyph) {
  const QString& n = aGlyph.Name();
  auto is = [&n](const char* aText) { return n.compare(QLatin1String(aText), Qt::CaseInsensitive) == 0; };
  if (is(".notdef")) return 0;
  if (is(".null") || is("null")) return 1;
  if (is("nonmarkingreturn")) return 2;
  if (is("space")) return 3;
  if (!aGlyph.IsMapped()) return aGlyph.GlyphIndex() == 0 ? 0 : -1;
  if (aGlyph.CodePoints().Contains(0)) return 1;
  if (aGlyph.CodePoints().Contains(0x0D)) return 2;
  return -1;
}

// A ranked glyph precedes an unranked one, and equal ranks go by index. Callers use their own
// comparison only when aDecided is false, since a 0 alone would not tell them that neither glyph
// has a rank.
int CompareSpecialGlyphs(TGlyphContainer& a, TGlyphContainer& b, bool& aDecided) {
  aDecided = true;
  if (&a == &b) return 0;
  const int ra = SpecialGlyphRank(a);
  const int rb = SpecialGlyphRank(b);
  if (ra < 0 && rb < 0) {
    aDecided = false;
    return 0;
  }
  if (ra < 0) return 1;
  if (rb < 0) return -1;
  return ra != rb ? Sign(ra - rb) : ByIndex(a, b);
}

int CompareByName(const TGlyphContainer& a, const TGlyphContainer& b) {
  const bool na = !a.Name().isEmpty();
  const bool nb = !b.Name().isEmpty();
  if (na != nb) return na ? -1 : 1;
  const int c = OrdinalCompare(a.Name(), b.Name());
  return c != 0 ? c : ByIndex(a, b);
}

void TFontContainer::InitGlyphReordering() {
  UpdateIndexes();
  // One constant added to every index keeps the present order, so sorting by reorder index right
  // away would move nothing. Glyphs given smaller values afterwards go ahead of the untouched
  // ones.
  for (TGlyphContainer* glyph : fItems) glyph->SetGlyphReorderIndex(glyph->GlyphIndex() + 1008197300);
}

void TFontContainer::SortGlyphs(TGlyphSortBy aSortBy) {
  BeginUpdate();
  try {
    // Marked dirty so that the glyphs are numbered by their present places: ties are settled by
    // these numbers and the 90 keys are built from them.
    fDirtyGlyphIndexes = true;
    UpdateIndexes();
    auto special = [](auto aThen) {
      return [aThen](TGlyphContainer& a, TGlyphContainer& b) {
        bool decided = false;
        const int c = CompareSpecialGlyphs(a, b, decided);
        return decided ? c : aThen(a, b);
      };
    };
    switch (aSortBy) {
      case TGlyphSortBy::gsbRecommended:
        CalcSortNames(*this);
        SortBySortName(fItems);
        // Needs the first pass: it replaces sort names set there, and it visits the glyphs in
        // their new order, so a shared layer follows the last of its users. The second sort then
        // moves the layers.
        CalcColorMemberSortNames(*this);
        SortBySortName(fItems);
        break;
      case TGlyphSortBy::gsbCodepoint:
        SortTotal(fItems, special([](TGlyphContainer& a, TGlyphContainer& b) {
                    const bool ma = a.IsMapped(), mb = b.IsMapped();
                    if (ma != mb) return ma ? -1 : 1;
                    return ma ? Sign(int64_t(a.FirstCodePoint()) - b.FirstCodePoint()) : 0;
                  }));
        break;
      case TGlyphSortBy::gsbName:
        SortTotal(fItems, special([](TGlyphContainer& a, TGlyphContainer& b) { return CompareByName(a, b); }));
        break;
      case TGlyphSortBy::gsbGlyphType:
        SortTotal(fItems, special([](TGlyphContainer& a, TGlyphContainer& b) {
                    const int c = int(MainGlyphType(a)) - int(MainGlyphType(b));
                    return c != 0 ? Sign(c) : CompareByName(a, b);
                  }));
        break;
      case TGlyphSortBy::gsbAlphanumeric:
        SortTotal(fItems, special([](TGlyphContainer& a, TGlyphContainer& b) {
                    const int32_t ca = a.FirstCodePoint(), cb = b.FirstCodePoint();
                    // Zero, negative values and surrogates do not count as characters; glyphs with
                    // these go last, in their former order.
                    const bool va = ca > 0 && IsScalar(ca), vb = cb > 0 && IsScalar(cb);
                    if (va && vb) return Sign(CompareCharsAsciiBlind(ca, cb));
                    if (va != vb) return va ? -1 : 1;
                    return 0;
                  }));
        break;
      case TGlyphSortBy::gsbGlyphReorderIndex:
        // Special glyphs get no precedence here, because this order has to follow the reorder
        // indexes exactly, for example those set by RestoreGlyphOrderFromStream.
        SortTotal(fItems, [](TGlyphContainer& a, TGlyphContainer& b) {
          return Sign(int64_t(a.GlyphReorderIndex()) - b.GlyphReorderIndex());
        });
        break;
    }
    // Has to follow the sort, whose comparisons still need the old numbers.
    GlyphIndexesChanged();
  } catch (...) {
    EndUpdate(true);
    throw;
  }
  EndUpdate(true);
}

// ---- lists of glyph references -------------------------------------------------------------

void TGlyphContainerList::SortByAdvanceWidth() {
  // These list sorts give special glyphs no precedence and do not refresh the indexes, so glyphs
  // of equal width follow the indexes they hold at the call.
  SortTotal(fItems, [](TGlyphContainer& a, TGlyphContainer& b) { return Sign(DefaultMetric(a, 0) - DefaultMetric(b, 0)); });
}

void TGlyphContainerList::SortByLSB() {
  SortTotal(fItems, [](TGlyphContainer& a, TGlyphContainer& b) { return Sign(DefaultMetric(a, 1) - DefaultMetric(b, 1)); });
}

void TGlyphContainerList::SortByRSB() {
  SortTotal(fItems, [](TGlyphContainer& a, TGlyphContainer& b) { return Sign(DefaultMetric(a, 2) - DefaultMetric(b, 2)); });
}

void TGlyphContainerList::SortByCodePoint() {
  SortTotal(fItems, [](TGlyphContainer& a, TGlyphContainer& b) {
    return Sign(int64_t(a.FirstCodePoint()) - b.FirstCodePoint());
  });
}

void TGlyphContainerList::SortByGlyphId() {
  // Comparing everything as equal leaves the order to the index fallback in SortTotal.
  SortTotal(fItems, [](TGlyphContainer&, TGlyphContainer&) { return 0; });
}

void TGlyphContainerList::SortByGlyphName(TFontContainer& aFontContainer) {
  aFontContainer.BeginFastGlyphNameSearch();
  try {
    // Clears the sort names of the whole font, but only the listed glyphs get new ones; the others
    // stay empty after the call.
    for (TGlyphContainer* glyph : aFontContainer) glyph->SetSortName(QString());
    for (TGlyphContainer* glyph : fItems)
      glyph->SetSortName(RecommendedSortKey(*glyph) + QStringLiteral("-1-") + SortNameTail(*glyph));
  } catch (...) {
    aFontContainer.EndFastGlyphNameSearch();
    throw;
  }
  aFontContainer.EndFastGlyphNameSearch();
  SortBySortName(fItems);
}

}  // namespace qm
