// Built into the sanitized programs only. When a page goes away, Chromium inside Qt WebEngine frees
// objects with a size that is not the one they were allocated with, and AddressSanitizer ends the process
// with a new-delete-type-mismatch; its suppressions cannot name that report. So a sized delete is given to
// the sanitizer's unsized delete, which checks everything but the size, only when its size is wrong and its
// caller is WebEngine's own library; every other delete, ours included, keeps the size check.

#include <dlfcn.h>

#include <cstddef>
#include <cstring>
#include <new>

// The sanitizer's allocator interface; GCC ships no header that declares it.
extern "C" int __sanitizer_get_ownership(const volatile void *pointer);
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void *pointer);

namespace {

using Delete = void (*)(void *) noexcept;
using SizedDelete = void (*)(void *, std::size_t) noexcept;

bool isWebEngineCode(const void *address)
{
    Dl_info info {};
    return dladdr(address, &info) != 0 && info.dli_fname != nullptr
        && std::strstr(info.dli_fname, "/libQt6WebEngineCore.so") != nullptr;
}

} // namespace

// Replaced beside the sized one, as the language asks; it stays the sanitizer's own.
void operator delete(void *pointer) noexcept
{
    static const auto sanitizerDelete = reinterpret_cast<Delete>(dlsym(RTLD_NEXT, "_ZdlPv"));
    sanitizerDelete(pointer);
}

void operator delete(void *pointer, std::size_t size) noexcept
{
    static const auto sanitizerDelete = reinterpret_cast<SizedDelete>(dlsym(RTLD_NEXT, "_ZdlPvm"));
    if (pointer != nullptr && __sanitizer_get_ownership(pointer) != 0
        && __sanitizer_get_allocated_size(pointer) != size && isWebEngineCode(__builtin_return_address(0))) {
        ::operator delete(pointer);
        return;
    }
    sanitizerDelete(pointer, size);
}
