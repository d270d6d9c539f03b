#include "TMain.h"

#include "AppPath.h"
#include "BusyCursor.h"
#include "FileDrops.h"
#include "FileNameText.h"
#include "FileNames.h"
#include "FileSystem.h"
#include "GroupBoxCaption.h"
#include "KindList.h"
#include "PageSwitchFocus.h"
#include "PixadoroApplication.h"
#include "PrivateWorkFolder.h"
#include "RunConversion.h"
#include "SingleRequest.h"
#include "WorkFiles.h"
#include "ui_TMain.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCompleter>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace {

// A system menu with Close and a minimise button; maximising is not offered.
constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                         Qt::WindowCloseButtonHint;

constexpr const char *kSourceFileFilter =
    "All Supported Files (*.bmp *.jpg *.jpeg *.wmf *.png);;Bitmap (*.bmp);;JPEG (*.jpg);;JPEG (*.jpeg);;"
    "WMF (*.wmf);;PNG (*.png)";
constexpr const char *kHelpDocument = "readme.html";

std::string FileNameOf(const QLineEdit *box) { return FileNameOfText(box->text()); }

QFileDialog *MakeSourceFileDialog(QWidget *owner) {
  auto *dialog = new QFileDialog(owner);
  dialog->setObjectName(QStringLiteral("odSourceFile"));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // A typed name of a file that does not exist is accepted too.
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilters(QString::fromLatin1(kSourceFileFilter).split(QStringLiteral(";;")));
  // A completion list still open when the name was taken with Enter would stay on the screen.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
    for (QCompleter *completer : dialog->findChildren<QCompleter *>())
      completer->popup()->hide();
  });
  return dialog;
}

void ShowConversionError(const std::string &Source, const std::string &reason, QWidget *owner) {
  QMessageBox::critical(owner, QStringLiteral("Error"),
                        QStringLiteral("Cannot convert file\n") + TextOfFileName(Source) + QLatin1Char('\n') +
                            QString::fromLocal8Bit(reason));
}

} // namespace

TMain::TMain(ShellHandOver Shell)
    : ui(std::make_unique<Ui::TMain>()), odSourceFile(MakeSourceFileDialog(this)),
      drops(new FileDrops(this)), XPManifest1(new QObject(this)), Shell(std::move(Shell)) {
  ui->setupUi(this);
  setWindowFlags(kWindowFlags);
  XPManifest1->setObjectName(QStringLiteral("XPManifest1"));
  ShapeKindList(ui->cbxConvertedFileType, ui->PageControl1);
  SetCaptionIntoFrame(ui->GroupBox1);
  ShowFocusAfterPageSwitch(ui->PageControl1);
  IgnoreSecondClicks(ui->btnStart);
  // A file dropped anywhere on the window names the source, over the edit boxes too.
  for (QWidget *target : std::initializer_list<QWidget *>{this, ui->tSourceFileName, ui->tDestFileName})
    drops->Watch(target);
  for (QLabel *label : {ui->lblSourceFileName, ui->lblDestFileName, ui->lblConvertedFileType, ui->lblCopyrights,
                        static_cast<QLabel *>(ui->lWebLink)})
    label->adjustSize();
  ConnectEvents();
  FormCreate();
}

// The form's widgets outlive ui while the base class deletes them: no exit event may reach the handlers then.
TMain::~TMain() { disconnect(qApp, nullptr, this, nullptr); }

void TMain::ConnectEvents() {
  connect(ui->tSourceFileName, &QLineEdit::textChanged, this, &TMain::tSourceFileNameChange);
  connect(ui->tDestFileName, &QLineEdit::textChanged, this, &TMain::tDestFileNameChange);
  connect(qApp, &QApplication::focusChanged, this, &TMain::RaiseExitEvents);
  connect(ui->cbxConvertedFileType, &QComboBox::activated, this, &TMain::cbxConvertedFileTypeChange);
  connect(ui->btnBrowse, &QPushButton::clicked, this, &TMain::btnBrowseClick);
  connect(ui->chbFindOptimalFileFormat, &QCheckBox::toggled, this, &TMain::chbFindOptimalFileFormatClick);
  connect(ui->lWebLink, &LinkLabel::clicked, this, &TMain::lWebLinkClick);
  connect(ui->btnExit, &QPushButton::clicked, this, &TMain::btnExitClick);
  connect(ui->btnHelp, &QPushButton::clicked, this, &TMain::btnHelpClick);
  connect(ui->btnStart, &QPushButton::clicked, this, &TMain::btnStartClick);
  connect(drops, &FileDrops::dropped, this, &TMain::OpenSourceFile);
}

