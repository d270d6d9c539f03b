#include "SingleRequest.h"

#include <QApplication>
#include <QEvent>

namespace {

class SecondClickFilter : public QObject {
public:
  using QObject::QObject;

  // Qt delivers the second press of a double click as a double-click event, which a button takes for a
  // press. Dropped, the release after it finds the button up and clicks nothing.
  bool eventFilter(QObject *watched, QEvent *event) override {
    return event->type() == QEvent::MouseButtonDblClick || QObject::eventFilter(watched, event);
  }
};

} // namespace

void IgnoreSecondClicks(QWidget *Button) { Button->installEventFilter(new SecondClickFilter(Button)); }

RequestInProgress::RequestInProgress(std::initializer_list<QWidget *> Controls)
    : focus_(QApplication::focusWidget()) {
  // Without the focus, no disabled control passes it on to another one while the request runs.
  if (focus_ != nullptr)
    focus_->clearFocus();
  for (QWidget *control : Controls) {
    controls_.append({control, control->isEnabled()});
    control->setEnabled(false);
  }
  // Shown disabled at once, before the event loop is busy elsewhere.
  for (QWidget *control : Controls)
    control->repaint();
}

RequestInProgress::~RequestInProgress() {
  QCoreApplication::processEvents();
  for (const auto &[control, enabled] : controls_)
    if (control != nullptr)
      control->setEnabled(enabled);
  if (focus_ != nullptr && focus_->isEnabled() && focus_->isVisible())
    focus_->setFocus(Qt::OtherFocusReason);
}
