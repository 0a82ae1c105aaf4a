// Table blocks. Every value meant for the document (glyph classes, metrics,
// head and OS/2 fields, names, STAT data) is recorded in the document change
// list, applied only after a successful compile; ligature carets go into the
// compiled feature set's anchors.
#include <QSet>
#include <array>
#include <functional>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "featurecode/fea/fea.parser.h"
#include "fontdata/fontglobalmetrics.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.h"
#include "layout/otlf.gdef.caretlist.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.masters.h"
#include "variations/variations.stat.h"

namespace qm {

namespace {

// Used in change descriptions and in the duplicate-glyph warning of ParseGlyphClassDef. The switch
// has no default label; gotAuto breaks out of it and shares the final return with values outside
// the enumeration, so the function returns text for whatever it is given.
QString OTTypeName(TGlyphOpenTypeType aType) {
  switch (aType) {
    case TGlyphOpenTypeType::gotUnassigned:
      return QStringLiteral("Unassigned");
    case TGlyphOpenTypeType::gotBase:
      return QStringLiteral("Base");
    case TGlyphOpenTypeType::gotLigature:
      return QStringLiteral("Ligature");
    case TGlyphOpenTypeType::gotMark:
      return QStringLiteral("Mark");
    case TGlyphOpenTypeType::gotComponent:
      return QStringLiteral("Component");
    case TGlyphOpenTypeType::gotAuto:
      break;
  }
  return QStringLiteral("Automatic");
}

// Every glyph unassigned, then the listed glyphs by name with their class:
// the statement is the whole class table, as in the font, where a glyph it
// leaves out has class 0. (Automatic types would give such a glyph a class
// from its anchors the file never gave.)
class TGlyphClassDefChange : public TDocumentChange {
 public:
  // Glyphs are kept by name and looked up again in Apply. ParseGlyphClassDef adds a glyph here
  // once, with the first class that claimed it, so the order of the entries does not affect the
  // result.
  std::vector<std::pair<QString, TGlyphOpenTypeType>> Types;

  void Apply(TFontContainer& aFont) const override {
    // The reset has to come before the loop over Types, or it would wipe the classes just set. It
    // also means that a later GlyphClassDef change replaces an earlier one completely instead of
    // merging with it.
    for (TGlyphContainer* glyph : aFont) glyph->SetOTType(TGlyphOpenTypeType::gotUnassigned);
    for (const auto& [name, type] : Types) {
      TGlyphContainer* glyph = nullptr;
      // A name that finds no glyph in the font at this point is passed over silently.
      if (aFont.GlyphByName(name, glyph) && glyph) glyph->SetOTType(type);
    }
  }
  QString Description() const override {
    QStringList parts;
    for (const auto& [name, type] : Types) parts << name + QLatin1Char('=') + OTTypeName(type);
    return QStringLiteral("GlyphClassDef ") + parts.join(QLatin1Char(' '));
  }
};

// One row of the keyword table: which table and keyword select it, and which integer member
// receives the value. Exactly one of Field and FieldEx is set in a row, because
// TMasterMetricChange::Apply tests Field and otherwise uses FieldEx unchecked.
struct TMetricField {
  const char* Table;
  const char* Keyword;
  int32_t TVariationMetrics::*Field;  // else one of the extended metrics
  int32_t TMetricsExtended::*FieldEx;
  // The document holds this value with the opposite sign from the feature file. With winDescent
  // 200 the parser stores -200.
  bool Negated;
};

// ParseMetricsBody matches on table and keyword together, since CaretOffset, CaretSlopeRise and
// CaretSlopeRun occur under both hhea and vhea with different targets. A new metric needs just a
// row here, as long as its target is an int32_t member of one of the two metric structures.
const TMetricField kMetricFields[] = {
    {"hhea", "CaretOffset", &TVariationMetrics::CaretOffset, nullptr, false},
    {"hhea", "CaretSlopeRise", &TVariationMetrics::CaretSlopeRise, nullptr, false},
    {"hhea", "CaretSlopeRun", &TVariationMetrics::CaretSlopeRun, nullptr, false},
    {"hhea", "Ascender", nullptr, &TMetricsExtended::Ascender, false},
    {"hhea", "Descender", nullptr, &TMetricsExtended::Descender, false},
    {"hhea", "LineGap", nullptr, &TMetricsExtended::LineGap, false},
    {"vhea", "CaretOffset", &TVariationMetrics::VertCaretOffset, nullptr, false},
    {"vhea", "CaretSlopeRise", &TVariationMetrics::VertCaretSlopeRise, nullptr, false},
    {"vhea", "CaretSlopeRun", &TVariationMetrics::VertCaretSlopeRun, nullptr, false},
    {"vhea", "VertTypoAscender", &TVariationMetrics::VertTypoAscender, nullptr, false},
    {"vhea", "VertTypoDescender", &TVariationMetrics::VertTypoDescender, nullptr, false},
    {"vhea", "VertTypoLineGap", &TVariationMetrics::VertTypoLineGap, nullptr, false},
    {"OS/2", "TypoAscender", &TVariationMetrics::TypoAscender, nullptr, false},
    {"OS/2", "TypoDescender", &TVariationMetrics::TypoDescender, nullptr, false},
    {"OS/2", "TypoLineGap", &TVariationMetrics::TypoLineGap, nullptr, false},
    {"OS/2", "winAscent", &TVariationMetrics::WinAscent, nullptr, false},
    {"OS/2", "winDescent", &TVariationMetrics::WinDescent, nullptr, true},
    {"OS/2", "XHeight", &TVariationMetrics::xHeight, nullptr, false},
    {"OS/2", "CapHeight", &TVariationMetrics::CapHeight, nullptr, false},
    {"OS/2", "SubscriptXSize", &TVariationMetrics::SubscriptXSize, nullptr, false},
    {"OS/2", "SubscriptXOffset", &TVariationMetrics::SubscriptXOffset, nullptr, false},
    {"OS/2", "SubscriptYSize", &TVariationMetrics::SubscriptYSize, nullptr, false},
    {"OS/2", "SubscriptYOffset", &TVariationMetrics::SubscriptYOffset, nullptr, false},
    {"OS/2", "SuperscriptXSize", &TVariationMetrics::SuperscriptXSize, nullptr, false},
    {"OS/2", "SuperscriptXOffset", &TVariationMetrics::SuperscriptXOffset, nullptr, false},
    {"OS/2", "SuperscriptYSize", &TVariationMetrics::SuperscriptYSize, nullptr, false},
    {"OS/2", "SuperscriptYOffset", &TVariationMetrics::SuperscriptYOffset, nullptr, false},
    {"OS/2", "StrikeoutSize", &TVariationMetrics::StrikeoutSize, nullptr, false},
    {"OS/2", "StrikeoutPosition", &TVariationMetrics::StrikeoutPosition, nullptr, false},
};

// One metric of every master, of the default master only, or of one master
// (one of the font's or one this compile's changes add before).
class TMasterMetricChange : public TDocumentChange {
 public:
  // A given aMaster takes precedence and aDefaultOnly is then not looked at in Apply. Without a
  // master, true means the default master and false means every master.
  TMasterMetricChange(const TMetricField& aField, int32_t aValue, bool aDefaultOnly, TFontMaster* aMaster = nullptr)
      : fField(aField), fValue(aValue), fDefaultOnly(aDefaultOnly), fMaster(aMaster) {}

