#include "DesktopOpenerStandIn.h"

#include <string>
#include <sys/stat.h>

DesktopOpenerStandIn::DesktopOpenerStandIn(std::optional<int> Status, double Seconds) : path_(qgetenv("PATH")) {
  qputenv("PATH", QByteArray::fromStdString(folder_.name()));
  if (!Status)
    return;
  const std::string opener = folder_ / "xdg-open";
  WriteFile(opener, "#!/bin/sh\n"
                    "printf '%s\\n' \"$@\" >\"$0.arguments\"\n"
                    "/bin/sleep " + std::to_string(Seconds) + "\n"
                    "echo >\"$0.finished\"\n"
                    "exit " + std::to_string(*Status) + "\n");
  ::chmod(opener.c_str(), 0700);
}

DesktopOpenerStandIn::~DesktopOpenerStandIn() { qputenv("PATH", path_); }

QStringList DesktopOpenerStandIn::arguments() const {
  const std::string noted = folder_ / "xdg-open.arguments";
  if (!PathExists(noted))
    return {};
  QStringList lines = QString::fromStdString(ReadFile(noted)).split('\n');
  lines.removeLast();
  return lines;
}

bool DesktopOpenerStandIn::finished() const { return PathExists(folder_ / "xdg-open.finished"); }
