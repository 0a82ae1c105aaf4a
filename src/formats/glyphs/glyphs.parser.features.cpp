// Classes, feature prefixes and features become one feature-file text, with
// the format's $-tokens expanded, compiled into the feature set before the
// layers are read. A block that cannot be expanded and a compile error are
// warnings: the read goes on.
#include <QRegularExpression>
#include <mutex>

#include "document/fontcontainer.h"
#include "featurecode/otlf.compiler.h"
#include "featurecode/otlf.featurebuilder.h"
#include "fontdata/fontdata.languages.h"
#include "formats/glyphs/glyphs.parser.h"
#include "formats/glyphs/glyphs.predicates.h"
#include "layout/featureset.h"

namespace qm {

namespace {

// Two line feeds close a block, so the next one starts on a fresh line after a blank one.
// AppendFeatureBlock counts just '\n' for its line numbers; the '\r' characters add nothing to the
// count.
const QString kBlockEnd = QStringLiteral("\r\n\r\n");

bool IsDisabled(const TGlyphsItems& aKeys) {
  TGlyphsItem* item = nullptr;
  return aKeys.Find(QStringLiteral("disabled"), item) && item->ValueAsBoolean();
}

}  // namespace

// ---- collecting

void TGlyphsParser::AppendFeatureBlock(const QString& aLabel, const QString& aText) {
  fFeatureBlocks.push_back({int32_t(fFeatureScript.count(QLatin1Char('\n'))) + 1, aLabel});
  fFeatureScript += aText + kBlockEnd;
}

// Builds the script in the order classes, prefixes, features, since feature code has to define a
// glyph class before it uses it. The three lists are emptied first, so that a second call does not
// add to the text of the first or shift its line numbers.
void TGlyphsParser::CollectFeatureCode() {
  fFeatureScript.clear();
  fFeatureBlocks.clear();
  fTokenIssues.clear();
  const TGlyphsItems& root = fRoot->Children();
  TGlyphsItem* list = nullptr;
  if (root.Find(QStringLiteral("classes"), list)) {
    const TGlyphsItems& entries = list->Children();
    for (int i = 0; i < entries.Count(); ++i) {
      const TGlyphsItems& keys = entries[i]->Children();
      // Tested before name and code are asked for, so a disabled entry may lack both.
      if (IsDisabled(keys)) continue;
      QString name = keys.Needed(QStringLiteral("name"))->Value();
      // The feature syntax wants the at sign, and a name may be stored with or without it: "Caps"
      // and "@Caps" both end as "@Caps = [...];".
      if (!name.startsWith(QLatin1Char('@'))) name.prepend(QLatin1Char('@'));
      QString code = keys.Needed(QStringLiteral("code"))->Value();
      const QString label = QStringLiteral("class ") + name;
      if (!ExpandTokensReported(label, code, entries[i])) continue;
      // The two-argument form of arg fills both places in one pass, so a percent sign with a digit
      // inside the class code is not taken for a place marker.
      AppendFeatureBlock(label, QStringLiteral("%1 = [%2];").arg(name, code));
    }
  }
  if (root.Find(QStringLiteral("featurePrefixes"), list)) {
    const TGlyphsItems& entries = list->Children();
    for (int i = 0; i < entries.Count(); ++i) {
      const TGlyphsItems& keys = entries[i]->Children();
      TGlyphsItem* codeItem = nullptr;
      // Code is optional for a prefix, unlike for classes and features. A prefix whose text is
      // empty gets no block either.
      if (IsDisabled(keys) || !keys.Find(QStringLiteral("code"), codeItem)) continue;
      const QString label = QStringLiteral("feature prefix ") + keys.ValueAsTextDef(QStringLiteral("name"), QStringLiteral("?"));
      QString code = codeItem->Value();
      if (ExpandTokensReported(label, code, entries[i]) && !code.isEmpty()) AppendFeatureBlock(label, code);
    }
  }
  if (root.Find(QStringLiteral("features"), list)) {
    const TGlyphsItems& entries = list->Children();
    for (int i = 0; i < entries.Count(); ++i) {
      const TGlyphsItems& keys = entries[i]->Children();
      if (IsDisabled(keys)) continue;
      QString code = keys.Needed(QStringLiteral("code"))->Value();
      // A version-2 file keeps the feature's tag under "name", a later one under "tag".
      const QString tag = keys.Needed(IsVersion2() ? QStringLiteral("name") : QStringLiteral("tag"))->Value();
      const QString label = QStringLiteral("feature ") + tag;
      if (!ExpandTokensReported(label, code, entries[i])) continue;
      TGlyphsItem* labels = nullptr;
      const QString names =
          keys.Find(QStringLiteral("labels"), labels) ? QStringLiteral("\r\n") + FeatureNamesBlock(*labels) + QStringLiteral("\r\n") : QString();
      AppendFeatureBlock(label, QStringLiteral("feature %1 {%2\r\n%3\r\n} %1;").arg(tag, names, code));
    }
  }
}

// Labels in a language without a usable id are left out without a warning. The text comes back
// without line breaks around it; CollectFeatureCode adds them.
QString TGlyphsParser::FeatureNamesBlock(const TGlyphsItem& aLabels) {
  QString lines;
  const TGlyphsItems& labels = aLabels.Children();
  for (int i = 0; i < labels.Count(); ++i) {
    const TGlyphsItems& keys = labels[i]->Children();
    const QString language = keys.Needed(QStringLiteral("language"))->Value();
    // A quote or backslash of the label as the feature file's escape, so it
    // ends neither the string nor the feature code.
    QString value = keys.Needed(QStringLiteral("value"))->Value();
    // The backslash must go first. In the other order a quote would become \0022 and then
    // \005c0022, which reads as a backslash followed by digits.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\005c")).replace(QLatin1Char('"'), QStringLiteral("\\0022"));
    if (language == QLatin1String("dflt")) {
      lines += QStringLiteral("name \"%1\";\r\n").arg(value);
      continue;
    }
    const int32_t id = LcidFromGlyphsLanguage(language);
    if (id < 1) continue;
    // Platform 3 with encoding 1 is Windows with Unicode, and the language id is written as four
    // hex digits: 1031 gives 0x0407.
    lines += QStringLiteral("name 3 1 0x%1 \"%2\";\r\n").arg(id, 4, 16, QLatin1Char('0')).arg(value);
  }
  return QStringLiteral("  featureNames {\r\n%1\r\n  };").arg(lines);
}

// Takes the last token issue as the warning text, which holds because ExpandTokens adds one on
// each path that returns false. A new failure path there must do the same, or this would report an
// older issue or read an empty list.
bool TGlyphsParser::ExpandTokensReported(const QString& aLabel, QString& aCode, const TGlyphsItem* aPlace) {
  if (ExpandTokens(aLabel, aCode)) return true;
  Warn(aPlace, fTokenIssues.last() + QStringLiteral("; the block was left out."));
  return false;
}

// ---- token expansion

bool TGlyphsParser::ExpandTokens(const QString& aLabel, QString& aCode) {
  // Text without a dollar sign passes even in a font without glyphs. Otherwise the text is walked
  // once into a separate string and aCode is set only at the end, so a failure leaves the caller's
  // text as it was. Expanded text is not scanned again for tokens.
  if (!aCode.contains(QLatin1Char('$'))) return true;
  const auto fail = [&](const QString& aMessage) {
    fTokenIssues << aMessage;
    return false;
  };
  const TGlyphsItem* glyphs = fRoot->Children().Find(QStringLiteral("glyphs"));
  if (!glyphs) return fail(QStringLiteral("%1: cannot expand tokens, the font has no glyphs").arg(aLabel));
  QString out;
  const QString& s = aCode;
  const qsizetype n = s.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = s.at(i);
    // A dollar sign at the very end is copied as plain text; the length test also keeps the look
    // at the next character within the string.
    if (c != '$' || i + 1 >= n) {
      out += c;
      ++i;
      continue;
    }
    const QChar next = s.at(i + 1);
    if (next == '{') {
      const qsizetype close = s.indexOf(QLatin1Char('}'), i + 2);
      if (close < 0) return fail(QStringLiteral("%1: a ${ token is not closed").arg(aLabel));
      // For "${pad}" at position 0 the brace closes at 5, the text is the three characters from 2,
      // and reading goes on at 6. The untrimmed text is kept for the message, the trimmed one is
      // looked up.
      const QString text = s.mid(i + 2, close - i - 2);
      const QString name = text.trimmed();
      if (!IsGlyphsIdentifier(name))
        return fail(QStringLiteral("%1: ${%2} was not expanded, calculations are not supported").arg(aLabel, text));
      QString value;
      if (!ExpandNumberValue(name, value))
        return fail(QStringLiteral("%1: ${%2} was not expanded, no such number value").arg(aLabel, name));
      out += value;
      i = close + 1;
    } else if (IsGlyphsNameStart(next)) {
      // A bare name runs as far as name characters go. Where more name characters follow that do
      // not belong to it, the form with braces is needed.
      qsizetype end = i + 1;
      while (end < n && IsGlyphsNameChar(s.at(end))) ++end;
      const QString name = s.mid(i + 1, end - i - 1);
      QString value;
      if (!ExpandNumberValue(name, value))
        return fail(QStringLiteral("%1: $%2 was not expanded, no such number value").arg(aLabel, name));
      out += value;
      i = end;
    } else if (next == '[') {
      // Finds the bracket that closes the token. Brackets may nest and may stand inside quotes: in
      // $[x in ["a]"]] the depth goes 1, 2, skips the quoted one, then 1 and 0, where k stops.
      qsizetype k = i + 2;
      int depth = 1;
      QChar quote;
      for (; k < n; ++k) {
        const QChar d = s.at(k);
        if (!quote.isNull()) {
          if (d == '\\')
            ++k;
          else if (d == quote)
            quote = QChar();
        } else if (d == '"' || d == '\'') {
          // Keeps which quote opened the string, so the other kind is plain text until that one
          // returns.
          quote = d;
        } else if (d == '[') {
          ++depth;
        } else if (d == ']' && --depth == 0) {
          break;
        }
      }
      // Also reached when a quote never closes or a backslash ends the text: the scan runs out
      // with the depth still above zero.
      if (depth > 0) return fail(QStringLiteral("%1: a $[ token is not closed").arg(aLabel));
      const QString predicateText = s.mid(i + 2, k - i - 2);
      QStringList names;
      try {
        // Reading the predicate and matching with it share one try block, so an EGlyphsPredicate
        // from either becomes a token issue and costs one block, not the whole read.
        TGlyphsPredicate predicate(predicateText);
        const TGlyphsItems& entries = glyphs->Children();
        for (int g = 0; g < entries.Count(); ++g) {
          const TGlyphsItems& keys = entries[g]->Children();
          TGlyphsItem* item = nullptr;
          // A glyph without the "export" key counts as exported; only an explicit false leaves it
          // out of the match.
          if (keys.Find(QStringLiteral("export"), item) && !item->ValueAsBoolean()) continue;
          const QString glyphName = keys.ValueAsTextDef(QStringLiteral("glyphname"), QString());
          if (glyphName.isEmpty()) continue;
          if (predicate.Matches(glyphName, keys.ValueAsTextDef(QStringLiteral("script"), QString()),
                                keys.ValueAsTextDef(QStringLiteral("category"), QString()),
                                keys.ValueAsTextDef(QStringLiteral("subCategory"), QString())))
            names << glyphName;
        }
      } catch (const EGlyphsPredicate& e) {
        return fail(QStringLiteral("%1: $[%2] was not expanded, %3").arg(aLabel, predicateText, e.Message()));
      }
      // No match is a failure, so the block is dropped with a warning instead of being compiled
      // with a gap where the names belong.
      if (names.isEmpty()) return fail(QStringLiteral("%1: $[%2] matches no glyphs").arg(aLabel, predicateText));
      // Only blanks join the names and no brackets are added: class code is wrapped by
      // CollectFeatureCode, while prefix and feature code must bring its own.
      out += names.join(QLatin1Char(' '));
      i = k + 1;
    } else {
      // Only the dollar sign is copied; the next character gets its own round, so in "$$pad" the
      // second sign still starts a token.
      out += c;
      ++i;
    }
  }
  aCode = out;
  return true;
}

