# The browser build's libraries: Bullet and SQLite built from Debian's sources with emscripten into
# build/web-deps (once: kept while its libraries are there), and the header-only libraries of the
# host seen through a folder of links, so that the host's own system headers stay out of the way.
set(WEB_DEPS_DIR ${CMAKE_SOURCE_DIR}/build/web-deps CACHE PATH "Bullet and SQLite built for the browser")
set(WEB_DEPS_LIBS BulletDynamics BulletCollision LinearMath)
set(_web_missing FALSE)
foreach(lib ${WEB_DEPS_LIBS} sqlite3)
  if(NOT EXISTS ${WEB_DEPS_DIR}/lib/lib${lib}.a)
    set(_web_missing TRUE)
  endif()
endforeach()
if(_web_missing)
  message(STATUS "Building Bullet and SQLite for the browser into ${WEB_DEPS_DIR}")
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/build-web-deps.sh ${WEB_DEPS_DIR} RESULT_VARIABLE _web_status)
  if(NOT _web_status EQUAL 0)
    message(FATAL_ERROR "Bullet and SQLite could not be built for the browser (see ${WEB_DEPS_DIR}/src/*.log)")
  endif()
endif()

set(_web_links ${WEB_DEPS_DIR}/host-include)
file(MAKE_DIRECTORY ${_web_links})
foreach(dir glm nlohmann rapidjson stb)
  if(NOT EXISTS ${_web_links}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${_web_links}/${dir} SYMBOLIC)
  endif()
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${_web_links})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${_web_links})
add_library(rapidjson INTERFACE)
target_include_directories(rapidjson SYSTEM INTERFACE ${_web_links})

add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION ${WEB_DEPS_DIR}/lib/libsqlite3.a
  INTERFACE_INCLUDE_DIRECTORIES ${WEB_DEPS_DIR}/include)

add_library(bullet INTERFACE)
target_include_directories(bullet SYSTEM INTERFACE ${WEB_DEPS_DIR}/include/bullet)
foreach(lib ${WEB_DEPS_LIBS})
  target_link_libraries(bullet INTERFACE ${WEB_DEPS_DIR}/lib/lib${lib}.a)
endforeach()

# Exceptions carry the engine's missing-reference errors; the coroutines are libc++ 13's older ones.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
