// Fonts and text drawing in Qt need a QGuiApplication. The window and other Qt programs have one; for
// callers without one (the command-line converter, tests), the first metafile played creates one on
// the "offscreen" platform, once for the process, and keeps it to the end. Text is then drawn into
// QImages on whichever threads play metafiles: Qt 6 allows QPainter on a QImage and QFont outside
// the main thread.
#pragma once

namespace pxcodec {

// Fails as an internal error when the program runs a Qt application that has no GUI part.
void EnsureGuiApplication();

} // namespace pxcodec
