// Velmora's functions depend on their arguments alone, even in a program that defines a
// function of the same signature as one of them and exports it, which the dynamic linker
// then binds every interposable call to.
#include <gtest/gtest.h>

#include <velmora/arithmetic.hpp>

// This program's own unadd, which the library's functions must never call.
int unadd(int, int) {
    return 999;
}

namespace {

TEST(library_beside_a_program_with_its_own_unadd, divides_by_minus_one_itself) {
    EXPECT_EQ(unaadd(7, -1), -7);
    EXPECT_EQ(unaadd(-2147483647 - 1, -1), -2147483647 - 1);
}

}  // namespace
