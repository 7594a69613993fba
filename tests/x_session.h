#pragma once
// Programs on a private X server: starting the server, spawning programs on
// it, finding their windows.
#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// The display that Spawn gives its programs, set by StartXvfb.
extern std::string displayName;

// Starts Xvfb with one screen ("1600x1000x24") and sets displayName; -1 if
// it does not come up.
pid_t StartXvfb(const std::string& screen);

// Starts argv in directory with the private display; output goes to log.
// prepare runs in the child just before the program starts.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& directory = "",
            const std::string& log = "/dev/null", const std::function<void()>& prepare = {});
// The exit status, or -1 (and the process killed) when it does not end in time.
int Wait(pid_t pid, std::chrono::milliseconds limit);
int Command(const std::vector<std::string>& argv);

// The window's title (WM_NAME), or "".
std::string WindowName(Display* x11, Window window);
// The program's mapped window, with or without a window manager's frame
// around it, once its title starts with "TALMERK"; 0 if none comes.
Window WaitForWindowOf(Display* x11, pid_t pid);

// Drags path onto the middle of target and drops it there, as a file manager
// does (the XDND protocol, version 5); true once the target says it is done.
bool DropFile(Display* x11, Window target, const std::string& path);
