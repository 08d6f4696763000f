#pragma once

// A device folder of its own for each test: the registry path points into it, so the stores
// open the pim.db beside it, which the test seeds directly.

#include "platform/kernel/Registry.h"
#include "platform/phone/PimDatabase.h"
#include "tests/harness/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace kv::test {

class PhoneStoreFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder_.path().empty());
        previousRegistry_ = kernel::registryPath();
        kernel::setRegistryPath((folder_.path() / "registry.db").string());
        database_ = phone::PimDatabase::open(folder_.path() / "pim.db");
        ASSERT_TRUE(database_);
    }
    void TearDown() override { kernel::setRegistryPath(previousRegistry_); }

    phone::PimDatabase& database() { return *database_; }

private:
    TemporaryFolder folder_ { "kv-phone" };
    std::string previousRegistry_;
    std::shared_ptr<phone::PimDatabase> database_;
};

} // namespace kv::test
