# SPDX-License-Identifier: MIT
# Script run by CTest: stage an install, then consume it two ways.
#
# The stage is made afresh every time, so a file an install rule no longer installs is
# missed at once. The consumers' builds are kept: the installed files keep their
# timestamps, so a consumer is rebuilt only when what it uses has changed.
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/RunChecked.cmake")

file(REMOVE_RECURSE "${STAGE}")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE}")

# configure(<build dir> <source dir>): configures a consumer once; later builds
# re-configure themselves when the package files they read have changed.
function(configure build source)
  if(NOT EXISTS "${build}/CMakeCache.txt")
    run("${CMAKE_COMMAND}" -S "${source}" -B "${build}"
        "-DCMAKE_PREFIX_PATH=${STAGE}" "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${FLAGS}"
        "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}" -DCMAKE_BUILD_TYPE=Release)
  endif()
endfunction()

# compile(<output> <source> <arguments...>): compiles a consumer with the compiler alone,
# unless the same command already made it from the same source and staged files.
function(compile output source)
  file(GLOB_RECURSE staged LIST_DIRECTORIES false "${STAGE}/*")
  set(state "${ARGN}")
  foreach(file IN LISTS staged source)
    file(TIMESTAMP "${file}" stamp "%s")
    string(APPEND state "|${file}@${stamp}")
  endforeach()
  string(SHA256 state "${state}")
  if(EXISTS "${output}" AND EXISTS "${output}.state")
    file(READ "${output}.state" previous)
    if(previous STREQUAL state)
      return()
    endif()
  endif()
  get_filename_component(dir "${output}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  run("${CXX}" "${source}" ${ARGN} -o "${output}")
  file(WRITE "${output}.state" "${state}")
endfunction()

# 1. The exported CMake package.
configure("${CONSUMER_BUILD}/cmake" "${CONSUMER_SOURCE}")
run("${CMAKE_COMMAND}" --build "${CONSUMER_BUILD}/cmake")
run("${CONSUMER_BUILD}/cmake/consumer")
if(NOT last_output MATCHES "verdict=1 collect=seen wrapped=<id>1</id>")
  message(FATAL_ERROR "the CMake consumer printed: ${last_output}")
endif()

# 2. pkg-config, from a prefix that is not where the build thought it would go.
file(GLOB_RECURSE pc_files "${STAGE}/*/corvalen.pc")
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir "${pc_file}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
run(pkg-config --cflags --libs corvalen)
string(STRIP "${last_output}" flags)
# The consumer chooses its own standard (C++20 or later); the package forces none.
if(flags MATCHES "-std=")
  message(FATAL_ERROR "corvalen.pc forces a language standard: ${flags}")
endif()
set(flags "-std=c++2b ${flags}")
separate_arguments(flags UNIX_COMMAND "${FLAGS} ${flags}")
compile("${CONSUMER_BUILD}/pc/consumer" "${CONSUMER_SOURCE}/main.cpp" ${flags})
get_filename_component(lib_dir "${pc_dir}" DIRECTORY)
set(ENV{LD_LIBRARY_PATH} "${lib_dir}")
run("${CONSUMER_BUILD}/pc/consumer")
if(NOT last_output MATCHES "verdict=1 collect=seen wrapped=<id>1</id>"
   OR last_output MATCHES "standard=202002")
  message(FATAL_ERROR "the pkg-config consumer printed: ${last_output}")
endif()

# 3. The Widgets component, and the Designer plugin found through QT_PLUGIN_PATH alone.
if(WIDGETS)
  # Qt's plugin folder is <libdir>/qt6/plugins, or Qt's own where the install goes where Qt is.
  file(GLOB_RECURSE plugin_files "${STAGE}/*/libcorvalen-widgets-designer.so")
  list(FILTER plugin_files INCLUDE REGEX "/qt6/plugins/designer/[^/]+$")
  file(GLOB_RECURSE widget_headers "${STAGE}/include/corvalen/widgets/SyncControlWidget.h")
  if(NOT plugin_files OR NOT widget_headers)
    message(FATAL_ERROR "the stage lacks the Designer plugin or the widget's header")
  endif()
  list(GET plugin_files 0 plugin_file)
  get_filename_component(plugin_dir "${plugin_file}" DIRECTORY)
  get_filename_component(plugin_dir "${plugin_dir}" DIRECTORY)
  configure("${CONSUMER_BUILD}/widgets" "${WIDGETS_CONSUMER_SOURCE}")
  run("${CMAKE_COMMAND}" --build "${CONSUMER_BUILD}/widgets")
  # The plugin finds the installed library by its own run path, not by LD_LIBRARY_PATH.
  # Built for /usr, the libraries carry none: there the system's linker finds them, and in
  # the stage only LD_LIBRARY_PATH does.
  if(INSTALL_PREFIX STREQUAL "/usr")
    set(ENV{LD_LIBRARY_PATH} "${lib_dir}")
  else()
    unset(ENV{LD_LIBRARY_PATH})
  endif()
  set(ENV{QT_PLUGIN_PATH} "${plugin_dir}")
  set(ENV{QT_QPA_PLATFORM} "offscreen")
  run("${CONSUMER_BUILD}/widgets/consumer")
  if(NOT last_output MATCHES "verdict=1 collect=seen visible=0 plugin=1")
    message(FATAL_ERROR "the Widgets consumer printed: ${last_output}")
  endif()

  # 4. pkg-config corvalen-widgets.
  run(pkg-config --cflags --libs corvalen-widgets)
  string(STRIP "${last_output}" flags)
  # As every consumer: the package names no standard, and some compilers default below C++20.
  set(flags "-std=c++20 ${flags}")
  separate_arguments(flags UNIX_COMMAND "${FLAGS} ${flags}")
  compile("${CONSUMER_BUILD}/widgets-pc/consumer" "${WIDGETS_CONSUMER_SOURCE}/main.cpp" ${flags}
          "-Wl,-rpath,${lib_dir}")
  run("${CONSUMER_BUILD}/widgets-pc/consumer")
  if(NOT last_output MATCHES "verdict=1 collect=seen visible=0")
    message(FATAL_ERROR "the pkg-config Widgets consumer printed: ${last_output}")
  endif()
endif()

# 5. The QML module: its files under <libdir>/qt6/qml/Corvalen, `import Corvalen` through
# QML_IMPORT_PATH alone, and the Qml component for a program that links its library.
if(QML)
  # Qt's import folder is <libdir>/qt6/qml, or Qt's own where the install goes where Qt is.
  file(GLOB_RECURSE qmldir_files "${STAGE}/*/qmldir")
  list(FILTER qmldir_files INCLUDE REGEX "/qt6/qml/Corvalen/qmldir$")
  if(NOT qmldir_files)
    message(FATAL_ERROR "the stage lacks the QML module Corvalen")
  endif()
  list(GET qmldir_files 0 qmldir_file)
  get_filename_component(module_dir "${qmldir_file}" DIRECTORY)
  foreach(file libcorvalen-qmlplugin.so corvalen-qml.qmltypes)
    if(NOT EXISTS "${module_dir}/${file}")
      message(FATAL_ERROR "the module folder lacks ${file}")
    endif()
  endforeach()
  get_filename_component(import_dir "${module_dir}" DIRECTORY)
  configure("${CONSUMER_BUILD}/qml" "${QML_CONSUMER_SOURCE}")
  run("${CMAKE_COMMAND}" --build "${CONSUMER_BUILD}/qml")
  # The plugin finds the installed libraries by its own run path.
  unset(ENV{LD_LIBRARY_PATH})
  set(ENV{QML_IMPORT_PATH} "${import_dir}")
  run("${CONSUMER_BUILD}/qml/consumer-import")
  if(NOT last_output MATCHES "^qml=seen\n$")
    message(FATAL_ERROR "the importing consumer printed: ${last_output}")
  endif()
  run("${CONSUMER_BUILD}/qml/consumer")
  if(NOT last_output MATCHES "qml=seen type=1 verdict=1 collect=cpp")
    message(FATAL_ERROR "the Qml consumer printed: ${last_output}")
  endif()
endif()
