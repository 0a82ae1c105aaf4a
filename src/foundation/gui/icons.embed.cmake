# Writes the icon recipes (IN) into a C++ source (OUT) as one string, so the
# program draws its icons without a data folder.
file(READ "${IN}" _text)
file(WRITE "${OUT}" "// Generated from icons.recipes.txt by icons.embed.cmake: edit that file.\n"
     "namespace qm {\nextern const char kIconRecipesText[];\n"
     "const char kIconRecipesText[] = R\"qmrecipes(${_text})qmrecipes\";\n}  // namespace qm\n")
