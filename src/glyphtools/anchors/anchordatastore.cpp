/*
 * Loads the anchor file once and serves the resulting objects, path and error text from one shared
 * state. Every getter first runs EnsureAnchorDataLoaded, directly or through Data, and then reads
 * that state. A failed attempt still counts as an attempt, so it is not repeated until Release or
 * Reload clears the flag. Errors in either the data or the rules leave both pointers null.
 */
#include "glyphtools/anchors/anchordatastore.h"

#include <QStringList>

#include <algorithm>
#include <memory>

#include "foundation/debug.logging.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.format.h"
#include "glyphtools/anchors/anchordata.h"
#include "glyphtools/anchors/placementrules.h"

namespace qm {

namespace {

struct TStoreState {
  bool Attempted = false;
  std::unique_ptr<TSAAnchorData> Data;
  std::unique_ptr<TSAPlacementRules> Rules;
  QString FileName;
  QString LastError;
};

TStoreState& State() {
  static TStoreState state;  // freed at program end
  return state;
}

// The lines, each ended by CR LF; a long list is cut so that a message box
// stays readable, and the whole of it is logged.
QString ErrorsText(const QString& aFileName, const QStringList& aErrors) {
  QString text;
  // With 25 errors, 20 lines are shown and "and 5 more" follows them.
  const int shown = std::min<int>(int(aErrors.size()), TSAAnchorDataStore::MaxErrorLines);
  for (int i = 0; i < shown; ++i) text += aErrors[i] + QStringLiteral("\r\n");
  if (aErrors.size() > shown)
    text += FormatInvariantText("and %d more", {int(aErrors.size()) - shown}) + QStringLiteral("\r\n");
  for (const QString& line : aErrors) TLogCollector::LogWarning(QStringLiteral("%s: %s"), {aFileName, line});
  return text;
}

void EnsureAnchorDataLoaded() {
  TStoreState& s = State();
  if (s.Attempted) return;
  // Set before the work starts, so that the early returns below count as done too and a missing
  // file is not searched for on each access.
  s.Attempted = true;
  s.LastError.clear();
  s.FileName.clear();
  const QString dataFile = QStringLiteral("AnchorData.json");
  QString path;
  if (!TSystemUtils::GetBestDataPath(QStringLiteral("Anchors"), dataFile, path)) {
    // The path is kept even on failure, so that FileName can tell where the search ended.
    s.FileName = path;
    s.LastError = FormatInvariantText("%s was not found (looked last in \"%s\")", {dataFile, path});
    return;
  }
  s.FileName = path;
  auto data = std::make_unique<TSAAnchorData>();
  if (!data->LoadFromFile(path)) {
    s.LastError = FormatInvariantText("%s failed to load: %s", {path, ErrorsText(path, data->Errors())});
    return;
  }
  // A load that succeeds but records errors is refused as a whole: s.Data stays null.
  if (data->ErrorCount() > 0) {
    s.LastError = FormatInvariantText("%s loaded with %d error(s): %s",
                                      {path, data->ErrorCount(), ErrorsText(path, data->Errors())});
    return;
  }
  s.Data = std::move(data);
  auto rules = std::make_unique<TSAPlacementRules>();
  // False without errors leaves the data in use, with null Rules and an empty LastError; false
  // with errors drops the data as well.
  if (rules->LoadFromFile(path)) {
    s.Rules = std::move(rules);
  } else if (!rules->Errors().isEmpty()) {
    s.LastError =
        FormatInvariantText("%s: placement rules failed to load: %s", {path, ErrorsText(path, rules->Errors())});
    s.Data.reset();
  }
}

}  // namespace

TSAAnchorData* TSAAnchorDataStore::Data() {
  EnsureAnchorDataLoaded();
  return State().Data.get();
}

TSAPlacementRules* TSAAnchorDataStore::Rules() {
  EnsureAnchorDataLoaded();
  return State().Rules.get();
}

bool TSAAnchorDataStore::Loaded() { return Data() != nullptr; }

QString TSAAnchorDataStore::FileName() {
  EnsureAnchorDataLoaded();
  return State().FileName;
}

QString TSAAnchorDataStore::LastError() {
  EnsureAnchorDataLoaded();
  return State().LastError;
}

// Clearing Attempted is what lets the next getter load again.
void TSAAnchorDataStore::Release() {
  TStoreState& s = State();
  s.Rules.reset();
  s.Data.reset();
  s.Attempted = false;
}

void TSAAnchorDataStore::Reload() {
  Release();
  EnsureAnchorDataLoaded();
}

}  // namespace qm
