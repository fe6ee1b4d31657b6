// Counts the frames a program presents: loaded into it with LD_PRELOAD, it
// passes every glXSwapBuffers call on to the driver, and when the program
// exits, if it presented any, it adds a line to the file that
// OMBRIX_SWAP_COUNT names (one line a program, where several run): the count,
// and the seconds from the program's start (this library's loading, before
// the program's own clock can start) to its exit, which hold every frame.
//
// A program linked with libGL (SFML 2.5) calls glXSwapBuffers directly and
// finds this one first. SFML 2.6 and 3 load GL themselves: they open
// libGL.so.1 and look glXSwapBuffers up there, or ask glXGetProcAddress(ARB)
// for it, found there or through itself. So opening libGL opens this library
// instead, which links GL and GLX and so leads to them for everything else,
// and asking for glXSwapBuffers gets this one.

#include <GL/glx.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

namespace {

long swaps = 0;

struct Report {
    const std::chrono::steady_clock::time_point loaded = std::chrono::steady_clock::now();
    ~Report()
    {
        const std::chrono::duration<double> lived = std::chrono::steady_clock::now() - loaded;
        if (const char* path = std::getenv("OMBRIX_SWAP_COUNT"); path && swaps > 0)
            std::ofstream(path, std::ios::app) << swaps << " " << lived.count() << "\n";
    }
} report;

template <typename Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using Proc = void (*)();
using GetProc = Proc (*)(const GLubyte*);

// What glXGetProcAddress(ARB), libGL's one given, answers: this library's
// glXSwapBuffers, and these two themselves (SFML 2.6 and 3 ask for them, and
// then ask them), else libGL's answer.
Proc lookUp(GetProc libGL, const GLubyte* name)
{
    const std::string_view asked = reinterpret_cast<const char*>(name);
    if (asked == "glXSwapBuffers")
        return reinterpret_cast<Proc>(&glXSwapBuffers);
    if (asked == "glXGetProcAddressARB")
        return reinterpret_cast<Proc>(&glXGetProcAddressARB);
    if (asked == "glXGetProcAddress")
        return reinterpret_cast<Proc>(&glXGetProcAddress);
    return libGL(name);
}

} // namespace

extern "C" void glXSwapBuffers(Display* dpy, GLXDrawable drawable)
{
    using Swap = void (*)(Display*, GLXDrawable);
    static const Swap driver = next<Swap>("glXSwapBuffers");
    ++swaps;
    driver(dpy, drawable);
}

extern "C" Proc glXGetProcAddressARB(const GLubyte* name)
{
    static const GetProc libGL = next<GetProc>("glXGetProcAddressARB");
    return lookUp(libGL, name);
}

extern "C" Proc glXGetProcAddress(const GLubyte* name)
{
    static const GetProc libGL = next<GetProc>("glXGetProcAddress");
    return lookUp(libGL, name);
}

extern "C" void* dlopen(const char* file, int flags)
{
    using Open = void* (*)(const char*, int);
    static const Open open = next<Open>("dlopen");
    if (file && (std::strcmp(file, "libGL.so.1") == 0 || std::strcmp(file, "libGL.so") == 0)) {
        Dl_info self{};
        if (dladdr(reinterpret_cast<void*>(&glXSwapBuffers), &self) && self.dli_fname)
            return open(self.dli_fname, flags);
    }
    return open(file, flags);
}
