// Linked into every program of the sanitizer build. Mesa, LLVM, X and SDL
// keep memory until exit; none of it is the game's, and a leak report would
// turn a clean exit into a failure. The project's own code is never listed.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libGLX_mesa.so\n"
         "leak:libGLX.so\n"
         "leak:libGL.so\n"
         "leak:swrast_dri.so\n"
         "leak:libgallium\n"
         "leak:libLLVM\n"
         "leak:libX11.so\n"
         "leak:libxcb.so\n"
         "leak:libSDL2\n"
         "leak:libdbus\n"
         "leak:libglapi.so\n"
         // Allocations inside Mesa's drawing code (built without frame
         // pointers) unwind to a bogus frame in the UBSan runtime.
         "leak:libubsan.so\n";
}
