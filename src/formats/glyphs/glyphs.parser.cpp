/*
 * Reads a .glyphs document in two phases: a recursive descent over the tokens builds a tree of
 * text entries, then a walk over that tree fills the font container. Because the tree is complete
 * before the walk begins, entries are looked up by key and their order in the file doesn't matter.
 * The walk's own order does matter, since later stages use axes, masters, glyphs and instances set
 * up by earlier ones. Errors leave as exceptions, and ParseFont then empties the container before
 * passing them on. The same tree parser also reads separate files into an item of the tree, by
 * swapping the token walker for a while.
 */
#include "formats/glyphs/glyphs.parser.h"

#include <QFileInfo>

#include "document/fontcontainer.gasp.h"
#include "document/fontcontainer.h"
#include "document/sourcefontfacts.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/tagsettings.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.nesting.h"
#include "foundation/utils.numbers.h"
#include "layout/featureset.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.stat.h"

namespace qm {

namespace {

// The byte offset of the first byte that does not start or continue a
// well-formed UTF-8 sequence; -1 when the whole text is well formed.
qsizetype FirstInvalidUtf8(const QByteArray& aBytes, qsizetype aFrom) {
  const auto* b = reinterpret_cast<const uint8_t*>(aBytes.constData());
  const qsizetype n = aBytes.size();
  qsizetype i = aFrom;
  while (i < n) {
    const uint8_t c = b[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int length = 0;
    // Bounds for the second byte only; later bytes take the full 80 to BF. Narrowing them refuses
    // overlong forms after E0 and F0, and values above U+10FFFF after F4.
    uint8_t low = 0x80, high = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    // A sequence cut off by the end of the text is reported at its lead byte, and the test keeps
    // the reads below inside the buffer.
    if (i + length > n) return i;
    if (b[i + 1] < low || b[i + 1] > high) return i;
    for (int k = 2; k < length; ++k)
      if (b[i + k] < 0x80 || b[i + k] > 0xBF) return i;
    i += length;
  }
  return -1;
}

}  // namespace

QString ReadGlyphsTextFile(const QString& aFileName) {
  TMemoryStream stream;
  stream.LoadFromFile(aFileName);
  const QByteArray& bytes = stream.Bytes();
  // A byte order mark is skipped here and left out of the returned text, but a reported offset
  // still counts from the start of the file.
  const qsizetype start = bytes.size() > 2 && bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  // Checked before decoding, because QString::fromUtf8 would quietly put replacement characters in
  // place of bad bytes and the damage would end up in the font.
  const qsizetype bad = FirstInvalidUtf8(bytes, start);
  if (bad >= 0) {
    const QString reason =
        QStringLiteral("byte $%1 at offset %2 starts no UTF-8 character")
            .arg(QString::number(uint8_t(bytes.at(bad)), 16).toUpper().rightJustified(2, QLatin1Char('0')))
            .arg(bad);
    // Both arguments go into one arg call, so a "%2" inside the file name is not taken for a
    // placeholder.
    throw EParserException(
        QStringLiteral(
            "\"%1\" is not a valid UTF-8 .glyphs file. Re-export it from its editor or restore from a backup. "
            "(%2)")
            .arg(QFileInfo(aFileName).fileName(), reason));
  }
  return QString::fromUtf8(bytes.constData() + start, bytes.size() - start);
}

// The walker works on the caller's token list through a plain pointer, which fTokens keeps so that
// ParseFile can build a new walker on it. The list must therefore outlive the parser.
TGlyphsParser::TGlyphsParser(TGlyphsTokenList* aTokens, TCompilerOutput* aOutput)
    : fErrors(std::make_unique<TParserErrorHandler>(aOutput)),
      fWalker(std::make_unique<TGlyphsTokenWalker>(aTokens, fErrors.get())),
      fOutput(aOutput),
      fTokens(aTokens),
      fRoot(std::make_unique<TGlyphsItem>(nullptr)),
      fFeatureEnum("rvrn") {}

TGlyphsParser::~TGlyphsParser() = default;

// ---- progress, abort and messages

void TGlyphsParser::CheckAbort() {
  // The hook returns nothing, so it can stop a load only by raising; ParseFont then clears the
  // font as for other errors.
  if (OnCheckAbort) OnCheckAbort();
}

void TGlyphsParser::UpdateProgress(int32_t aPercentage) {
  // Repeated percentages are dropped, so the callback runs only when the number changes.
  if (aPercentage == fLastProgress) return;
  fLastProgress = aPercentage;
  if (OnUpdateProgress) OnUpdateProgress(this, QStringLiteral("Parsing"), aPercentage);
}

void TGlyphsParser::Fail(const TGlyphsItem* aItem, const QString& aMessage) {
  if (aItem && aItem->Line() > 0) {
    const TGlyphsToken place(aItem->Line(), aItem->Col());
    fOutput->AddError(&place, aMessage);
    throw EParserException(
        QStringLiteral("line %1 at position %2 %3").arg(aItem->Line()).arg(aItem->Col()).arg(aMessage));
  }
  fOutput->AddError(nullptr, aMessage);
  throw EParserException(aMessage);
}

void TGlyphsParser::Warn(const TGlyphsItem* aItem, const QString& aMessage) {
  // Finds the place as Fail does, but the load goes on, so the caller must be able to continue
  // with the value it has.
  if (aItem && aItem->Line() > 0) {
    const TGlyphsToken place(aItem->Line(), aItem->Col());
    fOutput->AddWarning(&place, aMessage);
  } else {
    fOutput->AddWarning(nullptr, aMessage);
  }
}

// ---- the value tree

TGlyphsToken* TGlyphsParser::Step() {
  fWalker->NextCheckEOF();
  return fWalker->Pivot();
}

void TGlyphsParser::EnterNesting() {
  // Callers open their nesting scope first, so the current level is already counted. The limit
  // turns extremely deep input into a syntax error before the recursion can use up the stack.
  if (fNesting > kMaxNesting)
    fErrors->RaiseSyntaxError(fWalker->Pivot(), QStringLiteral("Dictionaries and lists nest deeper than %d levels"),
                              {kMaxNesting});
}

void TGlyphsParser::ParseTree() {
  // Drops the tree of an earlier run; pointers to its items are invalid from here on.
  fRoot->Clear();
  fWalker->NextCheckEOF();  // also the cancel check; an empty document ends here
  fWalker->CheckPivotType(TGlyphsTokenType::ttCurlyBracketOpen);
  ParseDictionary(*fRoot);
}

void TGlyphsParser::ParseDictionary(TGlyphsItem& aItem) {
  // The caller has already consumed the opening brace, and on return the walker stands on the
  // closing one. A repeated key adds another child and does not replace the first.
  const TNestingScope scope(fNesting);
  EnterNesting();
  for (;;) {
    const TGlyphsToken* token = Step();
    switch (token->TokenType()) {
      case TGlyphsTokenType::ttCurlyBracketClose:
        return;
      case TGlyphsTokenType::ttIdentifier:
        ParseKeyValue(aItem, token, token->Value());
        break;
      case TGlyphsTokenType::ttQuotedText:
        ParseKeyValue(aItem, token, StripQuotes(token->Value()));
        break;
      default:
        fErrors->RaiseUnExpectError(token);
    }
  }
}

void TGlyphsParser::ParseKeyValue(TGlyphsItem& aItem, const TGlyphsToken* aKeyToken, const QString& aKey) {
  // The child is added before its value is parsed, so nested values have a place to go.
  TGlyphsItem* child = aItem.AddChild(aKey, aKeyToken);
  fWalker->NextExpectType(TGlyphsTokenType::ttEqual);
  const TGlyphsToken* token = Step();
  switch (token->TokenType()) {
    case TGlyphsTokenType::ttCurlyBracketOpen:
      ParseDictionary(*child);
      fWalker->NextIfType(TGlyphsTokenType::ttSemicolon);  // optional after a dictionary
      break;
    case TGlyphsTokenType::ttParenthesisOpen:
      ParseArray(*child);
      fWalker->NextExpectType(TGlyphsTokenType::ttSemicolon);
      break;
    case TGlyphsTokenType::ttLesserThan:
      // The entry stays in the tree with an empty value, so a lookup finds the key but not the
      // data.
      SkipData();
      fWalker->NextExpectType(TGlyphsTokenType::ttSemicolon);
      break;
    case TGlyphsTokenType::ttIdentifier:
      child->SetValue(token->Value());
      ParseScalarTail(*child);
      break;
    case TGlyphsTokenType::ttQuotedText:
      child->SetValue(StripQuotes(token->Value()));
      ParseScalarTail(*child);
      break;
    default:
      fErrors->RaiseUnExpectError(token);
  }
}

void TGlyphsParser::ParseScalarTail(TGlyphsItem& aItem) {
  // "k = 1, 2, 3;" first arrives as the scalar 1. That value moves into a first child and the
  // item's own value is emptied, so readers see the same three children as for "(1, 2, 3)".
  if (fWalker->NextIfType(TGlyphsTokenType::ttComma)) {
    // An unbracketed list: the value read so far is its first element.
    TGlyphsItem* first = aItem.AddChild(QString(), nullptr);
    first->SetValue(aItem.RawValue());
    aItem.SetValue(QString());
    do {
      const TGlyphsToken* token = Step();
      TGlyphsItem* element = aItem.AddChild(QString(), token);
      if (token->TokenType() == TGlyphsTokenType::ttIdentifier)
        element->SetValue(token->Value());
      else if (token->TokenType() == TGlyphsTokenType::ttQuotedText)
        element->SetValue(StripQuotes(token->Value()));
      else
        fErrors->RaiseUnExpectError(token);
    } while (fWalker->NextIfType(TGlyphsTokenType::ttComma));
  }
  fWalker->NextExpectType(TGlyphsTokenType::ttSemicolon);
}

void TGlyphsParser::ParseArray(TGlyphsItem& aItem) {
  const TNestingScope scope(fNesting);
  EnterNesting();
  const TGlyphsToken* token = Step();
  for (;;) {
    const TGlyphsTokenType kind = token->TokenType();
    switch (kind) {
      // Reached for the empty list "()" and after a trailing comma, as in "(a, )"; otherwise the
      // test after an element ends the list.
      case TGlyphsTokenType::ttParenthesisClose:
        return;
      case TGlyphsTokenType::ttCurlyBracketOpen:
        ParseDictionary(*aItem.AddChild(QString(), token));
        break;
      case TGlyphsTokenType::ttParenthesisOpen:
        ParseArray(*aItem.AddChild(QString(), token));
        break;
      case TGlyphsTokenType::ttIdentifier:
        aItem.AddChild(QString(), token)->SetValue(token->Value());
        break;
      case TGlyphsTokenType::ttQuotedText:
        aItem.AddChild(QString(), token)->SetValue(StripQuotes(token->Value()));
        break;
      default:
        fErrors->RaiseUnExpectError(token);
    }
    // After an element: the end, a comma, or (without a comma) another
    // element of the same kind.
    token = Step();
    if (token->TokenType() == TGlyphsTokenType::ttParenthesisClose) return;
    if (token->TokenType() == TGlyphsTokenType::ttComma) {
      token = Step();
      continue;
    }
    // Without a comma the next element must start with the same token type: "(a b)" is read as two
    // elements, while an identifier followed by quoted text raises. The loop then handles this
    // token without another step.
    if (token->TokenType() != kind) fErrors->RaiseUnExpectError(token);
  }
}

void TGlyphsParser::SkipData() {
  // Data is not kept; its words (hex digits, maybe in groups) are passed over.
  bool words = false;
  const TGlyphsToken* token = Step();
  while (token->TokenType() == TGlyphsTokenType::ttIdentifier) {
    words = true;
    token = Step();
  }
  if (token->TokenType() == TGlyphsTokenType::ttGreaterThan) return;
  // After some words the error asks for the closing bracket. With none, the token itself is
  // reported as unexpected below; "<>" has already been accepted.
  if (words) fWalker->CheckPivotType(TGlyphsTokenType::ttGreaterThan);
  fErrors->RaiseUnExpectError(token);
}

void TGlyphsParser::ParseFile(TGlyphsItem& aItem, const QString& aFileName) {
  const QString text = ReadGlyphsTextFile(aFileName);
  TGlyphsTokenList tokens;
  {
    TGlyphsTokenizer tokenizer;
    tokenizer.Tokenize(text, tokens);
  }
  // The old walker and its position are lost here, so this may run only once the main token list
  // has been read to the end of its tree.
  fWalker = std::make_unique<TGlyphsTokenWalker>(&tokens, fErrors.get());
  try {
    fWalker->NextCheckEOF();
    fWalker->CheckPivotType(TGlyphsTokenType::ttCurlyBracketOpen);
    ParseDictionary(aItem);
  } catch (...) {
    // The local token list is destroyed on this way out too, so the walker has to leave it before
    // the exception goes on.
    fWalker = std::make_unique<TGlyphsTokenWalker>(fTokens, fErrors.get());
    throw;
  }
  // The file's tokens go now; the walker must not point at them.
  fWalker = std::make_unique<TGlyphsTokenWalker>(fTokens, fErrors.get());
}

// ---- the walk

bool TGlyphsParser::ParseFont(TFontContainer& aFontContainer) {
  fFontContainer = &aFontContainer;
  // The font-wide values are no part of what ClearAll empties; a load starts
  // from their defaults, and a failed one leaves nothing half read.
  const auto clear = [&] {
    aFontContainer.ClearAll();
    const TGlobalMetrics defaults;
    aFontContainer.GlobalMetrics().Assign(defaults);
    aFontContainer.SourceFacts().FromSource = true;
  };
  aFontContainer.BeginUpdate();
  try {
    // Clearing inside the try block means a failure here is handled like a failed parse.
    clear();
    ParseRoot();
  } catch (...) {
    // A second error during the cleanup is swallowed, so the rethrow below passes on the one that
    // stopped the load.
    try {
      clear();
      aFontContainer.EndUpdate(true);
    } catch (...) {
    }
    throw;
  }
  aFontContainer.EndUpdate(true);
  // Failure is reported by exception; a false result does not occur.
  return true;
}

void TGlyphsParser::ParseRoot() {
  // A syntax error surfaces here, before document values are read into the font.
  ParseTree();
  fFontContainer->Tags().InitGlyphs();
  ParseDocument();
}

void TGlyphsParser::ReadUnitsPerEm(const TGlyphsItem& aItem) {
  // The range is checked before the value is stored. This runs ahead of axes, parameters and
  // masters, so the default metrics are in place when those are read.
  const int32_t upm = aItem.ValueAsInteger();
  if (upm < 1 || upm > 16384) Fail(&aItem, QStringLiteral("unitsPerEm %1 lies outside 1 to 16384.").arg(upm));
  fFontContainer->GlobalMetrics().fUnitsPerEm = upm;
  InitDefaultMetrics(upm);
}

void TGlyphsParser::ReadRevision() {
  const TGlyphsItems& root = fRoot->Children();
  const TGlyphsItem* majorItem = root.Needed(QStringLiteral("versionMajor"));
  const int32_t major = majorItem->ValueAsInteger();
  // The major part is stored in 16 signed bits; without this test 40000 would wrap to -25536.
  if (major < 0 || major > 32767)
    Fail(majorItem, QStringLiteral("versionMajor %1 lies outside 0 to 32767.").arg(major));
  const TGlyphsItem* minorItem = root.Needed(QStringLiteral("versionMinor"));
  const int32_t minor = minorItem->ValueAsInteger();
  // A minor part out of range only warns, since the font can still be loaded without the fraction.
  if (minor < 0 || minor > 999)
    Warn(minorItem, QStringLiteral("versionMinor %1 lies outside 0 to 999; the revision has no fraction.").arg(minor));
  TFixedRec& revision = fFontContainer->GlobalMetrics().fFontRevision;
  revision.Major = int16_t(major);
  DecimalToFixedMinor(revision, minor);
}

void TGlyphsParser::ParseDocument() {
  TFontContainer& font = *fFontContainer;
  TGlobalMetrics& metrics = font.GlobalMetrics();
  const TGlyphsItems& root = fRoot->Children();
  TGlyphsItem* item = nullptr;

  CheckAbort();
  UpdateProgress(10);
  metrics.fUseTypoMetrics = false;
  fFeatureEnum = TTag("rvrn");
  // These collect data during the walk and are emptied first, so a second load with the same
  // parser doesn't inherit entries from the previous font.
  fKernGroups.clear();
  fDeferredPieces.clear();
  fFallbackCurve = TBezierCurve::bcCubicCFF;
  // The result is dropped on purpose: the lookup marks the entry as consumed.
  root.Find(QStringLiteral(".appVersion"));
  // A file without a format version is read as version 2, which switches on the version-2 branches
  // below.
  fFormatVersion = root.Find(QStringLiteral(".formatVersion"), item) ? item->ValueAsInteger() : 2;
  ReadUnitsPerEm(*root.Needed(QStringLiteral("unitsPerEm")));
  if (root.Find(QStringLiteral("note"), item)) fNote = item->Value();
  if (root.Find(QStringLiteral("axes"), item)) ReadAxes(*item);
  TGlyphsItem* parameters = root.Find(QStringLiteral("customParameters"));
  // The axes a version-2 file leaves unnamed are there before the
  // parameters map them.
  if (IsVersion2() && font.VariationAxes().Count() == 0 &&
      !FindCustomParameter(parameters, QStringLiteral("Axes"), item) && root.Find(QStringLiteral("fontMaster"), item))
    AddDefaultAxes(*item);
  // Runs after the axes are set up, so parameters that refer to axes find them.
  if (parameters) ReadCustomParameters(*parameters);

  CheckAbort();
  UpdateProgress(15);
  // Version 2 keeps these names as plain top-level keys, so they are copied one by one; a key that
  // is absent leaves its name alone.
  if (IsVersion2()) {
    const struct {
      const char* Key;
      TSingleNameList* Target;
    } names[] = {{"copyright", &metrics.fNameCopyright},
                 {"designer", &metrics.fNameDesigner},
                 {"designerURL", &metrics.fNameDesignerURL},
                 {"manufacturer", &metrics.fNameVendor},
                 {"manufacturerURL", &metrics.fNameVendorURL}};
    for (const auto& name : names)
      if (root.Find(QString::fromLatin1(name.Key), item)) name.Target->SetDefaultName(item->Value());
  }
  if (root.Find(QStringLiteral("properties"), item)) ParseProperties(*item);
  if (root.Find(QStringLiteral("date"), item)) {
    metrics.fCreated = item->ValueAsDate();
    // The file's single date serves for both fields.
    metrics.fModified = metrics.fCreated;
  }
  if (root.Find(QStringLiteral("familyName"), item)) metrics.fFontName.SetDefaultName(item->Value());
  ReadRevision();
  ReadMasters(*root.Needed(QStringLiteral("fontMaster")));

  CheckAbort();
  UpdateProgress(20);
  // A package has its glyphs in separate files. They are gathered under a new "glyphs" item, so
  // the lookups further down work the same for both forms.
  if (AsPackage) {
    TGlyphsItem* glyphs = fRoot->AddChild(QStringLiteral("glyphs"), nullptr);
    ReadPackageGlyphs(*glyphs);
  } else {
    // Called only for its exception: a document without glyphs stops here, before the glyph stages
    // start.
    root.Needed(QStringLiteral("glyphs"));
  }

  CheckAbort();
  UpdateProgress(35);
  // The glyph entries are walked twice. This pass comes before the feature code is compiled; the
  // layers follow after it.
  ReadGlyphList(*root.Needed(QStringLiteral("glyphs")));

  CheckAbort();
  UpdateProgress(40);
  if (root.Find(QStringLiteral("instances"), item)) ParseInstances(*item);

  CheckAbort();
  UpdateProgress(45);
  CollectFeatureCode();

  CheckAbort();
  UpdateProgress(55);
  // Comes before the bounds are updated, so that update already sees the mappings.
  if (IsVersion2()) font.VarInstances().ForceAxisMappings();
  // The code's named locations are matched against the masters' places,
  // which need the axes' ids, defaults and bounds.
  font.UpdateAxesBounds();
  CompileFeatureCode();
  font.UpdateUsageFlags(true);

  CheckAbort();
  UpdateProgress(65);
  // Updated again after compiling and before the layers are read, so they don't work with bounds
  // from before that stage.
  font.UpdateAxesBounds();
  ReadGlyphLayers(*root.Needed(QStringLiteral("glyphs")));

  CheckAbort();
  UpdateProgress(75);
  TSingleNameList& elided = font.StyleAttributes().ElidedFallbackNames;
  // A name set earlier in the walk is kept. Otherwise an "ital" axis with a default other than 0
  // gives "Italic", while a default of 0 or no such axis gives "Regular".
  if (!elided.ContainsDefault()) {
    const TVariationAxis* italic = font.VariationAxes().FindByTag(TTag("ital"));
    elided.SetDefaultName(italic && !SameValueStrict(italic->defaultValue, 0) ? QStringLiteral("Italic")
                                                                              : QStringLiteral("Regular"));
  }
  // Needs the instances read above, so it can't move ahead of ParseInstances.
  font.GenerateAxisValuesFromInstances();
  font.ProcessFontMasters();
  font.UpdateAxesValues();

  CheckAbort();
  UpdateProgress(80);
  ReadKerning();

  CheckAbort();
  UpdateProgress(85);
  // The order counts: automatic features and kerning are added first, so that the default script's
  // features are propagated with them included.
  AddAutomaticFeatures();
  AttachKerning();
  font.FeatureSet().PropagateDefaultScriptFeatures();
  RegisterBracketFeatures();

  UpdateProgress(95);
  font.CalcCaretOffsets();
  UpdateGasp(font);
  UpdateProgress(99);
}


}  // namespace qm
