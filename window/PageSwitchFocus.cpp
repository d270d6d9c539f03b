#include "PageSwitchFocus.h"

#include <QKeyEvent>
#include <QTabWidget>

#include <algorithm>

namespace {

bool IsPageSwitch(const QKeyEvent &key) {
  return (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) && key.modifiers() & Qt::ControlModifier;
}

bool TakesTabFocus(const QWidget *widget) { return widget->focusPolicy() & Qt::TabFocus; }

class KeyboardFocusMarker : public QObject {
public:
  using QObject::QObject;

  // Styles draw the focus only once the user has moved it by keyboard in the window.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::KeyPress && IsPageSwitch(*static_cast<QKeyEvent *>(event)))
      static_cast<QWidget *>(watched)->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    return QObject::eventFilter(watched, event);
  }
};

} // namespace

void ShowFocusAfterPageSwitch(QTabWidget *Pages) {
  Pages->installEventFilter(new KeyboardFocusMarker(Pages));
  for (int index = 0; index < Pages->count(); ++index) {
    QWidget *page = Pages->widget(index);
    const QList<QWidget *> controls = page->findChildren<QWidget *>();
    if (std::none_of(controls.cbegin(), controls.cend(), TakesTabFocus))
      page->setFocusProxy(Pages);
  }
}
