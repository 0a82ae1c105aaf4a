#pragma once
// Composite definitions: how one composite glyph (an accented letter, a
// letter with a stroke, a dotless form with a mark) is put together from
// member glyphs, where each member goes, how members align to one another
// and where the composite's side bearings and advance come from. Metrics
// and positions are in units of a 2048-unit em.
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/utils.exceptions.h"

class QDomElement;

namespace qm {

// A definitions file that cannot be read: the message names the element or
// the line and column where reading stopped.
QM_DECLARE_EXCEPTION(ECompositeDataError, Exception)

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

  void ReadXMLProperties(const QDomElement& aElement);
  void AddToXMLString(QString& aText, int32_t aNumber) const;

 private:
  std::vector<int32_t> fCodePoints;
  QString fObjectId;
  QString fBase;
  // Atomic: the stores are read by builders on two threads at once.
  mutable std::atomic<int32_t> fMasterCodePoint{-2};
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

  void ReadXMLProperties(const QDomElement& aElement);
  void AddToXMLString(QString& aText) const;

 private:
  void ReadSideXMLProperties(const QDomElement& aElement, bool aSource);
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
  // Appends the members of a base with a mark, unfolding the base's own
  // decomposition first (derived definitions).
  void AddMembersFromUnicodeMapping(int32_t aBase, int32_t aMark);
  void Remove(TCommonCompositeMember* aMember);
  TCommonCompositeAlign* AddAlignment(std::unique_ptr<TCommonCompositeAlign> aAlign);
  int32_t AlignmentCount() const { return int32_t(fAlignments.size()); }
  TCommonCompositeAlign* GetAlignmentItem(int32_t aIndex) const;
  // The last member whose id equals the trimmed id without ASCII case; -1
  // for none or an empty id.
  int32_t GetMemberCompositeGlyphMemberIndex(const QString& aId) const;
  // A readable glyph name for the definition.
  QString FriendlyName() const;

  void ReadXMLProperties(const QDomElement& aElement);
  void AddToXMLString(QString& aText) const;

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

  // "CompositeData.xml": the definitions are appended to those held; a
  // definition is added only once read whole. Raise ECompositeDataError
  // (EFileStreamError for a file that cannot be opened or written).
  void LoadFromFile(const QString& aFileName);
  void LoadFromStream(const QByteArray& aBytes);
  // UTF-8, CR LF line ends, written safely (a temporary file renamed over
  // the old one).
  void SaveToFile(const QString& aFileName) const;
  QString ToXMLString() const;

  // The derived definitions: precomposed Latin and Cyrillic characters below
  // U+2000 from their decompositions, the fixed additions, sorted.
  void DeriveFromUnicode();
  void AddSpecialComposites();
  TCommonComposite* AddDerivedComposite(int32_t aCodePoint, int32_t aBase, int32_t aMark);
  TCommonComposite* AddNamedDerivedComposite(const QString& aGlyphName, int32_t aBase, int32_t aMark);
  void SortComposites();

 private:
  std::vector<std::unique_ptr<TCommonComposite>> fItems;
};

}  // namespace qm
