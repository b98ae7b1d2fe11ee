#include "core/string_buffer.h"

#include <gtest/gtest.h>
#include <string>

TEST(StringBuffer, KeepsFirstCapacityCharacters) {
    string_buffer b;
    b.quiet = 1;
    std::string big(7000, 'x');
    b.append(big.c_str());
    EXPECT_EQ(b.length, 5999);
    EXPECT_EQ(std::string(b.text), std::string(5999, 'x'));
}
