#pragma once
// Installs the maker of the game's scenes with the game object (SetGameSceneMaker): the level
// scene, the map of levels, the achievements garden and the comics. Called once by main before
// the shell starts.

void InstallGameScenes();
