// How the program answers the signals that ask it to stop. Ctrl-C (SIGINT) asks it to start no further
// picture and to finish those under way; SIGTERM, SIGHUP and a second Ctrl-C stop it at once, even in
// the middle of a conversion that waits on a file. Either way the work folders are removed and the
// program then ends by the signal itself, so that a shell running it in a loop stops as well. A closed
// standard output ends it the same way, quietly, by SIGPIPE.
#pragma once

#include "PrivateWorkFolder.h"

#include <string>

// Call before any other thread starts: every thread then leaves these signals to one thread of its own.
void CatchInterruptions();

// Whether a Ctrl-C asked to stop.
bool Interrupted();

// Ends the program by SIGINT when a Ctrl-C asked to stop; returns otherwise. Call it once the work
// folders are gone.
void EndIfInterrupted();

// Removes the work folders and ends the program by SIGPIPE: standard output has no reader any more.
[[noreturn]] void EndByBrokenPipe();

// Makes a folder from a mkdtemp pattern, which a stop at once removes with all it holds; "" when it
// cannot. Forget it once it is removed.
std::string MakeWorkFolder(std::string pattern);
void ForgetWorkFolder(const std::string &folder);
// The hooks that make a PrivateWorkFolder one that a stop at once removes.
inline constexpr WorkFolderHooks kRemovedOnStop{MakeWorkFolder, ForgetWorkFolder};
