#pragma once
// X errors that must not end the program.

// Installs, before SDL starts, an X error handler that lets a late wakeup
// pass and hands every other error to Xlib's own handler.
void ForgiveLateWakeups();
