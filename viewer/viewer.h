#pragma once
// The viewer's main procedure: draws the screen and runs the key loop in the
// current directory until ESC.
void RunViewer();
