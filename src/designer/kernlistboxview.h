#pragma once
// The model behind the designer's glyph-or-class pickers: a flat, sorted
// list whose items are each one glyph class of the feature set or one glyph
// of the font, rebuilt whenever the picker's kind, glyph-type or name filter
// changes. Items point into the feature set and the font and own nothing.
#include <QString>

#include <memory>
#include <vector>

namespace qm {

class TFontContainer;
class TGlyphClass;
class TGlyphContainer;
class TOpenTypeFeatureSet;

enum class TFilterClassGlyph : uint8_t { fcgBoth, fcgClasses, fcgGlyphs };
enum class TFilterGlyphType : uint8_t { fgtAll, fgtUnassigned, fgtBase, fgtLigature, fgtMark, fgtComponent };

class TKernListBoxItem {
 public:
  explicit TKernListBoxItem(TGlyphClass* aClass) : fClass(aClass) {}
  explicit TKernListBoxItem(TGlyphContainer* aGlyph) : fGlyph(aGlyph) {}
  TGlyphClass* GlyphClass() const { return fClass; }
  TGlyphContainer* Glyph() const { return fGlyph; }
  // The class's display name, or the glyph's name.
  QString Name() const;

 private:
  TGlyphClass* fClass = nullptr;
  TGlyphContainer* fGlyph = nullptr;
};

class TKernListBoxView {
 public:
  int32_t Count() const { return int32_t(fItems.size()); }
  TKernListBoxItem* Items(int32_t aIndex) const { return fItems.at(size_t(aIndex)).get(); }
  void Clear() { fItems.clear(); }

  // Class items first (by their first glyph's index, the larger class first
  // on a tie), then glyph items by glyph index. A single-glyph class stands
  // for its glyph: listed as a class with both kinds, left out with classes
  // only. Name filters are case-sensitive substrings. With aAllowClass0 the
  // built-in class 0 is offered too (it holds no glyphs, so it sorts first
  // and passes only the type filter fgtAll).
  void BuildFromKerningSet(TFontContainer* aFontContainer, TOpenTypeFeatureSet* aFeatureSet, bool aAllowClass0,
                           TFilterClassGlyph aFilterClassGlyph, TFilterGlyphType aFilterGlyphType,
                           const QString& aFilter);
  // The item of the class, or, for a single-glyph class, the glyph item of
  // its glyph; -1 when neither is listed.
  int32_t IndexOfClass(const TGlyphClass* aClass) const;
  // The first class item of the class; nil without one.
  TKernListBoxItem* ItemByClass(const TGlyphClass* aClass) const;

 private:
  std::vector<std::unique_ptr<TKernListBoxItem>> fItems;
};

}  // namespace qm
