# Helpers shared by every folder: one static library per source folder, one test
# program per test folder, one benchmark program per benchmark source.

# The Qt and standard headers nearly every unit includes, precompiled once for
# all libraries (the benchmarks and fuzz targets, built with the same flags,
# share it) and once, with gtest and the test helpers, for all test programs.
# A user reuses its kind's header, which holds only if it compiles with the
# owner's flags: defines of further Qt modules may differ (these headers never
# test them), anything else must match. GCC would silently parse every header
# again for a mismatch; here the compile fails and names it.
set(QM_PCH_HEADERS
  <QByteArray> <QHash> <QList> <QMap> <QString> <QStringList> <QVector>
  <algorithm> <cmath> <cstdint> <functional> <map> <memory> <stdexcept> <string> <utility> <vector>)
set(QM_PCH_TEST_HEADERS <gtest/gtest.h> "${CMAKE_SOURCE_DIR}/tests/support/testsupport.h")

# qm_pch_owner(<owner> LINK <targets...> HEADERS <headers...>)
# The target that compiles a kind's header: linked like the kind's targets,
# with the defines every one of them has and no more.
function(qm_pch_owner owner)
  cmake_parse_arguments(ARG "" "" "LINK;HEADERS" ${ARGN})
  if(NOT QM_PCH)
    return()
  endif()
  set(_source "${CMAKE_CURRENT_BINARY_DIR}/${owner}.cpp")
  file(CONFIGURE OUTPUT "${_source}" CONTENT "// Compiles the precompiled header its kind of target shares.\n")
  add_library(${owner} OBJECT "${_source}")
  set_target_properties(${owner} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${owner} PRIVATE ${ARG_LINK})
  target_precompile_headers(${owner} PRIVATE ${ARG_HEADERS})
endfunction()

function(qm_precompile target owner)
  if(QM_PCH)
    target_precompile_headers(${target} REUSE_FROM ${owner})
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Werror=invalid-pch>)
  endif()
endfunction()

# The tree's own paths reach only the sources that name them: a define on the
# whole target would make every compile differ between two checkouts, and
# ccache (base_dir) could share none of them.
function(qm_path_definitions target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEFINES" ${ARGN})
  foreach(_source IN LISTS ARG_SOURCES)
    file(READ "${_source}" _text)
    foreach(_define IN LISTS ARG_DEFINES)
      string(REGEX MATCH "^[A-Z_]+" _name "${_define}")
      string(FIND "${_text}" "${_name}" _at)
      if(NOT _at EQUAL -1)
        set_property(SOURCE "${_source}" TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS "${_define}")
      endif()
    endforeach()
  endforeach()
endfunction()

# qm_library(<target> [DEPS <targets...>])
# Compiles every .cpp of the calling folder (not its sub-folders) into a static library.
function(qm_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB _headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(${target} STATIC ${_sources} ${_headers})
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  qm_path_definitions(${target} SOURCES ${_sources} DEFINES "QM_SOURCE_DATA_DIR=\"${QM_SOURCE_DATA_DIR}\"")
  qm_precompile(${target} qm_pch_library)
  if(QM_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QM_UNITY_BATCH})
  endif()
  qm_moc_headers(${target} ${_headers})
endfunction()

# qm_moc_headers(<target> <headers...>)
# moc reads a library's headers in an object library of their own that links
# nothing, with the library's include paths, defines and options: AUTOMOC on
# the library itself would hold its compiles until every library it links is
# built. AUTOMOC still finds the headers that declare a meta-object at build
# time; the objects go into the library's archive.
function(qm_moc_headers target)
  if(NOT ARGN)
    return()
  endif()
  add_library(${target}_moc OBJECT ${ARGN})
  set_target_properties(${target}_moc PROPERTIES AUTOMOC ON POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${target}_moc PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target}_moc PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  target_compile_options(${target}_moc PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS>)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${target}_moc>)
endfunction()

