// How glyphs enter a run: characters, strings, the escape syntax of typed
// text, feature settings and smart text, cut into script segments; the
// missing characters, the preparation before shaping and the text form.
#include <QStringView>

#include <algorithm>
#include <memory>
#include <optional>

#include "fontdata/characterunit.h"
#include "fontdata/fontdata.charactermapedits.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/unicodeunit4ic.h"
#include "fontdata/utils.codepointanswers.h"
#include "fontdata/utils.unicode.names.h"
#include "foundation/utils.busyflag.h"
#include "foundation/utils.format.h"
#include "outline/glyphedits.h"
#include "shaping/shaping.glyphrun.facts.h"
#include "shaping/shaping.glyphrun.h"
#include "shaping/shaping.smartchar.h"
#include "shaping/shaping.unicodescripts.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

TOpenTypeScriptTag ScriptOf(int32_t aCodepoint) {
  if (!UnicodeScripts || aCodepoint < 0) return ScriptNone;
  const TUnicodeScript* block = UnicodeScripts->GetScriptBlock(aCodepoint);
  return block ? block->Script : ScriptNone;
}

TBidiClass BidiClassOf(int32_t aCodepoint, const TUnicodeMapping* aMapping) {
  if (aCodepoint >= '0' && aCodepoint <= '9') return TBidiClass::bcLeftToRight;
  return aMapping ? aMapping->BidiClass : TBidiClass::bcUnknown;
}

// A character of an escape's name.
bool IsNameChar(char32_t c) { return c >= 0x21 && c <= 0x7E && c != '/' && c != '?' && c != '\\'; }
bool IsSkippedInName(char32_t c) { return c >= 0x01 && c <= 0x1F; }

// Whether text starting with aNext would run into a glyph name before it.
bool ExtendsName(const QString& aNext) {
  if (aNext.isEmpty()) return false;
  const char16_t c = aNext.at(0).unicode();
  return c >= 0x01 && c < 0x7F && c != ' ' && c != '/' && c != '?';
}

QString GlyphRunText(const std::vector<const TGlyphPositioning*>& aGlyphs) {
  QString text;
  bool nameOpen = false;
  for (const TGlyphPositioning* p : aGlyphs) {
    const QString part = p->ToText();
    if (nameOpen && ExtendsName(part)) text += QLatin1Char('\\');
    text += part;
    nameOpen = p->fOriginalCodepoint <= 0;
  }
  return text;
}

}  // namespace

// AddText's memory of the code points it met: the glyph the document maps
// each to and its Unicode data, script and joining type, and what a record
// takes from each glyph at its segment's layer. Nothing of these changes
// while text is added, and running text repeats its characters. The
// thread's memory lasts from call to call (a line's text to the next) while
// its key holds: the same document, no edit of any character map or glyph
// since, and no load of the Unicode tables.
class TGlyphRun::TCodePointFacts {
 public:
  struct TFacts {
    int32_t CodePoint = -2;  // none yet
    uint32_t Stamp = 0;      // the memory's stamp, else the entry is empty
    bool DataKnown = false;
    bool GlyphKnown = false;
    // The glyph the character map gives (nil for none).
    TGlyphCore* Glyph = nullptr;
    const TUnicodeMapping* Mapping = nullptr;
    TOpenTypeScriptTag Script = ScriptNone;
    TOpenTypeJoiningTypes Joining = TOpenTypeJoiningTypes::OTJTUndefined;
    TBidiClass Bidi = TBidiClass::bcUnknown;
    bool RightToLeftScript = false;
    bool NeutralScript = false;
    // A record's shaper state, as made for the code point.
    TShaperGlyphState State;
  };

  // What the memory holds for: the document and the shaping inputs.
  struct TKey {
    const IShapingFont* Font = nullptr;
    uint32_t FontId = 0;
    bool Symbol = false;
    TShapingInputsKey Inputs;
    bool operator==(const TKey&) const = default;
  };
  static TKey KeyOf(const IShapingFont* aFont) {
    TKey key;
    if (aFont) {
      key.Font = aFont;
      key.FontId = aFont->ShapingFontId();
      key.Symbol = aFont->ShapingIsSymbol();
    }
    key.Inputs = TShapingInputsKey::Now();
    return key;
  }

