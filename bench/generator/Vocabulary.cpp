/*
 * Decides the payee and memo texts: words of another script picked by a hash of the Latin text,
 * realistic variety from a sequence of its own, or the Latin text unchanged. Neither mode draws
 * from the statement's generator, so amounts and choices stay the same across modes. Realistic
 * results live in static buffers that the next call of the same kind overwrites.
 */
#include "bench/generator/Vocabulary.h"

#include "bench/generator/Output.h"

#include <cstring>
#include <optional>

namespace gen {

namespace {

const ScriptWords *Words = nullptr;

const char *scriptWord(const char *latin, const std::vector<const char *> &words)
{
    uint64_t hash = 1469598103934665603ull;
    for (const char *c = latin; *c; ++c)
        hash = (hash ^ uint8_t(*c)) * 1099511628211ull;
    // The same Latin text always maps to the same word, and no random draw is used.
    return words[hash % words.size()];
}

// Realistic texts: a hundred towns (ten stems and ten endings) with their
// states, so each merchant has a hundred names.
std::optional<Rng> TextRng;
const char *const TownStems[] = {"SPRING", "OAK", "MAPLE", "CEDAR", "RIVER", "LAKE", "HILL", "GREEN", "FAIR", "BROOK"};
const char *const TownEndings[] = {"FIELD", "DALE", "VILLE", "TON", "WOOD", "PORT", "VIEW", "FORD", "BURG", "MONT"};
const char *const States[] = {"CA", "TX", "NY", "IL", "WA", "OR", "AZ", "CO", "GA"};
constexpr int MemosWithReference = 70; // percent

std::string PayeeBuffer;
std::string MemoBuffer;

} // namespace

bool useScript(std::string_view script)
{
    // Clearing first means an unknown script falls back to Latin words while still returning
    // false.
    Words = nullptr;
    if (script == "latin")
        return true;
    for (const ScriptWords &words : OtherScripts) {
        if (script == words.script)
            Words = &words;
    }
    return Words != nullptr;
}

void useRealisticTexts(uint64_t seed)
{
    TextRng.emplace(seed);
}

std::string_view payeeText(const char *latin)
{
    if (Words)
        return scriptWord(latin, Words->payees);
    if (!TextRng)
        return latin;
    // town runs 0 to 99: stem town % 10, ending town / 10, state town % 9; town 37 gives "GREENTON
    // TX".
    const uint64_t town = TextRng->next() % 100;
    PayeeBuffer.assign(latin);
    PayeeBuffer.append(" ").append(TownStems[town % 10]).append(TownEndings[town / 10]);
    PayeeBuffer.append(" ").append(States[town % 9]);
    return PayeeBuffer;
}

std::string_view memoText(const char *latin)
{
    if (Words)
        return scriptWord(latin, Words->memos);
    // chance() draws before the reference number does, so memos left unchanged use one draw and
    // the others use two.
    if (!TextRng || !TextRng->chance(MemosWithReference))
        return latin;
    char reference[24];
    // The reference is zero-padded to ten digits.
    const int n = std::snprintf(reference, sizeof reference, " REF %010llu",
                                static_cast<unsigned long long>(TextRng->next() % 10000000000ull));
    MemoBuffer.assign(latin);
    MemoBuffer.append(reference, size_t(n));
    return MemoBuffer;
}

std::string plain(const char *s)
{
    std::string r;
    for (; *s; ++s) {
        r.push_back(*s);
        // After '&' is pushed, the four characters of "amp;" are skipped, so "AT&amp;T" becomes
        // "AT&T".
        if (*s == '&' && std::strncmp(s + 1, "amp;", 4) == 0)
            s += 4;
    }
    return r;
}

} // namespace gen
