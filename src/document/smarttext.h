#pragma once
// The editable line of the glyph editor's and the preview's text entry: a
// sequence of characters, glyphs by stable id (for glyphs without a code
// point), emptied slots, line breaks and placeholders, with a cursor and a
// selection. Its plain-text form writes glyphs by name between slashes:
// "x/b\/?" is the character x, the glyph b (its name closed by the
// backslash) and a placeholder; "//" is a slash. The elements are
// shaping's TSmartChar: a run is built from the line and links them back.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/utils.exceptions.h"
#include "shaping/shaping.smartchar.h"

namespace qm {

class TGlyphPositioning;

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
// installs the system clipboard (InstallGlyphEditWindows); until then a buffer
// of this process serves.
using TClipboardTextReader = std::function<QString()>;
using TClipboardTextWriter = std::function<void(const QString&)>;
void SetSmartTextClipboard(TClipboardTextReader aReader, TClipboardTextWriter aWriter);

class TSmartText : public TObjectEx, public IShapingText {
  QM_OBJECTEX(TSmartText, Exception)

 public:
  static constexpr int MaxCount = 1024;

  int Count() const { return static_cast<int>(fItems.size()); }
  int ShapingCount() const override { return Count(); }
  TSmartChar* ShapingChar(int aIndex) const override { return Items(aIndex); }
  int ShapingCurrent() const override { return Current(); }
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
