#include "app/core/ProcessObjects.h"

namespace kv {
namespace {
    // Defined in one translation unit so that their construction order is the order written here.
    BluetoothGuard theBluetoothGuard;
    PathList theBackgroundList;
    EncryptionList theShortTermList;
    EncryptionList theLongTermList;
} // namespace

BluetoothGuard& bluetoothGuard()
{
    return theBluetoothGuard;
}

PathList& backgroundList()
{
    return theBackgroundList;
}

EncryptionList& shortTermList()
{
    return theShortTermList;
}

EncryptionList& longTermList()
{
    return theLongTermList;
}

} // namespace kv
