/* Ends with status 0 when GLib accepts its argument as an application identifier, 1 when it
 * does not. The build runs it while it is configured: the program cannot start under an
 * identifier that GLib refuses, so such a setting stops the build before anything is built. */
#include <gio/gio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    return g_application_id_is_valid(argv[1]) ? 0 : 1;
}