  // The code point's entry; a new one answers nothing yet.
  TFacts& Entry(int32_t aCodePoint) {
    TFacts& facts = fEntries[uint32_t(aCodePoint) % kSize];
    if (facts.CodePoint != aCodePoint || facts.Stamp != fStamp) {
      facts = TFacts{};
      facts.CodePoint = aCodePoint;
      facts.Stamp = fStamp;
    }
    return facts;
  }
  // The entry with its Unicode data, script and joining type.
  const TFacts& Data(int32_t aCodePoint) {
    TFacts& facts = Entry(aCodePoint);
    if (!facts.DataKnown) Complete(facts);
    return facts;
  }
  static void Complete(TFacts& aFacts) {
    const int32_t cp = aFacts.CodePoint;
    aFacts.Mapping = UnicodeInfoOf(cp);
    aFacts.Script = ScriptOf(cp);
    aFacts.Joining = TGlyphPositioning::JoiningTypeOf(cp, aFacts.Mapping);
    aFacts.Bidi = BidiClassOf(cp, aFacts.Mapping);
    aFacts.RightToLeftScript = IsRightToLeftScript(aFacts.Script);
    aFacts.NeutralScript = IsNeutralScript(aFacts.Script);
    aFacts.State = TShaperGlyphState::ForCodePoint(cp);
    aFacts.DataKnown = true;
  }
  // What AddGlyph does for a record of aFacts' code point (its data
  // known): the last segment takes a character of its own script at once,
  // any other goes through SegmentFor.
  TGlyphPositioning* AddRecord(TGlyphRun& aRun, TGlyphCore* aGlyph, TSmartChar* aSmartChar, bool aAllowGSUB,
                               TBaseLayer* aLayer, const TFacts& aFacts);
  // Readies the memory for a call: what it holds stays when aKey is the
  // key it holds for, else it is emptied by a new stamp (no entry is
  // touched). What it knows of the last call's segments always goes.
  void BeginCall(const TKey& aKey) {
    if (!(aKey == fKey)) {
      fKey = aKey;
      NewStamp(fStamp);
    }
    NewStamp(fCall);
    fMatchedSegment = nullptr;
    fKnownScriptSegment = nullptr;
  }
  // What a record in aSegment takes from aGlyph. The facts at a master (or
  // at no layer) last with the memory; at any other layer, which may be the
  // run's own, only for the call.
  const TGlyphRecordFacts& GlyphFacts(TScriptSegment* aSegment, TGlyphCore* aGlyph) {
    const TBaseLayer* layer = aSegment->LayerInstance().Layer();
    const uint64_t key = uint64_t(reinterpret_cast<uintptr_t>(aGlyph)) ^
                         (uint64_t(reinterpret_cast<uintptr_t>(layer)) * 0xD6E8FEB86659FD93ull);
    TRecordEntry& entry = fRecords[size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - kRecordBits))];
    if (entry.Stamp != fStamp || entry.Glyph != aGlyph || entry.Layer != layer ||
        (entry.Call != 0 && entry.Call != fCall)) {
      entry.Facts = LayerFactsOf(aSegment, aGlyph);
      entry.Glyph = aGlyph;
      entry.Layer = layer;
      entry.Stamp = fStamp;
      entry.Call = !layer || layer->IsMaster() ? 0 : fCall;
    }
    return entry.Facts;
  }
  // Whether aSegment's layer matches aLayer; the last answer is kept, as
  // text of one layer asks it for every character.
  bool LayerMatches(TScriptSegment* aSegment, const TBaseLayer* aLayer) {
    if (aSegment != fMatchedSegment || aLayer != fMatchedLayer) {
      fMatchedSegment = aSegment;
      fMatchedLayer = aLayer;
      fMatches = aSegment->LayerInstance().Matches(aLayer);
    }
    return fMatches;
  }
  // Whether aSegment's script is a right-to-left one and a neutral one; the
  // last answers are kept, for its script as it was asked.
  void ScriptKinds(const TScriptSegment* aSegment, bool& aRightToLeft, bool& aNeutral) {
    if (aSegment != fKnownScriptSegment || aSegment->Script() != fKnownScript) {
      fKnownScriptSegment = aSegment;
      fKnownScript = aSegment->Script();
      fKnownRightToLeft = IsRightToLeftScript(fKnownScript);
      fKnownNeutral = IsNeutralScript(fKnownScript);
    }
    aRightToLeft = fKnownRightToLeft;
    aNeutral = fKnownNeutral;
  }
  // Room a new segment's list takes at its first record: the call's code
  // points, at most 64.
  size_t fFirstRoom = 0;

 private:
  // A stamp never 0, the stamp of an entry never stored: on wrapping, the
  // entries are emptied, so none keeps a stamp that comes round again.
  void NewStamp(uint32_t& aStamp) {
    if (++aStamp != 0) return;
    for (TFacts& facts : fEntries) facts = TFacts{};
    for (TRecordEntry& entry : fRecords) entry = TRecordEntry{};
    fStamp = fCall = 1;
  }

  // Room for two blocks of 128 code points: the letters of a script, its
  // marks and digits, and the spaces and punctuation between them.
  static constexpr uint32_t kSize = 256;
  TFacts fEntries[kSize];
  // Room for the record facts of 256 glyphs at their layers: a text's
  // glyphs, with the forms its letters take.
  static constexpr unsigned kRecordBits = 8;
  struct TRecordEntry {
    TGlyphCore* Glyph = nullptr;
    const TBaseLayer* Layer = nullptr;
    uint32_t Stamp = 0;
    uint32_t Call = 0;  // 0: lasts with the stamp, else the call it holds for
    TGlyphRecordFacts Facts;
  };
  TRecordEntry fRecords[size_t(1) << kRecordBits];
  TKey fKey;
  uint32_t fStamp = 1;
  uint32_t fCall = 1;
  const TScriptSegment* fMatchedSegment = nullptr;
  const TBaseLayer* fMatchedLayer = nullptr;
  bool fMatches = false;
  const TScriptSegment* fKnownScriptSegment = nullptr;
  TOpenTypeScriptTag fKnownScript = ScriptNone;
  bool fKnownRightToLeft = false;
  bool fKnownNeutral = false;
};

