// Entry point of `orvane`: every mode of the executable starts here.
#include <sys/stat.h>

#include <csignal>
#include <string>
#include <vector>

#include "desktop_loader/mode.h"

int main(int argc, char** argv) {
    // The database, backups and api.json are the owner's alone.
    umask(077);
    // A closed peer must never kill the process: sockets and pipes report EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> arguments(argv, argv + argc);
    return orvane::run_mode(orvane::choose_mode(arguments));
}
