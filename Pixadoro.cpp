// Pixadoro: starts the application, shows its window and runs until the window is closed. One argument
// names a picture to open; any other command line is ignored.
#include "FileNameText.h"
#include "PixadoroApplication.h"
#include "TMain.h"

int main(int argc, char **argv) {
  // Qt is shown the program's name alone, so that no argument is taken for an option of Qt's.
  int argumentCount = 1;
  PixadoroApplication Application(argumentCount, argv);
  Application.SetTitle(QString::fromLatin1(kApplicationTitle));
  // The desktop entry, by which desktops match the window with the program's name and icon.
  Application.setDesktopFileName(QStringLiteral("org.example.pixadoro"));
  TMain Main;
  if (argc == 2)
    Main.OpenSourceFile(TextOfFileName(argv[1]));
  Main.show();
  return Application.exec();
}