void TMain::RaiseExitEvents(QWidget *old, QWidget *now) {
  if (now == nullptr || now->window() != this)
    return;
  if (old == ui->tSourceFileName)
    tSourceFileNameChange();
  else if (old == ui->tDestFileName)
    tDestFileNameExit();
}

void TMain::FormCreate() {
  const QString title = PixadoroApplication::Title();
  setWindowTitle(title);
  AppPath = ::AppPath();
  SweepDeadWorkFolders();
  WorkFolder = ChooseWorkFolder(AppPath);
  if (WorkFolder.empty()) {
    PrivateFolder = std::make_unique<PrivateWorkFolder>(RuntimeFolderPath());
    WorkFolder = PrivateFolder->name();
  }
  ui->lblTitle->setText(title);
  ui->lblTitle->adjustSize();
  ui->imgAppIcon->setPixmap(QApplication::windowIcon().pixmap(ui->imgAppIcon->size()));
  odSourceFile->setDirectory(TextOfFileName(AppPath));
  ui->PageControl1->setCurrentWidget(ui->TabSheet1);
}

void TMain::OpenSourceFile(const QString &Name) { ui->tSourceFileName->setText(Name); }

void TMain::UpdateStartButton() {
  ui->btnStart->setEnabled(IsRegularFile(FileNameOf(ui->tSourceFileName)) && !ui->tDestFileName->text().isEmpty());
}

void TMain::DeriveDestFileName() {
  const QString extension = QLatin1Char('.') + ui->cbxConvertedFileType->currentText().toLower();
  ui->tDestFileName->setText(TextOfFileName(ChangeFileExt(FileNameOf(ui->tSourceFileName), FileNameOfText(extension))));
}

void TMain::tSourceFileNameChange() {
  UpdateStartButton();
  DeriveDestFileName();
}

void TMain::cbxConvertedFileTypeChange() { DeriveDestFileName(); }

void TMain::tDestFileNameExit() { UpdateStartButton(); }

void TMain::tDestFileNameChange() { UpdateStartButton(); }

void TMain::btnBrowseClick() {
  if (odSourceFile->exec() == QDialog::Accepted && !odSourceFile->selectedFiles().isEmpty())
    ui->tSourceFileName->setText(odSourceFile->selectedFiles().constFirst());
}

void TMain::chbFindOptimalFileFormatClick() {
  ui->cbxConvertedFileType->setEnabled(!ui->chbFindOptimalFileFormat->isChecked());
}

void TMain::btnStartClick() {
  const std::string Source = FileNameOf(ui->tSourceFileName);
  const std::string Dest = FileNameOf(ui->tDestFileName);
  ConversionOutcome outcome;
  {
    RequestInProgress request({ui->tSourceFileName, ui->tDestFileName, ui->cbxConvertedFileType, ui->btnBrowse,
                               ui->chbDeleteSourceFile, ui->chbFindOptimalFileFormat, ui->btnStart});
    BusyCursor hourglass;
    // Why a source to be deleted stayed is not reported.
    outcome = RunConversion(
        {Source, Dest, ui->chbFindOptimalFileFormat->isChecked(), ui->chbDeleteSourceFile->isChecked()}, WorkFolder);
  }
  if (!outcome.converted.ok)
    ShowConversionError(Source, outcome.converted.reason, this);
}

void TMain::btnExitClick() { close(); }

void TMain::lWebLinkClick() {
  ShellOpen(FileNameOfText(ui->lWebLink->text()), "Cannot to open URL", Shell, this);
}

void TMain::btnHelpClick() { ShellOpen(AppPath + kHelpDocument, "Cannot to open readme file", Shell, this); }

void TMain::FormClose() { DeleteWorkFiles(WorkFolder); }

void TMain::closeEvent(QCloseEvent *event) {
  FormClose();
  QWidget::closeEvent(event);
}

void TMain::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (placement != Placement::None)
    return;
  CentreOnScreen();
  placement = Placement::WithoutFrame;
}

void TMain::CentreOnScreen() {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QSize frame = frameGeometry().size();
  QPoint corner = area.center() - QPoint(frame.width() / 2, frame.height() / 2);
  move(std::max(corner.x(), area.left()), std::max(corner.y(), area.top()));
}

void TMain::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // The window manager's frame is known once the window is on the screen and active: centre again with it.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && placement == Placement::WithoutFrame) {
    CentreOnScreen();
    placement = Placement::WithFrame;
  }
  // Some window managers offer to maximise or fill the screen whatever the window asks for; the window
  // keeps its size.
  constexpr Qt::WindowStates kEnlarged = Qt::WindowMaximized | Qt::WindowFullScreen;
  if (event->type() == QEvent::WindowStateChange && (windowState() & kEnlarged))
    setWindowState(windowState() & ~kEnlarged);
}
