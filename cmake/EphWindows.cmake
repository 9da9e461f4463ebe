# What a Windows program carries in itself: its version information and,
# for the desktop program, its icon (app/images/ephemerides.ico, made from
# ephemerides.svg: convert -background none -density 384 ephemerides.svg
# -define icon:auto-resize=256,64,48,32,16 ephemerides.ico).
function(eph_windows_resources target description icon)
  if(NOT WIN32)
    return()
  endif()
  set(EPH_RC_NAME ${target})
  set(EPH_RC_DESCRIPTION "${description}")
  if(icon)
    set(EPH_RC_ICON "IDI_ICON1 ICON \"${icon}\"")
  else()
    set(EPH_RC_ICON "")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/app/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
endfunction()