  void Apply(TFontContainer& aFont) const override {
    TFontMasters& masters = aFont.FontMasters();
    for (int32_t i = 0; i < masters.Count(); ++i) {
      TFontMaster* master = masters.Items(i);
      // The conditional covers three scopes. With fMaster set, the other masters are skipped;
      // without it, fDefaultOnly skips all but the default; with neither, nothing is skipped. The
      // masters are walked when the change runs, so one added by an earlier change is found, and a
      // pointer that is not in the list changes nothing.
      if (fMaster ? master != fMaster : fDefaultOnly && master != masters.DefaultMaster()) continue;
      if (fField.Field)
        master->Metrics().*fField.Field = fValue;
      else
        master->MetricsEx().*fField.FieldEx = fValue;
    }
  }
  QString Description() const override {
    return QStringLiteral("%1 %2 %3%4")
        .arg(QLatin1String(fField.Table), QLatin1String(fField.Keyword))
        .arg(fValue)
        .arg(fMaster        ? QStringLiteral(" (master %1)").arg(fMaster->Name())
             : fDefaultOnly ? QStringLiteral(" (default master)")
                            : QString());
  }

 private:
  // Held by reference, so the row must outlive the change. The rows of kMetricFields do, being
  // static; a temporary TMetricField would not.
  const TMetricField& fField;
  int32_t fValue;
  bool fDefaultOnly;
  // Compared by address and read for its name in Description, so the master has to stay alive for
  // as long as this change is in use.
  TFontMaster* fMaster;  // not owned
};

// A value of the document set by one table statement.
class TTableValueChange : public TDocumentChange {
 public:
  // The callable runs long after the statement was parsed, so it has to own what it uses: the
  // lambdas passed in capture values, not references to the parser's locals.
  TTableValueChange(QString aDescription, std::function<void(TFontContainer&)> aApply)
      : fDescription(std::move(aDescription)), fApply(std::move(aApply)) {}
  void Apply(TFontContainer& aFont) const override { fApply(aFont); }
  QString Description() const override { return fDescription; }

