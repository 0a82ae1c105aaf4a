#pragma once
// Line scanners of the code editor's two source languages, feature-file and
// VOLT text, and the highlighters that colour a QTextDocument with them.
// The scanners are pure functions of one line, so the tokens are tested
// without widgets. Nothing passes from one line to the next: a comment ends
// with its line, and the range state is always rsUnKnown.
//   ScanVOLTLine, ScanFEALine   every character in exactly one token, then
//                               the tkNull token of the line's terminator
//   VOLTKeywordKind, FEAKeywordKind   a word's kind, case-insensitive
//   VOLTKeyWords, FEAKeyWords   the keyword lists as the editor shows them
//   TSynVoltSyn, TSynFEASyn     QSyntaxHighlighter over the scanners, with
//                               the seven display attributes

#include <QColor>
#include <QString>
#include <QStringView>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <array>
#include <cstdint>
#include <vector>

namespace qm {

enum class TtkTokenKind : uint8_t {
  tkClassRef,
  tkComment,
  tkDeclarationKeyword,
  tkIdentifier,
  tkLookupFlags,
  tkNull,
  tkSection,
  tkSymbol,
  tkUnknown
};

enum class TRangeState : uint8_t { rsUnKnown };

struct TSyntaxToken {
  TtkTokenKind Kind = TtkTokenKind::tkNull;
  int Start = 0;
  int Length = 0;
  bool operator==(const TSyntaxToken&) const = default;
};

std::vector<TSyntaxToken> ScanVOLTLine(QStringView aLine);
std::vector<TSyntaxToken> ScanFEALine(QStringView aLine);

// The word's kind from the keyword table, tkIdentifier when it is none.
TtkTokenKind VOLTKeywordKind(QStringView aWord);
TtkTokenKind FEAKeywordKind(QStringView aWord);

// Hash value of a word in the keyword table (lower-cased code units).
uint32_t VOLTKeywordHash(QStringView aWord);
uint32_t FEAKeywordHash(QStringView aWord);

QString VOLTKeyWords();
QString FEAKeyWords();

bool VOLTIsIdentChar(QChar aChar);
bool FEAIsIdentChar(QChar aChar);

// A display attribute: its name (also its caption), style and colour; an
// invalid foreground means the editor's default.
struct TSynHighlighterAttributes {
  QString Name;
  bool Bold = false;
  bool Italic = false;
  QColor Foreground;
  QTextCharFormat Format() const;
};

// The seven attributes in their order: ClassRef, Comment,
// DeclarationKeyword, Identifier, LookupFlags, Section, Symbol.
std::array<TSynHighlighterAttributes, 7> DefaultSyntaxAttributes();

// The attribute index a token kind is drawn with; -1 for tkNull.
int SyntaxAttributeIndex(TtkTokenKind aKind);

class TSynSourceSyn : public QSyntaxHighlighter {
 public:
  using QSyntaxHighlighter::QSyntaxHighlighter;
  std::array<TSynHighlighterAttributes, 7>& Attributes() { return fAttributes; }
  TSynHighlighterAttributes& ClassRefAttri() { return fAttributes[0]; }
  TSynHighlighterAttributes& CommentAttri() { return fAttributes[1]; }
  TSynHighlighterAttributes& DeclarationKeywordAttri() { return fAttributes[2]; }
  TSynHighlighterAttributes& IdentifierAttri() { return fAttributes[3]; }
  TSynHighlighterAttributes& LookupFlagsAttri() { return fAttributes[4]; }
  TSynHighlighterAttributes& SectionAttri() { return fAttributes[5]; }
  TSynHighlighterAttributes& SymbolAttri() { return fAttributes[6]; }

 protected:
  void highlightBlock(const QString& aText) override;
  virtual std::vector<TSyntaxToken> Scan(QStringView aLine) const = 0;

 private:
  std::array<TSynHighlighterAttributes, 7> fAttributes = DefaultSyntaxAttributes();
};

class TSynVoltSyn final : public TSynSourceSyn {
 public:
  using TSynSourceSyn::TSynSourceSyn;

 protected:
  std::vector<TSyntaxToken> Scan(QStringView aLine) const override { return ScanVOLTLine(aLine); }
};

class TSynFEASyn final : public TSynSourceSyn {
 public:
  using TSynSourceSyn::TSynSourceSyn;

 protected:
  std::vector<TSyntaxToken> Scan(QStringView aLine) const override { return ScanFEALine(aLine); }
};

}  // namespace qm
