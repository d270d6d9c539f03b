#include "WmfGuiApplication.h"

#include "CodecError.h"

#include <QGuiApplication>

#include <cstdio>
#include <mutex>

namespace pxcodec {
namespace {

// Qt's notes about its offscreen platform and the fonts it finds are not the converting program's to
// print; only Qt's own failures are.
void ReportOnlyFailures(QtMsgType type, const QMessageLogContext &, const QString &message) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

void CreateOffscreenApplication() {
  if (QCoreApplication::instance() != nullptr)
    return;
  qInstallMessageHandler(ReportOnlyFailures);
  // Qt keeps references to argc and argv for the application's life, which is the process's.
  static int argc = 3;
  static char name[] = "pxcodec", option[] = "-platform", platform[] = "offscreen";
  static char *argv[] = {name, option, platform, nullptr};
  new QGuiApplication(argc, argv);
}

} // namespace

void EnsureGuiApplication() {
  static std::once_flag once;
  std::call_once(once, CreateOffscreenApplication);
  if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr)
    Fail(PXCODEC_ERROR_INTERNAL, "metafile text needs a Qt GUI application, and the program runs a console one");
}

} // namespace pxcodec