 private:
  QString fDescription;
  std::function<void(TFontContainer&)> fApply;
};

// The instance that holds the font's PANOSE and classes; none when the font
// has no instance at its default master.
TVarInstance* TargetInstance(TFontContainer& aFont) {
  // GetDefaultVarInstance returns a reference even when there is no such instance, and the list's
  // Dummy object stands for that case. Comparing addresses turns it into null, so callers do not
  // write PANOSE or class values into the placeholder. They drop the value instead.
  TVarInstance& instance = aFont.GetDefaultVarInstance();
  return &instance == &aFont.VarInstances().Dummy() ? nullptr : &instance;
}

// Takes at most the first four characters, so "weight" gives "weig". A shorter text gives a
// shorter tag, with no padding added here, and a character outside Latin-1 becomes a zero byte.
TTag TagOf(const QString& aText) {
  TTag tag;
  for (int32_t i = 0; i < aText.size() && i < 4; ++i) tag.Append(char(aText.at(i).toLatin1()));
  return tag;
}

// Feature files name code pages by number (1252, 437, ...); numbers below 64
// are taken as the bit itself. -1 for a page the field has no bit for.
int32_t CodePageBit(int32_t aCodePage) {
  static const std::pair<int32_t, int32_t> kPages[] = {
      {1252, 0}, {1250, 1}, {1251, 2}, {1253, 3}, {1254, 4}, {1255, 5}, {1256, 6},  {1257, 7},
      {1258, 8}, {874, 16}, {932, 17}, {936, 18}, {949, 19}, {950, 20}, {1361, 21}, {869, 48},
      {866, 49}, {865, 50}, {864, 51}, {863, 52}, {862, 53}, {861, 54}, {860, 55},  {857, 56},
      {855, 57}, {852, 58}, {775, 59}, {737, 60}, {708, 61}, {850, 62}, {437, 63}};
  for (const auto& [page, bit] : kPages)
    if (page == aCodePage) return bit;
  return -1;
}

// Up to ten significant digits without trailing zeros, so 400 reads "400" and 1.5 reads "1.5". The
// text is for change descriptions; the changes themselves keep the full double.
QString NumberText(double aValue) { return QString::number(aValue, 'g', 10); }

}  // namespace

// The gate for the value changes of head, name, STAT and the non-metric OS/2 fields. When there is
// no change list, or tables are ignored, the statement has still been parsed and its syntax
// checked, but nothing is recorded. Metric changes and GlyphClassDef do not pass through here and
// make their own test.
void TFEAParser::AddTableChange(const QString& aDescription, std::function<void(TFontContainer&)> aApply) {
  if (fDocumentChanges && !fIgnoreTables)
    fDocumentChanges->Add(std::make_unique<TTableValueChange>(aDescription, std::move(aApply)));
}

// Called with the pivot on the token before the number; it steps onto the number and leaves the
// pivot there. A caller that has already stepped must use ReadIntegerInRange directly, as the
// DesignAxis branch does, or a token would be skipped.
int32_t TFEAParser::ReadTableInteger(int32_t aMin, int32_t aMax) {
  Step();
  return ReadIntegerInRange(aMin, aMax);
}

// Handles the OS/2 statements that are not per-master metrics. The pivot is on the keyword at
// entry and on the closing semicolon at exit. ParseMetricsBody lets in only the eight words
// handled here, which is why the last branch can take Vendor for granted.
void TFEAParser::ParseOS2Field(TFEAToken* aToken) {
  const QString word = aToken->Value();
  if (word == QLatin1String("FSType")) {
    const int32_t value = ReadTableInteger(0, 65535);
    Expect(T::ttSemicolon);
    AddTableChange(QStringLiteral("OS/2 FSType %1").arg(value),
                   [value](TFontContainer& aFont) { aFont.GlobalMetrics().fFontEmbedding = value; });
  } else if (word == QLatin1String("Panose")) {
    std::array<uint8_t, 10> bytes{};
    // The ten numbers are not limited to byte range; the low eight bits are kept. So 256 becomes 0
    // and -1 becomes 255.
    for (uint8_t& byte : bytes) byte = uint8_t(ReadTableInteger(-2147483647, 2147483647) & 0xFF);
    Expect(T::ttSemicolon);
    AddTableChange(QStringLiteral("OS/2 Panose"), [bytes](TFontContainer& aFont) {
      TVarInstance* instance = TargetInstance(aFont);
      if (!instance) return;
      TPanose& p = instance->Panose;
      // The order of these pointers is the order of the ten numbers in the statement, and the loop
      // below pairs them by index. Both arrays must keep ten entries.
      uint8_t* fields[] = {&p.FamilyType,      &p.SerifStyle, &p.Weight,     &p.Proportion, &p.Contrast,
                           &p.StrokeVariation, &p.ArmStyle,   &p.Letterform, &p.Midline,    &p.XHeight};
      for (size_t i = 0; i < bytes.size(); ++i) *fields[i] = bytes[i];
    });
  } else if (word == QLatin1String("UnicodeRange") || word == QLatin1String("CodePageRange")) {
    const bool unicode = word == QLatin1String("UnicodeRange");
    const int32_t bits = unicode ? 128 : 64;
    // The statement lists every bit of the field.
    std::array<uint32_t, 4> words{};
    // Reads numbers until the semicolon, so an empty list is accepted and clears the field.
    // Repeating a bit has no effect, as the bits are combined with OR.
    for (;;) {
      Step();
      TFEAToken* t = Pivot();
      if (IsType(t, T::ttSemicolon)) break;
      bool ok = false;
      const int32_t number = t->Value().toInt(&ok, 10);
      if (!ok) Errors().RaiseUnExpectError(t);
      // For CodePageRange a number from 64 up is looked up as a code page, while a lower one is
      // the bit itself: 1253 gives bit 3, and 5 stays bit 5. A UnicodeRange number is never
      // translated. Unknown pages come back as -1 and fall to the range check on the next line.
      const int32_t bit = !unicode && number >= bits ? CodePageBit(number) : number;
      if (bit < 0 || bit >= bits) Errors().RaiseSyntaxError(t, QStringLiteral("Bit number out of range: %d"), {number});
      // The bit must lie within the field by now, because bit / 32 indexes a four-element array.
      // Bit 33 sets value 2 in words[1]; code page 437, bit 63, sets the top bit of words[1].
      words[size_t(bit / 32)] |= uint32_t(1) << (bit % 32);
    }
    AddTableChange(QStringLiteral("OS/2 %1 %2 %3 %4 %5")
                       .arg(word)
                       .arg(words[0], 8, 16, QLatin1Char('0'))
                       .arg(words[1], 8, 16, QLatin1Char('0'))
                       .arg(words[2], 8, 16, QLatin1Char('0'))
                       .arg(words[3], 8, 16, QLatin1Char('0')),
                   [unicode, words](TFontContainer& aFont) {
                     TGlobalMetrics& m = aFont.GlobalMetrics();
                     if (unicode) {
                       // All the words are overwritten, not combined with what the font had, so
                       // bits the statement leaves out are cleared. The code page field uses the
                       // first two words; the other two stay zero for it.
                       m.fUnicodeRange1 = words[0];
                       m.fUnicodeRange2 = words[1];
                       m.fUnicodeRange3 = words[2];
                       m.fUnicodeRange4 = words[3];
                     } else {
                       m.fCodePageRange1 = words[0];
                       m.fCodePageRange2 = words[1];
                     }
                   });
  } else if (word == QLatin1String("WeightClass") || word == QLatin1String("WidthClass") ||
             word == QLatin1String("FamilyClass")) {
    const bool family = word == QLatin1String("FamilyClass");
    // FamilyClass is read as a signed 16-bit number, the other two as unsigned ones.
    const int32_t value = family ? ReadTableInteger(-32768, 32767) : ReadTableInteger(0, 65535);
    Expect(T::ttSemicolon);
    // Reduces the keyword to 0 for weight, 1 for width and 2 for family, so the lambda can pick
    // the member without keeping the string.
    const int32_t which = word == QLatin1String("WeightClass") ? 0 : family ? 2 : 1;
    AddTableChange(QStringLiteral("OS/2 %1 %2").arg(word).arg(value), [which, value](TFontContainer& aFont) {
      TVarInstance* instance = TargetInstance(aFont);
      if (!instance) return;
      (which == 0 ? instance->WeightClass : which == 1 ? instance->WidthClass : instance->FamilyClass) = value;
    });
  } else {  // Vendor
    Expect(T::ttQuotedText);
    const QString vendor = UnquoteToken(Pivot());
    // The limit is an upper one: a shorter vendor ID passes and goes to TagOf as it is. Without
    // this check TagOf would silently cut a longer one to four characters.
    if (vendor.size() > 4)
      Errors().RaiseExpectError(Pivot(), Format(QStringLiteral("\"%s\" is not a valid vendor ID"), {vendor}));
    Expect(T::ttSemicolon);
    AddTableChange(QStringLiteral("OS/2 Vendor ") + vendor,
                   [tag = TagOf(vendor)](TFontContainer& aFont) { aFont.GlobalMetrics().fVendID = tag; });
  }
}

// The next statement of a table block, with includes read in place and
// empty statements passed over; null at the block's closing brace.
TFEAToken* TFEAParser::NextTableStatement() {
  // Returns with the pivot on the first token of the statement. It steps before it looks, so
  // whoever handles a statement must leave the pivot on that statement's last token, not on the
  // one after it. On null the pivot is on the closing brace, which ParseTable relies on when it
  // steps to the tag that follows.
  for (;;) {
    Step();
    TFEAToken* t = Pivot();
    if (IsType(t, T::ttCurlyBracketClose)) return nullptr;
    if (IsType(t, T::ttSemicolon)) continue;
    if (!IsKeyword(t, K::kwinclude)) return t;
    ParseInclude();
  }
}

void TFEAParser::ParseHeadBody() {
  while (TFEAToken* t = NextTableStatement()) {
    if (t->Value() != QLatin1String("FontRevision")) Errors().RaiseUnExpectError(t);
    Step();
    TFEAToken* first = Pivot();
    // The lower bound below is inclusive and the upper one exclusive: 32767.5 is accepted although
    // the message names 32767 as the limit, and 32768 is refused. The first token is kept so the
    // error points at the start of the number.
    const double revision = ReadNumber();
    // A 16.16 number.
    if (revision < -32768 || revision >= 32768)
      Errors().RaiseSyntaxError(first, QStringLiteral("Value out of bounds (%d..%d)"), {-32768, 32767});
    Expect(T::ttSemicolon);
    AddTableChange(QStringLiteral("head FontRevision ") + NumberText(revision), [revision](TFontContainer& aFont) {
      DoubleToFixedRec(aFont.GlobalMetrics().fFontRevision, revision);
    });
  }
}

void TFEAParser::ParseNameBody() {
  while (TFEAToken* t = NextTableStatement()) {
    if (t->Value() != QLatin1String("nameid")) Errors().RaiseUnExpectError(t);
    Step();
    const int32_t id = int32_t(ReadNameNumber());
    Step();
    // The record is read before the id and platform are judged, so a rejected statement has its
    // tokens consumed and parsing goes on with the next one. Rejection here is a warning, not an
    // error.
    const TFEANameRecord record = ReadNameRecord();
    // Ids 1 to 6 are refused with a warning, as are those from 32768 up. An id such as 9 goes
    // through if its record is for platform 3.
    if (id >= 1 && id <= 6) {
      Errors().RaiseWarning(t, QStringLiteral("Name id %d cannot be set from the feature file. Ignoring record."),
                            {id});
      continue;
    }
    if (id >= 32768) {
      Errors().RaiseWarning(t, QStringLiteral("Name id out of range."));
      continue;
    }
    if (record.PlatformId != 3) {
      Errors().RaiseWarning(t, QStringLiteral("Ignoring obsolete name platform; only Windows platform (3) is used"));
      continue;
    }
    AddTableChange(QStringLiteral("name %1 %2 %3").arg(id).arg(record.LanguageId).arg(record.Content),
                   [id, record](TFontContainer& aFont) {
                     // The list for the id is looked up in the document when the change runs. An
                     // id for which the font returns no list is dropped without a message.
                     if (TSingleNameList* list = aFont.GetSingleNameListByNameID(id))
                       list->ForceName(record.LanguageId, record.Content);
                   });
  }
}

// Reads a block of the form { name ...; }; and is shared by ElidedFallbackName and DesignAxis. The
// pivot is on the token before the opening brace at entry and on the semicolon after the closing
// brace at exit. Records for other platforms are warned about and left out, so the result can be
// empty.
std::vector<TFEANameRecord> TFEAParser::ReadWindowsNames() {
  std::vector<TFEANameRecord> result;
  Expect(T::ttCurlyBracketOpen);
  for (;;) {
    Step();
    TFEAToken* t = Pivot();
    if (IsType(t, T::ttCurlyBracketClose)) break;
    if (IsType(t, T::ttSemicolon)) continue;  // an empty statement
    if (t->Value() != QLatin1String("name")) Errors().RaiseUnExpectError(t);
    Step();
    TFEANameRecord record = ReadNameRecord();
    if (record.PlatformId != 3)
      Errors().RaiseWarning(t, QStringLiteral("Ignoring obsolete name platform; only Windows platform (3) is used"));
    else
      result.push_back(std::move(record));
  }
  Expect(T::ttSemicolon);
  return result;
}

void TFEAParser::ParseSTATBody() {
  // Axes a DesignAxis of this block adds; their range is not known yet.
  QSet<QString> designAxes;
  // Recorded before the statements are read, so it stands ahead of this block's axis values in the
  // change list; added later it would remove them. It is recorded even for a block with no
  // AxisValue, which therefore leaves the font with none.
  AddTableChange(QStringLiteral("STAT clear axis values"),
                 [](TFontContainer& aFont) { aFont.StyleAttributes().StatAxisValues.Clear(); });
  while (TFEAToken* t = NextTableStatement()) {
    const QString word = t->Value();
    if (word == QLatin1String("ElidedFallbackName")) {
      const std::vector<TFEANameRecord> names = ReadWindowsNames();
      AddTableChange(QStringLiteral("STAT ElidedFallbackName"), [names](TFontContainer& aFont) {
        for (const TFEANameRecord& name : names)
          aFont.StyleAttributes().ElidedFallbackNames.ForceName(name.LanguageId, name.Content);
      });
    } else if (word == QLatin1String("ElidedFallbackNameID")) {
      Step();
      const int32_t id = int32_t(ReadNameNumber());
      Expect(T::ttSemicolon);
      // Just the id is kept while parsing; its names are taken from the document when the change
      // runs.
      AddTableChange(QStringLiteral("STAT ElidedFallbackNameID %1").arg(id), [id](TFontContainer& aFont) {
        aFont.AssignNameValuesByID(aFont.StyleAttributes().ElidedFallbackNames, id);
      });
    } else if (word == QLatin1String("DesignAxis")) {
      Expect(T::ttIdentifier);
      QString text = Pivot()->Value();
      // The backslash is the feature syntax's escape for a name that could be read as a keyword
      // and is not part of the tag. It must go before TagOf, where it would use up one of the four
      // characters.
      if (text.startsWith(QLatin1Char('\\'))) text.remove(0, 1);
      const TTag tag = TagOf(text);
      Step();
      const int32_t ordering = ReadIntegerInRange(0, 65535);
      const std::vector<TFEANameRecord> names = ReadWindowsNames();
      // Remembers the tags this block introduces, because their axes do not exist until the
      // changes run. The key is cut to four characters like the tag itself, so that the lookup in
      // ParseSTATAxisValue matches. An AxisValue placed before its DesignAxis does not find the
      // tag here, and its location is dropped with a warning.
      if (fFontContainer && !fFontContainer->VariationAxes().FindByTag(tag)) designAxes.insert(text.left(4));
      AddTableChange(QStringLiteral("STAT DesignAxis %1 %2").arg(text.left(4)).arg(ordering),
                     [tag, ordering, names](TFontContainer& aFont) {
                       // The axis is looked up again when the change runs, not carried over from
                       // parsing. A second DesignAxis with the same tag thus finds the axis the
                       // first one added and updates its ordering and names instead of adding
                       // another.
                       TVariationAxis* axis = aFont.VariationAxes().FindByTag(tag);
                       if (!axis) {
                         // A style axis without variation: kept for STAT only.
                         axis = aFont.AddVariationAxis(-1, true);
                         axis->InitByTag(tag);
                       }
                       axis->axisOrdering = uint16_t(ordering);
                       for (const TFEANameRecord& name : names) axis->Names.ForceName(name.LanguageId, name.Content);
                     });
    } else if (word == QLatin1String("AxisValue")) {
      ParseSTATAxisValue(designAxes);
    } else {
      Errors().RaiseUnExpectError(t);
    }
  }
}

// Reads one AxisValue block, with the pivot on its keyword at entry. Flags, names and locations
// may come in any order and are gathered first; a single change then creates the axis value.
// Checks against axis ranges give warnings and do not alter or reject the value.
void TFEAParser::ParseSTATAxisValue(const QSet<QString>& aDesignAxes) {
  TFEAToken* statement = Pivot();
  struct TLocation {
    TTag Tag;
    double Value = 0;
    int32_t Count = 1;  // numbers given: 1 value, 2 linked, 3 range
    // The linked value when two numbers are given, the range minimum when three are. Third is the
    // range maximum, so the order in the statement is nominal, minimum, maximum.
    double Second = 0;
    double Third = 0;
  };
  uint16_t flags = 0;
  std::vector<TFEANameRecord> names;
  std::vector<TLocation> locations;
  Expect(T::ttCurlyBracketOpen);
  // Warns outside the axis's range, when the axis is known.
  auto checkRange = [&](TFEAToken* aToken, double aValue, const TVariationAxis* aAxis) {
    if (aAxis && (aValue < aAxis->minValue || aValue > aAxis->maxValue))
      Errors().RaiseWarning(aToken, QStringLiteral("Value (%f) out of bounds (%f..%f)"),
                            {aValue, aAxis->minValue, aAxis->maxValue});
  };
  for (;;) {
    Step();
    TFEAToken* t = Pivot();
    if (IsType(t, T::ttCurlyBracketClose)) break;
    if (IsType(t, T::ttSemicolon)) continue;  // an empty statement
    const QString word = t->Value();
    if (word == QLatin1String("flag")) {
      for (;;) {
        Step();
        TFEAToken* f = Pivot();
        if (IsType(f, T::ttSemicolon)) break;
        // The two flags are separate bits, so giving both yields 3. An unsupported word gives a
        // warning and the rest of the list is still read.
        if (f->Value() == QLatin1String("OlderSiblingFontAttribute"))
          flags |= 1;
        else if (f->Value() == QLatin1String("ElidableAxisValueName"))
          flags |= 2;
        else
          Errors().RaiseWarning(f, QStringLiteral("axis flag value \"%s\" is not supported"), {f->Value()});
      }
    } else if (word == QLatin1String("name")) {
      Step();
      TFEANameRecord record = ReadNameRecord();
      if (record.PlatformId != 3)
        Errors().RaiseWarning(t, QStringLiteral("Ignoring obsolete name platform; only Windows platform (3) is used"));
      else
        names.push_back(std::move(record));
    } else if (word == QLatin1String("location")) {
      Expect(T::ttIdentifier);
      TFEAToken* tagToken = Pivot();
      const QString text = tagToken->Value();
      TLocation location;
      location.Tag = TagOf(text);
      const TVariationAxis* axis = fFontContainer ? fFontContainer->VariationAxes().FindByTag(location.Tag) : nullptr;
      // An axis counts as known if the font has it or an earlier DesignAxis of this block will add
      // it. For an unknown axis the numbers are still read, to reach the semicolon, but the
      // location is not kept.
      const bool known = axis || aDesignAxes.contains(text.left(4));
      if (!known) Errors().RaiseWarning(tagToken, QStringLiteral("Axis %s not found"), {text});
      // An axis known only through DesignAxis has no range to compare with yet, so its values go
      // unchecked.
      const bool check = axis && !fIgnoreTables;
      Step();
      TFEAToken* valueToken = Pivot();
      location.Value = ReadNumber();
      if (check) checkRange(valueToken, location.Value, axis);
      Step();
      // The count of numbers decides the kind of location. "wght 400;" stays at Count 1, "wght 400
      // 700;" gives Count 2 with 700 linked, and "wght 400 300 500;" gives Count 3 with the range
      // 300 to 500. Every path has to end with the pivot on the semicolon, which CheckPivot
      // confirms after the optional numbers.
      if (!IsType(Pivot(), T::ttSemicolon)) {
        TFEAToken* secondToken = Pivot();
        location.Second = ReadNumber();
        location.Count = 2;
        Step();
        if (!IsType(Pivot(), T::ttSemicolon)) {
          TFEAToken* thirdToken = Pivot();
          location.Third = ReadNumber();
          location.Count = 3;
          if (check) checkRange(thirdToken, location.Third, axis);
          Step();
        }
        // Delayed until the third number has been looked for, because the second one's meaning
        // depends on it. A range minimum is checked whenever checking is on, a linked value only
        // on an axis with axisUsed set.
        if (check && (location.Count == 3 || axis->axisUsed)) checkRange(secondToken, location.Second, axis);
        CheckPivot(T::ttSemicolon);
      }
      if (known) locations.push_back(location);
    } else {
      Errors().RaiseUnExpectError(t);
    }
  }
  Expect(T::ttSemicolon);
  // A value placed on no axis would be written on the first axis at 0.
  if (locations.empty()) {
    Errors().RaiseWarning(statement, QStringLiteral("Axis value without a location ignored"));
    return;
  }
  QStringList parts;
  for (const TLocation& l : locations)
    parts << QString::fromLatin1(l.Tag.Data(), l.Tag.Length()) + QLatin1Char('=') + NumberText(l.Value);
  AddTableChange(QStringLiteral("STAT AxisValue ") + parts.join(QLatin1Char(' ')),
                 [flags, names, locations](TFontContainer& aFont) {
                   TStatAxisValue* value = aFont.StyleAttributes().StatAxisValues.AddStatAxisValue();
                   value->SetFlags(flags);
                   for (const TFEANameRecord& name : names) value->ValueNames.ForceName(name.LanguageId, name.Content);
                   for (const TLocation& l : locations) {
                     // Axes are found by tag at this point because those from DesignAxis are added
                     // by earlier changes. A location whose axis is missing from the document is
                     // skipped.
                     TVariationAxis* axis = aFont.VariationAxes().FindByTag(l.Tag);
                     if (!axis) continue;
                     value->AddAxisValue(axis, l.Value);
                     // Worked out anew after each added axis: one location gives format 1, and a
                     // second plain one, as in wght 700 with wdth 75, turns it into 4. The range
                     // and linked cases below then replace it with 2 or 3, so this line must stay
                     // ahead of them.
                     value->format = value->axisCombinations.Count() == 1 ? 1 : 4;
                     if (l.Count == 3) {
                       value->format = 2;
                       DoubleToFixedRec(value->rangeMinValue, l.Second);
                       DoubleToFixedRec(value->rangeMaxValue, l.Third);
                     } else if (l.Count == 2) {
                       value->format = 3;
                       value->linkedValue = l.Second;
                     }
                   }
                 });
}

// Handles hhea, vhea and OS/2 statements. A keyword found in kMetricFields becomes one or more
// master changes; the remaining OS/2 words go to ParseOS2Field, and anything else is an error. The
// same keyword under the wrong table is an error too, since the table name is part of the match.
void TFEAParser::ParseMetricsBody(const QString& aTable) {
  while (TFEAToken* t = NextTableStatement()) {
    if (!IsType(t, T::ttKeyword) && !IsType(t, T::ttIdentifier)) Errors().RaiseUnExpectError(t);
    const TMetricField* field = nullptr;
    for (const TMetricField& f : kMetricFields)
      if (aTable == QLatin1String(f.Table) && t->Value() == QLatin1String(f.Keyword)) field = &f;
    if (!field) {
      bool other = false;
      if (aTable == QLatin1String("OS/2"))
        for (const char* name : {"FSType", "Panose", "UnicodeRange", "CodePageRange", "WeightClass", "WidthClass",
                                 "FamilyClass", "Vendor"})
          other = other || t->Value() == QLatin1String(name);
      if (!other) Errors().RaiseUnExpectError(t);
      ParseOS2Field(t);
      continue;
    }
    std::vector<std::pair<TFontMaster*, int32_t>> values;
    bool everyMaster = false;
    ReadMetricValue(t, values, everyMaster);
    // Tested after the value has been read, so that an ignored table is still parsed to the end of
    // each statement.
    if (!fDocumentChanges || fIgnoreTables) continue;
    const TFontMaster* defaultMaster = DefaultMaster();
    for (const auto& [master, value] : values) {
      const int32_t stored = field->Negated ? -value : value;
      // The default master's value is recorded as a default-only change, which finds the default
      // when it runs, while another master is recorded by pointer. If ReadMetricValue reports that
      // the value holds for every master, the change is made without a restriction.
      if (everyMaster || master == defaultMaster)
        fDocumentChanges->Add(std::make_unique<TMasterMetricChange>(*field, stored, !everyMaster));
      else
        fDocumentChanges->Add(std::make_unique<TMasterMetricChange>(*field, stored, false, master));
    }
  }
}

// Reads a whole block, from the table keyword under the pivot to the semicolon after the repeated
// tag. The body parsers start with the pivot on the opening brace and return with it on the
// closing one, so the tag check at the end is common to all supported tables.
void TFEAParser::ParseTable() {
  TFEAToken* statement = Pivot();
  Step();
  TFEAToken* tagToken = Pivot();
  const QString tag = tagToken->Value();
  if (tag.size() > 4)
    Errors().RaiseExpectError(tagToken,
                              Format(QStringLiteral("\"%s\" is not a valid %s tag"), {tag, QStringLiteral("table")}));
  if (tag == QLatin1String("GDEF")) {
    Expect(T::ttCurlyBracketOpen);
    ParseGDEFBody();
  } else if (tag == QLatin1String("hhea") || tag == QLatin1String("vhea") || tag == QLatin1String("OS/2")) {
    if (fIgnoreTables && tag != QLatin1String("vhea"))
      Errors().RaiseWarning(statement, QStringLiteral("[Only supported on loading UFO] table %s"), {tag});
    Expect(T::ttCurlyBracketOpen);
    ParseMetricsBody(tag);
  } else if (tag == QLatin1String("head") || tag == QLatin1String("name")) {
    if (fIgnoreTables)
      Errors().RaiseWarning(statement, QStringLiteral("[Only supported on loading UFO] table %s"), {tag});
    Expect(T::ttCurlyBracketOpen);
    if (tag == QLatin1String("head"))
      ParseHeadBody();
    else
      ParseNameBody();
  } else if (tag == QLatin1String("STAT")) {
    Expect(T::ttCurlyBracketOpen);
    ParseSTATBody();
  } else {
    Errors().RaiseWarning(statement, QStringLiteral("Table \"%s\" not supported"), {tag});
    // The early return bypasses the closing tag check below, so the skip has to take in the entire
    // block, ending included.
    SkipTaggedBlock(tag);
    return;
  }
  // Moves from the closing brace to the repeated tag, which has to equal the opening one exactly,
  // as in "table head { ... } head;".
  Step();
  if (Pivot()->Value() != tag)
    Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Table tag mismatch \"%s\" \"%s\""), {tag, Pivot()->Value()});
  Expect(T::ttSemicolon);
}

