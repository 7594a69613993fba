#pragma once
// The XDG desktop portal's file chooser, over the session bus: where a
// portal runs, the desktop's own dialog (also for a program in a sandbox).
#include <atomic>
#include <string>

enum class PortalAnswer { kChosen, kCancelled, kNoPortal };

// Asks for a folder, the dialog opening in start, and waits on the calling
// thread for the answer: folder is then the folder chosen. Where stop comes
// true first, the dialog is closed and the answer is kCancelled. kNoPortal
// when there is no session bus or no portal with a file chooser on it.
PortalAnswer ChooseFolderThroughPortal(const std::string& start, std::string& folder, const std::atomic<bool>& stop);
