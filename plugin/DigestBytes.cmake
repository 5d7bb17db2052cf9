# digest_bytes(text out): one MD5 text (32 hexadecimal digits, as MD5::ToString
# writes it) as the C initializer of its 16 raw bytes. The text writes the
# bytes last first, two digits each.
function(digest_bytes text out)
  string(TOLOWER "${text}" text)
  string(LENGTH "${text}" length)
  if(NOT text MATCHES "^[0-9a-f]+$" OR NOT length EQUAL 32)
    message(FATAL_ERROR "loader digest '${text}' is not 32 hexadecimal digits")
  endif()
  set(bytes "")
  foreach(index RANGE 15)
    math(EXPR position "(15 - ${index}) * 2")
    string(SUBSTRING "${text}" ${position} 2 pair)
    string(APPEND bytes "0x${pair}, ")
  endforeach()
  set(${out} "{ ${bytes}}" PARENT_SCOPE)
endfunction()
