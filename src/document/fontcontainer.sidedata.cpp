/*
 * Saves and restores the parts of a font document that its main fields don't carry, as a version
 * number followed by tagged sub-records. Each Save function fills a record with counted entries,
 * and the Load function that LoaderOf finds for its tag reads them back in the same field order.
 * Entries name their target by position, often with a tag or count to check against, so loading
 * needs the fonts, glyphs, layers and features to be in place already. LoadRecords walks the
 * sub-records, passes over unknown tags, and turns misfits and damage into warnings. The same
 * element and anchor code serves the font's block, where entries start with a glyph index, and a
 * single glyph's own record, where they don't.
 */
#include "document/fontcontainer.sidedata.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/utils.exceptions.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.scripts.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/sidedatarecords.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"

namespace qm::fontsidedata {

namespace {

using sidedata::kComponentFlags;
using sidedata::kMiterLimits;
using sidedata::TRecord;
using sidedata::TRecordTag;
using sidedata::ReadTailHeader;
using sidedata::WriteTail;

// These four letters are the stored identity of a sub-record. Changing one makes data already
// saved unreadable without a warning, since LoadRecords passes over a tag it can't match.
constexpr TRecordTag kInstanceStyles{'I', 'S', 'T', 'Y'};
constexpr TRecordTag kPlaceholder{'P', 'L', 'H', 'D'};
constexpr TRecordTag kStatAxisNames{'S', 'A', 'X', 'N'};
constexpr TRecordTag kAnchorPoints{'A', 'P', 'N', 'T'};
constexpr TRecordTag kRequiredFeatures{'R', 'Q', 'F', 'T'};
constexpr TRecordTag kScriptListings{'S', 'L', 'S', 'T'};
constexpr TRecordTag kMarkClasses{'M', 'C', 'L', 'S'};
constexpr TRecordTag kLayerAnchorPoints{'L', 'A', 'P', 'T'};
// What the opened font said that an export would otherwise derive.
constexpr TRecordTag kSourceFacts{'S', 'R', 'C', 'F'};
// Version 2 adds the VORG default; 3 a name-keyed font's Private DICT, the
// family zones and stated standard stems of every Private DICT, and the kept
// left side bearings.
constexpr uint32_t kSourceFactsVersion = 3;
// The document was read from a UFO, designspace or .glyphs source: one entry
// without a body. A record of its own, which older readers pass over.
constexpr TRecordTag kFromSource{'S', 'R', 'C', 'O'};
constexpr TRecordTag kDroppedTables{'D', 'T', 'B', 'L'};
constexpr TRecordTag kAttachPoints{'A', 'T', 'C', 'H'};
// A glyph record's layers' own anchors, which the project keeps in a chunk
// of its own beside the glyph records.
constexpr TRecordTag kLayerAnchors{'L', 'A', 'N', 'C'};
// A glyph record's own side record, after the fields the record always had.
constexpr TRecordTag kGlyphSide{'G', 'S', 'I', 'D'};

// Latin-1 gives each byte a character, so even a damaged tag can be shown in a warning.
QString TagText(const TRecordTag& aTag) { return QString::fromLatin1(aTag.data(), 4); }

// The glyph's layers in the order the FONT block brings them back: master
// layers, helper layers, smart layers, then any other, each kind in list
// order, each followed by its background layer.
std::vector<TBaseGlyphLayer*> LayersOf(const TGlyphContainer& aGlyph) {
  // Kinds are tested from first to last and the first match wins; a layer that is none of the
  // three goes to the end.
  const auto rank = [](const TGlyphLayerNew* aLayer) {
    if (dynamic_cast<const TGlyphLayerMaster*>(aLayer)) return 0;
    if (dynamic_cast<const TGlyphLayerDesignHelper*>(aLayer)) return 1;
    if (dynamic_cast<const TGlyphLayerSmart*>(aLayer)) return 2;
    return 3;
  };
  // A position in this list is the layer number stored in element and anchor point entries, so
  // writer and reader must share this order. Master A with a background, master B and a helper get
  // the numbers A 0, A's background 1, B 2, helper 3.
  std::vector<TBaseGlyphLayer*> layers;
  for (int kind = 0; kind < 4; ++kind)
    for (const auto& layer : aGlyph.Layers()) {
      if (rank(layer.get()) != kind) continue;
      layers.push_back(layer.get());
      if (TBackgroundLayer* background = layer->BackgroundIfExists()) layers.push_back(background);
    }
  return layers;
}

// Null when the layer has no outline; callers treat that as a layer with nothing to restore into.
TOutlineElements* ElementsOf(TBaseGlyphLayer* aLayer) {
  TOutlineBase* outline = aLayer->Main().Outline();
  return outline ? &outline->Elements() : nullptr;
}

// The same to write from: an outline that reads another's elements stays so.
const TOutlineElements* ElementsToWriteOf(const TBaseGlyphLayer* aLayer) {
  const TOutlineBase* outline = aLayer->Main().Outline();
  return outline ? &outline->ElementsToRead() : nullptr;
}

// ---- writing ----------------------------------------------------------------

// The instance list's placeholder, the index of its style entry.
constexpr uint32_t kPlaceholderIndex = 0xFFFFFFFF;

void SaveInstanceStyles(TFontContainer& aFont, TRecord& aRecord) {
  TVarInstances& instances = aFont.VarInstances();
  // Starts at -1 to take in the placeholder, which lives outside the list and has no index of its
  // own.
  for (int i = -1; i < instances.Count(); ++i) {
    const TVarInstance& instance = i < 0 ? instances.Dummy() : *instances.Items(i);
    // An instance whose flags are stated but all zero is still written, since being stated is
    // itself a fact; one with neither is left out.
    if (!instance.StyleFlagsStated && instance.Selection == 0 && instance.MacStyle == 0) continue;
    TStream& s = aRecord.Stream();
    WriteUInt32(s, i < 0 ? kPlaceholderIndex : uint32_t(i));
    WriteBoolean(s, instance.StyleFlagsStated);
    WriteInt32(s, instance.Selection);
    WriteUInt16(s, instance.MacStyle);
    aRecord.Counted();
  }
}

// The count goes first, because ReadInts checks it against the bytes left before it reserves
// memory.
void WriteInts(TStream& s, const QVector<int32_t>& aValues) {
  WriteUInt32(s, uint32_t(aValues.size()));
  for (const int32_t v : aValues) WriteInt32(s, v);
}

void WriteDoubles(TStream& s, const QVector<double>& aValues) {
  WriteUInt32(s, uint32_t(aValues.size()));
  for (const double v : aValues) WriteDouble(s, v);
}

// The number is written even when absent, as 0, so the field has one fixed size and the flag alone
// decides on reading.
void WriteOptionalDouble(TStream& s, const std::optional<double>& aValue) {
  WriteBoolean(s, aValue.has_value());
  WriteDouble(s, aValue.value_or(0));
}

// LoadPrivateValues reads these fields in exactly this order. Adding or moving one changes the
// layout, so it calls for a new kSourceFactsVersion and a version test in LoadSourceFacts.
void SavePrivateValues(TStream& s, const TCFFPrivateValues& d) {
  for (const QVector<int32_t>* zones : {&d.BlueValues, &d.OtherBlues, &d.FamilyBlues, &d.FamilyOtherBlues})
    WriteInts(s, *zones);
  for (const double v : {d.BlueScale, d.BlueShift, d.BlueFuzz, d.ExpansionFactor}) WriteDouble(s, v);
  WriteOptionalDouble(s, d.StdHW);
  WriteOptionalDouble(s, d.StdVW);
  WriteDoubles(s, d.StemSnapH);
  WriteDoubles(s, d.StemSnapV);
  WriteBoolean(s, d.ForceBold);
  WriteInt32(s, d.LanguageGroup);
}

void SaveSourceFacts(TFontContainer& aFont, TRecord& aRecord) {
  const TSourceFontFacts& f = aFont.SourceFacts();
  // No facts, no record. FromSource isn't tested here because it travels in a record of its own.
  if (!f.IsFixedPitch && !f.HasCFFNames && !f.KeepGlyphNames && !f.CIDKeyed && !f.VertOriginDefault && !f.CFFPrivate &&
      f.SideBearings.isEmpty())
    return;
  TStream& s = aRecord.Stream();
  WriteUInt32(s, kSourceFactsVersion);
  // Three states in one byte: 0 for not stated, 1 for stated false, 2 for stated true. The reader
  // leaves the optional empty on 0 and otherwise compares with 2.
  WriteUInt8(s, uint8_t(!f.IsFixedPitch ? 0 : *f.IsFixedPitch ? 2 : 1));
  WriteBoolean(s, f.HasCFFNames);
  for (const QString* text : {&f.CFFFullName, &f.CFFFamilyName, &f.CFFWeight, &f.FullNameRead, &f.FamilyNameRead,
                              &f.SubfamilyNameRead})
    WriteUnicodeString(s, *text);
  WriteBoolean(s, f.KeepGlyphNames);
  WriteBoolean(s, f.CIDKeyed);
  // The whole block depends on the flag just written, and the reader branches on the same flag.
  if (f.CIDKeyed) {
    WriteUnicodeString(s, f.Registry);
    WriteUnicodeString(s, f.Ordering);
    WriteInt32(s, f.Supplement);
    WriteUInt32(s, uint32_t(f.FontDicts.size()));
    for (const TCIDFontDict& d : f.FontDicts) {
      WriteUnicodeString(s, d.FontName);
      SavePrivateValues(s, d);
    }
    // By CID, so that the same facts give the same bytes.
    std::vector<std::pair<QString, TCIDOfGlyph>> cids;
    cids.reserve(size_t(f.CIDs.size()));
    for (auto it = f.CIDs.cbegin(); it != f.CIDs.cend(); ++it) cids.emplace_back(it.key(), it.value());
    std::sort(cids.begin(), cids.end(), [](const auto& a, const auto& b) {
      // The name breaks a tie between equal CIDs, so "a" comes before "b" when both have CID 5,
      // and the order is fully determined.
      return a.second.CID != b.second.CID ? a.second.CID < b.second.CID : a.first < b.first;
    });
    WriteUInt32(s, uint32_t(cids.size()));
    for (const auto& [name, cid] : cids) {
      WriteUnicodeString(s, name);
      WriteInt32(s, cid.CID);
      WriteInt32(s, cid.FontDict);
    }
  }
  WriteBoolean(s, f.VertOriginDefault.has_value());
  // Like the optional doubles, the number is present in either case, so the reader takes both
  // fields before it looks at the flag.
  WriteInt32(s, f.VertOriginDefault.value_or(0));
  WriteBoolean(s, f.CFFPrivate.has_value());
  // The two sets of values travel as a pair: when the flag is false neither is in the stream.
  if (f.CFFPrivate) {
    SavePrivateValues(s, *f.CFFPrivate);
    SavePrivateValues(s, f.CFFPrivateDerived);
  }
  // By name, so that the same facts give the same bytes.
  QStringList names = f.SideBearings.keys();
  // Sorted because the order in which the container yields its keys isn't something the bytes
  // should depend on.
  std::sort(names.begin(), names.end());
  WriteUInt32(s, uint32_t(names.size()));
  for (const QString& name : names) {
    WriteUnicodeString(s, name);
    WriteInt32(s, f.SideBearings.value(name).LSB);
    WriteInt32(s, f.SideBearings.value(name).XMin);
  }
  aRecord.Counted();
}

// An entry with no bytes: the count of 1 is the whole message, and LoadFromSource looks at nothing
// else.
void SaveFromSource(TFontContainer& aFont, TRecord& aRecord) {
  if (aFont.SourceFacts().FromSource) aRecord.Counted();
}

// The placeholder stands for the default instance where no named instance
// lies at the default master: the export names the font from it.
void SavePlaceholder(TFontContainer& aFont, TRecord& aRecord) {
  // The instance's own version leads the body, so LoadPlaceholder can refuse a layout newer than
  // it knows before reading further.
  WriteUInt32(aRecord.Stream(), TVarInstance::ProjectStreamVersion);
  aFont.VarInstances().Dummy().SaveToProjectStream(aRecord.Stream());
  aRecord.Counted();
}

// The tag's four characters (unused ones 0) as a number.
uint32_t TagValue(const TTag& aTag) {
  uint32_t value = 0;
  // The first character ends up in the highest byte: "wght" becomes 0x77676874. The cast to
  // uint8_t keeps a character above 127 from spreading its sign bits over the bytes already
  // collected.
  for (int i = 0; i < 4; ++i) value = value << 8 | uint8_t(aTag.Data()[i]);
  return value;
}

// The names a font's STAT gives axes apart from their fvar names.
void SaveStatAxisNames(TFontContainer& aFont, TRecord& aRecord) {
  TVariationAxes& axes = aFont.VariationAxes();
  for (int i = 0; i < axes.Count(); ++i) {
    const TVariationAxis& axis = *axes.Items(i);
    // Axes without separate names are skipped, so an entry carries its axis index rather than
    // relying on its place in the record.
    if (axis.StatNames.Count() == 0) continue;
    TStream& s = aRecord.Stream();
    WriteUInt32(s, uint32_t(i));
    // The tag goes along with the index so that the reader can tell when another axis now stands
    // at that place.
    WriteUInt32(s, TagValue(axis.AxisTag));
    axis.StatNames.SaveToStream(s);
    aRecord.Counted();
  }
}

// A glyph's attachment points: its place, their count and the points.
void SaveAttachPoints(const TGlyphContainer& aGlyph, const std::function<void(TStream&)>& aGlyphPlace,
                      TRecord& aRecord) {
  // aGlyphPlace runs before anything else is written: in the font's block it puts the glyph index
  // there, in a glyph's own record it writes nothing.
  const std::vector<uint16_t>& points = aGlyph.AttachPoints();
  if (points.empty()) return;
  aGlyphPlace(aRecord.Stream());
  WriteUInt32(aRecord.Stream(), uint32_t(points.size()));
  for (uint16_t point : points) WriteUInt16(aRecord.Stream(), point);
  aRecord.Counted();
}

// The source's tables the import did not keep, each tag as its four bytes.
void SaveDroppedTables(TFontContainer& aFont, TRecord& aRecord) {
  for (const QString& tag : aFont.DroppedTables()) {
    // Cut or padded with spaces to exactly four bytes, because the reader takes fixed steps of
    // four: "CVT" is stored as "CVT ".
    QByteArray bytes = tag.toLatin1().left(4);
    while (bytes.size() < 4) bytes.append(' ');
    aRecord.Stream().WriteBuffer(bytes.constData(), 4);
    aRecord.Counted();
  }
}

// Each anchor of a set list that sits at a contour point: its set, the
// set's side, its anchor layer, its place in the layer and the point.
void SaveSetPoints(const TVarAnchorSetList& aSets, const std::function<void(TStream&)>& aPlace, TRecord& aRecord) {
  // The four numbers written are a path through set, layer and anchor. aPlace adds what comes
  // before them, a glyph index, a layer number, both or neither, so one routine serves glyph
  // anchors and layer anchors.
  for (int32_t s = 0; s < aSets.Count(); ++s) {
    TVarAnchorSet* set = aSets.Items(s);
    const TVarAnchorLayers& layers = set->AnchorsLayers();
    for (int32_t l = 0; l < layers.Count(); ++l) {
      const TOTGPOSAnchorList& list = layers.Items(l)->Anchors();
      for (int32_t a = 0; a < list.Count(); ++a) {
        const TOTGPOSAnchor* anchor = list.Item(a);
        // The point is stored in 16 bits, so values outside 0 to 65535 can't be written; anchors
        // without a point fall out here too when theirs is negative.
        if (!anchor || anchor->AnchorPoint < 0 || anchor->AnchorPoint > 0xFFFF) continue;
        TStream& out = aRecord.Stream();
        aPlace(out);
        WriteUInt32(out, uint32_t(s));
        // Stored as a check: LoadSetPoint rejects the entry if the set at this index is now of the
        // other side.
        WriteBoolean(out, set->Mark);
        WriteUInt32(out, uint32_t(l));
        WriteUInt32(out, uint32_t(a));
        WriteUInt16(out, uint16_t(anchor->AnchorPoint));
        aRecord.Counted();
      }
    }
  }
}

void SaveAnchorPoints(TFontContainer& aFont, TRecord& aRecord) {
  TGlyphAnchors& anchors = aFont.FeatureSet().Anchors();
  for (int32_t g = 0; g < aFont.Count(); ++g) {
    TAnchorContainer* container = anchors.ByGlyph(aFont.Items(g));
    // A glyph with no anchors of its own writes nothing, and the glyph index in each entry makes
    // the gaps harmless.
    if (!container) continue;
    SaveSetPoints(container->VarAnchorSetList(), [g](TStream& aOut) { WriteUInt32(aOut, uint32_t(g)); }, aRecord);
  }
}

// The anchor lists layers hold themselves (helper, background and smart
// layers), by the layer's place.
TVarAnchorSetList* LayerAnchorsOf(TBaseGlyphLayer* aLayer) {
  const auto* layer = dynamic_cast<const TGlyphLayerNew*>(aLayer);
  // Null both for a layer of another type and for one without a list, so callers need one test.
  return layer ? layer->GetAnchors() : nullptr;
}

// The layers that own a background, in LayersOf's order: an entry names the
// owner and whether the anchors are its background's, so a background that
// the record did not bring back is made again.
std::vector<TGlyphLayerNew*> OwnerLayersOf(const TGlyphContainer& aGlyph) {
  // Numbers here differ from those of LayersOf, as backgrounds take no place: with master A, its
  // background and master B, B is 1 in this list and 2 in the other.
  std::vector<TGlyphLayerNew*> owners;
  for (TBaseGlyphLayer* layer : LayersOf(aGlyph))
    if (!dynamic_cast<TBackgroundLayer*>(layer))
      if (auto* owner = dynamic_cast<TGlyphLayerNew*>(layer)) owners.push_back(owner);
  return owners;
}

void SaveLayerAnchors(const TGlyphContainer& aGlyph, TRecord& aRecord) {
  const std::vector<TGlyphLayerNew*> owners = OwnerLayersOf(aGlyph);
  for (size_t l = 0; l < owners.size(); ++l)
    for (const bool background : {false, true}) {
      // Saving asks for an existing background and leaves a layer without one as it is; making one
      // belongs to loading.
      TGlyphLayerNew* holder = background ? owners[l]->BackgroundIfExists() : owners[l];
      const TVarAnchorSetList* sets = holder ? holder->GetAnchors() : nullptr;
      if (!sets || sets->IsEmpty()) continue;
      // The index counts owners, and the flag beside it says whether the owner or its background
      // is meant. LoadLayerAnchors must resolve both with the same OwnerLayersOf.
      WriteUInt32(aRecord.Stream(), uint32_t(l));
      WriteBoolean(aRecord.Stream(), background);
      aGlyph.Layers().SaveLayerAnchors(aRecord.Stream(), *sets);
      aRecord.Counted();
    }
}

void SaveLayerAnchorPoints(const TGlyphContainer& aGlyph, const std::function<void(TStream&)>& aGlyphPlace,
                           TRecord& aRecord) {
  // Here the layer number counts backgrounds as well, unlike the entries of SaveLayerAnchors.
  const std::vector<TBaseGlyphLayer*> layers = LayersOf(aGlyph);
  for (size_t l = 0; l < layers.size(); ++l) {
    const TVarAnchorSetList* sets = LayerAnchorsOf(layers[l]);
    if (!sets) continue;
    SaveSetPoints(*sets,
                  [&](TStream& aOut) {
                    aGlyphPlace(aOut);
                    WriteUInt32(aOut, uint32_t(l));
                  },
                  aRecord);
  }
}

// Calls aCall with each language system of each script, the default one
// first, and its place: script index, language index (0: the default one
// when the script has it).
void ForEachLanguage(TOpenTypeFeatureSet& aSet,
                     const std::function<void(int32_t, int32_t, TOpenTypeFeatureScript&, TOpenTypeFeatureLanguage&)>& aCall) {
  TOpenTypeFeatureScriptList& scripts = aSet.Scripts();
  for (int32_t s = 0; s < scripts.Count(); ++s) {
    TOpenTypeFeatureScript& script = *scripts.Items(s);
    // Restarts for each script, so a language index has meaning only together with its script
    // index.
    int32_t l = 0;
    script.ForEachLanguage([&](TOpenTypeFeatureLanguage* aLanguage) { aCall(s, l++, script, *aLanguage); });
  }
}

void SaveRequiredFeatures(TFontContainer& aFont, TRecord& aRecord) {
  ForEachLanguage(aFont.FeatureSet(), [&](int32_t aScript, int32_t aLanguage, TOpenTypeFeatureScript& aScriptObject,
                                          TOpenTypeFeatureLanguage& aLanguageObject) {
    TOpenTypeFeature* required = aLanguageObject.RequiredFeature();
    if (!required) return;
    // The required feature is saved as its place in the language's own feature list. One that
    // isn't in that list has no place to name and is not written.
    const int32_t at = aLanguageObject.Features().IndexOf(required);
    if (at < 0) return;
    TStream& s = aRecord.Stream();
    WriteUInt32(s, uint32_t(aScript));
    // Both indexes are followed by the tag found there, so a changed script or language order is
    // noticed on loading instead of hitting the wrong one.
    WriteUInt32(s, aScriptObject.Tag().Signature);
    WriteUInt32(s, uint32_t(aLanguage));
    WriteUInt32(s, aLanguageObject.Tag().Signature);
    WriteUInt32(s, uint32_t(at));
    aRecord.Counted();
  });
}

// Bits of a script listing: GSUB, GPOS, GSUB with its default language
// system, GPOS with it.
uint8_t ListingBits(const TOpenTypeFeatureScript& aScript) {
  // A script listed in both tables, with a default language system in GSUB alone, gives 1 + 2 + 4
  // = 7. The reader looks at bits 4 and 8 only when 1 and 2 are set.
  return uint8_t((aScript.ListedIn(false) ? 1 : 0) | (aScript.ListedIn(true) ? 2 : 0) |
                 (aScript.ListedWithDefault(false) ? 4 : 0) | (aScript.ListedWithDefault(true) ? 8 : 0));
}

void SaveScriptListings(TFontContainer& aFont, TRecord& aRecord) {
  TOpenTypeFeatureScriptList& scripts = aFont.FeatureSet().Scripts();
  for (int32_t s = 0; s < scripts.Count(); ++s) {
    const uint8_t bits = ListingBits(*scripts.Items(s));
    // A script listed in neither table leaves no entry, and loading then leaves its listing alone.
    if (bits == 0) continue;
    TStream& out = aRecord.Stream();
    WriteUInt32(out, uint32_t(s));
    WriteUInt32(out, scripts.Items(s)->Tag().Signature);
    WriteUInt8(out, bits);
    aRecord.Counted();
  }
}

// Each list as a count and the classes' places in the class list (-1: class 0).
void SaveMarkClasses(TFontContainer& aFont, TRecord& aRecord) {
  TOpenTypeFeatureSet& set = aFont.FeatureSet();
  // Both lists share one entry, so the record is left out when both are empty and otherwise holds
  // both, even if one has a count of 0.
  if (set.AttachClasses().Count() == 0 && set.FilterClasses().Count() == 0) return;
  const TGlyphClassList& classes = set.GlyphClasses();
  for (TGlyphClassReferenceList* list : {&set.AttachClasses(), &set.FilterClasses()}) {
    TStream& s = aRecord.Stream();
    WriteUInt32(s, uint32_t(list->Count()));
    for (const TGlyphClass* item : list->List())
      WriteInt32(s, item == classes.Class0() ? -1 : classes.IndexOf(item));
  }
  aRecord.Counted();
}

// Element records start with the glyph (in the font's block only), the
// layer, the layer's element count (checked on reading) and the element.
void WriteElementPlace(TStream& aStream, size_t aLayer, int aCount, int aElement) {
  WriteUInt32(aStream, uint32_t(aLayer));
  // The count serves as a cheap test that the layer is still the one saved: if it had 12 elements
  // and now has 11, the element numbers may have shifted.
  WriteUInt32(aStream, uint32_t(aCount));
  WriteUInt32(aStream, uint32_t(aElement));
}

void SaveGlyphElements(const TGlyphContainer& aGlyph, const std::function<void(TStream&)>& aGlyphPlace,
                       TRecord& aFlags, TRecord& aMiters) {
  // Taken from a default-made TStrokeAttrs rather than written as a number, so it follows the
  // type's own default.
  const double defaultMiter = TStrokeAttrs().MiterLimit;
  const std::vector<TBaseGlyphLayer*> layers = LayersOf(aGlyph);
  for (size_t l = 0; l < layers.size(); ++l) {
    const TOutlineElements* elements = ElementsToWriteOf(layers[l]);
    if (!elements) continue;
    for (int e = 0; e < elements->Count(); ++e) {
      const TOutlineElement* element = elements->Items(e);
      if (const TOutlineComponent* component = element->AsComponent()) {
        const TCompositeMember& member = component->Component();
        // Components whose entry would say nothing new are left out, which keeps the record small;
        // the reader leaves those members as they are.
        if (sidedata::MemberNeedsEntry(member)) {
          aGlyphPlace(aFlags.Stream());
          WriteElementPlace(aFlags.Stream(), l, elements->Count(), e);
          WriteUInt16(aFlags.Stream(), sidedata::MemberBits(member));
          WriteInt8(aFlags.Stream(), member.Match1);
          WriteInt8(aFlags.Stream(), member.Match2);
          aFlags.Counted();
        }
      }
      // Tested apart from the component branch, so one element can have an entry in both records.
      if (element->IsStroked() && element->StrokeAttrs().MiterLimit != defaultMiter) {
        aGlyphPlace(aMiters.Stream());
        WriteElementPlace(aMiters.Stream(), l, elements->Count(), e);
        WriteDouble(aMiters.Stream(), element->StrokeAttrs().MiterLimit);
        aMiters.Counted();
      }
    }
  }
}

void SaveElements(TFontContainer& aFont, TRecord& aFlags, TRecord& aMiters, TRecord& aLayerPoints,
                  TRecord& aAttachPoints) {
  // One walk over the glyphs fills four records, with entries in rising glyph order in each.
  for (int32_t g = 0; g < aFont.Count(); ++g) {
    const auto place = [g](TStream& aOut) { WriteUInt32(aOut, uint32_t(g)); };
    SaveGlyphElements(*aFont.Items(g), place, aFlags, aMiters);
    SaveLayerAnchorPoints(*aFont.Items(g), place, aLayerPoints);
    SaveAttachPoints(*aFont.Items(g), place, aAttachPoints);
  }
}

// ---- reading ----------------------------------------------------------------

// Reads one sub-record's entries; counts those that do not fit. Bound to
// one glyph, it reads a glyph's own record, whose entries name no glyph.
class TReader {
 public:
  // With aOnly null the entries are expected to start with a glyph index. The font and stream are
  // held by reference and must outlive the reader.
  TReader(TFontContainer& aFont, TStream& aStream, TGlyphContainer* aOnly = nullptr)
      : fFont(aFont), fStream(aStream), fOnly(aOnly) {}
  TStream& Stream() { return fStream; }
  TFontContainer& Font() { return fFont; }
  void Unfit() { ++fUnfit; }
  int Unfitting() const { return fUnfit; }
  TGlyphContainer* Glyph(uint32_t aIndex) {
    // The comparison is made unsigned before the cast, so an index such as 0xFFFFFFFF fails here
    // and can't turn negative.
    return aIndex < uint32_t(fFont.Count()) ? fFont.Items(int32_t(aIndex)) : nullptr;
  }
  // The glyph an entry names: the bound one, or the one at the index read.
  TGlyphContainer* EntryGlyph() { return fOnly ? fOnly : Glyph(ReadUInt32(fStream)); }
  // The element at a place the record names, or null (counted) when the
  // document has no such place.
  TOutlineElement* Element() {
    TGlyphContainer* g = EntryGlyph();
    // The place is read in full before any of it is judged. Stopping early would leave the next
    // entry starting in the middle of this one.
    const uint32_t layer = ReadUInt32(fStream), count = ReadUInt32(fStream), element = ReadUInt32(fStream);
    TOutlineElement* found = nullptr;
    if (g) {
      const std::vector<TBaseGlyphLayer*> layers = LayersOf(*g);
      if (layer < layers.size())
        if (TOutlineElements* elements = ElementsOf(layers[layer]))
          if (uint32_t(elements->Count()) == count && element < count) found = elements->Items(int32_t(element));
    }
    // Counted here, so callers skip a null result without counting it again.
    if (!found) Unfit();
    return found;
  }

