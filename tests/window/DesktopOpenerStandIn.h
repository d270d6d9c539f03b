// A stand-in for the desktop's opener: an xdg-open of the test's own, alone on PATH while the object
// lives, which notes what it was asked to open and exits with the status given.
#pragma once

#include "TestFiles.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

class DesktopOpenerStandIn {
public:
  // Status is the opener's exit status, and Seconds how long it works before exiting. Without a
  // Status, PATH holds only a folder with no opener in it.
  explicit DesktopOpenerStandIn(std::optional<int> Status, double Seconds = 0);
  ~DesktopOpenerStandIn();
  DesktopOpenerStandIn(const DesktopOpenerStandIn &) = delete;
  DesktopOpenerStandIn &operator=(const DesktopOpenerStandIn &) = delete;

  // The arguments of the opener's last run; empty when it did not run.
  QStringList arguments() const;
  // Whether the opener has worked to its end, as opposed to having been stopped on the way.
  bool finished() const;

private:
  TemporaryFolder folder_;
  QByteArray path_;
};
