// The font's naming records: which name list stands for which name ID, the
// name variables and their replacement, the names the export calculates
// (family, style-linked, full, PostScript, unique ID, version), the repair
// after an import, the test name and the default file name.
#include <QDate>

#include <algorithm>
#include <array>

#include "document/fontcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.text.h"
#include "foundation/lists.integerlist.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.common.h"
#include "foundation/utils.format.h"
#include "foundation/utils.localzone.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Month names of the version record: always English, whatever the locale.
constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};

// Only U+0020..U+007E and U+00C0..U+024F: a style that may be cut into family and style parts.
bool IsSplittableStyle(const QString& aText) {
  // An empty style passes. "é" (U+00E9) passes too, while Greek or Chinese letters fail, and so do
  // characters beyond U+FFFF, which arrive as surrogate halves.
  for (QChar c : aText) {
    const char16_t u = c.unicode();
    if (!((u >= 0x20 && u <= 0x7E) || (u >= 0xC0 && u <= 0x24F))) return false;
  }
  return true;
}

// Empty text deletes the language's record instead of storing a blank one.
void SetOrRemove(TSingleNameList& aList, int32_t aLanguage, const QString& aText) {
  if (aText.isEmpty())
    aList.DeleteName(aLanguage);
  else
    aList.ForceName(aLanguage, aText);
}

}  // namespace

// Gives the live list, so changes through the pointer change the font. The per-style names are
// those of the default instance. ID 15 and any number outside 0 to 25 give null, which callers
// must check.
TSingleNameList* TFontContainer::GetSingleNameListByNameID(int32_t aNameID) {
  TGlobalMetrics& m = *fGlobalMetrics;
  TVarInstance& i = GetDefaultVarInstance();
  switch (aNameID) {
    case 0: return &m.fNameCopyright;
    case 1: return &i.NameFontFamily;
    case 2: return &i.NameFontSubfamily;
    case 3: return &i.NameUniqueFontID;
    case 4: return &i.NameFullFontName;
    case 5: return &i.NameVersion;
    case 6: return &i.NamePostScript;
    case 7: return &m.fNameTrademark;
    case 8: return &m.fNameVendor;
    case 9: return &m.fNameDesigner;
    case 10: return &m.fNameDescription;
    case 11: return &m.fNameVendorURL;
    case 12: return &m.fNameDesignerURL;
    case 13: return &m.fNameLicense;
    case 14: return &m.fNameLicenseURL;
    // IDs 16 and 17 lead to the font name and the style name, the sources of the calculation, and
    // not to NameTypographicFamily and NameTypographicSubfamily.
    case 16: return &m.fFontName;
    case 17: return &i.StyleName;
    case 18: return &i.NameCompatibleFull;
    case 19: return &m.fNameSample;
    case 20: return &i.NamePostScriptCIDFindfontName;
    case 21: return &i.NameWWSFamily;
    case 22: return &i.NameWWSSubfamily;
    case 23: return &m.fNamePaletteBackgroundLight;
    case 24: return &m.fNamePaletteBackgroundDark;
    case 25: return &m.fNameVarPostScriptPrefix;
    default: return nullptr;
  }
}

// An ID without a list is ignored without a report.
void TFontContainer::ForceNamingRecord(int32_t aLanguageID, int32_t aNameID, const QString& aContent) {
  if (TSingleNameList* list = GetSingleNameListByNameID(aNameID)) list->ForceName(aLanguageID, aContent);
}

// For an ID without a list the target keeps its old content.
void TFontContainer::AssignNameValuesByID(TSingleNameList& aSingleNameList, int32_t aNameID) {
  if (TSingleNameList* list = GetSingleNameListByNameID(aNameID)) aSingleNameList.Assign(*list);
}

