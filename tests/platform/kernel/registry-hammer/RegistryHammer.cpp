// registry-hammer DATABASE WORKER ITERATIONS
//
// Writes the registry as hard as it can: a shared DWORD and string that every worker
// overwrites, a shared key that every worker creates and deletes, and keys of its own.
// Each written value encodes (worker, iteration) so that a reader can tell that what it finds
// was written whole by somebody. Exits 0 when every operation answered as it should, 1 with
// a line on stderr otherwise. ITERATIONS 0 runs until killed.

#include "platform/kernel/Registry.h"
#include "platform/kernel/TextConversion.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace kv::kernel;

bool expect(RegResult result, std::initializer_list<RegResult> allowed, const char* what)
{
    for (const RegResult ok : allowed) {
        if (result == ok)
            return true;
    }
    std::fprintf(stderr, "registry-hammer: %s answered %d\n", what, static_cast<int>(result));
    return false;
}

std::array<std::uint8_t, 4> dword(std::uint32_t value)
{
    return { static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24) };
}

std::vector<std::uint8_t> text(const std::string& utf8)
{
    std::vector<std::uint8_t> bytes;
    for (const char16_t unit : toUtf16(utf8)) {
        bytes.push_back(static_cast<std::uint8_t>(unit));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    bytes.insert(bytes.end(), { 0, 0 });
    return bytes;
}

bool round(std::uint32_t worker, std::uint32_t iteration)
{
    const std::uint32_t stamp = worker * 1000000 + iteration;
    RegistryHandle shared;
    if (!expect(regCreateKey(RegistryRoot::localMachine, u"Hammer\\Shared", shared), { regSuccess },
            "create shared")
        || !expect(regSetValue(shared, u"Counter", regDword, dword(stamp)), { regSuccess }, "set counter")
        || !expect(regSetValue(shared, u"Text", regSz, text("w" + std::to_string(stamp))), { regSuccess },
            "set text"))
        return false;

    // A key that all workers create and delete: the others may delete it between our create and
    // our write (then the write finds it deleted), or before our delete (then it is missing).
    RegistryHandle churn;
    if (!expect(regCreateKey(RegistryRoot::localMachine, u"Hammer\\Churn\\Inner", churn), { regSuccess },
            "create churn"))
        return false;
    if (!expect(
            regSetValue(churn, u"Stamp", regDword, dword(stamp)), { regSuccess, regKeyDeleted }, "set churn")
        || !expect(regDeleteKey(RegistryRoot::localMachine, u"Hammer\\Churn"),
            { regSuccess, regFileNotFound }, "delete churn"))
        return false;

    const std::u16string own = u"Hammer\\Worker" + toUtf16(std::to_string(worker)) + u"\\Slot"
        + toUtf16(std::to_string(iteration % 4));
    RegistryHandle mine;
    return expect(regCreateKey(RegistryRoot::localMachine, own, mine), { regSuccess }, "create own")
        && expect(regSetValue(mine, u"Last", regDword, dword(iteration)), { regSuccess }, "set own");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: registry-hammer DATABASE WORKER ITERATIONS\n");
        return 2;
    }
    setRegistryPath(argv[1]);
    const auto worker = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const auto iterations = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    for (std::uint32_t iteration = 0; iterations == 0 || iteration < iterations; ++iteration) {
        if (!round(worker, iteration))
            return 1;
    }
    return 0;
}
