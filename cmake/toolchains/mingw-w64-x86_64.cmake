# Cross build for 64-bit Windows with the mingw-w64 compiler (its POSIX
# thread model, so std::thread and the standard mutexes work). Everything is
# linked statically: wickfold.exe needs no DLL beside it. Tests run through
# Wine when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(WICKFOLD_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${WICKFOLD_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WICKFOLD_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${WICKFOLD_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${WICKFOLD_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(WICKFOLD_WINE NAMES wine wine64)
if(WICKFOLD_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WICKFOLD_WINE})
endif()
