#pragma once

// Starts a device program as a child that dies with devd: the kernel kills it when devd ends,
// however devd ends, so no program outlives its device and writes the registry unseen.

#include <sys/types.h>

namespace kv::devd {

struct SpawnOutcome {
    pid_t pid = 0; // 0 when it did not start
    int error = 0; // errno of the failed start
};

// Runs `program` with `arguments` and `environment`, with the default signal mask and SIGPIPE
// action (devd blocks and ignores signals for its own loop). Both arrays end with nullptr.
SpawnOutcome spawnTiedToDevd(const char* program, char* const arguments[], char* const environment[]);

} // namespace kv::devd
