// The line of the progress bar, made to fit the terminal's width.
#pragma once

#include <cstddef>
#include <string>

struct Progress {
  size_t done = 0;
  size_t total = 0;
  double elapsedSeconds = 0;
  std::string current; // the name of the picture last started
};

// "[#####-----] 12/300  0:05 elapsed, about 2:00 left  photos/x.jpg", narrower than columns so that it
// never wraps: the name loses its beginning and then goes, the times shorten and then go, and the bar
// goes last. A name is never cut inside a UTF-8 character, and control characters in it show as '?'.
std::string ProgressLine(const Progress &progress, int columns);

// The columns text takes on a terminal: two for the wide characters of East Asian scripts, one for the
// others, a byte that is no UTF-8 counting as one character.
size_t DisplayWidth(const std::string &text);
