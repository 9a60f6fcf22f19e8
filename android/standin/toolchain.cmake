# A stand-in for the NDK's toolchain file, for checking on a machine without the NDK that the
# Android branch of CMakeLists.txt configures: ANDROID is set as the NDK's file sets it, the
# compilers are this machine's and the libraries its own (WR_ANDROID_STANDIN). What it builds
# does not run on a phone.
set(ANDROID ON)
set(ANDROID_ABI x86_64)
set(WR_ANDROID_STANDIN ON CACHE BOOL "Map the Android build's libraries onto this machine's" FORCE)
# SDL's header renames main to SDL_main on Android; the stand-in asks for the same.
set(CMAKE_CXX_FLAGS_INIT "-DSDL_MAIN_NEEDED")
