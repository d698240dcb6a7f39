# Writes a manual page as a web page with mandoc, "qv VERSION" in its foot;
# a page that fails leaves no file behind.
#   cmake -DMANDOC=mandoc -DPAGE=qv-windows.1 -DVERSION=1.6.0 -DOUTPUT=qv.html -P html_manual.cmake
foreach(variable MANDOC PAGE VERSION OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "html_manual.cmake needs -D${variable}=...")
  endif()
endforeach()

execute_process(COMMAND ${MANDOC} -Thtml "-Ios=qv ${VERSION}" ${PAGE}
  OUTPUT_FILE ${OUTPUT}.new RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${OUTPUT}.new)
  message(FATAL_ERROR "mandoc -Thtml ${PAGE}: ${failed}")
endif()
file(RENAME ${OUTPUT}.new ${OUTPUT})
