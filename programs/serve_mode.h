#pragma once
// talmerk --serve: the server started in the game folder, its address and
// QR code printed, and the server told of the saves the watch sees.
#include "app/command_line.h"

#include <string>

// False, with a message, when the server cannot start; else the address in
// url.
bool StartServeMode(const CommandLine& line, std::string& url);
void StopServeMode();
