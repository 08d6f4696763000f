include(GoogleTest)

# Adds every folder below the given top-level folders that holds a CMakeLists.txt.
function(kv_add_source_folders)
  foreach(top IN LISTS ARGN)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${top}/CMakeLists.txt")
    list(SORT lists)
    foreach(list_file IN LISTS lists)
      get_filename_component(folder "${list_file}" DIRECTORY)
      add_subdirectory("${folder}")
    endforeach()
  endforeach()
endfunction()

# kv_add_library(NAME [STATIC|SHARED] SOURCES ... [LIBS ...])
function(kv_add_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PUBLIC kv_compile_options ${ARG_LIBS})
endfunction()

# kv_add_executable(NAME SOURCES ... [LIBS ...] [OUTPUT_NAME name])
function(kv_add_executable name)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kv_compile_options ${ARG_LIBS})
  if(ARG_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME "${ARG_OUTPUT_NAME}")
  endif()
endfunction()

# kv_add_test(NAME SOURCES ... [LIBS ...] [LABELS ...])
# A GoogleTest binary whose cases are registered with CTest one by one.
function(kv_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kv_compile_options GTest::gtest GTest::gmock GTest::gtest_main
                        Threads::Threads ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             KV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# kv_add_benchmark(NAME SOURCES ... [LIBS ...]): built with KV_BENCH, never run by CTest.
function(kv_add_benchmark name)
  if(NOT KV_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kv_compile_options benchmark::benchmark Threads::Threads ${ARG_LIBS})
endfunction()

# kv_add_fuzz_target(NAME SOURCES ... [LIBS ...] CORPUS dir)
# The sources define LLVMFuzzerTestOneInput. With KV_FUZZ it links libFuzzer;
# otherwise it links a replay driver and CTest runs every file of the corpus through it.
function(kv_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kv_compile_options ${ARG_LIBS})
  if(KV_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/common/ReplayMain.cpp)
    add_test(NAME ${name}.corpus COMMAND ${name} ${ARG_CORPUS})
    set_tests_properties(${name}.corpus PROPERTIES LABELS fuzz-replay)
  endif()
endfunction()

# kv_add_globbed_library(NAME [LIBS ...]): a static library of every .cpp in the calling folder.
# Folders shared by several modules use it so that adding a file needs no edit here.
function(kv_add_globbed_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(sources)
    kv_add_library(${name} SOURCES ${sources} LIBS ${ARG_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE kv_compile_options ${ARG_LIBS})
  endif()
endfunction()

# kv_add_tests_in_folder(PREFIX p [SOURCES ...] [LIBS ...] [LABELS ...]): one test binary, p_tests, of every
# *Test.cpp of the folder and the extra sources. One binary per folder rather than per file keeps the
# build small: each binary links the platform's libraries whole.
function(kv_add_tests_in_folder)
  cmake_parse_arguments(ARG "" "PREFIX" "SOURCES;LIBS;LABELS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp")
  list(SORT tests)
  kv_add_test(${ARG_PREFIX}_tests SOURCES ${tests} ${ARG_SOURCES} LIBS ${ARG_LIBS} LABELS ${ARG_LABELS})
endfunction()

# kv_add_setup_library(NAME SOURCES ...): a package's setup library. It links nothing of the
# platform: the package installer that loads it provides the platform's calls.
function(kv_add_setup_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kv_compile_options)
endfunction()

# kv_embed_table(OUTPUT file.cpp HEADER path/to/Header.h NAMESPACE kv::name FUNCTION name TYPE Type
#                ENTRIES key=path ...)
# Generates OUTPUT, whose FUNCTION() returns the files' bytes as a table of TYPE { key, bytes }
# (cmake/EmbedTable.cmake); regenerated when a file changes.
function(kv_embed_table)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "OUTPUT;HEADER;NAMESPACE;FUNCTION;TYPE" "ENTRIES")
  set(files "")
  foreach(entry IN LISTS arg_ENTRIES)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 1 path)
    list(APPEND files "${path}")
  endforeach()
  # Semicolons would split the argument; the script turns the commas back.
  string(REPLACE ";" "," joined "${arg_ENTRIES}")
  set(script "${PROJECT_SOURCE_DIR}/cmake/EmbedTable.cmake")
  add_custom_command(
    OUTPUT "${arg_OUTPUT}"
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${arg_OUTPUT}" "-DHEADER=${arg_HEADER}" "-DNAMESPACE=${arg_NAMESPACE}"
            "-DFUNCTION=${arg_FUNCTION}" "-DTYPE=${arg_TYPE}" "-DENTRIES=${joined}" -P "${script}"
    DEPENDS ${files} "${script}"
    COMMENT "Embedding ${arg_FUNCTION}"
    VERBATIM)
endfunction()
