#pragma once
// The script ranges of the Unicode file Scripts.txt, sorted by start code and
// found by bisection: the code-point-to-script table of the shaping engine
// and of the glyph-naming rules.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "fontdata/defaultglyphnames.h"
#include "fontdata/fontdata.scripttags.h"

namespace qm {

class TStream;

struct TUnicodeScript {
  int32_t StartCode = 0;
  int32_t EndCode = 0;  // inclusive
  // The Scripts.txt value with "_" as blanks ("Phags_Pa" gives "Phags-Pa").
  QString Name;
  // The tag (or special value) of that script value.
  TOpenTypeScriptTag Script;
};

class TUnicodeScripts : public TScriptRangeLookup {
 public:
  // A missing file leaves the list empty; read errors reach the caller.
  void LoadFromFile(const QString& aFileName);
  // The text of the stream from its position, encoding detected.
  void LoadFromStream(TStream& aStream);
  // Replaces the ranges; bad lines are skipped. The script values met are
  // added to ScriptValues.
  void LoadFromStrings(const QStringList& aLines);
  // The ranges; the script values stay.
  void Clear() { fItems.clear(); }
  void SortByUnicodeCodePoint();

  int Count() const { return static_cast<int>(fItems.size()); }
  const TUnicodeScript& Items(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)); }
  // The range holding the code point, or null.
  const TUnicodeScript* GetScriptBlock(int32_t aCodepoint) const;
  // The range's script value; ScriptNone for an unassigned code point.
  TOpenTypeScriptTag GetScript(int32_t aCodepoint) const;
  // Every distinct script value of the loads so far, in order of first appearance.
  const std::vector<TOpenTypeScriptTag>& ScriptValues() const { return fScripts; }

  bool LookupScriptRange(int32_t aCodepoint, QString& aName, TOpenTypeScriptTag& aScript) const override;

 private:
  std::vector<TUnicodeScript> fItems;
  std::vector<TOpenTypeScriptTag> fScripts;
};

extern TUnicodeScripts* UnicodeScripts;

// "Old_Italic" gives "Old Italic", "Phags_Pa" "Phags-Pa".
QString UnicodeScriptDisplayName(const QString& aValue);

}  // namespace qm
