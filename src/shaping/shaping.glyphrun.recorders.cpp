// The segment's recorders: each applies a lookup's result to the glyphs,
// keeps states, smart-character links, ligature indexes and trace actions in
// step, logs the action and tells the lookup's walk where to go on.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "fontdata/fontdata.gposvalue.h"
#include "foundation/utils.format.h"
#include "outline/glyphlayer.h"
#include "shaping/shaping.glyphrun.h"
#include "shaping/shaping.smartchar.h"

namespace qm {

namespace {

QString NameOf(const TGlyphCore* aGlyph) { return aGlyph ? aGlyph->Name() : QString(); }

// A short Latin-1 text put together in a buffer on the stack, then made a
// string at once: a traced pass writes one for every positioned glyph, and
// each number or piece appended to a string was one more heap block.
class TShortText {
 public:
  TShortText& operator<<(const char* aText) {
    while (*aText && fEnd < kRoom) fChars[fEnd++] = *aText++;
    return *this;
  }
  TShortText& operator<<(int32_t aValue) {
    const auto [at, error] = std::to_chars(fChars + fEnd, fChars + kRoom, aValue);
    if (error == std::errc()) fEnd = size_t(at - fChars);
    return *this;
  }
  QString Text() const { return QString::fromLatin1(fChars, qsizetype(fEnd)); }

