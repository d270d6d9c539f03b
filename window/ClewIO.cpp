#include "ClewIO.h"

#include "BusyCursor.h"
#include "FileNameText.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

namespace {

constexpr std::chrono::milliseconds kOpenerVerdictWait{3000};

std::string UpToNul(const std::string &text) { return std::string(text.c_str()); }

// A text with a scheme of two letters or more ("https:", "mailto:", "file:") is an address as it stands;
// anything else names a file, made absolute against Folder.
QUrl ShellTarget(const std::string &FileName, const std::string &Folder) {
  if (FileName.empty())
    return QUrl();
  QUrl address(TextOfFileName(FileName));
  if (address.isValid() && address.scheme().size() > 1)
    return address;
  QDir base(Folder.empty() ? QDir::currentPath() : TextOfFileName(Folder));
  return QUrl::fromLocalFile(base.absoluteFilePath(TextOfFileName(FileName)));
}

} // namespace

bool RunDesktopOpener(const QUrl &Target, std::chrono::milliseconds Wait) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty())
    return false;
  // Not owned: an opener still at work when the wait is over must outlive this call, and the program
  // too, since deleting a running QProcess ends it.
  auto *process = new QProcess;
  process->setProgram(opener);
  // A local file goes as its full name, which always starts with '/', an address as it stands.
  process->setArguments({Target.isLocalFile() ? Target.toLocalFile() : Target.toString(QUrl::FullyEncoded)});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  BusyCursor hourglass;
  process->start();
  if (!process->waitForFinished(static_cast<int>(Wait.count())) && process->state() != QProcess::NotRunning) {
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
  }
  const bool opened = process->error() == QProcess::UnknownError && process->exitStatus() == QProcess::NormalExit &&
                      process->exitCode() == 0;
  delete process;
  return opened;
}

bool HandToDesktopOpener(const QUrl &Target) { return RunDesktopOpener(Target, kOpenerVerdictWait); }

uint32_t ShellRun(const std::string &FileName, const std::string &Params, const std::string &Directory, int,
                  const ShellHandOver &HandOver) {
  const std::string file = UpToNul(FileName), folder = UpToNul(Directory);
  if (!UpToNul(Params).empty())
    return kShellBadRequest;
  QUrl target = ShellTarget(file, folder);
  if (target.isLocalFile() && !QFileInfo::exists(target.toLocalFile()))
    return kShellFileNotFound;
  return HandOver(target) ? kShellOpened : kShellNoAssociation;
}

void ShellOpen(const std::string &Target, const std::string &FailText, const ShellHandOver &HandOver,
               QWidget *Owner) {
  if (ShellRun(Target, "", "", SW_SHOW, HandOver) > kShellLastError)
    return;
  QMessageBox::critical(Owner, QStringLiteral("Error"),
                        TextOfFileName(FailText) + QLatin1Char('\n') + TextOfFileName(Target));
}
