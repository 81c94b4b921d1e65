// The program: the one place that links every layer. It registers the factories of the layers
// above the engine (the game object's through SetShellClientFactory, declared in
// engine/platform/ShellClient.h), then everything happens in the shell.

#include "game/GameParts.h"
#include "game/Garden.h"
#include "scenes/GameScenes.h"

#include "engine/platform/Shell.h"
#include "engine/platform/ShellClient.h"

#include <memory>

int main() {
    InstallGameParts();
    InstallGameScenes();
    SetShellClientFactory([]() -> std::unique_ptr<cShellClient> { return std::make_unique<cGarden>(); });
    return WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
}
