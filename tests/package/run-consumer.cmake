# Installs the current build tree into a temporary prefix, builds the consumer
# project against the installed package and runs it on a configuration.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DCONSUMER_DIR=... -DCONFIG_DIR=...
#         [-DGENERATOR=...] [-DCXX_COMPILER=...] [-DSANITIZE=address,undefined] [-DQT_MAJOR=5|6]
#         -P run-consumer.cmake
foreach(var BUILD_DIR WORK_DIR CONSUMER_DIR CONFIG_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run-consumer: ${var} is not set")
  endif()
endforeach()

set(prefix ${WORK_DIR}/prefix)
set(consumer_build ${WORK_DIR}/consumer-build)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "run-consumer: ${what} failed (${rc})\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

run_step("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(header DataPool.h BeamLine.h Eqp.h ZoltDataExport.h Synoptic.h SynWidgetPlacement.h)
  if(NOT EXISTS ${prefix}/include/${header})
    message(FATAL_ERROR "run-consumer: ${header} is not installed flat into include/")
  endif()
endforeach()
file(GLOB private_headers ${prefix}/include/*_p.h)
if(private_headers)
  message(FATAL_ERROR "run-consumer: private headers installed: ${private_headers}")
endif()

set(configure_args -S ${CONSUMER_DIR} -B ${consumer_build} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Debug)
if(GENERATOR)
  list(APPEND configure_args -G ${GENERATOR})
endif()
if(CXX_COMPILER)
  list(APPEND configure_args -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
endif()
if(SANITIZE)
  # The installed library carries the sanitizer runtime's symbols: the program must too.
  list(APPEND configure_args "-DCMAKE_CXX_FLAGS=-fsanitize=${SANITIZE} -fno-omit-frame-pointer"
       "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=${SANITIZE}")
endif()
run_step("configure of the consumer" ${CMAKE_COMMAND} ${configure_args})
run_step("build of the consumer" ${CMAKE_COMMAND} --build ${consumer_build})
run_step("consumer run" ${consumer_build}/zoltdata-consumer ${CONFIG_DIR})
message(STATUS "${step_output}")
if(NOT step_output MATCHES "lines: [1-9]")
  message(FATAL_ERROR "run-consumer: unexpected output\n${step_output}")
endif()
# The package found the Qt it was built with, though both may be installed.
if(QT_MAJOR AND NOT step_output MATCHES "qt: ${QT_MAJOR}\\.")
  message(FATAL_ERROR "run-consumer: the consumer does not run with Qt ${QT_MAJOR}\n${step_output}")
endif()
