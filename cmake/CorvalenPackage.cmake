# SPDX-License-Identifier: MIT
# Install rules, the exported CMake package and the pkg-config file of libcorvalen.
include(CMakePackageConfigHelpers)

# The shared object is the runtime component; the namelink and everything else installed
# here is for development (the top-level default component).
install(TARGETS corvalen EXPORT CorvalenTargets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT development
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT runtime
  INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")

set(corvalen_cmake_dir "${CMAKE_INSTALL_LIBDIR}/cmake/Corvalen")
install(EXPORT CorvalenTargets NAMESPACE Corvalen:: DESTINATION "${corvalen_cmake_dir}")

configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/CorvalenConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/CorvalenConfig.cmake"
  INSTALL_DESTINATION "${corvalen_cmake_dir}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/CorvalenConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/CorvalenConfig.cmake"
              "${PROJECT_BINARY_DIR}/CorvalenConfigVersion.cmake"
        DESTINATION "${corvalen_cmake_dir}")

# The prefix is computed from the file's own place, so the file stays right after
# `cmake --install --prefix ...` to any folder.
file(RELATIVE_PATH corvalen_pc_to_prefix
  "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" corvalen_pc_to_prefix "${corvalen_pc_to_prefix}")
configure_file("${PROJECT_SOURCE_DIR}/cmake/corvalen.pc.in" "${PROJECT_BINARY_DIR}/corvalen.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/corvalen.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