// A master's numberValues run parallel to the font's "numbers" list, so aIndex is a position in
// that list and must not be negative. A missing or blank value returns false.
bool TGlyphsParser::GetMasterNumberValue(const TGlyphsItem& aMaster, int aIndex, QString& aValue) const {
  const TGlyphsItem* values = aMaster.Children().Find(QStringLiteral("numberValues"));
  if (!values || aIndex >= values->Children().Count()) return false;
  aValue = values->Children()[aIndex]->Value().trimmed();
  return !aValue.isEmpty();
}

// Turns a number's name into text for the feature code: the plain value, or a variable one when
// masters differ. With base 20 at the origin and 30 at a master on wght 900 the result is "(20
// wght=900d:30)".
bool TGlyphsParser::ExpandNumberValue(const QString& aName, QString& aValue) {
  const TGlyphsItems& root = fRoot->Children();
  const TGlyphsItem* numbers = root.Find(QStringLiteral("numbers"));
  const TGlyphsItem* masters = root.Find(QStringLiteral("fontMaster"));
  // The count test is what lets list[0] be read below.
  if (!numbers || !masters || masters->Children().Count() == 0) return false;
  int index = -1;
  for (int i = 0; i < numbers->Children().Count() && index < 0; ++i)
    if (numbers->Children()[i]->Children().ValueAsTextDef(QStringLiteral("name"), QString()) == aName) index = i;
  if (index < 0) return false;
  const TGlyphsItems& list = masters->Children();
  // The first master is the origin unless one carries the id in fVariableFontOrigin, which
  // ReadCustomParameters sets, so the custom parameters have to be read before tokens are
  // expanded.
  const TGlyphsItem* origin = list[0];
  for (int m = 0; m < list.Count(); ++m)
    if (list[m]->Children().ValueAsTextDef(QStringLiteral("id"), QString()) == fVariableFontOrigin) {
      origin = list[m];
      break;
    }
  QString base;
  if (!GetMasterNumberValue(*origin, index, base)) return false;
  const TGlyphsItem* axes = root.Find(QStringLiteral("axes"));
  QString variations;
  for (int m = 0; m < list.Count(); ++m) {
    if (list[m] == origin) continue;
    QString value;
    if (!GetMasterNumberValue(*list[m], index, value) || value == base) continue;
    const TGlyphsItem* location = list[m]->Children().Find(QStringLiteral("axesValues"));
    // Axes and location values pair by position, and the shorter list sets how many are written.
    // With none, a differing value has no place to be tied to, so the whole token fails.
    const int count = std::min(axes ? axes->Children().Count() : 0, location ? location->Children().Count() : 0);
    if (count == 0) return false;
    QStringList parts;
    for (int a = 0; a < count; ++a)
      parts << axes->Children()[a]->Children().ValueAsTextDef(QStringLiteral("tag"), QString()) + QLatin1Char('=') +
                   location->Children()[a]->Value().trimmed() + QLatin1Char('d');
    variations += QLatin1Char(' ') + parts.join(QLatin1Char(',')) + QLatin1Char(':') + value;
  }
  aValue = variations.isEmpty() ? base : QLatin1Char('(') + base + variations + QLatin1Char(')');
  return true;
}

