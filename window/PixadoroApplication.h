// The application object: the program's title, icon and fonts, and the report of an exception that
// leaves an event handler.
#pragma once

#include <QApplication>

inline constexpr const char *kApplicationTitle = "Pixadoro 2009";

class PixadoroApplication : public QApplication {
public:
  // Maps the layout's "MS Sans Serif" to the scalable family installed for it and gives every window
  // the application icon.
  PixadoroApplication(int &argc, char **argv);

  // The title the window shows. Kept apart from Qt's display name, which Qt would append to the title
  // of every other window ("Error - Pixadoro 2009").
  void SetTitle(const QString &title) { title_ = title; }
  // The title of the running application object; empty when it is not a PixadoroApplication.
  static QString Title();

  // Delivers the event; an exception that leaves its handler is shown in an error box, and the event
  // loop goes on.
  bool notify(QObject *receiver, QEvent *event) override;

private:
  QString title_;
};
