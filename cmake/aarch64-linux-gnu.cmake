# Cross-builds for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; the programs and tests
# run under qemu-aarch64 (qemu-user), which ctest and gtest_discover_tests call by themselves.
#   cmake -S . -B build-aarch64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
#       -DTESSAREL_UI=OFF -DTESSAREL_BENCH=OFF
# scripts/check-aarch64.sh does that, with a GoogleTest built for ARM64, and compares the
# results with the x86-64 build's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TESSAREL_QEMU_AARCH64 qemu-aarch64)
if(TESSAREL_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TESSAREL_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
endif()
