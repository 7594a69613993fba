#pragma once
// The slot files watched without a window: the same watch and the same
// quiet time, for another reader of the files told through the debounce's
// listener. Until SIGINT, SIGTERM or SIGHUP.
//
// First, before any thread is started: those signals held back in every
// thread, for the watch to take.
void HoldStopSignals();
void WatchSavesUntilStopped();
