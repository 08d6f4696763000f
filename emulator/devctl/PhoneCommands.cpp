// Commands for the phone: ringing, answering and ending calls (through devd), and the messages and
// contacts of pim.db in the device folder (directly, with or without devd running).

#include "emulator/control/DeviceControl.h"
#include "emulator/devctl/CommandSupport.h"
#include "platform/kernel/TextConversion.h"
#include "platform/phone/ContactStore.h"
#include "platform/phone/PimDatabase.h"

#include <cstdio>
#include <functional>

namespace kv::emu::devctl {

namespace {

    // One row per action word of `call`. The words are also spelt out in the error message and in
    // the usage text, so a new row means changing those too.
    struct CallVerb {
        const char* name;
        CallAction action;
        // Governs --data as well as the number: both belong to the verbs that ring a call.
        bool takesNumber;
    };
    constexpr CallVerb callVerbs[] = {
        { "incoming", CallAction::incoming, true },
        { "answer", CallAction::answer, false },
        { "end", CallAction::end, false },
        { "missed", CallAction::missed, true },
        { "busy", CallAction::busy, false },
    };

    // Names the three states known here and shows others in hexadecimal, so an unexpected state is
    // still visible: 16 becomes "0x10". The longest result is 0x with eight digits and the
    // terminator, 11 bytes of the 16.
    std::string stateName(std::uint32_t state)
    {
        switch (state) {
        case 0:
            return "none";
        case 0x2:
            return "offering";
        case 0x100:
            return "connected";
        default:
            char text[16];
            std::snprintf(text, sizeof text, "0x%X", state);
            return text;
        }
    }

    // With no arguments this asks for the current call through CallAction::show; otherwise the
    // first word picks a row of callVerbs. The arguments are fully checked before the device is
    // contacted.
    Outcome call(const Invocation& invocation)
    {
        std::vector<std::string> arguments = invocation.arguments;
        bool data = false;
        // --data may stand anywhere and is removed before the words are counted: `incoming 123
        // --data` leaves two arguments and sets `data`. Repeating the flag changes nothing.
        std::erase_if(arguments, [&](const std::string& argument) {
            const bool isData = argument == "--data";
            data = data || isData;
            return isData;
        });
        CallAction action = CallAction::show;
        std::u16string number;
        if (!arguments.empty()) {
            const CallVerb* verb = nullptr;
            for (const CallVerb& candidate : callVerbs)
                if (arguments.front() == candidate.name)
                    verb = &candidate;
            if (!verb)
                return Outcome::usageError(
                    "unknown call action '" + arguments.front() + "' (incoming, answer, end, missed, busy)");
            // The limit counts the verb itself, so a verb that takes a number allows two words and
            // the others one.
            if (arguments.size() > (verb->takesNumber ? 2u : 1u))
                return Outcome::usageError("call " + arguments.front() + " takes no further argument");
            if (data && !verb->takesNumber)
                return Outcome::usageError("--data goes with 'incoming' or 'missed'");
            action = verb->action;
            // Without a second word `number` stays empty, which is how a withheld caller id is
            // passed on.
            if (arguments.size() == 2)
                number = kernel::toUtf16(arguments[1]);
        } else if (data) {
            // --data on its own is refused; otherwise it would be silently ignored and the current
            // call shown.
            return Outcome::usageError("--data goes with 'incoming' or 'missed'");
        }
        return onDevice(invocation, [&](DeviceControl& device) {
            auto state = device.phoneCall(action, number, data);
            if (!state)
                return failureOf(state);
            JsonRecord record;
            record.add("phone", state.value().phone)
                .add("call", std::int64_t { state.value().call })
                .add("state", stateName(state.value().state))
                .add("number", kernel::toUtf8(state.value().number));
            return Outcome::success(recordReply(std::move(record)));
        });
    }

