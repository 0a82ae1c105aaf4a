/*
 * Copies, compares, writes and reads the font-wide values as one flat binary record. Saving always
 * produces the current layout, while loading also accepts older ones by skipping fields that were
 * dropped and filling in those not yet stored. Comparison goes through the saved form, so it
 * covers exactly what saving writes. The limits and the name lists are handled in loops over two
 * ordered tables, and those orders are part of the stream format.
 */
#include "fontdata/fontglobalmetrics.h"

#include <array>
#include <cmath>

#include "foundation/classes.streams.h"

namespace qm {

namespace {

// Must equal the number of entries in the NameLists table, since copying, saving and loading loop
// up to it.
constexpr int cNameListCount = 14;

void Skip(TStream& aStream, int64_t aCount, const char* aWhat) {
  aStream.RequireRemaining(aCount, aWhat);
  aStream.Seek(aCount, TSeekOrigin::soCurrent);
}

// Undoes the cast to uint32_t made on saving: -1 is stored as 0xFFFFFFFF and comes back as -1.
int32_t ReadInt32Value(TStream& aStream) { return static_cast<int32_t>(ReadUInt32(aStream)); }

constexpr int cMaxpLimitCount = 7;

// The seven 'maxp' limits in stream order (const or not, as the object is).
template <class TMetrics>
auto MaxpLimits(TMetrics& aMetrics) {
  // Pointers rather than values, so that Assign and LoadFromStream can write through the array.
  // kOldMaxpLimits relies on the same order.
  return std::array{&aMetrics.fMaxZones,          &aMetrics.fMaxTwilightPoints, &aMetrics.fMaxStorage,
                    &aMetrics.fMaxFunctionDefs,   &aMetrics.fMaxInstructionDefs, &aMetrics.fMaxStackElements,
                    &aMetrics.fMaxSizeOfInstructions};
}

}  // namespace

TGlobalMetrics::TGlobalMetrics() = default;

// Casting const away is valid because this overload is only reached through a non-const object.
TSingleNameList* TGlobalMetrics::NameLists(int aIndex) {
  return const_cast<TSingleNameList*>(static_cast<const TGlobalMetrics*>(this)->NameLists(aIndex));
}

// aIndex must be 0 to 13. The table order is the order in the stream, so moving an entry would
// load names from existing streams into the wrong lists.
const TSingleNameList* TGlobalMetrics::NameLists(int aIndex) const {
  const TSingleNameList* lists[cNameListCount] = {
      &fFontName,      &fNameCopyright,  &fNameTrademark, &fNameDescription,           &fNameLicense,
      &fNameLicenseURL, &fNameVendor,    &fNameVendorURL, &fNameDesigner,              &fNameDesignerURL,
      &fNameSample,    &fNamePaletteBackgroundLight,      &fNamePaletteBackgroundDark, &fNameVarPostScriptPrefix};
  return lists[aIndex];
}

// Copies member by member, so a new field has to be added here as well as in SaveToStream and
// LoadFromStream.
void TGlobalMetrics::Assign(const TGlobalMetrics& aSource) {
  if (&aSource == this) return;
  fFontRevision = aSource.fFontRevision;
  fUnitsPerEm = aSource.fUnitsPerEm;
  fCreated = aSource.fCreated;
  fModified = aSource.fModified;
  fLowestRecPPEM = aSource.fLowestRecPPEM;
  fFlags = aSource.fFlags;
  fDataDlng = aSource.fDataDlng;
  fDataSlng = aSource.fDataSlng;
  const auto limits = MaxpLimits(*this);
  const auto sourceLimits = MaxpLimits(aSource);
  for (int i = 0; i < cMaxpLimitCount; ++i) *limits[i] = *sourceLimits[i];
  fFontEmbedding = aSource.fFontEmbedding;
  fCodePageRange1 = aSource.fCodePageRange1;
  fCodePageRange2 = aSource.fCodePageRange2;
  fUnicodeRange1 = aSource.fUnicodeRange1;
  fUnicodeRange2 = aSource.fUnicodeRange2;
  fUnicodeRange3 = aSource.fUnicodeRange3;
  fUnicodeRange4 = aSource.fUnicodeRange4;
  fVendID = aSource.fVendID;
  fUseTypoMetrics = aSource.fUseTypoMetrics;
  fLowerOpticalPointSize = aSource.fLowerOpticalPointSize;
  fUpperOpticalPointSize = aSource.fUpperOpticalPointSize;
  for (int i = 0; i < cNameListCount; ++i) NameLists(i)->Assign(*aSource.NameLists(i));
}

// Every saved field counts, the timestamps included: two objects that differ only in fModified are
// not equal.
bool TGlobalMetrics::Equals(const TGlobalMetrics& aOther) const {
  TMemoryStream mine, theirs;
  SaveToStream(mine);
  aOther.SaveToStream(theirs);
  return mine.Bytes() == theirs.Bytes();
}

void TGlobalMetrics::SaveToStream(TStream& aStream) const {
  // Built in memory first: a field that cannot be written leaves the caller's stream untouched.
  TMemoryStream buffer;
  WriteUInt32(buffer, cLayoutVersion);
  WriteFixedRecBE(buffer, fFontRevision);
  WriteUInt32(buffer, static_cast<uint32_t>(fUnitsPerEm));
  WriteInt64BE(buffer, fCreated);
  WriteInt64BE(buffer, fModified);
  WriteUInt32(buffer, static_cast<uint32_t>(fLowestRecPPEM));
  WriteUInt32(buffer, static_cast<uint32_t>(fFlags));
  WriteUTF16BEString(buffer, fDataDlng);
  WriteUTF16BEString(buffer, fDataSlng);
  for (const int32_t* limit : MaxpLimits(*this)) WriteUInt32(buffer, static_cast<uint32_t>(*limit));
  WriteUInt32(buffer, static_cast<uint32_t>(fFontEmbedding));
  // These six go through WriteInt32, unlike the neighbouring numbers, and LoadFromStream reads
  // them with ReadInt32; change both sides together.
  for (uint32_t v : {fCodePageRange1, fCodePageRange2, fUnicodeRange1, fUnicodeRange2, fUnicodeRange3, fUnicodeRange4})
    WriteInt32(buffer, static_cast<int32_t>(v));
  WriteTag(buffer, fVendID);
  WriteOneByte(buffer, fUseTypoMetrics ? 1 : 0);
  WriteUInt32(buffer, static_cast<uint32_t>(fLowerOpticalPointSize));
  WriteUInt32(buffer, static_cast<uint32_t>(fUpperOpticalPointSize));
  for (int i = 0; i < cNameListCount; ++i) NameLists(i)->SaveToStream(buffer);
  aStream.WriteBuffer(buffer.Bytes().constData(), buffer.Size());
}

// Versions 1 to 14 imply layout 0; for any other aVersion, 0 included, the layout number is read
// from the stream. The reads below must follow the order of the writes in SaveToStream.
void TGlobalMetrics::LoadFromStream(TStream& aStream, int32_t aVersion) {
  uint32_t layout;
  if (aVersion >= 1 && aVersion <= 14) {
    // The oldest layout: no version field, the revision as a Double.
    layout = 0;
    const double revision = ReadDouble(aStream);
    // NaN and infinity have no fixed-point form, so they are refused before the conversion.
    if (!std::isfinite(revision)) RaiseError(QStringLiteral("Global metrics: the font revision is not a number."));
    DoubleToFixedRec(fFontRevision, revision);
  } else {
    layout = ReadUInt32(aStream);
    fFontRevision = ReadFixedRecBE(aStream);
  }
  fUnitsPerEm = ReadInt32Value(aStream);
  fCreated = ReadInt64BE(aStream);
  fModified = ReadInt64BE(aStream);
  fLowestRecPPEM = ReadInt32Value(aStream);
  fFlags = ReadInt32Value(aStream);
  // Layouts 0 to 2 hold 12 bytes here that have no member now; they must be passed over to keep
  // the following reads aligned.
  if (layout < 3) Skip(aStream, 12, "global metrics");
  fDataDlng = ReadUTF16BEString(aStream);
  fDataSlng = ReadUTF16BEString(aStream);
  // Layouts before 5 did not store the 'maxp' limits: these were the fixed values.
  static constexpr int32_t kOldMaxpLimits[cMaxpLimitCount] = {2, 500, 1000, 300, 0, 10000, 30000};
  const auto limits = MaxpLimits(*this);
  // Before layout 5 this reads nothing from the stream: a layout 4 stream gets 10000 for
  // fMaxStackElements, the sixth entry.
  for (int i = 0; i < cMaxpLimitCount; ++i) *limits[i] = layout < 5 ? kOldMaxpLimits[i] : ReadInt32Value(aStream);
  if (layout < 3) Skip(aStream, 4, "global metrics");
  // Together with the skip above, layouts 0 and 1 pass over 22 bytes here, layout 2 passes over 4
  // and later ones none.
  if (layout < 2) Skip(aStream, 18, "global metrics");
  fFontEmbedding = ReadInt32Value(aStream);
  if (layout < 3) Skip(aStream, 4, "global metrics");
  fCodePageRange1 = static_cast<uint32_t>(ReadInt32(aStream));
  fCodePageRange2 = static_cast<uint32_t>(ReadInt32(aStream));
  fUnicodeRange1 = static_cast<uint32_t>(ReadInt32(aStream));
  fUnicodeRange2 = static_cast<uint32_t>(ReadInt32(aStream));
  fUnicodeRange3 = static_cast<uint32_t>(ReadInt32(aStream));
  fUnicodeRange4 = static_cast<uint32_t>(ReadInt32(aStream));
  fVendID = ReadTag(aStream);
  // Earlier layouts have no byte for this, so the member keeps its value, which is true in a newly
  // constructed object.
  if (layout >= 4) fUseTypoMetrics = ReadOneByte(aStream) != 0;
  fLowerOpticalPointSize = ReadInt32Value(aStream);
  fUpperOpticalPointSize = ReadInt32Value(aStream);
  if (layout >= 2)
    for (int i = 0; i < cNameListCount; ++i) NameLists(i)->LoadFromStream(aStream);
}

}  // namespace qm
