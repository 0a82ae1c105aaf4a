// Table blocks. GDEF glyph classes are recorded in the document change list,
// applied only after a successful compile, as are the metrics of hhea, vhea
// and OS/2; the other tables are not read yet.
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "featurecode/fea/fea.parser.h"
#include "layout/featureset.glyphclass.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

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

// Every glyph automatic, then the listed glyphs by name with their class.
class TGlyphClassDefChange : public TDocumentChange {
 public:
  std::vector<std::pair<QString, TGlyphOpenTypeType>> Types;

  void Apply(TFontContainer& aFont) const override {
    for (TGlyphContainer* glyph : aFont) glyph->SetOTType(TGlyphOpenTypeType::gotAuto);
    for (const auto& [name, type] : Types) {
      TGlyphContainer* glyph = nullptr;
      if (aFont.GlyphByName(name, glyph) && glyph) glyph->SetOTType(type);
    }
  }
  QString Description() const override {
    QStringList parts;
    for (const auto& [name, type] : Types) parts << name + QLatin1Char('=') + OTTypeName(type);
    return QStringLiteral("GlyphClassDef ") + parts.join(QLatin1Char(' '));
  }
};

struct TMetricField {
  const char* Table;
  const char* Keyword;
  int32_t TVariationMetrics::*Field;  // else one of the extended metrics
  int32_t TMetricsExtended::*FieldEx;
  bool Negated;
};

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

// One metric of every master, or of the default master only.
class TMasterMetricChange : public TDocumentChange {
 public:
  TMasterMetricChange(const TMetricField& aField, int32_t aValue, bool aDefaultOnly)
      : fField(aField), fValue(aValue), fDefaultOnly(aDefaultOnly) {}

  void Apply(TFontContainer& aFont) const override {
    TFontMasters& masters = aFont.FontMasters();
    for (int32_t i = 0; i < masters.Count(); ++i) {
      TFontMaster* master = masters.Items(i);
      if (fDefaultOnly && master != masters.DefaultMaster()) continue;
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
        .arg(fDefaultOnly ? QStringLiteral(" (default master)") : QString());
  }

 private:
  const TMetricField& fField;
  int32_t fValue;
  bool fDefaultOnly;
};

}  // namespace

void TFEAParser::ParseMetricsBody(const QString& aTable) {
  for (;;) {
    Step();
    TFEAToken* t = Pivot();
    if (IsType(t, T::ttCurlyBracketClose)) return;
    if (IsKeyword(t, K::kwinclude)) {
      ParseInclude();
      continue;
    }
    if (!IsType(t, T::ttKeyword) && !IsType(t, T::ttIdentifier)) Errors().RaiseUnExpectError(t);
    const TMetricField* field = nullptr;
    for (const TMetricField& f : kMetricFields)
      if (aTable == QLatin1String(f.Table) && t->Value() == QLatin1String(f.Keyword)) field = &f;
    if (!field) {
      if (aTable == QLatin1String("OS/2"))
        for (const char* other : {"FSType", "Panose", "UnicodeRange", "CodePageRange", "WeightClass", "WidthClass",
                                  "FamilyClass", "Vendor"})
          if (t->Value() == QLatin1String(other))
            Errors().RaiseSyntaxError(t, QStringLiteral("The statement \"%s\" is not supported yet"), {t->Value()});
      Errors().RaiseUnExpectError(t);
    }
    Step();
    bool defaultOnly = false;
    if (IsType(Pivot(), T::ttParenthesisOpen)) {
      // A value without a location is the default master's.
      defaultOnly = true;
      Step();
    }
    if (!StartsValue()) Errors().RaiseUnExpectError(Pivot());
    // winAscent and winDescent are unsigned 16-bit fields.
    const int32_t value = ReadIntegerInRange(-32768, 65535);
    if (defaultOnly) {
      Step();
      if (!IsType(Pivot(), T::ttParenthesisClose))
        Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Values at locations are not supported here"));
    }
    Expect(T::ttSemicolon);
    if (fDocumentChanges && !fIgnoreTables)
      fDocumentChanges->Add(
          std::make_unique<TMasterMetricChange>(*field, field->Negated ? -value : value, defaultOnly));
  }
}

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
  } else if (tag == QLatin1String("head") || tag == QLatin1String("name") || tag == QLatin1String("STAT")) {
    Errors().RaiseSyntaxError(statement, QStringLiteral("The statement \"%s\" is not supported yet"),
                              {QStringLiteral("table ") + tag});
  } else {
    Errors().RaiseWarning(statement, QStringLiteral("Table \"%s\" not supported"), {tag});
    SkipTaggedBlock(tag);
    return;
  }
  Step();
  if (Pivot()->Value() != tag)
    Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Table tag mismatch \"%s\" \"%s\""), {tag, Pivot()->Value()});
  Expect(T::ttSemicolon);
}

void TFEAParser::ParseGDEFBody() {
  for (;;) {
    Step();
    TFEAToken* t = Pivot();
    if (IsType(t, T::ttCurlyBracketClose)) return;
    if (IsKeyword(t, K::kwinclude)) {
      ParseInclude();
      continue;
    }
    const QString word = t->Value();
    if (IsType(t, T::ttKeyword) || IsType(t, T::ttIdentifier)) {
      if (word == QLatin1String("GlyphClassDef")) {
        ParseGlyphClassDef();
        continue;
      }
      if (word == QLatin1String("Attach") || word == QLatin1String("LigatureCaretByDev") ||
          word == QLatin1String("LigatureCaretByIndex")) {
        Errors().RaiseWarning(t, QStringLiteral("Ignore unsupported %s"), {word});
        while (!IsType(Pivot(), T::ttSemicolon)) Step();
        continue;
      }
      if (word == QLatin1String("LigatureCaretByPos"))
        Errors().RaiseSyntaxError(t, QStringLiteral("The statement \"%s\" is not supported yet"), {word});
    }
    Errors().RaiseUnExpectError(t);
  }
}

void TFEAParser::ParseGlyphClassDef() {
  static const TGlyphOpenTypeType kTypes[] = {TGlyphOpenTypeType::gotBase, TGlyphOpenTypeType::gotLigature,
                                              TGlyphOpenTypeType::gotMark, TGlyphOpenTypeType::gotComponent};
  auto change = std::make_unique<TGlyphClassDefChange>();
  std::unordered_map<const TGlyphContainer*, TGlyphOpenTypeType> assigned;
  for (int32_t position = 0; position < 4; ++position) {
    Step();
    const bool last = position == 3;
    if (IsType(Pivot(), last ? T::ttSemicolon : T::ttComma)) continue;  // an empty position
    TFEAToken* operand = Pivot();
    const auto [found, glyphs] = ReadGlyphOrClass(false, true, false, true);
    if (found && glyphs)
      for (TGlyphContainer* glyph : glyphs->Glyphs()) {
        auto [it, fresh] = assigned.emplace(glyph, kTypes[position]);
        if (!fresh) {
          if (it->second != kTypes[position])
            Errors().RaiseWarning(operand,
                                  QStringLiteral("Can not assign Glyph \"%s\" to %s as it is already assigned to %s"),
                                  {glyph->Name(), OTTypeName(kTypes[position]), OTTypeName(it->second)});
          continue;
        }
        change->Types.emplace_back(glyph->Name(), kTypes[position]);
      }
    Expect(last ? T::ttSemicolon : T::ttComma);
  }
  if (fDocumentChanges) fDocumentChanges->Add(std::move(change));
}

}  // namespace qm
