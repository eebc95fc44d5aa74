# The browser page, built with emscripten by tools/build/web.sh: the
# portable rooms of CMakeLists.txt and the page's own files (host/web/).
add_subdirectory(host/web)
