# Writes the Debian package's changelog from CHANGELOG.md: one entry for
# each "## [VERSION] - YYYY-MM-DD" release (not for "## [Unreleased]",
# which no package of a release holds yet), its lines indented as Debian's
# changelog format wants, "- " items as "* ", headings as "Added:" and the
# like, and the release's date in the trailer. The package's version has no
# Debian revision (qv is its own packager), so this is the package's one
# changelog, /usr/share/doc/qv/changelog.gz.
#   cmake -DCHANGELOG=CHANGELOG.md -DOUTPUT=changelog -DMAINTAINER="..." -P debian_changelog.cmake
foreach(variable CHANGELOG OUTPUT MAINTAINER)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "debian_changelog.cmake needs -D${variable}=...")
  endif()
endforeach()

file(STRINGS ${CHANGELOG} lines ENCODING UTF-8)
set(text "")
set(version "")
set(pending_blank OFF)
set(after_heading OFF)

# Ends the entry of ${version}, dated ${date}.
macro(end_entry)
  if(version)
    execute_process(COMMAND date -u -R -d ${date}
      OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${CHANGELOG}: '${date}' of ${version} is not a date")
    endif()
    string(APPEND text "\n -- ${MAINTAINER}  ${stamp}\n")
  endif()
endmacro()

foreach(line IN LISTS lines)
  if(line MATCHES "^## \\[Unreleased\\]$")
    end_entry()
    set(version "")
  elseif(line MATCHES "^## \\[([^]]+)\\] - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
    end_entry()
    set(version ${CMAKE_MATCH_1})
    set(date ${CMAKE_MATCH_2})
    if(text)
      string(APPEND text "\n")
    endif()
    string(APPEND text "qv (${version}) unstable; urgency=medium\n")
    set(pending_blank ON)
  elseif(NOT version)
    # The file's own title and preamble, and the changes not released yet.
  elseif(line STREQUAL "")
    # A heading keeps its items below it.
    if(NOT after_heading)
      set(pending_blank ON)
    endif()
  else()
    if(pending_blank)
      string(APPEND text "\n")
      set(pending_blank OFF)
    endif()
    # Markdown's marks read as noise in plain text.
    string(REPLACE "`" "" line "${line}")
    set(after_heading OFF)
    if(line MATCHES "^### (.*)$")
      string(APPEND text "  ${CMAKE_MATCH_1}:\n")
      set(after_heading ON)
    elseif(line MATCHES "^- (.*)$")
      string(APPEND text "  * ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^  (.*)$")
      string(APPEND text "    ${CMAKE_MATCH_1}\n")
    else()
      string(APPEND text "  ${line}\n")
    endif()
  endif()
endforeach()
end_entry()
if(NOT text)
  message(FATAL_ERROR "${CHANGELOG} names no release (## [VERSION] - YYYY-MM-DD)")
endif()
file(WRITE ${OUTPUT} "${text}")