 private:
  TFontContainer& fFont;
  TStream& fStream;
  TGlyphContainer* fOnly;
  int fUnfit = 0;
};

// Reads one anchor point entry after its glyph and layer places and sets it
// on the anchor of aSets it names (aSets may be null: counted as unfit).
void LoadSetPoint(TReader& aReader, const TVarAnchorSetList* aSets) {
  // All five fields are consumed first, so an entry that fits nowhere costs itself and not its
  // followers.
  TStream& s = aReader.Stream();
  const uint32_t set = ReadUInt32(s);
  const bool mark = ReadBoolean(s);
  const uint32_t layer = ReadUInt32(s), index = ReadUInt32(s);
  const uint16_t point = ReadUInt16(s);
  TOTGPOSAnchor* anchor = nullptr;
  // Each level is checked before the next is opened: the set index, its side, the layer, then the
  // anchor.
  if (aSets && set < uint32_t(aSets->Count()) && aSets->Items(int32_t(set))->Mark == mark) {
    const TVarAnchorLayers& layers = aSets->Items(int32_t(set))->AnchorsLayers();
    if (layer < uint32_t(layers.Count())) {
      const TOTGPOSAnchorList& list = layers.Items(int32_t(layer))->Anchors();
      if (list.ValidIndex(int32_t(index))) anchor = list.Item(int32_t(index));
    }
  }
  // An anchor marked as null isn't given a point; the entry counts as unfit like one that found no
  // anchor.
  if (anchor && !anchor->IsNULL)
    anchor->AnchorPoint = point;
  else
    aReader.Unfit();
}

void LoadInstanceStyles(TReader& aReader, uint32_t aCount) {
  TVarInstances& instances = aReader.Font().VarInstances();
  for (uint32_t i = 0; i < aCount; ++i) {
    TStream& s = aReader.Stream();
    const uint32_t index = ReadUInt32(s);
    const bool stated = ReadBoolean(s);
    const int32_t selection = ReadInt32(s);
    const uint16_t macStyle = ReadUInt16(s);
    // The placeholder's index has to be let through first, since as a number it lies beyond any
    // real list.
    if (index != kPlaceholderIndex && index >= uint32_t(instances.Count())) {
      aReader.Unfit();
      continue;
    }
    TVarInstance& instance = index == kPlaceholderIndex ? instances.Dummy() : *instances.Items(int(index));
    instance.StyleFlagsStated = stated;
    instance.Selection = selection;
    instance.MacStyle = macStyle;
  }
}

void LoadPlaceholder(TReader& aReader, uint32_t aCount) {
  // The record holds exactly one entry; with any other count the current placeholder stays
  // untouched.
  if (aCount != 1) {
    aReader.Unfit();
    return;
  }
  const int64_t at = aReader.Stream().Position();
  const uint32_t version = ReadUInt32(aReader.Stream());
  if (version > TVarInstance::ProjectStreamVersion)
    throw EReadError(QStringLiteral("Unsupported named instance version %1 at position %2").arg(version).arg(at));
  // Read whole before it replaces the placeholder.
  TVarInstance placeholder;
  placeholder.LoadFromProjectStream(aReader.Stream(), version);
  aReader.Font().VarInstances().Dummy().Assign(placeholder);
}

// A count is checked against the bytes left before anything is made.
uint32_t ReadCount(TStream& s, int64_t aBytesEach) {
  // aBytesEach is the least an entry can take. The product is formed in 64 bits, so a damaged
  // count near 4 billion can't wrap round to a small number and pass.
  const uint32_t n = ReadUInt32(s);
  s.RequireRemaining(int64_t(n) * aBytesEach, "source facts");
  return n;
}

QVector<int32_t> ReadInts(TStream& s) {
  const uint32_t n = ReadCount(s, 4);
  QVector<int32_t> values;
  values.reserve(qsizetype(n));
  for (uint32_t i = 0; i < n; ++i) values.append(ReadInt32(s));
  return values;
}

QVector<double> ReadDoubles(TStream& s) {
  const uint32_t n = ReadCount(s, 8);
  QVector<double> values;
  values.reserve(qsizetype(n));
  for (uint32_t i = 0; i < n; ++i) values.append(ReadDouble(s));
  return values;
}

std::optional<double> ReadOptionalDouble(TStream& s) {
  const bool stated = ReadBoolean(s);
  // Read even when not stated, to step over the 0 the writer put there.
  const double value = ReadDouble(s);
  return stated ? std::optional<double>(value) : std::nullopt;
}

// The mirror of SavePrivateValues, field for field; used for data of version 3 on.
void LoadPrivateValues(TStream& s, TCFFPrivateValues& d) {
  for (QVector<int32_t>* zones : {&d.BlueValues, &d.OtherBlues, &d.FamilyBlues, &d.FamilyOtherBlues})
    *zones = ReadInts(s);
  for (double* v : {&d.BlueScale, &d.BlueShift, &d.BlueFuzz, &d.ExpansionFactor}) *v = ReadDouble(s);
  d.StdHW = ReadOptionalDouble(s);
  d.StdVW = ReadOptionalDouble(s);
  d.StemSnapH = ReadDoubles(s);
  d.StemSnapV = ReadDoubles(s);
  d.ForceBold = ReadBoolean(s);
  d.LanguageGroup = ReadInt32(s);
}

// A font DICT as versions 1 and 2 wrote it: no family zones, a standard
// stem of 0 absent.
void LoadPrivateValuesBefore3(TStream& s, TCFFPrivateValues& d) {
  d.BlueValues = ReadInts(s);
  d.OtherBlues = ReadInts(s);
  double stdHW = 0, stdVW = 0;
  // Not the order of version 3: here the two standard stems come before the expansion factor. They
  // go through plain locals because the old form had no flag, and a 0 leaves the optional empty.
  for (double* v : {&d.BlueScale, &d.BlueShift, &d.BlueFuzz, &stdHW, &stdVW, &d.ExpansionFactor}) *v = ReadDouble(s);
  if (stdHW != 0) d.StdHW = stdHW;
  if (stdVW != 0) d.StdVW = stdVW;
  d.StemSnapH = ReadDoubles(s);
  d.StemSnapV = ReadDoubles(s);
  d.ForceBold = ReadBoolean(s);
  d.LanguageGroup = ReadInt32(s);
}

void LoadSourceFacts(TReader& aReader, uint32_t aCount) {
  if (aCount != 1) {
    aReader.Unfit();
    return;
  }
  TStream& s = aReader.Stream();
  const int64_t at = s.Position();
  const uint32_t version = ReadUInt32(s);
  // A newer layout can't be guessed at, so reading stops before any field is taken.
  if (version > kSourceFactsVersion)
    throw EReadError(QStringLiteral("Unsupported source facts version %1 at position %2").arg(version).arg(at));
  // Everything is read into this local first and handed over at the end, so an exception halfway
  // leaves the font's facts as they were.
  TSourceFontFacts f;
  const uint8_t fixed = ReadUInt8(s);
  if (fixed != 0) f.IsFixedPitch = fixed == 2;
  f.HasCFFNames = ReadBoolean(s);
  for (QString* text : {&f.CFFFullName, &f.CFFFamilyName, &f.CFFWeight, &f.FullNameRead, &f.FamilyNameRead,
                        &f.SubfamilyNameRead})
    *text = ReadUnicodeString(s);
  f.KeepGlyphNames = ReadBoolean(s);
  f.CIDKeyed = ReadBoolean(s);
  if (f.CIDKeyed) {
    f.Registry = ReadUnicodeString(s);
    f.Ordering = ReadUnicodeString(s);
    f.Supplement = ReadInt32(s);
    const uint32_t dicts = ReadCount(s, 4);
    for (uint32_t i = 0; i < dicts; ++i) {
      TCIDFontDict d;
      d.FontName = ReadUnicodeString(s);
      // The version decides per dictionary, because the old and new layouts differ in length and a
      // wrong choice would throw off all that follows.
      if (version >= 3)
        LoadPrivateValues(s, d);
      else
        LoadPrivateValuesBefore3(s, d);
      f.FontDicts.push_back(d);
    }
    // The two integers of an entry take 8 of these 12 bytes; the rest is a floor for the name.
    const uint32_t cids = ReadCount(s, 12);
    f.CIDs.reserve(qsizetype(cids));
    for (uint32_t i = 0; i < cids; ++i) {
      const QString name = ReadUnicodeString(s);
      TCIDOfGlyph cid;
      cid.CID = ReadInt32(s);
      cid.FontDict = ReadInt32(s);
      f.CIDs.insert(name, cid);
    }
  }
  // Fields were added at the end, version by version, so a version 1 record stops before this and
  // a version 2 record right after it.
  if (version >= 2) {
    const bool vertOrigin = ReadBoolean(s);
    const int32_t origin = ReadInt32(s);
    // Stored in 32 bits but kept in 16, so it is clamped rather than wrapped: 40000 becomes 32767.
    if (vertOrigin) f.VertOriginDefault = int16_t(std::clamp(origin, -32768, 32767));
  }
  // The version must be tested first. The short circuit keeps ReadBoolean from taking a byte that
  // an older record doesn't have.
  if (version >= 3 && ReadBoolean(s)) {
    f.CFFPrivate.emplace();
    LoadPrivateValues(s, *f.CFFPrivate);
    LoadPrivateValues(s, f.CFFPrivateDerived);
  }
  if (version >= 3) {
    const uint32_t kept = ReadCount(s, 12);
    for (uint32_t i = 0; i < kept; ++i) {
      const QString name = ReadUnicodeString(s);
      TKeptSideBearing sideBearing;
      sideBearing.LSB = ReadInt32(s);
      sideBearing.XMin = ReadInt32(s);
      f.SideBearings.insert(name, sideBearing);
    }
  }
  // Kept in a record of its own.
  f.FromSource = aReader.Font().SourceFacts().FromSource;
  // The whole structure is replaced, which is why FromSource had to be carried over; thanks to
  // that the two records can come in either order.
  aReader.Font().SourceFacts() = f;
}

void LoadFromSource(TReader& aReader, uint32_t aCount) {
  if (aCount != 1) {
    aReader.Unfit();
    return;
  }
  aReader.Font().SourceFacts().FromSource = true;
}

void LoadStatAxisNames(TReader& aReader, uint32_t aCount) {
  TVariationAxes& axes = aReader.Font().VariationAxes();
  for (uint32_t i = 0; i < aCount; ++i) {
    TStream& s = aReader.Stream();
    const uint32_t index = ReadUInt32(s), tag = ReadUInt32(s);
    // The names are read into a local even if the axis turns out wrong, since that is the way to
    // reach the next entry.
    TSingleNameList names;
    names.LoadFromStream(s);
    // Index and tag must both match; otherwise the names would go to whichever axis now has that
    // place.
    if (index >= uint32_t(axes.Count()) || TagValue(axes.Items(int(index))->AxisTag) != tag) {
      aReader.Unfit();
      continue;
    }
    axes.Items(int(index))->StatNames.Assign(names);
  }
}

void LoadAttachPoints(TReader& aReader, uint32_t aCount) {
  for (uint32_t i = 0; i < aCount; ++i) {
    TGlyphContainer* glyph = aReader.EntryGlyph();
    const uint32_t count = ReadUInt32(aReader.Stream());
    // Checked before the vector is made, so a damaged count can't ask for a huge block of memory.
    aReader.Stream().RequireRemaining(2 * int64_t(count), "attachment point");
    std::vector<uint16_t> points(count);
    for (uint16_t& point : points) point = ReadUInt16(aReader.Stream());
    // Tested after the points are read, so an entry for a missing glyph is still consumed.
    if (!glyph) {
      aReader.Unfit();
      continue;
    }
    glyph->SetAttachPoints(std::move(points));
  }
}

void LoadDroppedTables(TReader& aReader, uint32_t aCount) {
  aReader.Stream().RequireRemaining(4 * int64_t(aCount), "dropped table tag");
  QStringList& dropped = aReader.Font().DroppedTables();
  // The list is replaced, not extended. The size check above runs first, so a record that is too
  // short leaves the old list in place.
  dropped.clear();
  for (uint32_t i = 0; i < aCount; ++i) {
    char tag[4];
    aReader.Stream().ReadBuffer(tag, 4);
    dropped << QString::fromLatin1(tag, 4);
  }
}

void LoadAnchorPoints(TReader& aReader, uint32_t aCount) {
  TGlyphAnchors& anchors = aReader.Font().FeatureSet().Anchors();
  for (uint32_t i = 0; i < aCount; ++i) {
    TAnchorContainer* container = nullptr;
    if (TGlyphContainer* g = aReader.EntryGlyph()) container = anchors.ByGlyph(g);
    // LoadSetPoint is called even without a container, because it must still read the entry's
    // fields.
    LoadSetPoint(aReader, container ? &container->VarAnchorSetList() : nullptr);
  }
}

void LoadLayerAnchors(TReader& aReader, uint32_t aCount) {
  // Used without a null test: LoadRecords lets this tag through only in a glyph's own record,
  // where the reader is bound to a glyph.
  TGlyphContainer* g = aReader.EntryGlyph();
  // Collected once before the loop. Backgrounds made along the way don't disturb the numbering, as
  // they have no place in this list.
  const std::vector<TGlyphLayerNew*> owners = OwnerLayersOf(*g);
  for (uint32_t i = 0; i < aCount; ++i) {
    const uint32_t owner = ReadUInt32(aReader.Stream());
    const bool background = ReadBoolean(aReader.Stream());
    TGlyphLayerNew* holder = nullptr;
    if (owner < owners.size()) holder = background ? owners[owner]->Background() : owners[owner];
    TVarAnchorSetList* sets = holder ? holder->GetAnchors() : nullptr;
    if (sets) {
      // Emptied first, so the stored sets take the place of whatever the layer held.
      sets->Clear();
      g->Layers().LoadLayerAnchors(aReader.Stream(), *sets);
    } else {
      // A throwaway list takes the anchors of an entry without a holder, which moves the stream to
      // the next entry.
      TVarAnchorSetList dropped(nullptr, nullptr);
      g->Layers().LoadLayerAnchors(aReader.Stream(), dropped);
      aReader.Unfit();
    }
  }
}

void LoadLayerAnchorPoints(TReader& aReader, uint32_t aCount) {
  for (uint32_t i = 0; i < aCount; ++i) {
    TGlyphContainer* g = aReader.EntryGlyph();
    const uint32_t layer = ReadUInt32(aReader.Stream());
    const TVarAnchorSetList* sets = nullptr;
    if (g) {
      // Built anew for each entry, since in the font's block each one may name another glyph. The
      // anchors themselves must be loaded by now, as this step finds them and sets their points.
      const std::vector<TBaseGlyphLayer*> layers = LayersOf(*g);
      if (layer < layers.size()) sets = LayerAnchorsOf(layers[layer]);
    }
    LoadSetPoint(aReader, sets);
  }
}

TOpenTypeFeatureScript* ScriptAt(TOpenTypeFeatureSet& aSet, uint32_t aIndex, uint32_t aTag) {
  TOpenTypeFeatureScriptList& scripts = aSet.Scripts();
  if (aIndex >= uint32_t(scripts.Count())) return nullptr;
  TOpenTypeFeatureScript* script = scripts.Items(int32_t(aIndex));
  // The tag confirms the index: a script that has moved since saving gives null, and the caller
  // counts the entry as unfit.
  return script->Tag().Signature == aTag ? script : nullptr;
}

void LoadRequiredFeatures(TReader& aReader, uint32_t aCount) {
  TOpenTypeFeatureSet& set = aReader.Font().FeatureSet();
  for (uint32_t i = 0; i < aCount; ++i) {
    TStream& s = aReader.Stream();
    const uint32_t script = ReadUInt32(s), scriptTag = ReadUInt32(s), language = ReadUInt32(s),
                   languageTag = ReadUInt32(s), feature = ReadUInt32(s);
    TOpenTypeFeatureLanguage* found = nullptr;
    if (TOpenTypeFeatureScript* scriptObject = ScriptAt(set, script, scriptTag)) {
      // Counts languages the way the writer's ForEachLanguage does, from 0 in the same visiting
      // order. The walk goes on after a match, and l++ runs for each language, so at most one can
      // match.
      uint32_t l = 0;
      scriptObject->ForEachLanguage([&](TOpenTypeFeatureLanguage* aLanguage) {
        if (l++ == language && aLanguage->Tag().Signature == languageTag) found = aLanguage;
      });
    }
    if (found && feature < uint32_t(found->Features().Count()))
      found->SetRequiredFeature(found->Features().Items(int32_t(feature)));
    else
      aReader.Unfit();
  }
}

void LoadScriptListings(TReader& aReader, uint32_t aCount) {
  TOpenTypeFeatureSet& set = aReader.Font().FeatureSet();
  for (uint32_t i = 0; i < aCount; ++i) {
    TStream& s = aReader.Stream();
    const uint32_t script = ReadUInt32(s), tag = ReadUInt32(s);
    const uint8_t bits = ReadUInt8(s);
    TOpenTypeFeatureScript* found = ScriptAt(set, script, tag);
    if (!found) {
      aReader.Unfit();
      continue;
    }
    // Bits 5 list the script in GSUB with its default language system, bits 1 list it without. A
    // table whose bit is clear is left as it was, not unlisted.
    if (bits & 1) found->SetListedIn(false, bits & 4);
    if (bits & 2) found->SetListedIn(true, bits & 8);
  }
}

void LoadMarkClasses(TReader& aReader, uint32_t aCount) {
  if (aCount != 1) {
    aReader.Unfit();
    return;
  }
  TOpenTypeFeatureSet& set = aReader.Font().FeatureSet();
  const TGlyphClassList& classes = set.GlyphClasses();
  // Both lists are gathered before the font is touched, so one bad reference, which ends the
  // function below, leaves both of the font's lists unchanged.
  std::vector<TGlyphClass*> lists[2];
  for (std::vector<TGlyphClass*>& list : lists) {
    const uint32_t count = ReadUInt32(aReader.Stream());
    aReader.Stream().RequireRemaining(4 * int64_t(count), "mark class reference");
    for (uint32_t i = 0; i < count; ++i) {
      const int32_t at = ReadInt32(aReader.Stream());
      // -1 is the writer's mark for class 0 and passes; other negative numbers and places past the
      // list's end do not.
      if (at != -1 && (at < 0 || at >= classes.Count())) {
        aReader.Unfit();
        return;
      }
      list.push_back(classes.GetItem(at));
    }
  }
  // The same order as in SaveMarkClasses, attach classes first; swapping it in one place would
  // exchange the two lists.
  TGlyphClassReferenceList* targets[2] = {&set.AttachClasses(), &set.FilterClasses()};
  for (int k = 0; k < 2; ++k) {
    targets[k]->Clear();
    for (TGlyphClass* item : lists[k]) targets[k]->Add(item);
  }
}

void LoadComponentFlags(TReader& aReader, uint32_t aCount) {
  for (uint32_t i = 0; i < aCount; ++i) {
    TOutlineElement* element = aReader.Element();
    // Read before the element is tested, so the stream is at the next entry whether or not this
    // one is used.
    const uint16_t bits = ReadUInt16(aReader.Stream());
    const int8_t match1 = ReadInt8(aReader.Stream()), match2 = ReadInt8(aReader.Stream());
    if (!element) continue;
    TOutlineComponent* component = element->AsComponent();
    // The place exists but holds another kind of element. Element() didn't count that as a misfit,
    // so it is counted here.
    if (!component) {
      aReader.Unfit();
      continue;
    }
    TCompositeMember& member = component->Component();
    sidedata::SetMemberBits(member, bits);
    member.Match1 = match1;
    member.Match2 = match2;
  }
}

void LoadMiterLimits(TReader& aReader, uint32_t aCount) {
  for (uint32_t i = 0; i < aCount; ++i) {
    TOutlineElement* element = aReader.Element();
    const double limit = ReadDouble(aReader.Stream());
    if (!element) continue;
    if (!element->IsStroked()) {
      aReader.Unfit();
      continue;
    }
    // Copied, changed and set back whole, so the stroke's other attributes keep their values.
    TStrokeAttrs attrs = element->StrokeAttrs();
    attrs.MiterLimit = limit;
    element->SetStrokeAttrs(attrs);
  }
}

using TLoader = void (*)(TReader&, uint32_t);

// Null for an unknown tag, which the caller skips. A new sub-record needs a row here, and if it
// may also stand in a glyph's own record, a place in the tag test of LoadRecords.
TLoader LoaderOf(const TRecordTag& aTag) {
  const std::pair<TRecordTag, TLoader> loaders[] = {
      {kPlaceholder, LoadPlaceholder},           {kInstanceStyles, LoadInstanceStyles},
      {kStatAxisNames, LoadStatAxisNames},       {kAnchorPoints, LoadAnchorPoints},
      {kRequiredFeatures, LoadRequiredFeatures}, {kScriptListings, LoadScriptListings},
      {kMarkClasses, LoadMarkClasses},           {kComponentFlags, LoadComponentFlags},
      {kMiterLimits, LoadMiterLimits},           {kLayerAnchorPoints, LoadLayerAnchorPoints},
      {kLayerAnchors, LoadLayerAnchors},         {kSourceFacts, LoadSourceFacts},
      {kDroppedTables, LoadDroppedTables},       {kAttachPoints, LoadAttachPoints},
      {kFromSource, LoadFromSource},
  };
  for (const auto& [tag, loader] : loaders)
    if (tag == aTag) return loader;
  return nullptr;
}

}  // namespace

// Records are first gathered in memory and then written one after another, which lets SaveElements
// fill several in a single pass over the glyphs.
void SaveToStream(TFontContainer& aFont, TStream& aStream) {
  WriteUInt32(aStream, cVersion);
  TRecord placeholder, styles, statNames, points, required, listings, markClasses, flags, miters, layerPoints, facts,
      fromSource, dropped, attachPoints;
  SavePlaceholder(aFont, placeholder);
  SaveSourceFacts(aFont, facts);
  SaveFromSource(aFont, fromSource);
  SaveInstanceStyles(aFont, styles);
  SaveStatAxisNames(aFont, statNames);
  SaveAnchorPoints(aFont, points);
  SaveRequiredFeatures(aFont, required);
  SaveScriptListings(aFont, listings);
  SaveMarkClasses(aFont, markClasses);
  SaveElements(aFont, flags, miters, layerPoints, attachPoints);
  SaveDroppedTables(aFont, dropped);
  // The placeholder first: its style entry comes after it.
  placeholder.WriteTo(aStream, kPlaceholder);
  // LoadPlaceholder replaces the whole placeholder instance, so style flags loaded before it would
  // be overwritten.
  styles.WriteTo(aStream, kInstanceStyles);
  statNames.WriteTo(aStream, kStatAxisNames);
  points.WriteTo(aStream, kAnchorPoints);
  required.WriteTo(aStream, kRequiredFeatures);
  listings.WriteTo(aStream, kScriptListings);
  markClasses.WriteTo(aStream, kMarkClasses);
  flags.WriteTo(aStream, kComponentFlags);
  miters.WriteTo(aStream, kMiterLimits);
  layerPoints.WriteTo(aStream, kLayerAnchorPoints);
  facts.WriteTo(aStream, kSourceFacts);
  fromSource.WriteTo(aStream, kFromSource);
  dropped.WriteTo(aStream, kDroppedTables);
  attachPoints.WriteTo(aStream, kAttachPoints);
}

// The layout part of SaveToStream in the same form, so LoadFromStream can read it; instances,
// source facts and element data are left out.
void SaveLayoutToStream(TFontContainer& aFont, TStream& aStream) {
  WriteUInt32(aStream, cVersion);
  TRecord points, required, listings, markClasses, attachPoints;
  SaveAnchorPoints(aFont, points);
  SaveRequiredFeatures(aFont, required);
  SaveScriptListings(aFont, listings);
  SaveMarkClasses(aFont, markClasses);
  // Attachment points are gathered directly here, since SaveElements would also collect component
  // flags, miter limits and layer anchor points.
  for (int32_t g = 0; g < aFont.Count(); ++g)
    SaveAttachPoints(*aFont.Items(g), [g](TStream& aOut) { WriteUInt32(aOut, uint32_t(g)); }, attachPoints);
  points.WriteTo(aStream, kAnchorPoints);
  required.WriteTo(aStream, kRequiredFeatures);
  listings.WriteTo(aStream, kScriptListings);
  markClasses.WriteTo(aStream, kMarkClasses);
  attachPoints.WriteTo(aStream, kAttachPoints);
}

namespace {

// Reads sub-records up to aEnd; aOnly binds them to one glyph's record.
void LoadRecords(TFontContainer& aFont, TStream& aStream, int64_t aEnd, TGlyphContainer* aOnly,
                 const std::function<void(const QString&)>& aWarn) {
  while (aStream.Position() < aEnd) {
    const int64_t at = aStream.Position();
    // A header is a 4-byte tag and a 4-byte length. With fewer bytes left nothing can be read, and
    // the loop ends with a warning.
    if (aEnd - at < 8) {
      aWarn(QStringLiteral("a sub-record header is cut short at offset %1").arg(at));
      return;
    }
    TRecordTag tag;
    aStream.ReadBuffer(tag.data(), 4);
    const uint32_t length = ReadUInt32(aStream);
    // A length past the end means the following headers can't be located either, so the walk stops
    // rather than skipping one record.
    if (int64_t(length) > aEnd - aStream.Position()) {
      aWarn(QStringLiteral("sub-record \"%1\" at offset %2 runs past the block's end").arg(TagText(tag)).arg(at));
      return;
    }
    // The next header is found from the length, not from how far a loader read. A header at 100
    // with length 20 puts it at 128, whatever happens in between.
    const int64_t next = aStream.Position() + length;
    const TLoader loader = LoaderOf(tag);
    // These entries name glyph content and make sense in a glyph's own record; font-wide tags are
    // passed over there.
    const bool perGlyph =
        tag == kComponentFlags || tag == kMiterLimits || tag == kLayerAnchorPoints || tag == kAttachPoints;
    // Layer anchors come in a glyph's own record only.
    if (loader && (aOnly ? perGlyph || tag == kLayerAnchors : tag != kLayerAnchors)) {
      // The loader works on a copy holding just this record, so a wrong count inside it runs into
      // the copy's end instead of the neighbouring record.
      TMemoryStream record;
      if (length > 0) record.CopyFrom(aStream, length);
      record.SetPosition(0);
      TReader reader(aFont, record, aOnly);
      // One damaged record costs a warning and the walk goes on. Loaders that apply entries as
      // they read keep those applied before the failure.
      try {
        const uint32_t count = ReadUInt32(record);
        loader(reader, count);
        if (reader.Unfitting() > 0)
          aWarn(QStringLiteral("%1 entries of sub-record \"%2\" at offset %3 fit no part of the document")
                    .arg(reader.Unfitting())
                    .arg(TagText(tag))
                    .arg(at));
      } catch (const Exception& e) {
        aWarn(QStringLiteral("sub-record \"%1\" at offset %2 is damaged: %3").arg(TagText(tag)).arg(at).arg(e.Message()));
      }
    }
    aStream.SetPosition(next);
  }
}

// A depth, not a flag, and one per thread, so saving on another thread isn't affected.
thread_local int tBareGlyphRecords = 0;

}  // namespace

void LoadFromStream(TFontContainer& aFont, TStream& aStream, QStringList& aWarnings) {
  const auto warn = [&](const QString& aText) { aWarnings << QStringLiteral("Font side data: ") + aText; };
  // Checked by hand because the version is read outside the guarded part of LoadRecords.
  if (aStream.Size() - aStream.Position() < 4) {
    warn(QStringLiteral("the block is too short for its version"));
    return;
  }
  ReadUInt32(aStream);  // later versions only add sub-records
  LoadRecords(aFont, aStream, aStream.Size(), nullptr, warn);
}

// Objects of this type may nest: with two alive the depth is 2, and glyph records are written
// again once both are gone. Each must end on the thread that made it, as the count belongs to that
// thread.
TBareGlyphRecords::TBareGlyphRecords() { ++tBareGlyphRecords; }
TBareGlyphRecords::~TBareGlyphRecords() { --tBareGlyphRecords; }

void SaveGlyphRecord(const TGlyphContainer& aGlyph, TStream& aStream) {
  // Nothing at all is written in this case, not even an empty tail.
  if (tBareGlyphRecords > 0) return;
  TRecord flags, miters, layerAnchors, layerPoints, attachPoints;
  // The glyph is known from where the record stands, so its entries carry no index; the reader
  // matches this by being bound to the glyph.
  const auto noPlace = [](TStream&) {};
  SaveGlyphElements(aGlyph, noPlace, flags, miters);
  SaveAttachPoints(aGlyph, noPlace, attachPoints);
  SaveLayerAnchors(aGlyph, layerAnchors);
  SaveLayerAnchorPoints(aGlyph, noPlace, layerPoints);
  // Built in memory first because WriteTail takes the finished body.
  TMemoryStream body;
  flags.WriteTo(body, kComponentFlags);
  miters.WriteTo(body, kMiterLimits);
  // The anchors before their points.
  layerAnchors.WriteTo(body, kLayerAnchors);
  layerPoints.WriteTo(body, kLayerAnchorPoints);
  attachPoints.WriteTo(body, kAttachPoints);
  WriteTail(aStream, kGlyphSide, body);
}

void LoadGlyphRecord(TGlyphContainer& aGlyph, TStream& aStream, int64_t aEnd) {
  const int64_t end = ReadTailHeader(aStream, kGlyphSide, aEnd);
  // A negative end means there is no side record to read here, and the glyph keeps what its fields
  // gave it.
  if (end < 0) return;
  // The record restores what its own writer kept: a place that does not fit
  // is a fault of the stream and leaves the glyph as the fields gave it.
  LoadRecords(*aGlyph.FontContainer(), aStream, end, &aGlyph, [](const QString&) {});
  // Set explicitly because LoadRecords can stop early at a bad header; whatever follows in the
  // stream must still start at the right place.
  aStream.SetPosition(end);
}

}  // namespace qm::fontsidedata
