// The program folder and the work folder in which conversions keep their work files.
#pragma once

#include <string>

// The folder of the program's own file, ending in '/', whatever the current folder is.
std::string AppPath();

// AppPath when the program may write there and nobody else may (the folder is the user's own and not
// writable by group or others), otherwise the user's cache folder for the program
// ($XDG_CACHE_HOME/pixadoro/, made if missing) when it is the user's own in the same way. Ends in '/'.
// Empty when neither is: the caller then works in a PrivateWorkFolder, never in a shared folder.
std::string ChooseWorkFolder(const std::string &ProgramFolder);
