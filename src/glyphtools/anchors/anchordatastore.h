#pragma once
// The process-wide anchor data and placement rules: "AnchorData.json" is
// found in the "Anchors" data folder on first use, loaded once, and kept with
// the reason why there is none. Main thread only.
#include <QString>

namespace qm {

class TSAAnchorData;
class TSAPlacementRules;

class TSAAnchorDataStore {
 public:
  TSAAnchorDataStore() = delete;

  // Each of these loads first when no load was attempted. The objects belong
  // to the store and do not outlive Reload or Release.
  static TSAAnchorData* Data();
  static TSAPlacementRules* Rules();
  static bool Loaded();
  static QString FileName();
  static QString LastError();

  static void Reload();
  // The next access loads again; FileName and LastError stay until then.
  static void Release();

  // At most this many lines of a file's problems stand in LastError; the
  // whole list goes to the log.
  static constexpr int MaxErrorLines = 20;
};

}  // namespace qm
