// The program: the program body with the main window as its window.
#include "app/mainform.h"
#include "app/programbody.h"
#include "platform/folders.h"

#include <cstdio>

int main(int argc, char** argv) {
  qm::TProgramOptions options;
  // The breadcrumbs also go to the log, so a session's start and end can be followed.
  options.OnPhase = [](const QString& aPhase) {
    std::fprintf(stderr, "Quillmark: %s\n", qUtf8Printable(aPhase));
    // Where the reference data comes from: an installed program reads its own.
    if (aPhase == QLatin1String("Initialize"))
      std::fprintf(stderr, "Quillmark: data %s\n", qUtf8Printable(qm::platform::ReferenceDataFolder()));
  };
  return qm::RunQuillmark(argc, argv, [](const qm::TStartupContext& aContext) {
    qm::TMainWindowParts parts;
    auto window = std::make_unique<qm::TMainFormQuillmark>(aContext.Arguments, aContext.Global);
    qm::TMainFormQuillmark* form = window.get();
    parts.ProcessArguments = [form](const QStringList& aArguments, qm::TCommandLineArgsSource aSource) {
      return form->ProcessArguments(aArguments, aSource);
    };
    parts.Window = std::move(window);
    return parts;
  }, options);
}