void TFEAParser::ParseGDEFBody() {
  while (TFEAToken* t = NextTableStatement()) {
    const QString word = t->Value();
    // The token type is tested as well as the text, so a token of another kind that happens to
    // spell a statement name falls through to the error at the end of the loop.
    if (IsType(t, T::ttKeyword) || IsType(t, T::ttIdentifier)) {
      if (word == QLatin1String("GlyphClassDef")) {
        ParseGlyphClassDef();
        continue;
      }
      if (word == QLatin1String("Attach") || word == QLatin1String("LigatureCaretByDev") ||
          word == QLatin1String("LigatureCaretByIndex")) {
        // These statements are skipped up to their semicolon with a warning, and nothing of them
        // reaches the document or the feature set.
        Errors().RaiseWarning(t, QStringLiteral("Ignore unsupported %s"), {word});
        while (!IsType(Pivot(), T::ttSemicolon)) Step();
        continue;
      }
      if (word == QLatin1String("LigatureCaretByPos")) {
        ParseLigatureCaretByPos();
        continue;
      }
    }
    Errors().RaiseUnExpectError(t);
  }
}

// Reads four comma-separated positions, in the order base, ligature, mark, component. Besides
// recording the document change it fills fGlyphClassDefTypes, which ParseLigatureCaretByPos
// consults before the change has been applied. Clearing that map first makes a second
// GlyphClassDef replace the first, as the recorded changes do.
void TFEAParser::ParseGlyphClassDef() {
  static const TGlyphOpenTypeType kTypes[] = {TGlyphOpenTypeType::gotBase, TGlyphOpenTypeType::gotLigature,
                                              TGlyphOpenTypeType::gotMark, TGlyphOpenTypeType::gotComponent};
  auto change = std::make_unique<TGlyphClassDefChange>();
  std::unordered_map<const TGlyphContainer*, TGlyphOpenTypeType> assigned;
  fGlyphClassDefTypes.clear();
  fGlyphClassDefSeen = true;
  for (int32_t position = 0; position < 4; ++position) {
    Step();
    const bool last = position == 3;
    // The separator itself is under the pivot here, so Expect must not run for this position. In
    // "GlyphClassDef @B, , @M, ;" the second comma leaves the ligatures empty and the semicolon
    // leaves the components empty.
    if (IsType(Pivot(), last ? T::ttSemicolon : T::ttComma)) continue;  // an empty position
    TFEAToken* operand = Pivot();
    const auto [found, glyphs] = ReadGlyphOrClass(false, true, false, true, true);
    if (found && glyphs)
      for (TGlyphContainer* glyph : AsGlyphContainers(glyphs->Glyphs())) {
        // The first class to claim a glyph keeps it, since emplace does not overwrite. A glyph
        // listed as base and later as mark stays a base and gives a warning; a repeat within the
        // same class is passed over silently.
        auto [it, fresh] = assigned.emplace(glyph, kTypes[position]);
        if (!fresh) {
          if (it->second != kTypes[position])
            Errors().RaiseWarning(operand,
                                  QStringLiteral("Can not assign Glyph \"%s\" to %s as it is already assigned to %s"),
                                  {glyph->Name(), OTTypeName(kTypes[position]), OTTypeName(it->second)});
          continue;
        }
        change->Types.emplace_back(glyph->Name(), kTypes[position]);
        fGlyphClassDefTypes[glyph] = kTypes[position];
      }
    Expect(last ? T::ttSemicolon : T::ttComma);
  }
  // Unlike the other table changes, this one is recorded even when fIgnoreTables is set.
  if (fDocumentChanges) fDocumentChanges->Add(std::move(change));
}

