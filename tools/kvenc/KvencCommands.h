#pragma once

// The commands of kvenc, declared once as a table: the dispatcher and the help text both come
// from it.

#include "tools/kvenc/PasswordSource.h"

#include <span>
#include <string>
#include <vector>

namespace kv::kvenc {

// Distinct so that scripts can tell the failures apart.
enum ExitCode : int {
    exitOk = 0,
    exitUsage = 1, // bad arguments, or no password could be obtained
    exitWrongPassword = 2,
    exitMissingFile = 3,
    exitTooShort = 4, // not long enough to be an encrypted file, or unreadable
    exitCannotWrite = 5,
    exitOutputExists = 6, // the output's name is taken; that file was kept
    exitInputChanged = 7, // the input was written to while it was read; it was kept
    exitNotAFile = 8, // a folder, FIFO, device, socket or symbolic link was named
};

struct Invocation {
    PasswordOptions password;
    bool keepEncrypted = false; // decrypt --keep
    std::vector<std::string> arguments;
};

struct Command {
    const char* name;
    const char* arguments;
    const char* summary;
    int (*run)(const Invocation&);
};

std::span<const Command> commands();
std::string helpText();

} // namespace kv::kvenc
