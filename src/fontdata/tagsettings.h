#pragma once
// The font's glyph tags: coloured labels with a description that glyphs and
// layers point at (or carry a colour of their own).
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "fontdata/fontdata.types.h"
#include "fontdata/utils.colors.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.changehook.h"
#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(ETagSettingsException, Exception)

struct TTagRecord {
  TAlphaColor TagColor = 0;
  QString TagDescription;
};

class TTagEntry : public TObjectEx {
  QM_OBJECTEX(TTagEntry, ETagSettingsException)
 public:
  TAlphaColor TagColor() const { return fTagColor; }
  void SetTagColor(TAlphaColor aColor) { fTagColor = aColor; }
  const QString& TagDescription() const { return fTagDescription; }
  void SetTagDescription(const QString& aText) { fTagDescription = aText; }
  int ItemIndex() const { return fItemIndex; }
  // The index (0 to 4) of the last default tag with this colour, or -1.
  int DefaultIndex() const;

 private:
  friend class TTagSettings;
  TAlphaColor fTagColor = 0;
  QString fTagDescription;
  int fItemIndex = -1;
};

class TTagSettings;
using TOnTagSettingsChanged = std::function<void(TTagSettings*)>;

class TTagSettings : public TObjectEx {
  QM_OBJECTEX(TTagSettings, ETagSettingsException)
 public:
  TTagSettings();

  static const std::vector<TTagRecord>& DefaultTags();
  static const std::vector<TTagRecord>& GlyphsColorLabels();
  // The index of the `.glyphs` colour label with exactly this colour, or -1.
  static bool FindTagColorIndex(TAlphaColor aColor, int& aIndex);

  void Reset();
  void InitGlyphs();
  void Clear() { fItems.clear(); }
  TTagEntry* AddTag();
  int ForceColor(TAlphaColor aColor);
  QString DefaultTagDescription(TAlphaColor aColor, int aNewIndex) const;
  void Assign(const TTagSettings& aSettings);
  TAlphaColor TagColor(int aTagIndex) const;
  bool ValidIndex(int aTagIndex) const { return aTagIndex >= 0 && aTagIndex < Count(); }
  void RebuildIds();
  // The others keep their ids.
  void Delete(int aIndex);
  void Move(int aFrom, int aTo);
  // -1 when the entry is not in the list.
  int IndexOf(const TTagEntry* aEntry) const;

  int Count() const { return static_cast<int>(fItems.size()); }
  TTagEntry* Items(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)).get(); }

  void SaveToStream(TStream& aStream) const;
  void LoadFromStream(TStream& aStream);

  TOnTagSettingsChanged OnChange;

 private:
  void AddRecords(const std::vector<TTagRecord>& aRecords);
  std::vector<std::unique_ptr<TTagEntry>> fItems;
};

class TTagObject : public TObjectEx {
  QM_OBJECTEX(TTagObject, ETagSettingsException)
 public:
  explicit TTagObject(TTagSettings* aTags) : fTags(aTags) {}

  TTagType TagType() const { return fTagType; }
  void SetTagType(TTagType aType);
  uint32_t TagData() const { return fTagData; }

  TAlphaColor TagColor() const;
  void SetTagColor(TAlphaColor aColor);
  int TagIndex() const;
  void SetTagIndex(int aIndex);
  bool Available() const { return fTagType != TTagType::ttNone && TagColor() != 0; }

  void Assign(const TTagObject& aSource);
  // Same kind and value: both empty, the same index, or the same custom colour.
  bool EqualsEx(const TTagObject& aOther) const;

  void SaveToStream(TStream& aStream) const;
  void LoadFromStream(TStream& aStream);

  TChangeHook<TTagObject> OnChange;

 private:
  void SetTagData(uint32_t aData);
  void Changed() {
    if (OnChange) OnChange(this);
  }
  TTagSettings* fTags;
  TTagType fTagType = TTagType::ttNone;
  uint32_t fTagData = 0;
};

}  // namespace qm
