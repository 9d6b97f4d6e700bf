# Proves that a target outside platform/backends/ cannot reach the backend libraries: each probe
# includes one library header (by its short name and by its full path on the system folder)
# and must fail to compile with the target's own flags, while a control that includes only
# engine headers compiles with the same flags.
#   cmake -DCXX=compiler -DFLAGS=<target>-flags.cmake -DWORK=dir -P CheckLayering.cmake
include(${FLAGS})
set(args -std=c++20 -fsyntax-only)
foreach(dir ${INCLUDES})
  list(APPEND args -I${dir})
endforeach()
list(APPEND args ${OPTIONS})
file(MAKE_DIRECTORY ${WORK})

function(compile name text result output)
  file(WRITE ${WORK}/${name}.cpp "${text}\n")
  execute_process(COMMAND ${CXX} ${args} ${WORK}/${name}.cpp RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  set(${result} ${rc} PARENT_SCOPE)
  set(${output} "${err}" PARENT_SCOPE)
endfunction()

compile(control "#include \"platform/engine/World.h\"\n#include <vector>" rc err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TARGET}: the control probe does not compile, so the check proves nothing:\n${err}")
endif()

set(headers
  SDL.h SDL2/SDL.h SDL2/SDL_video.h
  GLES3/gl3.h EGL/egl.h
  imgui.h imgui/imgui.h
  btBulletDynamicsCommon.h bullet/btBulletDynamicsCommon.h bullet/LinearMath/btVector3.h
  Recast.h recastnavigation/Recast.h recastnavigation/DetourNavMesh.h recastnavigation/DetourCrowd.h
  recastnavigation/DetourCommon.h
  stb/stb_image_write.h
  platform/backends/BackendGuard.h)
set(failed "")
set(n 0)
foreach(header ${headers})
  math(EXPR n "${n} + 1")
  compile(probe${n} "#include <${header}>" rc err)
  if(rc EQUAL 0)
    list(APPEND failed ${header})
  elseif(NOT err MATCHES "poisoned|No such file|private to the engine")
    message(FATAL_ERROR "${TARGET}: <${header}> failed for another reason:\n${err}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${TARGET} can include backend libraries: ${failed}")
endif()
list(LENGTH headers count)
message(STATUS "${TARGET}: none of ${count} backend headers can be included")
