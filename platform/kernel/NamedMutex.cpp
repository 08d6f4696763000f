/*
 * Sends each mutex operation to devd as a request and keeps only the handle and the error from
 * creation on this side. A handle of 0 means there is none, and then waiting, releasing and
 * closing send nothing. Moving an object clears the source's handle, so two objects never close
 * the same one.
 */
#include "platform/kernel/NamedMutex.h"

#include "platform/kernel/DeviceConnection.h"

#include <utility>

namespace kv::kernel {

using namespace kv::ipc;

NamedMutex NamedMutex::create(std::u16string_view name, bool initialOwner)
{
    NamedMutex mutex;
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection) {
        mutex.error_ = errorNotSupported;
        return mutex;
    }
    const auto reply = connection->call(CreateMutex { std::u16string(name), initialOwner });
    // The error is kept even when a handle came back, since an existing name gives both; valid()
    // is the test for a usable mutex.
    mutex.handle_ = reply.handle;
    mutex.error_ = reply.error;
    return mutex;
}

NamedMutex::NamedMutex(NamedMutex&& other) noexcept
    : handle_(std::exchange(other.handle_, 0))
    , error_(other.error_)
{
}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept
{
    // Without this test, assigning an object to itself would close the handle it is about to keep.
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, 0);
        error_ = other.error_;
    }
    return *this;
}

NamedMutex::~NamedMutex()
{
    close();
}

WaitResult NamedMutex::wait(std::uint32_t timeoutMs)
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection || !valid())
        return WaitResult::failed;
    const auto reply = connection->call(
        WaitForObject { static_cast<std::uint8_t>(WaitObjectKind::mutex), handle_, timeoutMs });
    return static_cast<WaitResult>(reply.result);
}

std::uint32_t NamedMutex::release()
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection || !valid())
        return errorInvalidHandle;
    return connection->call(ReleaseMutex { handle_ }).error;
}

void NamedMutex::close()
{
    if (!valid())
        return;
    if (DeviceConnection* connection = DeviceConnection::current())
        connection->call(CloseHandle { handle_ });
    // Cleared even when no connection was there to tell, so a second close or the destructor does
    // nothing more.
    handle_ = 0;
}

} // namespace kv::kernel
