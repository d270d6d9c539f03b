// Answering the modal dialogs that the window opens while a test drives it. Each object polls for the
// active modal dialog of its kind while it lives, and acts on it from a fresh event-loop turn, so that
// a dialog's own loop is never run inside the polling timer's slot.
#pragma once

#include <QFileDialog>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>

// Records every message box that comes up and closes it with its first button.
class MessageBoxCloser : public QObject {
public:
  struct Seen {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    int buttonCount;
    bool busyCursor; // the application's cursor was overridden while the box was shown
    QWidget *owner;  // the window the box stands over; none: the screen
  };

  MessageBoxCloser();
  const QList<Seen> &seen() const { return seen_; }

private:
  void Poll();

  QTimer timer_;
  QList<Seen> seen_;
  QPointer<QMessageBox> lastAnswered_;
};

// Answers the next open dialog: puts Name into its file-name box and presses Open, or cancels it when
// Name is empty. Remembers what the dialog offered when it came up.
class FileDialogAnswerer : public QObject {
public:
  // By default the name is set as it stands. Completed, it is typed key by key as the start of a name,
  // and the first entry of the completion list that comes up is taken with Down and Enter.
  enum class Entry { Set, Completed };
  explicit FileDialogAnswerer(const QString &Name, Entry entry = Entry::Set);
  bool answered() const { return answered_; }
  bool completionShown = false;
  QString directory;
  QStringList nameFilters;
  QString selectedNameFilter;
  QFileDialog::FileMode fileMode = QFileDialog::ExistingFile;

private:
  void Poll();
  void Answer(QFileDialog *dialog);
  void TakeCompletion(QFileDialog *dialog, int triesLeft);

  QString name_;
  Entry entry_;
  QTimer timer_;
  bool answered_ = false;
};
