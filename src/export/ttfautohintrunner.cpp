/*
 * Runs ttfautohint as a child process and turns its text output into rising progress values and
 * one final result. HintFont reads the options, completes the argument list and starts the run;
 * OnData then scans each chunk of output, and Done reports the end. The Hint method wraps this in
 * a blocking call: callbacks on the runner's thread store what they hear under a mutex, and a
 * polling loop passes it on from the caller's thread.
 */
#include "export/ttfautohintrunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <mutex>
#include <vector>

#include "document/utils.meminifileex.h"
#include "platform/folders.h"
#include "platform/launcher.h"

namespace qm {

namespace {

const QString kProgram = QStringLiteral("ttfautohint");

QString Section() { return QString::fromLatin1(TTTFAutoHintRunner::kSection); }

// Only the word "true" counts, in any case and with outer spaces dropped. A key set to "yes" or
// "1" reads as false even where the default is true.
bool IsTrue(const TMemIniFile& aConfig, const char* aKey, const char* aDefault) {
  return aConfig.ReadString(Section(), QString::fromLatin1(aKey), QString::fromLatin1(aDefault))
             .trimmed()
             .compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

QString Unsigned(const TMemIniFile& aConfig, const char* aKey, int32_t aDefault) {
  return QString::number(uint32_t(aConfig.ReadInteger(Section(), QString::fromLatin1(aKey), aDefault)));
}

}  // namespace

// The program path is settled here, while HintFont reads the file again for the switches, so an
// edit between the two changes the switches only.
TTTFAutoHintRunner::TTTFAutoHintRunner() : fCFGName(ConfigFileName()) {
  TMemIniFile config;
  ReadConfig(fCFGName, config);
  SetFileName(ProgramPath(config));
}

// The runner's thread calls this class's overrides and uses its members, so the run has to end
// before they are destroyed; the base destructor would be too late.
TTTFAutoHintRunner::~TTTFAutoHintRunner() { TerminateAndWait(); }

QString TTTFAutoHintRunner::ConfigFileName() {
  return platform::SettingsFolder() + QStringLiteral("/ttfautohint.ini");
}

void TTTFAutoHintRunner::ReadConfig(const QString& aFileName, TMemIniFile& aConfig) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) return;
  // "\r\n" stands first in the pattern so that a Windows line end splits once and adds no empty
  // line.
  aConfig.SetStrings(QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))));
}

QString TTTFAutoHintRunner::ProgramPath(const TMemIniFile& aConfig) {
  const QString named = aConfig.ReadString(Section(), QStringLiteral("program"), QString()).trimmed();
  if (!named.isEmpty() && QFileInfo(named).isAbsolute()) return QDir::cleanPath(named);
  const QString found = platform::FindProgram(kProgram);
  return found.isEmpty() ? kProgram : found;
}

// The switches with a value are passed even when the file does not name them, using the defaults
// here; the plain ones appear only when true.
QStringList TTTFAutoHintRunner::ConfigArguments(const TMemIniFile& aConfig) {
  QStringList args;
  if (IsTrue(aConfig, "latin-fallback", "false")) args << QStringLiteral("--latin-fallback");
  args << QStringLiteral("--hinting-limit=") + Unsigned(aConfig, "hinting-limit", 200);
  if (IsTrue(aConfig, "ignore-restrictions", "true")) args << QStringLiteral("--ignore-restrictions");
  args << QStringLiteral("--hinting-range-min=") + Unsigned(aConfig, "hinting-range-min", 8);
  args << QStringLiteral("--hinting-range-max=") + Unsigned(aConfig, "hinting-range-max", 50);
  if (IsTrue(aConfig, "no-info", "true")) args << QStringLiteral("--no-info");
  args << QStringLiteral("--stem-width-mode=") +
              aConfig.ReadString(Section(), QStringLiteral("stem-width-mode"), QStringLiteral("qsq"));
  args << QStringLiteral("--increase-x-height=") + Unsigned(aConfig, "increase-x-height", 14);
  // Split like a command line, never through a shell: one text holding two
  // switches would reach the program as one argument it rejects.
  args << platform::SplitParameters(
      aConfig.ReadString(Section(), QStringLiteral("extraparams"), QString()).trimmed());
  return args;
}

void TTTFAutoHintRunner::HintFont(const QString& aInputFileName, const QString& aOutputFileName) {
  TMemIniFile config;
  ReadConfig(fCFGName, config);
  Parameters() << QStringLiteral("--verbose") << ConfigArguments(config) << aInputFileName << aOutputFileName;
  Start();
}