// One caret position per component boundary, each a plain x.
void TFEAParser::ParseLigatureCaretByPos() {
  Step();
  const auto [found, glyphs] = ReadGlyphOrClass(false, true, false, true);
  std::vector<std::unique_ptr<TVarAnchorLayers>> carets;
  for (;;) {
    Step();
    if (IsType(Pivot(), T::ttSemicolon)) break;
    if (!StartsValue()) Errors().RaiseUnExpectError(Pivot());
    // Each caret gets its own layers object, with one anchor per master that the value names. A
    // plain number and a variable one are thus handled by the same loop.
    auto layers = std::make_unique<TVarAnchorLayers>(fFeatureSet);
    // A plain x, or "(" the default's and located x values ")".
    for (const auto& [master, x] : ReadVariableScalar()) {
      TOTGPOSAnchor* anchor = layers->ForceMaster(master)->Anchors().ForceAnchor(0);
      anchor->IsNULL = false;
      anchor->XCoord = int16_t(x);
      anchor->YCoord = 0;
    }
    carets.push_back(std::move(layers));
  }
  if (carets.empty()) Errors().RaiseUnExpectError(Pivot());
  // Returning here rather than right after reading the glyphs lets the caret values be parsed up
  // to the semicolon first, so the next statement starts at the right place.
  if (!found || !glyphs) return;
  TAnchorClass* caretClass = fFeatureSet->AnchorClasses().ForceClass(kCaretAnchorClassName);
  for (TGlyphContainer* glyph : AsGlyphContainers(glyphs->Glyphs())) {
    // A GlyphClassDef of this file is not in the document yet.
    TGlyphOpenTypeType type = glyph->OTTypeUsed();
    // Once a GlyphClassDef has been parsed, its classes override the type the document reports,
    // and a glyph it leaves out is judged by OTTypeCalc. A GlyphClassDef that follows this
    // statement is not taken into account. The type affects the warning alone: the carets are
    // stored either way.
    if (fGlyphClassDefSeen) {
      const auto it = fGlyphClassDefTypes.find(glyph);
      type = it != fGlyphClassDefTypes.end() ? it->second : glyph->OTTypeCalc();
    }
    if (type != TGlyphOpenTypeType::gotLigature)
      Errors().RaiseWarning(Pivot(), QStringLiteral("Unexpected ligature caret for %s"), {glyph->Name()});
    // Position in the statement becomes the anchor index: for carets 300 and 600, index 0 holds
    // 300 and index 1 holds 600. With a glyph class, every glyph in it is given the same set of
    // carets.
    for (size_t i = 0; i < carets.size(); ++i) StoreAnchorPoint(glyph, caretClass, false, int32_t(i), *carets[i], true);
  }
}

}  // namespace qm
