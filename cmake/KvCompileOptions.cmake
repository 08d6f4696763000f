# Flags shared by every target of the project.
add_library(kv_compile_options INTERFACE)
target_compile_options(kv_compile_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wimplicit-fallthrough -Wformat=2)
if(KV_WERROR)
  target_compile_options(kv_compile_options INTERFACE -Werror)
endif()
target_include_directories(kv_compile_options INTERFACE ${PROJECT_SOURCE_DIR})

if(KV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(KV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KV_FUZZ needs clang (use the fuzz preset)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Programs and tests each carry their own debug information; compressed, it takes a quarter of
# the disk and still gives file and line in stack traces.
add_link_options(LINKER:--compress-debug-sections=zlib)
