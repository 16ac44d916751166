#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

/** The rules of the channel mapping: six entries, entry i naming the input channel that feeds
    logical channel i (which is also meter output i). For an input with n active channels the
    first n entries name each of its channels once; the entries from n on keep their values for
    an input with more channels. Pure functions of the entries; the processor applies them. */
class ChannelMappingRules
{
public:
    static constexpr int numEntries = 6;

    /** Whether `entries` may be the mapping for an input with numActiveInputs active channels:
        six entries, each naming one of six inputs (0 to 5), of which the first numActiveInputs
        are each of 0 to numActiveInputs - 1 once. With 0 (no input, or a count the program does
        not map) any six such entries do. */
    static bool suitsInputs (const std::vector<int32_t>& entries, int numActiveInputs);

    /** `entries` with each of its first numActiveInputs entries i set to i, the entry that held
        i taking i's old value, so that a mapping that named every input once still does. */
    static std::vector<int32_t> withIdentityPrefix (std::vector<int32_t> entries, int numActiveInputs);

    /** The routing editor's choice, for an input with numActiveInputs active channels: entry
        `index` takes inputChannel and the first entry that held inputChannel takes index's old
        value; if the first numActiveInputs entries then still do not name each input once (a
        mapping written for another device), the others among them that repeat an input or name
        none take the missing inputs, lowest first. Nothing unless both index and inputChannel
        are below numActiveInputs. */
    static std::optional<std::vector<int32_t>> withChoice (std::vector<int32_t> entries, size_t index,
                                                           int inputChannel, int numActiveInputs);
};
