#pragma once
// Starting documents and programs. Nothing here goes through a shell: a
// program gets its arguments as a vector, and a document or web page is given
// to the desktop's opener ("xdg-open", or QUILLMARK_OPENER) as one argument.
#include <QString>
#include <QStringList>

#include <functional>

namespace qm::platform {

// An existing file or folder (made absolute) or an http, https, mailto or file
// address; anything else is refused.
bool OpenWithDesktop(const QString& aTarget);
// The same; once the opener ends, aEnded gets its exit status (-1 when a
// signal ended it) and the seconds it ran, on a thread of its own.
bool OpenWithDesktop(const QString& aTarget, std::function<void(int aStatus, double aSeconds)> aEnded);
// Starts an existing executable file, detached; false when it is missing, not
// executable or does not start.
bool StartProgram(const QString& aProgram, const QStringList& aArguments);
// Splits a parameter text like a command line (quotes group words), without a
// shell: no variables, no globbing, no redirection.
QStringList SplitParameters(const QString& aParams);
// The full path of a program found on PATH, empty when there is none.
QString FindProgram(const QString& aName);

}  // namespace qm::platform