// Each chunk serves two readers. Text gathers in fWriteData until a blank chunk hands it to
// OnWriteComplete, while the percentage search keeps its own buffer.
void TTTFAutoHintRunner::OnData(const QByteArray& aChunk) {
  if (aChunk.trimmed().isEmpty()) {
    if (!fWriteData.isEmpty() && OnWriteComplete) OnWriteComplete(fWriteData);
    fWriteData.clear();
  } else {
    fWriteData += aChunk;
  }
  // The percentages are read from the output as a whole, whatever its
  // chunking: ttfautohint prints " 10% 20% ... 90%" on one line.
  fProgressText += aChunk;
  static const QRegularExpression percent(QStringLiteral("(\\d+)%"));
  // Latin-1 maps each byte to one character, so a match position in the text is also a byte
  // position in fProgressText. A chunk ending in "4" followed by one starting with "0%" is thus
  // read as 40.
  const QString text = QString::fromLatin1(fProgressText);
  qsizetype consumed = 0;
  auto it = percent.globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    consumed = match.capturedEnd();
    const int value = match.captured(1).toInt();
    // Progress only rises: 10, 20, 20, 15, 30 is reported as 10, 20, 30. The starting value of -1
    // lets a first 0 through.
    if (value <= 100 && value > fLastProgress) {
      fLastProgress = value;
      DoHintingProgress(uint8_t(value));
    }
  }
  // Digits at the end may be the start of a percentage in the next chunk.
  fProgressText = fProgressText.mid(consumed).right(16);
}

// A successful run whose last printed value was 90 still reports 100, and does so before the final
// result. A failed run stays at its last value.
void TTTFAutoHintRunner::Done(uint32_t aExitCode, const QString& aError) {
  if (aExitCode == 0 && fLastProgress < 100) {
    fLastProgress = 100;
    DoHintingProgress(100);
  }
  DoHintingDone(aExitCode, aError);
}

void TTTFAutoHintRunner::DoHintingDone(uint32_t aCode, const QString& aMessage) {
  if (OnHintingDone) OnHintingDone(aCode, aMessage);
}

void TTTFAutoHintRunner::DoHintingProgress(uint8_t aProgress) {
  if (OnHintingProgress) OnHintingProgress(aProgress);
}

uint32_t TTTFAutoHintFontHinter::Hint(const QString& aInput, const QString& aOutput, const QStringList& aParameters,
                                      const std::function<void(int32_t)>& aProgress,
                                      const std::function<bool()>& aAborted, QString& aMessage) {
  // The runner's events come on its thread; the exporter hears of them on
  // its own, in the order they came.
  std::mutex lock;
  std::vector<int32_t> pending;
  // A run that ends without reporting a result must not look like exit code 0.
  uint32_t code = TThreadedConsoleAppRunner::kExitCodeUnknown;
  QString message;
  // The runner is declared after the variables its callbacks capture, so it is destroyed first and
  // its thread has ended before they go.
  TTTFAutoHintRunner runner;
  runner.Parameters() << aParameters;
  runner.OnHintingProgress = [&](uint8_t aValue) {
    std::lock_guard<std::mutex> guard(lock);
    pending.push_back(aValue);
  };
  runner.OnHintingDone = [&](uint32_t aCode, const QString& aText) {
    std::lock_guard<std::mutex> guard(lock);
    code = aCode;
    message = aText;
  };
  auto forward = [&] {
    std::vector<int32_t> values;
    {
      std::lock_guard<std::mutex> guard(lock);
      // The values are swapped out under the lock and delivered outside it, so a slow progress
      // callback does not hold up the runner's thread.
      values.swap(pending);
    }
    if (aProgress)
      for (int32_t value : values) aProgress(value);
  };
  runner.HintFont(aInput, aOutput);
  while (!runner.WaitFor(50)) {
    forward();
    if (aAborted && aAborted()) {
      // The wait without a limit lets the stopped run finish before its result is read.
      runner.Terminate();
      runner.WaitFor();
      break;
    }
  }
  // Values that came in after the last round, such as the closing 100, are delivered here.
  forward();
  std::lock_guard<std::mutex> guard(lock);
  aMessage = message;
  return code;
}

// The hinter is built on the first call, which C++ guards against concurrent callers. It belongs
// to this function, so callers must not delete it.
IFontHinter& DefaultFontHinter() {
  static TTTFAutoHintFontHinter hinter;
  return hinter;
}

}  // namespace qm
