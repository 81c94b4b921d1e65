#pragma once
// Installs the maker of the game's scenes with the game object (SetGameSceneMaker): the level
// scene, the map of levels and the achievements garden; the comics are not built yet, so its link
// stays empty and its destination finds no scene. Called once by main before the shell starts.

void InstallGameScenes();
