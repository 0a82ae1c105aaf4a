/*
 * Reads glyph and mark data from JSON into owned records, builds hash indexes over them, and
 * matches a font's glyphs and marks against those indexes. A load parses the text, clears the old
 * state, reads the mark code points and fallback marks, then turns each glyph element into a
 * record that is indexed before the next is read. Problems become lines in a shared error list,
 * and a faulty part is mostly dropped while the rest loads. The look-ups are const and try exact
 * keys first, then looser ones. The indexes hold bare pointers into the record list, so both must
 * be emptied and filled together.
 */
#include "glyphtools/anchors/anchordata.h"


#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"
#include "foundation/utils.json.h"

namespace qm {

namespace {

// Shared by the glyph and mark look-ups. None of these is the ending of another, so a name can
// match at most one and their order does not matter; an entry that ends in another entry would
// change that. They are read as Latin-1, so keep them ASCII.
const char* const CaseSuffixes[] = {".case", ".cap", ".uc", ".sc"};

bool EndsWithAscii(const QString& aText, const QString& aSuffix) {
  return aText.size() >= aSuffix.size() && SameTextAscii(aText.right(aSuffix.size()), aSuffix);
}

}  // namespace

QString FormatInvariantText(const char* aFormat, std::initializer_list<TFormatArg> aArgs) {
  return Format(QString::fromUtf8(aFormat), aArgs, InvariantFormatSettings());
}

// Only A to Z move, by adding 32 ('A' 65 becomes 'a' 97); letters such as É stay as they are, so
// the result does not depend on locale or on Unicode case rules.
QString AsciiLower(const QString& aText) {
  QString result = aText;
  for (QChar& c : result)
    if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(char16_t(c.unicode() + 32));
  return result;
}

// Compares UTF-16 units one by one after folding A to Z, so "Top" equals "TOP" but "É" differs
// from "é". Two empty strings are equal, which callers have to allow for.
bool SameTextAscii(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    char16_t x = a[i].unicode();
    char16_t y = b[i].unicode();
    if (x >= u'A' && x <= u'Z') x += 32;
    if (y >= u'A' && y <= u'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

// Tells text that is no 32-bit hexadecimal number from a number that is no code point: "12G" and
// "1FFFFFFFF" give hrNotHex, "D800" and "110000" give hrNotCodePoint, and "1F600" gives hrOk with
// 128512. aValue is 0 after either failure. Zero itself is accepted, so callers that need a
// positive value must test for it.
TSAHexRead ReadHexCodePoint(const QString& aText, int32_t& aValue) {
  aValue = 0;
  if (aText.isEmpty()) return TSAHexRead::hrNotHex;
  uint64_t value = 0;
  for (const QChar ch : aText) {
    const char16_t c = ch.unicode();
    int digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else
      return TSAHexRead::hrNotHex;
    value = value * 16 + uint64_t(digit);
    // Testing after each digit keeps the 64-bit accumulator from overflowing however long the text
    // is. Leading zeros add nothing, so they are not limited in number.
    if (value > 0xFFFFFFFFull) return TSAHexRead::hrNotHex;  // does not fit 32 bits
  }
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return TSAHexRead::hrNotCodePoint;
  aValue = int32_t(value);
  return TSAHexRead::hrOk;
}

// ---------------------------------------------------------------------------
// Records

TSAGlyphRecord::TSAGlyphRecord(QString aCanonicalName, std::vector<int32_t> aCodePoints, QStringList aAliases,
                               std::vector<TSAAnchorEntry> aAnchors)
    : fCanonicalName(std::move(aCanonicalName)),
      fCodePoints(std::move(aCodePoints)),
      fAliases(std::move(aAliases)),
      fAnchors(std::move(aAnchors)) {}

// Exact, case-sensitive search. ParseRecord refuses a repeated class, so in loaded records the
// first hit is the only one.
int TSAGlyphRecord::IndexOfAnchor(const QString& aAnchorClass) const {
  for (size_t i = 0; i < fAnchors.size(); ++i)
    if (fAnchors[i].AnchorClass == aAnchorClass) return int(i);
  return -1;
}

// An empty list has two meanings: the class is absent, or it is present without marks, which
// ParseRecord allows. HasAnchor tells them apart.
QStringList TSAGlyphRecord::MarksFor(const QString& aAnchorClass) const {
  const int index = IndexOfAnchor(aAnchorClass);
  return index < 0 ? QStringList() : fAnchors[size_t(index)].Marks;
}

bool TSAGlyphRecord::HasCodePoint(int32_t aCodePoint) const {
  for (const int32_t cp : fCodePoints)
    if (cp == aCodePoint) return true;
  return false;
}

QString TSAMatchResult::MethodName() const {
  switch (Method) {
    case TSAMatchMethod::mmNone: return QStringLiteral("none");
    case TSAMatchMethod::mmCodePoint: return QStringLiteral("codepoint");
    case TSAMatchMethod::mmCanonicalName: return QStringLiteral("canonical name");
    case TSAMatchMethod::mmAlias: return QStringLiteral("alias");
    case TSAMatchMethod::mmSuffixRetry: return QStringLiteral("suffix retry");
    case TSAMatchMethod::mmSpacingClone: return QStringLiteral("spacing clone");
  }
  // Reached only by a value outside the enumeration; the switch has no default, so a compiler can
  // warn when a new method is not given a text.
  return QStringLiteral("none");
}

// ---------------------------------------------------------------------------
// Loading

TSAAnchorData::TSAAnchorData() = default;
TSAAnchorData::~TSAAnchorData() = default;

// Built once on first use and shared by all instances. The messages in ParseRecord and
// ParseFallbackMarks speak of "the eight known names", so a change to this list has to change them
// too.
const QStringList& TSAAnchorData::KnownAnchors() {
  static const QStringList names = {QStringLiteral("top"),         QStringLiteral("topleft"),
                                    QStringLiteral("topright"),    QStringLiteral("bottom"),
                                    QStringLiteral("bottomleft"),  QStringLiteral("bottomright"),
                                    QStringLiteral("center"),      QStringLiteral("ogonek")};
  return names;
}

bool TSAAnchorData::IsKnownAnchor(const QString& aAnchorClass) { return KnownAnchors().contains(aAnchorClass); }

const TSAGlyphRecord& TSAAnchorData::Records(int aIndex) const {
  // Has to come first, because the vector's operator[] does no range check of its own.
  CheckListIndex(aIndex, RecordCount());
  return *fRecords[size_t(aIndex)];
}

// Frees the records, so any TSAMatchResult::Data or record reference taken earlier dangles after a
// new load, even a failed one. The spacing clone resolver is left in place on purpose of use
// across loads: it is set by the owner and is not part of the file's data.
void TSAAnchorData::Clear() {
  fRecords.clear();
  fByCodePoint.clear();
  fByName.clear();
  fByAlias.clear();
  fAliasOrder.clear();
  fAmbiguousNames.clear();
  fMarkSides.clear();
  fMarkNameByCp.clear();
  fMarkNameNormalised.clear();
  fFallback.clear();
  fFallbackScripts.clear();
  fErrors.clear();
  fVersion = 0;
  fLoaded = false;
}

// aRoot is assigned only on success and aError only on failure. aReadFault is used as a format
// string with two arguments, the file name and the system's detail. Exceptions other than
// EJsonFileError pass through to the caller.
bool ReadDataJsonFile(const QString& aFileName, const char* aReadFault, TJsonValue& aRoot, QString& aError) {
  try {
    aRoot = LoadJsonFile(aFileName);
    return true;
  } catch (const EJsonFileError& e) {
    switch (e.Fault()) {
      case TJsonFileFault::jffNotFound:
        aError = FormatInvariantText("file not found: %s", {aFileName});
        break;
      case TJsonFileFault::jffUnreadable:
        aError = FormatInvariantText(aReadFault, {aFileName, e.Detail()});
        break;
      case TJsonFileFault::jffBadText:
        aError = FormatInvariantText("JSON parse failed: %s", {e.Message()});
        break;
    }
  }
  return false;
}

bool ReadDataJsonText(const QString& aText, TJsonValue& aRoot, QString& aError) {
  try {
    aRoot = ParseJson(aText);
    return true;
  } catch (const EJsonError& e) {
    aError = FormatInvariantText("JSON parse failed: %s", {e.Message()});
  }
  return false;
}

// LoadFromRoot does its own clearing, so Clear is called here only when reading fails. It must run
// before AddError, since it empties the error list too. A failed read therefore discards the data
// loaded before.
bool TSAAnchorData::LoadFromFile(const QString& aFileName) {
  TJsonValue root;
  QString error;
  if (ReadDataJsonFile(aFileName, "cannot read %s: %s", root, error)) return LoadFromRoot(root);
  Clear();
  AddError(error);
  return false;
}

bool TSAAnchorData::LoadFromJson(const QString& aJson) {
  TJsonValue root;
  QString error;
  if (ReadDataJsonText(aJson, root, error)) return LoadFromRoot(root);
  Clear();
  AddError(error);
  return false;
}

// Returns true when at least one record was kept, even if there are error lines, so callers that
// want a clean file must look at ErrorCount as well. Each early return leaves fLoaded false from
// Clear, which makes FindGlyph report no match.
bool TSAAnchorData::LoadFromRoot(const TJsonValue& root) {
  Clear();
  if (!root.IsObject()) {
    AddError(QStringLiteral("root is not a JSON object"));
    return false;
  }
  const TJsonValue* version = root.Find(QStringLiteral("version"));
  int32_t v = 0;
  if (version == nullptr || !version->IsNumber() || !version->TryInt32(v)) {
    AddError(QStringLiteral("missing \"version\""));
    return false;
  }
  // Stored before the check, so Version() still reports the number of a file that is refused as
  // unsupported.
  fVersion = v;
  if (v != 1) {
    AddError(FormatInvariantText("unsupported version %d (this build reads %d)", {v, 1}));
    return false;
  }
  // This section and the fallback marks are optional: absence is silent, and a wrong type adds an
  // error without stopping the load. Both are read before the glyphs, so they stay filled even
  // when the "glyphs" array turns out to be missing.
  if (const TJsonValue* marks = root.Find(QStringLiteral("markCodePoints"))) {
    if (marks->IsObject())
      ParseMarkCodePoints(*marks);
    else
      AddError(QStringLiteral("\"markCodePoints\" is not an object"));
  }
  if (const TJsonValue* fallback = root.Find(QStringLiteral("fallbackMarks"))) {
    if (fallback->IsObject())
      ParseFallbackMarks(*fallback);
    else
      AddError(QStringLiteral("\"fallbackMarks\" is not an object"));
  }
  const TJsonValue* glyphs = root.Find(QStringLiteral("glyphs"));
  if (glyphs == nullptr || !glyphs->IsArray()) {
    AddError(QStringLiteral("missing \"glyphs\" array"));
    return false;
  }
  for (int i = 0; i < glyphs->Count(); ++i) {
    const TJsonValue& element = glyphs->Item(i);
    if (!element.IsObject()) {
      AddError(FormatInvariantText("record %d is not an object", {i}));
      continue;
    }
    if (std::unique_ptr<TSAGlyphRecord> record = ParseRecord(element, i)) {
      // The record is moved into the list before it is indexed, so the indexes point at an object
      // the list owns. Growth of the vector moves the unique_ptrs, not the records, and the
      // pointers stay valid.
      fRecords.push_back(std::move(record));
      IndexRecord(fRecords.back().get());
    }
  }
  // Runs after the loop because the clashing canonical name may belong to a later record. Walking
  // fAliasOrder instead of the hash keeps the messages in file order. The clash is only reported;
  // TryDirect looks at canonical names first, so the canonical owner wins.
  for (const QString& alias : fAliasOrder) {
    const auto byName = fByName.constFind(alias);
    if (byName != fByName.constEnd() && byName.value() != fByAlias.value(alias))
      AddError(FormatInvariantText("alias \"%s\" is the canonical name of another record", {alias}));
  }
  BuildMarkSides();
  fLoaded = !fRecords.empty();
  return fLoaded;
}

// Returns null, after adding an error, when the name, the code points or the anchors leave nothing
// usable. Lesser faults drop only the item concerned: with code points "0041" and "XYZ" the record
// is kept with U+0041 alone. aIndex is the position in the JSON array, not in fRecords, which
// skips rejected elements.
std::unique_ptr<TSAGlyphRecord> TSAAnchorData::ParseRecord(const TJsonValue& aElement, int aIndex) {
  const TJsonValue* nameValue = aElement.Find(QStringLiteral("name"));
  if (nameValue == nullptr || !nameValue->IsString() || nameValue->Text().isEmpty()) {
    AddError(FormatInvariantText("record %d: missing or empty \"name\"", {aIndex}));
    return nullptr;
  }
  const QString n = nameValue->Text();

  std::vector<int32_t> codePoints;
  if (const TJsonValue* cps = aElement.Find(QStringLiteral("codepoints")); cps != nullptr && cps->IsArray()) {
    for (int k = 0; k < cps->Count(); ++k) {
      const QString t = cps->Item(k).Text();
      int32_t value = 0;
      switch (ReadHexCodePoint(t, value)) {
        case TSAHexRead::hrNotHex:
          AddError(FormatInvariantText("record %d (%s): codepoint \"%s\" is not hexadecimal", {aIndex, n, t}));
          // Inside the switch, continue moves on to the next code point of the loop, so a rejected
          // value never reaches the push_back below.
          continue;
        case TSAHexRead::hrNotCodePoint:
          AddError(FormatInvariantText("record %d (%s): codepoint \"%s\" is not a code point", {aIndex, n, t}));
          continue;
        case TSAHexRead::hrOk:
          break;
      }
      // Lower-case digits are reported but the value is still used: "00e9" adds an error line and
      // U+00E9.
      if (t != t.toUpper())
        AddError(FormatInvariantText("record %d (%s): codepoint \"%s\" is not uppercase", {aIndex, n, t}));
      codePoints.push_back(value);
    }
  }
  if (codePoints.empty()) {
    AddError(FormatInvariantText("record %d (%s): no usable codepoints", {aIndex, n}));
    return nullptr;
  }

  QStringList aliases;
  if (const TJsonValue* list = aElement.Find(QStringLiteral("aliases")); list != nullptr && list->IsArray()) {
    for (int k = 0; k < list->Count(); ++k) {
      const QString a = list->Item(k).Text();
      if (a.isEmpty())
        AddError(FormatInvariantText("record %d (%s): empty alias", {aIndex, n}));
      else if (a == n)
        AddError(FormatInvariantText("record %d (%s): alias repeats the canonical name", {aIndex, n}));
      else
        aliases.append(a);
    }
  }

  const TJsonValue* anchors = aElement.Find(QStringLiteral("anchors"));
  if (anchors == nullptr || !anchors->IsObject()) {
    AddError(FormatInvariantText("record %d (%s): missing \"anchors\"", {aIndex, n}));
    return nullptr;
  }
  std::vector<TSAAnchorEntry> entries;
  for (int k = 0; k < anchors->Count(); ++k) {
    const QString c = anchors->Name(k);
    const TJsonValue& v = anchors->Item(k);
    if (!IsKnownAnchor(c)) {
      AddError(FormatInvariantText("record %d (%s): anchor \"%s\" is outside the eight known names", {aIndex, n, c}));
      continue;
    }
    if (!v.IsArray()) {
      AddError(FormatInvariantText("record %d (%s): anchor \"%s\" does not hold an array", {aIndex, n, c}));
      continue;
    }
    // A repeated member would plan the same anchor twice.
    bool repeated = false;
    for (const TSAAnchorEntry& earlier : entries) repeated = repeated || earlier.AnchorClass == c;
    if (repeated) {
      AddError(FormatInvariantText("record %d (%s): anchor \"%s\" is repeated", {aIndex, n, c}));
      continue;
    }
    TSAAnchorEntry entry;
    entry.AnchorClass = c;
    for (int m = 0; m < v.Count(); ++m) {
      const QString mark = v.Item(m).Text();
      if (mark.isEmpty())
        AddError(FormatInvariantText("record %d (%s): anchor \"%s\" holds an empty mark name", {aIndex, n, c}));
      else
        entry.Marks.append(mark);
    }
    // An anchor whose mark list is empty is still kept, so the record counts as having that
    // anchor.
    entries.push_back(std::move(entry));
  }
  if (entries.empty()) {
    AddError(FormatInvariantText("record %d (%s): no usable anchors", {aIndex, n}));
    return nullptr;
  }
  return std::make_unique<TSAGlyphRecord>(n, std::move(codePoints), std::move(aliases), std::move(entries));
}

// In each index the first record to claim a key keeps it, and later claims only add errors. A
// record that loses one key stays in the list and can still be found through its others.
void TSAAnchorData::IndexRecord(TSAGlyphRecord* aRecord) {
  const QString& name = aRecord->CanonicalName();
  for (int i = 0; i < aRecord->CodePointCount(); ++i) {
    const int32_t cp = aRecord->CodePoints(i);
    const auto owner = fByCodePoint.constFind(cp);
    if (owner == fByCodePoint.constEnd())
      fByCodePoint.insert(cp, aRecord);
    else if (owner.value() != aRecord)
      AddError(FormatInvariantText("codepoint U+%.4X claimed by both \"%s\" and \"%s\"",
                                   {cp, owner.value()->CanonicalName(), name}));
  }
  if (fByName.contains(name))
    AddError(FormatInvariantText("duplicate canonical name \"%s\"", {name}));
  else
    fByName.insert(name, aRecord);
  for (int i = 0; i < aRecord->AliasCount(); ++i) {
    const QString& alias = aRecord->Aliases(i);
    const auto owner = fByAlias.constFind(alias);
    if (owner == fByAlias.constEnd()) {
      fByAlias.insert(alias, aRecord);
      fAliasOrder.append(alias);
    } else if (owner.value() != aRecord) {
      const QString first = owner.value()->CanonicalName();
      AddError(FormatInvariantText("alias \"%s\" claimed by both \"%s\" and \"%s\"", {alias, first, name}));
      // The note always names the first owner and the latest rival: if A, B and C claim one alias,
      // the look-up gives A and the note ends up naming A and C.
      fAmbiguousNames.insert(alias, FormatInvariantText("alias claimed by \"%s\" and \"%s\"", {first, name}));
    }
  }
}

// The JSON maps mark name to code point; the table built here is the reverse, so that a font's
// code point leads to the name used in the records. The first name to claim a code point keeps it.
void TSAAnchorData::ParseMarkCodePoints(const TJsonValue& aObject) {
  for (int i = 0; i < aObject.Count(); ++i) {
    const QString m = aObject.Name(i);
    int32_t cp = 0;
    switch (ReadHexCodePoint(aObject.Item(i).Text(), cp)) {
      case TSAHexRead::hrNotHex:
        AddError(FormatInvariantText("markCodePoints[\"%s\"] is not hex", {m}));
        continue;
      case TSAHexRead::hrNotCodePoint:
        AddError(FormatInvariantText("markCodePoints[\"%s\"] is not a code point", {m}));
        continue;
      case TSAHexRead::hrOk:
        break;
    }
    // U+0000 is valid to ReadHexCodePoint but means "no code point" in the look-ups, so it is
    // skipped without an error.
    if (cp <= 0) continue;
    const auto earlier = fMarkNameByCp.constFind(cp);
    if (earlier != fMarkNameByCp.constEnd())
      AddError(
          FormatInvariantText("markCodePoints: U+%.4X is claimed by both \"%s\" and \"%s\"", {cp, earlier.value(), m}));
    else
      fMarkNameByCp.insert(cp, m);
  }
}

void TSAAnchorData::ParseFallbackMarks(const TJsonValue& aObject) {
  for (int i = 0; i < aObject.Count(); ++i) {
    const QString s = aObject.Name(i);
    const TJsonValue& v = aObject.Item(i);
    if (!v.IsObject()) {
      AddError(FormatInvariantText("fallbackMarks[\"%s\"] is not an object", {s}));
      continue;
    }
    const QString script = AsciiLower(s);
    // Listed before its anchors are checked, so KnowsScript answers true even for a script whose
    // anchors are all rejected.
    fFallbackScripts.append(script);
    for (int k = 0; k < v.Count(); ++k) {
      const QString c = v.Name(k);
      const TJsonValue& w = v.Item(k);
      if (!IsKnownAnchor(c)) {
        AddError(
            FormatInvariantText("fallbackMarks[\"%s\"][\"%s\"]: anchor is outside the eight known names", {script, c}));
        continue;
      }
      if (!w.IsArray()) {
        AddError(FormatInvariantText("fallbackMarks[\"%s\"][\"%s\"] does not hold an array", {script, c}));
        continue;
      }
      QStringList marks;
      for (int m = 0; m < w.Count(); ++m)
        if (!w.Item(m).Text().isEmpty()) marks.append(w.Item(m).Text());
      if (marks.isEmpty()) {
        AddError(FormatInvariantText("fallbackMarks[\"%s\"][\"%s\"] is empty", {script, c}));
        continue;
      }
      // Script and anchor form one key, such as "latn|top". Since the script is lower-cased first,
      // members "Latn" and "latn" share keys, and the later one replaces the marks of the earlier.
      fFallback.insert(script + QLatin1Char('|') + c, marks);
    }
  }
}

// Turns the records round, from anchor to marks into mark to anchors: if one record lists
// "acutecomb" under "top" and another under "bottom", the mark gets both classes, each once. Needs
// the complete record list, so it runs after the last record is indexed.
void TSAAnchorData::BuildMarkSides() {
  fMarkSides.clear();
  fMarkNameNormalised.clear();
  QStringList order;
  for (const auto& record : fRecords) {
    for (int e = 0; e < record->AnchorCount(); ++e) {
      const TSAAnchorEntry entry = record->Anchors(e);
      for (const QString& m : entry.Marks) {
        auto it = fMarkSides.find(m);
        if (it == fMarkSides.end()) {
          it = fMarkSides.insert(m, QStringList());
          order.append(m);
        }
        if (!it->contains(entry.AnchorClass)) it->append(entry.AnchorClass);
      }
    }
  }
  for (const QString& m : order) {
    const QString k = NormaliseMarkName(m);
    if (k.isEmpty()) continue;
    const auto it = fMarkNameNormalised.constFind(k);
    if (it == fMarkNameNormalised.constEnd())
      fMarkNameNormalised.insert(k, m);
    else if (it.value() != m)
      fMarkNameNormalised.insert(k, QString());
  }
}

// ---------------------------------------------------------------------------
// Matching

bool TSAAnchorData::TryDirect(int32_t aCodePoint, const QString& aGlyphName, TSAMatchResult& aResult) const {
  // The code point outranks the name: a glyph with a known code point gets that record even if its
  // name belongs to another. aResult is written only on a hit, so FindGlyph can go on using it
  // after a miss.
  if (aCodePoint > 0) {
    if (TSAGlyphRecord* record = fByCodePoint.value(aCodePoint, nullptr)) {
      aResult.Data = record;
      aResult.Method = TSAMatchMethod::mmCodePoint;
      aResult.Path = FormatInvariantText("U+%.4X", {aCodePoint});
      return true;
    }
  }
  if (aGlyphName.isEmpty()) return false;
  if (TSAGlyphRecord* record = fByName.value(aGlyphName, nullptr)) {
    aResult.Data = record;
    aResult.Method = TSAMatchMethod::mmCanonicalName;
    aResult.Path = aGlyphName;
    return true;
  }
  if (TSAGlyphRecord* record = fByAlias.value(aGlyphName, nullptr)) {
    aResult.Data = record;
    aResult.Method = TSAMatchMethod::mmAlias;
    aResult.Path = FormatInvariantText("%s -> %s", {aGlyphName, record->CanonicalName()});
    const auto note = fAmbiguousNames.constFind(aGlyphName);
    if (note != fAmbiguousNames.constEnd()) {
      aResult.Ambiguous = true;
      aResult.AmbiguityNote = note.value();
    }
    return true;
  }
  return false;
}

// Goes from the surest evidence to the weakest: direct keys, the name without its case suffix, the
// resolver's answer, then the built-in spacing table. Without a match the result keeps its
// defaults and Found() is false.
TSAMatchResult TSAAnchorData::FindGlyph(int32_t aCodePoint, const QString& aGlyphName) const {
  TSAMatchResult result;
  if (!fLoaded) return result;
  if (TryDirect(aCodePoint, aGlyphName, result)) return result;

  for (const char* suffix : CaseSuffixes) {
    const QString s = QLatin1String(suffix);
    if (!aGlyphName.endsWith(s)) continue;
    const QString shortened = aGlyphName.left(aGlyphName.size() - s.size());
    if (!shortened.isEmpty()) {
      TSAMatchResult retry;
      // Passes 0 because the glyph's own code point has already failed. For "eacute.case" this
      // looks up "eacute". Method and Path are then overwritten, but an ambiguity note from an
      // alias hit is kept.
      if (TryDirect(0, shortened, retry)) {
        retry.Method = TSAMatchMethod::mmSuffixRetry;
        retry.Path = FormatInvariantText("%s -> %s", {aGlyphName, shortened});
        return retry;
      }
    }
    break;  // only the first suffix the name ends with is tried
  }

  // An unset std::function tests false. If the resolver answers with a code point that no record
  // has, control falls through to the table below.
  if (fSpacingCloneResolver) {
    int32_t c = 0;
    if (fSpacingCloneResolver(aGlyphName, c)) {
      if (TSAGlyphRecord* record = fByCodePoint.value(c, nullptr)) {
        result.Data = record;
        result.Method = TSAMatchMethod::mmSpacingClone;
        result.Path = FormatInvariantText("spacing clone \"%s\" -> combining U+%.4X (%s)",
                                          {aGlyphName, c, record->CanonicalName()});
        return result;
      }
    }
  }
  if (aCodePoint > 0) {
    const int32_t c = CombiningForSpacing(aCodePoint);
    if (c != 0) {
      if (TSAGlyphRecord* record = fByCodePoint.value(c, nullptr)) {
        result.Data = record;
        result.Method = TSAMatchMethod::mmSpacingClone;
        result.Path = FormatInvariantText("spacing clone U+%.4X -> combining U+%.4X (%s)",
                                          {aCodePoint, c, record->CanonicalName()});
        return result;
      }
    }
  }
  return result;
}

// One-way map from a spacing accent to its combining form, for example U+00B4 to U+0301. Several
// spacing forms may share a target, as U+0384 does here. No pair maps to 0, so 0 can stand for "no
// counterpart".
int32_t TSAAnchorData::CombiningForSpacing(int32_t aSpacingCodePoint) {
  static const int32_t pairs[][2] = {
      {0x00A8, 0x0308}, {0x00AF, 0x0304}, {0x00B4, 0x0301}, {0x00B8, 0x0327}, {0x02D8, 0x0306}, {0x02D9, 0x0307},
      {0x02DA, 0x030A}, {0x02DB, 0x0328}, {0x02DC, 0x0303}, {0x02DD, 0x030B}, {0x037A, 0x0345}, {0x0384, 0x0301},
      {0x1FBD, 0x0313}, {0x1FBF, 0x0313}, {0x1FC0, 0x0342}, {0x1FFE, 0x0314}, {0x2017, 0x0333}, {0x203E, 0x0305},
  };
  for (const auto& pair : pairs)
    if (pair[0] == aSpacingCodePoint) return pair[1];
  return 0;
}

// "top" becomes "_top"; a name that already has the underscore, or is empty, comes back unchanged,
// so applying it twice does no harm.
QString TSAAnchorData::MarkSideAnchor(const QString& aBaseAnchor) {
  if (aBaseAnchor.isEmpty() || aBaseAnchor.startsWith(QLatin1Char('_'))) return aBaseAnchor;
  return QLatin1Char('_') + aBaseAnchor;
}

// Drops spaces, hyphens and underscores and folds A to Z: "Acute_Comb" becomes "acutecomb". Dots
// stay, so a suffix such as ".case" survives and the caller has to remove it. A name made only of
// separators gives an empty string.
QString TSAAnchorData::NormaliseMarkName(const QString& aMarkName) {
  QString result;
  result.reserve(aMarkName.size());
  for (const QChar c : aMarkName) {
    const char16_t u = c.unicode();
    if (u == u' ' || u == u'-' || u == u'_') continue;
    result.append(u >= u'A' && u <= u'Z' ? QChar(char16_t(u + 32)) : c);
  }
  return result;
}

QString TSAAnchorData::MarkNameFor(int32_t aCodePoint) const {
  if (aCodePoint <= 0) return QString();
  return fMarkNameByCp.value(aCodePoint);
}

// The full name is tried first, so a record that lists a suffixed mark itself takes precedence.
// The suffix is matched without regard to ASCII case, but the rest must match exactly:
// "acutecomb.CASE" finds "acutecomb", not "AcuteComb".
QStringList TSAAnchorData::MarkSideAnchorsFor(const QString& aMarkName) const {
  const auto exact = fMarkSides.constFind(aMarkName);
  if (exact != fMarkSides.constEnd()) return exact.value();
  for (const char* suffix : CaseSuffixes) {
    const QString s = QLatin1String(suffix);
    if (!EndsWithAscii(aMarkName, s)) continue;
    const QString shortened = aMarkName.left(aMarkName.size() - s.size());
    if (shortened.isEmpty()) continue;
    const auto it = fMarkSides.constFind(shortened);
    if (it != fMarkSides.constEnd()) return it.value();
  }
  return QStringList();
}

QStringList TSAAnchorData::MarkSideAnchorsFor(int32_t aCodePoint, const QString& aMarkName) const {
  QString via;
  return MarkSideAnchorsVia(aCodePoint, aMarkName, via);
}

QStringList TSAAnchorData::NormalisedLookup(const QString& aName) const {
  if (aName.isEmpty()) return QStringList();
  // Empty both for an unknown name and for an ambiguous one. Otherwise it is a mark name spelled
  // as in the records, which the exact look-up then finds.
  const QString m = fMarkNameNormalised.value(NormaliseMarkName(aName));
  return m.isEmpty() ? QStringList() : MarkSideAnchorsFor(m);
}

// The order is name, code point, normalised name, then normalised name without its suffix. aVia
// tells which step answered and is empty when none did.
QStringList TSAAnchorData::MarkSideAnchorsVia(int32_t aCodePoint, const QString& aMarkName, QString& aVia) const {
  aVia.clear();
  const QString cpName = MarkNameFor(aCodePoint);
  const QStringList byCp = cpName.isEmpty() ? QStringList() : MarkSideAnchorsFor(cpName);
  const QStringList byName = MarkSideAnchorsFor(aMarkName);
  if (!byName.isEmpty()) {
    // The name wins over the code point when both give anchors; a difference shows only in aVia,
    // for example when the name leads to "top" and the code point to "bottom".
    aVia = byCp.isEmpty() || byCp == byName ? QStringLiteral("name") : QStringLiteral("name (codepoint disagreed)");
    return byName;
  }
  if (!byCp.isEmpty()) {
    aVia = QStringLiteral("codepoint");
    return byCp;
  }
  QStringList found = NormalisedLookup(aMarkName);
  if (!found.isEmpty()) {
    aVia = QStringLiteral("normalised name");
    return found;
  }
  // Needed because normalising keeps the suffix: "Acute-Comb.case" becomes "acutecomb.case", which
  // misses, while the shortened name becomes "acutecomb" and can hit.
  for (const char* suffix : CaseSuffixes) {
    const QString s = QLatin1String(suffix);
    if (!EndsWithAscii(aMarkName, s)) continue;
    found = NormalisedLookup(aMarkName.left(aMarkName.size() - s.size()));
    if (!found.isEmpty()) {
      aVia = QStringLiteral("normalised name");
      return found;
    }
    break;  // one suffix only
  }
  return QStringList();
}

// Accepts either side of an anchor pair: "_top" and "top" read the same entry, since the keys are
// stored without the underscore. An unknown script or anchor gives an empty list.
QStringList TSAAnchorData::FallbackMarks(TOpenTypeScriptTag aScript, const QString& aAnchorClass) const {
  const QString anchor = aAnchorClass.startsWith(QLatin1Char('_')) ? aAnchorClass.mid(1) : aAnchorClass;
  return fFallback.value(ScriptTagText(aScript) + QLatin1Char('|') + anchor);
}

bool TSAAnchorData::KnowsScript(TOpenTypeScriptTag aScript) const {
  const QString text = ScriptTagText(aScript);
  // Without this test, empty tag text would match a script member with an empty name, because
  // SameTextAscii finds two empty strings equal.
  if (text.isEmpty()) return false;
  for (const QString& script : fFallbackScripts)
    if (SameTextAscii(script, text)) return true;
  return false;
}

}  // namespace qm