# The ThreadSanitizer stage runs a few suites of each threaded test program
# (scripts/tsan_units.txt); with QM_TSAN_UNITS_ONLY those programs compile only
# the sources that can hold them, the bulk of a TSan build's test code.
set(QM_TSAN_UNITS_FILE "${CMAKE_SOURCE_DIR}/scripts/tsan_units.txt")
if(QM_TSAN_UNITS_ONLY)
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QM_TSAN_UNITS_FILE}")
  file(STRINGS "${QM_TSAN_UNITS_FILE}" _units REGEX "^[^#]")
  foreach(_unit IN LISTS _units)
    string(REGEX MATCH "^([^ ]+) +([^ ]+)$" _matched "${_unit}")
    if(NOT _matched)
      message(FATAL_ERROR "${QM_TSAN_UNITS_FILE}: a line is <test folder> <filter>, not \"${_unit}\"")
    endif()
    string(REPLACE "/" "_" _program "${CMAKE_MATCH_1}")
    set(QM_TSAN_FILTER_tests_${_program} "${CMAKE_MATCH_2}")
  endforeach()
endif()

# Sets <out> to the sources of <sources...> that the GoogleTest <filter> may
# run: those defining a suite one of its positive patterns can match, and
# those defining no test at all (shared fixtures and helpers). A pattern this
# cannot read keeps every source.
function(qm_sources_for_filter out filter)
  string(REGEX REPLACE "-.*$" "" _positive "${filter}")
  string(REPLACE ":" ";" _patterns "${_positive}")
  set(_suites "")
  foreach(_pattern IN LISTS _patterns)
    string(REGEX REPLACE "\\..*$" "" _suite "${_pattern}")
    string(REGEX REPLACE "^.*/" "" _suite "${_suite}")
    if(NOT _suite MATCHES "^[A-Za-z0-9_*?]+$")
      set(${out} ${ARGN} PARENT_SCOPE)
      return()
    endif()
    string(REPLACE "*" ".*" _suite "${_suite}")
    string(REPLACE "?" "." _suite "${_suite}")
    list(APPEND _suites "${_suite}")
  endforeach()
  list(JOIN _suites "|" _any)
  set(_kept "")
  set(_test "^[ \t]*(TYPED_)?TEST(_F|_P)?[ \t]*\\([ \t]*([A-Za-z0-9_]+)")
  foreach(_source IN LISTS ARGN)
    file(STRINGS "${_source}" _lines REGEX "${_test}")
    set(_keep TRUE)
    foreach(_line IN LISTS _lines)
      set(_keep FALSE)
      string(REGEX MATCH "${_test}" _ "${_line}")
      if(CMAKE_MATCH_3 MATCHES "^(${_any})$")
        set(_keep TRUE)
        break()
      endif()
    endforeach()
    if(_keep)
      list(APPEND _kept "${_source}")
    endif()
  endforeach()
  set(${out} ${_kept} PARENT_SCOPE)
endfunction()

set(QM_TEST_OPTIMIZATION "-O0" CACHE STRING
    "Optimisation of the test programs' own sources in the sanitizer builds (empty: the build type's)")

# The options of a test program's own sources beyond the build's, which the
# test programs' precompiled header is compiled with too.
function(qm_test_options target)
  # Under the sanitizers a test's own code compiles in about half the time
  # without optimisation; the model's libraries keep the build's level.
  if(QM_SANITIZE OR QM_TSAN)
    target_compile_options(${target} PRIVATE ${QM_TEST_OPTIMIZATION})
  endif()
endfunction()

# The libraries of the user interface (their test programs install its hooks).
set(QM_USER_INTERFACE_LIBRARIES app glyphedit overview overview_categories overview_glyphlistview
    overview_categorytree designer panels uicommon dialogs devtools)

