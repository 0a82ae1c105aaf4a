// System information, the class factory and the program's version.
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

#include "app/module.versioninfo.h"
#include "app/sysinfo.memory.h"
#include "app/sysinfo.os.h"

namespace qm {
namespace {

// A module that writes nothing; it is here only to be registered under two names.
struct TToyModule : TSystemInfoModule {
  QM_OBJECTEX(TToyModule, Exception)
 public:
  void ToIni(QSettings&) const override {}
};

// What aAction raises, "<class>: <message>".
template <class F>
QString RaisedText(F&& aAction) {
  // An empty text means that nothing was raised, so it can never match one of the expected
  // messages.
  try {
    aAction();
  } catch (const Exception& e) {
    return QString::fromLatin1(e.ClassName()) + QStringLiteral(": ") + e.Message();
  }
  return QString();
}

TEST(ClassFactoryTest, RegistersByNameWithoutCaseAndTellsEveryMisuse) {
  using F = TSystemInfoFactory;
  // The registry is shared by the whole process, so it is emptied first. Otherwise the "Empty
  // factory" texts could not be reached.
  F::UnRegisterAll();
  const auto toy = F::ClassOf<TToyModule>();
  const QString prefix = QStringLiteral("EClassFactoryException: TClassFactory.");
  EXPECT_EQ(RaisedText([] { F::FindClassType(QStringLiteral("memory")); }),
            prefix + QStringLiteral("FindClassType: Empty factory, cannot create instance"));
  EXPECT_EQ(RaisedText([] { F::UnRegisterClass(QStringLiteral("memory")); }),
            prefix + QStringLiteral("UnRegisterClass: Empty factory, cannot unregister"));
  // This registers "memory" and "os". From here on an unknown name gives the "not registered"
  // texts instead of the "Empty factory" ones.
  RegisterSystemInfoModules();
  EXPECT_TRUE(F::Registered(QStringLiteral("MEMORY")));
  EXPECT_EQ(RaisedText([] { RegisterSystemInfoModules(); }),
            prefix + QStringLiteral("RegisterClass: Class already registered \"memory\""));
  EXPECT_EQ(RaisedText([] { F::FindClassType(QStringLiteral("disk")); }),
            prefix + QStringLiteral("FindClassType: Class not registered \"disk\""));
  EXPECT_EQ(RaisedText([] { F::UnRegisterClass(QStringLiteral("disk")); }),
            prefix + QStringLiteral("UnRegisterClass: Class not registered, cannot unregister"));
  EXPECT_EQ(RaisedText([] { F::RegisteredClasses(nullptr); }),
            prefix + QStringLiteral("RegisteredClasses: Cannot store registered classes into a nil pointer"));
  // One class under two names counts as two entries, so the list below has four: memory, os, toy
  // and toy2.
  F::RegisterClass({QStringLiteral("toy"), QStringLiteral("toy2")}, toy);
  QList<QPair<QString, F::TClass>> classes;
  F::RegisteredClasses(&classes);
  ASSERT_EQ(classes.size(), 4);
  EXPECT_EQ(classes[0].first, QStringLiteral("memory"));
  // The name is looked up without regard to case, so "Os" finds the class registered as "os".
  EXPECT_EQ(QString::fromLatin1(F::CreateInstance(QStringLiteral("Os"))->GetClassName()), QStringLiteral("TSysInfoOS"));
  F::UnRegisterClass(toy);  // every name of the class
  EXPECT_FALSE(F::Registered(QStringLiteral("toy2")));
  // With both toy names gone, memory and os are the last entries, and removing them brings back
  // the "Empty factory" text.
  UnregisterSystemInfoModules();
  EXPECT_EQ(RaisedText([] { F::FindClassType(QStringLiteral("os")); }),
            prefix + QStringLiteral("FindClassType: Empty factory, cannot create instance"))
      << "the last name freed the registry";
}

TEST(SysInfoTest, MemoryFromMeminfoAndItsSizeTexts) {
  // The size texts below expect a decimal point, which the C locale guarantees. The system locale
  // is set again at the end.
  QLocale::setDefault(QLocale::c());
  const TSysInfoMemory memory(QStringLiteral("MemTotal:       16777216 kB\nMemFree:  100 kB\n"
                                             "MemAvailable:    4194304 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n"
                                             "CommitLimit:     8388608 kB\nCommitted_AS:    2097152 kB\n"));
  // Values in kB are multiplied by 1024: 16777216 kB is 16 GiB, or 16 shifted left by 30 in bytes.
  EXPECT_EQ(memory.Physical().Total, uint64_t{16} << 30);
  // Free comes from MemAvailable, 4194304 kB or 4 GiB, and not from the 100 kB of MemFree. Used is
  // then 16 - 4 = 12 GiB, and 12 / 16 gives 75 percent.
  EXPECT_EQ(memory.Physical().Free, uint64_t{4} << 30);
  EXPECT_EQ(memory.Physical().Used, uint64_t{12} << 30);
  EXPECT_FLOAT_EQ(memory.Physical().Percent, 75.0f);
  EXPECT_EQ(memory.Paged().Total, uint64_t{8} << 30);
  // Paged memory takes its total from CommitLimit. The 2 GiB of Committed_AS are the used part, so
  // 8 - 2 leaves 6 GiB free.
  EXPECT_EQ(memory.Paged().Free, uint64_t{6} << 30);
  EXPECT_THROW(TSysInfoMemory(QStringLiteral("nothing here")), ESysInfoException);
  // Plain bytes have no decimals, larger units have two: 1536 / 1024 is "1.50 KiB". PiB is the
  // largest unit, so 1 shifted left by 60, which is 1024 PiB, gives an empty text.
  const std::vector<std::pair<uint64_t, QString>> sizes = {
      {0, QStringLiteral("0 B")},
      {512, QStringLiteral("512 B")},
      {1536, QStringLiteral("1.50 KiB")},
      {uint64_t{16} << 30, QStringLiteral("16.00 GiB")},
      {uint64_t{3} << 50, QStringLiteral("3.00 PiB")},
      {uint64_t{1} << 60, QString()},
  };
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(TSysInfoMemory::SizeText(bytes), text) << bytes;
  QTemporaryDir folder;
  {
    // The inner scope ends this QSettings, which writes the file before the second one reads it.
    QSettings ini(folder.filePath(QStringLiteral("m.ini")), QSettings::IniFormat);
    memory.ToIni(ini);
  }
  QSettings ini(folder.filePath(QStringLiteral("m.ini")), QSettings::IniFormat);
  EXPECT_EQ(ini.value(QStringLiteral("memory.physical/totalstr")).toString(), QStringLiteral("16.00 GiB"));
  EXPECT_EQ(ini.value(QStringLiteral("memory.physical/percent")).toString(), QStringLiteral("75.00"));
  // The totalstr key holds a readable size, while used holds the plain byte count, here
  // 2147483648.
  EXPECT_EQ(ini.value(QStringLiteral("memory.paged/used")).toString(), QString::number(uint64_t{2} << 30));
  QLocale::setDefault(QLocale::system());
}

TEST(SysInfoTest, ThisMachinesMemoryAndSystemLines) {
  const TSysInfoMemory memory;
  QFile meminfo(QStringLiteral("/proc/meminfo"));
  ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
  const QString first = QString::fromLatin1(meminfo.readLine());  // MemTotal: n kB
  // Skipping empty parts removes the run of spaces after "MemTotal:", so part 1 is the number.
  // Were it missing, value(1) would give an empty string and the total would be 0.
  const uint64_t total = first.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(1).toULongLong() * 1024u;
  EXPECT_EQ(memory.Physical().Total, total);
  EXPECT_GT(memory.Virtual().Total, 0u);
  const TSysInfoOS os;
  // This holds only on a 64-bit system.
  EXPECT_EQ(os.Architecture(), 64);
  EXPECT_FALSE(os.MajorName().isEmpty());
  EXPECT_TRUE(TSysInfoOS::OneLineDescription().contains(QSysInfo::kernelVersion()));
  const TSysInfoOS debian(QStringLiteral("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
                                         "VERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\nID=debian\n"));
  // The quotes around the value in the text are not part of the name.
  EXPECT_EQ(debian.FullOSName(), QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
  // An empty text is accepted here and gives a fallback name, whereas TSysInfoMemory raises when
  // its text has none of the expected lines.
  EXPECT_EQ(TSysInfoOS(QString()).FullOSName(), QStringLiteral("Unknown"));
}

TEST(VersionInfoTest, TheProgramsVersionComesFromTheBuild) {
  const TVersionInfo& info = ModuleVersionInfo();
  EXPECT_EQ(info.FileVersionEx.Major, 16);
  EXPECT_EQ(info.FileVersionEx.ToString(), QStringLiteral("16.0.0.0"));
  EXPECT_EQ(info.FileVersion, QStringLiteral("16.0.0.0"));
  EXPECT_EQ(info.ProductName, QStringLiteral("Quillmark"));
  // The major number sits above the lowest 48 bits of the packed value. The other three parts are
  // 0, so nothing else is set.
  EXPECT_EQ(info.FileVersionEx.Version(), uint64_t{16} << 48);
}

}  // namespace
}  // namespace qm
