# velmora_pc_escape(<variable>): the path in <variable> written as pkg-config reads it back:
# pkg-config splits its flags at spaces, and takes a backslash or a quote as the shell does,
# so each of those gets a backslash before it. Used when the configure step fills in
# velmora.pc's folders, and when an install fills in its prefix.
function(velmora_pc_escape variable)
    string(REGEX REPLACE "([\\ \"'])" "\\\\\\1" escaped "${${variable}}")
    set(${variable} "${escaped}" PARENT_SCOPE)
endfunction()
