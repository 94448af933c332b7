# Writes a desktop entry or a metainfo file with the translations of a folder of gettext
# catalogues merged in, one language for each line of that folder's LINGUAS. msgfmt leaves out a
# text that a catalogue does not translate or marks fuzzy, so readers show the English one.
#
# cmake -DMSGFMT=<msgfmt> -DKIND=desktop|metainfo -DTEMPLATE=<file> -DPO_DIR=<folder>
#       -DOUTPUT=<file> -P merge_translations.cmake

foreach(setting MSGFMT KIND TEMPLATE PO_DIR OUTPUT)
  if(NOT DEFINED ${setting})
    message(FATAL_ERROR "merge_translations: ${setting} is not set")
  endif()
endforeach()
if(NOT EXISTS "${PO_DIR}/LINGUAS")
  message(FATAL_ERROR "merge_translations: ${PO_DIR} has no LINGUAS file")
endif()

if(KIND STREQUAL "desktop")
  # The entry's Name and Icon stay as they are; only these keys differ by language.
  set(mode --desktop --keyword= --keyword=GenericName --keyword=Comment --keyword=Keywords)
elseif(KIND STREQUAL "metainfo")
  # msgfmt takes the rules of what to translate from the ones installed for *.metainfo.xml.
  set(mode --xml)
else()
  message(FATAL_ERROR "merge_translations: KIND is \"${KIND}\", not desktop or metainfo")
endif()

# Written beside the output and then moved over it, so that a failed merge leaves no half file
# that a later build would take for done.
set(partial "${OUTPUT}.partial")
execute_process(
  COMMAND "${MSGFMT}" ${mode} "--template=${TEMPLATE}" -d "${PO_DIR}" -o "${partial}"
  RESULT_VARIABLE status
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  file(REMOVE "${partial}")
  message(FATAL_ERROR
    "merge_translations: msgfmt could not merge ${PO_DIR} into ${TEMPLATE}:\n${errors}")
endif()
file(RENAME "${partial}" "${OUTPUT}")
