# One warning set for every target, in each compiler's own words; warnings are errors unless
# QUILLMARK_WERROR is switched off.
option(QUILLMARK_WERROR "Treat compiler warnings as errors" ON)
function(quillmark_warnings target)
    if(MSVC)
        # /utf-8: the sources hold Chinese texts in UTF-8, which MSVC would read in the system's code page.
        target_compile_options(${target} PRIVATE /W4 /permissive- /utf-8)
        if(QUILLMARK_WERROR)
            target_compile_options(${target} PRIVATE /WX)
        endif()
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
        if(QUILLMARK_WERROR)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    endif()
endfunction()

# The sanitizer build (`make sanitize`, in a folder of its own): AddressSanitizer and
# UndefinedBehaviorSanitizer on every target, the first report ending the program.
option(QUILLMARK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(QUILLMARK_SANITIZE)
    if(MSVC)
        message(FATAL_ERROR "QUILLMARK_SANITIZE needs GCC or Clang")
    endif()
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    # GCC's bounds warning misfires on the instrumented code (it takes a QByteArray filled to a checked size
    # for the empty one's single byte); the address sanitizer checks every such access as it runs.
    add_compile_options(-Wno-array-bounds)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
