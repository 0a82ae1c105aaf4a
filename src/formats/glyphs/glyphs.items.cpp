/*
 * Holds a parsed .glyphs document as a tree of text entries and turns that text into numbers,
 * tags, dates, colours, coordinates and metric expressions on demand. An item owns its child list,
 * and the list owns its items and points back to the item above, so a message can build the path
 * of an entry from the bottom up. Nothing is converted while the tree is built, so malformed text
 * is reported when a reader asks for a typed value. Reads and successful lookups set a found mark
 * that Info shows.
 */
#include "formats/glyphs/glyphs.items.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>

#include "featurecode/framework/parser.errors.h"
#include "formats/glyphs/glyphs.tokens.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "variations/variations.axes.h"

namespace qm {

TGlyphsItem::TGlyphsItem(TGlyphsItems* aParent) : fParent(aParent), fChildren(std::make_unique<TGlyphsItems>(this)) {}

// Defaulted here because destroying the owned child list needs its complete type, which the header
// defines only after this class.
TGlyphsItem::~TGlyphsItem() = default;

TGlyphsItem* TGlyphsItem::ParentItem() const { return fParent ? fParent->Parent() : nullptr; }

QString TGlyphsItem::Value() const {
  // The mark is mutable, so even this const read changes the item; code that only inspects an
  // entry has to use RawValue.
  fFound = true;
  return fValue;
}

TGlyphsItem* TGlyphsItem::AddChild(const QString& aKey, const TGlyphsToken* aToken) {
  // The child list owns the new item. The returned pointer stays valid while siblings are added,
  // since a growing list moves its owning pointers and not the items.
  auto item = std::make_unique<TGlyphsItem>(fChildren.get());
  item->fKey = aKey;
  if (aToken) {
    item->fLine = aToken->Line();
    item->fCol = aToken->Col();
    item->fDebug = QStringLiteral("(%1, %2) ").arg(aToken->Line()).arg(aToken->Col());
  }
  return fChildren->Add(std::move(item));
}

void TGlyphsItem::Clear() { fChildren->Clear(); }

QString TGlyphsItem::Info() const {
  // Reads fValue directly, so printing an entry for diagnostics does not mark it as consumed.
  const QString text = fDebug + QLatin1Char(' ') + fKey + QStringLiteral("-> ") + fValue;
  return fFound ? QStringLiteral("[#] ") + text : text;
}

QString TGlyphsItem::KeyPath() const {
  // The root ends the recursion with an empty path. The first element of the top-level list
  // fontMaster therefore gets "fontMaster -> 0".
  const TGlyphsItem* parent = ParentItem();
  if (!parent) return QString();
  // A list element has no key; its place in the list names it.
  QString own = fKey;
  if (own.isEmpty()) {
    for (int i = 0; i < fParent->Count(); ++i)
      if (fParent->Items(i) == this) own = QString::number(i);
  }
  const QString above = parent->KeyPath();
  return above.isEmpty() ? own : above + QStringLiteral(" -> ") + own;
}

void TGlyphsItem::RaiseConvert(const QString& aWhat) const {
  throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(fValue, aWhat));
}

int32_t TGlyphsItem::ValueAsInteger() const {
  int32_t value = 0;
  if (!TryParseIntegerLiteral(Value(), value)) RaiseConvert(QStringLiteral("integer value"));
  return value;
}

// Only empty text falls back to 0; other text that is no integer still raises.
int32_t TGlyphsItem::ValueAsIntegerDef() const { return Value().isEmpty() ? 0 : ValueAsInteger(); }

bool TGlyphsItem::TryValueAsInteger(int32_t& aValue) const { return TryParseIntegerLiteral(Value(), aValue); }

int32_t TGlyphsItem::ValueAsHex() const {
  int32_t value = 0;
  const QString text = Value();
  // The $ prefix selects base 16, so "1F" gives 31. A sign is refused beforehand because it would
  // land behind the prefix.
  if (text.isEmpty() || text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ||
      !TryParseIntegerLiteral(QLatin1Char('$') + text, value))
    RaiseConvert(QStringLiteral("hexadecimal value"));
  return value;
}

double TGlyphsItem::ValueAsFloat() const { return StrToFloatInvariant(Value()); }

bool TGlyphsItem::TryValueAsFloat(double& aValue) const { return TryStrToFloatInvariant(Value(), aValue); }

double TGlyphsItem::KeyAsFloat() const { return StrToFloatInvariant(fKey); }

TTag TGlyphsItem::TextAsTag(const QString& aText) {
  TTag tag;
  // Text after the fourth character is dropped, and a character above 255 becomes '?' because a
  // tag holds single bytes.
  for (int i = 0; i < aText.size() && i < 4; ++i) {
    const char16_t c = aText.at(i).unicode();
    tag.Append(c < 256 ? char(c) : '?');
  }
  return tag;
}

