#pragma once
// Moving a memory ini to and from a stream (UTF-16 little-endian with its
// byte-order mark, CR LF lines) or a text.
#include <QString>

#include "document/utils.meminifileex.h"
#include "foundation/classes.streams.h"

namespace qm {

// From the stream's position to its end; a leading byte-order mark is skipped
// and may be absent. Replaces the whole content.
void IniLoadFromStream(TMemIniFile& aIni, TStream& aStream);
void IniSaveToStream(const TMemIniFile& aIni, TStream& aStream);
void IniSetText(TMemIniFile& aIni, const QString& aText);
// Every line followed by CR LF.
QString IniGetText(const TMemIniFile& aIni);

}  // namespace qm
