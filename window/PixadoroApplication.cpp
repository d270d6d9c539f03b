#include "PixadoroApplication.h"

#include <QFont>
#include <QIcon>
#include <QMessageBox>

#include <exception>

namespace {

constexpr const char *kLayoutFontFamily = "MS Sans Serif";
// Of the free scalable families, the one whose text widths come closest to the layout's font.
constexpr const char *kLayoutFontStandIn = "FreeSans";
constexpr const char *kApplicationIcon = ":/MAINICON";

void ShowException(const QString &message) {
  QMessageBox::critical(nullptr, PixadoroApplication::Title(), message);
}

} // namespace

PixadoroApplication::PixadoroApplication(int &argc, char **argv) : QApplication(argc, argv) {
  QFont::insertSubstitution(kLayoutFontFamily, kLayoutFontStandIn);
  setWindowIcon(QIcon(kApplicationIcon));
}

QString PixadoroApplication::Title() {
  auto *application = dynamic_cast<PixadoroApplication *>(QCoreApplication::instance());
  return application != nullptr ? application->title_ : QString();
}

bool PixadoroApplication::notify(QObject *receiver, QEvent *event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception &exception) {
    ShowException(QString::fromLocal8Bit(exception.what()));
  } catch (...) {
    ShowException(QStringLiteral("an unknown error occurred"));
  }
  return false;
}
