// One press of Start is one request: the clicks and keys a user gives while a conversion runs, and the
// second click of a double click, ask for nothing more.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <initializer_list>
#include <utility>

// The second press of a double click on Button does not press it again.
void IgnoreSecondClicks(QWidget *Button);

// While it lives, the controls that make up a request are disabled. When it ends, it first takes in the
// input that arrived meanwhile, which the disabled controls drop, then gives the controls their states
// and the keyboard focus back as they were.
class RequestInProgress {
public:
  explicit RequestInProgress(std::initializer_list<QWidget *> Controls);
  ~RequestInProgress();
  RequestInProgress(const RequestInProgress &) = delete;
  RequestInProgress &operator=(const RequestInProgress &) = delete;

private:
  QList<std::pair<QPointer<QWidget>, bool>> controls_; // each control with its enabled state before
  QPointer<QWidget> focus_;
};
