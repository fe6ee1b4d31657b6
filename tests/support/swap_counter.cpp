// Counts the frames a program presents: loaded into it with LD_PRELOAD, it
// passes every glXSwapBuffers call on to the driver, and when the program
// exits it writes the count to the file that OMBRIX_SWAP_COUNT names.

#include <GL/glx.h>

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>

namespace {

long swaps = 0;

struct Report {
    ~Report()
    {
        if (const char* path = std::getenv("OMBRIX_SWAP_COUNT"))
            std::ofstream(path) << swaps << "\n";
    }
} report;

} // namespace

extern "C" void glXSwapBuffers(Display* dpy, GLXDrawable drawable)
{
    using Swap = void (*)(Display*, GLXDrawable);
    static const Swap driver = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    ++swaps;
    driver(dpy, drawable);
}
