/*
 * Follows one call at a time from the line's state events to the windows, the call log and the
 * missed-call notice. An offered call is taken by ringing, a connected one swaps the incoming
 * window for the talking one, and an idle one is logged and cleared by callEnded. Buttons and hot
 * keys only ask the line to answer or drop; the screen changes when the line reports the new
 * state. A call_ of zero means that no call is being followed. The windows are made before the
 * line is opened, since its events use them.
 */
#include "emulator/rom/phone/PhoneProgram.h"

#include "platform/kernel/SystemInfo.h"
#include "platform/kernel/Time.h"
#include "platform/phone/ContactStore.h"
#include "platform/phone/PimDatabase.h"
#include "platform/shell/ShellNotifications.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/WindowCalls.h"

#include <cstdio>
#include <optional>
#include <string>

namespace kv::rom {

namespace {
    constexpr std::uint32_t talkHotKey = 1;
    constexpr std::uint32_t endHotKey = 2;
    constexpr char16_t withheldNumber[] = u"Unknown";
    constexpr std::uint32_t missedCallNoticeId = 1;

    std::optional<shell::ClassId> missedCallClass()
    {
        return shell::classIdFromString(shell::missedCallNotificationClass);
    }
} // namespace

// The program's own window: hidden, it holds the hot keys and ends the program when closed.
class PhoneProgram::MainWindow : public ui::Window {
public:
    explicit MainWindow(PhoneProgram& program)
        : program_(program)
    {
    }

protected:
    void onHotKey(std::uint32_t id, std::uint32_t, std::uint32_t) override
    {
        if (id == talkHotKey)
            program_.answer();
        else if (id == endHotKey)
            program_.hangUp();
    }
    void onDestroy() override { ui::postQuitMessage(0); }

private:
    PhoneProgram& program_;
};

PhoneProgram::PhoneProgram() = default;

// The line is closed before the application handle it was opened under is shut down. A zero handle
// was never opened and is skipped, so this also holds after a start that failed halfway.
PhoneProgram::~PhoneProgram()
{
    if (line_)
        phone::lineClose(line_);
    if (lineApp_)
        phone::lineShutdown(lineApp_);
}

bool PhoneProgram::start()
{
    kernel::VersionInfo version;
    // If the version cannot be read, generation_ keeps its default of 5, and with it the hot keys
    // and the newer titles.
    if (kernel::getVersion(version))
        generation_ = version.majorVersion;
    main_ = std::make_unique<MainWindow>(*this);
    if (!main_->create({ u"PhoneMain", u"Phone", 0, 0, { 0, 0, 1, 1 }, 0 }))
        return false;
    const bool fourth = generation_ < 5;
    incoming_ = std::make_unique<CallWindow>(
        u"Incoming call", u"Answer", u"Ignore", [this] { answer(); }, [this] { hangUp(); });
    talking_ = std::make_unique<CallWindow>(u"Connected", u"Hold", u"End", nullptr, [this] { hangUp(); });
    if (!incoming_->create(fourth ? u"Phone - Incoming..." : u"Phone")
        || !talking_->create(fourth ? u"Phone - Talking" : u"Phone - Call"))
        return false;
    if (!fourth) {
        ui::registerHotKey(main_->id(), talkHotKey, 0, ui::key::talk);
        ui::registerHotKey(main_->id(), endHotKey, 0, ui::key::end);
    }
    // The count starts again with the phone, so a notice an earlier run left behind goes.
    if (const auto classId = missedCallClass())
        shell::removeShellNotification(*classId, missedCallNoticeId);
    if (!openLine())
        std::fprintf(stderr, "cprog: no cellular line; the phone stays silent\n");
    return true;
}

// Looks through the devices for the one with the cellular name and opens it. A device that agrees
// on no version is passed over, but the first match settles the result: if it does not open, no
// later device is tried.
bool PhoneProgram::openLine()
{
    std::uint32_t devices = 0;
    const auto callback = [this](std::uint32_t call, std::uint32_t message, std::uint32_t state,
                              std::uint32_t, std::uint32_t) { onLineEvent(call, message, state); };
    if (phone::lineInitialize(lineApp_, callback, u"Phone", devices) != 0)
        return false;
    for (std::uint32_t device = 0; device < devices; ++device) {
        std::uint32_t version = 0;
        if (phone::lineNegotiateApiVersion(
                lineApp_, device, phone::lowestApiVersion, phone::highestApiVersion, version)
            != 0)
            continue;
        phone::LineDeviceCaps caps;
        // The caller states how much room it offers. When the fixed part is too small, the first
        // call reports the size it needs and the second asks again with exactly that.
        caps.totalSize = phone::lineDeviceCapsFixedSize;
        if (phone::lineGetDeviceCaps(lineApp_, device, version, caps) == phone::lineErrorStructureTooSmall) {
            caps.totalSize = caps.neededSize;
            phone::lineGetDeviceCaps(lineApp_, device, version, caps);
        }
        // Opened for data calls as well as voice, which is why ringing has to sort the data calls
        // out.
        if (caps.lineName == phone::cellularLineName)
            return phone::lineOpen(lineApp_, device, line_, version, phone::privilegeOwner,
                       phone::mediaModeInteractiveVoice | phone::mediaModeDataModem)
                == 0;
    }
    return false;
}

void PhoneProgram::onLineEvent(phone::CallHandle call, std::uint32_t message, std::uint32_t state)
{
    if (message != phone::lineCallStateMessage)
        return;
    switch (state) {
    case phone::callStateOffering:
        ringing(call);
        break;
    case phone::callStateConnected:
        // A call that ringing did not take, such as a second caller or a data call, must not
        // change the windows of the one being followed.
        if (call != call_)
            return;
        // Set by the connection, not by the press of a button: a call that was answered but
        // dropped before it connected still counts as missed.
        answered_ = true;
        incoming_->hideCall();
        talking_->showCall(number_, contactName(number_));
        break;
    case phone::callStateIdle:
        if (call == call_)
            callEnded();
        break;
    default:
        break;
    }
}

void PhoneProgram::ringing(phone::CallHandle call)
{
    // A caller who comes in during another call is not shown, logged or counted as missed.
    if (call_ != 0)
        return;
    phone::LineCallInfo info;
    info.totalSize = phone::lineCallInfoFixedSize;
    std::uint32_t result = phone::lineGetCallInfo(call, info);
    if (result == phone::lineErrorStructureTooSmall) {
        info.totalSize = info.neededSize;
        result = phone::lineGetCallInfo(call, info);
    }
    // Data calls belong to the modem, not to the phone.
    if (result != 0 || (info.mediaMode & phone::mediaModeDataModem))
        return;
    // Taken only once its details are known and it is not a data call. Until then call_ stays
    // zero, so the later events of a call turned down here match nothing.
    call_ = call;
    answered_ = false;
    // With no address from the network, the placeholder stands in for the number in the windows,
    // the contact search and the log alike.
    number_ = (info.callerIdFlags & phone::callerIdAddress) ? info.callerId : withheldNumber;
    incoming_->showCall(number_, contactName(number_));
}

// Logging and the notice need number_ and answered_, so they come before the reset. A database
// that does not open costs only the log entry; the count, the notice and the windows are still
// dealt with.
void PhoneProgram::callEnded()
{
    const bool missed = !answered_;
    if (auto database = phone::PimDatabase::openForDevice())
        database->logCall(
            number_, kernel::fromSystemTime(kernel::localTime()), missed ? u"missed" : u"answered");
    if (missed) {
        ++missedCalls_;
        postMissedCallNotice();
    }
    call_ = 0;
    answered_ = false;
    hideCallWindows();
}

void PhoneProgram::hideCallWindows()
{
    incoming_->hideCall();
    talking_->hideCall();
}

// "You missed 3 calls": the count stands after the last blank but one, where a reader of the
// notice takes it from.
void PhoneProgram::postMissedCallNotice() const
{
    const auto classId = missedCallClass();
    if (!classId)
        return;
    // The old notice goes first, so that one notice with the new total stands in place of one for
    // each missed call.
    shell::removeShellNotification(*classId, missedCallNoticeId);
    shell::ShellNotificationData notice;
    notice.id = missedCallNoticeId;
    notice.classId = *classId;
    notice.title = u"Missed call";
    const std::string count = std::to_string(missedCalls_);
    // The digits are plain ASCII, so widening them char by char gives the right UTF-16 text.
    notice.html = u"<html><body>You missed " + std::u16string(count.begin(), count.end())
        + (missedCalls_ == 1 ? u" call" : u" calls") + u"</body></html>";
    if (shell::addShellNotification(notice) != 0)
        std::fprintf(stderr, "cprog: the missed-call notice could not be posted\n");
}

// Does nothing without a call or once it is connected, so a stray Talk key is harmless.
void PhoneProgram::answer()
{
    if (call_ == 0 || answered_)
        return;
    phone::lineAnswer(call_);
}

void PhoneProgram::hangUp()
{
    if (call_ == 0)
        return;
    // Ignoring a ringing call ends it as answered by nobody, so it is still missed.
    phone::lineDrop(call_);
}

// Gives an empty name when the store cannot be opened, the logon fails or no contact matches; the
// call window then shows the number in its place.
std::u16string PhoneProgram::contactName(const std::u16string& number) const
{
    std::unique_ptr<phone::ContactApplication> contacts;
    if (phone::ContactApplication::create(contacts) != phone::storeOk
        || contacts->logon(main_->id()) != phone::storeOk)
        return {};
    std::unique_ptr<phone::Contact> contact;
    std::u16string name;
    if (contacts->findMatchingContact(number, phone::matchTelephoneNumber, contact) == phone::storeOk) {
        std::u16string first;
        std::u16string last;
        contact->firstName(first);
        contact->lastName(last);
        // The blank goes in only between two names: "Ada" with an empty last name stays "Ada",
        // without a trailing blank.
        name = first.empty() || last.empty() ? first + last : first + u" " + last;
    }
    contacts->logoff();
    return name;
}

} // namespace kv::rom
