#pragma once

// The program's run after the application object exists: the refusal of a
// second instance, or the selection window as the main window until it
// closes. Returns the exit code, which is 0 on every path.
int RunKorvane(bool firstInstance);
