# Removes from the copy of the share folder next to the executable the installation's initial data that
# the source no longer holds: a file renamed in the source, if only in the case of its name, would
# otherwise stay in the copy beside its new name, and a fresh installation would receive both.
# Run with -DSOURCE=<share folder> -DTARGET=<its copy>.
file(GLOB_RECURSE copied LIST_DIRECTORIES false RELATIVE "${TARGET}/initial" "${TARGET}/initial/*")
foreach(name IN LISTS copied)
  if(NOT EXISTS "${SOURCE}/initial/${name}")
    file(REMOVE "${TARGET}/initial/${name}")
  endif()
endforeach()
