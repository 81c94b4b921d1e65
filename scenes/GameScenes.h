#pragma once
// Installs the maker of the game's scenes with the game object (SetGameSceneMaker): the level
// scene and the map of levels; the garden and the comics are not built yet, so their links stay
// empty and their destinations find no scene. Called once by main before the shell starts.

void InstallGameScenes();
