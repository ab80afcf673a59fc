// What the board's client reads of an answer: a member of one well-formed JSON
// object, found by its key at the top level only; anything that is not one whole
// object (cut short, trailing bytes, a bare value) has no members at all.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/board.h"

namespace {

struct Case {
    const char *name;
    const char *text;
    const char *key;
    const char *value;  // nullptr: no such member
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class BoardJson : public ::testing::TestWithParam<Case> {};

TEST_P(BoardJson, FindsTheMemberOfAWholeObjectOnly)
{
    const Case &c = GetParam();
    const char *v = nullptr;
    long n = 0;
    const bool found = board_json_member(c.text, static_cast<long>(std::strlen(c.text)), c.key, &v, &n);
    if (c.value == nullptr) {
        EXPECT_FALSE(found);
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(std::string(v, static_cast<size_t>(n)), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoardJson,
    ::testing::Values(
        Case{"number", R"({"seed": 42, "ticket": "ab"})", "seed", "42"},
        Case{"string_without_quotes", R"({"seed": 42, "ticket": "ab"})", "ticket", "ab"},
        Case{"spaces_everywhere", " \n{ \"a\" :\t[1, 2] , \"b\":{}}\r\n", "a", "[1, 2]"},
        Case{"nested_object_whole", R"({"carry": {"t_angle": [0, 90]}, "x": 1})", "carry", R"({"t_angle": [0, 90]})"},
        Case{"nested_key_not_top_level", R"({"carry": {"seed": 1}})", "seed", nullptr},
        Case{"key_inside_a_string", R"({"note": "\"seed\": 3", "seed": 4})", "seed", "4"},
        Case{"escaped_quote", R"({"a": "x\"y", "b": true})", "b", "true"},
        Case{"missing", R"({"a": 1})", "b", nullptr},
        Case{"prefix_of_a_key", R"({"seeds": 1})", "seed", nullptr},
        Case{"cut_short", R"({"seed": 42, "ticket": "ab)", "seed", nullptr},
        Case{"trailing_bytes", R"({"seed": 42} x)", "seed", nullptr},
        Case{"two_objects", R"({"seed": 1}{"seed": 2})", "seed", nullptr},
        Case{"array_not_object", R"([{"seed": 1}])", "seed", nullptr},
        Case{"missing_colon", R"({"seed" 1})", "seed", nullptr},
        Case{"missing_value", R"({"seed": })", "seed", nullptr},
        Case{"control_in_string", "{\"a\": \"x\ny\", \"seed\": 1}", "seed", nullptr},
        Case{"empty", "", "seed", nullptr},
        Case{"too_deep", "{\"a\": [[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]], \"seed\": 1}", "seed", nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
