/*
 * Reads the kernel's memory figures into three records of total, free, used and percent, and
 * writes them to an INI file. Update parses /proc/meminfo for the physical and paged records, then
 * works out the virtual one from the process limit and current size. Fill derives used and percent
 * for all three. A failure to read or parse raises before the virtual record is touched.
 */
#include "app/sysinfo.memory.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <sys/resource.h>

namespace qm {

namespace {

// Free is capped at the total so that the unsigned subtraction cannot wrap: free 10 of total 8
// gives free 8 and used 0. A total of 0 gives 0 percent instead of a division by zero.
void Fill(TMemoryInfo& aInfo, uint64_t aFree, uint64_t aTotal) {
  aInfo.Total = aTotal;
  aInfo.Free = aFree > aTotal ? aTotal : aFree;
  aInfo.Used = aInfo.Total - aInfo.Free;
  aInfo.Percent = aTotal ? static_cast<float>(static_cast<double>(aInfo.Used) / static_cast<double>(aTotal) * 100.0)
                         : 0.0f;
}

void WriteSection(QSettings& aIni, const QString& aSection, const TMemoryInfo& aInfo) {
  aIni.beginGroup(aSection);
  aIni.setValue(QStringLiteral("total"), QString::number(aInfo.Total));
  aIni.setValue(QStringLiteral("totalstr"), TSysInfoMemory::SizeText(aInfo.Total));
  aIni.setValue(QStringLiteral("free"), QString::number(aInfo.Free));
  aIni.setValue(QStringLiteral("freestr"), TSysInfoMemory::SizeText(aInfo.Free));
  aIni.setValue(QStringLiteral("used"), QString::number(aInfo.Used));
  aIni.setValue(QStringLiteral("usedstr"), TSysInfoMemory::SizeText(aInfo.Used));
  // Unlike the plain byte counts, the percentage follows the default locale, so its decimal
  // separator can vary.
  aIni.setValue(QStringLiteral("percent"), QLocale().toString(static_cast<double>(aInfo.Percent), 'f', 2));
  aIni.endGroup();
}

}  // namespace

TSysInfoMemory::TSysInfoMemory() { Update(); }

TSysInfoMemory::TSysInfoMemory(const QString& aMemInfoText) {
  if (!ParseMemInfo(aMemInfoText)) ClassRaiseError(QStringLiteral("Update: Failed to retrieve memory info"));
}

bool TSysInfoMemory::ParseMemInfo(const QString& aText) {
  // Multiline mode lets ^ and $ match at each line. Names with brackets, such as Active(anon), and
  // counts without a kB unit do not match and are skipped.
  static const QRegularExpression line(QStringLiteral("^(\\w+):\\s+(\\d+)\\s*kB$"),
                                       QRegularExpression::MultilineOption);
  uint64_t total = 0, available = 0, swapTotal = 0, swapFree = 0, commitLimit = 0, committed = 0;
  bool haveTotal = false, haveAvailable = false;
  auto it = line.globalMatch(aText);
  while (it.hasNext()) {
    const auto m = it.next();
    const uint64_t bytes = m.captured(2).toULongLong() * 1024u;
    const QString key = m.captured(1);
    if (key == QLatin1String("MemTotal")) {
      total = bytes;
      haveTotal = true;
    } else if (key == QLatin1String("MemAvailable")) {
      available = bytes;
      haveAvailable = true;
    } else if (key == QLatin1String("SwapTotal")) {
      swapTotal = bytes;
    } else if (key == QLatin1String("SwapFree")) {
      swapFree = bytes;
    } else if (key == QLatin1String("CommitLimit")) {
      commitLimit = bytes;
    } else if (key == QLatin1String("Committed_AS")) {
      committed = bytes;
    }
  }
  // Both figures are required; returning here leaves the records as they were.
  if (!haveTotal || !haveAvailable) return false;
  Fill(fPhysical, available, total);
  // The commit space: what memory and swap can still take.
  const uint64_t pagedTotal = commitLimit ? commitLimit : total + swapTotal;
  // With a limit of 8 GiB and 10 GiB committed, 0 is free, since the kernel may commit past the
  // limit. Without a limit, available memory plus free swap is used.
  const uint64_t pagedFree = commitLimit ? (committed < commitLimit ? commitLimit - committed : 0) : available + swapFree;
  Fill(fPaged, pagedFree, pagedTotal);
  return true;
}

void TSysInfoMemory::Update() {
  QFile file(QStringLiteral("/proc/meminfo"));
  if (!file.open(QIODevice::ReadOnly) || !ParseMemInfo(QString::fromLatin1(file.readAll())))
    ClassRaiseError(QStringLiteral("Update: Failed to retrieve memory info"));
  // The address space this process may use.
  rlimit limit{};
  uint64_t total = (uint64_t{1} << 47);
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) total = limit.rlim_cur;
  uint64_t used = 0;
  QFile status(QStringLiteral("/proc/self/statm"));
  // An unreadable file or an empty first field counts as 0 used.
  if (status.open(QIODevice::ReadOnly)) used = status.readAll().split(' ').value(0).toULongLong() * 4096u;
  Fill(fVirtual, used < total ? total - used : 0, total);
}

void TSysInfoMemory::ToIni(QSettings& aIniFile) const {
  WriteSection(aIniFile, QStringLiteral("memory.paged"), fPaged);
  WriteSection(aIniFile, QStringLiteral("memory.physical"), fPhysical);
  WriteSection(aIniFile, QStringLiteral("memory.virtual"), fVirtual);
}

QString TSysInfoMemory::SizeText(uint64_t aBytes) {
  static const char* const cPrefixes[] = {"Ki", "Mi", "Gi", "Ti", "Pi"};
  if (aBytes < 1024) return QString::number(aBytes) + QStringLiteral(" B");
  // 1536 is below 1024 * 1024, so it is divided by 1024 and gives 1.50 KiB.
  double power = 1024.0;
  for (const char* prefix : cPrefixes) {
    if (static_cast<double>(aBytes) < power * 1024.0)
      return QLocale().toString(static_cast<double>(aBytes) / power, 'f', 2) + QLatin1Char(' ') +
             QLatin1String(prefix) + QLatin1Char('B');
    power *= 1024.0;
  }
  return QString();
}

}  // namespace qm
