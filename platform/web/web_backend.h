#pragma once
// Between the parts of the browser backend.

// The page's canvas, as the browser's event functions name it.
inline constexpr char kCanvasSelector[] = "#screen";

// Starts listening to the page's keys and clicks.
void ListenToKeyboard();
void ListenToMouse();
// Ends a WaitForInput that sleeps, once the browser's event is over.
extern "C" void WakeViewer();
