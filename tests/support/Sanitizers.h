#pragma once

#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Limits the process's address space to `bytes`. Under AddressSanitizer the address space holds its
// shadow memory and no such limit can be set: the sanitizer build runs without it, checking the behaviour
// while the ordinary build checks the memory. Async-signal-safe, for a child between fork and exec.
inline void LimitAddressSpace(rlim_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
    (void)bytes;
#else
    rlimit limit;
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_AS, &limit);
#endif
}

// While it lives, what is allocated is not reported as leaked: for a library's own leak on a path a test
// must take.
class LeaksIgnored {
public:
    LeaksIgnored() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~LeaksIgnored() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    LeaksIgnored(const LeaksIgnored &) = delete;
    LeaksIgnored &operator=(const LeaksIgnored &) = delete;
};
