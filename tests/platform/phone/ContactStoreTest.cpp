/*
 * Compares telephone numbers the way a caller is matched to a contact, first on the bare match
 * keys and then through the contact store. The store tests seed the fixture's database, log an
 * application object on, and then either look a number up or walk from the contacts folder to its
 * items and to a single contact. Logging on comes before these calls, and after logging off the
 * application refuses to hand out the folder.
 */
#include "platform/phone/ContactStore.h"
#include "platform/phone/NumberMatching.h"
#include "tests/platform/phone/PhoneStoreFixture.h"

namespace kv::test {
namespace {

    using namespace kv::phone;

    struct MatchCase {
        std::u16string_view stored;
        std::u16string_view caller;
        bool matches;
    };

    TEST(NumberMatchingTest, NumbersMatchOnTheirLastEightDigitsOrExactlyWhenShorter)
    {
        // The key comes from the digits, cut to the last eight: 442079460958 and 02079460958 both
        // give 79460958. Shorter numbers must agree in full, so 5550100 does not match the eight
        // digits of 15550100. An extension has to go first, or "x 12" would turn the last eight
        // into 46095812.
        const MatchCase cases[] = {
            { u"020 7946 0958", u"+44 20 7946 0958", true },
            { u"+44 (20) 7946-0958", u"0044 20 7946 0958", true },
            { u"7946 0958", u"+44 20 7946 0958", true },
            { u"+44 20 7946 0958 x 12", u"02079460958", true },
            { u"555-0100", u"5550100", true },
            { u"555.0100", u"15550100", false },
            { u"+44 20 7946 0958", u"+44 20 7946 0959", false },
            { u"112", u"0112", false },
            { u"5550100", u"Unknown number", false },
            { u"5550100", u"", false },
        };
        for (const MatchCase& entry : cases) {
            const auto stored = numberMatchKey(entry.stored);
            const auto caller = numberMatchKey(entry.caller);
            // Both keys must exist before they are compared, so two numbers without a key would
            // not count as a match.
            EXPECT_EQ(stored && caller && *stored == *caller, entry.matches)
                << std::string(entry.stored.begin(), entry.stored.end()) << " / "
                << std::string(entry.caller.begin(), entry.caller.end());
        }
        // Digits after an extension mark or a dialling pause are left out, here the 4 and the 123.
        EXPECT_EQ(numberDigits(u"+1 (555) 010-0199 ext. 4"), "15550100199");
        EXPECT_EQ(numberDigits(u"555 0100,,123"), "5550100");
    }

    class ContactStoreTest : public PhoneStoreFixture {
    protected:
        std::unique_ptr<ContactApplication> logOn()
        {
            std::unique_ptr<ContactApplication> application;
            EXPECT_EQ(ContactApplication::create(application), storeOk);
            EXPECT_EQ(application->logon(0), storeOk);
            return application;
        }

        // Folds the lookup into one string that a test can compare. "none" requires both the
        // not-found result and an untouched contact pointer; any other failure reads "error".
        std::string matchedName(ContactApplication& application, std::u16string_view number)
        {
            std::unique_ptr<Contact> contact;
            const StoreResult result
                = application.findMatchingContact(std::u16string(number), matchTelephoneNumber, contact);
            if (result != storeOk)
                return result == storeNotFound && !contact ? "none" : "error";
            std::u16string first;
            std::u16string last;
            std::u16string company;
            contact->firstName(first);
            contact->lastName(last);
            contact->company(company);
            // Empty fields keep their separators, so a contact without a company ends in a bar, as
            // in "Bob|Jones|".
            return std::string(first.begin(), first.end()) + "|" + std::string(last.begin(), last.end()) + "|"
                + std::string(company.begin(), company.end());
        }
    };