 private:
  static constexpr size_t kRoom = 64;
  char fChars[kRoom];
  size_t fEnd = 0;
};

// aCount names, each followed by a space, in one string made at its full
// length: a traced pass names the glyphs of every ligature and multiple
// substitution, and appending each name grew the string and copied the
// name's shared count.
template <class TNameAt>
QString SpacedNames(int32_t aCount, TNameAt aNameAt) {
  qsizetype length = 0;
  for (int32_t k = 0; k < aCount; ++k) length += aNameAt(k).size() + 1;
  QString text(length, Qt::Uninitialized);
  QChar* at = text.data();
  for (int32_t k = 0; k < aCount; ++k) {
    const QStringView name = aNameAt(k);
    std::copy(name.begin(), name.end(), at);
    at += name.size();
    *at++ = QLatin1Char(' ');
  }
  return text;
}

QStringView NameView(const TGlyphCore* aGlyph) {
  return aGlyph ? QStringView(aGlyph->Name()) : QStringView();
}

// A record's name as GlyphName gives it, without the copy.
QStringView RecordNameView(const TGlyphPositioning* aRecord) {
  return aRecord->IsNewLine() ? QStringView(u"newline") : NameView(aRecord->Glyph());
}

void Link(TOTLFDebugActionBase* aAction, TGlyphPositioning* aGlyph) {
  if (aAction && aGlyph) aGlyph->fActions.Add(aAction);
}

// The index of aItem in aItems (-1 for none), looked for from aFrom on and
// then before it: a ligature's components follow the glyph it starts at,
// and a record is in the list once.
int32_t IndexFrom(const std::vector<std::unique_ptr<TGlyphPositioning>>& aItems, const TGlyphPositioning* aItem,
                  int32_t aFrom) {
  const int32_t count = int32_t(aItems.size());
  const int32_t from = std::clamp(aFrom, 0, count);
  for (int32_t i = from; i < count; ++i)
    if (aItems[size_t(i)].get() == aItem) return i;
  for (int32_t i = 0; i < from; ++i)
    if (aItems[size_t(i)].get() == aItem) return i;
  return -1;
}

}  // namespace

void TScriptSegment::ContinueAt(int32_t aIndex) {
  // During the staged pass the walk resumes at aIndex; the plain walk steps
  // on from the last glyph handled.
  if (fShaperLookup.Active)
    fShaperNext = aIndex;
  else
    UpdateRunIndex(aIndex - 1);
}

QString TScriptSegment::ValueInfoText(const TOTGPOSValue& aValue) const {
  const bool kern = LTR() ? aValue.YAdvance == 0 && aValue.XPlacement == 0 && aValue.YPlacement == 0
                          : aValue.YAdvance == 0 && aValue.YPlacement == 0 && aValue.XAdvance == aValue.XPlacement;
  // Built directly: this runs for every kerned pair of a traced pass.
  if (kern && !aValue.Empty()) return (TShortText() << "kern value (" << int32_t(aValue.XAdvance) << ")").Text();
  return aValue.ToInfoString();
}

void TScriptSegment::StoreSingle(int32_t aIndex, const TTraceObject* aItem, TGlyphCore* aGlyph,
                                 const TOTGPOSValue& aValue) {
  SetLayoutPosValue(aIndex, aValue);
  if (fDebugData) {
    const QString info = aValue.Empty() ? QStringLiteral("no change") : ValueInfoText(aValue);
    Link(fDebugData->StoreSingle(aIndex, aItem, aGlyph, info), Items(aIndex));
  }
  ContinueAt(aIndex + 1);
}

void TScriptSegment::StorePair(int32_t aIndex, int32_t aNextIndex, const TTraceObject* aItem,
                               TGlyphCore* aGlyphFirst, TGlyphCore* aGlyphSecond,
                               const TOTGPOSValue& aValueFirst, const TOTGPOSValue& aValueSecond,
                               bool aValueFormat2IsAvailable) {
  TGlyphPositioning* first = Items(aIndex);
  TGlyphPositioning* second = Items(aNextIndex);
  first->SetLayoutPosValue(aValueFirst);
  second->SetLayoutPosValue(aValueSecond);
  second->fPlacementGlyphAdjkPos = first;
  if (fDebugData) {
    QString info;
    if (aValueFirst.Empty() && aValueSecond.Empty())
      info = QStringLiteral("no change");
    else if (aValueSecond.Empty())
      info = ValueInfoText(aValueFirst);
    else
      info = aValueFirst.ToInfoString() + QLatin1Char(' ') + aValueSecond.ToInfoString();
    TOTLFDebugActionPair* action = fDebugData->StorePair(aIndex, aNextIndex, aItem, aGlyphFirst, aGlyphSecond, info);
    Link(action, first);
    Link(action, second);
  }
  // Without a second value the second glyph may start the next pair.
  if (fShaperLookup.Active)
    fShaperNext = aValueFormat2IsAvailable ? aNextIndex + 1 : aNextIndex;
  else
    UpdateRunIndex(aValueFormat2IsAvailable ? aNextIndex : aIndex);
}

void TScriptSegment::StoreMarkBy(int32_t aIndex, int32_t aNextIndex, const TGlyphClass* aBase,
                                 const TGlyphClass* aMark, TGlyphCore* aGlyphFirst, TGlyphCore* aGlyphSecond,
                                 int32_t aComponentIndex, const std::optional<TAttachAnchors>& aAnchors,
                                 bool aIsCursive, bool aVerticalAdjustFirst, const TTraceObject* aItem) {
  const bool valid = aAnchors.has_value();
  const TPoint diff = valid ? aAnchors->Diff() : TPoint{};
  if (valid) SetLayoutPosMark(aIndex, aNextIndex, *aAnchors, aIsCursive, aVerticalAdjustFirst);
  if (fDebugData) {
    const QString info =
        valid ? (TShortText() << "(" << diff.X << ", " << diff.Y << ")").Text() : QStringLiteral("(NULL)");
    TOTLFDebugActionMark* action = fDebugData->StoreMark(aIndex, aNextIndex, aItem, aBase, aMark, aGlyphFirst,
                                                         aGlyphSecond, aComponentIndex, info);
    Link(action, Items(aIndex));
    Link(action, Items(aNextIndex));
  }
  ContinueAt(aNextIndex + 1);
}

void TScriptSegment::RecordSubstitution(int32_t aIndex, const TTraceObject* aItem,
                                        TGlyphCore* aGlyphInput, TGlyphCore* aGlyphOutput,
                                        const QString& aInput, const QString& aOutput) {
  if (!fDebugData) return;
  TOTLFDebugActionSubstitution* action =
      fDebugData->StoreSubstitution(aIndex, aItem, aGlyphInput, aGlyphOutput, aInput, aOutput);
  if (ValidIndex(aIndex)) Link(action, Items(aIndex));
}

void TScriptSegment::StoreSubstitutionMultiple(int32_t aIndex, const TTraceObject* aItem,
                                               const std::vector<TGlyphCore*>& aOutputs,
                                               TGlyphCore* aInput) {
  MultiplyGlyph(aIndex, aItem, aInput ? aInput : Items(aIndex)->fGlyph, aOutputs);
}

void TScriptSegment::MultiplyGlyph(int32_t aIndex, const TTraceObject* aItem, TGlyphCore* aInput,
                                   const std::vector<TGlyphCore*>& aOutputs) {
  TGlyphPositioning* old = Items(aIndex);
  const int32_t n = int32_t(aOutputs.size());
  // Inserted from the last output backwards right after the old glyph, so
  // the outputs end up in order.
  for (int32_t k = n - 1; k >= 0; --k) {
    TGlyphPositioning* glyph = InsertSubGlyph(aIndex + 1, aOutputs[size_t(k)], old);
    glyph->fShaperState.Multiply(uint8_t(k), n);
    glyph->fActions.AddList(old->fActions);
    old->SetSmartCharDestination(glyph);
    glyph->fLigatureIndex = old->fLigatureIndex;
    glyph->fComponentIndex = old->fComponentIndex;
  }
  Delete(aIndex);
  if (n > 0) {
    if (fDebugData)
      RecordSubstitution(aIndex, aItem, aInput, aOutputs.front(),
                         SpacedNames(1, [&](int32_t) { return NameView(aInput); }),
                         SpacedNames(n, [&](int32_t k) { return NameView(aOutputs[size_t(k)]); }));
  } else if (fDebugData) {
    fDebugData->StoreWarning(
        Format(QStringLiteral("Substitution (index %d - %s) is used as delete which is strongly discouraged"),
               {aIndex, NameOf(aInput)}));
  }
  // A deletion leaves the plain walk where it is.
  if (fShaperLookup.Active)
    fShaperNext = aIndex + n;
  else if (n > 0)
    UpdateRunIndex(aIndex + n - 1);
}

void TScriptSegment::StoreSubstitutionLigature(int32_t aIndex, const TTraceObject* aItem,
                                               const TGlyphPositioningList& aComponents, bool aIsMarkLigature,
                                               TGlyphCore* aGlyphOutput) {
  const int32_t count = aComponents.Count();
  if (count == 0) return;
  const int32_t last = IndexFrom(fItems, aComponents.Items(count - 1), aIndex);
  if (!aIsMarkLigature) {
    IncLigatureIndex();
    for (int32_t k = 0; k < count; ++k) SetMarkComponentIndexAfter(aComponents.Items(k), k);
  }
  // The trace's texts, taken before the components go.
  QString input, output;
  if (fDebugData) {
    input = SpacedNames(count, [&](int32_t k) { return RecordNameView(aComponents.Items(k)); });
    output = NameOf(aGlyphOutput);
  }
  MergeLigatureIds(aComponents);
  TGlyphPositioning* first = aComponents.Items(0);
  const int32_t at = IndexFrom(fItems, first, aIndex) + 1;
  TGlyphPositioning* glyph = InsertSubGlyph(at, aGlyphOutput, first);
  for (int32_t k = 0; k < count; ++k) {
    glyph->fActions.AddList(aComponents.Items(k)->fActions);
    aComponents.Items(k)->SetSmartCharDestination(glyph);
  }
  if (!aIsMarkLigature) SetLigatureIndex(at);
  // The glyphs skipped between the components stay and now follow the ligature.
  for (int32_t k = count - 1; k >= 0; --k) {
    const int index = IndexFrom(fItems, aComponents.Items(k), aIndex);
    if (index >= 0) Delete(index);
  }
  if (fDebugData) RecordSubstitution(aIndex, aItem, nullptr, aGlyphOutput, input, output);
  if (fShaperLookup.Active)
    fShaperNext = last - count + 2;
  else
    UpdateRunIndex(aIndex);
}

}  // namespace qm
