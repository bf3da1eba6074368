# Shared build settings for every target of our own.

# Assertions (Q_ASSERT and assert) stay on in optimised builds so the suite
# checks them; only a Release build drops them.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
  set(_brelic_asserts_default OFF)
else()
  set(_brelic_asserts_default ON)
endif()
option(BRELIC_ASSERTS "Keep Q_ASSERT and assert() in optimised builds" ${_brelic_asserts_default})

# Line tables are enough for readable failures and cost far less than full
# debug info; full stays the default for debugging.
set(BRELIC_DEBUG_INFO "full" CACHE STRING "Debug info of RelWithDebInfo/Debug builds: full, lines or none")
set_property(CACHE BRELIC_DEBUG_INFO PROPERTY STRINGS full lines none)

foreach(_cfg DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
  set(_flags " ${CMAKE_CXX_FLAGS_${_cfg}} ")
  if(BRELIC_ASSERTS)
    string(REPLACE " -DNDEBUG " " " _flags "${_flags}")
  endif()
  if(BRELIC_DEBUG_INFO STREQUAL "lines")
    string(REGEX REPLACE " -g[0-9]? " " -g1 " _flags "${_flags}")
  elseif(BRELIC_DEBUG_INFO STREQUAL "none")
    string(REGEX REPLACE " -g[0-9]? " " " _flags "${_flags}")
  endif()
  string(STRIP "${_flags}" CMAKE_CXX_FLAGS_${_cfg})
endforeach()
if(BRELIC_ASSERTS)
  # Qt defines QT_NO_DEBUG outside Debug; this keeps Q_ASSERT alive anyway.
  add_compile_definitions(QT_FORCE_ASSERTS)
endif()

set(_brelic_optimiser_warnings
  -Wno-error=maybe-uninitialized -Wno-error=format-overflow -Wno-error=format-truncation
  -Wno-error=stringop-overflow -Wno-error=stringop-overread -Wno-error=stringop-truncation
  -Wno-error=array-bounds -Wno-error=restrict -Wno-error=dangling-pointer -Wno-error=free-nonheap-object)

# Precompiled headers, built once and reused, from the smallest to the
# largest set of Qt libraries. A target reuses the largest one whose libraries
# it links anyway (with their usage requirements), so a precompiled header
# never makes a target link a library it does not use.
set(_brelic_cmake_dir ${CMAKE_CURRENT_LIST_DIR})
set(_brelic_pchs "")
function(_brelic_pch name header)
  add_library(${name} STATIC ${_brelic_cmake_dir}/pch.cpp)
  target_link_libraries(${name} PUBLIC ${ARGN})
  target_precompile_headers(${name} PRIVATE ${_brelic_cmake_dir}/${header})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF BRELIC_PCH_LIBS "${ARGN}")
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  set(_brelic_pchs ${name} ${_brelic_pchs} PARENT_SCOPE)
endfunction()
_brelic_pch(brelic_core_pch pch_core.h Qt6::Core)
_brelic_pch(brelic_coro_pch pch_coro.h Qt6::Core QCoro6::Core)
_brelic_pch(brelic_quick_pch pch_quick.h Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick)
_brelic_pch(brelic_pch pch.h Qt6::Core Qt6::Gui Qt6::Network Qt6::Concurrent QCoro6::Core)
_brelic_pch(brelic_ui_pch pch_ui.h Qt6::Core Qt6::Gui Qt6::Network Qt6::Concurrent QCoro6::Core Qt6::Qml Qt6::Quick)

# Collects into ${out} every target whose usage requirements (headers,
# defines) reach ${target}. Generator expressions are skipped: the ones that
# matter, $<LINK_ONLY:...> for static libraries' private links, bring none.
function(_brelic_usage_closure target out)
  set(_seen "")
  get_target_property(_queue ${target} LINK_LIBRARIES)
  if(NOT _queue)
    set(_queue "")
  endif()
  while(_queue)
    list(POP_FRONT _queue _lib)
    if(_lib MATCHES "^\\$<" OR NOT TARGET "${_lib}" OR "${_lib}" IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_lib})
    get_target_property(_real ${_lib} ALIASED_TARGET)
    if(_real)
      list(APPEND _queue ${_real})
      continue()
    endif()
    get_target_property(_next ${_lib} INTERFACE_LINK_LIBRARIES)
    if(_next)
      list(APPEND _queue ${_next})
    endif()
  endwhile()
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

