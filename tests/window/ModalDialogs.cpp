#include "ModalDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

constexpr int kPollMilliseconds = 20;
constexpr int kCompletionTries = 100;

} // namespace

MessageBoxCloser::MessageBoxCloser() {
  connect(&timer_, &QTimer::timeout, this, &MessageBoxCloser::Poll);
  timer_.start(kPollMilliseconds);
}

void MessageBoxCloser::Poll() {
  auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
  if (box == nullptr || box == lastAnswered_)
    return;
  lastAnswered_ = box;
  seen_.append({box->windowTitle(), box->text(), box->icon(), static_cast<int>(box->buttons().size()),
                QApplication::overrideCursor() != nullptr, box->parentWidget()});
  QTimer::singleShot(0, box, [box] { box->buttons().constFirst()->click(); });
}

FileDialogAnswerer::FileDialogAnswerer(const QString &Name, Entry entry) : name_(Name), entry_(entry) {
  connect(&timer_, &QTimer::timeout, this, &FileDialogAnswerer::Poll);
  timer_.start(kPollMilliseconds);
}

void FileDialogAnswerer::Poll() {
  auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
  if (dialog == nullptr || answered_)
    return;
  answered_ = true;
  timer_.stop();
  directory = dialog->directory().absolutePath();
  nameFilters = dialog->nameFilters();
  selectedNameFilter = dialog->selectedNameFilter();
  fileMode = dialog->fileMode();
  QTimer::singleShot(0, dialog, [this, dialog] { Answer(dialog); });
}

void FileDialogAnswerer::Answer(QFileDialog *dialog) {
  auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
  if (name_.isEmpty()) {
    dialog->reject();
  } else if (entry_ == Entry::Completed) {
    QTest::keyClicks(nameBox, name_);
    TakeCompletion(dialog, kCompletionTries);
  } else {
    nameBox->setText(name_);
    dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open)->click();
  }
}

// The completion list comes up once the dialog has read the folder, a moment after the typing.
void FileDialogAnswerer::TakeCompletion(QFileDialog *dialog, int triesLeft) {
  auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
  QWidget *list = nameBox->completer() != nullptr ? nameBox->completer()->popup() : nullptr;
  completionShown = list != nullptr && list->isVisible();
  if (!completionShown && triesLeft > 0) {
    QTimer::singleShot(kPollMilliseconds, dialog, [this, dialog, triesLeft] { TakeCompletion(dialog, triesLeft - 1); });
    return;
  }
  QWidget *keys = completionShown ? list : nameBox;
  if (completionShown)
    QTest::keyClick(keys, Qt::Key_Down);
  QTest::keyClick(keys, Qt::Key_Return);
}
