# Every native dependency, from Debian 12's packages, gathered into one interface target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(LibArchive REQUIRED)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt 9 REQUIRED)
find_package(date REQUIRED)
find_package(CLI11 REQUIRED)

pkg_check_modules(ARGON2 REQUIRED IMPORTED_TARGET libargon2)
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlidec libbrotlienc)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
# System notifications (platform/linux) are part of the core, so the tests reach them too.
pkg_check_modules(NOTIFY REQUIRED IMPORTED_TARGET libnotify)
# The credential store (platform/linux, the Secret Service) likewise.
pkg_check_modules(SECRET REQUIRED IMPORTED_TARGET libsecret-1)

find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)

add_library(kestry_deps INTERFACE)
target_include_directories(kestry_deps INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(kestry_deps INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED
  PCRE2_CODE_UNIT_WIDTH=8)
target_link_libraries(kestry_deps INTERFACE
  Threads::Threads SQLite::SQLite3 OpenSSL::SSL OpenSSL::Crypto CURL::libcurl
  LibArchive::LibArchive ZLIB::ZLIB nlohmann_json::nlohmann_json fmt::fmt date::date-tz
  CLI11::CLI11 PkgConfig::ARGON2 PkgConfig::BROTLI PkgConfig::WEBP PkgConfig::STB
  PkgConfig::PCRE2 PkgConfig::ICU PkgConfig::NOTIFY PkgConfig::SECRET)

if(KESTRY_BUILD_SHELL)
  pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
  # GTK's printer list (the print-to-file printer of the PDF export).
  pkg_check_modules(GTK_PRINT REQUIRED IMPORTED_TARGET gtk+-unix-print-3.0)
  pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
endif()

if(KESTRY_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KESTRY_BUILD_TESTS OR KESTRY_BUILD_BENCH)
  # cpp-httplib is for loopback test servers only, built with its own pkg-config flags.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(KESTRY_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