QString TFontContainer::GetSingleNameOutput(TVarInstance* aVarInstance, const TSingleName& aSingleName,
                                            const QDate& aToday) {
  const TGlobalMetrics& m = *fGlobalMetrics;
  const int32_t language = aSingleName.Language;
  QString text = aSingleName.Value;
  auto replace = [&text](const char* aVariable, const QString& aValue) {
    // Case does not matter, so "<family>" works as well. The closing bracket is part of the
    // search, which keeps "<Family>" from matching inside "<Family Localized>".
    text.replace(QLatin1String(aVariable), aValue, Qt::CaseInsensitive);
  };
  replace("<Year>", QString::number((aToday.isValid() ? aToday : LocalNow().date()).year()));
  replace("<Family>", m.fFontName.DefaultName());
  replace("<Copyright>", m.fNameCopyright.DefaultName());
  replace("<Trademark>", m.fNameTrademark.DefaultName());
  replace("<License Agreement>", m.fNameLicense.DefaultName());
  replace("<License Agreement URL>", m.fNameLicenseURL.DefaultName());
  replace("<Vendor>", m.fNameVendor.DefaultName());
  replace("<Vendor URL>", m.fNameVendorURL.DefaultName());
  replace("<Designer>", m.fNameDesigner.DefaultName());
  replace("<Designer URL>", m.fNameDesignerURL.DefaultName());
  replace("<Family Localized>", m.fFontName.NameByLanguage(language));
  // Without an instance the style-related variables stay in the text as written.
  if (!aVarInstance) return text;
  const TVarInstance& i = *aVarInstance;
  replace("<Style>", i.StyleName.DefaultName());
  replace("<Typographic Family>", i.NameTypographicFamily.DefaultName());
  replace("<Typographic Subfamily>", i.NameTypographicSubfamily.DefaultName());
  replace("<Style Map Family>", i.NameFontFamily.DefaultName());
  replace("<Style Map Subfamily>", i.NameFontSubfamily.DefaultName());
  replace("<Full Font>", i.NameFullFontName.DefaultName());
  replace("<Version>", i.NameVersion.DefaultName());
  replace("<Unique Font ID>", i.NameUniqueFontID.DefaultName());
  replace("<PostScript>", i.NamePostScript.DefaultName());
  replace("<Style Localized>", i.StyleName.NameByLanguage(language));
  replace("<Full Font Localized>", i.NameFullFontName.NameByLanguage(language));
  return text;
}

void TFontContainer::ReplaceNameVariables(const QDate& aToday) {
  // One date for every record, even at midnight.
  const QDate today = aToday.isValid() ? aToday : LocalNow().date();
  TVarInstance& instance = GetDefaultVarInstance();
  for (int32_t id = 0; id <= 25; ++id) {
    TSingleNameList* list = GetSingleNameListByNameID(id);
    if (!list) continue;
    for (int n = 0; n < list->Count(); ++n) {
      TSingleName* name = list->Get(n);
      name->Value = GetSingleNameOutput(&instance, *name, today);
    }
  }
}

