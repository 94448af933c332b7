# The hardening Debian builds its own programs with: the flags dpkg-buildflags gives with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all, so that the build follows the platform's defaults as
# they change, and the same protections from the list below where dpkg-buildflags is missing or
# leaves one out (Debian 12's leaves out stack clash protection and -fcf-protection, which only
# later versions of dpkg add). Debian's optimisation, debugging and path flags are left out: the
# build type chooses those, and the path flag would differ between checkouts, which share ccache.

# A kept flag is added unless dpkg-buildflags already gave one of the same kind (its prefix), so
# that a platform's choice, such as another _FORTIFY_SOURCE level, wins.
# usage: kept flag and its prefix, separated by "|"
set(HARDENING_KEPT_COMPILE_FLAGS
    "-fstack-protector-strong|-fstack-protector"
    "-fstack-clash-protection|-fstack-clash-protection"
    "-Wformat|-Wformat"
    "-Werror=format-security|-Werror=format-security"
    "-Wdate-time|-Wdate-time"
    "-D_FORTIFY_SOURCE=2|-D_FORTIFY_SOURCE=")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
  list(APPEND HARDENING_KEPT_COMPILE_FLAGS "-fcf-protection|-fcf-protection")
endif()
set(HARDENING_KEPT_LINK_FLAGS "-Wl,-z,relro|-Wl,-z,relro" "-Wl,-z,now|-Wl,-z,now")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  # The program's own code is compiled with -fcf-protection, but Debian 12's C library start
  # files (Scrt1.o, crti.o, crtn.o) carry no control-flow note, and one input without it drops
  # the note from the whole program, which then runs without a shadow stack. Their code pairs
  # every call with its return, all a shadow stack needs, and Linux tracks no indirect branches
  # in user space: the program is marked as the rest of it was compiled.
  list(APPEND HARDENING_KEPT_LINK_FLAGS "-Wl,-z,ibt|-Wl,-z,ibt" "-Wl,-z,shstk|-Wl,-z,shstk")
endif()

# The flags of one dpkg-buildflags variable, without those the build type or the checkout decides.
function(dpkg_hardening_flags variable result)
  set(flags)
  if(DPKG_BUILDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${DPKG_BUILDFLAGS} --get ${variable}
      OUTPUT_VARIABLE output
      RESULT_VARIABLE status
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${variable} failed (${status})")
    endif()
    separate_arguments(output UNIX_COMMAND "${output}")
    foreach(flag IN LISTS output)
      if(NOT flag MATCHES "^-(O.*|g.*|f(file|debug|macro)-prefix-map=.*)$")
        list(APPEND flags "${flag}")
      endif()
    endforeach()
  endif()
  set(${result} ${flags} PARENT_SCOPE)
endfunction()

# The given flags, with each kept flag whose kind is not among them.
function(add_kept_flags flags_variable kept_list result)
  set(flags ${${flags_variable}})
  foreach(entry IN LISTS ${kept_list})
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 kept)
    list(GET entry 1 prefix)
    set(present FALSE)
    foreach(flag IN LISTS flags)
      string(FIND "${flag}" "${prefix}" at)
      if(at EQUAL 0)
        set(present TRUE)
      endif()
    endforeach()
    if(NOT present)
      list(APPEND flags "${kept}")
    endif()
  endforeach()
  set(${result} ${flags} PARENT_SCOPE)
endfunction()

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
dpkg_hardening_flags(CPPFLAGS cpp_flags)
dpkg_hardening_flags(CXXFLAGS cxx_flags)
dpkg_hardening_flags(LDFLAGS link_flags)
# The C and C++ flags of dpkg-buildflags are the same for these options; the C++ ones serve both.
set(compile_flags ${cpp_flags} ${cxx_flags})
list(REMOVE_DUPLICATES compile_flags)
add_kept_flags(compile_flags HARDENING_KEPT_COMPILE_FLAGS compile_flags)
add_kept_flags(link_flags HARDENING_KEPT_LINK_FLAGS link_flags)
add_compile_options(${compile_flags})
add_link_options(${link_flags})
# Position independence for every executable, as the distribution's compiler does by default.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
list(JOIN compile_flags " " shown_compile)
list(JOIN link_flags " " shown_link)
if(DPKG_BUILDFLAGS)
  set(source "dpkg-buildflags and the kept list")
else()
  set(source "the kept list, dpkg-buildflags missing")
endif()
message(STATUS "Hardening from ${source}: ${shown_compile}; linking: ${shown_link}")