    // Runs `action` on the folder's pim.db, made on first use.
    Outcome onPimDatabase(
        const Invocation& invocation, const std::function<Outcome(phone::PimDatabase&)>& action)
    {
        // Checked before the database is opened, because opening makes pim.db when there is none
        // and would leave one in a folder that is not a device.
        if (auto folder = requireDeviceFolder(invocation); !folder)
            return failureOf(folder);
        const auto database = phone::PimDatabase::open(devicePaths::pimDatabase(invocation.deviceDir));
        if (!database)
            return Outcome::failure("the device's pim.db cannot be opened");
        return action(*database);
    }

    // Shared by sms and mail, which differ in the store alone. The two arguments are the sender
    // and the text or subject, in that order; indexing them relies on the argument count of
    // exactly two set in addPhoneCommands.
    Outcome addMessage(const Invocation& invocation, std::u16string_view store)
    {
        return onPimDatabase(invocation, [&](phone::PimDatabase& database) {
            const auto id = database.addMessage(
                store, kernel::toUtf16(invocation.arguments[0]), kernel::toUtf16(invocation.arguments[1]));
            if (!id)
                return Outcome::failure("the message could not be stored");
            JsonRecord record;
            record.add("id", *id).add("store", kernel::toUtf8(std::u16string(store)));
            return Outcome::success(recordReply(std::move(record)));
        });
    }

    Outcome sms(const Invocation& invocation)
    {
        return addMessage(invocation, phone::smsStoreName);
    }

    Outcome mail(const Invocation& invocation)
    {
        return addMessage(invocation, phone::mailStoreName);
    }

    // The word is checked before the database is opened, so a wrong one cannot create pim.db.
    Outcome read(const Invocation& invocation)
    {
        const std::string& kind = invocation.arguments.front();
        if (kind != "sms" && kind != "mail")
            return Outcome::usageError("read takes 'sms' or 'mail', not '" + kind + "'");
        return onPimDatabase(invocation, [&](phone::PimDatabase& database) {
            // True selects the SMS store and false the e-mail ones. The result is tested for
            // presence, not for its count, so having nothing to mark is a success with `marked` at
            // 0.
            const auto changed = database.markRead(kind == "sms");
            if (!changed)
                return Outcome::failure("the messages could not be marked read");
            JsonRecord record;
            record.add("marked", *changed);
            return Outcome::success(recordReply(std::move(record)));
        });
    }

