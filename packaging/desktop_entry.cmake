# Run by `cmake --install`: writes the menu entry with the launcher's full
# path below the prefix given then (`--prefix`, not the configured one), so
# the entry starts the game from a prefix such as ~/.local, whose games/
# folder no default PATH holds. Needs KESTRO_DESKTOP_IN and KESTRO_DESKTOP_OUT.
set(launcher "${CMAKE_INSTALL_PREFIX}/games/kestro-blast")
set(exec "${launcher}")
# A path with a character the Exec key reserves is quoted; inside the quotes
# ", `, $ and \ take a backslash, and every backslash is doubled once more as
# the key's string value; % is always doubled.
if(launcher MATCHES "[^A-Za-z0-9/._+-]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REGEX REPLACE "([\"`$])" "\\\\\\1" exec "${exec}")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
file(READ "${KESTRO_DESKTOP_IN}" entry)
# (a plain replace: a regular expression's replacement would undo the escapes)
string(REGEX MATCH "\nExec=[^\n]*" line "${entry}")
string(REPLACE "${line}" "\nExec=${exec}" entry "${entry}")
file(WRITE "${KESTRO_DESKTOP_OUT}" "${entry}")
