#pragma once

#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

// While it lives, this process may map only `extraBytes` more than it has
// mapped now, as under "ulimit -v": shows what a reader reserves for a file.
// Not for sanitizer builds, whose runtimes map memory of their own.
class TAddressSpaceLimit
{
public:
    explicit TAddressSpaceLimit(rlim_t extraBytes)
    {
        getrlimit(RLIMIT_AS, &FOld);
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return;
        bool ok = false;
        const rlim_t mapped = statm.readLine().split(' ').value(0).toULongLong(&ok) * rlim_t(sysconf(_SC_PAGESIZE));
        if (!ok)
            return;
        rlimit limit = FOld;
        limit.rlim_cur = mapped + extraBytes;
        FSet = (FOld.rlim_max == RLIM_INFINITY || limit.rlim_cur <= FOld.rlim_max) && setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~TAddressSpaceLimit()
    {
        if (FSet)
            setrlimit(RLIMIT_AS, &FOld);
    }
    TAddressSpaceLimit(const TAddressSpaceLimit &) = delete;
    TAddressSpaceLimit &operator=(const TAddressSpaceLimit &) = delete;

    bool IsSet() const { return FSet; }

private:
    rlimit FOld{};
    bool FSet = false;
};
