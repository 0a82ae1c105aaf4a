#pragma once
// A TrueType/OpenType collection ("ttcf" 1.0 or 2.0): the names, style values
// and outline type of every member without an import, and the split of the
// selected members into font files of their own. Collections come from the
// installed fonts as well as from the user, so the offset table is checked
// against the file before anything is read or allocated from it.
#include <QString>

#include <cstdint>
#include <functional>

#include "fontdata/generalfontinfo.h"
#include "foundation/classes.streams.h"

namespace qm {

class TProgressThreadEx;
class TTrueTypeCollection;

using TCollectionProgressEvent =
    std::function<void(TTrueTypeCollection* aSender, const QString& aActivity, int32_t aPercentage)>;

class TTrueTypeCollection {
 public:
  TTrueTypeCollection() = default;
  TTrueTypeCollection(const TTrueTypeCollection&) = delete;
  TTrueTypeCollection& operator=(const TTrueTypeCollection&) = delete;

  // At least 200 bytes, "ttcf" 1.0 or 2.0, and every member's offset inside
  // the file (aNumFonts is the declared count once the header reads). Never raises.
  static bool IsValidTrueTypeCollection(const QString& aFileName, uint32_t& aNumFonts);

  // One item per member in TheGeneralFontInfoList, every one with the joined
  // names as its registry name. A header that is not a collection's (tag,
  // version, no member) leaves the list empty without error; an offset table
  // that runs past the file, or a member past its end, raises FontException.
  void ExtractFontInfoFromFile(const QString& aFileName);
  void ExtractFontInfoFromStream(TStream& aStream);

  // Writes every member whose item is Selected to aDestFolder as
  // aDestPrefixFilename + its index + ".ttf", each through a temporary file.
  // The list must have been filled from the same collection. A prefix that
  // holds a path separator or ".." raises FontException before anything is read.
  void SaveExtractedTrueTypeFontsToFileFromFile(const QString& aFileName, const QString& aDestFolder,
                                               const QString& aDestPrefixFilename);
  void SaveExtractedTrueTypeFontsToFileFromStream(TStream& aStream, const QString& aDestFolder,
                                                 const QString& aDestPrefixFilename);

  TCollectionProgressEvent OnProgress;
  // The worker running a split (not owned); its termination is honoured
  // between the steps of a member.
  TProgressThreadEx* CallingThread = nullptr;
  TGeneralFontInfoList TheGeneralFontInfoList;
  int64_t FontDataSize() const { return fFontDataSize; }

 private:
  // The member offsets after a header check; empty when the header is not a
  // collection's. Raises when the offsets do not fit the stream.
  std::vector<uint32_t> ReadMemberOffsets(TStream& aStream);
  void Progress(const QString& aActivity, int32_t aPercentage);
  bool Terminated() const;

  int64_t fFontDataSize = 0;
};

}  // namespace qm