# Runs once every target is known, since a target may link libraries that are
# declared after it.
function(_brelic_reuse_pch target)
  _brelic_usage_closure(${target} _closure)
  foreach(_pch IN LISTS _brelic_pchs)
    get_target_property(_needs ${_pch} BRELIC_PCH_LIBS)
    set(_fits ON)
    foreach(_lib IN LISTS _needs)
      if(NOT _lib IN_LIST _closure)
        set(_fits OFF)
        break()
      endif()
    endforeach()
    if(_fits)
      target_precompile_headers(${target} REUSE_FROM ${_pch})
      return()
    endif()
  endforeach()
endfunction()

function(brelic_defaults target)
  # A PCH that does not fit a target only costs time, never the build.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Winvalid-pch -Wno-error=invalid-pch)
  # Warnings that come and go with the optimiser's inlining stay fatal only in
  # the build the suite checks, so every other build type still builds.
  target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:RelWithDebInfo>>:${_brelic_optimiser_warnings}>")
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  # Tests, their peer processes and benches share helpers in tests/Support.
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/(tests|bench)(/|$)")
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  endif()
  # A deferred call reads variables when it runs, so the name goes in as text.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _brelic_reuse_pch [[${target}]])")
  # Loading the precompiled header costs seconds, wasted on the moc collection
  # unit when no header of the target needs moc (sources include their own .moc).
  get_target_property(_automoc ${target} AUTOMOC)
  if(_automoc)
    _brelic_has_moc_headers(${target} _has_moc)
    if(NOT _has_moc)
      set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endif()
endfunction()

# Whether a header that moc would collect (listed, or next to a listed source
# with the same base name) declares a meta-object.
function(_brelic_has_moc_headers target out)
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  set(${out} OFF PARENT_SCOPE)
  foreach(_src IN LISTS _sources)
    if(_src MATCHES "^\\$<")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${_src}")
      set(_src "${_dir}/${_src}")
    endif()
    if(_src MATCHES "\\.(h|hpp|hxx)$")
      set(_header "${_src}")
    elseif(_src MATCHES "\\.(cpp|cxx|cc)$")
      string(REGEX REPLACE "\\.[^./]+$" ".h" _header "${_src}")
    else()
      continue()
    endif()
    if(EXISTS "${_header}")
      file(STRINGS "${_header}" _hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
      if(_hits)
        set(${out} ON PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
endfunction()

# brelic_library(NAME SOURCES ... LIBS ...)
function(brelic_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  brelic_defaults(${name})
endfunction()

# brelic_test(NAME SOURCES ... LIBS ... [GUI] [TZS zone...] [TIMEOUT s])
# Logic tests run offscreen; GUI tests run under xvfb-run so effects draw.
function(brelic_test name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBS;TZS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  brelic_defaults(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(NOT ARG_TZS)
    set(ARG_TZS "")
  endif()
  set(_zones ${ARG_TZS})
  if(NOT _zones)
    set(_zones "-")
  endif()
  foreach(zone IN LISTS _zones)
    set(_test ${name})
    set(_env "")
    if(NOT zone STREQUAL "-")
      string(REPLACE "/" "_" _zn ${zone})
      set(_test ${name}_${_zn})
      list(APPEND _env "TZ=${zone}")
    endif()
    if(ARG_GUI)
      add_test(NAME ${_test} COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${name}>)
      list(APPEND _env "QT_QPA_PLATFORM=xcb")
    else()
      add_test(NAME ${_test} COMMAND ${name})
      list(APPEND _env "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${_test} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT ${ARG_TIMEOUT})
  endforeach()
endfunction()

# Adds every direct sub-folder that has a CMakeLists.txt, so each area owns its own.
function(brelic_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(child IN LISTS _children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
