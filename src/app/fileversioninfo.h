#pragma once
// The version record the benchmark reports and the window title show: the
// product, company and version names of a program file, and the file version
// split into its release and build.
#include <QString>

namespace qm {

struct TFileVersionInfo {
  QString FullProductName;  // ProductName, a blank, Version
  QString CompanyName;
  QString ProductName;
  QString FileVersion;
  QString Version;  // the product version
  QString Copyright;
  QString Comments;
  QString FileVersionWithoutBuild;  // "2.1" of 2.1.0.57, "2.1.4" of 2.1.4.57
  QString FileBuildVersion;         // "57" of 2.1.x.57
};

// Fills the derived fields from the six read ones.
TFileVersionInfo MakeFileVersionInfo(const QString& aCompanyName, const QString& aProductName,
                                     const QString& aFileVersion, const QString& aProductVersion,
                                     const QString& aCopyright, const QString& aComments);

// The record of a program file; only the running program carries one (from the
// build), every other file gives an empty record.
TFileVersionInfo ReadFileVersionInfo(const QString& aFileName);

// The running program's record, read once.
const TFileVersionInfo& ProgramVersionInfo();

// The processor's marketing name: the first "model name" line of the
// kernel's processor list (aCpuInfo, the system's own when empty) with blanks
// trimmed; "?" when there is no such line, empty when the line has no value.
QString ProcessorName(const QString& aCpuInfoFile = QString());

}  // namespace qm
