# Shared build helpers: warnings, sanitizers, subsystem libraries, tests, tools, fuzz targets.

add_compile_options(-Wall -Wextra -ffp-contract=off -msse2 -fno-strict-aliasing)
if(ENGINE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined,float-cast-overflow -O1)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# engine_library(<name> <sources...>): one static library per subsystem; includes are "sub/File.h".
function(engine_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set_property(GLOBAL APPEND PROPERTY ENGINE_LIBRARIES ${name})
endfunction()

# engine_tool(<name> <sources...> LIBS <libs...>): a command-line tool in the build's bin folder.
function(engine_tool name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()

# engine_test(<name> SOURCES <files...> LIBS <libs...>): a GoogleTest binary registered with CTest.
function(engine_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # test_main sets SDL_VIDEODRIVER, SDL_AUDIODRIVER (dummy) and ENGINE_BIN_DIR when unset: a
  # list of several variables does not survive gtest_discover_tests' PROPERTIES.
  target_link_libraries(${name} PRIVATE test_main test_support ${T_LIBS} GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# Adds every direct subfolder of <dir> that has a CMakeLists.txt.
function(engine_add_subfolders dir)
  file(GLOB children RELATIVE ${PROJECT_SOURCE_DIR}/${dir} ${PROJECT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(NOT child STREQUAL "support" AND EXISTS ${PROJECT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# Fuzz harnesses: fuzz/<name>.cpp defines LLVMFuzzerTestOneInput and, in a comment line
# "// fuzz-libs: a b c", the libraries it needs. Under gcc each harness is also built with a
# replay driver (fuzz/driver/Replay.cpp) and run by CTest on its seeds and on mutations of them.
function(engine_fuzz_libs file out)
  file(STRINGS ${file} line REGEX "^// fuzz-libs:")
  string(REGEX REPLACE "^// fuzz-libs:[ ]*" "" line "${line}")
  separate_arguments(line)
  set(${out} ${line} PARENT_SCOPE)
endfunction()

function(engine_add_fuzz_regressions)
  file(GLOB harnesses ${PROJECT_SOURCE_DIR}/fuzz/*.cpp)
  foreach(h IN LISTS harnesses)
    get_filename_component(n ${h} NAME_WE)
    engine_fuzz_libs(${h} libs)
    add_executable(fuzzreplay_${n} ${h} ${PROJECT_SOURCE_DIR}/fuzz/driver/Replay.cpp)
    target_include_directories(fuzzreplay_${n} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
    target_link_libraries(fuzzreplay_${n} PRIVATE test_support ${libs})
    add_test(NAME fuzz.${n} COMMAND fuzzreplay_${n} 3000)
  endforeach()
endfunction()
