// Dropping a file on the window: one local file, dragged from a file manager, names the source.
#pragma once

#include <QObject>

class QWidget;

class FileDrops : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  // Takes drops of one local file on Target, before Target would take their text as its own. Target
  // goes on taking every other drop as before.
  void Watch(QWidget *Target);

signals:
  // A file was dropped; Name is its full name.
  void dropped(const QString &Name);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
};