// Calculates the derived names from the font name and the style name. aFamilyNames rebuilds the
// typographic and style-linked names, aExtendedNames the full, PostScript, unique ID and version
// names. Where a flag is off, existing names stay and only some gaps are filled. aAsVariable also
// names every instance when the extended names are wanted. The numbered steps depend on their
// order.
void TFontContainer::AutoCalcNaming(bool aAsVariable, bool aFamilyNames, bool aExtendedNames) {
  TGlobalMetrics& m = *fGlobalMetrics;
  TVarInstance& I = GetDefaultVarInstance();
  // 1.
  if (m.fFontName.DefaultName().isEmpty()) m.fFontName.SetDefaultName(QStringLiteral("Font"));
  // Kept because step 8 clears both lists and step 13 still compares against the old values.
  const QString oldFullName = I.NameFullFontName.DefaultName();
  const QString oldPostScript = I.NamePostScript.DefaultName();
  // 2.
  if (aFamilyNames) {
    // The font name and the style name are the source here. Anything left in these lists would
    // survive step 6 and block the fresh values.
    I.NameTypographicFamily.Clear();
    I.NameTypographicSubfamily.Clear();
    I.NameFontFamily.Clear();
    I.NameFontSubfamily.Clear();
  } else if (!aAsVariable && !I.NameTypographicFamily.DefaultName().isEmpty() &&
             !I.NameTypographicSubfamily.DefaultName().isEmpty()) {
    // Here the direction is reversed: typographic names, if both are present, become the font name
    // and the style name.
    m.fFontName.Assign(I.NameTypographicFamily);
    I.StyleName.Assign(I.NameTypographicSubfamily);
  }
  // 3.
  if (aExtendedNames && aAsVariable) {
    const QString family = Trim(m.fFontName.DefaultName());
    for (int n = 0; n < fVarInstances->Count(); ++n) {
      TVarInstance* instance = fVarInstances->Items(n);
      instance->NamePostScript.Clear();
      instance->NamePostScript.SetDefaultName(JoinGlyphNamesFiltered(family, Trim(instance->StyleName.DefaultName())));
    }
  }
  // 4.
  for (TSingleNameList* list : {&m.fFontName, &I.StyleName, &I.NameFontFamily, &I.NameFontSubfamily,
                                &I.NameTypographicFamily, &I.NameTypographicSubfamily, &I.NamePostScript,
                                &I.NameFullFontName, &I.NameUniqueFontID, &I.NameVersion})
    list->ClearEmpty();
  // 5.
  if (aFamilyNames) {
    // Checked again after step 1, since a name of spaces only is not empty there but is once
    // trimmed.
    if (Trim(m.fFontName.DefaultName()).isEmpty()) m.fFontName.SetDefaultName(QStringLiteral("Font"));
    if (Trim(I.StyleName.DefaultName()).isEmpty()) I.StyleName.SetDefaultName(QStringLiteral("Regular"));
  }
  // 6.
  if (I.NameTypographicFamily.Count() == 0) I.NameTypographicFamily.Assign(m.fFontName);
  // After step 2 has cleared the lists, both always take the source names here. Otherwise they do
  // so only when empty.
  if (I.NameTypographicSubfamily.Count() == 0) I.NameTypographicSubfamily.Assign(I.StyleName);
  // 7.
  const QString V = m.fFontRevision.ToFontVersionString();
  // The modification time is stored in UTC and shown in local time, so the day in the version
  // record can depend on the time zone: 23:30 UTC is already the next day one hour further east.
  const TDateTime modified = UTCToLocalDateTime(LongDateTimeToDateTime(m.fModified));
  int year, month, day, hour, minute, second, millisecond;
  DecodeDateTime(modified, year, month, day, hour, minute, second, millisecond);
  // The first arg call fills %1 and %2 together, and each later one takes the lowest number left.
  // The calls must therefore stay in the order day, year, program.
  const QString R = QStringLiteral("Version %1;%2 %3, %4;%5 %6 64-bit")
                        .arg(V, QLatin1String(kMonths[size_t(std::clamp(month, 1, 12) - 1)]))
                        .arg(day)
                        .arg(year)
                        .arg(TSystemUtils::AppName(), TSystemUtils::AppVersion());
  // 8.
  if (aExtendedNames) {
    I.NamePostScript.Clear();
    I.NameFullFontName.Clear();
    I.NameUniqueFontID.Clear();
    I.NameVersion.Clear();
  }
  // 9.
  TIntegerList languages;
  // Collected before step 13, which adds and deletes names in these lists. A language found only
  // in another list, such as the trademark, gets no calculated names.
  for (const TSingleNameList* list : {&m.fFontName, &I.StyleName, &I.NameTypographicFamily,
                                      &I.NameTypographicSubfamily, &I.NameFontFamily, &I.NameFontSubfamily})
    list->CollectLanguages(languages);
  // 10.
  const QString F = Trim(m.fFontName.DefaultName());
  const QString S = Trim(I.StyleName.DefaultName());
  // 11.
  if (!aExtendedNames) {
    // Only missing names are filled. Family "Foo" and style "Bold" give the full name "Foo Bold"
    // and a unique ID of "Foo Bold:Version " plus the version. PostScript and version names are
    // not touched in this mode.
    const QString N0 = Trim(F + QLatin1Char(' ') + S);
    if (I.NameFullFontName.DefaultName().isEmpty()) I.NameFullFontName.SetDefaultName(N0);
    if (I.NameUniqueFontID.DefaultName().isEmpty()) I.NameUniqueFontID.SetDefaultName(N0 + QStringLiteral(":Version ") + V);
  }
  // 12.
  const bool bold = I.WeightClass == 700;
  QString P, M;
  // P receives the part of the style that moves into the family name, M the part that remains as
  // the linked style.
  SplitStyleFromFamily(S, bold, P, M);
  // True when nothing had to move. If P is empty and M equals S, the family stays "Foo" and both
  // tests hold. If P is "Light", "Foo Light" differs from "Foo" and the font needs typographic
  // names. Decided once from the default names and applied to every language.
  const bool styleLinked = F == Trim(F + QLatin1Char(' ') + P) && S == M;
  // 13.
  for (int32_t X : languages) {
    QString Fx = Trim(m.fFontName.NameByLanguage(X));
    const QString Sx = Trim(I.StyleName.NameByLanguage(X));
    if (aFamilyNames) {
      QString Px, Mx;
      // The default language is always split. In other languages a style with characters outside
      // the Latin ranges stays whole, and its linked family is then the plain family name.
      if (X == DefaultNameLanguage || IsSplittableStyle(Sx)) {
        SplitStyleFromFamily(Sx, bold, Px, Mx);
      } else {
        Mx = Sx;
      }
      // Without a family name the result stays empty, so that a bare "Light" cannot become a
      // family. SetOrRemove then deletes the record.
      const QString linkedFamily = Fx.isEmpty() ? QString() : Trim(Fx + QLatin1Char(' ') + Px);
      if (styleLinked) {
        // The linked names already say everything, so the typographic ones would only repeat them.
        I.NameTypographicFamily.DeleteName(X);
        I.NameTypographicSubfamily.DeleteName(X);
      } else {
        if (!Fx.isEmpty()) I.NameTypographicFamily.ForceName(X, Fx);
        if (!Sx.isEmpty()) I.NameTypographicSubfamily.ForceName(X, Sx);
      }
      SetOrRemove(I.NameFontFamily, X, linkedFamily);
      SetOrRemove(I.NameFontSubfamily, X, Mx);
    } else {
      // Only the first language can find the list empty. Assign copies all languages at once, so
      // later turns change nothing.
      if (I.NameFontFamily.Count() == 0) I.NameFontFamily.Assign(m.fFontName);
      if (I.NameFontSubfamily.Count() == 0) I.NameFontSubfamily.Assign(I.StyleName);
    }
    if (aExtendedNames) {
      // The default family steps in only now, after the family records are written, so it reaches
      // the full name but not the localized family.
      if (Fx.isEmpty()) Fx = F;
      const QString N = Fx + QLatin1Char(' ') + Sx;
      const bool regular = Sx == QLatin1String("Regular");
      if (X == DefaultNameLanguage) {
        // A Regular font whose PostScript name was built from the family alone keeps it. Any other
        // gets family and style.
        I.NamePostScript.SetDefaultName(oldPostScript == JoinGlyphNamesFiltered(Fx, QString()) && regular
                                            ? oldPostScript
                                            : JoinGlyphNamesFiltered(Fx, Sx));
        // The same exception for the full name: "Foo" with style "Regular" stays "Foo" if it was
        // so before, and otherwise becomes "Foo Regular".
        I.NameFullFontName.SetDefaultName(oldFullName == Fx && regular ? oldFullName : N);
        I.NameUniqueFontID.SetDefaultName(N + QStringLiteral(":Version ") + V);
        I.NameVersion.SetDefaultName(R);
      } else {
        // PostScript name and unique ID exist in the default language only. Just the full name is
        // localized.
        I.NamePostScript.DeleteName(X);
        I.NameFullFontName.ForceName(X, N);
        I.NameUniqueFontID.DeleteName(X);
      }
    }
  }
}

