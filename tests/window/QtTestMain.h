// The main function of a window test: the program's own application object with its title, then the
// test class's slots.
#pragma once

#include "PixadoroApplication.h"

#include <QStandardPaths>
#include <QTest>

#define PIXADORO_QTEST_MAIN(TestClass)                                                                 \
  int main(int argc, char **argv) {                                                                    \
    PixadoroApplication application(argc, argv);                                                       \
    application.SetTitle(QString::fromLatin1(kApplicationTitle));                                      \
    QStandardPaths::setTestModeEnabled(true);                                                          \
    TestClass test;                                                                                    \
    return QTest::qExec(&test, argc, argv);                                                            \
  }
