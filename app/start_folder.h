#pragma once
// Where the window program starts: the folder its command line means.
#include "app/command_line.h"

// Makes the game folder of the argument the current directory: a game
// folder, or a slot folder or slot file for the game folder above it, as
// when it is dropped on the window. Without an argument, where the current
// directory holds no save folders, the folder kept from an earlier run if it
// still holds some. False, with one line told (TellStartProblem), when the
// argument names no game folder or it cannot be entered.
bool EnterStartFolder(const CommandLine& line);

// Given by each program: shows the user line, "talmerk: " and what went
// wrong with a line end.
void TellStartProblem(const char* line);
