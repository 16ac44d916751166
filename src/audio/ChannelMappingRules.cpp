/*
 * Stateless checks and rewrites of six-entry channel mappings, where each entry names the input
 * that feeds its logical channel. Each function considers only the first n entries, with n the
 * active input count clamped to 0–6. The prefix is tracked as an unsigned bitmask, with bit k
 * standing for input k.
 */
#include "ChannelMappingRules.h"

#include <algorithm>

namespace
{
bool isInput (int32_t entry, int numInputs) noexcept
{
    return entry >= 0 && entry < numInputs;
}

int clampedCount (int numActiveInputs, int limit) noexcept
{
    return std::clamp (numActiveInputs, 0, limit);
}
} // namespace

bool ChannelMappingRules::suitsInputs (const std::vector<int32_t>& entries, int numActiveInputs)
{
    // A wrong size or out-of-range entry fails here, even when n is 0.
    if (entries.size() != (size_t) numEntries
        || ! std::all_of (entries.begin(), entries.end(), [] (int32_t e) { return isInput (e, numEntries); }))
        return false;

    const int n = clampedCount (numActiveInputs, numEntries);
    unsigned int seen = 0;

    for (int i = 0; i < n; ++i)
        if (entries[(size_t) i] < n)
            seen |= 1u << entries[(size_t) i];

    // With n = 2, {1, 0, ...} sets seen to 0b11 = (1 << 2) - 1 and passes, while {1, 1, ...} gives
    // 0b10 and fails. With n = 0 both sides are 0.
    return seen == (1u << n) - 1u;
}

std::vector<int32_t> ChannelMappingRules::withIdentityPrefix (std::vector<int32_t> entries, int numActiveInputs)
{
    const int n = clampedCount (numActiveInputs, (int) entries.size());

    for (int i = 0; i < n; ++i)
    {
        auto& entry = entries[(size_t) i];

        if (entry == i)
            continue;

        // Entries before i hold 0 to i - 1 by now, so a holder of i comes after it.
        const auto holder = std::find (entries.begin() + i + 1, entries.end(), i);

        // {2, 0, 1} with n = 3 becomes {0, 2, 1}, then {0, 1, 2}.
        if (holder != entries.end())
            *holder = entry;

        entry = i;
    }

    return entries;
}

std::optional<std::vector<int32_t>> ChannelMappingRules::withChoice (std::vector<int32_t> entries, size_t index,
                                                                     int inputChannel, int numActiveInputs)
{
    const int n = clampedCount (numActiveInputs, numEntries);

    if (index >= entries.size() || ! isInput ((int32_t) index, n) || ! isInput (inputChannel, n))
        return std::nullopt;

    const auto partner = std::find (entries.begin(), entries.end(), inputChannel);

    // If index already holds inputChannel, nothing moves.
    if (partner != entries.end())
        *partner = entries[index];

    entries[index] = inputChannel;

    // The other entries that name no input, or one named before them, take the inputs no entry
    // names, lowest first.
    unsigned int named = 1u << inputChannel;
    std::vector<size_t> unnamed;

    for (size_t i = 0; i < (size_t) n; ++i)
    {
        if (i == index)
            continue;

        // Out-of-range entries and repeats of an already named input are queued for refilling.
        if (const int entry = entries[i]; isInput (entry, n) && (named & (1u << entry)) == 0)
            named |= 1u << entry;
        else
            unnamed.push_back (i);
    }

    int free = 0;

    for (auto i : unnamed)
    {
        while ((named & (1u << free)) != 0)
            ++free;

        // With n = 2, entries {3, 3, ...}, index 0 and input 1: entry 1 is out of range, so it
        // takes free input 0, giving {1, 0, ...}.
        entries[i] = free;
        named |= 1u << free;
    }

    return entries;
}