TShapingInputsKey TShapingInputsKey::Now() {
  TShapingInputsKey key;
  key.Names = UnicodeNames;
  key.Scripts = UnicodeScripts;
  key.Joining = ArabicShapingEntries;
  key.UnicodeLoads = TCodePointTableLoads::AnyCount();
  key.CharacterMapEdits = CharacterMapEditCount();
  key.GlyphEdits = GlyphEditCount();
  return key;
}

bool IsIndicSharedChar(int32_t aCodepoint, TOpenTypeScriptTag aScript) {
  // Rows: deva, beng, guru, gujr, orya, taml, telu, knda, mlym.
  static const TOpenTypeScriptTag kRows[9][2] = {
      {ScriptTag("deva"), ScriptTag("dev2")}, {ScriptTag("beng"), ScriptTag("bng2")},
      {ScriptTag("guru"), ScriptTag("gur2")}, {ScriptTag("gujr"), ScriptTag("gjr2")},
      {ScriptTag("orya"), ScriptTag("ory2")}, {ScriptTag("taml"), ScriptTag("tml2")},
      {ScriptTag("telu"), ScriptTag("tel2")}, {ScriptTag("knda"), ScriptTag("knd2")},
      {ScriptTag("mlym"), ScriptTag("mlm2")}};
  struct TEntry {
    int32_t First, Last;
    uint32_t Mask;
  };
  static const TEntry kEntries[] = {{0x0B83, 0x0B83, 0x1C0}, {0xA8F1, 0xA8F1, 0x002}, {0xA8F3, 0xA8F3, 0x020},
                                    {0x11301, 0x11301, 0x020}, {0x11303, 0x11303, 0x020}, {0x1133C, 0x1133C, 0x020}};
  int row = -1;
  for (int i = 0; i < 9 && row < 0; ++i)
    if (kRows[i][0] == aScript || kRows[i][1] == aScript) row = i;
  if (row < 0) return false;
  for (const TEntry& e : kEntries)
    if (aCodepoint >= e.First && aCodepoint <= e.Last && (e.Mask & (1u << row))) return true;
  return false;
}

