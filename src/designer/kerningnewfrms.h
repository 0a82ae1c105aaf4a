#pragma once
// The designer's pickers: a first and a second item for a new pair rule (or
// an input and an output for a new simple substitution), and one item for a
// new single adjustment or wherever one glyph or class is needed. Both list
// the items of a kerning item list in owner-drawn rows, filtered by kind,
// glyph type and name, and refuse a choice the subtable already holds.
#include <memory>

#include "designer/kernlistboxview.h"
#include "foundation/gui/forms.bvbase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

class TAbstractFeatureSetLookupSub;
class TActiveGPOSPairData;
class TActiveGSUBSimpleData;
class TGPOSSingleLookupSub;
class TGPOSXXXLookupSub;
class TGlyphPainterListView;
class TListBoxGlyphPainterSingleGroup;

enum class TTextDirection : uint8_t { tdLeftToRight, tdRightToLeft };
enum class TKerningNewSingleFormStyle : uint8_t { knsfSingleEntry, knsfItemSelect };

// The class an item stands for: its class, or the single-glyph class of its
// glyph, made (once) when aCreate is set and the glyph has none.
TGlyphClass* ClassOfItem(const TKernListBoxItem* aItem, TOpenTypeFeatureSet* aFeatureSet, bool aCreate);

// One column of a picker: the list and its filters.
struct TPickerColumn {
  QLabel* Label = nullptr;
  TGlyphPainterListView* List = nullptr;
  QLineEdit* Filter = nullptr;
  QComboBox* Kind = nullptr;
  QComboBox* GlyphType = nullptr;
  QLineEdit* Name = nullptr;
  TKernListBoxView View;
  std::unique_ptr<TListBoxGlyphPainterSingleGroup> Painter;
  TKernListBoxItem* Current() const;
  void SetCurrentRow(int aRow);
};

class TKerningNewPairForm : public TBVBaseForm {
  Q_OBJECT
 public:
  TKerningNewPairForm(QWidget* aOwner, TFontContainer* aFontContainer, TOpenTypeFeatureSet* aFeatureSet,
                      TAbstractFeatureSetLookupSub* aSub);
  ~TKerningNewPairForm() override;

  TActiveGPOSPairData* ActiveGPOSPair = nullptr;
  TActiveGSUBSimpleData* ActiveGSUBSimple = nullptr;
  TTextDirection TextDirection = TTextDirection::tdLeftToRight;

  void Initialize();
  // Stores both columns' kind and filter in the settings.
  void Finalize();
  // The first and second item in rule order.
  TKernListBoxItem* GetLeftSelected() const;
  TKernListBoxItem* GetRightSelected() const;

  TPickerColumn& Left() { return fLeft; }
  TPickerColumn& Right() { return fRight; }
  QLabel* lblInformation = nullptr;
  QPushButton* btnOK = nullptr;

 private:
  void BuildColumn(TPickerColumn& aColumn, QWidget* aParent, bool aFirst);
  void Rebuild(TPickerColumn& aColumn, bool aKeepSelection);
  void RefreshLabels();
  void Validate();
  bool Substitution() const;
  bool SelectionExists() const;

  TFontContainer* fFontContainer;
  TOpenTypeFeatureSet* fFeatureSet;
  TAbstractFeatureSetLookupSub* fSub;
  TPickerColumn fLeft, fRight;
  std::unique_ptr<TGlyphClass> fTempGroup;
};

class TKerningNewSingleForm : public TBVBaseForm {
  Q_OBJECT
 public:
  TKerningNewSingleForm(QWidget* aOwner, TFontContainer* aFontContainer, TOpenTypeFeatureSet* aFeatureSet);
  ~TKerningNewSingleForm() override;

  TGPOSSingleLookupSub* fSubSingle = nullptr;
  TGPOSXXXLookupSub* fSubMark = nullptr;
  TGPOSXXXLookupSub* fSubBase = nullptr;

  void SetGlyphType(TFilterGlyphType aGlyphType);
  void Initialize(TKerningNewSingleFormStyle aStyle, bool aAllowMulti, bool aAllowClass0);
  void Finalize();
  void SetSelected(TGlyphClass* aItem);
  TKernListBoxItem* GetSelected() const;
  void done(int aResult) override;

  TPickerColumn& Column() { return fColumn; }
  QPushButton* btnOK = nullptr;

 private:
  void Rebuild(bool aKeepSelection);

  TFontContainer* fFontContainer;
  TOpenTypeFeatureSet* fFeatureSet;
  TPickerColumn fColumn;
  std::unique_ptr<TGlyphClass> fTempGroup;
  bool fAllowClass0 = false;
  TKerningNewSingleFormStyle fStyle = TKerningNewSingleFormStyle::knsfSingleEntry;
};

}  // namespace qm
