// The master or location the designer edits and previews: the list of the
// font's masters and the axis sliders left of the preview.
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "designer/activecontext.h"
#include "designer/activegpos.h"
#include "designer/activegsubsimple.h"
#include "designer/activemark.h"
#include "designer/glyphpainters.h"
#include "designer/gpospages.h"
#include "designer/opentypedesignerfrm.h"
#include "document/fontcontainer.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.gpos.values.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.common.anchors.h"
#include "outline/otlf.gpos.anchors.h"
#include "uicommon/variationaxis.h"
#include "variations/variations.axes.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Each cell of a row stores its master's index in FontMasters() under this role. The delegate
// reads it from whichever cell it paints, while MastersChanged and SelectMaster read it from
// column 0, so a new column needs it set as well.
constexpr int kMasterIndexRole = Qt::UserRole;
constexpr int kRowHeight = 17;

// Draws a cell's text from the window, so the "V" marks follow the item
// the page shows; one line, elided at the end, "&" taken literally.
class TMastersDelegate : public QStyledItemDelegate {
 public:
  // The tree is the QObject parent and so deletes the delegate. Both references are kept for the
  // delegate's whole life, so the form has to outlive the tree.
  TMastersDelegate(TOpenTypeDesignerForm& aForm, QTreeWidget& aTree)
      : QStyledItemDelegate(&aTree), fForm(aForm), fTree(aTree) {}

  // The text is asked for afresh on every paint and never stored in the item. A changed "V"
  // therefore shows only once the cell is repainted; no item data changes to trigger that.
  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    QStyleOptionViewItem option(aOption);
    initStyleOption(&option, aIndex);
    const QString text = fForm.MasterCellText(aIndex.data(kMasterIndexRole).toInt(), aIndex.column());
    // With the text emptied, the style draws only the background, selection and focus. Leaving it
    // in would paint the name stored in column 2 a second time under the text drawn below.
    option.text.clear();
    fTree.style()->drawControl(QStyle::CE_ItemViewItem, &option, aPainter, &fTree);
    const bool selected = option.state & QStyle::State_Selected;
    // Highlighted text takes its colour by the tree's focus, so a selected row stays readable on
    // the paler selection many styles use for an unfocused list.
    const QPalette::ColorGroup group = fTree.hasFocus() ? QPalette::Active : QPalette::Inactive;
    aPainter->save();
    aPainter->setFont(fForm.font());
    aPainter->setPen(selected ? option.palette.color(group, QPalette::HighlightedText)
                              : option.palette.color(QPalette::Text));
    const QRect box = option.rect.adjusted(0, 0, -1, -1);
    aPainter->drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                       aPainter->fontMetrics().elidedText(text, Qt::ElideRight, box.width()));
    aPainter->restore();
  }
  // The width comes from the base class and only the height is fixed. The tree has uniform row
  // heights, so one height serves for all rows.
  QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    return QSize(QStyledItemDelegate::sizeHint(aOption, aIndex).width(), kRowHeight);
  }

 private:
  TOpenTypeDesignerForm& fForm;
  QTreeWidget& fTree;
};

}  // namespace

