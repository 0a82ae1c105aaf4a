#pragma once
// Base form and base frame of every window and embedded panel: both translate
// themselves through the localization manager once constructed and again on
// every language change, for exactly as long as they live.
#include <QDialog>
#include <QFrame>

class QDoubleSpinBox;
class QSpinBox;

namespace qm {

class TBVBaseForm : public QDialog {
  Q_OBJECT
 public:
  explicit TBVBaseForm(QWidget* aOwner = nullptr);
  ~TBVBaseForm() override;

  // Translates the form and subscribes it to language changes. Runs once: the
  // factory below calls it after the derived constructor, and the first polish
  // of the widget calls it for forms made with a plain constructor.
  void AfterConstruction();
  bool IsLocalized() const { return fLocalized; }

  // Forms override it to rebuild texts the localization manager does not reach.
  virtual void LanguageChanged(QObject* aSender);

  // A caption given while the form runs (the design caption is what gets
  // translated); it stays in place across language changes.
  void SetCaption(const QString& aCaption);
  const QString& Caption() const { return fCaption; }

  template <class T, class... Args>
  static T* Make(Args&&... aArgs) {
    T* form = new T(std::forward<Args>(aArgs)...);
    form->AfterConstruction();
    return form;
  }

 protected:
  bool event(QEvent* aEvent) override;

 private:
  bool fLocalized = false;
  QString fCaption;
};

class TBVBaseFrame : public QFrame {
  Q_OBJECT
 public:
  explicit TBVBaseFrame(QWidget* aOwner = nullptr);
  ~TBVBaseFrame() override;

  void AfterConstruction();
  bool IsLocalized() const { return fLocalized; }

  // Cancels the frame's localization and performs it again; overrides call it.
  virtual void LanguageChanged(QObject* aSender);

  template <class T, class... Args>
  static T* Make(Args&&... aArgs) {
    T* frame = new T(std::forward<Args>(aArgs)...);
    frame->AfterConstruction();
    return frame;
  }

 protected:
  bool event(QEvent* aEvent) override;

 private:
  bool fLocalized = false;
};

// ---- fonts and scaling -----------------------------------------------------

int ScreenPPI();
// The pixels per inch the widget is drawn at (its logical density, rounded).
int FormPPI(const QWidget* aForm);
void SetScreenMessageFont(QFont& aFont);
void SetSystemMessageFont(QFont& aFont, int aPPI);
void SetupFormFontAndColor(QWidget* aForm, int aPPI = 0);
// value x PPI / 96, rounded half away from zero.
int ScaleByPPI(int aValue, int aPPI);
int ScaleByScreenPPI(int aValue, int aPPI);
double ScaleByPPIFloat(double aValue, int aPPI);
void CenterHorizontally(QWidget* aControl, int aWidth);
int SnapScaledSize(int aPPI, int aSize, int aMin, int aMax);

// Reads a spin box's text with the user's locale; the value is stored only when
// inside the box's bounds (a bound of 0 is no bound); the number read is returned.
double GetSpinEditValue(QDoubleSpinBox* aEdit);
int GetSpinEditValue(QSpinBox* aEdit);

}  // namespace qm
