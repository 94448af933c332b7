/* The script engine's options for the page's web processes, as the environment variables the
 * engine reads when a process starts. The core hands them to the backend (ProcessPreparation,
 * backend.hpp), which sets every one before its engine starts a process. C, so that the bench's
 * bare web view (bench/baseline) runs the same engine as the program from this one list.
 *
 * No just-in-time compilers ("JSC_useJIT"). The page is a few kilobytes of script that runs for
 * about a millisecond per keystroke, which the interpreter does as well; the compilers would
 * cost memory and background work at idle, and they need memory that is written while the page
 * runs and then executed. Without them the web process maps none, which closes a whole class of
 * exploits to the one process that runs web content. WebAssembly, which needs the compilers,
 * goes with them. WebKit has no setting of its own for the engine's options. */
#ifndef ENGINE_OPTIONS_H
#define ENGINE_OPTIONS_H

static const char* const engine_options[][2] = {
    {"JSC_useJIT", "false"},
};

#endif
