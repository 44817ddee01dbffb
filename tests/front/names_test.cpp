// The catalogue's names: every name, alias and number of each kind, and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "front/names.h"

namespace {

// Each row gives the value each reader must yield for one text, or -1 where it must refuse. Digits
// read as their own value only inside that kind's range: "5" is a function and a representation
// but not a sampling, "0" is no function, and "11" is only a function. "Exp" reading as 2 shows a
// capitalised name still reads.
TEST(FrontNames, FunctionsRepresentationsAndSamplings) {
    const struct {
        const char* text;
        int32_t function, representation, sampling;  // -1: not a name of that kind
    } rows[] = {
        {"z^n", 1, -1, -1},        {"exp", 2, -1, -1},          {"sin", 3, -1, -1},
        {"cos", 4, -1, -1},        {"sqrt", 5, -1, -1},         {"log", 6, -1, -1},
        {"pole", 7, -1, -1},       {"sqrt-poly", 8, -1, -1},    {"inv-sqrt-poly", 9, -1, -1},
        {"exp-pole", 10, -1, -1},  {"inv-sin-pole", 11, -1, -1}, {"Exp", 2, -1, -1},
        {"field", -1, 0, -1},      {"conjugate", -1, 1, -1},    {"swapped", -1, 2, -1},
        {"unit-field", -1, 3, -1}, {"unit", -1, 3, -1},         {"unit-conjugate", -1, 4, -1},
        {"unit-swapped", -1, 5, -1}, {"none", -1, -1, 0},       {"grid", -1, -1, 1},
        {"rings", -1, -1, 2},      {"polar", -1, -1, 2},        {"random", -1, -1, 3},
        {"0", -1, 0, 0},           {"3", 3, 3, 3},              {"5", 5, 5, -1},
        {"11", 11, -1, -1},        {"-1", -1, -1, -1},          {"", -1, -1, -1},
        {"1.0", -1, -1, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Resetting v before each reader keeps a value left by the previous reader out of the next
        // comparison.
        int32_t v = -1;
        // A refusal folds to -1 whatever the reader left in v, matching the row's -1.
        EXPECT_EQ(function_by_name(row.text, v) ? v : -1, row.function);
        v = -1;
        EXPECT_EQ(representation_by_name(row.text, v) ? v : -1, row.representation);
        v = -1;
        EXPECT_EQ(sampling_by_name(row.text, v) ? v : -1, row.sampling);
    }
    // Every preferred name reads back to its value.
    for (int32_t id = 1; id <= 11; ++id) {
        // back starts at 0, a value no function takes, so a reader that reports success without
        // writing fails here.
        int32_t back = 0;
        EXPECT_TRUE(function_by_name(function_name(id), back) && back == id) << id;
    }
    // Representations run 0..5, and -1 plays the role that 0 plays above.
    for (int32_t r = 0; r <= 5; ++r) {
        int32_t back = -1;
        EXPECT_TRUE(representation_by_name(representation_name(r), back) && back == r) << r;
    }
    // Each name function returns nullptr just outside its range.
    EXPECT_EQ(function_name(0), nullptr);
    EXPECT_EQ(representation_name(6), nullptr);
    EXPECT_EQ(sampling_name(-1), nullptr);
}

// The words offered for completion are exactly the names each reader takes: every one reads,
// the aliases are among them, and each value has its preferred name there.
TEST(FrontNames, AcceptedNamesAreTheReadersOwn) {
    // Each kind bundles its completion list, reader, preferred-name function, value range and one
    // alias that must be listed.
    const struct {
        const char* kind;
        std::vector<std::string> names;
        bool (*reader)(const std::string&, int32_t&);
        const char* (*preferred)(int32_t);
        int32_t first, last;
        const char* alias;
    } kinds[] = {
        {"functions", accepted_function_names(), function_by_name, function_name, 1, 11, "power"},
        {"representations", accepted_representation_names(), representation_by_name, representation_name, 0, 5,
         "unit-polya"},
        {"samplings", accepted_sampling_names(), sampling_by_name, sampling_name, 0, 3, "polar"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        for (const std::string& name : kind.names) {
            int32_t value = -1;
            EXPECT_TRUE(kind.reader(name, value)) << name;
        }
        EXPECT_NE(std::find(kind.names.begin(), kind.names.end(), kind.alias), kind.names.end());
        // Every listed word must read, and every preferred name must be listed, so the list and
        // the readers are checked in both directions.
        for (int32_t v = kind.first; v <= kind.last; ++v)
            EXPECT_NE(std::find(kind.names.begin(), kind.names.end(), kind.preferred(v)), kind.names.end()) << v;
    }
}

}  // namespace
