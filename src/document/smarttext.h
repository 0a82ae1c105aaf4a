#pragma once
// The editable line of the glyph editor's and the preview's text entry: a
// sequence of characters, glyphs by stable id (for glyphs without a code
// point), emptied slots, line breaks and placeholders, with a cursor and a
// selection. Its plain-text form writes glyphs by name between slashes:
// "x/b\/?" is the character x, the glyph b (its name closed by the
// backslash) and a placeholder; "//" is a slash.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/utils.exceptions.h"

namespace qm {

class TGlyphPositioning;

enum class TCharType : uint8_t { ctChar, ctStableId, ctEmpty, ctNewline, ctPlaceholder };

class TSmartChar : public TObjectEx {
  QM_OBJECTEX(TSmartChar, Exception)

 public:
  TSmartChar(TCharType aType, int32_t aCodePoint, int64_t aStableId)
      : fCharType(aType), fCodePoint(aCodePoint), fStableId(aStableId) {}

  TCharType CharType() const { return fCharType; }
  void SetCharType(TCharType aType) { fCharType = aType; }
  // The code point of a character; -1 for glyph, newline and placeholder elements.
  int32_t CodePoint() const { return fCodePoint; }
  void SetCodePoint(int32_t aCodePoint) { fCodePoint = aCodePoint; }
  int64_t StableId() const { return fStableId; }
  const QString& GlyphName() const { return fGlyphName; }
  void SetGlyphName(const QString& aName) { fGlyphName = aName; }
  // Kept up to date by the line.
  bool InSelection() const { return fInSelection; }
  // What the owner linked to the element (the shaping result made for it); not owned.
  TObjectEx* Destination() const { return fDestination; }
  void SetDestination(TObjectEx* aDestination) { fDestination = aDestination; }

  bool IsCharacter() const { return fCharType == TCharType::ctChar || fCharType == TCharType::ctStableId; }
  // The code point of a character, 13 for a line break, 63 ("?") otherwise.
  int32_t AsUCS4() const;
  // Empties the slot; the rest stays.
  void Clear() { fCharType = TCharType::ctEmpty; }
  // A glyph element when aCodePoint is negative, else a character.
  void Update(int32_t aCodePoint, int64_t aStableId);

 private:
  friend class TSmartText;
  TCharType fCharType;
  int32_t fCodePoint;
  int64_t fStableId;
  QString fGlyphName;
  bool fInSelection = false;
  TObjectEx* fDestination = nullptr;
};

enum class TCursorAction : uint8_t {
  caCut, caCopy, caPaste, caSelectAll, caSelectNone, caLeftChar, caRightChar, caUp, caDown, caLeft, caRight,
  caBOL, caEOL, caHome, caEnd, caBack, caDelete
};

class TSmartText;
using TSmartTextNotify = std::function<void(TSmartText* aSender)>;
// Delivers the glyph name of a stable id; answers whether there is one.
using TGetGlyphNameByStableId = std::function<bool(int64_t aStableId, QString& aGlyphName)>;
// Delivers the stable id of a glyph name; answers whether there is one.
using TGetStableIdByGlyphName = std::function<bool(const QString& aGlyphName, int64_t& aStableId)>;

// Where cut, copy and paste put and take their text. The user interface
// installs the system clipboard; until then a buffer of this process serves.
using TClipboardTextReader = std::function<QString()>;
using TClipboardTextWriter = std::function<void(const QString&)>;
void SetSmartTextClipboard(TClipboardTextReader aReader, TClipboardTextWriter aWriter);

class TSmartText : public TObjectEx {
  QM_OBJECTEX(TSmartText, Exception)

 public:
  static constexpr int MaxCount = 1024;

  int Count() const { return static_cast<int>(fItems.size()); }
  TSmartChar* Items(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)).get(); }
  int IndexOf(const TSmartChar* aChar) const;
  void Clear();

  // Selection ends are element indexes from 0 to Count (after the last element).
  int SelStart() const { return fSelStart; }
  // Clamps and collapses the selection there.
  void SetSelStart(int aValue);
  int SelEnd() const { return fSelEnd; }
  // Clamps and moves the end only.
  void SetSelEnd(int aValue);
  int SelCount() const;
  void SetSelCount(int aValue);
  // The cursor is the selection's end; setting it collapses the selection.
  int Current() const { return fSelEnd; }
  void SetCurrent(int aValue) { SetSelStart(aValue); }
  // The element at the cursor, or none when the cursor is after the last one.
  TSmartChar* CurrentChar() const;
  // Moves the cursor to the element (to 0 when it is not in the line).
  void SetCurrentChar(const TSmartChar* aChar);
  bool HasSelection() const { return fSelStart != fSelEnd; }

  // The text form of the whole line.
  QString Text() const;
  // Replaces the line with the elements read from a text form.
  void SetText(const QString& aText);

  // A glyph element by stable id when aCodePoint is 0 or less, else a
  // character; with aMakeCurrent the cursor moves past it. None when the
  // line is full.
  TSmartChar* AddCharacter(int32_t aCodePoint, int64_t aStableId, bool aMakeCurrent);
  TSmartChar* AddNewline();
  TSmartChar* AddPlaceholder();
  // Updates the element at the cursor, or appends one without moving the cursor.
  void SetCurrentCharEx(int32_t aCodePoint, int64_t aStableId);
  void ClearCurrentChar();
  // Answers whether the line or the selection changed (and then notifies).
  bool ChangeCurrent(TCursorAction aAction, bool aSelection);
  // Replaces the source character of a shaped glyph by the glyphs the shaping made of it.
  void ForceCharacter(TGlyphPositioning* aGlyphPositioning);

  TSmartTextNotify OnChange;
  TGetGlyphNameByStableId OnGetGlyphNameByStableId;
  TGetStableIdByGlyphName OnGetStableIdByGlyphName;

 private:
  TSmartChar* InsertChar(TCharType aType, int32_t aCodePoint, int64_t aStableId);
  // AddCharacter without the notification.
  TSmartChar* AddCharacterSilently(int32_t aCodePoint, int64_t aStableId);
  TSmartChar* InsertAndAdvance(TCharType aType, int32_t aCodePoint, int64_t aStableId);
  void DeleteSelection();
  void RemoveAt(int aIndex);
  QString GetTextRange(int aFrom, int aTo) const;
  void InsertText(const QString& aText, bool aNotify);
  bool InsertNamedGlyph(const QString& aName);
  void SetSelection(int aStart, int aEnd);
  void UpdateSelection();
  void Changed();

  std::vector<std::unique_ptr<TSmartChar>> fItems;
  int fSelStart = 0;
  int fSelEnd = 0;
};

}  // namespace qm
