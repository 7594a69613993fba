#pragma once
// The window's title: "TALMERK - " and where the viewer looks, with what to
// do when that folder holds no slot folder; or for a while a notice instead,
// such as what came of the key D (TellReportStart, screen.h). Texts are
// UTF-8; the window programs' texts are all here.
#include <cstdint>
#include <initializer_list>
#include <string_view>

// Given by each window backend: the current folder as its system shows it
// (valid until the next call), and the call that sets the title.
std::string_view ShownCurrentFolder();
void SetWindowTitle(const char* title);

// The folder title of the current folder.
void ShowFolderTitle();
// "TALMERK - " and a notice, its pieces one after another, until the next
// key.
void ShowTitleNotice(std::initializer_list<std::string_view> notice);
// A key: a notice gives way to the folder title.
void EndTitleNotice();
// The slot folders may have changed: the folder title again, unless a
// notice stands.
void RefreshFolderTitle();
// After a wait for a save: whether the file about to be read and shown is
// still being written, its writer having outlasted a wait. The title says so,
// added to the notice of a report begun for it.
void TellSaveRead(bool unfinished);
// For a screenshot's notice: what it adds while the picture shows a save
// still being written, else "".
std::string_view UnfinishedNote();

// What came of Ctrl+O, when no folder chooser shows: the system has none,
// one is open already, or it could not be started.
enum class ChooserTrouble : std::uint8_t { kNone, kOpen, kNotStarted };
void TellChooserTrouble(ChooserTrouble trouble);
