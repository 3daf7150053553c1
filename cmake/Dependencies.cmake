find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(ZV_LIBRARIES REQUIRED IMPORTED_TARGET
  gio-2.0 gio-unix-2.0 icu-i18n icu-uc libcrypto libcurl libplist-2.0 libsecret-1 libssl liburiparser
  libxml-2.0 uuid zlib)
find_library(ZV_CCTZ_LIBRARY cctz REQUIRED)

add_library(ZVDependencies INTERFACE IMPORTED)
target_link_libraries(ZVDependencies INTERFACE
  PkgConfig::ZV_LIBRARIES ${ZV_CCTZ_LIBRARY} Threads::Threads ${CMAKE_DL_LIBS})
