// Removing the source once a conversion has put the picture elsewhere.
#pragma once

#include "ConversionResult.h"

#include <string>

// Deletes Source only if Written exists as a file that is not Source itself (however either is
// named), after making sure Written has reached the disk. Otherwise Source stays, and the result says why:
// a failure, except when Written is Source itself, which holds the picture and so has nothing to remove.
ConversionResult DeleteSourceAfterConversion(const std::string &Source, const std::string &Written);
