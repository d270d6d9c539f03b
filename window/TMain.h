// The program's one window: the names of the source and the destination, the kind to convert to, the
// two options, the About page, and the Exit, Help and Start buttons.
#pragma once

#include "ClewIO.h"

#include <QWidget>

#include <memory>
#include <string>

class FileDrops;
class PrivateWorkFolder;
class QFileDialog;
namespace Ui {
class TMain;
}

class TMain : public QWidget {
  Q_OBJECT
public:
  // Builds the window from its layout and sets it up (FormCreate). Shell is how Help and the web link
  // reach the desktop.
  explicit TMain(ShellHandOver Shell = &HandToDesktopOpener);
  ~TMain() override;

  // Puts Name into the source box as if the user had typed it: the destination follows.
  void OpenSourceFile(const QString &Name);

protected:
  void showEvent(QShowEvent *event) override;
  void changeEvent(QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  void FormCreate();
  void btnBrowseClick();
  void tSourceFileNameChange();
  void cbxConvertedFileTypeChange();
  void tDestFileNameExit();
  void btnStartClick();
  void btnExitClick();
  void lWebLinkClick();
  void btnHelpClick();
  void tDestFileNameChange();
  void chbFindOptimalFileFormatClick();
  void FormClose();

  // Enables Start exactly when the source box names an existing file and the destination box is not empty.
  void UpdateStartButton();

  void ConnectEvents();
  // OnExit of the two edit boxes: the focus went from one of them to another control of this window.
  void RaiseExitEvents(QWidget *old, QWidget *now);
  // The source name with the extension of the selected kind, into the destination box.
  void DeriveDestFileName();
  void CentreOnScreen();

  std::unique_ptr<Ui::TMain> ui;
  QFileDialog *odSourceFile;
  FileDrops *drops;
  // Stands for the Windows manifest component of the layout; it does nothing here.
  QObject *XPManifest1;
  ShellHandOver Shell;
  std::string AppPath;    // the program folder, ending in '/'
  std::string WorkFolder; // where conversions keep their work files
  // Made only when no folder of the user's own can hold the work files; removed with the window.
  std::unique_ptr<PrivateWorkFolder> PrivateFolder;
  // How far the window has been centred on the screen: not yet, by its client area at the first show,
  // or by its frame once that is known.
  enum class Placement { None, WithoutFrame, WithFrame } placement = Placement::None;
};
