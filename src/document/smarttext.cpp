/*
 * Holds a line of elements with a cursor and a selection, edits it, and converts it to and from
 * its text form. Edits go through InsertChar, DeleteSelection and RemoveAt, which change fItems
 * and then run SetSelection, so that both ends stay within the line and the fInSelection flags
 * match them. These helpers do not notify; a call that notifies runs Changed once, at its end,
 * when the line is consistent again. Cut, copy and paste carry the text form through a clipboard
 * shared by the whole process and guarded by a mutex.
 */
#include "document/smarttext.h"

#include <QMutex>

#include <algorithm>

#include "document/glyphcontainer.h"
#include "shaping/shaping.glyphrun.h"

namespace qm {

namespace {

QMutex gClipboardLock;
QString gClipboardBuffer;
TClipboardTextReader gClipboardReader;
TClipboardTextWriter gClipboardWriter;

// The installed reader and writer run outside the lock: a system clipboard
// may wait for its owner in an event loop that copies again.
QString ClipboardText() {
  TClipboardTextReader reader;
  {
    QMutexLocker lock(&gClipboardLock);
    if (!gClipboardReader) return gClipboardBuffer;
    // The copy stays callable even if SetSmartTextClipboard replaces the global while it runs.
    reader = gClipboardReader;
  }
  return reader();
}

void SetClipboardText(const QString& aText) {
  TClipboardTextWriter writer;
  {
    QMutexLocker lock(&gClipboardLock);
    if (!gClipboardWriter) {
      gClipboardBuffer = aText;
      return;
    }
    writer = gClipboardWriter;
  }
  writer(aText);
}

// Converts from UCS-4, so that a code point above 0xFFFF becomes a surrogate pair: 0x1F600 gives
// two QChars.
QString CodePointText(int32_t aCodePoint) {
  const char32_t cp = static_cast<char32_t>(aCodePoint);
  return QString::fromUcs4(&cp, 1);
}

constexpr char32_t kLineFeed = 10, kSlash = '/', kBackslash = '\\', kQuestion = '?', kBlank = ' ';

}  // namespace

// Empty functions bring gClipboardBuffer back into use, with the text last copied while no writer
// was installed.
void SetSmartTextClipboard(TClipboardTextReader aReader, TClipboardTextWriter aWriter) {
  QMutexLocker lock(&gClipboardLock);
  gClipboardReader = std::move(aReader);
  gClipboardWriter = std::move(aWriter);
}

// ---- the line -------------------------------------------------------------------

int TSmartText::IndexOf(const TSmartChar* aChar) const {
  if (!aChar) return -1;
  for (int i = 0; i < Count(); ++i)
    if (fItems[static_cast<size_t>(i)].get() == aChar) return i;
  return -1;
}

// Does not notify; a caller that needs OnChange has to see to it.
void TSmartText::Clear() {
  fItems.clear();
  SetSelection(0, 0);
}

// The only place that assigns the two ends. It must also run after elements were added or removed,
// even with the same ends, to clamp them to the new Count and refresh the flags. The start may lie
// after the end: it is the anchor, the end is the cursor.
void TSmartText::SetSelection(int aStart, int aEnd) {
  fSelStart = std::clamp(aStart, 0, Count());
  fSelEnd = std::clamp(aEnd, 0, Count());
  UpdateSelection();
}

void TSmartText::UpdateSelection() {
  // The range is half open: ends 3 and 1 flag elements 1 and 2, and equal ends flag none.
  const int low = std::min(fSelStart, fSelEnd), high = std::max(fSelStart, fSelEnd);
  for (int i = 0; i < Count(); ++i) fItems[static_cast<size_t>(i)]->fInSelection = i >= low && i < high;
}

void TSmartText::SetSelStart(int aValue) {
  const int v = std::clamp(aValue, 0, Count());
  SetSelection(v, v);
}

void TSmartText::SetSelEnd(int aValue) { SetSelection(fSelStart, aValue); }

int TSmartText::SelCount() const { return std::abs(fSelEnd - fSelStart); }

// Counts from the anchor, so a negative value selects to the left: start 5 and -2 put the end at
// 3.
void TSmartText::SetSelCount(int aValue) { SetSelEnd(std::min(Count(), fSelStart + aValue)); }

TSmartChar* TSmartText::CurrentChar() const {
  const int c = Current();
  return c >= 0 && c < Count() ? Items(c) : nullptr;
}

void TSmartText::SetCurrentChar(const TSmartChar* aChar) { SetCurrent(std::max(IndexOf(aChar), 0)); }

void TSmartText::Changed() {
  if (OnChange) OnChange(this);
}

// The ends are clamped but not shifted: removing element 0 with the cursor at 3 leaves it at 3,
// one element further on in the text. Callers place the cursor themselves.
void TSmartText::RemoveAt(int aIndex) {
  if (aIndex < 0 || aIndex >= Count()) return;
  fItems.erase(fItems.begin() + aIndex);
  SetSelection(fSelStart, fSelEnd);
}

void TSmartText::DeleteSelection() {
  const int low = std::min(fSelStart, fSelEnd), high = std::max(fSelStart, fSelEnd);
  fItems.erase(fItems.begin() + low, fItems.begin() + high);
  SetSelection(low, low);
}

// Inserts before the element at the cursor, or at the end, and keeps the cursor's index, so that
// the cursor then stands on the new element. A selection is deleted first, which can make room in
// a full line; if MaxCount is still reached, the result is null. fItems owns the element, and the
// pointer is valid only until it is removed.
TSmartChar* TSmartText::InsertChar(TCharType aType, int32_t aCodePoint, int64_t aStableId) {
  if (HasSelection()) DeleteSelection();
  if (Count() >= MaxCount) return nullptr;
  auto item = std::make_unique<TSmartChar>(aType, aCodePoint, aStableId);
  // Taken before the move below, which leaves item empty.
  TSmartChar* result = item.get();
  const int at = Current();
  if (at >= 0 && at < Count())
    fItems.insert(fItems.begin() + at, std::move(item));
  else
    fItems.push_back(std::move(item));
  SetSelection(fSelStart, fSelEnd);
  return result;
}

// Moving past the new element keeps successive calls in order: two inserts at 2 land at 2 and 3
// and leave the cursor at 4.
TSmartChar* TSmartText::InsertAndAdvance(TCharType aType, int32_t aCodePoint, int64_t aStableId) {
  TSmartChar* item = InsertChar(aType, aCodePoint, aStableId);
  if (item) SetCurrent(IndexOf(item) + 1);
  return item;
}

TSmartChar* TSmartText::AddCharacter(int32_t aCodePoint, int64_t aStableId, bool aMakeCurrent) {
  TSmartChar* item = aCodePoint <= 0 ? InsertChar(TCharType::ctStableId, -1, aStableId)
                                     : InsertChar(TCharType::ctChar, aCodePoint, 0);
  if (item && aMakeCurrent) SetCurrent(IndexOf(item) + 1);
  Changed();
  return item;
}

TSmartChar* TSmartText::AddCharacterSilently(int32_t aCodePoint, int64_t aStableId) {
  return aCodePoint <= 0 ? InsertAndAdvance(TCharType::ctStableId, -1, aStableId)
                         : InsertAndAdvance(TCharType::ctChar, aCodePoint, 0);
}

TSmartChar* TSmartText::AddNewline() {
  TSmartChar* item = InsertAndAdvance(TCharType::ctNewline, -1, 0);
  Changed();
  return item;
}

TSmartChar* TSmartText::AddPlaceholder() {
  TSmartChar* item = InsertAndAdvance(TCharType::ctPlaceholder, -1, 0);
  Changed();
  return item;
}

// When an element is added, the cursor stays before it and so stands on it; the next call updates
// that element instead of adding another.
void TSmartText::SetCurrentCharEx(int32_t aCodePoint, int64_t aStableId) {
  if (TSmartChar* current = CurrentChar())
    current->Update(aCodePoint, aStableId);
  else if (aCodePoint < 0)
    InsertChar(TCharType::ctStableId, aCodePoint, aStableId);
  else
    InsertChar(TCharType::ctChar, aCodePoint, aStableId);
  Changed();
}

// The element stays in the line, so Count and the indexes do not change.
void TSmartText::ClearCurrentChar() {
  if (TSmartChar* current = CurrentChar()) current->Clear();
  Changed();
}

// ---- text form ------------------------------------------------------------------

QString TSmartText::Text() const { return GetTextRange(0, Count()); }

// A glyph name is closed late, because the slash of a following name closes it too: glyphs a and b
// give "/a/b\", while a and the character x give "/a\x".
QString TSmartText::GetTextRange(int aFrom, int aTo) const {
  QString out;
  bool pending = false;  // a glyph name waits to be closed
  for (int i = std::max(aFrom, 0); i < std::min(aTo, Count()); ++i) {
    const TSmartChar& c = *Items(i);
    QString name;
    if (c.fCharType == TCharType::ctStableId && OnGetGlyphNameByStableId &&
        OnGetGlyphNameByStableId(c.fStableId, name)) {
      out += QLatin1Char('/') + name;
      pending = true;
      continue;
    }
    // Closed before the element's own text is written; otherwise that text would be read back as
    // part of the name.
    if (pending) {
      out += QLatin1Char('\\');
      pending = false;
    }
    switch (c.fCharType) {
      case TCharType::ctChar:
        out += c.fCodePoint == static_cast<int32_t>(kSlash) ? QStringLiteral("//") : CodePointText(c.fCodePoint);
        break;
      // Reached when the callback is not set or finds no name. The id is lost in the text, which
      // reads back as the character "?".
      case TCharType::ctStableId: out += QLatin1Char('?'); break;
      case TCharType::ctNewline: out += QStringLiteral("\r\n"); break;
      case TCharType::ctPlaceholder: out += QStringLiteral("/?"); break;
      case TCharType::ctEmpty: break;
    }
  }
  if (pending) out += QLatin1Char('\\');
  return out;
}

// Empties the line without notifying, so that OnChange runs once, with the new elements in place.
void TSmartText::SetText(const QString& aText) {
  fItems.clear();
  SetSelection(0, 0);
  InsertText(aText, true);
}

// Answers whether the name is known, not whether an element was added: in a full line it is still
// true, and InsertText goes on reading as usual.
bool TSmartText::InsertNamedGlyph(const QString& aName) {
  int64_t id = 0;
  if (!OnGetStableIdByGlyphName || !OnGetStableIdByGlyphName(aName, id)) return false;
  if (TSmartChar* item = InsertAndAdvance(TCharType::ctStableId, -1, id)) item->fGlyphName = aName;
  return true;
}

// Reads the text form at the cursor in two states, outside and inside a glyph reference. "x/b\/?"
// adds x, collects the name b until the backslash, adds that glyph, then opens a second reference
// that "?" turns into a placeholder. Working on UCS-4 makes a surrogate pair one element. Once the
// line is full, further elements are dropped.
void TSmartText::InsertText(const QString& aText, bool aNotify) {
  const QList<uint> cps = aText.toUcs4();
  bool inReference = false;
  QString name;
  auto addChar = [this](char32_t cp) { InsertAndAdvance(TCharType::ctChar, static_cast<int32_t>(cp), 0); };
  qsizetype i = 0;
  while (i < cps.size()) {
    const char32_t cp = cps[i];
    if (!inReference) {
      ++i;
      if (cp == kLineFeed)
        InsertAndAdvance(TCharType::ctNewline, -1, 0);
      else if (cp < 32)
        continue;  // carriage returns and other controls
      else if (cp == kSlash) {
        inReference = true;
        name.clear();
      } else
        addChar(cp);
      continue;
    }
    // Inside a glyph reference.
    if (cp == kLineFeed && name.isEmpty()) {
      addChar(kSlash);
      InsertAndAdvance(TCharType::ctNewline, -1, 0);
      inReference = false;
      ++i;
    } else if (cp == kSlash) {
      ++i;
      if (name.isEmpty()) {
        addChar(kSlash);  // "//" is the slash
        inReference = false;
      } else if (InsertNamedGlyph(name)) {
        name.clear();  // this slash starts the next reference
      } else {
        inReference = false;  // an unknown name is dropped with its slash
      }
    } else if (cp == kQuestion && name.isEmpty()) {
      InsertAndAdvance(TCharType::ctPlaceholder, -1, 0);
      inReference = false;
      // Past the first position "?" is an ordinary name character, as the placeholder test above
      // needs an empty name.
      ++i;
    } else if (cp >= 33 && cp <= 126 && cp != kBackslash) {
      name += QChar(static_cast<char16_t>(cp));
      ++i;
    } else {
      // A blank, a backslash, a control or a non-ASCII code point ends the
      // reference; only a blank or backslash is consumed. A line feed after a
      // name ends it the same way, so "/a\n" reads like "/a\r\n".
      if (name.isEmpty())
        addChar(kSlash);
      else
        InsertNamedGlyph(name);
      inReference = false;
      if (cp == kBlank || cp == kBackslash) ++i;
    }
  }
  // A reference still open at the end (a lone "/" too) is dropped.
  if (aNotify) Changed();
}

// ---- cursor actions ---------------------------------------------------------------

bool TSmartText::ChangeCurrent(TCursorAction aAction, bool aSelection) {
  const int oldStart = fSelStart, oldEnd = fSelEnd;
  const int count = Count();
  int end = fSelEnd;
  bool movement = true;
  bool changed = false;
  auto onElement = [&] { return Current() >= 0 && Current() < count; };
  // From an element to the nearest character or glyph element in aStep's
  // direction (end unchanged when there is none); off the elements to 0.
  auto toNearestCharacter = [&](int aStep) {
    if (!onElement()) {
      end = 0;
      return;
    }
    for (int i = Current() + aStep; i >= 0 && i < count; i += aStep)
      if (Items(i)->IsCharacter()) {
        end = i;
        return;
      }
  };

  switch (aAction) {
    case TCursorAction::caCut:
    case TCursorAction::caCopy:
      movement = false;
      if (HasSelection()) {
        SetClipboardText(GetTextRange(std::min(fSelStart, fSelEnd), std::max(fSelStart, fSelEnd)));
        if (aAction == TCursorAction::caCut) DeleteSelection();
        changed = true;
      }
      break;
    case TCursorAction::caPaste: {
      movement = false;
      const QString text = ClipboardText();
      if (!text.isEmpty()) {
        // Deleted here and not left to InsertChar, since a text of control characters alone
        // inserts nothing and would leave the selection standing.
        if (HasSelection()) DeleteSelection();
        // Silent, because the common end of this method notifies.
        InsertText(text, false);
        changed = true;
      }
      break;
    }
    case TCursorAction::caSelectAll:
      movement = false;
      SetSelection(0, count);
      break;
    case TCursorAction::caSelectNone:
      movement = false;
      SetSelection(0, 0);
      break;
    case TCursorAction::caLeftChar: toNearestCharacter(-1); break;
    case TCursorAction::caRightChar: toNearestCharacter(1); break;
    case TCursorAction::caUp:
    case TCursorAction::caHome: end = 0; break;
    case TCursorAction::caDown:
    case TCursorAction::caEnd: end = count; break;
    case TCursorAction::caLeft:
      if (end > 0) --end;
      break;
    case TCursorAction::caRight:
      if (end < count) ++end;
      break;
    case TCursorAction::caBOL:
      // The search starts left of the cursor, so a cursor on a line break goes to the start of the
      // line which that break ends. With a, break, b, c and the cursor at 3, the break at 1 gives
      // 2.
      end = 0;
      for (int i = std::min(Current(), count) - 1; i >= 0; --i)
        if (Items(i)->fCharType == TCharType::ctNewline) {
          end = i + 1;
          break;
        }
      break;
    case TCursorAction::caEOL:
      // Stops on the line break itself, not after it; a cursor already on one stays there.
      end = count;
      for (int i = Current(); i < count; ++i)
        if (Items(i)->fCharType == TCharType::ctNewline) {
          end = i;
          break;
        }
      break;
    case TCursorAction::caBack:
      movement = false;
      if (HasSelection()) {
        DeleteSelection();
        changed = true;
      } else if (Current() > 0) {
        const int at = Current() - 1;
        // The cursor moves first because RemoveAt does not shift it; in the other order it would
        // end one element too far right.
        SetCurrent(at);
        RemoveAt(at);
        changed = true;
      }
      break;
    case TCursorAction::caDelete:
      movement = false;
      if (HasSelection()) {
        DeleteSelection();
        changed = true;
      } else if (onElement()) {
        RemoveAt(Current());
        // The cursor index is the same afterwards, so the comparison below would miss this change.
        changed = true;
      }
      break;
  }
  // Extending keeps the anchor and moves only the end; otherwise both ends meet at the new
  // position.
  if (movement) SetSelection(aSelection ? fSelStart : end, end);
  changed = changed || fSelStart != oldStart || fSelEnd != oldEnd;
  if (changed) Changed();
  return changed;
}

// ---- shaping results ------------------------------------------------------------------

void TSmartText::ForceCharacter(TGlyphPositioning* aGlyphPositioning) {
  if (!aGlyphPositioning) return;
  TSmartChar* source = aGlyphPositioning->fSmartChar;
  // Also collapses any selection, which the first insertion would otherwise delete, perhaps
  // together with source.
  SetCurrentChar(source);
  TSmartChar* remembered = nullptr;
  // Added without notifying: the owner reshapes on a change, which would free
  // the segment walked here.
  auto addFrom = [&](TGlyphPositioning* p) {
    if (!p->fGlyph) return;
    TSmartChar* added = AddCharacterSilently(p->fGlyph->PreferredCodePoint(), p->fGlyph->StableId());
    if (p == aGlyphPositioning) remembered = added;
  };
  if (TScriptSegment* segment = aGlyphPositioning->fScriptSegment) {
    // One character may have become several glyphs; those of other characters in the segment are
    // passed over.
    for (int i = 0; i < segment->Count(); ++i)
      if (TGlyphPositioning* p = segment->Items(i); p && p->fSmartChar == source) addFrom(p);
  } else {
    addFrom(aGlyphPositioning);
  }
  // Runs backwards, so that a removal does not shift the elements still to be visited.
  for (int i = Count() - 1; i >= 0; --i) {
    TSmartChar* c = Items(i);
    if (c != remembered && (c == source || c->fDestination == aGlyphPositioning)) RemoveAt(i);
  }
  SetCurrent(std::max(IndexOf(remembered), 0));
  Changed();
}

}  // namespace qm