TScriptSegment* TGlyphRun::SegmentFor(int32_t aOriginalCodepoint, TBidiClass aClass, TBaseLayer* aLayer) {
  TScriptSegment* last = fSegments.empty() ? nullptr : fSegments.back().get();
  TOpenTypeScriptTag script = ScriptNone;
  if (fCodePointFacts) {
    // The same questions as below, with the answers the call keeps.
    const TCodePointFacts::TFacts& facts = fCodePointFacts->Data(aOriginalCodepoint);
    script = facts.Script;
    if (last && !last->FeatureTagsOnly() && fCodePointFacts->LayerMatches(last, aLayer)) {
      bool lastRightToLeft = false, lastNeutral = false;
      fCodePointFacts->ScriptKinds(last, lastRightToLeft, lastNeutral);
      const bool rejected = (lastRightToLeft && aClass == TBidiClass::bcLeftToRight) ||
                            (facts.RightToLeftScript && last->BidiClass() == TBidiClass::bcLeftToRight) ||
                            (!last->fItems.empty() && last->fItems.back()->IsNewLine());
      if (!rejected) {
        if (lastNeutral && !facts.NeutralScript) last->UpdateScriptAndDirection(script, aClass);
        if (facts.NeutralScript || script == last->Script() ||
            IsIndicSharedChar(aOriginalCodepoint, last->Script()))
          return last;
      }
    }
  } else {
    script = ScriptOf(aOriginalCodepoint);
    if (last && last->LayerInstance().Matches(aLayer) && !last->FeatureTagsOnly()) {
      const bool rejected = (IsRightToLeftScript(last->Script()) && aClass == TBidiClass::bcLeftToRight) ||
                            (IsRightToLeftScript(script) && last->BidiClass() == TBidiClass::bcLeftToRight) ||
                            last->EndsWithNewLine();
      if (!rejected) {
        if (IsNeutralScript(last->Script()) && !IsNeutralScript(script)) last->UpdateScriptAndDirection(script, aClass);
        if (IsNeutralScript(script) || script == last->Script() ||
            IsIndicSharedChar(aOriginalCodepoint, last->Script()))
          return last;
      }
    }
  }
  TScriptSegment* segment = AddScriptSegment(script, aClass, aLayer);
  if (fSegments.size() > 1 && aClass == TBidiClass::bcLeftToRight) {
    // Spaces between right-to-left and left-to-right text go with the latter.
    TScriptSegment* previous = fSegments[fSegments.size() - 2].get();
    std::vector<std::unique_ptr<TGlyphPositioning>> spaces;
    while (previous->Count() > 0 && previous->Items(previous->Count() - 1)->fOriginalCodepoint == 32)
      spaces.push_back(previous->Extract(previous->Count() - 1));
    // A moved glyph keeps its fields, its segment link included.
    for (auto it = spaces.rbegin(); it != spaces.rend(); ++it) {
      TScriptSegment* link = (*it)->fScriptSegment;
      TGlyphPositioning* moved = segment->Add(std::move(*it));
      moved->fScriptSegment = link;
    }
  }
  return segment;
}

