#pragma once
// The bounds every replay process starts under, set in the child between fork and exec (only
// system calls there): its address space (0: none, as sanitizer builds need), what it may
// write to a file, and no core files.

#include <sys/resource.h>

#include <cstddef>

inline void boundReplayProcess(std::size_t memoryBytes) {
    if (memoryBytes) {
        rlimit as{memoryBytes, memoryBytes};
        setrlimit(RLIMIT_AS, &as);
    }
    rlimit files{16u << 20, 16u << 20};
    setrlimit(RLIMIT_FSIZE, &files);
    rlimit core{0, 0};
    setrlimit(RLIMIT_CORE, &core);
}
