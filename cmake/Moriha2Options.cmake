# Compiler settings shared by every target of the tree.

add_compile_options(-Wall -Wextra)

# Game texts are Shift-JIS bytes at run time. GCC converts narrow literals
# from the UTF-8 sources; clang (used only for the fuzz targets) cannot, so
# there literals stay UTF-8 and code that depends on their bytes is not built.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fexec-charset=CP932>
                      $<$<COMPILE_LANGUAGE:C>:-fexec-charset=CP932>)
else()
  add_compile_definitions(MORIHA2_UTF8_LITERALS=1)
endif()

if(MORIHA2_SANITIZE)
  add_compile_options(-fsanitize=${MORIHA2_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${MORIHA2_SANITIZE})
  # Line tables are all a sanitizer's report needs; full debug information
  # in every statically linked test program filled the CI machine's disk.
  add_compile_options(-g1)
endif()

if(MORIHA2_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MORIHA2_FUZZ needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds each listed subfolder that exists, so that areas of a library can be
# grown folder by folder.
function(moriha2_add_subdirs)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# A library whose areas have not landed yet still needs one source file.
function(moriha2_ensure_sources target)
  get_target_property(srcs ${target} SOURCES)
  if(NOT srcs)
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${empty} "// ${target} has no sources yet.\n")
    target_sources(${target} PRIVATE ${empty})
  endif()
endfunction()

# moriha2_add_test(NAME name SOURCES ... LIBS ... [LABELS ...]): one
# GoogleTest program registered with CTest test by test. The label "tsan"
# marks the tests that the ThreadSanitizer build runs.
function(moriha2_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       TEST_LIST ${T_NAME}_TESTS)
  # gtest_discover_tests flattens list-valued PROPERTIES (CMake 3.25), so
  # the environment and labels are set by a script that CTest reads after
  # the discovered list.
  set(labels ${T_NAME} ${T_LABELS})
  set(props ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake)
  file(WRITE ${props}
       "if(${T_NAME}_TESTS)\n"
       "  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES\n"
       "    ENVIRONMENT \"SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy\"\n"
       "    LABELS \"${labels}\")\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props})
endfunction()

# moriha2_add_fuzzer(NAME name SOURCES ... LIBS ...): one libFuzzer target;
# only built with MORIHA2_FUZZ.
function(moriha2_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT MORIHA2_FUZZ)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# moriha2_add_bench(NAME name SOURCES ... LIBS ...): one Google Benchmark program.
function(moriha2_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
