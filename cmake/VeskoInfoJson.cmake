# Writes an Info.json from cmake/Info.json.in and the VESKO_* settings in scope. Used at configure
# time for the application and, in script mode (cmake -P), for builds whose settings are only
# known at build time (the end-to-end tests' update feed, key and authority):
#   cmake -DVESKO_INFO_OUT=<file> -DVESKO_UPDATE_PUBLIC_KEY_FILE=<file> ... -P VeskoInfoJson.cmake

function(vesko_json_escape out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(vesko_write_info_json template out)
  # The extra authority the update engine trusts: the PEM text of the file the option names.
  set(VESKO_UPDATE_TRUSTED_CA_JSON "")
  if(VESKO_UPDATE_TRUSTED_CA)
    file(READ "${VESKO_UPDATE_TRUSTED_CA}" pem)
    vesko_json_escape(VESKO_UPDATE_TRUSTED_CA_JSON "${pem}")
  endif()
  if(VESKO_UPDATE_PUBLIC_KEY_FILE)
    file(READ "${VESKO_UPDATE_PUBLIC_KEY_FILE}" VESKO_UPDATE_PUBLIC_KEY)
    string(STRIP "${VESKO_UPDATE_PUBLIC_KEY}" VESKO_UPDATE_PUBLIC_KEY)
  endif()
  foreach(name VESKO_API_SCHEME VESKO_API_HOST VESKO_API_PORT VESKO_UPDATE_FEED_URL
               VESKO_UPDATE_PUBLIC_KEY VESKO_WEBSITE_HOST)
    vesko_json_escape(${name} "${${name}}")
  endforeach()
  configure_file("${template}" "${out}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  vesko_write_info_json("${CMAKE_CURRENT_LIST_DIR}/Info.json.in" "${VESKO_INFO_OUT}")
endif()
