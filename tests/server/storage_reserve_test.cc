// Tests of the language server's storage reserve: what its new-handler does with a block held
// and with none, the renewal after a block was spent, and the handler it gives back.
#include "server/storage_reserve.h"

#include <gtest/gtest.h>

#include <new>

namespace {

void previous_handler() {}

TEST(StorageReserve, GivesItsBlockOnceThenThrowsUntilRenewed) {
  std::new_handler before = std::set_new_handler(previous_handler);
  std::new_handler replaced = install_storage_reserve();
  EXPECT_EQ(replaced, previous_handler);
  std::new_handler handler = std::get_new_handler();
  ASSERT_NE(handler, nullptr);
  ASSERT_NE(handler, previous_handler);
  EXPECT_EQ(renew_storage_reserve(), ReserveRenewal::unspent);

  EXPECT_NO_THROW(handler());               // the block is given back: operator new may try again
  EXPECT_THROW(handler(), std::bad_alloc);  // none is left
  EXPECT_EQ(renew_storage_reserve(), ReserveRenewal::renewed);
  EXPECT_EQ(renew_storage_reserve(), ReserveRenewal::unspent);
  EXPECT_NO_THROW(handler());

  remove_storage_reserve(replaced);
  EXPECT_EQ(std::get_new_handler(), previous_handler);
  std::set_new_handler(before);
}

TEST(StorageReserve, HeldOffHoldsNoBlock) {
  storage_reserve_test_seam().held_off = true;
  std::new_handler replaced = install_storage_reserve();
  EXPECT_THROW(std::get_new_handler()(), std::bad_alloc);
  EXPECT_EQ(renew_storage_reserve(), ReserveRenewal::unspent);
  remove_storage_reserve(replaced);
  storage_reserve_test_seam().held_off = false;
  EXPECT_EQ(std::get_new_handler(), replaced);
}

}  // namespace
