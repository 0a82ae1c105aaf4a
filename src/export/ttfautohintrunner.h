#pragma once
// TrueType hinting by the external ttfautohint program: a console runner
// whose command line comes from the options file "ttfautohint.ini" in the
// per-user settings folder (section "autohinting") and whose verbose output
// becomes progress. TTTFAutoHintFontHinter is how the exporter reaches it.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

#include "export/consoleapprunner.h"
#include "export/opentypeexporter.h"

namespace qm {

class TMemIniFile;

class TTTFAutoHintRunner : public TThreadedConsoleAppRunner {
 public:
  using TOnWriteComplete = std::function<void(const QByteArray& aData)>;
  using TOnHintingDone = std::function<void(uint32_t aCode, const QString& aMessage)>;
  using TOnHintingProgress = std::function<void(uint8_t aProgress)>;

  static constexpr const char* kSection = "autohinting";

  // FileName is ProgramPath(), the options file ConfigFileName().
  TTTFAutoHintRunner();
  ~TTTFAutoHintRunner() override;

  // <settings folder>/ttfautohint.ini.
  static QString ConfigFileName();
  // The key "program" of the options file when it names an absolute path,
  // else ttfautohint found on the search path, else the bare name (which
  // the runner reports as not found).
  static QString ProgramPath(const TMemIniFile& aConfig);
  // The switches the options ask for, in their fixed order (after
  // "--verbose", before the two files).
  static QStringList ConfigArguments(const TMemIniFile& aConfig);
  // The options file read into aConfig; a missing file leaves it empty.
  static void ReadConfig(const QString& aFileName, TMemIniFile& aConfig);

  const QString& CFGName() const { return fCFGName; }

  // Appends "--verbose", the options' switches and the two files to what
  // the caller put in Parameters, and starts the run.
  void HintFont(const QString& aInputFileName, const QString& aOutputFileName);

  // All three are called on the runner's thread.
  TOnWriteComplete OnWriteComplete;
  TOnHintingDone OnHintingDone;
  TOnHintingProgress OnHintingProgress;

 protected:
  void OnData(const QByteArray& aChunk) override;
  void Done(uint32_t aExitCode, const QString& aError) override;
  virtual void DoHintingDone(uint32_t aCode, const QString& aMessage);
  virtual void DoHintingProgress(uint8_t aProgress);

 private:
  QString fCFGName;
  QByteArray fWriteData;
  // Output not yet searched for percentages.
  QByteArray fProgressText;
  int fLastProgress = -1;
};

// The exporter's hinter over the runner: one run per font, progress handed
// to the exporter's thread, a stop request of the export ends the run.
// Holds no state of its own, so one object serves every export.
class TTTFAutoHintFontHinter : public IFontHinter {
 public:
  uint32_t Hint(const QString& aInput, const QString& aOutput, const QStringList& aParameters,
                const std::function<void(int32_t)>& aProgress, const std::function<bool()>& aAborted,
                QString& aMessage) override;
};

// The process-wide hinter that every export the font manager starts uses.
IFontHinter& DefaultFontHinter();

}  // namespace qm
