// SIGINT and SIGTERM end the game like WM_QUIT: the frame loop leaves at
// its next message and the end of the run still writes the game's files.
#pragma once

void InstallQuitSignals();
bool QuitSignalled();
// Forgets a signal that arrived (tests).
void ResetQuitSignal();
