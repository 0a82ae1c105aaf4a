#pragma once
// The lookup plan of a GSUB or GPOS writer: every lookup of the set encoded
// once for measuring, the lookups equal to an earlier one (which share its
// Lookup table), and the lookups that become Extension lookups so that every
// 16-bit offset from a Lookup table to its subtables fits. Lookups of an
// unknown type are always Extension lookups: their bytes are written as
// read, behind everything else. The encoded bytes and what their store
// calls left in the lookup's packer are kept, so that the writer need not
// encode the subtables again.
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "layout/otlf.tableoptimizer.h"

namespace qm {

class TAbstractFeatureSetLookup;
class TAbstractFeatureSetLookupSub;
class TGlyphClass;
class TOpenTypeFeatureSet;
class TTableOptimizer;

class TLookupSub {
 public:
  explicit TLookupSub(TAbstractFeatureSetLookupSub* aLookupSub) : fLookupSub(aLookupSub) {}

  TAbstractFeatureSetLookupSub* LookupSub() const { return fLookupSub; }
  // The subtable's bytes as the plan wrote them, placeholders and all.
  TMemoryStream& Stream() { return fStream; }
  int64_t Size() const { return int64_t(fStream.Bytes().size()); }
  // The entries its store calls made in its lookup's packer.
  int32_t FirstEntry() const { return fFirstEntry; }
  int32_t LastEntry() const { return fLastEntry; }
  // Set by the writer for Extension subtables: the real subtable's place in
  // the extension area and the 8-byte Extension subtable's in the subtable
  // area.
  int64_t ExtensionOffset = 0;
  int64_t LookupOffset = 0;

 private:
  friend class TLookupObjectList;
  TAbstractFeatureSetLookupSub* fLookupSub;  // not owned
  TMemoryStream fStream;
  int32_t fFirstEntry = 0;
  int32_t fLastEntry = 0;
};

class TLookup {
 public:
  explicit TLookup(TAbstractFeatureSetLookup* aLookup) : fLookup(aLookup) {}

  TAbstractFeatureSetLookup* Lookup() const { return fLookup; }
  // The encoded subtables without the parts they leave to the packer.
  int64_t Size() const { return fSize; }
  // The parts the subtables left to the packer.
  int64_t OptiSize() const { return fOptiSize; }
  // The earlier entry whose lookup equals this one, or none.
  TLookup* Dupe() const { return fDupe; }
  int32_t Count() const { return int32_t(fSubs.size()); }
  TLookupSub& Sub(int32_t aIndex) const { return *fSubs.at(size_t(aIndex)); }
  // What making this lookup an Extension moves out of the 16-bit area.
  int64_t Saving() const { return fSize + fOptiSize - 8 * int64_t(Count()); }
  // 6 + 2 per subtable + 2 with a mark filtering set.
  int32_t HeaderSize() const;
  // The lookup's filter class, written as a mark filtering set; none for a
  // lookup without subtables, which runs nothing: a reader leaves such a
  // lookup out, and the sets are numbered as the lookups it keeps name them.
  TGlyphClass* FilterSet() const;
  // What the subtables' store calls left to the packer, in the plan's own
  // packer (null for duplicates): the writer takes the entries over where
  // it would make the same calls again.
  TTableOptimizer* Packer() const { return fPacker.get(); }

  bool Extended = false;
  // Where the writer put the Lookup table in the lookup stream.
  int64_t Offset = 0;

 private:
  friend class TLookupObjectList;
  TAbstractFeatureSetLookup* fLookup;  // not owned
  TLookup* fDupe = nullptr;
  int64_t fSize = 0;
  int64_t fOptiSize = 0;
  std::vector<std::unique_ptr<TLookupSub>> fSubs;
  std::unique_ptr<TTableOptimizer> fPacker;
};

class TLookupObjectList {
 public:
  // One entry per lookup of the set, in its order, but those left out.
  // Raises EOTLFTableWriterException when the lookups' subtables together
  // pass what the 32-bit offsets of a table can reach. The set is prepared
  // for saving (PrepareForSave), as the writer does first: lookups of the
  // kinds that then encode without writing outside their subtables are
  // encoded on several threads.
  void Build(TOpenTypeFeatureSet& aFeatureSet,
             const std::unordered_set<const TAbstractFeatureSetLookup*>& aLeftOut = {});

  int32_t Count() const { return int32_t(fItems.size()); }
  TLookup& Items(int32_t aIndex) const { return *fItems.at(size_t(aIndex)); }
  // The Lookup tables of the entries written (not duplicates).
  int32_t LookupHeaderSize() const { return fLookupHeaderSize; }
  // By how many percent, in steps of 5, the Lookup tables alone exceed
  // 65535 bytes; 0 or less when they fit.
  int32_t OverrunPercentage() const { return fOverrunPercentage; }
  // The subtable area before the shared parts: the subtables written
  // directly and 8 bytes per subtable of every Extension lookup.
  int64_t OptimizerOffset() const { return fOptimizerOffset; }

  // Lookups of an unknown type are never written in place.
  static bool MustExtend(const TAbstractFeatureSetLookup* aLookup);
  // Same lookup and, for unknown lookups, the same lookup type.
  static bool SameLookup(const TAbstractFeatureSetLookup* aA, const TAbstractFeatureSetLookup* aB);

 private:
  // The lookup's subtables encoded into their own streams and a packer of
  // the entry's own.
  static void Encode(TLookup& aEntry);

  std::vector<std::unique_ptr<TLookup>> fItems;
  int32_t fLookupHeaderSize = 0;
  int32_t fOverrunPercentage = 0;
  int64_t fOptimizerOffset = 0;
};

// The OpenType lookup type a lookup is written with: the type of its
// internal number, the kept type of an unknown lookup, 0 when there is none.
uint16_t OpenTypeLookupTypeOf(const TAbstractFeatureSetLookup* aLookup);

}  // namespace qm
