# The libraries the core links besides Qt, each behind a quillmark:: name. CMake's own package is tried
# first; pkg-config is the fallback where a system ships only a .pc file (and FreeXL has no CMake package).
find_package(PkgConfig QUIET)

# quillmark_dependency(<name> PACKAGE <find_package name> TARGET <its target> PKGCONFIG <module>)
function(quillmark_dependency name)
    cmake_parse_arguments(ARG "" "PACKAGE;TARGET;PKGCONFIG" "" ${ARGN})
    if(ARG_PACKAGE)
        find_package(${ARG_PACKAGE} QUIET)
        if(TARGET ${ARG_TARGET})
            add_library(quillmark::${name} INTERFACE IMPORTED GLOBAL)
            target_link_libraries(quillmark::${name} INTERFACE ${ARG_TARGET})
            message(STATUS "${name}: CMake package ${ARG_PACKAGE}")
            return()
        endif()
    endif()
    if(PKG_CONFIG_FOUND)
        pkg_check_modules(QUILLMARK_${name} QUIET IMPORTED_TARGET GLOBAL ${ARG_PKGCONFIG})
        if(TARGET PkgConfig::QUILLMARK_${name})
            add_library(quillmark::${name} ALIAS PkgConfig::QUILLMARK_${name})
            message(STATUS "${name}: pkg-config module ${ARG_PKGCONFIG}")
            return()
        endif()
    endif()
    message(FATAL_ERROR "${name} not found: neither the CMake package ${ARG_PACKAGE} nor the pkg-config "
                        "module ${ARG_PKGCONFIG} (scripts/install-deps installs it on Debian)")
endfunction()

# The same SQLite library Qt's driver uses; the bulk inserts of a run talk to it directly.
quillmark_dependency(sqlite3 PACKAGE SQLite3 TARGET SQLite::SQLite3 PKGCONFIG sqlite3)
# Deflates the .xlsx workbooks and inflates the .xlsx and .ods rosters.
quillmark_dependency(zlib PACKAGE ZLIB TARGET ZLIB::ZLIB PKGCONFIG zlib)
# Reads the values of .xls rosters.
quillmark_dependency(freexl PKGCONFIG freexl)