    // Handles both verbs, and checks the word and the number of arguments for each before the
    // database is opened. `arguments.front()` relies on the minimum of one argument set at
    // registration.
    Outcome contact(const Invocation& invocation)
    {
        const std::vector<std::string>& arguments = invocation.arguments;
        const std::string& verb = arguments.front();
        // The verb and the name take two places, so with ten telephone properties `add` accepts
        // from 3 to 12 arguments.
        if (verb == "add" && (arguments.size() < 3 || arguments.size() > 2 + phone::telephonePropertyCount))
            return Outcome::usageError("contact add takes a name and one to ten numbers");
        if (verb == "list" && arguments.size() != 1)
            return Outcome::usageError("contact list takes no further argument");
        if (verb != "add" && verb != "list")
            return Outcome::usageError("contact takes 'add' or 'list', not '" + verb + "'");
        return onPimDatabase(invocation, [&](phone::PimDatabase& database) {
            if (verb == "add") {
                // "First Last": the first word is the first name, the rest the last name.
                const std::string& name = arguments[1];
                // "First Middle Last" is cut at index 5 into "First" and "Middle Last". A single
                // word has no blank, and substr up to npos then takes all of it as the first name.
                const std::size_t blank = name.find(' ');
                std::vector<std::u16string> numbers;
                // The position decides the property: the first number, at index 2, becomes
                // property 0, the next one property 1, and so on.
                for (std::size_t i = 2; i < arguments.size(); ++i)
                    numbers.push_back(kernel::toUtf16(arguments[i]));
                // The npos case needs its own branch: npos + 1 wraps to 0, and substr would repeat
                // the whole name as the last name.
                const auto id = database.addContact(kernel::toUtf16(name.substr(0, blank)),
                    blank == std::string::npos ? std::u16string() : kernel::toUtf16(name.substr(blank + 1)),
                    u"", numbers);
                if (!id)
                    return Outcome::failure("the contact could not be stored");
                JsonRecord record;
                record.add("id", *id);
                return Outcome::success(recordReply(std::move(record)));
            }
            const auto ids = database.contactIds();
            if (!ids)
                return Outcome::failure("the contacts could not be read");
            // An empty database gives a list with no records and is a success, unlike ids that
            // cannot be read.
            Reply reply;
            reply.list = true;
            std::string text;
            for (std::int64_t id : *ids) {
                const auto found = phone::loadContact(database, id);
                // A contact that cannot be loaded is left out and the rest are still listed, so
                // the reply can be shorter than the list of ids.
                if (!found)
                    continue;
                // These are filled through reference parameters and declared inside the loop, so
                // no name carries over from the contact before.
                std::u16string first;
                std::u16string last;
                found->firstName(first);
                found->lastName(last);
                JsonRecord record;
                record.add("id", id)
                    .add("firstName", kernel::toUtf8(first))
                    .add("lastName", kernel::toUtf8(last));
                std::string line
                    = std::to_string(id) + "  " + kernel::toUtf8(first) + " " + kernel::toUtf8(last);
                // The record gets a field for each property, number0 onwards, even when it is
                // empty, so its shape is the same for all contacts. The text line shows just the
                // numbers that are set: with properties 0 and 2 filled it has two numbers and does
                // not tell which properties they came from.
                for (std::size_t property = 0; property < phone::telephonePropertyCount; ++property) {
                    std::u16string number;
                    found->telephoneNumber(static_cast<phone::TelephoneProperty>(property), number);
                    record.add("number" + std::to_string(property), kernel::toUtf8(number));
                    if (!number.empty())
                        line += "  " + kernel::toUtf8(number);
                }
                reply.records.push_back(std::move(record));
                text += line + "\n";
            }
            reply.text = text;
            return Outcome::success(std::move(reply));
        });
    }

} // namespace

void addPhoneCommands(CommandTable& table)
{
    // The most words come from `incoming NUMBER --data`, three in all; call itself applies the
    // narrower limit of each verb.
    table.add(
        Command({ "call" }, "[incoming [NUMBER] [--data]|answer|end|missed [NUMBER]|busy]",
            "Ring, answer or end a call on the cellular line, or show the call in progress.", call)
            .withDetails("incoming rings a call from NUMBER (without it the caller id is withheld; --data "
                         "rings a data call);\nanswer connects the ringing call; end: the other party hangs "
                         "up (disconnected, then idle);\nmissed rings and stops unanswered (offering, then "
                         "idle); busy ends the call with the busy state.\nProfiles without a phone have no "
                         "cellular line and refuse every action.")
            .withArgumentCount(0, 3)
            .onDevice());
    // The message commands, read and contact carry the onDevice mark like call, but their handlers
    // use only the device folder and open no connection to devd.
    table.add(Command({ "sms" }, "NUMBER TEXT", "Deliver an unread text message to the SMS store.", sms)
                  .withArgumentCount(2, 2)
                  .onDevice());
    table.add(Command({ "mail" }, "FROM SUBJECT", "Deliver an unread e-mail to the ActiveSync store.", mail)
                  .withArgumentCount(2, 2)
                  .onDevice());
    table.add(Command({ "read" }, "sms|mail", "Mark every SMS, or every e-mail, read.", read)
                  .withDetails("E-mail is every store but \"SMS\".")
                  .withArgumentCount(1, 1)
                  .onDevice());
    // The upper limit follows telephonePropertyCount, as does the check in contact; the wording
    // "one to ten" and the list of properties in the help text are fixed and have to be changed by
    // hand.
    table.add(
        Command({ "contact" }, "add NAME NUMBER... | list", "Add a contact, or list the contacts.", contact)
            .withDetails("NAME is \"First Last\"; the numbers fill the ten telephone properties in order "
                         "(mobile, home, home 2,\nbusiness, business 2, company main, car, radio, pager, "
                         "assistant). Messages and contacts live in the\ndevice folder's pim.db and work "
                         "with or without devd running.")
            .withArgumentCount(1, 2 + phone::telephonePropertyCount)
            .onDevice());
}

} // namespace kv::emu::devctl
