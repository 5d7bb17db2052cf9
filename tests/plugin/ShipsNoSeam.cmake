# Run by the test ZentuviaOCX.ShipsNoSeam (cmake -P): fails when the symbol
# table of BINARY, read with OBJDUMP, names a seam of the test programs (the
# namespaces MemorySeam, WebServiceSeam, LoaderHostSeam) or holds a
# definition that only they link. The DLL must hold the product's own
# definitions alone: constant settings, no variable a test could change.
execute_process(COMMAND ${OBJDUMP} -t ${BINARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -t ${BINARY} failed: ${result}")
endif()
# The product's own definitions are there, so the table is the one looked for.
if(NOT symbols MATCHES "GetLoaderPolicy")
  message(FATAL_ERROR "${BINARY} names no GetLoaderPolicy: not the symbol table looked for")
endif()
string(REGEX MATCHALL "[^\n]*(MemorySeam|WebServiceSeam|LoaderHostSeam)[^\n]*" seams "${symbols}")
if(seams)
  string(REPLACE ";" "\n" seams "${seams}")
  message(FATAL_ERROR "${BINARY} holds seams of the test programs:\n${seams}")
endif()
message(STATUS "${BINARY}: no seam")