// Moves imported linked names into the font name and the style name where those are missing, then
// clears a linked list that merely repeats its source. With only "Foo" under ID 1, the font name
// becomes "Foo" and ID 1 is emptied. With "Foo Light" under ID 1 and "Foo" under ID 16, both stay.
// Filling must come before comparing.
void TFontContainer::FixFontNames() {
  TGlobalMetrics& m = *fGlobalMetrics;
  TVarInstance& I = GetDefaultVarInstance();
  if (!m.fFontName.ContainsDefault() || m.fFontName.DefaultName().isEmpty()) m.fFontName.Assign(I.NameFontFamily);
  if (m.fFontName.Same(I.NameFontFamily)) I.NameFontFamily.Clear();
  if (!I.StyleName.ContainsDefault() || I.StyleName.DefaultName().isEmpty()) I.StyleName.Assign(I.NameFontSubfamily);
  if (I.StyleName.Same(I.NameFontSubfamily)) I.NameFontSubfamily.Clear();
  // Comes last because the style name may only just have been filled in.
  if (TFontMaster* master = fFontMasters->DefaultMaster()) master->SetName(I.StyleName.DefaultName());
}

// Sets the default language only. Style, unique ID and version keep their values and may still
// carry the former name.
void TFontContainer::SetFontTestName(const QString& aFontName) {
  TVarInstance& I = GetDefaultVarInstance();
  fGlobalMetrics->fFontName.SetDefaultName(aFontName);
  I.NameFullFontName.SetDefaultName(aFontName);
  I.NamePostScript.SetDefaultName(aFontName);
}

QString TFontContainer::CalcFileName() {
  QString family = fGlobalMetrics->fFontName.DefaultName();
  QString style = GetDefaultVarInstance().StyleName.DefaultName();
  // Hyphens are removed from both parts so that the one added below marks the border: "Foo-Bar"
  // and "Semi-Bold" give "FooBar-SemiBold".
  family.remove(QLatin1Char('-'));
  style.remove(QLatin1Char('-'));
  return SanitizeFileName(style.isEmpty() ? family : family + QLatin1Char('-') + style);
}

// The comparison is exact, so "regular" in lower case is not excluded.
bool TFontContainer::ExcludeSubfamily(const QString& aSubfamily, bool /*aAsVariable*/) {
  return aSubfamily.isEmpty() || aSubfamily == QLatin1String("Regular");
}

}  // namespace qm
