// Table blocks. GDEF glyph classes are recorded in the document change list,
// applied only after a successful compile; the other tables are not read yet.
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "featurecode/fea/fea.parser.h"
#include "layout/featureset.glyphclass.h"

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

}  // namespace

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
  } else if (tag == QLatin1String("head") || tag == QLatin1String("hhea") || tag == QLatin1String("vhea") ||
             tag == QLatin1String("OS/2") || tag == QLatin1String("name") || tag == QLatin1String("STAT")) {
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