TGlyphPositioning* TGlyphRun::TCodePointFacts::AddRecord(TGlyphRun& aRun, TGlyphCore* aGlyph,
                                                         TSmartChar* aSmartChar, bool aAllowGSUB, TBaseLayer* aLayer,
                                                         const TFacts& aFacts) {
  if (!aLayer && aRun.fFont) aLayer = aRun.fFont->ShapingDocument()->LayerInstance().Layer();
  const int32_t codePoint = aFacts.CodePoint;
  const TBidiClass bidi = aFacts.Bidi;
  // SegmentFor's answer where the last segment has the character's script:
  // nothing rejects it but a line break, a left-to-right side against a
  // right-to-left script or another layer.
  TScriptSegment* segment = aRun.fSegments.empty() ? nullptr : aRun.fSegments.back().get();
  if (!segment || aFacts.Script != segment->Script() || segment->FeatureTagsOnly() ||
      (aFacts.RightToLeftScript &&
       (bidi == TBidiClass::bcLeftToRight || segment->BidiClass() == TBidiClass::bcLeftToRight)) ||
      (!segment->fItems.empty() && segment->fItems.back()->IsNewLine()) || !LayerMatches(segment, aLayer))
    segment = aRun.SegmentFor(codePoint, bidi, aLayer);
  // The record a segment's AddGlyph makes, from what the call knows of the
  // code point and the glyph.
  const TGlyphRecordFacts& glyphFacts = GlyphFacts(segment, aGlyph);
  auto record = std::make_unique<TGlyphPositioning>();
  TGlyphPositioning* p = record.get();
  p->fScriptSegment = segment;
  p->fSmartChar = aSmartChar;
  p->fOriginalCodepoint = codePoint;
  if (aSmartChar) aSmartChar->SetDestination(p);
  p->fShaperState = aFacts.State;
  p->fUnicodeMapping = aFacts.Mapping;
  if (aFacts.Mapping) p->fOriginalGeneralCategory = aFacts.Mapping->GeneralCategory;
  p->fJoiningType = aFacts.Joining;
  TakeGlyph(*p, aGlyph, glyphFacts);
  p->IncludeGSUB = aAllowGSUB;
  p->fBidiClass = bidi;
  // What the segment's Add does, with room for the call's text at once.
  segment->Adopt(p);
  std::vector<std::unique_ptr<TGlyphPositioning>>& items = segment->fItems;
  if (items.capacity() == 0) items.reserve(fFirstRoom);
  items.push_back(std::move(record));
  return p;
}

TGlyphPositioning* TGlyphRun::AddGlyph(TGlyphCore* aGlyph, TSmartChar* aSmartChar, int32_t aOriginalCodepoint,
                                       bool aAllowGSUB, TBaseLayer* aLayer) {
  if (fCodePointFacts)
    return fCodePointFacts->AddRecord(*this, aGlyph, aSmartChar, aAllowGSUB, aLayer,
                                      fCodePointFacts->Data(aOriginalCodepoint));
  if (!aLayer && fFont) aLayer = fFont->ShapingDocument()->LayerInstance().Layer();
  const TUnicodeMapping* mapping = UnicodeInfoOf(aOriginalCodepoint);
  const TBidiClass bidi = BidiClassOf(aOriginalCodepoint, mapping);
  TScriptSegment* segment = SegmentFor(aOriginalCodepoint, bidi, aLayer);
  TGlyphPositioning* p = segment->AddGlyph(aGlyph, aOriginalCodepoint, aSmartChar, mapping);
  p->IncludeGSUB = aAllowGSUB;
  p->SetBidiClass(bidi);
  return p;
}

TGlyphPositioning* TGlyphRun::AddGlyph(TGlyphCore* aGlyph, TBaseLayer* aLayer) {
  return AddGlyph(aGlyph, nullptr, aGlyph ? aGlyph->FirstCodePoint() : -1, true, aLayer);
}

TGlyphPositioning* TGlyphRun::AddNotdefGlyph(TSmartChar* aSmartChar, int32_t aOriginalCodepoint, TBaseLayer* aLayer) {
  TGlyphCore* first = fFont ? fFont->FirstGlyph() : nullptr;
  return first ? AddGlyph(first, aSmartChar, aOriginalCodepoint, false, aLayer) : nullptr;
}

void TGlyphRun::AddMissing(int32_t aCodepoint) {
  if (std::find(fMissingChars.begin(), fMissingChars.end(), aCodepoint) == fMissingChars.end())
    fMissingChars.push_back(aCodepoint);
}