QString TGlyphsItem::ValueUncurled() const {
  const QString text = Value();
  // "{abc}" gives "abc". Text without both braces gives an empty string, which callers can't tell
  // from "{}".
  if (text.size() < 2 || !text.startsWith(QLatin1Char('{')) || !text.endsWith(QLatin1Char('}'))) return QString();
  return text.mid(1, text.size() - 2);
}

int64_t TGlyphsItem::ValueAsDate() const {
  static const QRegularExpression pattern(
      QStringLiteral("^(\\d{1,4})-(\\d{1,2})-(\\d{1,2}) (\\d{1,2}):(\\d{1,2}):(\\d{1,2})(?: .*)?$"));
  const QString text = Value();
  const QRegularExpressionMatch m = pattern.match(text);
  const auto part = [&](int aIndex) { return m.captured(aIndex).toInt(); };
  // The pattern checks only the number of digits, so "2023-02-30 10:00:00" matches and is refused
  // here by the calendar test. The match is tested first because the parts are empty without one.
  if (!m.hasMatch() || !QDate::isValid(part(1), part(2), part(3)) || !QTime::isValid(part(4), part(5), part(6)))
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
  return DateTimeToLongDateTime(EncodeDateTime(part(1), part(2), part(3), part(4), part(5), part(6)));
}

uint32_t TGlyphsItem::ValueAsBits(QStringList* aSkipped) const {
  MarkFound();
  uint32_t bits = 0;
  for (int i = 0; i < fChildren->Count(); ++i) {
    const int32_t bit = fChildren->Items(i)->ValueAsInteger();
    if (bit < 0 || bit > 31) {
      if (aSkipped) *aSkipped << QString::number(bit);
      continue;
    }
    // Children 1 and 3 give 2 | 8 = 10. A repeated bit changes nothing, and the unsigned 1 keeps
    // the shift defined for bit 31.
    bits |= uint32_t(1) << bit;
  }
  return bits;
}

TAlphaColor TGlyphsItem::ValueAsColor() const {
  MarkFound();
  const auto component = [&](int aIndex) {
    return uint32_t(std::clamp(fChildren->Items(aIndex)->ValueAsInteger(), 0, 255));
  };
  // The result is packed from the high byte down as alpha, red, green, blue. Grey 128 with alpha
  // 255 goes into the three colour bytes alike and gives 0xFF808080.
  if (fChildren->Count() == 2) {
    const uint32_t grey = component(0);
    return (component(1) << 24) | (grey << 16) | (grey << 8) | grey;
  }
  if (fChildren->Count() == 4) return (component(3) << 24) | (component(0) << 16) | (component(1) << 8) | component(2);
  return 0xFF000000u;
}

TPanose TGlyphsItem::AsPanose() const {
  MarkFound();
  TPanose panose;
  // A short list gives the default panose, not a partly filled one; elements after the tenth are
  // ignored.
  if (fChildren->Count() < 10) return panose;
  uint8_t* bytes[] = {&panose.FamilyType, &panose.SerifStyle,      &panose.Weight,   &panose.Proportion,
                      &panose.Contrast,   &panose.StrokeVariation, &panose.ArmStyle, &panose.Letterform,
                      &panose.Midline,    &panose.XHeight};
  for (int i = 0; i < 10; ++i) *bytes[i] = uint8_t(std::clamp(fChildren->Items(i)->ValueAsInteger(), 0, 255));
  return panose;
}

bool TGlyphsItem::TryValueAsCoordinates(const TVariationAxes& aAxes, TVarCoordinates& aCoordinates) const {
  MarkFound();
  aCoordinates.Clear();
  for (int i = 0; i < fChildren->Count(); ++i) aCoordinates.Add(float(fChildren->Items(i)->ValueAsFloat()));
  // False stands for a wrong number of values only. The values read so far are then replaced, so
  // the caller doesn't get a partial location.
  if (aCoordinates.Count() == aAxes.Used()) return true;
  aAxes.ZeroCoordinates(aCoordinates);
  return false;
}

