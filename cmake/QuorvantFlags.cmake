# Compiler settings of every target of the project.
# Reproducibility: no fused multiply-add contraction, never fast-math.
add_compile_options(-ffp-contract=off -fno-fast-math)
add_compile_options(-Wall -Wextra -Wshadow -Wpedantic)
if(QUORVANT_WERROR)
  add_compile_options(-Werror)
endif()
if(QUORVANT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=address,undefined)
endif()