TGlyphPositioning* TGlyphRun::AddChar(int32_t aUCS4Char, TSmartChar* aSmartChar, TBaseLayer* aLayer) {
  if (fFont && fFont->ShapingIsSymbol() && aUCS4Char < 0xF000) aUCS4Char = UnicodeToCharCode(aUCS4Char);
  if (aUCS4Char == 9) aUCS4Char = 32;
  if (aUCS4Char == 10) {
    TGlyphCore* first = fFont ? fFont->FirstGlyph() : nullptr;
    return first ? AddGlyph(first, aSmartChar, 10, false, aLayer) : nullptr;
  }
  TGlyphCore* glyph = nullptr;
  bool found = false;
  if (aUCS4Char > 0 && fFont) {
    if (fCodePointFacts) {
      TCodePointFacts::TFacts& facts = fCodePointFacts->Entry(aUCS4Char);
      if (!facts.GlyphKnown) {
        // The thread keeps the character map's answers from line to line;
        // a symbol font's code points are mapped already.
        if (fFont->ShapingIsSymbol()) {
          TGlyphCore* mapped = nullptr;
          facts.Glyph = fFont->ShapingDocument()->GlyphByCodepoint(aUCS4Char, mapped) ? mapped : nullptr;
        } else {
          facts.Glyph = TScriptSegmentNormalizeFont(fFont).CmapGlyph(aUCS4Char);
        }
        facts.GlyphKnown = true;
      }
      if (facts.Glyph) {
        if (!facts.DataKnown) TCodePointFacts::Complete(facts);
        return fCodePointFacts->AddRecord(*this, facts.Glyph, aSmartChar, true, aLayer, facts);
      }
    } else {
      found = fFont->ShapingDocument()->GlyphByCodepoint(aUCS4Char, glyph);
    }
  }
  if (found && glyph) return AddGlyph(glyph, aSmartChar, aUCS4Char, true, aLayer);
  AddMissing(aUCS4Char);
  return AddNotdefGlyph(aSmartChar, aUCS4Char, aLayer);
}

void TGlyphRun::AddString(const QString& aText, TBaseLayer* aLayer) {
  const QList<uint> codes = aText.toUcs4();
  for (qsizetype i = 0; i < codes.size(); ++i) {
    if (codes[i] == 13 && i + 1 < codes.size() && codes[i + 1] == 10) continue;
    AddChar(int32_t(codes[i]), nullptr, aLayer);
  }
}