QString TGlyphsItem::ValueAsMetric(const QString& aGlyphName, TMetricsPropertyFlag aFlag) const {
  const QString value = Value();
  if (value.isEmpty()) return QString();
  bool opposite = false;
  QString reference;
  // Tested before the plain "=", which would match as well and leave the bar in the name.
  if (value.startsWith(QLatin1String("=|"))) {
    opposite = true;
    reference = value.mid(2);
  } else if (value.startsWith(QLatin1Char('='))) {
    reference = value.mid(1);
  } else {
    reference = value;
  }
  // A reference to the glyph itself becomes an empty name, as in "lsb()". Doing this before the
  // formula test keeps a glyph name made of digits from being taken for a number.
  if (reference == aGlyphName) reference.clear();
  static const QString formulaChars = QStringLiteral(" 0123456789()*+-./");
  if (!reference.isEmpty() &&
      std::all_of(reference.begin(), reference.end(), [](QChar c) { return formulaChars.contains(c); }))
    return QLatin1Char('=') + reference;

  QString name = reference;
  QString suffix;
  // Splits a trailing number off the name by walking back over digits and dots. For "b+10" the run
  // starts at 2 and '+' stands before it, giving name "b" and suffix "+10"; with "=|" in front and
  // mpLSB the result is "rsb(b)+10".
  int runStart = reference.size();
  while (runStart > 0 && (reference.at(runStart - 1).isDigit() || reference.at(runStart - 1) == QLatin1Char('.')))
    --runStart;
  // Without an operator before the run, the digits belong to the name, as in "a.001". A start
  // above 1 leaves at least one character for the name.
  if (runStart < reference.size() && runStart > 1 && QStringLiteral("*+-/").contains(reference.at(runStart - 1))) {
    suffix = reference.mid(runStart - 1);
    name = reference.left(runStart - 1);
  }
  // Repeated after the split, since "a+10" in glyph a equals the glyph's name only once the suffix
  // is gone.
  if (name == aGlyphName) name.clear();

  const char* function = nullptr;
  switch (aFlag) {
    case TMetricsPropertyFlag::mpLSB:
      function = opposite ? "rsb(%1)" : "lsb(%1)";
      break;
    case TMetricsPropertyFlag::mpRSB:
      function = opposite ? "lsb(%1)" : "rsb(%1)";
      break;
    case TMetricsPropertyFlag::mpAW:
      function = opposite ? nullptr : "aw(%1)";
      break;
    case TMetricsPropertyFlag::mpTSB:
      function = opposite ? "bsb(%1)" : "tsb(%1)";
      break;
    case TMetricsPropertyFlag::mpBSB:
      function = opposite ? "tsb(%1)" : "bsb(%1)";
      break;
    default:
      break;
  }
  if (!function) return QString();
  return QString::fromLatin1(function).arg(name) + suffix;
}

// ---- the child list

TGlyphsItem* TGlyphsItems::Add(std::unique_ptr<TGlyphsItem> aItem) {
  fItems.push_back(std::move(aItem));
  return fItems.back().get();
}

bool TGlyphsItems::Find(const QString& aKey, TGlyphsItem*& aItem) const {
  aItem = Find(aKey);
  return aItem != nullptr;
}

TGlyphsItem* TGlyphsItems::Find(const QString& aKey) const {
  for (const auto& item : fItems)
    if (item->fKey == aKey) {
      // Finding an entry counts as consuming it, whether or not its value is read afterwards.
      item->fFound = true;
      return item.get();
    }
  return nullptr;
}

TGlyphsItem* TGlyphsItems::Needed(const QString& aKey) const {
  if (TGlyphsItem* item = Find(aKey)) return item;
  // The path is empty when the list belongs to the root, which selects the short message.
  const QString path = fParent ? fParent->KeyPath() : QString();
  if (path.isEmpty()) throw EInternalParserError(QStringLiteral("Key %1 not found.").arg(aKey));
  throw EInternalParserError(QStringLiteral("Key %1 not found in %2. (%3)").arg(aKey, path, fParent->Info()));
}

QString TGlyphsItems::ValueAsText(const QString& aKey) const { return Needed(aKey)->Value(); }

QString TGlyphsItems::ValueAsTextDef(const QString& aKey, const QString& aDefault) const {
  const TGlyphsItem* item = Find(aKey);
  return item ? item->Value() : aDefault;
}

int32_t TGlyphsItems::ValueAsInteger(const QString& aKey) const { return Needed(aKey)->ValueAsInteger(); }

int32_t TGlyphsItems::ValueAsIntegerDef(const QString& aKey, int32_t aDefault) const {
  const TGlyphsItem* item = Find(aKey);
  // The default replaces a missing key only; a present value that is no integer raises.
  return item ? item->ValueAsInteger() : aDefault;
}

TTag TGlyphsItems::ValueAsTag(const QString& aKey) const { return Needed(aKey)->ValueAsTag(); }

void TGlyphsItems::ValueAsCoordinates(const QString& aKey, const TVariationAxes& aAxes,
                                      TVarCoordinates& aCoordinates) const {
  aCoordinates.Clear();
  if (const TGlyphsItem* item = Find(aKey)) {
    // The result is not used: a list of the wrong length leaves zeros, while the defaults below
    // are for a missing key.
    item->TryValueAsCoordinates(aAxes, aCoordinates);
    return;
  }
  for (int i = 0; i < aAxes.Count(); ++i) aCoordinates.Add(i < 2 ? 100.0f : 0.0f);
}

}  // namespace qm
