#pragma once
// The glyph filter of feature-code tokens $[...]: comparisons of a glyph's
// name, script, category and sub-category, joined by and, or and not.
#include <QString>
#include <QStringList>

#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(EGlyphsPredicate, Exception)

// Name characters of the token expansion, for codes up to 255.
bool IsGlyphsNameStart(QChar aChar);
bool IsGlyphsNameChar(QChar aChar);
bool IsGlyphsIdentifierChar(QChar aChar);
bool IsGlyphsIdentifier(const QString& aText);

class TGlyphsPredicate {
 public:
  // "not" and parentheses nest at most this deep.
  static constexpr int kMaxNesting = 256;

  // Raises EGlyphsPredicate on a lexical error or an empty predicate.
  explicit TGlyphsPredicate(const QString& aPredicate);

  // Syntax errors show at the first call, whichever glyph it is given.
  bool Matches(const QString& aName, const QString& aScript, const QString& aCategory, const QString& aSubCategory);

 private:
  QString Next();
  QString Peek() const;
  bool OrExpression();
  bool AndExpression();
  bool UnaryExpression();
  bool Comparison();

  QStringList fTokens;  // quoted texts start with U+0001
  int fPos = 0;
  int32_t fNesting = 0;
  QString fName, fScript, fCategory, fSubCategory;
};

}  // namespace qm
