/*
 * Reads a GSUB or GPOS table from a stream into a feature set: lookups first, then features,
 * scripts and feature variations, each step pointing at objects the step before made. The link
 * between the steps is fLookupList, which has one entry per lookup offset, null for a lookup that
 * was not kept, so that table indexes stay valid. Features are found by their table index plus the
 * number of features the set held before. A read budget spans the whole load; a lookup that
 * overdraws it is dropped with a warning, whereas an overdraw in the later steps ends the load.
 */
#include "layout/otlf.reader.h"

#include <memory>

#include "fontdata/fontdata.streams.h"
#include "fontdata/unitwarningcollector.h"
#include "layout/featureset.featureparams.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.selection.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.common.extension.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gpos.cursive.h"
#include "layout/otlf.gpos.unknown.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"
#include "layout/otlf.readbudget.h"
#include "outline/fontcore.h"
#include "variations/variations.axes.h"

namespace qm {

namespace {

// Reads a count of records of aRecordSize bytes, refusing one that the
// bytes left cannot hold.
uint32_t ReadCount16(TStream& aStream, int64_t aRecordSize, const char* aWhat) {
  const uint16_t count = ReadUInt16BE(aStream);
  // This runs before a caller sizes a vector by the count, and the caller can then read the
  // records without further checks.
  aStream.RequireRemaining(int64_t(count) * aRecordSize, aWhat);
  return count;
}

// The count must have been checked against the stream. Callers pass ReadCount16 as the argument,
// which runs first and leaves the stream at the first word.
std::vector<uint16_t> ReadWords(TStream& aStream, uint32_t aCount) {
  std::vector<uint16_t> words(aCount);
  for (uint16_t& word : words) word = ReadUInt16BE(aStream);
  return words;
}

// The first character lands in the lowest byte, unlike the big-endian numbers around it: the bytes
// of "DFLT" give 0x544C4644. Tag constants must be packed the same way to compare equal.
uint32_t ReadTagSignature(TStream& aStream) {
  uint8_t bytes[4];
  aStream.ReadBuffer(bytes, 4);
  return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

// Characters past the fourth are ignored and a shorter text is filled with zero bytes; the fifth
// byte stays zero as the terminator.
TOpenTypeFeatureTagRec TagOfText(const QString& aText) {
  const QByteArray latin = aText.toLatin1();
  char text[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i < 4 && i < latin.size(); ++i) text[i] = latin[i];
  return TOpenTypeFeatureTagRec::FromText(text);
}

// The OpenType numbers of GPOS cursive attachment and Extension lookups.
constexpr uint16_t kCursivePos = 3;
constexpr uint16_t kExtensionPos = 9;

// Takes six bytes in the stream. The offset counts from the start of the table that holds the
// record, not from the record itself.
struct TTagOffsetRecord {
  uint32_t Tag;
  uint16_t Offset;
};

// All records are read in one pass, because the callers then move the stream to each record's
// offset.
std::vector<TTagOffsetRecord> ReadTagRecords(TStream& aStream, const char* aWhat) {
  const uint32_t count = ReadCount16(aStream, 6, aWhat);
  std::vector<TTagOffsetRecord> records(count);
  for (TTagOffsetRecord& record : records) {
    record.Tag = ReadTagSignature(aStream);
    record.Offset = ReadUInt16BE(aStream);
  }
  return records;
}

// Each reference counts against the read budget: merging the same script
// again and again would otherwise multiply a few references read.
void AppendFeatures(TOpenTypeFeatureLanguage* aTo, const TOpenTypeFeatureLanguage* aFrom, int64_t aPosition) {
  TLayoutReadBudget::ChargeObjects(aFrom->Features().Count(), "Script table", aPosition);
  for (TOpenTypeFeature* feature : aFrom->Features().List()) aTo->Features().Add(feature);
  // A required feature that the target already has stays; the other language's one only fills a
  // gap.
  if (!aTo->RequiredFeature()) aTo->SetRequiredFeature(aFrom->RequiredFeature());
}

}  // namespace

TOpenTypeFeatureSetReader::TOpenTypeFeatureSetReader(TOpenTypeFeatureSet* aFeatureSet) : fFeatureSet(aFeatureSet) {}

TOpenTypeFeatureSetReader::~TOpenTypeFeatureSetReader() = default;

QString TOpenTypeFeatureSetReader::MakeIndexTag(int32_t aIndex) {
  QString text = QString::number(aIndex);
  if (text.size() > 4) return text.left(4);
  return QString(4 - text.size(), QLatin1Char('_')) + text;
}

// The message is collected in any case. A handler can then clear the resume flag, which turns the
// warning into an error and ends the load.
void TOpenTypeFeatureSetReader::Warning(const QString& aMsg) {
  TWarningCollector::Add(aMsg);
  if (!fOnWarning) return;
  bool resume = true;
  fOnWarning(aMsg, resume);
  if (!resume) RaiseError(aMsg);
}

// Translates a feature index of the table into the set's list. If the set held 20 features before
// the load, table index 3 is item 23. An index past the end gives null, which callers must test.
TOpenTypeFeature* TOpenTypeFeatureSetReader::TableFeature(int64_t aIndex) const {
  const int64_t index = aIndex + fFeatureOffset;
  const TOpenTypeFeatureList& features = fFeatureSet->Features();
  return index >= 0 && index < features.Count() ? features.Items(int32_t(index)) : nullptr;
}

void TOpenTypeFeatureSetReader::LoadFromStream(TStream& aStream) {
  // Must be taken before any feature is added, since TableFeature counts from here.
  fFeatureOffset = fFeatureSet->Features().Count();
  // Set when scripts exist before this table is read, for instance from the other layout table;
  // ReadScript then uses ForceLanguage instead of AddLanguage.
  fScriptLangCheck = fFeatureSet->Scripts().Count() > 0;
  fLookupList.clear();
  const int64_t start = aStream.Position();
  // Sized by the bytes from the table's start to the end of the stream. It lives until this method
  // ends, so the nested readers all charge the same budget.
  TLayoutReadBudget budget(aStream.Size() - start);
  const uint16_t major = ReadUInt16BE(aStream);
  const uint16_t minor = ReadUInt16BE(aStream);
  const uint16_t scriptListOffset = ReadUInt16BE(aStream);
  const uint16_t featureListOffset = ReadUInt16BE(aStream);
  const uint16_t lookupListOffset = ReadUInt16BE(aStream);
  // Nothing has been added to the set yet, so a table of a later major version leaves it without
  // new content.
  if (major >= 2) return;
  uint32_t featureVariationsOffset = 0;
  // Only version 1.1 has this 32-bit field. For the others the offset stays 0 and no variations
  // are read.
  if (major == 1 && minor == 1) featureVariationsOffset = ReadUInt32BE(aStream);
  // The header takes ten bytes, so an offset of 9 or less would point into it and counts as
  // absent. Lookups come first because ReadFeature resolves its indexes through fLookupList, and
  // ReadLangSys in turn needs the features.
  if (lookupListOffset > 9) {
    aStream.SetPosition(start + lookupListOffset);
    ReadLookupList(aStream);
  }
  if (featureListOffset > 9) {
    aStream.SetPosition(start + featureListOffset);
    ReadFeatureList(aStream);
  }
  if (scriptListOffset > 9) {
    aStream.SetPosition(start + scriptListOffset);
    ReadScriptList(aStream);
  }
  if (featureVariationsOffset != 0) {
    aStream.SetPosition(start + int64_t(featureVariationsOffset));
    ReadFeatureVariations(aStream);
  }
}

// ---- lookups

void TOpenTypeFeatureSetReader::ReadLookupList(TStream& aStream) {
  const int64_t start = aStream.Position();
  const std::vector<uint16_t> offsets = ReadWords(aStream, ReadCount16(aStream, 2, "LookupList"));
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  // Begin and End must stay paired, also when a lookup raises; the handler below closes the fast
  // mode before passing the error on.
  classes.BeginFastGlyphId();
  try {
    for (uint16_t offset : offsets) {
      aStream.SetPosition(start + offset);
      ReadLookup(aStream);
    }
  } catch (...) {
    classes.EndFastGlyphId();
    throw;
  }
  classes.EndFastGlyphId();
  // Null entries are copied too, so that a position in this list is still the lookup index that a
  // context rule names.
  TLookupList lookups;
  for (const TReaderLookup& entry : fLookupList) lookups.Add(entry.Lookup);
  // References are resolved only now because a contextual lookup may name one that stands later in
  // the list.
  fFeatureSet->ResolveReferences(&lookups);
  fFeatureSet->MoveRevToActualLookups();
}

// Reads one lookup and, whenever it returns, has added exactly one entry to fLookupList, null if
// the lookup was not kept. Damage in one subtable costs that subtable; a spent budget costs the
// whole lookup.
void TOpenTypeFeatureSetReader::ReadLookup(TStream& aStream) {
  const int64_t position = aStream.Position();
  const int32_t index = int32_t(fLookupList.size());
  const uint16_t type = ReadUInt16BE(aStream);
  uint16_t flags = ReadUInt16BE(aStream);
  const std::vector<uint16_t> offsets = ReadWords(aStream, ReadCount16(aStream, 2, "Lookup table"));
  TGlyphClass* filterClass = nullptr;
  // The set index follows the subtable offsets directly, so it has to be read before the stream
  // moves. When the index names no class the flag is cleared, so the lookup does not claim a
  // filter it lacks.
  if (flags & lookupflag::UseMarkFilteringSet) {
    const uint16_t set = ReadUInt16BE(aStream);
    if (set < fFeatureSet->FilterClasses().Count())
      filterClass = fFeatureSet->FilterClasses().Items(set);
    if (!filterClass) flags &= uint16_t(~lookupflag::UseMarkFilteringSet);
  }
  TGlyphClass* attachClass = nullptr;
  // The high byte of the flags is the mark attachment class: flags 0x0300 name class 3, and 0
  // means no such filter.
  const uint16_t attachType = flags >> 8;
  if (attachType != 0 && attachType < fFeatureSet->AttachClasses().Count()) {
    TGlyphClassReferenceList& attachClasses = fFeatureSet->AttachClasses();
    attachClass = attachClasses.Items(attachType);
    // GDEF keeps a number no glyph has with class 0; a lookup that names it
    // gets its own empty class, which matches no mark, as the number did.
    if (attachClass == fFeatureSet->GlyphClasses().Class0()) {
      auto owned = std::make_unique<TGlyphClass>(fFeatureSet, TGlyphClassSource::gcsFont);
      attachClass = owned.release();
      fFeatureSet->GlyphClasses().Add(attachClass);
      fFeatureSet->GlyphClasses().CreateUniqueAutoClassName(attachClass, QStringLiteral("MarkAttachmentClass"));
      // Putting the new class into the list lets later lookups with the same number share it
      // instead of making another.
      attachClasses.SetItem(attachType, attachClass);
    }
  }

  // A lookup or subtable dropped while it is read takes the classes it made
  // with it: they come after those of everything read before.
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  // Counted after the attachment class above was added: the attachment list refers to that class,
  // so it must survive when this lookup is dropped.
  const int32_t classesBefore = classes.Count();
  // And the substitutions its reverse chaining subtables made, which wait
  // apart until the list is read.
  const int32_t revBefore = fFeatureSet->TempRevLookups().Count();
  // The null entry is what keeps the numbers of the following lookups right. It is added before
  // the warning, whose handler may raise.
  const auto dropLookup = [&](const EOTLFReadBudgetException& aError) {
    fFeatureSet->DropTempRevLookupsFrom(revBefore);
    classes.FreeClassesFrom(classesBefore);
    fLookupList.push_back({position, nullptr});
    Warning(QStringLiteral("%1 lookup %2 was dropped: %3").arg(TableName()).arg(index).arg(aError.Message()));
  };
  uint16_t keptType = type;
  std::vector<QByteArray> kept;
  try {
    // The lookup and every subtable it names, and their offsets.
    TLayoutReadBudget::Charge(2 * int64_t(offsets.size()), "Lookup table", position);
    // A lookup with three subtables costs six bytes and four objects, charged before any of them
    // is made.
    TLayoutReadBudget::ChargeObjects(1 + int64_t(offsets.size()), "Lookup table", position);
    kept = SubTablesKeptAsBytes(aStream, position, type, offsets, keptType);
  } catch (const EOTLFReadBudgetException& e) {
    dropLookup(e);
    return;
  }
  // Kept bytes ask for the class registered under type 0 instead of the table's own type; the type
  // to write back travels in keptType.
  const TOpenTypeFeatureSet::TLookupFactory factory = GetLookupClass(kept.empty() ? type : 0);
  // A type without a factory is passed over silently, and features that name it go without that
  // lookup.
  if (!factory) {
    fLookupList.push_back({position, nullptr});
    return;
  }
  std::unique_ptr<TAbstractFeatureSetLookup> lookup(factory(fFeatureSet));
  lookup->SetFlags(flags);
  lookup->SetFilterClass(filterClass);
  // A mark filtering set takes precedence; the attachment class is used only when no filter class
  // was set.
  if (!lookup->FilterClass()) lookup->SetFilterClass(attachClass);
  lookup->NormalizeMarks();
  // A lookup of a type without a class keeps the type it was read with.
  if (auto* unknown = dynamic_cast<TGSUBUnknownLookup*>(lookup.get())) unknown->SetLookupType(keptType);
  if (auto* unknown = dynamic_cast<TGPOSUnknownLookup*>(lookup.get())) unknown->SetLookupType(keptType);
  try {
    // Each copy gets a stream of its own starting at 0, as the offsets inside a subtable count
    // from its start. There is no handler per subtable here, so a table error drops the whole
    // lookup.
    for (const QByteArray& bytes : kept) {
      TMemoryStream subStream(bytes);
      lookup->AddSubTable()->LoadFromFontStream(subStream);
    }
    // Kept bytes replace the ordinary reading entirely, hence the test in the loop condition.
    for (size_t i = 0; kept.empty() && i < offsets.size(); ++i) {
      aStream.SetPosition(position + offsets[i]);
      TAbstractFeatureSetLookupSub* sub = lookup->AddSubTable();
      // Counted anew for each subtable, so dropping one leaves the classes and substitutions of
      // its predecessors in place.
      const int32_t subClassesBefore = classes.Count();
      const int32_t subRevBefore = fFeatureSet->TempRevLookups().Count();
      auto drop = [&](const QString& aMessage) {
        // The subtable leaves the lookup before the classes it made are freed, so the lookup keeps
        // no rules that refer to them.
        lookup->SubTables().Remove(sub);
        fFeatureSet->DropTempRevLookupsFrom(subRevBefore);
        classes.FreeClassesFrom(subClassesBefore);
        Warning(QStringLiteral("%1 lookup %2, subtable %3 of %4 was dropped: %5")
                    .arg(TableName())
                    .arg(index)
                    .arg(i + 1)
                    .arg(offsets.size())
                    .arg(aMessage));
      };
      // The budget exception derives from the table reader exception, so its handler has to come
      // first; otherwise only the subtable would go and the loop would read on with a spent
      // budget.
      try {
        sub->LoadFromFontStream(aStream);
        sub->SortItems();
      } catch (const EOTLFReadBudgetException&) {
        throw;  // the whole lookup goes
      } catch (const EOTLFTableReaderException& e) {
        drop(e.Message());
      } catch (const EReadError& e) {
        drop(e.Message());
      } catch (const EInvalidGlyphId& e) {
        drop(e.Message());
      }
    }
    // An extension lookup only wraps the real one. The set takes over the released lookup and the
    // wrapper ends with this method; if nothing was released the entry is null.
    if (auto* wrapper = dynamic_cast<TAbstractExtensionLookup*>(lookup.get())) {
      TAbstractFeatureSetLookup* real = wrapper->ReleaseTable();
      if (real) fFeatureSet->Lookups().Add(real);
      fLookupList.push_back({position, real});
      return;
    }
    // Ownership passes to the feature set; fLookupList keeps a plain pointer for resolving
    // indexes.
    TAbstractFeatureSetLookup* kept = lookup.release();
    fFeatureSet->Lookups().Add(kept);
    fLookupList.push_back({position, kept});
  } catch (const EOTLFReadBudgetException& e) {
    // The lookup is destroyed while the classes its rules may refer to still exist; dropLookup
    // frees those afterwards.
    lookup.reset();
    dropLookup(e);
  } catch (const EOTLFTableReaderException& e) {
    lookup.reset();
    fFeatureSet->DropTempRevLookupsFrom(revBefore);
    classes.FreeClassesFrom(classesBefore);
    fLookupList.push_back({position, nullptr});
    Warning(e.Message());
  }
}

// An empty result means that the subtables are read in the ordinary way, which is the choice for
// tables without special handling.
std::vector<QByteArray> TOpenTypeFeatureSetReader::SubTablesKeptAsBytes(TStream&, int64_t, uint16_t,
                                                                        const std::vector<uint16_t>&, uint16_t&) {
  return {};
}

// Looks ahead at cursive lookups, direct or wrapped in an extension, and compares their anchors
// with those of earlier ones. The model holds one anchor per glyph and side, so a lookup that
// disagrees is returned as raw subtable bytes instead. An empty result leaves the lookup to
// ordinary reading.
std::vector<QByteArray> TGPOSOpenTypeFeatureSetReader::SubTablesKeptAsBytes(TStream& aStream, int64_t aLookupStart,
                                                                            uint16_t aType,
                                                                            const std::vector<uint16_t>& aOffsets,
                                                                            uint16_t& aKeptType) {
  if (aType != kCursivePos && aType != kExtensionPos) return {};
  const TFontCore* font = fFeatureSet->FontContainer();
  if (!font) return {};
  const int64_t back = aStream.Position();
  // Each reference's subtable, and its look among the distinct subtables:
  // shared offsets name one subtable many times, and looking at it again
  // would repeat the work and keep its anchors once more each time.
  std::vector<int64_t> starts;
  // Offsets 20, 40 and 20 give three starts but two scans, and scanOf holds 0, 1, 0.
  std::vector<size_t> scanOf;
  std::vector<TCursiveSubTableScan> scans;
  std::map<int64_t, size_t> scanAt;
  try {
    for (uint16_t offset : aOffsets) {
      int64_t at = aLookupStart + offset;
      // An extension subtable holds its format, the wrapped type and a 32-bit offset that counts
      // from the extension subtable's own start. One wrapped type other than cursive sends the
      // whole lookup to ordinary reading.
      if (aType == kExtensionPos) {
        aStream.SetPosition(at);
        ReadUInt16BE(aStream);
        if (ReadUInt16BE(aStream) != kCursivePos) {
          aStream.SetPosition(back);
          return {};
        }
        at += ReadUInt32BE(aStream);
      }
      starts.push_back(at);
      // The size of scans is the index the next scan will get, so the emplace must come before the
      // push. For a start seen before, nothing is inserted and the old index comes back.
      const auto [known, added] = scanAt.emplace(at, scans.size());
      if (added) {
        aStream.SetPosition(at);
        scans.push_back(ScanCursiveSubTable(aStream, font->Count(), fFeatureSet->IsVariable()));
      }
      scanOf.push_back(known->second);
    }
  } catch (const EOTLFReadBudgetException&) {
    // Spent: the lookup goes, as when it is read.
    aStream.SetPosition(back);
    throw;
  } catch (const Exception&) {
    // A damaged subtable: the usual reading drops it and says where.
    aStream.SetPosition(back);
    return {};
  }
  std::map<std::pair<uint16_t, bool>, QByteArray> read;
  bool differs = false, variable = false;
  for (const TCursiveSubTableScan& scan : scans) {
    variable = variable || scan.VariationIndexes;
    for (const TCursiveSubTableScan::TAnchorKey& anchor : scan.Anchors) {
      const std::pair<uint16_t, bool> key{anchor.Glyph, anchor.Entry};
      // Compares with earlier lookups and with what this lookup has given so far, so two subtables
      // that disagree with each other count as well. The emplace below never overwrites, so the
      // first anchor of a glyph and side stays the reference.
      for (const auto* known : {&fCursiveAnchors, &read}) {
        const auto it = known->find(key);
        if (it != known->end() && it->second != anchor.Key) differs = true;
      }
      read.emplace(key, anchor.Key);
    }
  }
  std::vector<QByteArray> kept;
  // Anchors with variation indexes are not kept as bytes: the lookup is read in the ordinary way
  // after the warning.
  if (differs && variable) {
    Warning(QStringLiteral("GPOS lookup %1 gives glyphs other cursive anchors than an earlier cursive lookup; "
                           "one anchor per glyph and side is kept")
                .arg(fLookupList.size()));
  } else if (differs) {
    // Shared offsets make a subtable per reference: the copies must fit
    // the budget before they are made (each is charged when it is read).
    // The references to one subtable share its bytes.
    int64_t copied = 0;
    std::vector<QByteArray> copies(scans.size());
    // Goes through the references and not the scans, so that the result has one entry per
    // reference, in table order, even where they share a subtable.
    for (size_t i = 0; i < starts.size(); ++i) {
      const TCursiveSubTableScan& scan = scans[scanOf[i]];
      if (scan.Size == 0) continue;
      copied += scan.Size;
      TLayoutReadBudget::RequireAvailable(copied, "cursive subtable kept as bytes", starts[i]);
      QByteArray& bytes = copies[scanOf[i]];
      // Null only until the first reference to this subtable has copied it; the size is above 0
      // here, so a filled array is never null.
      if (bytes.isNull()) {
        aStream.SetPosition(starts[i]);
        bytes = QByteArray(int(scan.Size), Qt::Uninitialized);
        aStream.ReadBuffer(bytes.data(), bytes.size());
      }
      kept.push_back(bytes);
    }
    // The copies begin at the cursive subtable itself, behind any extension wrapper, so a lookup
    // read as type 9 has to be kept as type 3.
    aKeptType = kCursivePos;
  }
  // Anchors of a lookup kept as bytes do not enter the model, so later lookups are not compared
  // with them. The merge adds missing keys only, which leaves the earliest anchor in place.
  if (kept.empty()) fCursiveAnchors.merge(read);
  aStream.SetPosition(back);
  return kept;
}

// ---- features

void TOpenTypeFeatureSetReader::ReadFeatureList(TStream& aStream) {
  const int64_t start = aStream.Position();
  const std::vector<TTagOffsetRecord> records = ReadTagRecords(aStream, "FeatureList");
  TLayoutReadBudget::ChargeObjects(int64_t(records.size()), "FeatureList", start);
  for (size_t i = 0; i < records.size(); ++i) {
    TOpenTypeFeatureTagRec tag{records[i].Tag};
    // A tag without readable text is replaced by one made from its index, so the record still
    // yields a feature.
    if (FeatureTagToString(tag).isEmpty()) tag = TagOfText(MakeIndexTag(int32_t(i)));
    // A feature is added for every record, in table order, even if its tag repeats. TableFeature
    // relies on this to find features by index.
    TOpenTypeFeature* feature = fFeatureSet->AddFeature(tag);
    aStream.SetPosition(start + records[i].Offset);
    ReadFeature(aStream, feature);
  }
}

// Also reads the alternate features of the variations. Offsets count from the start of the feature
// table, and the lookup indexes are read before the stream moves to the parameters.
void TOpenTypeFeatureSetReader::ReadFeature(TStream& aStream, TOpenTypeFeature* aFeature) {
  const int64_t start = aStream.Position();
  const uint16_t paramsOffset = ReadUInt16BE(aStream);
  const std::vector<uint16_t> indexes = ReadWords(aStream, ReadCount16(aStream, 2, "Feature table"));
  // Shared offsets read the same lookup indexes again for every reference.
  TLayoutReadBudget::Charge(2 * int64_t(indexes.size()), "Feature table", start);
  TLayoutReadBudget::ChargeObjects(int64_t(indexes.size()), "Feature table", start);
  if (paramsOffset != 0) {
    aStream.SetPosition(start + paramsOffset);
    const TOpenTypeFeatureTagRec tag = aFeature->Tag();
    const int number = tag.TagIndex();
    TFeatureParams& params = fFeatureSet->FeatureParams();
    // Parameters are stored by number minus one, so cv01 goes to slot 0. Slots that are already
    // filled, for example by an earlier feature with the same tag, are left alone.
    if (tag.Char(0) == 'c' && tag.Char(1) == 'v' && number >= 1 && number <= 99) {
      TFeatureParamCharacterVariants& variants = params.OTLFFeatureParamCharacterVariants();
      if (!variants.Items(number - 1).IsAvailable) variants.LoadFeatureParamsFromStream(number - 1, aStream);
    } else if (tag == FeatureTag("size")) {
      // Five 16-bit fields are checked together, so a short table raises before any of them is
      // stored.
      aStream.RequireRemaining(10, "size feature parameters");
      TFeatureParamOpticalSize& size = params.OTLFFeatureParamOpticalSize();
      size.DesignSize = ReadUInt16BE(aStream);
      size.SubfamilyValue = ReadUInt16BE(aStream);
      size.UISubfamilyNameID = ReadUInt16BE(aStream);
      size.RangeStartAfter = ReadUInt16BE(aStream);
      size.RangeEndAt = ReadUInt16BE(aStream);
    } else if (tag.Char(0) == 's' && tag.Char(1) == 's' && number >= 1 && number <= 20) {
      aStream.RequireRemaining(4, "stylistic set parameters");
      ReadUInt16BE(aStream);  // version
      const uint16_t nameId = ReadUInt16BE(aStream);
      TFeatureParamStylisticSets& sets = params.OTLFFeatureParamStylisticSets();
      // A negative entry marks a set without a name yet; the first name read stays.
      if (sets.Ids.Items(number - 1) < 0) sets.Ids.SetItems(number - 1, nameId);
    }
  }
  for (uint16_t index : indexes) {
    // Since fLookupList has one entry per offset, its size is the lookup count of the table. An
    // index beyond it costs only that reference.
    if (index >= fLookupList.size()) {
      Warning(QStringLiteral("Feature is referencing a lookuptable that is out of bounds"));
      continue;
    }
    // A null entry is a lookup that was not kept, and the feature simply goes without it.
    if (TAbstractFeatureSetLookup* lookup = fLookupList[index].Lookup) aFeature->Lookups().Add(lookup);
  }
}

// ---- scripts and language systems

void TOpenTypeFeatureSetReader::ReadScriptList(TStream& aStream) {
  const int64_t start = aStream.Position();
  const std::vector<TTagOffsetRecord> records = ReadTagRecords(aStream, "ScriptList");
  TLayoutReadBudget::ChargeObjects(int64_t(records.size()), "ScriptList", start);
  const bool gpos = TableName() == QLatin1String("GPOS");
  for (size_t i = 0; i < records.size(); ++i) {
    TOpenTypeScriptTag tag{records[i].Tag};
    // An empty tag, whether zero bytes or four spaces, is taken as the default script.
    if (tag.Signature == 0 || tag.Signature == 0x20202020) tag = ScriptTag("DFLT");
    if (ScriptTagText(tag).isEmpty()) tag = TOpenTypeScriptTag{TagOfText(MakeIndexTag(int32_t(i))).Signature};
    auto script = std::make_unique<TOpenTypeFeatureScript>(fFeatureSet, tag);
    aStream.SetPosition(start + records[i].Offset);
    ReadScript(aStream, script.get());
    // Asked of the freshly read script, because after a merge the existing one may have a default
    // language that this table did not list.
    const bool withDefault = script->DefaultLanguage() != nullptr;
    if (TOpenTypeFeatureScript* existing = fFeatureSet->Scripts().FindByEnum(tag)) {
      MergeScript(existing, script.get(), start + records[i].Offset);
      existing->SetListedIn(gpos, withDefault);
    } else {
      script->SetListedIn(gpos, withDefault);
      // The list takes ownership only of a script with a new tag; a merged one ends with the loop
      // step, after its features were added to the existing script.
      fFeatureSet->Scripts().Add(script.release());
      fFeatureSet->Scripts().SortByName();
    }
  }
}

// Joins two readings of one script. A script's default features apply to languages it does not
// list, so when one side lists languages and the other has none, the default is copied into them.
// If the script had only a default with kern and the new one brings TRK with mark, TRK ends up
// with both.
void TOpenTypeFeatureSetReader::MergeScript(TOpenTypeFeatureScript* aExisting, TOpenTypeFeatureScript* aNew,
                                            int64_t aPosition) {
  TOpenTypeFeatureLanguageList& existing = aExisting->Languages();
  const TOpenTypeFeatureLanguageList& added = aNew->Languages();
  if (existing.Count() == 0 && added.Count() > 0) {
    for (const TOpenTypeFeatureLanguage* language : added.List()) {
      TOpenTypeFeatureLanguage* target = aExisting->ForceLanguage(language->Tag());
      AppendFeatures(target, language, aPosition);
      if (aExisting->DefaultLanguage()) AppendFeatures(target, aExisting->DefaultLanguage(), aPosition);
    }
  } else if (existing.Count() > 0 && added.Count() == 0) {
    if (aNew->DefaultLanguage())
      for (TOpenTypeFeatureLanguage* language : existing.List())
        AppendFeatures(language, aNew->DefaultLanguage(), aPosition);
  } else {
    // With languages on both sides, or on neither, they are joined by tag and no default features
    // are copied into them.
    for (const TOpenTypeFeatureLanguage* language : added.List())
      AppendFeatures(aExisting->ForceLanguage(language->Tag()), language, aPosition);
  }
  // Comes last, so that the first branch above still sees the default language as it was before
  // this table.
  if (aNew->DefaultLanguage())
    AppendFeatures(aExisting->ForceLanguage(DefaultLanguageTag), aNew->DefaultLanguage(), aPosition);
}

void TOpenTypeFeatureSetReader::ReadScript(TStream& aStream, TOpenTypeFeatureScript* aScript) {
  const int64_t start = aStream.Position();
  const uint16_t defaultOffset = ReadUInt16BE(aStream);
  const std::vector<TTagOffsetRecord> records = ReadTagRecords(aStream, "Script table");
  TLayoutReadBudget::ChargeObjects(int64_t(records.size()), "Script table", start);
  auto language = [&](TOpenTypeLanguageTag aTag) {
    return fScriptLangCheck ? aScript->ForceLanguage(aTag) : aScript->AddLanguage(aTag);
  };
  for (size_t i = 0; i < records.size(); ++i) {
    TOpenTypeLanguageTag tag{records[i].Tag};
    TOpenTypeLanguageTag upper;
    // Language tags are brought to upper case where that is possible, so spellings that differ
    // only in case meet in one tag.
    if (TryUpperCaseLanguageTag(tag, upper)) tag = upper;
    if (LanguageTagToString(tag).isEmpty()) tag = TOpenTypeLanguageTag{TagOfText(MakeIndexTag(int32_t(i))).Signature};
    TOpenTypeFeatureLanguage* target = language(tag);
    aStream.SetPosition(start + records[i].Offset);
    ReadLangSys(aStream, target);
  }
  // An offset of 0 means the script has no default language system, and then none is created.
  // MergeScript and SetListedIn depend on that difference.
  if (defaultOffset != 0) {
    TOpenTypeFeatureLanguage* target = language(DefaultLanguageTag);
    aStream.SetPosition(start + defaultOffset);
    ReadLangSys(aStream, target);
  }
}

void TOpenTypeFeatureSetReader::ReadLangSys(TStream& aStream, TOpenTypeFeatureLanguage* aLanguage) {
  const int64_t start = aStream.Position();
  ReadUInt16BE(aStream);  // lookupOrderOffset
  const uint16_t required = ReadUInt16BE(aStream);
  const std::vector<uint16_t> indexes = ReadWords(aStream, ReadCount16(aStream, 2, "LangSys table"));
  TLayoutReadBudget::Charge(2 * int64_t(indexes.size()), "LangSys table", start);
  TLayoutReadBudget::ChargeObjects(int64_t(indexes.size()), "LangSys table", start);
  // 0xFFFF stands for no required feature. A required one is also added to the ordinary list, so
  // code that walks the list meets it.
  if (required != 0xFFFF)
    if (TOpenTypeFeature* feature = TableFeature(required)) {
      aLanguage->Features().Add(feature);
      aLanguage->SetRequiredFeature(feature);
    }
  // Unlike a bad lookup index in a feature, a feature index out of range is skipped without a
  // warning.
  for (uint16_t index : indexes)
    if (TOpenTypeFeature* feature = TableFeature(index)) aLanguage->Features().Add(feature);
}

// ---- feature variations

void TOpenTypeFeatureSetReader::ReadFeatureVariations(TStream& aStream) {
  const int64_t start = aStream.Position();
  ReadUInt16BE(aStream);
  ReadUInt16BE(aStream);
  const uint32_t count = ReadUInt32BE(aStream);
  if (count == 0) return;
  // The count has 32 bits, so this check must come before the vector is sized by it. Each record
  // takes eight bytes: two offsets from the start of this table.
  aStream.RequireRemaining(int64_t(count) * 8, "FeatureVariations");
  std::vector<std::pair<uint32_t, uint32_t>> records(count);
  for (auto& record : records) {
    record.first = ReadUInt32BE(aStream);
    record.second = ReadUInt32BE(aStream);
  }
  // Variations are added in record order, which matters because OpenType applies the first record
  // whose conditions hold.
  for (const auto& record : records) {
    TOpenTypeFeatureVariation* variation = fFeatureSet->Variations().AddVariation();
    aStream.SetPosition(start + int64_t(record.first));
    ReadConditionSet(aStream, variation);
    aStream.SetPosition(start + int64_t(record.second));
    ReadFeatureTableSubstitution(aStream, variation);
  }
}

void TOpenTypeFeatureSetReader::ReadConditionSet(TStream& aStream, TOpenTypeFeatureVariation* aVariation) {
  const int64_t start = aStream.Position();
  const uint32_t count = ReadCount16(aStream, 4, "ConditionSet");
  TLayoutReadBudget::Charge(4 * int64_t(count), "ConditionSet", start);
  TLayoutReadBudget::ChargeObjects(count, "ConditionSet", start);
  std::vector<uint32_t> offsets(count);
  for (uint32_t& offset : offsets) offset = ReadUInt32BE(aStream);
  TVariationAxes* axes = fFeatureSet->VariationAxes();
  for (uint32_t offset : offsets) {
    aStream.SetPosition(start + int64_t(offset));
    // Only condition format 1, a range on one axis, is read; other formats are passed over.
    if (ReadUInt16BE(aStream) != 1) continue;
    const uint16_t axisIndex = ReadUInt16BE(aStream);
    if (!axes || !axes->ValidAxisId(axisIndex)) continue;
    TVariationAxis* axis = nullptr;
    // The axis is matched by its location index and not by its place in the list, because axes
    // that are not in use are skipped.
    for (int i = 0; i < axes->Count() && !axis; ++i)
      if (axes->Items(i)->axisUsed && axes->Items(i)->LocationIndex() == axisIndex) axis = axes->Items(i);
    if (!axis) continue;
    // These are signed numbers with 14 fraction bits: 0x4000 reads as 1.0 and 0xE000 as -0.5.
    const double minValue = ReadF2Dot14(aStream);
    const double maxValue = ReadF2Dot14(aStream);
    aVariation->AddCondition(axis, minValue, maxValue);
  }
}

void TOpenTypeFeatureSetReader::ReadFeatureTableSubstitution(TStream& aStream, TOpenTypeFeatureVariation* aVariation) {
  const int64_t start = aStream.Position();
  ReadUInt16BE(aStream);
  ReadUInt16BE(aStream);
  const uint32_t count = ReadCount16(aStream, 6, "FeatureTableSubstitution");
  TLayoutReadBudget::Charge(6 * int64_t(count), "FeatureTableSubstitution", start);
  TLayoutReadBudget::ChargeObjects(count, "FeatureTableSubstitution", start);
  std::vector<std::pair<uint16_t, uint32_t>> records(count);
  for (auto& record : records) {
    record.first = ReadUInt16BE(aStream);
    record.second = ReadUInt32BE(aStream);
  }
  for (const auto& record : records) {
    // A missing original raises here, where ReadLangSys would skip the index, since a substitution
    // needs both of its features.
    TOpenTypeFeature* original = TableFeature(record.first);
    if (!original)
      throw EOTLFTableReaderException(
          QStringLiteral("A feature variation replaces feature %1, which the FeatureList lacks").arg(record.first), -1,
          start);
    // The alternate carries the tag of the feature it replaces and is added after the features of
    // the FeatureList, so the indexes in the remaining records still find their originals.
    TOpenTypeFeature* alternate = fFeatureSet->AddFeature(original->Tag());
    aStream.SetPosition(start + int64_t(record.second));
    ReadFeature(aStream, alternate);
    aVariation->Substitutions().AddSubstitution(original, alternate);
  }
}

}  // namespace qm
