/*
 * Keeps one process-wide factory pointer, null until somebody registers one, without any locking.
 */
#include "engine/platform/ShellClient.h"

namespace {

ShellClientFactory g_clientFactory = nullptr;

} // namespace

void SetShellClientFactory(ShellClientFactory factory) {
    g_clientFactory = factory;
}

ShellClientFactory GetShellClientFactory() {
    return g_clientFactory;
}