void TGlyphRun::AddText(const QString& aText, TGlyphCore* aActiveGlyph, TBaseLayer* aLayer) {
  // An outer call's facts stay in force. The thread's facts serve the
  // outermost call, from call to call while their key holds; a call nested
  // in it for another run makes its own. Made on the thread's first text:
  // the thread-local block of every thread would otherwise carry them.
  thread_local std::unique_ptr<TCodePointFacts> tFacts;
  thread_local bool tFactsInUse = false;
  std::unique_ptr<TCodePointFacts> facts;
  std::optional<TBusyFlagUse> use;
  const QList<uint> codes = aText.toUcs4();
  const qsizetype n = codes.size();
  if (!fCodePointFacts) {
    use.emplace(tFactsInUse);
    if (use->Holds()) {
      if (!tFacts) tFacts = std::make_unique<TCodePointFacts>();
      fCodePointFacts = tFacts.get();
    } else {
      facts = std::make_unique<TCodePointFacts>();
      fCodePointFacts = facts.get();
    }
    fCodePointFacts->BeginCall(TCodePointFacts::KeyOf(fFont));
    fCodePointFacts->fFirstRoom = size_t(std::min<qsizetype>(n, 64));
  }
  struct TForget {
    TGlyphRun* Run;
    bool Own;
    ~TForget() {
      if (Own) Run->fCodePointFacts = nullptr;
    }
  } forget{this, use.has_value()};
  auto at = [&](qsizetype i) -> char32_t { return i < n ? char32_t(codes[i]) : 0; };
  qsizetype i = 0;
  while (i < n) {
    const char32_t c = at(i);
    if (c != '/') {
      if (c != 0) AddChar(int32_t(c), nullptr, aLayer);
      ++i;
      continue;
    }
    const qsizetype slash = i;
    ++i;
    QString name;
    for (;; ++i) {
      const char32_t d = at(i);
      if (IsSkippedInName(d)) continue;
      if (!IsNameChar(d)) break;
      name += QChar(char16_t(d));
    }
    const char32_t terminator = at(i);  // 0 at the end of the text
    if (name.isEmpty() && terminator == '?') {
      ++i;
      if (aActiveGlyph)
        AddGlyph(aActiveGlyph, aLayer);
      else if (TGlyphCore* first = fFont ? fFont->FirstGlyph() : nullptr)
        AddGlyph(first, nullptr, -1, true, aLayer);
      continue;
    }
    if (name.isEmpty() && terminator == '/') {
      ++i;
      AddChar('/', nullptr, aLayer);
      continue;
    }
    if (name.startsWith(QLatin1String("otsettings"))) {
      AddFeatureSettings(name.mid(10));
      if (terminator == ' ') ++i;
      continue;
    }
    if (name == QLatin1String("newline")) {
      AddChar(10, nullptr, aLayer);
      if (terminator == ' ') ++i;
      continue;
    }
    TGlyphCore* glyph = nullptr;
    if (!name.isEmpty() && fFont && fFont->ShapingDocument()->GlyphFromDefinition(name, glyph) && glyph) {
      const int32_t cp = glyph->FirstCodePoint();
      if (cp > 0)
        AddChar(cp, nullptr, aLayer);
      else
        AddGlyph(glyph, nullptr, -1, true, aLayer);
      if (terminator == '\\') ++i;
      continue;
    }
    // Not a name: the slash and what follows are plain text.
    AddChar('/', nullptr, aLayer);
    i = slash + 1;
  }
}

TScriptSegment* TGlyphRun::AddFeatureSettings(const QString& aSettings) {
  TOpenTypeScriptTag script = ScriptTag("latn");
  TBidiClass bidi = TBidiClass::bcLeftToRight;
  if (!fSegments.empty()) {
    script = fSegments.back()->Script();
    bidi = fSegments.back()->BidiClass();
  }
  TBaseLayer* layer = fFont ? fFont->ShapingDocument()->LayerInstance().Layer() : nullptr;
  TScriptSegment* segment = AddScriptSegment(script, bidi, layer);
  segment->SetFeatureTagsOnly(true);
  QString text = Trim(aSettings);
  bool first = true;
  while (!text.isEmpty()) {
    const QChar sign = text.at(0);
    text.remove(0, 1);
    qsizetype end = 0;
    while (end < text.size() && text.at(end) != QLatin1Char('+') && text.at(end) != QLatin1Char('-')) ++end;
    const QString name = text.left(end);
    text.remove(0, end);
    bool include = sign == QLatin1Char('+');
    const bool exclude = sign == QLatin1Char('-');
    if (first && sign == QLatin1Char('=')) {
      segment->SetClearCurrentFeatureTags(true);
      include = true;
    }
    first = false;
    if (!include && !exclude) continue;
    TOpenTypeFeatureTagRecList& list = include ? segment->FeatureTagsInclude() : segment->FeatureTagsExclude();
    if (name == QLatin1String("normalize")) {
      list.Add(TOpenTypeFeatureTagRec{NormalizeFeatureMarker});
      continue;
    }
    if (name.isEmpty() || name.size() > 4) continue;
    bool printable = true, blank = true;
    for (QChar ch : name) {
      printable = printable && ch.unicode() >= 0x20 && ch.unicode() <= 0x7E;
      blank = blank && ch == QLatin1Char(' ');
    }
    if (!printable || blank) continue;
    uint32_t tag = 0;
    for (int k = 0; k < 4; ++k) tag |= uint32_t(k < name.size() ? name.at(k).unicode() : ' ') << (8 * k);
    list.AddFeature(TOpenTypeFeatureTagRec{tag});
  }
  return segment;
}

