#include "shaping/shaping.unicodescripts.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>

#include "fontdata/adobeglyphlistunit.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/utils.codepointanswers.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.format.h"

namespace qm {

TUnicodeScripts* UnicodeScripts = nullptr;

QString UnicodeScriptDisplayName(const QString& aValue) {
  if (aValue == QLatin1String("Phags_Pa")) return QStringLiteral("Phags-Pa");
  return QString(aValue).replace(QLatin1Char('_'), QLatin1Char(' '));
}

void TUnicodeScripts::LoadFromFile(const QString& aFileName) {
  if (!QFileInfo::exists(aFileName)) return;
  // A file that exists but cannot be read is an error the caller reports.
  TFileStream stream(aFileName, TFileMode::fmOpenRead);
  LoadFromStream(stream);
}

void TUnicodeScripts::LoadFromStream(TStream& aStream) { LoadFromStrings(ReadTextLinesDetect(aStream.ReadAll())); }

void TUnicodeScripts::SortByUnicodeCodePoint() {
  std::stable_sort(fItems.begin(), fItems.end(),
                   [](const TUnicodeScript& a, const TUnicodeScript& b) { return a.StartCode < b.StartCode; });
}

TOpenTypeScriptTag TUnicodeScripts::GetScript(int32_t aCodepoint) const {
  const TUnicodeScript* s = GetScriptBlock(aCodepoint);
  return s ? s->Script : ScriptNone;
}

namespace {

// Moved at the start and the end of every load of any list.
std::atomic<uint64_t> gScriptLoads{0};

struct TScriptLoad {
  TScriptLoad() { gScriptLoads.fetch_add(1, std::memory_order_relaxed); }
  ~TScriptLoad() { gScriptLoads.fetch_add(1, std::memory_order_relaxed); }
};

constinit thread_local TCodePointAnswers<const TUnicodeScript*> tScriptAnswers;

// Out of line, so a kept answer is given without a frame.
[[gnu::noinline]] const TUnicodeScript* FindBlock(const std::vector<TUnicodeScript>& aItems, int32_t aCodepoint) {
  int64_t lo = 0, hi = static_cast<int64_t>(aItems.size()) - 1;
  while (lo <= hi) {
    const int64_t mid = (lo + hi) >> 1;
    const TUnicodeScript& s = aItems[static_cast<size_t>(mid)];
    if (aCodepoint < s.StartCode)
      hi = mid - 1;
    else if (aCodepoint > s.EndCode)
      lo = mid + 1;
    else
      return &s;
  }
  return nullptr;
}

[[gnu::noinline]] const TUnicodeScript* BlockAndKeep(const TUnicodeScripts* aScripts,
                                                     const std::vector<TUnicodeScript>& aItems, uint64_t aLoads,
                                                     int32_t aCodepoint) {
  tScriptAnswers.Bind(aScripts, aItems.data(), aItems.size(), aLoads);
  const TUnicodeScript* found = FindBlock(aItems, aCodepoint);
  tScriptAnswers.Store(uint32_t(aCodepoint), found);
  return found;
}

}  // namespace

void TUnicodeScripts::LoadFromStrings(const QStringList& aLines) {
  const TScriptLoad load;
  fItems.clear();
  for (const QString& line : aLines) {
    try {
      const qsizetype semi = line.indexOf(QLatin1Char(';'));
      // A line without ";" is a code-point field alone (a range without script).
      const QString first = semi < 0 ? line : line.left(semi);
      if (first.isEmpty() || first.startsWith(QLatin1Char('#'))) continue;
      const qsizetype dots = first.indexOf(QLatin1String(".."));
      const int32_t start = ReadHexNumber(Trim(dots < 0 ? first : first.left(dots)));
      const int32_t end = dots < 0 ? start : ReadHexNumber(Trim(first.mid(dots + 2)));
      if (start < 0 || end < start) continue;
      QString value = semi < 0 ? QString() : line.mid(semi + 1);
      const qsizetype hash = value.indexOf(QLatin1Char('#'));
      if (hash >= 0) value.truncate(hash);
      value = Trim(value);
      TUnicodeScript script;
      script.StartCode = start;
      script.EndCode = end;
      script.Name = UnicodeScriptDisplayName(value);
      script.Script = ScriptTagFromUnicodeScriptName(value);
      if (std::find(fScripts.begin(), fScripts.end(), script.Script) == fScripts.end())
        fScripts.push_back(script.Script);
      fItems.push_back(std::move(script));
    } catch (const std::exception&) {
      // A bad line is skipped.
    }
  }
  SortByUnicodeCodePoint();
}

// The thread keeps its last answers for the list asked: text asks for
// every character it takes.
const TUnicodeScript* TUnicodeScripts::GetScriptBlock(int32_t aCodepoint) const {
  if (aCodepoint < 0) return FindBlock(fItems, aCodepoint);
  const uint64_t loads = gScriptLoads.load(std::memory_order_relaxed);
  if (const TUnicodeScript* const* kept =
          tScriptAnswers.FindFor(this, fItems.data(), fItems.size(), loads, uint32_t(aCodepoint)))
    return *kept;
  return BlockAndKeep(this, fItems, loads, aCodepoint);
}

bool TUnicodeScripts::LookupScriptRange(int32_t aCodepoint, QString& aName, TOpenTypeScriptTag& aScript) const {
  const TUnicodeScript* s = GetScriptBlock(aCodepoint);
  if (!s) return false;
  aName = s->Name;
  aScript = s->Script;
  return true;
}

}  // namespace qm
