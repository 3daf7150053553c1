include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ZVFoundation)

install(TARGETS ZVFoundation EXPORT ZVFoundation INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_BINARY_DIR}/ZVFoundation.bundle TYPE LIB)
install(DIRECTORY ZVFoundation TYPE INCLUDE
        FILES_MATCHING PATTERN *.h PATTERN Private EXCLUDE PATTERN Resources EXCLUDE)

install(EXPORT ZVFoundation NAMESPACE ZVFoundation:: FILE ZVFoundationConfig.cmake DESTINATION ${package_dir})
write_basic_package_version_file(ZVFoundationConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZVFoundationConfigVersion.cmake DESTINATION ${package_dir})

# Relative to the file itself, so that the prefix can be moved.
file(RELATIVE_PATH headers_from_libdir ${CMAKE_INSTALL_FULL_LIBDIR} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/ZVFoundation.pc.in ZVFoundation.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ZVFoundation.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
