#pragma once
// Composite definitions: how one composite glyph (an accented letter, a
// letter with a stroke, a dotless form with a mark) is put together from
// member glyphs, where each member goes, how members align to one another
// and where the composite's side bearings and advance come from. Metrics
// and positions are in units of a 2048-unit em.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/utils.exceptions.h"

namespace qm {

enum class TAlignmentMemberType : uint8_t { amtNone, amtCompositeGlyphMember };
enum class TAlignmentOffsetType : uint8_t { aotNone, aotValue, aotPercentage, aotEm };
enum class TAlignmentPosition : uint8_t {
  apNone, apLeft, apRight, apCenter, apTop, apBottom, apMiddle, apBaseLine, apxHeight, apCapHeight,
  apWinAscent, apWinDescent, apTypoAscender, apTypoDescender
};

class TCommonCompositeMember : public TObjectEx {
  QM_OBJECTEX(TCommonCompositeMember, Exception)

 public:
  static QString GetName() { return QStringLiteral("Member"); }

  void AddGlyphMapping(int32_t aCodePoint) { fCodePoints.push_back(aCodePoint); }
  int32_t GlyphMappingCount() const { return int32_t(fCodePoints.size()); }
  // Outside 0 to GlyphMappingCount - 1: the list's index error.
  int32_t GetGlyphMappings(int32_t aIndex) const;
  int32_t FirstCodePoint() const { return fCodePoints.empty() ? -1 : fCodePoints.front(); }
  QStringList GlyphNames;

  bool UseMetrics = false;
  double XScale = 1.0;
  double YScale = 1.0;
  int16_t XPos = 0;
  int16_t YPos = 0;
  // Written by the builder: the glyph the member resolved to (-1: none) and
  // the code point that found it (-1: found by name, or not at all).
  int32_t GlyphIndex = 0;
  int32_t CodePointWhere = 0;
  bool InheritRSB = false;
  bool InheritLSB = false;
  // "Auto" or "Next", compared without ASCII case and untrimmed.
  QString Pos;
  bool TreatAsLowercase = false;
  bool TreatAsUppercase = false;

  const QString& ObjectId() const { return fObjectId; }
  void SetObjectId(const QString& aValue);
  const QString& Base() const { return fBase; }
  void SetBase(const QString& aValue) { fBase = aValue; }

  bool AutoPos() const { return Pos.compare(QLatin1String("Auto"), Qt::CaseInsensitive) == 0; }
  bool NextPos() const { return Pos.compare(QLatin1String("Next"), Qt::CaseInsensitive) == 0; }
  // The first code point, else the Unicode value of the first glyph name
  // whose part before "." the glyph-name list knows; -1 for none. Computed
  // once and kept.
  int32_t MasterCodePoint() const;

 private:
  std::vector<int32_t> fCodePoints;
  QString fObjectId;
  QString fBase;
  mutable int32_t fMasterCodePoint = -2;
};

class TCommonCompositeAlign : public TObjectEx {
  QM_OBJECTEX(TCommonCompositeAlign, Exception)

 public:
  // "AlignHorizontal" or "AlignVertical".
  virtual QString GetName() const = 0;

  double SourceOffset = 0.0;
  TAlignmentMemberType SourceMemberType = TAlignmentMemberType::amtNone;
  TAlignmentOffsetType SourceOffsetType = TAlignmentOffsetType::aotNone;
  TAlignmentPosition SourcePosition = TAlignmentPosition::apNone;
  QString SourceMember;
  double DestOffset = 0.0;
  TAlignmentMemberType DestMemberType = TAlignmentMemberType::amtNone;
  TAlignmentOffsetType DestOffsetType = TAlignmentOffsetType::aotNone;
  TAlignmentPosition DestPosition = TAlignmentPosition::apNone;
  QString DestMember;
};

class TCommonCompositeAlignHorizontal : public TCommonCompositeAlign {
  QM_OBJECTEX(TCommonCompositeAlignHorizontal, Exception)

 public:
  QString GetName() const override { return QStringLiteral("AlignHorizontal"); }
};

class TCommonCompositeAlignVertical : public TCommonCompositeAlign {
  QM_OBJECTEX(TCommonCompositeAlignVertical, Exception)

 public:
  QString GetName() const override { return QStringLiteral("AlignVertical"); }
};

class TCommonCompositesInstance;

class TCommonComposite : public TObjectEx {
  QM_OBJECTEX(TCommonComposite, Exception)

 public:
  explicit TCommonComposite(TCommonCompositesInstance* aParent = nullptr) : fParent(aParent) {}
  static QString GetName() { return QStringLiteral("Composite"); }

  TCommonCompositesInstance* Parent() const { return fParent; }

  // Members: a member's index is that of its component in a built composite.
  TCommonCompositeMember* Add(std::unique_ptr<TCommonCompositeMember> aMember);
  int32_t Count() const { return int32_t(fMembers.size()); }
  TCommonCompositeMember* Get(int32_t aIndex) const;
  // Frees the members; the alignments stay.
  void Clear() { fMembers.clear(); }
  void Remove(TCommonCompositeMember* aMember);
  TCommonCompositeAlign* AddAlignment(std::unique_ptr<TCommonCompositeAlign> aAlign);
  int32_t AlignmentCount() const { return int32_t(fAlignments.size()); }
  TCommonCompositeAlign* GetAlignmentItem(int32_t aIndex) const;
  // The last member whose id equals the trimmed id without ASCII case; -1
  // for none or an empty id.
  int32_t GetMemberCompositeGlyphMemberIndex(const QString& aId) const;
  // A readable glyph name for the definition.
  QString FriendlyName() const;

  int32_t CodePoint = -1;
  QString GlyphName;
  // Code points whose glyph's metric the composite takes (-1: the glyph
  // named by the matching InheritFromGlyph field).
  int32_t InheritLSB = -1, InheritRSB = -1, InheritSB = -1, InheritAW = -1;
  int32_t LSB = 0, RSB = 0, SB = 0, AdvanceWidth = 0;
  bool SetLSB = false, SetRSB = false, SetAdvanceWidth = false, SetSB = false;
  bool SwapSB = false;
  QString InheritFromGlyphRSB, InheritFromGlyphSB, InheritFromGlyphLSB, InheritFromGlyphAW;

 private:
  TCommonCompositesInstance* fParent;  // not owned
  std::vector<std::unique_ptr<TCommonCompositeMember>> fMembers;
  std::vector<std::unique_ptr<TCommonCompositeAlign>> fAlignments;
};

// A store of definitions, in the order they were added.
class TCommonCompositesInstance : public TObjectEx {
  QM_OBJECTEX(TCommonCompositesInstance, Exception)

 public:
  TCommonComposite* Add(std::unique_ptr<TCommonComposite> aComposite);
  void Clear() { fItems.clear(); }
  int32_t Count() const { return int32_t(fItems.size()); }
  TCommonComposite* Get(int32_t aIndex) const;
  void Remove(TCommonComposite* aComposite);
  // The last definition with that code point (none for a negative one), or
  // with exactly that name (none for an empty one).
  TCommonComposite* GetByGlyphCodePoint(int32_t aCodePoint) const;
  TCommonComposite* GetByGlyphName(const QString& aName) const;

 private:
  std::vector<std::unique_ptr<TCommonComposite>> fItems;
};

}  // namespace qm
