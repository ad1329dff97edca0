# A Windows tree (cross-built with MinGW-w64, cmake/toolchains): modules and programs that need no
# DLL beyond the system's, that build the same bytes twice, and that carry no symbols in a release.
if (NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message (FATAL_ERROR "The Windows build is made with MinGW-w64's GCC (cmake/toolchains/mingw-w64-x86_64.cmake)")
endif()

# The C and C++ runtimes and the threads library linked in: a user installs one file.
add_link_options (-static-libgcc -static-libstdc++ -static)
# No link time in the PE header, so two builds of the same sources give the same module.
add_link_options (LINKER:--no-insert-timestamp)
if (CMAKE_BUILD_TYPE STREQUAL "Release")
    add_link_options (-s)
endif()
