#pragma once
// talmerk --serve: the server started in the game folder, its address and
// QR code printed, and the server told of the saves the watch sees.
#include "app/command_line.h"

// False, with a message, when the server cannot start.
bool StartServeMode(const CommandLine& line);
void StopServeMode();
