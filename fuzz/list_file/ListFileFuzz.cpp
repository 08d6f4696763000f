// Feeds arbitrary bytes to both list-file loaders. A file either loads, and then survives a
// save and reload unchanged, or is refused with the list left exactly as it was. The reload
// reads the same path so that the device looks the same to both loads.
#include "app/crypto/EncryptionList.h"
#include "common/PathList.h"
#include "fuzz/common/FuzzDevice.h"
#include "platform/kernel/DeviceFiles.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr std::u16string_view listPath = u"\\list.dat";

const std::filesystem::path& deviceRoot()
{
    static const kv::fuzz::FuzzDevice device("kv-fuzz-lists");
    return device.root();
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

template<typename List> std::vector<std::u16string> entriesOf(const List& list)
{
    std::vector<std::u16string> entries;
    for (int i = 0; i < list.count(); ++i)
        entries.push_back(list.at(i));
    return entries;
}

void fuzzPathList()
{
    kv::PathList list;
    list.setPath(std::u16string(listPath));
    list.add(u"\\sentinel");
    if (!list.load()) {
        check(list.count() == 1 && list.at(0) == u"\\sentinel" && list.number() == 30);
        return;
    }
    check(list.save());
    kv::PathList again;
    again.setPath(std::u16string(listPath));
    check(again.load());
    check(entriesOf(again) == entriesOf(list) && again.index() == list.index() && again.flag() == list.flag()
        && again.number() == list.number());
}

void fuzzEncryptionList()
{
    kv::EncryptionList list;
    list.setPath(std::u16string(listPath));
    list.setEnabled(1);
    if (!list.load()) {
        check(list.count() == 0 && list.isEnabled() && !list.isEncrypted());
        return;
    }
    list.collectFiles(kv::CollectMode::encryption);
    list.collectFiles(kv::CollectMode::decryption);
    check(list.save());
    kv::EncryptionList again;
    again.setPath(std::u16string(listPath));
    check(again.load());
    check(entriesOf(again) == entriesOf(list));
    // The flags of an empty list are not read back, by design of the format.
    check(list.count() == 0
        || (again.isEnabled() == list.isEnabled() && again.isEncrypted() == list.isEncrypted()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(deviceRoot() / "list.dat", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fuzzPathList();
    fuzzEncryptionList();
    kv::kernel::closeAllStreams();
    return 0;
}
