// The rules every channel mapping keeps: which entries suit an input, the identity an input
// change gives, and the routing editor's choice of one entry.

#include "audio/ChannelMappingRules.h"

#include <gtest/gtest.h>

namespace
{
using Mapping = std::vector<int32_t>;

// One case for suitsInputs. As the cases show, it needs exactly six entries, each within 0..5, and
// the first numActiveInputs entries must name each active input once; entries after those may hold
// anything.
struct Suits
{
    const char* name;
    Mapping entries;
    int numActiveInputs;
    bool suits;
};

// GoogleTest calls this overload when it prints a parameter, so a failure shows the case's name
// rather than the struct's raw bytes.
void PrintTo (const Suits& value, std::ostream* os) { *os << value.name; }

class ChannelMappingSuits : public ::testing::TestWithParam<Suits>
{
};

// With two active inputs, {1,1,...} fails because input 1 is named twice, and the surround order
// fails because its first two entries, 5 and 3, are not inputs 0 and 1.
TEST_P (ChannelMappingSuits, OnlyAPermutationOfTheActiveInputsInFrontSuits)
{
    EXPECT_EQ (ChannelMappingRules::suitsInputs (GetParam().entries, GetParam().numActiveInputs), GetParam().suits);
}

// The final lambda turns each case's name into the test's name, so every name must be unique and a
// valid identifier.
INSTANTIATE_TEST_SUITE_P (ChannelMappingRules, ChannelMappingSuits,
    ::testing::Values (
        Suits { "StereoSwap", { 1, 0, 2, 3, 4, 5 }, 2, true },
        Suits { "SurroundPermutation", { 5, 3, 4, 0, 2, 1 }, 6, true },
        Suits { "StereoTwiceTheSameInput", { 1, 1, 2, 3, 4, 5 }, 2, false },
        Suits { "SurroundOrderOnStereo", { 5, 3, 4, 0, 2, 1 }, 2, false },
        Suits { "MonoTakesInputOne", { 0, 5, 5, 5, 5, 5 }, 1, true },
        Suits { "AnyEntriesWithoutAMappedInput", { 5, 5, 5, 5, 5, 5 }, 0, true },
        Suits { "AnEntryBeyondSixInputs", { 0, 1, 2, 3, 4, 6 }, 0, false },
        Suits { "ANegativeEntry", { 0, 1, 2, 3, 4, -1 }, 2, false },
        Suits { "FiveEntries", { 0, 1, 2, 3, 4 }, 2, false }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// One case for withIdentityPrefix: the mapping and the count of active inputs when the input
// changes, and the whole mapping expected afterwards.
struct Identity
{
    const char* name;
    Mapping entries;
    int numActiveInputs;
    Mapping expected;
};

void PrintTo (const Identity& value, std::ostream* os) { *os << value.name; }

class ChannelMappingIdentity : public ::testing::TestWithParam<Identity>
{
};

// Each input stays named once: the entry that held input i takes what entry i held.
TEST_P (ChannelMappingIdentity, FirstEntriesBecomeTheIdentityAndTheRestKeepAPermutation)
{
    const auto& c = GetParam();
    EXPECT_EQ (ChannelMappingRules::withIdentityPrefix (c.entries, c.numActiveInputs), c.expected);
}

// Tracing SurroundToStereo: input 0 sat in entry 5, so entry 5 takes entry 0's 5; input 1 sat in
// entry 4, so entry 4 takes entry 1's 4; entries 0 and 1 then become 0 and 1, which gives
// {0,1,3,2,4,5}. MoreInputsThanEntries shows that the prefix stops at the entries there are.
INSTANTIATE_TEST_SUITE_P (ChannelMappingRules, ChannelMappingIdentity,
    ::testing::Values (
        Identity { "StereoSwapUndone", { 1, 0, 2, 3, 4, 5 }, 2, { 0, 1, 2, 3, 4, 5 } },
        Identity { "SurroundToStereo", { 5, 4, 3, 2, 1, 0 }, 2, { 0, 1, 3, 2, 4, 5 } },
        Identity { "SurroundToMono", { 5, 3, 4, 0, 2, 1 }, 1, { 0, 3, 4, 5, 2, 1 } },
        Identity { "NoInputChangesNothing", { 5, 3, 4, 0, 2, 1 }, 0, { 5, 3, 4, 0, 2, 1 } },
        Identity { "MoreInputsThanEntries", { 1, 0 }, 6, { 0, 1 } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// One case for withChoice: entry index is to take inputChannel. The expected value is nullopt
// where the choice is refused, as when index or inputChannel is not below numActiveInputs, or the
// input is negative.
struct Choice
{
    const char* name;
    Mapping entries;
    size_t index;
    int inputChannel;
    int numActiveInputs;
    std::optional<Mapping> expected;
};

void PrintTo (const Choice& value, std::ostream* os) { *os << value.name; }

class ChannelMappingChoice : public ::testing::TestWithParam<Choice>
{
};

TEST_P (ChannelMappingChoice, TheChosenEntrySwapsWithItsPartnerAndTheActiveEntriesNameEachInputOnce)
{
    const auto& c = GetParam();
    EXPECT_EQ (ChannelMappingRules::withChoice (c.entries, c.index, c.inputChannel, c.numActiveInputs), c.expected);
}

// Tracing MendsAMappingOfAnotherDevice: entry 4 held input 1, so it takes entry 0's 5; entry 1
// takes 0, the input left over; entry 5 keeps its 0, which gives {1,0,3,2,5,0}.
INSTANTIATE_TEST_SUITE_P (ChannelMappingRules, ChannelMappingChoice,
    ::testing::Values (
        Choice { "StereoSwap", { 0, 1, 2, 3, 4, 5 }, 0, 1, 2, Mapping { 1, 0, 2, 3, 4, 5 } },
        Choice { "SurroundLfeTakesInputOne", { 0, 1, 2, 3, 4, 5 }, 3, 0, 6, Mapping { 3, 1, 2, 0, 4, 5 } },
        Choice { "TheSameInputAgain", { 1, 0, 2, 3, 4, 5 }, 0, 1, 2, Mapping { 1, 0, 2, 3, 4, 5 } },
        // Written for six inputs, met on two: the other active entry takes the input left over.
        Choice { "MendsAMappingOfAnotherDevice", { 5, 4, 3, 2, 1, 0 }, 0, 1, 2, Mapping { 1, 0, 3, 2, 5, 0 } },
        Choice { "RepeatedInputMended", { 1, 1, 2, 3, 4, 5 }, 1, 1, 2, Mapping { 0, 1, 2, 3, 4, 5 } },
        Choice { "EntryBeyondTheActiveInputsRefused", { 0, 1, 2, 3, 4, 5 }, 2, 0, 2, std::nullopt },
        Choice { "InputBeyondTheActiveInputsRefused", { 0, 1, 2, 3, 4, 5 }, 0, 2, 2, std::nullopt },
        Choice { "NegativeInputRefused", { 0, 1, 2, 3, 4, 5 }, 0, -1, 2, std::nullopt }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });
} // namespace
