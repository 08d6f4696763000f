#pragma once

// The page's files (web/), compiled into the program at build time so the viewer serves exactly
// what was built, from wherever it runs.

#include <span>
#include <string_view>

namespace kv::emu::viewer {

struct WebFile {
    std::string_view name; // "index.html"
    std::string_view contentType;
    std::string_view body;
};

// Generated from web/ by EmbedWebFiles.cmake.
std::span<const WebFile> webFiles();

// The file of that name, or nullptr; "" names the page itself.
const WebFile* findWebFile(std::string_view name);

} // namespace kv::emu::viewer
