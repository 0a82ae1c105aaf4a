#pragma once
// Kerning class definitions: named groups of glyphs that kern alike on one
// side, possibly made of other such groups. The list reads them from a small
// semicolon-separated text file whose members are characters, "$"
// hexadecimal code points or "@" references to classes defined earlier; the
// format has no writer. The flat-to-class kerning conversion uses the same
// classes as its groups of glyphs with equal side bearings.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "foundation/utils.exceptions.h"
#include "outline/glyphreflist.h"

namespace qm {

class TFontCore;
class TFontKerningClasses;
class TStream;

enum class TFontKernDirection : uint8_t { fkdBoth, fkdLeft, fkdRight };
QM_ENUM_LAST(TFontKernDirection, fkdRight)

class TFontKerningClass : public TObjectEx {
  QM_OBJECTEX(TFontKerningClass, Exception)

 public:
  TFontKerningClass();
  ~TFontKerningClass() override;

  const QString& Name() const { return fName; }
  void SetName(const QString& aName) { fName = aName; }
  TFontKernDirection Direction() const { return fDirection; }
  TGlyphCoreList& Glyphs() { return fGlyphs; }
  const TGlyphCoreList& Glyphs() const { return fGlyphs; }
  // Classes that belong to this one; not owned.
  TFontKerningClasses& SubClasses() const { return *fSubClasses; }

 private:
  friend class TFontKerningClasses;

  QString fName;
  TFontKernDirection fDirection = TFontKernDirection::fkdBoth;
  TGlyphCoreList fGlyphs;
  std::unique_ptr<TFontKerningClasses> fSubClasses;
};

class TFontKerningClasses : public TObjectEx {
  QM_OBJECTEX(TFontKerningClasses, Exception)

 public:
  // Owns its classes exactly when it has a font.
  explicit TFontKerningClasses(TFontCore* aFontContainer = nullptr);
  ~TFontKerningClasses() override;
  TFontKerningClasses(const TFontKerningClasses&) = delete;
  TFontKerningClasses& operator=(const TFontKerningClasses&) = delete;

  int32_t Count() const { return int32_t(fItems.size()); }
  TFontKerningClass* Items(int32_t aIndex) const { return fItems.at(size_t(aIndex)); }
  std::vector<TFontKerningClass*>::const_iterator begin() const { return fItems.begin(); }
  std::vector<TFontKerningClass*>::const_iterator end() const { return fItems.end(); }
  bool OwnsObjects() const { return fFontContainer != nullptr; }
  // Takes the class over when the list owns its classes.
  void Add(TFontKerningClass* aClass) { fItems.push_back(aClass); }
  void Delete(int32_t aIndex);
  void Clear();
  bool Strict() const { return fStrict; }
  void SetStrict(bool aValue) { fStrict = aValue; }
  int32_t LineNumber() const { return fLineNumber; }

  // The first class of exactly that name (case-sensitive), or none.
  TFontKerningClass* FindByName(const QString& aName) const;
  // Appends the classes the text defines, in line order.
  void LoadFromStream(TStream& aStream);
  // Raises the file system's error when the file cannot be read.
  void LoadFromFile(const QString& aFileName);
  // The format has no writer: nothing is written, the file is empty.
  void SaveToStream(TStream&) {}
  void SaveToFile(const QString& aFileName);
  // Strict reading raises the message; otherwise the item or line is skipped.
  void ReportError(const QString& aFormat, std::initializer_list<TFormatArg> aArgs);

 private:
  void ReadLine(const QString& aLine);
  // False when the class is to be dropped at once.
  bool ReadMembers(TFontKerningClass* aClass, const QString& aMembers);

  TFontCore* fFontContainer;  // not owned
  bool fStrict = false;
  int32_t fLineNumber = 0;
  std::vector<TFontKerningClass*> fItems;
};

}  // namespace qm
