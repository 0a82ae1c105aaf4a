#pragma once
// Glyph names taken apart and rebuilt: ligature parts joined with "_", a
// script part after "-", suffixes after "."; derived names (each ligature
// component, the upper-case form, a canonical key shared by every code-point
// spelling of the same characters, a readable form of a code-point name),
// glyph definitions ("name = a + b"), language suffixes ("loclSRB_MKD") and
// the script of a language-system tag. Pure text work; nothing here changes
// a document.
#include <QString>
#include <QStringList>

#include <cstdint>

#include "fontdata/fontdata.scripttags.h"

namespace qm {

// Splits a text the way delimited string lists do when not strict: leading
// blanks and controls skipped, an item ends at the delimiter or at a blank or
// control, a double-quoted item runs to its closing quote (doubled quotes
// stand for one), consecutive delimiters give an empty item, a delimiter at
// the very end a final empty item, an empty text no items.
QStringList SplitDelimitedText(const QString& aText, QChar aDelimiter);

class TComplexGlyphName {
 public:
  // A name beginning with "_" is kept whole and not analysed.
  explicit TComplexGlyphName(const QString& aGlyphName);

  const QString& Name() const { return fName; }
  const QString& Script() const { return fScript; }
  void SetScript(const QString& aScript) { fScript = aScript; }
  QStringList& Ligatures() { return fLigatures; }
  const QStringList& Ligatures() const { return fLigatures; }
  QStringList& SuffixList() { return fSuffixes; }
  const QStringList& SuffixList() const { return fSuffixes; }

  // The parts joined with "_"; setting splits at "_".
  QString GetBase() const { return fLigatures.join(QLatin1Char('_')); }
  void SetBase(const QString& aBase) { fLigatures = SplitDelimitedText(aBase, u'_'); }
  QString GetSuffixes() const { return fSuffixes.join(QLatin1Char('.')); }
  // Empty with fewer than two suffixes.
  QString GetSuffixesWithoutLast() const;

  QString GlyphName() const { return ToGlyphName(GetBase(), fScript, GetSuffixes()); }
  QString GlyphNameWithoutLastSuffix() const { return ToGlyphName(GetBase(), fScript, GetSuffixesWithoutLast()); }
  QString GlyphNameWithoutSuffix() const { return ToGlyphName(GetBase(), fScript, QString()); }
  // One part with the script, without or with the suffixes.
  QString LigatureWithoutSuffix(int aIndex) const;
  QString LigatureWithSuffix(int aIndex) const;

  bool GlyphIsBasicScript() const { return fScript.isEmpty(); }
  bool ContainsSuffix(const QString& aSuffix) const { return fSuffixes.contains(aSuffix); }
  QString LastSuffix() const { return fSuffixes.isEmpty() ? QString() : fSuffixes.last(); }
  // The first suffix equal to aSuffix is the last one.
  bool LastSuffixEquals(const QString& aSuffix) const;
  void RemoveLastSuffix();
  bool RemoveSuffix(const QString& aSuffix);
  // Deletes the suffix and every suffix after it.
  bool TrimSuffixes(const QString& aSuffix);
  // c2sc, smcp, c2pc, pcap, pc or sc.
  bool HasCapSuffix() const;
  void ReverseLigatures();
  // One part only: cuts a shorter aPart off its end.
  bool BaseRemoveTail(const QString& aPart);
  // Joins another name on as further parts; false when both have different scripts.
  bool AddGlyph(const QString& aName);
  // Every part replaced by the production names of its characters.
  bool ExpandLigatures();
  // The first part becomes the name of its upper-case character.
  bool ToUpperCase();

  // aBase, "-" aScript, "." aSuffix (the empty ones left out).
  static QString ToGlyphName(const QString& aBase, const QString& aScript, const QString& aSuffix);
  // The code points as at least four upper-case hex digits separated by
  // blanks, then "." and the suffixes; empty when a part encodes nothing.
  static QString CanonicalKey(const QString& aName);
  // The production-name spelling of a code-point name, or empty.
  static QString FriendlySpelling(const QString& aName);

 private:
  QString fName;
  QString fScript;
  QStringList fLigatures;
  QStringList fSuffixes;
};

// Base (before the first "-" of the text before the first "."), script and
// the whole suffix text; no trimming, no special "_" case.
struct TGlyphNameBaseSuffix {
  QString Name;
  QString Base;
  QString Script;
  QString SuffixHa;

  static TGlyphNameBaseSuffix FromGlyphName(const QString& aName);
  static QString ToGlyphName(const QString& aBase, const QString& aScript, const QString& aSuffix) {
    return TComplexGlyphName::ToGlyphName(aBase, aScript, aSuffix);
  }
  QString GlyphName() const { return ToGlyphName(Base, Script, SuffixHa); }
  QString GlyphNameWithoutSuffix() const { return ToGlyphName(Base, Script, QString()); }
  QString GlyphNameWithAdditionalSuffix(const QString& aSuffix) const {
    return GlyphName() + QLatin1Char('.') + aSuffix;
  }
  QString ExtendBase(const QString& aText) const { return ToGlyphName(Base + aText, Script, SuffixHa); }
  // Without regard to case.
  bool HasSuffix(const QString& aSuffix) const;
  bool HasCapSuffix() const;
  bool BaseEndsWithComb() const { return Base.size() >= 5 && Base.endsWith(QLatin1String("comb")); }
};

// "a.sc" gives a and .sc.
struct TGlyphNameAndSuffix {
  QString Name;
  QString Suffix;
  static TGlyphNameAndSuffix FromGlyphName(const QString& aName);
};

// "f_i = f + i": the glyph name and its components.
class TLigatureDefinition {
 public:
  explicit TLigatureDefinition(const QString& aDefinition);
  const QString& GlyphName() const { return fGlyphName; }
  const QStringList& Components() const { return fComponents; }

 private:
  QString fGlyphName;
  QStringList fComponents;
};

// "loclSRB_MKD" gives SRB and MKD; any other text no languages.
class TLoclSuffix {
 public:
  explicit TLoclSuffix(const QString& aSuffix);
  const QStringList& Languages() const { return fLanguages; }

 private:
  QStringList fLanguages;
};

// The script of a language-system tag (first character in the low byte):
// latn for the Latin-script languages, grek, arab, hebr, cyrl for a few,
// otherwise ScriptUnknown (4).
TOpenTypeScriptTag LanguageTagToScriptTag(uint32_t aLanguageTag);

}  // namespace qm
