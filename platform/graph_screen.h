// The open graphics device's framebuffer, for snapshots and tests.
#pragma once

#include <string>

#include "platform/framebuffer.h"

// The screen while graphics is open; nullptr while it is closed.
const Framebuffer* GraphScreen();
// Writes the screen as the user sees it to a PNG file.
bool GraphSnapshot(const std::string& path, std::string* error);
