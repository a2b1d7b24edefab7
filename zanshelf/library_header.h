// The text of a new, empty library.
#pragma once

#include <string>

// The magic line, the creator's comment and the standard layer table as
// comment lines.
std::string EmptyLibraryText();
