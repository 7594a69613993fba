#pragma once
// The screenshots' files, named by the local time of the shot:
// talmerk-YYYYMMDD-HHMMSS.png, and for more pictures in the same second
// talmerk-YYYYMMDD-HHMMSS-2.png, -3 and so on, so that a picture never takes
// the place of a file.
#include <ctime>
#include <functional>
#include <string>

// The name of the copy-th picture (from 1) of that second.
std::string ScreenshotName(const std::tm& local, int copy);

enum class Saved { kYes, kNameTaken, kFailed };
// Tries the names of that second in turn while save finds them taken; save
// creates its file only where no file has that name. name: the last one
// tried.
Saved SaveUnderFreeName(const std::tm& local, const std::function<Saved(const std::string&)>& save,
                        std::string& name);
