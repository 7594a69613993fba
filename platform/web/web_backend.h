#pragma once
// Between the parts of the browser backend.

// The page's canvas, as the browser's event functions name it.
inline constexpr char kCanvasSelector[] = "#screen";

// Starts listening to the page's keys and clicks.
void ListenToKeyboard();
void ListenToMouse();
// Shows the picture.
void PresentScreen();
// Tells the page that the viewer has ended (ESC).
extern "C" void TellPageEnded();

// Defined by the program: hands what the page's events put in the input
// queue to the viewer, and shows the picture.
void HandOverInput();
