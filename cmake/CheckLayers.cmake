# cmake -DSRC=<source dir> -P CheckLayers.cmake: fails when a layer includes a layer above it. The backend and
# the wire records stand on their own: src/server includes nothing of src/app, src/wire only itself and JSON.
function(bx_check_includes dir pattern why)
  file(GLOB_RECURSE files ${SRC}/src/${dir}/*.h ${SRC}/src/${dir}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${lines})
      if(line MATCHES "${pattern}")
        file(RELATIVE_PATH rel ${SRC} ${f})
        message(SEND_ERROR "${rel}: ${line} (${why})")
      endif()
    endforeach()
  endforeach()
endfunction()

bx_check_includes(server "[<\"]app/" "the backend does not stand on the app")
bx_check_includes(wire "[<\"](app|server|engine|platform|render)/" "the wire records depend on JSON only")
