/*
 * Serves contacts from the device's database through a chain of objects: logon opens the database,
 * defaultFolder hands out a folder, the folder's items hold a list of contact ids, and a contact
 * is read only when its position is asked for. Application, folder and items share ownership of
 * the database, so logoff drops only the application's share. findMatchingContact skips the chain
 * and goes from a number straight to one contact.
 */
#include "platform/phone/ContactStore.h"

#include "platform/phone/NumberMatching.h"
#include "platform/phone/PimDatabase.h"

namespace kv::phone {

StoreResult Contact::telephoneNumber(TelephoneProperty property, std::u16string& number) const
{
    const auto index = static_cast<std::size_t>(property);
    // An enum variable can hold a value outside its named ones, so the index is checked against 0
    // to 9 before it is used.
    if (index >= telephonePropertyCount)
        return storeInvalidArgument;
    number = numbers_[index];
    return storeOk;
}

StoreResult Contact::firstName(std::u16string& text) const
{
    text = displayTexts_[0];
    return storeOk;
}

StoreResult Contact::lastName(std::u16string& text) const
{
    text = displayTexts_[1];
    return storeOk;
}

StoreResult Contact::company(std::u16string& text) const
{
    text = displayTexts_[2];
    return storeOk;
}

std::unique_ptr<Contact> loadContact(PimDatabase& database, std::int64_t id)
{
    auto names = database.statement("SELECT first_name, last_name, company FROM contacts WHERE id = ?1");
    // No row, for instance because the contact was deleted after its id was listed, gives null. A
    // contact without numbers still loads.
    if (!names.bind(1, id).step())
        return nullptr;
    std::array<std::u16string, 3> texts { names.columnText(0), names.columnText(1), names.columnText(2) };
    std::array<std::u16string, telephonePropertyCount> numbers;
    auto stored = database.statement("SELECT property, number FROM contact_numbers WHERE contact = ?1");
    stored.bind(1, id);
    // Rows whose property is outside 0 to 9 are skipped; a negative one becomes a huge size_t and
    // fails the same test. Properties without a row keep the empty text.
    while (stored.step())
        if (const auto property = static_cast<std::size_t>(stored.columnInt(0));
            property < telephonePropertyCount)
            numbers[property] = stored.columnText(1);
    return std::make_unique<Contact>(id, std::move(texts), std::move(numbers));
}

StoreResult ContactItems::count(std::int32_t& count) const
{
    count = static_cast<std::int32_t>(ids_.size());
    return storeOk;
}

StoreResult ContactItems::item(std::int32_t position, std::unique_ptr<Contact>& contact) const
{
    // Cleared first, so a failed call does not leave an earlier contact in place.
    contact.reset();
    if (position < 1 || static_cast<std::size_t>(position) > ids_.size())
        return storeInvalidArgument;
    // Position 1 reads ids_[0]. A contact deleted since the list was taken gives storeNotFound,
    // and the later positions do not shift.
    contact = loadContact(*database_, ids_[static_cast<std::size_t>(position - 1)]);
    return contact ? storeOk : storeNotFound;
}

StoreResult ContactFolder::items(std::unique_ptr<ContactItems>& items) const
{
    auto ids = database_->contactIds();
    if (!ids)
        return storeFailed;
    items = std::make_unique<ContactItems>(database_, std::move(*ids));
    return storeOk;
}

StoreResult ContactApplication::create(std::unique_ptr<ContactApplication>& application)
{
    application = std::make_unique<ContactApplication>();
    return storeOk;
}

StoreResult ContactApplication::logon(std::uint32_t)
{
    // A repeated logon keeps the open database. Logons are not counted, so a single logoff ends
    // them all.
    if (database_)
        return storeOk;
    database_ = PimDatabase::openForDevice();
    return database_ ? storeOk : storeFailed;
}

StoreResult ContactApplication::logoff()
{
    if (!database_)
        return storeNotLoggedOn;
    database_.reset();
    return storeOk;
}

StoreResult ContactApplication::defaultFolder(
    std::uint32_t folder, std::unique_ptr<ContactFolder>& contacts) const
{
    if (!database_)
        return storeNotLoggedOn;
    if (folder != contactsFolder)
        return storeInvalidArgument;
    contacts = std::make_unique<ContactFolder>(database_);
    return storeOk;
}

StoreResult ContactApplication::findMatchingContact(
    const std::u16string& number, std::uint32_t flags, std::unique_ptr<Contact>& contact) const
{
    contact.reset();
    if (!database_)
        return storeNotLoggedOn;
    if (flags != matchTelephoneNumber)
        return storeInvalidArgument;
    const auto key = numberMatchKey(number);
    if (!key)
        return storeNotFound;
    const std::string callerDigits = numberDigits(number);
    // The key only narrows the rows; the count of shared trailing digits decides among them.
    auto candidates = database_->statement(
        "SELECT contact, digits FROM contact_numbers WHERE match_key = ?1 ORDER BY contact");
    candidates.bind(1, *key);
    std::int64_t best = 0;
    std::size_t bestShared = 0;
    while (candidates.step()) {
        const std::size_t shared = sharedTrailingDigits(callerDigits, candidates.columnBytes(1));
        // Strictly greater, so a tie keeps the earlier row: if contacts 3 and 7 both share 9
        // digits, 3 wins. A row sharing no digits never counts as a match.
        if (shared > bestShared) {
            best = candidates.columnInt(0);
            bestShared = shared;
        }
    }
    // The loop also ends on a read error, which must not pass for a missing match or a final
    // choice.
    if (candidates.failed())
        return storeFailed;
    if (best == 0)
        return storeNotFound;
    contact = loadContact(*database_, best);
    return contact ? storeOk : storeNotFound;
}

} // namespace kv::phone
