#pragma once

// The contact store as programs call it: the application object, log on and off, the default
// contacts folder (10) with its items (counted, and fetched by 1-based position), each contact's
// ten telephone numbers and three display texts, and the find-matching-contact entry (ordinal 10),
// which with flag 1 finds the contact whose telephone number matches a caller's (NumberMatching.h).
// Results are the store's result codes; texts come back as owned strings, so nothing is left for a
// caller to free by hand. The data lives in the device's pim.db.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv::phone {

class PimDatabase;

using StoreResult = std::uint32_t;
inline constexpr StoreResult storeOk = 0;
inline constexpr StoreResult storeFailed = 0x80004005;
inline constexpr StoreResult storeInvalidArgument = 0x80070057;
inline constexpr StoreResult storeNotLoggedOn = 0x8000FFFF;
inline constexpr StoreResult storeNotFound = 0x80070490;

inline constexpr std::uint32_t contactsFolder = 10;
inline constexpr std::uint32_t findMatchingContactOrdinal = 10;
inline constexpr std::uint32_t matchTelephoneNumber = 1;

// The telephone properties, in the order a contact lists them.
enum class TelephoneProperty : std::uint8_t {
    mobile,
    home,
    home2,
    business,
    business2,
    companyMain,
    car,
    radio,
    pager,
    assistant,
};
inline constexpr std::size_t telephonePropertyCount = 10;

class Contact {
public:
    Contact(std::int64_t id, std::array<std::u16string, 3> displayTexts,
        std::array<std::u16string, telephonePropertyCount> numbers)
        : id_(id)
        , displayTexts_(std::move(displayTexts))
        , numbers_(std::move(numbers))
    {
    }

    std::int64_t id() const { return id_; }
    // The empty text for a property the contact does not have.
    StoreResult telephoneNumber(TelephoneProperty property, std::u16string& number) const;
    // The three display texts: first name, last name (shown together as the caller's name) and company.
    StoreResult firstName(std::u16string& text) const;
    StoreResult lastName(std::u16string& text) const;
    StoreResult company(std::u16string& text) const;

private:
    std::int64_t id_;
    std::array<std::u16string, 3> displayTexts_;
    std::array<std::u16string, telephonePropertyCount> numbers_;
};

// The folder's items as they were when fetched: positions stay put while it lives.
class ContactItems {
public:
    ContactItems(std::shared_ptr<PimDatabase> database, std::vector<std::int64_t> ids)
        : database_(std::move(database))
        , ids_(std::move(ids))
    {
    }
    StoreResult count(std::int32_t& count) const;
    // position is 1-based; storeInvalidArgument outside 1..count.
    StoreResult item(std::int32_t position, std::unique_ptr<Contact>& contact) const;

private:
    std::shared_ptr<PimDatabase> database_;
    std::vector<std::int64_t> ids_;
};

class ContactFolder {
public:
    explicit ContactFolder(std::shared_ptr<PimDatabase> database)
        : database_(std::move(database))
    {
    }
    StoreResult items(std::unique_ptr<ContactItems>& items) const;

private:
    std::shared_ptr<PimDatabase> database_;
};

class ContactApplication {
public:
    static StoreResult create(std::unique_ptr<ContactApplication>& application);

    // Opens the device's store; ownerWindow may be 0.
    StoreResult logon(std::uint32_t ownerWindow);
    StoreResult logoff();
    StoreResult defaultFolder(std::uint32_t folder, std::unique_ptr<ContactFolder>& contacts) const;
    // The find-matching-contact entry: with flag matchTelephoneNumber, the contact whose number
    // matches, the closest (most shared trailing digits, then the earliest contact) of several.
    StoreResult findMatchingContact(
        const std::u16string& number, std::uint32_t flags, std::unique_ptr<Contact>& contact) const;

private:
    std::shared_ptr<PimDatabase> database_;
};

// Reads one contact with its numbers; null when it is gone.
std::unique_ptr<Contact> loadContact(PimDatabase& database, std::int64_t id);

} // namespace kv::phone
