# The ThreadSanitizer build compiles the stand-ins' HTTP server from the library's source:
# Debian ships cpp-httplib as a shared library built without the sanitizer, whose frames
# would hide every race in a handler (each one runs inside the library's workers). The
# source is Debian's source package of exactly the installed version (scripts/httplib-source),
# used as the header-only library it is upstream, with the options Debian builds it with.
set(httplib_upstream_version 0.11.4)
# SHA-256 of cpp-httplib_0.11.4+ds.orig.tar.xz, the upstream code of that version.
set(httplib_upstream_sha256 8b1a5df569003b6a4f24c68489bbda5c64aec94697bdc9ebba5d79408b2ae7eb)

if(NOT HTTPLIB_VERSION VERSION_EQUAL httplib_upstream_version)
  message(FATAL_ERROR "The installed cpp-httplib is ${HTTPLIB_VERSION}; the ThreadSanitizer "
    "build pins the source of ${httplib_upstream_version} (devservices/httplib_from_source.cmake)")
endif()

set(httplib_dir ${CMAKE_BINARY_DIR}/_deps/cpp-httplib)
file(GLOB httplib_header ${httplib_dir}/src/cpp-httplib-*/httplib.h)
if(NOT httplib_header)
  message(STATUS "Fetching the source of cpp-httplib ${HTTPLIB_VERSION}")
  file(REMOVE_RECURSE ${httplib_dir})
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/httplib-source ${httplib_dir}
    RESULT_VARIABLE httplib_fetch)
  file(GLOB httplib_header ${httplib_dir}/src/cpp-httplib-*/httplib.h)
  if(NOT httplib_fetch EQUAL 0 OR NOT httplib_header)
    message(FATAL_ERROR "Could not fetch the source of cpp-httplib (scripts/httplib-source)")
  endif()
endif()

file(GLOB httplib_tarball ${httplib_dir}/src/cpp-httplib_${httplib_upstream_version}*.orig.tar.*)
if(httplib_tarball)
  file(SHA256 ${httplib_tarball} httplib_sha256)
endif()
if(NOT httplib_sha256 STREQUAL httplib_upstream_sha256)
  message(FATAL_ERROR "cpp-httplib's source in ${httplib_dir} does not match its pinned "
    "SHA-256; delete that folder to fetch it again")
endif()

pkg_check_modules(HTTPLIB_DEPS REQUIRED IMPORTED_TARGET zlib libbrotlienc libbrotlidec)
get_filename_component(httplib_include ${httplib_header} DIRECTORY)
add_library(galerun_httplib_from_source INTERFACE)
# SYSTEM: searched before /usr/include, so this header wins over the installed split one.
target_include_directories(galerun_httplib_from_source SYSTEM INTERFACE ${httplib_include})
target_compile_definitions(galerun_httplib_from_source INTERFACE
  CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT CPPHTTPLIB_BROTLI_SUPPORT
  CPPHTTPLIB_USE_POLL)
target_link_libraries(galerun_httplib_from_source INTERFACE
  OpenSSL::SSL OpenSSL::Crypto PkgConfig::HTTPLIB_DEPS Threads::Threads)
