# The statement evaluator's engine, compiled into the program from the duktape-dev package.
#
# duktape.c, duktape.h and a duk_config.h generated from the package's copy are placed side by
# side in the build tree: duktape.c and duktape.h include their header with quotes, so the
# generated header must sit beside them to win over the package's own. The configuration turns on
# C++ exceptions (script errors and host exceptions then unwind through each other safely), the
# interrupt counter with the execution-timeout hook and the native stack check (the evaluator's
# bounds on work inside built-ins), and takes the current time from our clock so that scripts see
# the virtual clock in tests.

set(HUABEN_DUKTAPE_PACKAGE_DIR /usr/share/duktape)
set(HUABEN_DUKTAPE_DIR ${CMAKE_BINARY_DIR}/duktape)

foreach(file duktape.c duktape.h duk_config.h)
  if(NOT EXISTS ${HUABEN_DUKTAPE_PACKAGE_DIR}/${file})
    message(FATAL_ERROR "${HUABEN_DUKTAPE_PACKAGE_DIR}/${file} is missing: install duktape-dev (scripts/install-deps)")
  endif()
endforeach()

configure_file(${HUABEN_DUKTAPE_PACKAGE_DIR}/duktape.c ${HUABEN_DUKTAPE_DIR}/duktape.c COPYONLY)
configure_file(${HUABEN_DUKTAPE_PACKAGE_DIR}/duktape.h ${HUABEN_DUKTAPE_DIR}/duktape.h COPYONLY)

file(READ ${HUABEN_DUKTAPE_PACKAGE_DIR}/duk_config.h HUABEN_DUK_CONFIG)

# Replaces one line of the package's configuration, and stops when the line is not there (a
# different Duktape version would otherwise build silently without the option).
function(huaben_duk_config_replace from to)
  string(FIND "${HUABEN_DUK_CONFIG}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "duk_config.h: expected the line '${from}'")
  endif()
  string(REPLACE "${from}" "${to}" patched "${HUABEN_DUK_CONFIG}")
  set(HUABEN_DUK_CONFIG "${patched}" PARENT_SCOPE)
endfunction()

huaben_duk_config_replace("#undef DUK_USE_CPP_EXCEPTIONS\n" "#define DUK_USE_CPP_EXCEPTIONS\n")
huaben_duk_config_replace("#undef DUK_USE_INTERRUPT_COUNTER\n" "#define DUK_USE_INTERRUPT_COUNTER\n")
huaben_duk_config_replace("#undef DUK_USE_EXEC_TIMEOUT_CHECK\n"
  "#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) huabenScriptTimeoutCheck((udata))\n")
huaben_duk_config_replace("#undef DUK_USE_NATIVE_STACK_CHECK\n"
  "#define DUK_USE_NATIVE_STACK_CHECK() huabenScriptNativeCheck()\n")
huaben_duk_config_replace("#undef DUK_USE_DATE_GET_NOW\n"
  "#define DUK_USE_DATE_GET_NOW(ctx) huabenScriptDateNow()\n")
# The hooks are defined by the evaluator (src/platform/script).
huaben_duk_config_replace("/* __OVERRIDE_DEFINES__ */\n" [=[/* __OVERRIDE_DEFINES__ */
#if defined(__cplusplus)
extern "C" int huabenScriptTimeoutCheck(void *udata);
extern "C" int huabenScriptNativeCheck(void);
extern "C" double huabenScriptDateNow(void);
#endif
]=])

# Written through configure_file so that an unchanged configuration does not rebuild the engine.
file(WRITE ${HUABEN_DUKTAPE_DIR}/duk_config.h.generated "${HUABEN_DUK_CONFIG}")
configure_file(${HUABEN_DUKTAPE_DIR}/duk_config.h.generated ${HUABEN_DUKTAPE_DIR}/duk_config.h COPYONLY)

add_library(huaben_duktape STATIC ${HUABEN_DUKTAPE_DIR}/duktape.c)
set_source_files_properties(${HUABEN_DUKTAPE_DIR}/duktape.c PROPERTIES LANGUAGE CXX)
# Not our code: built without our warning flags, and optimised in every configuration (nobody
# debugs the engine's insides, and an unoptimised engine makes every script test slow).
target_compile_options(huaben_duktape PRIVATE -w -O2)
target_include_directories(huaben_duktape BEFORE PUBLIC ${HUABEN_DUKTAPE_DIR})
target_link_libraries(huaben_duktape PUBLIC m)

add_library(platform_script_extra INTERFACE)
target_link_libraries(platform_script_extra INTERFACE huaben_duktape)
