// Glyph names, ranges, class literals, class references and definitions,
// and included files.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <utility>
#include <vector>

#include "document/fontcontainer.h"
#include "document/utils.loop.h"
#include "featurecode/fea/fea.parser.h"
#include "layout/featureset.glyphclasslist.h"

namespace qm {

namespace {

// In feature syntax a leading backslash marks a glyph name that would otherwise read as a keyword:
// "\mark" becomes "mark". Only one backslash is removed.
QString WithoutBackslash(const QString& aText) { return aText.startsWith(QLatin1Char('\\')) ? aText.mid(1) : aText; }

// Accepts null and answers false, so the result of PeekNext can be passed in without a test.
bool IsAnyDash(const TFEAToken* aToken) {
  if (!aToken) return false;
  switch (aToken->TokenType()) {
    case TFEATokenType::ttDash:
    case TFEATokenType::ttDashSALeft:
    case TFEATokenType::ttDashSARight:
    case TFEATokenType::ttDashSABoth:
      return true;
    default:
      return false;
  }
}

// Deeper includes than this are refused, whatever their files.
constexpr int32_t kMaxIncludeDepth = 50;
// The depth and cycle checks see one chain only: files that each include the
// next twice multiply without either, so all inclusions of a compile and the
// tokens they bring have a budget too.
constexpr int32_t kMaxInclusions = 4096;
constexpr int64_t kMaxIncludedTokens = 8'000'000;

}  // namespace

// Builds a name from the pivot and the dashes and colons behind it, each with the identifier that
// follows: a, "-" and b become "a-b". A ttDashSARight adds its hyphen but does not take the next
// identifier along. The pivot ends on the last token used, since the loop only peeks at the one
// that stops it.
QString TFEAParser::ReadName() {
  QString name = WithoutBackslash(Pivot()->Value());
  for (;;) {
    TFEAToken* next = PeekNext();
    if (IsType(next, T::ttDash) || IsType(next, T::ttColon)) {
      Step();
      name += Pivot()->Value();
      if (IsType(PeekNext(), T::ttIdentifier)) {
        Step();
        name += Pivot()->Value();
      }
    } else if (IsType(next, T::ttDashSARight)) {
      Step();
      name += QLatin1Char('-');
    } else {
      return name;
    }
  }
}

// Looks up exactly the name given, such as one generated for a range, without joining tokens as
// ReadGlyph does. A missing glyph is reported here, so callers only have to test for null.
TGlyphContainer* TFEAParser::GlyphByName(const QString& aName) {
  TGlyphContainer* glyph = nullptr;
  TFontContainer* font = AsFontContainer(fFeatureSet ? fFeatureSet->FontContainer() : nullptr);
  if (font && font->GlyphFromDefinition(aName, glyph)) return glyph;
  ReportNotFound(aName, TNotFoundKind::nfkGlyph, false);
  return nullptr;
}

// Enters with the pivot on the first token of the name and leaves it on the last token of the run
// chosen. For "a-b" without blanks the runs are "a", "a-" and "a-b", tried from the longest. If
// only "a" is a glyph, the pivot returns to it, and ReadClassContent then finds the dash and reads
// a range.
TGlyphContainer* TFEAParser::ReadGlyph() {
  TFEAToken* first = Pivot();
  // A name may hold hyphens and colons, which stand as tokens of their own:
  // the tokens that follow without a blank join it, and the longest run of
  // them that names a glyph is the glyph (a range written without blanks
  // leaves its first name alone).
  std::vector<std::pair<TFEAToken*, QString>> runs{{first, WithoutBackslash(first->Value())}};
  for (TFEAToken* last = first;;) {
    TFEAToken* next = PeekNext();
    // No blank means the same line and a column directly behind the last token: after a token of 3
    // characters at column 5 the next one must start at column 8.
    if (!next || next->Line() != last->Line() || next->Col() != last->Col() + last->Value().size()) break;
    const bool word = IsType(next, T::ttIdentifier) || IsType(next, T::ttKeyword);
    // A word joins only behind a dash or colon, so two words never merge into one name.
    const bool joining = IsType(next, T::ttDash) || IsType(next, T::ttDashSARight) || IsType(next, T::ttColon) ||
                         (word && !IsType(last, T::ttIdentifier) && !IsType(last, T::ttKeyword));
    if (!joining) break;
    Step();
    last = Pivot();
    runs.push_back({last, runs.back().second + last->Value()});
  }
  TFontContainer* font = AsFontContainer(fFeatureSet->FontContainer());
  TGlyphContainer* glyph = nullptr;
  // Holds the index of the matching run plus one, so that zero can mean that no run names a glyph.
  size_t found = runs.size();
  while (found > 0 && (!font || !font->GlyphFromDefinition(runs[found - 1].second, glyph))) --found;
  if (found == 0) {
    // Nothing is a glyph: the first name is reported, and a range goes on from it.
    glyph = nullptr;
    found = 1;
  }
  // Gives back the tokens read beyond the chosen run. Otherwise the dash and second name of a
  // range would be lost to the caller.
  fWalker.SetPivot(runs[found - 1].first);
  const QString& text = runs[found - 1].second;
  if (!glyph) {
    ReportNotFound(text, TNotFoundKind::nfkGlyph, false);
    return nullptr;
  }
  // The glyph exists in the font, so an unusual name costs a warning only and the glyph is still
  // used.
  if (!IsValidGlyphName(text)) Errors().RaiseWarning(Pivot(), QStringLiteral("Invalid glyph name \"%s\""), {text});
  return glyph;
}

// Refuses names that start with a digit or a period, apart from ".notdef" and ".null". ReadGlyph
// merely warns on a false result, but ReadGlyphSequence takes it as the end of the sequence.
bool TFEAParser::IsValidGlyphName(const QString& aName) {
  if (aName.isEmpty()) return false;
  if (aName == QLatin1String(".notdef")) return true;
  const QChar first = aName.at(0);
  if (first != QLatin1Char('.') && !first.isDigit()) return true;
  if (aName == QLatin1String(".null")) {
    Errors().RaiseWarning(
        Pivot(), QStringLiteral("Invalid glyph name, but since it is a very special name, we will accept it."));
    return true;
  }
  return false;
}

// Without aPrivateCopy the result is the class the feature set's list holds for this glyph, shared
// with other users and not to be altered. With it the caller gets a new object that is not entered
// in that list here.
TGlyphClass* TFEAParser::ReadSingleGlyph(bool aPrivateCopy) {
  TGlyphContainer* glyph = ReadGlyph();
  if (!glyph) return nullptr;
  if (!aPrivateCopy) return fFeatureSet->GlyphClasses().ForceByGlyph(glyph);
  auto* copy = new TGlyphClass(fFeatureSet, TGlyphClassSource::gcsSingle);
  copy->AddGlyph(glyph);
  return copy;
}

// Moves from the "@" to the class name in both branches. A quoted name is rewritten as an
// identifier token, so the type checks and ReadName behind it need not know about quotes.
void TFEAParser::UnquoteClassName() {
  if (IsType(PeekNext(), T::ttQuotedText)) {
    Step();
    Pivot()->SetValue(UnquoteToken(Pivot()), T::ttIdentifier);
  } else {
    Step();
  }
}

// The flag says whether the operand was resolved, and the class may be null even then: NULL and a
// permitted empty literal give {true, null}, a missing glyph or unknown class {false, null}.
// Callers must therefore not take a null class for a failure.
std::pair<bool, TGlyphClass*> TFEAParser::ReadGlyphOrClass(bool aPrivateCopy, bool aClassRefAllowed,
                                                           bool aClass0Allowed, bool aDuplicatesAllowed,
                                                           bool aEmptyAllowed) {
  TFEAToken* t = Pivot();
  switch (t->TokenType()) {
    case T::ttBracketOpen: {
      TGlyphClass* literal = ReadClassLiteral(aPrivateCopy, aDuplicatesAllowed, aEmptyAllowed);
      return {true, literal};
    }
    case T::ttAt: {
      if (!aClassRefAllowed) Errors().RaiseSyntaxError(t, QStringLiteral("Class reference not allowed here"));
      UnquoteClassName();
      TGlyphClass* found = ReadClassReference(false);
      if (!found) return {false, nullptr};
      TGlyphClassList& classes = fFeatureSet->GlyphClasses();
      if (!aClass0Allowed && found == classes.Class0())
        Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Class0 reference not allowed here"));
      // Records the first place a class is referenced and leaves it alone afterwards. References
      // met in lookup mode are not recorded, and Class0 never is.
      if (found != classes.Class0() && fParseMode != TParseMode::pmLookup) {
        TCompilerData<TFEAToken>* data = EnsureData(found, Pivot());
        if (!data->RefToken()) data->SetRefToken(Pivot());
      }
      if (!aPrivateCopy) return {true, found};
      auto* copy = new TGlyphClass(fFeatureSet, found->Source());
      copy->AddByClass(found);
      return {true, copy};
    }
    case T::ttKeyword:
      if (t->Keyword() == K::kwNULL) return {true, nullptr};
      Errors().RaiseUnExpectError(t);
    case T::ttIdentifier: {
      TGlyphClass* single = ReadSingleGlyph(aPrivateCopy);
      return {single != nullptr, single};
    }
    default:
      Errors().RaiseUnExpectError(t);
  }
}

// The new class stays in a unique_ptr while its content is read, so an error raised there frees
// it. Afterwards it is released either to the caller, as a private copy, or to the class list.
TGlyphClass* TFEAParser::ReadClassLiteral(bool aPrivateCopy, bool aDuplicatesAllowed, bool aEmptyAllowed) {
  auto literal = std::make_unique<TGlyphClass>(fFeatureSet, TGlyphClassSource::gcsFont);
  TFEAToken* open = Pivot();
  const bool named = ReadClassContent(open, literal.get(), aDuplicatesAllowed, !aEmptyAllowed);
  // "[]" returns null silently, while a literal whose names were all missing is reported first.
  // The check precedes the list handling, so no empty class is entered on this path.
  if (literal->GlyphCount() == 0 && aEmptyAllowed) {
    if (named) ReportEmptyClass(open);
    return nullptr;
  }
  if (aPrivateCopy) return literal.release();
  TGlyphClass* glyphClass = literal.release();
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  // Only when ForceByClass answers true does the class need a generated name and token data. The
  // pivot is on the closing bracket by then, and that token becomes its reference.
  if (classes.ForceByClass(glyphClass)) {
    classes.CreateUniqueContextClassName(glyphClass);
    SetCompilerData(glyphClass, Pivot())->SetRefToken(Pivot());
  }
  return glyphClass;
}

// An empty class is usually the result of missing glyphs, so the option that turns those into
// warnings decides the severity here too.
void TFEAParser::ReportEmptyClass(TFEAToken* aToken) {
  if (fOptions.Contains(TOTLFCompilerOption::loMissingGlyphIsWarning))
    Errors().RaiseWarning(aToken, QStringLiteral("Class is empty as it does not contain known glyphs"));
  else
    Errors().RaiseSyntaxError(aToken, QStringLiteral("Class cannot be empty"));
}

// Fills the class with everything up to the closing bracket; aToken only gives messages their
// place. The result is true if a glyph name was written or a class reference failed. With it
// callers can tell "[]", where nothing was asked for, from a list whose entries were all missing.
bool TFEAParser::ReadClassContent(TFEAToken* aToken, TGlyphClass* aClass, bool aDuplicatesAllowed,
                                  bool aMustNotBeEmpty) {
  bool named = false;
  for (;;) {
    Step();
    TFEAToken* t = Pivot();
    if (IsType(t, T::ttBracketClose)) break;
    if (IsType(t, T::ttAt)) {
      UnquoteClassName();
      if (!IsType(Pivot(), T::ttIdentifier) && !IsType(Pivot(), T::ttKeyword)) Errors().RaiseUnExpectError(Pivot());
      if (TGlyphClass* found = ReadClassReference(false))
        aClass->AddByClass(found);
      else
        named = true;
      continue;
    }
    if (!IsType(t, T::ttIdentifier)) Errors().RaiseUnExpectError(t);
    named = true;
    TGlyphContainer* first = ReadGlyph();
    // Relies on ReadGlyph having left the pivot on the last token of the name, so that a peek
    // shows the dash of a range.
    if (!IsAnyDash(PeekNext())) {
      if (first) aClass->AddGlyph(first);
      continue;
    }
    Step();  // the dash
    Step();
    if (!IsType(Pivot(), T::ttIdentifier)) Errors().RaiseUnExpectError(Pivot());
    TGlyphContainer* last = ReadGlyph();
    // Each missing end was reported; the range adds nothing then.
    if (!first || !last) continue;
    // The two names must form a countable series. A pair without one, or one that runs downwards,
    // adds nothing; a pair with equal ends adds a single glyph.
    const TLoopInfo info = GetLoopInfo(first->Name(), last->Name());
    if (info.vLoopType == TLoopType::ltNone || info.vLast < info.vFirst) continue;
    // Each name in between is looked up by itself, so a gap in the font is reported for that name
    // and only that glyph is left out of the class.
    for (int32_t value = info.vFirst; value <= info.vLast; ++value)
      if (TGlyphContainer* glyph = GlyphByName(info.GenerateName(value))) aClass->AddGlyph(glyph);
  }
  if (aMustNotBeEmpty && aClass->GlyphCount() == 0) ReportEmptyClass(aToken);
  if (!aDuplicatesAllowed) {
    QString duplicates;
    // Checked on the finished class, because a repeat can also come from a range or from a
    // referenced class.
    if (!aClass->GetIsUnique(duplicates))
      Errors().RaiseSyntaxError(
          aToken, QStringLiteral("Class does not contain unique glyphs, duplicates are not allowed: ") + duplicates);
  }
  return named;
}

// Starts on the first operand and always reads at least one; it returns with the pivot on the
// first token that does not belong. The list holds only classes that were found, while aOperands
// counts what was written: with the middle one of three glyphs missing, the list has 2 entries,
// the count is 3 and the result is false.
bool TFEAParser::ReadGlyphSequence(TClasses& aList, bool aDuplicatesAllowed, int32_t* aOperands) {
  aList.clear();
  if (aOperands) *aOperands = 0;
  bool allFound = true;
  for (;;) {
    const auto [found, glyphClass] = ReadGlyphOrClass(false, true, false, aDuplicatesAllowed);
    if (aOperands) ++*aOperands;
    if (glyphClass) aList.push_back(glyphClass);
    if (!found) allFound = false;
    Step();
    const TFEAToken* t = Pivot();
    if (IsType(t, T::ttBracketOpen) || IsType(t, T::ttAt)) continue;
    // Keywords end the sequence, so NULL is possible as the first operand only. It leaves the list
    // empty and the result true.
    if (IsType(t, T::ttIdentifier) && IsValidGlyphName(t->Value())) continue;
    return allFound;
  }
}

TGlyphClass* TFEAParser::ReadClassReference(bool aDemandExistence) { return ClassByName(ReadName(), aDemandExistence); }

void TFEAParser::ParseGlyphClassDefinition() {
  Step();
  TFEAToken* nameToken = Pivot();
  if (!IsType(nameToken, T::ttIdentifier) && !IsType(nameToken, T::ttKeyword)) Errors().RaiseUnExpectError(nameToken);
  // Compared in lower case, so "Class0" and "CLASS0" are reserved as well.
  if (nameToken->Value().toLower() == QLatin1String("class0"))
    Errors().RaiseSyntaxError(nameToken, QStringLiteral("Class 0 is a system class and cannot be user-defined"));
  const QString name = ReadName();
  if (!IsValidFEAName(name)) Errors().RaiseWarning(nameToken, QStringLiteral("Invalid class name \"%s\""), {name});
  Expect(T::ttEqual);
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  // The older class must give up its name before ForceByName runs, or the new glyphs would be
  // added to it. It takes the first free suffix, so a third definition of "caps" finds "caps_1"
  // taken and renames the second to "caps_2". Code that already holds the older class goes on
  // using it under the new name.
  if (TGlyphClass* older = classes.GetClassByName(name); older && older != classes.Class0()) {
    Errors().RaiseWarning(nameToken, QStringLiteral("Glyph class %s redefined"), {name});
    int32_t n = 1;
    while (classes.GetClassByName(name + QLatin1Char('_') + QString::number(n))) ++n;
    older->SetName(name + QLatin1Char('_') + QString::number(n));
    if (fParseMode == TParseMode::pmFeatureSet) {
      TCompilerData<TFEAToken>* data = EnsureData(older, nameToken);
      if (!data->RefToken()) data->SetRefToken(nameToken);
    }
  }
  TGlyphClass* glyphClass = classes.ForceByName(name);
  SetCompilerData(glyphClass, nameToken);
  Step();
  // A class written empty is valid (peers accept it); one whose glyphs are
  // all missing is not.
  bool named = false;
  if (IsType(Pivot(), T::ttBracketOpen)) {
    // Neither duplicates nor emptiness are judged inside this call; both are checked below against
    // the name token, where duplicates cost only a warning.
    named = ReadClassContent(Pivot(), glyphClass, true, false);
  } else {
    CheckPivot(T::ttAt);
    UnquoteClassName();
    if (TGlyphClass* source = ReadClassReference(false))
      glyphClass->AddByClass(source);
    else
      named = true;
  }
  // Covers both forms of definition: a bracketed list with nothing found and a reference to an
  // unknown class.
  if (glyphClass->GlyphCount() == 0 && named) ReportEmptyClass(nameToken);
  QString duplicates;
  if (!glyphClass->GetIsUnique(duplicates))
    Errors().RaiseWarning(nameToken, QStringLiteral("Class does not contain unique glyphs: ") + duplicates);
  Expect(T::ttSemicolon);
}

// Finds the file, checks it against the chain of includes and the budgets, and hands its tokens to
// the walker, so the normal statement loops parse them as if they stood in the main text. No
// nested parser runs, which is why the nesting has to be tracked through fTokenOrigin and
// fIncludes.
void TFEAParser::ParseInclude() {
  TFEAToken* keyword = Pivot();
  Expect(T::ttParenthesisOpen);
  QString path;
  TFEAToken* pathToken = nullptr;
  for (;;) {
    Step();
    if (IsType(Pivot(), T::ttParenthesisClose)) break;
    if (!pathToken) pathToken = Pivot();
    // A path may arrive as several tokens, whose values are joined up to the closing parenthesis.
    // The first one is kept as the place for messages.
    path += Pivot()->Value();
  }
  if (!pathToken) Errors().RaiseExpectError(Pivot(), QStringLiteral("<file name>"));
  // Relative paths resolve against the main file (or folder), never the
  // including file, as other compilers of the syntax do.
  QString resolved;
  if (QFileInfo(path).isAbsolute()) {
    resolved = path;
  } else {
    // fFEAPath is tried as a folder first and then as a file. With "/p/main.fea" and "a.fea",
    // "/p/main.fea/a.fea" is no file, so "/p/a.fea" is used.
    resolved = QDir(fFEAPath).filePath(path);
    if (!QFileInfo(resolved).isFile()) resolved = QDir(QFileInfo(fFEAPath).path()).filePath(path);
  }
  if (!QFileInfo(resolved).isFile())
    Errors().RaiseSyntaxError(pathToken, QStringLiteral("include file not found: %s"), {path});
  // The canonical path resolves links and "..", so the comparison for cycles sees one spelling for
  // each file.
  resolved = QFileInfo(resolved).canonicalFilePath();

  // The chain of includes this one stands in, the main file at its root.
  const auto origin = fTokenOrigin.find(keyword);
  // Tokens of the main file have no entry in the map, so an include written there gets parent -1
  // and depth 1. One written in an included file gets that file's index and one level more.
  const int32_t parent = origin == fTokenOrigin.end() ? -1 : origin->second;
  const int32_t depth = parent < 0 ? 1 : fIncludes[size_t(parent)].Depth + 1;
  if (depth > kMaxIncludeDepth)
    Errors().RaiseSyntaxError(keyword, QStringLiteral("Include files nested deeper than %d"), {kMaxIncludeDepth});
  const QString mainFile = QFileInfo(fFEAPath).isFile() ? QFileInfo(fFEAPath).canonicalFilePath() : QString();
  bool cycle = resolved == mainFile;
  // Only the files this include is nested in are compared. The same file may therefore be included
  // twice side by side, but not within itself.
  for (int32_t i = parent; i >= 0 && !cycle; i = fIncludes[size_t(i)].Parent)
    cycle = fIncludes[size_t(i)].File == resolved;
  if (cycle) Errors().RaiseSyntaxError(keyword, QStringLiteral("Include file includes itself: %s"), {path});
  // A statement of an included file: the message names the file (SetTokenPlace below).
  if (int32_t(fIncludes.size()) >= kMaxInclusions)
    Errors().RaiseSyntaxError(keyword, QStringLiteral("Too many inclusions (more than %d in all): include(%s)"),
                              {kMaxInclusions, path});

  Errors().RaiseHint(keyword, QStringLiteral("processing include file: %s"), {resolved});
  // The semicolon is consumed with its own statement, before the file's tokens are inserted.
  if (IsType(PeekNext(), T::ttSemicolon))
    Step();
  else
    Errors().RaiseWarning(
        Pivot(),
        QStringLiteral("An include file reference must end with \";\". Some programs may not accept this syntax."));

  QFile file(resolved);
  if (!file.open(QIODevice::ReadOnly))
    Errors().RaiseSyntaxError(pathToken, QStringLiteral("include file not found: %s"), {path});
  // UTF-8, with or without its mark; the syntax is ASCII apart from names and strings.
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder.decode(file.readAll());
  TFEATokenList included;
  TFEATokenizer().Tokenize(text, included);
  // An end token carried along would stop parsing in the middle of the main text.
  delete included.Last();  // the end of data
  RemoveComments(included);
  // Counted once comments are gone, so they do not use up the budget. The sum runs over all
  // inclusions of the compile.
  fIncludedTokens += included.Count();
  if (fIncludedTokens > kMaxIncludedTokens)
    Errors().RaiseSyntaxError(keyword, QStringLiteral("Too many included tokens (more than %d in all): include(%s)"),
                              {kMaxIncludedTokens, path});
  // The entry must exist before the tokens are marked, as they refer to its index. A parent's
  // index is always smaller than its child's, so the walk along the parents comes to an end.
  fIncludes.push_back({resolved, parent, depth, path});
  // A message at an included token names its file: its line and column
  // are that file's, not the main one's.
  if (fIncludes.size() == 1)
    Errors().Output()->SetTokenPlace([this](const TAbstractToken* aToken) {
      // The lookup happens when a message is made, so the callback set at the first inclusion
      // serves later ones too. Tokens of the main file are not in the map and get no suffix.
      const auto found = fTokenOrigin.find(aToken);
      return found == fTokenOrigin.end()
                 ? QString()
                 : QStringLiteral(" (in %1)").arg(fIncludes[size_t(found->second)].Written);
    });
  const int32_t record = int32_t(fIncludes.size()) - 1;
  // Marks every token before the list goes to the walker. An include keyword among them is later
  // traced to this record, which is how its parent and depth are found.
  for (TLinkedListItem* item = included.First(); item; item = item->Next())
    fTokenOrigin[static_cast<const TAbstractToken*>(item)] = record;
  fWalker.InsertTokens(included);
}

}  // namespace qm
