#include "app/start_folder.h"

#include <string_view>

#include "platform/window/fixed_text.h"
#include "platform/window/game_folder.h"
#include "platform/backend.h"
#include "platform/window/kept_folder.h"

namespace {

// "talmerk: ", the escaped path and the rest, as one line.
void Complain(const char* before, const char* path, const char* middle, const char* why) {
  // A path escaped takes at most four times its bytes.
  static FixedText<char, 4 * kFolderCapacity + 256> line;
  line << "talmerk: " << before;
  ForEachEscaped(path, [](const char* piece, std::size_t length) { line << std::string_view(piece, length); });
  line << middle << why << '\n';
  // An argument longer than any path: the line still ends.
  if (line.cut) line.text[line.length - 1] = '\n';
  TellStartProblem(line.text);
}

}  // namespace

bool EnterStartFolder(const CommandLine& line) {
  if (line.kind != CommandLine::kRunIn) {
    ReturnToKeptFolder();
    return true;
  }
  static char folder[kFolderCapacity];
  const char* why = nullptr;
  if (!GameFolderNamedBy(line.argument, folder, why)) {
    if (why)
      Complain("", line.argument, ": ", why);
    else
      Complain("", line.argument, " is no game folder, slot folder or slot file", "");
    return false;
  }
  why = EnterFolder(folder);
  if (!why) return true;
  Complain("cannot enter ", folder, ": ", why);
  return false;
}
