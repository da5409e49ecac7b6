# The SQL that prepares a database server for the engine (collations, the dialect's
# functions). Its own library, beside the server connection's, so that each builds alone.
add_library(tarvelo_engine_server_schema STATIC ${CMAKE_CURRENT_LIST_DIR}/ServerSchema.cpp)
target_include_directories(tarvelo_engine_server_schema PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tarvelo_engine_server_schema PUBLIC Qt6::Core)
