# What differs between systems lives in one file per system, chosen here.
if(WIN32)
    target_sources(quillmark_core PRIVATE src/common/NativeFileWindows.cpp)
else()
    target_sources(quillmark_core PRIVATE src/common/NativeFilePosix.cpp)
endif()
