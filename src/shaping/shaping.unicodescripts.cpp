#include "shaping/shaping.unicodescripts.h"

#include <QFileInfo>
#include <QHash>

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
  // A missing file leaves no ranges of an earlier load behind.
  if (!QFileInfo::exists(aFileName)) {
    LoadFromStrings({});
    return;
  }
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

TCodePointTableLoads gScriptLoads;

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

}  // namespace

void TUnicodeScripts::LoadFromStrings(const QStringList& aLines) {
  const TCodePointTableLoads::TLoad load(gScriptLoads);
  fItems.clear();
  fItems.reserve(size_t(aLines.size()));
  // Some 2,000 ranges name fewer than 200 scripts: they share one string each.
  QHash<QString, QString> names;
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
      const QString name = UnicodeScriptDisplayName(value);
      auto shared = names.constFind(name);
      if (shared == names.cend()) shared = names.insert(name, name);
      script.Name = *shared;
      script.Script = ScriptTagFromUnicodeScriptName(value);
      if (std::find(fScripts.begin(), fScripts.end(), script.Script) == fScripts.end())
        fScripts.push_back(script.Script);
      fItems.push_back(std::move(script));
    } catch (const std::exception&) {
      // A bad line is skipped.
    }
  }
  // Comment lines leave room behind.
  if (fItems.capacity() - fItems.size() > fItems.size() / 8) fItems.shrink_to_fit();
  SortByUnicodeCodePoint();
}

// The thread keeps its last answers for the list asked: text asks for
// every character it takes.
const TUnicodeScript* TUnicodeScripts::GetScriptBlock(int32_t aCodepoint) const {
  if (aCodepoint < 0) return FindBlock(fItems, aCodepoint);
  return tScriptAnswers.Answer(
      uint32_t(aCodepoint), [this] { return TCodePointTableKey{this, fItems.data(), fItems.size(), gScriptLoads.Count()}; },
      [this](uint32_t aCode) { return FindBlock(fItems, int32_t(aCode)); });
}

bool TUnicodeScripts::LookupScriptRange(int32_t aCodepoint, QString& aName, TOpenTypeScriptTag& aScript) const {
  const TUnicodeScript* s = GetScriptBlock(aCodepoint);
  if (!s) return false;
  aName = s->Name;
  aScript = s->Script;
  return true;
}

}  // namespace qm
