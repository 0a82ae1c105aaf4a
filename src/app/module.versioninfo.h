#pragma once
// The program's own version record: product and company names and the file
// and product versions, from the build (the project's version).
#include <QString>

#include <cstdint>

namespace qm {

struct TVersionRec {
  uint16_t Major = 0;
  uint16_t Minor = 0;
  uint16_t Release = 0;
  uint16_t Build = 0;
  uint64_t Version() const {
    return static_cast<uint64_t>(Major) << 48 | static_cast<uint64_t>(Minor) << 32 |
           static_cast<uint64_t>(Release) << 16 | Build;
  }
  QString ToString() const;
};

struct TVersionInfo {
  uint32_t FileType = 0;
  uint32_t FileSubType = 0;
  uint32_t FileFlagsMask = 0;
  uint32_t FileFlags = 0;
  uint32_t FileOS = 0;
  QString Comments;
  QString CompanyName;
  QString FileDescription;
  QString FileVersion;
  QString InternalName;
  QString LegalCopyright;
  QString LegalTrademakrs;
  QString OriginalFilename;
  QString PrivateBuild;
  QString ProductName;
  QString ProductVersion;
  QString SpecialBuild;
  struct {
    bool Debug = false;
    bool Patched = false;
    bool PreRelease = false;
    bool PrivateBuild = false;
    bool SpecialBuild = false;
  } FileFlagsEx;
  TVersionRec FileVersionEx;
  TVersionRec ProductVersionEx;
};

// The program's record, filled once on first use.
const TVersionInfo& ModuleVersionInfo();

}  // namespace qm
