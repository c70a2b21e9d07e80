// Checks the address lane's leak settings against a fault of the sanitizer runtime of g++ 12 and
// clang 14: a block of dynamic thread-local storage that starts 16 bytes into a page is taken for
// glibc 2.19's layout, the allocator's header in front of it is read as a range, and the leak
// check at exit crashes scanning it. The probe places its library's block there and ends; under
// the lane's LSAN_OPTIONS the check must finish cleanly, and with --leak must still report the
// block left behind on purpose.
//   lane_tls_probe path-of-lane_tls_module [--leak]
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {
void* volatile g_lost = nullptr;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s module [--leak]\n", argv[0]);
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW);
    if (!module) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 2;
    }
    auto block = reinterpret_cast<char* (*)()>(dlsym(module, "LaneTlsBlock"));
    if (!block) {
        std::fprintf(stderr, "%s has no LaneTlsBlock\n", argv[1]);
        return 2;
    }
    // The allocator hands out blocks of one size from a run in rising order: take them until the
    // next one starts on a page, so the thread-local block (the same size) is the one after it.
    const std::uintptr_t page = 4096;
    std::vector<void*> taken;
    taken.reserve(1000);
    for (int i = 0; i < 1000; ++i) {
        void* p = std::malloc(32);
        taken.push_back(p);
        if ((reinterpret_cast<std::uintptr_t>(p) + 48) % page == 16)
            break;
    }
    const std::uintptr_t placed = reinterpret_cast<std::uintptr_t>(block());
    for (void* p : taken)
        std::free(p);
    if (placed % page != 16) {
        std::fprintf(stderr, "the thread-local block is at %#zx, not 16 bytes into a page: the probe shows nothing\n",
                     static_cast<std::size_t>(placed));
        return 3;
    }
    std::fprintf(stderr, "thread-local block 16 bytes into a page at %#zx\n", static_cast<std::size_t>(placed));
    if (argc > 2 && std::strcmp(argv[2], "--leak") == 0) {
        // On a thread that ends, so no copy of the pointer stays on a stack or in a register.
        std::thread([] {
            g_lost = std::malloc(77);
            g_lost = nullptr;
        }).join();
    }
    return 0;
}
