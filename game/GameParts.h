#pragma once
// Plugs the start-up scenes, the game-control functions and the game's window functions into
// the middle layer and the game object. The program calls it once, before the shell starts.

void InstallGameParts();
