/*
 * Out collects text in a string and hands it to the FILE in chunks of at least a mebibyte, with
 * the rest written on flush() or destruction, and it turns numbers, cents and fixed-point values
 * into text. Rng is a seeded 64-bit generator, so a given seed always yields the same sequence and
 * the same statement. Ymd, civil() and spreadDate() turn day counts into calendar dates, spreading
 * an account's transactions in order over one fixed span of years.
 */
#pragma once
// The generator's output buffer, its random numbers and its dates.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace gen {

// ---------------------------------------------------------------- output

class Out {
public:
    // The extra 4096 bytes of slack let one append past Chunk fit before the flush without
    // reallocating.
    explicit Out(std::FILE *f) : f_(f) { buf_.reserve(Chunk + 4096); }
    // failed() only covers bytes already written, so call flush() first if the tail must be
    // checked.
    ~Out() { flush(); }

    Out &operator<<(std::string_view s)
    {
        buf_.append(s);
        // Only string appends check the size; single characters are pushed without a check and are
        // caught by the next string append.
        if (buf_.size() >= Chunk)
            flush();
        return *this;
    }
    Out &operator<<(char c)
    {
        buf_.push_back(c);
        return *this;
    }
    Out &num(long long v)
    {
        char tmp[24];
        int n = std::snprintf(tmp, sizeof tmp, "%lld", v);
        return *this << std::string_view(tmp, size_t(n));
    }
    // Zero-padded to `width` digits.
    Out &pad(long long v, int width)
    {
        char tmp[24];
        // The width is a minimum, so wider values keep every digit, and a negative value's sign
        // counts toward the width.
        int n = std::snprintf(tmp, sizeof tmp, "%0*lld", width, v);
        return *this << std::string_view(tmp, size_t(n));
    }
    // Cents as a decimal amount: -1234 -> "-12.34"; `grouped` adds thousands commas.
    Out &money(long long cents, bool grouped = false)
    {
        if (cents < 0) {
            *this << '-';
            cents = -cents;
        }
        long long whole = cents / 100;
        if (grouped && whole >= 1000) {
            std::string digits = std::to_string(whole);
            std::string g;
            int lead = int(digits.size() % 3);
            for (size_t i = 0; i < digits.size(); ++i) {
                if (i != 0 && (int(i) - lead) % 3 == 0)
                    g.push_back(',');
                g.push_back(digits[i]);
            }
            *this << g;
        } else {
            num(whole);
        }
        *this << '.';
        // cents is non-negative by now, so the remainder is 0 to 99 and is padded to two digits,
        // e.g. 5 gives ".05".
        return pad(cents % 100, 2);
    }
    // A fixed-point value with `decimals` digits after the point.
    Out &fixed(long long scaled, int decimals)
    {
        // p is 10^decimals; fixed(-1500000, 6) writes "-", then 1, ".", and pad(500000, 6), giving
        // "-1.500000".
        long long p = 1;
        for (int i = 0; i < decimals; ++i)
            p *= 10;
        if (scaled < 0) {
            *this << '-';
            scaled = -scaled;
        }
        num(scaled / p);
        *this << '.';
        return pad(scaled % p, decimals);
    }
    void flush()
    {
        if (!buf_.empty()) {
            // A short write sets the flag, which then stays set; the buffer is cleared either way.
            if (std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size())
                failed_ = true;
            buf_.clear();
        }
    }
    bool failed() const { return failed_; }

private:
    static constexpr size_t Chunk = 1 << 20;
    std::FILE *f_;
    std::string buf_;
    bool failed_ = false;
};

// ---------------------------------------------------------------- randomness

class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t next()
    {
        // Each call moves the state by a fixed odd step and then mixes it, so the values depend
        // only on the seed and the number of calls.
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi].
    long long range(long long lo, long long hi) { return lo + (long long)(next() % uint64_t(hi - lo + 1)); }
    // The percent is out of 100: chance(0) never holds and chance(100) always does.
    bool chance(int percent) { return int(next() % 100) < percent; }
    template <class T, size_t N> const T &pick(const T (&a)[N]) { return a[next() % N]; }

private:
    uint64_t s_;
};

// ---------------------------------------------------------------- dates

struct Ymd {
    int y, m, d;
};

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
inline Ymd civil(long long z)
{
    z += 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = unsigned(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = (long long)yoe + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    unsigned d = doy - (153 * mp + 2) / 5 + 1;
    unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {int(y + (m <= 2)), int(m), int(d)};
}

constexpr long long FirstDay = 16436; // 2015-01-01
constexpr long long SpanDays = 3287;  // to 2023-12-31

// The i-th of n dates of one account, in order, spread over the whole span.
inline Ymd spreadDate(long long i, long long n)
{
    // The first index lands on FirstDay and the last on FirstDay + SpanDays; with n = 4, index 1
    // gives 1 * 3287 / 3 = 1095 days in. A single transaction gets FirstDay.
    return civil(FirstDay + (n > 1 ? i * SpanDays / (n - 1) : 0));
}

} // namespace gen