TGlyphPositioning* TGlyphRun::AddSmartText(IShapingText& aSmartText, TBaseLayer* aLayer) {
  TGlyphPositioning* result = nullptr;
  const int current = aSmartText.ShapingCurrent();
  auto addCharacter = [&](TSmartChar* aChar, TSmartChar* aLink, bool aIsCurrent) -> TGlyphPositioning* {
    TGlyphCore* glyph = nullptr;
    switch (aChar->CharType()) {
      case TCharType::ctChar: {
        int32_t cp = aChar->CodePoint();
        if (fFont && fFont->ShapingIsSymbol() && cp < 0xF000) cp = UnicodeToCharCode(cp);
        if (cp > 0 && fFont && fFont->ShapingDocument()->GlyphByCodepoint(cp, glyph) && glyph)
          return AddGlyph(glyph, aLink, cp, !aIsCurrent, aLayer);
        AddMissing(cp);
        return cp > 0 ? AddNotdefGlyph(aLink, cp, aLayer) : nullptr;
      }
      case TCharType::ctStableId:
        if (fFont && fFont->ShapingGlyphFromStableId(aChar->StableId(), glyph) && glyph)
          return AddGlyph(glyph, aLink, glyph->PreferredCodePoint(), !aIsCurrent, aLayer);
        return nullptr;
      case TCharType::ctNewline:
        return AddChar(10, aLink, aLayer);
      default:
        return nullptr;
    }
  };
  for (int i = 0; i < aSmartText.ShapingCount(); ++i) {
    TSmartChar* ch = aSmartText.ShapingChar(i);
    const bool isCurrent = i == current;
    TGlyphPositioning* added = nullptr;
    if (ch->CharType() == TCharType::ctPlaceholder) {
      if (!isCurrent && current >= 0 && current < aSmartText.ShapingCount() &&
          aSmartText.ShapingChar(current)->CharType() != TCharType::ctPlaceholder)
        added = addCharacter(aSmartText.ShapingChar(current), ch, false);
    } else {
      added = addCharacter(ch, ch, isCurrent);
    }
    if (!added && fFont && fFont->FirstGlyph()) added = AddGlyph(fFont->FirstGlyph(), ch, -1, false, aLayer);
    if (added && isCurrent) {
      added->fIsCurrent = true;
      added->IncludeGSUB = false;
      result = added;
    }
  }
  return result;
}

void TGlyphRun::AddMissingCharsToDebug() {
  if (fMissingChars.empty()) return;
  std::vector<int32_t> sorted = fMissingChars;
  std::sort(sorted.begin(), sorted.end());
  QString text = QStringLiteral("Missing characters: ");
  for (int32_t cp : sorted) text += QLatin1Char('/') + DefaultGlyphNameOfCodepoint(cp);
  fDebugRoot->StoreInformation(text, TOTLFDebugMessageType::dmtPlain);
}

void TGlyphRun::Prepare(int32_t aTimeout) {
  StartTimer(aTimeout);
  if (IsNeutralScript(fDefaultScript)) fDefaultScript = ScriptTag("latn");
  for (auto& segment : fSegments) {
    if (IsNeutralScript(segment->Script())) segment->UpdateScriptAndDirection(fDefaultScript, segment->BidiClass());
    segment->FixBidi();
  }
}

QString TScriptSegment::ToText() const {
  std::vector<const TGlyphPositioning*> glyphs;
  for (const auto& p : fItems) glyphs.push_back(p.get());
  return GlyphRunText(glyphs);
}

QString GlyphRunOutputText(const TGlyphRun& aRun) {
  QString text;
  for (int s = 0; s < aRun.Count(); ++s) {
    const TScriptSegment* segment = aRun.Items(s);
    for (int i = 0; i < segment->Count(); ++i) text += QLatin1Char('/') + segment->Items(i)->GlyphName();
  }
  return text;
}

QString TGlyphRun::ToText() const {
  std::vector<const TGlyphPositioning*> glyphs;
  for (const auto& segment : fSegments)
    for (int i = 0; i < segment->Count(); ++i) glyphs.push_back(segment->Items(i));
  return GlyphRunText(glyphs);
}

}  // namespace qm