    TEST_F(ContactStoreTest, TheMatcherFindsAContactBySeveralSpellingsAndNothingForUnknownNumbers)
    {
        // The place in the list selects the telephone property, so the empty entries put Ann's
        // number in the fourth one.
        database().addContact(u"Ann", u"Smith", u"Acme", { u"", u"", u"", u"+44 20 7946 0958" });
        database().addContact(u"Bob", u"Jones", u"", { u"555-0100" });
        auto application = logOn();

        for (std::u16string_view spelling : { u"+44 20 7946 0958", u"00442079460958", u"020 7946 0958" })
            EXPECT_EQ(matchedName(*application, spelling), "Ann|Smith|Acme");
        EXPECT_EQ(matchedName(*application, u"5550100"), "Bob|Jones|");
        // Ann's record holds empty numbers, yet an empty caller number must not match them.
        for (std::u16string_view unknown : { u"Unknown number", u"+44 20 7946 0000", u"15550100", u"" })
            EXPECT_EQ(matchedName(*application, unknown), "none");

        std::unique_ptr<Contact> contact;
        // The number would match Bob, so the refusal comes from the 0 passed as the property to
        // search.
        EXPECT_EQ(application->findMatchingContact(u"5550100", 0, contact), storeInvalidArgument);
    }

    TEST_F(ContactStoreTest, OfSeveralMatchesTheOneSharingMostDigitsWins)
    {
        // All three numbers share the key 79460958. Against 442079460958, counted from the end,
        // Far shares ten digits, Near all twelve and Also eight, so Near wins although Far was
        // added first.
        database().addContact(u"Far", u"", u"", { u"0 20 7946 0958" });
        database().addContact(u"Near", u"", u"", { u"", u"+44 20 7946 0958" });
        database().addContact(u"Also", u"", u"", { u"79460958" });
        auto application = logOn();
        EXPECT_EQ(matchedName(*application, u"+44 20 7946 0958"), "Near||");
        // This caller has just eight digits and all three contacts share them; the tie goes to
        // Far, the first one added.
        EXPECT_EQ(matchedName(*application, u"7946 0958"), "Far||");
    }

    TEST_F(ContactStoreTest, TheContactsFolderListsItemsByPositionWithTheirTenNumbers)
    {
        std::vector<std::u16string> allTen;
        // Ten different numbers, 5550100 to 5550109, so that a mix-up between two properties would
        // show.
        for (char16_t digit = u'0'; digit <= u'9'; ++digit)
            allTen.push_back(u"555010" + std::u16string(1, digit));
        database().addContact(u"Ann", u"Smith", u"", allTen);
        database().addContact(
            u"Bob", u"Jones", u"", { u"", u"", u"", u"", u"", u"", u"", u"", u"", u"5550199" });
        // Eleven numbers are one more than a contact holds. The contact is refused as a whole, and
        // the count below stays at 2.
        EXPECT_FALSE(database().addContact(u"Too", u"Many", u"", std::vector<std::u16string>(11, u"1")));
        auto application = logOn();

        std::unique_ptr<ContactFolder> folder;
        EXPECT_EQ(application->defaultFolder(contactsFolder + 1, folder), storeInvalidArgument);
        ASSERT_EQ(application->defaultFolder(contactsFolder, folder), storeOk);
        std::unique_ptr<ContactItems> items;
        ASSERT_EQ(folder->items(items), storeOk);
        std::int32_t count = 0;
        ASSERT_EQ(items->count(count), storeOk);
        EXPECT_EQ(count, 2);

        std::unique_ptr<Contact> contact;
        // Positions start at 1, so with two contacts both 0 and 3 are out of range.
        EXPECT_EQ(items->item(0, contact), storeInvalidArgument);
        EXPECT_EQ(items->item(3, contact), storeInvalidArgument);
        ASSERT_EQ(items->item(1, contact), storeOk);
        // The numeric value of each property is also its index in the seeded list.
        for (std::size_t property = 0; property < telephonePropertyCount; ++property) {
            std::u16string number;
            ASSERT_EQ(contact->telephoneNumber(static_cast<TelephoneProperty>(property), number), storeOk);
            EXPECT_EQ(number, allTen[property]);
        }
        ASSERT_EQ(items->item(2, contact), storeOk);
        std::u16string number;
        contact->telephoneNumber(TelephoneProperty::mobile, number);
        // A number that was not given reads as empty text.
        EXPECT_EQ(number, u"");
        contact->telephoneNumber(TelephoneProperty::assistant, number);
        EXPECT_EQ(number, u"5550199");

        EXPECT_EQ(application->logoff(), storeOk);
        // Logging off a second time is an error, and so is asking for a folder afterwards.
        EXPECT_EQ(application->logoff(), storeNotLoggedOn);
        EXPECT_EQ(application->defaultFolder(contactsFolder, folder), storeNotLoggedOn);
    }

} // namespace
} // namespace kv::test
