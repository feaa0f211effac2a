# Compiles through ccache when it is installed, so that a build folder made
# again, or another build type of the same sources, compiles only what
# changed. Included by every build: the program and tests, the sanitizer,
# release and package builds, and the fuzz target. The tests' shared
# precompiled headers are cached only when ccache is told that their
# definitions and time macros may be trusted.
option(TASKMERE_CCACHE "Compile through ccache when it is installed" ON)
if(TASKMERE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(TASKMERE_CCACHE_PROGRAM ccache)
    if(TASKMERE_CCACHE_PROGRAM)
        set(CMAKE_CXX_COMPILER_LAUNCHER
            ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${TASKMERE_CCACHE_PROGRAM})
    endif()
endif()
