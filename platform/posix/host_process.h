#pragma once
// What a program on this host does first, before it opens anything.

// Descriptors 0, 1 and 2 are open afterwards (on /dev/null where they were
// not), so no file the program opens later can take their numbers; SIGPIPE
// and SIGXFSZ are ignored, so a write to a pipe whose reader left or past
// the file-size limit fails as a write instead of ending the program.
void PrepareHostProcess();
