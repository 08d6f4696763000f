// Runs one list operation on a device folder so that a test can kill it part-way:
//   list_crash_helper DEVICE_ROOT encrypt|decrypt|save
// The key is the digest file of the device, the list is "\EncList.dat". The exit status is
// the CipherResult (save: 0 or 1), or 64 and up when the device is not set up as expected.
// save adds "\Windows\" to the list, sets both flags and saves it.
#include "app/crypto/EncryptionList.h"
#include "app/settings/PasswordStore.h"
#include "platform/kernel/DeviceFiles.h"

#include <cstdio>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DEVICE_ROOT encrypt|decrypt|save\n", argv[0]);
        return 64;
    }
    const std::string_view mode = argv[2];
    if (mode != "encrypt" && mode != "decrypt" && mode != "save") {
        std::fprintf(stderr, "unknown mode %s\n", argv[2]);
        return 64;
    }
    kv::kernel::setDeviceRoots({ argv[1], {} });
    kv::Digest digest {};
    if (!kv::PasswordStore::readDigest(digest))
        return 65;
    kv::EncryptionList list;
    list.setPath(u"\\EncList.dat");
    if (!list.load())
        return 66;
    if (mode == "save") {
        list.addEntry(u"\\Windows\\");
        list.setEnabled(1);
        list.setEncrypted(1);
        return list.save() ? 0 : 1;
    }
    const kv::CipherResult result = mode == "encrypt" ? list.encryptAll(digest) : list.decryptAll(digest);
    return static_cast<int>(result);
}