// ---- compiling

void TGlyphsParser::CompileFeatureCode() {
  if (fFeatureScript.isEmpty()) return;
  TFontContainer& font = *fFontContainer;
  TOpenTypeCompilerThread compiler(&font.FeatureSet(), &font);
  // An exception from CheckAbort is held back here and becomes the compiler's abort flag, so it
  // does not unwind through the compiler. The CheckAbort after the run raises it again in the
  // parser.
  compiler.OnCheckAbortEx = [this](TObjectEx*, bool& aAbort) {
    try {
      CheckAbort();
    } catch (...) {
      aAbort = true;
    }
  };
  // Messages are only stored during the run and become warnings afterwards. The lock guards the
  // list should messages arrive on more than one thread.
  std::mutex lock;
  std::vector<std::tuple<TCompilerMessageLevel, QString, int32_t, int32_t>> messages;
  compiler.OnMessage = [&](TCompilerMessageLevel aLevel, const QString& aMessage, int32_t aLine, int32_t aCol) {
    if (aLevel != TCompilerMessageLevel::cmlError && aLevel != TCompilerMessageLevel::cmlWarning) return;
    std::lock_guard<std::mutex> guard(lock);
    messages.emplace_back(aLevel, aMessage, aLine, aCol);
  };
  compiler.CompilerAction = TCompilerAction::caCompileScript;
  compiler.CompilerType = TOpenTypeCompilerType::dcFEA;
  compiler.FEAPath = Path;
  compiler.Script = fFeatureScript;
  compiler.IgnoreUnknownGlyphs = true;
  compiler.ExecuteDirect();
  // Stands before the output is taken, so an aborted run reports no messages and leaves the font's
  // feature set alone.
  CheckAbort();
  std::unique_ptr<TOpenTypeFeatureSet> output = compiler.TakeFeatureSetOutput();
  {
    std::lock_guard<std::mutex> guard(lock);
    // Splits "Unknown glyph (in kern.fea)" into "Unknown glyph" and "kern.fea". The first group is
    // greedy, so only a final "(in ...)" counts as the file, and the option lets a message of
    // several lines match.
    static const QRegularExpression kIncluded(QStringLiteral("^(.*) \\(in ([^()]+)\\)$"),
                                              QRegularExpression::DotMatchesEverythingOption);
    for (const auto& [level, message, line, col] : messages) {
      // A file the code includes: its own line, and its name.
      if (const QRegularExpressionMatch match = kIncluded.match(message); match.hasMatch()) {
        Warn(nullptr, QStringLiteral("%1 (line %2, column %3): %4")
                          .arg(match.captured(2))
                          .arg(line)
                          .arg(col)
                          .arg(match.captured(1)));
        continue;
      }
      // The line of the collected text, told as the block's own.
      QString block;
      int32_t blockLine = line;
      for (const auto& [start, label] : fFeatureBlocks)
        if (start <= line) {
          block = label;
          blockLine = line - start + 1;
        }
      Warn(nullptr, QStringLiteral("%1 (line %2, column %3): %4")
                        .arg(block.isEmpty() ? QStringLiteral("feature code") : block)
                        .arg(blockLine)
                        .arg(col)
                        .arg(message));
    }
  }
  if (compiler.CompilerStatus() == TCompileStatus::csSucceeded && output) {
    // Masters the changes add must be there before the set is copied: its
    // values find their masters by name.
    compiler.Compiler().TakeDocumentChanges().Apply(font);
    font.FeatureSet().Merge(*output);
  } else {
    Warn(nullptr, QStringLiteral("The feature code was not compiled; the font keeps no features from it."));
  }
}

// The builder is given nothing but the font and takes no part of fFeatureScript, so the glyphs and
// anchors it works from must be in the font by now.
void TGlyphsParser::AddAutomaticFeatures() {
  // The builder reads the glyphs' classes, which the update bracket would
  // work out only at its end.
  fFontContainer->InitOTTypeCalc(true);
  TOpenTypeFeatureBuilder builder(fFontContainer);
  builder.AddCursivePositioning();
  builder.AddAnchorBased();
}

}  // namespace qm