// Builds the pane, fills the list once from the font's masters, then brings list and sliders to
// the current layer. fBaseLayerInstance must already hold a layer, because its tuple is read
// without a check, and SpTBXSplitter2 must exist as the parent. Masters added to the font later
// get no row here.
void TOpenTypeDesignerForm::BuildMasters() {
  pnlVariations = new QWidget(SpTBXSplitter2);
  pnlVariations->setObjectName(QStringLiteral("pnlVariations"));
  // Side by side: the list keeps the preview's whole height for its rows.
  auto* columns = new QHBoxLayout(pnlVariations);
  columns->setContentsMargins(0, 0, 0, 0);
  vstMasters = new QTreeWidget(pnlVariations);
  vstMasters->setObjectName(QStringLiteral("vstMasters"));
  vstMasters->setColumnCount(3);
  vstMasters->setHeaderLabels({QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Name")});
  vstMasters->setRootIsDecorated(false);
  vstMasters->setUniformRowHeights(true);
  vstMasters->setSelectionBehavior(QAbstractItemView::SelectRows);
  vstMasters->setSelectionMode(QAbstractItemView::SingleSelection);
  vstMasters->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  vstMasters->setItemDelegate(new TMastersDelegate(*this, *vstMasters));
  vstMasters->header()->setStretchLastSection(true);
  vstMasters->header()->resizeSection(0, 20);
  vstMasters->header()->resizeSection(1, 20);
  vstMasters->setMinimumWidth(150);
  pnlSliders = new QWidget(pnlVariations);
  pnlSliders->setObjectName(QStringLiteral("pnlSliders"));
  auto* sliderRows = new QVBoxLayout(pnlSliders);
  sliderRows->setContentsMargins(0, 0, 0, 0);
  fVariationBox = new TVariationBox(pnlSliders);
  sliderRows->addWidget(fVariationBox);
  auto* pnlMasters = new QWidget(pnlVariations);
  pnlMasters->setObjectName(QStringLiteral("pnlMasters"));
  auto* masterRows = new QVBoxLayout(pnlMasters);
  masterRows->setContentsMargins(0, 0, 0, 0);
  masterRows->setSpacing(0);
  tbMasters = new QToolBar(pnlMasters);
  tbMasters->setObjectName(QStringLiteral("tbMasters"));
  tbMasters->setToolButtonStyle(Qt::ToolButtonTextOnly);
  acLayerAdd = tbMasters->addAction(QStringLiteral("Add..."), this, [this] { ChangeShownMasterLayer(true); });
  acLayerAdd->setObjectName(QStringLiteral("acLayerAdd"));
  acLayerDelete = tbMasters->addAction(QStringLiteral("Delete"), this, [this] { ChangeShownMasterLayer(false); });
  acLayerDelete->setObjectName(QStringLiteral("acLayerDelete"));
  masterRows->addWidget(tbMasters);
  masterRows->addWidget(vstMasters, 1);
  vstMasters->setParent(pnlMasters);
  // A row or two under the bar: the preview pane keeps its own minimum.
  vstMasters->setMinimumHeight(1);
  columns->addWidget(pnlMasters);
  columns->addWidget(pnlSliders, 1);
  // Room for the slider beside its name and number.
  pnlSliders->setMinimumWidth(ScaleByPPI(180, FormPPI(this)));
  // Left of the feature list and the preview, which take any new width.
  SpTBXSplitter2->insertWidget(0, pnlVariations);
  SpTBXSplitter2->setStretchFactor(0, 0);
  SpTBXSplitter2->setStretchFactor(1, 1);

  // Rows are added in master order, but lookups go by the stored index and not by the row's
  // position.
  TFontMasters& masters = fFontContainer->FontMasters();
  for (int32_t i = 0; i < masters.Count(); ++i) {
    auto* item = new QTreeWidgetItem(vstMasters);
    item->setData(0, kMasterIndexRole, i);
    item->setData(1, kMasterIndexRole, i);
    item->setData(2, kMasterIndexRole, i);
    // The plain name for tips and lookups; the delegate draws it.
    item->setData(2, Qt::DisplayRole, masters.Items(i)->GetName());
  }
  // The initial selection must only mirror the current layer. The raised count keeps
  // MastersChanged from treating it as a choice by the user.
  ++fMastersUpdateCount;
  SelectMaster();
  --fMastersUpdateCount;
  connect(vstMasters, &QTreeWidget::itemSelectionChanged, this, [this] { MastersChanged(); });
  // Comes after SelectMaster, which may have swapped the layer for the master at the same
  // location. The callback is attached only after this first fill, so filling the sliders cannot
  // run VariationBoxChanged.
  fVariationBox->SetData(fBaseLayerInstance->Layer()->GetTuple(), &fFontContainer->VariationAxes());
  fVariationBox->OnCoordinatesChanged = [this](TVariationBox&, const TVarCoordinates& aCoordinates) {
    VariationBoxChanged(aCoordinates);
  };
  pnlVariations->setVisible(fFontContainer->IsVariable());
}

// Column 2 gives the master's name; columns 0 and 1 give "V" when the item open in the shown page
// holds values of its own for this master, for its first and second part. An index out of range
// gives an empty text, and pages without values per master leave both mark columns blank.
QString TOpenTypeDesignerForm::MasterCellText(int aMasterIndex, int aColumn) const {
  TFontMasters& masters = fFontContainer->FontMasters();
  if (aMasterIndex < 0 || aMasterIndex >= masters.Count()) return QString();
  TFontMaster* master = masters.Items(aMasterIndex);
  if (aColumn == 2) return master->GetName();
  bool own = false;
  switch (pcEditor->currentIndex()) {
    case depSingle:
      // A single adjustment has one glyph and so one set of values: only the first column can be
      // marked.
      own = aColumn == 0 && fActiveGPOSSingle->Single() && fActiveGPOSSingle->Single()->Layers().FindByLayer(master);
      break;
    case depPair:
      if (TGPOSPair* pair = fActiveGPOSPair->Pair()) {
        // A right-to-left lookup shows its first glyph on the right.
        const bool rightToLeft = fActiveGPOSPair->Valid() && (fActiveGPOSPair->Flags() & 1);
        // Swaps the columns for a right-to-left lookup. With the flag set, column 0 gives true !=
        // true, which is false, so it reports the second glyph's layers, and column 1 gives false
        // != true and reports the first's. Without the flag, column 0 is the first glyph.
        const bool first = (aColumn == 0) != rightToLeft;
        own = (first ? pair->LayersFirst() : pair->LayersSecond()).FindByLayer(master) != nullptr;
      }
      break;
    case depMarkToBase:
      if (fActiveGPOSMark->Valid() && fActiveGPOSMark->AnchorClass()) {
        const TGlyphAnchors& anchors = fFeatureSet->Anchors();
        // The left glyph is looked up as the base and the right one as the mark, both in the
        // working copy's anchors for the active class. A side with no glyph chosen yields no set
        // and stays blank.
        const TVarAnchorSet* set =
            aColumn == 0 ? (fActiveGPOSMark->GlyphLeft()
                                ? anchors.FindAnchorSetBase(fActiveGPOSMark->GlyphLeft(), fActiveGPOSMark->AnchorClass())
                                : nullptr)
                         : (fActiveGPOSMark->GlyphRight()
                                ? anchors.FindAnchorSetMark(fActiveGPOSMark->GlyphRight(), fActiveGPOSMark->AnchorClass())
                                : nullptr);
        const TVarAnchorLayerPrimary* layer = set ? set->AnchorsLayers().FindByLayer(master) : nullptr;
        // A layer entry alone is not enough: it must contain existing anchors, so an entry without
        // them shows no "V".
        own = layer && layer->Anchors().ContainsExistingAnchors();
      }
      break;
    default: break;
  }
  return own ? QStringLiteral("V") : QString();
}

// The user's choice in the list moves the layer, then the sliders, then the editors. SelectMaster
// is not needed, as the list already shows the choice. An emptied selection is ignored and leaves
// the current location as it was.
void TOpenTypeDesignerForm::MastersChanged() {
  if (fMastersUpdateCount > 0) return;
  const QList<QTreeWidgetItem*> selected = vstMasters->selectedItems();
  if (selected.isEmpty()) return;
  TFontMasters& masters = fFontContainer->FontMasters();
  const int index = selected.first()->data(0, kMasterIndexRole).toInt();
  if (index < 0 || index >= masters.Count()) return;
  TFontMaster* master = masters.Items(index);
  fBaseLayerInstance->SetLayer(master);
  fVariationBox->SetData(master->GetTuple(), &fFontContainer->VariationAxes());
  UpdateLayerTuple();
}

// The sliders' path runs the other way from MastersChanged: coordinates become a tuple, the tuple
// an instance, and the list follows. SelectMaster has to run before UpdateLayerTuple, since it may
// replace the instance by a master, and the editors must receive that master. The sliders are not
// set again, as the change came from them.
void TOpenTypeDesignerForm::VariationBoxChanged(const TVarCoordinates& aCoordinates) {
  {
    TVarTuple tuple;
    fFontContainer->VariationAxes().SetTuple(tuple, aCoordinates);
    fBaseLayerInstance->SetInstance(tuple);
  }
  SelectMaster();
  UpdateLayerTuple();
}

// Matches by location, not by object: the current layer's tuple is looked up among the masters.
// Without a match, as between two masters, the list is left with nothing selected and the layer is
// kept.
void TOpenTypeDesignerForm::SelectMaster() {
  TFontMaster* master = nullptr;
  TFontMasters& masters = fFontContainer->FontMasters();
  const bool found = fBaseLayerInstance->Layer() && masters.FindByTuple(fBaseLayerInstance->Layer()->GetTuple(), master);
  // Clearing and selecting both emit itemSelectionChanged, which would lead back into
  // MastersChanged. A count rather than a flag lets BuildMasters hold its own guard around this
  // call, and the catch lowers it again so that a failure does not leave the list dead.
  ++fMastersUpdateCount;
  try {
    vstMasters->clearSelection();
    if (found) {
      const int32_t index = masters.IndexOf(master);
      for (int i = 0; i < vstMasters->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = vstMasters->topLevelItem(i);
        if (item->data(0, kMasterIndexRole).toInt() != index) continue;
        item->setSelected(true);
        // Moves the keyboard position to the row; NoUpdate leaves the selection just made alone.
        vstMasters->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
      }
      // On a master's own location its values are edited, not an interpolation of them.
      if (fBaseLayerInstance->Layer() != master) fBaseLayerInstance->SetLayer(master);
    }
  } catch (...) {
    --fMastersUpdateCount;
    throw;
  }
  --fMastersUpdateCount;
}

// Call this after any change of the layer in fBaseLayerInstance; SetLayer and SetInstance are not
// followed by an update of the editors on their own here. The update bracket joins the work into
// one view update at the outermost end, and the catch closes it so that the count stays balanced.
void TOpenTypeDesignerForm::UpdateLayerTuple() {
  TBaseLayer* layer = fBaseLayerInstance->Layer();
  BeginUpdate();
  try {
    // All six editors are told, not just the shown one, so a page opened later already stands at
    // the current location.
    for (TActiveData* editor : std::initializer_list<TActiveData*>{
             fActiveGPOSSingle.get(), fActiveGPOSPair.get(), fActiveGPOSMark.get(), fActiveChain.get(),
             fActiveReverse.get(), fActiveGSUBSimple.get()})
      editor->UpdateTuple(layer);
    // The pages' lists draw their glyphs where the editors are.
    for (TGlyphPainterListView* list : findChildren<TGlyphPainterListView*>())
      if (TAbstractGlyphPainter* painter = list->Painter()) {
        painter->AssignLayer(*fBaseLayerInstance);
        list->viewport()->update();
      }
    if (TActiveData* editor = ActiveData()) editor->ForceRepaint();
  } catch (...) {
    EndUpdate(true);
    throw;
  }
  EndUpdate(true);
}

void TOpenTypeDesignerForm::ChangeShownMasterLayer(bool aAdd) {
  // The cast gives null when the current layer is an interpolated instance rather than a master. A
  // refused change is signalled by a beep alone.
  auto* master = dynamic_cast<TFontMaster*>(fBaseLayerInstance->Layer());
  if (!ChangeMasterLayer(*this, ActiveData(), master, aAdd)) QApplication::beep();
}

void TOpenTypeDesignerForm::UpdateMasterActions() {
  // The action is null until BuildMasters has made the tool bar, so an earlier call does nothing.
  if (!acLayerAdd) return;
  // Only the single, pair and mark pages keep values per master, and only
  // at a master's own location.
  const int page = pcEditor->currentIndex();
  const bool gpos = page == depSingle || page == depPair || page == depMarkToBase;
  auto* master = dynamic_cast<TFontMaster*>(fBaseLayerInstance->Layer());
  const bool onMaster = gpos && master && ActiveData() && ActiveData()->Valid();
  acLayerAdd->setEnabled(onMaster);
  // The default master's values cannot be deleted: there, "Add..." is enabled and "Delete" is not.
  // Testing onMaster first also keeps a null master from being dereferenced.
  acLayerDelete->setEnabled(onMaster && !master->IsDefault());
}

}  // namespace qm
