// `ppc screenshot`: the screen as a PNG, written by the server.
#include "control.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int ScreenshotCommand(control::Device& d, const std::string& file)
{
    if (control::Result r = d.settle(); !r.ok) {
        std::fprintf(stderr, "ppc: %s\n", r.error.c_str());
        return 1;
    }
    std::fprintf(stderr, "ppc: this device has no screen yet\n");
    return 1;
}
