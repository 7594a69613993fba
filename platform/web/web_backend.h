#pragma once
// Between the parts of the browser backend.
#include <cstddef>
#include <span>

// The page's key of a DOS name, NUL-terminated: in upper case, with
// backslashes, without ".\" or empty parts; at most the first 64
// characters of the name are used, as DOS does.
inline constexpr std::size_t kPageKeyLimit = 64;
struct PageKey {
  char text[kPageKeyLimit + 1];
  int length;
};
PageKey PageKeyOf(std::span<const char> name);

// Starts listening to the page's keys and clicks.
void ListenToKeyboard();
void ListenToMouse();
// Shows the picture.
void PresentScreen();
// Tells the page that the viewer runs, with what it may call, and that it
// has ended (ESC).
extern "C" void TellPageStarted();
extern "C" void TellPageEnded();
// Forgets the names and tags of the watched files.
extern "C" void DropWatches();

// Defined by the program: hands what the page's events put in the input
// queue to the viewer, and shows the picture; starts the viewer afresh in
// the folder the page holds now, also after it has ended.
void HandOverInput();
void StartAgain();
