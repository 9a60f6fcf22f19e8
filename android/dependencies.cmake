# The libraries of an Android build, under the target names the desktop's pkg-config gives them,
# so that the rest of CMakeLists.txt reads the same on both. Each one is the source (or, for
# libcurl, a build) placed under android/app/jni/ as docs/android.md says; SDL is built here, as
# SDL's android-project expects (jni/SDL).
#
# WR_ANDROID_STANDIN=ON (android/standin/toolchain.cmake) maps them onto this machine's own
# libraries instead: it checks that the Android branch of the build configures and links the
# "main" library where no NDK is installed, not that the phone's libraries build.
set(WR_ANDROID_JNI "${CMAKE_CURRENT_LIST_DIR}/app/jni" CACHE PATH "Folder of the Android build's library sources")

if(WR_ANDROID_STANDIN)
  find_package(PkgConfig REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
  find_package(glm REQUIRED)
  pkg_check_modules(SQLITE REQUIRED IMPORTED_TARGET sqlite3)
  pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2)
  pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
  pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
  pkg_check_modules(TINYGLTF REQUIRED IMPORTED_TARGET tinygltf)
  return()
endif()

function(wr_android_source name file)
  if(NOT EXISTS "${WR_ANDROID_JNI}/${file}")
    message(FATAL_ERROR "${name}: ${WR_ANDROID_JNI}/${file} is missing (docs/android.md lists what goes in android/app/jni)")
  endif()
endfunction()

# SDL: its own CMake build, as a shared library (libSDL2.so, which SDLActivity loads first).
wr_android_source(SDL SDL/CMakeLists.txt)
add_subdirectory("${WR_ANDROID_JNI}/SDL" SDL EXCLUDE_FROM_ALL)
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2)

# OpenGL ES 3 and EGL come with the NDK.
find_library(WR_GLES_LIBRARY GLESv3 REQUIRED)
find_library(WR_EGL_LIBRARY EGL REQUIRED)
add_library(PkgConfig::GLES INTERFACE IMPORTED)
target_link_libraries(PkgConfig::GLES INTERFACE ${WR_GLES_LIBRARY} ${WR_EGL_LIBRARY})

# Header-only: nlohmann-json and glm.
wr_android_source(nlohmann-json json/include/nlohmann/json.hpp)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${WR_ANDROID_JNI}/json/include")
wr_android_source(glm glm/glm/glm.hpp)
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm INTERFACE "${WR_ANDROID_JNI}/glm")

# SQLite from its amalgamation, with the store's write-ahead log.
wr_android_source(SQLite sqlite/sqlite3.c)
add_library(wr_sqlite STATIC "${WR_ANDROID_JNI}/sqlite/sqlite3.c")
target_include_directories(wr_sqlite PUBLIC "${WR_ANDROID_JNI}/sqlite")
target_compile_definitions(wr_sqlite PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
add_library(PkgConfig::SQLITE INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SQLITE INTERFACE wr_sqlite)

# Bullet's three libraries the physics uses, in single precision as on the desktop.
wr_android_source(Bullet bullet3/src/btBulletDynamicsCommon.h)
file(GLOB_RECURSE WR_BULLET_SOURCES "${WR_ANDROID_JNI}/bullet3/src/LinearMath/*.cpp"
     "${WR_ANDROID_JNI}/bullet3/src/BulletCollision/*.cpp" "${WR_ANDROID_JNI}/bullet3/src/BulletDynamics/*.cpp")
add_library(wr_bullet STATIC ${WR_BULLET_SOURCES})
target_include_directories(wr_bullet PUBLIC "${WR_ANDROID_JNI}/bullet3/src")
add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_link_libraries(PkgConfig::BULLET INTERFACE wr_bullet)

# stb: the headers, and one file that holds the implementations the desktop's libstb has.
wr_android_source(stb stb/stb_image.h)
file(WRITE "${CMAKE_BINARY_DIR}/wr_stb.c"
     "#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n"
     "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n"
     "#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb_truetype.h>\n")
add_library(wr_stb STATIC "${CMAKE_BINARY_DIR}/wr_stb.c")
target_include_directories(wr_stb PUBLIC "${WR_ANDROID_JNI}/stb")
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_link_libraries(PkgConfig::STB INTERFACE wr_stb)

# libcurl with its TLS library, built for each ABI beforehand (docs/android.md).
set(CURL_ROOT "${WR_ANDROID_JNI}/curl/${ANDROID_ABI}")
find_package(CURL REQUIRED)
add_library(PkgConfig::CURL INTERFACE IMPORTED)
target_link_libraries(PkgConfig::CURL INTERFACE CURL::libcurl)

# tinygltf reads the models: one header (jni/tinygltf/tiny_gltf.h), its code compiled where the
# model cache includes it.
wr_android_source(tinygltf tinygltf/tiny_gltf.h)
add_library(PkgConfig::TINYGLTF INTERFACE IMPORTED)
target_include_directories(PkgConfig::TINYGLTF INTERFACE "${WR_ANDROID_JNI}/tinygltf")
