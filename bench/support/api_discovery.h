// Shared by the benchmarks' drivers: reading a file whole and a key of the application's
// api.json, ending the driver with a message when either is missing.
#pragma once

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace bench {

[[noreturn]] inline void die(const char* driver, const std::string& message) {
    std::cerr << driver << ": " << message << "\n";
    std::exit(1);
}

inline std::string read_file(const char* driver, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) die(driver, "cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of a top-level key of api.json, which the application writes one key a line.
inline std::string discovery_field(const char* driver, const std::string& text,
                                   const std::string& key) {
    const std::size_t at = text.find("\"" + key + "\"");
    if (at == std::string::npos) die(driver, "api.json has no " + key);
    std::size_t begin = text.find(':', at) + 1;
    while (text[begin] == ' ') ++begin;
    if (text[begin] == '"') {
        const std::size_t end = text.find('"', begin + 1);
        return text.substr(begin + 1, end - begin - 1);
    }
    std::size_t end = begin;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    return text.substr(begin, end - begin);
}

}  // namespace bench