# qm_tests(<folder-name> DEPS <targets...>)
# Builds every .cpp of the calling test folder into one GoogleTest program and
# registers its tests with CTest (one process per test).
function(qm_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT _sources)
    return()
  endif()
  set(_exe tests_${name})
  if(QM_TSAN_UNITS_ONLY AND DEFINED QM_TSAN_FILTER_${_exe})
    qm_sources_for_filter(_sources "${QM_TSAN_FILTER_${_exe}}" ${_sources})
  endif()
  add_executable(${_exe} ${_sources} "${CMAKE_SOURCE_DIR}/tests/support/testmain.cpp")
  # A test that declares a meta-object (and includes its .moc) has moc run on
  # its program: that program's compiles then wait for its libraries.
  foreach(_source IN LISTS _sources)
    file(STRINGS "${_source}" _declares REGEX "Q_OBJECT|Q_GADGET")
    if(_declares)
      set_target_properties(${_exe} PROPERTIES AUTOMOC ON)
      break()
    endif()
  endforeach()
  target_include_directories(${_exe} PRIVATE "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${_exe} PRIVATE ${ARG_DEPS} qm_testsupport GTest::gtest GTest::gmock)
  # The test entry installs the hooks as the program does: the user
  # interface's (with the model's) in a program that links a user-interface
  # library, the model's in every other.
  set(_installs fontmanager)
  foreach(_dep IN LISTS ARG_DEPS)
    if(_dep IN_LIST QM_USER_INTERFACE_LIBRARIES)
      set(_installs app)
      set_property(SOURCE "${CMAKE_SOURCE_DIR}/tests/support/testmain.cpp" TARGET_DIRECTORY ${_exe}
                   APPEND PROPERTY COMPILE_DEFINITIONS QM_TEST_USER_INTERFACE)
      break()
    endif()
  endforeach()
  target_link_libraries(${_exe} PRIVATE ${_installs})
  # Every test sees the shared helpers, among them readable printing of QString:
  # through the precompiled header, which must come first to be used at all.
  if(NOT QM_PCH)
    target_compile_options(${_exe} PRIVATE -include "${CMAKE_SOURCE_DIR}/tests/support/testsupport.h")
  endif()
  # The tree's paths reach only the sources that name them (every source of
  # the program when a header of its folder does), so ccache shares the rest
  # of a test program's compiles between two checkouts.
  set(_path_defines
    "QM_SOURCE_DATA_DIR=\"${QM_SOURCE_DATA_DIR}\""
    "QM_TEST_FIXTURES_DIR=\"${CMAKE_SOURCE_DIR}/tests/fixtures\""
    "QM_TEST_OUTPUT_DIR=\"${CMAKE_BINARY_DIR}/test-output/${name}\"")
  file(GLOB _headers "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  set(_header_text "")
  foreach(_header IN LISTS _headers)
    file(READ "${_header}" _text)
    string(APPEND _header_text "${_text}")
  endforeach()
  set(_source_defines "")
  foreach(_define IN LISTS _path_defines)
    string(REGEX MATCH "^[A-Z_]+" _name "${_define}")
    string(FIND "${_header_text}" "${_name}" _at)
    if(_at EQUAL -1)
      list(APPEND _source_defines "${_define}")
    else()
      target_compile_definitions(${_exe} PRIVATE "${_define}")
    endif()
  endforeach()
  qm_path_definitions(${_exe} SOURCES ${_sources} "${CMAKE_SOURCE_DIR}/tests/support/testmain.cpp"
                      DEFINES ${_source_defines})
  qm_test_options(${_exe})
  qm_precompile(${_exe} qm_pch_tests)
  # CI's check that every test source compiles on its own, outside a unity
  # batch, reads them without making objects (nothing of this tree links).
  if(QM_TEST_SYNTAX_ONLY)
    target_compile_options(${_exe} PRIVATE -fsyntax-only)
  endif()
  if(QM_UNITY)
    set_target_properties(${_exe} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QM_UNITY_TEST_BATCH})
    # The test entry stays a unit of its own: it defines main and macros of
    # its own, and every program shares it.
    set_property(SOURCE "${CMAKE_SOURCE_DIR}/tests/support/testmain.cpp" TARGET_DIRECTORY ${_exe}
                 PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
    # A test's fixture is file-local, and its tests derive from it outside
    # that namespace. Once several sources share a unit, GCC takes each
    # source's file-local types for a header's and warns on every test.
    target_compile_options(${_exe} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  # The test entry gives each test process its own home and XDG folders.
  gtest_discover_tests(${_exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 300)
endfunction()

# qm_benchmark(<name> <source> DEPS <targets...>)
function(qm_benchmark name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
    return()
  endif()
  add_executable(bench_${name} ${source})
  # The test folders' fixtures (geometry/outlinefixture.h) by their path below tests/.
  target_include_directories(bench_${name} PRIVATE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/tests")
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  # Its main installs the hooks as the program does (benchtools.h).
  set(_installs fontmanager)
  foreach(_dep IN LISTS ARG_DEPS)
    if(_dep IN_LIST QM_USER_INTERFACE_LIBRARIES)
      set(_installs app)
      target_compile_definitions(bench_${name} PRIVATE QM_BENCH_USER_INTERFACE)
      break()
    endif()
  endforeach()
  target_link_libraries(bench_${name} PRIVATE ${_installs})
  target_compile_definitions(bench_${name} PRIVATE QM_SOURCE_DATA_DIR="${QM_SOURCE_DATA_DIR}")
  qm_precompile(bench_${name} qm_pch_library)
endfunction()
