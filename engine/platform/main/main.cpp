// The program: everything happens in the shell.

#include "engine/platform/Shell.h"

int main() {
    return WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
}
