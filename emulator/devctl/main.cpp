/*
 * Hands the command line, minus the program name, to runDevctl and exits with its result.
 */
#include "emulator/devctl/Devctl.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return kv::emu::devctl::runDevctl(arguments, std::cout, std::cerr);
}
