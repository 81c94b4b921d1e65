#pragma once
// The seam between the shell and the game object. The shell knows no game type: the program's
// main registers a factory before WinMain runs, and WinMain creates the client through it once
// the main window and its device exist, calls InitApplication once, and deletes the client
// after the main loop, before the timer stops and the window and device go.
//
// Main thread only. Without a factory the shell runs the application core alone.

#include <memory>

class cShellClient {
public:
    virtual ~cShellClient() = default;
    // The client's start-up; 0 on success, an error code otherwise (the shell ignores it).
    virtual int InitApplication() = 0;
};

using ShellClientFactory = std::unique_ptr<cShellClient> (*)();

// Takes effect for the next WinMain; null removes the factory.
void SetShellClientFactory(ShellClientFactory factory);
ShellClientFactory GetShellClientFactory();
