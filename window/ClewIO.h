// Handing a document or a web address to the desktop, which opens it with the user's program for it.
#pragma once

#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

// How a target reaches the desktop: true when the desktop took it. HandToDesktopOpener in the program;
// tests put a stand-in in its place.
using ShellHandOver = std::function<bool(const QUrl &)>;

// Results of ShellRun: above kShellLastError is success, anything else is a failure code.
inline constexpr uint32_t kShellLastError = 32;
inline constexpr uint32_t kShellOpened = 42;
inline constexpr uint32_t kShellFileNotFound = 2;
inline constexpr uint32_t kShellBadRequest = 11;
inline constexpr uint32_t kShellNoAssociation = 31;

// How the opened document's window is shown. The desktop always shows what it opens, so the value is
// carried for callers and changes nothing.
inline constexpr int SW_SHOW = 5;

// Runs the desktop's opener, xdg-open from PATH, on Target and waits up to Wait for its verdict. True
// when it exits with success, or is still at work when the wait is over (some desktops keep it running
// until the program it started ends; it is then left running). False when there is no opener or it
// fails: xdg-open exits with 3 or 4 when nothing on the system can open the target.
bool RunDesktopOpener(const QUrl &Target, std::chrono::milliseconds Wait);

// RunDesktopOpener with a wait long enough for the opener to find out that nothing can open the
// target, and short enough for a window that waits.
bool HandToDesktopOpener(const QUrl &Target);

// Opens FileName, a web address or a file named relative to Directory (the current folder when that
// is empty), through HandOver. Each text counts up to its first NUL character, and may be of any length.
// Any Params (the desktop passes none to the program it starts) give kShellBadRequest; a file that does
// not exist gives kShellFileNotFound without reaching the desktop.
uint32_t ShellRun(const std::string &FileName, const std::string &Params, const std::string &Directory,
                  int ShowCmd, const ShellHandOver &HandOver);

// Opens Target through ShellRun; when that fails, shows the error dialog over Owner: FailText on its
// first line, Target on its second.
void ShellOpen(const std::string &Target, const std::string &FailText, const ShellHandOver &HandOver,
               QWidget *Owner);
